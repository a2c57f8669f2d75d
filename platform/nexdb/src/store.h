// The engine interface: what the record-manager layer asks of the place a
// folder's data files are kept. Key encoding, handles, positions, lock counts
// per process and the test seam stay above it; an engine stores and compares
// encoded key bytes only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "internal.h"

namespace nx::detail {

// One record as a read returns it, with every encoded key and the sequence
// that orders duplicates of each key.
struct StoredRow {
  int64_t pos = 0, ver = 0;
  std::vector<uint8_t> data;
  std::vector<std::vector<uint8_t>> keys;  // by key index of Meta::keys
  std::vector<int64_t> seqs;
  // A walk may carry the key it walks alone (keyPath; -1: none): an index
  // that holds the whole record then serves it without the table.
  bool keysWhole = true;
  int keyPath = -1;
};

// One record as a batch hands it out: views into the batch's own buffers,
// valid until its next Next or its end. The layer above copies what it keeps.
struct RowRef {
  int64_t pos = 0, ver = 0;
  std::span<const uint8_t> data;
  std::span<const std::span<const uint8_t>> keys;  // by key index of Meta::keys
  std::span<const int64_t> seqs;
  bool keysWhole = true;  // else only keys[keyPath] and seqs[keyPath]
  int keyPath = -1;
};

// The rows a read found, in the order it asked for. Next is false at the
// end of what the batch holds: Exhausted when the range ended there,
// Failure when a read failed, else the reader reads again from its last row.
class Batch {
 public:
  virtual ~Batch() = default;
  virtual bool Next(RowRef* row) = 0;
  virtual bool Exhausted() const = 0;
  virtual int16_t Failure() const { return 0; }
  // Ends what the batch holds and keeps it for the next read of its table
  // (true), or false when it is to be freed instead.
  virtual bool Stop() { return false; }
};

// A view of a whole row; keys holds the key views it points to.
inline RowRef RefOf(const StoredRow& r, std::vector<std::span<const uint8_t>>* keys) {
  keys->assign(r.keys.begin(), r.keys.end());
  return RowRef{r.pos, r.ver, r.data, *keys, r.seqs, r.keysWhole, r.keyPath};
}

// Copies a row into one kept whole, into the buffers it has already.
inline void Keep(const RowRef& r, StoredRow* out) {
  out->pos = r.pos;
  out->ver = r.ver;
  out->data.assign(r.data.begin(), r.data.end());
  out->keys.resize(r.keys.size());
  for (size_t i = 0; i < r.keys.size(); ++i) out->keys[i].assign(r.keys[i].begin(), r.keys[i].end());
  out->seqs.assign(r.seqs.begin(), r.seqs.end());
  out->keysWhole = r.keysWhole;
  out->keyPath = r.keyPath;
}

// A batch over rows held whole (reads by position, own keys).
class RowsBatch final : public Batch {
 public:
  RowsBatch(std::vector<StoredRow> rows, bool exhausted) : rows_(std::move(rows)), exhausted_(exhausted) {}
  bool Next(RowRef* row) override {
    if (next_ >= rows_.size()) return false;
    *row = RefOf(rows_[next_++], &keys_);
    return true;
  }
  bool Exhausted() const override { return exhausted_ && next_ >= rows_.size(); }

 private:
  std::vector<StoredRow> rows_;
  std::vector<std::span<const uint8_t>> keys_;
  size_t next_ = 0;
  bool exhausted_;
};

// Where a keyed read starts: key index path (-1: physical order by position),
// the direction and whether the bound itself qualifies (CursorKind).
struct ReadBound {
  int path = -1;
  int kind = 0;
  const uint8_t* k = nullptr;
  int klen = 0;
  int64_t s = 0;
};

// The columns of a record table: position, version, data, then each key's
// encoded bytes and sequence.
inline std::string RecordColumns(const Meta& m) {
  std::string cols = "pos, ver, data";
  for (const KeyDef& k : m.keys) cols += ", k" + std::to_string(k.col) + ", s" + std::to_string(k.col);
  return cols;
}

// An engine's answer that the file's keys changed under the call, which did
// nothing: the layer takes the keys again (Table::ReloadKeys) and repeats it.
// Never leaves the layer.
inline constexpr int16_t kKeysChanged = -2;

// Sets a new record's zero auto-increment fields and encodes its keys inside
// the insert, under the engine's write lock, so that two stations inserting
// at once never take the same number: tops[i] is the greatest stored key of
// key index paths[i] (empty when the file has no record). A status other
// than kOk ends the insert with it.
struct InsertFill {
  std::vector<int> paths;
  std::function<int16_t(const std::vector<std::vector<uint8_t>>& tops)> fill;
};

class Table {
 public:
  virtual ~Table() = default;
  virtual const Meta& meta() const = 0;
  virtual const std::string& name() const = 0;  // as created
  // The records from the bound in its order, as a batch of about
  // rowsWanted rows (an engine that steps a cursor may hand out more).
  // Reads inside the batch see one state of the file; a write of this
  // process, a locked read or the end of the read snapshot may end it early.
  // An earlier batch in *out ends (the engine may use it again).
  virtual int16_t Read(const ReadBound& from, int rowsWanted, std::unique_ptr<Batch>* out) = 0;
  // kKeyNotFound when no record has the position.
  virtual int16_t ReadAt(int64_t pos, StoredRow* out) = 0;
  // Takes the record's lock for this station (kRecordLocked when another
  // holds it past the wait) and reads the record as it stands under it, in
  // one exchange.
  virtual int16_t LockAndReadAt(int64_t pos, bool wait, StoredRow* out) = 0;
  // Takes the record's lock alone (status in *st) when a row this process
  // has just read is what stands under it: no other station can commit
  // before its write transaction ends. False: read it again under the lock.
  virtual bool LockAsRead(int64_t /*pos*/, bool /*wait*/, int16_t* /*st*/) { return false; }
  // kDuplicateKey on a unique key. keys: every encoded key. With a fill,
  // rec and keys are read after it ran.
  virtual int16_t Insert(const std::vector<uint8_t>& rec, const std::vector<std::vector<uint8_t>>& keys,
                         const InsertFill* fill, int64_t* pos) = 0;
  // Writes the record read at version ver: kConflict when it changed or
  // went since, kRecordLocked when another station holds its lock,
  // kDuplicateKey when a changed unique key is taken. seqs receives the
  // sequences of the keys afterwards (a changed key: a fresh one), or is
  // left empty when no key changed: they are then those read with ver.
  virtual int16_t Update(int64_t pos, int64_t ver, const std::vector<uint8_t>& rec,
                         const std::vector<std::vector<uint8_t>>& keys, const std::vector<bool>& changed,
                         int64_t* newVer, std::vector<int64_t>* seqs) = 0;
  virtual int16_t Delete(int64_t pos, int64_t ver) = 0;
  virtual int16_t Count(int64_t* n) = 0;
  virtual int16_t DistinctCount(int path, int64_t* n) = 0;
  // The records at the positions that still exist, in any order.
  virtual int16_t ReadSome(const std::vector<int64_t>& pos, std::vector<StoredRow>* out) = 0;
  // Every record's position and len bytes of it from byte from (from 1).
  virtual int16_t ScanBytes(int from, int len, std::vector<std::pair<int64_t, std::vector<uint8_t>>>* out) = 0;
  // Another station (or a rollback) may change a file's keys while it is
  // open: meta() then gives them as they stand now, and *changed says so.
  virtual int16_t ReloadKeys(bool* changed) {
    *changed = false;
    return kOk;
  }
  // Supplemental keys kept with the file, as every station sees them. An
  // engine that keeps none answers kInvalidOperation: the layer keeps them
  // with the handle that makes them. acs: the collating sequence the key
  // names, for a file that has none yet.
  virtual int16_t AddKey(const KeyDef& /*key*/, const uint8_t* /*acs*/, int* /*number*/) { return kInvalidOperation; }
  virtual int16_t DropKey(int /*number*/) { return kInvalidOperation; }
};

// Whole files between folders: a source hands every record to a sink, page by
// page, then says the highest position its file ever gave.
using RowSink = std::function<int16_t(const std::vector<StoredRow>&)>;
using RowSource = std::function<int16_t(const RowSink&, int64_t* top)>;

class Store {
 public:
  virtual ~Store() = default;
  // Names match in any letter case. write: the file is opened to be
  // written too (kPermissionDenied when this station may only read it).
  virtual int16_t Open(const std::string& name, bool write, std::unique_ptr<Table>* out) = 0;
  virtual int16_t Create(const std::string& name, const Meta& meta, bool overwrite) = 0;
  virtual int16_t Drop(const std::string& name) = 0;
  virtual int16_t Rename(const std::string& from, const std::string& to) = 0;
  // A copy within the store, positions kept: whole or not at all, an
  // existing target replaced when overwrite (85 while it is open anywhere).
  virtual int16_t Copy(const std::string& from, const std::string& to, bool overwrite) = 0;
  // Every record of a file as one consistent state.
  virtual int16_t Export(const std::string& name, const RowSink& sink, int64_t* top) = 0;
  // A file made from another folder's records, as Copy makes one; its
  // commit reaches the disk before the call returns, so a move may remove
  // the source next.
  virtual int16_t Import(const std::string& name, const Meta& meta, bool overwrite, const RowSource& source) = 0;
  virtual int16_t Exists(const std::string& name) = 0;
  virtual int16_t List(std::vector<std::string>* names) = 0;
  virtual int16_t Size(const std::string& name, int64_t* bytes, int64_t* records) = 0;
  // The user transaction: begun with its first write.
  virtual int16_t Begin() = 0;
  virtual int16_t Commit() = 0;
  virtual int16_t Rollback() = 0;
  virtual bool InTransaction() const = 0;
  virtual int16_t Savepoint(int level) = 0;
  virtual int16_t SavepointRelease(int level) = 0;
  virtual int16_t SavepointRollback(int level) = 0;
  virtual int16_t LockRecord(Table* t, int64_t pos, bool wait) = 0;  // kRecordLocked
  virtual void UnlockRecord(Table* t, int64_t pos) = 0;
  virtual int16_t LockOpenMode(Table* t, bool exclusive) = 0;        // kFileLocked
  virtual void UnlockOpenMode(Table* t) = 0;
  virtual int16_t Verify(const std::string& name) = 0;
  // A locked read is about to start: reads after it see every commit so far
  // (an engine that holds read snapshots ends them).
  virtual void EndReads() {}
  // The same for the folder of the open table t.
  virtual void EndReadsOf(Table*) { EndReads(); }
  // The program waits for a key: nothing read is kept on the server.
  virtual void Idle() {}
  // NxChangeStamp for the folder of the open table t; 0 when it cannot be
  // told cheaply. Reads after it see every commit made before it.
  virtual uint64_t ChangeStamp(Table*) { return 0; }
  // Bumps each time the connection was made again: locks taken before are gone.
  virtual uint64_t Epoch() const = 0;
  // Round trips to the server so far.
  virtual uint64_t RoundTrips() const = 0;
  // What the last failure said, naming the server.
  virtual std::string LastError() const = 0;
};

struct ServerLink;
int16_t OpenServerStore(const ServerLink& link, std::unique_ptr<Store>* out);
// What the last server failure of the process said (NxServerMessage), and
// a failure met outside the engine's own calls.
const std::string& LastServerFailure();
void NoteServerFailure(const std::string& text);

}  // namespace nx::detail

// The engine interface: what the record-manager layer asks of the place a
// folder's data files are kept. Key encoding, handles, positions, lock counts
// per process and the test seam stay above it; an engine stores and compares
// encoded key bytes only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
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
  // Up to rows records from the bound in its order; *exhausted when the
  // range ended inside them.
  virtual int16_t Read(const ReadBound& from, int rows, std::vector<StoredRow>* out, bool* exhausted) = 0;
  // kKeyNotFound when no record has the position.
  virtual int16_t ReadAt(int64_t pos, StoredRow* out) = 0;
  // Takes the record's lock for this station (kRecordLocked when another
  // holds it past the wait) and reads the record as it stands under it, in
  // one exchange.
  virtual int16_t LockAndReadAt(int64_t pos, bool wait, StoredRow* out) = 0;
  // kDuplicateKey on a unique key. keys: every encoded key. With a fill,
  // rec and keys are read after it ran.
  virtual int16_t Insert(const std::vector<uint8_t>& rec, const std::vector<std::vector<uint8_t>>& keys,
                         const InsertFill* fill, int64_t* pos) = 0;
  // Writes the record read at version ver: kConflict when it changed or
  // went since, kRecordLocked when another station holds its lock,
  // kDuplicateKey when a changed unique key is taken. seqs receives the
  // sequences of the keys afterwards (a changed key: a fresh one).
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
  // Bumps each time the connection was made again: locks taken before are gone.
  virtual uint64_t Epoch() const = 0;
  // Round trips to the server so far.
  virtual uint64_t RoundTrips() const = 0;
  // What the last failure said, naming the server.
  virtual std::string LastError() const = 0;
};

struct ServerLink;
int16_t OpenServerStore(const ServerLink& link, std::unique_ptr<Store>* out);

}  // namespace nx::detail

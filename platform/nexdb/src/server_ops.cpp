// Record-manager calls on server folders, over the engine interface.
#include <pthread.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "file.h"
#include "link.h"
#include "ops.h"
#include "server.h"
#include "store.h"

namespace nx::detail {

void AbandonServerStore(Store* st);
const std::string& LastServerFailure();

namespace {

// Read batches: a positioning read fetches one row; the reads along the key
// after it fetch 8, doubling each time up to 256 rows or 128 KB.
constexpr int kFirstBatch = 8;
constexpr int kMaxBatchRows = 256;
constexpr int kMaxBatchBytes = 128 * 1024;

struct SrvFolder;

// One per data file open in this process, shared by its handles. ServerOpen makes it on the first
// open, the folder's files list holds it, and CloseFile deletes it once opens has come down to 0.
struct SrvFile {
  SrvFolder* fo = nullptr;
  std::unique_ptr<Table> t;
  int opens = 0;
  int exclusiveOpens = 0;
  uint64_t epoch = 0;                         // the connection its locks were taken on
  uint64_t gen = 0;                           // bumps on every write through this process
  // A position has an entry while this process holds its server lock. Further handles wanting the
  // same record only raise the count, and the server is asked to unlock when the count reaches 0.
  std::unordered_map<int64_t, int> lockRefs;  // position -> holds in this process
};

// A linked folder with its one store, which its files and the user transaction share. It stays in
// State after its last file closes, so later calls find the store already open; FolderOf replaces
// it when the link has changed and nothing uses it.
struct SrvFolder {
  dev_t dev = 0;
  ino_t ino = 0;
  std::string dir;
  ServerLink link;
  std::unique_ptr<Store> store;
  std::vector<SrvFile*> files;
  std::vector<std::string> touched;  // names written in the running transaction
};

// One open of a file. The handle points at the shared SrvFile but has its own current record, lock
// books and rows fetched ahead, so two handles on one file move independently.
struct SrvHandle {
  int16_t id = 0;
  SrvFile* f = nullptr;
  bool readOnly = false;
  bool exclusive = false;
  int16_t keyPath = 0;
  int16_t lockBias = 0;

  bool hasCur = false;
  bool curDeleted = false;
  int curPath = -1;  // key index the current record was read along; -1 physical
  int8_t edge = 0;   // past an end of curPath: +1 after the last, -1 before the first
  // Its keys and sequence numbers are the starting point of the next get-next or get-previous,
  // which is why they are kept for every path and not just for curPath.
  StoredRow cur;     // the current record with every key
  int32_t lastLen = 0;

  // 0 means no lock, so a position of 0 cannot be held here. A handle has at most one single lock
  // and any number of multiple ones.
  int64_t singleLock = 0;
  std::vector<int64_t> multiLocks;

  // The rows fetched ahead along one path and direction.
  std::vector<StoredRow> batch;
  // Index of the next row to hand out. The row before it, batch[next - 1], is the one given last
  // and must still be the current record for the batch to be of use.
  size_t next = 0;
  // -2 stands for no batch, since -1 already means physical order and 0 upwards are key indexes.
  int batchPath = -2;
  bool batchForward = true;
  bool batchEnd = false;
  uint64_t batchGen = 0;
  int64_t batchTime = 0;
  int nextRows = kFirstBatch;
};

struct State {
  std::vector<SrvFolder*> folders;
  std::unordered_map<int16_t, SrvHandle*> handles;
  SrvFolder* txn = nullptr;  // the server folder the user transaction writes
};

// Allocated once and not freed, so calls made while the program's static objects are being
// destroyed still find it.
State& S() {
  static State* s = new State;
  return *s;
}

// Marks a handle id taken in the process-wide table, so that the folder
// database's handles never get it.
Handle& Slot() {
  static Handle* slot = new Handle;
  return *slot;
}

// Runs in the child of a fork. Each store is released from its unique_ptr and given to
// AbandonServerStore, so its destructor does not run through that pointer in the child. Clearing
// the lists makes the child start with no server folders, handles or transaction of its own.
void ForgetAfterFork() {
  State& s = S();
  for (SrvFolder* fo : s.folders) {
    if (fo->store) AbandonServerStore(fo->store.release());
  }
  s.folders.clear();
  s.handles.clear();
  s.txn = nullptr;
}

// The one static object registers the handler while the program's statics are set up. Only the
// child side is given; the parent goes on with its stores unchanged.
struct AtFork {
  AtFork() { pthread_atfork(nullptr, nullptr, ForgetAfterFork); }
} atFork;

using Lock = std::lock_guard<std::recursive_mutex>;

// An empty result means the path could not be split, and Locate turns it into kInvalidFileName.
// *name is written only on success.
std::string DirOf(const std::string& path, std::string* name) {
  std::string dir;
  std::string n;
  if (!SplitDataPath(path, &dir, &n)) return std::string();
  if (name) *name = n;
  return dir;
}

// Finds the folder by device and inode, so two spellings of one path share one store, and opens a
// store when none matches the link. On failure *out stays null.
int16_t FolderOf(const std::string& dir, SrvFolder** out) {
  *out = nullptr;
  struct stat ds;
  if (stat(dir.c_str(), &ds) != 0) return kFileNotFound;
  // The link is read each time: a folder may be linked anew, or removed and
  // another made under the same numbers.
  ServerLink link;
  int16_t s = ReadServerLink(dir, &link);
  if (s != kOk) return s;
  auto& all = S().folders;
  for (SrvFolder* fo : all) {
    if (fo->dev != ds.st_dev || fo->ino != ds.st_ino) continue;
    // Same directory and same link: reuse. With a different link the entry belongs to the former
    // database, and the search goes on, because a second entry for the same directory may already
    // carry the new link.
    if (fo->link.service == link.service && fo->link.dbname == link.dbname) {
      *out = fo;
      return kOk;
    }
    // An entry with open files or the running transaction has to outlive the change of link, since
    // handles and State still point at it. It then stays in the list beside the new one.
    if (fo->files.empty() && S().txn != fo) {
      all.erase(std::remove(all.begin(), all.end(), fo), all.end());
      delete fo;
      // The erase has invalidated the loop's iterators, so the loop must not take another step.
      break;
    }
  }
  auto fo = std::make_unique<SrvFolder>();
  fo->dev = ds.st_dev;
  fo->ino = ds.st_ino;
  fo->dir = dir;
  fo->link = link;
  // The folder is still owned by the unique_ptr here, so a failed open frees it and leaves nothing
  // in the list.
  s = OpenServerStore(link, &fo->store);
  if (s != kOk) return s;
  all.push_back(fo.get());
  *out = fo.release();
  return kOk;
}

int16_t Locate(const char* path, SrvFolder** fo, std::string* name) {
  if (path == nullptr || *path == 0) return kInvalidFileName;
  std::string dir = DirOf(path, name);
  if (dir.empty()) return kInvalidFileName;
  return FolderOf(dir, fo);
}

SrvHandle* Get(int16_t id) {
  auto it = S().handles.find(id);
  return it == S().handles.end() ? nullptr : it->second;
}

const uint8_t* Acs(const SrvFile* f) {
  const Meta& m = f->t->meta();
  return m.acs.empty() ? nullptr : m.acs.data() + 9;
}

// nextRows is left alone, but with batchPath at -2 the next read along a key finds no matching
// batch and goes back to kFirstBatch rows.
void DropBatch(SrvHandle* h) {
  h->batch.clear();
  h->next = 0;
  h->batchPath = -2;
}

void DropBatches(SrvFolder* fo) {
  for (auto& [id, h] : S().handles) {
    if (h->f->fo == fo) DropBatch(h);
  }
}

// The connection was made again since the file's locks were taken: they are
// gone on the server, so they go from the books too, and the open-mode lock
// is taken again.
int16_t Revalidate(SrvFile* f) {
  Store* st = f->fo->store.get();
  if (f->epoch == st->Epoch()) return kOk;
  f->lockRefs.clear();
  for (auto& [id, h] : S().handles) {
    if (h->f != f) continue;
    h->singleLock = 0;
    h->multiLocks.clear();
    DropBatch(h);
  }
  int16_t s = st->LockOpenMode(f->t.get(), f->exclusiveOpens > 0);
  // The epoch is taken over only after the open-mode lock succeeded. When it fails, the old epoch
  // stays and the next call on the file tries again.
  if (s == kOk) f->epoch = st->Epoch();
  return s;
}

// Gives back one hold. With two handles on position 57 the count goes from 2 to 1 and the server
// lock stays; the second release erases the entry and unlocks. A position without an entry, as
// after a reconnect, is ignored.
void ReleaseLock(SrvFile* f, int64_t pos) {
  auto it = f->lockRefs.find(pos);
  if (it == f->lockRefs.end()) return;
  if (--it->second > 0) return;
  f->lockRefs.erase(it);
  f->fo->store->UnlockRecord(f->t.get(), pos);
}

void ReleaseHandleLocks(SrvHandle* h) {
  if (h->singleLock) ReleaseLock(h->f, h->singleLock);
  h->singleLock = 0;
  for (int64_t p : h->multiLocks) ReleaseLock(h->f, p);
  h->multiLocks.clear();
}

// The user transaction reaches the server with the folder's first write;
// product data of one folder only (as for the folder databases).
int16_t JoinTransaction(SrvFolder* fo) {
  Global& g = G();
  if (!g.userTxn) return kOk;
  State& s = S();
  if (s.txn == fo) return kOk;
  // One user transaction covers one folder. A second server folder, or a server folder after the
  // folder database has joined, is refused before anything is sent.
  if (s.txn != nullptr || g.txnFolder != nullptr) return kTransactionActive;
  int16_t st = fo->store->Begin();
  if (st != kOk) return st;
  // ServerSavepoint does nothing while no server folder has joined, so a savepoint set earlier has
  // not reached this store. The current level is set now, before the first write, so that a
  // rollback to it has something to go back to.
  if (g.savepoints > 0) fo->store->Savepoint(g.savepoints);
  s.txn = fo;
  fo->touched.clear();
  // Rows fetched ahead before the transaction began are not served inside it; the next read asks
  // the server again.
  DropBatches(fo);
  return kOk;
}

// Called just before each record write. It notes the file's name once in touched, which
// ServerEndTransaction walks to try the commit fault for each written file, and then gives the
// test seam its chance to fail the write.
int16_t WriteFault(SrvFile* f) {
  SrvFolder* fo = f->fo;
  const std::string& name = f->t->name();
  if (std::find(fo->touched.begin(), fo->touched.end(), name) == fo->touched.end()) fo->touched.push_back(name);
  return SeamFault(kFaultWrite, name);
}

// The handle stores a key number, while rows and meta are indexed by place in the key list. A
// negative result means the number names no key, and ServerRead reports it as kInvalidKeyNumber.
int PathOf(const SrvHandle* h) { return KeyIndex(h->f->t->meta(), h->keyPath); }


// Rows a grown batch may hold. Records of 1000 bytes give 131072 / 1000 = 131 rows; records of 200
// bytes would give 655 and are held to 256. The inner max keeps a record length of 0 from dividing
// by zero, the outer one keeps at least one row.
int BatchCap(const SrvFile* f) {
  int len = std::max<int>(1, uint16_t(f->t->meta().spec.recordLength));
  return std::max(1, std::min(kMaxBatchRows, kMaxBatchBytes / len));
}

// Reads rows from a bound; the first is the answer, the rest wait in the
// handle's batch for the reads that follow along the same path.
int16_t Fetch(SrvHandle* h, int path, int kind, const uint8_t* k, int klen, int64_t s, int rows, StoredRow* row) {
  DropBatch(h);
  ReadBound b;
  b.path = path;
  b.kind = kind;
  b.k = k;
  b.klen = klen;
  b.s = s;
  bool end = false;
  std::vector<StoredRow> got;
  int16_t st = h->f->t->Read(b, rows, &got, &end);
  if (st != kOk) return st;
  if (got.empty()) return kEndOfFile;
  *row = std::move(got[0]);
  // A lone row that is also the last is not kept: there is nothing to serve from it. A lone row
  // with more to come is kept, so that the next read sees the same path and direction and may ask
  // for nextRows rows.
  if (got.size() > 1 || !end) {
    // Row 0 has already been moved out to the caller but keeps its place, so that with next at 1
    // the check on batch[next - 1].pos in FromBatch refers to the row just given.
    h->batch = std::move(got);
    h->next = 1;
    h->batchPath = path;
    h->batchForward = kind == kGt || kind == kGe;
    h->batchEnd = end;
    h->batchGen = h->f->gen;
    h->batchTime = NowMs();
  }
  return kOk;
}

// The next row of the handle's batch when it continues exactly from the
// current record; 1 when the batch cannot serve.
int16_t FromBatch(SrvHandle* h, int path, bool forward, StoredRow* row) {
  // gen has moved on if any handle of this process wrote to the file since the fetch; the rows
  // could then be out of date or in another order.
  if (h->batchPath != path || h->batchForward != forward || h->batchGen != h->f->gen) return 1;
  // A current record that was deleted, or set by another read since, does not continue the batch.
  // The caller then fetches from the current record's own keys.
  if (!h->hasCur || h->curDeleted || h->next == 0 || h->batch[h->next - 1].pos != h->cur.pos) return 1;
  // Other stations' writes do not change gen, so age is what limits how long rows fetched ahead
  // may hide them.
  if (NowMs() - h->batchTime > kReadHoldMs) return 1;
  // When the fetch already saw the end of the path, running out of rows answers kEndOfFile without
  // asking the server. Otherwise 1 sends the caller to fetch more.
  if (h->next >= h->batch.size()) return h->batchEnd ? kEndOfFile : 1;
  *row = h->batch[h->next++];
  return kOk;
}

void SetCurrent(SrvHandle* h, int path, StoredRow&& row) {
  h->hasCur = true;
  h->curDeleted = false;
  h->curPath = path;
  h->cur = std::move(row);
  h->edge = 0;
}

// Turns a read operation into a bound for Fetch. First and last start from the ends of the path,
// next and previous from the current record, and the others from the caller's key. It does not set
// the current record; ServerRead does so once the lock, if wanted, is held as well.
int16_t Position(SrvHandle* h, int base, int path, const void* keyBuf, StoredRow* row) {
  static const uint8_t kEmpty[1] = {0};
  uint8_t top[kMaxKeyLength + 1];
  std::memset(top, 0xFF, sizeof top);
  const Meta& m = h->f->t->meta();
  // One byte longer than a key of this path and all 0xFF, so in byte order it comes after even a
  // key made of 0xFF alone.
  int topLen = path >= 0 ? m.keys[path].length + 1 : 0;
  switch (base) {
    case kOpGetFirst:
    case kOpStepFirst:
      return Fetch(h, path, kGe, kEmpty, 0, INT64_MIN, 1, row);
    case kOpGetLast:
    case 34:
      return Fetch(h, path, kLe, top, topLen, INT64_MAX, 1, row);
    case kOpGetNext:
    case kOpStepNext:
    case kOpGetPrevious:
    case 35: {
      bool forward = base == kOpGetNext || base == kOpStepNext;
      if (!h->hasCur) return kInvalidPositioning;
      // After running off an end, turning back gives the record at that end and not the one before
      // it. With records A, B, C and C current, get-next reports the end and sets edge to +1;
      // get-previous then gives C, where the plain way would give B.
      if (h->edge == (forward ? -1 : 1) && h->curPath == path) {
        if (forward) return Fetch(h, path, kGe, kEmpty, 0, INT64_MIN, 1, row);
        return Fetch(h, path, kLe, top, topLen, INT64_MAX, 1, row);
      }
      int16_t st = FromBatch(h, path, forward, row);
      if (st != 1) return st;
      // Must be worked out before Fetch, whose DropBatch clears batchPath. On a new handle with
      // records of 1000 bytes, successive fetches in one direction ask for 8, 16, 32, 64, 128 and
      // then 131 rows. A change of path or direction goes back to 8.
      int rows = h->batchPath == path && h->batchForward == forward ? h->nextRows : kFirstBatch;
      if (h->batchPath != path || h->batchForward != forward) rows = kFirstBatch;
      if (path >= 0 && path >= int(h->cur.keys.size())) return kInvalidPositioning;
      // Taken from the current record and not from the batch, so this works after a delete as
      // well: the deleted record's keys still say where it stood.
      const uint8_t* k = path >= 0 ? h->cur.keys[path].data() : nullptr;
      int klen = path >= 0 ? int(h->cur.keys[path].size()) : 0;
      int64_t s = path >= 0 ? h->cur.seqs[path] : h->cur.pos;
      int grow = std::min(BatchCap(h->f), rows * 2);
      st = Fetch(h, path, forward ? kGt : kLt, k, klen, s, rows, row);
      h->nextRows = grow;
      return st;
    }
    default:
      break;
  }
  // A read by key starts a new walk, so the reads after it begin with small batches again. From
  // here on path must be a key index; ServerRead has refused a negative one for reads that are not
  // physical.
  h->nextRows = kFirstBatch;
  if (keyBuf == nullptr) return kKeyBufferTooShort;
  const KeyDef& key = m.keys[path];
  uint8_t enc[kMaxKeyLength];
  EncodePackedKey(key, static_cast<const uint8_t*>(keyBuf), Acs(h->f), enc);
  switch (base) {
    case kOpGetEqual: {
      // Asks for the first record at or after the key and then compares. With keys 10 and 30, a
      // search for 20 brings back 30, whose bytes differ, so the answer is kKeyNotFound. The batch
      // goes too, since its first row is not becoming the current record.
      int16_t st = Fetch(h, path, kGe, enc, key.length, INT64_MIN, 1, row);
      if (st == kEndOfFile) return kKeyNotFound;
      if (st != kOk) return st;
      if (int(row->keys[path].size()) != key.length || std::memcmp(row->keys[path].data(), enc, key.length) != 0) {
        DropBatch(h);
        return kKeyNotFound;
      }
      return kOk;
    }
    case kOpGetGreaterOrEqual:
      // The number beside the key settles where among records of equal key the bound lies. The
      // lowest value with kGe starts before the first of them and the highest with kGt passes the
      // last; kLt and kLe mirror this.
      return Fetch(h, path, kGe, enc, key.length, INT64_MIN, 1, row);
    case 8:
      return Fetch(h, path, kGt, enc, key.length, INT64_MAX, 1, row);
    case kOpGetLessThan:
      return Fetch(h, path, kLt, enc, key.length, INT64_MIN, 1, row);
    case 11:
      return Fetch(h, path, kLe, enc, key.length, INT64_MAX, 1, row);
    default:
      return kInvalidOperation;
  }
}

// Copies what fits and still records the full length. A record of 120 bytes read into 100 gives
// 100 bytes, sets lastLen to 120 and returns kDataBufferLength. ServerRead has set the current
// record by then, so a cut read still moves the handle. A dataLen of 0 means the file's record
// length.
int16_t CopyOut(SrvHandle* h, int path, const StoredRow& row, void* keyBuf, void* data, int32_t dataLen,
                bool giveKey) {
  const Meta& m = h->f->t->meta();
  int32_t len = int32_t(row.data.size());
  int32_t cap = dataLen == 0 ? int32_t(uint16_t(m.spec.recordLength)) : dataLen;
  int n = std::min<int32_t>(len, cap);
  if (data && n > 0) std::memcpy(data, row.data.data(), n);
  h->lastLen = len;
  // The key is taken from the record's bytes, so a record shorter than the fixed length gives
  // none.
  if (giveKey && keyBuf && path >= 0 && len >= uint16_t(m.spec.recordLength))
    RawKey(m.keys[path], row.data.data(), static_cast<uint8_t*>(keyBuf));
  return len > cap ? kDataBufferLength : kOk;
}

// Takes the lock asked for and replaces the row by what the server holds now, since the record may
// have changed between the positioning read and the lock. ServerRead sets the current record only
// after this succeeds.
int16_t LockAndRefresh(SrvHandle* h, int bias, StoredRow* row) {
  SrvFile* f = h->f;
  bool single = bias == kLockSingleWait || bias == kLockSingleNoWait;
  bool wait = bias == kLockSingleWait || bias == kLockMultipleWait;
  int64_t pos = row->pos;
  bool held = single ? h->singleLock == pos
                     : std::find(h->multiLocks.begin(), h->multiLocks.end(), pos) != h->multiLocks.end();
  // What the caller gets is what stands under the lock: the lock and the
  // read go together when the process does not hold it yet.
  DropBatch(h);
  int16_t st = kOk;
  // Another handle of this process may already hold the position. Then no second server lock is
  // taken: the count goes up and the record is just read again.
  auto ref = f->lockRefs.find(pos);
  if (!held && ref == f->lockRefs.end()) {
    st = f->t->LockAndReadAt(pos, wait, row);
    // A record that is gone still leaves its position locked, so the hold is entered in the books
    // here and below, where the usual unlock calls can find it.
    if (st == kOk || st == kKeyNotFound) f->lockRefs[pos] = 1;
  } else {
    if (!held) ++ref->second;
    st = f->t->ReadAt(pos, row);
  }
  if (st != kOk && st != kKeyNotFound) return st;
  if (!held) {
    if (single) {
      // The former single lock is given up only after the new one is held, so a lock that fails
      // leaves the handle with the one it had.
      if (h->singleLock) ReleaseLock(f, h->singleLock);
      h->singleLock = pos;
    } else {
      h->multiLocks.push_back(pos);
    }
  }
  // The record was found by the read but had been deleted by the time it was locked.
  return st == kKeyNotFound ? kConflict : st;
}

// The length to store, or 0 when the buffer is too short, which callers report as
// kDataBufferLength. With a fixed length of 100, a dataLen of 0 gives 100 and 80 gives 0; 150
// gives 150 in a variable-length file and 100 in a fixed one.
int32_t WriteLength(const SrvFile* f, int32_t dataLen) {
  const Meta& m = f->t->meta();
  int32_t fixed = uint16_t(m.spec.recordLength);
  if (dataLen == 0) return fixed;
  if (dataLen < fixed) return 0;
  if (m.spec.flags & kFileVariableLength) return dataLen;
  return fixed;
}

// One encoded key for each key of the file, in the file's order, so that entry i can be compared
// with keys[i] of a stored row.
std::vector<std::vector<uint8_t>> EncodeAll(const SrvFile* f, const uint8_t* rec) {
  const auto& keys = f->t->meta().keys;
  std::vector<std::vector<uint8_t>> out(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    out[i].assign(keys[i].length, 0);
    EncodeKey(keys[i], rec, Acs(f), out[i].data());
  }
  return out;
}

// The end of a write outside a user transaction: the engine committed it.
void Wrote(SrvFile* f) {
  // Also reached when the write failed; the handles' batches are then merely fetched again.
  ++f->gen;
  if (S().txn != f->fo) f->fo->touched.clear();
}

// Works on a copy of the caller's record, so automatic numbers appear in the caller's buffer only
// after the insert succeeded. The new record becomes current without being read back.
int16_t Insert(SrvHandle* h, void* keyBuf, void* data, int32_t dataLen) {
  SrvFile* f = h->f;
  int32_t len = WriteLength(f, dataLen);
  if (len == 0 || data == nullptr) return kDataBufferLength;
  int16_t st = JoinTransaction(f->fo);
  if (st != kOk) return st;
  std::vector<uint8_t> rec(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + len);
  const auto& keys = f->t->meta().keys;
  for (size_t i = 0; i < keys.size() && st == kOk; ++i) {
    const Segment& seg = keys[i].segs[0];
    // A number the caller filled in is kept; only 0 asks for the next one. A highest key of 41
    // gives 42, and an empty file gives 0 + 1 = 1. A negative highest value counts as 0.
    if (!keys[i].autoInc || LoadAutoInc(seg, rec.data()) != 0) continue;
    std::vector<uint8_t> topKey;
    st = f->t->MaxKey(int(i), &topKey);
    int64_t top = int(topKey.size()) >= seg.length ? DecodeAutoInc(seg, topKey.data()) : 0;
    StoreAutoInc(seg, rec.data(), std::max<int64_t>(top, 0) + 1);
  }
  if (st == kOk) st = WriteFault(f);
  int64_t pos = 0;
  std::vector<std::vector<uint8_t>> enc;
  if (st == kOk) {
    enc = EncodeAll(f, rec.data());
    st = f->t->Insert(rec, enc, &pos);
  }
  Wrote(f);
  if (st != kOk) return st;
  for (const KeyDef& k : keys) {
    if (k.autoInc) {
      const Segment& seg = k.segs[0];
      // Segment positions count from 1, hence the - 1 on both sides.
      std::memcpy(static_cast<uint8_t*>(data) + seg.position - 1, rec.data() + seg.position - 1, seg.length);
    }
  }
  int path = PathOf(h);
  StoredRow row;
  row.pos = pos;
  // The version and sequence numbers are set here by hand and not read from the server. They have
  // to agree with what Table::Insert stores, because a following update or delete passes this
  // version on and get-next starts from these numbers.
  row.ver = 1;
  row.data = std::move(rec);
  row.keys = std::move(enc);
  row.seqs.assign(keys.size(), pos);
  if (keyBuf && path >= 0) RawKey(keys[path], row.data.data(), static_cast<uint8_t*>(keyBuf));
  SetCurrent(h, path, std::move(row));
  return kOk;
}

// Writes against the current record as this handle last read it: its version goes to the store
// along with the change. The handle needs a current record that is not deleted, and both branches
// join the user transaction before writing.
int16_t UpdateOrDelete(SrvHandle* h, int op, void* keyBuf, void* data, int32_t dataLen) {
  SrvFile* f = h->f;
  if (!h->hasCur || h->curDeleted) return kInvalidPositioning;
  int32_t len = 0;
  if (op == kOpUpdate) {
    len = WriteLength(f, dataLen);
    if (len == 0 || data == nullptr) return kDataBufferLength;
  }
  int16_t st = JoinTransaction(f->fo);
  if (st != kOk) return st;
  const auto& keys = f->t->meta().keys;
  int64_t pos = h->cur.pos;
  // Guards the comparison of keys below, which goes through both lists with the same index.
  if (h->cur.keys.size() != keys.size()) return kInvalidPositioning;
  if (op == kOpUpdate) {
    std::vector<uint8_t> rec(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + len);
    std::vector<std::vector<uint8_t>> enc = EncodeAll(f, rec.data());
    // The keys the handle read are current when the version still matches.
    std::vector<bool> changed(keys.size());
    bool fixedKeyChanged = false;
    for (size_t i = 0; i < keys.size(); ++i) {
      changed[i] = enc[i] != h->cur.keys[i];
      fixedKeyChanged = fixedKeyChanged || (changed[i] && !keys[i].modifiable);
    }
    if (fixedKeyChanged) {
      // A record changed elsewhere since it was read says so first.
      StoredRow now;
      st = f->t->ReadAt(pos, &now);
      // Distinguishes two failures: kConflict when the record has gone or has another version,
      // kKeyNotModifiable when the caller really changed a fixed key of the record as it stands.
      if (st == kKeyNotFound || (st == kOk && now.ver != h->cur.ver)) return kConflict;
      return st != kOk ? st : kKeyNotModifiable;
    }
    st = WriteFault(f);
    int64_t ver = 0;
    std::vector<int64_t> seqs;
    if (st == kOk) st = f->t->Update(pos, h->cur.ver, rec, enc, changed, &ver, &seqs);
    Wrote(f);
    if (st != kOk) return st;
    // The handle takes over the new version, keys and sequence numbers, so a second update without
    // reading again is checked against the right version.
    h->cur.ver = ver;
    h->cur.data = std::move(rec);
    h->cur.keys = std::move(enc);
    h->cur.seqs = std::move(seqs);
    // A successful update ends the single lock on the record. A multiple lock stays until it is
    // released by its own call, by closing, or by deleting the record.
    if (h->singleLock == pos) {
      ReleaseLock(f, pos);
      h->singleLock = 0;
    }
    int path = PathOf(h);
    if (keyBuf && path >= 0) RawKey(keys[path], h->cur.data.data(), static_cast<uint8_t*>(keyBuf));
    return kOk;
  }
  st = WriteFault(f);
  if (st == kOk) st = f->t->Delete(pos, h->cur.ver);
  Wrote(f);
  if (st != kOk) return st;
  h->curDeleted = true;  // its keys stay for get-next and get-previous
  if (h->singleLock == pos) {
    ReleaseLock(f, pos);
    h->singleLock = 0;
  }
  // Unlike an update, a delete gives up this handle's multiple lock as well, since no record is
  // left to protect.
  auto it = std::find(h->multiLocks.begin(), h->multiLocks.end(), pos);
  if (it != h->multiLocks.end()) {
    h->multiLocks.erase(it);
    ReleaseLock(f, pos);
  }
  return kOk;
}

// Expects no handle to be left on the file. Record locks and the open-mode lock go first, because
// those calls need the Table that deleting f frees.
void CloseFile(SrvFile* f) {
  SrvFolder* fo = f->fo;
  for (auto& [pos, refs] : f->lockRefs) fo->store->UnlockRecord(f->t.get(), pos);
  fo->store->UnlockOpenMode(f->t.get());
  fo->files.erase(std::remove(fo->files.begin(), fo->files.end(), f), fo->files.end());
  delete f;
}

// Names match without regard to case, so one data file opened under two spellings shares one
// SrvFile and with it one set of lock counts.
SrvFile* OpenFileNamed(SrvFolder* fo, const std::string& name) {
  for (SrvFile* f : fo->files) {
    if (strcasecmp(f->t->name().c_str(), name.c_str()) == 0) return f;
  }
  return nullptr;
}

}  // namespace

bool ServerFolder(const char* folder) { return folder != nullptr && *folder != 0 && HasServerLink(folder); }

bool ServerPath(const char* path) {
  if (path == nullptr || *path == 0) return false;
  std::string dir, name;
  if (!SplitDataPath(path, &dir, &name)) return false;
  return HasServerLink(dir);
}

bool ServerHandle(int16_t handle) {
  Lock lock(G().mu);
  return Get(handle) != nullptr;
}

int16_t ServerOpen(int16_t* handle, const char* path, int16_t mode) {
  Lock lock(G().mu);
  if (handle == nullptr) return kInvalidOperation;
  *handle = 0;
  if (mode != kModeNormal && mode != kModeNormalAlt && mode != kModeAccelerated && mode != kModeReadOnly &&
      mode != kModeExclusive)
    return kInvalidOperation;
  SrvFolder* fo = nullptr;
  std::string name;
  int16_t s = Locate(path, &fo, &name);
  if (s != kOk) return s;
  Global& g = G();
  if (g.openHandles >= kMaxOpenHandles) return kHandleTableFull;
  SrvFile* f = OpenFileNamed(fo, name);
  bool fresh = f == nullptr;
  if (fresh) {
    std::unique_ptr<Table> t;
    s = fo->store->Open(name, &t);
    if (s != kOk) return s;
    f = new SrvFile;
    f->fo = fo;
    f->t = std::move(t);
    fo->files.push_back(f);
  } else if ((s = Revalidate(f)) != kOk) {
    return s;
  }
  bool exclusive = mode == kModeExclusive;
  // Later ordinary opens rely on the lock the first open took. Only a fresh file or a wish for
  // exclusive use goes to the server again.
  if (fresh || exclusive) {
    s = fo->store->LockOpenMode(f->t.get(), exclusive || f->exclusiveOpens > 0);
    if (s != kOk) {
      if (fresh) CloseFile(f);
      return s;
    }
    f->epoch = fo->store->Epoch();
  }
  // Ids run from 1 to 32767 and wrap: 32766 % 32767 + 1 is 32767, and 32767 % 32767 + 1 is 1, so 0
  // is not given out. Going on from the last id delays the reuse of a closed one.
  int id = g.nextId;
  while (g.handles[id] != nullptr) id = id % 32767 + 1;
  g.nextId = id % 32767 + 1;
  // A non-null entry in the table shared with the folder database, which only marks the id as
  // taken; the handle itself is found through State.
  g.handles[id] = &Slot();
  g.openHandles++;
  auto* h = new SrvHandle;
  h->id = int16_t(id);
  h->f = f;
  h->readOnly = mode == kModeReadOnly;
  h->exclusive = exclusive;
  S().handles[h->id] = h;
  f->opens++;
  if (exclusive) f->exclusiveOpens++;
  *handle = h->id;
  return kOk;
}

int16_t ServerClose(int16_t handle) {
  Lock lock(G().mu);
  SrvHandle* h = Get(handle);
  if (h == nullptr) return kFileNotOpen;
  SrvFile* f = h->f;
  // Closing goes on even when the connection cannot be made valid again; then there are no server
  // locks to give back, only the books below to clear.
  if (Revalidate(f) == kOk) ReleaseHandleLocks(h);
  S().handles.erase(handle);
  G().handles[handle] = nullptr;
  G().openHandles--;
  f->opens--;
  // The count is lowered only for an exclusive handle. When the last of these closes while others
  // stay open, the exclusive lock is exchanged for an ordinary one.
  if (h->exclusive && --f->exclusiveOpens == 0 && f->opens > 0) {
    f->fo->store->UnlockOpenMode(f->t.get());
    f->fo->store->LockOpenMode(f->t.get(), false);
  }
  delete h;
  if (f->opens == 0) CloseFile(f);
  return kOk;
}

int16_t ServerRead(int16_t op, int16_t handle, void* keyBuf, void* data, int32_t dataLen) {
  Lock lock(G().mu);
  SrvHandle* h = Get(handle);
  if (h == nullptr) return kFileNotOpen;
  int base = op, bias = 0;
  if (op == 517) {
    base = kOpGetEqual;
  } else if (op >= 100 && op < 500) {
    base = op % 100;
    bias = op - base;
  }
  if (!IsReadOp(base)) return kInvalidOperation;
  if (bias == 0 && h->lockBias != 0) bias = h->lockBias;
  if (dataLen < 0) return kDataBufferLength;
  SrvFile* f = h->f;
  if (int16_t fault = SeamFault(kFaultRead, f->t->name())) return fault;
  if (int16_t s = Revalidate(f)) return s;
  int path = -1;
  if (!Physical(base)) {
    path = PathOf(h);
    if (path < 0) return kInvalidKeyNumber;
  }
  StoredRow row;
  // For a direct read keyBuf holds the record's position, so no key is written over it.
  bool giveKey = !Physical(base) && base != kOpGetDirect;
  int16_t st = kOk;
  if (base == kOpGetDirect) {
    if (keyBuf == nullptr) return kInvalidRecordAddress;
    uint32_t pos;
    std::memcpy(&pos, keyBuf, 4);
    if (pos == 0) return kInvalidRecordAddress;
    DropBatch(h);
    st = f->t->ReadAt(pos, &row);
    if (st == kKeyNotFound) return kInvalidRecordAddress;
    if (st != kOk) return st;
  } else {
    st = Position(h, base, path, keyBuf, &row);
    // The current record stays where it is; only the end that was passed is remembered, so that a
    // read the other way can start from there.
    if (st == kEndOfFile && (base == kOpGetNext || base == kOpStepNext || base == kOpGetPrevious || base == 35)) {
      if (h->curPath == path || h->edge == 0) {
        h->edge = base == kOpGetNext || base == kOpStepNext ? 1 : -1;
        h->curPath = path;
      }
    }
    if (st != kOk) return st;
  }
  if (bias != 0) {
    st = LockAndRefresh(h, bias, &row);
    if (st != kOk) return st;
  }
  SetCurrent(h, path, std::move(row));
  return CopyOut(h, path, h->cur, keyBuf, data, dataLen, giveKey);
}

int16_t ServerWrite(int16_t op, int16_t handle, void* keyBuf, void* data, int32_t dataLen) {
  Lock lock(G().mu);
  SrvHandle* h = Get(handle);
  if (h == nullptr) return kFileNotOpen;
  if (op != kOpInsert && op != kOpUpdate && op != kOpDelete) return kInvalidOperation;
  if (h->readOnly) return kAccessDenied;
  if (dataLen < 0) return kDataBufferLength;
  if (int16_t s = Revalidate(h->f)) return s;
  if (op == kOpInsert) return Insert(h, keyBuf, data, dataLen);
  return UpdateOrDelete(h, op, keyBuf, data, dataLen);
}

int16_t ServerPosition(int16_t op, int16_t handle, uint32_t* position) {
  Lock lock(G().mu);
  SrvHandle* h = Get(handle);
  if (h == nullptr) return kFileNotOpen;
  if (position == nullptr) return kInvalidOperation;
  if (op == kOpGetPosition) {
    if (!h->hasCur || h->curDeleted) return kInvalidPositioning;
    *position = uint32_t(h->cur.pos);
    return kOk;
  }
  if (op != kOpRestorePosition) return kInvalidOperation;
  if (*position == 0) return kInvalidRecordAddress;
  if (int16_t s = Revalidate(h->f)) return s;
  StoredRow row;
  DropBatch(h);
  int16_t st = h->f->t->ReadAt(*position, &row);
  if (st == kKeyNotFound) return kInvalidRecordAddress;
  if (st != kOk) return st;
  // The record counts as read along the handle's default key path, so get-next goes on from it in
  // that order, or in physical order when no such key exists.
  SetCurrent(h, PathOf(h), std::move(row));
  return kOk;
}

int16_t ServerGetDefaults(int16_t handle, int16_t* keyPath, int16_t* lockBias) {
  Lock lock(G().mu);
  SrvHandle* h = Get(handle);
  if (h == nullptr) return kFileNotOpen;
  if (keyPath) *keyPath = h->keyPath;
  if (lockBias) *lockBias = h->lockBias;
  return kOk;
}

int16_t ServerSetDefaults(int16_t handle, int16_t keyPath, int16_t lockBias) {
  Lock lock(G().mu);
  SrvHandle* h = Get(handle);
  if (h == nullptr) return kFileNotOpen;
  if (lockBias != -1 && lockBias != 0 && lockBias != kLockSingleWait && lockBias != kLockSingleNoWait &&
      lockBias != kLockMultipleWait && lockBias != kLockMultipleNoWait)
    return kInvalidOperation;
  // -1 leaves a setting as it was. The key path is stored unchecked; one that names no key shows
  // as kInvalidKeyNumber at the next read by key.
  if (keyPath != -1) h->keyPath = keyPath;
  if (lockBias != -1) h->lockBias = lockBias;
  return kOk;
}

int16_t ServerUnlock(int16_t op, int16_t handle, uint32_t position) {
  Lock lock(G().mu);
  SrvHandle* h = Get(handle);
  if (h == nullptr) return kFileNotOpen;
  SrvFile* f = h->f;
  if (int16_t s = Revalidate(f)) return s;
  switch (op) {
    case kOpUnlockSingle:
      if (h->singleLock) ReleaseLock(f, h->singleLock);
      h->singleLock = 0;
      return kOk;
    case kOpUnlockOne: {
      auto it = std::find(h->multiLocks.begin(), h->multiLocks.end(), int64_t(position));
      if (it != h->multiLocks.end()) {
        h->multiLocks.erase(it);
        // A position this handle does not hold is passed over with kOk, so one handle cannot
        // release another's hold.
        ReleaseLock(f, position);
      }
      return kOk;
    }
    case kOpUnlockAll:
      ReleaseHandleLocks(h);
      return kOk;
    default:
      return kInvalidOperation;
  }
}

int32_t ServerRecordCount(int16_t handle) {
  Lock lock(G().mu);
  SrvHandle* h = Get(handle);
  if (h == nullptr) return -1;
  int64_t n = 0;
  return h->f->t->Count(&n) == kOk ? int32_t(n) : -1;
}

int32_t ServerLastLength(int16_t handle) {
  Lock lock(G().mu);
  SrvHandle* h = Get(handle);
  return h ? h->lastLen : -1;
}

int16_t ServerStat(int16_t handle, void* buffer, uint16_t bufferLength, uint16_t* returnedLength) {
  Lock lock(G().mu);
  if (returnedLength) *returnedLength = 0;
  SrvHandle* h = Get(handle);
  if (h == nullptr) return kFileNotOpen;
  Table* t = h->f->t.get();
  int64_t count = 0;
  if (int16_t s = t->Count(&count)) return s;
  auto distinct = [t](size_t k, int64_t* n) { return t->DistinctCount(int(k), n); };
  return StatOut(t->meta(), count, distinct, buffer, bufferLength, returnedLength);
}

int16_t ServerKeyDef(int16_t handle, void* buffer, int16_t keyNumber, int16_t* segments) {
  Lock lock(G().mu);
  if (segments) *segments = 0;
  SrvHandle* h = Get(handle);
  if (h == nullptr) return kFileNotOpen;
  const Meta& m = h->f->t->meta();
  int k = KeyIndex(m, keyNumber);
  if (k < 0) return kOk;
  const KeyDef& key = m.keys[k];
  // At most 24 segments of 16 bytes go out, so buffer needs up to 384 bytes. The temporary has
  // room for all segments because KeySpecsOut writes the whole key: 30 segments fill 480 bytes
  // there, of which 384 are copied.
  int n = std::min<int>(int(key.segs.size()), 24);
  std::vector<uint8_t> tmp(16 * key.segs.size());
  KeySpecsOut(key, keyNumber, tmp.data());
  if (buffer) std::memcpy(buffer, tmp.data(), 16 * n);
  if (segments) *segments = int16_t(n);
  return kOk;
}

int16_t ServerCreate(const char* path, const Meta& meta, bool overwrite) {
  Lock lock(G().mu);
  SrvFolder* fo = nullptr;
  std::string name;
  int16_t s = Locate(path, &fo, &name);
  if (s != kOk) return s;
  if (SrvFile* f = OpenFileNamed(fo, name)) {
    if (!overwrite) return kFileExists;
    if (f->opens > 0) return kFileLocked;
  }
  if ((s = JoinTransaction(fo)) != kOk) return s;
  if ((s = SeamFault(kFaultWrite, name)) != kOk) return s;
  return fo->store->Create(name, meta, overwrite);
}

int16_t ServerExists(const char* path) {
  Lock lock(G().mu);
  SrvFolder* fo = nullptr;
  std::string name;
  int16_t s = Locate(path, &fo, &name);
  return s == kOk ? fo->store->Exists(name) : s;
}

int16_t ServerDelete(const char* path) {
  Lock lock(G().mu);
  SrvFolder* fo = nullptr;
  std::string name;
  int16_t s = Locate(path, &fo, &name);
  if (s != kOk) return s;
  if (OpenFileNamed(fo, name)) return kFileLocked;
  if ((s = JoinTransaction(fo)) != kOk) return s;
  if ((s = SeamFault(kFaultWrite, name)) != kOk) return s;
  return fo->store->Drop(name);
}

int16_t ServerRename(const char* from, const char* to) {
  Lock lock(G().mu);
  SrvFolder *fo = nullptr, *other = nullptr;
  std::string name, toName;
  int16_t s = Locate(from, &fo, &name);
  if (s == kOk) s = Locate(to, &other, &toName);
  if (s != kOk) return s;
  // Comparing pointers is enough, as FolderOf gives the same object for two spellings of one
  // folder with one link.
  if (fo != other) return kInvalidOperation;  // across folders: copy the file, then remove it
  if (OpenFileNamed(fo, name)) return kFileLocked;
  if ((s = JoinTransaction(fo)) != kOk) return s;
  return fo->store->Rename(name, toName);
}

int16_t ServerFileSize(const char* path, int64_t* bytes, int32_t* records) {
  Lock lock(G().mu);
  if (bytes) *bytes = 0;
  if (records) *records = 0;
  SrvFolder* fo = nullptr;
  std::string name;
  int16_t s = Locate(path, &fo, &name);
  if (s != kOk) return s;
  int64_t b = 0, n = 0;
  s = fo->store->Size(name, &b, &n);
  if (bytes) *bytes = b;
  if (records) *records = int32_t(n);
  return s;
}

int16_t ServerListFiles(const char* folder, char* names, int32_t size, int32_t* count) {
  Lock lock(G().mu);
  if (count) *count = 0;
  std::string dir(folder);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  SrvFolder* fo = nullptr;
  int16_t s = FolderOf(dir, &fo);
  if (s != kOk) return s;
  std::vector<std::string> all;
  s = fo->store->List(&all);
  if (s != kOk) return s;
  NameList list{names, size};
  for (const std::string& n : all) list.Add(n.c_str());
  if (count) *count = list.count;
  return list.shortBuf ? kDataBufferLength : kOk;
}

int16_t ServerVerify(const char* path) {
  Lock lock(G().mu);
  SrvFolder* fo = nullptr;
  std::string name;
  int16_t s = Locate(path, &fo, &name);
  return s == kOk ? fo->store->Verify(name) : s;
}

int16_t ServerVerifyFolder(const char* folder, char* names, int32_t size, int32_t* count) {
  Lock lock(G().mu);
  if (count) *count = 0;
  std::string dir(folder);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  SrvFolder* fo = nullptr;
  int16_t s = FolderOf(dir, &fo);
  if (s != kOk) return s;
  std::vector<std::string> all;
  s = fo->store->List(&all);
  if (s != kOk) return s;
  NameList list{names, size};
  // Checking goes on after a failure, and the first one decides the result. If the second file
  // gives kIoError and the fifth kFileDamaged, the call returns kIoError and lists only the fifth.
  // A short name buffer is reported only when every check passed.
  int16_t worst = kOk;
  for (const std::string& n : all) {
    int16_t v = fo->store->Verify(n);
    if (v == kFileDamaged) list.Add(n.c_str());
    if (v != kOk && worst == kOk) worst = v;
  }
  if (count) *count = list.count;
  if (worst == kOk && list.shortBuf) worst = kDataBufferLength;
  return worst;
}

int16_t ServerEndTransaction(bool commit) {
  State& s = S();
  SrvFolder* fo = s.txn;
  if (fo == nullptr) return kOk;
  // Cleared before the outcome is known, so the transaction is over in the books even when the
  // commit fails.
  s.txn = nullptr;
  int16_t st = kOk;
  if (commit) {
    for (const std::string& name : fo->touched) {
      if ((st = SeamFault(kFaultCommit, name)) != kOk) break;
    }
  }
  // A commit fault from the test seam turns the commit into a rollback, and the fault's status is
  // returned instead of the rollback's.
  int16_t e = commit && st == kOk ? fo->store->Commit() : fo->store->Rollback();
  fo->touched.clear();
  // Rows read during the transaction may not stand after a rollback, so every open file of the
  // folder counts as changed.
  for (SrvFile* f : fo->files) ++f->gen;
  DropBatches(fo);
  return st != kOk ? st : e;
}

// Without a joined folder there is nothing to mark; JoinTransaction passes the level on when the
// first write comes.
int16_t ServerSavepoint(int level) { return S().txn ? S().txn->store->Savepoint(level) : kOk; }
int16_t ServerSavepointRelease(int level) { return S().txn ? S().txn->store->SavepointRelease(level) : kOk; }
int16_t ServerSavepointRollback(int level) {
  SrvFolder* fo = S().txn;
  if (fo == nullptr) return kOk;
  for (SrvFile* f : fo->files) ++f->gen;
  DropBatches(fo);
  return fo->store->SavepointRollback(level);
}

void ServerIdle() {
  for (auto& [id, h] : S().handles) DropBatch(h);
}

bool ServerInTransaction() { return S().txn != nullptr; }

uint64_t ServerRoundTrips(const char* folder) {
  Lock lock(G().mu);
  SrvFolder* fo = nullptr;
  // FolderOf opens a store when the folder has none yet, so asking for the count may itself make
  // one.
  if (folder == nullptr || FolderOf(folder, &fo) != kOk) return 0;
  return fo->store->RoundTrips();
}

}  // namespace nx::detail

int16_t NxServerRoundTrips(const char* folder, uint64_t* trips) {
  if (trips == nullptr) return nx::kInvalidOperation;
  *trips = nx::detail::ServerFolder(folder) ? nx::detail::ServerRoundTrips(folder) : 0;
  return nx::kOk;
}

int16_t NxServerMessage(char* buf, int32_t size) {
  std::lock_guard<std::recursive_mutex> lock(nx::detail::G().mu);
  if (buf == nullptr || size <= 0) return nx::kInvalidOperation;
  const std::string& m = nx::detail::LastServerFailure();
  // One byte is kept for the closing zero. A message of 50 bytes and a size of 20 give 19 bytes,
  // the zero and kDataBufferLength.
  size_t n = std::min<size_t>(m.size(), size_t(size) - 1);
  std::memcpy(buf, m.data(), n);
  buf[n] = 0;
  return n < m.size() ? nx::kDataBufferLength : nx::kOk;
}

// The record-manager layer over the engine interface, for every folder: a
// server's (a link file in the folder) and the folder's own database alike.
#include <pthread.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "file.h"
#include "link.h"
#include "ops.h"
#include "layer.h"
#include "sqlite_store.h"
#include "store.h"

namespace nx::detail {

void AbandonServerStore(Store* st);

namespace {

// Read batches: a positioning read fetches one row; the reads along the key
// after it fetch 8, doubling each time up to 256 rows or 128 KB.
constexpr int kFirstBatch = 8;
constexpr int kMaxBatchRows = 256;
constexpr int kMaxBatchBytes = 128 * 1024;

// A key of one handle alone (NxSupIndexCreate, NxTempIndexCreate): its
// entries are made here from every record's bytes by the same encoding as the
// file's own keys, and kept by this process, so no other handle or station
// sees it, nothing is built or locked on the server, and nothing of it
// outlasts the handle. It holds the records as of its making; the writes of
// this process follow it, those of other stations show as deletions only.
// Reads along it fetch the records by position, in batches.
constexpr int kOwnPath = 10000;  // the read path of a handle's own key: this + its number

using Entry = std::pair<std::vector<uint8_t>, int64_t>;  // encoded key, sequence

// Encoded keys in byte order, a key before the longer ones it begins, then by
// sequence: std::vector's own ordering, spelt out since GCC 12 at -O3 takes
// the memcmp inside that ordering for a read past the largest object.
struct EntryOrder {
  bool operator()(const Entry& a, const Entry& b) const {
    const size_t an = a.first.size(), bn = b.first.size();
    const int c = std::memcmp(a.first.data(), b.first.data(), std::min(an, bn));
    if (c != 0) return c < 0;
    if (an != bn) return an < bn;
    return a.second < b.second;
  }
};

struct OwnKey {
  KeyDef def;
  std::vector<uint8_t> acs;  // the collating sequence it names when the file has none
  bool temp = false;
  int level = -1;  // savepoint depth of the user transaction that made it; -1: made outside one
  std::map<Entry, int64_t, EntryOrder> order;  // -> position
  std::unordered_map<int64_t, Entry> at;   // position ->
  // What an entry was before each change in the running user transaction.
  struct Undo {
    int level;
    int64_t pos;
    bool had;
    Entry was;
  };
  std::vector<Undo> undo;
};

struct LayerFolder;

struct LayerFile {
  LayerFolder* fo = nullptr;
  std::unique_ptr<Table> t;
  int opens = 0;
  int exclusiveOpens = 0;
  uint64_t epoch = 0;                         // the connection its locks were taken on
  uint64_t gen = 0;                           // bumps on every write through this process
  std::unordered_map<int64_t, int> lockRefs;  // position -> holds in this process
  bool writable = false;                      // opened to be written by a handle
  std::vector<int> keyNumbers;                // of the keys the layer holds, by key index
};

// A folder whose data files the layer reaches through an engine: a server's
// (a link file) or the folder's own database.
struct LayerFolder {
  dev_t dev = 0;
  ino_t ino = 0;
  std::string dir;
  ServerLink link;
  bool local = false;  // the folder's own database
  std::unique_ptr<Store> store;
  std::vector<LayerFile*> files;
  std::vector<std::string> touched;  // names written in the running transaction
};

struct LayerHandle {
  int16_t id = 0;
  LayerFile* f = nullptr;
  bool readOnly = false;
  bool exclusive = false;
  int16_t keyPath = 0;
  int16_t lockBias = 0;

  bool hasCur = false;
  bool curDeleted = false;
  int curPath = -1;  // key index the current record was read along; -1 physical
  int8_t edge = 0;   // past an end of curPath: +1 after the last, -1 before the first
  StoredRow cur;     // the current record with every key
  StoredRow spare;   // a record read by position
  std::vector<std::span<const uint8_t>> spareKeys;
  int32_t lastLen = 0;

  int64_t singleLock = 0;
  std::vector<int64_t> multiLocks;

  // The rows read ahead along one path and direction.
  std::unique_ptr<Batch> batch;
  uint64_t fetches = 0;  // batches read so far
  int64_t given = 0;  // position of the row it handed out last
  int batchPath = -2;
  bool batchForward = true;
  uint64_t batchGen = 0;
  int64_t batchTime = 0;
  int nextRows = kFirstBatch;

  std::vector<std::unique_ptr<OwnKey>> own;
  std::unordered_map<int, Entry> curOwn;  // the current record's entry in each own key, by number
};

struct LayerFolder;
bool Writing(const LayerFolder* fo);

struct State {
  std::vector<LayerFolder*> folders;
  std::unordered_map<int16_t, LayerHandle*> handles;
  LayerHandle* last = nullptr;  // the handle found last: each call asks for it twice
  LayerFolder* txn = nullptr;  // the server folder the user transaction writes
  int64_t nextSeq = int64_t(1) << 32;  // sequences of own keys' changed entries: above every position
};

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

void ForgetAfterFork() {
  State& s = S();
  for (LayerFolder* fo : s.folders) {
    Store* st = fo->store.release();
    if (st && !fo->local) AbandonServerStore(st);
  }
  s.folders.clear();
  s.handles.clear();
  s.last = nullptr;
  s.txn = nullptr;
}

struct AtFork {
  AtFork() { pthread_atfork(nullptr, nullptr, ForgetAfterFork); }
} atFork;

using Lock = std::lock_guard<std::recursive_mutex>;

std::string DirOf(const std::string& path, std::string* name) {
  std::string dir;
  std::string n;
  if (!SplitDataPath(path, &dir, &n)) return std::string();
  if (name) *name = n;
  return dir;
}

int16_t FolderOf(const std::string& dir, LayerFolder** out) {
  *out = nullptr;
  const bool local = !HasServerLink(dir);
  struct stat ds;
  if (stat(dir.c_str(), &ds) != 0) {
    Folder* none = nullptr;
    return local ? FolderFor(dir, false, &none) : kFileNotFound;  // the cause, as the folder database names it
  }
  // The link is read each time: a folder may be linked anew, or removed and
  // another made under the same numbers.
  ServerLink link;
  int16_t s = local ? kOk : ReadServerLink(dir, &link);
  if (s != kOk) return s;
  auto& all = S().folders;
  for (size_t i = 0; i < all.size();) {
    LayerFolder* fo = all[i];
    if (fo->dev != ds.st_dev || fo->ino != ds.st_ino) {
      ++i;
      continue;
    }
    // A local folder by its name too: a folder removed and another made under
    // the same numbers is another folder.
    if (fo->local == local && fo->link.service == link.service && fo->link.dbname == link.dbname &&
        (!local || fo->dir == dir)) {
      *out = fo;
      return kOk;
    }
    // The old folder under these numbers goes once nothing holds it; the
    // search goes on, as the folder asked for may come after it.
    if (fo->files.empty() && !Writing(fo)) {
      all.erase(all.begin() + std::ptrdiff_t(i));
      delete fo;
    } else {
      ++i;
    }
  }
  auto fo = std::make_unique<LayerFolder>();
  fo->dev = ds.st_dev;
  fo->ino = ds.st_ino;
  fo->dir = dir;
  fo->link = link;
  fo->local = local;
  s = local ? OpenSqliteStore(dir, &fo->store) : OpenServerStore(link, &fo->store);
  if (s != kOk) return s;
  all.push_back(fo.get());
  *out = fo.release();
  return kOk;
}

// For the rest of one call of the layer, the folder database's own lookups
// of fo take the numbers FolderOf has just read.
class SeenScope {
 public:
  explicit SeenScope(const LayerFolder* fo) {
    if (!fo->local) return;
    Global::FolderSeen& seen = G().seen;
    seen.on = true;
    seen.dir = fo->dir;
    seen.dev = fo->dev;
    seen.ino = fo->ino;
  }
  ~SeenScope() { G().seen.on = false; }
  SeenScope(const SeenScope&) = delete;
  SeenScope& operator=(const SeenScope&) = delete;
};

int16_t Locate(const char* path, LayerFolder** fo, std::string* name) {
  if (path == nullptr || *path == 0) return kInvalidFileName;
  std::string dir = DirOf(path, name);
  if (dir.empty()) return kInvalidFileName;
  return FolderOf(dir, fo);
}

// The folder's writes belong to the running user transaction.
bool Writing(const LayerFolder* fo) { return S().txn == fo || (fo->local && G().userTxn); }

LayerHandle* Get(int16_t id) {
  State& s = S();
  if (s.last && s.last->id == id) return s.last;
  auto it = s.handles.find(id);
  if (it == s.handles.end()) return nullptr;
  return s.last = it->second;
}

const uint8_t* Acs(const LayerFile* f) {
  const Meta& m = f->t->meta();
  return m.acs.empty() ? nullptr : m.acs.data() + 9;
}

// The rows it handed out are gone with it.
void DropBatch(LayerHandle* h) {
  // A batch the engine takes up again is only stopped: the next read then
  // makes nothing anew.
  if (h->batch && !h->batch->Stop()) h->batch.reset();
  h->batchPath = -2;
}

void DropBatches(LayerFolder* fo) {
  for (auto& [id, h] : S().handles) {
    if (h->f->fo == fo) DropBatch(h);
  }
}

// The connection was made again since the file's locks were taken: they are
// gone on the server, so they go from the books too, and the open-mode lock
// is taken again.
int16_t Revalidate(LayerFile* f) {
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
  if (s == kOk) f->epoch = st->Epoch();
  return s;
}

void ReleaseLock(LayerFile* f, int64_t pos) {
  auto it = f->lockRefs.find(pos);
  if (it == f->lockRefs.end()) return;
  if (--it->second > 0) return;
  f->lockRefs.erase(it);
  f->fo->store->UnlockRecord(f->t.get(), pos);
}

void ReleaseHandleLocks(LayerHandle* h) {
  if (h->singleLock) ReleaseLock(h->f, h->singleLock);
  h->singleLock = 0;
  for (int64_t p : h->multiLocks) ReleaseLock(h->f, p);
  h->multiLocks.clear();
}

// The user transaction reaches the server with the folder's first write;
// product data of one folder only (as for the folder databases). A local
// folder's write joins its folder database's transaction, whose own rules
// decide (scratch folders beside the product folder or a server's).
int16_t JoinTransaction(LayerFolder* fo) {
  Global& g = G();
  if (!g.userTxn || fo->local) return kOk;
  State& s = S();
  if (s.txn == fo) return kOk;
  if (s.txn != nullptr || g.txnFolder != nullptr) return kTransactionActive;
  int16_t st = fo->store->Begin();
  if (st != kOk) return st;
  if (g.savepoints > 0) fo->store->Savepoint(g.savepoints);
  s.txn = fo;
  fo->touched.clear();
  DropBatches(fo);
  return kOk;
}

// Marks name written in the running write or transaction (for the commit's seam).
void Touch(std::vector<std::string>* touched, const std::string& name) {
  if (std::find(touched->begin(), touched->end(), name) == touched->end()) touched->push_back(name);
}

// The test seam for a write of name; a write outside a user transaction is
// its own commit, whose fault leaves nothing of it.
int16_t FolderWriteFault(LayerFolder* fo, const std::string& name) {
  if (Writing(fo)) Touch(&fo->touched, name);
  int16_t s = SeamFault(kFaultWrite, name);
  if (s == kOk && !Writing(fo)) s = SeamFault(kFaultCommit, name);
  return s;
}

int16_t WriteFault(LayerFile* f) { return FolderWriteFault(f->fo, f->t->name()); }

OwnKey* OwnKeyOf(const LayerHandle* h, int number) {
  for (const auto& k : h->own) {
    if (k->def.number == number) return k.get();
  }
  return nullptr;
}

OwnKey* TempKeyOf(const LayerHandle* h) {
  for (const auto& k : h->own) {
    if (k->temp) return k.get();
  }
  return nullptr;
}

int PathOf(const LayerHandle* h) {
  int k = KeyIndex(h->f->t->meta(), h->keyPath);
  if (k >= 0) return k;
  return OwnKeyOf(h, h->keyPath) ? kOwnPath + h->keyPath : -1;
}

OwnKey* OwnPath(const LayerHandle* h, int path) { return path >= kOwnPath ? OwnKeyOf(h, path - kOwnPath) : nullptr; }

const KeyDef& KeyAt(const LayerHandle* h, int path) {
  OwnKey* k = OwnPath(h, path);
  return k ? k->def : h->f->t->meta().keys[path];
}

const uint8_t* AcsOf(const LayerFile* f, const OwnKey* k) { return k && !k->acs.empty() ? k->acs.data() + 9 : Acs(f); }

Entry EncodeOwn(const LayerFile* f, const OwnKey& k, const uint8_t* rec, int64_t seq) {
  Entry e{std::vector<uint8_t>(k.def.length), seq};
  EncodeKey(k.def, rec, AcsOf(f, &k), e.first.data());
  return e;
}

// The savepoint depth of the running user transaction; -1 outside one.
int Depth() { return G().userTxn ? G().savepoints : -1; }

void PutEntry(OwnKey& k, int64_t pos, const Entry* e) {
  auto it = k.at.find(pos);
  if (it != k.at.end()) {
    k.order.erase(it->second);
    k.at.erase(it);
  }
  if (e) {
    k.order[*e] = pos;
    k.at[pos] = *e;
  }
}

// Sets (e) or removes (null) the entry of pos, so that a rollback can take it back.
void SetEntry(OwnKey& k, int64_t pos, const Entry* e) {
  if (Depth() >= 0) {
    auto it = k.at.find(pos);
    k.undo.push_back({Depth(), pos, it != k.at.end(), it != k.at.end() ? it->second : Entry{}});
  }
  PutEntry(k, pos, e);
}

void NoteOwn(LayerHandle* h) {
  h->curOwn.clear();
  for (const auto& k : h->own) {
    auto it = k->at.find(h->cur.pos);
    if (it != k->at.end()) h->curOwn[k->def.number] = it->second;
  }
}


int BatchCap(const LayerFile* f) {
  int len = std::max<int>(1, uint16_t(f->t->meta().spec.recordLength));
  return std::max(1, std::min(kMaxBatchRows, kMaxBatchBytes / len));
}

// Up to rows records along an own key from a bound. Entries whose record
// went at another station are skipped and forgotten.
int16_t OwnRead(LayerFile* f, OwnKey& k, const ReadBound& b, int rows, std::vector<StoredRow>* out, bool* end) {
  out->clear();
  *end = false;
  const Entry bound{std::vector<uint8_t>(b.k, b.k + b.klen), b.s};
  const bool forward = b.kind == kGt || b.kind == kGe;
  auto fwd = b.kind == kGe ? k.order.lower_bound(bound) : k.order.upper_bound(bound);
  auto back = b.kind == kLe ? k.order.upper_bound(bound) : k.order.lower_bound(bound);
  std::vector<int64_t> want, gone;
  std::vector<StoredRow> got;
  while (out->empty() && !*end) {
    want.clear();
    if (forward) {
      while (fwd != k.order.end() && int(want.size()) < rows) want.push_back((fwd++)->second);
      *end = fwd == k.order.end();
    } else {
      while (back != k.order.begin() && int(want.size()) < rows) want.push_back((--back)->second);
      *end = back == k.order.begin();
    }
    if (want.empty()) break;
    int16_t st = f->t->ReadSome(want, &got);
    if (st != kOk) return st;
    std::unordered_map<int64_t, size_t> found;
    for (size_t i = 0; i < got.size(); ++i) found[got[i].pos] = i;
    for (int64_t p : want) {
      auto it = found.find(p);
      if (it == found.end()) {
        gone.push_back(p);
      } else {
        out->push_back(std::move(got[it->second]));
      }
    }
  }
  for (int64_t p : gone) SetEntry(k, p, nullptr);
  return kOk;
}

// Reads rows from a bound; the first is the answer, the rest wait in the
// handle's batch for the reads that follow along the same path.
int16_t Fetch(LayerHandle* h, int path, int kind, const uint8_t* k, int klen, int64_t s, int rows, RowRef* row) {
  h->batchPath = -2;  // the engine may take the batch up again
  ReadBound b;
  b.path = path;
  b.kind = kind;
  b.k = k;
  b.klen = klen;
  b.s = s;
  int16_t st = kOk;
  ++h->fetches;
  if (OwnKey* own = OwnPath(h, path)) {
    std::vector<StoredRow> got;
    bool end = false;
    st = OwnRead(h->f, *own, b, rows, &got, &end);
    if (st == kOk) h->batch = std::make_unique<RowsBatch>(std::move(got), end);
  } else {
    st = h->f->t->Read(b, rows, &h->batch);
  }
  if (st == kOk && !h->batch->Next(row)) st = h->batch->Exhausted() ? kEndOfFile : h->batch->Failure();
  if (st != kOk) {
    DropBatch(h);
    return st ? st : kIoError;
  }
  h->given = row->pos;
  h->batchPath = path;
  h->batchForward = kind == kGt || kind == kGe;
  h->batchGen = h->f->gen;
  h->batchTime = NowMs();
  return kOk;
}

// The next row of the handle's batch when it continues exactly from the
// current record; 1 when the batch cannot serve.
int16_t FromBatch(LayerHandle* h, int path, bool forward, RowRef* row) {
  if (!h->batch || h->batchPath != path || h->batchForward != forward || h->batchGen != h->f->gen) return 1;
  if (!h->hasCur || h->curDeleted || h->given != h->cur.pos) return 1;
  if (NowMs() - h->batchTime > kReadHoldMs) return 1;
  if (h->batch->Next(row)) {
    h->given = row->pos;
    return kOk;
  }
  if (h->batch->Exhausted()) return kEndOfFile;
  int16_t st = h->batch->Failure();
  return st ? st : 1;
}

void Became(LayerHandle* h, int path) {
  h->hasCur = true;
  h->curDeleted = false;
  h->curPath = path;
  h->edge = 0;
  NoteOwn(h);
}

std::vector<std::vector<uint8_t>> EncodeAll(const LayerFile* f, const uint8_t* rec);

// The current record read along one key only gets the rest of its keys: as
// stored (their sequences place it among duplicates), or encoded from its
// bytes when it went since.
int16_t WholeKeys(LayerHandle* h) {
  if (h->cur.keysWhole) return kOk;
  StoredRow now;
  int16_t s = h->f->t->ReadAt(h->cur.pos, &now);
  if (s == kKeyNotFound) {
    now.keys = EncodeAll(h->f, h->cur.data.data());
    now.seqs.assign(now.keys.size(), h->cur.pos);
    if (h->cur.keyPath >= 0) now.seqs[size_t(h->cur.keyPath)] = h->cur.seqs[size_t(h->cur.keyPath)];
  } else if (s != kOk) {
    return s;
  }
  // The version read stays, so that a write still meets a change made since.
  h->cur.keys = std::move(now.keys);
  h->cur.seqs = std::move(now.seqs);
  h->cur.keysWhole = true;
  return kOk;
}

// The handle keeps its own copy of the record and its keys.
void SetCurrent(LayerHandle* h, int path, const RowRef& row) {
  Keep(row, &h->cur);
  Became(h, path);
}

void SetCurrent(LayerHandle* h, int path, StoredRow&& row) {
  std::swap(h->cur, row);
  Became(h, path);
}

// locked: the read takes a lock, which drops the batch: one row is enough.
int16_t Position(LayerHandle* h, int base, int path, const void* keyBuf, bool locked, RowRef* row) {
  static const uint8_t kEmpty[1] = {0};
  uint8_t top[kMaxKeyLength + 1];
  std::memset(top, 0xFF, sizeof top);
  int topLen = path >= 0 ? KeyAt(h, path).length + 1 : 0;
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
      if (h->edge == (forward ? -1 : 1) && h->curPath == path) {
        if (forward) return Fetch(h, path, kGe, kEmpty, 0, INT64_MIN, 1, row);
        return Fetch(h, path, kLe, top, topLen, INT64_MAX, 1, row);
      }
      int16_t st = FromBatch(h, path, forward, row);
      if (st != 1) return st;
      int rows = h->batchPath == path && h->batchForward == forward ? h->nextRows : kFirstBatch;
      if (h->batchPath != path || h->batchForward != forward) rows = kFirstBatch;
      if (locked) rows = 1;
      const std::vector<uint8_t>* at = nullptr;
      int64_t s = h->cur.pos;
      if (path >= kOwnPath) {
        auto it = h->curOwn.find(path - kOwnPath);
        if (it == h->curOwn.end()) return kInvalidPositioning;
        at = &it->second.first;
        s = it->second.second;
      } else if (path >= 0) {
        if (path >= int(h->cur.keys.size())) return kInvalidPositioning;
        if (!h->cur.keysWhole && path != h->cur.keyPath) {
          if (int16_t w = WholeKeys(h)) return w;
        }
        at = &h->cur.keys[path];
        s = h->cur.seqs[path];
      }
      const uint8_t* k = at ? at->data() : nullptr;
      int klen = at ? int(at->size()) : 0;
      int grow = std::min(BatchCap(h->f), rows * 2);
      st = Fetch(h, path, forward ? kGt : kLt, k, klen, s, rows, row);
      h->nextRows = grow;
      return st;
    }
    default:
      break;
  }
  h->nextRows = kFirstBatch;
  if (keyBuf == nullptr) return kKeyBufferTooShort;
  const KeyDef& key = KeyAt(h, path);
  OwnKey* own = OwnPath(h, path);
  uint8_t enc[kMaxKeyLength];
  EncodePackedKey(key, static_cast<const uint8_t*>(keyBuf), AcsOf(h->f, own), enc);
  switch (base) {
    case kOpGetEqual: {
      int16_t st = Fetch(h, path, kGe, enc, key.length, INT64_MIN, 1, row);
      if (st == kEndOfFile) return kKeyNotFound;
      if (st != kOk) return st;
      std::span<const uint8_t> got;
      if (!own && path < int(row->keys.size())) got = row->keys[path];
      if (own && own->at.count(row->pos)) got = own->at[row->pos].first;
      if (int(got.size()) != key.length || std::memcmp(got.data(), enc, key.length) != 0) {
        DropBatch(h);
        return kKeyNotFound;
      }
      return kOk;
    }
    case kOpGetGreaterOrEqual:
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

int16_t CopyOut(LayerHandle* h, int path, const RowRef& row, void* keyBuf, void* data, int32_t dataLen,
                bool giveKey) {
  const Meta& m = h->f->t->meta();
  int32_t len = int32_t(row.data.size());
  int32_t cap = dataLen == 0 ? int32_t(uint16_t(m.spec.recordLength)) : dataLen;
  int n = std::min<int32_t>(len, cap);
  if (data && n > 0) std::memcpy(data, row.data.data(), n);
  h->lastLen = len;
  if (giveKey && keyBuf && path >= 0 && len >= uint16_t(m.spec.recordLength))
    RawKey(KeyAt(h, path), row.data.data(), static_cast<uint8_t*>(keyBuf));
  return len > cap ? kDataBufferLength : kOk;
}

// The record at row's position as it stands under the lock: row then views
// the handle's spare record.
// fresh: *row was read by this call, not handed out of an earlier batch.
int16_t LockAndRefresh(LayerHandle* h, int bias, RowRef* row, bool fresh) {
  LayerFile* f = h->f;
  bool single = bias == kLockSingleWait || bias == kLockSingleNoWait;
  bool wait = bias == kLockSingleWait || bias == kLockMultipleWait;
  int64_t pos = row->pos;
  bool held = single ? h->singleLock == pos
                     : std::find(h->multiLocks.begin(), h->multiLocks.end(), pos) != h->multiLocks.end();
  auto ref = f->lockRefs.find(pos);
  const bool take = !held && ref == f->lockRefs.end();
  // The row lives in the batch the lock drops (a read by position is in the spare already).
  if (take && fresh && row->data.data() != h->spare.data.data()) Keep(*row, &h->spare);
  *row = RowRef{};
  // What the caller gets is what stands under the lock: the lock and the
  // read go together when the process does not hold it yet.
  DropBatch(h);
  int16_t st = kOk;
  if (take) {
    if (!fresh || !f->t->LockAsRead(pos, wait, &st)) st = f->t->LockAndReadAt(pos, wait, &h->spare);
    if (st == kOk || st == kKeyNotFound) f->lockRefs[pos] = 1;
  } else {
    if (!held) ++ref->second;
    st = f->t->ReadAt(pos, &h->spare);
  }
  if (st == kOk) *row = RefOf(h->spare, &h->spareKeys);
  if (st != kOk && st != kKeyNotFound) return st;
  if (!held) {
    if (single) {
      if (h->singleLock) ReleaseLock(f, h->singleLock);
      h->singleLock = pos;
    } else {
      h->multiLocks.push_back(pos);
    }
  }
  return st == kKeyNotFound ? kConflict : st;
}

// The handle's lock on a record that is gone.
void ForgetLock(LayerHandle* h, int64_t pos) {
  if (h->singleLock == pos) {
    ReleaseLock(h->f, pos);
    h->singleLock = 0;
  }
  auto it = std::find(h->multiLocks.begin(), h->multiLocks.end(), pos);
  if (it != h->multiLocks.end()) {
    h->multiLocks.erase(it);
    ReleaseLock(h->f, pos);
  }
}

int32_t WriteLength(const LayerFile* f, int32_t dataLen) {
  const Meta& m = f->t->meta();
  int32_t fixed = uint16_t(m.spec.recordLength);
  if (dataLen == 0) return fixed;
  if (dataLen < fixed) return 0;
  if (m.spec.flags & kFileVariableLength) return dataLen;
  return fixed;
}

// Two records hold the same bytes in every segment of key k.
bool SameKeyBytes(const KeyDef& k, const uint8_t* a, const uint8_t* b) {
  for (const Segment& seg : k.segs) {
    if (std::memcmp(a + seg.position - 1, b + seg.position - 1, seg.length) != 0) return false;
  }
  return true;
}

// Into the buffers *out has already.
void EncodeAllInto(const LayerFile* f, const uint8_t* rec, std::vector<std::vector<uint8_t>>* out) {
  const auto& keys = f->t->meta().keys;
  out->resize(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    (*out)[i].resize(keys[i].length);
    EncodeKey(keys[i], rec, Acs(f), (*out)[i].data());
  }
}

std::vector<std::vector<uint8_t>> EncodeAll(const LayerFile* f, const uint8_t* rec) {
  std::vector<std::vector<uint8_t>> out;
  EncodeAllInto(f, rec, &out);
  return out;
}

std::vector<int> KeyNumbers(const Meta& m) {
  std::vector<int> n;
  for (const KeyDef& k : m.keys) n.push_back(k.number);
  return n;
}

// The file's keys as they stand: another station may have added or dropped
// one since. The handles follow by key number: a read along a dropped key
// says so, the current record gets its entries in the new keys, and a
// deleted current record is forgotten (its entries in the new keys are
// unknown).
int16_t SyncKeys(LayerFile* f) {
  bool changed = false;
  int16_t s = f->t->ReloadKeys(&changed);
  if (s != kOk || !changed) return s;
  const std::vector<int> before = std::move(f->keyNumbers);
  const Meta& m = f->t->meta();
  f->keyNumbers = KeyNumbers(m);
  ++f->gen;
  for (auto& [id, h] : S().handles) {
    if (h->f != f) continue;
    DropBatch(h);
    if (h->curPath >= 0 && h->curPath < kOwnPath) {
      int now = size_t(h->curPath) < before.size() ? KeyIndex(m, before[size_t(h->curPath)]) : -1;
      h->curPath = now >= 0 ? now : -2;
    }
    if (!h->hasCur) continue;
    if (h->curDeleted) {
      h->hasCur = false;
      continue;
    }
    // Its entries in the new keys, none of the old ones known.
    h->cur.keysWhole = false;
    h->cur.keyPath = -1;
    if ((s = WholeKeys(h)) != kOk) return s;
  }
  return kOk;
}

// The end of a write outside a user transaction: the engine committed it.
void Wrote(LayerFile* f) {
  ++f->gen;
  if (!Writing(f->fo)) f->fo->touched.clear();
}

// Before this process writes rec at pos (0: a new record): 5 when a unique
// own key of a handle of the file already has its value for another record.
int16_t OwnKeysFree(LayerFile* f, int64_t pos, const uint8_t* rec) {
  for (auto& [id, h] : S().handles) {
    if (h->f != f) continue;
    for (const auto& k : h->own) {
      if (k->def.duplicates) continue;
      Entry e = EncodeOwn(f, *k, rec, INT64_MIN);
      auto it = k->order.lower_bound(e);
      if (it == k->order.end() || it->first.first != e.first || it->second == pos) continue;
      StoredRow other;
      int16_t st = f->t->ReadAt(it->second, &other);
      if (st == kKeyNotFound) {
        SetEntry(*k, it->second, nullptr);  // gone at another station
        continue;
      }
      return st != kOk ? st : kDuplicateKey;
    }
  }
  return kOk;
}

// After this process wrote the record at pos (rec null: deleted): every own
// key of the file's handles follows. A changed key puts the record after its
// duplicates, as the file's keys do; a temporary key keeps its place among them.
void OwnKeysWrote(LayerFile* f, int64_t pos, const uint8_t* rec, bool inserted) {
  for (auto& [id, h] : S().handles) {
    if (h->f != f) continue;
    for (const auto& k : h->own) {
      auto it = k->at.find(pos);
      if (rec == nullptr) {
        if (it != k->at.end()) SetEntry(*k, pos, nullptr);
        continue;
      }
      if (!inserted && it == k->at.end()) continue;  // made after the key, elsewhere: not in it
      Entry e = EncodeOwn(f, *k, rec, pos);
      if (!inserted) {
        if (it->second.first == e.first) continue;
        e.second = k->temp ? it->second.second : S().nextSeq++;
      }
      SetEntry(*k, pos, &e);
    }
  }
}

int16_t Insert(LayerHandle* h, void* keyBuf, void* data, int32_t dataLen) {
  LayerFile* f = h->f;
  int32_t len = WriteLength(f, dataLen);
  if (len == 0 || data == nullptr) return kDataBufferLength;
  int16_t st = JoinTransaction(f->fo);
  if (st != kOk) return st;
  // The new record and its keys are made in the spare's buffers, and it
  // becomes the current record from there.
  StoredRow& row = h->spare;
  std::vector<uint8_t>& rec = row.data;
  rec.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + len);
  const auto& keys = f->t->meta().keys;
  // Zero auto-increment fields take the next number inside the engine's
  // write, where no other station can take it first.
  InsertFill fill;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].autoInc && LoadAutoInc(keys[i].segs[0], rec.data()) == 0) fill.paths.push_back(int(i));
  }
  std::vector<std::vector<uint8_t>>& enc = row.keys;
  fill.fill = [&](const std::vector<std::vector<uint8_t>>& tops) -> int16_t {
    for (size_t i = 0; i < fill.paths.size(); ++i) {
      const Segment& seg = keys[size_t(fill.paths[i])].segs[0];
      int64_t top = int(tops[i].size()) >= seg.length ? DecodeAutoInc(seg, tops[i].data()) : 0;
      StoreAutoInc(seg, rec.data(), std::max<int64_t>(top, 0) + 1);
    }
    EncodeAllInto(f, rec.data(), &enc);
    return OwnKeysFree(f, 0, rec.data());
  };
  if (fill.paths.empty()) st = fill.fill({});
  if (st == kOk) st = WriteFault(f);
  int64_t pos = 0;
  if (st == kOk) st = f->t->Insert(rec, enc, fill.paths.empty() ? nullptr : &fill, &pos);
  Wrote(f);
  if (st != kOk) return st;
  OwnKeysWrote(f, pos, rec.data(), true);
  for (const KeyDef& k : keys) {
    if (k.autoInc) {
      const Segment& seg = k.segs[0];
      std::memcpy(static_cast<uint8_t*>(data) + seg.position - 1, rec.data() + seg.position - 1, seg.length);
    }
  }
  int path = PathOf(h);
  row.pos = pos;
  row.ver = 1;
  row.seqs.assign(keys.size(), pos);
  row.keysWhole = true;
  row.keyPath = -1;
  if (keyBuf && path >= 0) RawKey(KeyAt(h, path), row.data.data(), static_cast<uint8_t*>(keyBuf));
  SetCurrent(h, path, std::move(row));
  return kOk;
}

int16_t UpdateOrDelete(LayerHandle* h, int op, void* keyBuf, void* data, int32_t dataLen) {
  LayerFile* f = h->f;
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
  if (h->cur.keys.size() != keys.size()) return kInvalidPositioning;
  // A deleted record's keys stay for the reads after it, so they must be whole.
  if (op != kOpUpdate && (st = WholeKeys(h)) != kOk) return st;
  if (op == kOpUpdate) {
    // Made in the spare's buffers; the current record's go there after.
    std::vector<uint8_t> rec = std::move(h->spare.data);
    rec.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + len);
    // The keys the handle read are current when the version still matches;
    // a record read along one key has the others from its bytes. A key whose
    // bytes the write leaves as they were keeps its entry unencoded.
    const size_t fixed = uint16_t(f->t->meta().spec.recordLength);
    const bool sized = rec.size() >= fixed && h->cur.data.size() >= fixed;
    std::vector<std::vector<uint8_t>> enc = std::move(h->spare.keys);
    enc.resize(keys.size());
    for (std::vector<uint8_t>& e : enc) e.clear();
    std::vector<bool> changed(keys.size());
    // Keys the write leaves as they were and the handle does not hold: the
    // folder database writes only the keys that moved, so they are encoded
    // only when it hands back every key's sequence. A server keeps them all.
    const bool lazy = f->fo->local;
    enum : uint8_t { kEncoded, kTaken, kUnencoded };
    std::vector<uint8_t> how(keys.size(), kEncoded);
    bool fixedKeyChanged = false;
    std::vector<uint8_t> was;
    for (size_t i = 0; i < keys.size(); ++i) {
      const bool known = h->cur.keysWhole || int(i) == h->cur.keyPath;
      const bool same = sized && SameKeyBytes(keys[i], h->cur.data.data(), rec.data());
      if (same && (known || lazy)) {
        // Taken from the handle, given back unless the write goes through.
        if (known) enc[i].swap(h->cur.keys[i]);
        how[i] = known ? kTaken : kUnencoded;
        continue;
      }
      enc[i].resize(keys[i].length);
      EncodeKey(keys[i], rec.data(), Acs(f), enc[i].data());
      if (same) continue;
      if (!known) {
        was.assign(keys[i].length, 0);
        EncodeKey(keys[i], h->cur.data.data(), Acs(f), was.data());
      }
      changed[i] = enc[i] != (known ? h->cur.keys[i] : was);
      fixedKeyChanged = fixedKeyChanged || (changed[i] && !keys[i].modifiable);
    }
    auto giveBack = [&] {
      for (size_t i = 0; i < keys.size(); ++i) {
        if (how[i] == kTaken) enc[i].swap(h->cur.keys[i]);
      }
    };
    if (fixedKeyChanged) {
      giveBack();
      // A record changed elsewhere since it was read says so first.
      StoredRow now;
      st = f->t->ReadAt(pos, &now);
      if (st == kKeyNotFound || (st == kOk && now.ver != h->cur.ver)) return kConflict;
      return st != kOk ? st : kKeyNotModifiable;
    }
    st = OwnKeysFree(f, pos, rec.data());
    if (st == kOk) st = WriteFault(f);
    int64_t ver = 0;
    std::vector<int64_t> seqs;
    if (st == kOk) st = f->t->Update(pos, h->cur.ver, rec, enc, changed, &ver, &seqs);
    Wrote(f);
    if (st != kOk) {
      giveBack();
      return st;
    }
    if (!seqs.empty()) {
      for (size_t i = 0; i < keys.size(); ++i) {
        if (how[i] != kUnencoded) continue;
        enc[i].resize(keys[i].length);
        EncodeKey(keys[i], rec.data(), Acs(f), enc[i].data());
      }
    }
    OwnKeysWrote(f, pos, rec.data(), false);
    h->cur.ver = ver;
    h->cur.data.swap(rec);
    h->cur.keys.swap(enc);
    h->spare.data = std::move(rec);
    h->spare.keys = std::move(enc);
    // No sequences back: none moved, and those read stand (all, or the walked key's).
    if (!seqs.empty()) {
      h->cur.seqs = std::move(seqs);
      h->cur.keysWhole = true;
    }
    NoteOwn(h);
    if (h->singleLock == pos) {
      ReleaseLock(f, pos);
      h->singleLock = 0;
    }
    int path = PathOf(h);
    if (keyBuf && path >= 0) RawKey(KeyAt(h, path), h->cur.data.data(), static_cast<uint8_t*>(keyBuf));
    return kOk;
  }
  st = WriteFault(f);
  if (st == kOk) st = f->t->Delete(pos, h->cur.ver);
  Wrote(f);
  if (st != kOk) return st;
  OwnKeysWrote(f, pos, nullptr, false);
  h->curDeleted = true;  // its keys stay for get-next and get-previous
  if (h->singleLock == pos) {
    ReleaseLock(f, pos);
    h->singleLock = 0;
  }
  auto it = std::find(h->multiLocks.begin(), h->multiLocks.end(), pos);
  if (it != h->multiLocks.end()) {
    h->multiLocks.erase(it);
    ReleaseLock(f, pos);
  }
  return kOk;
}

void CloseFile(LayerFile* f) {
  LayerFolder* fo = f->fo;
  for (auto& [pos, refs] : f->lockRefs) fo->store->UnlockRecord(f->t.get(), pos);
  fo->store->UnlockOpenMode(f->t.get());
  fo->files.erase(std::remove(fo->files.begin(), fo->files.end(), f), fo->files.end());
  delete f;
}

LayerFile* OpenFileNamed(LayerFolder* fo, const std::string& name) {
  for (LayerFile* f : fo->files) {
    if (strcasecmp(f->t->name().c_str(), name.c_str()) == 0) return f;
  }
  return nullptr;
}

// The key of keySpecs (segments, then optionally a collating sequence), as
// the folder databases check one for a supplemental key.
int16_t ParseOwn(const LayerHandle* h, int16_t specLength, const void* keySpecs, OwnKey* out) {
  const Meta& m = h->f->t->meta();
  std::vector<KeyDef> parsed;
  int used = 0;
  const uint8_t* specs = static_cast<const uint8_t*>(keySpecs);
  int16_t st = ParseKeys(specs, specLength, 1, uint16_t(m.spec.recordLength), DefaultCollatingSequence() + 9, parsed,
                         used);
  if (st != kOk) return st;
  out->def = parsed[0];
  out->def.supplemental = true;
  const uint8_t* given = nullptr;
  st = TrailingSequence(specs, specLength, used, out->def.usesAcs, &given);
  if (st != kOk) return st;
  // One sequence serves every key of a file.
  const bool named = specLength - used >= kCollatingSequenceSize;
  if (out->def.usesAcs && !m.acs.empty() && named && std::memcmp(m.acs.data(), given, kCollatingSequenceSize) != 0)
    return kInvalidCollatingSequence;
  if (out->def.usesAcs && m.acs.empty()) out->acs.assign(given, given + kCollatingSequenceSize);
  return kOk;
}

// The entries of every record: only the bytes the key's segments cover
// travel, and they are encoded here as every other key is.
int16_t FillOwn(LayerFile* f, OwnKey* k) {
  int lo = INT_MAX, hi = 0;
  for (const Segment& seg : k->def.segs) {
    lo = std::min<int>(lo, seg.position);
    hi = std::max<int>(hi, seg.position + seg.length - 1);
  }
  std::vector<std::pair<int64_t, std::vector<uint8_t>>> got;
  int16_t st = f->t->ScanBytes(lo, hi - lo + 1, &got);
  if (st != kOk) return st;
  std::vector<uint8_t> rec(uint16_t(f->t->meta().spec.recordLength));
  for (const auto& [pos, bytes] : got) {
    std::fill(rec.begin(), rec.end(), 0);
    std::memcpy(rec.data() + lo - 1, bytes.data(), std::min<size_t>(bytes.size(), rec.size() - size_t(lo - 1)));
    Entry e = EncodeOwn(f, *k, rec.data(), pos);
    k->at.emplace(pos, e);
    k->order.emplace(std::move(e), pos);
  }
  if (!k->def.duplicates) {
    const std::vector<uint8_t>* last = nullptr;
    for (const auto& [e, pos] : k->order) {
      if (last && *last == e.first) return kDuplicateKey;
      last = &e.first;
    }
  }
  return kOk;
}

// The key filled, made the handle's key path; its number to *keyNumber.
int16_t AddOwn(LayerHandle* h, std::unique_ptr<OwnKey> k, int16_t* keyNumber) {
  k->level = Depth();
  if (int16_t st = FillOwn(h->f, k.get())) return st;
  const int16_t number = int16_t(k->def.number);
  h->own.push_back(std::move(k));
  h->keyPath = number;  // later reads on the handle use the new key
  if (keyNumber) *keyNumber = number;
  return kOk;
}

void DropOwn(LayerHandle* h, OwnKey* k) {
  const int number = k->def.number;
  if (h->curPath == kOwnPath + number) h->curPath = -2;
  if (k->temp && h->keyPath == number) h->keyPath = 0;
  h->curOwn.erase(number);
  if (h->batchPath == kOwnPath + number) DropBatch(h);
  h->own.erase(std::find_if(h->own.begin(), h->own.end(), [k](const auto& o) { return o.get() == k; }));
}

// A rollback to savepoint depth level (0: the whole transaction): entries
// take back what was changed since, keys made since go.
void UndoOwnKeys(int level) {
  for (auto& [id, h] : S().handles) {
    std::vector<OwnKey*> made;
    for (const auto& k : h->own) {
      for (; !k->undo.empty() && k->undo.back().level >= level; k->undo.pop_back()) {
        const OwnKey::Undo& u = k->undo.back();
        PutEntry(*k, u.pos, u.had ? &u.was : nullptr);
      }
      if (k->level >= level) made.push_back(k.get());
    }
    for (OwnKey* k : made) DropOwn(h, k);
    DropBatch(h);
  }
}

// What a savepoint's release or the transaction's end keeps belongs to the
// depth left (-1: kept for good).
void KeepOwnKeys(int depth) {
  for (auto& [id, h] : S().handles) {
    for (const auto& k : h->own) {
      k->level = std::min(k->level, depth);
      if (depth < 0) k->undo.clear();
      for (OwnKey::Undo& u : k->undo) u.level = std::min(u.level, depth);
    }
  }
}

}  // namespace

int16_t LayerSupIndexCreate(int16_t handle, int16_t specLength, const void* keySpecs, int16_t* keyNumber) {
  Lock lock(G().mu);
  if (keyNumber) *keyNumber = -1;
  LayerHandle* h = Get(handle);
  if (h == nullptr) return kFileNotOpen;
  if (h->readOnly) return kAccessDenied;
  LayerFile* f = h->f;
  if (int16_t s = SyncKeys(f)) return s;
  const Meta& m = f->t->meta();
  std::vector<int> used;
  for (const KeyDef& k : m.keys) used.push_back(k.number);
  size_t mine = m.keys.size();
  for (auto& [id, o] : S().handles) {
    if (o->f != f) continue;
    for (const auto& k : o->own) {
      if (k->temp) continue;
      used.push_back(k->def.number);
      if (o == h) ++mine;
    }
  }
  if (mine >= size_t(kMaxKeys)) return kNumberOfKeys;
  auto k = std::make_unique<OwnKey>();
  int16_t st = ParseOwn(h, specLength, keySpecs, k.get());
  if (st != kOk) return st;
  // Kept with the file where the engine keeps keys, as every station sees them.
  int stored = 0;
  st = f->t->AddKey(k->def, k->acs.empty() ? nullptr : k->acs.data(), &stored);
  if (st != kInvalidOperation) {
    int16_t s = SyncKeys(f);
    if (st == kOk) st = s;
    if (st != kOk) return st;
    h->keyPath = int16_t(stored);  // later reads on the handle use the new key
    if (keyNumber) *keyNumber = int16_t(stored);
    return kOk;
  }
  // A new number above every key of the file in this process, so that no
  // handle's key changes meaning; the lowest free one when they run out.
  int number = used.empty() ? 0 : *std::max_element(used.begin(), used.end()) + 1;
  for (int n = 0; number >= kMaxKeys && n < kMaxKeys; ++n) {
    if (std::find(used.begin(), used.end(), n) == used.end()) number = n;
  }
  k->def.number = number;
  return AddOwn(h, std::move(k), keyNumber);
}

int16_t LayerSupIndexDrop(int16_t handle) {
  Lock lock(G().mu);
  LayerHandle* h = Get(handle);
  if (h == nullptr) return kFileNotOpen;
  OwnKey* temp = TempKeyOf(h);
  if (temp && h->keyPath == temp->def.number) {
    DropOwn(h, temp);
    return kOk;
  }
  if (h->readOnly) return kAccessDenied;
  LayerFile* f = h->f;
  if (int16_t s = SyncKeys(f)) return s;
  const Meta& m = f->t->meta();
  const int path = KeyIndex(m, h->keyPath);
  OwnKey* k = OwnKeyOf(h, h->keyPath);
  if (k != nullptr && path < 0) {
    DropOwn(h, k);
    return kOk;
  }
  if (path < 0 || !m.keys[size_t(path)].supplemental) return kInvalidKeyNumber;
  int16_t st = f->t->DropKey(h->keyPath);
  if (st == kInvalidOperation) return kInvalidKeyNumber;
  int16_t s = SyncKeys(f);
  return st != kOk ? st : s;
}

int16_t LayerTempIndexCreate(int16_t handle, int16_t specLength, const void* keySpecs, int16_t* keyNumber) {
  Lock lock(G().mu);
  if (keyNumber) *keyNumber = -1;
  LayerHandle* h = Get(handle);
  if (h == nullptr) return kFileNotOpen;
  if (TempKeyOf(h)) return kNumberOfKeys;
  if (int16_t s = SyncKeys(h->f)) return s;
  auto k = std::make_unique<OwnKey>();
  int16_t st = ParseOwn(h, specLength, keySpecs, k.get());
  if (st != kOk) return st;
  k->def.number = kTempKeyNumber;
  k->def.duplicates = true;
  k->temp = true;
  return AddOwn(h, std::move(k), keyNumber);
}

int16_t LayerTempIndexDrop(int16_t handle) {
  Lock lock(G().mu);
  LayerHandle* h = Get(handle);
  if (h == nullptr) return kFileNotOpen;
  OwnKey* temp = TempKeyOf(h);
  if (temp == nullptr) return kInvalidKeyNumber;
  DropOwn(h, temp);
  return kOk;
}

bool ServerFolder(const char* folder) { return folder != nullptr && *folder != 0 && HasServerLink(folder); }

int16_t LayerOpen(int16_t* handle, const char* path, int16_t mode) {
  Lock lock(G().mu);
  if (handle == nullptr) return kInvalidOperation;
  *handle = 0;
  if (mode != kModeNormal && mode != kModeNormalAlt && mode != kModeAccelerated && mode != kModeReadOnly &&
      mode != kModeExclusive)
    return kInvalidOperation;
  LayerFolder* fo = nullptr;
  std::string name;
  int16_t s = Locate(path, &fo, &name);
  if (s != kOk) return s;
  SeenScope seen(fo);
  Global& g = G();
  if (g.openHandles >= kMaxOpenHandles) return kHandleTableFull;
  fo->store->EndReads();  // an open sees what others did since the snapshot
  LayerFile* f = OpenFileNamed(fo, name);
  bool fresh = f == nullptr;
  const bool write = mode != kModeReadOnly;
  if (fresh) {
    std::unique_ptr<Table> t;
    s = fo->store->Open(name, write, &t);
    if (s != kOk) return s;
    f = new LayerFile;
    f->fo = fo;
    f->t = std::move(t);
    f->writable = write;
    f->keyNumbers = KeyNumbers(f->t->meta());
    fo->files.push_back(f);
  } else if ((s = Revalidate(f)) != kOk || (s = SyncKeys(f)) != kOk) {
    return s;
  } else if (write && !f->writable) {
    // Open so far only to be read: whether this station may write it.
    std::unique_ptr<Table> t;
    if ((s = fo->store->Open(name, true, &t)) != kOk) return s;
    f->writable = true;
  }
  bool exclusive = mode == kModeExclusive;
  if (fresh || exclusive) {
    s = fo->store->LockOpenMode(f->t.get(), exclusive || f->exclusiveOpens > 0);
    if (s != kOk) {
      if (fresh) CloseFile(f);
      return s;
    }
    f->epoch = fo->store->Epoch();
  }
  int id = g.nextId;
  while (g.handles[id] != nullptr) id = id % 32767 + 1;
  g.nextId = id % 32767 + 1;
  g.handles[id] = &Slot();
  g.openHandles++;
  auto* h = new LayerHandle;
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

int16_t LayerClose(int16_t handle) {
  Lock lock(G().mu);
  LayerHandle* h = Get(handle);
  if (h == nullptr) return kFileNotOpen;
  LayerFile* f = h->f;
  if (Revalidate(f) == kOk) ReleaseHandleLocks(h);
  S().handles.erase(handle);
  S().last = nullptr;
  G().handles[handle] = nullptr;
  G().openHandles--;
  f->opens--;
  if (h->exclusive && --f->exclusiveOpens == 0 && f->opens > 0) {
    f->fo->store->UnlockOpenMode(f->t.get());
    f->fo->store->LockOpenMode(f->t.get(), false);
  }
  delete h;
  if (f->opens == 0) CloseFile(f);
  return kOk;
}

namespace {

// A handle's call on the file's keys as they stand, made again when another
// station changed them under it.
template <typename Fn>
int16_t OnCurrentKeys(int16_t handle, Fn&& call) {
  LayerHandle* h = Get(handle);
  if (h == nullptr) return kFileNotOpen;
  int16_t st = SyncKeys(h->f);
  for (int i = 0; st == kOk && i < 2; ++i) {
    st = call();
    if (st != kKeysChanged) return st;
    st = SyncKeys(h->f);
  }
  return st == kOk ? kConflict : st;
}

int16_t ReadOnce(int16_t op, int16_t handle, void* keyBuf, void* data, int32_t dataLen) {
  LayerHandle* h = Get(handle);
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
  LayerFile* f = h->f;
  if (int16_t fault = SeamFault(kFaultRead, f->t->name())) return fault;
  if (int16_t s = Revalidate(f)) return s;
  int path = -1;
  if (!Physical(base)) {
    path = PathOf(h);
    if (path < 0) return kInvalidKeyNumber;
  }
  if (bias != 0) f->fo->store->EndReadsOf(f->t.get());  // a locked read sees the latest commit
  RowRef row;
  bool giveKey = !Physical(base) && base != kOpGetDirect;
  int16_t st = kOk;
  if (base == kOpGetDirect) {
    if (keyBuf == nullptr) return kInvalidRecordAddress;
    uint32_t pos;
    std::memcpy(&pos, keyBuf, 4);
    if (pos == 0) return kInvalidRecordAddress;
    DropBatch(h);
    st = f->t->ReadAt(pos, &h->spare);
    if (st == kKeyNotFound) return kInvalidRecordAddress;
    if (st != kOk) return st;
    row = RefOf(h->spare, &h->spareKeys);
  }
  const uint64_t fetches = h->fetches;
  auto position = [&] {
    int16_t s = Position(h, base, path, keyBuf, bias != 0, &row);
    if (s == kEndOfFile && (base == kOpGetNext || base == kOpStepNext || base == kOpGetPrevious || base == 35)) {
      if (h->curPath == path || h->edge == 0) {
        h->edge = base == kOpGetNext || base == kOpStepNext ? 1 : -1;
        h->curPath = path;
      }
    }
    return s;
  };
  if (base != kOpGetDirect && (st = position()) != kOk) return st;
  if (bias != 0) {
    const bool ahead = base != kOpGetDirect && h->fetches == fetches;
    const int64_t pos = row.pos;
    st = LockAndRefresh(h, bias, &row, !ahead);
    // A row read ahead that another station removed since: the record that
    // follows now is read afresh (the lock dropped the batch).
    if (st == kConflict && ahead) {
      ForgetLock(h, pos);
      const uint64_t again = h->fetches;
      st = position();
      if (st == kOk) st = LockAndRefresh(h, bias, &row, h->fetches != again);
    }
    if (st != kOk) return st;
  }
  // A record read whole into the spare becomes the current one as it is;
  // row goes on viewing the same bytes.
  if (!row.data.empty() && row.data.data() == h->spare.data.data()) {
    SetCurrent(h, path, std::move(h->spare));
  } else {
    SetCurrent(h, path, row);
  }
  return CopyOut(h, path, row, keyBuf, data, dataLen, giveKey);
}

}  // namespace

int16_t LayerRead(int16_t op, int16_t handle, void* keyBuf, void* data, int32_t dataLen) {
  Lock lock(G().mu);
  return OnCurrentKeys(handle, [&] { return ReadOnce(op, handle, keyBuf, data, dataLen); });
}

int16_t LayerWrite(int16_t op, int16_t handle, void* keyBuf, void* data, int32_t dataLen) {
  Lock lock(G().mu);
  LayerHandle* h = Get(handle);
  if (h == nullptr) return kFileNotOpen;
  if (op != kOpInsert && op != kOpUpdate && op != kOpDelete) return kInvalidOperation;
  if (h->readOnly) return kAccessDenied;
  if (dataLen < 0) return kDataBufferLength;
  if (int16_t s = Revalidate(h->f)) return s;
  return OnCurrentKeys(handle, [&] {
    return op == kOpInsert ? Insert(h, keyBuf, data, dataLen) : UpdateOrDelete(h, op, keyBuf, data, dataLen);
  });
}

int16_t LayerPosition(int16_t op, int16_t handle, uint32_t* position) {
  Lock lock(G().mu);
  LayerHandle* h = Get(handle);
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
  return OnCurrentKeys(handle, [&]() -> int16_t {
    DropBatch(h);
    int16_t st = h->f->t->ReadAt(*position, &h->spare);
    if (st == kKeyNotFound) return kInvalidRecordAddress;
    if (st != kOk) return st;
    SetCurrent(h, PathOf(h), std::move(h->spare));
    return kOk;
  });
}

int16_t LayerGetDefaults(int16_t handle, int16_t* keyPath, int16_t* lockBias) {
  Lock lock(G().mu);
  LayerHandle* h = Get(handle);
  if (h == nullptr) return kFileNotOpen;
  if (keyPath) *keyPath = h->keyPath;
  if (lockBias) *lockBias = h->lockBias;
  return kOk;
}

int16_t LayerSetDefaults(int16_t handle, int16_t keyPath, int16_t lockBias) {
  Lock lock(G().mu);
  LayerHandle* h = Get(handle);
  if (h == nullptr) return kFileNotOpen;
  if (lockBias != -1 && lockBias != 0 && lockBias != kLockSingleWait && lockBias != kLockSingleNoWait &&
      lockBias != kLockMultipleWait && lockBias != kLockMultipleNoWait)
    return kInvalidOperation;
  if (keyPath != -1) h->keyPath = keyPath;
  if (lockBias != -1) h->lockBias = lockBias;
  return kOk;
}

int16_t LayerUnlock(int16_t op, int16_t handle, uint32_t position) {
  Lock lock(G().mu);
  LayerHandle* h = Get(handle);
  if (h == nullptr) return kFileNotOpen;
  LayerFile* f = h->f;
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

int32_t LayerRecordCount(int16_t handle) {
  Lock lock(G().mu);
  LayerHandle* h = Get(handle);
  if (h == nullptr) return -1;
  int64_t n = 0;
  return h->f->t->Count(&n) == kOk ? int32_t(n) : -1;
}

int32_t LayerLastLength(int16_t handle) {
  Lock lock(G().mu);
  LayerHandle* h = Get(handle);
  return h ? h->lastLen : -1;
}

int16_t LayerChangeStamp(int16_t handle, uint64_t* stamp) {
  Lock lock(G().mu);
  if (stamp == nullptr) return kInvalidOperation;
  *stamp = 0;
  LayerHandle* h = Get(handle);
  if (h == nullptr) return kFileNotOpen;
  *stamp = h->f->fo->store->ChangeStamp(h->f->t.get());
  return kOk;
}

int16_t LayerStat(int16_t handle, void* buffer, uint16_t bufferLength, uint16_t* returnedLength) {
  Lock lock(G().mu);
  if (returnedLength) *returnedLength = 0;
  LayerHandle* h = Get(handle);
  if (h == nullptr) return kFileNotOpen;
  if (int16_t s = SyncKeys(h->f)) return s;
  Table* t = h->f->t.get();
  int64_t count = 0;
  if (int16_t s = t->Count(&count)) return s;
  // The handle's own supplemental keys follow the file's.
  Meta m = t->meta();
  std::vector<const OwnKey*> own;
  for (const auto& k : h->own) {
    if (k->temp) continue;
    m.keys.push_back(k->def);
    if (m.acs.empty() && !k->acs.empty()) m.acs = k->acs;
    own.push_back(k.get());
  }
  const size_t fileKeys = t->meta().keys.size();
  auto distinct = [t, &own, fileKeys](size_t k, int64_t* n) -> int16_t {
    if (k < fileKeys) return t->DistinctCount(int(k), n);
    *n = 0;
    const std::vector<uint8_t>* last = nullptr;
    for (const auto& [e, pos] : own[k - fileKeys]->order) {
      if (!last || *last != e.first) ++*n;
      last = &e.first;
    }
    return kOk;
  };
  return StatOut(m, count, distinct, buffer, bufferLength, returnedLength);
}

int16_t LayerKeyDef(int16_t handle, void* buffer, int16_t keyNumber, int16_t* segments) {
  Lock lock(G().mu);
  if (segments) *segments = 0;
  LayerHandle* h = Get(handle);
  if (h == nullptr) return kFileNotOpen;
  if (int16_t s = SyncKeys(h->f)) return s;
  const Meta& m = h->f->t->meta();
  int k = KeyIndex(m, keyNumber);
  const OwnKey* own = k < 0 ? OwnKeyOf(h, keyNumber) : nullptr;
  if (k < 0 && own == nullptr) return kOk;
  const KeyDef& key = own ? own->def : m.keys[k];
  int n = std::min<int>(int(key.segs.size()), 24);
  std::vector<uint8_t> tmp(16 * key.segs.size());
  KeySpecsOut(key, keyNumber, tmp.data());
  if (buffer) std::memcpy(buffer, tmp.data(), 16 * n);
  if (segments) *segments = int16_t(n);
  return kOk;
}

int16_t LayerCreate(const char* path, const Meta& meta, bool overwrite) {
  Lock lock(G().mu);
  LayerFolder* fo = nullptr;
  std::string name;
  int16_t s = Locate(path, &fo, &name);
  if (s != kOk) return s;
  if (LayerFile* f = OpenFileNamed(fo, name)) {
    if (!overwrite) return kFileExists;
    if (f->opens > 0) return kFileLocked;
  }
  if ((s = JoinTransaction(fo)) != kOk) return s;
  if ((s = FolderWriteFault(fo, name)) != kOk) return s;
  return fo->store->Create(name, meta, overwrite);
}

int16_t LayerExists(const char* path) {
  Lock lock(G().mu);
  LayerFolder* fo = nullptr;
  std::string name;
  int16_t s = Locate(path, &fo, &name);
  return s == kOk ? fo->store->Exists(name) : s;
}

int16_t LayerDelete(const char* path) {
  Lock lock(G().mu);
  LayerFolder* fo = nullptr;
  std::string name;
  int16_t s = Locate(path, &fo, &name);
  if (s != kOk) return s;
  if (OpenFileNamed(fo, name)) return kFileLocked;
  if ((s = JoinTransaction(fo)) != kOk) return s;
  if ((s = FolderWriteFault(fo, name)) != kOk) return s;
  return fo->store->Drop(name);
}

int16_t LayerRename(const char* from, const char* to) {
  {
    Lock lock(G().mu);
    std::string sdir, sname, ddir, dname;
    if (from == nullptr || to == nullptr || !SplitDataPath(from, &sdir, &sname) || !SplitDataPath(to, &ddir, &dname))
      return kInvalidFileName;
    LayerFolder *fo = nullptr, *other = nullptr;
    int16_t s = FolderOf(sdir, &fo);
    if (s == kOk) s = FolderOf(ddir, &other);
    if (s != kOk) return s;
    if (fo == other) {
      if (OpenFileNamed(fo, sname)) return kFileLocked;
      if ((s = JoinTransaction(fo)) != kOk) return s;
      if ((s = FolderWriteFault(fo, dname)) != kOk) return s;  // a write of the name it takes
      return fo->store->Rename(sname, dname);
    }
    // Another folder: refused up front while the file is open, before anything is copied.
    s = OpenFileNamed(fo, sname) ? kFileLocked : fo->store->Exists(sname);
    if (s != kOk) return s;
  }
  // A whole copy first, its commit synced, so that nothing is lost if the removal fails.
  int16_t s = LayerCopy(from, to, 0);
  if (s != kOk) return s;
  s = NxDelete(from);
  if (s != kOk) NxDelete(to);
  return s;
}

int16_t LayerCopy(const char* from, const char* to, int16_t overwrite) {
  Lock lock(G().mu);
  std::string sdir, sname, ddir, dname;
  if (from == nullptr || to == nullptr || !SplitDataPath(from, &sdir, &sname) || !SplitDataPath(to, &ddir, &dname))
    return kInvalidFileName;
  const bool replace = overwrite == 1;
  LayerFolder *src = nullptr, *dst = nullptr;
  int16_t s = FolderOf(sdir, &src);
  if (s == kOk) s = FolderOf(ddir, &dst);
  if (s != kOk) return s;
  // The source first: its layout, and how its records are read.
  Meta meta;
  {
    std::unique_ptr<Table> t;
    s = src->store->Open(sname, false, &t);
    if (s == kOk) meta = t->meta();
  }
  RowSource source = [src, &sname](const RowSink& sink, int64_t* top) { return src->store->Export(sname, sink, top); };
  if (s == kOk && src == dst && strcasecmp(sname.c_str(), dname.c_str()) == 0) s = kFileExists;
  if (s == kOk && OpenFileNamed(dst, dname)) s = replace ? kFileLocked : kFileExists;
  if (s == kOk) s = JoinTransaction(dst);
  if (s == kOk && dst == src) {
    s = FolderWriteFault(dst, dname);
    if (s == kOk) s = dst->store->Copy(sname, dname, replace);  // on the server, no record crosses the network
  } else if (s == kOk) {
    // A server keeps supplemental keys with the handle that makes them: a
    // copy onto one leaves the file's out.
    Meta made = meta;
    std::vector<size_t> kept;
    for (size_t i = 0; i < meta.keys.size(); ++i) {
      if (dst->local || !meta.keys[i].supplemental) kept.push_back(i);
    }
    made.keys.clear();
    for (size_t i : kept) made.keys.push_back(meta.keys[i]);
    // Each record written to the other engine is one write of the test seam.
    RowSource written = [&](const RowSink& sink, int64_t* top) {
      std::vector<StoredRow> out;
      return source(
          [&](const std::vector<StoredRow>& page) -> int16_t {
            for (size_t i = 0; i < page.size(); ++i) {
              if (int16_t fault = SeamFault(kFaultWrite, dname)) return fault;
            }
            if (kept.size() == meta.keys.size()) return sink(page);
            out = page;
            for (StoredRow& row : out) {
              if (row.keys.size() != meta.keys.size() || row.seqs.size() != meta.keys.size()) return kFileDamaged;
              std::vector<std::vector<uint8_t>> keys;
              std::vector<int64_t> seqs;
              for (size_t k : kept) {
                keys.push_back(std::move(row.keys[k]));
                seqs.push_back(row.seqs[k]);
              }
              row.keys = std::move(keys);
              row.seqs = std::move(seqs);
            }
            return sink(out);
          },
          top);
    };
    Touch(&dst->touched, dname);
    s = dst->store->Import(dname, made, replace, written);
  }
  if (!Writing(dst)) dst->touched.clear();
  return s;
}

int16_t LayerFileSize(const char* path, int64_t* bytes, int32_t* records) {
  Lock lock(G().mu);
  if (bytes) *bytes = 0;
  if (records) *records = 0;
  LayerFolder* fo = nullptr;
  std::string name;
  int16_t s = Locate(path, &fo, &name);
  if (s != kOk) return s;
  int64_t b = 0, n = 0;
  s = fo->store->Size(name, &b, &n);
  if (bytes) *bytes = b;
  if (records) *records = int32_t(n);
  return s;
}

namespace {

// The folder (a trailing '/' or not) and the names of its data files.
int16_t FolderFiles(const char* folder, LayerFolder** fo, std::vector<std::string>* all) {
  std::string dir(folder);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  int16_t s = FolderOf(dir, fo);
  return s == kOk ? (*fo)->store->List(all) : s;
}

}  // namespace

int16_t LayerListFiles(const char* folder, char* names, int32_t size, int32_t* count) {
  Lock lock(G().mu);
  if (count) *count = 0;
  LayerFolder* fo = nullptr;
  std::vector<std::string> all;
  if (int16_t s = FolderFiles(folder, &fo, &all)) return s;
  NameList list{names, size};
  for (const std::string& n : all) list.Add(n.c_str());
  if (count) *count = list.count;
  return list.shortBuf ? kDataBufferLength : kOk;
}

int16_t LayerVerify(const char* path) {
  Lock lock(G().mu);
  LayerFolder* fo = nullptr;
  std::string name;
  int16_t s = Locate(path, &fo, &name);
  return s == kOk ? fo->store->Verify(name) : s;
}

int16_t LayerVerifyFolder(const char* folder, char* names, int32_t size, int32_t* count) {
  Lock lock(G().mu);
  if (count) *count = 0;
  LayerFolder* fo = nullptr;
  std::vector<std::string> all;
  if (int16_t s = FolderFiles(folder, &fo, &all)) return s;
  NameList list{names, size};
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

namespace {

// What the transaction changed: reads start afresh.
void Changed(LayerFolder* fo) {
  for (LayerFile* f : fo->files) ++f->gen;
  DropBatches(fo);
}

// The server's transaction ends here; local folders' transactions end with
// their folder databases' (after this), unless the test seam failed the
// commit here first: then they are taken back here.
int16_t EndServerTransaction(bool commit) {
  State& s = S();
  LayerFolder* server = s.txn;
  s.txn = nullptr;
  int16_t st = kOk;
  for (LayerFolder* fo : s.folders) {
    if (fo != server && !fo->local) continue;
    for (size_t i = 0; commit && st == kOk && i < fo->touched.size(); ++i) st = SeamFault(kFaultCommit, fo->touched[i]);
  }
  int16_t e = kOk;
  if (server) e = commit && st == kOk ? server->store->Commit() : server->store->Rollback();
  for (LayerFolder* fo : s.folders) {
    if (fo != server && !fo->local) continue;
    if (fo->local && (!commit || st != kOk)) fo->store->Rollback();
    fo->touched.clear();
    Changed(fo);
  }
  return st != kOk ? st : e;
}

}  // namespace

int16_t LayerEndTransaction(bool commit) {
  int16_t st = EndServerTransaction(commit);
  if (!commit || st != kOk) UndoOwnKeys(0);
  KeepOwnKeys(-1);
  return st;
}

int16_t LayerSavepoint(int level) { return S().txn ? S().txn->store->Savepoint(level) : kOk; }
int16_t LayerSavepointRelease(int level) {
  KeepOwnKeys(level - 1);
  return S().txn ? S().txn->store->SavepointRelease(level) : kOk;
}
int16_t LayerSavepointRollback(int level) {
  UndoOwnKeys(level);
  for (LayerFolder* fo : S().folders) {
    if (fo->local) Changed(fo);  // the folder databases roll back next
  }
  LayerFolder* fo = S().txn;
  if (fo == nullptr) return kOk;
  Changed(fo);
  return fo->store->SavepointRollback(level);
}

void LayerIdle() {
  for (auto& [id, h] : S().handles) DropBatch(h);
  for (LayerFolder* fo : S().folders) fo->store->Idle();
}

bool ServerInTransaction() { return S().txn != nullptr; }

uint64_t ServerRoundTrips(const char* folder) {
  Lock lock(G().mu);
  LayerFolder* fo = nullptr;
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
  size_t n = std::min<size_t>(m.size(), size_t(size) - 1);
  std::memcpy(buf, m.data(), n);
  buf[n] = 0;
  return n < m.size() ? nx::kDataBufferLength : nx::kOk;
}

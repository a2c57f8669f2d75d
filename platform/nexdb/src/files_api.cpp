// Create, open and close, statistics and the process-wide calls.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "file.h"
#include "ops.h"
#include "layer.h"
#include "sqlite_store.h"

using namespace nx;
using namespace nx::detail;

namespace nx::detail {

namespace {

int16_t ExecStatus(sqlite3* db, const std::string& sql) {
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return kOk;
  if ((rc & 0xff) == SQLITE_CONSTRAINT) return kDuplicateKey;
  return MapSqlite(rc);
}

}  // namespace

int16_t InsertCatalog(Folder* fo, const std::string& name, const Meta& m) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(fo->db, "INSERT INTO nx_files(name, spec, keys, acs, nextcol, gen) VALUES(?1,?2,?3,?4,?5,0)",
                              -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    std::vector<uint8_t> keys = SerializeKeys(m.keys);
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 2, &m.spec, sizeof m.spec, SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 3, keys.data(), int(keys.size()), SQLITE_TRANSIENT);
    if (m.acs.empty()) {
      sqlite3_bind_null(st, 4);
    } else {
      sqlite3_bind_blob(st, 4, m.acs.data(), int(m.acs.size()), SQLITE_TRANSIENT);
    }
    sqlite3_bind_int(st, 5, m.nextCol);
    rc = sqlite3_step(st);
  }
  sqlite3_finalize(st);
  if (rc == SQLITE_DONE) return kOk;
  if ((rc & 0xff) == SQLITE_CONSTRAINT) return kFileExists;
  return MapSqlite(rc);
}

// The open-mode byte of the file on the folder's database file: shared by every
// opener, exclusive while a handle of this process has the file in exclusive mode.
bool SetModeLock(File* f, bool exclusive) {
  Folder* fo = f->fo;
  if (fo->lockFd < 0) return true;
  if (exclusive && !fo->lockFdWritable) return false;
  // A file this transaction renamed or put in place is kept from every other
  // station by the lock held for it; its own lock would only meet that one.
  if (std::find(fo->heldIds.begin(), fo->heldIds.end(), f->id) != fo->heldIds.end()) {
    f->modeLockOwed = exclusive ? 2 : 1;
    return true;
  }
  if (!OfdLock(fo->lockFd, ModeLockOffset(f->id), exclusive ? F_WRLCK : F_RDLCK)) return false;
  f->modeLocked = true;
  return true;
}

// Closed files kept prepared per folder: a posting opens and closes the same
// few files again and again, and preparing their statements costs more than
// the reads it does.
constexpr size_t kClosedFilesKept = 16;

bool SameMeta(const Meta& a, const Meta& b) {
  return std::memcmp(&a.spec, &b.spec, sizeof a.spec) == 0 && SerializeKeys(a.keys) == SerializeKeys(b.keys) &&
         a.acs == b.acs && a.nextCol == b.nextCol;
}

void ResetStatements(File* f) {
  for (sqlite3_stmt* st : {f->byPos, f->seqGet, f->seqSet, f->insert, f->del, f->count})
    if (st) sqlite3_reset(st);
  for (auto& [mask, st] : f->updates)
    if (st) sqlite3_reset(st);
  for (sqlite3_stmt* st : f->maxKey)
    if (st) sqlite3_reset(st);
}


namespace {
int16_t TakeUpFile(Folder* fo, int64_t id, const std::string& name, File** out);
}  // namespace

// A file taken up may have been replaced while it was closed: its stamp moves.
int16_t OpenFile(Folder* fo, int64_t id, const std::string& name, File** out) {
  int16_t s = TakeUpFile(fo, id, name, out);
  if (s == kOk) NoteChange(*out);
  return s;
}

namespace {

int16_t TakeUpFile(Folder* fo, int64_t id, const std::string& name, File** out) {
  auto kept = std::find_if(fo->closedFiles.begin(), fo->closedFiles.end(), [&](File* c) { return c->id == id; });
  if (kept != fo->closedFiles.end() && (*kept)->catalogGen >= 0) {
    // Keys unchanged since it closed: its statements stand.
    int64_t now = -1;
    int16_t s = CatalogGenOf(fo, id, &now);
    if (s != kOk) return s;
    if (now == (*kept)->catalogGen) {
      File* c = *kept;
      fo->closedFiles.erase(kept);
      c->name = name;
      fo->files.push_back(c);
      *out = c;
      return kOk;
    }
  }
  Meta meta;
  int64_t gen = -1;
  int16_t s = LoadMeta(fo, id, meta, &gen);
  if (s != kOk) return s;
  kept = std::find_if(fo->closedFiles.begin(), fo->closedFiles.end(), [&](File* c) { return c->id == id; });
  if (kept != fo->closedFiles.end()) {
    File* c = *kept;
    fo->closedFiles.erase(kept);
    // The statements follow from the table and its keys alone: the same keys
    // give the same statements.
    if (SameMeta(c->meta, meta)) {
      c->name = name;
      c->catalogGen = gen;
      fo->files.push_back(c);
      *out = c;
      return kOk;
    }
    FinalizeStatements(c);
    delete c;
  }
  File* f = new File;
  f->fo = fo;
  f->db = fo->db;
  f->id = id;
  f->name = name;
  f->table = TableOf(id);
  f->meta = std::move(meta);
  f->catalogGen = gen;
  s = PrepareStatements(f);
  if (s != kOk) {
    FinalizeStatements(f);
    delete f;
    return s;
  }
  fo->files.push_back(f);
  *out = f;
  return kOk;
}

}  // namespace

void CloseFile(File* f) {
  Folder* fo = f->fo;
  ReleaseFileLocks(f);
  if (f->modeLocked && fo->lockFd >= 0) OfdLock(fo->lockFd, ModeLockOffset(f->id), F_UNLCK);
  f->modeLocked = false;
  f->modeLockOwed = 0;
  fo->files.erase(std::remove(fo->files.begin(), fo->files.end(), f), fo->files.end());
  // Nothing of the closed file may stay running or held.
  ResetStatements(f);
  f->lockRefs.clear();
  f->opens = 0;
  f->pendingClose = false;
  fo->closedFiles.push_back(f);
  if (fo->closedFiles.size() > kClosedFilesKept) {
    File* oldest = fo->closedFiles.front();
    fo->closedFiles.erase(fo->closedFiles.begin());
    FinalizeStatements(oldest);
    delete oldest;
  }
  ReleaseFolderIfIdle(fo);
}

void FinishPendingClose() {
  auto folders = G().folders;
  for (Folder* fo : folders) {
    auto files = fo->files;
    for (File* f : files) {
      if (f->pendingClose && f->opens == 0) CloseFile(f);
    }
  }
}

}  // namespace nx::detail

int16_t NxOpen(int16_t* handle, const char* path, int16_t mode, int16_t) { return LayerOpen(handle, path, mode); }

int16_t NxClose(int16_t handle) { return LayerClose(handle); }

int16_t NxCollatingSequence(void* acs) {
  if (acs == nullptr) return kInvalidCollatingSequence;
  std::memcpy(acs, DefaultCollatingSequence(), kCollatingSequenceSize);
  return kOk;
}

int16_t NxCreate(const char* path, const void* fileSpec, const void* keySpecs, int16_t keySpecBytes,
                 int16_t overwrite) {
  std::lock_guard<std::recursive_mutex> lock(G().mu);
  Sweep();
  if (path == nullptr || *path == 0) return kInvalidFileName;
  if (fileSpec == nullptr) return kInvalidRecordLength;
  NxFileSpec spec;
  std::memcpy(&spec, fileSpec, sizeof spec);
  int recLen = uint16_t(spec.recordLength);
  if (recLen < 4 || recLen > 65535) return kInvalidRecordLength;
  if (spec.pageSize < 512 || spec.pageSize > 16384 || spec.pageSize % 512) return kPageSizeError;
  if (spec.keyCount < 0 || spec.keyCount > kMaxKeys) return kNumberOfKeys;
  std::vector<KeyDef> keys;
  int used = 0;
  const uint8_t* specs = static_cast<const uint8_t*>(keySpecs);
  int16_t s = ParseKeys(specs, keySpecBytes, spec.keyCount, recLen, DefaultCollatingSequence() + 9, keys, used);
  if (s != kOk) return s;
  bool anyAcs = false;
  for (size_t i = 0; i < keys.size(); ++i) {
    keys[i].col = int(i);
    anyAcs = anyAcs || keys[i].usesAcs;
  }
  const uint8_t* acs = nullptr;
  s = TrailingSequence(specs, keySpecBytes, used, anyAcs, &acs);
  if (s != kOk) return s;
  Meta m;
  m.spec = spec;
  m.spec.recordCount = 0;
  m.keys = std::move(keys);
  if (anyAcs) m.acs.assign(acs, acs + kCollatingSequenceSize);
  m.nextCol = int(m.keys.size());
  return LayerCreate(path, m, overwrite == 1);
}

namespace nx::detail {

int16_t CatalogFind(Folder* fo, const std::string& dir, const std::string& name, int64_t* id, std::string* stored,
                    File** f) {
  if (fo->txn == Txn::Read) EndRead(fo);  // see files others made since the snapshot
  // The look-up, the file's layout and its first reads share one snapshot,
  // taken now as the look-up's own would be; one that cannot be taken is
  // left for the look-up to report.
  if (fo->txn == Txn::None) BeginRead(fo);
  *id = 0;
  int16_t s = CatalogLookup(fo, name, id, stored);
  *f = s == kOk && *id != 0 ? OpenFileOf(fo, *id) : nullptr;
  if (s == kOk && *f != nullptr && (*f)->catalogGen == -2) *id = 0;  // removed in the running transaction
  if (s == kOk && *id == 0) s = PlainFileNamed(dir, name) ? kNotRecordManagerFile : kFileNotFound;
  return s;
}

int16_t CreateLocal(const std::string& dir, const std::string& name, const Meta& m, bool overwrite) {
  Folder* fo = nullptr;
  int16_t s = FolderFor(dir, true, &fo);
  if (s != kOk) {
    bool named = s == kFileNotFound || s == kPermissionDenied || s == kDiskFull || s == kInvalidFileName ||
                 s == kFileTableFull || s == kNotRecordManagerFile || s == kFileDamaged || s == kNewerFormat;
    return named ? s : kCreateIoError;
  }
  if (fo->dbReadOnly) {
    ReleaseFolderIfIdle(fo);
    return kPermissionDenied;
  }
  if (fo->txn == Txn::Read) EndRead(fo);
  bool plain = false;
  s = BeginWrite(fo);
  if (s == kOk) {
    int64_t old = 0;
    s = CatalogLookup(fo, name, &old, nullptr);
    plain = s == kOk && old == 0 && PlainFileNamed(dir, name);
    if (s == kOk && (old != 0 || plain) && !overwrite) s = kFileExists;
    if (s == kOk && old != 0) {
      // No handle anywhere may have it open while it is replaced.
      s = HoldUnopened(fo, old);
      if (s == kOk) s = DropTable(fo, old);
    }
    if (s == kOk) s = InsertCatalog(fo, name, m);
    if (s == kOk) {
      std::string t = TableOf(sqlite3_last_insert_rowid(fo->db));
      s = ExecStatus(fo->db, CreateTableSql(t, m));
    }
    if (fo->txn != Txn::User) {
      int16_t e = EndWrite(fo, s == kOk);
      if (s == kOk) s = e;
    }
  }
  if (s == kOk && plain) unlink((dir + "/" + name).c_str());  // replaced, as asked
  ReleaseFolderIfIdle(fo);
  if (s == kDuplicateKey) s = kFileExists;
  return s;
}

}  // namespace nx::detail

int16_t NxStat(int16_t handle, void* buffer, uint16_t bufferLength, uint16_t* returnedLength) {
  return LayerStat(handle, buffer, bufferLength, returnedLength);
}

int16_t NxKeyDef(int16_t handle, void* buffer, int16_t keyNumber, int16_t* segments) {
  return LayerKeyDef(handle, buffer, keyNumber, segments);
}

int32_t NxRecordCount(int16_t handle) { return LayerRecordCount(handle); }

int16_t NxSetPathBlock(const void* block) {
  std::lock_guard<std::recursive_mutex> lock(G().mu);
  if (block == nullptr) return kInvalidOperation;
  std::memcpy(G().pathBlock, block, kPathBlockSize);
  return kOk;
}

int16_t NxGetPathBlock(void* block) {
  std::lock_guard<std::recursive_mutex> lock(G().mu);
  if (block == nullptr) return kInvalidOperation;
  std::memcpy(block, G().pathBlock, kPathBlockSize);
  return kOk;
}

int16_t NxRetryWait(int16_t units) {
  if (units > 0) usleep(useconds_t(std::min<int>(units, 100)) * 100000);
  return kOk;
}

int16_t NxIdle() {
  std::lock_guard<std::recursive_mutex> lock(G().mu);
  LayerIdle();
  for (Folder* fo : G().folders) {
    EndRead(fo);
    IdleCheckpoint(fo);
  }
  return kOk;
}

int16_t NxBegin() {
  std::lock_guard<std::recursive_mutex> lock(G().mu);
  Sweep();
  if (G().userTxn) return kTransactionActive;
  G().userTxn = true;
  return kOk;
}

namespace {

void EndFolder(Folder* fo, bool commit, int16_t* result) {
  int16_t s = FinishWrite(fo, commit);
  if (s != kOk && *result == kOk) *result = s;
}

// The folder holding product data commits first; scratch folders follow it
// and are rolled back when it fails.
int16_t FinishTransaction(bool commit) {
  Global& g = G();
  if (!g.userTxn) return kNoTransaction;
  int16_t result = LayerEndTransaction(commit);
  if (g.txnFolder && g.txnFolder->txn == Txn::User) EndFolder(g.txnFolder, commit, &result);
  for (Folder* fo : g.folders) {
    if (fo->txn == Txn::User) EndFolder(fo, commit && result == kOk, &result);
  }
  g.userTxn = false;
  g.txnFolder = nullptr;
  g.savepoints = 0;
  FinishPendingClose();
  auto folders = g.folders;
  for (Folder* fo : folders) ReleaseFolderIfIdle(fo);
  return result;
}

}  // namespace

int16_t NxEnd() {
  std::lock_guard<std::recursive_mutex> lock(G().mu);
  return FinishTransaction(true);
}

int16_t NxAbort() {
  std::lock_guard<std::recursive_mutex> lock(G().mu);
  return FinishTransaction(false);
}

int16_t NxSavepoint() {
  std::lock_guard<std::recursive_mutex> lock(G().mu);
  Global& g = G();
  if (!g.userTxn) return kNoTransaction;
  int16_t s = kOk;
  // Folders not yet written take it when they join (BeginWrite).
  for (Folder* fo : g.folders) {
    if (fo->txn == Txn::User && s == kOk) s = SavepointExec(fo, "SAVEPOINT", g.savepoints + 1);
  }
  if (s != kOk) {
    for (Folder* fo : g.folders) {
      if (fo->txn == Txn::User) SavepointExec(fo, "RELEASE", g.savepoints + 1);
    }
    return s;
  }
  if (s == kOk) s = LayerSavepoint(g.savepoints + 1);
  if (s != kOk) return s;
  ++g.savepoints;
  return kOk;
}

namespace {

// A release or rollback needs a savepoint open in the running transaction.
int16_t InnermostSavepoint(const Global& g) {
  if (!g.userTxn) return kNoTransaction;
  return g.savepoints == 0 ? kInvalidOperation : kOk;
}

}  // namespace

int16_t NxSavepointRelease() {
  std::lock_guard<std::recursive_mutex> lock(G().mu);
  Global& g = G();
  if (int16_t s = InnermostSavepoint(g)) return s;
  int16_t result = LayerSavepointRelease(g.savepoints);
  for (Folder* fo : g.folders) {
    if (fo->txn != Txn::User) continue;
    int16_t s = SavepointExec(fo, "RELEASE", g.savepoints);
    if (result == kOk) result = s;
  }
  --g.savepoints;
  return result;
}

int16_t NxSavepointRollback() {
  std::lock_guard<std::recursive_mutex> lock(G().mu);
  Global& g = G();
  if (int16_t s = InnermostSavepoint(g)) return s;
  int16_t result = LayerSavepointRollback(g.savepoints);
  for (Folder* fo : g.folders) {
    if (fo->txn != Txn::User) continue;
    // As an abort leaves them: the files read their keys again (a key added
    // or dropped since the savepoint is undone too).
    fo->gen++;
    EndBatchReads(fo);
    int16_t s = SavepointExec(fo, "ROLLBACK TO", g.savepoints);
    if (s == kOk) s = SavepointExec(fo, "RELEASE", g.savepoints);
    if (s == kOk) s = KeepIssuedPositionsHere(fo);
    for (File* f : fo->files) f->catalogGen = -1;
    fo->schemaVersion = -1;
    if (s == kOk) s = CheckSchema(fo);
    if (result == kOk) result = s;
  }
  --g.savepoints;
  return result;
}

int16_t NxInWriteTransaction() {
  std::lock_guard<std::recursive_mutex> lock(G().mu);
  return G().userTxn ? 1 : 0;
}

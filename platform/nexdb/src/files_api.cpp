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

using namespace nx;
using namespace nx::detail;

namespace nx::detail {

namespace {

void RemoveSidecars(const std::string& p) {
  unlink((p + "-wal").c_str());
  unlink((p + "-shm").c_str());
  unlink((p + "-journal").c_str());
}

void SyncDir(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

File* FindFile(dev_t dev, ino_t ino) {
  for (File* f : G().files) {
    if (f->dev == dev && f->ino == ino) return f;
  }
  return nullptr;
}

int16_t ErrnoStatus(int e, int16_t fallback) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return kFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case ENAMETOOLONG:
      return kInvalidFileName;
    default:
      return fallback;
  }
}

// The open-mode byte of the lock file: shared by every opener, exclusive
// while a handle of this process has the file in exclusive mode.
bool SetModeLock(File* f, bool exclusive) {
  if (f->lockFd < 0) return true;
  if (exclusive && !f->lockFdWritable) return false;
  return OfdLock(f->lockFd, kOpenModeLockOffset, exclusive ? F_WRLCK : F_RDLCK);
}

void CloseFile(File* f) {
  FinalizeStatements(f);
  if (f->db) sqlite3_close_v2(f->db);
  f->db = nullptr;
  if (f->lockFd >= 0) close(f->lockFd);  // drops every lock of the process on the file
  auto& files = G().files;
  files.erase(std::remove(files.begin(), files.end(), f), files.end());
  delete f;
}

int16_t OpenFile(const std::string& path, const struct stat& st, bool wantWrite, File** out) {
  File* f = new File;
  f->dev = st.st_dev;
  f->ino = st.st_ino;
  f->path = path;
  bool canWrite = access(path.c_str(), W_OK) == 0;
  int flags = (canWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(path.c_str(), &f->db, flags, nullptr);
  auto fail = [&](int16_t s) {
    if (f->db) sqlite3_close_v2(f->db);
    delete f;
    return s;
  };
  if (rc != SQLITE_OK) {
    int16_t s = MapSqlite(rc);
    return fail(s == kFileNotFound ? ErrnoStatus(errno, kIoError) : s);
  }
  sqlite3_extended_result_codes(f->db, 1);
  sqlite3_busy_timeout(f->db, kBusyTimeoutMs);
  f->dbReadOnly = sqlite3_db_readonly(f->db, "main") == 1;
  if (wantWrite && f->dbReadOnly) return fail(kPermissionDenied);

  // Only our own files: the application id is in the header page.
  sqlite3_stmt* q = nullptr;
  rc = sqlite3_prepare_v2(f->db, "PRAGMA application_id", -1, &q, nullptr);
  int64_t appId = -1;
  if (rc == SQLITE_OK && (rc = sqlite3_step(q)) == SQLITE_ROW) appId = sqlite3_column_int64(q, 0);
  sqlite3_finalize(q);
  if (rc != SQLITE_ROW) {
    int16_t s = MapSqlite(rc);
    return fail(s == kIoError || s == kFileLocked || s == kPermissionDenied ? s : kNotRecordManagerFile);
  }
  if (uint32_t(appId) != kApplicationId) return fail(kNotRecordManagerFile);

  int16_t s = LoadMeta(f->db, f->meta);
  if (s != kOk) return fail(s);

  if (CutShort(f->db, path)) return fail(kNotRecordManagerFile);

  // A killed process loses nothing committed; only a power cut may lose the
  // last commits, and the file stays whole either way.
  sqlite3_exec(f->db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  RegisterKeyFunction(f->db, &f->meta);
  s = PrepareStatements(f);
  if (s != kOk) {
    FinalizeStatements(f);
    return fail(s);
  }
  sqlite3_stmt* sv = nullptr;
  if (sqlite3_prepare_v2(f->db, "PRAGMA schema_version", -1, &sv, nullptr) == SQLITE_OK &&
      sqlite3_step(sv) == SQLITE_ROW)
    f->schemaVersion = sqlite3_column_int64(sv, 0);
  sqlite3_finalize(sv);

  std::string lp = LockPath(path);
  f->lockFd = open(lp.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  f->lockFdWritable = f->lockFd >= 0;
  if (f->lockFd < 0) f->lockFd = open(lp.c_str(), O_RDONLY | O_CLOEXEC);
  G().files.push_back(f);
  *out = f;
  return kOk;
}

int16_t NewHandle(File* f, int16_t mode, int16_t* out) {
  Global& g = G();
  if (g.openHandles >= kMaxOpenHandles) return kHandleTableFull;
  int id = g.nextId;
  while (g.handles[id] != nullptr) id = id % 32767 + 1;
  g.nextId = id % 32767 + 1;
  Handle* h = new Handle;
  h->id = int16_t(id);
  h->f = f;
  h->mode = mode;
  h->readOnly = mode == kModeReadOnly;
  h->exclusive = mode == kModeExclusive;
  g.handles[id] = h;
  g.openHandles++;
  f->handles.push_back(h);
  f->opens++;
  if (h->exclusive) f->exclusiveOpens++;
  *out = int16_t(id);
  return kOk;
}

}  // namespace

Handle* GetHandle(int16_t id) {
  if (id <= 0) return nullptr;
  return G().handles[id];
}

void ReleaseHandleLocks(Handle* h) {
  if (h->singleLock) ReleaseRecordLock(h->f, h->singleLock);
  h->singleLock = 0;
  for (int64_t p : h->multiLocks) ReleaseRecordLock(h->f, p);
  h->multiLocks.clear();
}

void FinishPendingClose() {
  auto files = G().files;
  for (File* f : files) {
    if (f->pendingClose && f->opens == 0) CloseFile(f);
  }
}

}  // namespace nx::detail

int16_t NxOpen(int16_t* handle, const char* path, int16_t mode, int16_t reserved) {
  std::lock_guard<std::recursive_mutex> lock(G().mu);
  Sweep();
  if (handle == nullptr) return kInvalidOperation;
  *handle = 0;
  if (path == nullptr || *path == 0) return kInvalidFileName;
  if (mode != kModeNormal && mode != kModeNormalAlt && mode != kModeAccelerated && mode != kModeReadOnly &&
      mode != kModeExclusive)
    return kInvalidOperation;
  std::string p(path);
  struct stat st;
  if (stat(path, &st) != 0) return ErrnoStatus(errno, kIoError);
  if (!S_ISREG(st.st_mode) || st.st_size == 0) return kNotRecordManagerFile;
  bool wantWrite = mode != kModeReadOnly;
  File* f = FindFile(st.st_dev, st.st_ino);
  bool fresh = false;
  if (f == nullptr) {
    int16_t s = OpenFile(p, st, wantWrite, &f);
    if (s != kOk) return s;
    fresh = true;
  } else if (wantWrite && f->dbReadOnly) {
    return kPermissionDenied;
  }
  bool exclusive = mode == kModeExclusive || f->exclusiveOpens > 0;
  if (!SetModeLock(f, exclusive)) {
    if (fresh) CloseFile(f);
    return kFileLocked;
  }
  int16_t s = NewHandle(f, mode, handle);
  if (s != kOk && fresh) CloseFile(f);
  f->pendingClose = false;
  return s;
}

int16_t NxClose(int16_t handle) {
  std::lock_guard<std::recursive_mutex> lock(G().mu);
  Sweep();
  Handle* h = GetHandle(handle);
  if (h == nullptr) return kFileNotOpen;
  File* f = h->f;
  ReleaseHandleLocks(h);
  for (Cursor& c : h->cursors) {
    if (c.st) sqlite3_finalize(c.st);
  }
  f->handles.erase(std::remove(f->handles.begin(), f->handles.end(), h), f->handles.end());
  f->opens--;
  if (h->exclusive) {
    f->exclusiveOpens--;
    if (f->exclusiveOpens == 0 && f->opens > 0) SetModeLock(f, false);
  }
  G().handles[handle] = nullptr;
  G().openHandles--;
  delete h;
  if (f->opens == 0) {
    if (f->txn == Txn::User) {
      f->pendingClose = true;  // closed when the transaction ends
    } else {
      EndRead(f);
      CloseFile(f);
    }
  }
  return kOk;
}

int16_t NxCollatingSequence(const void* acs) {
  std::lock_guard<std::recursive_mutex> lock(G().mu);
  if (acs == nullptr) return kInvalidCollatingSequence;
  const uint8_t* p = static_cast<const uint8_t*>(acs);
  if (p[0] != 0xAC) return kInvalidCollatingSequence;
  G().acs.assign(p, p + kCollatingSequenceSize);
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
  Global& g = G();
  const uint8_t* acs = g.acs.empty() ? nullptr : g.acs.data();
  std::vector<KeyDef> keys;
  int used = 0;
  int16_t s = ParseKeys(static_cast<const uint8_t*>(keySpecs), keySpecBytes, spec.keyCount, recLen,
                        acs ? acs + 9 : nullptr, keys, used);
  if (s != kOk) return s;
  bool anyAcs = false;
  for (size_t i = 0; i < keys.size(); ++i) {
    keys[i].col = int(i);
    anyAcs = anyAcs || keys[i].usesAcs;
  }

  std::string p(path);
  struct stat st;
  int lockTest = -1;
  if (stat(path, &st) == 0) {
    if (overwrite != 1) return kFileExists;
    if (!S_ISREG(st.st_mode)) return kInvalidFileName;
    if (FindFile(st.st_dev, st.st_ino)) return kFileLocked;
    // No other process may have it open while it is replaced.
    lockTest = open(LockPath(p).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lockTest >= 0 && !OfdLock(lockTest, kOpenModeLockOffset, F_WRLCK)) {
      close(lockTest);
      return kFileLocked;
    }
  } else if (errno != ENOENT) {
    return ErrnoStatus(errno, kCreateIoError);
  }
  auto done = [&](int16_t r) {
    if (lockTest >= 0) close(lockTest);
    return r;
  };

  // Build beside the target and rename it into place, so that a crash
  // leaves either the old file or the whole new one.
  size_t slash = p.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  std::string tmp = dir + "." + name + ".nxnew" + std::to_string(getpid());
  unlink(tmp.c_str());
  RemoveSidecars(tmp);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    int e = errno;
    if (db) sqlite3_close_v2(db);
    unlink(tmp.c_str());
    return done(ErrnoStatus(e, kCreateIoError));
  }
  std::string sql = "PRAGMA journal_mode=WAL; PRAGMA application_id=" + std::to_string(int32_t(kApplicationId)) +
                    "; PRAGMA user_version=" + std::to_string(kFormatVersion) +
                    "; BEGIN; CREATE TABLE nx_meta(name TEXT PRIMARY KEY, value BLOB) WITHOUT ROWID;"
                    " CREATE TABLE nx_rec(pos INTEGER PRIMARY KEY AUTOINCREMENT, ver INTEGER NOT NULL,"
                    " data BLOB NOT NULL";
  for (const KeyDef& k : keys) {
    sql += ", k" + std::to_string(k.col) + " BLOB, s" + std::to_string(k.col) + " INTEGER";
  }
  sql += ");";
  for (const KeyDef& k : keys) sql += KeyIndexSql(k) + ";";
  sql += "COMMIT;";
  rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    NxFileSpec stored = spec;
    stored.recordCount = 0;
    std::vector<uint8_t> ks = SerializeKeys(keys);
    sqlite3_stmt* ins = nullptr;
    rc = sqlite3_prepare_v2(db, "INSERT INTO nx_meta(name, value) VALUES(?1, ?2)", -1, &ins, nullptr);
    auto put = [&](const char* n, const void* v, int len) {
      if (rc != SQLITE_OK) return;
      sqlite3_bind_text(ins, 1, n, -1, SQLITE_STATIC);
      sqlite3_bind_blob(ins, 2, v ? v : "", len, SQLITE_STATIC);
      rc = sqlite3_step(ins) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
      sqlite3_reset(ins);
    };
    put("file", &stored, sizeof stored);
    put("keys", ks.data(), int(ks.size()));
    if (anyAcs) put("acs", acs, kCollatingSequenceSize);
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(ins, 1, "nextcol", -1, SQLITE_STATIC);
      sqlite3_bind_int(ins, 2, int(keys.size()));
      rc = sqlite3_step(ins) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
    }
    sqlite3_finalize(ins);
  }
  int e = errno;
  if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK) rc = SQLITE_IOERR;
  if (rc != SQLITE_OK) {
    unlink(tmp.c_str());
    RemoveSidecars(tmp);
    if (MapSqlite(rc) == kDiskFull) return done(kDiskFull);
    return done(ErrnoStatus(e, kCreateIoError) == kPermissionDenied ? kPermissionDenied : kCreateIoError);
  }
  int fd = open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
  RemoveSidecars(p);  // a stale log must never be applied to the new file
  // Without overwrite, a file another process created meanwhile is kept.
  int mv = overwrite == 1 ? rename(tmp.c_str(), p.c_str())
                          : renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, p.c_str(), RENAME_NOREPLACE);
  if (mv != 0 && overwrite != 1 && (errno == EINVAL || errno == ENOSYS)) mv = rename(tmp.c_str(), p.c_str());
  if (mv != 0) {
    int16_t r = errno == EEXIST ? kFileExists : ErrnoStatus(errno, kCreateIoError);
    unlink(tmp.c_str());
    return done(r);
  }
  SyncDir(p);
  return done(kOk);
}

std::string nx::detail::KeyIndexSql(const KeyDef& k) {
  std::string c = std::to_string(k.col);
  if (k.duplicates) return "CREATE INDEX nx_i" + c + " ON nx_rec(k" + c + ", s" + c + ")";
  return "CREATE UNIQUE INDEX nx_i" + c + " ON nx_rec(k" + c + ")";
}

int16_t NxStat(int16_t handle, void* buffer, uint16_t bufferLength, uint16_t* returnedLength) {
  std::lock_guard<std::recursive_mutex> lock(G().mu);
  Sweep();
  if (returnedLength) *returnedLength = 0;
  Handle* h = GetHandle(handle);
  if (h == nullptr) return kFileNotOpen;
  File* f = h->f;
  MaybeExpire(f, NowMs());
  int16_t s = BeginRead(f);
  if (s != kOk) return s;
  const Meta& m = f->meta;
  std::vector<uint8_t> out(16);
  NxFileSpec spec = m.spec;
  spec.keyCount = int16_t(m.keys.size());
  int64_t count = 0;
  s = CountRecords(f, &count);
  if (s != kOk) return s;
  spec.recordCount = int32_t(count);
  std::memcpy(out.data(), &spec, 16);
  bool anyAcs = false;
  for (size_t k = 0; k < m.keys.size(); ++k) {
    const KeyDef& key = m.keys[k];
    size_t at = out.size();
    out.resize(at + 16 * key.segs.size());
    KeySpecsOut(key, int(k), out.data() + at);
    int64_t unique = count;
    if (key.duplicates) {
      std::string kc = "k" + std::to_string(key.col);
      sqlite3_stmt* q = nullptr;
      if (Prepare(f->db, "SELECT count(DISTINCT " + kc + ") FROM nx_rec", &q) == SQLITE_OK &&
          sqlite3_step(q) == SQLITE_ROW)
        unique = sqlite3_column_int64(q, 0);
      sqlite3_finalize(q);
    }
    for (size_t i = 0; i < key.segs.size(); ++i) {
      int32_t u = int32_t(unique);
      std::memcpy(out.data() + at + 16 * i + 6, &u, 4);
    }
    anyAcs = anyAcs || key.usesAcs;
  }
  if (anyAcs && !m.acs.empty()) out.insert(out.end(), m.acs.begin(), m.acs.end());
  size_t n = std::min<size_t>(out.size(), bufferLength);
  if (buffer) std::memcpy(buffer, out.data(), n);
  if (returnedLength) *returnedLength = uint16_t(n);
  return n < out.size() ? kDataBufferLength : kOk;
}

int16_t NxKeyDef(int16_t handle, void* buffer, int16_t keyNumber, int16_t* segments) {
  std::lock_guard<std::recursive_mutex> lock(G().mu);
  if (segments) *segments = 0;
  Handle* h = GetHandle(handle);
  if (h == nullptr) return kFileNotOpen;
  const Meta& m = h->f->meta;
  if (keyNumber < 0 || keyNumber >= int(m.keys.size())) return kOk;
  const KeyDef& key = m.keys[keyNumber];
  int n = std::min<int>(int(key.segs.size()), 24);
  std::vector<uint8_t> tmp(16 * key.segs.size());
  KeySpecsOut(key, keyNumber, tmp.data());
  if (buffer) std::memcpy(buffer, tmp.data(), 16 * n);
  if (segments) *segments = int16_t(n);
  return kOk;
}

int32_t NxRecordCount(int16_t handle) {
  std::lock_guard<std::recursive_mutex> lock(G().mu);
  Sweep();
  Handle* h = GetHandle(handle);
  if (h == nullptr) return -1;
  MaybeExpire(h->f, NowMs());
  if (BeginRead(h->f) != kOk) return -1;
  int64_t n = 0;
  if (CountRecords(h->f, &n) != kOk) return -1;
  return int32_t(n);
}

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
  for (File* f : G().files) EndRead(f);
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
int16_t FinishTransaction(bool commit) {
  Global& g = G();
  if (!g.userTxn) return kNoTransaction;
  int16_t result = kOk;
  for (File* f : g.files) {
    if (f->txn != Txn::User) continue;
    ResetCursors(f);
    int rc = SQLITE_DONE;
    if (commit) {
      rc = sqlite3_step(f->commit);
      sqlite3_reset(f->commit);
    }
    if (!commit || rc != SQLITE_DONE) {
      if (rc != SQLITE_DONE && result == kOk) result = MapSqlite(rc);
      sqlite3_step(f->rollback);
      sqlite3_reset(f->rollback);
    }
    f->txn = Txn::None;
    f->gen++;
  }
  g.userTxn = false;
  FinishPendingClose();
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

// Files: the SQLite connection, its statements, read and write transactions,
// and the lock file shared by every process that opens the data file.
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "file.h"

namespace nx::detail {

Global& G() {
  // Never destroyed: handles may still be used from other static destructors.
  static Global* g = new Global;
  return *g;
}

namespace {

// A forked child must not touch its parent's connections or locks: forget
// them (leaking is the only safe thing to do with an inherited connection).
void ForgetAfterFork() {
  Global& g = G();
  for (File* f : g.files) {
    if (f->lockFd >= 0) close(f->lockFd);
  }
  g.files.clear();
  std::fill(g.handles.begin(), g.handles.end(), nullptr);
  g.openHandles = 0;
  g.userTxn = false;
}

struct AtFork {
  AtFork() { pthread_atfork(nullptr, nullptr, ForgetAfterFork); }
} atFork;

}  // namespace

int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int16_t MapSqlite(int rc) {
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return kOk;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return kFileLocked;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
    case SQLITE_ERROR:
      return kNotRecordManagerFile;
    case SQLITE_FULL:
      return kDiskFull;
    case SQLITE_CONSTRAINT:
      return kDuplicateKey;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return kPermissionDenied;
    case SQLITE_CANTOPEN:
      return kFileNotFound;
    default:
      return kIoError;
  }
}

std::string LockPath(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return dir + "." + name + ".nxlk";
}

bool OfdLock(int fd, int64_t offset, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

bool CutShort(sqlite3* db, const std::string& path) {
  auto pragma = [db](const char* sql) {
    sqlite3_stmt* st = nullptr;
    int64_t v = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
  };
  int64_t need = pragma("PRAGMA page_count") * pragma("PRAGMA page_size");
  struct stat now, wal;
  if (stat(path.c_str(), &now) != 0 || need <= now.st_size) return false;
  // Pages not yet copied back live in the log.
  return stat((path + "-wal").c_str(), &wal) != 0 || wal.st_size == 0;
}

// ---- statements ----------------------------------------------------------

namespace {

void Fin(sqlite3_stmt*& st) {
  if (st) sqlite3_finalize(st);
  st = nullptr;
}

std::string Col(const char* p, int col) { return std::string(p) + std::to_string(col); }

void NxKeyFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  const Meta* meta = static_cast<const Meta*>(sqlite3_user_data(ctx));
  int k = sqlite3_value_int(argv[0]);
  const uint8_t* data = static_cast<const uint8_t*>(sqlite3_value_blob(argv[1]));
  int n = sqlite3_value_bytes(argv[1]);
  if (k < 0 || k >= int(meta->keys.size()) || data == nullptr || n < meta->spec.recordLength) {
    sqlite3_result_null(ctx);
    return;
  }
  const KeyDef& key = meta->keys[k];
  uint8_t out[kMaxKeyLength];
  EncodeKey(key, data, meta->acs.empty() ? nullptr : meta->acs.data() + 9, out);
  sqlite3_result_blob(ctx, out, key.length, SQLITE_TRANSIENT);
}

}  // namespace

int Prepare(sqlite3* db, const std::string& sql, sqlite3_stmt** st) {
  return sqlite3_prepare_v3(db, sql.c_str(), int(sql.size()) + 1, SQLITE_PREPARE_PERSISTENT, st, nullptr);
}

void RegisterKeyFunction(sqlite3* db, const Meta* meta) {
  sqlite3_create_function_v2(db, "nx_key", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, const_cast<Meta*>(meta),
                             NxKeyFunction, nullptr, nullptr, nullptr);
}

int16_t LoadMeta(sqlite3* db, Meta& meta) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT name, value FROM nx_meta", -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(st);
    int16_t s = MapSqlite(rc);
    return s == kIoError || s == kFileLocked ? s : kNotRecordManagerFile;
  }
  bool haveFile = false, haveKeys = false;
  Meta m;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    std::string name(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    const uint8_t* v = static_cast<const uint8_t*>(sqlite3_column_blob(st, 1));
    int n = sqlite3_column_bytes(st, 1);
    if (name == "file" && n == int(sizeof(NxFileSpec))) {
      std::memcpy(&m.spec, v, n);
      haveFile = true;
    } else if (name == "keys") {
      haveKeys = DeserializeKeys(v, n, m.keys);
    } else if (name == "acs" && n == kCollatingSequenceSize) {
      m.acs.assign(v, v + n);
    } else if (name == "nextcol") {
      m.nextCol = sqlite3_column_int(st, 1);
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) {
    int16_t s = MapSqlite(rc);
    return s == kIoError || s == kFileLocked ? s : kNotRecordManagerFile;
  }
  if (!haveFile || !haveKeys || m.spec.recordLength < 4) return kNotRecordManagerFile;
  for (const KeyDef& k : m.keys) {
    for (const Segment& s : k.segs) {
      if (s.position + s.length - 1 > uint16_t(m.spec.recordLength)) return kNotRecordManagerFile;
      if (s.acs && m.acs.empty()) return kNotRecordManagerFile;
    }
  }
  meta = std::move(m);
  return kOk;
}

void FinalizeStatements(File* f) {
  for (Handle* h : f->handles) {
    for (Cursor& c : h->cursors) Fin(c.st);
    h->cursors.clear();
    h->live = -1;
  }
  Fin(f->begin);
  Fin(f->beginImmediate);
  Fin(f->upgrade);
  Fin(f->commit);
  Fin(f->rollback);
  Fin(f->schemaVer);
  Fin(f->byPos);
  Fin(f->seqGet);
  Fin(f->seqSet);
  Fin(f->insert);
  for (auto& [mask, st] : f->updates) Fin(st);
  f->updates.clear();
  Fin(f->del);
  Fin(f->count);
  for (auto& st : f->maxKey) Fin(st);
  f->maxKey.clear();
}

int16_t PrepareStatements(File* f) {
  FinalizeStatements(f);
  const Meta& m = f->meta;
  std::string cols, insCols, insVals;
  int p = 3;
  for (const KeyDef& k : m.keys) {
    cols += ", " + Col("k", k.col) + ", " + Col("s", k.col);
    insCols += ", " + Col("k", k.col) + ", " + Col("s", k.col);
    insVals += ", ?" + std::to_string(p) + ", ?" + std::to_string(p + 1);
    p += 2;
  }
  int rc = SQLITE_OK;
  auto prep = [&](const std::string& sql, sqlite3_stmt** st) {
    if (rc == SQLITE_OK) rc = Prepare(f->db, sql, st);
  };
  prep("BEGIN", &f->begin);
  prep("BEGIN IMMEDIATE", &f->beginImmediate);
  prep("DELETE FROM nx_rec WHERE 0", &f->upgrade);
  prep("COMMIT", &f->commit);
  prep("ROLLBACK", &f->rollback);
  prep("PRAGMA schema_version", &f->schemaVer);
  prep("SELECT pos, ver, data" + cols + " FROM nx_rec WHERE pos=?1", &f->byPos);
  prep("SELECT seq FROM sqlite_sequence WHERE name='nx_rec'", &f->seqGet);
  prep("UPDATE sqlite_sequence SET seq=?1 WHERE name='nx_rec'", &f->seqSet);
  prep("INSERT INTO nx_rec(pos, ver, data" + insCols + ") VALUES(?1, 1, ?2" + insVals + ")", &f->insert);
  prep("DELETE FROM nx_rec WHERE pos=?1", &f->del);
  prep("SELECT count(*) FROM nx_rec", &f->count);
  f->maxKey.assign(m.keys.size(), nullptr);
  for (size_t i = 0; i < m.keys.size(); ++i) {
    const KeyDef& k = m.keys[i];
    if (!k.autoInc) continue;
    std::string kc = Col("k", k.col);
    prep("SELECT " + kc + " FROM nx_rec ORDER BY " + kc + (k.segs[0].descending ? " ASC" : " DESC") + " LIMIT 1",
         &f->maxKey[i]);
  }
  f->encOff.clear();
  int total = 0;
  for (const KeyDef& k : m.keys) {
    f->encOff.push_back(total);
    total += k.length;
  }
  f->enc.assign(total, 0);
  f->metaGen++;
  if (rc != SQLITE_OK) {
    int16_t s = MapSqlite(rc);
    return s == kIoError || s == kFileLocked ? s : kNotRecordManagerFile;
  }
  return kOk;
}

// The update that rewrites the record and only the keys marked in mask:
// an index whose key did not change is left alone.
sqlite3_stmt* UpdateStatement(File* f, const std::string& mask) {
  auto it = f->updates.find(mask);
  if (it != f->updates.end()) return it->second;
  std::string sql = "UPDATE nx_rec SET ver=ver+1, data=?2";
  for (size_t i = 0; i < f->meta.keys.size(); ++i) {
    if (mask[i] != '1') continue;
    int col = f->meta.keys[i].col;
    int p = 3 + 2 * int(i);
    sql += ", " + Col("k", col) + "=?" + std::to_string(p) + ", " + Col("s", col) + "=?" + std::to_string(p + 1);
  }
  sql += " WHERE pos=?1";
  sqlite3_stmt* st = nullptr;
  if (Prepare(f->db, sql, &st) != SQLITE_OK) {
    sqlite3_finalize(st);
    return nullptr;
  }
  f->updates[mask] = st;
  return st;
}

// Another connection (or this one) changed the keys: read them again.
int16_t CheckSchema(File* f) {
  int rc = sqlite3_step(f->schemaVer);
  int64_t v = rc == SQLITE_ROW ? sqlite3_column_int64(f->schemaVer, 0) : -1;
  sqlite3_reset(f->schemaVer);
  if (rc != SQLITE_ROW) return MapSqlite(rc);
  if (v == f->schemaVersion) return kOk;
  Meta m;
  int16_t s = LoadMeta(f->db, m);
  if (s != kOk) return s;
  f->meta = std::move(m);
  f->schemaVersion = v;
  return PrepareStatements(f);
}

// ---- transactions ----------------------------------------------------------

void ResetCursors(File* f) {
  for (Handle* h : f->handles) {
    for (Cursor& c : h->cursors) {
      if (c.active) {
        sqlite3_reset(c.st);
        c.active = false;
      }
    }
    h->live = -1;
  }
}

void EndRead(File* f) {
  if (f->txn != Txn::Read) return;
  ResetCursors(f);
  sqlite3_step(f->commit);
  sqlite3_reset(f->commit);
  f->txn = Txn::None;
}

void MaybeExpire(File* f, int64_t now) {
  if (f->txn == Txn::Read && now - f->readStart > kReadHoldMs) EndRead(f);
}

void Sweep() {
  Global& g = G();
  int64_t now = NowMs();
  if (now - g.lastSweep < kReadHoldMs) return;
  g.lastSweep = now;
  for (File* f : g.files) MaybeExpire(f, now);
}

int16_t BeginRead(File* f) {
  if (f->txn != Txn::None) return kOk;
  int rc = sqlite3_step(f->begin);
  sqlite3_reset(f->begin);
  if (rc != SQLITE_DONE) return MapSqlite(rc);
  f->txn = Txn::Read;
  f->readStart = NowMs();
  int16_t s = CheckSchema(f);
  if (s != kOk) EndRead(f);
  return s;
}

int16_t BeginWrite(File* f) {
  if (f->txn == Txn::User) return kOk;
  if (f->txn == Txn::Read) {
    // The usual read-then-write: turn the read snapshot into the write
    // transaction. That works only while nobody committed since the snapshot.
    ResetCursors(f);
    int rc = sqlite3_step(f->upgrade);
    sqlite3_reset(f->upgrade);
    if (rc == SQLITE_DONE && sqlite3_txn_state(f->db, "main") == SQLITE_TXN_WRITE) {
      f->txn = G().userTxn ? Txn::User : Txn::Write;
      return kOk;
    }
  }
  EndRead(f);
  ResetCursors(f);
  int rc = sqlite3_step(f->beginImmediate);
  sqlite3_reset(f->beginImmediate);
  if (rc != SQLITE_DONE) return MapSqlite(rc);
  f->txn = G().userTxn ? Txn::User : Txn::Write;
  int16_t s = CheckSchema(f);
  if (s != kOk) EndWrite(f, false);
  return s;
}

int16_t EndWrite(File* f, bool ok) {
  f->gen++;
  if (f->txn != Txn::Write) return kOk;
  ResetCursors(f);
  int16_t s = kOk;
  if (ok) {
    int rc = sqlite3_step(f->commit);
    sqlite3_reset(f->commit);
    if (rc != SQLITE_DONE) s = MapSqlite(rc);
  }
  if (!ok || s != kOk) {
    sqlite3_step(f->rollback);
    sqlite3_reset(f->rollback);
  }
  f->txn = Txn::None;
  return s;
}

// ---- record locks ------------------------------------------------------------

int16_t AcquireRecordLock(File* f, int64_t pos, bool wait) {
  int& refs = f->lockRefs[pos];
  if (refs > 0 || f->lockFd < 0 || !f->lockFdWritable) {
    ++refs;
    return kOk;
  }
  int64_t deadline = NowMs() + kLockWaitMs;
  while (!OfdLock(f->lockFd, kRecordLockBase + pos, F_WRLCK)) {
    if ((errno != EAGAIN && errno != EACCES) || !wait || NowMs() >= deadline) {
      f->lockRefs.erase(pos);
      return kRecordLocked;
    }
    usleep(kLockPollUs);
  }
  ++f->lockRefs[pos];
  return kOk;
}

void ReleaseRecordLock(File* f, int64_t pos) {
  auto it = f->lockRefs.find(pos);
  if (it == f->lockRefs.end()) return;
  if (--it->second > 0) return;
  f->lockRefs.erase(it);
  if (f->lockFd >= 0 && f->lockFdWritable) OfdLock(f->lockFd, kRecordLockBase + pos, F_UNLCK);
}

bool HeldByProcess(File* f, int64_t pos) { return f->lockRefs.count(pos) != 0; }

bool LockedElsewhere(File* f, int64_t pos) {
  if (f->lockFd < 0 || HeldByProcess(f, pos)) return false;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kRecordLockBase + pos;
  fl.l_len = 1;
  if (fcntl(f->lockFd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

}  // namespace nx::detail

// Statements of a data file and of its folder's connection, the folder's
// read and write transactions, and the record locks on the folder's database file.
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <signal.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "file.h"
#include "layer.h"
#include "logwrites.h"
#include "pagecache.h"
#include "sqlmemory.h"
#include "recpack.h"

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
  for (Folder* fo : g.folders) {
    if (fo->lockFd >= 0) close(fo->lockFd);
    if (fo->txnLockFd >= 0) close(fo->txnLockFd);
    for (int fd : fo->heldLocks) close(fd);
    for (int fd : fo->spareLockFds) close(fd);
  }
  g.folders.clear();
  g.txnFolder = nullptr;
  std::fill(g.handles.begin(), g.handles.end(), nullptr);
  g.openHandles = 0;
  g.userTxn = false;
}

struct AtFork {
  AtFork() { pthread_atfork(nullptr, nullptr, ForgetAfterFork); }
} atFork;

// Nothing reads SQLite's memory statistics; keeping them takes a global
// mutex on every allocation. Set before the library starts (at load), or
// refused harmlessly when something started it first.
struct NoMemoryStatistics {
  NoMemoryStatistics() {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    KeepSqliteMemoryAtHand();
    // Our page cache sets out no slots ahead (SQLite's lays them out for the
    // default page size before the database's own is read, which costs a
    // start some sixty page faults).
    KeepPagesOurWay();
    KeepLogWritesTogether();
  }
} noMemoryStatistics;

}  // namespace

int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

namespace {
std::atomic<uint64_t> g_damageNoted{0};
}  // namespace

void NoteDamage() { g_damageNoted.fetch_add(1, std::memory_order_relaxed); }
uint64_t DamageNoted() { return g_damageNoted.load(std::memory_order_relaxed); }

int16_t MapSqlite(int rc) {
  if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB) NoteDamage();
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
      return kFileDamaged;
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

bool CutBeforeItsFirstPage(const std::string& path) {
  struct stat sb;
  return stat(path.c_str(), &sb) == 0 && sb.st_size < 512 && UnreadableDatabase(path, SQLITE_NOTADB) == kFileDamaged;
}

int16_t UnreadableDatabase(const std::string& path, int rc) {
  int16_t s = MapSqlite(rc);
  if (s == kIoError || s == kFileLocked || s == kPermissionDenied || s == kDiskFull) return s;
  // The database is there but its shared-memory file could not be made.
  const std::string folder = path.substr(0, path.find_last_of('/') + 1);
  if (s == kFileNotFound && access(path.c_str(), R_OK) == 0 && access(folder.empty() ? "." : folder.c_str(), W_OK) != 0)
    return kPermissionDenied;
  if (s != kFileDamaged) return kNotRecordManagerFile;
  char magic[16] = {};
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  bool ours = fd >= 0 && read(fd, magic, sizeof magic) == ssize_t(sizeof magic) &&
              std::memcmp(magic, "SQLite format 3", sizeof magic) == 0;
  if (fd >= 0) close(fd);
  return ours ? kFileDamaged : kNotRecordManagerFile;
}

std::string ReadOnlyUri(const std::string& path) {
  struct stat ws;
  if (stat((path + "-wal").c_str(), &ws) == 0) return path;
  std::string uri = "file:";
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      char hex[4];
      snprintf(hex, sizeof hex, "%%%02X", uint8_t(c));
      uri += hex;
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

int16_t QuickCheck(sqlite3* db, const char* table) {
  std::string sql = table ? std::string("PRAGMA quick_check(") + table + ")" : std::string("PRAGMA quick_check");
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  bool sound = false;
  if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* first = sqlite3_column_text(st, 0);
    sound = first && std::strcmp(reinterpret_cast<const char*>(first), "ok") == 0;
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_OK && rc != SQLITE_ROW) {
    int16_t s = MapSqlite(rc);
    if (s == kIoError || s == kFileLocked) return s;
    sound = false;
  }
  if (!sound) NoteDamage();
  return sound ? kOk : kFileDamaged;
}

int16_t OpenCheck(sqlite3* db, const std::string& path) {
  if (CutShort(db, path)) return kFileDamaged;
  struct stat sb;
  bool whole = stat(path.c_str(), &sb) == 0 && sb.st_size <= kWholeCheckBytes;
  return QuickCheck(db, whole ? nullptr : "nx_files");
}

bool Damaged(const File* f) {
  return std::find(f->fo->damaged.begin(), f->fo->damaged.end(), f->id) != f->fo->damaged.end();
}

int16_t DamagedFiles(sqlite3* db, std::vector<int64_t>* ids, bool* outside) {
  ids->clear();
  *outside = false;
  if (QuickCheck(db, "nx_files") != kOk) return kFileDamaged;
  // Each row's first column as text.
  auto column = [db](const char* sql, std::vector<std::string>* out) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) out->emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
  };
  std::vector<std::string> tables, catalog;
  if (!column("SELECT name FROM sqlite_master WHERE type='table'", &tables) ||
      !column("SELECT id FROM nx_files", &catalog))
    return kFileDamaged;
  for (const std::string& t : tables) {
    if (t.find('"') != std::string::npos) return kFileDamaged;
    int16_t s = QuickCheck(db, ("\"" + t + "\"").c_str());
    if (s == kOk) continue;
    if (s != kFileDamaged) return s;
    auto data = std::find_if(catalog.begin(), catalog.end(), [&](const std::string& id) { return "d" + id == t; });
    // Positions, the catalog or a table of no data file: nothing of the folder can be trusted.
    if (data == catalog.end()) return kFileDamaged;
    ids->push_back(std::stoll(*data));
  }
  *outside = ids->empty();
  return kOk;
}

int16_t UnlinkTable(Folder* fo, const std::string& t) {
  if (sqlite3_get_autocommit(fo->db)) return kNoTransaction;
  sqlite3* db = fo->db;
  int defensive = 0;
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
  if (defensive) sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
  int64_t version = -1;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    version = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  int rc = SQLITE_CORRUPT;
  if (version >= 0) {
    // Every other connection reads the schema again: the new cookie tells it.
    const std::string sql = "PRAGMA writable_schema=ON; DELETE FROM sqlite_master WHERE tbl_name='" + t +
                            "'; PRAGMA schema_version=" + std::to_string(version + 1);
    rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_exec(db, "PRAGMA writable_schema=RESET", nullptr, nullptr, nullptr);
  if (defensive) sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  if (rc != SQLITE_OK) return MapSqlite(rc);
  fo->vacuumOwed = true;
  fo->schemaVersion = -1;
  return kOk;
}

// ---- statements ----------------------------------------------------------

namespace {

void Fin(sqlite3_stmt*& st) {
  if (st) sqlite3_finalize(st);
  st = nullptr;
}

std::string Col(const char* p, int col) { return std::string(p) + std::to_string(col); }

thread_local const Meta* t_keyMeta = nullptr;

void NxKeyFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  const Meta* meta = static_cast<const Meta*>(sqlite3_user_data(ctx));
  if (meta == nullptr) meta = t_keyMeta;
  int k = sqlite3_value_int(argv[0]);
  const uint8_t* stored = static_cast<const uint8_t*>(sqlite3_value_blob(argv[1]));
  std::vector<uint8_t> buf;
  std::span<const uint8_t> rec;
  if (meta == nullptr || k < 0 || k >= int(meta->keys.size()) || stored == nullptr ||
      !UnpackRecord(*meta, stored, size_t(sqlite3_value_bytes(argv[1])), &buf, &rec) ||
      rec.size() < size_t(uint16_t(meta->spec.recordLength))) {
    sqlite3_result_null(ctx);
    return;
  }
  const KeyDef& key = meta->keys[k];
  uint8_t out[kMaxKeyLength];
  EncodeKey(key, rec.data(), meta->acs.empty() ? nullptr : meta->acs.data() + 9, out);
  sqlite3_result_blob(ctx, out, key.length, SQLITE_TRANSIENT);
}

// nx_length(data): the length of the record as it reads, -1 when it does not unpack.
void NxLengthFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const Meta* meta = static_cast<const Meta*>(sqlite3_user_data(ctx));
  if (meta == nullptr) meta = t_keyMeta;
  const uint8_t* stored = static_cast<const uint8_t*>(sqlite3_value_blob(argv[0]));
  std::vector<uint8_t> buf;
  std::span<const uint8_t> rec;
  const size_t n = size_t(sqlite3_value_bytes(argv[0]));
  if (meta == nullptr || (stored == nullptr && n > 0) || !UnpackRecord(*meta, stored, n, &buf, &rec)) {
    sqlite3_result_int64(ctx, -1);
    return;
  }
  sqlite3_result_int64(ctx, int64_t(rec.size()));
}

int16_t SchemaStatus(int rc) {
  int16_t s = MapSqlite(rc);
  return s == kIoError || s == kFileLocked || s == kDiskFull || s == kFileDamaged ? s : kNotRecordManagerFile;
}

}  // namespace

int Prepare(sqlite3* db, const std::string& sql, sqlite3_stmt** st) {
  return sqlite3_prepare_v3(db, sql.c_str(), int(sql.size()) + 1, SQLITE_PREPARE_PERSISTENT, st, nullptr);
}

void RegisterKeyFunction(sqlite3* db, const Meta* meta) {
  sqlite3_create_function_v2(db, "nx_key", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, const_cast<Meta*>(meta),
                             NxKeyFunction, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "nx_length", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, const_cast<Meta*>(meta),
                             NxLengthFunction, nullptr, nullptr, nullptr);
}

void KeyFunctionMeta(const Meta* meta) { t_keyMeta = meta; }

std::string TableOf(int64_t id) { return "d" + std::to_string(id); }

std::string KeyIndexSql(const std::string& table, const KeyDef& k) {
  std::string c = std::to_string(k.col);
  // A walked key's index carries the rest of the row: no look-up by position.
  std::string rest = k.segs[0].flags & kKeyWalked ? ", ver, data" : "";
  if (k.duplicates) return "CREATE INDEX " + table + "_i" + c + " ON " + table + "(k" + c + ", s" + c + rest + ")";
  return "CREATE UNIQUE INDEX " + table + "_i" + c + " ON " + table + "(k" + c + ")";
}

// Positions are handed out by the record manager, never by SQLite: the last
// one is the larger of the table's highest position and its row in
// sqlite_sequence, which is written only when that highest row goes (a
// delete) or a key takes a fresh sequence. SQLite's AUTOINCREMENT would
// rewrite that row (and look it up among every table's) on each insert;
// tables made before keep it and work the same.
std::string CreateTableSql(const std::string& table, const Meta& m) {
  std::string sql = "CREATE TABLE " + table + "(pos INTEGER PRIMARY KEY, ver INTEGER NOT NULL, data BLOB NOT NULL";
  for (const KeyDef& k : m.keys) sql += ", " + Col("k", k.col) + " BLOB, " + Col("s", k.col) + " INTEGER";
  sql += ");";
  for (const KeyDef& k : m.keys) sql += KeyIndexSql(table, k) + ";";
  sql += "INSERT INTO sqlite_sequence(name, seq) VALUES('" + table + "', 0);";
  return sql;
}

namespace {

constexpr char kMetaSql[] = "SELECT spec, keys, acs, nextcol, gen FROM nx_files WHERE id=?1";

// The catalog entry id through st (kMetaSql); st is left reset.
int16_t ReadMeta(sqlite3_stmt* st, int64_t id, Meta& meta, int64_t* gen) {
  sqlite3_bind_int64(st, 1, id);
  int rc = sqlite3_step(st);
  if (rc != SQLITE_ROW) {
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? kFileNotFound : SchemaStatus(rc);
  }
  Meta m;
  bool ok = sqlite3_column_bytes(st, 0) == int(sizeof(NxFileSpec));
  if (ok) std::memcpy(&m.spec, sqlite3_column_blob(st, 0), sizeof(NxFileSpec));
  ok = ok && DeserializeKeys(static_cast<const uint8_t*>(sqlite3_column_blob(st, 1)), sqlite3_column_bytes(st, 1),
                             m.keys);
  if (sqlite3_column_bytes(st, 2) == kCollatingSequenceSize) {
    const uint8_t* a = static_cast<const uint8_t*>(sqlite3_column_blob(st, 2));
    m.acs.assign(a, a + kCollatingSequenceSize);
  }
  m.nextCol = sqlite3_column_int(st, 3);
  if (gen) *gen = sqlite3_column_int64(st, 4);
  sqlite3_reset(st);
  if (!ok || m.spec.recordLength < 4) return kNotRecordManagerFile;
  for (const KeyDef& k : m.keys) {
    for (const Segment& s : k.segs) {
      if (s.position + s.length - 1 > uint16_t(m.spec.recordLength)) return kNotRecordManagerFile;
      if (s.acs && m.acs.empty()) return kNotRecordManagerFile;
    }
  }
  meta = std::move(m);
  return kOk;
}

}  // namespace

int16_t LoadMeta(sqlite3* db, int64_t id, Meta& meta, int64_t* gen) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, kMetaSql, -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(st);
    return SchemaStatus(rc);
  }
  int16_t s = ReadMeta(st, id, meta, gen);
  sqlite3_finalize(st);
  return s;
}

int16_t LoadMeta(Folder* fo, int64_t id, Meta& meta, int64_t* gen) {
  if (fo->catalogMeta == nullptr) return LoadMeta(fo->db, id, meta, gen);
  return ReadMeta(fo->catalogMeta, id, meta, gen);
}

void FinalizeStatements(File* f) {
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
  for (auto& idle : f->reads)
    for (auto& st : idle) Fin(st);
  f->reads.clear();
}

void DropClosedFiles(Folder* fo) {
  for (File* f : fo->closedFiles) {
    FinalizeStatements(f);
    delete f;
  }
  fo->closedFiles.clear();
}

void FinalizeFolderStatements(Folder* fo) {
  Fin(fo->begin);
  Fin(fo->beginImmediate);
  Fin(fo->upgrade);
  Fin(fo->commit);
  Fin(fo->rollback);
  Fin(fo->schemaVer);
  Fin(fo->dataVersion);
  Fin(fo->pageCount);
  Fin(fo->catalogGen);
  Fin(fo->catalogByName);
  Fin(fo->catalogMeta);
}

int16_t PrepareFolderStatements(Folder* fo) {
  FinalizeFolderStatements(fo);
  int rc = SQLITE_OK;
  auto prep = [&](const char* sql, sqlite3_stmt** st) {
    if (rc == SQLITE_OK) rc = Prepare(fo->db, sql, st);
  };
  prep("BEGIN", &fo->begin);
  prep("BEGIN IMMEDIATE", &fo->beginImmediate);
  prep("DELETE FROM nx_files WHERE 0", &fo->upgrade);
  prep("COMMIT", &fo->commit);
  prep("ROLLBACK", &fo->rollback);
  prep("PRAGMA schema_version", &fo->schemaVer);
  prep("PRAGMA data_version", &fo->dataVersion);
  prep("PRAGMA page_count", &fo->pageCount);
  prep("SELECT gen FROM nx_files WHERE id=?1", &fo->catalogGen);
  prep("SELECT id, name FROM nx_files WHERE name=?1", &fo->catalogByName);
  prep(kMetaSql, &fo->catalogMeta);
  return rc == SQLITE_OK ? kOk : SchemaStatus(rc);
}

int16_t PrepareStatements(File* f) {
  FinalizeStatements(f);
  f->maxKey.assign(f->meta.keys.size(), nullptr);
  f->metaGen++;
  // The statements need the table and its key columns: a file without them
  // fails here, as it failed when every statement was prepared at once. A
  // look in the schema already read costs a fraction of a prepare.
  int rc = SQLITE_OK;
  auto stands = [&](const std::string& col) {
    if (rc == SQLITE_OK)
      rc = sqlite3_table_column_metadata(f->db, "main", f->table.c_str(), col.c_str(), nullptr, nullptr, nullptr,
                                         nullptr, nullptr);
  };
  for (const char* col : {"pos", "ver", "data"}) stands(col);
  for (const KeyDef& k : f->meta.keys) {
    stands(Col("k", k.col));
    stands(Col("s", k.col));
  }
  return rc == SQLITE_OK ? kOk : SchemaStatus(rc);
}

static sqlite3_stmt** FileStatementSlot(File* f, FileSql which) {
  switch (which) {
    case FileSql::ByPos: return &f->byPos;
    case FileSql::Insert: return &f->insert;
    case FileSql::SeqGet: return &f->seqGet;
    case FileSql::SeqSet: return &f->seqSet;
    case FileSql::Del: return &f->del;
    case FileSql::Count: return &f->count;
  }
  return nullptr;
}

int16_t FileStatement(File* f, FileSql which, sqlite3_stmt** out) {
  sqlite3_stmt** slot = FileStatementSlot(f, which);
  // Every record read and write comes here: the text is built only to prepare.
  if (*slot != nullptr) {
    *out = *slot;
    return kOk;
  }
  const Meta& m = f->meta;
  const std::string& t = f->table;
  std::string sql;
  switch (which) {
    case FileSql::ByPos:
    case FileSql::Insert: {
      std::string cols, vals;
      int p = 3;
      for (const KeyDef& k : m.keys) {
        cols += ", " + Col("k", k.col) + ", " + Col("s", k.col);
        vals += ", ?" + std::to_string(p) + ", ?" + std::to_string(p + 1);
        p += 2;
      }
      sql = which == FileSql::ByPos ? "SELECT pos, ver, data" + cols + " FROM " + t + " WHERE pos=?1"
                                    : "INSERT INTO " + t + "(pos, ver, data" + cols + ") VALUES(?1, 1, ?2" + vals + ")";
      break;
    }
    case FileSql::SeqGet:
      sql = "SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name='" + t +
            "'), 0), coalesce((SELECT max(pos) FROM " + t + "), 0))";
      break;
    case FileSql::SeqSet:
      sql = "UPDATE sqlite_sequence SET seq=max(seq, ?1) WHERE name='" + t + "'";
      break;
    case FileSql::Del:
      sql = "DELETE FROM " + t + " WHERE pos=?1";
      break;
    case FileSql::Count:
      // A damaged file is counted from its table alone: its keys may be what is damaged.
      sql = "SELECT count(*) FROM " + t + (Damaged(f) ? " NOT INDEXED" : "");
      break;
  }
  int rc = Prepare(f->db, sql, slot);
  if (rc != SQLITE_OK) {
    Fin(*slot);
    *out = nullptr;
    return SchemaStatus(rc);
  }
  *out = *slot;
  return kOk;
}

int16_t MaxKeyStatement(File* f, size_t key, sqlite3_stmt** out) {
  *out = nullptr;
  if (key >= f->maxKey.size() || !f->meta.keys[key].autoInc) return kInvalidKeyNumber;
  sqlite3_stmt*& st = f->maxKey[key];
  if (st == nullptr) {
    const KeyDef& k = f->meta.keys[key];
    const std::string kc = Col("k", k.col);
    int rc = Prepare(f->db,
                     "SELECT " + kc + " FROM " + f->table + " ORDER BY " + kc +
                         (k.segs[0].descending ? " ASC" : " DESC") + " LIMIT 1",
                     &st);
    if (rc != SQLITE_OK) {
      Fin(st);
      return SchemaStatus(rc);
    }
  }
  *out = st;
  return kOk;
}

// The update that rewrites the record alone, and only at the version ?3.
sqlite3_stmt* VersionedUpdateStatement(File* f) {
  const std::string slot = "v";  // no mask of key flags reads so
  auto it = f->updates.find(slot);
  if (it != f->updates.end()) return it->second;
  sqlite3_stmt* st = nullptr;
  if (Prepare(f->db, "UPDATE " + f->table + " SET ver=ver+1, data=?2 WHERE pos=?1 AND ver=?3", &st) != SQLITE_OK) {
    sqlite3_finalize(st);
    return nullptr;
  }
  f->updates[slot] = st;
  return st;
}

// The update that rewrites the record and only the keys marked in mask:
// an index whose key did not change is left alone.
sqlite3_stmt* UpdateStatement(File* f, const std::string& mask) {
  auto it = f->updates.find(mask);
  if (it != f->updates.end()) return it->second;
  std::string sql = "UPDATE " + f->table + " SET ver=ver+1, data=?2";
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

int16_t CatalogGenOf(Folder* fo, int64_t id, int64_t* gen) {
  sqlite3_bind_int64(fo->catalogGen, 1, id);
  int rc = sqlite3_step(fo->catalogGen);
  *gen = rc == SQLITE_ROW ? sqlite3_column_int64(fo->catalogGen, 0) : -1;
  sqlite3_reset(fo->catalogGen);
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? kOk : MapSqlite(rc);
}

// Another connection (or this one) changed the folder's schema: read again
// the keys of every open file whose keys changed.
int16_t CheckSchema(Folder* fo) {
  int rc = sqlite3_step(fo->schemaVer);
  int64_t v = rc == SQLITE_ROW ? sqlite3_column_int64(fo->schemaVer, 0) : -1;
  sqlite3_reset(fo->schemaVer);
  if (rc != SQLITE_ROW) return MapSqlite(rc);
  if (v == fo->schemaVersion) return kOk;
  for (File* f : fo->files) {
    int64_t gen = -1;
    int16_t s = CatalogGenOf(fo, f->id, &gen);
    if (s != kOk) return s;
    if (gen == f->catalogGen) continue;
    if (gen < 0) continue;  // removed by a transaction of ours that has not ended
    Meta m;
    s = LoadMeta(fo, f->id, m, &gen);
    if (s != kOk) return s;
    f->meta = std::move(m);
    f->catalogGen = gen;
    s = PrepareStatements(f);
    if (s != kOk) return s;
  }
  fo->schemaVersion = v;
  return kOk;
}

// ---- transactions ----------------------------------------------------------

// Ends every engine read batch of the folder: no statement may keep a
// snapshot or read a table past a write, a rollback or the snapshot's end.
void EndBatchReads(Folder* fo) {
  for (sqlite3_stmt* st : fo->batchReads) sqlite3_reset(st);
  fo->batchReads.clear();
  ++fo->batchResets;
}

void EndRead(Folder* fo) {
  if (fo->txn != Txn::Read) return;
  EndBatchReads(fo);
  sqlite3_step(fo->commit);
  sqlite3_reset(fo->commit);
  fo->txn = Txn::None;
}

void IdleCheckpoint(Folder* fo) {
  if (fo->txn != Txn::None || fo->db == nullptr || fo->logFrames < fo->checkpointFrames / 4) return;
  sqlite3_wal_checkpoint_v2(fo->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  fo->logFrames = 0;
}

void MaybeExpire(Folder* fo, int64_t now) {
  if (fo->txn == Txn::Read && now - fo->readStart > kReadHoldMs) EndRead(fo);
}

void Sweep() {
  Global& g = G();
  int64_t now = NowMs();
  if (now - g.lastSweep < kReadHoldMs) return;
  g.lastSweep = now;
  for (Folder* fo : g.folders) MaybeExpire(fo, now);
}

namespace {

constexpr int kLogHeaderBytes = sizeof(Folder::readHeader);

// The header of the log's index as SQLite keeps it in the first region of
// its shared memory: two copies, the second written first. False when the
// index is not mapped or a commit is writing the header.
bool LogIndexHeader(Folder* fo, uint8_t* out) {
  if (!fo->logOpened) return false;
  if (fo->logRegion == nullptr) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(fo->db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || file == nullptr ||
        file->pMethods == nullptr || file->pMethods->iVersion < 2 || file->pMethods->xShmMap == nullptr)
      return false;
    // The region the connection mapped already: no system call. SQLite
    // unmaps it only when the connection closes, which forgets the folder.
    void volatile* region = nullptr;
    if (file->pMethods->xShmMap(file, 0, 32768, 0, &region) != SQLITE_OK || region == nullptr) return false;
    fo->logRegion = region;
  }
  void volatile* region = fo->logRegion;
  // Word by word: the region is page-aligned, the copies 48 bytes each.
  static_assert(kLogHeaderBytes % sizeof(uint64_t) == 0);
  constexpr int kWords = kLogHeaderBytes / int(sizeof(uint64_t));
  const volatile uint64_t* p = static_cast<const volatile uint64_t*>(region);
  uint64_t first[kWords], second[kWords];
  for (int i = 0; i < kWords; ++i) first[i] = p[i];
  std::atomic_thread_fence(std::memory_order_acquire);
  for (int i = 0; i < kWords; ++i) second[i] = p[kWords + i];
  std::memcpy(out, first, kLogHeaderBytes);
  const bool initialised = out[12] != 0;
  return initialised && std::memcmp(first, second, kLogHeaderBytes) == 0;
}

}  // namespace

bool SnapshotIsNewest(Folder* fo) {
  uint8_t now[kLogHeaderBytes];
  return fo->txn == Txn::Read && fo->readHeaderKnown && LogIndexHeader(fo, now) &&
         std::memcmp(now, fo->readHeader, kLogHeaderBytes) == 0;
}

namespace {
uint64_t g_changeClock = 0;  // under the process's record-manager lock
}  // namespace

void NoteChange(File* f) { f->changed = ++g_changeClock; }

void NoteChanges(Folder* fo) {
  for (File* f : fo->files) NoteChange(f);
}

uint64_t FileStamp(File* f) {
  Folder* fo = f->fo;
  uint8_t header[kLogHeaderBytes];
  const bool read = LogIndexHeader(fo, header);
  // As SnapshotIsNewest tells, from the header read once.
  if (fo->txn == Txn::Read &&
      (!read || !fo->readHeaderKnown || std::memcmp(header, fo->readHeader, kLogHeaderBytes) != 0))
    EndRead(fo);
  if (!read || !fo->logIndexed || fo->dataVersion == nullptr) return 0;
  if (!fo->stampKnown || std::memcmp(header, fo->stampHeader, kLogHeaderBytes) != 0) {
    fo->stampKnown = false;
    const int rc = sqlite3_step(fo->dataVersion);
    const uint64_t version = rc == SQLITE_ROW ? uint64_t(sqlite3_column_int64(fo->dataVersion, 0)) : 0;
    sqlite3_reset(fo->dataVersion);
    // The version belongs to this header only when nobody committed while it
    // was read, and a read snapshot it was read in began there.
    uint8_t after[kLogHeaderBytes];
    if (rc != SQLITE_ROW || !LogIndexHeader(fo, after) || std::memcmp(after, header, kLogHeaderBytes) != 0 ||
        (fo->txn == Txn::Read && (!fo->readHeaderKnown || std::memcmp(fo->readHeader, header, kLogHeaderBytes) != 0)))
      return 0;
    std::memcpy(fo->stampHeader, header, kLogHeaderBytes);
    fo->stampVersion = version;
    fo->stampKnown = true;
  }
  // The data version, the folder, the file and its change mark, mixed.
  uint64_t h = 0;
  for (uint64_t v : {fo->stampVersion, uint64_t(fo->dev), uint64_t(fo->ino), uint64_t(f->id), f->changed}) {
    h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  return h == 0 ? 1 : h;
}

int16_t BeginRead(Folder* fo) {
  if (fo->txn != Txn::None) return kOk;
  // Taken before the snapshot begins: a commit in between changes it.
  fo->readHeaderKnown = LogIndexHeader(fo, fo->readHeader);
  int rc = sqlite3_step(fo->begin);
  sqlite3_reset(fo->begin);
  if (rc != SQLITE_DONE) return MapSqlite(rc);
  fo->txn = Txn::Read;
  fo->readStart = NowMs();
  int16_t s = CheckSchema(fo);
  if (s != kOk) EndRead(fo);
  else fo->logOpened = fo->logIndexed;
  return s;
}

int16_t BeginWrite(Folder* fo) {
  Global& g = G();
  if (fo->txn == Txn::User) return kOk;
  if (g.userTxn && !fo->scratch) {
    if (g.txnFolder != nullptr && g.txnFolder != fo) return kTransactionActive;
    if (ServerInTransaction()) return kTransactionActive;  // a company on a server writes in it
  }
  Txn to = g.userTxn ? Txn::User : Txn::Write;
  bool started = false;
  if (fo->txn == Txn::Read) {
    // The usual read-then-write: turn the read snapshot into the write
    // transaction. That works only while nobody committed since the snapshot.
    EndBatchReads(fo);
    int rc = sqlite3_step(fo->upgrade);
    sqlite3_reset(fo->upgrade);
    started = rc == SQLITE_DONE && sqlite3_txn_state(fo->db, "main") == SQLITE_TXN_WRITE;
  }
  if (!started) {
    EndRead(fo);
    EndBatchReads(fo);
    int rc = sqlite3_step(fo->beginImmediate);
    sqlite3_reset(fo->beginImmediate);
    if (rc != SQLITE_DONE) return MapSqlite(rc);
  }
  fo->txn = Txn::Write;
  fo->writeSerial++;
  int16_t s = CheckSchema(fo);
  if (s != kOk) {
    EndWrite(fo, false);
    return s;
  }
  fo->txn = to;
  if (to == Txn::User) {
    if (!fo->scratch) g.txnFolder = fo;
    // A folder joining after savepoints were taken gets them at its start:
    // a rollback to one undoes all it wrote.
    for (int level = 1; level <= g.savepoints && s == kOk; ++level) s = SavepointExec(fo, "SAVEPOINT", level);
  }
  return s;
}

namespace {

std::string IssuedPositionsSql(const Folder* fo) {
  std::string sql;
  for (const auto& [table, pos] : fo->issued) {
    std::string p = std::to_string(pos);
    // A table dropped by the rollback has nothing to keep.
    sql += "UPDATE sqlite_sequence SET seq=max(seq," + p + ") WHERE name='" + table + "';"
           "INSERT INTO sqlite_sequence(name, seq) SELECT '" + table + "'," + p +
           " WHERE NOT EXISTS(SELECT 1 FROM sqlite_sequence WHERE name='" + table + "')"
           " AND EXISTS(SELECT 1 FROM sqlite_master WHERE type='table' AND name='" + table + "');";
  }
  return sql;
}

}  // namespace

int16_t KeepIssuedPositionsHere(Folder* fo) {
  if (fo->issued.empty()) return kOk;
  // Kept in fo->issued as well: an abort of the whole transaction keeps them again.
  int rc = sqlite3_exec(fo->db, IssuedPositionsSql(fo).c_str(), nullptr, nullptr, nullptr);
  return rc == SQLITE_OK ? kOk : MapSqlite(rc);
}

int16_t SavepointExec(Folder* fo, const char* verb, int level) {
  fo->writeSerial++;
  if (std::strncmp(verb, "ROLLBACK", 8) == 0) NoteChanges(fo);
  std::string sql = std::string(verb) + " nx_sp" + std::to_string(level);
  int rc = sqlite3_exec(fo->db, sql.c_str(), nullptr, nullptr, nullptr);
  return rc == SQLITE_OK ? kOk : MapSqlite(rc);
}

void KeepIssuedPositions(Folder* fo) {
  if (fo->issued.empty()) return;
  std::string sql = "BEGIN IMMEDIATE;" + IssuedPositionsSql(fo) + "COMMIT;";
  if (sqlite3_exec(fo->db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK && !sqlite3_get_autocommit(fo->db))
    sqlite3_exec(fo->db, "ROLLBACK", nullptr, nullptr, nullptr);
  fo->issued.clear();
}

void ReleaseHeldLocks(Folder* fo) {
  for (int fd : fo->heldLocks) {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;  // l_len 0: the whole file
    fcntl(fd, F_OFD_SETLK, &fl);
    fo->spareLockFds.push_back(fd);
  }
  fo->heldLocks.clear();
  fo->heldIds.clear();
  for (File* f : fo->files) {
    if (f->modeLockOwed && fo->lockFd >= 0)
      f->modeLocked = OfdLock(fo->lockFd, ModeLockOffset(f->id), f->modeLockOwed == 2 ? F_WRLCK : F_RDLCK);
    f->modeLockOwed = 0;
  }
}

void CountWrite(Folder* fo) {
  if (++fo->txnWrites != kBulkWrites || fo->bulkCache) return;
  fo->bulkCache = sqlite3_exec(fo->db, ("PRAGMA cache_size=-" + std::to_string(kBulkCacheKiB)).c_str(), nullptr,
                               nullptr, nullptr) == SQLITE_OK;
}

namespace {

// A database read through the cache that a write has left larger than the
// cache: a walk of it would read most pages again, each with a call of its
// own (100,000 GL lines by date cost 15-19 times 10,000). The cache the
// database now needs (0: the map reads the pages where they lie), or -1
// while it fits.
int OutgrowsCache(Folder* fo) {
  if (!fo->readThroughCache || !fo->pageCount) return -1;
  int64_t pages = 0;
  // Once committed, the log's index tells the database's size: the pragma
  // runs only once a preparation, and was prepared again every commit.
  uint8_t header[kLogHeaderBytes];
  if (fo->txn == Txn::None && LogIndexHeader(fo, header)) {
    uint32_t n = 0;
    std::memcpy(&n, header + 20, sizeof n);
    pages = n;
  } else {
    if (sqlite3_step(fo->pageCount) == SQLITE_ROW) pages = sqlite3_column_int64(fo->pageCount, 0);
    sqlite3_reset(fo->pageCount);
  }
  if (pages * fo->pageBytes <= int64_t(fo->cacheKiB) * 1024) return -1;
  return CacheKiBFor(pages * fo->pageBytes);
}

}  // namespace

int16_t FinishWrite(Folder* fo, bool commit) {
  const uint64_t serial = fo->writeSerial;
  fo->gen++;
  fo->writeSerial++;
  EndBatchReads(fo);
  int16_t s = kOk;
  const uint64_t carry = commit ? CarryVersion(fo, serial) : 0;
  int outgrown = -1;
  if (commit) {
    s = CommitFault(fo);
    if (s == kOk) {
      int rc = sqlite3_step(fo->commit);
      sqlite3_reset(fo->commit);
      if (rc != SQLITE_DONE) s = MapSqlite(rc);
    }
  }
  if (!commit || s != kOk) {
    sqlite3_step(fo->rollback);
    sqlite3_reset(fo->rollback);
    NoteChanges(fo);
    KeepIssuedPositions(fo);
    // A key change rolled back: the files read their keys again.
    for (File* f : fo->files) f->catalogGen = -1;
    fo->schemaVersion = -1;
  }
  CarrySequences(fo, serial, s == kOk ? carry : 0);
  fo->issued.clear();
  fo->touched.clear();
  fo->txn = Txn::None;
  fo->txnWrites = 0;
  if (commit && s == kOk) outgrown = OutgrowsCache(fo);
  if (outgrown > 0 && s == kOk) fo->cacheKiB = outgrown;
  if (fo->bulkCache || (outgrown > 0 && s == kOk)) {
    sqlite3_exec(fo->db, ("PRAGMA cache_size=-" + std::to_string(fo->cacheKiB)).c_str(), nullptr, nullptr, nullptr);
    fo->bulkCache = false;
  }
  if (outgrown == 0 && s == kOk &&
      sqlite3_exec(fo->db, ("PRAGMA mmap_size=" + std::to_string(kMmapBytes)).c_str(), nullptr, nullptr, nullptr) ==
          SQLITE_OK) {
    // The cache then holds little more than the log's pages.
    fo->readThroughCache = false;
    fo->cacheKiB = kCacheKiB;
    sqlite3_exec(fo->db, ("PRAGMA cache_size=-" + std::to_string(kCacheKiB)).c_str(), nullptr, nullptr, nullptr);
  }
  ReleaseHeldLocks(fo);
  ReleaseLateLocks(fo);
  if (fo->vacuumOwed) {
    // A kill before this leaves pages of no table, which the next open gives back.
    fo->vacuumOwed = false;
    if (commit && s == kOk) sqlite3_exec(fo->db, "VACUUM", nullptr, nullptr, nullptr);
    fo->schemaVersion = -1;
  }
  return s;
}

int16_t EndWrite(Folder* fo, bool ok) {
  fo->gen++;
  if (fo->txn != Txn::Write) return kOk;
  return FinishWrite(fo, ok);
}

// ---- the test seam -----------------------------------------------------------

namespace {

bool FaultNames(const Global::Fault& fa, const std::string& name) {
  return fa.name.empty() || strcasecmp(fa.name.c_str(), name.c_str()) == 0;
}

int16_t Trip(Global::Fault& fa) {
  if (++fa.seen != fa.nth) return kOk;
  if (fa.status == kFaultKill) kill(getpid(), SIGKILL);
  return fa.status;
}

}  // namespace

int16_t CommitFault(Folder* fo) {
  Global::Fault& fa = G().fault;
  if (!fa.on || fa.kind != kFaultCommit) return kOk;
  for (const std::string& name : fo->touched) {
    if (FaultNames(fa, name)) return Trip(fa);
  }
  return kOk;
}

// ---- record locks ------------------------------------------------------------

namespace {

bool Writing(const Folder* fo) { return fo->txn == Txn::Write || fo->txn == Txn::User; }

}  // namespace

int16_t AcquireRecordLock(File* f, int64_t pos, bool wait) {
  Folder* fo = f->fo;
  int& refs = f->lockRefs[pos];
  // Held already, or let go inside the running transaction and still ours.
  if (refs > 0 || fo->lockFd < 0 || !fo->lockFdWritable || f->txnLocks.count(pos) != 0) {
    ++refs;
    return kOk;
  }
  const int fd = Writing(fo) ? TxnLockFd(fo) : fo->lockFd;
  int64_t deadline = NowMs() + kLockWaitMs;
  while (!OfdLock(fd, RecordLockOffset(f->id, pos), F_WRLCK)) {
    if ((errno != EAGAIN && errno != EACCES) || !wait || NowMs() >= deadline) {
      f->lockRefs.erase(pos);
      return kRecordLocked;
    }
    usleep(kLockPollUs);
  }
  ++f->lockRefs[pos];
  if (fd != fo->lockFd) f->txnLocks.insert(pos);
  return kOk;
}

void ReleaseRecordLock(File* f, int64_t pos) {
  auto it = f->lockRefs.find(pos);
  if (it == f->lockRefs.end()) return;
  if (--it->second > 0) return;
  f->lockRefs.erase(it);
  Folder* fo = f->fo;
  if (f->txnLocks.count(pos) != 0) {
    if (Writing(fo)) {
      fo->txnLocksLate = true;
      return;
    }
    f->txnLocks.erase(pos);
    OfdLock(fo->txnLockFd, RecordLockOffset(f->id, pos), F_UNLCK);
    return;
  }
  if (fo->lockFd >= 0 && fo->lockFdWritable) OfdLock(fo->lockFd, RecordLockOffset(f->id, pos), F_UNLCK);
}

void ReleaseLateLocks(Folder* fo) {
  if (!fo->txnLocksLate) return;
  fo->txnLocksLate = false;
  bool kept = false;
  for (File* f : fo->files) {
    for (int64_t pos : f->txnLocks) kept = kept || f->lockRefs.count(pos) != 0;
  }
  if (!kept) {
    // Every lock on the description was let go: one call ends them all.
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;  // l_len 0: the whole file
    fcntl(fo->txnLockFd, F_OFD_SETLK, &fl);
    for (File* f : fo->files) f->txnLocks.clear();
    return;
  }
  for (File* f : fo->files) {
    for (auto it = f->txnLocks.begin(); it != f->txnLocks.end();) {
      if (f->lockRefs.count(*it) != 0) {
        ++it;
        continue;
      }
      OfdLock(fo->txnLockFd, RecordLockOffset(f->id, *it), F_UNLCK);
      it = f->txnLocks.erase(it);
    }
  }
}

void ReleaseFileLocks(File* f) {
  Folder* fo = f->fo;
  for (int64_t pos : f->txnLocks) OfdLock(fo->txnLockFd, RecordLockOffset(f->id, pos), F_UNLCK);
  for (auto& [pos, refs] : f->lockRefs) {
    if (fo->lockFd >= 0 && f->txnLocks.count(pos) == 0) OfdLock(fo->lockFd, RecordLockOffset(f->id, pos), F_UNLCK);
  }
  f->txnLocks.clear();
  f->lockRefs.clear();
}

bool HeldByProcess(File* f, int64_t pos) { return f->lockRefs.count(pos) != 0 || f->txnLocks.count(pos) != 0; }

bool LockedElsewhere(File* f, int64_t pos) {
  Folder* fo = f->fo;
  if (fo->lockFd < 0 || HeldByProcess(f, pos)) return false;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = RecordLockOffset(f->id, pos);
  fl.l_len = 1;
  if (fcntl(fo->lockFd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

}  // namespace nx::detail

namespace nx::detail {

int16_t SeamFault(int16_t kind, const std::string& name) {
  Global::Fault& fa = G().fault;
  if (!fa.on || fa.kind != kind || !FaultNames(fa, name)) return kOk;
  return Trip(fa);
}

}  // namespace nx::detail

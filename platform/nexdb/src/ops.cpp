// Record-level calls over the engine layer, the folder database's record
// helpers its engine uses, supplemental keys stored in a file, and checks.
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

// The folder database's record helpers its engine is built on.
namespace nx::detail {

// The statement is the file's own prepared one, so it is reset rather than finalized, on success
// and failure alike. *n is written only when a row came; on an error the caller's value stays as
// it was.
int16_t CountRecords(File* f, int64_t* n) {
  sqlite3_stmt* st = nullptr;
  if (int16_t s = FileStatement(f, FileSql::Count, &st)) return s;
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) *n = sqlite3_column_int64(st, 0);
  sqlite3_reset(st);
  return rc == SQLITE_ROW ? kOk : MapSqlite(rc);
}

// On kOk the statement is left standing on the found row, so that the caller can read its columns
// and reset it afterwards. The reset before the bind is needed for the same reason: SQLite refuses
// to bind to a statement that still stands on a row from an earlier fetch.
int16_t FetchByPos(File* f, int64_t pos) {
  sqlite3_stmt* st = nullptr;
  if (int16_t s = FileStatement(f, FileSql::ByPos, &st)) return s;
  sqlite3_reset(st);
  sqlite3_bind_int64(st, 1, pos);
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) return kOk;
  sqlite3_reset(st);
  return rc == SQLITE_DONE ? kKeyNotFound : MapSqlite(rc);
}

// Tells whether seqTop can be used without asking the database: it must have been learned under
// the folder's present writeSerial, for the same file id and the same metaGen. A seqSerial of 0
// means nothing has been learned.
bool SequenceKnown(const File* f) {
  return f->seqSerial != 0 && f->seqSerial == f->fo->writeSerial && f->seqId == f->id && f->seqMetaGen == f->metaGen;
}

// One is added to the number read so that 0 stays free for "no answer": a read of 0 comes back as
// 1, and a failed step as 0. NextSequence relies on this, since a seqCarried of 0 means that
// nothing was carried.
uint64_t SeqVersion(Folder* fo) {
  if (fo->dataVersion == nullptr) return 0;
  const int rc = sqlite3_step(fo->dataVersion);
  const uint64_t v = rc == SQLITE_ROW ? uint64_t(sqlite3_column_int64(fo->dataVersion, 0)) + 1 : 0;
  sqlite3_reset(fo->dataVersion);
  return v;
}

// The database is asked only if some file of the folder holds a position learned under this
// serial. Otherwise 0 comes back without a query, and there is nothing for CarrySequences to mark.
uint64_t CarryVersion(Folder* fo, uint64_t serial) {
  for (File* f : fo->files)
    if (f->seqSerial != 0 && f->seqSerial == serial) return SeqVersion(fo);
  return 0;
}

// Marks the files whose seqTop was learned under the given serial with the version at that time.
// NextSequence later accepts such a seqTop under a new serial if the version has not moved.
void CarrySequences(Folder* fo, uint64_t serial, uint64_t version) {
  for (File* f : fo->files)
    if (f->seqSerial != 0 && f->seqSerial == serial) f->seqCarried = version;
}

// The position after the last one handed out; Issued records it once used.
int16_t NextSequence(File* f, int64_t* seq) {
  // A carried position is taken over by moving seqSerial to the present writeSerial, which makes
  // SequenceKnown true below and saves the query. It needs the same file id, the same metaGen and
  // an unchanged version.
  if (!SequenceKnown(f) && f->seqCarried != 0 && f->seqId == f->id && f->seqMetaGen == f->metaGen &&
      f->seqCarried == SeqVersion(f->fo))
    f->seqSerial = f->fo->writeSerial;
  // The mark is good for one attempt: it is cleared whether the carried position was accepted or
  // not.
  f->seqCarried = 0;
  if (SequenceKnown(f)) {
    *seq = f->seqTop + 1;
    return kOk;
  }
  // With a stored sequence of 41 this gives *seq 42 and seqTop 41; with no row it gives 1 and 0.
  // Until Issued raises seqTop, a second call hands out 42 again.
  sqlite3_stmt* st = nullptr;
  if (int16_t s = FileStatement(f, FileSql::SeqGet, &st)) return s;
  int rc = sqlite3_step(st);
  *seq = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) + 1 : 1;
  sqlite3_reset(st);
  // The cached fields are set only after this test, so a failed query cannot leave a made-up
  // position behind as known.
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return MapSqlite(rc);
  f->seqTop = *seq - 1;
  f->seqSerial = f->fo->writeSerial;
  f->seqId = f->id;
  f->seqMetaGen = f->metaGen;
  return kOk;
}

// The maximum is taken because a position below the top may be reported too, and that must not
// lower it. When the sequence is not known, nothing is noted and the next NextSequence asks the
// database.
void Issued(File* f, int64_t seq) {
  if (SequenceKnown(f)) f->seqTop = std::max(f->seqTop, seq);
}

// The reset comes before the result is judged, so the statement holds no table open when the
// caller goes on. The low byte of the code is the primary one: an extended code such as 2067
// (unique constraint) masks to 19, SQLITE_CONSTRAINT. Other constraint failures are reported as
// kDuplicateKey as well.
int16_t StepWrite(sqlite3_stmt* st) {
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc == SQLITE_DONE) return kOk;
  if ((rc & 0xff) == SQLITE_CONSTRAINT) return kDuplicateKey;
  return MapSqlite(rc);
}

// Stores seq as handed out, for when no row holds it any more.
int16_t KeepSequence(File* f, int64_t seq) {
  sqlite3_stmt* set = nullptr;
  int16_t st = FileStatement(f, FileSql::SeqSet, &set);
  if (st != kOk) return st;
  sqlite3_bind_int64(set, 1, seq);
  st = StepWrite(set);
  // No changed row means that sqlite_sequence holds no entry for this table yet, so one is
  // inserted.
  if (st == kOk && sqlite3_changes(f->db) == 0) {
    std::string sql = "INSERT INTO sqlite_sequence(name, seq) VALUES('" + f->table + "', " + std::to_string(seq) + ")";
    int rc = sqlite3_exec(f->db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) st = MapSqlite(rc);
  }
  // The cached top follows only after the database has taken the value.
  if (st == kOk) Issued(f, seq);
  return st;
}

}  // namespace nx::detail

int16_t NxRead(int16_t op, int16_t handle, void* keyBuf, void* data, int32_t dataLen) {
  return LayerRead(op, handle, keyBuf, data, dataLen);
}

int16_t NxWrite(int16_t op, int16_t handle, void* keyBuf, void* data, int32_t dataLen) {
  return LayerWrite(op, handle, keyBuf, data, dataLen);
}

int16_t NxPosition(int16_t op, int16_t handle, uint32_t* position) { return LayerPosition(op, handle, position); }

int16_t NxGetDefaults(int16_t handle, int16_t* keyPath, int16_t* lockBias) {
  return LayerGetDefaults(handle, keyPath, lockBias);
}

int16_t NxSetDefaults(int16_t handle, int16_t keyPath, int16_t lockBias) {
  return LayerSetDefaults(handle, keyPath, lockBias);
}

int16_t NxUnlock(int16_t op, int16_t handle, uint32_t position) { return LayerUnlock(op, handle, position); }

int32_t NxLastLength(int16_t handle) { return LayerLastLength(handle); }

int16_t NxChangeStamp(int16_t handle, uint64_t* stamp) { return LayerChangeStamp(handle, stamp); }

int16_t NxSupIndexCreate(int16_t handle, int16_t specLength, const void* keySpecs, int16_t* keyNumber) {
  return LayerSupIndexCreate(handle, specLength, keySpecs, keyNumber);
}

int16_t NxSupIndexDrop(int16_t handle) { return LayerSupIndexDrop(handle); }

int16_t NxTempIndexCreate(int16_t handle, int16_t specLength, const void* keySpecs, int16_t* keyNumber) {
  return LayerTempIndexCreate(handle, specLength, keySpecs, keyNumber);
}

int16_t NxTempIndexDrop(int16_t handle) { return LayerTempIndexDrop(handle); }

// ---- supplemental keys kept in the file ---------------------------------------

namespace {

// The text may hold several statements; SQLite stops at the first that fails and keeps the effect
// of those before it. The callers in this file that change keys therefore run inside the savepoint
// of ChangeKeys.
int16_t ExecStatus(sqlite3* db, const std::string& sql) {
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return kOk;
  if ((rc & 0xff) == SQLITE_CONSTRAINT) return kDuplicateKey;
  return MapSqlite(rc);
}

// Writes the key list, collating sequence and next column number in one update and raises gen with
// them, so the catalog row cannot show new keys under the old generation. A failed prepare falls
// through to the finalize, which accepts null, and its code is the one mapped.
int16_t WriteMeta(File* f, const Meta& m) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(f->db, "UPDATE nx_files SET keys=?1, acs=?2, nextcol=?3, gen=gen+1 WHERE id=?4", -1, &st,
                              nullptr);
  if (rc == SQLITE_OK) {
    std::vector<uint8_t> ks = SerializeKeys(m.keys);
    sqlite3_bind_blob(st, 1, ks.data(), int(ks.size()), SQLITE_TRANSIENT);
    // A file without a collating sequence stores NULL here, not an empty value.
    if (m.acs.empty()) {
      sqlite3_bind_null(st, 2);
    } else {
      sqlite3_bind_blob(st, 2, m.acs.data(), kCollatingSequenceSize, SQLITE_TRANSIENT);
    }
    sqlite3_bind_int(st, 3, m.nextCol);
    sqlite3_bind_int64(st, 4, f->id);
    rc = sqlite3_step(st);
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? kOk : MapSqlite(rc);
}

// Runs a change of the key set under a savepoint and reloads the keys.
template <typename Fn>
int16_t ChangeKeys(File* f, Fn&& fn) {
  EndBatchReads(f->fo);  // no statement may be reading a table whose schema changes
  int16_t st = BeginWrite(f->fo);
  if (st != kOk) return st;
  // The change consists of several schema statements and a catalog update. If one fails, the
  // savepoint takes back those already done.
  st = ExecStatus(f->db, "SAVEPOINT nx_keys");
  if (st == kOk) {
    st = fn();
    if (st == kOk) {
      st = ExecStatus(f->db, "RELEASE nx_keys");
    } else {
      // ROLLBACK TO undoes the work but leaves the savepoint open, so the RELEASE is needed to
      // remove it.
      sqlite3_exec(f->db, "ROLLBACK TO nx_keys; RELEASE nx_keys", nullptr, nullptr, nullptr);
    }
  }
  // The write is ended on failure too, with false. Its own error is reported only if nothing
  // failed earlier.
  int16_t end = EndWrite(f->fo, st == kOk);
  if (st == kOk) st = end;
  // Statements and the key list follow the schema as it now stands.
  f->fo->schemaVersion = -1;
  // The keys are read back from the catalog after a failure as well, because fn works on a copy
  // and f->meta must match what the database now holds. If the load fails, the old f->meta and
  // catalogGen stay together.
  Meta m;
  int64_t gen = -1;
  if (LoadMeta(f->fo, f->id, m, &gen) == kOk) {
    f->meta = std::move(m);
    f->catalogGen = gen;
  }
  int16_t p = PrepareStatements(f);
  return st != kOk ? st : p;
}

}  // namespace

namespace nx::detail {

// Gives each existing record its value for the new key and then indexes it: add two columns, fill
// them, create the index, write the catalog. key is a copy, so its number and column are set here
// without touching the caller's. *number may already be set when a later step fails, so it counts
// only with kOk.
int16_t AddStoredKey(File* f, KeyDef key, const uint8_t* acs, int* number) {
  *number = 0;
  return ChangeKeys(f, [&]() -> int16_t {
    // The keys as they stand now that the write lock is held.
    Meta m = f->meta;
    if (m.keys.size() >= size_t(kMaxKeys)) return kNumberOfKeys;
    // A new number above every key, so that no handle's key changes meaning;
    // the lowest free one only when the numbers run out.
    for (const KeyDef& k : m.keys) *number = std::max(*number, k.number + 1);
    // Keys 0, 1 and 5 give 6 and this loop does not run. If the highest number is kMaxKeys - 1,
    // *number starts at kMaxKeys and the loop takes the lowest unused one, which ends it. The
    // count test above leaves room for one.
    for (int n = 0; *number >= kMaxKeys && n < kMaxKeys; ++n) {
      if (KeyIndex(m, n) < 0) *number = n;
    }
    key.number = *number;
    // The column number comes from a counter that DropStoredKey does not lower, so the k and s
    // columns of a dropped key are not named again by a later one. It is separate from the key
    // number, which may be reused.
    key.col = m.nextCol++;
    // A file has one collating sequence for all its keys. The first key that needs one sets it,
    // from acs or else the default; when the file already has one, acs is not looked at.
    if (key.usesAcs && m.acs.empty()) {
      const uint8_t* named = acs ? acs : DefaultCollatingSequence();
      m.acs.assign(named, named + kCollatingSequenceSize);
    }
    std::string c = std::to_string(key.col);
    const std::string& t = f->table;
    // SQLite adds one column per ALTER TABLE, hence two statements.
    int16_t s = ExecStatus(f->db, "ALTER TABLE " + t + " ADD COLUMN k" + c + " BLOB; ALTER TABLE " + t + " ADD COLUMN s" + c +
                                      " INTEGER");
    if (s != kOk) return s;
    m.keys.push_back(key);
    // nx_key reads the file's key list: give it the new one for the fill.
    KeyFunctionMeta(&m);
    // nx_key takes the place in the key list, not the key number. The new key was pushed last, so
    // its place is size() - 1: the fourth key is 3, whatever its number.
    s = ExecStatus(f->db, "UPDATE " + t + " SET k" + c + " = nx_key(" + std::to_string(m.keys.size() - 1) +
                              ", data), s" + c + " = pos");
    // The list given to nx_key is a local of this lambda, so it must be withdrawn before any
    // return, also when the fill failed.
    KeyFunctionMeta(nullptr);
    // The index is created over the filled columns. A constraint failure here comes back as
    // kDuplicateKey, and the rollback in ChangeKeys removes the new columns too.
    if (s == kOk) s = ExecStatus(f->db, KeyIndexSql(t, key));
    if (s == kOk) s = WriteMeta(f, m);
    return s;
  });
}

// Only supplemental keys can be dropped; an unknown number and a key of another kind both give
// kInvalidKeyNumber. The key is erased from a copy, and f->meta follows when ChangeKeys reloads
// it.
int16_t DropStoredKey(File* f, int number) {
  return ChangeKeys(f, [&]() -> int16_t {
    Meta m = f->meta;
    int path = KeyIndex(m, number);
    if (path < 0 || !m.keys[path].supplemental) return kInvalidKeyNumber;
    std::string c = std::to_string(m.keys[path].col);
    const std::string& t = f->table;
    // The index goes first, because SQLite refuses to drop a column that an index still uses.
    int16_t s = ExecStatus(f->db, "DROP INDEX " + t + "_i" + c + "; ALTER TABLE " + t + " DROP COLUMN k" + c +
                                      "; ALTER TABLE " + t + " DROP COLUMN s" + c);
    m.keys.erase(m.keys.begin() + path);
    if (s == kOk) s = WriteMeta(f, m);
    return s;
  });
}

}  // namespace nx::detail

// ---- whole-file check --------------------------------------------------------

namespace {

// A connection of its own for a check: it never disturbs the process's
// handles, and opens a database that the folder's connection refuses.
sqlite3* CheckConnection(const std::string& dbPath) {
  sqlite3* db = nullptr;
  // The slash is kept, so "/x" gives "/". A path without a slash gives an empty string (npos + 1
  // is 0), which the next line checks as ".".
  const std::string folder = dbPath.substr(0, dbPath.find_last_of('/') + 1);
  // Even a reader of a database with a write-ahead log may have to create files beside it. Where
  // the file or its folder cannot be written, the form made by ReadOnlyUri is opened instead.
  const bool canWrite = access(dbPath.c_str(), W_OK) == 0 && access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
  const std::string uri = canWrite ? dbPath : ReadOnlyUri(dbPath);
  if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr) !=
      SQLITE_OK) {
    // SQLite usually hands back a connection even when the open failed, and it must be closed;
    // null is accepted.
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  return db;
}

// The database's header: ours, and as long as it says. 30 for a database
// of another program; kFileDamaged when it cannot be read as one or is cut.
int16_t HeaderCheck(sqlite3* db, const std::string& dbPath) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &st, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(st);
  int64_t appId = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW) return UnreadableDatabase(dbPath, rc);
  // The cast matters because SQLite returns the id as a signed 32-bit number, which is negative
  // when the top bit is set. A wrong id can also come from a file cut within its first page, and
  // that is told apart as damage.
  if (uint32_t(appId) != kApplicationId) return CutBeforeItsFirstPage(dbPath) ? kFileDamaged : kNotRecordManagerFile;
  // Its records would not read as they are: not damage, but not ours to check.
  sqlite3_stmt* fmt = nullptr;
  int64_t format = 0;
  if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &fmt, nullptr) == SQLITE_OK && sqlite3_step(fmt) == SQLITE_ROW)
    format = sqlite3_column_int64(fmt, 0);
  sqlite3_finalize(fmt);
  // Tested before the length, so a database of a newer format is reported as that and not as
  // damaged.
  if (format > kFolderFormat) return kNewerFormat;
  return CutShort(db, dbPath) ? kFileDamaged : kOk;
}

std::string DatabaseOf(const std::string& dir) { return (dir == "/" ? "" : dir) + "/" + kFolderDatabase; }

}  // namespace

int16_t NxVerify(const char* path) { return LayerVerify(path); }

// Goes from the cheap tests to the costly ones: the file itself, the header, the catalog row, the
// pages of the catalog and the data table, the record lengths, and last each stored key against
// one computed afresh. The first failure decides the result.
int16_t nx::detail::VerifyLocal(const std::string& dir, const std::string& name) {
  std::string dbPath = DatabaseOf(dir);
  struct stat sb;
  if (stat(dbPath.c_str(), &sb) != 0) return PlainFileNamed(dir, name) ? kNotRecordManagerFile : kFileNotFound;
  if (!S_ISREG(sb.st_mode)) return kNotRecordManagerFile;
  // SQLite would open a file of no bytes as a new, empty database, so this has to be caught before
  // the connection is made.
  if (sb.st_size == 0) return kFileDamaged;
  sqlite3* db = CheckConnection(dbPath);
  if (db == nullptr) return kNotRecordManagerFile;
  Meta meta;
  // False means that the query could not be prepared or gave no row. The callers below count that
  // as damage, the same as a nonzero count.
  auto scalar = [&](const std::string& sql, int64_t* num) -> bool {
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW;
    if (ok && num) *num = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return ok;
  };
  // One transaction around all the queries makes them see the same state while other connections
  // go on writing.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  int16_t result = HeaderCheck(db, dbPath);
  if (result == kOk) {
    int64_t id = 0;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT id FROM nx_files WHERE name=?1", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      rc = sqlite3_step(st);
      if (rc == SQLITE_ROW) id = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    std::string t = TableOf(id);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      result = MapSqlite(rc) == kFileDamaged ? kFileDamaged : kNotRecordManagerFile;
    } else if (id == 0) {
      result = PlainFileNamed(dir, name) ? kNotRecordManagerFile : kFileNotFound;
    } else if (LoadMeta(db, id, meta, nullptr) != kOk) {
      result = kFileDamaged;
    } else {
      for (const char* tbl : {"nx_files", t.c_str()}) {
        if (result == kOk) result = QuickCheck(db, tbl) == kOk ? kOk : kFileDamaged;
      }
      // The key check below calls nx_key on this connection, which has to be given the function
      // and the key list first. meta is declared outside this block, so it outlives the
      // connection's use of it.
      RegisterKeyFunction(db, &meta);
      int64_t bad = 0;
      // Read as unsigned 16 bits, so that a stored -25536 counts as 40000. Records longer than
      // this are accepted; shorter ones are damage.
      int32_t fixed = uint16_t(meta.spec.recordLength);
      if (result == kOk &&
          (!scalar("SELECT count(*) FROM " + t + " WHERE nx_length(data) < " + std::to_string(fixed), &bad) || bad))
        result = kFileDamaged;
      for (size_t i = 0; result == kOk && i < meta.keys.size(); ++i) {
        std::string c = std::to_string(meta.keys[i].col);
        // IS NOT is used because a plain <> yields NULL when either side is NULL, and such a row
        // would not be counted. nx_key gets the place i in the list, while the columns are named
        // by the key's col.
        if (!scalar("SELECT count(*) FROM " + t + " WHERE k" + c + " IS NOT nx_key(" + std::to_string(i) +
                        ", data) OR s" + c + " IS NULL",
                    &bad) ||
            bad)
          result = kFileDamaged;
      }
    }
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db);
  if (result == kFileDamaged) NoteDamage();
  return result;
}

// Checks the whole database first and goes through the tables one by one only when that finds
// damage, to name the data files concerned. Damage that touches no listed table still gives
// kFileDamaged, with a count of 0.
int16_t NxVerifyFolder(const char* folder, char* names, int32_t size, int32_t* count) {
  if (ServerFolder(folder)) return LayerVerifyFolder(folder, names, size, count);
  if (count) *count = 0;
  if (folder == nullptr || *folder == 0) return kInvalidFileName;
  std::string dir(folder);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::string dbPath = DatabaseOf(dir);
  struct stat sb;
  if (stat(dbPath.c_str(), &sb) != 0) return kFileNotFound;
  if (!S_ISREG(sb.st_mode)) return kNotRecordManagerFile;
  if (sb.st_size == 0) return kFileDamaged;
  sqlite3* db = CheckConnection(dbPath);
  if (db == nullptr) return kNotRecordManagerFile;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  int16_t result = HeaderCheck(db, dbPath);
  if (result == kOk) result = QuickCheck(db, nullptr);
  // Which data files the damage touches, as far as the catalog can be read.
  NameList list{names, size};
  // The names come from the catalog, so they are listed only if the catalog itself passes its
  // check.
  if (result == kFileDamaged && QuickCheck(db, "nx_files") == kOk) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id, name FROM nx_files ORDER BY name", -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        std::string t = TableOf(sqlite3_column_int64(st, 0));
        if (QuickCheck(db, t.c_str()) != kOk) list.Add(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db);
  if (result == kFileDamaged) NoteDamage();
  if (count) *count = list.count;
  // A names buffer that is too small replaces kFileDamaged, so kDataBufferLength from here also
  // means that damage was found. A sound folder cannot give it.
  return result == kFileDamaged && list.shortBuf ? kDataBufferLength : result;
}

// Runs no check of its own: it names the files whose ids are already in the folder's damaged set.
int16_t NxDamagedFiles(const char* folder, char* names, int32_t size, int32_t* count) {
  if (count) *count = 0;
  if (folder == nullptr || *folder == 0) return kInvalidFileName;
  if (ServerFolder(folder)) return kOk;  // the server keeps its own pages whole
  // The folder and its damaged set are shared by the process's handles, so the lock is held until
  // the return.
  std::lock_guard<std::recursive_mutex> lock(G().mu);
  std::string dir(folder);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  Folder* fo = nullptr;
  int16_t s = FolderFor(dir, false, &fo);
  if (s != kOk) return s;
  // A read batch still open would show the catalog as it stood when the batch began, with files
  // that have left it since.
  if (fo->txn == Txn::Read) EndRead(fo);
  NameList list{names, size};
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(fo->db, "SELECT name FROM nx_files WHERE id=?1", -1, &st, nullptr);
  for (int64_t id : fo->damaged) {
    if (rc != SQLITE_OK) break;
    sqlite3_bind_int64(st, 1, id);
    // A file recovered since has left the catalog.
    if (sqlite3_step(st) == SQLITE_ROW) list.Add(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // FolderFor may have opened the folder just for this call. The statement is finalized before
  // this, since it belongs to the folder's connection.
  ReleaseFolderIfIdle(fo);
  if (rc != SQLITE_OK) return MapSqlite(rc);
  if (count) *count = list.count;
  return list.shortBuf ? kDataBufferLength : kOk;
}

// ---- record object -------------------------------------------------------------

struct NxRecord {
  // 0 means that no file is open; the calls below test for it.
  int16_t handle = 0;
  int32_t recordLength = 0;
  std::vector<uint8_t> data;
  std::vector<uint8_t> key;
};

// The key buffer holds at least kMaxKeyLength + 1 bytes: a smaller keyLength is raised to that, a
// larger one is kept. Both buffers start as zeros.
NxRecord* NxRecordCreate(int32_t recordLength, int16_t keyLength) {
  if (recordLength <= 0) return nullptr;
  NxRecord* r = new (std::nothrow) NxRecord;
  if (r == nullptr) return nullptr;
  r->recordLength = recordLength;
  r->data.assign(recordLength, 0);
  r->key.assign(std::max<int>(keyLength, kMaxKeyLength + 1), 0);
  return r;
}

// A file still open in the record is closed first, and that close's status is dropped. The handle
// is cleared before NxOpen, so a failed open does not leave the old number behind.
int16_t NxRecordOpen(NxRecord* rec, int16_t mode, const char* path) {
  if (rec == nullptr) return kFileNotOpen;
  if (rec->handle) NxClose(rec->handle);
  rec->handle = 0;
  return NxOpen(&rec->handle, path, mode, 0);
}

// The handle is cleared whatever NxClose returns, so a second call gives kFileNotOpen.
int16_t NxRecordClose(NxRecord* rec) {
  if (rec == nullptr || rec->handle == 0) return kFileNotOpen;
  int16_t st = NxClose(rec->handle);
  rec->handle = 0;
  return st;
}

void NxRecordFree(NxRecord* rec) {
  if (rec == nullptr) return;
  if (rec->handle) NxClose(rec->handle);
  delete rec;
}

int16_t NxRecordInsert(NxRecord* rec) {
  if (rec == nullptr || rec->handle == 0) return kFileNotOpen;
  return NxWrite(kOpInsert, rec->handle, rec->key.data(), rec->data.data(), rec->recordLength);
}

int16_t NxRecordRead(NxRecord* rec, int16_t op, int16_t keyNumber) {
  if (rec == nullptr || rec->handle == 0) return kFileNotOpen;
  // NxRead has no parameter for the key, so the key number goes in through the handle's defaults
  // first. If that fails, nothing is read.
  int16_t st = NxSetDefaults(rec->handle, keyNumber, -1);
  if (st != kOk) return st;
  return NxRead(op, rec->handle, rec->key.data(), rec->data.data(), rec->recordLength);
}

int16_t NxRecordHandle(const NxRecord* rec) { return rec ? rec->handle : 0; }
// The pointer belongs to the record and ends with NxRecordFree. The buffer keeps its size from
// NxRecordCreate on, so opening another file does not move it.
void* NxRecordData(NxRecord* rec) { return rec ? rec->data.data() : nullptr; }
void* NxRecordKey(NxRecord* rec) { return rec ? rec->key.data() : nullptr; }

namespace nx::detail {

// Expects the bare operation code; anything not listed, writes included, gives false. The four
// step codes that Physical accepts are all in this list.
bool IsReadOp(int base) {
  switch (base) {
    case kOpGetEqual:
    case kOpGetNext:
    case kOpGetPrevious:
    case 8:  // greater than
    case kOpGetGreaterOrEqual:
    case kOpGetLessThan:
    case 11:  // less than or equal
    case kOpGetFirst:
    case kOpGetLast:
    case kOpGetDirect:
    case kOpStepNext:
    case kOpStepFirst:
    case 34:  // step last
    case 35:  // step previous
      return true;
    default:
      return false;
  }
}

bool Physical(int base) { return base == kOpStepNext || base == kOpStepFirst || base == 34 || base == 35; }

// Lays out 16 bytes for the file, 16 for each key segment, then the collating sequence if some key
// uses it. Two keys of one and two segments take 16 + 48 = 64 bytes before the sequence. distinct
// is asked only for keys that allow duplicates; for the others the record count stands as the
// number of values.
int16_t StatOut(const Meta& m, int64_t count, const std::function<int16_t(size_t, int64_t*)>& distinct, void* buffer,
                uint16_t bufferLength, uint16_t* returnedLength) {
  std::vector<uint8_t> out(16);
  NxFileSpec spec = m.spec;
  spec.keyCount = int16_t(m.keys.size());
  spec.recordCount = int32_t(count);
  std::memcpy(out.data(), &spec, 16);
  bool anyAcs = false;
  for (size_t k = 0; k < m.keys.size(); ++k) {
    const KeyDef& key = m.keys[k];
    // An offset is kept rather than a pointer, because the resize may move the bytes.
    size_t at = out.size();
    out.resize(at + 16 * key.segs.size());
    KeySpecsOut(key, key.number, out.data() + at);
    int64_t unique = count;
    if (key.duplicates) {
      if (int16_t s = distinct(k, &unique)) return s;
    }
    // The number of values belongs to the key as a whole, so it is repeated in each of its
    // segments, at byte 6 of the 16.
    for (size_t i = 0; i < key.segs.size(); ++i) {
      int32_t u = int32_t(unique);
      std::memcpy(out.data() + at + 16 * i + 6, &u, 4);
    }
    anyAcs = anyAcs || key.usesAcs;
  }
  if (anyAcs && !m.acs.empty()) out.insert(out.end(), m.acs.begin(), m.acs.end());
  // A short buffer gets as much as fits together with kDataBufferLength, and returnedLength then
  // tells the bytes given, not the bytes needed.
  size_t n = std::min<size_t>(out.size(), bufferLength);
  if (buffer) std::memcpy(buffer, out.data(), n);
  if (returnedLength) *returnedLength = uint16_t(n);
  return n < out.size() ? kDataBufferLength : kOk;
}

}  // namespace nx::detail

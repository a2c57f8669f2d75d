// Shared helpers of the record-manager tests: a temporary folder, small
// builders for file layouts and key segments, and a look at a folder's database.
#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "nexdb/nexdb.h"
#include "pgscratch.h"

namespace nxtest {

inline nx::NxKeySpec Seg(int16_t position, int16_t length, int16_t flags = 0, uint8_t type = 0) {
  nx::NxKeySpec s{};
  s.position = position;
  s.length = length;
  s.flags = flags;
  s.type = type;
  if (type != 0) s.flags |= nx::kKeyExtendedType;
  return s;
}

// A file layout: record length, flags and key segments.
struct Layout {
  int16_t recordLength = 64;
  int16_t pageSize = 1024;
  int16_t flags = 0;
  int16_t keyCount = 0;
  std::vector<nx::NxKeySpec> segs;
  std::vector<uint8_t> acs;  // a collating sequence after the segments, when set

  Layout& Key(std::vector<nx::NxKeySpec> keySegs) {
    for (size_t i = 0; i < keySegs.size(); ++i) {
      if (i + 1 < keySegs.size()) keySegs[i].flags |= nx::kKeySegmented;
      segs.push_back(keySegs[i]);
    }
    ++keyCount;
    return *this;
  }
  nx::NxFileSpec Spec() const {
    nx::NxFileSpec s{};
    s.recordLength = recordLength;
    s.pageSize = pageSize;
    s.keyCount = keyCount;
    s.flags = flags;
    return s;
  }
  int16_t Create(const std::string& path, int16_t overwrite = 0) const {
    nx::NxFileSpec s = Spec();
    std::vector<uint8_t> bytes(segs.size() * sizeof(nx::NxKeySpec));
    if (!bytes.empty()) std::memcpy(bytes.data(), segs.data(), bytes.size());
    bytes.insert(bytes.end(), acs.begin(), acs.end());
    return NxCreate(path.c_str(), &s, bytes.data(), int16_t(bytes.size()), overwrite);
  }
};

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/nexdb_test_XXXXXX";
    char* d = mkdtemp(tmpl);
    if (d) path_ = d;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }
  std::string Database() const { return File(nx::kFolderDatabase); }
  // Names of everything in the folder, sorted.
  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(path_, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::string path_;
};

// A record buffer of the given length with helpers to put fields.
struct Rec {
  std::vector<uint8_t> b;
  explicit Rec(size_t n = 64) : b(n, 0) {}
  Rec& Str(int pos, const std::string& s, int len) {
    std::memset(&b[pos], ' ', len);
    std::memcpy(&b[pos], s.data(), std::min<size_t>(s.size(), len));
    return *this;
  }
  template <typename T>
  Rec& Put(int pos, T v) {
    std::memcpy(&b[pos], &v, sizeof v);
    return *this;
  }
  template <typename T>
  T Get(int pos) const {
    T v;
    std::memcpy(&v, &b[pos], sizeof v);
    return v;
  }
  std::string Text(int pos, int len) const { return std::string(reinterpret_cast<const char*>(&b[pos]), len); }
  uint8_t* data() { return b.data(); }
  int32_t size() const { return int32_t(b.size()); }
};

// A raw SQLite connection to a folder's database, as another program would
// open it.
class RawDb {
 public:
  explicit RawDb(const std::string& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
    } else {
      sqlite3_busy_timeout(db_, 5000);
    }
  }
  ~RawDb() {
    if (db_) sqlite3_close(db_);
  }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;
  bool Ok() const { return db_ != nullptr; }
  sqlite3* Get() const { return db_; }
  int Exec(const std::string& sql) { return db_ ? sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) : -1; }
  // First column of the first row, or fallback.
  int64_t Int(const std::string& sql, int64_t fallback = -1) {
    sqlite3_stmt* st = nullptr;
    int64_t v = fallback;
    if (db_ && sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
  }
  // The record table of a data file: d<id> of nx_files.
  std::string RecordTable(const std::string& name) {
    int64_t id = Int("SELECT id FROM nx_files WHERE name = '" + name + "' COLLATE NOCASE");
    return id < 0 ? std::string() : "d" + std::to_string(id);
  }
  // Moves everything from the log into the database file and empties the
  // log; needs that no reader holds a snapshot (NxIdle first).
  // A connection that has read nothing has not opened the log yet, and its
  // checkpoint would move nothing into the database.
  int CheckpointTruncate() {
    if (db_) Int("SELECT count(*) FROM sqlite_master");
    return db_ ? sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) : -1;
  }

 private:
  sqlite3* db_ = nullptr;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The folder's database as one self-contained file image (log moved in).
// Handles on the folder's files must be closed.
inline std::string DatabaseImage(const TempDir& dir) {
  NxIdle();
  RawDb db(dir.Database());
  if (!db.Ok()) return std::string();
  // The folder's checkpointer may be moving a long log: while it does, any
  // other connection's checkpoint is refused at once, busy handler or not.
  int rc = db.CheckpointTruncate();
  for (int tries = 0; rc == SQLITE_BUSY && tries < 6000; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    rc = db.CheckpointTruncate();
  }
  if (rc != SQLITE_OK) return std::string();
  return ReadBytes(dir.Database());
}

// Nothing in a folder but its database, the database's log and the lock file:
// no plain file per data file.
inline void ExpectOnlyFolderDatabase(const TempDir& dir) {
  const std::set<std::string> allowed = {nx::kFolderDatabase, std::string(nx::kFolderDatabase) + "-wal",
                                         std::string(nx::kFolderDatabase) + "-shm", nx::kFolderLockFile};
  for (const std::string& e : dir.Entries()) EXPECT_TRUE(allowed.count(e)) << "plain file left in the folder: " << e;
}

// The data files a folder's database lists, in its order; "#<status>" alone
// when the listing fails.
inline std::vector<std::string> ListFiles(const std::string& folder) {
  std::vector<char> buf(16384);
  int32_t count = -1;
  int16_t st = NxListFiles(folder.c_str(), buf.data(), int32_t(buf.size()), &count);
  if (st != nx::kOk) return {"#" + std::to_string(st)};
  std::vector<std::string> out;
  for (const char* p = buf.data(); int32_t(out.size()) < count && p < buf.data() + buf.size(); p += std::strlen(p) + 1)
    out.push_back(p);
  return out;
}

// An old data file: one SQLite database holding one file, a record length of
// 32 and one unique 8-byte string key at 1 (stored as its raw bytes). Records
// get positions 1.. in the order given; the last one is deleted again, so
// that the highest position ever given is above every record's.
inline void MakeOldFile(const std::string& path, const std::vector<std::string>& codes) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  auto exec = [db](const std::string& sql) {
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  };
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=OFF");  // a test's file: nothing to wait for
  exec("PRAGMA application_id=" + std::to_string(int32_t(0x4E584442)));
  exec("PRAGMA user_version=1");
  exec("BEGIN");
  exec("CREATE TABLE nx_meta(name TEXT PRIMARY KEY, value BLOB) WITHOUT ROWID");
  exec(
      "CREATE TABLE nx_rec(pos INTEGER PRIMARY KEY AUTOINCREMENT, ver INTEGER NOT NULL, data BLOB NOT NULL,"
      " k0 BLOB, s0 INTEGER)");
  exec("CREATE UNIQUE INDEX nx_i0 ON nx_rec(k0)");
  nx::NxFileSpec layout{};
  layout.recordLength = 32;
  layout.pageSize = 1024;
  layout.keyCount = 1;
  nx::NxKeySpec key = Seg(1, 8);
  key.reserved = 0;  // the key's column number
  sqlite3_stmt* meta = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO nx_meta(name, value) VALUES(?1, ?2)", -1, &meta, nullptr), SQLITE_OK);
  auto put = [&](const char* name, const void* v, int n) {
    sqlite3_bind_text(meta, 1, name, -1, SQLITE_STATIC);
    if (v)
      sqlite3_bind_blob(meta, 2, v, n, SQLITE_STATIC);
    else
      sqlite3_bind_int(meta, 2, n);
    EXPECT_EQ(sqlite3_step(meta), SQLITE_DONE) << name;
    sqlite3_reset(meta);
  };
  put("file", &layout, sizeof layout);
  put("keys", &key, sizeof key);
  put("nextcol", nullptr, 1);
  sqlite3_finalize(meta);
  sqlite3_stmt* ins = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v2(db, "INSERT INTO nx_rec(pos, ver, data, k0, s0) VALUES(?1, 1, ?2, ?3, ?1)", -1, &ins, nullptr),
      SQLITE_OK);
  for (size_t i = 0; i < codes.size(); ++i) {
    Rec r(32);
    r.Str(0, codes[i], 8).Str(8, "old record", 24);
    sqlite3_bind_int64(ins, 1, int64_t(i + 1));
    sqlite3_bind_blob(ins, 2, r.data(), 32, SQLITE_TRANSIENT);
    sqlite3_bind_blob(ins, 3, r.data(), 8, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(ins), SQLITE_DONE);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  exec("DELETE FROM nx_rec WHERE pos = " + std::to_string(codes.size()));
  exec("COMMIT");
  sqlite3_close(db);
}

// The engines of the record manager: a folder's own database and a database
// server the folder's link file names, both reached through the engine
// interface.
enum class Engine { kLocal, kServer };

inline std::string EngineName(const ::testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::kLocal ? "Local" : "Server";
}

// Puts the folder's data files on a new database of the scratch server.
inline bool LinkToServer(const TempDir& dir) {
  std::string db = pgtest::NewDatabase();
  if (db.empty()) return false;
  WriteBytes(dir.File("NXSERVER"), std::string("service=") + pgtest::kService + " dbname=" + db + "\n");
  return true;
}

// A test run on both engines: dir is a folder of the engine under test.
class EngineTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    if (GetParam() == Engine::kServer) {
      std::string why;
      ASSERT_TRUE(pgtest::Ready(&why)) << why;
      ASSERT_TRUE(LinkToServer(dir));
    }
  }
  bool OnServer() const { return GetParam() == Engine::kServer; }
  // On a server a supplemental key belongs to the handle that makes it; a
  // folder database keeps it with the file, whichever code reaches it.
  bool OwnKeys() const { return GetParam() == Engine::kServer; }
  TempDir dir;
};

}  // namespace nxtest

#define NXTEST_ENGINES \
  ::testing::Values(nxtest::Engine::kLocal, nxtest::Engine::kServer), nxtest::EngineName

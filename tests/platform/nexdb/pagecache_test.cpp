// SQLite's pages as the record manager's cache keeps them: B-tree splits
// (which pass pages through the lock-byte page's number), transactions rolled
// back after they grew the file, caches far smaller than a transaction, and a
// second connection reading what the first committed and writing between.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "nxtest.h"

namespace {

struct Db {
  explicit Db(const std::string& path) { ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK; }
  ~Db() { sqlite3_close(db); }
  int Exec(const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }
  std::string Text(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
  }
  // The table's rows, key to value.
  std::map<int64_t, std::string> Rows() {
    std::map<int64_t, std::string> rows;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT k, v FROM t", -1, &st, nullptr) != SQLITE_OK) return rows;
    while (sqlite3_step(st) == SQLITE_ROW)
      rows[sqlite3_column_int64(st, 0)] = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    sqlite3_finalize(st);
    return rows;
  }
  sqlite3* db = nullptr;
  bool ok = false;
};

std::string Value(int64_t key, int round) {
  return std::string(size_t(40 + key % 90), char('a' + (key + round) % 26)) + std::to_string(key);
}

TEST(PageCache, PagesStayRightThroughSplitsRollbacksAndEviction) {
  // Pages of the cache (0: no page kept unpinned), page size, whether a
  // second connection reads each transaction and then writes a row.
  const struct {
    int cachePages, pageBytes;
    bool second;
  } cases[] = {{2000, 512, true}, {20, 512, false}, {0, 512, false}, {50, 4096, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("cache " + std::to_string(c.cachePages) + ", pages of " + std::to_string(c.pageBytes));
    nxtest::TempDir dir;
    const std::string path = dir.File("pages.sqlite");
    Db db(path);
    ASSERT_TRUE(db.ok);
    ASSERT_EQ(db.Exec("PRAGMA page_size=" + std::to_string(c.pageBytes) + "; PRAGMA journal_mode=WAL; PRAGMA cache_size=" +
                      std::to_string(c.cachePages) + "; CREATE TABLE t(k INTEGER PRIMARY KEY, v TEXT); CREATE INDEX tv ON t(v)"),
              SQLITE_OK);
    std::mt19937 random(17);
    std::map<int64_t, std::string> want;
    for (int round = 0; round < 30; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      const bool rolledBack = round % 3 == 2;
      ASSERT_EQ(db.Exec("BEGIN"), SQLITE_OK);
      std::map<int64_t, std::string> after = want;
      for (int n = 0; n < 150; ++n) {
        const int64_t key = int64_t(random() % 5000);
        const std::string v = Value(key, round);
        if (random() % 5 == 0) {
          ASSERT_EQ(db.Exec("DELETE FROM t WHERE k=" + std::to_string(key)), SQLITE_OK);
          after.erase(key);
        } else {
          ASSERT_EQ(db.Exec("INSERT OR REPLACE INTO t VALUES(" + std::to_string(key) + ",'" + v + "')"), SQLITE_OK);
          after[key] = v;
        }
      }
      ASSERT_EQ(db.Exec(rolledBack ? "ROLLBACK" : "COMMIT"), SQLITE_OK);
      if (!rolledBack) want = after;
      ASSERT_EQ(db.Rows(), want);
      if (c.second) {
        // It reads what this one committed; this one then reads its write.
        Db other(path);
        ASSERT_EQ(other.Rows(), want);
        const int64_t key = int64_t(random() % 5000);
        ASSERT_EQ(other.Exec("INSERT OR REPLACE INTO t VALUES(" + std::to_string(key) + ",'other')"), SQLITE_OK);
        want[key] = "other";
        ASSERT_EQ(db.Rows(), want);
      }
    }
    EXPECT_EQ(db.Text("PRAGMA integrity_check"), "ok");
    Db other(path);
    EXPECT_EQ(other.Text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(other.Rows(), want);
  }
}

// Pages read in a fresh cache far apart and from the top of the file down
// (as lookups of scattered records do), then many low ones: every one must
// go when another connection commits, none read again as it stood before.
TEST(PageCache, AnotherConnectionsCommitReachesEveryPageReadFarApart) {
  nxtest::TempDir dir;
  const std::string path = dir.File("apart.sqlite");
  Db writer(path);
  ASSERT_TRUE(writer.ok);
  ASSERT_EQ(writer.Exec("PRAGMA page_size=512; PRAGMA journal_mode=WAL; CREATE TABLE t(k INTEGER PRIMARY KEY, v TEXT)"),
            SQLITE_OK);
  constexpr int kRows = 6000;
  ASSERT_EQ(writer.Exec("BEGIN"), SQLITE_OK);
  for (int k = 0; k < kRows; ++k)
    ASSERT_EQ(writer.Exec("INSERT INTO t VALUES(" + std::to_string(k) + ",'" + Value(k, 0) + "')"), SQLITE_OK);
  ASSERT_EQ(writer.Exec("COMMIT"), SQLITE_OK);
  std::map<int, int> rounds;  // the round each row was last written in
  // How many far pages come before the last decides where the cache's
  // bookkeeping stands; every count up to twice its short list is tried.
  for (int n = 1; n <= 16; ++n) {
    SCOPED_TRACE(std::to_string(n) + " far reads");
    const int round = n;
    Db reader(path);
    ASSERT_TRUE(reader.ok);
    ASSERT_EQ(reader.Exec("PRAGMA cache_size=5000"), SQLITE_OK);
    std::vector<int> far;
    for (int i = 0; i < n; ++i) far.push_back(kRows - 1 - i * (kRows - 1200) / n);
    far.push_back(1200);
    ASSERT_EQ(reader.Exec("BEGIN"), SQLITE_OK);
    for (int k : far) ASSERT_EQ(reader.Text("SELECT v FROM t WHERE k=" + std::to_string(k)), Value(k, rounds[k])) << k;
    ASSERT_EQ(reader.Text("SELECT count(*) FROM t WHERE k < 1200 AND v <> ''"), "1200");
    ASSERT_EQ(reader.Exec("COMMIT"), SQLITE_OK);
    ASSERT_EQ(writer.Exec("BEGIN"), SQLITE_OK);
    for (int k : far) {
      ASSERT_EQ(writer.Exec("UPDATE t SET v='" + Value(k, round) + "' WHERE k=" + std::to_string(k)), SQLITE_OK);
      rounds[k] = round;
    }
    ASSERT_EQ(writer.Exec("COMMIT"), SQLITE_OK);
    for (int k : far) EXPECT_EQ(reader.Text("SELECT v FROM t WHERE k=" + std::to_string(k)), Value(k, round)) << k;
  }
}

}  // namespace

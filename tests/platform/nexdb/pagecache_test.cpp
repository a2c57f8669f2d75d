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

}  // namespace

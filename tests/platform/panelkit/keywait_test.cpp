// A key typed ahead is read at once; only a wait for a key lets go of the
// record manager's read snapshot, so that nobody's log is held back while
// the program waits and a burst of typed keys costs no new snapshot a key.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "nexdb/nexdb.h"
#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"

namespace keywait_test {

// What another program's full checkpoint meets: SQLITE_BUSY while a reader
// holds an older snapshot. It writes first (the user version, unchanged) so
// that the log holds something newer than that snapshot.
int CheckpointTruncate(const std::string& database) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA user_version = 0", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  sqlite3_close(db);
  return rc;
}

TEST(KeyWait, KeysTypedAheadKeepTheReadSnapshotAndAWaitLetsItGo) {
  char folder[] = "/tmp/pk_keywait_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/WAIT.DB";
  nx::NxFileSpec spec{};
  spec.recordLength = 16;
  spec.pageSize = 1024;
  spec.keyCount = 1;
  nx::NxKeySpec seg{};
  seg.position = 1;
  seg.length = 8;
  ASSERT_EQ(NxCreate(file.c_str(), &spec, &seg, int16_t(sizeof seg), 0), nx::kOk);
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, file.c_str(), 0), nx::kOk);
  char rec[16] = {}, key[nx::kMaxKeyLength] = {};
  for (const char* code : {"A", "B"}) {
    std::memcpy(rec, code, 1);
    ASSERT_EQ(NxWrite(nx::kOpInsert, h, key, rec, sizeof rec), nx::kOk);
  }
  const std::string database = std::string(folder) + "/" + nx::kFolderDatabase;
  {
    PkHeadless keys("\"x\" Enter");
    ASSERT_EQ(NxRead(nx::kOpGetFirst, h, key, rec, sizeof rec), nx::kOk);
    EXPECT_EQ(PkKeyRead(), 'x');
    EXPECT_EQ(PkKeyRead(), kPkKeyEnter);
    EXPECT_EQ(CheckpointTruncate(database), SQLITE_BUSY) << "keys typed ahead keep the snapshot";
    EXPECT_EQ(PkKeyRead(), kPkKeyNone);  // the script ran dry: the program waits
    EXPECT_EQ(CheckpointTruncate(database), SQLITE_OK) << "a wait holds no snapshot";
  }
  // The walk goes on where it was.
  ASSERT_EQ(NxRead(nx::kOpGetNext, h, key, rec, sizeof rec), nx::kOk);
  EXPECT_EQ(rec[0], 'B');
  NxClose(h);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace keywait_test

// The window-position store: first save inserts, later saves update, loads of
// windows never kept leave the run-time's place, stations apart, one store.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/filehandle.h"
#include "core/winposstore.h"
#include "corefiles.h"
#include "nexdb/nexdb.h"

namespace winposstore_test {

class WinPos : public corefiles::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), dir_.c_str()), 0);
    Station("ST1");
  }
  // The store belongs to the process, not to the test object; left open, it would still be there
  // for the next test.
  void TearDown() override {
    WinPosClose();
    FolderTest::TearDown();
  }
  static void Station(const char* id) { std::strcpy(SharedStateGet()->stationId, id); }
  // Opens the store's file through a handle of its own, beside the open store, and gives -1 when
  // that fails, so a missing file is not taken for an empty one.
  int32_t Count() {
    FileHandle h;
    if (h.OpenPath((dir_ + "/" + kWinPosFileName).c_str()) != 0) return -1;
    int32_t n = NxRecordCount(h.get());
    h.Close();
    return n;
  }
};

TEST_F(WinPos, SaveInsertsThenUpdatesAndStationsKeepTheirOwn) {
  ASSERT_EQ(WinPosOpen(kWinPosFileName), 1);
  int top = -1, left = -1;
  EXPECT_FALSE(PkWinPosLoad("NOTES", &top, &left));
  EXPECT_EQ(top, -1);  // the caller's default place stays
  EXPECT_TRUE(corefiles::Reports().empty());

  ASSERT_TRUE(PkWinPosSave("NOTES", 3, 7, 10, 40));
  // Same station and window as the line before, so the record is replaced and the count stays 1.
  ASSERT_TRUE(PkWinPosSave("NOTES", 5, 9, 10, 40));
  EXPECT_EQ(Count(), 1);
  Station("ST2");
  // The station is part of what identifies a place: ST2 finds nothing although ST1 has kept the
  // same window.
  EXPECT_FALSE(PkWinPosLoad("NOTES", &top, &left));
  ASSERT_TRUE(PkWinPosSave("NOTES", 1, 2, 10, 40));
  EXPECT_EQ(Count(), 2);
  ASSERT_TRUE(PkWinPosLoad("NOTES", &top, &left));
  EXPECT_EQ(top, 1);
  EXPECT_EQ(left, 2);
  Station("ST1");
  ASSERT_TRUE(PkWinPosLoad("NOTES", &top, &left));
  EXPECT_EQ(top, 5);
  EXPECT_EQ(left, 9);

  // Kept across a close and a new open.
  EXPECT_EQ(WinPosClose(), 1);
  EXPECT_EQ(CVorWinPosition::GetObject(), nullptr);
  // Without an open store a save fails; the load after the reopening still gives 5, not this 0.
  EXPECT_FALSE(PkWinPosSave("NOTES", 0, 0, 1, 1));
  ASSERT_EQ(WinPosOpen(kWinPosFileName), 1);
  ASSERT_TRUE(PkWinPosLoad("NOTES", &top, &left));
  EXPECT_EQ(top, 5);
}

TEST_F(WinPos, SecondOpenKeepsTheFirstStore) {
  ASSERT_EQ(WinPosOpen(kWinPosFileName), 1);
  CVorWinPosition* first = CVorWinPosition::GetObject();
  ASSERT_NE(first, nullptr);
  // Refused with 0 while a store is open; the save below still lands in the first file.
  EXPECT_EQ(WinPosOpen("OTHER.DB"), 0);
  EXPECT_EQ(CVorWinPosition::GetObject(), first);
  EXPECT_TRUE(PkWinPosSave("CALC", 2, 2, 5, 20));
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(WinPosClose(), 1);
  EXPECT_EQ(WinPosClose(), 0);  // nothing left to close
}

TEST_F(WinPos, FailedSaveReportsTheStoreFile) {
  ASSERT_EQ(WinPosOpen(kWinPosFileName), 1);
  // Set after the open, so the failure hits the save and not the opening of the store.
  ASSERT_EQ(NxFaultSet(kWinPosFileName, nx::kFaultWrite, 1, nx::kDiskFull), 0);
  EXPECT_FALSE(PkWinPosSave("CALC", 2, 2, 5, 20));
  NxFaultClear();
  ASSERT_FALSE(corefiles::Reports().empty());
  EXPECT_NE(corefiles::Reports().back().path.find(kWinPosFileName), std::string::npos);
}

}  // namespace winposstore_test

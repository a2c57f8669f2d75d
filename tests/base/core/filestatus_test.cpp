// The file-status table over a fixture company: counts, totals by group,
// descriptions from the message file, the recheck mark and the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/filehandle.h"
#include "core/filestatus.h"
#include "lookups/filestatus_lookup.h"
#include "panelkit/boxes.h"
#include "peer.h"
#include "scratchfolder.h"
#include "screens.h"

namespace {

// Checks a process-wide table that holds one entry per data file, led by six total rows and closed
// by an end entry with id 0. Each test starts from a new company folder in which one file has been
// deleted and three hold known numbers of records; a first check then loads the counts. The tests
// read the result through the lookup functions or a copy of the whole table. Rechecks change the
// table in place, so TearDown releases it before the folder goes.
class FileStatus : public ScratchCompany {
 protected:
  // The order matters: the check has to come last, because it takes the counts the tests expect.
  // Deleting kUserFile after the files are created leaves one known file missing.
  void SetUp() override {
    ScratchCompany::SetUp();
    ASSERT_EQ(CompanyFilesCreate(dir_.c_str()), 0);
    ASSERT_EQ(NxDelete(FilePath(kUserFile)), 0);
    Records(kAcctFile, 569, 4);
    Records(kGLLineFile, 84, 7);
    Records(kCustomerFile, 795, 2);
    ASSERT_EQ(FileStatusCheck(nullptr), 1);
  }
  void TearDown() override {
    FileStatusRelease();
    ScratchCompany::TearDown();
  }
  // The running number gives every record its own key, K00000, K00001 and so on, and the rest of
  // the record is mostly blanks. The handle closes when the helper returns, so the check that
  // follows finds the file free.
  void Records(int file, int length, int count) {
    FileHandle h;
    ASSERT_EQ(h.Open(file), 0);
    for (int i = 0; i < count; ++i) {
      std::vector<char> r(size_t(length), ' ');
      std::snprintf(r.data(), r.size(), "K%05d", i);
      ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, r.data(), length), 0) << file;
    }
  }
  // The copy includes the end entry, so loops over the real entries stop one short of size().
  std::vector<FileStatusEntry> Table() {
    std::vector<FileStatusEntry> t(static_cast<size_t>(FileStatusCount()));
    FileStatusCopy(t.data());
    return t;
  }
};

TEST_F(FileStatus, CountsAndTotalsByGroup) {
  const auto t = Table();
  ASSERT_EQ(t.size(), 104u);
  EXPECT_EQ(t.back().fileId, 0);
  EXPECT_EQ(FileStatusRecords(kUserFile), -1) << "ZORGEN3 is missing";
  EXPECT_EQ(FileStatusRecords(kAcctFile), 4);
  EXPECT_EQ(FileStatusRecords(kGLLineFile), 7);
  EXPECT_EQ(FileStatusRecords(kQueryColumnFile), -1) << "report files are not created";
  int32_t totals[6] = {};
  // Adds up the totals independently of the table's own total rows, which lie before
  // kFileStatusFirstFile. Missing files hold -1 and are skipped, since adding them would lower the
  // sums. Slot 0 is the grand total and slot 1 + g belongs to group g, matching ids -100 to -105.
  for (size_t i = kFileStatusFirstFile; i + 1 < t.size(); ++i) {
    if (t[i].records < 0) continue;
    totals[0] += t[i].records;
    for (int g = 0; g < kFileStatusGroups; ++g)
      if (t[i].groups[g]) totals[1 + g] += t[i].records;
  }
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t[size_t(i)].fileId, -100 - i);
    EXPECT_EQ(t[size_t(i)].records, totals[i]);
  }
  EXPECT_GT(FileStatusRecords(-100), 13) << "program-wide files count in the grand total only";
  EXPECT_EQ(FileStatusRecords(-102), 4 + 7) << "customers are not in group 2";
  EXPECT_EQ(FileStatusRecords(-105), 4 + 7);
  // 4 accounts, 7 ledger lines and 2 customers make 13.
  EXPECT_EQ(FileStatusRecords(-101), 13);
}

TEST_F(FileStatus, IdsOutsideTheTable) {
  EXPECT_EQ(FileStatusRecords(94), -1);
  FileStatusEntry e{};
  // Id 0 is in the table as its end entry, yet neither Get nor Find hands it out.
  EXPECT_FALSE(FileStatusGet(0, &e));
  EXPECT_EQ(FileStatusFind(0), nullptr);
  ASSERT_TRUE(FileStatusGet(kCustomerFile, &e));
  EXPECT_EQ(e.records, 2);
  EXPECT_EQ(FileStatusFind(kCustomerFile)->records, 2);
  EXPECT_EQ(FileStatusFind(-6)->last, 0);
  EXPECT_EQ(FileStatusFind(kStationFile)->last, 0);
  EXPECT_EQ(FileStatusFind(kCompanyListFile)->last, 1);
}

TEST_F(FileStatus, EveryEntryHasItsLineOfTheDescriptionMessages) {
  std::vector<std::string> lines, second;
  // The descriptions are spread over two messages; joined in this order, line i belongs to entry
  // i.
  ASSERT_EQ(PkMessageLines(kFileStatusDescFirst, &lines), 0);
  ASSERT_EQ(PkMessageLines(kFileStatusDescSecond, &second), 0);
  lines.insert(lines.end(), second.begin(), second.end());
  const auto t = Table();
  ASSERT_EQ(lines.size(), t.size() - 1) << "one line per entry";
  for (size_t i = 0; i + 1 < t.size(); ++i) EXPECT_EQ(t[i].description, lines[i]) << i;
  // The lines follow the table's order.
  EXPECT_EQ(std::string(FileStatusFind(-100)->description), "Total of All Files");
  EXPECT_EQ(std::string(FileStatusFind(kAcctFile)->description), "Chart of Accounts");
  EXPECT_EQ(std::string(FileStatusFind(kCustomerFile)->description), "Customers");
  EXPECT_EQ(std::string(FileStatusFind(kUserWarehouseFile)->description), "User Warehouses");
  EXPECT_EQ(std::string(FileStatusFind(-1)->description), "Customer Mail-Merge Work File");
  EXPECT_EQ(std::string(FileStatusFind(kFileDictionary)->description), "Column Dictionary");

  // The entries can still be found after the release, with an empty description. TearDown releases
  // a second time, so a repeated call has to be harmless.
  FileStatusRelease();
  EXPECT_STREQ(FileStatusFind(kAcctFile)->description, "") << "no entry keeps a freed line";
}

TEST_F(FileStatus, RecheckMarksAFileThatCannotBeOpened) {
  const std::string acct = FilePath(kAcctFile);
  // The two letters fix the order: X says the file is held exclusively, so the recheck cannot run
  // too early, and the peer keeps it until Q arrives.
  Peer holder([acct](Peer& self) {
    FileHandle h;
    PEER_CHECK(h.OpenPath(acct.c_str(), nx::kModeExclusive) == 0);
    self.Send('X');
    PEER_CHECK(self.Recv() == 'Q');
    h.Close();
    return 0;
  });
  ASSERT_EQ(holder.Recv(), 'X');
  // The call returns 1 although the file could not be opened; the failure shows only in the
  // entry's status.
  EXPECT_EQ(FileStatusRecheck(kAcctFile, nullptr), 1);
  EXPECT_EQ(FileStatusFind(kAcctFile)->status, kFileStatusFailed);
  EXPECT_EQ(FileStatusFind(kCustomerFile)->status, ' ') << "only the file asked for";
  holder.Send('Q');
  // Waits for the peer to finish, so that its exclusive open is gone before the next recheck.
  EXPECT_EQ(holder.Join(), 0);
  const int box = PkProgressOpen("", false);
  // With 0 instead of a file id, the recheck still reaches kAcctFile and clears its mark.
  EXPECT_EQ(FileStatusRecheck(0, &box), 1);
  PkProgressClose(box);
  EXPECT_EQ(FileStatusFind(kAcctFile)->status, ' ');
}

TEST_F(FileStatus, CheckInTheCallersBoxLeavesItOpen) {
  const int box = PkProgressOpen("", false);
  EXPECT_EQ(FileStatusCheck(&box), 1);
  // 103 is the table's 104 entries less the end entry.
  EXPECT_EQ(PkProgressStep(box), 103) << "stepped once per entry";
  PkProgressClose(box);
}

TEST_F(FileStatus, ListStaysOnTheFirstRowAndReturnsTheChoice) {
  FileStatusEntry chosen{};
  {
    ScreenRecorder keys("Up Enter");
    ASSERT_TRUE(FileStatusLookup(&chosen, 2, 5, 12, 70));
    EXPECT_NE(keys.Seen().at(0).find("File Status"), std::string::npos) << keys.All();
    EXPECT_NE(keys.Seen().at(0).find("Number of Records"), std::string::npos);
    EXPECT_NE(keys.Seen().at(0).find("Total of All Files"), std::string::npos);
  }
  EXPECT_EQ(chosen.fileId, -100);
  EXPECT_EQ(chosen.records, FileStatusRecords(-100));
  EXPECT_STREQ(chosen.description, "Total of All Files");
  {
    // Rows 0 to 5 are the totals, so six steps down reach the first real file.
    ScreenRecorder keys("Down*6 Enter");
    ASSERT_TRUE(FileStatusLookup(&chosen, 2, 5, 12, 70));
  }
  EXPECT_EQ(chosen.fileId, kAcctFile);
  EXPECT_EQ(chosen.records, 4);
  {
    ScreenRecorder keys("End Enter");
    ASSERT_TRUE(FileStatusLookup(&chosen, 2, 5, 12, 70));
  }
  EXPECT_EQ(chosen.fileId, kFileDictionary) << "the last entry before the end";
  ScreenRecorder keys("Esc");
  EXPECT_FALSE(FileStatusLookup(&chosen, 2, 5, 12, 70));
}

}  // namespace

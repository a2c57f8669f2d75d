// The warnings log: one record per pair of keys whatever the letter case,
// also when two programs record the pair at once; the stamp's layout; failures
// name the log's own file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/filehandle.h"
#include "core/warnlog.h"
#include "corefiles.h"
#include "nexdb/nexdb.h"
#include "processes.h"

namespace warnlog_test {

class WarnLog : public corefiles::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), dir_.c_str()), 0);
    std::strcpy(SharedStateGet()->stationId, "STATION-A     ");
  }
  std::string Path() const { return dir_ + "/" + kWarnMFileName; }
  int32_t Count() {
    FileHandle h;
    if (h.OpenPath(Path().c_str()) != 0) return -1;
    int32_t n = NxRecordCount(h.get());
    h.Close();
    return n;
  }
};

TEST_F(WarnLog, OnePairInAnyCaseLeavesOneRecord) {
  char text[kWarnMTextSize + 8];
  std::memset(text, 'x', sizeof text - 1);  // longer than the field: only 1024 bytes go in
  text[sizeof text - 1] = 0;
  ASSERT_EQ(InsertWarnMRecord("Payroll", "Tax table", text, nullptr, 0), 1);
  EXPECT_EQ(InsertWarnMRecord("PAYROLL", "tax TABLE", "second text", nullptr, 0), 1);
  EXPECT_EQ(Count(), 1);

  NxRecord* rec = GetWarnMDbio();
  ASSERT_NE(rec, nullptr);
  ASSERT_EQ(GetWarnMRecord("payroll", "TAX TABLE", rec, 0), 0);
  auto* r = static_cast<TagWarnM*>(NxRecordData(rec));
  EXPECT_STREQ(r->key1, "Payroll");  // the first one stays, unchanged
  EXPECT_EQ(std::string(r->text, kWarnMTextSize), std::string(kWarnMTextSize, 'x'));
  EXPECT_STREQ(r->station, "STATION-A     ");
  EXPECT_LE(std::strlen(r->computer), 15u);
  EXPECT_EQ(std::strlen(r->stamp), 21u);

  // A pair never recorded clears the key texts and is no error.
  EXPECT_EQ(GetWarnMRecord("Payroll", "Other", rec, 0), 0);
  EXPECT_EQ(r->key1[0], 0);
  EXPECT_EQ(r->key2[0], 0);
  // Another pair through the caller's object is a record of its own.
  EXPECT_EQ(InsertWarnMRecord("Payroll", "Other", "short", rec, 0), 1);
  NxRecordClose(rec);
  NxRecordFree(rec);
  EXPECT_EQ(Count(), 2);
}

TEST_F(WarnLog, TwoProcessesAtOnceLeaveOneRecord) {
  ASSERT_EQ(KyWarnMCreateFile(), 1);
  for (int round = 0; round < 5; ++round) {
    std::string k2 = "Pair " + std::to_string(round);
    ASSERT_TRUE(testproc::InProcesses(4, [&](int i) {
      std::string key = i % 2 ? k2 : std::string("PAIR ") + std::to_string(round);
      return InsertWarnMRecord("Racing", key.c_str(), "from a station", nullptr, 0) == 1 ? 0 : 1;
    }));
  }
  EXPECT_EQ(Count(), 5);
}

TEST_F(WarnLog, FailedInsertReportsTheLogAndKeepsNothing) {
  ASSERT_EQ(KyWarnMCreateFile(), 1);
  ASSERT_EQ(NxFaultSet(kWarnMFileName, nx::kFaultWrite, 1, nx::kDiskFull), 0);
  EXPECT_EQ(InsertWarnMRecord("A", "B", "text", nullptr, 0), 0);
  NxFaultClear();
  ASSERT_FALSE(corefiles::Reports().empty());
  EXPECT_NE(corefiles::Reports().back().path.find(kWarnMFileName), std::string::npos);
  EXPECT_EQ(Count(), 0);
}

TEST(WarnStamp, GivenTimeAndDate) {
  WarnTime t{2026, 12, 1, 14, 9, 5, 3, 7};
  char out[kWarnMStampSize];
  EXPECT_STREQ(GetDateTimeStamp(&t, 20261214, out), "20261214 09:05:03:007");
  // Now and today: the same layout.
  GetDateTimeStamp(nullptr, 0, out);
  ASSERT_EQ(std::strlen(out), 21u);
  EXPECT_EQ(out[8], ' ');
  EXPECT_EQ(out[11], ':');
  EXPECT_EQ(out[17], ':');
}

}  // namespace warnlog_test

// The consolidation export: the file byte for byte and read back by the
// ledger transfer import, ownership rounding, the period shift, Select, the
// refusals that leave no file, the unbalanced report, and the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "builders.h"
#include "commandtable.h"
#include "core/datafiletable.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "export/consolidate.h"
#include "export/consolidate_screen.h"
#include "layoutcheck.h"
#include "gnrlfile.h"
#include "import/gltransfer.h"
#include "import/importfixture.h"
#include "records/systempref_record.h"
#include "screens.h"
#include "zormenu.h"

namespace consolidatetest {

namespace fs = std::filesystem;
using importfixture::ImportTest;
using namespace wt;

class Consolidate : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    if (HasFatalFailure()) return;
    Create({kGLLineFile, kGLHeaderFile, kJournalFile, kCheckRegFile, kUserFile});
    PeriodsRec p = gnrlfile::TwelvePeriods(2024);
    PutPref(kPrefKeyPeriods, &p, sizeof p);
  }

  static TagAccount Account(const char* number, uint8_t type, double balance, const char* description,
                            const char* consolidation = "") {
    TagAccount a = build::Account(number, "", '1', type);
    a.balance = balance;
    std::memset(a.description, 0, sizeof a.description);
    std::snprintf(a.description, sizeof a.description, "%-25s", description);
    std::snprintf(a.consolidationNumber, sizeof a.consolidationNumber, "%-10s", consolidation);
    return a;
  }
  ConsolidateRequest Request() const {
    ConsolidateRequest r;
    r.journal = "GJ";
    r.reference = "REF 7";
    r.date = 20240115;
    r.path = Out();
    return r;
  }
  std::string Out() const { return Path("cons.txt"); }
};

constexpr char kGolden[] =
    "GJ,REF 7,20240115\r\n"
    "\"1100\",\"Cash, petty\",D,617.28\r\n"
    "\"4000\",\"Sales \"\"north\"\"\",C,617.28\r\n";

TEST_F(Consolidate, GoldenFileReadsBackThroughTheTransferImport) {
  build::Insert(kAcctFile, Account("1100", kAcctTypeAsset, 1234.565, "Cash, petty"));
  build::Insert(kAcctFile, Account("4000", kAcctTypeRevenue, 1234.56, "Sales \"north\""));
  build::Insert(kAcctFile, Account("4010", kAcctTypeRevenue, 0, "Nothing this year"));
  ConsolidateRequest r = Request();
  r.ownership = 50;
  {
    ScreenRecorder screens("Enter");
    ASSERT_EQ(ConsolidateExport(r), 1) << screens.All();
    EXPECT_TRUE(screens.SawMessage(kMsgConsDone)) << screens.All();
  }
  EXPECT_EQ(Read(Out()), kGolden);

  SystemOptions({{kSysOptCheckRegisterOnLine, 'N'}});
  ScreenRecorder screens("Enter Enter");
  EXPECT_TRUE(GLTransferImport(Out().c_str(), false));
  const auto lines = All<TagLedgerDetail>(kGLLineFile);
  ASSERT_EQ(lines.size(), 2u) << screens.All();
  EXPECT_EQ(std::string(lines[0].account, 4), "1100");
  EXPECT_EQ(std::string(lines[0].description, 11), "Cash, petty");
  EXPECT_EQ(lines[0].side, 'D');
  EXPECT_DOUBLE_EQ(lines[0].amount, 617.28);
  EXPECT_EQ(std::string(lines[1].account, 4), "4000");
  EXPECT_EQ(std::string(lines[1].description, 13), "Sales \"north\"");
  EXPECT_EQ(lines[1].side, 'C');
  EXPECT_DOUBLE_EQ(lines[1].amount, 617.28);
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 1u);
}

TEST_F(Consolidate, PeriodRangeFromThirteenSkipsTheUnusedSlotOfATwelvePeriodYear) {
  TagAccount a = Account("1100", kAcctTypeAsset, 999, "Cash");
  a.periodAmounts[12] = 1000;  // slot 13: unused with 12 periods
  a.periodAmounts[13] = 10;
  a.periodAmounts[14] = 20;
  build::Insert(kAcctFile, a);
  ConsolidateRequest r = Request();
  r.wholeBalance = false;
  r.first = 13;
  r.last = 14;
  ConsolidateText built;
  ASSERT_EQ(ConsolidateBuild(r, &built), 0);
  EXPECT_NE(built.text.find("\"1100\",\"Cash\",D,30.00\r\n"), std::string::npos) << built.text;
  r.first = 1, r.last = 12;  // below 13 no shift: nothing in this year
  EXPECT_EQ(ConsolidateBuild(r, &built), kMsgConsNoAccounts);
}

TEST_F(Consolidate, SelectTakesOnlyAccountsWithAConsolidationNumber) {
  build::Insert(kAcctFile, Account("1100", kAcctTypeAsset, 50, "Cash", "9100"));
  build::Insert(kAcctFile, Account("1150", kAcctTypeAsset, 70, "Petty cash"));
  build::Insert(kAcctFile, Account("3000", kAcctTypeCapital, 50.5, "Capital", "9300"));
  build::Insert(kAcctFile, Account("5000", kAcctTypeExpense, 0.5, "Fees", "9500"));
  ConsolidateRequest r = Request();
  r.selectOnly = true;
  ConsolidateText built;
  ASSERT_EQ(ConsolidateBuild(r, &built), 0);
  EXPECT_EQ(built.accounts, 3);
  EXPECT_EQ(built.text.substr(built.text.find("\r\n") + 2),
            "\"9100\",\"Cash\",D,50.00\r\n\"9300\",\"Capital\",C,50.50\r\n\"9500\",\"Fees\",D,0.50\r\n");
  r.selectOnly = false;
  ASSERT_EQ(ConsolidateBuild(r, &built), 0);
  EXPECT_NE(built.text.find("\"1150\",\"Petty cash\",D,70.00"), std::string::npos);
  EXPECT_NE(built.text.find("\"1100\",\"Cash\""), std::string::npos) << "All writes the account's own number";
}

TEST_F(Consolidate, RefusalsLeaveNoFile) {
  {
    ScreenRecorder screens("Enter");
    EXPECT_EQ(ConsolidateExport(Request()), 128);
    EXPECT_TRUE(screens.SawMessage(kMsgConsNoAccounts)) << screens.All();
    EXPECT_FALSE(fs::exists(Out()));
  }
  build::Insert(kAcctFile, Account("1100", kAcctTypeAsset, 5, "Cash"));
  build::Insert(kAcctFile, Account("2200", kAcctTypeLiability, 5, "Payables"));
  std::ofstream(Out()) << "kept";
  ScreenRecorder screens("Enter");
  EXPECT_EQ(ConsolidateExport(Request()), 128);
  EXPECT_TRUE(screens.SawMessage(kMsgConsFileExists)) << screens.All();
  EXPECT_EQ(Read(Out()), "kept");
}

TEST_F(Consolidate, UnbalancedLinesArePrintedAndNoFileIsLeft) {
  build::Insert(kAcctFile, Account("1100", kAcctTypeAsset, 100, "Cash"));
  build::Insert(kAcctFile, Account("2200", kAcctTypeLiability, 40, "Payables"));
  std::remove(TextReportPath().c_str());
  int handle = -1;
  ASSERT_EQ(PkFileCreate(TextReportPath().c_str(), &handle), 0);
  g_nextHandle = handle;
  g_nextFormat = kRepFormatText;
  ScreenRecorder screens("Enter");
  EXPECT_EQ(ConsolidateExport(Request()), 1);
  if (g_nextHandle >= 0) PkFileClose(g_nextHandle), g_nextHandle = -1;
  EXPECT_TRUE(screens.SawMessage(kMsgConsUnbalanced)) << screens.All();
  EXPECT_FALSE(fs::exists(Out()));
  const std::string report = Read(TextReportPath());
  EXPECT_NE(report.find("\"1100\",\"Cash\",D,100.00"), std::string::npos) << report;
  EXPECT_NE(report.find("Total Dr:  100.00       Total Cr:  40.00,"), std::string::npos) << report;
}

TEST_F(Consolidate, PathsAndPeriodRanges) {
  fs::create_directory(Path("MY_DATA"));
  struct Case {
    std::string typed;
    int refusal;
    std::string path;
  } cases[] = {
      {"  " + Path("MY DATA/c.txt") + " ", 0, Path("MY_DATA/c.txt")},
      {"c.txt", kMsgConsNotAbsolute, ""},
      {"MY DATA\\c.txt", kMsgConsNotAbsolute, ""},
      {"   ", kMsgConsNoPath, ""},
      {Path("missing/c.txt"), kMsgConsBadFolder, ""},
      {Path("MY_DATA/"), kMsgConsBadFolder, ""},
  };
  for (const Case& c : cases) {
    std::string path;
    EXPECT_EQ(ConsolidatePathClean(c.typed.c_str(), &path), c.refusal) << c.typed;
    EXPECT_EQ(path, c.path) << c.typed;
  }
  EXPECT_EQ(ConsolidateRangeCheck(1, 26), 0);
  EXPECT_EQ(ConsolidateRangeCheck(5, 4), kMsgConsRangeReversed);
  EXPECT_EQ(ConsolidateRangeCheck(0, 4), kMsgConsPeriodOutside);
  EXPECT_EQ(ConsolidateRangeCheck(3, 27), kMsgConsPeriodOutside);
  EXPECT_EQ(ConsolidateQuoted("a\"b"), "\"a\"\"b\"");
}

}  // namespace consolidatetest

namespace consolidatetest {

TEST_F(Consolidate, ScreenWritesTheFileAndRefusesASystemJournal) {
  SignedOnAs(kAccessSupervisor, nullptr);
  build::Insert(kAcctFile, Account("1100", kAcctTypeAsset, 5, "Cash"));
  build::Insert(kAcctFile, Account("2200", kAcctTypeLiability, 5, "Payables"));
  {
    ScreenRecorder screens("\"AR\" Enter Esc Enter");
    EXPECT_EQ(FileConsolidate(""), 0);
    EXPECT_TRUE(screens.SawMessage(kMsgConsSystemJournal)) << screens.All();
  }
  ScreenRecorder screens("\"CONS\" Enter Enter \"R1\" Enter \"" + Path("out file.txt") + "\" F10 Enter");
  EXPECT_EQ(FileConsolidate(""), 0);
  EXPECT_TRUE(screens.SawMessage(kMsgConsDone)) << screens.All();
  const std::string file = Read(Path("out_file.txt"));
  EXPECT_EQ(file.substr(0, 8), "CONS,R1,") << file;
  EXPECT_NE(file.find("\"2200\",\"Payables\",C,5.00\r\n"), std::string::npos) << file;
}

TEST(ConsolidateScreenLayout, FieldsStayInsideTheWindow) {
  const PkScreenResources res = SourceScreens();
  const auto offences =
      ScreenOffences(res, "RSFileConsolidate", 6, 8, 19, 71, kPkFrameDouble, FieldTableOf(FileConsolidateFieldTable()));
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

}  // namespace consolidatetest

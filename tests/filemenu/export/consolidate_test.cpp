// The consolidation export: the file byte for byte and read back by the
// ledger transfer import, ownership rounding, the period shift, Select, the
// refusals that leave no file, the unbalanced report, and the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "bookscheck.h"
#include "builders.h"
#include "commandtable.h"
#include "core/datafiletable.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "export/consolidate.h"
#include "export/consolidate_screen.h"
#include "layoutcheck.h"
#include "glsave.h"
#include "gnrlfile.h"
#include "import/gltransfer.h"
#include "import/importfixture.h"
#include "import/typedchart.h"
#include "records/systempref_record.h"
#include "screens.h"
#include "settingstyped.h"
#include "zormenu.h"

namespace consolidatetest {

namespace fs = std::filesystem;
using importfixture::ImportTest;
using namespace wt;

// Each test gets a company of its own from the import fixture, with the general ledger on line.
// Request() and Out() share one path, so a test can look for the file, or its absence, where the
// export was told to put it.
class Consolidate : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so without this check the
    // files below would be created in a half-made company.
    if (HasFatalFailure()) return;
    Create({kCheckRegFile, kUserFile});
    settingstyped::Options({{kSysOptGLOnLine, 'Y'}});
  }

  // Accounts typed on the account screen (beside the import company's own,
  // which hold nothing), then their balances posted by one journal entry.
  static void Posted(const std::vector<typedchart::Row>& accounts, const std::vector<build::GLLine>& lines,
                     int32_t date = 20240115) {
    // The accounts go in first because the entry's lines name them.
    typedchart::Typed(accounts);
    const build::GLEntryRecords e = glsave::Save({.date = date, .lines = lines, .posted = kGLPosted});
    // A failed ASSERT returns from this helper alone and the calling test goes on, which is also
    // why the helper has to return void.
    ASSERT_EQ(e.header.postedFlag, kGLPosted);
  }
  // Ownership, selectOnly, wholeBalance and the period range keep the struct's own defaults here.
  // A test changes just the ones it is about.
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

// The first line is journal, reference and date without quotes. Each account line then holds
// number, description, side and amount, with a quote inside a description doubled. Account 4210
// has no balance and so no line.
constexpr char kGolden[] =
    "GJ,REF 7,20240115\r\n"
    "\"1100\",\"Cash, petty\",D,617.28\r\n"
    "\"4200\",\"Sales \"\"north\"\"\",C,617.28\r\n";

TEST_F(Consolidate, GoldenFileReadsBackThroughTheTransferImport) {
  // The C++ literal leaves a backslash before each inner quote for the typed keys; the account
  // itself ends up holding Sales "north", as the read back below shows.
  Posted({{"1100", "A", "Cash, petty"}, {"4200", "R", "Sales \\\"north\\\""}, {"4210", "R", "Nothing this year"}},
         {{"1100", kGLSideDebit, 1234.56}, {"4200", kGLSideCredit, 1234.56}});
  ConsolidateRequest r = Request();
  // Half of 1234.56 is 617.28 on both sides, so the scaled lines still balance to the cent.
  r.ownership = 50;
  {
    // The recorder lives in its own block so that its one Enter, for the closing message, is used
    // up before the import gets its own script.
    ScreenRecorder screens("Enter");
    ASSERT_EQ(ConsolidateExport(r), 1) << screens.All();
    EXPECT_TRUE(screens.SawMessage(kMsgConsDone)) << screens.All();
  }
  EXPECT_EQ(Read(Out()), kGolden);

  settingstyped::Options({{kSysOptCheckRegisterOnLine, 'N'}});
  ScreenRecorder screens("Enter Enter");
  EXPECT_TRUE(GLTransferImport(Out().c_str(), false));
  // Behind the lines of the entry that posted the balances.
  auto lines = All<TagLedgerDetail>(kGLLineFile);
  // Two lines come from the posted entry and two from the import. This has to stop the test on any
  // other count, since the erase and the indexes below rely on four.
  ASSERT_EQ(lines.size(), 4u) << screens.All();
  lines.erase(lines.begin(), lines.begin() + 2);
  // The record's texts are fixed-width fields, so a given number of bytes is compared and what
  // follows them in the field is not looked at.
  EXPECT_EQ(std::string(lines[0].account, 4), "1100");
  EXPECT_EQ(std::string(lines[0].description, 11), "Cash, petty");
  EXPECT_EQ(lines[0].side, 'D');
  EXPECT_DOUBLE_EQ(lines[0].amount, 617.28);
  EXPECT_EQ(std::string(lines[1].account, 4), "4200");
  EXPECT_EQ(std::string(lines[1].description, 13), "Sales \"north\"");
  EXPECT_EQ(lines[1].side, 'C');
  EXPECT_DOUBLE_EQ(lines[1].amount, 617.28);
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 2u) << "the posted entry and the one read back";
  EXPECT_BOOKS_AGREE(dir_);
}

// 10 posted in January and 20 in February of next year: slots 14 and 15
// behind slot 13, which a twelve-period year leaves unused.
TEST_F(Consolidate, PeriodRangeFromThirteenSkipsTheUnusedSlotOfATwelvePeriodYear) {
  Posted({{"1100", "A", "Cash"}, {"4200", "R", "Sales"}},
         {{"1100", kGLSideDebit, 10}, {"4200", kGLSideCredit, 10}}, 20250115);
  // February is saved directly because Posted would type the two accounts a second time.
  const build::GLEntryRecords february = glsave::Save(
      {.date = 20250215, .lines = {{"1100", kGLSideDebit, 20}, {"4200", kGLSideCredit, 20}}, .posted = kGLPosted});
  ASSERT_EQ(february.header.postedFlag, kGLPosted);
  ConsolidateRequest r = Request();
  r.wholeBalance = false;
  // Periods 13 and 14 stand for January and February of next year and are read one slot further
  // on, 13 + 1 = 14 and 14 + 1 = 15, giving 10 + 20 = 30. Without the shift only January's 10
  // would be found.
  r.first = 13;
  r.last = 14;
  ConsolidateText built;
  ASSERT_EQ(ConsolidateBuild(r, &built), 0);
  EXPECT_NE(built.text.find("\"1100\",\"Cash\",D,30.00\r\n"), std::string::npos) << built.text;
  r.first = 1, r.last = 12;  // below 13 no shift: nothing in this year
  EXPECT_EQ(ConsolidateBuild(r, &built), kMsgConsNoAccounts);
}

TEST_F(Consolidate, SelectTakesOnlyAccountsWithAConsolidationNumber) {
  // The last value of a row is the consolidation number. The entry balances at 120.50, and the two
  // accounts without a number carry 70 on opposite sides, so the three selected still balance at
  // 50.50.
  Posted({{"1100", "A", "Cash", "D", "9100"},
          {"1150", "A", "Petty cash"},
          {"2200", "L", "Payables"},
          {"3000", "C", "Capital", "D", "9300"},
          {"5100", "E", "Fees", "D", "9500"}},
         {{"1100", kGLSideDebit, 50},
          {"1150", kGLSideDebit, 70},
          {"5100", kGLSideDebit, 0.5},
          {"3000", kGLSideCredit, 50.5},
          {"2200", kGLSideCredit, 70}});
  ConsolidateRequest r = Request();
  r.selectOnly = true;
  ConsolidateText built;
  ASSERT_EQ(ConsolidateBuild(r, &built), 0);
  EXPECT_EQ(built.accounts, 3);
  // The heading is cut off behind its first CR LF, so the account lines are compared whole. They
  // come in account order, not in the order of the entry, where 5100 stood before 3000.
  EXPECT_EQ(built.text.substr(built.text.find("\r\n") + 2),
            "\"9100\",\"Cash\",D,50.00\r\n\"9300\",\"Capital\",C,50.50\r\n\"9500\",\"Fees\",D,0.50\r\n");
  r.selectOnly = false;
  ASSERT_EQ(ConsolidateBuild(r, &built), 0);
  EXPECT_NE(built.text.find("\"1150\",\"Petty cash\",D,70.00"), std::string::npos);
  EXPECT_NE(built.text.find("\"1100\",\"Cash\""), std::string::npos) << "All writes the account's own number";
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Consolidate, RefusalsLeaveNoFile) {
  {
    // Nothing is posted yet, so there is no balance to write. A refusal returns 128, unlike the 1
    // of a finished export.
    ScreenRecorder screens("Enter");
    EXPECT_EQ(ConsolidateExport(Request()), 128);
    EXPECT_TRUE(screens.SawMessage(kMsgConsNoAccounts)) << screens.All();
    EXPECT_FALSE(fs::exists(Out()));
  }
  Posted({{"1100", "A", "Cash"}, {"2200", "L", "Payables"}},
         {{"1100", kGLSideDebit, 5}, {"2200", kGLSideCredit, 5}});
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // export looks for the file.
  std::ofstream(Out()) << "kept";
  ScreenRecorder screens("Enter");
  EXPECT_EQ(ConsolidateExport(Request()), 128);
  EXPECT_TRUE(screens.SawMessage(kMsgConsFileExists)) << screens.All();
  EXPECT_EQ(Read(Out()), "kept");
}

// Select takes two of the three accounts of a balanced entry.
TEST_F(Consolidate, UnbalancedLinesArePrintedAndNoFileIsLeft) {
  Posted({{"1100", "A", "Cash", "D", "1100"}, {"2200", "L", "Payables", "D", "2200"}, {"4200", "R", "Sales"}},
         {{"1100", kGLSideDebit, 100}, {"2200", kGLSideCredit, 40}, {"4200", kGLSideCredit, 60}});
  // A report left from before is removed so that the text read at the end can only come from this
  // run.
  std::remove(TextReportPath().c_str());
  int handle = -1;
  ASSERT_EQ(PkFileCreate(TextReportPath().c_str(), &handle), 0);
  // The report goes to whatever handle and format these globals hold, so both are set before the
  // export starts.
  g_nextHandle = handle;
  g_nextFormat = kRepFormatText;
  ConsolidateRequest r = Request();
  r.selectOnly = true;
  ScreenRecorder screens("Enter");
  // The result is 1 here as it is for a written file, so the message and the missing file are what
  // tell the two outcomes apart.
  EXPECT_EQ(ConsolidateExport(r), 1);
  // A handle still in the global is closed before the report is read back, and -1 keeps a later
  // report from using it.
  if (g_nextHandle >= 0) PkFileClose(g_nextHandle), g_nextHandle = -1;
  EXPECT_TRUE(screens.SawMessage(kMsgConsUnbalanced)) << screens.All();
  EXPECT_FALSE(fs::exists(Out()));
  const std::string report = Read(TextReportPath());
  EXPECT_NE(report.find("\"1100\",\"Cash\",D,100.00"), std::string::npos) << report;
  // The 100.00 of account 1100 stands against the 40.00 of 2200 alone, because the other 60.00
  // belongs to 4200, which has no consolidation number.
  EXPECT_NE(report.find("Total Dr:  100.00       Total Cr:  40.00,"), std::string::npos) << report;
}

TEST_F(Consolidate, PathsAndPeriodRanges) {
  // The folder exists under its underscore name only. The first case types it with a space and
  // passes, which shows that blanks inside are replaced before the folder is looked up, while
  // blanks at the ends are dropped.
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
    // A refused path leaves the output string empty, so the caller has nothing to use by mistake.
    EXPECT_EQ(path, c.path) << c.typed;
  }
  // Both ends of the range count: 1 and 26 are taken, 0 and 27 are refused, and first may not be
  // greater than last.
  EXPECT_EQ(ConsolidateRangeCheck(1, 26), 0);
  EXPECT_EQ(ConsolidateRangeCheck(5, 4), kMsgConsRangeReversed);
  EXPECT_EQ(ConsolidateRangeCheck(0, 4), kMsgConsPeriodOutside);
  EXPECT_EQ(ConsolidateRangeCheck(3, 27), kMsgConsPeriodOutside);
  EXPECT_EQ(ConsolidateQuoted("a\"b"), "\"a\"\"b\"");
}

}  // namespace consolidatetest

namespace consolidatetest {

TEST_F(Consolidate, ScreenWritesTheFileAndRefusesASystemJournal) {
  Posted({{"1100", "A", "Cash"}, {"2200", "L", "Payables"}},
         {{"1100", kGLSideDebit, 5}, {"2200", kGLSideCredit, 5}});
  {
    ScreenRecorder screens("\"AR\" Enter Esc Enter");
    // The screen returns 0 after a refusal and after a written file alike, so the recorded
    // messages carry the result.
    EXPECT_EQ(FileConsolidate(""), 0);
    EXPECT_TRUE(screens.SawMessage(kMsgConsSystemJournal)) << screens.All();
  }
  ScreenRecorder screens("\"CONS\" Enter Enter \"R1\" Enter \"" + Path("out file.txt") + "\" F10 Enter");
  EXPECT_EQ(FileConsolidate(""), 0);
  EXPECT_TRUE(screens.SawMessage(kMsgConsDone)) << screens.All();
  // The name was typed with a space and the file is found with an underscore, so the screen cleans
  // the path as well.
  const std::string file = Read(Path("out_file.txt"));
  // Only the eight characters up to the second comma are compared; the date behind them is the
  // screen's own and is not fixed by this test.
  EXPECT_EQ(file.substr(0, 8), "CONS,R1,") << file;
  EXPECT_NE(file.find("\"2200\",\"Payables\",C,5.00\r\n"), std::string::npos) << file;
}

TEST(ConsolidateScreenLayout, FieldsStayInsideTheWindow) {
  const PkScreenResources res = SourceScreens();
  // The four numbers are the window's top, left, bottom and right. They are written out here, so a
  // window that is moved needs them changed too.
  const auto offences =
      ScreenOffences(res, "RSFileConsolidate", 6, 8, 19, 71, kPkFrameDouble, FieldTableOf(FileConsolidateFieldTable()));
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

}  // namespace consolidatetest

// File > Export Chart of Accounts: GLCOAT.DAT byte for byte, the empty chart,
// and a failed write that keeps the file before.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "commandtable.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/sessiondates.h"
#include "gnrlfile.h"
#include "import/typedchart.h"
#include "export/export_coa.h"
#include "filemenu.h"
#include "filenew.h"
#include "usersfolder.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"

namespace exportcoatest {

// A company made by File > New in January 2024, a supervisor signed on.
class ChartExport : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    // The date is fixed before the company is made, so its year and the date in the export's
    // heading do not depend on the day the test runs.
    PkProgramDateSet(20240115);
    filenew::Made(dir_, "Chart Company");
    if (HasFatalFailure()) return;
    users::Opened();
    SignedOnAs(kAccessSupervisor, nullptr);
    // The first test starts the export through its menu command, which has to be registered before
    // it can be run.
    ASSERT_TRUE(FileMenuRegister());
    SessionDatesSet(PkDayNumber(20240115), PkDayNumber(20240115));
  }
  // Both dates are global to the program and would otherwise carry over into the next test.
  void TearDown() override {
    SessionDatesSet(0, 0);
    PkProgramDateSet(0);
    CompanyFolder::TearDown();
  }

  std::string Path() const { return std::string(DataPath()) + "/" + kChartExportName; }
  // Binary mode keeps CR LF as two bytes, which the sizes below count on. A missing file reads as
  // an empty string.
  std::string Read() const {
    std::ifstream in(Path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string Today() {
    char date[16] = {};
    PkDateText(PkToday(), date, false);
    return date;
  }
  // A line is 62 characters plus CR LF, 64 bytes in all. The text may not be longer than 62, or
  // the unsigned subtraction wraps round to a huge count.
  static std::string Line(const std::string& text) { return text + std::string(62 - text.size(), ' ') + "\r\n"; }
};

TEST_F(ChartExport, DetailAccountsInKeyOrderBehindTheHeader) {
  // The description typed longer than its field keeps what the field takes.
  typedchart::Typed({{"5000", "E", "Office supplies and small equipment"}, {"1100", "A"}, {"1000", "A", "", "G"}});
  users::Screens screens;
  EXPECT_EQ(MenuCommandRun(kCmdExportChartOfAccounts, ""), 0);
  EXPECT_TRUE(screens.Saw("The chart of accounts was exported to GLCOAT.DAT.")) << screens.All();
  // The parts add up to 12 + 8 + 6 + 20 + 2 + 14 = 62. The count is 2 because account 1000, typed
  // with G, is not a detail account and is left out.
  const std::string header = "GLCOAT.DAT  " + Today() + "     2" + "Vantrel Acctg. 6.0  " + "10" + std::string(14, ' ');
  ASSERT_EQ(header.size(), 62u);
  // The description starts at column 15, after 4 digits and 11 blanks. Account 1100 was typed
  // without one and shows its number there.
  const std::string expected = header + "\r\n" + Line(std::string("1100") + std::string(11, ' ') + "1100") +
                               Line(std::string("5000") + std::string(11, ' ') + "Office supplies and small");
  EXPECT_EQ(Read(), expected);
}

TEST_F(ChartExport, DescriptionIsCutAtItsColumn) {
  const std::string line = ChartHeaderLine("01/02/26", 0);
  EXPECT_EQ(line.size(), 62u);
  typedchart::Typed({{"7000", "E", std::string(sizeof TagAccount::description - 1, 'X')}});
  users::Screens screens;
  ASSERT_EQ(ExportChartOfAccounts(), 1);
  const std::string file = Read();
  ASSERT_EQ(file.size(), 128u);
  // The second line starts at byte 64 and its description 15 further on. The column is 35 wide, 25
  // of it filled and 10 blank.
  EXPECT_EQ(file.substr(64 + 15, 35), std::string(25, 'X') + std::string(10, ' '));
  // From column 50 there are 12 blanks up to 62 and then CR LF, which ends the file at byte 128.
  EXPECT_EQ(file.substr(64 + 50, 14), std::string(12, ' ') + "\r\n");
}

TEST_F(ChartExport, ChartWithoutDetailAccountsGivesTheHeaderAlone) {
  typedchart::Typed({{"1000", "A", "", "G"}});
  users::Screens screens;
  ASSERT_EQ(ExportChartOfAccounts(), 1);
  const std::string file = Read();
  ASSERT_EQ(file.size(), 64u);
  // The count follows the 12 characters of the name and the 8 of the date, right-aligned in six
  // places.
  EXPECT_EQ(file.substr(20, 6), "     0");
}

TEST_F(ChartExport, AFailedWriteKeepsTheFileBefore) {
  typedchart::Typed({{"1100", "A"}});
  std::ofstream(Path(), std::ios::binary) << "previous";
  // A folder in the work name's place: the new file cannot be made.
  std::filesystem::create_directory(Path() + ".NEW");
  // Something inside the folder keeps it from being removed by a plain delete of that name.
  std::filesystem::create_directory(Path() + ".NEW/x");
  users::Screens screens;
  EXPECT_LT(ExportChartOfAccounts(), 0);
  EXPECT_TRUE(screens.SawMessage(kMsgChartCannotCreate)) << screens.All();
  EXPECT_EQ(Read(), "previous");
}

TEST_F(ChartExport, AFailedReadWritesNoShortChart) {
  typedchart::Typed({{"1100", "A"}, {"1200", "A"}});
  // The second read of the account file fails, so one account has been read by then. The
  // database's own code comes back as the result.
  ASSERT_EQ(NxFaultSet("ZORACCT.DB", nx::kFaultRead, 2, nx::kDiskFull), 0);
  users::Screens screens;
  EXPECT_EQ(ExportChartOfAccounts(), nx::kDiskFull);
  // The fault is cleared at once so that it cannot reach the tear-down or another test.
  NxFaultClear();
  EXPECT_FALSE(std::filesystem::exists(Path()));
}

}  // namespace exportcoatest

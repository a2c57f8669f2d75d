// The terminal program, run headless with key scripts and in tmux.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/filehandle.h"
#include "corefiles.h"
#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "panelkit/resources.h"
#include "panelkit/util.h"
#include "records/periodspref_record.h"
#include "run.h"
#include "zormenu.h"

namespace fs = std::filesystem;

namespace {

// Every testrun::Run starts the program afresh, so only what a run left on disk reaches the next
// one. Tests that need a particular folder build it under dir_ and pass it themselves.
class VantrelTest : public hostprog::CompanyTest {
 protected:
  VantrelTest() : CompanyTest("host") {}
  // Runs the script on the fixture's own company_. Callers look for text in out and print err when
  // a run fails.
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }
};

TEST_F(VantrelTest, OptionsAndTheirMistakes) {
  std::string folder = dir_ + "/folder";
  fs::create_directory(folder);
  std::string bomScript = dir_ + "/bom.keys";
  // The three bytes are the UTF-8 byte order mark, which a script may carry in front of its first
  // key. The unnamed stream closes at the end of the statement, so the script is on disk before
  // the program reads it.
  std::ofstream(bomScript) << "\xEF\xBB\xBF" << "Enter Alt+E";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* said;  // on standard output for 0, else on standard error
  };
  // In the last case the mark and the keys are two literals: a hex escape takes in every hex digit
  // that follows, so the E of Enter would otherwise become part of \xBF.
  const Case cases[] = {
      {{"--help"}, 0, "usage: vantrel"},
      {{"--help"}, 0, "at least 80 columns and 25 rows"},
      {{"--help"}, 0, "Ctrl+C leaves at once"},
      {{"--help"}, 0, "2  wrong use"},
      {{"--colour"}, 2, "unknown option --colour"},
      {{"--keys"}, 2, "--keys needs a key script"},
      {{"--keys-file"}, 2, "--keys-file needs the name of a key-script file"},
      {{"--station"}, 2, "--station needs a station id"},
      {{"--keys-file", folder}, 2, "is a folder"},
      {{"--keys-file", dir_ + "/none.keys"}, 2, "cannot read the key script"},
      {{"--keys", "Enter", dir_ + "/a", dir_ + "/b"}, 2, "one company folder only"},
      {{"--keys", "NoSuchKey", dir_ + "/never-made"}, 2, "unknown key 'NoSuchKey'"},
      // After --, what looks like an option is a folder.
      {{"--keys", "Enter", "--", "-a", "-b"}, 2, "one company folder only"},
      {{"--keys-file", bomScript, company_}, 0, "Chart of Accounts..."},
      {{"--keys", "\xEF\xBB\xBF" "Enter Alt+E", company_}, 0, "Chart of Accounts..."},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {Vantrel()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    testrun::Result r = testrun::Run(argv);
    std::string trace = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : std::string());
    EXPECT_EQ(r.exitCode, c.exitCode) << trace << "\n" << r.err;
    // Help and screens are looked for on standard output, complaints on standard error, so a
    // message on the wrong stream fails the case.
    EXPECT_NE((c.exitCode == 0 ? r.out : r.err).find(c.said), std::string::npos) << trace << "\n" << r.out << r.err;
  }
  // The script must be turned down before the folder is touched; the case with NoSuchKey names a
  // folder that does not exist yet.
  EXPECT_FALSE(fs::exists(dir_ + "/never-made")) << "a bad script makes no folder";
}

TEST_F(VantrelTest, FolderNamesShowAsTheyAreSpelt) {
  struct Case {
    const char* name;   // UTF-8, as the file system has it
    const char* shown;  // the screen, read back as UTF-8
  };
  // One question mark stands for one character, not for one byte: the euro sign is three bytes in
  // UTF-8 but shows as a single mark, and the two characters after it show as two.
  const Case cases[] = {
      {"Café Müller", "Café Müller"},
      {"Société ½", "Société ½"},
      {"Euro € 日本", "Euro ? ??"},  // characters the screen lacks
  };
  for (const Case& c : cases) {
    std::string folder = dir_ + "/" + c.name;
    hostprog::CompanyMake(prog_, folder);
    testrun::Result opened = testrun::Run({Vantrel(), "--keys", "", folder});
    EXPECT_NE(opened.out.find("Company: " + dir_ + "/" + c.shown), std::string::npos) << c.name << "\n" << opened.out;
  }
}

// A folder without a complete company is never filled: the program asks to
// leave or to choose another company from the list.
TEST_F(VantrelTest, AFolderWithoutACompanyAsksToLeaveOrChoose) {
  const std::string empty = dir_ + "/empty";
  fs::create_directory(empty);
  testrun::Result asked = testrun::Run({Vantrel(), "--keys", "", empty});
  EXPECT_NE(asked.out.find("does not hold complete company data"), std::string::npos) << asked.out;
  // The scripts on this folder grow step by step. Enter alone takes the choice to leave, and Right
  // moves to the other one. All runs share the folder, which works only because none of them fills
  // it.
  testrun::Result leave = testrun::Run({Vantrel(), "--keys", "Enter", empty});
  EXPECT_EQ(leave.exitCode, 27) << leave.out << leave.err;
  // The folder is named (and the record manager's report on its general
  // file shown), then the company list.
  testrun::Result named = testrun::Run({Vantrel(), "--keys", "Right Enter Enter", empty});
  EXPECT_NE(named.out.find("on the preferences, ZORGNRL, of company"), std::string::npos) << named.out;
  EXPECT_NE(named.out.find(empty + "."), std::string::npos) << named.out;
  EXPECT_EQ(named.out.find(prog_ + "/ZORFILES"), std::string::npos) << "a folder the user never gave\n" << named.out;
  // One Enter more than the run before closes the report and brings up the list. The script ends
  // there with nothing picked, hence status 27 again.
  testrun::Result choose = testrun::Run({Vantrel(), "--keys", "Right Enter Enter Enter", empty});
  EXPECT_NE(choose.out.find(" Open Company "), std::string::npos) << choose.out;
  EXPECT_EQ(choose.exitCode, 27) << "the list left without a company";
  EXPECT_EQ(NxExists((empty + "/ZORGNRL.DB").c_str()), nx::kFileNotFound) << "nothing is made in it";
}

// A company whose database is cut short or has a page of garbage in its
// catalog is named as damaged, with the way to check it, never as a folder
// without a company; nxdump --verify names the database file. (Damage in a
// data file's own pages opens the company naming that file: the file
// utilities' tests.)
TEST_F(VantrelTest, ADamagedCompanyIsReportedAsDamaged) {
  const std::string db = company_ + "/" + nx::kFolderDatabase;
  std::ifstream in(db, std::ios::binary);
  // The parentheses around the first iterator are needed: without them the line would declare a
  // function instead of a string.
  const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Both stay 0 when a query gives no row, and the check on page below then stops the test before
  // an offset is worked out from it.
  int64_t page = 0, pageSize = 0;
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  for (auto [sql, out] : {std::pair<const char*, int64_t*>{"SELECT pageno FROM dbstat WHERE name = 'nx_files' LIMIT 1",
                                                            &page},
                          {"PRAGMA page_size", &pageSize}}) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(raw, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      *out = sqlite3_column_int64(st, 0);
    // Runs after a failed prepare too; st is then null, which sqlite3_finalize accepts.
    sqlite3_finalize(st);
  }
  sqlite3_close(raw);
  // Page 1 holds SQLite's file header. The garbage has to land behind it, in a page of the catalog
  // table nx_files.
  ASSERT_GT(page, 1);
  std::string garbage = image;
  // SQLite counts pages from 1, so page 5 of 4096 bytes starts at offset 16384. As many bytes go
  // in as come out, which leaves the file's length and its other pages as they were.
  garbage.replace(size_t((page - 1) * pageSize), size_t(pageSize), size_t(pageSize), char(0x5A));
  struct Case {
    const char* name;
    std::string image;
  };
  const Case cases[] = {{"cut", image.substr(0, image.size() / 2)}, {"garbage", garbage}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir_ + "/" + c.name;
    hostprog::CompanyMake(prog_, folder);
    // Only the database is replaced, in a folder that has just been given a whole company, so the
    // damage is all that is wrong with it.
    std::ofstream(folder + "/" + nx::kFolderDatabase, std::ios::binary | std::ios::trunc) << c.image;
    testrun::Result shown = testrun::Run({Vantrel(), "--keys", "", folder});
    EXPECT_NE(shown.out.find("The company data in this folder is damaged:"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("Check it with: nxdump --verify " + folder), std::string::npos) << shown.out;
    // These words belong to the message for a folder without a company, which must not appear
    // here.
    EXPECT_EQ(shown.out.find("complete company data"), std::string::npos) << shown.out;
    testrun::Result leave = testrun::Run({Vantrel(), "--keys", "Enter", folder});
    EXPECT_EQ(leave.exitCode, 27) << leave.out << leave.err;
    // Two Enters fewer than for the empty folder: the list follows the question directly.
    testrun::Result list = testrun::Run({Vantrel(), "--keys", "Right Enter", folder});
    EXPECT_NE(list.out.find(" Open Company "), std::string::npos) << "choose another company\n" << list.out;

    testrun::Result verify = testrun::Run({prog_ + "/nxdump", "--verify", folder});
    EXPECT_EQ(verify.exitCode, 1) << verify.out << verify.err;
    EXPECT_NE(verify.out.find(folder + "/nexdb.sqlite: the folder's database file is damaged"), std::string::npos)
        << verify.out;
  }
}

// A folder name longer than the system allows, and a path longer than the
// record manager takes, are refused with status 11 and the folder named.
TEST_F(VantrelTest, ACompanyFolderPathTooLongIsRefusedWithStatus11) {
  // The two names break different limits: 300 characters are too many for a single name on common
  // file systems, while longPath is built from names of 200, each short enough, and fails by its
  // total. Each pass adds 201 characters until the path is longer than 1100.
  std::string longName = dir_ + "/" + std::string(300, 'n');
  std::string longPath = dir_;
  while (longPath.size() <= 1100) longPath += "/" + std::string(200, 'p');
  for (const std::string& folder : {longName, longPath}) {
    testrun::Result r = testrun::Run({Vantrel(), "--keys", "", folder});
    // The process itself ends with 1; status 11 is the record manager's and appears only in the
    // text.
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.err.find("The company folder's path is too long:\nvantrel: " + folder + "\n"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("record manager status 11: The file name is not valid, or its path is too long."),
              std::string::npos)
        << r.err;
  }
  // Looking for the first of the long names is enough, since no deeper folder can exist without
  // it.
  EXPECT_FALSE(fs::exists(dir_ + "/" + std::string(200, 'p'))) << "no part of the path is made";
}

TEST_F(VantrelTest, MenusOpenMoveAndSayWhatIsNotBuilt) {
  // Shows that the company opens at all, so that a failure further down points to a menu and not
  // to the start.
  ASSERT_EQ(Keys("").exitCode, 0);
  struct Case {
    const char* script;
    const char* shown;
  };
  // Each script runs in a program of its own and ends with the menu or screen in view. A menu
  // opens on its first entry, so one Down and Enter run the second.
  const Case cases[] = {
      {"F10", "Open Company..."},
      {"Alt+E", "Chart of Accounts..."},
      {"Alt+T", "General Journal..."},
      {"Alt+F Right", "Customers..."},
      {"Alt+F Left", "Purchase Orders..."},
      {"Alt+F Alt+T", "Payables Transactions..."},
      {"Alt+S End", "User-Defined Fields..."},
      {"Alt+T Down Enter", " Receivables Transactions "},
      {"Alt+T Down Down Enter", " Payables Transactions "},
      {"Alt+T Down Down Down Enter", " Assembly Transactions "},
      {"Alt+T Down Down Down Down Enter", " Inventory Transactions "},
      {"Alt+F \"s\"", " Vantrel Setup "},  // the set-up wizard
      {"Alt+F \"v\"", " Convert Company Data "},  // a hot key runs its entry
      {"Alt+E Esc", "File   Edit   Setup   Transactions"},
      {"Esc", "Leave Vantrel?"},
  };
  for (const Case& c : cases) {
    testrun::Result r = Keys(c.script);
    EXPECT_EQ(r.exitCode, 0) << c.script << "\n" << r.err;
    EXPECT_NE(r.out.find(c.shown), std::string::npos) << c.script << "\n" << r.out;
  }
  EXPECT_NE(Keys("Alt+E End").out.find("Chart of Accounts..."), std::string::npos)
      << "a menu fits under the bar: its first entry stays in view";
}

// Setup > Company Information: PgDn reaches this year's first start, which
// is typed as January 1st of this calendar year; the screen offers monthly
// periods from it and F10 saves them. True when the stored periods are the
// twelve months of this year and the next.
bool PeriodsOfThisYearTyped(const std::string& vantrel, const std::string& company) {
  // Dates are numbers of the form yyyymmdd: 20240315 / 10000 is 2024.
  const int year = PkToday() / 10000;
  const testrun::Result r =
      testrun::Run({vantrel, "--keys", "Alt+S \"c\" PgDn \"0101" + std::to_string(year) + "\" Enter F10", company});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  FileHandle h;
  EXPECT_EQ(h.OpenPath((company + "/ZORGNRL.DB").c_str(), nx::kModeReadOnly), 0);
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, kPrefKeyPeriods, sizeof kPrefKeyPeriods);
  PeriodsRec p{};
  EXPECT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &p, sizeof p), 0);
  // Next year's months start at entry kPeriodNextYearEntry, so January is entry 0 this year and
  // that entry next year. PkDaysInMonth gets the year as well, because February's last day depends
  // on it.
  bool monthly = p.periodCount == 12;
  for (int y = 0; y < 2; ++y)
    for (int m = 1; m <= 12; ++m) {
      const PeriodEntry& e = p.entries[y * kPeriodNextYearEntry + m - 1];
      monthly = monthly && e.startDate == PkDateMake(year + y, m, 1) &&
                e.endDate == PkDateMake(year + y, m, PkDaysInMonth(year + y, m));
    }
  // A function that returns bool cannot use the ASSERT macros, so the result is also returned for
  // the caller to stop on.
  EXPECT_TRUE(monthly) << r.out;
  return monthly;
}

TEST_F(VantrelTest, TheStatusLinesShowThePeriodOfTheWorkingDate) {
  // The periods must be stored first, as the status line checked below takes its dates from them.
  ASSERT_TRUE(PeriodsOfThisYearTyped(Vantrel(), company_));
  const int32_t today = PkToday();
  const int month = today / 100 % 100;
  char text[48], start[16], end[16];
  // The number fills two places: March reads "Period  3", December "Period 12".
  std::snprintf(text, sizeof text, "Period %s%d", month < 10 ? " " : "", month);
  PkDateText(today / 100 * 100 + 1, start, true);
  // The month's last day is found as the day before the next month's first: 20240201 becomes
  // 20240301, then 20240229.
  PkDateText(PkDateAddDays(PkDateAddMonths(today / 100 * 100 + 1, 1), -1), end, true);
  testrun::Result r = Keys("");
  EXPECT_NE(r.out.find(std::string(text) + "  " + start + " to " + end), std::string::npos) << r.out;
  PkDateText(today, text, true);
  EXPECT_NE(r.out.find(std::string("Date: ") + text), std::string::npos) << r.out;

  // F4 moves the working date into next year's June: period 18.
  const int next = today / 10000 + 1;
  std::snprintf(text, sizeof text, "0615%d", next);
  r = Keys("F4 \"" + std::string(text) + "\" F10");
  // Twelve periods of this year and six of the next make 18. June has 30 days in every year, so
  // the dates can be written out.
  std::snprintf(text, sizeof text, "Period 18  06/01/%d to 06/30/%d", next, next);
  EXPECT_NE(r.out.find(text), std::string::npos) << r.out;
  std::snprintf(text, sizeof text, "Date: 06/15/%d", next);
  EXPECT_NE(r.out.find(text), std::string::npos) << r.out;
}

TEST_F(VantrelTest, LeavingAsksFirst) {
  ASSERT_EQ(Keys("").exitCode, 0);
  // The closing Alt+E is a probe: the Edit menu can open only if the program is still running. The
  // second script ends with the same keys, which must then find nothing to act on.
  testrun::Result stay = Keys("Esc Right Enter Alt+E");
  EXPECT_NE(stay.out.find("Chart of Accounts..."), std::string::npos) << "No keeps the program open";
  testrun::Result leave = Keys("Alt+F End Enter Enter Alt+E");
  EXPECT_EQ(leave.exitCode, 0);
  EXPECT_EQ(leave.out.find("Chart of Accounts..."), std::string::npos) << "Exit then Yes ends the program";
}

TEST(MainMenus, ResourceListsMatchTheCommandTable) {
  const struct {
    int list;
    char menu;
  } menus[] = {{9001, 'F'}, {9002, 'E'}, {9004, 'E'}, {9003, 'T'}, {9005, 'T'}};
  size_t listed = 0;
  for (const auto& m : menus) {
    int count = PkTextListCount(m.list);
    ASSERT_GT(count, 1) << "menu list " << m.list;
    // Commands are read from the second entry on, which is why a list must hold more than one.
    for (int i = 2; i <= count; ++i) {
      char line[128];
      ASSERT_EQ(PkTextListGet(m.list, i, line, sizeof line), 0);
      // atoi stops at the first character after the number, so the menu text behind it does no
      // harm.
      int number = std::atoi(line);
      const MenuCommandInfo* info = MenuCommandFind(number);
      ASSERT_NE(info, nullptr) << line;
      EXPECT_EQ(info->menu, m.menu) << line;
      EXPECT_NE(std::string(line).find('&'), std::string::npos) << "no hot key: " << line;
      ++listed;
    }
  }
  // The lookups above catch a menu line without a command; comparing the totals catches a command
  // without a menu line.
  size_t onMenus = 0;
  for (const MenuCommandInfo& c : kMenuCommands) onMenus += c.menu != 0;
  EXPECT_EQ(listed, onMenus) << "every menu command of the table has its menu text";
}

TEST_F(VantrelTest, RunsInATerminalAndGivesItBack) {
  testrun::Tmux tmux;
  if (!tmux.Available()) GTEST_SKIP() << "tmux is not installed";
  // The blank before icanon and echo matters, since stty writes a setting that is off with a
  // leading minus. The final sleep keeps the pane open after the program ends, so its last lines
  // can still be read.
  std::string script = Vantrel() + " '" + company_ +
                       "'; echo EXIT=$?; "
                       "stty -a | grep -q ' icanon' && stty -a | grep -q ' echo ' && echo TERMINAL-SANE; "
                       "exec sleep 30";
  ASSERT_TRUE(tmux.Start(80, 25, script));
  ASSERT_TRUE(tmux.WaitFor("Company: " + company_)) << tmux.Pane();
  tmux.Send("M-f");
  ASSERT_TRUE(tmux.WaitFor("Convert Company Data...")) << tmux.Pane();
  tmux.Send("s");
  ASSERT_TRUE(tmux.WaitFor(" Vantrel Setup ")) << tmux.Pane();
  tmux.Send("Escape");
  tmux.Send("F10");
  ASSERT_TRUE(tmux.WaitFor("Open Company...")) << tmux.Pane();
  // The first Escape closes the File menu; the second, with no menu open, raises the question.
  tmux.Send("Escape");
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave Vantrel?")) << tmux.Pane();
  tmux.Send("y");
  EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Pane();
  EXPECT_TRUE(tmux.WaitFor("TERMINAL-SANE")) << tmux.Pane();
}

}  // namespace

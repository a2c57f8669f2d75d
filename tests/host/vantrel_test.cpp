// The terminal program, run headless with key scripts and in tmux.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/datafiles.h"
#include "core/sharedstate.h"
#include "panelkit/resources.h"
#include "run.h"
#include "zormenu.h"

namespace fs = std::filesystem;

namespace {

std::string Vantrel() { return std::string(VANTREL_PROG_DIR) + "/vantrel"; }

class VantrelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vantrel-host-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    company_ = dir_ + "/ACME";  // not there yet: the program makes it
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }

  std::string dir_, company_;
};

TEST(VantrelOptions, HelpAndMistakes) {
  testrun::Result help = testrun::Run({Vantrel(), "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("usage: vantrel"), std::string::npos);
  EXPECT_NE(help.out.find("--keys"), std::string::npos);
  EXPECT_EQ(testrun::Run({Vantrel(), "--colour"}).exitCode, 2);
  EXPECT_EQ(testrun::Run({Vantrel(), "--keys", "Enter", "/tmp/a", "/tmp/b"}).exitCode, 2);
  testrun::Result bad = testrun::Run({Vantrel(), "--keys", "NoSuchKey", "/tmp/vantrel-never-made"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("NoSuchKey"), std::string::npos);
  EXPECT_FALSE(fs::exists("/tmp/vantrel-never-made"));
}

TEST_F(VantrelTest, ANewFolderGetsACompanyOnce) {
  testrun::Result first = Keys("");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_NE(first.out.find("A new company was set up"), std::string::npos) << first.out;
  int missing = -1;
  EXPECT_TRUE(CompanyFilesExist(company_.c_str(), &missing)) << "missing file " << missing;

  testrun::Result second = Keys("");
  EXPECT_EQ(second.out.find("A new company"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("File   Edit   Transactions"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("Company: " + company_), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("Date: "), std::string::npos);
}

TEST_F(VantrelTest, MenusOpenMoveAndSayWhatIsNotBuilt) {
  ASSERT_EQ(Keys("").exitCode, 0);
  struct Case {
    const char* script;
    const char* shown;
  };
  const Case cases[] = {
      {"F10", "Open Company..."},
      {"Alt+E", "Chart of Accounts..."},
      {"Alt+T", "General Journal..."},
      {"Alt+F Right", "Customers..."},
      {"Alt+F Left", "Receivables Transactions..."},
      {"Alt+F Alt+T", "Payables Transactions..."},
      {"Alt+E End", "User-Defined Fields..."},  // past the visible entries
      {"Alt+T Down Enter", "not available yet"},
      {"Alt+E \"v\"", "\"Vendors...\""},          // a hot key runs its entry
      {"Alt+E Esc", "File   Edit   Transactions"},
      {"Esc", "Leave Vantrel?"},
  };
  for (const Case& c : cases) {
    testrun::Result r = Keys(c.script);
    EXPECT_EQ(r.exitCode, 0) << c.script << "\n" << r.err;
    EXPECT_NE(r.out.find(c.shown), std::string::npos) << c.script << "\n" << r.out;
  }
  EXPECT_EQ(Keys("Alt+E End").out.find("Chart of Accounts..."), std::string::npos)
      << "the first entries scroll out of view";
}

TEST_F(VantrelTest, LeavingAsksFirst) {
  ASSERT_EQ(Keys("").exitCode, 0);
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
  } menus[] = {{9001, 'F'}, {9002, 'E'}, {9003, 'T'}};
  size_t listed = 0;
  for (const auto& m : menus) {
    int count = PkTextListCount(m.list);
    ASSERT_GT(count, 1) << "menu list " << m.list;
    for (int i = 2; i <= count; ++i) {
      char line[128];
      ASSERT_EQ(PkTextListGet(m.list, i, line, sizeof line), 0);
      int number = std::atoi(line);
      const MenuCommandInfo* info = MenuCommandFind(number);
      ASSERT_NE(info, nullptr) << line;
      EXPECT_EQ(info->menu, m.menu) << line;
      EXPECT_NE(std::string(line).find('&'), std::string::npos) << "no hot key: " << line;
      ++listed;
    }
  }
  size_t onMenus = 0;
  for (const MenuCommandInfo& c : kMenuCommands) onMenus += c.menu != 0;
  EXPECT_EQ(listed, onMenus) << "every menu command of the table has its menu text";
}

TEST_F(VantrelTest, RunsInATerminalAndGivesItBack) {
  testrun::Tmux tmux;
  if (!tmux.Available()) GTEST_SKIP() << "tmux is not installed";
  std::string script = Vantrel() + " '" + company_ +
                       "'; echo EXIT=$?; "
                       "stty -a | grep -q ' icanon' && stty -a | grep -q ' echo ' && echo TERMINAL-SANE; "
                       "exec sleep 30";
  ASSERT_TRUE(tmux.Start(80, 25, script));
  ASSERT_TRUE(tmux.WaitFor("A new company was set up")) << tmux.Pane();
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("Company: " + company_)) << tmux.Pane();
  tmux.Send("M-e");
  ASSERT_TRUE(tmux.WaitFor("Chart of Accounts...")) << tmux.Pane();
  tmux.Send("Down");
  tmux.Send("Down");
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("not available yet")) << tmux.Pane();
  EXPECT_NE(tmux.Pane().find("\"Vendors...\""), std::string::npos) << tmux.Pane();
  tmux.Send("Enter");
  tmux.Send("F10");
  ASSERT_TRUE(tmux.WaitFor("Open Company...")) << tmux.Pane();
  tmux.Send("Escape");
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave Vantrel?")) << tmux.Pane();
  tmux.Send("y");
  EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Pane();
  EXPECT_TRUE(tmux.WaitFor("TERMINAL-SANE")) << tmux.Pane();
}

}  // namespace

namespace {

TEST(MenuLibraries, RegisterTheirDispatchersWhenLoaded) {
  SharedState* st = SharedStateGet();
  st->command = -1;
  EXPECT_EQ(MenuCommandRun(211, nullptr), -1);
  EXPECT_EQ(st->command, -1) << "no Transactions-menu library yet: nothing is stored";
  for (const char* lib : {"/libZor-2.so", "/libZor-1.so"}) {
    std::string path = std::string(VANTREL_PROG_DIR) + lib;
    ASSERT_NE(dlopen(path.c_str(), RTLD_NOW), nullptr) << dlerror();
  }
  EXPECT_EQ(MenuCommandRun(211, nullptr), -1) << "the dispatcher refuses what it does not handle yet";
  EXPECT_EQ(st->command, 211) << "slot 1 is taken by the Transactions menu";
  EXPECT_EQ(MenuCommandRun(120, nullptr), -1);
  EXPECT_EQ(st->command, 120) << "slot 0 is taken by the File menu";
  EXPECT_EQ(MenuCommandRun(340, nullptr), -1);
  EXPECT_EQ(st->command, 120) << "slot 2 belongs to no library here";
}

}  // namespace

// File > Default Printer (command 148) as a new user meets it: headless with
// a key script and in a terminal. The program runs from a copy of the
// program folder, so that the set-up it stores stays the test's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "hostprog.h"
#include "run.h"
#include "reptor/reptor.h"
#include "storedforms.h"

namespace fs = std::filesystem;

namespace defaultprintertest {

// Each test works in a temporary folder of its own, holding the program copy and, once the test
// calls CompanyMake, the company ACME beside it. A test types keys into the program, then reads
// the set-up back through Stored, so the number of copies is checked on the screen and on disk.
class DefaultPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/vantrel-printer-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    prog_ = hostprog::ProgramCopy(dir_);
    company_ = dir_ + "/ACME";
  }
  void TearDown() override {
    // TearDown runs even when SetUp failed, and dir_ is then empty. The check has to come before
    // the folder is removed.
    if (!dir_.empty()) storedforms::ExpectStoredFormsUnder(dir_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Vantrel() const { return prog_ + "/vantrel"; }
  // The set-up the program stored for its station and "Generic Report".
  rp::TagRepSetup Stored() const {
    rp::TagRepSetup s{};
    std::snprintf(s.reportName, sizeof s.reportName, "%s", "Generic Report");
    std::snprintf(s.stationId, sizeof s.stationId, "%s", "DEFAULT       ");
    // A result of 1 is expected even before anything is stored: the first test calls this on a
    // fresh copy and gets the defaults.
    EXPECT_EQ(ReportSetupRead(&s, (prog_ + "/ZOR4BASE").c_str()), 1);
    return s;
  }

  std::string dir_, prog_, company_;
};

TEST_F(DefaultPrinter, CopiesTwoStoredWithF10AreShownWhenOpenedAgain) {
  hostprog::CompanyMake(prog_, company_);
  EXPECT_EQ(Stored().copies, 1) << "nothing stored yet: the engine's defaults";
  // Nine Tabs reach Copies, where the typed 2 replaces the 1; the second Alt+F "r" reopens the
  // screen within the same run.
  const testrun::Result r =
      testrun::Run({Vantrel(), "--keys", "Alt+F \"r\" Tab*9 \"2\" F10 Alt+F \"r\"", company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Edit Default Printer"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Copies            2"), std::string::npos) << r.out;
  EXPECT_EQ(Stored().copies, 2);
}

TEST_F(DefaultPrinter, InATerminal) {
  testrun::Tmux tmux;
  if (!tmux.Available()) GTEST_SKIP() << "tmux is not installed";
  hostprog::CompanyMake(prog_, company_);
  // The echo puts the exit status in the pane, and the sleep keeps the pane open for reading it.
  ASSERT_TRUE(tmux.Start(80, 25, Vantrel() + " '" + company_ + "'; echo EXIT=$?; exec sleep 30"));
  ASSERT_TRUE(tmux.WaitFor("Company: " + company_)) << tmux.Pane();
  tmux.Send("M-f");
  ASSERT_TRUE(tmux.WaitFor("Default Printer...")) << tmux.Pane();
  tmux.Send("r");
  ASSERT_TRUE(tmux.WaitFor("Edit Default Printer")) << tmux.Pane();
  // Seeing 1 here shows that the later 2 comes from the save.
  ASSERT_TRUE(tmux.WaitFor("Copies            1")) << tmux.Pane();
  for (int i = 0; i < 9; ++i) tmux.Send("Tab");
  tmux.Send("2");
  tmux.Send("F10");
  ASSERT_TRUE(tmux.WaitFor("File   Edit   Setup   Transactions")) << tmux.Pane();
  tmux.Send("M-f");
  ASSERT_TRUE(tmux.WaitFor("Default Printer...")) << tmux.Pane();
  tmux.Send("r");
  ASSERT_TRUE(tmux.WaitFor("Copies            2")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Company: " + company_)) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave Vantrel?")) << tmux.Pane();
  tmux.Send("y");
  EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Pane();
  EXPECT_EQ(Stored().copies, 2);
}

}  // namespace defaultprintertest

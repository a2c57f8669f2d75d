// The Transactions menu of vantrel as a new user meets it: every entry goes
// through the command runner to the Transactions-menu dispatcher, and an
// entry whose screen is not built yet says so once. Headless with key
// scripts and in a terminal.
#include <gtest/gtest.h>

#include <string>

#include "hostprog.h"
#include "run.h"

namespace transmenutest {

class TransMenu : public hostprog::CompanyTest {
 protected:
  TransMenu() : CompanyTest("trans") {}
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }

  static size_t Count(const std::string& out, const std::string& text) {
    size_t n = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + text.size())) ++n;
    return n;
  }
};

TEST_F(TransMenu, EntriesReachTheDispatcher) {
  // File > Setup Wizard goes through the dispatcher to its screen; once it
  // is closed, vantrel is back on its menus with no notice of its own.
  const testrun::Result r = Keys("Alt+F \"s\"");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find(" Vantrel Setup "), std::string::npos) << r.out;
  const testrun::Result once = Keys("Alt+F \"s\" Esc");
  EXPECT_EQ(once.exitCode, 0) << once.err;
  EXPECT_EQ(Count(once.out, "not available yet"), 0u) << once.out;
  EXPECT_NE(once.out.find("File   Edit   Setup   Transactions"), std::string::npos) << once.out;
}

// Bank Reconciliation opens its screen in place of the notice.
TEST_F(TransMenu, BankReconciliationOpensItsScreen) {
  const testrun::Result r = Keys("Alt+T Down*12 Enter");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Bank Reconciliation"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Statement date:"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("not available yet"), std::string::npos) << r.out;
}

TEST_F(TransMenu, InATerminal) {
  testrun::Tmux tmux;
  if (!tmux.Available()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(tmux.Start(80, 25, Vantrel() + " '" + company_ + "'; echo EXIT=$?; exec sleep 30"));
  ASSERT_TRUE(tmux.WaitFor("Company: " + company_)) << tmux.Pane();
  tmux.Send("M-t");
  ASSERT_TRUE(tmux.WaitFor("General Journal...")) << tmux.Pane();
  // General Journal is built: its screen opens, and Esc on its empty
  // header goes back to the menus.
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("General Journal")) << tmux.Pane();
  ASSERT_TRUE(tmux.WaitFor("Journal:")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("File   Edit   Setup   Transactions")) << tmux.Pane();
  tmux.Send("M-t");
  ASSERT_TRUE(tmux.WaitFor("Checks...")) << tmux.Pane();
  // Time-Billing Allocation without the time-billing link: nothing waits.
  tmux.Send("End");
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("There are no transactions in Vantrel Accounting")) << tmux.Pane();
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("Company: " + company_)) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave Vantrel?")) << tmux.Pane();
  tmux.Send("y");
  EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Pane();
}

}  // namespace transmenutest

// The terminal program on a terminal: stopped and continued by the shell,
// left by a terminal that goes away or by Ctrl+C, and started on one smaller
// than its screen, and in a locale of case rules of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <locale.h>
#include <stdlib.h>

#include <string>

#include "ptyprogram.h"
#include "hostprog.h"
#include "run.h"

namespace {

// The company exists, so that the first screen is the menu bar.
class VantrelTerminal : public hostprog::CompanyTest {
 protected:
  VantrelTerminal() : CompanyTest("term") {}
  // The program started on tmux under the environment given (empty: the
  // test's own), its customer screen opened from the Edit menu; failures
  // are the test's.
  void CustomersOpen(testrun::Tmux& tmux, const std::string& environment = "") {
    ASSERT_TRUE(tmux.Start(80, 25, environment + Vantrel() + " " + company_));
    ASSERT_TRUE(tmux.WaitFor("Company: " + company_)) << tmux.Pane();
    tmux.Send("M-e");
    ASSERT_TRUE(tmux.WaitFor("Chart of Accounts...")) << tmux.Pane();
    tmux.Send("Down");
    tmux.Send("Enter");
    ASSERT_TRUE(tmux.WaitFor("Receivables acct:")) << tmux.Pane();
  }
};

TEST_F(VantrelTerminal, AfterCtrlZAndFgTheFirstArrowKeyMoves) {
  testrun::Tmux tmux;
  std::string bash = testrun::FindInPath("bash");
  if (!tmux.Available() || bash.empty()) GTEST_SKIP() << "tmux or bash is not installed";
  // An interactive shell with job control, as a user has.
  ASSERT_TRUE(tmux.Start(80, 25, "PS1='READY>' exec " + bash + " --norc --noprofile -i"));
  ASSERT_TRUE(tmux.WaitFor("READY>")) << tmux.Pane();
  tmux.Send(Vantrel() + " " + company_);
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("Company: " + company_)) << tmux.Pane();
  tmux.Send("M-e");
  ASSERT_TRUE(tmux.WaitFor("Chart of Accounts...")) << tmux.Pane();
  tmux.Send("C-z");
  ASSERT_TRUE(tmux.WaitFor("Stopped")) << tmux.Pane();
  tmux.Send("fg");
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("Chart of Accounts...")) << tmux.Pane();
  tmux.Send("Down");
  tmux.Send("Enter");
  EXPECT_TRUE(tmux.WaitFor("Receivables acct:")) << "Down moved to the second entry, Customers\n" << tmux.Pane();
}

// A character the books' text cannot hold is refused where it is typed,
// never kept as another.
TEST_F(VantrelTerminal, ACharacterTheBooksCannotHoldIsRefusedOnTheField) {
  testrun::Tmux tmux;
  if (!tmux.Available()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_NO_FATAL_FAILURE(CustomersOpen(tmux));
  tmux.Send("QX\u20ac");
  EXPECT_TRUE(tmux.WaitFor("This character cannot be kept")) << tmux.Pane();
  tmux.Send("Enter");
  tmux.Send("Z");
  EXPECT_TRUE(tmux.WaitFor("QXZ")) << tmux.Pane();
  EXPECT_EQ(tmux.Pane().find("QX?"), std::string::npos) << tmux.Pane();
}

// A station whose locale has case rules of its own (Turkish: i has a dotted
// capital) stores a code typed in lower case as every other station does.
TEST_F(VantrelTerminal, ACodeTypedOnATurkishTerminalIsUpperCasedAsAnywhere) {
  testrun::Tmux tmux;
  if (!tmux.Available()) GTEST_SKIP() << "tmux is not installed";
  locale_t turkish = newlocale(LC_CTYPE_MASK, "tr_TR.UTF-8", nullptr);
  if (turkish == nullptr) GTEST_SKIP() << "the tr_TR.UTF-8 locale is not generated here (scripts/deps.sh makes it)";
  freelocale(turkish);
  ASSERT_NO_FATAL_FAILURE(CustomersOpen(tmux, "env LC_ALL=tr_TR.UTF-8 "));
  tmux.Send("wiki");
  EXPECT_TRUE(tmux.WaitFor("Code: WIKI")) << tmux.Pane();
}

// Each way out ends the program at once and gives back nothing half done.
TEST_F(VantrelTerminal, ATerminalThatGoesAwayOrCtrlCEndsTheProgram) {
  struct Case {
    const char* name;
    bool hangUp;  // else Ctrl+C
    int exitCode;
    int signal;
  };
  const Case cases[] = {
      {"terminal closed, SIGHUP blocked", true, 0, 0},
      {"Ctrl+C", false, -1, SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testpty::Program p;
    ASSERT_TRUE(p.Start({Vantrel(), company_}, 80, 25, c.hangUp));
    ASSERT_TRUE(p.WaitForOutput("Company:")) << p.Output();
    if (c.hangUp) {
      p.Close();
    } else {
      p.Type("\x03");
    }
    // At once: a spinning program would still run at the end of the wait.
    int signal = 0;
    EXPECT_EQ(p.WaitExit(3, &signal), c.exitCode);
    EXPECT_EQ(signal, c.signal);
  }
}

TEST_F(VantrelTerminal, ASmallTerminalIsAskedToGrowBeforeItIsRefused) {
  for (bool grows : {true, false}) {
    SCOPED_TRACE(grows ? "the terminal grows" : "the terminal stays small");
    testpty::Program p;
    ASSERT_TRUE(p.Start({Vantrel(), company_}, 80, 24));
    ASSERT_TRUE(p.WaitForOutput("\033[8;25;80t")) << "the xterm request to grow\n" << p.Output();
    if (grows) {
      p.Resize(80, 25);
      EXPECT_TRUE(p.WaitForOutput("Company:")) << p.Output();
      p.Close();
      int signal = 0;
      EXPECT_EQ(p.WaitExit(5, &signal), -1);
      EXPECT_EQ(signal, SIGHUP);
    } else {
      EXPECT_EQ(p.WaitExit(5), 1);
      EXPECT_NE(p.Output().find("at least 80 columns and 25 rows"), std::string::npos) << p.Output();
      EXPECT_NE(p.Output().find("this terminal has 80 columns and 24 rows"), std::string::npos) << p.Output();
      EXPECT_NE(p.Output().find("Make the terminal window larger"), std::string::npos) << p.Output();
    }
  }
}

}  // namespace

// The terminal front end, driven through tmux: the demo program takes the
// keys the screens use and the terminal is usable after it ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "run.h"

namespace {

class TerminalTest : public ::testing::Test {
 protected:
  // A machine without tmux skips these tests, but a demo that was not built is a failure.
  void SetUp() override {
    if (!tmux_.Available()) GTEST_SKIP() << "tmux is not installed";
    demo_ = std::string(VANTREL_PROG_DIR) + "/pkdemo";
    ASSERT_EQ(access(demo_.c_str(), X_OK), 0) << demo_ << " is not built";
  }
  std::string Pane() { return tmux_.Pane(); }
  bool WaitFor(const std::string& text) { return tmux_.WaitFor(text); }
  void Send(const std::string& keys) { tmux_.Send(keys); }

  testrun::Tmux tmux_;
  std::string demo_;
};

TEST_F(TerminalTest, TheDemoTakesTheKeysAndGivesTheTerminalBack) {
  // The exit status is echoed first, before another command can replace it. The blanks in the grep
  // patterns matter: stty shows a mode that is off with a leading minus, so ' icanon' does not
  // match '-icanon'. The sleep keeps the pane open for reading.
  std::string script = demo_ +
                       "; echo EXIT=$?; "
                       "stty -a | grep -q ' icanon' && stty -a | grep -q ' echo ' && echo TERMINAL-SANE; "
                       "exec sleep 30";
  ASSERT_TRUE(tmux_.Start(80, 25, script));
  ASSERT_TRUE(WaitFor("Keys show their names")) << Pane();
  EXPECT_TRUE(WaitFor("F10 OK")) << Pane();
  Send("acme");
  // The field shows capitals, so ACME can come only from the demo and not from the terminal
  // echoing the keys.
  ASSERT_TRUE(WaitFor("ACME")) << Pane();
  Send("Down");
  EXPECT_TRUE(WaitFor("On field 2")) << Pane();
  Send("Up");
  EXPECT_TRUE(WaitFor("On field 1")) << Pane();
  Send("F10");
  EXPECT_TRUE(WaitFor("Last key: F10 ")) << Pane();
  // S- and M- are how tmux writes Shift and Alt.
  Send("S-F1");
  EXPECT_TRUE(WaitFor("Last key: Shift+F1 ")) << Pane();
  Send("M-p");
  EXPECT_TRUE(WaitFor("Last key: Alt+P ")) << Pane();
  Send("Escape");
  ASSERT_TRUE(WaitFor("Leave the demo?")) << Pane();
  Send("y");
  EXPECT_TRUE(WaitFor("EXIT=0")) << Pane();
  EXPECT_TRUE(WaitFor("TERMINAL-SANE")) << Pane();
  EXPECT_NE(Pane().find("pkdemo ended"), std::string::npos);
}

TEST_F(TerminalTest, ASmallTerminalIsRefusedWithAClearMessage) {
  std::string script = demo_ + "; echo EXIT=$?; exec sleep 30";
  // Both sizes are below the required 80 by 25; the demo must end with status 2 and not draw.
  ASSERT_TRUE(tmux_.Start(70, 20, script));
  EXPECT_TRUE(WaitFor("at least 80 columns and 25 rows")) << Pane();
  EXPECT_TRUE(WaitFor("EXIT=2")) << Pane();
}

}  // namespace

// The main window's own keys on a terminal: Shift+F2 the calculator and
// Shift+F10 the About box, as on every screen.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "hostprog.h"
#include "run.h"

namespace mainwindowtest {

class MainWindowKeys : public hostprog::CompanyTest {
 protected:
  MainWindowKeys() : CompanyTest("keys") {}
  // Starts the program on the company in tmux, at its menu bar.
  bool Start(testrun::Tmux* tmux) {
    if (!tmux->Start(80, 25, Vantrel() + " '" + company_ + "'; echo EXIT=$?; exec sleep 30")) return false;
    return tmux->WaitFor("Company: " + company_);
  }
};

TEST_F(MainWindowKeys, ShiftF2OpensTheCalculator) {
  testrun::Tmux tmux;
  if (!tmux.Available()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(Start(&tmux)) << tmux.Pane();
  tmux.Send("S-F2");
  ASSERT_TRUE(tmux.WaitFor("[Paste]")) << tmux.Pane();
  tmux.Send("2+3");
  tmux.Send("Enter");
  EXPECT_TRUE(tmux.WaitFor("5.000000")) << tmux.Pane();
  tmux.Send("7/0=");
  EXPECT_TRUE(tmux.WaitFor("ERROR")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("File   Edit")) << tmux.Pane();
  // The menu bar stays in view under the calculator: wait for the box to go.
  bool closed = false;
  for (int i = 0; i < 50 && !closed; ++i) {
    closed = tmux.Pane().find("[Paste]") == std::string::npos;
    if (!closed) usleep(100000);
  }
  EXPECT_TRUE(closed) << tmux.Pane();
}

TEST_F(MainWindowKeys, ShiftF10ShowsBothPagesOfTheAboutBox) {
  testrun::Tmux tmux;
  if (!tmux.Available()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(Start(&tmux)) << tmux.Pane();
  tmux.Send("S-F10");
  ASSERT_TRUE(tmux.WaitFor("Database Information")) << tmux.Pane();
  EXPECT_NE(tmux.Pane().find("Version 01."), std::string::npos) << tmux.Pane();
  tmux.Send("PageDown");
  ASSERT_TRUE(tmux.WaitFor("File Version")) << tmux.Pane();
  EXPECT_NE(tmux.Pane().find("libZorBase.so"), std::string::npos) << tmux.Pane();
  EXPECT_EQ(tmux.Pane().find("Database Information"), std::string::npos) << tmux.Pane();
  tmux.Send("Escape");
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave Vantrel?")) << tmux.Pane();
  tmux.Send("y");
  EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Pane();
}

}  // namespace mainwindowtest

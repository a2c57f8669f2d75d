// The main window's own keys on a terminal: Shift+F2 the calculator,
// Shift+F10 the About box and F1 help, as on every screen.
#include <gtest/gtest.h>
#include <stdlib.h>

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
  EXPECT_TRUE(tmux.WaitGone("[Paste]")) << tmux.Pane();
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

TEST_F(MainWindowKeys, F1ShowsHelpOnTheMainWindowOnAScreenAndFromTheFileMenu) {
  testrun::Tmux tmux;
  if (!tmux.Available()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(Start(&tmux)) << tmux.Pane();
  tmux.Send("F1");
  ASSERT_TRUE(tmux.WaitFor("The menu bar opens the File")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitGone("The menu bar opens the File")) << tmux.Pane();

  // A screen opened from the menu: the terms codes.
  tmux.Send("M-e");
  ASSERT_TRUE(tmux.WaitFor("Terms Codes...")) << tmux.Pane();
  tmux.Send("t");
  ASSERT_TRUE(tmux.WaitFor("Net Due Days:")) << tmux.Pane();
  tmux.Send("F1");
  ASSERT_TRUE(tmux.WaitFor("net due days, cut-off day")) << tmux.Pane();
  EXPECT_EQ(tmux.Pane().find("no help on topic"), std::string::npos) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitGone("net due days, cut-off day")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitGone("Net Due Days:")) << tmux.Pane();

  // The File menu's help commands.
  tmux.Send("M-f");
  ASSERT_TRUE(tmux.WaitFor("Help Contents and Index...")) << tmux.Pane();
  tmux.Send("h");
  ASSERT_TRUE(tmux.WaitFor("The menu bar opens the File")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitGone("The menu bar opens the File")) << tmux.Pane();
  tmux.Send("M-f");
  ASSERT_TRUE(tmux.WaitFor("Help Contents and Index...")) << tmux.Pane();
  tmux.Send("e");
  ASSERT_TRUE(tmux.WaitFor("Help Topics")) << tmux.Pane();
  // The topics by name: typing a letter goes to the next that starts with it.
  tmux.Send("w");
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("The warehouses: code, name")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitGone("The warehouses: code, name")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitGone("Help Topics")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave Vantrel?")) << tmux.Pane();
  tmux.Send("y");
  EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Pane();
}

}  // namespace mainwindowtest

// The progress dialog and the counting box.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/progress.h"
#include "msgfolder.h"

namespace {

using msgtest::Screens;

// Drives the progress dialog and the counting box on a text screen, judging them by return values
// and by the text the screen holds. A Screens object comes first in each test, and the dialog or
// box is then built on top of it. Bar length is measured by counting 0xDB bytes in a screen dump,
// so that character drawn anywhere else would count as bar too.
int Filled(const std::string& screen) { return static_cast<int>(std::count(screen.begin(), screen.end(), '\xDB')); }

TEST(ProgDlg, LinesOutsideZeroAndOneChangeNothingAndDestroyCountsOnce) {
  Screens screens;
  ProgDlg dlg(0, 10, 1, false, true, true, "Operation Status");
  EXPECT_TRUE(dlg.IsOpen());
  EXPECT_EQ(dlg.SetText(0, "Verifying the ledger"), 1);
  EXPECT_EQ(dlg.SetText(1, "Phase 1"), 1);
  EXPECT_EQ(dlg.SetText(2, "never"), 0);
  EXPECT_EQ(dlg.ClearLine(2), 0);
  EXPECT_TRUE(PkScreenContains("Verifying the ledger"));
  EXPECT_TRUE(PkScreenContains("Phase 1"));
  EXPECT_FALSE(PkScreenContains("never"));
  EXPECT_EQ(dlg.ClearLine(1), 1);
  EXPECT_FALSE(PkScreenContains("Phase 1"));
  EXPECT_EQ(dlg.Destroy(), 1);
  EXPECT_EQ(dlg.Destroy(), 0);
  EXPECT_FALSE(dlg.IsOpen());
  EXPECT_FALSE(PkScreenContains("Verifying the ledger"));
  EXPECT_EQ(dlg.SetText(0, "after"), 0);
  EXPECT_EQ(dlg.StepIt(), 0);
}

TEST(ProgDlg, CancelQueuesEscAndLeavesTheDialogOpen) {
  Screens screens;
  ProgDlg dlg(0, 5, 1, true, false, true, "Operation Status");
  // The dialog procedure is called directly. Each queued Esc is read before the next command, so
  // the later pending check shows that id 1 queued nothing.
  EXPECT_EQ(ProgDlgProc(0, kDlgMsgCommand, kDlgIdCancel, 0), 1);
  EXPECT_TRUE(dlg.IsOpen());
  EXPECT_EQ(PkKeyRead(), kPkKeyEsc);
  EXPECT_EQ(ProgDlgProc(0, kDlgMsgCommand, kDlgIdClose, 0), 1);
  EXPECT_EQ(PkKeyRead(), kPkKeyEsc);
  EXPECT_EQ(ProgDlgProc(0, kDlgMsgCommand, 1, 0), 0);
  EXPECT_FALSE(PkKeyPending());
  EXPECT_NE(ProgDlgInstanceHandle(), nullptr);
}

TEST(ProgDlg, ARangeAbove65535StillShowsTrueProgress) {
  Screens screens;
  ProgDlg dlg(0, 10, 1, false, true, true, "Operation Status");
  dlg.SetRange(0, 100000);
  dlg.SetStep(1000);
  int last = -1;
  // StepIt returns the position before its step: the 50th step of 1000 moves 49000 to 50000 and
  // returns 49000.
  for (int i = 0; i < 50; ++i) last = dlg.StepIt();
  EXPECT_EQ(last, 49000);
  int half = Filled(PkScreenDump());
  for (int i = 0; i < 50; ++i) dlg.StepIt();
  int full = Filled(PkScreenDump());
  ASSERT_GT(full, 0);
  EXPECT_EQ(half * 2, full);
}

TEST(ProgDlg, AHiddenDialogShowsWhatItWasGivenWhenShown) {
  Screens screens;
  ProgDlg dlg(0, 4, 1, false, true, false, "Operation Status");
  dlg.SetText(0, "Checking the register");
  dlg.StepIt();
  dlg.StepIt();
  EXPECT_FALSE(PkScreenContains("Checking the register"));
  EXPECT_EQ(dlg.Show(), 1);
  EXPECT_TRUE(PkScreenContains("Checking the register"));
  // The two steps taken while hidden were counted, so the third returns 2.
  EXPECT_EQ(dlg.StepIt(), 2);
}

TEST(CProgress, CountsItsSteps) {
  Screens screens;
  {
    // The inner block ends the box's life before the screen is searched again.
    CProgress p("Rebuilding headers", 10);
    for (int i = 0; i < 3; ++i) p.Step();
    EXPECT_EQ(p.Count(), 3);
    EXPECT_TRUE(PkScreenContains("3 of 10")) << PkScreenDump();
  }
  EXPECT_FALSE(PkScreenContains("of 10"));
}

}  // namespace

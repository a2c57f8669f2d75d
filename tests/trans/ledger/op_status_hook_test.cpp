// The operation-status object as an engine drives it through its hook.
#include <gtest/gtest.h>

#include "ledger/op_status_hook.h"
#include "msgfolder.h"
#include "panelkit/panelkit.h"

namespace {

using msgtest::Screens;

// Goes through the callback and user value that GetHook hands out, as an engine would, so the
// tests cover that wiring too. The meaning of a and b depends on type: a text travels as a pointer
// in a, an open's upper limit in b.
int Send(const OpStatusHook& h, int32_t type, intptr_t a, intptr_t b) {
  const ProgressHook* hook = h.GetHook();
  return hook->callback(hook->user, type, a, b);
}

TEST(OpStatusHook, AJobOpensStepsAndClosesOneDialog) {
  Screens screens;
  OpStatusHook h;
  EXPECT_EQ(h.Dialog(), nullptr);
  // Before any open: texts and steps are dropped.
  EXPECT_TRUE(Send(h, kHookText, reinterpret_cast<intptr_t>("too early"), 0));
  EXPECT_TRUE(Send(h, kHookStep, 1, 1));
  EXPECT_EQ(h.Dialog(), nullptr);
  EXPECT_FALSE(PkScreenContains("too early"));

  EXPECT_TRUE(Send(h, kHookOpen, 0, 250));
  // Fatal on failure, because the checks below dereference the dialog.
  ASSERT_NE(h.Dialog(), nullptr);
  Send(h, kHookText, reinterpret_cast<intptr_t>("Selecting invoices that are due."), 0);
  // Steps carrying 1, 2 and 3 in b leave the position at 3, not at their sum of 6.
  for (int i = 1; i <= 3; ++i) Send(h, kHookStep, 1, i);
  EXPECT_TRUE(PkScreenContains("Selecting invoices that are due."));
  EXPECT_EQ(h.Dialog()->Position(), 3);
  EXPECT_EQ(h.Dialog()->High(), 250);
  // A second open replaces the first dialog rather than stacking on it.
  Send(h, kHookOpen, 0, 10);
  EXPECT_EQ(h.Dialog()->Position(), 0);
  EXPECT_FALSE(PkScreenContains("Selecting invoices that are due."));

  EXPECT_TRUE(Send(h, kHookClose, 0, 0));
  EXPECT_EQ(h.Dialog(), nullptr);
}

TEST(OpStatusHook, NullUserAnswersFalseAndUnknownTypesDoNothing) {
  Screens screens;
  // Called directly, since Send would supply the hook's own user value.
  EXPECT_FALSE(OpStatusHookProc(0, kHookOpen, 0, 10));
  OpStatusHook h;
  for (int32_t type : {int32_t(kHookOrdersBegin), int32_t(kHookOrderDone), 99, -1}) EXPECT_TRUE(Send(h, type, 0, 5)) << type;
  EXPECT_EQ(h.Dialog(), nullptr);
  Send(h, kHookOpen, 0, 5);
  // With a dialog open, an unknown type must neither close it nor move its position.
  Send(h, 42, 0, 0);
  ASSERT_NE(h.Dialog(), nullptr);
  EXPECT_EQ(h.Dialog()->Position(), 0);
}

TEST(OpStatusHook, DestroyedWithADialogOpenItClosesIt) {
  Screens screens;
  {
    // The inner scope ends the object's life while screens lives on, so the display can still be
    // checked afterwards.
    OpStatusHook h;
    Send(h, kHookOpen, 0, 4);
    Send(h, kHookText, reinterpret_cast<intptr_t>("Generating cash payment transactions."), 0);
    EXPECT_TRUE(PkScreenContains("Generating cash payment transactions."));
  }
  EXPECT_FALSE(PkScreenContains("Generating cash payment transactions."));
}

}  // namespace

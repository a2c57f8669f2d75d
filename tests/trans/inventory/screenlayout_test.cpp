// The inventory-transactions screen laid out over its window, as the other
// screens are (tests/base/maint/screenlayout_test.cpp).
#include <gtest/gtest.h>

#include "inventory/invtran_screen.h"
#include "inventory/timebill_alloc.h"
#include "inventory/timebill_link.h"
#include "layoutcheck.h"

// Checks five window layouts: each test loads the screen resources, hands a layout's name, window
// edges, frame style and field table to ScreenOffences, and passes only when the returned list is
// empty. Otherwise the failure message prints the offences found. The tests share no state, so
// they can run in any order.
TEST(InvTranScreenLayout, NoFieldOverlapsAnotherOrLeavesItsWindow) {
  const PkScreenResources res = SourceScreens();
  const std::vector<std::string> offences =
      ScreenOffences(res, kInvTranLayout, kInvTranWindowTop, kInvTranWindowLeft, kInvTranWindowBottom,
                     kInvTranWindowRight, kPkFrameSingle, FieldTableOf(InvTranFieldTable()));
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

TEST(CtCompanyLinkScreenLayout, NoFieldOverlapsAnotherOrLeavesItsWindow) {
  const PkScreenResources res = SourceScreens();
  const std::vector<std::string> offences =
      ScreenOffences(res, kCtLinkLayout, kCtLinkTop, kCtLinkLeft, kCtLinkBottom, kCtLinkRight, kPkFrameDouble,
                     FieldTableOf(CtCompanyLinkFieldTable()));
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

TEST(CtAllocScreensLayout, NoFieldOverlapsAnotherOrLeavesItsWindow) {
  const PkScreenResources res = SourceScreens();
  // Rows are filled by position, in the order ScreenOffences takes its arguments. The five ints
  // share a type, so two swapped edges would still compile and the fields would be measured
  // against the wrong window.
  const struct {
    const char* layout;
    int top, left, bottom, right, frame;
    const FieldBindings& table;
  } screens[] = {
      {kCtAllocLayout, kCtAllocTop, kCtAllocLeft, kCtAllocBottom, kCtAllocRight, kPkFrameSingle, CtAllocHeaderTable()},
      {kCtDescLayout, kCtDescTop, kCtDescLeft, kCtDescBottom, kCtDescRight, kPkFrameDouble, CtAllocDescTable()},
      {kCtIdLayout, kCtIdTop, kCtIdLeft, kCtIdBottom, kCtIdRight, kPkFrameDouble, CtAllocIdTable()},
  };
  for (const auto& s : screens) {
    // The three layouts share one assertion below, so the trace tells which of them failed.
    SCOPED_TRACE(s.layout);
    const std::vector<std::string> offences =
        ScreenOffences(res, s.layout, s.top, s.left, s.bottom, s.right, s.frame, FieldTableOf(s.table));
    // EXPECT rather than ASSERT lets the loop go on to the remaining layouts after a failure.
    EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
  }
}

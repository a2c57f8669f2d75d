// The inventory-transactions screen laid out over its window, as the other
// screens are (tests/base/maint/screenlayout_test.cpp).
#include <gtest/gtest.h>

#include "inventory/invtran_screen.h"
#include "inventory/timebill_link.h"
#include "layoutcheck.h"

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

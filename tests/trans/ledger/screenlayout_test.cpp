// The general journal's header laid out over its window, as the other
// screens are (tests/base/maint/screenlayout_test.cpp).
#include <gtest/gtest.h>

#include "layoutcheck.h"
#include "ledger/cash_tran_screen.h"
#include "ledger/gltran_screen.h"

TEST(GLTranScreenLayout, NoFieldOverlapsAnotherOrLeavesItsWindow) {
  const PkScreenResources res = SourceScreens();
  const std::vector<std::string> offences =
      ScreenOffences(res, "RSGLTran", 1, 0, 23, 79, kPkFrameSingle, FieldTableOf(GLTranFieldTable()));
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

TEST(CashTranScreenLayout, NoHeaderFieldOverlapsAnotherOrLeavesItsWindow) {
  const PkScreenResources res = SourceScreens();
  const std::pair<const char*, char> screens[] = {{"RSCashCheckEntry", kCashKindCheck},
                                                  {"RSCashDepositEntry", kCashKindDeposit}};
  for (const auto& [layout, kind] : screens) {
    const std::vector<std::string> offences =
        ScreenOffences(res, layout, 1, 0, kPkLastWindowRow, 79, kPkFrameSingle, CashTranHeaderTable(kind));
    EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
  }
}

// The general journal's header laid out over its window, as the other
// screens are (tests/base/maint/screenlayout_test.cpp).
#include <gtest/gtest.h>

#include "layoutcheck.h"
#include "ledger/gltran_screen.h"
#include "ledger/recpay_screen.h"

TEST(GLTranScreenLayout, NoFieldOverlapsAnotherOrLeavesItsWindow) {
  const PkScreenResources res = SourceScreens();
  const std::vector<std::string> offences =
      ScreenOffences(res, "RSGLTran", 1, 0, 23, 79, kPkFrameSingle, FieldTableOf(GLTranFieldTable()));
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

TEST(RecPayScreenLayout, NoFieldOverlapsAnotherOrLeavesItsWindow) {
  const PkScreenResources res = SourceScreens();
  for (bool receivables : {true, false}) {
    const std::vector<std::string> offences = ScreenOffences(res, receivables ? "RSARTran" : "RSAPTran", 1, 0, 23, 79,
                                                             kPkFrameSingle, FieldTableOf(RecPayFieldTable(receivables)));
    EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
  }
}

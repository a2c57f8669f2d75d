// The layout editor laid out over its window, as the other screens are
// (tests/base/maint/screenlayout_test.cpp).
#include <gtest/gtest.h>

#include "import/import_layout.h"
#include "layoutcheck.h"

TEST(ImportScreenLayout, NoFieldOverlapsAnotherOrLeavesItsWindow) {
  const PkScreenResources res = SourceScreens();
  const std::vector<std::string> offences =
      ScreenOffences(res, "RSEILytFileSel", 4, 9, 21, 70, kPkFrameDouble, FieldTableOf(LayoutEditFieldTable()));
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

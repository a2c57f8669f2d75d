// The layout editor laid out over its window, as the other screens are
// (tests/base/maint/screenlayout_test.cpp).
#include <gtest/gtest.h>

#include "import/import_layout.h"
#include "import/import_run.h"
#include "import/import_screen.h"
#include "layoutcheck.h"

// Checks screen layouts without running the screens: ScreenOffences takes the screen resources, a
// screen's name, its window and its field table, and returns the offences it finds as text. An
// empty list passes, and a failure prints the whole list.
TEST(ImportScreenLayout, NoFieldOverlapsAnotherOrLeavesItsWindow) {
  const PkScreenResources res = SourceScreens();
  const std::vector<std::string> offences =
      ScreenOffences(res, "RSEILytFileSel", 4, 9, 21, 70, kPkFrameDouble, FieldTableOf(LayoutEditFieldTable()));
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

TEST(ImportScreenLayout, TheImportScreenAndTheOverrideScreensFitTheirWindows) {
  const PkScreenResources res = SourceScreens();
  std::vector<std::string> offences =
      ScreenOffences(res, "RSEIMainScreen", 5, 2, 16, 77, kPkFrameDouble, FieldTableOf(ImportMainFieldTable()));
  for (const char* name : {"RSOverrideCustomers", "RSOverrideVendors", "RSOverrideProducts", "RSOverrideServices",
                           "RSOverrideAssets"}) {
    // The override screens share one window and one field table. Their offences are added to those
    // of the main screen, so one failing run names them all.
    const std::vector<std::string> more =
        ScreenOffences(res, name, 8, 18, 12, 63, kPkFrameDouble, FieldTableOf(ImportOverrideFieldTable()));
    offences.insert(offences.end(), more.begin(), more.end());
  }
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

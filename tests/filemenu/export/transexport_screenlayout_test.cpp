// The export screen and its clearing dates laid out over their windows, as
// the other screens are (tests/base/maint/screenlayout_test.cpp).
#include <gtest/gtest.h>

#include "export/transexport.h"
#include "export/transexport_screen.h"
#include "layoutcheck.h"

TEST(TransExportScreenLayout, TheExportScreenAndItsClearingDatesFitTheirWindows) {
  const PkScreenResources res = SourceScreens();
  // The faults of both screens are gathered into one list before the check, so a single run names
  // them all and the first screen does not hide the second.
  std::vector<std::string> offences =
      ScreenOffences(res, "RSIETransactions", 5, 10, 15, 64, kPkFrameDouble, FieldTableOf(ExportFieldTable()));
  const std::vector<std::string> more =
      ScreenOffences(res, "RSExtHdrPurgeDates", 11, 19, 15, 67, kPkFrameDouble, FieldTableOf(ExportPurgeFieldTable()));
  offences.insert(offences.end(), more.begin(), more.end());
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

TEST(TransExportScreenLayout, TheProgressScreensFitTheirStatusWindows) {
  const PkScreenResources res = SourceScreens();
  // The progress windows give their bounds as shared constants, so this check follows when a
  // window moves. Their texts are written into slots and not typed into fields, so slot lists take
  // the place of the field tables, and the frame is single.
  std::vector<std::string> offences =
      ScreenOffences(res, "RSEIExpTrnProcess", kExportProgressTop, kExportProgressLeft, kExportProgressBottom,
                     kExportProgressRight, kPkFrameSingle, ExportProgressSlots());
  const std::vector<std::string> more =
      ScreenOffences(res, "RSExtHdrPurgeStatus", kPurgeStatusTop, kPurgeStatusLeft, kPurgeStatusBottom,
                     kPurgeStatusRight, kPkFrameSingle, PurgeStatusSlots());
  offences.insert(offences.end(), more.begin(), more.end());
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

// The company screens laid out over their windows, as the other screens are
// (tests/base/maint/screenlayout_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "company/companycopy.h"
#include "company/companycreate.h"
#include "company/companyopen.h"
#include "company/setupwizard.h"
#include "company/station.h"
#include "layoutcheck.h"

TEST(CompanyScreenLayout, NoFieldOverlapsAnotherOrLeavesItsWindow) {
  const PkScreenResources res = SourceScreens();
  // The window's corners are given as top, left, bottom and right, followed by its frame, in the
  // order ScreenOffences takes them.
  struct Screen {
    const char* layout;
    int top, left, bottom, right, frame;
    const FieldBindings& table;
  };
  // Each row ties a layout to the window it opens in and to the table that binds its fields.
  // Customers and vendors share one function and differ by its flag, so both are listed. A screen
  // is checked only when it has a row here.
  const Screen screens[] = {
      {"RSFileCreate", 5, 0, 18, 79, kPkFrameSingle, FileCreateFieldTable()},
      {"RSNewUserCID", 8, 9, 14, 70, kPkFrameDouble, NewUserFieldTable()},
      {"RSASKSTATIONID", 7, 11, 12, 68, kPkFrameSingle, StationFieldTable()},
      {"RSEditCopyScreen", 5, 5, 11, 75, kPkFrameSingle, CopyScreenFieldTable()},
      {"RSKEYSQUICKSET", 1, 1, 19, 78, kPkFrameSingle, SetupWizardFieldTable()},
      {"RSSetupComp", 1, 1, 16, 78, kPkFrameSingle, SetupCompanyFieldTable()},
      {"RSSetupPerd", 1, 1, 5, 78, kPkFrameSingle, SetupPeriodsFieldTable()},
      {"RSSetupEditPerd", 1, 1, 19, 78, kPkFrameSingle, SetupPeriodsEditFieldTable()},
      {"RSSetupCust", 1, 1, 10, 78, kPkFrameSingle, SetupCustVendFieldTable(true)},
      {"RSSetupVend", 1, 1, 10, 78, kPkFrameSingle, SetupCustVendFieldTable(false)},
      {"RSSetupProd", 1, 1, 11, 78, kPkFrameSingle, SetupProductsFieldTable()},
      {"RSSetupServ", 1, 1, 9, 78, kPkFrameSingle, SetupServicesFieldTable()},
  };
  // The offences of all the screens are gathered before the one check, so a single run names every
  // field to be moved instead of stopping at the first bad screen.
  std::vector<std::string> offences;
  for (const Screen& s : screens)
    for (const std::string& o :
         ScreenOffences(res, s.layout, s.top, s.left, s.bottom, s.right, s.frame, FieldTableOf(s.table)))
      offences.push_back(o);
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

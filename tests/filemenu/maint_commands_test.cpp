// Edit > Payment Terms, Tax Codes, Customer Defaults and Vendor Defaults
// through the command runner, each reaching its screen.
#include <gtest/gtest.h>

#include <string>

#include "builders.h"
#include "commandtable.h"
#include "core/datafiletable.h"
#include "core/sharedstate.h"
#include "filemenu.h"
#include "lookups/lookupprefs.h"
#include "records/companypref_record.h"
#include "records/interfacepref_record.h"
#include "records/lookuppref_record.h"
#include "menucompany.h"
#include "usersfolder.h"

namespace maintcommandstest {

class MaintCommands : public MenuCompany {
 protected:
  void SetUp() override {
    SetUpWith({kTermsFile, kTaxFile, kAcctFile, kCustomerFile, kVendorFile});
  }
};

TEST_F(MaintCommands, EachCommandReachesItsScreen) {
  const struct {
    int32_t command;
    const char* title;
  } commands[] = {{kCmdTermsCodes, "Payment Terms"},
                  {kCmdTaxCodes, "Tax Codes"},
                  {kCmdCustomerDefaults, "Customer Defaults"},
                  {kCmdVendorDefaults, "Vendor Defaults"}};
  for (const auto& c : commands) {
    SCOPED_TRACE(c.title);
    users::Screens screens("Esc");
    MenuCommandRun(c.command, "");
    EXPECT_TRUE(screens.Saw(c.title)) << screens.All();
    EXPECT_FALSE(screens.Saw("not available yet"));
  }
}

}  // namespace maintcommandstest

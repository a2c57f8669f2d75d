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
#include "usersfolder.h"

namespace maintcommandstest {

class MaintCommands : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    if (HasFatalFailure()) return;
    LookupPrefs lookups;
    LookupPrefsInit(reinterpret_cast<char*>(&lookups));
    Put(lookups);
    Put(Keyed<CompanyRec>(kPrefKeyCompany));
    Put(Keyed<InterfacePref>(kPrefKeyInterface));
    SignedOnAs(kAccessSupervisor, nullptr);
    ASSERT_TRUE(FileMenuRegister());
    for (int file : {kTermsFile, kTaxFile, kAcctFile, kCustomerFile, kVendorFile})
      ASSERT_EQ(FileCreate(file, 0, nullptr, nullptr, nullptr), 0) << file;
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

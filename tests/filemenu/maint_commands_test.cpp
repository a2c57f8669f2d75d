// Edit > Payment Terms, Tax Codes, Customer Defaults and Vendor Defaults
// through the command runner, each reaching its screen.
#include <gtest/gtest.h>

#include <string>

#include "commandtable.h"
#include "core/datafiletable.h"
#include "core/sharedstate.h"
#include "filemenu.h"
#include "filenew.h"
#include "usersfolder.h"

namespace maintcommandstest {

// A company made by File > New, a supervisor signed on.
class MaintCommands : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Maint Company");
    if (HasFatalFailure()) return;
    users::Opened();
    SignedOnAs(kAccessSupervisor, nullptr);
    ASSERT_TRUE(FileMenuRegister());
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

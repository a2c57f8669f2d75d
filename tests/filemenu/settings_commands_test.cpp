// Edit > System Preferences, Interface Options and Supervisor Password
// through the command runner: each screen runs and saves.
#include <gtest/gtest.h>

#include <cstring>

#include "commandtable.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "filemenu.h"
#include "filenew.h"
#include "mastertyped.h"
#include "records/interfacepref_record.h"
#include "records/systempref_record.h"
#include "settingstyped.h"
#include "usersfolder.h"

namespace settingscommandstest {

// A company made by File > New, the liability 2000 typed on the account
// screen and set as the vendors' second account on the interface screen.
class SettingsCommands : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Settings Company");
    if (HasFatalFailure()) return;
    users::Opened();
    SignedOnAs(kAccessSupervisor, nullptr);
    mastertyped::Accounts({{"2000", "Payables", "L"}});
    settingstyped::Interface({{kIfaceSecondVendorAccount, "2000"}});
    if (HasFatalFailure()) return;
    // An older file's letter in option 20, which no screen types.
    TagSystemPref sys{};
    ASSERT_TRUE(Stored(kPrefKeySystem, &sys));
    sys.options[20] = 'X';
    Put(sys);
    ASSERT_TRUE(FileMenuRegister());
  }
};

TEST_F(SettingsCommands, EachCommandRunsItsScreen) {
  {
    users::Screens screens("\"C\" F10");
    MenuCommandRun(kCmdInterfaceOptions, "");
    EXPECT_TRUE(screens.Saw("Interface Options")) << screens.All();
    InterfacePref iface{};
    ASSERT_TRUE(Stored(kPrefKeyInterface, &iface));
    EXPECT_EQ(iface.departmentMode, 'C');
  }
  {
    users::Screens screens("F10");
    MenuCommandRun(kCmdSystemPreferences, "");
    EXPECT_TRUE(screens.Saw("System Preferences")) << screens.All();
    TagSystemPref sys{};
    ASSERT_TRUE(Stored(kPrefKeySystem, &sys));
    EXPECT_EQ(sys.options[20], 'N') << "a letter other than Y or N is saved as N";
  }
  {
    users::Screens screens("\"Pier9\" Enter \"Pier9\" F10");
    MenuCommandRun(kCmdSupervisorPassword, "");
    EXPECT_TRUE(screens.Saw("Supervisor Password")) << screens.All();
    EXPECT_TRUE(SupervisorPasswordMatches("Pier9"));
  }
}

}  // namespace settingscommandstest

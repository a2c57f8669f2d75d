// Edit > System Preferences, Interface Options and Supervisor Password
// through the command runner: each screen runs and saves.
#include <gtest/gtest.h>

#include <cstring>

#include "builders.h"
#include "commandtable.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "filemenu.h"
#include "records/interfacepref_record.h"
#include "records/systempref_record.h"
#include "usersfolder.h"

namespace settingscommandstest {

class SettingsCommands : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    if (HasFatalFailure()) return;
    for (int file : {kAcctFile, kCustomerFile, kProductFile})
      ASSERT_EQ(FileCreate(file, 0, nullptr, nullptr, nullptr), 0) << file;
    TagAccount a = build::Account("2000");
    FileHandle h;
    ASSERT_EQ(h.Open(kAcctFile), 0);
    ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, &a, sizeof a), 0);
    h.Close();
    InterfacePref iface = Keyed<InterfacePref>(kPrefKeyInterface);
    iface.departmentMode = 'N';
    PkTextPadCopy(iface.accounts[kIfaceSecondVendorAccount], "2000", 10);
    Put(iface);
    TagSystemPref sys{};
    ASSERT_TRUE(Stored(kPrefKeySystem, &sys));
    for (auto [offset, letter] : {std::pair{310, 'T'}, {311, 'I'}, {312, 'A'}, {321, 'M'}, {325, 'C'}, {324, 'X'}})
      reinterpret_cast<char*>(&sys)[offset] = letter;
    Put(sys);
    SignedOnAs(kAccessSupervisor, nullptr);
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

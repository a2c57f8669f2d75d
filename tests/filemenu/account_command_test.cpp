// Edit > Chart of Accounts through the command runner: command 120 with a
// launch string opens the account it names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commandtable.h"
#include "core/sharedstate.h"
#include "filemenu.h"
#include "filenew.h"
#include "mastertyped.h"
#include "records/acctnumber.h"
#include "usersfolder.h"

namespace {

// A company made by File > New, a supervisor signed on, and the group
// account 1000 typed on the account screen.
class AccountCommand : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Account Command Company");
    if (HasFatalFailure()) return;
    users::Opened();
    SignedOnAs(kAccessSupervisor, nullptr);
    ASSERT_TRUE(FileMenuRegister());
    mastertyped::Chart({{.number = "1000", .type = "A", .description = "Current assets", .cls = "G"}});
  }
  TagAccount Stored() {
    char key[sizeof(TagAccount::accountNumber)] = {};
    AcctNumberPut(key, "1000");
    return ReadBack<TagAccount>(kAcctFile, key, sizeof key);
  }
};

TEST_F(AccountCommand, TheLaunchStringOpensTheAccount) {
  ASSERT_STREQ(Stored().description, "Current assets");
  users::Screens screens("Enter \"Cash and bank\" F10");
  MenuCommandRun(kCmdChartOfAccounts, "cdno='1000'");
  ASSERT_FALSE(screens.Seen().empty());
  EXPECT_NE(screens.Seen().front().find("Current assets"), std::string::npos) << screens.All();
  EXPECT_STREQ(Stored().description, "Cash and bank") << screens.All();
}

}  // namespace

// Edit > Chart of Accounts through the command runner: command 120 with a
// launch string opens the account it names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "builders.h"
#include "commandtable.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "filemenu.h"
#include "lookups/lookupprefs.h"
#include "records/companypref_record.h"
#include "records/lookuppref_record.h"
#include "usersfolder.h"

namespace {

class AccountCommand : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    if (HasFatalFailure()) return;
    LookupPrefs lookups;
    LookupPrefsInit(reinterpret_cast<char*>(&lookups));
    Put(lookups);
    Put(Keyed<CompanyRec>(kPrefKeyCompany));
    SignedOnAs(kAccessSupervisor, nullptr);
    ASSERT_TRUE(FileMenuRegister());
    ASSERT_EQ(FileCreate(kAcctFile, 0, nullptr, nullptr, nullptr), 0);
    TagAccount a = build::Account("1000", "", '1', kAcctTypeAsset, 'G');
    std::snprintf(a.description, sizeof a.description, "Current assets");
    FileHandle h;
    ASSERT_EQ(h.Open(kAcctFile), 0);
    ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, &a, sizeof a), 0);
  }
  TagAccount Stored() {
    TagAccount a{};
    FileHandle h;
    EXPECT_EQ(h.Open(kAcctFile), 0);
    char key[nx::kMaxKeyLength] = "1000      ";
    EXPECT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &a, sizeof a), 0);
    h.Close();
    return a;
  }
};

TEST_F(AccountCommand, TheLaunchStringOpensTheAccount) {
  users::Screens screens("Enter \"Cash and bank\" F10");
  MenuCommandRun(kCmdChartOfAccounts, "cdno='1000'");
  ASSERT_FALSE(screens.Seen().empty());
  EXPECT_NE(screens.Seen().front().find("Current assets"), std::string::npos) << screens.All();
  EXPECT_STREQ(Stored().description, "Cash and bank") << screens.All();
}

}  // namespace

// System preferences: the default record, the flag cache and its tests, and
// the class that reads the record for voucher and quote settings.
#include <gtest/gtest.h>

#include <cstring>

#include "company.h"
#include "fieldtypist.h"
#include "filenew.h"
#include "core/filehandle.h"
#include "core/syspref.h"
#include "panelkit/keys.h"
#include "panelkit/panelkit.h"
#include "peer.h"
#include "screens.h"
#include "settingstyped.h"
#include "syspreftyped.h"

namespace {

using corefiles::Reports;

TagSystemPref Defaults() {
  TagSystemPref p;
  SysPrefDefault(reinterpret_cast<char*>(&p));
  return p;
}

class SystemPrefs : public company::CompanyFolder {};

// A company made by File > New, its preferences changed on their screen.
class NewCompanyPrefs : public SystemPrefs {
 protected:
  void SetUp() override {
    SystemPrefs::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Preferences Test Company");
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
    Reports().clear();
  }
  // The fields typed on System Preferences and saved.
  static void Typed(std::vector<std::pair<int, std::string>> fields) {
    fieldtypist::Typist keys(std::move(fields), "F10");
    EXPECT_EQ(EditSystemPref(), 0);
    EXPECT_EQ(keys.Missed(), "") << keys.All();
  }
};

TEST_F(NewCompanyPrefs, LoadFillsTheCacheFromTheRecordAsItsScreenSavesIt) {
  syspreftyped::Change({{kSysOptGLOnLine, 'Y'}}, {{1, 'Y'}});
  SysPrefSetChar(kSysOptGLOnLine, 'N');
  char buffer[kSystemPrefSize];
  ASSERT_EQ(SysPrefLoad(0, buffer), 0);
  const TagSystemPref stored = syspreftyped::Stored();
  EXPECT_EQ(std::memcmp(buffer, &stored, sizeof stored), 0);
  EXPECT_TRUE(SysPrefIsYes(kSysOptGLOnLine));
  EXPECT_TRUE(SysPrefJrnlFlag1(syspreftyped::kCashJournal));
  EXPECT_TRUE(SysPrefFlagIs(40 + 7 * syspreftyped::kCashJournal + 1, 'Y'));
  EXPECT_FALSE(SysPrefJrnlFlag1(2));
  EXPECT_TRUE(Reports().empty());
}

TEST_F(SystemPrefs, TheDefaultRecord) {
  ASSERT_EQ(PathsSet("/opt/zor", dir_.c_str(), nullptr), 0);
  TagSystemPref p = Defaults();
  EXPECT_EQ(std::memcmp(p.key, kPrefKeySystem, 16), 0);
  // The linked programs' folders sit beside the program's folder.
  EXPECT_STREQ(p.linkedFolders[0], "/opt/KYPWIN");
  EXPECT_STREQ(p.linkedFolders[1], "/opt/KYPOSWIN");
  EXPECT_STREQ(p.linkedFolders[2], "/opt/KYOEWIN");
  EXPECT_STREQ(p.linkedFolders[3], "");
  EXPECT_STREQ(p.linkedFolders[4], "/opt/KYJC");
  const char options[] = "NNYYNNTIAYYYNN\0YNCNNNKNNNYNN";
  EXPECT_EQ(std::memcmp(p.options, options, kSysOptionCount), 0);
  for (int j = 0; j < 8; ++j) EXPECT_EQ(std::memcmp(p.journalFlags[j], "YNYYYYY", 7), 0) << j;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&p);
  for (int b : {196, 303, 332, 333, 343, 407, 414, 429, 430, 431, 432, 438, 468}) EXPECT_EQ(bytes[b], 0) << b;
  ASSERT_EQ(PathsSet("/zor", dir_.c_str(), nullptr), 0);  // at the root
  EXPECT_STREQ(Defaults().linkedFolders[4], "/KYJC");
  // A folder too deep for the record's 35 characters: the root.
  ASSERT_EQ(PathsSet("/a-rather-long-folder-for-programs/zor", dir_.c_str(), nullptr), 0);
  EXPECT_STREQ(Defaults().linkedFolders[1], "/KYPOSWIN");
}

TEST_F(SystemPrefs, LoadFillsTheCacheFromTheRecord) {
  // Bytes no screen writes ('X', a lower-case 'y', a flag of 1), as an older file holds them.
  TagSystemPref p = Defaults();
  p.options[kSysOptGLOnLine] = 'Y';
  p.options[kSysOptCostingMethod] = 'X';
  p.options[20] = 'y';
  p.journalFlags[3][1] = 'Y';
  p.journalFlags[2][1] = 'N';
  p.journalFlags[5][6] = 1;
  Put(p);
  char buffer[kSystemPrefSize];
  ASSERT_EQ(SysPrefLoad(0, buffer), 0);
  EXPECT_EQ(std::memcmp(buffer, &p, sizeof p), 0);
  EXPECT_TRUE(SysPrefIsYes(kSysOptGLOnLine));
  EXPECT_FALSE(SysPrefIsYes(kSysOptCheckRegisterOnLine));
  EXPECT_EQ(SysPrefGetChar(kSysOptCostingMethod), 'A');
  EXPECT_TRUE(SysPrefFlagIs(kSysOptCostingMethod, 'X'));
  EXPECT_EQ(SysPrefGetChar(20), 'N');
  EXPECT_TRUE(SysPrefIsYes(20));
  EXPECT_EQ(SysPrefGetChar(kSysOptCashOrCheck), 'K');
  // Journal flag k of group j is record byte 344 + 7j + k (cache 40 + 7j + k).
  EXPECT_TRUE(SysPrefJrnlFlag1(3));
  EXPECT_TRUE(SysPrefFlagIs(40 + 7 * 3 + 1, 'Y'));
  EXPECT_FALSE(SysPrefJrnlFlag1(2));
  EXPECT_TRUE(SysPrefJrnlFlag6(5));
  EXPECT_TRUE(SysPrefJrnlFlag0(0));
  EXPECT_FALSE(SysPrefJrnlFlag1(0));
  EXPECT_TRUE(SysPrefJrnlFlag2(7));
  EXPECT_TRUE(SysPrefJrnlFlag3(4));

  for (int i : {-1, 165, 100000}) {
    EXPECT_FALSE(SysPrefIsYes(i));
    EXPECT_EQ(SysPrefGetChar(i), 0);
    EXPECT_EQ(SysPrefSetChar(i, 'Y'), 0);
  }
  EXPECT_FALSE(SysPrefJrnlFlag0(-1));
  EXPECT_FALSE(SysPrefJrnlFlag0(200));

  // A change of the cache lasts until the next load.
  SysPrefSetChar(kSysOptCheckRegisterOnLine, 'Y');
  EXPECT_TRUE(SysPrefIsYes(kSysOptCheckRegisterOnLine));
  ASSERT_EQ(SysPrefLoad(0, nullptr), 0);
  EXPECT_FALSE(SysPrefIsYes(kSysOptCheckRegisterOnLine));
  EXPECT_TRUE(Reports().empty());
}

// File > New always writes the record: a company without one is damaged.
TEST_F(SystemPrefs, WithoutARecordTheCacheHoldsTheDefaults) {
  SysPrefSetChar(kSysOptGLOnLine, 'Y');
  char buffer[kSystemPrefSize];
  EXPECT_EQ(SysPrefLoad(0, buffer), nx::kKeyNotFound);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].operation, nx::kOpGetEqual);
  EXPECT_FALSE(SysPrefIsYes(kSysOptGLOnLine));
  EXPECT_FALSE(SysPrefIsYes(kSysOptCheckRegisterOnLine));
  EXPECT_TRUE(SysPrefIsYes(kSysOptCustomerHistory));
  TagSystemPref d = Defaults();
  EXPECT_EQ(std::memcmp(buffer, &d, sizeof d), 0);
}

TEST_F(SystemPrefs, AMissingFileLeavesTheCacheAlone) {
  ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), (dir_ + "/none").c_str(), nullptr), 0);
  SysPrefSetChar(kSysOptGLOnLine, 'Y');
  EXPECT_EQ(SysPrefLoad(0, nullptr), nx::kFileNotFound);
  EXPECT_TRUE(Reports().empty());
  EXPECT_TRUE(SysPrefIsYes(kSysOptGLOnLine));
}

TEST_F(NewCompanyPrefs, LoadUsesACallersHandle) {
  settingstyped::SecurityOn();
  SysPrefSetChar(kSysOptUserSecurity, 'N');
  FileHandle h;
  ASSERT_EQ(h.Open(kFileGnrl), 0);
  EXPECT_EQ(SysPrefLoad(h.get(), nullptr), 0);
  EXPECT_TRUE(SysPrefIsYes(kSysOptUserSecurity));
  EXPECT_GE(NxRecordCount(h.get()), 1);
}

TEST_F(NewCompanyPrefs, VoucherAndQuoteSettingsAreReadAgainWhenAsked) {
  // Payables' voucher printed (byte 438), the General journal's one per page.
  Typed({{syspreftyped::kFieldJournal, "\"P\" Enter"}, {37, "\"Y\" Enter"}});
  Typed({{syspreftyped::kFieldJournal, "\"G\" Enter"}, {39, "\"Y\" Enter"}});
  ns_BASESYSP::CGnrlPreferences prefs;
  EXPECT_FALSE(prefs.Read());  // not open
  EXPECT_NE(prefs.GetResult(), 0);
  ASSERT_TRUE(prefs.OpenTable());
  ASSERT_TRUE(prefs.OpenTable());
  EXPECT_TRUE(prefs.PrintLedgerVoucher(2));
  EXPECT_FALSE(prefs.PauseLedgerVoucher(2));
  EXPECT_FALSE(prefs.PrintLedgerVoucher(0));
  EXPECT_TRUE(prefs.PerPageLedgerVoucher(0));
  EXPECT_FALSE(prefs.PrintLedgerVoucher(9));  // past the ledgers of the record
  EXPECT_FALSE(prefs.DeleteQuotes(true));
  EXPECT_EQ(reinterpret_cast<const char*>(prefs.GetSysPrefPtr())[438], 'Y');

  // Quotes deleted once converted, and Payables' voucher no longer printed.
  Typed({{23, "\"Y\" Enter"}, {syspreftyped::kFieldJournal, "\"P\" Enter"}, {37, "\"N\" Enter"}});
  prefs.SetLedger(2);
  EXPECT_TRUE(prefs.PrintLedgerVoucher(false));  // as read before
  EXPECT_FALSE(prefs.PrintLedgerVoucher(true));
  EXPECT_TRUE(prefs.DeleteQuotes(true));
  prefs.Close();
  EXPECT_FALSE(prefs.PrintLedgerVoucher(true));
  EXPECT_EQ(prefs.GetResult(), nx::kFileNotOpen);
}

TEST_F(SystemPrefs, WithoutARecordTheClassAnswersFalse) {
  ns_BASESYSP::CGnrlPreferences prefs;
  ASSERT_TRUE(prefs.OpenTable());
  EXPECT_FALSE(prefs.Read());
  EXPECT_EQ(prefs.GetResult(), nx::kKeyNotFound);
  EXPECT_FALSE(prefs.DeleteQuotes(true));
  EXPECT_TRUE(Reports().empty());
}

}  // namespace

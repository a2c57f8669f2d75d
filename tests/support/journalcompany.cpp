#include "journalcompany.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "corefiles.h"
#include "gnrlfile.h"
#include "maint/account/account_screen.h"
#include "maint/journal/journal_screen.h"
#include "mastertyped.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/acctnumber.h"
#include "records/codeform.h"
#include "records/companypref_record.h"
#include "records/interfacepref_record.h"
#include "records/journal_record.h"
#include "records/passwordspref_record.h"
#include "records/periodspref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"
#include "screens.h"
#include "settings/companyinfo.h"
#include "settings/periodrules.h"

namespace journaltest {

namespace {

// The letter that picks the type on the account screen's type field.
const char* TypeLetter(uint8_t type) {
  switch (type) {
    case kAcctTypeAsset: return "A";
    case kAcctTypeLiability: return "L";
    case kAcctTypeCapital: return "C";
    case kAcctTypeRevenue: return "R";
    default: return "E";
  }
}

// The accounts typed in one run of the account screen, each saved with F10:
// a level-1 account takes its type, a lower one its parent's.
void TypedChart(const std::vector<ChartAccount>& chart) {
  std::vector<mastertyped::CursorTypist::Record> records;
  for (const ChartAccount& c : chart) {
    std::vector<mastertyped::Typed> fields = {{kAcctFieldDescription, std::string("Account ") + c.number},
                                              {kAcctFieldClass, std::string(1, c.cls)},
                                              {kAcctFieldLevel, std::string(1, c.level)}};
    if (c.level == '1')
      fields.push_back({kAcctFieldType, TypeLetter(c.type)});
    else
      fields.push_back({kAcctFieldParent, c.parent});
    if (std::strcmp(c.number, "1000") == 0) fields.push_back({kAcctFieldBank, "Y"});
    records.push_back({c.number, fields});
  }
  mastertyped::CursorTypist typed(AccountFieldTable(), std::move(records), "F10", "F10 Esc");
  AccountScreen screen;
  screen.Run(nullptr);
  EXPECT_EQ(typed.Missed(), "") << typed.All();
  EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
  for (const ChartAccount& c : chart) {
    char key[sizeof(TagAccount::accountNumber)] = {};
    AcctNumberPut(key, c.number);
    const TagAccount a = company::CompanyFolder::ReadBack<TagAccount>(kAcctFile, key, sizeof key);
    EXPECT_EQ(a.accountClass, c.cls) << c.number << "\n" << typed.All();
    EXPECT_EQ(a.accountType, c.type) << c.number << "\n" << typed.All();
  }
}

}  // namespace

void JournalCompany::JournalSetUp(const JournalCompanyOptions& options) {
  CompanyFolder::SetUp();
  std::vector<int> files = {kAcctFile,     kJournalFile, kGLLineFile,  kGLHeaderFile, kFileGnrl,
                            kCheckRegFile, kAuditFile,   kCustomerFile, kVendorFile,  kCashHeaderFile};
  files.insert(files.end(), options.files.begin(), options.files.end());
  for (int file : files) Create({file});
  if (HasFatalFailure()) return;
  // The company and periods records as a new company has them, named as it
  // was made; the periods are set up on the company screen below.
  CompanyRec company{};
  std::memcpy(company.key, kPrefKeyCompany, sizeof company.key);
  std::snprintf(company.address.name, sizeof company.address.name, "%-30s", "Journal Test Company");
  PutPref(kPrefKeyCompany, &company, sizeof company);
  PeriodsRec blank{};
  std::memcpy(blank.key, kPrefKeyPeriods, sizeof blank.key);
  blank.currentPeriod = -1;
  for (int i = 0; i < kPeriodEntries; ++i) {
    blank.entries[i].status = 'O';
    blank.entries[i].activeMark = 'I';
    const int month = i < kPeriodNextYearEntry ? i : i - kPeriodNextYearEntry;
    if (month < 12) std::snprintf(blank.entries[i].name, sizeof blank.entries[i].name, "%s", PeriodMonthName(month + 1));
  }
  PutPref(kPrefKeyPeriods, &blank, sizeof blank);
  // No screen sets the interface accounts to ones the chart lacks: they are
  // put in their stored form.
  if (options.interfaceAccounts)
    InterfaceAccounts({{kIfaceCash, "1000"}, {kIfaceReceivables, "1200"}, {kIfacePayables, "2000"}});
  else
    InterfaceAccounts({});
  TransInfoPref info{};
  std::memcpy(info.key, kPrefKeyTransInfo, sizeof info.key);
  PutPref(kPrefKeyTransInfo, &info, sizeof info);
  PasswordsPref passwords{};
  std::memcpy(passwords.key, kPrefKeyPasswords, sizeof passwords.key);
  PutPref(kPrefKeyPasswords, &passwords, sizeof passwords);
  PostAtOnce(options.postAtOnce);
  PkProgramDateSet(kToday);
  SignedOnAs(kAccessSupervisor, nullptr);
  // The screen offers twelve months from January of the working date's
  // year; March is made current with F3 on its row.
  {
    ScreenRecorder keys("Enter*16 F3 Enter F10");
    EditCompanyId();
    PeriodsRec periods{};
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeyPeriods, &periods));
    ASSERT_EQ(periods.periodCount, 12) << keys.All();
    ASSERT_EQ(periods.currentPeriod, 3) << keys.All();
    ASSERT_EQ(periods.entries[0].startDate, PkDateMake(2024, 1, 1)) << keys.All();
  }
  std::vector<ChartAccount> chart = {{"6900", "", '1', kAcctTypeExpense, 'G'},  {"6000", "6900", '2', kAcctTypeExpense, 'D'},
                                     {"1900", "", '1', kAcctTypeAsset, 'G'},    {"1000", "1900", '2', kAcctTypeAsset, 'D'},
                                     {"2900", "", '1', kAcctTypeLiability, 'G'}, {"2100", "2900", '2', kAcctTypeLiability, 'D'}};
  chart.insert(chart.end(), options.accounts.begin(), options.accounts.end());
  TypedChart(chart);
  if (HasFailure()) return;
  {
    ScreenRecorder keys("\"GJ\" Enter \"" + std::to_string(options.counter) + "\" Enter F10 Esc");
    EditJournalCodes(nullptr);
    char key[kJournalCodeSize] = {};
    CodeFormPut(key, "GJ", kJournalCodeChars);
    ASSERT_EQ(ReadBack<JournalRec>(kJournalFile, key, sizeof key).counter, options.counter) << keys.All();
  }
}

void JournalCompany::TearDown() {
  NxFaultClear();
  PkProgramDateSet(0);
  CompanyFolder::TearDown();
}

void JournalCompany::PostAtOnce(bool on) {
  SystemOptions({{kSysOptGLPostAtOnce, on ? 'Y' : 'N'}, {kSysOptCheckRegisterOnLine, 'Y'}});
}

std::string JournalCompany::Failures() {
  std::string out;
  for (const corefiles::Report& r : corefiles::Reports())
    out += "status " + std::to_string(r.status) + " op " + std::to_string(r.operation) + " on " + r.path + "\n";
  return out;
}

std::vector<TagGLHeader> JournalCompany::Headers() { return All<TagGLHeader>(kGLHeaderFile); }
std::vector<TagLedgerDetail> JournalCompany::Lines() { return All<TagLedgerDetail>(kGLLineFile); }

TagAccount JournalCompany::Acct(const char* number) {
  char key[11] = {};
  AcctNumberPut(key, number);
  return ReadBack<TagAccount>(kAcctFile, key, sizeof key);
}

}  // namespace journaltest

#include "journalcompany.h"

#include <cstdio>
#include <cstring>

#include "builders.h"
#include "core/datafiletable.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "corefiles.h"
#include "gnrlfile.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"
#include "records/acctnumber.h"
#include "records/codeform.h"
#include "records/interfacepref_record.h"
#include "records/journal_record.h"
#include "records/passwordspref_record.h"
#include "records/periodspref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"

namespace journaltest {

void JournalCompany::JournalSetUp(const JournalCompanyOptions& options) {
  CompanyFolder::SetUp();
  std::vector<int> files = {kAcctFile,     kJournalFile, kGLLineFile,  kGLHeaderFile, kFileGnrl,
                            kCheckRegFile, kAuditFile,   kCustomerFile, kVendorFile,  kCashHeaderFile};
  files.insert(files.end(), options.files.begin(), options.files.end());
  for (int file : files) Create({file});
  if (HasFatalFailure()) return;
  PeriodsRec p = gnrlfile::TwelvePeriods(2024, 3);
  PutPref(kPrefKeyPeriods, &p, sizeof p);
  InterfacePref iface{};
  std::memcpy(iface.key, kPrefKeyInterface, sizeof iface.key);
  iface.departmentMode = 'N';
  if (options.interfaceAccounts) {
    AcctNumberPut(iface.accounts[kIfaceCash], "1000");
    AcctNumberPut(iface.accounts[kIfaceReceivables], "1200");
    AcctNumberPut(iface.accounts[kIfacePayables], "2000");
  }
  PutPref(kPrefKeyInterface, &iface, sizeof iface);
  TransInfoPref info{};
  std::memcpy(info.key, kPrefKeyTransInfo, sizeof info.key);
  PutPref(kPrefKeyTransInfo, &info, sizeof info);
  PasswordsPref passwords{};
  std::memcpy(passwords.key, kPrefKeyPasswords, sizeof passwords.key);
  PutPref(kPrefKeyPasswords, &passwords, sizeof passwords);
  PostAtOnce(options.postAtOnce);
  std::vector<ChartAccount> chart = {{"6900", "", '1', kAcctTypeExpense, 'G'},  {"6000", "6900", '2', kAcctTypeExpense, 'D'},
                                     {"1900", "", '1', kAcctTypeAsset, 'G'},    {"1000", "1900", '2', kAcctTypeAsset, 'D'},
                                     {"2900", "", '1', kAcctTypeLiability, 'G'}, {"2100", "2900", '2', kAcctTypeLiability, 'D'}};
  chart.insert(chart.end(), options.accounts.begin(), options.accounts.end());
  for (const ChartAccount& c : chart) {
    TagAccount a = build::Account(c.number, c.parent, c.level, c.type, c.cls);
    std::snprintf(a.description, sizeof a.description, "Account %s", c.number);
    if (std::strcmp(c.number, "1000") == 0) a.bankFlag = 'Y';
    a.balance = c.balance;
    Insert(kAcctFile, a);
  }
  JournalRec gj{};
  CodeFormPut(gj.code, "GJ", kJournalCodeChars);
  gj.counter = options.counter;
  Insert(kJournalFile, gj);
  PkProgramDateSet(kToday);
  SharedStateGet()->accessLevel = kAccessSupervisor;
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

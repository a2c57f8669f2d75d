/*
 * Builds the journal test company by typing it on the program's screens, each step resting on the
 * ones before: date, company, sign-on, period, chart, journal, interface accounts, security and
 * options. Values typed for the chart and the journal are read back and checked. TearDown checks
 * the books and resets the program date.
 */
#include "journalcompany.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "bookscheck.h"
#include "core/datafiletable.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "corefiles.h"
#include "filenew.h"
#include "gnrlfile.h"
#include "maint/account/account_screen.h"
#include "maint/journal/journal_screen.h"
#include "mastertyped.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"
#include "records/acctnumber.h"
#include "records/codeform.h"
#include "records/journal_record.h"
#include "screens.h"
#include "settingstyped.h"

namespace journaltest {

namespace {

// The letter that picks the type on the account screen's type field.
const char* TypeLetter(uint8_t type) {
  // A type outside the four named cases is typed as E.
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
  std::vector<mastertyped::ChartRow> rows;
  for (const ChartAccount& c : chart) {
    // A level-1 account is typed with no parent even if the entry names one, and number 1000 alone
    // is marked as the bank.
    rows.push_back({.number = c.number,
                    .type = TypeLetter(c.type),
                    .description = std::string("Account ") + c.number,
                    .cls = c.cls == kAcctClassGroup ? "G" : "D",
                    .parent = c.level == '1' ? "" : c.parent,
                    .level = c.level,
                    .bank = std::strcmp(c.number, "1000") == 0});
  }
  const std::vector<TagAccount> stored = mastertyped::Chart(rows);
  // Matches by position, so the stored accounts must come back in the order typed. For 6000 under
  // 6900 this proves that the type was taken over from the parent.
  for (size_t i = 0; i < chart.size(); ++i) EXPECT_EQ(stored[i].accountType, chart[i].type) << chart[i].number;
}

}  // namespace

// A fatal failure in a helper returns from that helper alone, so the checks between the steps keep
// the set-up from typing on into a half-made company.
void JournalCompany::JournalSetUp(const JournalCompanyOptions& options) {
  CompanyFolder::SetUp();
  if (HasFatalFailure()) return;
  // The periods of a new company are the working date's year.
  PkProgramDateSet(kToday);
  filenew::Made(dir_, "Journal Test Company");
  if (HasFatalFailure()) return;
  SignedOnAs(kAccessSupervisor, nullptr);
  settingstyped::CurrentPeriod(3);
  if (HasFatalFailure()) return;
  // Parents stand before their children, as 6900 before 6000, because a lower account names its
  // parent when typed. The accounts from the options come last and can hang under any of these.
  std::vector<ChartAccount> chart = {{"6900", "", '1', kAcctTypeExpense, 'G'},  {"6000", "6900", '2', kAcctTypeExpense, 'D'},
                                     {"1900", "", '1', kAcctTypeAsset, 'G'},    {"1000", "1900", '2', kAcctTypeAsset, 'D'},
                                     {"2900", "", '1', kAcctTypeLiability, 'G'}, {"2100", "2900", '2', kAcctTypeLiability, 'D'}};
  if (options.interfaceAccounts)
    chart.insert(chart.end(),
                 {{"1200", "1900", '2', kAcctTypeAsset, 'D'}, {"2000", "2900", '2', kAcctTypeLiability, 'D'}});
  chart.insert(chart.end(), options.accounts.begin(), options.accounts.end());
  TypedChart(chart);
  // Tests for any failure, not just a fatal one, because the type check in TypedChart is an
  // EXPECT.
  if (HasFailure()) return;
  TypedJournal("GJ", options.counter);
  if (HasFatalFailure()) return;
  // A new company has no interface accounts.
  if (options.interfaceAccounts)
    TypedInterface({{kIfaceCash, "1000"}, {kIfaceReceivables, "1200"}, {kIfacePayables, "2000"}});
  // Security on, so that changes are audited and rights checked.
  settingstyped::SecurityOn();
  PostAtOnce(options.postAtOnce);
}

void JournalCompany::TearDown() {
  // Planted faults are cleared first so that they cannot disturb the reads of the books check.
  NxFaultClear();
  if (!skipBooks_ && !HasFatalFailure()) EXPECT_BOOKS_AGREE(dir_);
  PkProgramDateSet(0);
  CompanyFolder::TearDown();
}

void JournalCompany::PostAtOnce(bool on) {
  // The check register is set to Y whichever way posting is switched.
  settingstyped::Options({{kSysOptGLPostAtOnce, on ? 'Y' : 'N'}, {kSysOptCheckRegisterOnLine, 'Y'}});
}

void JournalCompany::TypedOptions(std::initializer_list<std::pair<int, char>> options) {
  settingstyped::Options(options);
}

void JournalCompany::TypedJournal(const char* code, int32_t counter) {
  // For GJ and 0 the keys are "GJ" Enter "0" Enter F10 Esc. They must be queued before the screen
  // is opened on the next line.
  ScreenRecorder keys(std::string("\"") + code + "\" Enter \"" + std::to_string(counter) + "\" Enter F10 Esc");
  EditJournalCodes(nullptr);
  char key[kJournalCodeSize] = {};
  CodeFormPut(key, code, kJournalCodeChars);
  ASSERT_EQ(ReadBack<JournalRec>(kJournalFile, key, sizeof key).counter, counter) << keys.All();
}

void JournalCompany::TypedAccounts(const std::vector<ChartAccount>& chart) { TypedChart(chart); }

void JournalCompany::TypedInterface(std::initializer_list<std::pair<int, const char*>> slots) {
  settingstyped::Interface(slots);
}

std::string JournalCompany::Failures() {
  std::string out;
  // One line for each failure reported; the text is empty when there was none.
  for (const corefiles::Report& r : corefiles::Reports())
    out += "status " + std::to_string(r.status) + " op " + std::to_string(r.operation) + " on " + r.path + "\n";
  return out;
}

std::vector<TagGLHeader> JournalCompany::Headers() { return All<TagGLHeader>(kGLHeaderFile); }
std::vector<TagLedgerDetail> JournalCompany::Lines() { return All<TagLedgerDetail>(kGLLineFile); }

TagAccount JournalCompany::Acct(const char* number) {
  // The typed number is turned into its stored form first, as the file is keyed by that.
  char key[11] = {};
  AcctNumberPut(key, number);
  return ReadBack<TagAccount>(kAcctFile, key, sizeof key);
}

}  // namespace journaltest

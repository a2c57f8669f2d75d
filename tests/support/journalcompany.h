// A company that keeps a general journal, made as File > New makes a blank
// one on the program date 15 March 2024: the twelve months of 2024 with
// March current, a small chart (expenses 6000 under 6900, the bank 1000
// under 1900, accrued payables 2100 under 2900) and journal GJ; a
// supervisor. The periods, the chart, the journal, the interface accounts
// and the system options are typed on their screens.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "company.h"
#include "core/screenfields.h"
#include "records/account_record.h"
#include "records/gltran_record.h"

namespace journaltest {

inline constexpr int32_t kToday = 20240315;

// A text field without its padding.
inline std::string Trim(const char* field, size_t width) { return FieldTrimmedOf(field, width); }

// An account as typed: a level-1 account takes its type, a lower one its
// parent's (type then only tells what the screen must have stored).
struct ChartAccount {
  const char* number;
  const char* parent;
  char level;
  uint8_t type;
  char cls;
};

struct JournalCompanyOptions {
  std::vector<ChartAccount> accounts;  // beside the small chart
  int32_t counter = 0;                 // GJ's last number, typed on its screen
  bool interfaceAccounts = false;      // cash 1000, receivables 1200 and payables 2000, in the chart too
  bool postAtOnce = false;
};

class JournalCompany : public company::CompanyFolder {
 protected:
  void JournalSetUp(const JournalCompanyOptions& options);
  // Ends with the books check unless the test planted a fault.
  void TearDown() override;
  bool skipBooks_ = false;  // set where the test says which planted record the books disagree with

  // Posting on save, with the check register on line, typed on the System
  // Preferences screen.
  void PostAtOnce(bool on);
  // Yes/No options of the System Preferences screen's left column (product
  // history, security, ledger, posting at once, any account, register, cash
  // posting at once) typed there and saved, the questions answered Continue.
  void TypedOptions(std::initializer_list<std::pair<int, char>> options);
  // A journal and its last number typed on the journal-code screen.
  static void TypedJournal(const char* code, int32_t counter);
  // Accounts typed on the account screen, each saved with F10.
  static void TypedAccounts(const std::vector<ChartAccount>& chart);
  // The interface accounts of the slots (kIface...) typed on the interface
  // screen, in slot order.
  void TypedInterface(std::initializer_list<std::pair<int, const char*>> slots);
  // The record-manager failures reported, for failure messages.
  static std::string Failures();
  std::vector<TagGLHeader> Headers();
  std::vector<TagLedgerDetail> Lines();
  TagAccount Acct(const char* number);
};

}  // namespace journaltest

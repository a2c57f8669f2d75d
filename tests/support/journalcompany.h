// A company that keeps a general journal: the ledger's files, the twelve
// months of 2024 with March current, the preferences the journal screens
// read, a small chart (expenses 6000 under 6900, the bank 1000 under 1900,
// accrued payables 2100 under 2900) and journal GJ; the program date
// 15 March 2024, a supervisor. The periods, the chart and the journal are
// typed on their screens.
#pragma once
#include <cstdint>
#include <string>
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
  std::vector<int> files;              // beside the ledger's own
  std::vector<ChartAccount> accounts;  // beside the small chart
  int32_t counter = 0;                 // GJ's last number, typed on its screen
  bool interfaceAccounts = false;      // cash 1000, receivables 1200, payables 2000
  bool postAtOnce = false;
};

class JournalCompany : public company::CompanyFolder {
 protected:
  void JournalSetUp(const JournalCompanyOptions& options);
  void TearDown() override;

  // Posting on save, with the check register on line.
  void PostAtOnce(bool on);
  // The record-manager failures reported, for failure messages.
  static std::string Failures();
  std::vector<TagGLHeader> Headers();
  std::vector<TagLedgerDetail> Lines();
  TagAccount Acct(const char* number);
};

}  // namespace journaltest

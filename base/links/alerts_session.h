// The alerts session behind the C table of alerts.h: opens the company's
// files on demand (read-only), walks a rule's range of accounts, customers,
// vendors or products and writes an alert for every hit into the caller's
// alerts file. Account rules see balances projected with every saved but
// unposted transaction; the projection is the session's own, built once and
// kept until Close.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>

#include "alerts.h"
#include "core/filehandle.h"
#include "links/acct_table.h"
#include "links/alerts_table.h"
#include "records/account_record.h"

// Slots of the session's data files, in the order they are kept.
enum AlertsFileSlot : int {
  kAlertsAcct,
  kAlertsCust,
  kAlertsSper,
  kAlertsAroh,
  kAlertsArop,
  kAlertsInhd,
  kAlertsIndt,
  kAlertsBord,
  kAlertsVend,
  kAlertsApoh,
  kAlertsApop,
  kAlertsPurh,
  kAlertsPurd,
  kAlertsProd,
  kAlertsFileCount
};

// One range selector: the entity, the key path walked and the field compared
// with the range texts (length 0: an empty text).
struct AlertsRange {
  int32_t selector;
  int entity;
  int16_t keyPath;
  int offset;
  int length;
};
// The selector's entry, or null for a selector outside the table.
const AlertsRange* AlertsRangeOf(int32_t selector);
// Whether a record's field passes the range: each text cut at its NUL and
// trailing blanks, a blank bound passes everything.
bool AlertsInRange(const char* field, int length, const char* from, const char* to);

// A quantity as a document line shows it: formatted with the line's factor
// and read back.
double AlertRound4(double value, int16_t decimals);

// Detail accounts only: a negative balance becomes positive on the other
// side (types 1, 5, 7 become 6, others 7).
void AcctBalanceNormalise(TagAccount* account);

// Account numbers counted once.
class AcctBalanceSet {
 public:
  // True when the number was not in the set (it is now).
  bool Add(const char* number);

 private:
  std::set<std::string> numbers_;
};

class AlertsSession : public IAlertsSession {
 public:
  AlertsSession();
  ~AlertsSession();
  AlertsSession(const AlertsSession&) = delete;
  AlertsSession& operator=(const AlertsSession&) = delete;

  bool SetContext(int16_t alertsHandle, int32_t asOfDate);
  bool Close();
  bool CheckRule(AlertRuleRec* rule, int32_t unused);

  int16_t Handle(int slot) const { return files_[slot].get(); }
  int32_t AsOfDate() const { return asOf_; }
  int PeriodNumber() const { return periodNumber_; }
  // The session's projection, for a look at its accounts.
  AcctTable& Projection() { return table_; }

 private:
  bool OpenFiles(std::initializer_list<int> slots);
  bool OpenAccountFiles();
  bool OpenCustomerFiles();
  bool OpenVendorFiles();
  bool OpenProductFiles();
  // 0, or the status of the step that failed (the table is then dropped).
  int BuildProjection();

  bool CheckAccounts(AlertRuleRec* rule);
  bool CheckCustomers(const AlertRuleRec& rule);
  bool CheckVendors(const AlertRuleRec& rule);
  bool CheckProducts(const AlertRuleRec& rule);
  bool AccountTotals(const AlertRuleRec& rule, int partySlot);
  bool InventoryTotals(const AlertRuleRec& rule);
  bool SidesTotals(AlertRuleRec* rule);

  FileHandle files_[kAlertsFileCount];
  AlertsAlertTable alerts_;
  int32_t asOf_ = 0;
  int periodNumber_ = 0;
  AcctTable table_;
};

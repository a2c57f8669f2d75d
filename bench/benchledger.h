// A company's ledger set-up for the benchmarks of cash runs: preferences,
// interface accounts and the chart the runs post to.
#pragma once
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "benchcompany.h"
#include "core/datafiles.h"
#include "core/syspref.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/account_record.h"
#include "records/interfacepref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"

namespace benchledger {

class Gnrl {
 public:
  Gnrl() { ok_ = NxOpen(&h_, FilePath(kFileGnrl), 0) == 0; }
  ~Gnrl() {
    if (h_) NxClose(h_);
  }
  Gnrl(const Gnrl&) = delete;
  Gnrl& operator=(const Gnrl&) = delete;
  template <class Record>
  bool Put(const char* key, Record r) {
    std::memcpy(&r, key, 16);
    return ok_ && NxWrite(nx::kOpInsert, h_, nullptr, &r, sizeof r) == 0;
  }

 private:
  int16_t h_ = 0;
  bool ok_ = false;
};

// The ledger and the register on line, twelve periods of 2024 and of the
// next year (March the current one), the interface accounts and the
// transaction counters; options: further system options set to 'Y'.
inline bool Preferences(std::initializer_list<int> options = {}) {
  Gnrl gnrl;
  TagSystemPref sys{};
  SysPrefDefault(reinterpret_cast<char*>(&sys));
  sys.options[kSysOptGLOnLine] = 'Y';
  sys.options[kSysOptCheckRegisterOnLine] = 'Y';
  for (int option : options) sys.options[option] = 'Y';
  InterfacePref iface{};
  iface.departmentMode = 'N';
  const std::pair<int, const char*> slots[] = {{kIfaceCash, "1000"},
                                                {kIfaceReceivables, "1200"},
                                                {kIfacePayables, "2000"},
                                                {kIfaceReceiptDiscounts, "4900"},
                                                {kIfacePaymentDiscounts, "5900"}};
  for (auto [slot, account] : slots) PkTextPadCopy(iface.accounts[slot], account, 10);
  const bool ok = gnrl.Put(kPrefKeySystem, sys) && gnrl.Put(kPrefKeyInterface, iface) &&
                  gnrl.Put(kPrefKeyTransInfo, TransInfoPref{});
  return ok && benchutil::PutPeriods(2024, 3) && SysPrefLoad(0, nullptr) == 0;
}

// The chart: bank account 1000, the interface accounts and three expense
// accounts 6000 to 6200.
inline bool Accounts() {
  int16_t h = 0;
  if (NxOpen(&h, FilePath(kAcctFile), 0) != 0) return false;
  bool ok = true;
  for (const char* number : {"1000", "1200", "2000", "4900", "5900", "6000", "6100", "6200"}) {
    TagAccount a{};
    PkTextPadCopy(a.accountNumber, number, 10);
    std::snprintf(a.description, sizeof a.description, "Account %s", number);
    a.level = '1';
    a.accountType = number[0] == '6' ? kAcctTypeExpense : kAcctTypeAsset;
    a.accountClass = kAcctClassDetail;
    a.bankFlag = std::strcmp(number, "1000") == 0 ? 'Y' : 'N';
    ok = ok && NxWrite(nx::kOpInsert, h, nullptr, &a, sizeof a) == 0;
  }
  NxClose(h);
  return ok;
}

}  // namespace benchledger

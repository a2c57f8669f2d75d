// The cash company made ready to type on the Checks, Deposits and Cash
// Adjustments screens: March 2024 the current period and the program's date
// the 15th, the settings store, bank account 1000 and checks written by hand
// unless chosen, each typed on its screen; user security on when a test asks.
// Only test programs that link the Transactions library include it.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cash_post_company.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "gnrlfile.h"
#include "mastertyped.h"
#include "maint/account/account_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/sysquery.h"
#include "panelkit/util.h"
#include "recpay_keys.h"
#include "records/acctnumber.h"
#include "records/cash_record.h"
#include "records/passwordspref_record.h"
#include "records/periodspref_record.h"
#include "records/systempref_record.h"
#include "regstash/regstash.h"
#include "screens.h"
#include "settings/password_screen.h"
#include "transmenu.h"
#include "zormenu.h"

namespace cashposttest {

class CashScreenCompany : public CashPost {
 protected:
  struct Setup {
    bool ledgerOnLine = true;
    bool registerOnLine = true;
  };
  CashScreenCompany() = default;
  explicit CashScreenCompany(Setup setup) : setup_(setup) {}

  void SetUp() override {
    CashPost::SetUp();
    if (HasFatalFailure()) return;
    AuditTrail();
    // The passwords record as File > New writes it (its library is not
    // linked here); the supervisor's is typed on its screen below.
    PasswordsPref passwords{};
    std::memcpy(passwords.key, kPrefKeyPasswords, sizeof passwords.key);
    passwords.conversionMark = 'L';
    PutPref(kPrefKeyPasswords, &passwords, sizeof passwords);
    Bank("1000");
    CompanyScreen("", 3);
    store_ = std::string(DataPath()) + "/" + kRsStoreName;
    RsStoreSet(store_.c_str());
    PkMemoryFreeSet(64.0 * 1024 * 1024);
    PkProgramDateSet(20240315);
    SharedStateGet()->accessLevel = kAccessSupervisor;
    // The Cash journal's lines were set with the ledger off: the switches
    // and options go in one save.
    syspreftyped::Change({{kSysOptGLOnLine, setup_.ledgerOnLine ? 'Y' : 'N'},
                          {kSysOptCheckRegisterOnLine, setup_.registerOnLine ? 'Y' : 'N'},
                          {kSysOptCheckMode, kCashModeManual}});
    // The ledger company typed C1 and V2 with tax code T0 and terms N30; C2
    // and V1 keep the blank account only older files bring.
  }
  // User security switched on, with the supervisor password it needs typed
  // first: every change is then entered in the audit trail. (The password's
  // hash is slow by design: only the tests that read the trail ask for it.)
  static void SecurityOn() {
    {
      ScreenRecorder password("\"Harbour7\" Enter \"Harbour7\" F10");
      EditPassword();
    }
    syspreftyped::Change({{kSysOptUserSecurity, 'Y'}});
  }
  void TearDown() override {
    PkProgramDateSet(0);
    PkMemoryFreeSet(-1);
    RsStoreSet(nullptr);
    CashPost::TearDown();
  }

  // The command run from the Transactions menu, on the transaction of the
  // number when one is given.
  static void Run(int32_t command, const std::string& number = "") {
    SharedStateGet()->command = command;
    const std::string params = number.empty() ? "" : "cdno='" + number + "'";
    EXPECT_EQ(TransMenuDispatch(params.c_str()), 0);
  }
  // The keys typed on Checks ('P') or Deposits ('R'); the number of the one
  // transaction they saved, without its leading blanks.
  std::string Typed(char kind, const std::string& script) {
    const size_t before = Headers().size();
    ScreenRecorder keys(script);
    Run(kind == kCashKindDeposit ? kCmdDeposits : kCmdChecks);
    const std::vector<TagCashHeader> headers = Headers();
    EXPECT_EQ(headers.size(), before + 1) << keys.All();
    if (headers.size() != before + 1) return "";
    return NumberOf(headers.back());
  }
  static std::string NumberOf(const TagCashHeader& h) {
    const std::string n = Trim(h.transNumber);
    return n.substr(n.find_first_not_of(' '));
  }
  // An invoice of the party of 1 March, due 10 April with the discount it
  // offers through March, typed and saved on the receivables or payables
  // screen.
  static void Invoice(int file, const char* code, const char* invoice, double amount, double discount = 0) {
    recpaykeys::Enter({.receivables = file == kOIFileReceivables, .party = code, .invoice = invoice,
                       .amount = amount, .discount = discount});
  }

  // The bank account's next deposit number and next check number, typed on
  // its bank screen (Shift+F5 on the account) and saved with F10.
  void BankNumbers(const char* account, int32_t nextDeposit, int32_t nextCheck) {
    FileHandle h = company::Opened(kAcctFile);
    char key[nx::kMaxKeyLength] = {};
    AcctNumberPut(key, account);
    TagAccount a{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &a, sizeof a), 0);
    ScreenRecorder keys("\"" + std::to_string(nextDeposit) + "\" Enter \"" + std::to_string(nextCheck) + "\" F10");
    EditAcctBank(h.get(), &a);
    h.Close();
    const TagAccount saved = ReadBack<TagAccount>(kAcctFile, key, kAcctNumberChars);
    ASSERT_EQ(saved.nextTransNumber, nextDeposit) << keys.All();
    ASSERT_EQ(saved.nextCheckNumber, nextCheck) << keys.All();
  }

  std::vector<TagCashHeader> Headers() { return All<TagCashHeader>(kCashHeaderFile); }
  std::vector<TagCashDetail> Lines() { return All<TagCashDetail>(kCashLineFile); }
  std::vector<TagCashDetail> LinesOf(const TagCashHeader& h) {
    std::vector<TagCashDetail> out;
    for (const TagCashDetail& l : Lines())
      if (CashLineOfHeader(l, h)) out.push_back(l);
    return out;
  }

  Setup setup_;
  std::string store_;
};

}  // namespace cashposttest

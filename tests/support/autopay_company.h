// A company for the automatic payments: the cash-posting company (ledger,
// register, payables with their headers) with bank account 1000 holding
// 500.00, a working date of 03/15/2024, vendors with names, and a session
// that is finalized at the end of every test. The invoices it pays are typed
// on the payables screen (tests/trans/ledger/autopay_typed.h).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "cash_post_company.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "mastertyped.h"
#include "maint/custvend/custvend_screen.h"
#include "screens.h"
#include "syspreftyped.h"
#include "panelkit/util.h"
#include "posting/cash/autopay.h"
#include "records/history_record.h"

namespace autopaytest {

using cashposttest::Trim;

inline constexpr int32_t kToday = 20240315;

// A payables invoice as typed.
struct Inv {
  const char* vendor;
  const char* number;
  double amount;             // a negative amount is a debit memo (a credit)
  int32_t due = 20240310;
  int32_t discountDate = 20240305;
  double discountAvailable = 0;
};

class AutoPay : public cashposttest::CashPost {
 protected:
  void SetUp() override {
    CashPost::SetUp();
    if (HasFatalFailure()) return;
    Create({kCustHistoryFile, kCustHistorySummaryFile, kVendHistoryFile, kVendHistorySummaryFile, kAuditFile});
    Options('M', 'N');
    PkProgramDateSet(kToday);
    Bank("1000", 'Y', 500.00);
    // The ledger company's vendors make way for each test's own: deleted on
    // the vendor screen (F6, the question answered Yes).
    for (const char* code : {"V1", "V2"}) {
      char key[sizeof(TagCustVend::code)] = {};
      CustVendCodeForm(key, code);
      const int32_t level = SharedStateGet()->accessLevel;
      SharedStateGet()->accessLevel = kAccessSupervisor;
      {
        HookRecorder typed(std::string("\"") + code + "\" Enter F6 Enter Esc");
        CustVendScreen screen(false);
        screen.Run(nullptr);
        EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
      }
      SharedStateGet()->accessLevel = level;
      FileHandle h = company::Opened(kVendorFile);
      TagCustVend v{};
      ASSERT_NE(NxRead(nx::kOpGetEqual, h.get(), key, &v, sizeof v), 0) << code << " still on file";
    }
  }
  void TearDown() override {
    AutoPayReleasePayment(&payment_);
    AutoPayFinalize(&s_);
    PkProgramDateSet(0);
    CashPost::TearDown();
  }

  // Ledger and register on line, as the cash-posting company types them,
  // then on System Preferences average costing, the vendors' history, the
  // automatic payments' checks written by hand ('M') or by computer ('C'),
  // and whether a check is posted as it is written.
  void Options(char checks, char postAtOnce) {
    Ledger(true, true);
    syspreftyped::Change({{kSysOptCostingMethod, 'A'},
                          {kSysOptVendorHistory, 'Y'},
                          {kAutoPayOptCheckKind, checks},
                          {kSysOptCashPostAtOnce, postAtOnce}});
  }

  // A vendor typed on its screen by a supervisor: its name, also the name
  // its checks are written to, on payables 2000 with the company's T0 and N30.
  static void Vendor(const char* code, const char* name) {
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    const TagCustVend v = mastertyped::Vendor(code, {{kCVFieldName, name},
                                                     {kVFieldControlAcct, "2000"},
                                                     {kVFieldTax, "T0"},
                                                     {kVFieldTerms, "N30"},
                                                     {kVFieldCheckName, name}});
    SharedStateGet()->accessLevel = level;
    EXPECT_STREQ(v.checkName, name) << code;
    EXPECT_EQ(v.balanceMethod, kBalanceOpenItem) << code;
  }

  // The vendor's invoice header found by the codes as typed.
  TagOpenInvoiceHdr HeaderOf(const char* vendor, const char* invoice) {
    for (const TagOpenInvoiceHdr& h : All<TagOpenInvoiceHdr>(kOIHdrFilePayables))
      if (Trim(h.code) == vendor && Trim(h.invoiceNumber) == invoice) return h;
    ADD_FAILURE() << "no header " << vendor << "/" << invoice;
    return {};
  }

  int Start(const char* settings = nullptr, int mode = kAutoPayKeepFiles) {
    AutoPayFinalize(&s_);
    return AutoPayInitialize(&s_, mode, settings);
  }
  // A selection with the cash applied.
  void Select(const char* settings = nullptr) {
    ASSERT_EQ(Start(settings), 0) << recorder_.All();
    ASSERT_EQ(AutoPaySelectInvoices(&s_, nullptr), 0) << recorder_.All();
  }
  // The work-file lines in the order set.
  std::vector<AutoPayLine> Lines() {
    std::vector<AutoPayLine> out;
    AutoPayLine l;
    for (int st = AutoPayGetFirstInvoice(&s_, &l); st == 0; st = AutoPayGetNextInvoice(&s_, &l)) out.push_back(l);
    return out;
  }
  // "vendor/invoice" of each line.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const AutoPayLine& l : Lines()) out.push_back(Trim(l.vendorCode) + "/" + Trim(l.invoiceNumber));
    return out;
  }
  AutoPayLine LineOf(const char* invoice) {
    for (const AutoPayLine& l : Lines())
      if (Trim(l.invoiceNumber) == invoice) return l;
    ADD_FAILURE() << "no line " << invoice;
    return {};
  }
  // Selects (or clears) every line as the list screen does.
  void SelectAll(bool on) {
    for (AutoPayLine l : Lines()) {
      if (on)
        AutoPayApplyPayment(&s_, &l, kAutoPayUnlimited);
      else
        AutoPayClearPayment(&s_, &l);
      ASSERT_EQ(AutoPayUpdateInvoice(&s_, &l), 0);
    }
  }
  // The payments as the check-number screen walks them: lines per payment.
  std::vector<int> Payments() {
    std::vector<int> out;
    for (int st = AutoPayGetFirstPayment(&s_, &payment_); st == 0; st = AutoPayGetNextPayment(&s_, &payment_))
      out.push_back(payment_.count);
    return out;
  }

  std::vector<TagCashHeader> Checks() { return All<TagCashHeader>(kCashHeaderFile); }
  std::vector<TagCashDetail> CheckLines() { return All<TagCashDetail>(kCashLineFile); }
  std::vector<TagOpenInvoice> Applications() {
    std::vector<TagOpenInvoice> out;
    for (const TagOpenInvoice& i : All<TagOpenInvoice>(kOIFilePayables, kOIKeyRecordId))
      if (i.type == kOITypePayment) out.push_back(i);
    return out;
  }

  AutoPaySession s_{};
  AutoPayPayment payment_{};
};

}  // namespace autopaytest

// The automatic-payments company as a user reaches it: the bank's 500.00
// from a posted journal entry, the payables invoices and debit memos typed
// on the payables screen with the ledger on, and a payment that reaches an
// invoice from elsewhere typed on the Checks screen. What those typed checks
// wrote is kept apart from what the automatic payments write.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "autopay_company.h"
#include "cash_keys.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "glsave.h"
#include "recpay_keys.h"
#include "screens.h"
#include "settings/password_screen.h"
#include "syspreftyped.h"
#include "transmenu.h"
#include "zormenu.h"

namespace autopaytest {

class AutoPayTyped : public AutoPay {
 protected:
  void SetUp() override {
    AutoPay::SetUp();
    if (HasFatalFailure()) return;
    // March made current on the company screen.
    CompanyScreen("", 3);
    if (HasFatalFailure()) return;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    // Security on as System Preferences takes it: the supervisor's password
    // typed on its screen first.
    {
      ScreenRecorder password("\"Harbour7\" Enter \"Harbour7\" F10");
      EditPassword();
    }
    syspreftyped::Change({{kSysOptUserSecurity, 'Y'}});
    Bank("1000", 'Y', 0);
    glsave::Save({.date = 20240301, .lines = {{"1000", 'D', 500}, {"4000", 'C', 500}}, .posted = kGLPosted});
    Typing();
  }

  // Invoices of 1 March typed on the payables screen, referenced "R-" and
  // their number; a negative amount a debit memo.
  void Put(std::initializer_list<Inv> invoices) {
    auto typed = [](int32_t date, char* out) {
      std::snprintf(out, 16, "%02d%02d%02d", date / 100 % 100, date % 100, date / 10000 % 100);
    };
    for (const Inv& i : invoices) {
      char due[16], discountDate[16];
      typed(i.due, due);
      typed(i.discountDate, discountDate);
      const std::string reference = std::string("R-") + i.number;
      recpaykeys::Enter({.receivables = false,
                         .party = i.vendor,
                         .type = i.amount < 0 ? 'D' : 'I',
                         .invoice = i.number,
                         .amount = std::fabs(i.amount),
                         .discount = i.discountAvailable,
                         .due = due,
                         .discountDate = discountDate,
                         .reference = reference.c_str()});
    }
    Typing();
  }
  void Put(const Inv& i) { Put({i}); }

  // A check written by hand to the vendor on the Checks screen for the
  // amount, paying the invoice (its lines list the vendor's invoices in
  // number order) with the discount it offers, or the one given.
  void PaidMeanwhile(const char* vendor, const char* invoice, double amount, const char* discount = nullptr) {
    const TagOpenInvoiceHdr before = HeaderOf(vendor, invoice);
    char money[32], check[16];
    std::snprintf(money, sizeof money, "%.2f", amount);
    std::snprintf(check, sizeof check, "%d", 2001 + int(typed_.size()));
    int row = 0;
    for (const TagOpenInvoiceHdr& h : All<TagOpenInvoiceHdr>(kOIHdrFilePayables))
      if (Trim(h.code) == vendor && Trim(h.invoiceNumber) < invoice) ++row;
    ScreenRecorder keys(cashkeys::Paying(kCashKindCheck, vendor, money, check, discount, row));
    SharedStateGet()->command = kCmdChecks;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    ASSERT_NEAR(HeaderOf(vendor, invoice).payments, before.payments + amount, 0.001) << keys.All();
    for (const TagCashHeader& h : AutoPay::Checks()) typed_.insert(std::string(h.transNumber, 10));
    Typing();
  }
  // The audit trail as the typing left it.
  void Typing() {
    for (const TagCheckRegister& r : All<TagCheckRegister>(kCheckRegFile)) typedKeys_.insert(r.tranKey);
    for (const TagGLHeader& g : AutoPay::RunGLHeaders()) typedGL_.insert(g.tranKey);
    for (const AuditEntry& a : All<AuditEntry>(kAuditFile))
      typedAudit_.insert(std::string(reinterpret_cast<const char*>(&a), sizeof a));
  }

  // What the automatic payments wrote: the typed checks left out.
  bool Typed(const char* transNumber) const { return typed_.count(std::string(transNumber, 10)) != 0; }
  std::vector<TagCashHeader> Checks() {
    std::vector<TagCashHeader> out;
    for (const TagCashHeader& h : AutoPay::Checks())
      if (!Typed(h.transNumber)) out.push_back(h);
    return out;
  }
  std::vector<TagCashDetail> CheckLines() {
    std::vector<TagCashDetail> out;
    for (const TagCashDetail& d : AutoPay::CheckLines())
      if (!Typed(d.transNumber)) out.push_back(d);
    return out;
  }
  std::vector<TagOpenInvoice> Applications() {
    std::vector<TagOpenInvoice> out;
    for (const TagOpenInvoice& a : AutoPay::Applications())
      if (!Typed(a.reference)) out.push_back(a);
    return out;
  }
  std::vector<TagGLHeader> RunGLHeaders() {
    std::vector<TagGLHeader> out;
    for (const TagGLHeader& g : AutoPay::RunGLHeaders())
      if (!typedGL_.count(g.tranKey)) out.push_back(g);
    return out;
  }
  std::vector<TagCheckRegister> Register() {
    std::vector<TagCheckRegister> out;
    for (const TagCheckRegister& r : All<TagCheckRegister>(kCheckRegFile))
      if (!typedKeys_.count(r.tranKey)) out.push_back(r);
    return out;
  }
  // The vendor history of payments: the typed invoices' own entries and the
  // typed checks' left out.
  std::vector<TagHistDetail> PaymentHistory() {
    std::vector<TagHistDetail> out;
    for (const TagHistDetail& d : All<TagHistDetail>(kVendHistoryFile))
      if (d.item.type == kOITypePayment && !Typed(d.tranNumber)) out.push_back(d);
    return out;
  }

  // The audit entries written since the typing.
  std::vector<AuditEntry> Audit() {
    std::vector<AuditEntry> out;
    for (const AuditEntry& a : All<AuditEntry>(kAuditFile))
      if (!typedAudit_.count(std::string(reinterpret_cast<const char*>(&a), sizeof a))) out.push_back(a);
    return out;
  }

  std::set<std::string> typed_, typedAudit_;
  std::set<int32_t> typedKeys_, typedGL_;
};

}  // namespace autopaytest

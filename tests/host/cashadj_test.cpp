// Transactions > Cash Adjustments and Generate Recurring Checks of vantrel
// from its menus, headless, in the sample company: a credit memo netted
// against an invoice of the same customer and saved; recurring checks
// turned into checks, the one naming a vendor no longer on file skipped and
// shown in the Message Log's preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hostprog.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/account_record.h"
#include "records/cash_record.h"
#include "records/interfacepref_record.h"
#include "records/openinvoice_record.h"
#include "records/systempref_record.h"
#include "run.h"
#include "vendorinvoice.h"

namespace cashadjhost {

class CashMenu : public hostprog::CompanyTest {
 protected:
  CashMenu() : CompanyTest("cashadj") {}

  // Open invoices listed by invoice number.
  void InvoiceOrder() {
    FileHandle g;
    ASSERT_EQ(g.OpenPath((company_ + "/ZORGNRL.DB").c_str()), 0);
    char key[256] = {};
    std::memcpy(key, kPrefKeySystem, sizeof kPrefKeySystem);
    TagSystemPref sys{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, g.get(), key, &sys, sizeof sys), 0);
    sys.options[kSysOptOpenListOrder] = 'I';
    ASSERT_EQ(NxWrite(nx::kOpUpdate, g.get(), nullptr, &sys, sizeof sys), 0);
  }
  // A detail account of the chart that is no bank account.
  std::string ExpenseAccount() {
    for (const TagAccount& a : All<TagAccount>("ZORACCT.DB"))
      if (a.accountClass == kAcctClassDetail && a.bankFlag != 'Y') return hostprog::Trim(a.accountNumber, 10);
    return {};
  }
  // A computer check to the ledger (no vendor) or to the vendor, of one line.
  void Pattern(const char* code, const char* vendor, const std::string& bank, const std::string& account) {
    const CashTranKey key = CashTranKeyMake(code, "1");
    TagCashHeader p{};
    std::memcpy(&p, &key, sizeof key);
    PkTextPadCopy(p.bankAccount, bank.c_str(), 10);
    if (*vendor) PkTextPadCopy(p.custVendCode, vendor, 10);
    p.kind = kCashKindRecurring;
    p.checkMode = kCashModeComputer;
    p.payeeType = *vendor ? kCashPayeeVendor : kCashPayeeGL;
    p.source = kCashSourceGL;
    p.posted = 'N';
    p.deleted = 'N';
    p.transDate = PkToday();
    p.amount = 75;
    std::snprintf(p.payee.name, sizeof p.payee.name, "Payee %s", code);
    Insert("ZORCHRH.DB", &p, sizeof p);
    TagCashDetail d{};
    std::memcpy(&d, &key, sizeof key);
    PkTextPadCopy(d.account, account.c_str(), 10);
    d.kind = kCashKindRecurring;
    d.source = kCashSourceGL;
    d.amount = d.grossAmount = 75;
    Insert("ZORCHRD.DB", &d, sizeof d);
  }
};

TEST_F(CashMenu, ACashAdjustmentNetsACreditMemoAgainstAnInvoice) {
  InterfacePref iface{};
  ASSERT_TRUE(Interface(&iface));
  InvoiceOrder();
  hostprog::PutVendorInvoice(company_, iface,
                             {"ZC1", "Zircon Labs", "ZCM1", 40, 0, 9001, true, kOITypeCreditMemo});
  hostprog::PutVendorInvoice(company_, iface, {"ZC1", "Zircon Labs", "ZINV1", 100, 0, 9002, true});
  if (HasFatalFailure()) return;
  // Cash Adjustments (Ad&justments): a new number, today, a customer, its
  // code and a reference; 40.00 on the credit memo (listed first), -40.00
  // on the invoice; F10 saves.
  const testrun::Result r = testrun::Run(
      {Vantrel(), "--keys",
       "Alt+T \"J\" Enter Enter Enter \"ZC1\" Enter \"R1\" Enter "
       "Enter \"40.00\" Enter Down Enter \"-40.00\" Enter F10 Esc",
       company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<TagCashHeader> adjustments;
  for (const TagCashHeader& h : All<TagCashHeader>("ZORCHTH.DB"))
    if (h.kind == kCashKindAdjustment) adjustments.push_back(h);
  ASSERT_EQ(adjustments.size(), 1u) << r.out;
  // What each item owes now, by the items that reference the adjustment.
  double invoice = 100, credit = -40;
  int written = 0;
  for (const TagOpenInvoice& i : All<TagOpenInvoice>("ZORAROP.DB")) {
    if (std::memcmp(i.reference, adjustments[0].transNumber, sizeof i.reference) != 0) continue;
    ++written;
    const double change = i.type == kOITypeDebitMemo ? i.amount : -i.amount;
    (hostprog::Trim(i.invoiceNumber, sizeof i.invoiceNumber) == "ZINV1" ? invoice : credit) += change;
  }
  EXPECT_EQ(written, 2) << r.out;
  EXPECT_NEAR(invoice, 60, 0.005);
  EXPECT_NEAR(credit, 0, 0.005);
}

TEST_F(CashMenu, GenerateRecurringChecksMakesChecksAndShowsItsMessageLog) {
  const std::string bank = CashAccount();
  const std::string account = ExpenseAccount();
  ASSERT_FALSE(bank.empty());
  ASSERT_FALSE(account.empty());
  Pattern("ZA", "", bank, account);
  Pattern("ZB", "ZNOPE", bank, account);
  Pattern("ZC", "", bank, account);
  if (HasFatalFailure()) return;
  const size_t before = All<TagCashHeader>("ZORCHTH.DB").size();
  // Genera&te Recurring Checks: F10 with both codes blank; Enter closes
  // the skipped pattern's box. The script ends on the Message Log's
  // preview, which the program prints.
  const testrun::Result r = testrun::Run({Vantrel(), "--keys", "Alt+T \"T\" F10 Enter", company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> payees;
  for (const TagCashHeader& h : All<TagCashHeader>("ZORCHTH.DB"))
    if (h.kind == kCashKindCheck && h.recurCode[0] == 0) payees.push_back(hostprog::Trim(h.payee.name, 40));
  EXPECT_EQ(All<TagCashHeader>("ZORCHTH.DB").size(), before + 2) << r.out;
  EXPECT_NE(std::find(payees.begin(), payees.end(), "Payee ZA"), payees.end()) << r.out;
  EXPECT_NE(std::find(payees.begin(), payees.end(), "Payee ZC"), payees.end()) << r.out;
  EXPECT_NE(r.out.find("vendor ZNOPE is not on file"), std::string::npos) << "the log's preview\n" << r.out;
}

}  // namespace cashadjhost

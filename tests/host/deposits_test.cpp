// Transactions > Deposits of vantrel with the on-line ledger and register on:
// a customer made on its own screen with the shipped STAX and N30, its
// invoice typed on the receivables screen and paid by a deposited check;
// the header visited again from the lines, saved, opened by its number and
// saved once more. The books agree after each save.
#include <gtest/gtest.h>

#include <string>

#include "cashwalk.h"
#include "records/cash_record.h"
#include "records/checkreg_record.h"
#include "records/gltran_record.h"
#include "records/openinvoice_record.h"
#include "records/recpay_record.h"
#include "run.h"

namespace depositshost {

class DepositsMenu : public hostprog::CashWalk {
 protected:
  DepositsMenu() : CashWalk("depwalk") {}
};

// Deposit 501 of SMITH's check 4411; F7 pays the invoice; Up goes back to
// the reference, changed, and Enter returns to the lines; F10 saves. Then
// opened by its number, through every field of the header to the lines, and
// saved again.
TEST_F(DepositsMenu, ADepositPayingAnInvoiceSavedTwiceKeepsTheBooks) {
  CustomerWithInvoice();
  if (HasFatalFailure()) return;
  EXPECT_BOOKS_AGREE(company_);
  PaidTwice(kCashKindDeposit, {true, 1});
  EXPECT_EQ(LiveLedger(), 2u) << "the invoice's and the deposit's";
}

// A saved deposit opened again and deleted with F6 leaves only its header
// marked deleted, nothing in the register; the invoice is owed again.
TEST_F(DepositsMenu, ASavedDepositDeletedWithF6GivesTheInvoiceBack) {
  CustomerWithInvoice();
  if (HasFatalFailure()) return;
  PaidTwice(kCashKindDeposit, {true, 1});
  Deleted(kCashKindDeposit, 0);
}

// Lines applied belong to their customer: going back up from them to
// change the customer finds it closed, and the deposit is saved to the first.
TEST_F(DepositsMenu, TheCustomerOfAppliedLinesCannotBeChanged) {
  CustomerWithInvoice();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(CustomerTyped("JONES", "Jones Bakery"));
  const std::string applied = Applied(kCashKindDeposit);
  // Up step by step over the whole header, JONES typed where the cursor
  // stops (on the name line it is only a name); the input ends unsaved.
  for (int ups = 1; ups <= 14; ++ups) {
    SCOPED_TRACE(ups);
    const testrun::Result r = Keys(applied + " Up*" + std::to_string(ups) + " \"JONES\" Enter");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Payer:      SMITH "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Jones Bakery"), std::string::npos) << r.out;
  }
  const testrun::Result r = Keys(applied + " Up \"R2\" Enter F10 Esc");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto headers = All<TagCashHeader>("ZORCHTH.DB");
  ASSERT_EQ(headers.size(), 1u) << r.out;
  EXPECT_EQ(hostprog::Trim(headers[0].custVendCode, sizeof headers[0].custVendCode), "SMITH") << r.out;
  EXPECT_EQ(hostprog::Trim(headers[0].payee.name, sizeof headers[0].payee.name), "Smith Hardware") << r.out;
  EXPECT_NEAR(Owed("ZORAROP.DB"), 0, 0.005) << r.out;
  EXPECT_BOOKS_AGREE(company_);
}

// The same deposit with the on-line ledger off, saved twice: it books no GL
// transaction, and its register entry follows the register's own switch
// (off as the sample ships, or switched on alone).
TEST_F(DepositsMenu, ADepositSavedTwiceWithTheLedgerOffBooksNoLedgerTransaction) {
  PaidTwiceLedgerOff(kCashKindDeposit, "", 0);
}

TEST_F(DepositsMenu, ADepositSavedTwiceWithTheLedgerOffAndTheRegisterOnHasOneRegisterEntry) {
  PaidTwiceLedgerOff(kCashKindDeposit, kRegisterOn, 1);
  if (HasFatalFailure()) return;
  // Deleted, it takes its register entry with it.
  Deleted(kCashKindDeposit, 0);
}

}  // namespace depositshost

namespace depositshost {

// Input that ends (a hang-up) inside a new deposit or receivables
// transaction, before F10, with the ledger on: nothing of it stays on file
// without its ledger transaction, and the invoice it paid is owed again.
TEST_F(DepositsMenu, ANewTransactionWhoseInputEndsIsKeptWholeOrNotAtAll) {
  CustomerWithInvoice();
  if (HasFatalFailure()) return;
  const std::string kDeposit = Applied(kCashKindDeposit);
  const struct {
    const char* how;
    std::string script;
  } cases[] = {
      {"a deposit paying the invoice, in its lines", kDeposit},
      {"a deposit paying the invoice, back in its header", kDeposit + " Up \"R2\""},
      {"a deposit, Esc refused in its lines", kDeposit + " Esc Enter Esc"},
      {"a receivables invoice, in its lines",
       "Alt+T \"r\" Enter \"SMITH\" Enter Enter \"INV2\" Enter*9 \"100\" Enter \"4101\" Enter Enter Enter \"100\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const testrun::Result r = Keys(c.script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int deposits = 0, invoices = 0;
    for (const TagCashHeader& h : All<TagCashHeader>("ZORCHTH.DB"))
      deposits += !CashIsDeleted(h);
    for (const TagRecPayHeader& h : All<TagRecPayHeader>("ZORARTH.DB")) invoices += !RecPayIsDeleted(h);
    EXPECT_EQ(deposits, 0) << r.out;
    EXPECT_EQ(invoices, 1) << r.out;
    EXPECT_NEAR(Owed("ZORAROP.DB"), 250, 0.005) << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }
}

}  // namespace depositshost

// Transactions > Deposits of vantrel with the on-line ledger and register on:
// a customer made on its own screen with the shipped STAX and N30, its
// invoice typed on the receivables screen and paid by a deposited check;
// the header visited again from the lines, saved, opened by its number and
// saved once more. The books agree after each save.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cashwalk.h"
#include "panelkit/util.h"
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

// A saved deposit opened again and moved to another day of the period: the
// payment it applied, its register entry and its GL transaction move with
// it, and the books agree.
TEST_F(DepositsMenu, ASavedDepositMovedToAnotherDayTakesItsPaymentAlong) {
  CustomerWithInvoice();
  if (HasFatalFailure()) return;
  PaidTwice(kCashKindDeposit, {true, 1});
  if (HasFatalFailure()) return;
  const int32_t today = PkToday();
  const int32_t day = today % 100 > 1 ? today - 1 : today + 1;
  char typed[16];
  std::snprintf(typed, sizeof typed, "%02d%02d%02d", day / 100 % 100, day % 100, day / 10000 % 100);
  const testrun::Result r = Keys(std::string("Alt+T Down*5 Enter \"1\" Enter \"") + typed + "\" Enter*13 F10 Esc");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<TagCashHeader> headers = All<TagCashHeader>("ZORCHTH.DB");
  ASSERT_EQ(headers.size(), 1u) << r.out;
  EXPECT_EQ(headers[0].transDate, day) << r.out;
  size_t payments = 0;
  for (const TagOpenInvoice& i : All<TagOpenInvoice>("ZORAROP.DB"))
    if (i.type == kOITypePayment) {
      ++payments;
      EXPECT_EQ(i.documentDate, day) << r.out;
    }
  EXPECT_EQ(payments, 1u);
  const std::vector<TagCheckRegister> reg = All<TagCheckRegister>("ZORCHCK.DB");
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(reg[0].date, day);
  for (const TagGLHeader& g : All<TagGLHeader>("ZORGLTH.DB"))
    if (g.tranKey == headers[0].glTranKey) {
      EXPECT_EQ(g.transDate, day);
    }
  EXPECT_EQ(LiveLedger(), 2u);
  EXPECT_NEAR(Owed("ZORAROP.DB"), 0, 0.005);
  EXPECT_BOOKS_AGREE(company_);
}

// A deposit from a customer with nothing open: Yes to the question makes
// the whole 100.00 an advance. Saved, opened again and saved (the advance
// is then listed as the customer's own item), and posted: one advance of
// 100.00 owed back, one GL transaction, and the books agree each time.
TEST_F(DepositsMenu, ADepositWithNothingOpenBecomesOneAdvance) {
  ASSERT_TRUE(LedgerOnLine());
  ASSERT_TRUE(CustomerTyped("JONES", "Jones Bakery"));
  SavedTwiceAndPosted(kCashKindDeposit,
                      "Alt+T Down*5 Enter Enter Enter Enter \"503\" Enter Enter \"JONES\" Enter Enter*6 Enter \"4413\" "
                      "Enter \"100\" Enter \"R1\" Enter \"Y\" F10 Esc",
                      "1", 100, [&](const testrun::Result& r) {
                        const std::vector<TagCashDetail> lines = All<TagCashDetail>("ZORCHTD.DB");
                        ASSERT_EQ(lines.size(), 1u) << r.out;
                        EXPECT_EQ(hostprog::Trim(lines[0].invoiceNumber, sizeof lines[0].invoiceNumber), "ADVANCE");
                        EXPECT_EQ(All<TagOpenInvoice>("ZORAROP.DB").size(), 1u) << r.out;
                        EXPECT_NEAR(Owed("ZORAROP.DB"), -100, 0.005) << r.out;
                      });
}

// A customer on the shipped terms 2/10 with an invoice of 150.00: a deposit
// of 100.00 takes F7's offer of 100.00 paid and the 3.00 discount. Saved,
// opened again and saved, and posted: 47.00 stays owed, one GL transaction,
// and the books agree each time.
TEST_F(DepositsMenu, APartPaymentTakesTheTermsDiscount) {
  ASSERT_TRUE(LedgerOnLine());
  for (const char* script :
       {"Alt+E \"c\" \"SMITH\" Enter \"Smith Hardware\" F10 Enter \"STAX\" Enter \"2/10\" F10 Esc",
        "Alt+T \"r\" Enter \"SMITH\" Enter Enter \"INV1\" Enter*9 \"150\" Enter \"4101\" Enter Enter Enter \"150\" F10"})
    ASSERT_EQ(Keys(script).exitCode, 0) << script;
  SavedTwiceAndPosted(kCashKindDeposit,
                      "Alt+T Down*5 Enter Enter Enter Enter \"501\" Enter Enter \"SMITH\" Enter Enter*6 Enter \"4411\" "
                      "Enter \"100\" Enter \"R1\" Enter F7 F10 Esc",
                      "1", 100, [&](const testrun::Result& r) {
                        EXPECT_DOUBLE_EQ(All<TagCashHeader>("ZORCHTH.DB").at(0).discount, 3) << r.out;
                        const std::vector<TagCashDetail> lines = All<TagCashDetail>("ZORCHTD.DB");
                        ASSERT_EQ(lines.size(), 1u) << r.out;
                        EXPECT_DOUBLE_EQ(lines[0].amount, 100);
                        EXPECT_DOUBLE_EQ(lines[0].discount, 3);
                        EXPECT_NEAR(OwedOn("ZORAROP.DB", "INV1"), 47, 0.005) << r.out;
                      });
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
    EXPECT_EQ(LiveCash(kCashKindDeposit), 0u) << r.out;
    EXPECT_NEAR(Owed("ZORAROP.DB"), 250, 0.005) << r.out;
    EXPECT_BOOKS_AGREE(company_);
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

namespace depositshost {

// A new deposit takes its transaction number when its header is written, on
// the way to its lines. Left in its header it takes none: the blank number
// only shows the next one. One whose input ends in its lines is not kept
// (the ledger is on), but its number stays taken.
TEST_F(DepositsMenu, ADepositTakesItsNumberWhenItsHeaderIsWritten) {
  CustomerWithInvoice();
  if (HasFatalFailure()) return;
  const struct {
    const char* how;
    std::string script;
    const char* next;  // the number a new deposit shows afterwards
  } cases[] = {
      {"left in its header, Yes to leaving",
       "Alt+T Down*5 Enter Enter Enter Enter \"501\" Enter Enter \"SMITH\" Enter Esc \"Y\"", "1"},
      {"left in its header again", "Alt+T Down*5 Enter Enter Enter Esc \"Y\"", "1"},
      {"input ending in its lines", Applied(kCashKindDeposit), "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const testrun::Result r = Keys(c.script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(LiveCash(kCashKindDeposit), 0u) << r.out;
    const testrun::Result shown = Keys("Alt+T Down*5 Enter Enter");
    EXPECT_NE(shown.out.find(std::string("Number:     ") + c.next + " "), std::string::npos) << shown.out;
    EXPECT_NEAR(Owed("ZORAROP.DB"), 250, 0.005) << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }
  // The deposit saved next is number 2.
  const testrun::Result r = Keys(Applied(kCashKindDeposit) + " F10 Esc");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<TagCashHeader> headers = All<TagCashHeader>("ZORCHTH.DB");
  ASSERT_EQ(headers.size(), 1u) << r.out;
  EXPECT_EQ(hostprog::Trim(headers[0].transNumber, sizeof headers[0].transNumber), "2") << r.out;
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace depositshost

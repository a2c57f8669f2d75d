// Transactions > Checks of vantrel with the on-line ledger and register on: a
// check paying a vendor's invoice in the sample company, its header visited
// again from the lines, saved with F10, found again with F5, and saved once
// more; the books agree after each save.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cashwalk.h"
#include "records/cash_record.h"
#include "records/checkreg_record.h"
#include "records/gltran_record.h"
#include "records/openinvoice_record.h"
#include "records/recpay_record.h"
#include "run.h"

namespace checkshost {

class ChecksMenu : public hostprog::CashWalk {
 protected:
  ChecksMenu() : CashWalk("cashchecks") {}
};

// A manual check numbered 1044 to ACE; F7 pays the invoice; Up goes back to
// the reference, changed, and Enter returns to the lines; F10 saves; F5 on
// the number lists the check and Enter opens it again. Then opened by its
// number, through every field of the header to its line, and saved once more.
TEST_F(ChecksMenu, AVendorsInvoicePaidSavedAndFoundAgain) {
  VendorWithInvoice();
  if (HasFatalFailure()) return;
  const std::vector<testrun::Result> runs = PaidTwice(kCashKindCheck, {true, 1}, "F5 Enter");
  ASSERT_FALSE(runs.empty());
  // Found again: the screen shows it with its payee.
  EXPECT_NE(runs[0].out.find("Ace Supply"), std::string::npos) << runs[0].out;
  EXPECT_NE(runs[0].out.find("1044"), std::string::npos) << runs[0].out;
  const std::vector<TagCashDetail> lines = All<TagCashDetail>("ZORCHTD.DB");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(hostprog::Trim(lines[0].invoiceNumber, sizeof lines[0].invoiceNumber), "B77");
  EXPECT_EQ(LiveLedger(), 2u) << "the bill's and the check's";
}

// With the on-line ledger off a check is saved twice: it books no GL
// transaction, and its register entry follows the register's own switch.
using ChecksLedgerOff = ChecksMenu;

TEST_F(ChecksLedgerOff, AndTheRegisterOffNothingButTheCheckIsWritten) { PaidTwiceLedgerOff(kCashKindCheck, "", 0); }

TEST_F(ChecksLedgerOff, AndTheRegisterOnTheCheckHasOneRegisterEntry) {
  PaidTwiceLedgerOff(kCashKindCheck, kRegisterOn, 1);
}

// A saved manual check opened again and deleted with F6 leaves only its
// header marked deleted and, with the register on, a void entry in the
// register; the bill is owed again.
TEST_F(ChecksMenu, ASavedCheckDeletedWithF6GivesTheBillBack) {
  VendorWithInvoice();
  if (HasFatalFailure()) return;
  PaidTwice(kCashKindCheck, {true, 1});
  Deleted(kCashKindCheck, 1);
}

TEST_F(ChecksLedgerOff, ASavedCheckDeletedWithF6GivesTheBillBack) {
  PaidTwiceLedgerOff(kCashKindCheck, "", 0);
  if (HasFatalFailure()) return;
  Deleted(kCashKindCheck, 0);
}

// A computer check is never numbered before it is printed: deleted before
// that, it leaves no register entry at all.
TEST_F(ChecksMenu, AnUnprintedComputerCheckDeletedWithF6LeavesNoRegisterEntry) {
  VendorWithInvoice();
  if (HasFatalFailure()) return;
  // Computer mode: the amount follows the lines that F7 applies.
  const testrun::Result r =
      Keys("Alt+T Down*6 Enter Enter Enter \"C\" Enter Enter Enter \"ACE\" Enter*8 \"R1\" Enter F7 F10 Esc");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<TagCashHeader> headers = All<TagCashHeader>("ZORCHTH.DB");
  ASSERT_EQ(headers.size(), 1u) << r.out;
  EXPECT_EQ(headers[0].checkMode, kCashModeComputer);
  EXPECT_DOUBLE_EQ(headers[0].amount, 250) << r.out;
  EXPECT_EQ(headers[0].printDate, 0);
  EXPECT_EQ(All<TagCheckRegister>("ZORCHCK.DB").size(), 1u) << r.out;
  EXPECT_NEAR(Owed("ZORAPOP.DB"), 0, 0.005) << r.out;
  EXPECT_BOOKS_AGREE(company_);
  // Its header has five fields fewer to pass: mode, number, payee type and
  // code, and amount are closed.
  Deleted(kCashKindCheck, 0, "Alt+T Down*6 Enter \"1\" Enter Enter*10");
}

// Money going back: a check to a customer refunding its credit memo and a
// deposit from a vendor refunding its debit memo. The payment is typed on
// the memo's row (F7 would offer the memo's negative balance), saved, opened
// again and saved, then posted with Post Cash Transactions: the memo is
// settled, and the posted items, the party's balance and the books agree.
TEST_F(ChecksMenu, ARefundToTheOtherSideSettlesItsMemo) {
  ASSERT_TRUE(LedgerOnLine());
  const struct {
    const char* how;
    std::vector<std::string> memo;  // the party and its memo, typed
    char kind;
    std::string typed;
    const char* number;  // its transaction number
    double amount;
    const char* items;
    const char* invoice;
  } cases[] = {
      {"a check to a customer for its credit memo",
       {"Alt+E \"c\" \"SMITH\" Enter \"Smith Hardware\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
        "Alt+T \"r\" Enter \"SMITH\" Enter \"C\" Enter \"CM1\" Enter*9 \"40\" Enter \"4101\" Enter Enter \"40\" F10"},
       kCashKindCheck,
       "Alt+T Down*6 Enter Enter Enter \"M\" Enter Enter \"1045\" Enter \"C\" Enter \"SMITH\" Enter*8 \"40\" Enter \"R1\" "
       "Enter Enter \"40\" Enter F10 Esc",
       "1", 40, "ZORAROP.DB", "CM1"},
      {"a deposit from a vendor for its debit memo",
       {"Alt+E \"v\" \"ACE\" Enter \"Ace Supply\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
        "Alt+T \"p\" Enter \"ACE\" Enter \"D\" Enter \"DM1\" Enter*9 Enter \"30\" Enter \"5201\" Enter Enter Enter \"30\" "
        "F10"},
       kCashKindDeposit,
       "Alt+T Down*5 Enter Enter Enter Enter \"502\" Enter \"V\" Enter \"ACE\" Enter Enter*6 Enter \"4412\" Enter \"30\" "
       "Enter \"R1\" Enter Enter \"30\" Enter F10 Esc",
       "2", 30, "ZORAPOP.DB", "DM1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    for (const std::string& script : c.memo) ASSERT_EQ(Keys(script).exitCode, 0) << script;
    ASSERT_NE(OwedOn(c.items, c.invoice), 0);
    SavedTwiceAndPosted(c.kind, c.typed, c.number, c.amount, [&](const testrun::Result& r) {
      EXPECT_NEAR(OwedOn(c.items, c.invoice), 0, 0.005) << r.out;
    });
  }
}

// A manual check to a ledger payee, 80.00 on 6100; opened again, raised to
// 100.00 with a second line of 20.00 on 6200; opened once more, back to
// 80.00 with that line deleted (Shift+F6). Each save replaces the check's
// one GL transaction and the books agree.
TEST_F(ChecksMenu, ALedgerPayeeCheckChangedOnEachSaveBooksItsLinesOnce) {
  ASSERT_TRUE(LedgerOnLine());
  const size_t ledger = LiveLedger();
  const char* reopened = "Alt+T Down*6 Enter \"1\" Enter Enter*10 ";
  const struct {
    std::string script;
    double amount;
    size_t lines;
  } saves[] = {
      {kLedgerPayeeCheck, 80, 1},
      {reopened + std::string("\"100\" Enter Enter Down \"6200\" Enter Enter \"20\" Enter F10 Esc"), 100, 2},
      {reopened + std::string("\"80\" Enter Enter Down Shift+F6 F10 Esc"), 80, 1},
  };
  for (const auto& save : saves) {
    SCOPED_TRACE(save.script);
    const testrun::Result r = Keys(save.script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<TagCashHeader> headers = All<TagCashHeader>("ZORCHTH.DB");
    ASSERT_EQ(headers.size(), 1u) << r.out;
    EXPECT_DOUBLE_EQ(headers[0].amount, save.amount) << r.out;
    const std::vector<TagCashDetail> lines = All<TagCashDetail>("ZORCHTD.DB");
    EXPECT_EQ(lines.size(), save.lines) << r.out;
    double distributed = 0;
    for (const TagCashDetail& l : lines) distributed += l.amount;
    EXPECT_DOUBLE_EQ(distributed, save.amount);
    EXPECT_EQ(LiveLedger(), ledger + 1) << r.out;
    for (const TagGLHeader& g : All<TagGLHeader>("ZORGLTH.DB"))
      if (g.tranKey == headers[0].glTranKey) {
        EXPECT_DOUBLE_EQ(g.total, save.amount) << r.out;
      }
    EXPECT_EQ(All<TagCheckRegister>("ZORCHCK.DB").size(), 1u) << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }
}

// Lines applied belong to their payee: going back up from them to change
// the payee finds it closed, and the check is saved to the first payee.
TEST_F(ChecksMenu, ThePayeeOfAppliedLinesCannotBeChanged) {
  VendorWithInvoice();
  if (HasFatalFailure()) return;
  ASSERT_EQ(Keys("Alt+E \"v\" \"BOLT\" Enter \"Bolt Works\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc").exitCode, 0);
  const std::string applied = Applied(kCashKindCheck) + " Up*10 \"BOLT\" Enter";
  // Up from the lines, step by step over the whole header, then vendor
  // BOLT typed where the cursor stops: the payee's field is passed over, so
  // ACE and its name stay on the screen. The input ends unsaved.
  for (int ups = 1; ups <= 12; ++ups) {
    SCOPED_TRACE(ups);
    const testrun::Result r = Keys(applied + " Up*" + std::to_string(ups) + " \"BOLT\" Enter");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Payee:      ACE "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Ace Supply"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Bolt Works"), std::string::npos) << r.out;
    // Unsaved, nothing of it stays.
    EXPECT_EQ(LiveCash(kCashKindCheck), 0u) << r.out;
    EXPECT_NEAR(Owed("ZORAPOP.DB"), 250, 0.005) << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }
  // The same try, then back down to the lines and saved: the check is ACE's.
  const testrun::Result r = Keys(applied + " Up*10 \"BOLT\" Enter Enter*8 F10 Esc");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<TagCashHeader> headers = All<TagCashHeader>("ZORCHTH.DB");
  ASSERT_EQ(headers.size(), 1u) << r.out;
  EXPECT_EQ(hostprog::Trim(headers[0].custVendCode, sizeof headers[0].custVendCode), "ACE") << r.out;
  EXPECT_EQ(hostprog::Trim(headers[0].payee.name, sizeof headers[0].payee.name), "Ace Supply") << r.out;
  EXPECT_DOUBLE_EQ(headers[0].amount, 250);
  EXPECT_GT(headers[0].glTranKey, 0) << r.out;
  const std::vector<TagCashDetail> lines = All<TagCashDetail>("ZORCHTD.DB");
  ASSERT_EQ(lines.size(), 1u) << r.out;
  EXPECT_EQ(hostprog::Trim(lines[0].custVendCode, sizeof lines[0].custVendCode), "ACE");
  EXPECT_NEAR(Owed("ZORAPOP.DB"), 0, 0.005) << r.out;
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace checkshost

namespace checkshost {

// A new check paying the vendor's second bill, left from its header for
// check 1 typed in the number field: check 1 opens, and nothing of the new
// one stays (the ledger is on): the second bill is owed again.
TEST_F(ChecksMenu, ANewCheckLeftForAnotherNumberLeavesNothing) {
  VendorWithInvoice();
  if (HasFatalFailure()) return;
  PaidTwice(kCashKindCheck, {true, 1});
  if (HasFatalFailure()) return;
  ASSERT_EQ(Keys("Alt+T \"p\" Enter \"ACE\" Enter Enter \"B78\" Enter*9 Enter \"250\" Enter \"5201\" Enter Enter \"250\" F10")
                .exitCode,
            0);
  std::string second = Applied(kCashKindCheck);
  second.replace(second.find("1044"), 4, "1045");
  // Up from the lines over the whole header to the number.
  const testrun::Result r = Keys(second + " Up*14 \"1\" Enter");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("1044"), std::string::npos) << r.out;
  EXPECT_EQ(LiveCash(kCashKindCheck), 1u) << r.out;
  EXPECT_NEAR(Owed("ZORAPOP.DB"), 250, 0.005) << r.out;
  EXPECT_EQ(All<TagCheckRegister>("ZORCHCK.DB").size(), 1u) << r.out;
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace checkshost

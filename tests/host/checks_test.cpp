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

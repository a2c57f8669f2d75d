// Transactions > Void Check of vantrel: a check typed on the checks screen
// with the ledger and register on, saved (and saved again), posted with Post
// Cash Transactions, picked from the list and voided with F10; the files say
// it is void, a second run voids nothing more, and the books agree.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cashwalk.h"
#include "posting/register/checkreg.h"
#include "records/cash_record.h"
#include "records/gltran_record.h"
#include "records/openinvoice_record.h"
#include "records/recpay_record.h"
#include "run.h"

namespace voidcheckhost {

using hostprog::Trim;

class VoidCheckMenu : public hostprog::CashWalk {
 protected:
  VoidCheckMenu() : CashWalk("void") {}

  // Vendor ACE (STAX, N30) on its own screen, its invoice B77 of 250.00 on
  // the payables screen, and manual check 1044 paying it, saved twice.
  void CheckPayingAnInvoice() {
    VendorWithInvoice();
    if (HasFatalFailure()) return;
    EXPECT_BOOKS_AGREE(company_);
    PaidTwice(kCashKindCheck, {true, 1});
  }
  void CheckToALedgerPayee() {
    ASSERT_TRUE(LedgerOnLine());
    const testrun::Result r = Keys(kLedgerPayeeCheck);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(All<TagCashHeader>("ZORCHTH.DB").size(), 1u) << r.out;
  }

  // Post Cash Transactions through today.
  void Posted() {
    const testrun::Result posted = Keys(kPostCash);
    EXPECT_EQ(posted.exitCode, 0) << posted.err;
    ASSERT_EQ(All<TagCashHeader>("ZORCHTH.DB")[0].posted, 'Y') << posted.out;
    EXPECT_BOOKS_AGREE(company_);
  }
  // Void Check (the tenth entry): Enter picks the only check, F10 voids it
  // on today's date, Enter leaves the summary. The check comes back void
  // in every file and the books agree.
  void Voided() {
    const testrun::Result r = Keys("Alt+T Down*9 Enter Enter F10 Enter");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<TagCheckRegister> reg = All<TagCheckRegister>("ZORCHCK.DB");
    ASSERT_EQ(reg.size(), 1u);
    EXPECT_EQ(reg[0].typeLetter, 'V') << r.out;
    EXPECT_EQ(reg[0].typeDigit, '5');
    EXPECT_DOUBLE_EQ(reg[0].amount, 0);
    const std::vector<TagCashHeader> cash = All<TagCashHeader>("ZORCHTH.DB");
    ASSERT_EQ(cash.size(), 1u);
    EXPECT_EQ(Trim(cash[0].reference, sizeof cash[0].reference), "VOID");
    EXPECT_DOUBLE_EQ(cash[0].amount, 0);
    int voids = 0;
    for (const TagGLHeader& g : All<TagGLHeader>("ZORGLTH.DB"))
      if (std::strncmp(g.journalCode, "CH    ", 6) == 0 && Trim(g.reference, sizeof g.reference) == "VOID") {
        ++voids;
        EXPECT_EQ(g.postedFlag, 'Y');
        EXPECT_EQ(g.transDate, PkToday());
      }
    EXPECT_EQ(voids, 1) << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }
};

TEST_F(VoidCheckMenu, APostedCheckPayingAnInvoiceIsVoidedAndTheInvoiceIsOpenAgain) {
  CheckPayingAnInvoice();
  if (HasFatalFailure()) return;
  Posted();
  if (HasFatalFailure()) return;
  ASSERT_EQ(All<TagOpenInvoiceHdr>("ZORAPOH.DB").size(), 1u);
  EXPECT_DOUBLE_EQ(All<TagOpenInvoiceHdr>("ZORAPOH.DB")[0].balance, 0) << "paid by the check";
  Voided();
  if (HasFatalFailure()) return;
  const std::vector<TagOpenInvoiceHdr> invoices = All<TagOpenInvoiceHdr>("ZORAPOH.DB");
  ASSERT_EQ(invoices.size(), 1u);
  EXPECT_EQ(Trim(invoices[0].invoiceNumber, sizeof invoices[0].invoiceNumber), "B77");
  EXPECT_DOUBLE_EQ(invoices[0].balance, 250);
}

TEST_F(VoidCheckMenu, APostedCheckToALedgerPayeeIsVoidedOnce) {
  CheckToALedgerPayee();
  if (HasFatalFailure()) return;
  Posted();
  if (HasFatalFailure()) return;
  Voided();
  if (HasFatalFailure()) return;
  // Void Check again: the void check is no longer offered, and the same
  // keys void nothing more.
  const testrun::Result again = Keys("Alt+T Down*9 Enter Enter F10 Enter");
  EXPECT_EQ(again.exitCode, 0) << again.err;
  int voids = 0;
  for (const TagGLHeader& g : All<TagGLHeader>("ZORGLTH.DB"))
    voids += std::strncmp(g.journalCode, "CH    ", 6) == 0 && Trim(g.reference, sizeof g.reference) == "VOID";
  EXPECT_EQ(voids, 1) << again.out;
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace voidcheckhost

// Transactions > Checks of vantrel: a check paying a vendor's invoice in the
// sample company, saved with F10 and found again with F5.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostprog.h"
#include "records/cash_record.h"
#include "records/recpay_record.h"
#include "run.h"

namespace checkshost {

class ChecksMenu : public hostprog::CompanyTest {
 protected:
  ChecksMenu() : CompanyTest("cashchecks") {}

  // The ledger and register on line; vendor ACE (STAX, N30) on its own
  // screen and its invoice B77 of 250.00 on the payables screen.
  void VendorWithInvoice() {
    ASSERT_TRUE(LedgerOnLine());
    for (const char* script :
         {"Alt+E \"v\" \"ACE\" Enter \"Ace Supply\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
          "Alt+T \"p\" Enter \"ACE\" Enter Enter \"B77\" Enter*9 Enter \"250\" Enter \"5201\" Enter Enter \"250\" F10"}) {
      const testrun::Result r = testrun::Run({Vantrel(), "--keys", script, company_});
      ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    ASSERT_EQ(All<TagRecPayHeader>("ZORAPTH.DB").size(), 1u);
  }
};

TEST_F(ChecksMenu, AVendorsInvoicePaidSavedAndFoundAgain) {
  VendorWithInvoice();
  if (HasFatalFailure()) return;
  // Checks is the seventh entry. A manual check numbered 1044 to ACE; F7
  // pays the invoice; F10 saves; F5 on the number lists the check and Enter
  // opens it again.
  const testrun::Result r = testrun::Run(
      {Vantrel(), "--keys",
       "Alt+T Down*6 Enter Enter Enter \"M\" Enter Enter \"1044\" Enter Enter \"ACE\" Enter Enter Enter Enter Enter "
       "Enter Enter Enter \"250\" Enter \"R1\" Enter F7 F10 F5 Enter",
       company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::vector<TagCashHeader> headers = All<TagCashHeader>("ZORCHTH.DB");
  ASSERT_EQ(headers.size(), 1u) << r.out;
  EXPECT_DOUBLE_EQ(headers[0].amount, 250);
  EXPECT_GT(headers[0].glTranKey, 0) << "saved with F10, the ledger on line";
  const std::vector<TagCashDetail> lines = All<TagCashDetail>("ZORCHTD.DB");
  ASSERT_EQ(lines.size(), 1u) << r.out;
  EXPECT_EQ(std::string(lines[0].invoiceNumber, 3), "B77");
  // Found again: the screen shows it with its payee.
  EXPECT_NE(r.out.find("Ace Supply"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1044"), std::string::npos) << r.out;
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace checkshost

// Transactions > Checks of vantrel with the on-line ledger and register on: a
// check paying a vendor's invoice in the sample company, its header visited
// again from the lines, saved with F10, found again with F5, and saved once
// more; the books agree after each save.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostprog.h"
#include "records/cash_record.h"
#include "records/checkreg_record.h"
#include "records/gltran_record.h"
#include "records/openinvoice_record.h"
#include "records/recpay_record.h"
#include "run.h"

namespace checkshost {

class ChecksMenu : public hostprog::CompanyTest {
 protected:
  ChecksMenu() : CompanyTest("cashchecks") {}

  // The ledger and register on line unless told; vendor ACE (STAX, N30) on
  // its own screen and its invoice B77 of 250.00 on the payables screen.
  void VendorWithInvoice(bool ledgerOnLine = true) {
    if (ledgerOnLine) {
      ASSERT_TRUE(LedgerOnLine());
    }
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
  // pays the invoice; Up goes back to the reference, changed, and Enter
  // returns to the lines; F10 saves; F5 on the number lists the check and
  // Enter opens it again. Then opened by its number, through every field of
  // the header to its line, and saved once more.
  const char* scripts[] = {
      "Alt+T Down*6 Enter Enter Enter \"M\" Enter Enter \"1044\" Enter Enter \"ACE\" Enter Enter Enter Enter Enter "
      "Enter Enter Enter \"250\" Enter \"R1\" Enter F7 Up \"R2\" Enter F10 F5 Enter",
      "Alt+T Down*6 Enter \"1\" Enter Enter*12 F10 Esc"};
  for (const char* script : scripts) {
    const testrun::Result r = testrun::Run({Vantrel(), "--keys", script, company_});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<TagCashHeader> headers = All<TagCashHeader>("ZORCHTH.DB");
    ASSERT_EQ(headers.size(), 1u) << script << "\n" << r.out;
    EXPECT_DOUBLE_EQ(headers[0].amount, 250) << script;
    EXPECT_EQ(hostprog::Trim(headers[0].reference, sizeof headers[0].reference), "R2") << script;
    EXPECT_GT(headers[0].glTranKey, 0) << "saved with F10, the ledger on line\n" << r.out;
    const std::vector<TagCashDetail> lines = All<TagCashDetail>("ZORCHTD.DB");
    ASSERT_EQ(lines.size(), 1u) << script << "\n" << r.out;
    EXPECT_EQ(std::string(lines[0].invoiceNumber, 3), "B77");
    EXPECT_EQ(All<TagCheckRegister>("ZORCHCK.DB").size(), 1u) << script;
    // The bill is paid, once.
    EXPECT_NEAR(Owed("ZORAPOP.DB"), 0, 0.005) << script << "\n" << r.out;
    if (script == scripts[0]) {
      // Found again: the screen shows it with its payee.
      EXPECT_NE(r.out.find("Ace Supply"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("1044"), std::string::npos) << r.out;
    }
    EXPECT_BOOKS_AGREE(company_);
  }
  int live = 0;
  for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB")) live += !GLIsDeleted(h);
  EXPECT_EQ(live, 2) << "the bill's and the check's";
}

// With the on-line ledger off a check is saved twice: it books no GL
// transaction, and its register entry follows the register's own switch.
class ChecksLedgerOff : public ChecksMenu {
 protected:
  // settings: typed before the walk (empty leaves the sample's); entries:
  // the register entries each save leaves.
  void Walk(const char* settings, size_t entries) {
    if (*settings) {
      ASSERT_EQ(testrun::Run({Vantrel(), "--keys", settings, company_}).exitCode, 0);
    }
    VendorWithInvoice(false);
    if (HasFatalFailure()) return;
    const size_t ledger = All<TagGLHeader>("ZORGLTH.DB").size();
    for (const char* script :
         {"Alt+T Down*6 Enter Enter Enter \"M\" Enter Enter \"1044\" Enter Enter \"ACE\" Enter Enter Enter Enter Enter "
          "Enter Enter Enter \"250\" Enter \"R1\" Enter F7 Up \"R2\" Enter F10 Esc",
          "Alt+T Down*6 Enter \"1\" Enter Enter*12 F10 Esc"}) {
      const testrun::Result r = testrun::Run({Vantrel(), "--keys", script, company_});
      EXPECT_EQ(r.exitCode, 0) << r.err;
      const std::vector<TagCashHeader> headers = All<TagCashHeader>("ZORCHTH.DB");
      ASSERT_EQ(headers.size(), 1u) << script << "\n" << r.out;
      EXPECT_DOUBLE_EQ(headers[0].amount, 250) << script;
      EXPECT_EQ(hostprog::Trim(headers[0].reference, sizeof headers[0].reference), "R2") << script;
      EXPECT_EQ(headers[0].glTranKey, 0) << script;
      EXPECT_EQ(All<TagCashDetail>("ZORCHTD.DB").size(), 1u) << script;
      EXPECT_EQ(All<TagCheckRegister>("ZORCHCK.DB").size(), entries) << script << "\n" << r.out;
      EXPECT_NEAR(Owed("ZORAPOP.DB"), 0, 0.005) << script << "\n" << r.out;
      EXPECT_EQ(All<TagGLHeader>("ZORGLTH.DB").size(), ledger) << script;
      EXPECT_BOOKS_AGREE(company_);
    }
  }
};

TEST_F(ChecksLedgerOff, AndTheRegisterOffNothingButTheCheckIsWritten) { Walk("", 0); }

TEST_F(ChecksLedgerOff, AndTheRegisterOnTheCheckHasOneRegisterEntry) {
  Walk("Alt+S \"s\" Enter*9 \"Y\" F10 Enter Esc", 1);
}

// Lines applied belong to their payee: going back up from them to change
// the payee finds it closed, and the check is saved to the first payee.
TEST_F(ChecksMenu, ThePayeeOfAppliedLinesCannotBeChanged) {
  VendorWithInvoice();
  if (HasFatalFailure()) return;
  ASSERT_EQ(testrun::Run({Vantrel(), "--keys",
                          "Alt+E \"v\" \"BOLT\" Enter \"Bolt Works\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc", company_})
                .exitCode,
            0);
  const std::string applied =
      "Alt+T Down*6 Enter Enter Enter \"M\" Enter Enter \"1044\" Enter Enter \"ACE\" Enter Enter Enter Enter Enter "
      "Enter Enter Enter \"250\" Enter \"R1\" Enter F7 Up*10 \"BOLT\" Enter";
  // Up from the lines, step by step over the whole header, then vendor
  // BOLT typed where the cursor stops: the payee's field is passed over, so
  // ACE and its name stay on the screen. The input ends unsaved.
  for (int ups = 1; ups <= 12; ++ups) {
    SCOPED_TRACE(ups);
    const testrun::Result r =
        testrun::Run({Vantrel(), "--keys", applied + " Up*" + std::to_string(ups) + " \"BOLT\" Enter", company_});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Payee:      ACE "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Ace Supply"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Bolt Works"), std::string::npos) << r.out;
  }
  // The same try, then back down to the lines and saved: the check is ACE's.
  const testrun::Result r =
      testrun::Run({Vantrel(), "--keys", applied + " Up*10 \"BOLT\" Enter Enter*8 F10 Esc", company_});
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

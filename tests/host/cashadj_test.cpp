// Transactions > Cash Adjustments and Generate Recurring Checks of vantrel
// from its menus, headless, in the sample company with the on-line ledger
// on: a credit memo netted against an invoice of the same customer and
// saved; recurring checks turned into checks, the one naming a vendor no
// longer on file skipped and shown in the Message Log's preview; a pattern
// saved twice generating one check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cashwalk.h"
#include "records/cash_record.h"
#include "records/custvend_record.h"
#include "records/openinvoice_record.h"
#include "run.h"

namespace cashadjhost {

class CashMenu : public hostprog::CashWalk {
 protected:
  CashMenu() : CashWalk("cashadj") {}

  // A recurring computer check of one line of 75.00 on 6100, typed on the
  // Recurring Checks screen: to a ledger payee named "Payee <code>", or to
  // the vendor.
  void Pattern(const char* code, const char* vendor) {
    const std::string payee = *vendor ? std::string("\"V\" Enter \"") + vendor + "\" Enter"
                                      : std::string("Enter Enter \"Payee ") + code + "\"";
    const testrun::Result r = Keys(std::string("Alt+T \"h\" \"") + code + "\" Enter \"1\" Enter Enter " + payee +
                                   " Enter*8 \"6100\" Enter Enter \"75\" Enter F10 Esc");
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
};

// With the on-line ledger and register on, customer SMITH (STAX, N30) made
// on its screen, its invoice of 100.00 and credit memo of 40.00 typed on the
// receivables screen: an adjustment nets the memo against the invoice,
// goes back to its header for another reference and is saved; opened by
// its number and saved again, it stays one adjustment and the books agree.
TEST_F(CashMenu, ACashAdjustmentNetsACreditMemoAgainstAnInvoiceSavedTwice) {
  ASSERT_TRUE(LedgerOnLine());
  for (const char* script :
       {"Alt+E \"c\" \"SMITH\" Enter \"Smith Hardware\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
        "Alt+T \"r\" Enter \"SMITH\" Enter Enter \"INV1\" Enter*9 \"100\" Enter \"4101\" Enter Enter Enter \"100\" F10",
        "Alt+T \"r\" Enter \"SMITH\" Enter \"C\" Enter \"CM1\" Enter*9 \"40\" Enter \"4101\" Enter Enter \"40\" F10"}) {
    const testrun::Result r = Keys(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  ASSERT_EQ(All<TagOpenInvoice>("ZORAROP.DB").size(), 2u);
  EXPECT_BOOKS_AGREE(company_);
  // Cash Adjustments (Ad&justments): a new number, today, the customer and
  // reference R1; past each item's reference, 40.00 on the credit memo
  // (listed first) and -40.00 on the invoice; Up twice to the reference,
  // R2, Enter back to the lines and F10. Then opened by its number, through
  // the header to the lines, and F10 again.
  for (const char* script :
       {"Alt+T \"J\" Enter Enter Enter \"SMITH\" Enter \"R1\" Enter Enter \"40.00\" Enter Down Enter \"-40.00\" Enter "
        "Up Up \"R2\" Enter F10 Esc",
        "Alt+T \"J\" \"1\" Enter Enter Enter F10 Esc"}) {
    const testrun::Result r = Keys(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<TagCashHeader> adjustments;
    for (const TagCashHeader& h : All<TagCashHeader>("ZORCHTH.DB"))
      if (h.kind == kCashKindAdjustment) adjustments.push_back(h);
    ASSERT_EQ(adjustments.size(), 1u) << script << "\n" << r.out;
    EXPECT_EQ(hostprog::Trim(adjustments[0].reference, sizeof adjustments[0].reference), "R2") << script;
    // What each item owes now, by the items the adjustment wrote.
    double invoice = 100, credit = -40;
    int written = 0;
    for (const TagOpenInvoice& i : All<TagOpenInvoice>("ZORAROP.DB")) {
      if (i.origin != kOIOriginCash || std::memcmp(i.reference, adjustments[0].transNumber, sizeof i.reference) != 0)
        continue;
      ++written;
      const double change = i.type == kOITypeDebitMemo ? i.amount : -i.amount;
      (hostprog::Trim(i.invoiceNumber, sizeof i.invoiceNumber) == "INV1" ? invoice : credit) += change;
    }
    EXPECT_EQ(written, 2) << script << "\n" << r.out;
    EXPECT_NEAR(invoice, 60, 0.005) << script;
    EXPECT_NEAR(credit, 0, 0.005) << script;
    EXPECT_BOOKS_AGREE(company_);
  }
}

TEST_F(CashMenu, GenerateRecurringChecksMakesChecksAndShowsItsMessageLog) {
  ASSERT_TRUE(LedgerOnLine());
  // ZNOPE, a vendor kept on the cash method, has a pattern and is deleted
  // after it.
  for (const char* script : {"Alt+E \"v\" \"ZNOPE\" Enter \"Nope Ltd\" F10 Enter Up*4 \"C\" Enter \"6100\" Enter F10 Enter "
                             "\"STAX\" Enter \"N30\" F10 Esc"}) {
    const testrun::Result r = Keys(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  Pattern("ZA", "");
  Pattern("ZB", "ZNOPE");
  Pattern("ZC", "");
  if (HasFatalFailure()) return;
  ASSERT_EQ(All<TagCashHeader>("ZORCHRH.DB").size(), 3u);
  const testrun::Result gone = Keys("Alt+E \"v\" \"ZNOPE\" Enter F6 \"Y\" Esc");
  ASSERT_EQ(gone.exitCode, 0) << gone.err;
  ASSERT_TRUE(All<TagCustVend>("ZORVEND.DB").empty()) << gone.out;
  const size_t before = All<TagCashHeader>("ZORCHTH.DB").size();
  // Genera&te Recurring Checks: F10 with both codes blank; Enter closes
  // the skipped pattern's box. The script ends on the Message Log's
  // preview, which the program prints.
  const testrun::Result r = testrun::Run({Vantrel(), "--keys", "Alt+T \"T\" F10 Enter", company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> payees;
  for (const TagCashHeader& h : All<TagCashHeader>("ZORCHTH.DB"))
    if (h.kind == kCashKindCheck && h.recurCode[0] == 0) {
      payees.push_back(hostprog::Trim(h.payee.name, 40));
      EXPECT_GT(h.glTranKey, 0) << payees.back() << "\n" << r.out;
    }
  EXPECT_EQ(All<TagCashHeader>("ZORCHTH.DB").size(), before + 2) << r.out;
  EXPECT_NE(std::find(payees.begin(), payees.end(), "Payee ZA"), payees.end()) << r.out;
  EXPECT_NE(std::find(payees.begin(), payees.end(), "Payee ZC"), payees.end()) << r.out;
  EXPECT_NE(r.out.find("vendor ZNOPE is not on file"), std::string::npos) << "the log's preview\n" << r.out;
  EXPECT_BOOKS_AGREE(company_);
}

// A pattern opened by its code and sequence, through its header to its line
// and saved again stays one pattern of one line; generated, it makes one
// check that books once, and that check opened on Checks and saved again
// still books once.
TEST_F(CashMenu, ARecurringCheckSavedTwiceIsGeneratedOnce) {
  ASSERT_TRUE(LedgerOnLine());
  Pattern("ZA", "");
  if (HasFatalFailure()) return;
  const testrun::Result again = Keys("Alt+T \"h\" \"ZA\" Enter \"1\" Enter Enter*8 F10 Esc");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  const std::vector<TagCashHeader> patterns = All<TagCashHeader>("ZORCHRH.DB");
  ASSERT_EQ(patterns.size(), 1u) << again.out;
  EXPECT_DOUBLE_EQ(patterns[0].amount, 75) << again.out;
  const std::vector<TagCashDetail> patternLines = All<TagCashDetail>("ZORCHRD.DB");
  ASSERT_EQ(patternLines.size(), 1u) << again.out;
  EXPECT_DOUBLE_EQ(patternLines[0].amount, 75);
  EXPECT_BOOKS_AGREE(company_);

  const size_t before = LiveLedger();
  // Generate Recurring Checks for every code; Enter closes its box. Then
  // check 1, the generated one, opened through its header to its line and
  // saved again.
  for (const char* script : {"Alt+T \"T\" F10 Enter Esc", "Alt+T Down*6 Enter \"1\" Enter Enter*9 F10 Esc"}) {
    SCOPED_TRACE(script);
    const testrun::Result r = Keys(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<TagCashHeader> checks = All<TagCashHeader>("ZORCHTH.DB");
    ASSERT_EQ(checks.size(), 1u) << r.out;
    EXPECT_EQ(checks[0].kind, kCashKindCheck);
    EXPECT_EQ(hostprog::Trim(checks[0].payee.name, sizeof checks[0].payee.name), "Payee ZA");
    EXPECT_DOUBLE_EQ(checks[0].amount, 75) << r.out;
    EXPECT_GT(checks[0].glTranKey, 0) << r.out;
    const std::vector<TagCashDetail> lines = All<TagCashDetail>("ZORCHTD.DB");
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_DOUBLE_EQ(lines[0].amount, 75);
    EXPECT_EQ(LiveLedger(), before + 1) << r.out;
    EXPECT_EQ(All<TagCashHeader>("ZORCHRH.DB").size(), 1u);
    EXPECT_BOOKS_AGREE(company_);
  }
}

}  // namespace cashadjhost

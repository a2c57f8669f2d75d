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

// Customer SMITH (STAX, N30) made on its screen, its invoice of 100.00
// and credit memo of 40.00 typed on the receivables screen; an adjustment
// netting the memo against the invoice is typed and left in its lines or
// its header. Then `steps`, each followed by: the live adjustments, the
// newest one's reference, what the invoice and memo still owe, and the
// books agree.
class CashAdjustments : public CashMenu {
 protected:
  struct Step {
    const char* how;
    std::string script;
    size_t live;            // adjustments on file and not deleted
    const char* reference;  // the newest one's
    double invoice, credit; // owed on INV1 and CM1 afterwards
  };
  void MemoNetted(const std::vector<Step>& steps) {
    for (const char* script :
         {"Alt+E \"c\" \"SMITH\" Enter \"Smith Hardware\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
          "Alt+T \"r\" Enter \"SMITH\" Enter Enter \"INV1\" Enter*9 \"100\" Enter \"4101\" Enter Enter Enter \"100\" F10",
          "Alt+T \"r\" Enter \"SMITH\" Enter \"C\" Enter \"CM1\" Enter*9 \"40\" Enter \"4101\" Enter Enter \"40\" F10"}) {
      const testrun::Result r = Keys(script);
      ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    ASSERT_EQ(All<TagOpenInvoice>("ZORAROP.DB").size(), 2u);
    EXPECT_BOOKS_AGREE(company_);
    for (const Step& step : steps) {
      SCOPED_TRACE(step.how);
      const testrun::Result r = Keys(step.script);
      ASSERT_EQ(r.exitCode, 0) << r.err;
      std::vector<TagCashHeader> adjustments;
      for (const TagCashHeader& h : All<TagCashHeader>("ZORCHTH.DB"))
        if (h.kind == kCashKindAdjustment && !CashIsDeleted(h)) adjustments.push_back(h);
      ASSERT_EQ(adjustments.size(), step.live) << r.out;
      if (step.live) {
        EXPECT_EQ(hostprog::Trim(adjustments.back().reference, sizeof adjustments.back().reference), step.reference);
      }
      EXPECT_NEAR(OwedOn("ZORAROP.DB", "INV1"), step.invoice, 0.005) << r.out;
      EXPECT_NEAR(OwedOn("ZORAROP.DB", "CM1"), step.credit, 0.005) << r.out;
      EXPECT_BOOKS_AGREE(company_);
    }
  }
  // A new adjustment: a new number, today, the customer and reference R1;
  // past each item's reference, 40.00 on the credit memo (listed first) and
  // -40.00 on the invoice; Up twice to the reference, where Esc is refused
  // (Enter closes the message). The cursor is left there.
  static constexpr const char* kNetted =
      "Alt+T \"J\" Enter Enter Enter \"SMITH\" Enter \"R1\" Enter Enter \"40.00\" Enter Down Enter \"-40.00\" "
      "Enter Up Up Esc Enter";
  // An adjustment opened by its number, through the header to the lines.
  static std::string Reopened(const char* number) {
    return std::string("Alt+T \"J\" \"") + number + "\" Enter Enter*3";
  }
};

// With the on-line ledger and register on: an adjustment whose input ends
// in its header goes whole, and what it applied is owed again (its number
// stays taken); the next one, its reference changed there to R2, goes back
// to the lines and is saved; opened by its number and saved again, it stays
// the same one adjustment.
TEST_F(CashAdjustments, ACreditMemoNettedAgainstAnInvoiceLeftOnlyBySaving) {
  ASSERT_TRUE(LedgerOnLine());
  MemoNetted({{"input ending in the header", kNetted, 0, "", 100, -40},
              {"saved from the header", std::string(kNetted) + " \"R2\" Enter F10 Esc", 1, "R2", 60, 0},
              {"opened and saved again", Reopened("2") + " F10 Esc", 1, "R2", 60, 0}});
}

// With the ledger off, as the sample ships: saved, then opened again, up to
// its header and back, and deleted with F6 (Yes), which gives both items
// back.
TEST_F(CashAdjustments, WithTheLedgerOffSavedThenDeletedFromItsLines) {
  MemoNetted({{"saved from the header", std::string(kNetted) + " \"R2\" Enter F10 Esc", 1, "R2", 60, 0},
              {"opened, up to the header and back, deleted", Reopened("1") + " Up \"R3\" Enter F6 Enter Esc", 0, "",
               100, -40}});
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

// A pattern left on its line without F10 keeps its header alone; generated,
// it makes a check of nothing, which books nothing.
TEST_F(CashMenu, APatternLeftWithoutItsLineGeneratesACheckOfNothing) {
  ASSERT_TRUE(LedgerOnLine());
  const testrun::Result left = Keys(
      "Alt+T \"h\" \"ZC\" Enter \"1\" Enter Enter Enter Enter \"Payee ZC\" Enter*8 \"6100\" Enter Enter \"75\" "
      "Enter Esc");
  ASSERT_EQ(left.exitCode, 0) << left.err;
  ASSERT_EQ(All<TagCashHeader>("ZORCHRH.DB").size(), 1u) << left.out;
  ASSERT_TRUE(All<TagCashDetail>("ZORCHRD.DB").empty()) << left.out;
  const testrun::Result r = Keys("Alt+T \"T\" F10 Enter Esc");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<TagCashHeader> checks = All<TagCashHeader>("ZORCHTH.DB");
  ASSERT_EQ(checks.size(), 1u) << r.out;
  EXPECT_DOUBLE_EQ(checks[0].amount, 0);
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

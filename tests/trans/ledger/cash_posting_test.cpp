// Cash posting of transactions typed on the Checks and Deposits screens,
// paying invoices typed on the receivables and payables screens: the run
// over a period and the one-by-one exports, with the ledger off line (and
// on line where said).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bookscheck.h"
#include "cash_keys.h"
#include "cash_screen_company.h"
#include "records/checkreg_record.h"
#include "records/history_record.h"
#include "records/openinvoice_record.h"
#include "records/vendpmt_record.h"
#include "recpay_keys.h"

namespace cashpostingtest {

using cashposttest::Trim;

// Fixture for tests that type transactions through the screens, post them with RunPost (the run)
// or PostOne (the exports), and then read the files back. ItemOfType finds items by type, so a
// test calls it while the side's file holds one of that type, and keeps the recordId to read the
// same record after posting. The CashPostingHistory and CashPostingOnLine fixtures build on it.
class CashPosting : public cashposttest::CashScreenCompany {
 protected:
  CashPosting() : CashScreenCompany({.ledgerOnLine = false, .registerOnLine = false}) {}
  // Lets a derived fixture start the company with other settings. CashPostingOnLine passes
  // ledgerOnLine true here and keeps all the helpers below.
  explicit CashPosting(Setup setup) : CashScreenCompany(setup) {}

  // The one item of the type in the side's file.
  TagOpenInvoice ItemOfType(int file, char type) {
    std::vector<TagOpenInvoice> found;
    for (const TagOpenInvoice& i : All<TagOpenInvoice>(file, kOIKeyRecordId))
      if (i.type == type) found.push_back(i);
    // A function that returns a value cannot use ASSERT, so a wrong count is recorded and the test
    // goes on. With no match the caller gets a zeroed item whose recordId is 0, and with several
    // it gets the first one read.
    EXPECT_EQ(found.size(), 1u) << "items of type " << type;
    return found.empty() ? TagOpenInvoice{} : found[0];
  }
  // C1 (its receivables account 1210) pays its invoice of 100 (discount 5
  // through March) with a deposit of 95.
  std::string ReceiptWithDiscount() {
    Invoice(kOIFileReceivables, "C1", "INV1", 100, 5);
    const std::string number = Typed(kCashKindDeposit, cashkeys::Paying(kCashKindDeposit, "C1", "95"));
    // Only the 95 is handed to the typing helper, so the discount must have been worked out by the
    // screen: 95 paid plus 5 discount settles the 100. Checking it here separates a typing failure
    // from a posting failure.
    EXPECT_DOUBLE_EQ(HeaderOf(number.c_str()).discount, 5);
    return number;
  }
};

TEST_F(CashPosting, AReceiptWithDiscountPostsCashControlAndDiscountAndLowersTheBalance) {
  ReceiptWithDiscount();
  // The receivables posting run that raises it is another program's.
  const double owed = PartyOf(kCustomerFile, "C1").balance;
  // Both ids are taken before the run so that the checks after it look at the same two records:
  // the invoice, which must stay as it was, and the payment, which must become posted.
  const int32_t inv = ItemOfType(kOIFileReceivables, kOITypeInvoice).recordId;
  const int32_t pay = ItemOfType(kOIFileReceivables, kOITypePayment).recordId;

  ASSERT_EQ(RunPost(), 0) << recorder_.All();

  // Credits read as negative here. The 95 in the bank and the 5 of discount are the debits, the
  // 100 on the receivables account is the credit, and the three add up to zero.
  EXPECT_DOUBLE_EQ(Balance("1000"), 95);
  EXPECT_DOUBLE_EQ(Balance("1210"), -100);
  EXPECT_DOUBLE_EQ(Balance("4900"), 5);
  // The customer's balance falls by the whole 100 and not by the 95 received, because the discount
  // settles its part of the invoice too.
  EXPECT_DOUBLE_EQ(PartyOf(kCustomerFile, "C1").balance, owed - 100);
  EXPECT_EQ(HeaderOf("1").posted, 'Y');
  EXPECT_EQ(ItemOf(kOIFileReceivables, inv).source, kOISourceArAp) << "only the items the lines pay change";
  EXPECT_EQ(ItemOf(kOIFileReceivables, pay).source, kOISourcePosted);
  ASSERT_EQ(RunGLHeaders().size(), 1u);
  const TagGLHeader gl = RunGLHeaders()[0];
  EXPECT_EQ(gl.postedFlag, 'Y');
  EXPECT_DOUBLE_EQ(gl.total, 100);
  EXPECT_TRUE(RegisterHas("1000", 'D', 95));
  // The run's log and summary.
  std::FILE* log = std::fopen((std::string(DataPath()) + "/MSGLOG.TXT").c_str(), "r");
  ASSERT_NE(log, nullptr);
  // At most 4096 bytes of the log are read. The resize to fread's count drops the unused zero
  // bytes, so the searches and the failure output see only text that came from the file.
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), log));
  std::fclose(log);
  EXPECT_NE(text.find("Cash transactions posted: 1"), std::string::npos) << text;
  EXPECT_NE(text.find("Debit total: 100.00   Credit total: 100.00"), std::string::npos) << text;
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(CashPosting, SummaryMergesTheCashLinesAndDetailKeepsOnePerPayee) {
  int run = 0;
  // Both passes work on the same company, so entries and balances pile up. That is why the
  // expected values use the run count: one run and 100 in the bank after the summary pass, two
  // runs and 200 after the detail pass.
  for (bool detail : {false, true}) {
    SCOPED_TRACE(detail ? "detail" : "summary");
    SetJournalFlag(0, detail ? 'Y' : 'N');
    Typed(kCashKindDeposit, cashkeys::LedgerPayee(kCashKindDeposit, "1000", "40", {{"6000", "40"}}, "Alpha Ltd", "501"));
    Typed(kCashKindDeposit, cashkeys::LedgerPayee(kCashKindDeposit, "1000", "60", {{"6000", "60"}}, "Beta Inc", "502"));
    ASSERT_EQ(RunPost(), 0) << recorder_.All();
    ++run;
    const std::vector<TagGLHeader> runs = RunGLHeaders();
    ASSERT_EQ(runs.size(), size_t(run));
    std::vector<TagLedgerDetail> cash;
    // Lines of earlier runs are still in the file, so only those carrying the last run's journal
    // code count. Without that test the detail pass would find three bank lines, the summary
    // pass's merged one and its own two. The code is compared as kGLTranKeySize bytes, not as a C
    // string.
    for (const TagLedgerDetail& l : RunGLLines())
      if (std::memcmp(l.journalCode, runs.back().journalCode, kGLTranKeySize) == 0 && Trim(l.account) == "1000")
        cash.push_back(l);
    if (!detail) {
      ASSERT_EQ(cash.size(), 1u);
      EXPECT_DOUBLE_EQ(cash[0].amount, 100);
      EXPECT_STREQ(cash[0].description, "Summary Cash Post");
    } else {
      ASSERT_EQ(cash.size(), 2u);
      // The check number as the screen stores it: digits right-aligned.
      EXPECT_STREQ(cash[0].description, "Alpha Ltd      -     501");
      EXPECT_STREQ(cash[1].description, "Beta Inc       -     502");
    }
    EXPECT_DOUBLE_EQ(Balance("1000"), 100 * run);
    EXPECT_DOUBLE_EQ(TrialBalance(), 0);
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// A summary run stores one merged line per account, and the accounts take
// exactly that line: a receipt and a check on one bank leave their net on
// one side, also when the net changes side after the first.
TEST_F(CashPosting, SummaryLinesPostToTheAccountsAsStored) {
  // The receipt debits the bank and the check credits it, so 100 in and 60 out nets to 40 on the
  // debit side, and 60 in and 100 out to 40 on the credit side. Equal amounts net to 0.
  const struct {
    const char *receipt, *check;
    char side;
    double net;
  } cases[] = {{"100", "60", 'D', 40}, {"60", "100", 'C', 40}, {"50", "50", 'D', 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.receipt) + " in, " + c.check + " out");
    Typed(kCashKindDeposit, cashkeys::LedgerPayee(kCashKindDeposit, "1000", c.receipt, {{"6000", c.receipt}}));
    Typed(kCashKindCheck, cashkeys::LedgerPayee(kCashKindCheck, "1000", c.check, {{"6100", c.check}}, "Walk-in", "1044"));
    char key[kAccountNumberSize] = {};
    AcctNumberPut(key, "1000");
    // The cases share one bank account and its year totals keep growing, so the account is read
    // before each run and only the difference is compared.
    const TagAccount before = ReadBack<TagAccount>(kAcctFile, key, kAcctNumberChars);
    ASSERT_EQ(RunPost(), 0) << recorder_.All();
    const TagGLHeader run = RunGLHeaders().back();
    std::vector<TagLedgerDetail> bank;
    for (const TagLedgerDetail& l : RunGLLines())
      if (std::memcmp(l.journalCode, run.journalCode, kGLTranKeySize) == 0 && Trim(l.account) == "1000")
        bank.push_back(l);
    // One line is expected even when the net is 0, so equal amounts still leave a bank line. Its
    // side is then left unchecked, since a zero amount favours neither.
    ASSERT_EQ(bank.size(), 1u);
    EXPECT_DOUBLE_EQ(bank[0].amount, c.net);
    if (c.net != 0) {
      EXPECT_EQ(bank[0].side, c.side);
    }
    const TagAccount a = ReadBack<TagAccount>(kAcctFile, key, kAcctNumberChars);
    // The account must take the net and not the two gross amounts. With 60 in and 100 out, the
    // year's debits grow by 0 and its credits by 40, rather than by 60 and 100.
    EXPECT_DOUBLE_EQ(a.yearDebits - before.yearDebits, c.side == 'D' ? c.net : 0);
    EXPECT_DOUBLE_EQ(a.yearCredits - before.yearCredits, c.side == 'C' ? c.net : 0);
    ExpectAccountsAgreeWithReferee();
    // The run's totals are those of its stored lines.
    EXPECT_DOUBLE_EQ(last_.debitTotal, run.total);
    EXPECT_DOUBLE_EQ(last_.debitTotal, last_.creditTotal);
  }
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(CashPosting, ADeletedManualCheckGetsAVoidEntryAndNoGLLine) {
  const std::string number =
      Typed(kCashKindCheck, cashkeys::LedgerPayee(kCashKindCheck, "1000", "50", {{"6000", "50"}}, "Walk-in", "1044"));
  {
    ScreenRecorder keys("F6 Enter Esc");
    Run(kCmdChecks, number);
    ASSERT_EQ(HeaderOf(number.c_str()).deleted, 'Y') << keys.All();
  }
  RunPost();
  const std::vector<TagCheckRegister> reg = All<TagCheckRegister>(kCheckRegFile);
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(reg[0].typeLetter, 'V');
  EXPECT_EQ(reg[0].typeDigit, CheckRegTypeDigit('V'));
  EXPECT_EQ(reg[0].typeDigit, '5');
  EXPECT_TRUE(RunGLLines().empty());
  // The deleted check is marked posted although it put nothing in the ledger. The void register
  // entry is its only trace there, and the mark shows that the run has dealt with it.
  EXPECT_EQ(HeaderOf(number.c_str()).posted, 'Y');
  EXPECT_DOUBLE_EQ(TrialBalance(), 0);
}

TEST_F(CashPosting, PurgeRemovesThePostedTransactionsAndKeepsTheirOpenItems) {
  ReceiptWithDiscount();
  // The id must be fetched before the purge, because the header and lines that lead to the payment
  // are gone afterwards. The open item itself outlives them.
  const int32_t pay = ItemOfType(kOIFileReceivables, kOITypePayment).recordId;
  ASSERT_EQ(RunPost(true), 0) << recorder_.All();
  EXPECT_TRUE(All<TagCashHeader>(kCashHeaderFile).empty());
  EXPECT_TRUE(All<TagCashDetail>(kCashLineFile).empty());
  EXPECT_EQ(ItemOf(kOIFileReceivables, pay).source, kOISourcePosted);
  EXPECT_DOUBLE_EQ(Balance("1000"), 95);
}

TEST_F(CashPosting, AGLDistributionCreditsItsAccountsAndTheBankLineGoesToTheRegister) {
  Typed(kCashKindCheck,
        cashkeys::LedgerPayee(kCashKindCheck, "1000", "70", {{"6000", "50"}, {"6100", "20"}}, "Walk-in", "1044"));
  ASSERT_EQ(RunPost(), 0) << recorder_.All();
  // The check takes 70 from the bank once, while its two lines put 50 and 20 on their own
  // accounts. The register likewise gets a single entry for the whole 70, not one for each line.
  EXPECT_DOUBLE_EQ(Balance("1000"), -70);
  EXPECT_DOUBLE_EQ(Balance("6000"), 50);
  EXPECT_DOUBLE_EQ(Balance("6100"), 20);
  EXPECT_TRUE(RegisterHas("1000", kCashModeManual, 70));
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(CashPosting, TheExportsPostOneTransactionByNumberAndNothingTwice) {
  const std::string paid = ReceiptWithDiscount();
  // A second unposted deposit is needed here: it is what a repeated call for the first number
  // could wrongly pick up.
  const std::string other =
      Typed(kCashKindDeposit, cashkeys::LedgerPayee(kCashKindDeposit, "1000", "10", {{"6000", "10"}}));
  const int32_t pay = ItemOfType(kOIFileReceivables, kOITypePayment).recordId;
  EXPECT_EQ(PostOne(paid.c_str()), 1) << recorder_.All();
  EXPECT_EQ(HeaderOf(paid.c_str()).posted, 'Y');
  EXPECT_EQ(HeaderOf(other.c_str()).posted, 'N');
  EXPECT_DOUBLE_EQ(Balance("1000"), 95);
  EXPECT_DOUBLE_EQ(Balance("1210"), -100);
  EXPECT_EQ(ItemOf(kOIFileReceivables, pay).source, kOISourcePosted);

  // Posted already: the walk would come back with the other one, which is
  // not the one asked for.
  recorder_.Clear();
  EXPECT_EQ(PostOne(paid.c_str()), 0);
  EXPECT_TRUE(recorder_.SawMessage(kMsgCashNothingPosted));
  EXPECT_EQ(HeaderOf(other.c_str()).posted, 'N');
  // The bank tells the two possible mistakes apart: posting the first deposit again would make it
  // 190, and posting the other one instead would make it 105.
  EXPECT_DOUBLE_EQ(Balance("1000"), 95);
  EXPECT_DOUBLE_EQ(TrialBalance(), 0);
}

TEST_F(CashPosting, AnAdjustmentChangesOpenItemsOnly) {
  recpaykeys::Enter({.party = "C1", .invoice = "INV1", .amount = 100});
  recpaykeys::Enter({.party = "C1", .type = 'C', .invoice = "CM1", .amount = 40});
  {
    // In invoice order: CM1, then INV1.
    ScreenRecorder keys("Enter Enter Enter \"C1\" Enter \"R1\" Enter Enter \"40.00\" Enter Down Enter \"-40.00\" "
                        "Enter F10 Esc");
    Run(kCmdCashAdjustments);
    ASSERT_EQ(Headers().size(), 1u) << keys.All();
  }
  const TagCashHeader h = Headers()[0];
  std::vector<int32_t> written;
  // The invoice and credit memo typed on the receivables screen are in the same file. Filtering on
  // the cash origin leaves just the two items the adjustment wrote, one for each line.
  for (const TagOpenInvoice& i : All<TagOpenInvoice>(kOIFileReceivables, kOIKeyRecordId))
    if (i.origin == kOIOriginCash) written.push_back(i.recordId);
  ASSERT_EQ(written.size(), 2u);
  const double owed = PartyOf(kCustomerFile, "C1").balance;
  ASSERT_EQ(RunPost(), 0) << recorder_.All();
  for (int32_t id : written) EXPECT_EQ(ItemOf(kOIFileReceivables, id).source, kOISourcePosted) << id;
  EXPECT_EQ(HeaderOf(NumberOf(h).c_str()).posted, 'Y');
  EXPECT_TRUE(RunGLLines().empty());
  // The adjustment moves 40.00 from the credit memo to the invoice. Its lines of 40.00 and -40.00
  // cancel out, so what the customer owes must not change.
  EXPECT_DOUBLE_EQ(PartyOf(kCustomerFile, "C1").balance, owed);
  EXPECT_TRUE(All<TagCheckRegister>(kCheckRegFile).empty());
}

TEST_F(CashPosting, AnUnprintedComputerCheckIsSkippedOnContinueAndStopsTheRunOnEsc) {
  const std::string computer = Typed(kCashKindCheck, cashkeys::Distributed(kCashKindCheck, kCashModeComputer));
  const std::string manual =
      Typed(kCashKindCheck, cashkeys::LedgerPayee(kCashKindCheck, "1000", "20", {{"6000", "20"}}, "Walk-in", "1044"));
  // The rest of the test depends on this check being unprinted. With a print date on it the run
  // would have no reason to stop and ask.
  ASSERT_EQ(HeaderOf(computer.c_str()).printDate, 0);
  {
    ScreenRecorder goOn("Enter");
    // Enter at the message passes over the unprinted check and the run carries on, so it still
    // returns 0 and posts the manual check. The skipped one stays unposted and brings the same
    // message up in the second run.
    EXPECT_EQ(RunPost(), 0);
    EXPECT_TRUE(goOn.SawMessage(kMsgCashNotPrinted)) << goOn.All();
  }
  EXPECT_EQ(HeaderOf(computer.c_str()).posted, 'N');
  EXPECT_EQ(HeaderOf(manual.c_str()).posted, 'Y');
  EXPECT_DOUBLE_EQ(Balance("1000"), -20);

  const std::string later = Typed(
      kCashKindCheck, cashkeys::LedgerPayee(kCashKindCheck, "1000", "30", {{"6000", "30"}}, "Walk-in", "1045", "032024"));
  // The date has to place this check after the unprinted one. If the run reached it first, it
  // would be posted before the stop, and the test could not show that Esc ends the run.
  ASSERT_EQ(HeaderOf(later.c_str()).transDate, PkDateMake(2024, 3, 20));
  recorder_.Clear();
  EXPECT_EQ(RunPost(), 1);
  EXPECT_TRUE(recorder_.SawMessage(kMsgCashNotPrinted));
  EXPECT_EQ(HeaderOf(later.c_str()).posted, 'N') << "Esc stops before the later transaction";
  EXPECT_DOUBLE_EQ(TrialBalance(), 0);
}

// The screens save every transaction without the mark that converted data
// carries: the cash journal's option that asks for it holds each one back
// and names it, and with the option off it posts.
TEST_F(CashPosting, TheJournalOptionAskingForTheMarkHoldsBackAndNamesATransactionSavedWithoutIt) {
  const std::string number =
      Typed(kCashKindCheck, cashkeys::LedgerPayee(kCashKindCheck, "1000", "50", {{"6000", "50"}}, "Walk-in", "1044"));
  SetJournalFlag(2, 'Y');
  {
    ScreenRecorder goOn("Enter");
    // A transaction held back by the option does not make the run fail: Enter closes the message
    // and the result is 0. The header's posted flag is what shows that nothing was posted.
    EXPECT_EQ(RunPost(), 0);
    EXPECT_NE(goOn.All().find("An option of the cash journal holds the transaction back."), std::string::npos)
        << goOn.All();
    EXPECT_NE(goOn.All().find("Kind: Payment"), std::string::npos) << goOn.All();
    EXPECT_NE(goOn.All().find("Transaction: " + number), std::string::npos) << goOn.All();
  }
  EXPECT_EQ(HeaderOf(number.c_str()).posted, 'N');
  // The same transaction is run again with nothing but the option changed, which shows that the
  // option alone was holding it back.
  SetJournalFlag(2, 'N');
  EXPECT_EQ(RunPost(), 0);
  EXPECT_EQ(HeaderOf(number.c_str()).posted, 'Y');
  EXPECT_DOUBLE_EQ(TrialBalance(), 0);
}

TEST_F(CashPosting, NothingUnpostedShows197AndWritesNothing) {
  const std::string number =
      Typed(kCashKindDeposit, cashkeys::LedgerPayee(kCashKindDeposit, "1000", "10", {{"6000", "10"}}));
  ASSERT_EQ(HeaderOf(number.c_str()).transDate, PkDateMake(2024, 3, 15));
  recorder_.Clear();
  // A run up to a date before it.
  EXPECT_EQ(RunPost(false, PkDateMake(2024, 3, 10)), 1);
  EXPECT_TRUE(recorder_.SawMessage(kMsgCashNothingPosted)) << recorder_.All();
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
  EXPECT_EQ(HeaderOf(number.c_str()).posted, 'N');
}

// Saved while the ledger was off line, posted once it is on: the updater's
// error box and the message after it wait for the unit's rollback.
TEST_F(CashPosting, OnLineAFailedLedgerUpdateIsShownAfterTheUnitsTransaction) {
  // The receipt is saved with the ledger on: its GL transaction waits for
  // the run, which leaves it as it was.
  Ledger(true);
  const std::string number = ReceiptWithDiscount();
  // The whole file is kept as bytes, so the comparison after the failed run would catch a change
  // to any field of the waiting GL transaction, not just to its posted flag.
  const std::string before = Bytes<TagGLHeader>(kGLHeaderFile);
  // The fault hits the first write to the GL header file, so it is set only after the receipt has
  // been saved. Set earlier, it could be used up by the screen's own save instead of the run.
  NxFaultSet("ZORGLTH.DB", nx::kFaultWrite, 1, nx::kDiskFull);
  const int ran = RunPost();
  NxFaultClear();
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(recorder_.Saw("An error occurred creating General Ledger transaction")) << recorder_.All();
  EXPECT_TRUE(recorder_.SawMessage(kMsgCashGLReadFailed)) << recorder_.All();
  EXPECT_EQ(HeaderOf(number.c_str()).posted, 'N');
  EXPECT_EQ(Bytes<TagGLHeader>(kGLHeaderFile), before);
  EXPECT_DOUBLE_EQ(TrialBalance(), 0);
}

// The vendor's 1099 total is part of the payment: when it cannot be written
// nothing of the payment posts, in the run and through the exports.
TEST_F(CashPosting, AFailed1099TotalLeavesThePaymentUnposted) {
  for (bool exports : {false, true}) {
    SCOPED_TRACE(exports ? "exports" : "run");
    // Each pass types a vendor of its own. The second therefore also starts without a 1099 total
    // and is not affected by the 80 the first one posted.
    const char* vendor = exports ? "V4" : "V3";
    // A 1099 vendor typed on the vendor screen, with no total yet.
    const TagCustVend typed = mastertyped::Vendor(vendor, {{kCVFieldName, vendor},
                                                           {kVFieldControlAcct, "2010"},
                                                           {kVFieldTax, "T0"},
                                                           {kVFieldTerms, "N30"},
                                                           {kVField1099, "Y"}});
    ASSERT_EQ(typed.vendor1099, 'Y');
    // The file is read again on every call, so the same helper shows the state before posting,
    // after the failed attempt and after the good one.
    auto totals = [&] {
      std::vector<TagVendPmt> out;
      for (const TagVendPmt& t : All<TagVendPmt>(kVendPaymentFile))
        if (Trim(t.vendorCode) == vendor) out.push_back(t);
      return out;
    };
    ASSERT_TRUE(totals().empty());
    Invoice(kOIFilePayables, vendor, "INV1", 80);
    const std::string number = Typed(kCashKindCheck, cashkeys::Paying(kCashKindCheck, vendor, "80"));
    TagOpenInvoice pay{};
    for (const TagOpenInvoice& i : All<TagOpenInvoice>(kOIFilePayables, kOIKeyRecordId))
      if (Trim(i.code) == vendor && i.type == kOITypePayment) pay = i;
    // The item was zeroed before the search, so a recordId of 0 means the check wrote no payment
    // item for this vendor.
    ASSERT_NE(pay.recordId, 0) << "the check's payment item";
    const double owed = PartyOf(kVendorFile, vendor).balance;
    const double bank = Balance("1000");

    ASSERT_EQ(NxFaultSet("ZORVPMT.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
    // The two ways of posting report in opposite senses. PostOne returns how many transactions it
    // posted, so a failure is 0, while RunPost returns 0 for success and 1 here for the failed
    // write.
    if (exports)
      EXPECT_EQ(PostOne(number.c_str()), 0);
    else
      EXPECT_EQ(RunPost(), 1);
    NxFaultClear();
    EXPECT_EQ(HeaderOf(number.c_str()).posted, 'N');
    EXPECT_DOUBLE_EQ(PartyOf(kVendorFile, vendor).balance, owed);
    EXPECT_EQ(ItemOf(kOIFilePayables, pay.recordId).source, pay.source);
    EXPECT_DOUBLE_EQ(Balance("1000"), bank);
    EXPECT_TRUE(totals().empty());

    recorder_.Clear();
    // The same payment is posted again once the fault is cleared. It can come out right only if
    // the failed attempt left nothing behind: the vendor's balance and the bank each fall by 80
    // once, and the single 1099 total is 80.
    if (exports)
      EXPECT_EQ(PostOne(number.c_str()), 1) << recorder_.All();
    else
      EXPECT_EQ(RunPost(), 0) << recorder_.All();
    EXPECT_EQ(HeaderOf(number.c_str()).posted, 'Y');
    EXPECT_DOUBLE_EQ(PartyOf(kVendorFile, vendor).balance, owed - 80);
    ASSERT_EQ(totals().size(), 1u);
    EXPECT_DOUBLE_EQ(totals()[0].amount, 80);
    EXPECT_DOUBLE_EQ(Balance("1000"), bank - 80);
    EXPECT_DOUBLE_EQ(TrialBalance(), 0);
  }
}

// The cash screens write each application's history detail with source 'C';
// posting the application marks it posted like the item itself.
class CashPostingHistory : public CashPosting {
 protected:
  void SetUp() override {
    CashPosting::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be tested
    // here before the options are set on a company that may be incomplete. The options must be on
    // before a test types anything, since the screens write the history details.
    if (HasFatalFailure()) return;
    Option(kSysOptCustomerHistory, 'Y');
    Option(kSysOptVendorHistory, 'Y');
  }
  // The party's invoice typed on its screen and paid whole on Deposits or
  // Checks: the transaction's number and its payment item.
  std::pair<std::string, int32_t> Paid(char kind, const char* party, const char* invoice, double amount) {
    const bool deposit = kind == kCashKindDeposit;
    Invoice(deposit ? kOIFileReceivables : kOIFilePayables, party, invoice, amount);
    char typed[16];
    std::snprintf(typed, sizeof typed, "%.2f", amount);
    const std::string number = Typed(kind, cashkeys::Paying(kind, party, typed));
    const std::vector<TagCashDetail> lines = LinesOf(HeaderOf(number.c_str()));
    EXPECT_EQ(lines.size(), 1u);
    // The line's openItemId is the payment item's record id, and HistorySource looks up the
    // history detail by that same id. Without a line the id is 0 and the failure is already
    // recorded.
    return {number, lines.empty() ? 0 : lines[0].openItemId};
  }
  char HistorySource(int file, int32_t id) {
    // Each history detail carries its own copy of the open item, including the source. Posting has
    // to update this copy as well as the record in the open item file.
    for (const TagHistDetail& d : All<TagHistDetail>(file))
      if (d.item.recordId == id) return d.item.source;
    ADD_FAILURE() << "no history detail " << id;
    return 0;
  }
};

TEST_F(CashPostingHistory, PostingMarksTheApplicationsHistoryPostedOnBothSides) {
  AccountType("2010", kAcctTypeLiability);  // V2's payables account
  const auto [deposit, receipt] = Paid(kCashKindDeposit, "C1", "INV1", 50);
  const auto [check, payment] = Paid(kCashKindCheck, "V2", "INV2", 30);
  ASSERT_EQ(HistorySource(kCustHistoryFile, receipt), kOISourceCash);
  ASSERT_EQ(HistorySource(kVendHistoryFile, payment), kOISourceCash);

  EXPECT_EQ(PostOne(deposit.c_str()), 1) << recorder_.All();  // the export
  EXPECT_EQ(HistorySource(kCustHistoryFile, receipt), kOISourcePosted);
  // The export posts only the deposit asked for, so the check's history must still read as
  // unposted cash. The run that follows picks up the check and covers the vendor side.
  EXPECT_EQ(HistorySource(kVendHistoryFile, payment), kOISourceCash);
  ASSERT_EQ(RunPost(), 0) << recorder_.All();  // the run
  EXPECT_EQ(HistorySource(kVendHistoryFile, payment), kOISourcePosted);
  EXPECT_EQ(ItemOf(kOIFilePayables, payment).source, kOISourcePosted);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(CashPostingHistory, AFailedHistoryMarkLeavesTheTransactionUnposted) {
  const auto [deposit, receipt] = Paid(kCashKindDeposit, "C1", "INV1", 50);
  ASSERT_EQ(NxFaultSet("ZORCUHD.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  EXPECT_NE(RunPost(), 0);
  NxFaultClear();
  EXPECT_EQ(HeaderOf(deposit.c_str()).posted, 'N');
  // The header, the payment item and its history detail change together or not at all. The failed
  // write is in the history file, yet the other two must be unposted as well.
  EXPECT_NE(ItemOf(kOIFileReceivables, receipt).source, kOISourcePosted);
  EXPECT_EQ(HistorySource(kCustHistoryFile, receipt), kOISourceCash);
  EXPECT_DOUBLE_EQ(TrialBalance(), 0);
  EXPECT_BOOKS_AGREE(dir_);
}

// With the ledger on line each transaction, saved with its own GL entry,
// posts that entry.
class CashPostingOnLine : public CashPosting {
 protected:
  CashPostingOnLine() : CashPosting({.ledgerOnLine = true, .registerOnLine = false}) {}
};

TEST_F(CashPostingOnLine, EachTransactionPostsItsOwnGLEntry) {
  // With 2010 set up as a liability, the payment's debit of 80 reads as -80 in the balance check
  // below, whereas a debit to the bank reads as positive.
  AccountType("2010", kAcctTypeLiability);
  ReceiptWithDiscount();
  Invoice(kOIFilePayables, "V2", "INV2", 80);
  Typed(kCashKindCheck, cashkeys::Paying(kCashKindCheck, "V2", "80"));
  const double owed = PartyOf(kVendorFile, "V2").balance;
  ASSERT_EQ(RunPost(), 0) << recorder_.All();
  // The deposit brings in 95 and the check takes out 80, which leaves 15.
  EXPECT_DOUBLE_EQ(Balance("1000"), 15);
  EXPECT_DOUBLE_EQ(Balance("1210"), -100);
  EXPECT_DOUBLE_EQ(Balance("2010"), -80) << "the payment's debit lowers what is owed";
  EXPECT_DOUBLE_EQ(PartyOf(kVendorFile, "V2").balance, owed - 80);
  int posted = 0;
  for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile)) posted += g.postedFlag == 'Y';
  // Two posted headers are expected, one for each transaction. A run with the ledger off line
  // gathers its transactions under one header of its own instead.
  EXPECT_EQ(posted, 2);
  ExpectAccountsAgreeWithReferee();
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace cashpostingtest

// Customer and vendor history: details and summaries written beside the open
// items, per side, in one transaction.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "company.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "filenew.h"
#include "memberbytes.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "posting/openitems/history_post.h"
#include "records/cash_record.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"
#include "records/systempref_record.h"
#include "syspreftyped.h"
#include "usersfolder.h"

namespace {

// Fixture in which each test starts with a new company, both history options on, and one open-item
// account and transaction held as members. A test calls HistOpen for the side it wants, sends
// items through Write, then reads the detail and summary files back with All to see what was
// stored.
class History : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "History Test Company");
    if (HasFatalFailure()) return;
    users::Opened();
    Options(true, true);
    CustVendCodeForm(account_.code, "ACME");
    account_.balanceMethod = kBalanceOpenItem;
    DocNumberPut(tran_.transNumber, "T100");  // right-aligned, as the transaction's screen keeps it
  }
  void TearDown() override {
    // The history files are closed and a fault still set is cleared before the base class tears
    // the company down, so neither outlives the test.
    HistClose();
    NxFaultClear();
    CompanyFolder::TearDown();
  }
  void Options(bool customers, bool vendors) {
    syspreftyped::Change({{kSysOptCustomerHistory, customers ? 'Y' : 'N'}, {kSysOptVendorHistory, vendors ? 'Y' : 'N'}});
  }

  // Each item gets the same account code and invoice number, so a test's items on one side fall
  // into one summary; the record id tells them apart.
  TagOpenInvoice Item(char type, int32_t id, double amount, double discountTaken = 0, int32_t date = 20240110) {
    TagOpenInvoice it{};
    CustVendCodeForm(it.code, "ACME");
    OIInvoiceNumberPut(it.invoiceNumber, "1001");  // as a transaction's screen keeps a typed invoice
    it.type = type;
    it.recordId = id;
    it.amount = amount;
    it.discountTaken = discountTaken;
    it.documentDate = date;
    it.dueDate = date + 30;
    // An invoice ranks '1', a payment '4' and any other type '3', whichever side the item is
    // written to.
    it.precedence = type == kOITypeInvoice ? '1' : type == kOITypePayment ? '4' : '3';
    return it;
  }

  // The account and transaction come from the members, so a test changes account_ to see how
  // another account is treated. A failure leaves its details in result_.
  int Write(int16_t op, const TagOpenInvoice& it) { return HistWrite(op, 0, &it, &account_, &tran_, &result_); }

  // Gives back the first summary on file without checking that it is the only one. On an empty
  // file it returns false and leaves *out as it was.
  bool Summary(int file, TagHistSummary* out) {
    auto all = All<TagHistSummary>(file);
    if (all.empty()) return false;
    *out = all.front();
    return true;
  }

  TagCustVend account_{};
  TagRecPayHeader tran_{};
  PostResult result_{};
};

TEST_F(History, InvoiceAndPaymentMakeOneSummaryThatFollowsDeletes) {
  ASSERT_EQ(HistOpen(kHistKindReceivables), 0);
  ASSERT_EQ(Write(nx::kOpInsert, Item(kOITypeInvoice, 1, 500)), 0);
  ASSERT_EQ(Write(nx::kOpInsert, Item(kOITypePayment, 2, 100, 2, 20240201)), 0);

  TagHistSummary s{};
  ASSERT_TRUE(Summary(kCustHistorySummaryFile, &s));
  EXPECT_DOUBLE_EQ(s.amount, 500);
  EXPECT_DOUBLE_EQ(s.payments, 100);
  EXPECT_DOUBLE_EQ(s.discountsTaken, 2);
  // 500 charged less 100 paid less 2 discount taken.
  EXPECT_DOUBLE_EQ(s.balance, 398);
  EXPECT_EQ(s.mainType, kOITypeInvoice);
  EXPECT_EQ(s.mainId, 1);
  EXPECT_EQ(s.lastPaymentId, 2);
  EXPECT_EQ(s.lastPaymentDate, 20240201);

  auto details = All<TagHistDetail>(kCustHistoryFile);
  ASSERT_EQ(details.size(), 2u);
  char journal[kHistJournalSize];
  CodeStoredForm(journal, "AR", kJournalCodeChars);
  EXPECT_EQ(MemberBytes(details[0].journal), MemberBytes(journal));
  EXPECT_EQ(MemberBytes(details[0].tranNumber), MemberBytes(tran_.transNumber));
  EXPECT_TRUE(All<TagHistDetail>(kVendHistoryFile).empty());

  // The payment is rebuilt with the values it was inserted with. Its 100 and 2 go back into the
  // balance, and the last-payment fields return to zero.
  ASSERT_EQ(Write(nx::kOpDelete, Item(kOITypePayment, 2, 100, 2, 20240201)), 0);
  ASSERT_TRUE(Summary(kCustHistorySummaryFile, &s));
  EXPECT_EQ(s.lastPaymentId, 0);
  EXPECT_EQ(s.lastPaymentDate, 0);
  EXPECT_DOUBLE_EQ(s.balance, 500);

  // With its last detail gone the summary record itself is deleted, not left with zero amounts.
  ASSERT_EQ(Write(nx::kOpDelete, Item(kOITypeInvoice, 1, 500)), 0);
  EXPECT_FALSE(Summary(kCustHistorySummaryFile, &s));
  EXPECT_TRUE(All<TagHistDetail>(kCustHistoryFile).empty());
}

// The same memo of 50 is written to both sides: it raises a vendor's summary to 50 and takes a
// customer's to -50. No payment follows, so amount and balance agree.
TEST_F(History, CreditMemoIsAChargeOfVendorsAndACreditOfCustomers) {
  struct Case {
    int kind;
    int summaryFile;
    double amount;
  } cases[] = {{kHistKindPayables, kVendHistorySummaryFile, 50}, {kHistKindReceivables, kCustHistorySummaryFile, -50}};
  for (const Case& c : cases) {
    ASSERT_EQ(HistOpen(c.kind), 0);
    ASSERT_EQ(Write(nx::kOpInsert, Item(kOITypeCreditMemo, c.kind * 10, 50)), 0);
    TagHistSummary s{};
    ASSERT_TRUE(Summary(c.summaryFile, &s)) << c.kind;
    EXPECT_DOUBLE_EQ(s.amount, c.amount) << c.kind;
    EXPECT_DOUBLE_EQ(s.balance, c.amount) << c.kind;
  }
}

TEST_F(History, NothingIsWrittenWithoutTheOptionsOrForOtherAccounts) {
  Options(false, false);
  ASSERT_EQ(HistOpen(kHistKindReceivables), 0);
  const TagOpenInvoice inv = Item(kOITypeInvoice, 1, 500);
  // With the option off, writing and marking report success though nothing is stored, while
  // HistDelete returns 1. With the option on, deleting a missing detail returns 0.
  EXPECT_EQ(Write(nx::kOpInsert, inv), 0);
  EXPECT_EQ(HistMarkPosted(&inv, &account_, &tran_, &result_), 0);
  EXPECT_EQ(HistDelete(&inv, &tran_, &result_), 1);
  EXPECT_TRUE(All<TagHistDetail>(kCustHistoryFile).empty());

  Options(true, true);
  ASSERT_EQ(HistOpen(kHistKindReceivables), 0);
  // Now only the account's balance method stands in the way: a balance-forward account gets
  // neither detail nor summary, even with the options on.
  account_.balanceMethod = kBalanceForward;
  EXPECT_EQ(Write(nx::kOpInsert, inv), 0);
  EXPECT_TRUE(All<TagHistDetail>(kCustHistoryFile).empty());
  EXPECT_TRUE(All<TagHistSummary>(kCustHistorySummaryFile).empty());
}

TEST_F(History, MarkPostedAndDeleteFindTheDetailById) {
  ASSERT_EQ(HistOpen(kHistKindReceivables), 0);
  const TagOpenInvoice inv = Item(kOITypeInvoice, 7, 80);
  ASSERT_EQ(Write(nx::kOpInsert, inv), 0);
  EXPECT_EQ(HistMarkPosted(&inv, &account_, &tran_, &result_), 0);
  auto details = All<TagHistDetail>(kCustHistoryFile);
  ASSERT_EQ(details.size(), 1u);
  // The caller's item is const, so the new source shows only in the stored detail.
  EXPECT_EQ(details[0].item.source, kOISourcePosted);

  EXPECT_EQ(HistDelete(&inv, &tran_, &result_), 0);
  EXPECT_TRUE(All<TagHistDetail>(kCustHistoryFile).empty());
  EXPECT_TRUE(All<TagHistSummary>(kCustHistorySummaryFile).empty());
  EXPECT_EQ(HistDelete(&inv, &tran_, &result_), 0);  // nothing left to delete
}

TEST_F(History, AFailedSummaryLeavesTheDetailAsItWas) {
  ASSERT_EQ(HistOpen(kHistKindReceivables), 0);
  // The fault hits the summary file alone, as result_.fileId confirms. The detail must then be
  // missing too, because both belong to one transaction.
  NxFaultSet("ZORCUHS.DB", nx::kFaultWrite, 1, nx::kDiskFull);
  EXPECT_EQ(Write(nx::kOpInsert, Item(kOITypeInvoice, 1, 500)), nx::kDiskFull);
  EXPECT_EQ(result_.fileId, kCustHistorySummaryFile);
  NxFaultClear();
  EXPECT_TRUE(All<TagHistDetail>(kCustHistoryFile).empty());

  // This insert succeeds, giving the failing update below an earlier state to return to: the
  // detail must still hold 500, not 650.
  ASSERT_EQ(Write(nx::kOpInsert, Item(kOITypeInvoice, 1, 500)), 0);
  NxFaultSet("ZORCUHS.DB", nx::kFaultWrite, 1, nx::kDiskFull);
  EXPECT_NE(Write(nx::kOpUpdate, Item(kOITypeInvoice, 1, 650)), 0);
  NxFaultClear();
  auto details = All<TagHistDetail>(kCustHistoryFile);
  ASSERT_EQ(details.size(), 1u);
  EXPECT_DOUBLE_EQ(details[0].item.amount, 500);
}

TEST_F(History, MovingAnItemTakesItsHistoryToTheNewAccount) {
  ASSERT_EQ(HistOpen(kHistKindReceivables), 0);
  TagOpenInvoice inv = Item(kOITypeInvoice, 1, 500);
  ASSERT_EQ(Write(nx::kOpInsert, inv), 0);
  // Copied before account_ is switched to balance forward, so the new account stays an open-item
  // one.
  TagCustVend beta = account_;
  CustVendCodeForm(beta.code, "BETA");
  SalesPersonCodeForm(beta.salesPersonCode, "SP1");
  account_.balanceMethod = kBalanceForward;  // the old account is taken as an open-item one
  ASSERT_EQ(HistReplace(&inv, &account_, &beta, &tran_, &result_, true, true), 0);
  EXPECT_EQ(account_.balanceMethod, kBalanceOpenItem);
  auto summaries = All<TagHistSummary>(kCustHistorySummaryFile);
  // A single summary, under BETA's code, shows that ACME's was removed and not merely copied.
  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_STREQ(summaries[0].code, beta.code);
  EXPECT_DOUBLE_EQ(summaries[0].amount, 500);
  auto details = All<TagHistDetail>(kCustHistoryFile);
  ASSERT_EQ(details.size(), 1u);
  // Item sets no salesperson, so the code in the moved detail comes from the new account.
  EXPECT_EQ(MemberBytes(details[0].item.salesperson), MemberBytes(beta.salesPersonCode));
}

}  // namespace

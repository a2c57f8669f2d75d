// Recurring invoice generation: customers of a group or one customer billed
// from recurring invoices, each invoice whole or not at all, each customer
// handled leaving one report line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "core/datafiletable.h"
#include "core/filesets.h"
#include "glcompany.h"
#include "inventory/recurbill_engine.h"
#include "inventory/recurbill_screen.h"
#include "invoicing_company.h"
#include "layoutcheck.h"
#include "panelkit/util.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/text.h"
#include "peer.h"
#include "posting/documents/invoice_close.h"
#include "posting/openitems/oiheader.h"
#include "records/indexvaluespref_record.h"
#include "records/msgcode_record.h"
#include "records/openinvoice_record.h"
#include "records/periodspref_record.h"
#include "records/systempref_record.h"
#include "records/terms_record.h"
#include "records/transinfopref_record.h"
#include "syspreftyped.h"

namespace recurbilltest {

using invoicingtest::kDate;
using invoicingtest::Trim;

// The run takes its texts by position, so the order matters. The third becomes "A3: no recurring
// invoice" in the first test and the fourth "A2: FAILED" in the ledger test.
const std::vector<std::string> kTexts = {"t", "r", "{customer}: no recurring invoice", "{customer}: FAILED",
                                         "-", "Back order of {item} on {invoice} dropped", "-"};

// Master records and recurring invoices are entered through the program's own screens, then Group
// or a direct RecurringInvoicesRun bills them. The tests compare the outcome returned with the
// records then on file, so a run that reports well but stores badly still fails.
class RecurBillTest : public invoicingtest::InvoicingCompany {
 protected:
  void SetUp() override { InvoicingSetUp({kDocRecurringHeaderFile, kDocRecurringLineFile}, ""); }

  // A product typed on its screen at price 9, its stock from a typed
  // inventory transaction; serial-numbered when asked, the flag typed once
  // the stock is in.
  static void Product(const char* code, double onHand, bool serial = false) {
    Item(code, "9");
    Stock(code, onHand);
    if (serial) {
      char key[sizeof(TagProduct::code)] = {};
      ItemCodeForm(key, code);
      ProductScreen screen;
      EXPECT_EQ(mastertyped::TypedOn<TagProduct>(screen, ProductFieldTable(), code, {{kProdFieldSerial, "Y"}},
                                                 kProductFile, key)
                    .serialFlag,
                'Y');
    }
  }
  // The default price of 5 differs from the 9 that Product gives the item, so an amount shows
  // which price was billed: 2 at 5 is 10, where the product's price would give 18.
  struct Row {
    const char* item;
    double qty;
    double price = 5;
  };
  // A recurring invoice typed on its window for the customer ("" for a
  // group model), the rows at their prices. Its number.
  static std::string Recurring(const char* customer, std::vector<Row> rows) {
    // The rows become one string of keystrokes, typed in a single session of the recurring invoice
    // window.
    std::string keys;
    for (const Row& r : rows) keys += dockeys::Row(r.item, r.qty, r.price);
    const TagBiPoHeader h = docsessiontest::TypedRecurring(customer, keys);
    // The lines are read back from the file to prove that the typed prices were stored. Otherwise
    // a wrong price here would look like a fault of the billing run. Document numbers are compared
    // over their full field width.
    std::vector<double> prices;
    for (const TagBiPoDetail& l : All<TagBiPoDetail>(kDocRecurringLineFile))
      if (std::memcmp(l.DocNumber, h.docNumber, sizeof l.DocNumber) == 0) prices.push_back(l.UnitPrice);
    EXPECT_EQ(prices.size(), rows.size());
    // Both bounds are needed because EXPECT_EQ above does not end the function when the counts
    // differ.
    for (size_t n = 0; n < prices.size() && n < rows.size(); ++n) EXPECT_NEAR(prices[n], rows[n].price, 1e-9);
    return Trim(h.docNumber, sizeof h.docNumber);
  }
  // The files are opened on the first call and the same handles serve later runs in the test.
  const int16_t* Handles() {
    if (!handles_.IsOpen()) {
      // The run finds each file by its place in this list, as handles_[kRbOpenItems] does below,
      // so entries must not be reordered or dropped.
      EXPECT_EQ(handles_.Open({kCustomerFile, kProductFile, kServiceFile, kTermsFile, kTaxFile, kMessageCodeFile,
                               kAltAddressFile, kDocRecurringHeaderFile, kDocRecurringLineFile,
                               kDocInvoiceHeaderFile, kDocInvoiceLineFile, kOIFileReceivables, kPriceBreakFile,
                               kFileGnrl, kSalesPersonFile}),
                0);
    }
    // Set on each call, not just on opening, so a second run in the same test starts with the same
    // defaults as the first.
    NxSetDefaults(handles_[kRbOpenItems], kOIKeyRecordId, -1);
    return handles_.Handles();
  }
  // With no number, each customer of the group is billed from its own recurring invoice; with one,
  // that invoice serves them all. Numbering 'Y' counts up from first, and shown, when given,
  // collects the invoice numbers the run announces.
  RecurBillOutcome Group(const char* group, const char* number = "", RecurCreditFn credit = {},
                         bool serviceLayout = false, char numbering = 'N', const char* first = "",
                         std::vector<std::string>* shown = nullptr) {
    RecurBillRequest r;
    r.invoiceDate = kDate;
    r.periodNumber = 3;
    std::snprintf(r.group, sizeof r.group, "%s", group);
    std::snprintf(r.number, sizeof r.number, "%s", number);
    r.numbering = numbering;
    std::snprintf(r.firstNumber, sizeof r.firstNumber, "%s", first);
    r.serviceLayout = serviceLayout;
    // The pointer is captured by value and may be null, in which case the announced numbers are
    // dropped.
    auto seen = [shown](const char* n) {
      if (shown) shown->push_back(Trim(n, 10));
    };
    return RecurringInvoicesRun(Handles(), r, kTexts, credit, seen);
  }
};

// A1 has a recurring invoice, A2 has one but is on the cash method, A3 has none, and B1 is in
// another group. Only A1 may be billed, and only A1 and A3 may leave a report line.
TEST_F(RecurBillTest, GroupBillsItsCustomersButNotCashOnesAndReportsOneWithoutRecurring) {
  Product("P1", 100);
  Customer("A1", "G1");
  Customer("A2", "G1");
  Customer("A3", "G1");
  Customer("B1", "G2");
  const std::string r500 = Recurring("A1", {{.item = "P1", .qty = 2}});
  Recurring("B1", {{.item = "P1", .qty = 2}});
  // A2's recurring invoice typed while it was on the open-item method: the
  // window refuses one for a customer on the cash method.
  Recurring("A2", {{.item = "P1", .qty = 2}});
  // Entering A2 again changes the balance method of the customer already on file, after its
  // recurring invoice has been accepted.
  Customer("A2", "G1", kBalanceCash);
  const RecurBillOutcome out = Group("G1");
  EXPECT_FALSE(out.stopped) << recorder_.All();
  EXPECT_EQ(out.invoices, 1);
  // A1 and A3 make the two counted. A2 is left out of both the count and the report, unlike A3,
  // which was tried and had nothing to bill.
  EXPECT_EQ(out.counted, 2) << "a customer without its own recurring invoice counts as done";
  ASSERT_EQ(out.lines.size(), 2u);
  EXPECT_EQ(out.lines[0].customer, "A1");
  EXPECT_EQ(out.lines[0].recurring, r500);
  EXPECT_FALSE(out.lines[0].invoice.empty());
  EXPECT_NEAR(out.lines[0].amount, 10, 1e-9);
  EXPECT_EQ(out.lines[1].text, "A3: no recurring invoice");
  ASSERT_EQ(Invoices().size(), 1u);
  const TagBiPoHeader h = Invoices()[0];
  EXPECT_EQ(Trim(h.custVendCode, 11), "A1");
  // An invoice is complete only when it is tied to an open item and to a ledger transaction, so
  // both links are checked as well as the header.
  EXPECT_NE(h.openItemId, 0);
  EXPECT_GT(h.glTranKey, 0);
  EXPECT_EQ(Trim(h.footerLines[0], sizeof h.footerLines[0]), "Thank you");
  EXPECT_EQ(All<TagOpenInvoice>(kOIFileReceivables).size(), 1u);
  PeriodsPref periods{};
  ASSERT_TRUE(gnrlfile::StoredBytes(kPrefKeyPeriods, &periods, sizeof periods));
  // The entries count from zero, so period 3 of the request is entries[2].
  EXPECT_EQ(periods.entries[2].activeMark, 'A');
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(RecurBillTest, ANumberForTheGroupBillsThatRecurringInvoiceToEachCustomerWithLinesFromFive) {
  Product("P1", 100);
  Customer("A1", "G1");
  Customer("A2", "G1", kBalanceCash);
  Customer("A3", "G1");
  // Quantities 1, 2 and 3 at price 5 make 30 an invoice. A1 and A3 are billed, so the committed
  // stock checked below is 2 times 6, or 12.
  const std::string r700 = Recurring("", {{.item = "P1", .qty = 1}, {.item = "P1", .qty = 2}, {.item = "P1", .qty = 3}});
  const RecurBillOutcome out = Group("G1", r700.c_str());
  EXPECT_EQ(out.invoices, 2) << recorder_.All();
  ASSERT_EQ(Invoices().size(), 2u);
  for (const TagBiPoHeader& h : Invoices()) {
    std::vector<int> numbers;
    // Lines holds the lines of both invoices, so they are sorted out by document number before
    // their numbering is compared.
    for (const TagBiPoDetail& l : Lines())
      if (std::memcmp(l.DocNumber, h.docNumber, 10) == 0) numbers.push_back(l.LineNo);
    EXPECT_EQ(numbers, (std::vector<int>{5, 6, 7}));
    EXPECT_NEAR(h.netToPay, 30, 1e-9);
  }
  for (const RecurReportLine& l : out.lines) EXPECT_NE(l.customer, "A2") << "no line for a cash customer";
  EXPECT_NEAR(ProductNow("P1").quantityCommitted, 12, 1e-9);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(RecurBillTest, StoppedBetweenCustomersKeepsThoseBilled) {
  Product("P1", 100);
  Customer("A1", "G1");
  Customer("A2", "G1");
  const std::string r700 = Recurring("", {{.item = "P1", .qty = 1}});
  RecurBillRequest r;
  r.invoiceDate = kDate;
  r.periodNumber = 3;
  std::snprintf(r.group, sizeof r.group, "G1");
  std::snprintf(r.number, sizeof r.number, "%s", r700.c_str());
  int asked = 0;
  // The last argument is asked whether to stop. It says no the first time and yes the second,
  // which leaves A1 billed and A2 untouched.
  const RecurBillOutcome out = RecurringInvoicesRun(Handles(), r, kTexts, {}, {}, [&asked] { return ++asked == 2; });
  EXPECT_TRUE(out.cancelled);
  EXPECT_EQ(out.invoices, 1);
  ASSERT_EQ(Invoices().size(), 1u);
  EXPECT_EQ(Trim(Invoices()[0].custVendCode, 11), "A1");
}

// The first two flags are the limit's problem and its leave to go on, the last two the same for
// overdue balances. Leave to go on counts only where there is a problem, and one refusal is enough
// to skip: in the fourth case the limit may be passed but the overdue balance may not, so the
// remark says "Skipped" and names both.
TEST_F(RecurBillTest, CreditRemarksJoinWhatEachCheckFound) {
  const struct {
    RecurCreditVerdict v;
    const char* remark;
  } cases[] = {
      {{false, true, false, true}, ""},
      {{true, true, false, true}, "Overriden: Over credit limit"},
      {{true, false, false, true}, "Skipped: Over credit limit"},
      {{true, true, true, false}, "Skipped: Over credit limit & Overdue balance"},
      {{false, true, true, true}, "Overriden: Overdue balance"},
  };
  for (const auto& c : cases) EXPECT_EQ(RecurringCreditRemark(c.v), c.remark);
}

TEST_F(RecurBillTest, EachCustomerIsCheckedAgainstItsOwnRecurringTotal) {
  Product("P1", 1000);
  Customer("A1", "G1");
  Customer("A2", "G1");
  Recurring("A1", {{.item = "P1", .qty = 100}});  // 500.00
  Recurring("A2", {{.item = "P1", .qty = 10}});   // 50.00
  std::vector<double> amounts;
  // A limit of 100.00 that stops.
  auto credit = [&amounts](const TagCustVend&, double amount) {
    amounts.push_back(amount);
    RecurCreditVerdict v;
    v.limitProblem = amount > 100;
    v.limitGoOn = !v.limitProblem;
    return v;
  };
  const RecurBillOutcome out = Group("G1", "", credit);
  // The order matters too: A1 is checked before A2.
  EXPECT_EQ(amounts, (std::vector<double>{500, 50}));
  ASSERT_EQ(out.lines.size(), 2u);
  EXPECT_EQ(out.lines[0].remark, "Skipped: Over credit limit");
  EXPECT_TRUE(out.lines[0].invoice.empty());
  EXPECT_EQ(out.lines[1].remark, "");
  EXPECT_FALSE(out.lines[1].invoice.empty());
  ASSERT_EQ(Invoices().size(), 1u);
  EXPECT_EQ(Trim(Invoices()[0].custVendCode, 11), "A2");
  EXPECT_BOOKS_AGREE(dir_);

  // Let through over the limit: made, and said so.
  auto over = [](const TagCustVend&, double) { return RecurCreditVerdict{true, true, false, true}; };
  // The first run leaves the recurring invoices on file, so this one handles both customers again.
  // A2 is billed a second time, and A1 now gets the invoice it was refused.
  const RecurBillOutcome again = Group("G1", "", over);
  ASSERT_EQ(again.lines.size(), 2u);
  EXPECT_EQ(again.lines[0].remark, "Overriden: Over credit limit");
  EXPECT_FALSE(again.lines[0].invoice.empty());
}

TEST_F(RecurBillTest, TypedNumbersRunFromTheFirstAndANumberOnFileIsFlagged) {
  Product("P1", 100);
  Customer("A1", "G1");
  Customer("A2", "G1");
  const std::string r900 = Recurring("", {{.item = "P1", .qty = 1}});
  std::vector<std::string> shown;
  RecurBillOutcome out = Group("G1", r900.c_str(), {}, false, 'Y', "1", &shown);
  EXPECT_EQ(shown, (std::vector<std::string>{"1", "2"}));
  EXPECT_FALSE(out.numberTaken);
  std::vector<std::string> numbers;
  for (const TagBiPoHeader& h : Invoices()) numbers.push_back(std::string(h.docNumber, 10));
  // Numbers are stored right-aligned in ten characters, while the announced ones are compared
  // after trimming.
  EXPECT_EQ(numbers, (std::vector<std::string>{"         1", "         2"}));

  shown.clear();
  // Number 2 was used by the run above. It is flagged and uses up one customer's turn, and the
  // other customer gets 3, so one invoice is added to the two on file.
  out = Group("G1", r900.c_str(), {}, false, 'Y', "2", &shown);
  EXPECT_TRUE(out.numberTaken) << "2 is on file";
  EXPECT_EQ(shown, (std::vector<std::string>{"3"}));
  EXPECT_EQ(Invoices().size(), 3u);
}

TEST_F(RecurBillTest, ShortStockBackOrdersTheRestOrWithTheServiceLayoutDropsAndReportsIt) {
  // Each case has its own product, customer and group, so the stock committed by the first run
  // cannot shorten what the second one finds.
  const struct {
    bool serviceLayout;
    const char *product, *customer, *group;
  } cases[] = {{false, "P1", "A1", "G1"}, {true, "P2", "A2", "G2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serviceLayout ? "service layout" : "product layout");
    Product(c.product, 3, true);
    Customer(c.customer, c.group);
    // Five are ordered with three in stock. Price 7 differs both from the product's 9 and from the
    // default 5 of Row, so the price on the invoice line can come only from the recurring invoice.
    Recurring(c.customer, {{.item = c.product, .qty = 5, .price = 7}});
    const std::vector<TagBiPoHeader> before = Invoices();
    const RecurBillOutcome out = Group(c.group, "", {}, c.serviceLayout);
    // The invoice of the first case is still on file in the second, so only lines of invoices
    // added by this run are looked at.
    const std::vector<TagBiPoDetail> lines = LinesOf(InvoicesSince(before));
    ASSERT_EQ(lines.size(), 1u) << recorder_.All();
    const TagBiPoDetail l = lines[0];
    EXPECT_NEAR(l.QtyShipped, 3, 1e-9);
    EXPECT_NEAR(l.UnitPrice, 7, 1e-9) << "the recurring price, not the product's";
    const TagProduct p = ProductNow(c.product);
    EXPECT_NEAR(p.salesPrice, 9, 1e-9) << "the product keeps its own price";
    EXPECT_EQ(p.serialFlag, 'Y') << "and its serial flag";
    EXPECT_NEAR(p.quantityCommitted, 3, 1e-9);
    if (!c.serviceLayout) {
      // The product layout keeps the missing 2 as a back order and reports nothing extra. The
      // service layout ships the same 3, clears the back order and adds a text line ahead of the
      // invoice's own report line.
      EXPECT_NEAR(l.QtyBackOrdered, 2, 1e-9);
      EXPECT_EQ(out.lines.size(), 1u);
    } else {
      EXPECT_NEAR(l.QtyBackOrdered, 0, 1e-9);
      EXPECT_NEAR(l.QtyOrdered, 0, 1e-9);
      ASSERT_EQ(out.lines.size(), 2u);
      EXPECT_EQ(out.lines[0].text,
                std::string("Back order of ") + c.product + " on " + Trim(l.DocNumber, 10) + " dropped");
    }
  }
}

TEST_F(RecurBillTest, ALedgerFailureOnTheSecondCustomerKeepsTheFirstWholeAndNothingOfTheSecond) {
  Product("P1", 100);
  Customer("A1", "G1");
  Customer("A2", "G1");
  const std::string r900 = Recurring("", {{.item = "P1", .qty = 1}});
  // The second write to this file fails. The first belongs to A1's invoice, so the fault strikes
  // while A2 is being posted.
  ASSERT_EQ(NxFaultSet("ZORGLTH.DB", nx::kFaultWrite, 2, nx::kDiskFull), 0);
  const RecurBillOutcome out = Group("G1", r900.c_str());
  // The fault is cleared before the checks so that it cannot reach anything that follows the run.
  NxFaultClear();
  EXPECT_TRUE(out.stopped);
  EXPECT_EQ(out.invoices, 1);
  EXPECT_TRUE(recorder_.SawMessage(kMsgLedgerNotUpdated)) << recorder_.All();
  ASSERT_EQ(out.lines.size(), 2u);
  EXPECT_EQ(out.lines[1].text, "A2: FAILED");
  ASSERT_EQ(Invoices().size(), 1u);
  EXPECT_EQ(Trim(Invoices()[0].custVendCode, 11), "A1");
  // Nothing of A2 may remain in any file: one line, one open item and a committed quantity of 1
  // all belong to A1.
  EXPECT_EQ(Lines().size(), 1u);
  EXPECT_EQ(All<TagOpenInvoice>(kOIFileReceivables).size(), 1u);
  EXPECT_NEAR(ProductNow("P1").quantityCommitted, 1, 1e-9);
  EXPECT_BOOKS_AGREE(dir_);
}

// Invoices are committed in groups: a failure inside a group keeps the
// invoices before it whole, and a failed commit keeps none of the group.
TEST_F(RecurBillTest, AFailureInsideAGroupOfInvoicesLeavesOnlyWholeInvoices) {
  Product("P1", 100);
  for (const char* code : {"A1", "A2", "A3", "A4", "A5"}) Customer(code, "G1");
  const std::string r900 = Recurring("", {{.item = "P1", .qty = 1}});
  struct Case {
    int16_t kind;
    int nth;
    size_t kept;
  };
  // A failing fourth write leaves the three invoices before it. A failing first commit leaves
  // none, since the whole group goes back.
  for (const Case& c : {Case{nx::kFaultWrite, 4, 3}, Case{nx::kFaultCommit, 1, 0}}) {
    // The second case runs on top of the three invoices kept by the first, so what was kept is
    // measured as a difference.
    const size_t before = Invoices().size();
    ASSERT_EQ(NxFaultSet(c.kind == nx::kFaultWrite ? "ZORGLTH.DB" : nullptr, c.kind, c.nth, nx::kDiskFull), 0);
    const RecurBillOutcome out = Group("G1", r900.c_str());
    NxFaultClear();
    EXPECT_TRUE(out.stopped) << c.kind;
    // The count reported has to follow the files: after the failed commit it must be 0, even for
    // invoices that had been built by then.
    EXPECT_EQ(size_t(out.invoices), c.kept) << c.kind;
    ASSERT_EQ(Invoices().size() - before, c.kept) << c.kind << recorder_.All();
    int withLine = 0;
    for (const TagBiPoHeader& h : Invoices()) {
      EXPECT_GT(h.glTranKey, 0);
      EXPECT_NE(h.openItemId, 0);
      for (const TagBiPoDetail& l : Lines()) withLine += std::memcmp(l.DocNumber, h.docNumber, 10) == 0;
    }
    EXPECT_EQ(size_t(withLine), Invoices().size()) << "each invoice kept has its line";
    EXPECT_EQ(All<TagOpenInvoice>(kOIFileReceivables).size(), Invoices().size());
    // Each invoice commits one unit, so the quantity equals the number of invoices on file: 3
    // after the first case and still 3 after the second.
    EXPECT_NEAR(ProductNow("P1").quantityCommitted, double(Invoices().size()), 1e-9);
    EXPECT_EQ(out.lines.back().text.find("FAILED") != std::string::npos, true) << out.lines.back().text;
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// The group of invoices ends before anything may ask: the credit check and
// a missing code's message come with no transaction open.
TEST_F(RecurBillTest, NothingAsksWhileAGroupOfInvoicesIsOpen) {
  Product("P1", 100);
  for (const char* code : {"A1", "A2"}) Customer(code, "G1");
  // A3 names a tax code deleted since.
  mastertyped::Tax("NOPE", "6000", "0");
  Customer("A3", "G1", kBalanceOpenItem, "NOPE");
  {
    // The tax code is deleted after A3 was given it, and the deletion is confirmed here. If it had
    // failed, A3 would be billed normally and the test would prove nothing.
    const size_t taxes = All<TagTax>(kTaxFile).size();
    ScreenRecorder keys("\"NOPE\" Enter F6 Enter Esc");
    TaxCodeScreen screen;
    screen.Run(nullptr);
    ASSERT_EQ(All<TagTax>(kTaxFile).size(), taxes - 1) << keys.All();
  }
  const std::string r900 = Recurring("", {{.item = "P1", .qty = 1}});
  // Run both ways because the credit check is a further point at which the user could be asked
  // something.
  for (bool withCredit : {false, true}) {
    TxnWatch watch;
    int checkedInTxn = 0;
    RecurCreditFn credit;
    if (withCredit)
      credit = [&checkedInTxn](const TagCustVend&, double) {
        // Adds one for each check made while a write transaction is open; the total must stay 0.
        checkedInTxn += NxInWriteTransaction();
        // A verdict left at its defaults lets the customer through, as the two invoices expected
        // in both rounds show.
        return RecurCreditVerdict{};
      };
    const size_t before = Invoices().size();
    const RecurBillOutcome out = Group("G1", r900.c_str(), credit);
    EXPECT_TRUE(out.stopped) << withCredit;
    // A1 and A2 are billed in each round. A3 then stops the run with the message on its tax code,
    // and the two before it must already be kept.
    EXPECT_EQ(Invoices().size() - before, 2u) << withCredit << watch.All();
    EXPECT_TRUE(watch.SawMessage(79)) << watch.All();
    EXPECT_EQ(watch.insideTxn, 0) << withCredit;
    EXPECT_EQ(checkedInTxn, 0);
  }
}

// A recurring invoice whose item is gone fails alone; its message waits for
// the group's end.
TEST_F(RecurBillTest, AMissingItemIsShownOnlyOnceTheGroupHasEnded) {
  Product("P1", 100);
  for (const char* code : {"A1", "A2", "A3"}) Customer(code, "G1");
  Recurring("A1", {{.item = "P1", .qty = 1}});
  Item("GONE", "9");
  Recurring("A2", {{.item = "GONE", .qty = 1}});
  Recurring("A3", {{.item = "P1", .qty = 1}});
  // Its product deleted since.
  Deleted("GONE");
  TxnWatch watch;
  // The check is on just for the run and is turned off before the expectations.
  PkTransactionCheckSet(true);
  const RecurBillOutcome out = Group("G1", "");
  PkTransactionCheckSet(false);
  EXPECT_TRUE(watch.SawMessage(75)) << watch.All();
  EXPECT_EQ(watch.insideTxn, 0) << watch.All();
  for (const TagBiPoHeader& h : Invoices()) EXPECT_NE(Trim(h.custVendCode, 11), "A2");
  // At least A1 must be billed. Whether the run goes on to A3 after the failure on A2 is left open
  // here.
  EXPECT_GE(out.invoices, 1);
}

TEST_F(RecurBillTest, ReportTextsArePlacedNotFormatted) {
  // Percent signs in the text or in the value must come out as they are, because the text is not
  // used as a printf format. A placeholder with no value given, like {other}, also stays as
  // written.
  EXPECT_EQ(RecurTextFill("{customer}: 100% %s %n {other}", {{"customer", "A%d1"}}), "A%d1: 100% %s %n {other}");
  const std::vector<std::string> texts = RecurReportTextsLoad();
  // The tests above bring their own texts, so this is where the loaded ones are checked: the list
  // must reach the back order text, and the one for no recurring invoice must have a place for the
  // customer.
  ASSERT_GT(texts.size(), static_cast<size_t>(kRecurTextBackOrderDropped));
  EXPECT_NE(texts[kRecurTextNoRecurring].find("{customer}"), std::string::npos);
}

// ---- the screen ----

class RecurBillScreenTest : public RecurBillTest {
 protected:
  void SetUp() override {
    RecurBillTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be asked
    // for here before going on with a company that is not ready.
    if (HasFatalFailure()) return;
    Create({kPhysicalCountFile, kAssemblyHeaderFile});
    PkProgramDateSet(kDate);
  }
  void TearDown() override {
    // The date is set for the whole program, so it is put back to 0 before the base class tears
    // down.
    PkProgramDateSet(0);
    RecurBillTest::TearDown();
  }
};

TEST_F(RecurBillScreenTest, AGroupTypedAndF10BillsItsCustomers) {
  Product("P1", 100);
  Customer("A1", "G1");
  Customer("A2", "G1");
  const std::string r900 = Recurring("", {{.item = "P1", .qty = 1}});
  // The two first Enters lead to the group field. Group and number are then typed, F10 starts the
  // run and the Escs leave the screen.
  ScreenRecorder keys("Enter Enter \"G1\" Enter \"" + r900 + "\" Enter F10 Esc Esc Esc Esc");
  GenRecurBillingScreen();
  ASSERT_EQ(Invoices().size(), 2u) << keys.All();
  // The run's date field starts on the working date, and the invoices take it.
  for (const TagBiPoHeader& h : Invoices()) EXPECT_EQ(h.docDate, kDate);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(RecurBillScreenTest, ABlankGroupIsRefusedAndAGroupRecurringInvoiceOfACustomerToo) {
  Item("P1", "9");
  Customer("A1", "G1");
  const std::string r901 = Recurring("A1", {{.item = "P1", .qty = 1}});
  // The third Enter leaves the group blank and brings the first message, which the fourth answers.
  // The number typed afterwards belongs to A1, so it is refused as a model for a whole group.
  ScreenRecorder keys("Enter Enter Enter Enter \"G1\" Enter \"" + r901 + "\" Enter Enter Esc Esc Esc");
  GenRecurBillingScreen();
  EXPECT_TRUE(keys.SawMessage(kMsgRecurGroupBlank)) << keys.All();
  EXPECT_TRUE(keys.SawMessage(kMsgRecurHasCustomer)) << keys.All();
}

TEST_F(RecurBillScreenTest, TheCreditLimitStopsTheCustomerOverItAndBillsTheOther) {
  // The credit limit checked as an error, on System Preferences.
  syspreftyped::Change({{kSysOptCreditLimitCheck, 'E'}});
  Product("P1", 1000);
  for (const char* code : {"A1", "A2"})
    ASSERT_DOUBLE_EQ(Customer(code, "G1", kBalanceOpenItem, "EXEMP", "100").creditLimit, 100);
  Recurring("A1", {{.item = "P1", .qty = 100}});  // 500.00
  Recurring("A2", {{.item = "P1", .qty = 10}});   // 50.00
  // The number is left blank, so each customer is billed from its own recurring invoice: 500 is
  // over the limit of 100, 50 is not.
  ScreenRecorder keys("Enter Enter \"G1\" Enter Enter F10 Esc Esc Esc Esc Esc Esc");
  GenRecurBillingScreen();
  ASSERT_EQ(Invoices().size(), 1u) << keys.All();
  EXPECT_EQ(Trim(Invoices()[0].custVendCode, 11), "A2");
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(RecurBillScreenTest, FieldsStandInTheWindow) {
  FormProbe keys("Enter Esc Esc");
  std::vector<std::string> offences;
  bool checked = false;
  keys.probe = [&](int, TagForm* form) {
    // The form is examined at the first call alone. The flag also proves below that the probe ran,
    // since an empty list of offences would look the same if it had not.
    if (checked) return;
    checked = true;
    offences = FormOffences(form);
  };
  GenRecurBillingScreen();
  EXPECT_TRUE(checked) << keys.All();
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

TEST_F(RecurBillScreenTest, ProductsOpenInAnotherProcessKeepTheRunFromStartingAndSaySo) {
  Product("P1", 100);
  Customer("A1", "G1");
  Recurring("A1", {{.item = "P1", .qty = 1}});
  // The peer opens the product file, reports 'O' and then waits in Recv, holding the file open
  // until 'E' is sent after the screen has closed.
  Peer peer([](Peer& self) {
    FileHandle h = company::Opened(kProductFile);
    PEER_CHECK(h.get() != 0);
    self.Send('O');
    self.Recv();
    return 0;
  });
  // The screen must not start before the peer has the file open, or the run could find it free.
  ASSERT_EQ(peer.Recv(), 'O');
  ScreenRecorder keys("Enter Enter \"G1\" Enter Enter F10 Esc Esc Esc Esc");
  EXPECT_EQ(GenRecurBillingScreen(), 0);
  peer.Send('E');
  EXPECT_EQ(peer.Join(), 0);
  EXPECT_TRUE(Invoices().empty()) << keys.All();
  // Either status counts as telling the user, as long as it names the product file.
  EXPECT_TRUE(ReportedOn(nx::kFileLocked, "ZORPROD") || ReportedOn(nx::kIncompatibleMode, "ZORPROD"))
      << "the user is told which file is held: " << recorder_.All();
}

// Looks at the screen each time the run asks whether a key waits.
class StepRecorder : public ScreenRecorder {
 public:
  using ScreenRecorder::ScreenRecorder;
  // Answering that no key waits lets the run go on to its end, while recording here catches
  // progress displays that would be overwritten before the next key is read.
  bool KeyWaiting() override {
    Record();
    return false;
  }
};

TEST_F(RecurBillScreenTest, TheCountMovesOnForEachCustomerRead) {
  Product("P1", 100);
  Customer("A1", "G1");
  Customer("A2", "G1");
  const std::string r900 = Recurring("", {{.item = "P1", .qty = 1}});
  // The total is taken from the whole customer file and not from the group, because the count
  // moves for each customer read, billed or not.
  const int total = static_cast<int>(All<TagCustVend>(kCustomerFile).size());
  StepRecorder keys("Enter Enter \"G1\" Enter \"" + r900 + "\" Enter F10 Esc Esc Esc Esc");
  GenRecurBillingScreen();
  EXPECT_EQ(Invoices().size(), 2u) << keys.All();
  for (int n = 1; n <= total; ++n)
    EXPECT_TRUE(keys.Saw(std::to_string(n) + " of " + std::to_string(total))) << n << keys.All();
  EXPECT_TRUE(keys.Saw("Generating the recurring invoices")) << keys.All();
}

TEST_F(RecurBillScreenTest, F5OnTheNumberFillsItFromThePickListAndOnTheGroupOnlyBrowses) {
  Product("P1", 100);
  Customer("A1", "G1");
  Customer("A2", "G1");
  Recurring("", {{.item = "P1", .qty = 1}});
  // F5 on the group browses the invoices (Esc) and leaves it blank: refused.
  ScreenRecorder keys("Enter Enter F5 Esc Enter Enter \"G1\" Enter F5 Enter Enter F10 Esc Esc Esc Esc Esc");
  GenRecurBillingScreen();
  EXPECT_TRUE(keys.SawMessage(kMsgRecurGroupBlank)) << keys.All();
  ASSERT_EQ(Invoices().size(), 2u) << "the number picked bills each customer: " << keys.All();
}

TEST_F(RecurBillScreenTest, F5OnTheCustomerFillsTheCodePicked) {
  Product("P1", 100);
  Customer("A1", "G1");
  const std::string r901 = Recurring("A1", {{.item = "P1", .qty = 1}});
  // Customer mode; the pick list opens on the first customer by code.
  ScreenRecorder keys("Enter Space Enter F5 Enter Enter \"" + r901 + "\" Enter F10 Esc Esc Esc Esc Esc");
  GenRecurBillingScreen();
  ASSERT_EQ(Invoices().size(), 1u) << keys.All();
  EXPECT_EQ(Trim(Invoices()[0].custVendCode, 11), "A1");
}

}  // namespace recurbilltest

// Back orders: made once from posted invoices, shipped on new invoices (one
// per run of a customer, each whole or not at all), and purged by code and
// date.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/filesets.h"
#include "glcompany.h"
#include "inventory/backorder_invoice.h"
#include "inventory/backorder_make.h"
#include "inventory/backorder_purge.h"
#include "inventory/backorder_screen.h"
#include "invoicing_company.h"
#include "layoutcheck.h"
#include "panelkit/util.h"
#include "nexdb/nexdb.h"
#include "posting/documents/invoice_close.h"
#include "posting/openitems/oiheader.h"
#include "records/bom_record.h"
#include "records/indexvaluespref_record.h"
#include "records/msgcode_record.h"
#include "records/openinvoice_record.h"
#include "records/periodspref_record.h"
#include "records/terms_record.h"
#include "records/transinfopref_record.h"

namespace backordertest {

using invoicingtest::kDate;
using invoicingtest::Trim;

class BackOrderTest : public invoicingtest::InvoicingCompany {
 protected:
  void SetUp() override {
    InvoicingSetUp({kBackOrderFile, kAssemblyFile}, "Net 30");
    if (HasFatalFailure()) return;
    for (const char* c : {"C1", "C2"}) Customer(c);
  }
  // A product typed on its screen at price 5; stock when given, by a typed
  // inventory transaction.
  static void Product(const char* code, double onHand = 0) {
    Item(code);
    if (onHand > 0) Stock(code, onHand);
  }
  // qty of the product shipped on an invoice typed for C2 and left open:
  // what it holds committed.
  static void Committed(const char* code, double qty) {
    const double before = ProductNow(code).quantityCommitted;
    TypedInvoice("C2", dockeys::Row(code, qty));
    EXPECT_NEAR(ProductNow(code).quantityCommitted, before + qty, 1e-9);
  }
  // A back order of qty: an invoice typed for the customer while none of
  // the product is free, posted, and the back-order run over it; dated the
  // 29th of February when month 2 is made the current period for it. Its
  // position.
  uint32_t BackOrder(const char* product, const char* customer, double qty, int month = 3) {
    if (month == 2) settingstyped::CurrentPeriod(2);
    const TagBiPoHeader h =
        PostedInvoice(customer, dockeys::Row(product, qty), month == 2 ? "022924" : "031524");
    if (month == 2) settingstyped::CurrentPeriod(3);
    EXPECT_EQ(BackOrdersMade(), 1);
    FileHandle f = company::Opened(kBackOrderFile);
    char key[nx::kMaxKeyLength] = {};
    BackOrderRec b{};
    for (int st = NxRead(nx::kOpGetFirst, f.get(), key, &b, sizeof b); st == 0;
         st = NxRead(nx::kOpGetNext, f.get(), key, &b, sizeof b))
      if (std::memcmp(b.DocNumber, h.docNumber, sizeof b.DocNumber) == 0) {
        EXPECT_NEAR(b.QtyBackOrdered, qty, 1e-9);
        uint32_t pos = 0;
        EXPECT_EQ(NxPosition(nx::kOpGetPosition, f.get(), &pos), 0);
        return pos;
      }
    ADD_FAILURE() << "no back order of " << product << " for " << customer;
    return 0;
  }
  // A back order of a customer no longer on file, as the back-order run
  // stores one. Written here: the customer screen refuses to delete a
  // customer with open items, and every invoice leaves one.
  static uint32_t Orphan(const char* customer, const char* product, double qty) {
    BackOrderRec b{};
    DocNumberPut(b.DocNumber, "9999");
    ItemCodeForm(b.ProductCode, product);
    CustVendCodeForm(b.CustomerCode, customer);
    b.SellFraction = 1;
    b.BackOrderDate = kDate;
    b.QtyOrdered = qty;
    b.QtyBackOrdered = qty;
    b.UnitPrice = 5;
    FileHandle h = company::Opened(kBackOrderFile);
    EXPECT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, &b, sizeof b), 0);
    uint32_t pos = 0;
    EXPECT_EQ(NxPosition(nx::kOpGetPosition, h.get(), &pos), 0);
    return pos;
  }
  static BackOrderRec BackOrderAt(uint32_t position) {
    FileHandle f = company::Opened(kBackOrderFile);
    BackOrderRec r{};
    EXPECT_EQ(NxRead(nx::kOpGetDirect, f.get(), &position, &r, sizeof r), 0);
    return r;
  }
  // The product made a kit of one each of the parts: its bill typed on the
  // product screen (Shift+F5), then its kit flag.
  static void KitOf(const char* kit, std::initializer_list<const char*> parts) {
    std::string bill;
    for (const char* part : parts) bill += std::string("\"") + part + "\" Enter \"1\" Enter ";
    {
      HookRecorder keys(std::string("\"") + kit + "\" Enter Shift+F5 " + bill + "F10 Esc Esc");
      ProductScreen screen;
      screen.Run(nullptr);
      EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
    }
    char key[sizeof(TagProduct::code)] = {};
    ItemCodeForm(key, kit);
    ProductScreen screen;
    const TagProduct p = mastertyped::TypedOn<TagProduct>(screen, ProductFieldTable(), kit,
                                                          {{kProdFieldKit, "Y"}}, kProductFile, key);
    EXPECT_EQ(p.kitFlag, 'Y');
    EXPECT_EQ(p.assemblyFlag, 'Y');
  }
  // An invoice of one P1 for C2 typed under numbers typed by hand: its
  // number typed.
  static void TypedNumbered(const char* number) {
    ScreenRecorder keys(std::string("\"") + number + "\" Enter \"031524\" Enter \"C2\" Enter F10 " +
                        dockeys::Row("P1", 1) + " F10 F10 Esc Esc");
    EXPECT_EQ(DocEntrySession(kDocInvoice, {}), 1);
    char key[sizeof(TagBiPoHeader::docNumber)] = {};
    DocNumberPut(key, number);
    bool stored = false;
    for (const TagBiPoHeader& h : Invoices()) stored = stored || std::memcmp(h.docNumber, key, sizeof key) == 0;
    EXPECT_TRUE(stored) << keys.All();
  }
  static size_t OpenItems() { return All<TagOpenInvoice>(kOIFileReceivables).size(); }
  static size_t LedgerEntries() { return All<TagGLHeader>(kGLHeaderFile).size(); }
  const int16_t* Handles() {
    if (!handles_.IsOpen()) {
      EXPECT_EQ(handles_.Open({kProductFile, kCustomerFile, kDocInvoiceHeaderFile, kDocInvoiceLineFile, kTermsFile,
                               kTaxFile, kBackOrderFile, kOIFileReceivables, kAltAddressFile, kPriceBreakFile,
                               kFileGnrl, kMessageCodeFile, kSalesPersonFile, kServiceFile}),
                0);
    }
    NxSetDefaults(handles_[kBoOpenItems], kOIKeyRecordId, -1);
    return handles_.Handles();
  }
  BackOrderOutcome Write(std::vector<BackOrderPick> picks, char numbering = 'N', const char* first = "") {
    BackOrderRequest r;
    r.invoiceDate = kDate;
    r.periodNumber = 3;
    r.numbering = numbering;
    std::snprintf(r.firstNumber, sizeof r.firstNumber, "%s", first);
    r.costing = 'A';
    nextLine_ = 5;
    return BackOrderInvoicesWrite(Handles(), r, picks, &nextLine_);
  }
  // Invoices for C1 (one of three owed) and C2 (two of three) with the nth
  // write or commit (kind) of file failing.
  BackOrderOutcome WriteTwoFailing(const char* file, int16_t kind, int nth) {
    Product("P1");
    a_ = BackOrder("P1", "C1", 3);
    b_ = BackOrder("P1", "C2", 3);
    Stock("P1", 100);
    Before();
    EXPECT_EQ(NxFaultSet(file, kind, nth, nx::kDiskFull), 0);
    const BackOrderOutcome out = Write({Pick(a_, 1, 3), Pick(b_, 2, 3)});
    NxFaultClear();
    return out;
  }
  // What is on file before a run, that the run's own records are told
  // from it.
  void Before() {
    invoicesBefore_ = Invoices();
    openItemsBefore_ = OpenItems();
    entriesBefore_ = LedgerEntries();
  }
  std::vector<TagBiPoHeader> Made() const { return InvoicesSince(invoicesBefore_); }
  std::vector<TagBiPoDetail> MadeLines() const { return LinesOf(Made()); }
  static BackOrderPick Pick(uint32_t position, double ship, double owed) {
    BackOrderPick p;
    p.position = position;
    p.qtyToShip = ship;
    p.qtyLeft = owed - ship;
    return p;
  }
  static std::vector<BackOrderRec> BackOrders() { return All<BackOrderRec>(kBackOrderFile); }

  int32_t nextLine_ = 5;
  uint32_t a_ = 0, b_ = 0;
  std::vector<TagBiPoHeader> invoicesBefore_;
  size_t openItemsBefore_ = 0, entriesBefore_ = 0;
};

// ---- making the records ----

TEST_F(BackOrderTest, APostedInvoiceOwingSixGivesOneBackOrderOnceAndAPurgedOneStaysGone) {
  {
    FileHandle people = company::Opened(kSalesPersonFile);
    char code[kSalesPersonCodeSize] = {};
    SalesPersonCodeForm(code, "SP1");
    SalesPersonRec person{};
    ASSERT_EQ(SalesPersonCreate(people.get(), code, &person), 0);
  }
  mastertyped::Customer("C1", {{kCFieldSalesPerson, "SP1"}});
  Product("P1", 5);
  // A line shipped whole owes nothing; then 10 ordered: 4 ship, 6 wait.
  const TagBiPoHeader posted =
      PostedInvoice("C1", dockeys::Row("P1", 1) + dockeys::Row("P1", 10));
  ASSERT_EQ(Lines().size(), 2u);
  ASSERT_NEAR(Lines()[0].QtyBackOrdered, 0, 1e-9);
  TypedInvoice("C2", dockeys::Row("P1", 3));  // not posted yet

  int made = -1;
  ASSERT_EQ(BackOrdersMake(Handles()[kBoHeaders], Handles()[kBoLines], Handles()[kBoBackOrders], &made), 0);
  EXPECT_EQ(made, 1);
  std::vector<BackOrderRec> records = BackOrders();
  ASSERT_EQ(records.size(), 1u);
  const BackOrderRec& b = records[0];
  EXPECT_EQ(Trim(b.DocNumber, sizeof b.DocNumber), Trim(posted.docNumber, sizeof posted.docNumber));
  EXPECT_EQ(Trim(b.ProductCode, sizeof b.ProductCode), "P1");
  EXPECT_EQ(Trim(b.CustomerCode, sizeof b.CustomerCode), "C1");
  EXPECT_EQ(Trim(b.SalesPerson, sizeof b.SalesPerson), "SP1");
  EXPECT_EQ(b.BackOrderDate, posted.docDate);
  EXPECT_DOUBLE_EQ(b.QtyBackOrdered, 6);
  EXPECT_DOUBLE_EQ(b.QtyOrdered, 10);
  EXPECT_DOUBLE_EQ(b.QtyShipped, 4);
  EXPECT_DOUBLE_EQ(b.UnitPrice, 5);

  ASSERT_EQ(BackOrdersMake(Handles()[kBoHeaders], Handles()[kBoLines], Handles()[kBoBackOrders], &made), 0);
  EXPECT_EQ(made, 0) << "made once";
  int deleted = 0;
  ASSERT_EQ(BackOrdersPurge(Handles()[kBoBackOrders], 1, "", "", 0, 0, &deleted), 0);
  EXPECT_EQ(deleted, 1);
  ASSERT_EQ(BackOrdersMake(Handles()[kBoHeaders], Handles()[kBoLines], Handles()[kBoBackOrders], &made), 0);
  EXPECT_EQ(made, 0);
  EXPECT_TRUE(BackOrders().empty()) << "a purged back order does not return";
}

TEST_F(BackOrderTest, AFailedRecordLeavesTheInvoiceLineUntaken) {
  Product("P1");
  PostedInvoice("C1", dockeys::Row("P1", 2));
  ASSERT_EQ(NxFaultSet("ZORINDT.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  EXPECT_NE(BackOrdersMake(Handles()[kBoHeaders], Handles()[kBoLines], Handles()[kBoBackOrders], nullptr), 0);
  NxFaultClear();
  EXPECT_TRUE(BackOrders().empty());
  EXPECT_NE(Lines()[0].BackOrderTaken, kBackOrderTaken);
  EXPECT_EQ(BackOrdersMake(Handles()[kBoHeaders], Handles()[kBoLines], Handles()[kBoBackOrders], nullptr), 0);
  EXPECT_EQ(BackOrders().size(), 1u);
}

// The back orders of the invoices are committed in groups: an invoice that
// fails is taken back whole and the run stops keeping those before it; a
// failed commit keeps none of the group and counts none of it.
class BackOrderGroups : public BackOrderTest {
 protected:
  // Two posted invoices owing two each, made into back orders with the nth
  // write or commit (kind) of file failing; made: the back orders kept.
  void Run(const char* file, int16_t kind, int nth, int made) {
    Product("P1");
    for (int n = 0; n < 2; ++n) PostedInvoice("C1", dockeys::Row("P1", 2));
    ASSERT_EQ(NxFaultSet(file, kind, nth, nx::kDiskFull), 0);
    int counted = -1;
    EXPECT_NE(BackOrdersMake(Handles()[kBoHeaders], Handles()[kBoLines], Handles()[kBoBackOrders], &counted), 0);
    NxFaultClear();
    EXPECT_EQ(counted, made);
    EXPECT_EQ(BackOrders().size(), size_t(made));
    int taken = 0;
    for (const TagBiPoDetail& l : Lines()) taken += l.BackOrderTaken == kBackOrderTaken;
    EXPECT_EQ(taken, made);
  }
};

TEST_F(BackOrderGroups, AFailedInvoiceIsTakenBackAndThoseBeforeItStay) { Run("ZORINDT.DB", nx::kFaultWrite, 2, 1); }

TEST_F(BackOrderGroups, AFailedCommitKeepsNoneOfTheGroup) { Run("ZORBORD.DB", nx::kFaultCommit, 1, 0); }

// ---- invoices ----

TEST_F(BackOrderTest, ProductModeWritesAnInvoicePerRunOfACustomer) {
  Product("P1");
  // Owed 3 each; the first ships 1, the second 2, the third 3.
  std::vector<uint32_t> owed;
  for (const char* customer : {"C1", "C2", "C1"}) owed.push_back(BackOrder("P1", customer, 3));
  Stock("P1", 100);
  Before();
  const BackOrderOutcome out = Write({Pick(owed[0], 1, 3), Pick(owed[1], 2, 3), Pick(owed[2], 3, 3)});
  EXPECT_EQ(out.invoices, 3) << recorder_.All();
  EXPECT_FALSE(out.stopped);
  const std::vector<TagBiPoHeader> invoices = Made();
  ASSERT_EQ(invoices.size(), 3u);
  for (const TagBiPoHeader& h : invoices) {
    SCOPED_TRACE(Trim(h.docNumber, sizeof h.docNumber));
    EXPECT_EQ(Trim(h.yourRef, sizeof h.yourRef), "BACK ORDER");
    EXPECT_EQ(Trim(h.ourRef, sizeof h.ourRef), "20240315");
    EXPECT_EQ(Trim(h.footerLines[0], sizeof h.footerLines[0]), "Thank you");
    EXPECT_EQ(h.docDate, kDate);
    EXPECT_NE(h.openItemId, 0);
    EXPECT_GT(h.glTranKey, 0);
    EXPECT_EQ(h.posted, 'N');
  }
  EXPECT_EQ(OpenItems() - openItemsBefore_, 3u);
  EXPECT_EQ(LedgerEntries() - entriesBefore_, 3u);
  EXPECT_NEAR(ProductNow("P1").quantityCommitted, 6, 1e-9);
  for (int n = 0; n < 3; ++n) EXPECT_NEAR(BackOrderAt(owed[n]).QtyBackOrdered, 2 - n, 1e-9) << n;
  // The next line number runs on across the invoices of one generation.
  std::vector<int> numbers;
  for (const TagBiPoDetail& l : MadeLines()) numbers.push_back(l.LineNo);
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<int>{5, 6, 7}));
  PeriodsPref periods{};
  ASSERT_TRUE(gnrlfile::StoredBytes(kPrefKeyPeriods, &periods, sizeof periods));
  EXPECT_EQ(periods.entries[2].activeMark, 'A');
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(BackOrderTest, TypedNumbersRunOnAndANumberOnFileEndsTheRunKeepingTheFirst) {
  Product("P1");
  const uint32_t a = BackOrder("P1", "C1", 3), b = BackOrder("P1", "C2", 3);
  Stock("P1", 100);
  Before();
  EXPECT_EQ(Write({Pick(a, 1, 3), Pick(b, 1, 3)}, 'Y', "1000").invoices, 2);
  std::vector<std::string> numbers;
  for (const TagBiPoHeader& h : Made()) numbers.push_back(std::string(h.docNumber, 10));
  EXPECT_EQ(numbers, (std::vector<std::string>{"      1000", "      1001"})) << "right-aligned, the first too";

  // Again from 2000, with 2001 on file already: the invoice counter's next.
  InvoiceNumbers(false, 2000);
  ASSERT_EQ(std::string(TypedInvoice("C2", dockeys::Row("P1", 1)).docNumber, 10), "      2001");
  recorder_.Clear();
  const BackOrderOutcome out = Write({Pick(a, 1, 2), Pick(b, 1, 2)}, 'Y', "2000");
  EXPECT_EQ(out.invoices, 1);
  EXPECT_TRUE(out.stopped);
  EXPECT_TRUE(recorder_.SawMessage(kMsgInvoiceNumberUsed)) << recorder_.All();
  int lines2000 = 0;
  for (const TagBiPoDetail& l : Lines()) lines2000 += std::string(l.DocNumber, 10) == "      2000";
  EXPECT_EQ(lines2000, 1) << "the first invoice stays whole";
  EXPECT_NEAR(BackOrderAt(b).QtyBackOrdered, 2, 1e-9) << "the refused invoice's back order is untouched";
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(BackOrderTest, NumbersGoRoundToOneAtTheLimit) {
  int32_t counter = 0;
  char number[11];
  BackOrderNumberTake(0, "99999997", &counter, number);
  EXPECT_EQ(std::string(number, 10), "  99999997");
  BackOrderNumberTake(1, "", &counter, number);
  EXPECT_EQ(std::string(number, 10), "  99999998");
  BackOrderNumberTake(2, "", &counter, number);
  EXPECT_EQ(std::string(number, 10), "         1");
  BackOrderNumberTake(3, "", &counter, number);
  EXPECT_EQ(std::string(number, 10), "         2");
}

TEST_F(BackOrderTest, StockAndTheBackOrderBoundWhatShipsAndWhatStaysOwed) {
  const struct {
    const char* product;
    const char* name;
    double onHand, committed, owed, ship;
    double shipped, owedAfter;  // shipped < 0: no line, nothing written
  } cases[] = {
      {"P1", "cut to what is free", 4, 0, 6, 6, 4, 2},
      {"P2", "more than owed ships as asked", 10, 0, 2, 5, 5, 0},
      {"P3", "nothing free: no line", 3, 3, 6, 2, -1, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Product(c.product);
    const uint32_t pos = BackOrder(c.product, "C1", c.owed);
    Stock(c.product, c.onHand);
    if (c.committed > 0) Committed(c.product, c.committed);
    Before();
    Write({Pick(pos, c.ship, c.owed)});
    handles_.Close();
    const std::vector<TagBiPoDetail> lines = MadeLines();
    if (c.shipped < 0) {
      EXPECT_TRUE(lines.empty());
      EXPECT_TRUE(Made().empty()) << "no invoice without a line";
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NEAR(lines[0].QtyShipped, c.shipped, 1e-9);
      EXPECT_NEAR(ProductNow(c.product).quantityCommitted, c.committed + c.shipped, 1e-9);
    }
    EXPECT_NEAR(BackOrderAt(pos).QtyBackOrdered, c.owedAfter, 1e-9);
  }
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(BackOrderTest, AKitOnLineFiveNumbersTheNextLineTwentyOne) {
  Product("K");
  Product("P1");
  for (const char* c : {"X1", "X2", "X3"}) Product(c);
  const uint32_t kit = BackOrder("K", "C1", 1), single = BackOrder("P1", "C1", 1);
  for (const char* c : {"K", "P1", "X1", "X2", "X3"}) Stock(c, 10);
  KitOf("K", {"X1", "X2", "X3"});
  Before();
  Write({Pick(kit, 1, 1), Pick(single, 1, 1)});
  std::vector<int> numbers;
  for (const TagBiPoDetail& l : MadeLines()) numbers.push_back(l.LineNo);
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<int>{5, 10, 15, 20, 21}));
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(BackOrderTest, ALedgerFailureOnTheSecondInvoiceLeavesTheFirstWholeAndNothingOfTheSecond) {
  const BackOrderOutcome out = WriteTwoFailing("ZORGLTH.DB", nx::kFaultWrite, 2);
  EXPECT_EQ(out.invoices, 1);
  EXPECT_TRUE(out.stopped);
  EXPECT_TRUE(recorder_.SawMessage(kMsgLedgerNotUpdated)) << recorder_.All();
  ASSERT_EQ(Made().size(), 1u);
  EXPECT_EQ(Trim(Made()[0].custVendCode, 11), "C1");
  EXPECT_EQ(MadeLines().size(), 1u);
  EXPECT_EQ(OpenItems() - openItemsBefore_, 1u);
  EXPECT_EQ(LedgerEntries() - entriesBefore_, 1u);
  EXPECT_NEAR(ProductNow("P1").quantityCommitted, 1, 1e-9);
  EXPECT_NEAR(BackOrderAt(a_).QtyBackOrdered, 2, 1e-9);
  EXPECT_NEAR(BackOrderAt(b_).QtyBackOrdered, 3, 1e-9) << "the second back order keeps its quantity";
  EXPECT_BOOKS_AGREE(dir_);
}

// Invoices are committed in groups: a failed commit keeps none of the
// group, and the run's count and line numbers go back to before it.
TEST_F(BackOrderTest, AFailedCommitKeepsNoneOfTheGroupsInvoices) {
  const BackOrderOutcome out = WriteTwoFailing("ZORINHD.DB", nx::kFaultCommit, 1);
  EXPECT_EQ(out.invoices, 0);
  EXPECT_TRUE(out.stopped);
  EXPECT_EQ(nextLine_, 5);
  EXPECT_TRUE(Made().empty());
  EXPECT_EQ(Lines().size(), 2u) << "the posted invoices' lines only";
  EXPECT_EQ(OpenItems(), openItemsBefore_);
  EXPECT_NEAR(ProductNow("P1").quantityCommitted, 0, 1e-9);
  EXPECT_NEAR(BackOrderAt(a_).QtyBackOrdered, 3, 1e-9);
  EXPECT_NEAR(BackOrderAt(b_).QtyBackOrdered, 3, 1e-9);
}

// A customer or product gone while its group is open is shown once the
// group has ended, never inside its write transaction; the invoice before
// it stays.
TEST_F(BackOrderTest, NothingAsksWhileAGroupOfInvoicesIsOpen) {
  Product("P1");
  Product("P9");
  const struct {
    const char* customer;
    const char* product;
    int message;
  } cases[] = {{"C9", "P1", kMsgBackOrderCustomerMissing}, {"C2", "P9", kMsgBackOrderProductMissing}};
  std::vector<std::pair<uint32_t, uint32_t>> owed;
  for (const auto& c : cases) {
    const uint32_t first = BackOrder("P1", "C1", 3);
    owed.push_back({first, std::string(c.customer) == "C9" ? Orphan(c.customer, c.product, 3)
                                                           : BackOrder(c.product, c.customer, 3)});
  }
  Stock("P1", 100);
  // P9 gone since, deleted on its screen.
  Deleted("P9");
  for (size_t n = 0; n < owed.size(); ++n) {
    const auto& c = cases[n];
    SCOPED_TRACE(c.message);
    Before();
    TxnWatch watch;
    const BackOrderOutcome out = Write({Pick(owed[n].first, 1, 3), Pick(owed[n].second, 1, 3)});
    EXPECT_EQ(out.invoices, 1);
    EXPECT_TRUE(out.stopped);
    EXPECT_TRUE(watch.SawMessage(c.message)) << watch.All();
    EXPECT_EQ(watch.insideTxn, 0);
    ASSERT_EQ(Made().size(), 1u);
    EXPECT_EQ(Trim(Made().back().custVendCode, 11), "C1");
  }
}

TEST_F(BackOrderTest, ABackOrderPurgedWhileListedIsReportedAndItsInvoiceNotWritten) {
  Product("P1");
  const uint32_t a = BackOrder("P1", "C1", 3), b = BackOrder("P1", "C1", 3);
  Stock("P1", 100);
  std::vector<BackOrderPick> picks = {Pick(a, 1, 3), Pick(b, 1, 3)};
  {
    // Purged by another station between the listing and the run.
    FileHandle h = company::Opened(kBackOrderFile);
    BackOrderRec r{};
    uint32_t pos = b;
    ASSERT_EQ(NxRead(nx::kOpGetDirect, h.get(), &pos, &r, sizeof r), 0);
    ASSERT_EQ(NxWrite(nx::kOpDelete, h.get(), nullptr, &r, sizeof r), 0);
  }
  Before();
  const BackOrderOutcome out = Write(picks);
  EXPECT_EQ(out.invoices, 0);
  EXPECT_TRUE(out.stopped);
  bool reported = false;
  for (const auto& r : corefiles::Reports()) reported = reported || r.path.find("ZORBORD") != std::string::npos;
  EXPECT_TRUE(reported) << "the failed read is reported";
  EXPECT_TRUE(Made().empty());
  EXPECT_EQ(Lines().size(), 2u) << "the posted invoices' lines only";
  EXPECT_NEAR(BackOrderAt(a).QtyBackOrdered, 3, 1e-9);
  EXPECT_NEAR(ProductNow("P1").quantityCommitted, 0, 1e-9);
}

// ---- purge ----

TEST(BackOrderPurgeMatch, CodesAndDatesBoundTheRange) {
  BackOrderRec r{};
  ItemCodeForm(r.ProductCode, "B1");
  CustVendCodeForm(r.CustomerCode, "C5");
  r.BackOrderDate = 20240310;
  const struct {
    char mode;
    const char *from, *to;
    int fromDate, toDate;
    bool match;
  } cases[] = {
      {1, "A", "", 20240301, 20240331, true},  {1, "", "", 0, 0, true},
      {1, "B1", "B1", 0, 0, true},             {1, "B2", "", 0, 0, false},
      {1, "A", "B", 0, 0, false},              {1, "A", "", 20240311, 0, false},
      {1, "A", "", 0, 20240309, false},        {2, "C1", "C9", 0, 0, true},
      {2, "C6", "", 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, '0' + c.mode) + " " + c.from + ".." + c.to);
    EXPECT_EQ(BackOrderPurgeMatch(c.mode, c.from, c.to, c.fromDate, c.toDate, &r), c.match);
  }
}

TEST_F(BackOrderTest, PurgeFromAToBlankDeletesTheProductsFromAInTheDateRange) {
  for (const char* p : {"0ZZ", "A1", "B1"}) Product(p);
  std::vector<std::string> numbers;
  BackOrder("0ZZ", "C1", 1);  // before "A"
  BackOrder("A1", "C1", 1);
  BackOrder("B1", "C2", 1);
  BackOrder("B1", "C2", 1, 2);  // another period
  for (const BackOrderRec& b : BackOrders()) numbers.push_back(Trim(b.DocNumber, sizeof b.DocNumber));
  int deleted = 0;
  ASSERT_EQ(BackOrdersPurge(Handles()[kBoBackOrders], 1, "A", "", 20240301, 20240331, &deleted), 0);
  EXPECT_EQ(deleted, 2);
  std::vector<std::string> left;
  for (const BackOrderRec& b : BackOrders()) left.push_back(Trim(b.DocNumber, sizeof b.DocNumber));
  ASSERT_EQ(numbers.size(), 4u);
  EXPECT_EQ(left, (std::vector<std::string>{numbers[0], numbers[3]}));
}

// ---- the screens ----

class BackOrderScreenTest : public BackOrderTest {
 protected:
  void SetUp() override {
    BackOrderTest::SetUp();
    if (HasFatalFailure()) return;
    Create({kPhysicalCountFile, kAssemblyHeaderFile});
    PkProgramDateSet(kDate);
  }
  void TearDown() override {
    PkProgramDateSet(0);
    BackOrderTest::TearDown();
  }
  // P1 owed 6 by C1, 4 on hand.
  void SixOwedFourOnHand() {
    Product("P1");
    BackOrder("P1", "C1", 6);
    Stock("P1", 4);
    Before();
  }
};

TEST_F(BackOrderScreenTest, MoreThanIsFreeAsksAndContinueShipsWhatIsFree) {
  SixOwedFourOnHand();
  // Customer C1, the date, 6 typed: Continue on the question; F10 invoices.
  ScreenRecorder keys("Enter \"C1\" Enter Enter \"6\" Enter Enter F10 Esc");
  EXPECT_EQ(BackOrderScreen(), 0);
  EXPECT_TRUE(keys.SawMessage(kMsgBackOrderQtyAbove)) << keys.All();
  const std::vector<TagBiPoDetail> lines = MadeLines();
  ASSERT_EQ(lines.size(), 1u) << keys.All();
  EXPECT_NEAR(lines[0].QtyShipped, 4, 1e-9);
  EXPECT_EQ(lines[0].LineNo, 5);
  EXPECT_NEAR(ProductNow("P1").quantityCommitted, 4, 1e-9);
  EXPECT_NEAR(BackOrders()[0].QtyBackOrdered, 2, 1e-9);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(BackOrderScreenTest, ProductModeCountsWhatOtherRowsShipAndRefusesNegatives) {
  Product("P1");
  BackOrder("P1", "C1", 3);
  BackOrder("P1", "C2", 3);
  Stock("P1", 5);
  Before();
  // Product P1; -1 refused, then 3 on the first row; 3 on the second is
  // more than the 2 left free: Continue ships 2.
  ScreenRecorder keys("Right Enter \"P1\" Enter Enter \"-1\" Enter Enter \"3\" Enter Down \"3\" Enter Enter F10 Esc");
  EXPECT_EQ(BackOrderScreen(), 0);
  EXPECT_TRUE(keys.SawMessage(kMsgBackOrderQtyNegative)) << keys.All();
  EXPECT_TRUE(keys.SawMessage(kMsgBackOrderQtyAbove)) << keys.All();
  std::vector<double> shipped;
  for (const TagBiPoDetail& l : MadeLines()) shipped.push_back(l.QtyShipped);
  std::sort(shipped.begin(), shipped.end());
  EXPECT_EQ(shipped, (std::vector<double>{2, 3})) << keys.All();
  EXPECT_EQ(Made().size(), 2u);
  EXPECT_NEAR(ProductNow("P1").quantityCommitted, 5, 1e-9);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(BackOrderScreenTest, TypedNumbersOfferTheNextAndWarnOfOneOnFile) {
  Product("P1");
  BackOrder("P1", "C1", 3);
  Stock("P1", 10);
  // The invoice that owes the back order took number 1 from the counter.
  InvoiceNumbers(true);
  Before();
  // The number offered (2, the next) taken with Enter.
  const char* kScript = "Enter \"C1\" Enter Enter Enter \"1\" Enter F10 Esc";
  {
    ScreenRecorder keys(kScript);
    BackOrderScreen();
    ASSERT_EQ(Made().size(), 1u) << keys.All();
    EXPECT_EQ(std::string(Made()[0].docNumber, 10), "         2");
  }
  // Now 3 is offered; with 3 on file already the warning comes, and the
  // invoice is refused.
  TypedNumbered("3");
  Before();
  ScreenRecorder keys("Enter \"C1\" Enter Enter \"3\" Enter \"1\" Enter F10 Esc");
  BackOrderScreen();
  EXPECT_GE(keys.Count("An invoice with this number already exists"), 2) << keys.All();
  EXPECT_TRUE(Made().empty()) << "nothing written over the invoice on file";
  EXPECT_NEAR(BackOrders()[0].QtyBackOrdered, 2, 1e-9);
}

TEST_F(BackOrderScreenTest, NothingToShipAsksAndWritesNothing) {
  SixOwedFourOnHand();
  {
    // Cancel keeps the list (Esc then leaves it with Yes), Continue goes back.
    ScreenRecorder keys("Enter \"C1\" Enter Enter F10 Right Enter F10 Enter Esc");
    EXPECT_EQ(BackOrderScreen(), 0);
    // Two key reads in the first question (Right, Enter), one in the second.
    EXPECT_EQ(keys.Count("No quantity to ship"), 3) << keys.All();
  }
  EXPECT_TRUE(Made().empty());
  EXPECT_NEAR(BackOrders()[0].QtyBackOrdered, 6, 1e-9);
}

TEST_F(BackOrderScreenTest, ACustomerOwedNothingGetsNoList) {
  // The back order shipped whole: it stays on file owing nothing.
  Product("P1");
  const uint32_t pos = BackOrder("P1", "C1", 6);
  Stock("P1", 6);
  ASSERT_EQ(Write({Pick(pos, 6, 6)}).invoices, 1);
  handles_.Close();
  ASSERT_NEAR(BackOrderAt(pos).QtyBackOrdered, 0, 1e-9);
  ScreenRecorder keys("Enter \"C1\" Enter Esc Esc");
  BackOrderScreen();
  EXPECT_TRUE(keys.SawMessage(kMsgBackOrderNoneListed)) << keys.All();
}

TEST_F(BackOrderScreenTest, SelectionAndListStandInTheWindow) {
  SixOwedFourOnHand();
  FormProbe keys("Enter \"C1\" Enter Enter Esc Enter Esc");
  std::vector<std::string> offences;
  bool checked = false;
  keys.probe = [&](int, TagForm* form) {
    if (form->mode != 2 || checked) return;
    checked = true;
    offences = FormOffences(form);
  };
  BackOrderScreen();
  EXPECT_TRUE(checked) << keys.All();
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

class PurgeScreenTest : public BackOrderScreenTest {};

TEST_F(PurgeScreenTest, TheDefaultRangeIsTheCurrentPeriod) {
  for (const char* p : {"A1", "A2"}) Product(p);
  BackOrder("A1", "C1", 1);
  const uint32_t february = BackOrder("A2", "C1", 1, 2);
  const std::string kept = Trim(BackOrderAt(february).DocNumber, 11);
  ScreenRecorder keys("F10");
  EXPECT_EQ(PurgeBackOrderScreen(), 1);
  ASSERT_EQ(BackOrders().size(), 1u) << keys.All();
  EXPECT_EQ(Trim(BackOrders()[0].DocNumber, 11), kept);
}

TEST_F(PurgeScreenTest, ReversedRangesAndATurnedOffPurgeDeleteNothing) {
  Product("A1");
  BackOrder("A1", "C1", 1);
  {
    ScreenRecorder keys("Enter Enter Enter \"03/31/24\" Enter \"03/01/24\" Enter F10 Esc Enter");
    PurgeBackOrderScreen();
    EXPECT_TRUE(keys.SawMessage(kMsgPurgeDatesReversed)) << keys.All();
  }
  {
    ScreenRecorder keys("Enter \"B\" Enter \"A\" Enter F10 Esc Enter");
    PurgeBackOrderScreen();
    EXPECT_TRUE(keys.SawMessage(kMsgPurgeCodesReversed)) << keys.All();
  }
  {
    ScreenRecorder keys("Enter \"B\" Enter F10");
    PurgeBackOrderScreen();
    EXPECT_TRUE(keys.SawMessage(kMsgPurgeNothing)) << keys.All();
  }
  EXPECT_EQ(BackOrders().size(), 1u);
  settingstyped::Options({{9, 'N'}});
  {
    ScreenRecorder keys("F10 Esc Enter");
    PurgeBackOrderScreen();
    EXPECT_TRUE(keys.SawMessage(kMsgPurgeNothing)) << keys.All();
  }
  EXPECT_EQ(BackOrders().size(), 1u) << "option 9 off keeps every back order";
}

}  // namespace backordertest

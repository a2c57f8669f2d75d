// Back orders: made once from posted invoices, shipped on new invoices (one
// per run of a customer, each whole or not at all), and purged by code and
// date.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "builders.h"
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

using gltest::Pad;
using invoicingtest::kDate;
using invoicingtest::Trim;

class BackOrderTest : public invoicingtest::InvoicingCompany {
 protected:
  void SetUp() override {
    InvoicingSetUp({kBackOrderFile, kAssemblyFile}, "Net 30");
    if (HasFatalFailure()) return;
    for (const char* c : {"C1", "C2"}) Customer(c);
  }
  static void Product(const char* code, double onHand, double committed, char kit = 'N') {
    TagProduct p = build::ProductRecord({.code = code, .price = 5, .cost = 2, .onHand = onHand});
    p.quantityCommitted = committed;
    p.kitFlag = kit;
    Insert(kProductFile, p);
  }
  // A back order on file; its position.
  uint32_t BackOrder(const char* invoice, const char* product, const char* customer, double qty, double price = 5,
                     int32_t date = kDate) {
    BackOrderRec b{};
    DocNumberPut(b.DocNumber, invoice);
    ItemCodeForm(b.ProductCode, product);
    PkTextPadCopy(b.CustomerCode, customer, 10);
    b.SellFraction = 1;
    b.BackOrderDate = date;
    b.QtyBackOrdered = qty;
    b.UnitPrice = price;
    FileHandle h = company::Opened(kBackOrderFile);
    EXPECT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, &b, sizeof b), 0);
    uint32_t pos = 0;
    EXPECT_EQ(NxPosition(nx::kOpGetPosition, h.get(), &pos), 0);
    return pos;
  }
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
    Product("P1", 100, 0);
    const uint32_t a = BackOrder("1", "P1", "C1", 3), b = BackOrder("2", "P1", "C2", 3);
    EXPECT_EQ(NxFaultSet(file, kind, nth, nx::kDiskFull), 0);
    const BackOrderOutcome out = Write({Pick(a, 1, 3), Pick(b, 2, 3)});
    NxFaultClear();
    return out;
  }
  static BackOrderPick Pick(uint32_t position, double ship, double owed) {
    BackOrderPick p;
    p.position = position;
    p.qtyToShip = ship;
    p.qtyLeft = owed - ship;
    return p;
  }
  static std::vector<BackOrderRec> BackOrders() { return All<BackOrderRec>(kBackOrderFile); }

  int32_t nextLine_ = 5;
};

// ---- making the records ----

TEST_F(BackOrderTest, APostedInvoiceOwingSixGivesOneBackOrderOnceAndAPurgedOneStaysGone) {
  Product("P1", 0, 0);
  build::Document posted = build::DocumentRecords(
      {.number = "1001", .party = "C1", .lines = {{.item = "P1", .qty = 4, .price = 5}, {.item = "P1", .qty = 1}}});
  posted.header.posted = 'Y';
  PkTextPadCopy(posted.header.salesPerson, "SP1", 5);
  posted.lines[0].QtyOrdered = 10;
  posted.lines[0].QtyBackOrdered = 6;
  posted.lines[1].QtyBackOrdered = 0.0005;  // below what is owed
  build::Document open = build::DocumentRecords({.number = "1002", .party = "C2", .lines = {{.item = "P1"}}});
  open.lines[0].QtyBackOrdered = 3;  // not posted yet
  for (const build::Document* d : {&posted, &open}) {
    Insert(kDocInvoiceHeaderFile, d->header);
    for (const TagBiPoDetail& l : d->lines) Insert(kDocInvoiceLineFile, l);
  }

  int made = -1;
  ASSERT_EQ(BackOrdersMake(Handles()[kBoHeaders], Handles()[kBoLines], Handles()[kBoBackOrders], &made), 0);
  EXPECT_EQ(made, 1);
  std::vector<BackOrderRec> records = BackOrders();
  ASSERT_EQ(records.size(), 1u);
  const BackOrderRec& b = records[0];
  EXPECT_EQ(Trim(b.DocNumber, sizeof b.DocNumber), "1001");
  EXPECT_EQ(Trim(b.ProductCode, sizeof b.ProductCode), "P1");
  EXPECT_EQ(Trim(b.CustomerCode, sizeof b.CustomerCode), "C1");
  EXPECT_EQ(Trim(b.SalesPerson, sizeof b.SalesPerson), "SP1");
  EXPECT_EQ(b.BackOrderDate, posted.header.docDate);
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
  Product("P1", 0, 0);
  build::Document d = build::DocumentRecords({.number = "1001", .party = "C1", .lines = {{.item = "P1"}}});
  d.header.posted = 'Y';
  d.lines[0].QtyBackOrdered = 2;
  Insert(kDocInvoiceHeaderFile, d.header);
  Insert(kDocInvoiceLineFile, d.lines[0]);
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
    Product("P1", 0, 0);
    for (const char* number : {"1001", "1002"}) {
      build::Document d = build::DocumentRecords({.number = number, .party = "C1", .lines = {{.item = "P1"}}});
      d.header.posted = 'Y';
      d.lines[0].QtyBackOrdered = 2;
      Insert(kDocInvoiceHeaderFile, d.header);
      Insert(kDocInvoiceLineFile, d.lines[0]);
    }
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
  Product("P1", 100, 0);
  std::vector<BackOrderPick> picks = {Pick(BackOrder("1", "P1", "C1", 3), 1, 3),
                                      Pick(BackOrder("2", "P1", "C2", 3), 2, 3),
                                      Pick(BackOrder("3", "P1", "C1", 3), 3, 3)};
  const BackOrderOutcome out = Write(picks);
  EXPECT_EQ(out.invoices, 3) << recorder_.All();
  EXPECT_FALSE(out.stopped);
  const std::vector<TagBiPoHeader> invoices = Invoices();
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
  EXPECT_EQ(All<TagOpenInvoice>(kOIFileReceivables).size(), 3u);
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 3u);
  EXPECT_NEAR(ProductNow("P1").quantityCommitted, 6, 1e-9);
  for (const BackOrderRec& b : BackOrders()) {
    const double left = 3 - std::stod(Trim(b.DocNumber, sizeof b.DocNumber));
    EXPECT_NEAR(b.QtyBackOrdered, left, 1e-9);
  }
  // The next line number runs on across the invoices of one generation.
  std::vector<int> numbers;
  for (const TagBiPoDetail& l : Lines()) numbers.push_back(l.LineNo);
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<int>{5, 6, 7}));
  PeriodsPref periods{};
  ASSERT_TRUE(gnrlfile::StoredBytes(kPrefKeyPeriods, &periods, sizeof periods));
  EXPECT_EQ(periods.entries[2].activeMark, 'A');
}

TEST_F(BackOrderTest, TypedNumbersRunOnAndANumberOnFileEndsTheRunKeepingTheFirst) {
  Product("P1", 100, 0);
  const uint32_t a = BackOrder("1", "P1", "C1", 3), b = BackOrder("2", "P1", "C2", 3);
  EXPECT_EQ(Write({Pick(a, 1, 3), Pick(b, 1, 3)}, 'Y', "1000").invoices, 2);
  std::vector<std::string> numbers;
  for (const TagBiPoHeader& h : Invoices()) numbers.push_back(std::string(h.docNumber, 10));
  EXPECT_EQ(numbers, (std::vector<std::string>{"      1000", "      1001"})) << "right-aligned, the first too";

  // Again from 2000, with 2001 on file already.
  build::Document taken = build::DocumentRecords({.number = "2001", .party = "C2"});
  DocNumberPut(taken.header.docNumber, "2001");
  Insert(kDocInvoiceHeaderFile, taken.header);
  recorder_.Clear();
  const BackOrderOutcome out = Write({Pick(a, 1, 2), Pick(b, 1, 2)}, 'Y', "2000");
  EXPECT_EQ(out.invoices, 1);
  EXPECT_TRUE(out.stopped);
  EXPECT_TRUE(recorder_.SawMessage(kMsgInvoiceNumberUsed)) << recorder_.All();
  int lines2000 = 0;
  for (const TagBiPoDetail& l : Lines()) lines2000 += std::string(l.DocNumber, 10) == "      2000";
  EXPECT_EQ(lines2000, 1) << "the first invoice stays whole";
  EXPECT_NEAR(BackOrders()[1].QtyBackOrdered, 2, 1e-9) << "the refused invoice's back order is untouched";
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
    const char* name;
    double onHand, committed, owed, ship;
    double shipped, owedAfter;  // shipped < 0: no line, nothing written
  } cases[] = {
      {"cut to what is free", 4, 0, 6, 6, 4, 2},
      {"more than owed ships as asked", 10, 0, 2, 5, 5, 0},
      {"nothing free: no line", 3, 3, 6, 2, -1, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int f : {kProductFile, kBackOrderFile, kDocInvoiceHeaderFile, kDocInvoiceLineFile}) {
      FileHandle h = company::Opened(f);
      char key[nx::kMaxKeyLength] = {};
      std::vector<char> rec(2000);
      while (NxRead(nx::kOpGetFirst, h.get(), key, rec.data(), static_cast<int32_t>(rec.size())) == 0)
        NxWrite(nx::kOpDelete, h.get(), nullptr, rec.data(), 0);
    }
    handles_.Close();
    Product("P1", c.onHand, c.committed);
    const uint32_t pos = BackOrder("1", "P1", "C1", c.owed);
    Write({Pick(pos, c.ship, c.owed)});
    const std::vector<TagBiPoDetail> lines = Lines();
    if (c.shipped < 0) {
      EXPECT_TRUE(lines.empty());
      EXPECT_TRUE(Invoices().empty()) << "no invoice without a line";
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NEAR(lines[0].QtyShipped, c.shipped, 1e-9);
      EXPECT_NEAR(ProductNow("P1").quantityCommitted, c.committed + c.shipped, 1e-9);
    }
    ASSERT_EQ(BackOrders().size(), 1u);
    EXPECT_NEAR(BackOrders()[0].QtyBackOrdered, c.owedAfter, 1e-9);
  }
}

TEST_F(BackOrderTest, AKitOnLineFiveNumbersTheNextLineTwentyOne) {
  Product("K", 10, 0, 'Y');
  Product("P1", 10, 0);
  for (const char* c : {"X1", "X2", "X3"}) Product(c, 10, 0);
  int16_t n = 0;
  for (const char* c : {"X1", "X2", "X3"})
    Insert(kAssemblyFile, build::BomLine(Pad("K", 14).c_str(), n++, Pad(c, 14).c_str(), 1));
  Write({Pick(BackOrder("1", "K", "C1", 1), 1, 1), Pick(BackOrder("2", "P1", "C1", 1), 1, 1)});
  std::vector<int> numbers;
  for (const TagBiPoDetail& l : Lines()) numbers.push_back(l.LineNo);
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<int>{5, 10, 15, 20, 21}));
}

TEST_F(BackOrderTest, ALedgerFailureOnTheSecondInvoiceLeavesTheFirstWholeAndNothingOfTheSecond) {
  const BackOrderOutcome out = WriteTwoFailing("ZORGLTH.DB", nx::kFaultWrite, 2);
  EXPECT_EQ(out.invoices, 1);
  EXPECT_TRUE(out.stopped);
  EXPECT_TRUE(recorder_.SawMessage(kMsgLedgerNotUpdated)) << recorder_.All();
  ASSERT_EQ(Invoices().size(), 1u);
  EXPECT_EQ(Trim(Invoices()[0].custVendCode, 11), "C1");
  EXPECT_EQ(Lines().size(), 1u);
  EXPECT_EQ(All<TagOpenInvoice>(kOIFileReceivables).size(), 1u);
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 1u);
  EXPECT_NEAR(ProductNow("P1").quantityCommitted, 1, 1e-9);
  EXPECT_NEAR(BackOrders()[0].QtyBackOrdered, 2, 1e-9);
  EXPECT_NEAR(BackOrders()[1].QtyBackOrdered, 3, 1e-9) << "the second back order keeps its quantity";
}

// Invoices are committed in groups: a failed commit keeps none of the
// group, and the run's count and line numbers go back to before it.
TEST_F(BackOrderTest, AFailedCommitKeepsNoneOfTheGroupsInvoices) {
  const BackOrderOutcome out = WriteTwoFailing("ZORINHD.DB", nx::kFaultCommit, 1);
  EXPECT_EQ(out.invoices, 0);
  EXPECT_TRUE(out.stopped);
  EXPECT_EQ(nextLine_, 5);
  EXPECT_TRUE(Invoices().empty());
  EXPECT_TRUE(Lines().empty());
  EXPECT_TRUE(All<TagOpenInvoice>(kOIFileReceivables).empty());
  EXPECT_NEAR(ProductNow("P1").quantityCommitted, 0, 1e-9);
  EXPECT_NEAR(BackOrders()[0].QtyBackOrdered, 3, 1e-9);
  EXPECT_NEAR(BackOrders()[1].QtyBackOrdered, 3, 1e-9);
}

// A customer or product gone while its group is open is shown once the
// group has ended, never inside its write transaction; the invoice before
// it stays.
TEST_F(BackOrderTest, NothingAsksWhileAGroupOfInvoicesIsOpen) {
  Product("P1", 100, 0);
  const struct {
    const char* customer;
    const char* product;
    int message;
  } cases[] = {{"C9", "P1", kMsgBackOrderCustomerMissing}, {"C2", "P9", kMsgBackOrderProductMissing}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const size_t before = Invoices().size();
    const uint32_t a = BackOrder("1", "P1", "C1", 3), b = BackOrder("2", c.product, c.customer, 3);
    TxnWatch watch;
    const BackOrderOutcome out = Write({Pick(a, 1, 3), Pick(b, 1, 3)});
    EXPECT_EQ(out.invoices, 1);
    EXPECT_TRUE(out.stopped);
    EXPECT_TRUE(watch.SawMessage(c.message)) << watch.All();
    EXPECT_EQ(watch.insideTxn, 0);
    ASSERT_EQ(Invoices().size(), before + 1);
    EXPECT_EQ(Trim(Invoices().back().custVendCode, 11), "C1");
  }
}

TEST_F(BackOrderTest, ABackOrderPurgedWhileListedIsReportedAndItsInvoiceNotWritten) {
  Product("P1", 100, 0);
  const uint32_t a = BackOrder("1", "P1", "C1", 3), b = BackOrder("2", "P1", "C1", 3);
  std::vector<BackOrderPick> picks = {Pick(a, 1, 3), Pick(b, 1, 3)};
  {
    FileHandle h = company::Opened(kBackOrderFile);
    BackOrderRec r{};
    uint32_t pos = b;
    ASSERT_EQ(NxRead(nx::kOpGetDirect, h.get(), &pos, &r, sizeof r), 0);
    ASSERT_EQ(NxWrite(nx::kOpDelete, h.get(), nullptr, &r, sizeof r), 0);
  }
  const BackOrderOutcome out = Write(picks);
  EXPECT_EQ(out.invoices, 0);
  EXPECT_TRUE(out.stopped);
  bool reported = false;
  for (const auto& r : corefiles::Reports()) reported = reported || r.path.find("ZORBORD") != std::string::npos;
  EXPECT_TRUE(reported) << "the failed read is reported";
  EXPECT_TRUE(Invoices().empty());
  EXPECT_TRUE(Lines().empty());
  EXPECT_NEAR(BackOrders()[0].QtyBackOrdered, 3, 1e-9);
  EXPECT_NEAR(ProductNow("P1").quantityCommitted, 0, 1e-9);
}

// ---- purge ----

TEST(BackOrderPurgeMatch, CodesAndDatesBoundTheRange) {
  BackOrderRec r{};
  ItemCodeForm(r.ProductCode, "B1            ");
  std::strcpy(r.CustomerCode, "C5        ");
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
  BackOrder("1", "0ZZ", "C1", 1);                  // before "A"
  BackOrder("2", "A1", "C1", 1);
  BackOrder("3", "B1", "C2", 1);
  BackOrder("4", "B1", "C2", 1, 5, 20240229);      // another period
  int deleted = 0;
  ASSERT_EQ(BackOrdersPurge(Handles()[kBoBackOrders], 1, "A", "", 20240301, 20240331, &deleted), 0);
  EXPECT_EQ(deleted, 2);
  std::vector<std::string> left;
  for (const BackOrderRec& b : BackOrders()) left.push_back(Trim(b.DocNumber, sizeof b.DocNumber));
  EXPECT_EQ(left, (std::vector<std::string>{"1", "4"}));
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
};

TEST_F(BackOrderScreenTest, MoreThanIsFreeAsksAndContinueShipsWhatIsFree) {
  Product("P1", 4, 0);
  BackOrder("1", "P1", "C1", 6);
  // Customer C1, the date, 6 typed: Continue on the question; F10 invoices.
  ScreenRecorder keys("Enter \"C1\" Enter Enter \"6\" Enter Enter F10 Esc");
  EXPECT_EQ(BackOrderScreen(), 0);
  EXPECT_TRUE(keys.SawMessage(kMsgBackOrderQtyAbove)) << keys.All();
  const std::vector<TagBiPoDetail> lines = Lines();
  ASSERT_EQ(lines.size(), 1u) << keys.All();
  EXPECT_NEAR(lines[0].QtyShipped, 4, 1e-9);
  EXPECT_EQ(lines[0].LineNo, 5);
  EXPECT_NEAR(ProductNow("P1").quantityCommitted, 4, 1e-9);
  EXPECT_NEAR(BackOrders()[0].QtyBackOrdered, 2, 1e-9);
}

TEST_F(BackOrderScreenTest, ProductModeCountsWhatOtherRowsShipAndRefusesNegatives) {
  Product("P1", 5, 0);
  BackOrder("1", "P1", "C1", 3);
  BackOrder("2", "P1", "C2", 3);
  // Product P1; -1 refused, then 3 on the first row; 3 on the second is
  // more than the 2 left free: Continue ships 2.
  ScreenRecorder keys("Right Enter \"P1\" Enter Enter \"-1\" Enter Enter \"3\" Enter Down \"3\" Enter Enter F10 Esc");
  EXPECT_EQ(BackOrderScreen(), 0);
  EXPECT_TRUE(keys.SawMessage(kMsgBackOrderQtyNegative)) << keys.All();
  EXPECT_TRUE(keys.SawMessage(kMsgBackOrderQtyAbove)) << keys.All();
  std::vector<double> shipped;
  for (const TagBiPoDetail& l : Lines()) shipped.push_back(l.QtyShipped);
  std::sort(shipped.begin(), shipped.end());
  EXPECT_EQ(shipped, (std::vector<double>{2, 3})) << keys.All();
  EXPECT_EQ(Invoices().size(), 2u);
  EXPECT_NEAR(ProductNow("P1").quantityCommitted, 5, 1e-9);
}

TEST_F(BackOrderScreenTest, TypedNumbersOfferTheNextAndWarnOfOneOnFile) {
  TransInfoPref numbers{};
  std::memcpy(numbers.key, kPrefKeyTransInfo, sizeof numbers.key);
  numbers.entries[kDocInvoice].numberingFlag = 'Y';
  PutPref(kPrefKeyTransInfo, &numbers, sizeof numbers);
  Product("P1", 10, 0);
  BackOrder("1", "P1", "C1", 3);
  // The number offered (1, none on file) taken with Enter.
  const char* kScript = "Enter \"C1\" Enter Enter Enter \"1\" Enter F10 Esc";
  {
    ScreenRecorder keys(kScript);
    BackOrderScreen();
    ASSERT_EQ(Invoices().size(), 1u) << keys.All();
    EXPECT_EQ(std::string(Invoices()[0].docNumber, 10), "         1");
  }
  // Now 2 is offered; with 2 on file already the warning comes, and the
  // invoice is refused.
  build::Document taken = build::DocumentRecords({.number = "2", .party = "C2"});
  DocNumberPut(taken.header.docNumber, "2");
  Insert(kDocInvoiceHeaderFile, taken.header);
  ScreenRecorder keys("Enter \"C1\" Enter Enter \"2\" Enter \"1\" Enter F10 Esc");
  BackOrderScreen();
  EXPECT_GE(keys.Count("An invoice with this number already exists"), 2) << keys.All();
  EXPECT_EQ(Invoices().size(), 2u) << "nothing written over the invoice on file";
  EXPECT_NEAR(BackOrders()[0].QtyBackOrdered, 2, 1e-9);
}

TEST_F(BackOrderScreenTest, NothingToShipAsksAndWritesNothing) {
  Product("P1", 4, 0);
  BackOrder("1", "P1", "C1", 6);
  {
    // Cancel keeps the list (Esc then leaves it with Yes), Continue goes back.
    ScreenRecorder keys("Enter \"C1\" Enter Enter F10 Right Enter F10 Enter Esc");
    EXPECT_EQ(BackOrderScreen(), 0);
    // Two key reads in the first question (Right, Enter), one in the second.
    EXPECT_EQ(keys.Count("No quantity to ship"), 3) << keys.All();
  }
  EXPECT_TRUE(Invoices().empty());
  EXPECT_NEAR(BackOrders()[0].QtyBackOrdered, 6, 1e-9);
}

TEST_F(BackOrderScreenTest, ACustomerOwedNothingGetsNoList) {
  Product("P1", 4, 0);
  BackOrder("1", "P1", "C1", 0);
  ScreenRecorder keys("Enter \"C1\" Enter Esc Esc");
  BackOrderScreen();
  EXPECT_TRUE(keys.SawMessage(kMsgBackOrderNoneListed)) << keys.All();
}

TEST_F(BackOrderScreenTest, SelectionAndListStandInTheWindow) {
  Product("P1", 4, 0);
  BackOrder("1", "P1", "C1", 6);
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
  BackOrder("1", "A1", "C1", 1);
  BackOrder("2", "A2", "C1", 1, 5, 20240229);
  ScreenRecorder keys("F10");
  EXPECT_EQ(PurgeBackOrderScreen(), 1);
  ASSERT_EQ(BackOrders().size(), 1u) << keys.All();
  EXPECT_EQ(Trim(BackOrders()[0].DocNumber, 11), "2");
}

TEST_F(PurgeScreenTest, ReversedRangesAndATurnedOffPurgeDeleteNothing) {
  BackOrder("1", "A1", "C1", 1);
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
  SystemOptions({{kSysOptGLOnLine, 'Y'}, {9, 'N'}});
  {
    ScreenRecorder keys("F10 Esc Enter");
    PurgeBackOrderScreen();
    EXPECT_TRUE(keys.SawMessage(kMsgPurgeNothing)) << keys.All();
  }
  EXPECT_EQ(BackOrders().size(), 1u) << "option 9 off keeps every back order";
}

}  // namespace backordertest

// One line removed from the transaction viewer: the header goes with the last
// line only, a cash line takes its own open item, a receiving line gives its
// quantity back to its order line, an unposted assembly its reservations to
// the products that hold them, and a failure on the header's delete leaves
// line, header and what hangs on them as they were. The transactions are
// typed on their screens.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../../../trans/docs/doc_session_fixture.h"
#include "bookscheck.h"
#include "builders.h"
#include "core/codekeys.h"
#include "fieldtypist.h"
#include "filenew.h"
#include "recpay_keys.h"
#include "settingstyped.h"
#include "transmenu.h"
#include "zormenu.h"
#include "core/datafiletable.h"
#include "nexdb/nexdb.h"
#include "posting/runs/tranview_remove.h"
#include "glsave.h"
#include "posting/runs/tran_remove.h"
#include "records/assembly_record.h"
#include "records/bom_record.h"
#include "records/cash_record.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"
#include "records/product_record.h"
#include "records/recpay_record.h"

namespace tranviewtest {

std::string Padded(const char* n) {
  char out[11] = {};
  PkTextPadCopy(out, n, 10);
  PkTextRightJustify(out, 10);
  return std::string(out, 10);
}

// A company whose transactions are typed on their screens and saved with
// the ledger off (the removal leaves an on-line GL transaction behind):
// March current, C1 on 1200, V1 on 2000, P1 and the service SRV.
class LineRemove : public docsessiontest::DocSessionFixture {
 public:
  using company::CompanyFolder::All;

  void SetUp() override {
    DocSessionFixture::SetUp();
    if (HasFatalFailure()) return;
    OffLineOptions();
    Create({kRecHeaderFile, kRecLineFile, kPayHeaderFile, kPayLineFile, kCashHeaderFile, kCashLineFile,
            kAssemblyLineFile, kShipViaFile, kUDFCustomerFile, kUDFVendorFile, kPromoHeaderFile, kPromoDetailFile,
            kPromoCustomerFile});
    // The discount accounts the cash screens want, typed with their slots.
    mastertyped::Accounts({{"4400", "Discounts allowed", "R"}, {"5900", "Discounts taken", "E"}});
    settingstyped::Interface({{kIfaceReceiptDiscounts, "4400"}, {kIfacePaymentDiscounts, "5900"}});
    // The company record as File > New blanks it; March made current on the
    // company screen, the cursor watched.
    CompanyRec company;
    PeriodsRec blank;
    filenew::BlankCompanyAndPeriods(&company, &blank);
    PutPref(kPrefKeyCompany, &company, sizeof company);
    constexpr int kName = 1, kFirstPeriodName = 15;
    fieldtypist::Typist keys({{kName, "\"Removal Co.\" Enter"}, {kFirstPeriodName + 2, "F3 Enter"}}, "F10");
    EditCompanyId();
    PeriodsRec periods{};
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeyPeriods, &periods));
    ASSERT_EQ(periods.currentPeriod, 3) << keys.Missed() << keys.All();
    SessionDatesSet(PkDayNumber(20240315), PkDayNumber(20240315));
  }
  void TearDown() override {
    NxFaultClear();
    open_.clear();
    if (booksCheck_ && !HasFatalFailure()) EXPECT_BOOKS_AGREE(dir_);
    skipBooks_ = true;  // checked above as the test asks
    DocSessionFixture::TearDown();
  }
  int16_t Open(int file) {
    open_.push_back(company::Opened(file));
    return open_.back().get();
  }
  // The position of the first record of the handle's file that which accepts.
  template <class T, class Which>
  uint32_t PositionOf(int16_t handle, Which which) {
    T r{};
    char key[nx::kMaxKeyLength] = {};
    for (int st = NxRead(nx::kOpGetFirst, handle, key, &r, sizeof r); st == 0;
         st = NxRead(nx::kOpGetNext, handle, key, &r, sizeof r)) {
      if (which(r)) {
        uint32_t at = 0;
        EXPECT_EQ(NxPosition(nx::kOpGetPosition, handle, &at), 0);
        return at;
      }
    }
    ADD_FAILURE() << "no such record";
    return 0;
  }
  bool HasItem(int32_t id) {
    for (const TagOpenInvoice& i : All<TagOpenInvoice>(kOIFileReceivables, kOIKeyRecordId))
      if (i.recordId == id) return true;
    return false;
  }
  // A journal entry of lines lines of nothing on account 1010, saved
  // through the ledger writer under the journal's next number.
  void Journal(const char* number, int lines) {
    build::GLEntry e;
    e.date = 20240315;
    for (int n = 0; n < lines; ++n) e.lines.push_back({"1010", kGLSideDebit, 0});
    const TagGLHeader h = glsave::Save(e).header;
    EXPECT_EQ(std::string(h.transNumber, 10), Padded(number)) << "the counter's number";
  }
  // A receivables invoice of C1 for 100.00 typed on its screen and saved
  // (its control line and the sales line): the header as stored.
  TagRecPayHeader Receivable() {
    recpaykeys::Enter({.party = "C1", .invoice = "2001", .amount = 100, .account = "4000"});
    const std::vector<TagRecPayHeader> headers = All<TagRecPayHeader>(kRecHeaderFile);
    EXPECT_EQ(headers.size(), 1u);
    return headers.empty() ? TagRecPayHeader{} : headers.back();
  }

  // Two receivables invoices of C1 (100.00 each) typed on their screen, and
  // a deposit of 200.00 paying both typed on Deposits: the open items its
  // two lines carry, in line order.
  std::vector<int32_t> Deposit() {
    recpaykeys::Enter({.party = "C1", .invoice = "INV1", .amount = 100, .account = "4000"});
    recpaykeys::Enter({.party = "C1", .invoice = "INV2", .amount = 100, .account = "4000"});
    ScreenRecorder keys("Enter Enter Enter Enter Enter \"C1\" Enter Enter Enter Enter Enter Enter Enter Enter Enter "
                        "\"200\" Enter \"R\" Enter F7 Down F7 F10 Esc");
    SharedStateGet()->command = kCmdDeposits;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    std::vector<int32_t> items;
    for (const TagCashDetail& l : All<TagCashDetail>(kCashLineFile)) items.push_back(l.openItemId);
    EXPECT_EQ(All<TagCashHeader>(kCashHeaderFile).size(), 1u) << keys.All();
    return items;
  }
  // One AS (a P1 and an hour of SRV, none of P1 on hand) built on Assembly
  // Transactions and saved, unposted; the product and its bill typed the
  // first time.
  void Build() {
    if (All<BomComponentRec>(kAssemblyFile).empty()) {
      mastertyped::Product("AS", {{kProdFieldDescription, "Assembled"}});
      mastertyped::Bill("AS", {{"P1", "1"}, {"SRV", "1"}});
      ASSERT_EQ(All<BomComponentRec>(kAssemblyFile).size(), 2u);
    }
    const size_t before = All<TagAssmHeader>(kAssemblyHeaderFile).size();
    ScreenRecorder keys("Enter \"BUILD\" Enter Enter Enter \"AS\" Enter \"1\" Enter F10 Esc");
    SharedStateGet()->command = kCmdAssemblyTransactions;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    ASSERT_EQ(All<TagAssmHeader>(kAssemblyHeaderFile).size(), before + 1) << keys.All();
    ASSERT_EQ(All<TagAssmDetail>(kAssemblyLineFile).size(), 2u) << keys.All();
  }
  // Every invoice deleted with F6 on its window.
  void DeleteInvoices() {
    for (const TagBiPoHeader& h : All<TagBiPoHeader>(kDocInvoiceHeaderFile)) {
      Changed(kDocInvoice, h, "", "F6 Enter");
      ASSERT_EQ(OnFile(h).deleted, 'Y');
    }
  }
  TagProduct P1() {
    char key[15] = {};
    ItemCodeForm(key, "P1");
    return ReadBack<TagProduct>(kProductFile, key, sizeof key);
  }

  std::vector<FileHandle> open_;
  bool booksCheck_ = true;
};

TEST_F(LineRemove, JournalHeaderGoesWithItsLastLineOnly) {
  Journal("1", 1);
  Journal("2", 2);
  const int16_t hh = Open(kGLHeaderFile), lh = Open(kGLLineFile);
  PostResult r{};
  const std::string two = Padded("2");
  EXPECT_EQ(GLTranLineRemove(hh, lh, PositionOf<TagLedgerDetail>(lh, [&](const TagLedgerDetail& l) {
                                 return std::memcmp(l.transNumber, two.c_str(), 10) == 0 && l.lineNumber == 1;
                               }),
                             &r),
            0);
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 2u) << "one line of entry 2 is left";
  const std::string one = Padded("1");
  EXPECT_EQ(GLTranLineRemove(hh, lh, PositionOf<TagLedgerDetail>(lh, [&](const TagLedgerDetail& l) {
                                 return std::memcmp(l.transNumber, one.c_str(), 10) == 0;
                               }),
                             &r),
            0);
  const auto headers = All<TagGLHeader>(kGLHeaderFile);
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(std::string(headers[0].transNumber, 10), two);
  EXPECT_EQ(All<TagLedgerDetail>(kGLLineFile).size(), 1u);
}

TEST_F(LineRemove, AFailedHeaderDeleteKeepsTheJournalLine) {
  Journal("1", 1);
  const int16_t hh = Open(kGLHeaderFile), lh = Open(kGLLineFile);
  const uint32_t at = PositionOf<TagLedgerDetail>(lh, [](const TagLedgerDetail&) { return true; });
  ASSERT_EQ(NxFaultSet("ZORGLTH.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  PostResult r{};
  EXPECT_EQ(GLTranLineRemove(hh, lh, at, &r), nx::kDiskFull);
  NxFaultClear();
  EXPECT_EQ(r.fileId, kGLHeaderFile);
  EXPECT_EQ(r.operation, nx::kOpDelete);
  EXPECT_EQ(All<TagLedgerDetail>(kGLLineFile).size(), 1u);
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 1u);
}

TEST_F(LineRemove, OneOfTwoCashLinesTakesOnlyItsOpenItem) {
  const std::vector<int32_t> items = Deposit();
  ASSERT_EQ(items.size(), 2u);
  const int16_t hh = Open(kCashHeaderFile), lh = Open(kCashLineFile);
  PostResult r{};
  const int32_t first = items[0];
  EXPECT_EQ(CashTranLineRemove(hh, lh, Open(kOIFileReceivables), Open(kOIFilePayables),
                               PositionOf<TagCashDetail>(lh, [&](const TagCashDetail& l) { return l.openItemId == first; }),
                               &r),
            0)
      << r.fileId << " " << r.operation;
  EXPECT_FALSE(HasItem(items[0]));
  EXPECT_TRUE(HasItem(items[1]));
  EXPECT_EQ(All<TagCashHeader>(kCashHeaderFile).size(), 1u);
  const auto lines = All<TagCashDetail>(kCashLineFile);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].openItemId, items[1]);
}

TEST_F(LineRemove, AFailedCashHeaderDeleteKeepsLineAndOpenItem) {
  const std::vector<int32_t> items = Deposit();
  ASSERT_EQ(items.size(), 2u);
  const int16_t hh = Open(kCashHeaderFile), lh = Open(kCashLineFile);
  const int16_t ar = Open(kOIFileReceivables), ap = Open(kOIFilePayables);
  PostResult r{};
  const int32_t first = items[0], last = items[1];
  ASSERT_EQ(CashTranLineRemove(hh, lh, ar, ap,
                               PositionOf<TagCashDetail>(lh, [&](const TagCashDetail& l) { return l.openItemId == first; }),
                               &r),
            0);
  ASSERT_EQ(NxFaultSet("ZORCHTH.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  EXPECT_EQ(CashTranLineRemove(hh, lh, ar, ap,
                               PositionOf<TagCashDetail>(lh, [&](const TagCashDetail& l) { return l.openItemId == last; }),
                               &r),
            nx::kDiskFull);
  NxFaultClear();
  EXPECT_EQ(r.fileId, kCashHeaderFile);
  EXPECT_TRUE(HasItem(last));
  EXPECT_EQ(All<TagCashDetail>(kCashLineFile).size(), 1u);
  EXPECT_EQ(All<TagCashHeader>(kCashHeaderFile).size(), 1u);
}

TEST_F(LineRemove, ReceivablesHeaderAndOpenItemGoWithTheLastLineOnly) {
  const TagRecPayHeader h = Receivable();
  ASSERT_NE(h.openItemId, 0);
  ASSERT_EQ(All<TagLedgerDetail>(kRecLineFile).size(), 2u);
  const int16_t hh = Open(kRecHeaderFile), lh = Open(kRecLineFile);
  const int16_t oi = Open(kOIFileReceivables);
  auto first = [&] { return PositionOf<TagLedgerDetail>(lh, [](const TagLedgerDetail&) { return true; }); };
  PostResult r{};
  ASSERT_EQ(RecPayTranLineRemove(hh, lh, oi, kRecHeaderFile, first(), &r), 0) << r.fileId << " " << r.operation;
  EXPECT_EQ(All<TagRecPayHeader>(kRecHeaderFile).size(), 1u);
  EXPECT_TRUE(HasItem(h.openItemId));
  ASSERT_EQ(RecPayTranLineRemove(hh, lh, oi, kRecHeaderFile, first(), &r), 0) << r.fileId << " " << r.operation;
  EXPECT_TRUE(All<TagRecPayHeader>(kRecHeaderFile).empty());
  EXPECT_TRUE(All<TagLedgerDetail>(kRecLineFile).empty());
  EXPECT_FALSE(HasItem(h.openItemId));
}

TEST_F(LineRemove, APostedReceivableKeepsItsOpenItem) {
  TagRecPayHeader h = Receivable();
  // Posted: only an older file's conversion leaves one so.
  recpaykeys::MarkedPosted(kRecHeaderFile, &h);
  booksCheck_ = false;
  const int16_t hh = Open(kRecHeaderFile), lh = Open(kRecLineFile), oi = Open(kOIFileReceivables);
  PostResult r{};
  for (int line = 0; line < 2; ++line)
    ASSERT_EQ(RecPayTranLineRemove(hh, lh, oi, kRecHeaderFile,
                                   PositionOf<TagLedgerDetail>(lh, [](const TagLedgerDetail&) { return true; }), &r),
              0);
  EXPECT_TRUE(All<TagRecPayHeader>(kRecHeaderFile).empty());
  EXPECT_TRUE(HasItem(h.openItemId));
}

// Ordered 10 and received 12 (the 4 below and 8 earlier): the line's 4 go
// back, so received 8 and back-ordered 2; its stock leaves the product.
TEST_F(LineRemove, AReceivingLineGivesItsQuantityBackToItsOrderLine) {
  mastertyped::Product("P2", {{kProdFieldDescription, "Item P2"}});
  const std::string order = Number(Typed(kDocPurchaseOrder, "V1", Row("P1", 10), "", "031524"));
  // Receipt 1 made from the order takes 8; receipt 2, added from the list of
  // the order's receivings, takes 4 and one P2 besides.
  Window(kDocReceiving, "", "\"" + order + "\" Enter Enter F10 F10 F10 Esc Esc");
  Window(kDocReceiving, Receipt(order, 1), "F10 " + Received(8) + "F10 F10 Esc Esc");
  Window(kDocReceiving, "", "\"" + order + "\" Enter Down Enter Enter F10 F10 F10 Esc Esc");
  Window(kDocReceiving, Receipt(order, 2), "F10 " + Received(4) + Row("P2", 1, 5) + "F10 F10 Esc Esc");
  ASSERT_DOUBLE_EQ(P1().quantityOnHand, 12);
  const int16_t hh = Open(kDocReceivingHeaderFile), lh = Open(kDocReceivingLineFile), ph = Open(kProductFile);
  PostResult r{};
  ASSERT_EQ(DocTranLineRemove(hh, lh, Open(kOIFilePayables), ph, kDocReceivingHeaderFile,
                              PositionOf<TagBiPoDetail>(lh, [](const TagBiPoDetail& l) {
                                return l.ReceiptNo == 2 && PkEqual(l.QtyShipped, 4);
                              }),
                              &r),
            0)
      << r.fileId << " " << r.operation << " " << r.status;
  const auto orderLines = All<TagBiPoDetail>(kDocOrderLineFile);
  ASSERT_EQ(orderLines.size(), 1u);
  EXPECT_DOUBLE_EQ(orderLines[0].QtyShipped, 8);
  EXPECT_DOUBLE_EQ(orderLines[0].QtyBackOrdered, 2);
  EXPECT_DOUBLE_EQ(P1().quantityOnHand, 8);
  // A line removed alone leaves its document's totals as they were: the
  // books check would name them.
  booksCheck_ = false;
  EXPECT_EQ(All<TagBiPoDetail>(kDocReceivingLineFile).size(), 2u) << "receipt 1's line and P2's";
  EXPECT_EQ(All<TagBiPoHeader>(kDocReceivingHeaderFile).size(), 2u);
}

// The stock left would not cover what is committed: the line, its order
// line and its product stay, and the result says why. Five received (one,
// then four) and three of them invoiced.
TEST_F(LineRemove, AReceivingLineTheStockCannotSpareStays) {
  Typed(kDocReceiving, "V1", Row("P1", 1, 300), "", "031524");
  Typed(kDocReceiving, "V1", Row("P1", 4, 300), "", "031524");
  Typed(kDocInvoice, "C1", Row("P1", 3), "", "031524");
  ASSERT_DOUBLE_EQ(P1().quantityOnHand, 5);
  ASSERT_DOUBLE_EQ(P1().quantityCommitted, 3);
  const int16_t hh = Open(kDocReceivingHeaderFile), lh = Open(kDocReceivingLineFile), ph = Open(kProductFile);
  PostResult r{};
  EXPECT_NE(DocTranLineRemove(hh, lh, Open(kOIFilePayables), ph, kDocReceivingHeaderFile,
                              PositionOf<TagBiPoDetail>(lh, [](const TagBiPoDetail& l) { return PkEqual(l.QtyShipped, 4); }),
                              &r),
            0);
  EXPECT_EQ(r.ownError, kTranViewShortStock);
  EXPECT_DOUBLE_EQ(P1().quantityOnHand, 5);
  EXPECT_EQ(All<TagBiPoDetail>(kDocReceivingLineFile).size(), 2u);
  EXPECT_EQ(All<TagBiPoHeader>(kDocReceivingHeaderFile).size(), 2u);
}

// Committed quantities as the build of AX left them: an assembly reserved
// Q1 (normal, one short: needed less short) and Q3 (may go negative), never
// Q2 (outside the stock rules); a disassembly reserved AX itself. Only an
// unposted transaction gives its reservations back, each to the product
// that holds it.
TEST_F(LineRemove, AWholeAssemblyGivesItsQuantitiesBackToStockedProductsOnly) {
  mastertyped::Product("Q1", {{kProdFieldDescription, "Item Q1"}});
  mastertyped::Product("Q2", {{kProdFieldDescription, "Item Q2"}, {kProdFieldType, "I"}});
  mastertyped::Product("Q3", {{kProdFieldDescription, "Item Q3"}, {kProdFieldType, "G"}});
  mastertyped::Product("AX", {{kProdFieldDescription, "Assembled X"}});
  mastertyped::Stock("Q1", "4", "1");
  mastertyped::Stock("Q3", "20", "1");
  mastertyped::Stock("AX", "5", "10");
  mastertyped::Bill("AX", {{"Q1", "5"}, {"Q2", "3"}, {"Q3", "2"}});
  const struct {
    const char* name;
    bool posted;
    const char* direction;
  } cases[] = {{"unposted assembly", false, "A"}, {"unposted disassembly", false, "D"}, {"posted", true, "A"}};
  auto committed = [&](const char* code) {
    char key[15] = {};
    ItemCodeForm(key, code);
    return ReadBack<TagProduct>(kProductFile, key, sizeof key).quantityCommitted;
  };
  const char* const codes[] = {"Q1", "Q2", "Q3", "AX"};
  const int16_t hh = Open(kAssemblyHeaderFile), lh = Open(kAssemblyLineFile), ph = Open(kProductFile);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double before[4], built[4];
    for (int i = 0; i < 4; ++i) before[i] = committed(codes[i]);
    ScreenRecorder keys(std::string("Enter \"BUILD\" Enter Enter \"") + c.direction +
                        "\" Enter \"AX\" Enter \"1\" Enter F10 Esc");
    SharedStateGet()->command = kCmdAssemblyTransactions;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    const std::vector<TagAssmHeader> headers = All<TagAssmHeader>(kAssemblyHeaderFile);
    ASSERT_EQ(headers.size(), 1u) << keys.All();
    TagAssmHeader h = headers[0];
    ASSERT_EQ(h.Direction, *c.direction) << keys.All();
    for (int i = 0; i < 4; ++i) built[i] = committed(codes[i]);
    if (*c.direction == kAssmDirectionAssemble) {
      EXPECT_DOUBLE_EQ(built[0] - before[0], 4) << "Q1: needed 5, one short";
      EXPECT_DOUBLE_EQ(built[2] - before[2], 2);
    } else {
      EXPECT_DOUBLE_EQ(built[3] - before[3], 1) << "the disassembly reserves AX";
    }
    EXPECT_DOUBLE_EQ(built[1], before[1]) << "Q2 is never reserved";
    if (c.posted) {
      // Posted: only an older file's conversion leaves one so.
      h.PostedFlag = 'Y';
      char key[nx::kMaxKeyLength] = {};
      std::memcpy(key, &h, sizeof h.TranNumber);
      TagAssmHeader stored{};
      ASSERT_EQ(NxRead(nx::kOpGetEqual, hh, key, &stored, sizeof stored), 0);
      stored.PostedFlag = 'Y';  // the older file's mark (see above)
      ASSERT_EQ(NxWrite(nx::kOpUpdate, hh, nullptr, &stored, sizeof stored), 0);
      booksCheck_ = false;
    }
    PostResult r{};
    ASSERT_EQ(AssmTranHeaderCheck(hh, h.TranNumber, &h, &r), 0);
    ASSERT_EQ(AssmTranWholeRemove(hh, lh, ph, &h, &r), 0) << r.fileId << " " << r.operation << " " << r.status;
    const double* want = c.posted ? built : before;
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(committed(codes[i]), want[i]) << codes[i];
    EXPECT_TRUE(All<TagAssmHeader>(kAssemblyHeaderFile).empty());
    EXPECT_TRUE(All<TagAssmDetail>(kAssemblyLineFile).empty());
  }
}

TEST_F(LineRemove, AnAssemblyHeaderGoesWithItsLastLine) {
  Build();
  const int16_t hh = Open(kAssemblyHeaderFile), lh = Open(kAssemblyLineFile);
  auto first = [&] { return PositionOf<TagAssmDetail>(lh, [](const TagAssmDetail&) { return true; }); };
  PostResult r{};
  ASSERT_EQ(AssmTranLineRemove(hh, lh, first(), &r), 0);
  EXPECT_EQ(All<TagAssmHeader>(kAssemblyHeaderFile).size(), 1u);
  ASSERT_EQ(AssmTranLineRemove(hh, lh, first(), &r), 0);
  EXPECT_TRUE(All<TagAssmHeader>(kAssemblyHeaderFile).empty());
  EXPECT_TRUE(All<TagAssmDetail>(kAssemblyLineFile).empty());
}

// A transaction of each family whose header delete fails as its last line
// goes: that line, the header and what hangs on them are all still there.
TEST_F(LineRemove, AFailedHeaderDeleteLeavesEveryFamilyWhole) {
  const struct {
    const char* name;
    const char* headerDb;
    int hdrFile, lineFile;
    std::function<void(LineRemove&)> make;
    std::function<int32_t(LineRemove&, int16_t hh, int16_t lh, PostResult*)> remove;
    std::function<bool(LineRemove&)> hanging;  // what hangs on them is still there
  } cases[] = {
      {"receivables", "ZORARTH.DB", kRecHeaderFile, kRecLineFile, [](LineRemove& t) { t.Receivable(); },
       [](LineRemove& t, int16_t hh, int16_t lh, PostResult* r) {
         return RecPayTranLineRemove(hh, lh, t.Open(kOIFileReceivables), kRecHeaderFile,
                                     t.PositionOf<TagLedgerDetail>(lh, [](const TagLedgerDetail&) { return true; }), r);
       },
       [](LineRemove& t) {
         for (const TagRecPayHeader& h : t.All<TagRecPayHeader>(kRecHeaderFile))
           if (t.HasItem(h.openItemId)) return true;
         return false;
       }},
      {"invoice", "ZORINHD.DB", kDocInvoiceHeaderFile, kDocInvoiceLineFile,
       [](LineRemove& t) {
         mastertyped::Stock("P1", "10", "300");
         docsessiontest::TypedDocument(kDocInvoice, "C1", Row("SRV", 1) + Row("P1", 2), "", "031524");
       },
       [](LineRemove& t, int16_t hh, int16_t lh, PostResult* r) {
         return DocTranLineRemove(hh, lh, t.Open(kOIFileReceivables), t.Open(kProductFile), kDocInvoiceHeaderFile,
                                  t.PositionOf<TagBiPoDetail>(lh, [](const TagBiPoDetail&) { return true; }), r);
       },
       [](LineRemove& t) {
         const std::vector<TagBiPoHeader> headers = t.All<TagBiPoHeader>(kDocInvoiceHeaderFile);
         return headers.size() == 1 && t.HasItem(headers[0].openItemId) && t.P1().quantityCommitted == 2;
       }},
      {"assembly", "ZORASTH.DB", kAssemblyHeaderFile, kAssemblyLineFile,
       [](LineRemove& t) {
         // No assembly is typed beside an unposted invoice: the invoice goes
         // first, deleted on its window.
         t.DeleteInvoices();
         t.Build();
       },
       [](LineRemove& t, int16_t hh, int16_t lh, PostResult* r) {
         return AssmTranLineRemove(hh, lh, t.PositionOf<TagAssmDetail>(lh, [](const TagAssmDetail&) { return true; }),
                                   r);
       },
       [](LineRemove&) { return true; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(*this);
    if (HasFatalFailure()) return;
    const int16_t hh = Open(c.hdrFile), lh = Open(c.lineFile);
    // Every line but the last goes first.
    PostResult r{};
    char key[nx::kMaxKeyLength] = {};
    char buffer[2048];
    auto lines = [&] {
      size_t n = 0;
      for (int st = NxRead(nx::kOpGetFirst, lh, key, buffer, sizeof buffer); st == 0;
           st = NxRead(nx::kOpGetNext, lh, key, buffer, sizeof buffer))
        ++n;
      return n;
    };
    while (lines() > 1) ASSERT_EQ(c.remove(*this, hh, lh, &r), 0) << r.fileId << " " << r.operation;
    ASSERT_EQ(NxFaultSet(c.headerDb, nx::kFaultWrite, 1, nx::kDiskFull), 0);
    EXPECT_EQ(c.remove(*this, hh, lh, &r), nx::kDiskFull);
    NxFaultClear();
    EXPECT_EQ(r.fileId, c.hdrFile);
    EXPECT_EQ(r.operation, nx::kOpDelete);
    EXPECT_EQ(NxRead(nx::kOpGetFirst, hh, key, buffer, sizeof buffer), 0) << "the header";
    EXPECT_EQ(NxRead(nx::kOpGetFirst, lh, key, buffer, sizeof buffer), 0) << "the line";
    EXPECT_TRUE(c.hanging(*this));
  }
}

}  // namespace tranviewtest

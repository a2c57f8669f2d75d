// Removing saved transactions: the GL family's header mark and lines, the
// open items that stay, documents' product and order-line effects, and the
// checks. Receivables, payables, cash and assembly transactions and invoices
// typed on their screens are removed in
// tests/trans/ledger/tran_remove_walk_test.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../../../trans/docs/doc_session_fixture.h"
#include "bookscheck.h"
#include "filenew.h"
#include "core/codekeys.h"
#include "builders.h"
#include "glsave.h"
#include "memberbytes.h"
#include "core/datafiletable.h"
#include "nexdb/nexdb.h"
#include "oifolder.h"
#include "posting/openitems/history_post.h"
#include "posting/runs/tran_remove.h"
#include "records/gltran_record.h"
#include "records/history_record.h"
#include "records/systempref_record.h"

// A namespace of its own: test sources may be compiled together.
namespace removetest {

std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

class Remove : public oitest::OIFolder {
 public:
  // The family table below reaches these through a reference.
  using company::CompanyFolder::All;
  using company::CompanyFolder::Insert;
  using oitest::OIFolder::DtlHdl;
  using oitest::OIFolder::Insert;

 protected:
  void SetUp() override {
    // Every company file as File > New makes them; the open-item files
    // opened as the open-items folder opens them.
    company::CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Removal Co.");
    if (HasFatalFailure()) return;
    OpenAll();
    // The accounts the entries are saved on, typed on the account screen.
    SignedOnAs(kAccessSupervisor, nullptr);
    mastertyped::Accounts({{"1000", "Bank", "A"}, {"4000", "Sales", "R"}, {"4100", "Returns", "R"}});
  }
  void TearDown() override {
    NxFaultClear();
    open_.clear();
    HistClose();
    OIFolder::TearDown();
  }

 public:
  // A handle the fixture closes.
  int16_t Open(int file) {
    open_.push_back(company::Opened(file));
    return open_.back().get();
  }
  template <typename T>
  size_t Count(int file, const std::function<bool(const T&)>& which) {
    size_t n = 0;
    for (const T& r : All<T>(file))
      if (which(r)) ++n;
    return n;
  }

  // An open item of the receivables side with its header, and its history,
  // in a state no screen saves (its callers say which): put as it comes.
  void Item(int32_t id, char source, char type = kOITypeInvoice, const char* invoice = "1001") {
    oitest::Item it;
    it.id = id;
    it.invoice = invoice;
    it.type = type;
    it.amount = 100;
    ASSERT_TRUE(Insert(it));
    TagOpenInvoice d{};
    ASSERT_TRUE(ReadById(kOIFileReceivables, id, &d));
    d.source = source;  // the source the caller's state asks for
    ASSERT_EQ(NxWrite(nx::kOpUpdate, DtlHdl(kOIFileReceivables), nullptr, &d, sizeof d), 0);
    TagCustVend account{};
    account.balanceMethod = kBalanceOpenItem;
    TagRecPayHeader tran{};
    PostResult r{};
    ASSERT_EQ(HistOpen(kHistKindReceivables), 0);
    ASSERT_EQ(HistWrite(nx::kOpInsert, 0, &d, &account, &tran, &r), 0);
    HistClose();
  }
  bool HasItem(int32_t id) {
    TagOpenInvoice d{};
    return ReadById(kOIFileReceivables, id, &d);
  }
  size_t History() { return All<TagHistDetail>(kCustHistoryFile).size(); }

  std::vector<FileHandle> open_;
};

// ---------------------------------------------------------------- the families

// One family: two transactions on file with three lines each, the first
// removed with the operation given.
struct Family {
  const char* name;
  int hdrFile;
  // Header and lines of a transaction, numbered as asked where the number is
  // the caller's; the number it has.
  std::function<std::string(Remove&, const char*)> make;
  std::function<int32_t(Remove&, int16_t op, const char* number, PostResult*)> remove;
  std::function<bool(Remove&, const char* number, bool* marked)> header;  // on file; marked as deleted
  std::function<size_t(Remove&, const char* number)> lines;
};

std::string Number(const char* n) {
  char out[kTransNumberSize];
  GLNumberAlign(out, n);
  return std::string(out, 10);
}

TEST_F(Remove, EveryFamilyRemovesItsLinesAndMarksOrDeletesItsHeader) {
  const Family families[] = {
      {"GL", kGLHeaderFile,
       [](Remove& t, const char*) {
         // Saved through the ledger writer, which numbers it from its journal.
         const build::GLEntryRecords e =
             glsave::Save({.lines = {{"1000", 'D', 5}, {"4000", 'C', 3}, {"4100", 'C', 2}}});
         // One writer numbers lines on across a long run: past 32767 they
         // are stored negative.
         const int16_t lh = t.Open(kGLLineFile);
         GLLineKey key{};
         std::memcpy(&key, &e.lines.at(0), sizeof key);
         TagLedgerDetail first{};
         EXPECT_EQ(NxRead(nx::kOpGetEqual, lh, &key, &first, sizeof first), 0);
         first.lineNumber = -3;  // the long run's number (see above)
         EXPECT_EQ(NxWrite(nx::kOpUpdate, lh, nullptr, &first, sizeof first), 0);
         const std::string number = Text(e.header.transNumber, 11);
         return number.substr(number.find_first_not_of(' '));
       },
       [](Remove& t, int16_t op, const char* n, PostResult* r) {
         int16_t hh = t.Open(kGLHeaderFile), lh = t.Open(kGLLineFile);
         TagGLHeader h{};
         GLTranKey key = GLTranKeyMake("GJ", n);
         EXPECT_EQ(GLTranHeaderCheck(hh, key.journalCode, Number(n).c_str(), &h, r), 0);
         return GLTranRemove(op, hh, lh, &h, r);
       },
       [](Remove& t, const char* n, bool* marked) {
         for (const auto& h : t.All<TagGLHeader>(kGLHeaderFile))
           if (Text(h.transNumber, 11) == Number(n)) {
             *marked = Text(h.reference, 11) == "DELETED" && h.deletedFlag == 'Y';
             return true;
           }
         return false;
       },
       [](Remove& t, const char* n) {
         return t.Count<TagLedgerDetail>(kGLLineFile,
                                         [&](const TagLedgerDetail& d) { return Text(d.transNumber, 11) == Number(n); });
       }},
  };
  for (const Family& f : families) {
    for (int16_t op : {int16_t(3), int16_t(4)}) {
      SCOPED_TRACE(std::string(f.name) + " operation " + std::to_string(op));
      const std::string first = f.make(*this, std::to_string(op * 10).c_str());
      const std::string next = f.make(*this, std::to_string(op * 10 + 1).c_str());
      PostResult r{};
      EXPECT_EQ(f.remove(*this, op, first.c_str(), &r), 0);
      EXPECT_EQ(r.fileId, f.hdrFile);
      EXPECT_EQ(r.operation, op);
      EXPECT_EQ(r.status, 0);
      const GLTranKey made = GLTranKeyMake("GJ", first.c_str());
      const std::string key(reinterpret_cast<const char*>(&made), kGLTranKeySize - 1);
      EXPECT_EQ(std::string(r.keyText, key.size()), key);
      bool marked = false;
      EXPECT_EQ(f.header(*this, first.c_str(), &marked), op == 3);
      if (op == 3) {
        EXPECT_TRUE(marked);
      }
      EXPECT_EQ(f.lines(*this, first.c_str()), 0u);
      EXPECT_EQ(f.lines(*this, next.c_str()), 3u);
      EXPECT_TRUE(f.header(*this, next.c_str(), &marked));
      EXPECT_FALSE(marked);
    }
  }
}

TEST_F(Remove, ChecksTellWhetherHeaderAndLinesExist) {
  int16_t gh = Open(kGLHeaderFile), gl = Open(kGLLineFile), ah = Open(kAssemblyHeaderFile),
          al = Open(kAssemblyLineFile), ch = Open(kCashHeaderFile), cl = Open(kCashLineFile);
  // An entry saved without lines, and the next one with its lines.
  const TagGLHeader g = glsave::Save({}).header;
  const TagLedgerDetail next = glsave::Save({.lines = {{"1000", 'D', 5}, {"4000", 'C', 5}}}).lines.at(0);
  PostResult r{};
  TagGLHeader gb{};
  TagLedgerDetail lb{};
  EXPECT_EQ(GLTranHeaderCheck(gh, g.journalCode, g.transNumber, &gb, &r), 0);
  EXPECT_EQ(GLTranDetailCheck(gl, g.journalCode, g.transNumber, &lb, &r), nx::kKeyNotFound);
  EXPECT_EQ(r.fileId, kGLLineFile);
  EXPECT_EQ(GLTranDetailCheck(gl, g.journalCode, next.transNumber, &lb, &r), 0);
  TagAssmHeader a{};
  TagAssmDetail ad{};
  EXPECT_EQ(AssmTranHeaderCheck(ah, Number("9").c_str(), &a, &r), nx::kKeyNotFound);
  EXPECT_EQ(r.fileId, kAssemblyHeaderFile);
  EXPECT_EQ(r.operation, nx::kOpGetEqual);
  EXPECT_EQ(AssmTranDetailCheck(al, Number("9").c_str(), &ad, &r), nx::kEndOfFile);
  TagCashHeader c{};
  TagCashDetail cd{};
  EXPECT_EQ(CashTranHeaderCheck(ch, Number("9").c_str(), &c, &r), nx::kKeyNotFound);
  EXPECT_EQ(r.fileId, kCashHeaderFile);
  EXPECT_EQ(CashTranDetailCheck(cl, Number("9").c_str(), &cd, &r), nx::kEndOfFile);
  EXPECT_EQ(r.fileId, kCashLineFile);
}

// ---------------------------------------------------------------- open items

// An unposted transaction's own item goes (typed on the screens in
// tran_remove_walk_test); these items stay, in states no screen saves.
TEST_F(Remove, AReceivablesItemStaysWhenPostedOrNotTheTransactionsOwn) {
  const struct {
    const char* name;
    char posted;
    char source;
  } cases[] = {
      {"posted transaction", 'Y', kOISourceArAp},
      {"unposted, an item of cash", 'N', kOISourceCash},
      {"unposted, a posted item", 0, kOISourcePosted},
  };
  int16_t hh = Open(kRecHeaderFile), lh = Open(kRecLineFile);
  int32_t id = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string invoice = "INV" + std::to_string(id);
    Item(id, c.source, kOITypeInvoice, invoice.c_str());
    Item(id + 1, kOISourceCash, kOITypePayment, invoice.c_str());  // a payment stays on the invoice
    TagRecPayHeader h{};
    std::memcpy(h.transNumber, Number(invoice.c_str()).c_str(), 11);
    PkTextPadCopy(h.invoiceNumber, invoice.c_str(), 10);
    h.posted = c.posted;
    h.openItemId = id;
    Insert(kRecHeaderFile, h);  // a header over items no save of it made
    const size_t history = History();
    ASSERT_GT(history, 0u) << "the items' history is kept";
    PostResult r{};
    ASSERT_EQ(RecPayTranHeaderCheck(hh, kRecHeaderFile, h.transNumber, &h, &r), 0);
    EXPECT_EQ(RecPayTranRemove(4, hh, lh, DtlHdl(kOIFileReceivables), kRecHeaderFile, &h, &r, nullptr), 0);
    EXPECT_TRUE(HasItem(id));
    EXPECT_TRUE(HasItem(id + 1));
    EXPECT_EQ(History(), history);
    TagOpenInvoiceHdr oh{};
    ASSERT_TRUE(Header(kOIFileReceivables, "ACME", invoice.c_str(), &oh));
    EXPECT_DOUBLE_EQ(oh.charges, 100);
    id += 10;
  }
}

// A deposit's removal taking its own payment is typed in
// tran_remove_walk_test; a GL line's id and a line pointing at an item no
// cash saved are states no screen leaves.
TEST_F(Remove, CashLinesTakeOnlyTheirOwnReceivablesItems) {
  int16_t hh = Open(kCashHeaderFile), lh = Open(kCashLineFile);
  Item(31, kOISourceCash);                                // a GL line's id: untouched
  Item(32, kOISourceCash, kOITypePayment, "1002");        // the receipt's own application
  Item(33, kOISourceArAp, kOITypeInvoice, "1003");        // not made by cash
  TagCashHeader h{};
  std::memcpy(h.transNumber, Number("8").c_str(), 11);
  Insert(kCashHeaderFile, h);  // a receipt whose lines name items no cash saved
  const struct {
    char source;
    int32_t id;
  } lines[] = {{kCashSourceGL, 31}, {kCashSourceReceivables, 32}, {kCashSourceReceivables, 33}};
  int16_t n = 0;
  for (const auto& l : lines) {
    TagCashDetail d{};
    std::memcpy(d.transNumber, h.transNumber, 11);
    d.lineNumber = n++;
    d.source = l.source;
    d.openItemId = l.id;
    Insert(kCashLineFile, d);  // the line's item as its case asks, not as a save sets it
  }
  PostResult r{};
  ASSERT_EQ(CashTranHeaderCheck(hh, h.transNumber, &h, &r), 0);
  EXPECT_EQ(CashTranRemove(4, hh, lh, DtlHdl(kOIFileReceivables), DtlHdl(kOIFilePayables), &h, &r, nullptr, nullptr),
            0);
  EXPECT_TRUE(HasItem(31));
  EXPECT_FALSE(HasItem(32));
  EXPECT_TRUE(HasItem(33));
  TagOpenInvoiceHdr oh{};
  EXPECT_FALSE(Header(kOIFileReceivables, "ACME", "1002", &oh));
  EXPECT_TRUE(All<TagCashDetail>(kCashLineFile).empty());
}

// ---------------------------------------------------------------- documents

// Documents typed on their windows and saved with the ledger and register
// off (the removal leaves a document's GL transaction behind): C1 and V1 of
// the documents company, P1 at 300.00 and P2 typed beside it.
class DocRemove : public docsessiontest::DocSessionFixture {
 public:
  using company::CompanyFolder::All;

 protected:
  void SetUp() override {
    DocSessionFixture::SetUp();
    if (HasFatalFailure()) return;
    OffLineOptions();
    Create({kShipViaFile, kUDFCustomerFile, kUDFVendorFile, kPromoHeaderFile, kPromoDetailFile, kPromoCustomerFile});
    // Working on the documents' day: a receipt made from its order takes it.
    savedDates_ = {SharedStateGet()->startDate, SharedStateGet()->workingDate, PkProgramDate()};
    datesSaved_ = true;
    SessionDatesSet(PkDayNumber(20240115), PkDayNumber(20240115));
    mastertyped::Product("P2", {{kProdFieldDescription, "Item P2"},
                                {kProdFieldAverageCost, "5"},
                                {kProdFieldLastCost, "5"},
                                {kProdFieldStandardCost, "5"},
                                {kProdFieldPrice, "10"}});
  }
  void TearDown() override {
    NxFaultClear();
    open_.clear();
    if (booksCheck_ && !HasFatalFailure()) EXPECT_BOOKS_AGREE(dir_);
    if (datesSaved_) {
      SharedStateGet()->startDate = savedDates_[0];
      SharedStateGet()->workingDate = savedDates_[1];
      PkProgramDateSet(savedDates_[2]);
    }
    DocSessionFixture::TearDown();
  }
  // A handle the fixture closes.
  int16_t Open(int file) {
    open_.push_back(company::Opened(file));
    return open_.back().get();
  }
  TagProduct ProductOnFile(const char* code) {
    char key[sizeof(TagProduct::code)] = {};
    ItemCodeForm(key, code);
    return ReadBack<TagProduct>(kProductFile, key, sizeof key);
  }
  size_t DocLines(int file, const TagBiPoHeader& h) {
    size_t n = 0;
    for (const TagBiPoDetail& l : All<TagBiPoDetail>(file)) n += std::memcmp(&l, &h, kBiPoHeaderKeySize) == 0;
    return n;
  }
  bool HasItem(int32_t id) {
    for (const TagOpenInvoice& i : All<TagOpenInvoice>(kOIFileReceivables, kOIKeyRecordId))
      if (i.recordId == id) return true;
    return false;
  }
  int32_t RemoveInvoice(int16_t op, TagBiPoHeader* h, PostResult* r) {
    const int16_t hh = Open(kDocInvoiceHeaderFile), lh = Open(kDocInvoiceLineFile), ph = Open(kProductFile);
    EXPECT_EQ(DocHeaderCheck(hh, kDocInvoiceHeaderFile, 'I', h->docNumber, 0, h, r), 0);
    return DocTranRemove(op, hh, lh, Open(kOIFileReceivables), ph, kDocInvoiceHeaderFile, DocLineProdUndo, h, r,
                         nullptr);
  }

  std::vector<FileHandle> open_;
  bool booksCheck_ = true;
  std::array<int32_t, 3> savedDates_{};
  bool datesSaved_ = false;
};

// Ten of P1 and of P3 (which may go below nothing) received; each invoice
// commits two P1 and three P3 around a line of text.
TEST_F(DocRemove, UnpostedInvoiceGivesItsProductsBackAPostedOneDoesNot) {
  mastertyped::Product("P3", {{kProdFieldDescription, "Item P3"}, {kProdFieldType, "G"}});
  Typed(kDocReceiving, "V1", Row("P1", 10, 300) + Row("P3", 10, 5));
  for (char posted : {'N', 'Y'}) {
    SCOPED_TRACE(posted);
    TagBiPoHeader h = Typed(kDocInvoice, "C1", Row("P1", 2) + "\"D\" Enter \"Packed in two\" End " + Row("P3", 3));
    ASSERT_EQ(DocLines(kDocInvoiceLineFile, h), 3u);
    if (posted == 'Y') h = MarkedPosted(h);  // an older file's mark: no run of this program sets it
    PostResult r{};
    EXPECT_EQ(RemoveInvoice(4, &h, &r), 0);
    EXPECT_EQ(DocLines(kDocInvoiceLineFile, h), 0u);
  }
  // Only the unposted invoice gave its commitments back.
  EXPECT_DOUBLE_EQ(ProductOnFile("P1").quantityCommitted, 2);
  EXPECT_DOUBLE_EQ(ProductOnFile("P3").quantityCommitted, 3);
  EXPECT_DOUBLE_EQ(ProductOnFile("P1").quantityOnHand, 10);
  EXPECT_TRUE(All<TagBiPoHeader>(kDocInvoiceHeaderFile).empty());
}

// The invoice's own item and its advance payment's go, with their history;
// the next invoice's stay.
TEST_F(DocRemove, UnpostedInvoiceTakesItsBillingItemsOnly) {
  TagBiPoHeader h = TypedInvoice(100);
  const TagBiPoHeader next = TypedInvoice(50);
  ASSERT_NE(h.openItemId, 0);
  ASSERT_NE(h.advOpenItemId, 0);
  const size_t history = All<TagHistDetail>(kCustHistoryFile).size();
  PostResult r{};
  EXPECT_EQ(RemoveInvoice(3, &h, &r), 0);
  EXPECT_FALSE(HasItem(h.openItemId));
  EXPECT_FALSE(HasItem(h.advOpenItemId));
  EXPECT_TRUE(HasItem(next.openItemId));
  EXPECT_TRUE(HasItem(next.advOpenItemId));
  EXPECT_EQ(All<TagHistDetail>(kCustHistoryFile).size(), history - 2);
}

// A purchase order of ten P1 from V1 and its first receipt, which took
// twelve (typed over the ten proposed).
class Receiving : public DocRemove {
 protected:
  void SetUp() override {
    DocRemove::SetUp();
    if (HasFatalFailure()) return;
    hh_ = Open(kDocReceivingHeaderFile);
    lh_ = Open(kDocReceivingLineFile);
    ph_ = Open(kProductFile);
    order_ = Number(Typed(kDocPurchaseOrder, "V1", Row("P1", 10)));
    Window(kDocReceiving, "", "\"" + order_ + "\" Enter Enter F10 F10 F10 Esc Esc");
    Window(kDocReceiving, Receipt(order_, 1), "F10 " + Received(12) + "F10 F10 Esc Esc");
    const std::vector<TagBiPoHeader> receipts = All<TagBiPoHeader>(kDocReceivingHeaderFile);
    ASSERT_EQ(receipts.size(), 1u);
    recv_ = receipts[0];
    ASSERT_DOUBLE_EQ(OrderLine().QtyShipped, 12);
    ASSERT_DOUBLE_EQ(ProductOnFile("P1").quantityOnHand, 12);
  }
  TagBiPoDetail OrderLine() {
    auto lines = All<TagBiPoDetail>(kDocOrderLineFile);
    return lines.empty() ? TagBiPoDetail{} : lines[0];
  }
  int32_t RemoveIt(PostResult* r) {
    EXPECT_EQ(DocHeaderCheck(hh_, kDocReceivingHeaderFile, 'I', recv_.docNumber, recv_.receiptNumber, &recv_, r), 0);
    return DocTranRemove(4, hh_, lh_, Open(kOIFilePayables), ph_, kDocReceivingHeaderFile, DocLineProdUndo, &recv_,
                         r, nullptr);
  }
  int16_t hh_ = 0, lh_ = 0, ph_ = 0;
  std::string order_;
  TagBiPoHeader recv_{};
};

TEST_F(Receiving, QuantityGoesBackToTheOrderAndOnOrderGrowsByItsOutstandingOnly) {
  // One more on order from a second order.
  Typed(kDocPurchaseOrder, "V1", Row("P1", 1));
  ASSERT_DOUBLE_EQ(ProductOnFile("P1").quantityOnOrder, 1);
  PostResult r{};
  EXPECT_EQ(RemoveIt(&r), 0);
  TagBiPoDetail ol = OrderLine();
  EXPECT_DOUBLE_EQ(ol.QtyShipped, 0);
  EXPECT_DOUBLE_EQ(ol.QtyBackOrdered, 10);
  TagProduct p = ProductOnFile("P1");
  EXPECT_DOUBLE_EQ(p.quantityOnHand, 0);
  EXPECT_DOUBLE_EQ(p.inventoryValue, 0);
  EXPECT_DOUBLE_EQ(p.historyQtyPurchased[kItemThisYearSlot], 0);
  EXPECT_DOUBLE_EQ(p.historyPurchases[kItemThisYearSlot], 0);
  EXPECT_DOUBLE_EQ(p.quantityOnOrder, 11);  // 1 + the 10 outstanding, not the 12 received
  EXPECT_EQ(DocLines(kDocReceivingLineFile, recv_), 0u);
  EXPECT_TRUE(All<TagBiPoHeader>(kDocReceivingHeaderFile).empty());
  // The receipt's payables item went with it; the order stays.
  EXPECT_TRUE(All<TagOpenInvoice>(kOIFilePayables).empty());
}

// A refusal or a failing product on the second line leaves the document,
// the first line's product and the order line whole; the block says why.
// The second receipt takes the order's last two and four P2 besides.
TEST_F(Receiving, ARefusalOrAFailingProductLeavesTheDocumentWhole) {
  Window(kDocReceiving, "", "\"" + order_ + "\" Enter Down Enter Enter F10 F10 F10 Esc Esc");
  Window(kDocReceiving, Receipt(order_, 2), "F10 " + Received(2) + Row("P2", 4, 5) + "F10 F10 Esc Esc");
  ASSERT_EQ(All<TagBiPoHeader>(kDocReceivingHeaderFile).size(), 2u);
  recv_ = All<TagBiPoHeader>(kDocReceivingHeaderFile)[1];
  ASSERT_EQ(recv_.receiptNumber, 2);
  ASSERT_DOUBLE_EQ(ProductOnFile("P2").quantityOnHand, 4);
  const struct {
    const char* name;
    bool fault;
    int status;
    int operation;
    int ownError;
  } cases[] = {
      {"product update fails", true, nx::kDiskFull, nx::kOpUpdate, 0},
      // Three of the four P2 invoiced first: taking four back would leave
      // less than is committed.
      {"short stock", false, kRemoveErrShortStock, nx::kOpGetEqual, kRemoveErrShortStock},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.fault) Typed(kDocInvoice, "C1", Row("P2", 3));
    const TagBiPoDetail orderBefore = OrderLine();
    const TagProduct p1 = ProductOnFile("P1"), p2 = ProductOnFile("P2");
    if (c.fault) {
      ASSERT_EQ(NxFaultSet("ZORPROD.DB", nx::kFaultWrite, 2, nx::kDiskFull), 0);
    }
    PostResult r{};
    EXPECT_EQ(RemoveIt(&r), c.status);
    NxFaultClear();
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.ownError, c.ownError);
    EXPECT_EQ(r.fileId, kProductFile);
    EXPECT_EQ(r.operation, c.operation);
    EXPECT_EQ(Text(r.keyText, 15), Text(ItemCodeBytes("P2").c_str(), 15));
    EXPECT_EQ(DocLines(kDocReceivingLineFile, recv_), 2u);
    EXPECT_EQ(All<TagBiPoHeader>(kDocReceivingHeaderFile).size(), 2u);
    TagBiPoDetail orderAfter = OrderLine();
    EXPECT_EQ(std::memcmp(&orderAfter, &orderBefore, sizeof orderAfter), 0);
    TagProduct a1 = ProductOnFile("P1"), a2 = ProductOnFile("P2");
    EXPECT_EQ(std::memcmp(&a1, &p1, sizeof a1), 0);
    EXPECT_EQ(std::memcmp(&a2, &p2, sizeof a2), 0);
  }
}

// The order fully received is removed while a second order of fifteen
// waits: only what it still has outstanding (nothing) leaves the quantity
// on order.
TEST_F(Receiving, RemovingTheOrderTakesOnlyItsOutstandingQuantityOffOrder) {
  Typed(kDocPurchaseOrder, "V1", Row("P1", 15));
  ASSERT_DOUBLE_EQ(ProductOnFile("P1").quantityOnOrder, 15);
  const int16_t oh = Open(kDocOrderHeaderFile), ol = Open(kDocOrderLineFile);
  TagBiPoHeader order{};
  PostResult r{};
  ASSERT_EQ(DocHeaderCheck(oh, kDocOrderHeaderFile, 'O', recv_.docNumber, 0, &order, &r), 0);
  EXPECT_EQ(DocTranRemove(3, oh, ol, 0, ph_, kDocOrderHeaderFile, DocLineProdUndo, &order, &r, nullptr), 0);
  EXPECT_EQ(r.fileId, kDocOrderHeaderFile);
  EXPECT_DOUBLE_EQ(ProductOnFile("P1").quantityOnOrder, 15);
  EXPECT_EQ(DocLines(kDocOrderLineFile, order), 0u);
  bool marked = false;
  for (const TagBiPoHeader& h : All<TagBiPoHeader>(kDocOrderHeaderFile))
    if (std::memcmp(&h, &order, kBiPoHeaderKeySize) == 0) marked = h.deleted == 'Y';
  EXPECT_TRUE(marked);
}

TEST_F(Receiving, HeaderCheckFindsAnOrderButNeverRetriesAnInvoice) {
  const int16_t ih = Open(kDocInvoiceHeaderFile), oh = Open(kDocOrderHeaderFile);
  TagBiPoHeader buf{};
  PostResult r{};
  // The receiving's number with sequence 0 exists only as the order.
  EXPECT_EQ(DocHeaderCheck(hh_, kDocReceivingHeaderFile, 'I', recv_.docNumber, 0, &buf, &r), 0);
  EXPECT_EQ(buf.docType, 'O');
  EXPECT_EQ(r.fileId, kDocOrderHeaderFile);
  EXPECT_EQ(DocHeaderCheck(oh, kDocOrderHeaderFile, 'R', recv_.docNumber, 0, &buf, &r), 0);
  EXPECT_EQ(buf.docType, 'O');
  // The invoice file is not asked again under 'O': the order's number is
  // not an invoice's.
  EXPECT_EQ(DocHeaderCheck(ih, kDocInvoiceHeaderFile, 'I', recv_.docNumber, 0, &buf, &r), nx::kKeyNotFound);
  EXPECT_EQ(r.fileId, kDocInvoiceHeaderFile);
  EXPECT_EQ(r.operation, nx::kOpGetEqual);
}

TEST(DocRemoval, KindsAndYearSlots) {
  const struct {
    int lineFile;
    char kind;
    int docKind;
  } kinds[] = {
      {kDocInvoiceLineFile, 'I', kDocInvoice},        {kDocReceivingLineFile, 'I', kDocReceiving},
      {kDocOrderLineFile, 'O', kDocPurchaseOrder},    {kDocInvoiceLineFile, 'R', kDocSalesReturn},
      {kDocReceivingLineFile, 'R', kDocPurchaseReturn},
  };
  for (const auto& k : kinds) EXPECT_EQ(DocKindFromType(k.lineFile, k.kind), k.docKind) << k.lineFile << k.kind;
  EXPECT_EQ(DocYearIndex(0), kItemThisYearSlot);
}

// What taking a line of 4 out of each kind of document does to a product with
// 10 on hand, 2 committed and 3 on order.
TEST(DocRemoval, EffectOfEachKindOnTheProduct) {
  const struct {
    int kind;
    double onHand, committed, onOrder, value, slotQty;
  } cases[] = {
      {kDocPurchaseOrder, 10, 2, 2, 50, 10},   // only the 1 of 5 not yet received
      {kDocReceiving, 6, 2, 3, 30, 6},         // no order line: on order unchanged
      {kDocPurchaseReturn, 14, 2, 3, 70, 14},
      {kDocInvoice, 10, -2, 3, 50, 10},        // committed 2 - 4
      {kDocSalesReturn, 10, 6, 3, 50, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    TagProduct p{};
    p.productType = kProdTypeNormal;
    p.quantityOnHand = 10;
    p.quantityCommitted = 2;
    p.quantityOnOrder = 3;
    p.inventoryValue = 50;
    p.historyQtyPurchased[kItemNextYearSlot] = 10;
    TagBiPoDetail l{};
    l.QtyOrdered = l.QtyShipped = 4;
    l.ExtendedAmount = 20;
    if (c.kind == kDocPurchaseOrder) l.QtyOrdered = 5;
    EXPECT_EQ(DocLineProdEffectUndo(c.kind, kItemNextYearSlot, &p, &l, nullptr), 0);
    EXPECT_DOUBLE_EQ(p.quantityOnHand, c.onHand);
    EXPECT_DOUBLE_EQ(p.quantityCommitted, c.committed);
    EXPECT_DOUBLE_EQ(p.quantityOnOrder, c.onOrder);
    EXPECT_DOUBLE_EQ(p.inventoryValue, c.value);
    EXPECT_DOUBLE_EQ(p.historyQtyPurchased[kItemNextYearSlot], c.slotQty);
  }
  // An order's outstanding quantity above what is on order leaves none.
  {
    TagProduct p{};
    p.quantityOnOrder = 3;
    TagBiPoDetail l{};
    l.QtyOrdered = 9;
    EXPECT_EQ(DocLineProdEffectUndo(kDocPurchaseOrder, kItemThisYearSlot, &p, &l, nullptr), 0);
    EXPECT_DOUBLE_EQ(p.quantityOnOrder, 0);
  }
  // A slot outside the history changes no history and writes nowhere else.
  TagProduct p{};
  p.quantityOnHand = 10;
  TagBiPoDetail l{};
  l.QtyOrdered = l.QtyShipped = 1;
  EXPECT_EQ(DocLineProdEffectUndo(kDocPurchaseReturn, 9, &p, &l, nullptr), 0);
  EXPECT_DOUBLE_EQ(p.quantityOnHand, 11);
  EXPECT_DOUBLE_EQ(p.historyQtySold[0], 0);
}

}  // namespace removetest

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

#include "core/codekeys.h"
#include "builders.h"
#include "glsave.h"
#include "core/datafiletable.h"
#include "nexdb/nexdb.h"
#include "oifolder.h"
#include "posting/openitems/history_post.h"
#include "posting/runs/tran_remove.h"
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
    OIFolder::SetUp();
    Create({kFileGnrl, kGLLineFile, kGLHeaderFile, kRecLineFile, kRecHeaderFile, kPayLineFile, kPayHeaderFile,
            kCashLineFile, kCashHeaderFile, kDocInvoiceLineFile, kDocInvoiceHeaderFile, kDocOrderLineFile,
            kDocOrderHeaderFile, kDocReceivingLineFile, kDocReceivingHeaderFile, kProductFile, kAssemblyLineFile,
            kAssemblyHeaderFile, kCustHistoryFile, kCustHistorySummaryFile, kVendHistoryFile,
            kVendHistorySummaryFile, kJournalFile, kTaxFile, kServiceFile, kBillingCodeFile, kPurchaseCodeFile});
    SystemOptions({{kSysOptCustomerHistory, 'Y'}, {kSysOptVendorHistory, 'Y'}});
    EntryPrefs("1000", "1200", "2000");
    for (const char* a : {"1000", "4000", "4100"}) Insert(kAcctFile, build::Account(a));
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

  // An open item of the receivables side with its header, and its history.
  void Item(int32_t id, char source, char type = kOITypeInvoice, const char* invoice = "1001") {
    oitest::Item it;
    it.id = id;
    it.invoice = invoice;
    it.type = type;
    it.amount = 100;
    ASSERT_TRUE(Insert(it));
    TagOpenInvoice d{};
    ASSERT_TRUE(ReadById(kOIFileReceivables, id, &d));
    d.source = source;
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

  static TagProduct Product(const char* code, double onHand, double committed, double onOrder = 0) {
    TagProduct p = build::ProductRecord({.code = code, .onHand = onHand});
    p.quantityCommitted = committed;
    p.quantityOnOrder = onOrder;
    p.inventoryValue = 5 * onHand;
    p.historyQtyPurchased[kItemThisYearSlot] = onHand;
    p.historyPurchases[kItemThisYearSlot] = 5 * onHand;
    return p;
  }
  TagProduct ProductOnFile(const char* code) {
    char key[15] = {};
    PkTextPadCopy(key, code, 14);
    return ReadBack<TagProduct>(kProductFile, key, sizeof key);
  }
  static TagBiPoHeader Doc(char type, const char* number, int32_t sequence, char posted) {
    TagBiPoHeader h{};
    h.docType = type;
    DocNumberPut(h.docNumber, number);
    h.receiptNumber = sequence;
    PkTextPadCopy(h.custVendCode, "ACME", 10);
    h.posted = posted;
    h.deleted = 'N';
    return h;
  }
  static TagBiPoDetail DocLine(const TagBiPoHeader& h, int16_t n, uint8_t kind, const char* item, double qty) {
    TagBiPoDetail l{};
    std::memcpy(&l, &h, kBiPoHeaderKeySize);
    l.LineNo = n;
    l.LineKind = kind;
    ItemCodeForm(l.ItemCode, item);
    l.QtyOrdered = l.QtyShipped = qty;
    l.ExtendedAmount = 5 * qty;
    return l;
  }
  size_t DocLines(int file, const TagBiPoHeader& h) {
    return Count<TagBiPoDetail>(file, [&](const TagBiPoDetail& l) {
      return std::memcmp(&l, &h, kBiPoHeaderKeySize) == 0;
    });
  }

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
  char out[11] = {};
  PkTextPadCopy(out, n, 10);
  PkTextRightJustify(out, 10);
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
         first.lineNumber = -3;
         EXPECT_EQ(NxWrite(nx::kOpUpdate, lh, nullptr, &first, sizeof first), 0);
         const std::string number = Text(e.header.transNumber, 11);
         return number.substr(number.find_first_not_of(' '));
       },
       [](Remove& t, int16_t op, const char* n, PostResult* r) {
         int16_t hh = t.Open(kGLHeaderFile), lh = t.Open(kGLLineFile);
         TagGLHeader h{};
         char journal[7] = "GJ    ";
         EXPECT_EQ(GLTranHeaderCheck(hh, journal, Number(n).c_str(), &h, r), 0);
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
  const std::string gjPad = "GJ    ";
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
      const std::string key = gjPad + std::string(1, '\0') + Number(first.c_str());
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
    Insert(kRecHeaderFile, h);
    const size_t history = History();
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
  Insert(kCashHeaderFile, h);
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
    Insert(kCashLineFile, d);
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

TEST_F(Remove, UnpostedInvoiceGivesItsProductsBackAPostedOneDoesNot) {
  int16_t hh = Open(kDocInvoiceHeaderFile), lh = Open(kDocInvoiceLineFile), ph = Open(kProductFile);
  Insert(kProductFile, Product("P1", 10, 6));
  Insert(kProductFile, Product("P2", 10, 6));
  for (char posted : {'N', 'Y'}) {
    SCOPED_TRACE(posted);
    const char* number = posted == 'N' ? "500" : "501";
    TagBiPoHeader h = Doc('I', number, 0, posted);
    Insert(kDocInvoiceHeaderFile, h);
    Insert(kDocInvoiceLineFile, DocLine(h, 1, kLineProduct, "P1", 2));
    Insert(kDocInvoiceLineFile, DocLine(h, 2, kLineDescription, "", 0));
    Insert(kDocInvoiceLineFile, DocLine(h, 3, kLineNegativeStock, "P2", 3));
    PostResult r{};
    ASSERT_EQ(DocHeaderCheck(hh, kDocInvoiceHeaderFile, 'I', h.docNumber, 0, &h, &r), 0);
    EXPECT_EQ(DocTranRemove(4, hh, lh, DtlHdl(kOIFileReceivables), ph, kDocInvoiceHeaderFile, DocLineProdUndo, &h, &r,
                            nullptr),
              0);
    EXPECT_EQ(DocLines(kDocInvoiceLineFile, h), 0u);
  }
  // Only the unposted invoice gave its commitments back.
  EXPECT_DOUBLE_EQ(ProductOnFile("P1").quantityCommitted, 4);
  EXPECT_DOUBLE_EQ(ProductOnFile("P2").quantityCommitted, 3);
  EXPECT_DOUBLE_EQ(ProductOnFile("P1").quantityOnHand, 10);
  EXPECT_TRUE(All<TagBiPoHeader>(kDocInvoiceHeaderFile).empty());
}

TEST_F(Remove, UnpostedInvoiceTakesItsBillingItemsOnly) {
  int16_t hh = Open(kDocInvoiceHeaderFile), lh = Open(kDocInvoiceLineFile), ph = Open(kProductFile);
  Item(51, kOISourceBilling);
  Item(52, kOISourceCash, kOITypePayment);  // its advance payment, made by cash
  TagBiPoHeader h = Doc('I', "600", 0, 'N');
  h.openItemId = 51;
  h.advOpenItemId = 52;
  Insert(kDocInvoiceHeaderFile, h);
  PostResult r{};
  ASSERT_EQ(DocHeaderCheck(hh, kDocInvoiceHeaderFile, 'I', h.docNumber, 0, &h, &r), 0);
  EXPECT_EQ(
      DocTranRemove(3, hh, lh, DtlHdl(kOIFileReceivables), ph, kDocInvoiceHeaderFile, DocLineProdUndo, &h, &r, nullptr),
      0);
  EXPECT_FALSE(HasItem(51));
  EXPECT_TRUE(HasItem(52));
  EXPECT_EQ(History(), 1u);
}

class Receiving : public Remove {
 protected:
  void SetUp() override {
    Remove::SetUp();
    hh_ = Open(kDocReceivingHeaderFile);
    lh_ = Open(kDocReceivingLineFile);
    ph_ = Open(kProductFile);
    TagBiPoHeader order = Doc('O', "PO1", 0, 'N');
    Insert(kDocOrderHeaderFile, order);
    // Ordered 10, received 12 by the receiving below.
    TagBiPoDetail ol = DocLine(order, 1, kLineProduct, "P1", 10);
    ol.QtyShipped = 12;
    ol.OrderLineId = 501;
    Insert(kDocOrderLineFile, ol);
    recv_ = Doc('I', "PO1", 1, 'N');
    Insert(kDocReceivingHeaderFile, recv_);
  }
  TagBiPoDetail OrderLine() {
    auto lines = All<TagBiPoDetail>(kDocOrderLineFile);
    return lines.empty() ? TagBiPoDetail{} : lines[0];
  }
  int32_t RemoveIt(PostResult* r) {
    EXPECT_EQ(DocHeaderCheck(hh_, kDocReceivingHeaderFile, 'I', recv_.docNumber, 1, &recv_, r), 0);
    return DocTranRemove(4, hh_, lh_, DtlHdl(kOIFilePayables), ph_, kDocReceivingHeaderFile, DocLineProdUndo, &recv_,
                         r, nullptr);
  }
  int16_t hh_ = 0, lh_ = 0, ph_ = 0;
  TagBiPoHeader recv_{};
};

TEST_F(Receiving, QuantityGoesBackToTheOrderAndOnOrderGrowsByItsOutstandingOnly) {
  Insert(kProductFile, Product("P1", 12, 0, 1));
  TagBiPoDetail l = DocLine(recv_, 1, kLineProduct, "P1", 12);
  l.OrderLineId = 501;
  Insert(kDocReceivingLineFile, l);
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
}

// A refusal or a failing product on the second line leaves the document,
// the first line's product and the order line whole; the block says why.
TEST_F(Receiving, ARefusalOrAFailingProductLeavesTheDocumentWhole) {
  const struct {
    const char* name;
    double committed;  // of P1: 12 on hand less the 12 received must cover it
    bool fault;
    int status;
    int operation;
    int ownError;
  } cases[] = {
      {"short stock", 3, false, kRemoveErrShortStock, nx::kOpGetEqual, kRemoveErrShortStock},
      {"product update fails", 0, true, nx::kDiskFull, nx::kOpUpdate, 0},
  };
  TagBiPoDetail first = DocLine(recv_, 1, kLineProduct, "P2", 4);
  Insert(kDocReceivingLineFile, first);
  TagBiPoDetail second = DocLine(recv_, 2, kLineProduct, "P1", 12);
  second.OrderLineId = 501;
  Insert(kDocReceivingLineFile, second);
  Insert(kProductFile, Product("P2", 10, 0));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Insert(kProductFile, Product("P1", 12, c.committed));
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
    EXPECT_EQ(Text(r.keyText, 15), "P1            ");
    EXPECT_EQ(DocLines(kDocReceivingLineFile, recv_), 2u);
    EXPECT_EQ(All<TagBiPoHeader>(kDocReceivingHeaderFile).size(), 1u);
    TagBiPoDetail orderAfter = OrderLine();
    EXPECT_EQ(std::memcmp(&orderAfter, &orderBefore, sizeof orderAfter), 0);
    TagProduct a1 = ProductOnFile("P1"), a2 = ProductOnFile("P2");
    EXPECT_EQ(std::memcmp(&a1, &p1, sizeof a1), 0);
    EXPECT_EQ(std::memcmp(&a2, &p2, sizeof a2), 0);
    // The next case starts from its own P1.
    int16_t ph = ph_;
    char key[255] = {};
    std::memcpy(key, p1.code, sizeof p1.code);
    TagProduct cur{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, ph, key, &cur, sizeof cur), 0);
    ASSERT_EQ(NxWrite(nx::kOpDelete, ph, nullptr, &cur, sizeof cur), 0);
  }
}

TEST_F(Receiving, RemovingTheOrderTakesItsQuantityOffOrder) {
  int16_t oh = Open(kDocOrderHeaderFile), ol = Open(kDocOrderLineFile);
  Insert(kProductFile, Product("P1", 0, 0, 15));
  TagBiPoHeader order{};
  PostResult r{};
  ASSERT_EQ(DocHeaderCheck(oh, kDocOrderHeaderFile, 'O', recv_.docNumber, 0, &order, &r), 0);
  EXPECT_EQ(DocTranRemove(3, oh, ol, 0, ph_, kDocOrderHeaderFile, DocLineProdUndo, &order, &r, nullptr), 0);
  EXPECT_EQ(r.fileId, kDocOrderHeaderFile);
  EXPECT_DOUBLE_EQ(ProductOnFile("P1").quantityOnOrder, 5);
  EXPECT_TRUE(All<TagBiPoDetail>(kDocOrderLineFile).empty());
  auto headers = All<TagBiPoHeader>(kDocOrderHeaderFile);
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0].deleted, 'Y');
}

TEST_F(Receiving, HeaderCheckFindsAnOrderButNeverRetriesAnInvoice) {
  int16_t ih = Open(kDocInvoiceHeaderFile), oh = Open(kDocOrderHeaderFile);
  TagBiPoHeader buf{};
  PostResult r{};
  char number[11] = {};
  DocNumberPut(number, "PO1");
  // The receiving's number with sequence 0 exists only as the order.
  EXPECT_EQ(DocHeaderCheck(hh_, kDocReceivingHeaderFile, 'I', number, 0, &buf, &r), 0);
  EXPECT_EQ(buf.docType, 'O');
  EXPECT_EQ(r.fileId, kDocOrderHeaderFile);
  EXPECT_EQ(DocHeaderCheck(oh, kDocOrderHeaderFile, 'R', number, 0, &buf, &r), 0);
  EXPECT_EQ(buf.docType, 'O');
  // An invoice file holding the number under 'O' is not asked again.
  Insert(kDocInvoiceHeaderFile, Doc('O', "INV9", 0, 'N'));
  DocNumberPut(number, "INV9");
  EXPECT_EQ(DocHeaderCheck(ih, kDocInvoiceHeaderFile, 'I', number, 0, &buf, &r), nx::kKeyNotFound);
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
      {kDocPurchaseOrder, 10, 2, 0, 50, 10},   // on order not below 0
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

// Removing saved transactions with the removal services Transaction Viewing
// runs, on receivables and payables transactions, checks and deposits,
// assembly transactions and invoices typed on their screens: the header
// marked or gone, its lines with it, only its own open items and history,
// an invoice's commitment given back, and a removal that fails half-way
// leaving everything as it was. Each walk ends with the books check.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "cash_keys.h"
#include "cash_screen_company.h"
#include "core/codekeys.h"
#include "corefiles.h"
#include "core/users.h"  // before the document fixture, which uses it
#include "docs/doc_session_fixture.h"
#include "memberbytes.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "journalcompany.h"
#include "nexdb/nexdb.h"
#include "posting/runs/tran_remove.h"
#include "posting/runs/tranview_remove.h"
#include "recpay_keys.h"
#include "records/assembly_record.h"
#include "records/audit_record.h"
#include "records/bom_record.h"
#include "records/history_record.h"
#include "records/interfacepref_record.h"
#include "records/product_record.h"
#include "records/recpay_record.h"
#include "records/systempref_record.h"
#include "screens.h"
#include "transmenu.h"
#include "zormenu.h"
#include "mastertyped.h"

namespace removewalktest {

using cashposttest::Trim;

std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

std::string Repeat(const std::string& keys, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += keys;
  return out;
}

class RemoveWalk : public cashposttest::CashScreenCompany {
 protected:
  // The removal leaves a source's on-line GL transaction and register entry
  // behind: these walks keep them off.
  RemoveWalk() : CashScreenCompany({.ledgerOnLine = false, .registerOnLine = false}) {}
  void SetUp() override {
    CashScreenCompany::SetUp();
    if (HasFatalFailure()) return;
    Option(kSysOptCustomerHistory, 'Y');
    Option(kSysOptVendorHistory, 'Y');
  }

 public:
  // The family table below reaches these through a reference.
  using company::CompanyFolder::All;

  // The stored number of the transaction the last save added to the header
  // file (the one not there before).
  template <class Header>
  std::string Added(int file, const std::vector<Header>& before, const char* (*number)(const Header&)) {
    for (const Header& h : All<Header>(file)) {
      bool old = false;
      for (const Header& b : before) old |= std::strcmp(number(b), number(h)) == 0;
      if (!old) return number(h);
    }
    ADD_FAILURE() << "nothing saved";
    return {};
  }
  static const char* RecPayNumber(const TagRecPayHeader& h) { return h.transNumber; }
  static const char* CashNumber(const TagCashHeader& h) { return h.transNumber; }

  // A receivables invoice of C1 (or a payables one of V1) for 100.00, typed
  // and saved; its stored number.
  std::string RecPay(bool receivables, const char* invoice) {
    const int file = receivables ? kRecHeaderFile : kPayHeaderFile;
    const std::vector<TagRecPayHeader> before = All<TagRecPayHeader>(file);
    recpaykeys::Enter(
        {.receivables = receivables, .party = receivables ? "C1" : "V1", .invoice = invoice, .amount = 100});
    return Added<TagRecPayHeader>(file, before, &RecPayNumber);
  }
  // A check of a ledger payee with its one line, typed and saved.
  std::string Check() {
    const std::vector<TagCashHeader> before = All<TagCashHeader>(kCashHeaderFile);
    ScreenRecorder keys(cashkeys::Distributed(kCashKindCheck, kCashModeManual));
    Run(kCmdChecks);
    return Added<TagCashHeader>(kCashHeaderFile, before, &CashNumber);
  }
  // A deposit of C1 of the amount, applied with F7 to as many of its listed
  // invoices, typed and saved.
  std::string Deposit(const char* amount, int invoices = 1) {
    const std::vector<TagCashHeader> before = All<TagCashHeader>(kCashHeaderFile);
    ScreenRecorder keys(std::string("Enter Enter Enter Enter Enter \"C1\" Enter Enter Enter Enter Enter Enter Enter "
                                    "Enter Enter \"") +
                        amount + "\" Enter \"R\" Enter F7 " + Repeat("Down F7 ", invoices - 1) + "F10 Esc");
    Run(kCmdDeposits);
    EXPECT_EQ(All<TagCashHeader>(kCashHeaderFile).size(), before.size() + 1) << keys.All();
    return Added<TagCashHeader>(kCashHeaderFile, before, &CashNumber);
  }

  template <class Line>
  size_t LinesOf(int file, const std::string& number) {
    size_t n = 0;
    for (const Line& l : All<Line>(file)) n += Text(l.transNumber, 11) == number;
    return n;
  }
  std::vector<TagOpenInvoice> Items(int file) { return All<TagOpenInvoice>(file, kOIKeyRecordId); }
  // The receivables items of the invoice number, by type and source.
  std::vector<std::pair<char, char>> ItemsOf(const char* invoice) {
    std::vector<std::pair<char, char>> out;
    for (const TagOpenInvoice& i : Items(kOIFileReceivables))
      if (Trim(i.invoiceNumber) == invoice) out.emplace_back(i.type, i.source);
    return out;
  }
  // The receivables header of the invoice number: false when there is none.
  bool ItemHeader(const char* invoice, TagOpenInvoiceHdr* out) {
    for (const TagOpenInvoiceHdr& h : All<TagOpenInvoiceHdr>(kOIHdrFileReceivables))
      if (Trim(h.invoiceNumber) == invoice) {
        *out = h;
        return true;
      }
    return false;
  }
};

// ---------------------------------------------------------------- the families

// One family: two transactions typed on their screen, the first removed with
// the operation given.
struct Family {
  const char* name;
  int hdrFile;
  std::function<std::string(RemoveWalk&, int n)> make;
  std::function<int32_t(int16_t op, const std::string& number, PostResult*)> remove;
  std::function<bool(RemoveWalk&, const std::string& number, bool* marked)> header;  // on file; marked deleted
  std::function<size_t(RemoveWalk&, const std::string& number)> lines;
};

int32_t RecPayRemove(bool receivables, int16_t op, const std::string& n, PostResult* r) {
  const int hdrFile = receivables ? kRecHeaderFile : kPayHeaderFile;
  FileHandle hh = company::Opened(hdrFile), lh = company::Opened(receivables ? kRecLineFile : kPayLineFile),
             oi = company::Opened(receivables ? kOIFileReceivables : kOIFilePayables);
  TagRecPayHeader h{};
  EXPECT_EQ(RecPayTranHeaderCheck(hh.get(), hdrFile, n.c_str(), &h, r), 0);
  return RecPayTranRemove(op, hh.get(), lh.get(), oi.get(), hdrFile, &h, r, nullptr);
}

TEST_F(RemoveWalk, EveryFamilyRemovesItsLinesAndMarksOrDeletesItsHeader) {
  auto recpay = [](bool receivables) {
    const int hdrFile = receivables ? kRecHeaderFile : kPayHeaderFile;
    const int lineFile = receivables ? kRecLineFile : kPayLineFile;
    return Family{
        receivables ? "receivables" : "payables", hdrFile,
        [receivables](RemoveWalk& t, int n) { return t.RecPay(receivables, ("INV" + std::to_string(n)).c_str()); },
        [receivables](int16_t op, const std::string& n, PostResult* r) { return RecPayRemove(receivables, op, n, r); },
        [hdrFile](RemoveWalk& t, const std::string& n, bool* marked) {
          for (const auto& h : t.All<TagRecPayHeader>(hdrFile))
            if (Text(h.transNumber, 11) == n) {
              *marked = Text(h.reference, 11) == "DELETED" && h.deleted == 'Y' && h.openItemId == 0;
              return true;
            }
          return false;
        },
        [lineFile](RemoveWalk& t, const std::string& n) { return t.LinesOf<TagLedgerDetail>(lineFile, n); }};
  };
  const Family families[] = {
      recpay(true),
      recpay(false),
      {"cash", kCashHeaderFile, [](RemoveWalk& t, int) { return t.Check(); },
       [](int16_t op, const std::string& n, PostResult* r) {
         FileHandle hh = company::Opened(kCashHeaderFile), lh = company::Opened(kCashLineFile),
                    ar = company::Opened(kOIFileReceivables), ap = company::Opened(kOIFilePayables);
         TagCashHeader h{};
         EXPECT_EQ(CashTranHeaderCheck(hh.get(), n.c_str(), &h, r), 0);
         return CashTranRemove(op, hh.get(), lh.get(), ar.get(), ap.get(), &h, r, nullptr, nullptr);
       },
       [](RemoveWalk& t, const std::string& n, bool* marked) {
         for (const auto& h : t.All<TagCashHeader>(kCashHeaderFile))
           if (Text(h.transNumber, 11) == n) {
             *marked = Text(h.reference, 11) == "DELETED" && h.deleted == 'Y';
             return true;
           }
         return false;
       },
       [](RemoveWalk& t, const std::string& n) { return t.LinesOf<TagCashDetail>(kCashLineFile, n); }},
  };
  for (const Family& f : families) {
    for (int16_t op : {int16_t(3), int16_t(4)}) {
      SCOPED_TRACE(std::string(f.name) + " operation " + std::to_string(op));
      const std::string first = f.make(*this, op * 10);
      const std::string next = f.make(*this, op * 10 + 1);
      ASSERT_FALSE(first.empty());
      ASSERT_FALSE(next.empty());
      const size_t nextLines = f.lines(*this, next);
      ASSERT_GT(f.lines(*this, first), 0u);
      PostResult r{};
      EXPECT_EQ(f.remove(op, first, &r), 0);
      EXPECT_EQ(r.fileId, f.hdrFile);
      EXPECT_EQ(r.operation, op);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(std::string(r.keyText, first.size()), first);
      bool marked = false;
      EXPECT_EQ(f.header(*this, first, &marked), op == 3);
      if (op == 3) {
        EXPECT_TRUE(marked);
      }
      EXPECT_EQ(f.lines(*this, first), 0u);
      EXPECT_EQ(f.lines(*this, next), nextLines);
      EXPECT_TRUE(f.header(*this, next, &marked));
      EXPECT_FALSE(marked);
    }
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// ---------------------------------------------------------------- open items

int32_t CashRemove(int16_t op, const std::string& n, PostResult* r) {
  FileHandle hh = company::Opened(kCashHeaderFile), lh = company::Opened(kCashLineFile),
             ar = company::Opened(kOIFileReceivables), ap = company::Opened(kOIFilePayables);
  TagCashHeader h{};
  EXPECT_EQ(CashTranHeaderCheck(hh.get(), n.c_str(), &h, r), 0);
  return CashTranRemove(op, hh.get(), lh.get(), ar.get(), ap.get(), &h, r, nullptr, nullptr);
}

// An unposted invoice takes its own item and its history; the payment a
// deposit made on it stays, and the invoice's header keeps only the payment.
TEST_F(RemoveWalk, AnUnpostedInvoiceTakesItsOwnItemAndLeavesTheDepositsPayment) {
  const std::string invoice = RecPay(true, "INV1");
  ASSERT_FALSE(Deposit("40").empty());
  ASSERT_EQ(ItemsOf("INV1"), (std::vector<std::pair<char, char>>{{kOITypeInvoice, kOISourceArAp},
                                                                  {kOITypePayment, kOISourceCash}}));
  auto history = [&] {
    std::string journals;
    for (const TagHistDetail& d : All<TagHistDetail>(kCustHistoryFile)) journals += Trim(d.journal, kHistJournalSize) + " ";
    return journals;
  };
  ASSERT_EQ(history(), "AR CH ") << "the invoice's and the deposit's payment's, each written with its item";
  PostResult r{};
  EXPECT_EQ(RecPayRemove(true, 4, invoice, &r), 0);
  EXPECT_EQ(ItemsOf("INV1"), (std::vector<std::pair<char, char>>{{kOITypePayment, kOISourceCash}}));
  EXPECT_EQ(history(), "CH ") << "the invoice's history goes with its item; the payment's stays";
  TagOpenInvoiceHdr oh{};
  ASSERT_TRUE(ItemHeader("INV1", &oh));
  EXPECT_DOUBLE_EQ(oh.charges, 0);
  EXPECT_DOUBLE_EQ(oh.payments, 40);
  EXPECT_BOOKS_AGREE(dir_);
}

// With the on-line ledger on, the removal takes the invoice and leaves its
// GL transaction, which the user then removes from the journal list: after
// both the books agree again.
TEST_F(RemoveWalk, WithTheLedgerOnTheInvoiceAndThenItsGLTransactionAreRemoved) {
  Ledger(true);
  const std::string invoice = RecPay(true, "INV1");
  int32_t glKey = 0;
  for (const TagRecPayHeader& h : All<TagRecPayHeader>(kRecHeaderFile))
    if (Text(h.transNumber, sizeof h.transNumber) == invoice) glKey = h.glTranKey;
  ASSERT_GT(glKey, 0) << "the invoice was saved without its GL transaction";
  EXPECT_BOOKS_AGREE(dir_);
  PostResult r{};
  EXPECT_EQ(RecPayRemove(true, 4, invoice, &r), 0);
  TagGLHeader left{};
  for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile))
    if (g.tranKey == glKey) left = g;
  ASSERT_EQ(left.tranKey, glKey) << "the removal took the GL transaction too";
  const std::string journal = Text(left.journalCode, sizeof left.journalCode);
  const std::string number = Text(left.transNumber, sizeof left.transNumber);
  FileHandle hh = company::Opened(kGLHeaderFile), lh = company::Opened(kGLLineFile);
  TagGLHeader stored{};
  ASSERT_EQ(GLTranHeaderCheck(hh.get(), journal.c_str(), number.c_str(), &stored, &r), 0);
  EXPECT_EQ(GLTranRemove(4, hh.get(), lh.get(), &stored, &r), 0);
  hh.Close();
  lh.Close();
  for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile)) EXPECT_NE(g.tranKey, glKey);
  EXPECT_BOOKS_AGREE(dir_);
}

// A deposit takes only the payments it made: the invoices it paid stay
// whole, and their headers lose the payments.
TEST_F(RemoveWalk, ADepositTakesOnlyItsOwnPayments) {
  RecPay(true, "INV1");
  const std::string deposit = Deposit("40");
  ASSERT_EQ(LinesOf<TagCashDetail>(kCashLineFile, deposit), 1u);
  PostResult r{};
  EXPECT_EQ(CashRemove(4, deposit, &r), 0);
  EXPECT_EQ(ItemsOf("INV1"), (std::vector<std::pair<char, char>>{{kOITypeInvoice, kOISourceArAp}}));
  TagOpenInvoiceHdr oh{};
  ASSERT_TRUE(ItemHeader("INV1", &oh));
  EXPECT_DOUBLE_EQ(oh.charges, 100);
  EXPECT_DOUBLE_EQ(oh.payments, 0);
  EXPECT_TRUE(All<TagCashDetail>(kCashLineFile).empty());
  EXPECT_BOOKS_AGREE(dir_);
}

// A deposit paying three invoices: the third line's delete fails after its
// payment went; header, lines, payments, their headers and history are back.
// Nothing failing, the same removal goes through whole.
TEST_F(RemoveWalk, AFailureOnTheThirdLineLeavesEverythingAsItWas) {
  for (const char* invoice : {"INV1", "INV2", "INV3"}) RecPay(true, invoice);
  const std::string deposit = Deposit("300", 3);
  ASSERT_EQ(LinesOf<TagCashDetail>(kCashLineFile, deposit), 3u);
  const std::vector<std::string> before = {Bytes<TagCashHeader>(kCashHeaderFile), Bytes<TagCashDetail>(kCashLineFile),
                                           Bytes<TagOpenInvoice>(kOIFileReceivables),
                                           Bytes<TagOpenInvoiceHdr>(kOIHdrFileReceivables),
                                           Bytes<TagHistDetail>(kCustHistoryFile)};
  ASSERT_EQ(NxFaultSet("ZORCHTD.DB", nx::kFaultWrite, 3, nx::kDiskFull), 0);
  PostResult r{};
  EXPECT_EQ(CashRemove(3, deposit, &r), nx::kDiskFull);
  NxFaultClear();
  EXPECT_EQ(r.fileId, kCashLineFile);
  EXPECT_EQ(r.operation, nx::kOpDelete);
  EXPECT_EQ(r.status, nx::kDiskFull);
  const std::vector<std::string> after = {Bytes<TagCashHeader>(kCashHeaderFile), Bytes<TagCashDetail>(kCashLineFile),
                                          Bytes<TagOpenInvoice>(kOIFileReceivables),
                                          Bytes<TagOpenInvoiceHdr>(kOIHdrFileReceivables),
                                          Bytes<TagHistDetail>(kCustHistoryFile)};
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << "file " << i;

  EXPECT_EQ(CashRemove(3, deposit, &r), 0);
  EXPECT_EQ(LinesOf<TagCashDetail>(kCashLineFile, deposit), 0u);
  for (const char* invoice : {"INV1", "INV2", "INV3"})
    EXPECT_EQ(ItemsOf(invoice), (std::vector<std::pair<char, char>>{{kOITypeInvoice, kOISourceArAp}})) << invoice;
  EXPECT_BOOKS_AGREE(dir_);
}

// ---------------------------------------------------------------- assembly

// A company that builds A of three C and one hour of labour S, with none of
// C on hand: the items and the bill typed on their screens.
class AssemblyRemoveWalk : public journaltest::JournalCompany {
 protected:
  void SetUp() override {
    JournalSetUp({.accounts = {{"4000", "", '1', kAcctTypeRevenue, 'D'}, {"5000", "", '1', kAcctTypeExpense, 'D'}},
                  .counter = 0,
                  .interfaceAccounts = false,
                  .postAtOnce = false});
    if (HasFatalFailure()) return;
    // The sales accounts the product screen asks for.
    TypedInterface({{kIfaceCostOfSales, "5000"}, {kIfaceSales, "4000"}, {kIfaceSalesReturns, "4000"}});
    for (const char* code : {"A", "C"})
      mastertyped::Product(code, {{kProdFieldDescription, std::string("Item ") + code},
                                  {kProdFieldStandardCost, "2"},
                                  {kProdFieldAverageCost, "2"},
                                  {kProdFieldLastCost, "2"}});
    ASSERT_DOUBLE_EQ(mastertyped::Service("S", {{kServFieldDescription, "Labour"}, {kServFieldPrice, "5"}}).retailPrice,
                     5.00);
    mastertyped::Bill("A", {{"C", "3"}, {"S", "1"}});
    ASSERT_EQ(All<BomComponentRec>(kAssemblyFile).size(), 2u);
  }

 public:
  using company::CompanyFolder::All;

  // A build of A typed on Assembly Transactions (command 204) and saved: its
  // stored number.
  std::string Build(int quantity) {
    const std::vector<TagAssmHeader> before = All<TagAssmHeader>(kAssemblyHeaderFile);
    ScreenRecorder keys("Enter \"BUILD\" Enter Enter Enter \"A\" Enter \"" + std::to_string(quantity) +
                        "\" Enter F10 Esc");
    SharedStateGet()->command = kCmdAssemblyTransactions;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    const std::vector<TagAssmHeader> after = All<TagAssmHeader>(kAssemblyHeaderFile);
    EXPECT_EQ(after.size(), before.size() + 1) << Failures() << keys.All();
    return after.empty() ? std::string() : Text(after.back().TranNumber, kAssmTranNumberSize);
  }
  // The header on file (and marked deleted) and the count of its lines.
  bool Header(const std::string& number, bool* marked) {
    for (const TagAssmHeader& h : All<TagAssmHeader>(kAssemblyHeaderFile))
      if (Text(h.TranNumber, kAssmTranNumberSize) == number) {
        *marked = Text(h.Reference, sizeof h.Reference) == "DELETED" && h.DeletedFlag == 'Y';
        return true;
      }
    return false;
  }
  size_t LinesOf(const std::string& number) {
    size_t n = 0;
    for (const TagAssmDetail& d : All<TagAssmDetail>(kAssemblyLineFile))
      n += Text(d.TranNumber, kAssmTranNumberSize) == number;
    return n;
  }
};

TEST_F(AssemblyRemoveWalk, TheLinesGoAndTheHeaderIsMarkedOrDeleted) {
  for (int16_t op : {int16_t(3), int16_t(4)}) {
    SCOPED_TRACE(op);
    const std::string first = Build(1), next = Build(2);
    ASSERT_EQ(LinesOf(first), 2u);
    ASSERT_EQ(LinesOf(next), 2u);
    FileHandle hh = company::Opened(kAssemblyHeaderFile), lh = company::Opened(kAssemblyLineFile);
    TagAssmHeader h{};
    PostResult r{};
    ASSERT_EQ(AssmTranHeaderCheck(hh.get(), first.c_str(), &h, &r), 0);
    EXPECT_EQ(AssmTranRemove(op, hh.get(), lh.get(), &h, &r), 0);
    EXPECT_EQ(r.fileId, kAssemblyHeaderFile);
    EXPECT_EQ(r.operation, op);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(std::string(r.keyText, first.size()), first);
    bool marked = false;
    EXPECT_EQ(Header(first, &marked), op == 3);
    if (op == 3) {
      EXPECT_TRUE(marked);
    }
    EXPECT_EQ(LinesOf(first), 0u);
    EXPECT_EQ(LinesOf(next), 2u);
    EXPECT_TRUE(Header(next, &marked));
    EXPECT_FALSE(marked);
    // Any other operation changes nothing.
    ASSERT_EQ(AssmTranHeaderCheck(hh.get(), next.c_str(), &h, &r), 0);
    EXPECT_EQ(AssmTranRemove(2, hh.get(), lh.get(), &h, &r), kRemoveBadOperation);
    EXPECT_EQ(LinesOf(next), 2u);
    EXPECT_TRUE(Header(next, &marked));
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// Inside the caller's transaction the caller's abort takes the removal back.
TEST_F(AssemblyRemoveWalk, ARemovalJoinsTheCallersTransaction) {
  const std::string number = Build(1);
  FileHandle hh = company::Opened(kAssemblyHeaderFile), lh = company::Opened(kAssemblyLineFile);
  TagAssmHeader h{};
  PostResult r{};
  ASSERT_EQ(AssmTranHeaderCheck(hh.get(), number.c_str(), &h, &r), 0);
  ASSERT_EQ(NxBegin(), 0);
  EXPECT_EQ(AssmTranRemove(4, hh.get(), lh.get(), &h, &r), 0);
  NxAbort();
  EXPECT_EQ(LinesOf(number), 2u);
  bool marked = true;
  EXPECT_TRUE(Header(number, &marked));
  EXPECT_FALSE(marked);  EXPECT_BOOKS_AGREE(dir_);
}

// ---------------------------------------------------------------- documents

// Invoices of C7 typed on the document window after ten of P2 were received
// from V7 there. The removal leaves a document's on-line GL transaction and
// register entry behind: these walks keep them off.
class DocRemoveWalk : public docsessiontest::DocSessionFixture {
 protected:
  void SetUp() override {
    DocSessionFixture::SetUp();
    if (HasFatalFailure()) return;
    OffLineOptions();
    Create({kShipViaFile, kUDFCustomerFile, kUDFVendorFile});
    mastertyped::Customer("C7", {{kCVFieldName, "C7"}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "T5"},
                                 {kCFieldTerms, "N30"}});
    mastertyped::Vendor("V7", {{kCVFieldName, "V7"}, {kVFieldControlAcct, "2000"}, {kVFieldTax, "T5"},
                               {kVFieldTerms, "N30"}});
    mastertyped::Product("P2", {{kProdFieldDescription, "Item P2"},
                                {kProdFieldStandardCost, "100"},
                                {kProdFieldAverageCost, "100"},
                                {kProdFieldLastCost, "100"},
                                {kProdFieldPrice, "250"}});
    Create({kPromoHeaderFile, kPromoDetailFile, kPromoCustomerFile});
    ScreenRecorder keys("Enter \"011524\" Enter \"V7\" Enter F10 \"P2\" Enter Enter "
                        "Del Del Del Del Del Del Del Del Del Del Del Del Del \"10\" End F10 F10 Esc Esc");
    EXPECT_EQ(DocEntrySession(kDocReceiving, DocLaunchParse("")), 1);
    ASSERT_DOUBLE_EQ(P2().quantityOnHand, 10) << keys.All();
  }

 public:
  using company::CompanyFolder::All;

  // An invoice of C7 for the quantity of P2, typed and saved: its header.
  TagBiPoHeader Invoice(int quantity) {
    const std::vector<TagBiPoHeader> before = All<TagBiPoHeader>(kDocInvoiceHeaderFile);
    // The row entered through to its end, then saved.
    ScreenRecorder keys("Enter \"011524\" Enter \"C7\" Enter F10 \"P2\" Enter Enter \"" + std::to_string(quantity) +
                        "\" Enter Enter Enter Enter F10 F10 Esc Esc");
    EXPECT_EQ(DocEntrySession(kDocInvoice, DocLaunchParse("")), 1);
    for (const TagBiPoHeader& h : All<TagBiPoHeader>(kDocInvoiceHeaderFile)) {
      bool old = false;
      for (const TagBiPoHeader& b : before) old |= std::memcmp(&b, &h, kBiPoHeaderKeySize) == 0;
      if (old) continue;
      EXPECT_DOUBLE_EQ(h.subtotal, 250.0 * quantity) << Reported();
      return h;
    }
    ADD_FAILURE() << "no invoice saved\n" << Reported() << keys.All();
    return {};
  }
  static std::string Reported() {
    std::string out;
    for (const corefiles::Report& r : corefiles::Reports())
      out += "status " + std::to_string(r.status) + " op " + std::to_string(r.operation) + " on " + r.path + "\n";
    return out;
  }
  size_t LinesOf(const TagBiPoHeader& h) {
    size_t n = 0;
    for (const TagBiPoDetail& l : All<TagBiPoDetail>(kDocInvoiceLineFile))
      n += std::memcmp(&l, &h, kBiPoHeaderKeySize) == 0;
    return n;
  }
  TagProduct P2() {
    for (const TagProduct& p : All<TagProduct>(kProductFile))
      if (MemberBytes(p.code) == ItemCodeBytes("P2")) return p;
    ADD_FAILURE() << "no P2";
    return {};
  }
};

// Its lines go and give their commitment back, its own open item goes, its
// header is marked or deleted; the next invoice is untouched.
TEST_F(DocRemoveWalk, AnUnpostedInvoiceGoesWithItsLinesItemAndCommitment) {
  for (int16_t op : {int16_t(3), int16_t(4)}) {
    SCOPED_TRACE(op);
    const TagBiPoHeader first = Invoice(2);
    const TagBiPoHeader next = Invoice(1);
    ASSERT_EQ(LinesOf(first), 1u);
    ASSERT_NE(first.openItemId, 0);
    const double committed = P2().quantityCommitted;
    FileHandle hh = company::Opened(kDocInvoiceHeaderFile), lh = company::Opened(kDocInvoiceLineFile),
               oi = company::Opened(kOIFileReceivables), ph = company::Opened(kProductFile);
    TagBiPoHeader h{};
    PostResult r{};
    ASSERT_EQ(DocHeaderCheck(hh.get(), kDocInvoiceHeaderFile, 'I', first.docNumber, 0, &h, &r), 0);
    EXPECT_EQ(DocTranRemove(op, hh.get(), lh.get(), oi.get(), ph.get(), kDocInvoiceHeaderFile, DocLineProdUndo, &h,
                            &r, nullptr),
              0);
    EXPECT_EQ(r.fileId, kDocInvoiceHeaderFile);
    EXPECT_EQ(r.operation, op);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(std::string(r.keyText, 11), "I" + std::string(first.docNumber, 10));
    bool onFile = false, marked = false;
    for (const TagBiPoHeader& d : All<TagBiPoHeader>(kDocInvoiceHeaderFile))
      if (std::memcmp(&d, &first, kBiPoHeaderKeySize) == 0) {
        onFile = true;
        marked = d.deleted == 'Y' && d.openItemId == 0 && d.advOpenItemId == 0;
      }
    EXPECT_EQ(onFile, op == 3);
    EXPECT_EQ(marked, op == 3);
    EXPECT_EQ(LinesOf(first), 0u);
    EXPECT_EQ(LinesOf(next), 1u);
    EXPECT_DOUBLE_EQ(P2().quantityCommitted, committed - 2) << "its commitment given back";
    EXPECT_DOUBLE_EQ(P2().quantityOnHand, 10);
    bool itemKept = false, nextKept = false;
    for (const TagOpenInvoice& i : All<TagOpenInvoice>(kOIFileReceivables, kOIKeyRecordId)) {
      itemKept |= i.recordId == first.openItemId;
      nextKept |= i.recordId == next.openItemId;
    }
    EXPECT_FALSE(itemKept);
    EXPECT_TRUE(nextKept);
  }  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace removewalktest

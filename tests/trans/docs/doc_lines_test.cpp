// The lines page run on the document window over a stored or new document:
// what the item field makes of each kind of item, the quantity, discount and
// amount fields, and the keys that leave the page.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/codekeys.h"
#include "builders.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "docs/doc_company.h"
#include "docs/doc_kinds.h"
#include "docs/doc_lines.h"
#include "docs/doc_session.h"
#include "memberbytes.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/files.h"
#include "records/altproduct_record.h"
#include "records/assembly_record.h"
#include "records/bom_record.h"
#include "records/journal_record.h"
#include "records/systempref_record.h"
#include "records/bipocode_record.h"
#include "records/msgcode_record.h"
#include "records/product_record.h"
#include "records/serial_record.h"
#include "records/transinfopref_record.h"
#include "records/warehouse_record.h"
#include "screens.h"
#include "writertest.h"

namespace doclinestest {

// What the header page hands the lines page: the test's header, stored or
// new; the second visit ends the window.
struct Script {
  TagBiPoHeader header{};
  bool loaded = false;
  char posted = 'N';
  bool fromOrder = false;
  int headerVisits = 0;
  int32_t linesEnteredSeen = 0;  // the header page's mark, as the second visit found it
  std::vector<int32_t> pageResults;
};
Script* g_script = nullptr;

int32_t Header(TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  if (++g_script->headerVisits > 1) {
    g_script->linesEnteredSeen = w->session.docFlag1;
    return kPkKeyEsc;
  }
  w->session.header = g_script->header;
  w->session.existingLoaded = g_script->loaded ? 1 : 0;
  w->session.posted = g_script->posted;
  w->session.fromOrder = g_script->fromOrder ? 1 : 0;
  return kPkKeyF10;
}
int32_t Lines(TagForm* form, int32_t key) {
  const int32_t result = DocLinesPage(form, key);
  g_script->pageResults.push_back(result);
  return result;
}
int32_t Footer(TagForm*) { return kPkKeyEsc; }
constexpr DocPages kPages{&Header, &Lines, &Footer};

// What a probe saw of the row editor at one key read.
struct RowSeen {
  TagBiPoDetail line{};
  TagProduct product{};
  int field = 0;
  int row = -1;
  int modes[kLfCount + 1] = {};
  std::string texts[kLfCount + 1];
};

std::string Trim(const char* s, size_t n) {
  std::string t(s, strnlen(s, n));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

class DocLinesTest : public DocCompany {
 protected:
  void SetUp() override {
    DocSetUp();
    Create({kFileItemDetail});
    TransInfoPref info{};
    std::memcpy(info.key, kPrefKeyTransInfo, sizeof info.key);
    Put(info);
    g_script = &script_;
    TagProduct p1 = Product({.code = "P1", .price = 20, .cost = 8, .onHand = 10});
    std::snprintf(p1.sellMeasure, sizeof p1.sellMeasure, "EACH");
    Insert(kProductFile, p1);
    Insert(kProductFile, Product({.code = "P12", .price = 24, .cost = 12, .onHand = 120, .buy = 12, .sell = 12}));
    Insert(kProductFile, Product({.code = "NI", .price = 5, .type = kProdTypeNonInventory}));
    TagProduct far = Product({.code = "FAR", .price = 5, .onHand = 5});
    WarehouseCodeForm(far.warehouseCode, "W2");
    Insert(kProductFile, far);
    ServiceRec service{};
    ItemCodeForm(service.code, "SRV");
    std::snprintf(service.description, sizeof service.description, "Labour");
    service.activeFlag = kItemActive;
    service.unitsCount = 1;
    Insert(kServiceFile, service);
    BiPoCodeRec code{};
    std::memcpy(code.code, "FRT  ", 5);
    std::snprintf(code.description, sizeof code.description, "Freight out");
    code.taxableFlag = 'N';
    code.flag71 = 'Y';
    code.flag72 = 'N';
    code.amount = 25;
    Insert(kBillingCodeFile, code);
    MessageCodeRec msg{};
    std::memcpy(msg.code, "THX  ", 5);
    msg.defaultFlag = 'N';
    std::snprintf(msg.lines[0], sizeof msg.lines[0], "Thank you");
    std::snprintf(msg.lines[1], sizeof msg.lines[1], "for your order");
    std::snprintf(msg.lines[2], sizeof msg.lines[2], "of today");
    Insert(kMessageCodeFile, msg);
  }
  void TearDown() override {
    g_script = nullptr;
    DocCompany::TearDown();
  }

  static TagProduct Product(const build::Product& spec) { return build::ProductRecord(spec); }
  static TagBiPoHeader NewHeader(int kind, const char* number = "1001") {
    TagBiPoHeader h{};
    h.docType = DocTypeLetter(kind);
    DocNumberPut(h.docNumber, number);
    CustVendCodeForm(h.custVendCode, DocKindIsPurchase(kind) ? "V1" : "C1");
    h.posted = 'N';
    return h;
  }
  // A stored document of the kind with the lines given.
  build::Document Stored(int kind, std::vector<build::DocLine> lines, char posted = 'N', const char* number = "2001") {
    build::Document d = build::DocumentRecords(
        {.kind = kind, .number = number, .party = DocKindIsPurchase(kind) ? "V1" : "C1", .lines = lines});
    d.header.posted = posted;
    for (TagBiPoDetail& l : d.lines) l.LineNo = static_cast<int16_t>(l.LineNo * 5);
    Insert(DocKindInfoOf(kind)->headerFile, d.header);
    for (const TagBiPoDetail& l : d.lines) Insert(DocKindInfoOf(kind)->lineFile, l);
    script_.header = d.header;
    script_.loaded = true;
    script_.posted = posted;
    return d;
  }

  // Runs the kind's window on the script; seen(i) keeps the row editor at
  // the i-th key read.
  void Run(int kind, const std::string& keys) {
    if (!script_.loaded) script_.header = NewHeader(kind, newNumber_);
    seen_.assign(KeyCount(keys) + 1, RowSeen{});
    FormProbe probe(keys);
    probe.probe = [&](int index, TagForm* form) {
      DocWindow* w = DocWindowOf(form);
      if (!w || !w->rowEdit || index < 0 || index >= static_cast<int>(seen_.size())) return;
      RowSeen r;
      r.line = w->rowEdit->line;
      r.product = w->rowEdit->product;
      r.field = PkFieldCurrent(form);
      r.row = w->session.lines.currentRow;
      for (int f = 1; f <= kLfCount; ++f) {
        r.modes[f] = PkFieldModeOf(w->rowEdit->fields.data(), f);
        r.texts[f] = PkFieldText(w->rowEdit->fields.data(), f);
      }
      header_ = w->session.header;
      seen_[index] = r;
    };
    DocEntryParts parts;
    parts.pages = &kPages;
    EXPECT_EQ(DocEntrySession(kind, {}, parts), 1);
    screen_ = probe.All();
    if (probe.Saw("not available yet")) messages_.push_back(0);
    for (int m : {kMsgItemNotFound, kMsgItemBlank, kMsgPurchaseService, kMsgPurchaseNonInventory, kMsgLineWarehouse,
                  kMsgQtyUnitsTooMany, kMsgPostedNoChange, kMsgFirstRowEmpty, 15, 17, 19})
      if (probe.SawMessage(m)) messages_.push_back(m);
  }
  bool Saw(int message) const {
    for (int m : messages_)
      if (m == message) return true;
    return false;
  }
  static std::vector<TagBiPoDetail> LinesOf(int kind, const TagBiPoHeader& h) {
    std::vector<TagBiPoDetail> out;
    FileHandle f;
    if (f.Open(DocKindInfoOf(kind)->lineFile) != 0) return out;
    BiPoLineKey k = DocLineKeyBuild(kind, DocHeaderKeyOf(h), 0);
    const BiPoLineKey walk = k;
    TagBiPoDetail l{};
    int st = NxRead(nx::kOpGetGreaterOrEqual, f.get(), &k, &l, sizeof l);
    while (st == 0 && DocLineBelongs(l, walk)) {
      out.push_back(l);
      st = NxRead(nx::kOpGetNext, f.get(), &k, &l, sizeof l);
    }
    return out;
  }
  // The product as stored; change (may be null) is written back first.
  static TagProduct ProductOf(const char* code, const std::function<void(TagProduct*)>& change = nullptr) {
    FileHandle f;
    TagProduct p{};
    if (f.Open(kProductFile) != 0) return p;
    char key[nx::kMaxKeyLength] = {};
    ItemCodeForm(key, code);
    if (NxRead(nx::kOpGetEqual, f.get(), key, &p, sizeof p) != 0) return TagProduct{};
    if (change) {
      change(&p);
      EXPECT_EQ(NxWrite(nx::kOpUpdate, f.get(), nullptr, &p, sizeof p), 0);
    }
    return p;
  }

  static size_t KeyCount(const std::string& keys) {
    std::vector<int32_t> parsed;
    std::string error;
    PkKeyScriptParse(keys, &parsed, &error);
    return parsed.size();
  }
  // Keys that empty a field holding a value and type the text.
  static std::string Typed(const char* text) {
    std::string keys;
    for (int i = 0; i < 13; ++i) keys += "Del ";
    return keys + "\"" + text + "\"";
  }
  // The row editor as it waited after the keys of the script's start.
  const RowSeen& After(const std::string& start) const { return seen_.at(KeyCount(start)); }

  Script script_;
  const char* newNumber_ = "1001";  // of a new document
  std::vector<RowSeen> seen_;
  TagBiPoHeader header_{};
  std::string screen_;
  std::vector<int> messages_;
};

TEST_F(DocLinesTest, AProductFillsItsMeasureDescriptionFractionsCostAndPrice) {
  Run(kDocInvoice, "\"P1\" Enter Esc");
  const RowSeen& after = After("\"P1\" Enter");
  EXPECT_EQ(Trim(after.line.ItemCode, sizeof after.line.ItemCode), "P1") << screen_;
  EXPECT_EQ(after.line.LineKind, kLineProduct);
  EXPECT_STREQ(after.line.Measure, "EACH");
  EXPECT_EQ(Trim(after.line.Description, sizeof after.line.Description), "Item P1");
  EXPECT_EQ(after.line.SellFraction, 1);
  EXPECT_DOUBLE_EQ(after.line.UnitCost, 8);
  EXPECT_DOUBLE_EQ(after.line.UnitPrice, 20);
  EXPECT_EQ(after.line.DiscountFlag, 'Y');
  EXPECT_EQ(after.field, kLfDescription) << "Enter goes on to the description";
  EXPECT_EQ(after.modes[kLfText], kPkModeHidden);
  EXPECT_EQ(MemberBytes(after.product.code), ItemCodeBytes("P1"));
  EXPECT_EQ(script_.pageResults, std::vector<int32_t>{kPkKeyF10}) << "Esc goes on to the footer";
}

TEST_F(DocLinesTest, CodeTextHiddenAndUnknownItems) {
  struct Case {
    const char* typed;
    uint8_t kind;
    const char* item;
    double amount;
    bool textOpen;
  } cases[] = {{"C FRT", kLineCode, "C FRT         ", 25, true},
               {"D", kLineDescription, "D             ", 0, true},
               {"H", kLineHidden, "H             ", 0, true}};
  for (const Case& c : cases) {
    script_ = Script{};
    messages_.clear();
    Run(kDocInvoice, "\"" + std::string(c.typed) + "\" Enter Esc");
    const RowSeen& after = After("\"" + std::string(c.typed) + "\" Enter");
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(after.line.LineKind, c.kind);
    EXPECT_EQ(MemberBytes(after.line.ItemCode), MemberBytes(c.item, kItemCodeSize));
    EXPECT_DOUBLE_EQ(after.line.ExtendedAmount, c.amount);
    EXPECT_EQ(after.modes[kLfDescription], kPkModeHidden);
    EXPECT_NE(after.modes[kLfText], kPkModeHidden);
    EXPECT_EQ(after.field, kLfText) << "Enter goes on to the text";
  }
  // "C FRT" carries its description; "D" leaves the 40-character text open.
  script_ = Script{};
  Run(kDocInvoice, "\"C XYZ\" Enter Esc Esc");
  const RowSeen& unknown = After("\"C XYZ\" Enter Esc");
  EXPECT_TRUE(Saw(kMsgItemNotFound)) << screen_;
  EXPECT_EQ(unknown.field, kLfItem);
  EXPECT_EQ(unknown.texts[kLfItem], "") << "the old text is kept";
}

TEST_F(DocLinesTest, AMessageOfThreeTextsMakesThreeLinesFiveApart) {
  Run(kDocInvoice, "\"M THX\" Enter Esc");
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocInvoice, script_.header);
  ASSERT_EQ(lines.size(), 3u) << screen_;
  const char* texts[] = {"Thank you", "for your order", "of today"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i].LineNo, 5 * (i + 1));
    EXPECT_EQ(lines[i].LineKind, kLineDescription);
    EXPECT_EQ(Trim(lines[i].Description, sizeof lines[i].Description), texts[i]);
    EXPECT_EQ(lines[i].ItemCode[0], 'D');
    EXPECT_EQ(lines[i].DiscountFlag, 'N');
  }
}

TEST_F(DocLinesTest, PurchaseDocumentsRefuseServicesNonInventoryAndOtherWarehouses) {
  struct Case {
    int kind;
    const char* typed;
    int message;
  } cases[] = {{kDocPurchaseOrder, "SRV", kMsgPurchaseService},
               {kDocPurchaseOrder, "NI", kMsgPurchaseNonInventory},
               {kDocReceiving, "NI", kMsgPurchaseNonInventory}};
  for (const Case& c : cases) {
    script_ = Script{};
    messages_.clear();
    Run(c.kind, "\"" + std::string(c.typed) + "\" Enter Esc Esc");
    const RowSeen& after = After("\"" + std::string(c.typed) + "\" Enter Esc");
    SCOPED_TRACE(c.typed);
    EXPECT_TRUE(Saw(c.message)) << screen_;
    EXPECT_EQ(after.field, kLfItem);
    EXPECT_EQ(after.texts[kLfItem], "");
  }
  // A clerk kept to warehouse W1 may not take a product of W2.
  script_ = Script{};
  messages_.clear();
  Security(true);
  AddUser("CLERK", "pw", {}, true);
  AllowWarehouse("CLERK", "W1");
  SignedOnAs(kAccessUser, "CLERK");
    Run(kDocInvoice, "\"FAR\" Enter Esc Esc");
  const RowSeen& after = After("\"FAR\" Enter Esc");
  EXPECT_TRUE(Saw(kMsgLineWarehouse)) << screen_;
  EXPECT_EQ(after.texts[kLfItem], "");
}

TEST_F(DocLinesTest, ReplacingAStoredInvoiceLinesProductGivesItsCommittedStockBack) {
  // The stored line holds 2 of P1 committed.
  ProductOf("P1", [](TagProduct* p) { p->quantityCommitted = 2; });
  Stored(kDocInvoice, {{.item = "P1", .qty = 2, .price = 20}});
  Run(kDocInvoice, "Home \"P12\" Enter Esc Esc");
  EXPECT_DOUBLE_EQ(ProductOf("P1").quantityCommitted, 0) << screen_;
  EXPECT_DOUBLE_EQ(ProductOf("P12").quantityCommitted, 0) << "the new product takes nothing until a quantity";
}

TEST_F(DocLinesTest, QuantitiesInMeasuresAndUnits) {
  // 3.11 of 12 is 47 units.
    Run(kDocInvoice, "\"P12\" Enter Enter \"3.11\" Enter Esc Esc");
  const RowSeen& taken = After("\"P12\" Enter Enter \"3.11\" Enter");
  EXPECT_DOUBLE_EQ(taken.line.QtyOrdered, 47) << screen_;
  EXPECT_EQ(taken.field, kLfShipped);
  struct Case {
    const char* product;
    const char* typed;
  } refused[] = {{"P12", "3.12"}, {"P1", "3.1"}};
  for (const Case& c : refused) {
    script_ = Script{};
    messages_.clear();
    const std::string start = "\"" + std::string(c.product) + "\" Enter Enter \"" + c.typed + "\" Enter";
    Run(kDocInvoice, start + " Esc Esc");
    const RowSeen& after = After(start);
    SCOPED_TRACE(c.typed);
    EXPECT_TRUE(Saw(kMsgQtyUnitsTooMany)) << screen_;
    EXPECT_EQ(after.field, kLfOrdered);
  }
}

TEST_F(DocLinesTest, ADiscountAbove100Becomes100AndTheCursorStays) {
  Run(kDocInvoice, "\"P1\" Enter Enter \"1\" Enter Enter Enter \"150\" Enter Esc Esc");
  const RowSeen& after = After("\"P1\" Enter Enter \"1\" Enter Enter Enter \"150\" Enter");
  EXPECT_EQ(after.field, kLfDiscount) << screen_;
  EXPECT_EQ(after.texts[kLfDiscount], "100.000");
  EXPECT_FLOAT_EQ(after.line.DiscountPct, 100.0f);
}

TEST_F(DocLinesTest, OnReceivingsAndReturnsAChangeMovesTheProductsValue) {
  // Item, description, shipped (ordered is protected), price, discount, amount.
  const std::string toAmount = "\"P1\" Enter Enter \"2\" Enter Enter Enter";
  Run(kDocReceiving, toAmount + " \"30\" Enter Esc Esc");
  const RowSeen before = After(toAmount);
  ASSERT_EQ(before.field, kLfAmount) << screen_;
  // Enter on the amount saves the line with the product it changed.
  const std::vector<TagBiPoDetail> saved = LinesOf(kDocReceiving, script_.header);
  ASSERT_EQ(saved.size(), 1u) << screen_;
  const TagProduct after = ProductOf("P1");
  const double change = saved[0].ExtendedAmount - before.line.ExtendedAmount;
  EXPECT_DOUBLE_EQ(saved[0].ExtendedAmount, 30);
  EXPECT_DOUBLE_EQ(after.inventoryValue - before.product.inventoryValue, change);
  EXPECT_DOUBLE_EQ(after.historyPurchases[kItemThisYearSlot] - before.product.historyPurchases[kItemThisYearSlot],
                   change);
  EXPECT_NE(after.averageCost, before.product.averageCost);

  // A purchase return takes the value of what goes back out of the product.
  script_ = Script{};
  const std::string toOrdered = "\"P1\" Enter Enter";
  Run(kDocPurchaseReturn, toOrdered + " \"2\" Enter Esc Esc");
  const RowSeen& typed = After(toOrdered + " \"2\" Enter");
  const RowSeen& first = After(toOrdered);
  ASSERT_EQ(first.field, kLfOrdered) << screen_;
  EXPECT_GT(typed.line.ExtendedAmount, 0);
  EXPECT_DOUBLE_EQ(first.product.inventoryValue - typed.product.inventoryValue, typed.line.ExtendedAmount);
  EXPECT_DOUBLE_EQ(typed.product.historyQtyPurchased[kItemThisYearSlot], first.product.historyQtyPurchased[kItemThisYearSlot] - 2);
}

TEST_F(DocLinesTest, LeavingThePageByKind) {
  // Up on the first row of a new document goes back to the header.
  Run(kDocInvoice, "Up");
  EXPECT_EQ(script_.pageResults, std::vector<int32_t>{kPkKeyUp});
  EXPECT_EQ(script_.linesEnteredSeen, 1) << "the header knows the lines were entered";
  // Esc leaves a quote with Esc.
  script_ = Script{};
  Run(kDocQuote, "Esc");
  EXPECT_EQ(script_.pageResults, std::vector<int32_t>{kPkKeyEsc});
  // F10 on an unchanged row goes on to the footer; F7 on a quote leaves to print.
  script_ = Script{};
  Stored(kDocInvoice, {{.item = "P1", .qty = 1, .price = 20}}, 'N', "2002");
  Run(kDocInvoice, "Home F10");
  EXPECT_EQ(script_.pageResults, std::vector<int32_t>{kPkKeyF10}) << screen_;
  script_ = Script{};
  Run(kDocQuote, "F7");
  EXPECT_EQ(script_.pageResults, std::vector<int32_t>{kPkKeyF7}) << screen_;
  // A posted document stays on its first row with Up; Esc leaves it.
  script_ = Script{};
  Stored(kDocInvoice, {{.item = "P1", .qty = 1, .price = 20}}, 'Y');
    Run(kDocInvoice, "Home Up Esc");
  const RowSeen& stayed = After("Home Up");
  EXPECT_EQ(script_.pageResults, std::vector<int32_t>{kPkKeyEsc}) << screen_;
  EXPECT_EQ(stayed.row, 0);
}

TEST_F(DocLinesTest, ShiftF6OnTheEmptyLastRowDeletesNothing) {
  Stored(kDocInvoice, {{.item = "P1", .qty = 1, .price = 20}});
  Run(kDocInvoice, "Shift+F6 Enter Esc");
  EXPECT_EQ(LinesOf(kDocInvoice, script_.header).size(), 1u) << screen_;
}

TEST_F(DocLinesTest, TheRowsAreCappedAtThePagesRowTable) {
  EXPECT_EQ(DocLinesVisibleOf(16), 8);
  EXPECT_EQ(DocLinesVisibleOf(17), 8);
  EXPECT_EQ(DocLinesVisibleOf(1000), kDocRowTable);
  EXPECT_EQ(DocLinesVisibleOf(-1), 0);
}

TEST_F(DocLinesTest, AStoredDocumentOpensAtItsEndAndHomeGoesToTheFirstLine) {
  std::vector<build::DocLine> lines;
  for (int i = 0; i < 12; ++i) lines.push_back({.item = "P1", .qty = 1, .price = 1});
  Stored(kDocInvoice, lines);
  Run(kDocInvoice, "Home Esc");
  const RowSeen atEnd = After("");
  const RowSeen atHome = After("Home");
  // Four lines in eight grid rows: the last three lines and the entry row.
  EXPECT_EQ(atEnd.row, 3);
  EXPECT_EQ(atEnd.texts[kLfItem], "");
  EXPECT_EQ(atHome.row, 0);
  EXPECT_EQ(atHome.line.LineNo, 5);
}

TEST_F(DocLinesTest, APostedDocumentTakesNoBlankItemAndF10OnAnEmptyFirstRowIsRefused) {
  Stored(kDocInvoice, {{.item = "P1", .qty = 1, .price = 20}}, 'Y');
  Run(kDocInvoice, "Enter Esc Esc");
  EXPECT_TRUE(Saw(kMsgPostedNoChange)) << screen_;
  script_ = Script{};
  messages_.clear();
  Run(kDocInvoice, "F10 Esc Esc");
  EXPECT_TRUE(Saw(kMsgFirstRowEmpty)) << screen_;
  EXPECT_EQ(After("F10 Esc").row, 0);
}

TEST_F(DocLinesTest, LeftRowsAreSavedNumberedFiveApartWithTheirProduct) {
  Run(kDocInvoice, "\"P1\" Enter Enter \"2\" Enter Enter Enter Enter \"P12\" Enter Enter Enter Enter Enter Enter "
                   "\"C FRT\" Enter Enter Enter Esc");
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocInvoice, script_.header);
  ASSERT_EQ(lines.size(), 3u) << screen_;
  const char* items[] = {"P1", "P12", "C FRT"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i].LineNo, 5 * (i + 1));
    EXPECT_EQ(Trim(lines[i].ItemCode, kItemCodeSize), items[i]);
    // A code line keeps "C " and the code padded as the line was built.
    if (i == 2) {
      EXPECT_EQ(MemberBytes(lines[i].ItemCode), MemberBytes("C FRT         ", kItemCodeSize));
    }
    EXPECT_EQ(MemberBytes(lines[i].CustVendCode), std::string("C1        \0", 11));
  }
  EXPECT_DOUBLE_EQ(lines[0].QtyOrdered, 2);
  EXPECT_DOUBLE_EQ(lines[0].ExtendedAmount, 40);
  EXPECT_DOUBLE_EQ(ProductOf("P1").quantityCommitted, 2) << "the product is written with its line";
  EXPECT_EQ(After("\"P1\" Enter Enter \"2\" Enter Enter Enter Enter").row, 1) << "the row is left";
}

TEST_F(DocLinesTest, PurchaseOrderLinesTakeAnIdFromTheCounter) {
  Run(kDocPurchaseOrder, "\"P1\" Enter Enter Enter Enter Enter \"P12\" Enter Enter Enter Enter Enter Esc");
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocPurchaseOrder, script_.header);
  ASSERT_EQ(lines.size(), 2u) << screen_;
  EXPECT_EQ(lines[0].DocType, 'O');
  EXPECT_NE(lines[0].OrderLineId, 0);
  EXPECT_NE(lines[1].OrderLineId, 0);
  EXPECT_NE(lines[0].OrderLineId, lines[1].OrderLineId);
}

TEST_F(DocLinesTest, AFailedLineWriteLeavesEverythingAsItWasAndTheRowOpen) {
  const TagProduct before = ProductOf("P1");
  ASSERT_EQ(NxFaultSet("ZORINDT.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  Run(kDocInvoice, "\"P1\" Enter Enter \"2\" Enter Enter Enter Enter Esc Esc Esc");
  NxFaultClear();
  EXPECT_TRUE(LinesOf(kDocInvoice, script_.header).empty()) << screen_;
  const TagProduct after = ProductOf("P1");
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "the product write went back with the line";
  const RowSeen& kept = After("\"P1\" Enter Enter \"2\" Enter Enter Enter Enter");
  EXPECT_EQ(kept.row, 0);
  EXPECT_EQ(Trim(kept.line.ItemCode, kItemCodeSize), "P1") << "the row is kept";
  EXPECT_DOUBLE_EQ(kept.line.QtyOrdered, 2);
  // The product changed by another station since it was read: nothing is
  // written and the row stays.
  script_ = Script{};
  ASSERT_EQ(NxFaultSet("ZORPROD.DB", nx::kFaultWrite, 1, nx::kConflict), 0);
  Run(kDocInvoice, "\"P1\" Enter Enter \"2\" Enter Enter Enter Enter Esc Esc Esc");
  NxFaultClear();
  EXPECT_TRUE(LinesOf(kDocInvoice, script_.header).empty()) << screen_;
  EXPECT_EQ(After("\"P1\" Enter Enter \"2\" Enter Enter Enter Enter").row, 0);
}

TEST_F(DocLinesTest, ALineChangedByAnotherStationIsReadAgainAndWrittenOnce) {
  Stored(kDocInvoice, {{.item = "P1", .qty = 1, .price = 20}});
  ASSERT_EQ(NxFaultSet("ZORINDT.DB", nx::kFaultWrite, 1, nx::kConflict), 0);
  Run(kDocInvoice, "Home Enter Enter \"3\" Enter Enter Enter Enter Esc");
  NxFaultClear();
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocInvoice, script_.header);
  ASSERT_EQ(lines.size(), 1u) << screen_;
  EXPECT_DOUBLE_EQ(lines[0].QtyOrdered, 3);
  EXPECT_EQ(lines[0].LineNo, 5);
}

TEST_F(DocLinesTest, AKitGetsItsComponentLinesWhenItsRowIsLeft) {
  Create({kAssemblyFile});
  TagProduct kit = Product({.code = "KIT", .price = 50, .onHand = 5});
  kit.kitFlag = 'Y';
  kit.assemblyFlag = 'Y';
  Insert(kProductFile, kit);
  Insert(kAssemblyFile, build::BomLine("KIT", 0, "P1", 2));
  // Entered and left at once, or left with Tab first: the components follow.
  for (const char* keys : {"\"KIT\" Enter Enter \"1\" Enter Enter Enter Enter Esc",
                           "\"KIT\" Tab Tab \"1\" Enter Enter Enter Enter Esc"}) {
    script_ = Script{};
    Run(kDocInvoice, keys);
    const std::vector<TagBiPoDetail> lines = LinesOf(kDocInvoice, script_.header);
    ASSERT_EQ(lines.size(), 2u) << keys << "\n" << screen_;
    EXPECT_EQ(Trim(lines[0].ItemCode, kItemCodeSize), "KIT");
    EXPECT_EQ(lines[1].LineKind, kLineDescription);
    EXPECT_GT(lines[1].LineNo, lines[0].LineNo);
    newNumber_ = "1002";
  }
}

TEST_F(DocLinesTest, F5ChoosesFromTheListsF8AsksTheScreenAndAltPASubstitute) {
  // F5, Products, the first product of the list (FAR).
  Run(kDocInvoice, "F5 Enter Enter Esc");
  EXPECT_EQ(Trim(After("F5 Enter Enter").line.ItemCode, kItemCodeSize), "FAR") << screen_;
  EXPECT_EQ(After("F5 Enter Enter").line.LineKind, kLineProduct);
  // F5, Codes: the first billing code.
  script_ = Script{};
  Run(kDocInvoice, "F5 Right Enter Enter Esc");
  EXPECT_EQ(Trim(After("F5 Right Enter Enter").line.ItemCode, kItemCodeSize), "C FRT") << screen_;
  EXPECT_DOUBLE_EQ(After("F5 Right Enter Enter").line.ExtendedAmount, 25);
  // F8 asks which maintenance screen; Esc there changes nothing.
  script_ = Script{};
  Run(kDocInvoice, "F8 Esc Esc");
  EXPECT_NE(screen_.find("Add or change which kind of item?"), std::string::npos) << screen_;
  EXPECT_EQ(After("F8 Esc").field, kLfItem);
  // P12 stands in for P1.
  Create({kProductAltFile});
  TagAltProduct alt{};
  ItemCodeForm(alt.productCode, "P1");
  ItemCodeForm(alt.altCode, "P12");
  Insert(kProductAltFile, alt);
  script_ = Script{};
  Run(kDocInvoice, "\"P1\" Alt+P Enter Esc");
  EXPECT_EQ(Trim(After("\"P1\" Alt+P Enter").line.ItemCode, kItemCodeSize), "P12") << screen_;
  EXPECT_EQ(After("\"P1\" Alt+P Enter").line.SellFraction, 12);
}

TEST_F(DocLinesTest, AReceivingFromAnOrderStartsWithNothingReceivedAndLinesTakeTheHeadersParty) {
  build::Document d = Stored(kDocReceiving, {{.item = "P1", .qty = 4, .price = 10}, {.item = "P1", .qty = 2, .price = 10}});
  script_.fromOrder = true;
  // The lines still name the vendor the document had before.
  CustVendCodeForm(script_.header.custVendCode, "V2");
  Run(kDocReceiving, "Esc");
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocReceiving, d.header);
  ASSERT_EQ(lines.size(), 2u);
  for (const TagBiPoDetail& l : lines) {
    EXPECT_DOUBLE_EQ(l.QtyShipped, 0);
    EXPECT_DOUBLE_EQ(l.ExtendedAmount, 0);
    EXPECT_EQ(MemberBytes(l.CustVendCode), std::string("V2        \0", 11));
  }
  EXPECT_DOUBLE_EQ(header_.subtotal, 0);
}

TEST_F(DocLinesTest, DownPastTheLastRowScrollsOneLine) {
  std::vector<build::DocLine> lines;
  for (int i = 0; i < 6; ++i) lines.push_back({.item = "P1", .qty = 1, .price = 1});
  Stored(kDocInvoice, lines);
  Run(kDocInvoice, "Home Down Down Down Down Up Esc");
  EXPECT_EQ(After("Home Down Down Down").row, 3);
  EXPECT_EQ(After("Home Down Down Down").line.LineNo, 20);
  EXPECT_EQ(After("Home Down Down Down Down").row, 3);
  EXPECT_EQ(After("Home Down Down Down Down").line.LineNo, 25);
  EXPECT_EQ(After("Home Down Down Down Down Up").row, 2);
  EXPECT_EQ(After("Home Down Down Down Down Up").line.LineNo, 20);
}

TEST_F(DocLinesTest, ShiftF6OnTheEmptyRowRefusesTheBlankItem) {
  Run(kDocInvoice, "Shift+F6 Enter Esc");
  EXPECT_TRUE(Saw(kMsgItemBlank)) << screen_;
}

TEST_F(DocLinesTest, ShiftF6DeletesTheLineWithItsStockAndTheNextNumberStartsAgain) {
  ProductOf("P1", [](TagProduct* p) { p->quantityCommitted = 1; });
  Stored(kDocInvoice, {{.item = "P1", .qty = 1, .price = 20}});
  Run(kDocInvoice, "Home Shift+F6 \"P12\" Enter Enter Enter Enter Enter Enter Esc");
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocInvoice, script_.header);
  ASSERT_EQ(lines.size(), 1u) << screen_;
  EXPECT_EQ(Trim(lines[0].ItemCode, kItemCodeSize), "P12");
  EXPECT_EQ(lines[0].LineNo, 5) << "the only line gone, numbering starts again";
  EXPECT_DOUBLE_EQ(ProductOf("P1").quantityCommitted, 0) << "its stock went back";
}

TEST_F(DocLinesTest, ShiftF6OnAKitTakesItsComponentLinesWithIt) {
  TagProduct kit = Product({.code = "KIT", .price = 50, .onHand = 5});
  kit.kitFlag = 'Y';
  kit.assemblyFlag = 'Y';
  Insert(kProductFile, kit);
  build::Document d = Stored(kDocInvoice, {{.item = "KIT", .qty = 1, .price = 50}, {.item = "P1", .qty = 1, .price = 20}});
  // A component line right after the kit, as saving the kit puts it in.
  TagBiPoDetail component = d.lines[0];
  component.LineNo = 6;
  component.LineKind = kLineDescription;
  std::memset(component.ItemCode, 0, sizeof component.ItemCode);
  component.ItemCode[0] = 'D';
  Insert(kDocInvoiceLineFile, component);
  Run(kDocInvoice, "Home Shift+F6 Esc");
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocInvoice, script_.header);
  ASSERT_EQ(lines.size(), 1u) << screen_;
  EXPECT_EQ(Trim(lines[0].ItemCode, kItemCodeSize), "P1");
}

TEST_F(DocLinesTest, F6DeletesTheDocumentOnlyWhenConfirmedAndInsideTheWorkingPeriod) {
  // The document dated in the working period, as the header page keeps it.
  auto dated = [&](const char* number, int32_t date) {
    build::Document d = Stored(kDocInvoice, {{.item = "P1", .qty = 1, .price = 20}}, 'N', number);
    FileHandle h;
    ASSERT_EQ(h.Open(kDocInvoiceHeaderFile), 0);
    BiPoHeaderKey key = DocHeaderKeyOf(d.header);
    TagBiPoHeader onFile{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), &key, &onFile, sizeof onFile), 0);
    onFile.docDate = date;
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &onFile, sizeof onFile), 0);
    script_.header = onFile;
  };
  // No: nothing changes.
  dated("4001", 20240115);
  Run(kDocInvoice, "Home F6 Enter Esc");
  EXPECT_EQ(LinesOf(kDocInvoice, script_.header).size(), 1u) << screen_;
  EXPECT_EQ(script_.pageResults, std::vector<int32_t>{kPkKeyF10});
  // Yes: the document goes and the page ends with F6.
  script_ = Script{};
  dated("4002", 20240115);
  Run(kDocInvoice, "Home F6 Left Enter Esc");
  EXPECT_TRUE(LinesOf(kDocInvoice, script_.header).empty()) << screen_;
  EXPECT_EQ(script_.pageResults, std::vector<int32_t>{kPkKeyF6});
  // Dated outside the periods entries may change: refused before anything
  // is touched.
  script_ = Script{};
  messages_.clear();
  dated("4003", 20240315);
  Run(kDocInvoice, "Home F6 Left Enter Enter Esc");
  EXPECT_TRUE(Saw(15) || Saw(17) || Saw(19)) << screen_;
  EXPECT_EQ(LinesOf(kDocInvoice, script_.header).size(), 1u);
}

TEST_F(DocLinesTest, F9OpensTheSerialListOfASerialisedProductOnly) {
  Stored(kDocInvoice, {{.item = "P1", .qty = 1, .price = 20}}, 'N', "5001");
  Run(kDocInvoice, "Home F9 Enter Esc");
  EXPECT_NE(screen_.find("not use serial numbers"), std::string::npos) << screen_;
  script_ = Script{};
  ProductOf("P1", [](TagProduct* p) { p->serialFlag = 'Y'; });
  Stored(kDocInvoice, {{.item = "P1", .qty = 1, .price = 20}}, 'N', "5002");
  Create({kSerialDetailFile, kSerialNumberFile});
  Run(kDocInvoice, "Home F9 Esc Esc");
  EXPECT_EQ(screen_.find("not use serial numbers"), std::string::npos) << screen_;
  EXPECT_NE(screen_.find("Serial Numbers"), std::string::npos) << screen_;
}

// A serialised product asks for its numbers as its quantity is entered: a
// receiving of 2 takes two, Esc naming none refuses the quantity, and an
// invoice line picks the one it ships from the numbers in stock (F5).
TEST_F(DocLinesTest, AQuantityOfASerialisedProductAsksForItsSerialNumbers) {
  Create({kSerialNumberFile});
  ProductOf("P1", [](TagProduct* p) { p->serialFlag = 'Y'; });
  auto serials = [] {
    std::string out;
    for (const SerialNumRec& r : All<SerialNumRec>(kSerialNumberFile))
      out += Trim(r.serialNumber, sizeof r.serialNumber) + ":" + r.inStock + " ";
    return out;
  };
  const std::string received = "\"P1\" Enter Enter \"2\" Enter";
  Run(kDocReceiving, received + " Esc Enter Esc Esc");
  EXPECT_NE(screen_.find("Serial Numbers"), std::string::npos) << screen_;
  EXPECT_EQ(After(received + " Esc Enter").field, kLfShipped) << "the quantity is refused";
  EXPECT_DOUBLE_EQ(ProductOf("P1").quantityOnHand, 10);
  EXPECT_EQ(serials(), "");

  script_ = Script{};
  Run(kDocReceiving, received + " \"S1\" Enter \"S2\" F10 Enter Enter Enter Esc Esc");
  ASSERT_EQ(LinesOf(kDocReceiving, script_.header).size(), 1u) << screen_;
  const TagBiPoDetail line = LinesOf(kDocReceiving, script_.header)[0];
  EXPECT_DOUBLE_EQ(line.QtyShipped, 2);
  EXPECT_NE(line.SerialLink, 0);
  EXPECT_DOUBLE_EQ(ProductOf("P1").quantityOnHand, 12);
  EXPECT_EQ(serials(), "S1:Y S2:Y ") << screen_;

  script_ = Script{};
  const std::string invoiced = "\"P1\" Enter Enter \"1\" Enter";
  Run(kDocInvoice, invoiced + " F5 Enter F10 Esc Esc");
  EXPECT_NE(screen_.find("S2"), std::string::npos) << "F5 lists every number in stock: " << screen_;
  EXPECT_NE(After(invoiced + " F5 Enter F10").line.SerialLink, 0) << screen_;
  EXPECT_EQ(serials(), "S1:N S2:Y ") << screen_;
}

TEST_F(DocLinesTest, ShiftF5OnAProductThatIsNoAssemblySaysSo) {
  Stored(kDocInvoice, {{.item = "P1", .qty = 1, .price = 20}}, 'N', "6001");
  Run(kDocInvoice, "Home Shift+F5 Enter Esc");
  EXPECT_NE(screen_.find("is not an assembly"), std::string::npos) << screen_;
}

TEST_F(DocLinesTest, ShiftF5AsksFirstWhenPurchasesOfThePeriodAreNotPosted) {
  TagProduct asm_ = Product({.code = "ASM", .price = 50, .onHand = 5});
  asm_.assemblyFlag = 'Y';
  Insert(kProductFile, asm_);
  build::Document d = Stored(kDocInvoice, {{.item = "ASM", .qty = 1, .price = 50}}, 'N', "7001");
  TagBiPoHeader receiving = NewHeader(kDocReceiving, "R1");
  receiving.docDate = d.header.docDate;
  receiving.deleted = 'N';
  Insert(kDocReceivingHeaderFile, receiving);
  Run(kDocInvoice, "Home Shift+F5 Enter Esc");
  EXPECT_NE(screen_.find("not posted yet"), std::string::npos) << screen_;
  EXPECT_EQ(LinesOf(kDocInvoice, d.header).size(), 1u);
}

// F8, Master item: the product the master item screen makes (here by F7,
// listed to a file) comes back to the line as its item.
TEST_F(DocLinesTest, F8ToAMasterItemBringsTheProductItMadeToTheLine) {
  Create({kWarehouseFile, kAssemblyFile, kProductAltFile});
  TagWarehouse w1{};
  WarehouseCodeForm(w1.code, "W1");
  Insert(kWarehouseFile, w1);
  const ReportOutputCalls before = ReportOutputCallsSet({});
  wt::ChooseOutputs();
  wt::g_chosenKind = kRepTextFile;
  wt::g_nextFormat = kRepFormatText;
  ASSERT_EQ(PkFileCreate((dir_ + "/made.prn").c_str(), &wt::g_nextHandle), 0);
  const std::string made = "F8 Right Right Right Right Enter \"AB\" Enter \"Shirt\" F7 Enter Esc";
  Run(kDocInvoice, made + " Esc");
  ReportOutputCallsSet(before);
  EXPECT_EQ(Trim(After(made).line.ItemCode, kItemCodeSize), "AB-W1") << screen_;
  EXPECT_EQ(After(made).line.LineKind, kLineProduct);
  // Nothing made: the row stays empty.
  script_ = Script{};
  const std::string nothing = "F8 Right Right Right Right Enter Esc";
  Run(kDocInvoice, nothing + " Esc");
  EXPECT_EQ(Trim(After(nothing).line.ItemCode, kItemCodeSize), "") << screen_;
}

// F8 writes the row as typed before the maintenance screen runs: a quantity
// typed and not yet saved is on file, with its stock, whatever the screen
// then does.
TEST_F(DocLinesTest, F8WritesTheRowWithItsStockBeforeTheMaintenanceScreen) {
  ProductOf("P1", [](TagProduct* p) { p->quantityCommitted = 1; });
  const build::Document d = Stored(kDocInvoice, {{.item = "P1", .qty = 1, .price = 20}});
  Run(kDocInvoice, "Home Enter Enter " + Typed("3") + " F8 Right Right Right Enter Esc Esc");
  EXPECT_NE(screen_.find("Add or change which kind of item?"), std::string::npos) << screen_;
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocInvoice, d.header);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(lines[0].QtyOrdered, 3) << screen_;
  EXPECT_DOUBLE_EQ(ProductOf("P1").quantityCommitted, 3);
}

// Shift+F6 from a number of the row: the field's own exit runs first, so the
// deletion gives back the stock the line took, and a discount the exit
// corrects keeps the line.
TEST_F(DocLinesTest, ShiftF6FinishesTheFieldItLeavesFirst) {
  ProductOf("P1", [](TagProduct* p) { p->quantityCommitted = 1; });
  build::Document d = Stored(kDocInvoice, {{.item = "P1", .qty = 1, .price = 20}});
  Run(kDocInvoice, "Home Enter Enter " + Typed("3") + " Shift+F6 Esc");
  EXPECT_TRUE(LinesOf(kDocInvoice, d.header).empty()) << screen_;
  EXPECT_DOUBLE_EQ(ProductOf("P1").quantityCommitted, 0) << "the 3 the line took went back";

  script_ = Script{};
  d = Stored(kDocInvoice, {{.item = "P1", .qty = 1, .price = 20}}, 'N', "2002");
  const std::string refused = "Home Enter Enter Enter Enter Enter " + Typed("150") + " Shift+F6";
  Run(kDocInvoice, refused + " Esc");
  EXPECT_EQ(After(refused).field, kLfDiscount) << screen_;
  EXPECT_NE(After(refused).texts[kLfDiscount].find("100.000"), std::string::npos) << screen_;
  EXPECT_EQ(LinesOf(kDocInvoice, d.header).size(), 1u);
}

// A stored row left from its price without the item checked in this visit:
// the line is written with the product read for it, its stock unchanged.
TEST_F(DocLinesTest, ARowWhoseProductWasNotReadIsWrittenWithTheProductAsStored) {
  ProductOf("P1", [](TagProduct* p) { p->quantityCommitted = 1; });
  const build::Document d = Stored(kDocInvoice, {{.item = "P1", .qty = 1, .price = 20}});
  Run(kDocInvoice, "Home Enter Enter Enter Enter " + Typed("30") + " F10 Esc");
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocInvoice, d.header);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(lines[0].UnitPrice, 30) << screen_;
  EXPECT_DOUBLE_EQ(lines[0].ExtendedAmount, 30);
  EXPECT_DOUBLE_EQ(ProductOf("P1").quantityCommitted, 1);
}

// Esc from the on-the-fly assembly builds nothing: the row keeps the cost
// it had, whatever the product's cost is now.
TEST_F(DocLinesTest, EscFromTheOnTheFlyAssemblyKeepsTheRowsCost) {
  Create({kAssemblyFile, kAssemblyLineFile, kGLHeaderFile, kGLLineFile, kJournalFile});
  TagProduct asm_ = Product({.code = "ASM", .price = 50, .cost = 12, .onHand = 5});
  asm_.assemblyFlag = 'Y';
  Insert(kProductFile, asm_);
  build::Document d = build::DocumentRecords({.kind = kDocInvoice, .number = "7101", .party = "C1",
                                             .lines = {{.item = "ASM", .qty = 1, .price = 50}}});
  d.lines[0].LineNo = 5;
  d.lines[0].UnitCost = 7;
  Insert(kDocInvoiceHeaderFile, d.header);
  Insert(kDocInvoiceLineFile, d.lines[0]);
  script_.header = d.header;
  script_.loaded = true;
  Run(kDocInvoice, "Home Shift+F5 Esc Esc F10 Esc");
  EXPECT_NE(screen_.find("Assemble on the Fly"), std::string::npos) << screen_;
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocInvoice, d.header);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(lines[0].UnitCost, 7) << screen_;
}

// Shift+F5 built and posted: the row takes the assembled product's new cost.
TEST_F(DocLinesTest, ShiftF5BuildsPostsAndTheRowTakesTheNewCost) {
  Create({kAssemblyFile, kAssemblyLineFile, kGLHeaderFile, kGLLineFile, kJournalFile, kProductHistoryFile});
  SystemOptions({{kSysOptCostingMethod, 'A'}});
  Insert(kAcctFile, build::Account("1000", "", '1', kAcctTypeAsset, 'D'));
  JournalRec as{};
  CodeFormPut(as.code, "AS", kJournalCodeChars);
  Insert(kJournalFile, as);
  TagProduct asm_ = Product({.code = "ASM", .price = 50, .cost = 0, .onHand = 0});
  asm_.assemblyFlag = 'Y';
  Insert(kProductFile, asm_);
  Insert(kProductFile, Product({.code = "C", .price = 5, .cost = 4, .onHand = 10}));
  Insert(kAssemblyFile, build::BomLine("ASM", 0, "C", 2));
  build::Document d = build::DocumentRecords({.kind = kDocInvoice, .number = "7201", .party = "C1",
                                             .lines = {{.item = "ASM", .qty = 1, .price = 50}}});
  d.lines[0].LineNo = 5;
  Insert(kDocInvoiceHeaderFile, d.header);
  Insert(kDocInvoiceLineFile, d.lines[0]);
  script_.header = d.header;
  script_.loaded = true;
  Run(kDocInvoice, "Home Shift+F5 Enter \"KIT\" Enter \"1\" Enter F10 Enter F10 Esc");
  const std::vector<TagAssmHeader> built = All<TagAssmHeader>(kAssemblyHeaderFile);
  ASSERT_EQ(built.size(), 1u) << screen_;
  EXPECT_EQ(built[0].PostedFlag, 'Y') << screen_;
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocInvoice, d.header);
  ASSERT_FALSE(lines.empty()) << screen_;
  EXPECT_DOUBLE_EQ(lines[0].UnitCost, ProductOf("ASM").averageCost);
  EXPECT_GT(lines[0].UnitCost, 0);
}

// Shift+F7: an empty line put in before the current row.
class DocLineInsertTest : public DocLinesTest {
 protected:
  // A stored invoice whose lines carry the numbers given.
  void StoredNumbered(int kind, const std::vector<int16_t>& numbers, const char* number = "2001") {
    std::vector<build::DocLine> lines(numbers.size(), build::DocLine{.item = "P1", .qty = 1, .price = 20});
    build::Document d = build::DocumentRecords({.kind = kind, .number = number,
                                                .party = DocKindIsPurchase(kind) ? "V1" : "C1", .lines = lines});
    d.header.posted = 'N';
    for (size_t i = 0; i < d.lines.size(); ++i) {
      TagBiPoDetail& l = d.lines[i];
      l.LineNo = numbers[i];
    }
    Insert(DocKindInfoOf(kind)->headerFile, d.header);
    for (const TagBiPoDetail& l : d.lines) Insert(DocKindInfoOf(kind)->lineFile, l);
    script_.header = d.header;
    script_.loaded = true;
  }
  std::vector<int> Numbers(int kind) const {
    std::vector<int> out;
    for (const TagBiPoDetail& l : LinesOf(kind, script_.header)) out.push_back(l.LineNo);
    return out;
  }
  std::vector<int> Kinds(int kind) const {
    std::vector<int> out;
    for (const TagBiPoDetail& l : LinesOf(kind, script_.header)) out.push_back(l.LineKind);
    return out;
  }
};

TEST_F(DocLineInsertTest, NumbersBetweenNeighboursThenMovesLaterLinesWhenNoneIsFree) {
  StoredNumbered(kDocInvoice, {5, 10});
  Run(kDocInvoice,
      "Home Down Shift+F7 Shift+F7 Shift+F7 Shift+F7 End \"P12\" Enter Enter Enter Enter Enter Enter Esc");
  // Half the gap, cut toward zero, below the current line: 8, 7, 6.
  const char* keys = "Home Down";
  std::string at = keys;
  for (int expected : {8, 7, 6, 6}) {
    at += " Shift+F7";
    EXPECT_EQ(After(at).line.LineNo, expected) << at << "\n" << screen_;
    EXPECT_EQ(After(at).row, 1);
  }
  // No number free between 5 and 6: 6, 7, 8 and 10 moved up by 5; the
  // appended line is the old last + 10.
  EXPECT_EQ(Numbers(kDocInvoice), (std::vector<int>{5, 6, 11, 12, 13, 15, 20})) << screen_;
  EXPECT_EQ(Kinds(kDocInvoice), (std::vector<int>{kLineProduct, 0, 0, 0, 0, kLineProduct, kLineProduct}))
      << "lines put in and left without an item stay empty";
}

TEST_F(DocLineInsertTest, AboveTheFirstLine) {
  struct Case {
    int16_t first;
    std::vector<int> after;
  };
  for (const Case& c : {Case{5, {2, 5}}, Case{1, {1, 6}}}) {
    script_ = Script{};
    messages_.clear();
    StoredNumbered(kDocInvoice, {c.first}, c.first == 5 ? "2005" : "2001");
    Run(kDocInvoice, "Home Shift+F7 Esc");
    EXPECT_EQ(Numbers(kDocInvoice), c.after) << c.first << "\n" << screen_;
    EXPECT_EQ(After("Home Shift+F7").row, 0);
    EXPECT_EQ(After("Home Shift+F7").line.LineNo, c.after.front());
  }
}

TEST_F(DocLineInsertTest, TheInsertedLineTakesItsItemAndKeepsItsNumber) {
  StoredNumbered(kDocInvoice, {5, 10});
  Run(kDocInvoice, "Home Down Shift+F7 \"P12\" Enter Enter Enter Enter Enter Enter Esc");
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocInvoice, script_.header);
  ASSERT_EQ(lines.size(), 3u) << screen_;
  EXPECT_EQ(lines[1].LineNo, 8);
  EXPECT_EQ(Trim(lines[1].ItemCode, kItemCodeSize), "P12");
  EXPECT_EQ(lines[1].LineKind, kLineProduct);
}

TEST_F(DocLineInsertTest, OnThePurchaseOrderTheLineTakesAFreshOrderLineId) {
  StoredNumbered(kDocPurchaseOrder, {5, 10});
  Run(kDocPurchaseOrder, "Home Down Shift+F7 Esc");
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocPurchaseOrder, script_.header);
  ASSERT_EQ(lines.size(), 3u) << screen_;
  EXPECT_EQ(lines[1].LineNo, 8);
  EXPECT_EQ(lines[1].DocType, 'O');
  EXPECT_NE(lines[1].OrderLineId, 0);
  EXPECT_NE(lines[1].OrderLineId, lines[0].OrderLineId);
  EXPECT_NE(lines[1].OrderLineId, lines[2].OrderLineId);
}

TEST_F(DocLineInsertTest, OnTheEmptyRowAfterTheLastLineNothingIsPutIn) {
  StoredNumbered(kDocInvoice, {5});
  Run(kDocInvoice, "Shift+F7 \"P12\" Enter Enter Enter Enter Shift+F7 Esc");
  EXPECT_EQ(Numbers(kDocInvoice), (std::vector<int>{5, 10})) << screen_;
  EXPECT_EQ(After("Shift+F7 \"P12\" Enter Enter Enter Enter Shift+F7").row, 2) << "on to the next empty row";
}

TEST_F(DocLineInsertTest, AMovePastTheHighestNumberOrAFailedUpdateMovesNothing) {
  StoredNumbered(kDocInvoice, {5, 6, 32765});
  Run(kDocInvoice, "Home Down Shift+F7 Esc");
  EXPECT_EQ(Numbers(kDocInvoice), (std::vector<int>{5, 6, 32765})) << screen_;
  EXPECT_NE(screen_.find("pass the highest line number"), std::string::npos) << screen_;

  script_ = Script{};
  StoredNumbered(kDocInvoice, {5, 6, 10, 15, 20}, "2002");
  ASSERT_EQ(NxFaultSet("ZORINDT.DB", nx::kFaultWrite, 3, nx::kDiskFull), 0);
  Run(kDocInvoice, "Home Down Shift+F7 Enter Esc");
  NxFaultClear();
  EXPECT_EQ(Numbers(kDocInvoice), (std::vector<int>{5, 6, 10, 15, 20})) << screen_;
}

// Alt+H: a line of the customer's earlier invoices put in as a new line.
class DocReorderKeyTest : public DocLineInsertTest {
 protected:
  void SetUp() override {
    DocLineInsertTest::SetUp();
    // The work file's folder is made under the temporary folder: one of the
    // test's own, to see that nothing is left in it.
    const char* was = std::getenv("TMPDIR");
    tmpWas_ = was ? was : "";
    hadTmp_ = was != nullptr;
    tmp_ = dir_ + "/tmp";
    std::filesystem::create_directories(tmp_);
    setenv("TMPDIR", tmp_.c_str(), 1);
    Insert(kProductFile, Product({.code = "P95", .price = 9.5, .cost = 4, .onHand = 50}));
  }
  void TearDown() override {
    if (hadTmp_) setenv("TMPDIR", tmpWas_.c_str(), 1);
    else unsetenv("TMPDIR");
    DocLineInsertTest::TearDown();
  }
  bool NothingLeft() const { return std::filesystem::is_empty(tmp_); }
  std::string tmp_, tmpWas_;
  bool hadTmp_ = false;
};

TEST_F(DocReorderKeyTest, AnEmptyListLeavesTheDocumentAndNoWorkFile) {
  Stored(kDocInvoice, {{.item = "P1", .qty = 1, .price = 20}}, 'N', "3000");
  Run(kDocInvoice, "Home Alt+H Esc Enter Esc");
  EXPECT_NE(screen_.find("Lookup Customer Purchase History"), std::string::npos) << screen_;
  EXPECT_EQ(script_.pageResults, std::vector<int32_t>{kPkKeyF10});
  EXPECT_EQ(Numbers(kDocInvoice), std::vector<int>{5}) << screen_;
  EXPECT_TRUE(NothingLeft());
  // The work file failing as it is filled: an empty list, nothing left.
  script_ = Script{};
  DocStoreDated(kDocInvoice, "100", "C1", 20260101, {{.item = "NI", .qty = 2, .price = 5}});
  Stored(kDocInvoice, {{.item = "P1", .qty = 1, .price = 20}}, 'N', "3002");
  ASSERT_EQ(NxFaultSet("REORDER.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  Run(kDocInvoice, "Home Alt+H F10 Esc Enter Esc");
  NxFaultClear();
  EXPECT_EQ(Numbers(kDocInvoice), std::vector<int>{5}) << screen_;
  EXPECT_TRUE(NothingLeft());
  // No folder to be had: the key does nothing.
  script_ = Script{};
  Stored(kDocInvoice, {{.item = "P1", .qty = 1, .price = 20}}, 'N', "3001");
  setenv("TMPDIR", (dir_ + "/none").c_str(), 1);
  Run(kDocInvoice, "Home Alt+H Esc Enter Esc");
  EXPECT_EQ(Numbers(kDocInvoice), std::vector<int>{5}) << screen_;
}

// Listed newest first, without deleted invoices, sales returns, other
// customers or the invoice itself: the first row is the newest live one.
TEST_F(DocReorderKeyTest, TheChosenLineGoesAboveAFilledRowWithItsQuantity) {
  DocStoreDated(kDocInvoice, "100", "C1", 20260101, {{.item = "NI", .qty = 2, .price = 5}});
  DocStoreDated(kDocInvoice, "101", "C1", 20260301, {{.item = "P1", .qty = 4, .price = 20}});
  DocStoreDated(kDocInvoice, "102", "C1", 20260401, {{.item = "GONE", .qty = 1, .price = 1}}, 'Y');
  DocStoreDated(kDocSalesReturn, "103", "C1", 20260501, {{.item = "BACK", .qty = 1, .price = 1}});
  DocStoreDated(kDocInvoice, "104", "C2", 20260501, {{.item = "OTHER", .qty = 1, .price = 1}});
  // The second row: the newer line is first, and nothing else comes before.
  Stored(kDocInvoice, {{.item = "P12", .qty = 12, .price = 24}}, 'N', "4000");
  Run(kDocInvoice, "Home Alt+H Down F10 F10 Esc");
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocInvoice, script_.header);
  ASSERT_EQ(lines.size(), 2u) << screen_;
  EXPECT_EQ(lines[0].LineNo, 2) << "above the first line";
  EXPECT_EQ(Trim(lines[0].ItemCode, kItemCodeSize), "NI");
  EXPECT_DOUBLE_EQ(lines[0].QtyOrdered, 2);
  EXPECT_DOUBLE_EQ(lines[0].UnitPrice, 5);
  EXPECT_NEAR(lines[0].ExtendedAmount, 10, 0.005);
  EXPECT_EQ(Trim(lines[1].ItemCode, kItemCodeSize), "P12") << "the row's own line stays";
  EXPECT_EQ(lines[1].LineNo, 5);
  for (const char* never : {"GONE", "BACK", "OTHER"}) EXPECT_EQ(screen_.find(never), std::string::npos) << screen_;
  EXPECT_EQ(screen_.find("price has changed"), std::string::npos) << "same price, no question";
  EXPECT_TRUE(NothingLeft());

  // A row typed and not saved yet is saved first, in the same key press.
  script_ = Script{};
  Stored(kDocInvoice, {}, 'N', "4001");
  Run(kDocInvoice, "\"P12\" Alt+H Down F10 F10 Esc");
  std::vector<std::pair<int, std::string>> typed;
  for (const TagBiPoDetail& l : LinesOf(kDocInvoice, script_.header))
    typed.emplace_back(l.LineNo, Trim(l.ItemCode, kItemCodeSize));
  EXPECT_EQ(typed, (std::vector<std::pair<int, std::string>>{{2, "NI"}, {5, "P12"}})) << screen_;
}

TEST_F(DocReorderKeyTest, ABillingCodeBringsOnlyItsCodeAndAmount) {
  DocStoreDated(kDocInvoice, "100", "C1", 20260101, {{.item = "C FRT", .qty = 0, .price = 0, .kind = kLineCode}});
  Stored(kDocInvoice, {}, 'N', "4100");
  Run(kDocInvoice, "Alt+H F10 F10 Esc");
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocInvoice, script_.header);
  ASSERT_EQ(lines.size(), 1u) << screen_;
  EXPECT_EQ(lines[0].LineKind, kLineCode);
  EXPECT_EQ(Trim(lines[0].ItemCode, kItemCodeSize), "C FRT");
  EXPECT_DOUBLE_EQ(lines[0].QtyOrdered, 0) << "the quantity is left alone";
  EXPECT_DOUBLE_EQ(lines[0].ExtendedAmount, 25);
  EXPECT_EQ(screen_.find("price has changed"), std::string::npos) << screen_;
  EXPECT_TRUE(NothingLeft());
}

// Today's price 9.50 against the earlier 10.00: the user chooses.
TEST_F(DocReorderKeyTest, OnAnInvoiceADifferentPriceTodayAsksWhichToApply) {
  DocStoreDated(kDocInvoice, "100", "C1", 20260101, {{.item = "P95", .qty = 3, .price = 10}});
  struct Case {
    const char* answer;
    double price;
  };
  int n = 0;
  for (const Case& c : {Case{"Right Enter", 10}, Case{"Enter", 9.5}}) {
    script_ = Script{};
    char number[16];
    std::snprintf(number, sizeof number, "%d", 5000 + n++);
    Stored(kDocInvoice, {}, 'N', number);
    Run(kDocInvoice, std::string("Alt+H F10 ") + c.answer + " F10 Esc");
    EXPECT_NE(screen_.find("This item's price has changed."), std::string::npos) << screen_;
    EXPECT_NE(screen_.find("Current price: 9.5000"), std::string::npos) << screen_;
    EXPECT_NE(screen_.find("Previous price: 10.0000"), std::string::npos) << screen_;
    EXPECT_NE(screen_.find("Apply Previous Price"), std::string::npos) << screen_;
    const std::vector<TagBiPoDetail> lines = LinesOf(kDocInvoice, script_.header);
    ASSERT_EQ(lines.size(), 1u) << c.answer << "\n" << screen_;
    EXPECT_DOUBLE_EQ(lines[0].UnitPrice, c.price) << c.answer;
    EXPECT_DOUBLE_EQ(lines[0].QtyOrdered, 3) << c.answer;
    EXPECT_NEAR(lines[0].ExtendedAmount, 3 * c.price, 0.005) << c.answer;
  }
  // A sales return keeps the earlier price without asking.
  script_ = Script{};
  Stored(kDocSalesReturn, {}, 'N', "5100");
  Run(kDocSalesReturn, "Alt+H F10 F10 Esc");
  EXPECT_EQ(screen_.find("price has changed"), std::string::npos) << screen_;
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocSalesReturn, script_.header);
  ASSERT_EQ(lines.size(), 1u) << screen_;
  EXPECT_DOUBLE_EQ(lines[0].UnitPrice, 10);
  EXPECT_TRUE(NothingLeft());
}

}  // namespace doclinestest

// The lines page run on the document window over a stored or new document:
// what the item field makes of each kind of item, the quantity, discount and
// amount fields, and the keys that leave the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bookscheck.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "core/syspref.h"
#include "docs/doc_company.h"
#include "docs/doc_header.h"
#include "docs/doc_kinds.h"
#include "docs/doc_lines.h"
#include "docs/doc_session.h"
#include "maint/bipocode/bipocode_screen.h"
#include "maint/journal/journal_screen.h"
#include "maint/product/product_screen.h"
#include "maint/warehouse/warehouse_screen.h"
#include "mastertyped.h"
#include "maint/masteritem/masteritem_screen.h"
#include "memberbytes.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/files.h"
#include "posting/openitems/oiheader.h"
#include "records/altproduct_record.h"
#include "records/assembly_record.h"
#include "records/bom_record.h"
#include "records/journal_record.h"
#include "records/acctnumber.h"
#include "records/systempref_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"
#include "records/bipocode_record.h"
#include "records/msgcode_record.h"
#include "records/product_record.h"
#include "records/serial_record.h"
#include "records/transinfopref_record.h"
#include "records/warehouse_record.h"
#include "screens.h"
#include "filenew.h"
#include "syspreftyped.h"
#include "settings/systemdate.h"
#include "writertest.h"

namespace doclinestest {

// The window over one document: the header page as it runs, the lines page
// seen from the header it was handed; the second visit to the header ends
// the window.
struct Script {
  TagBiPoHeader header{};  // as the header page handed it to the lines page
  std::string open;        // number of the stored document the window opens; "" a new one
  bool viewOnly = false;   // it is posted: the header page shows it and goes on without a key
  int headerVisits = 0;
  int32_t linesEnteredSeen = 0;  // the header page's mark, as the second visit found it
  std::vector<int32_t> pageResults;
  int32_t saved = 0;  // what the footer's save gave
};
Script* g_script = nullptr;

int32_t Header(TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  if (++g_script->headerVisits > 1) {
    g_script->linesEnteredSeen = w->session.docFlag1;
    return kPkKeyEsc;
  }
  return DocHeaderPage(form);
}
int32_t Lines(TagForm* form, int32_t key) {
  g_script->header = DocWindowOf(form)->session.header;
  const int32_t result = DocLinesPage(form, key);
  g_script->pageResults.push_back(result);
  return result;
}
// The footer saves as its F10 does: a window leaves no document unsaved.
int32_t Footer(TagForm* form) {
  if (DocWindow* w = DocWindowOf(form)) {
    DocSession& s = w->session;
    s.footerKey = kPkKeyF10;
    s.footerField = 0;
    s.footerTax = s.header.tax1.amount;
    g_script->saved = DocSavePost(form);
  }
  return kPkKeyEsc;
}
constexpr DocPages kPages{&Header, &Lines, &Footer};

// What a probe saw of the row editor at one key read.
struct RowSeen {
  TagBiPoDetail line{};
  TagProduct product{};
  int field = 0;
  int row = -1;
  int modes[kLfCount + 1] = {};
  std::string texts[kLfCount + 1];
  std::vector<std::string> grid;  // each visible row's item and amount as the grid shows them
};

std::string Trim(const char* s, size_t n) {
  std::string t(s, strnlen(s, n));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// A row of a document typed on its window: the item, the quantity and keys
// typed after it (a price), or keys of its own after the item (a code).
struct Row {
  const char* item = "P1";
  double qty = 1;
  std::string after = "";
  std::string keys = "";
};

class DocLinesTest : public DocCompany {
 protected:
  // A company made by File > New in 2024 (numbers from the counters, as a
  // new company keeps them); accounts of their own for each use, as the
  // books check tells them apart, and the interface accounts typed on their
  // screens, then the ledger on line, as documents are saved into a
  // company's books.
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    PkProgramDateSet(20240115);
    filenew::Made(dir_, "Lines Test Company");
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
    g_script = &script_;
    DocChartTyped({{"4600", "Freight out", "R"}});
    mastertyped::BankAccount("1010", 100);
    DocInterfaceTyped();
    Options({});
    mastertyped::Tax("T0", "2300", "0");
    mastertyped::Terms("N30", "", 30);
    // Opening stock is dated on the working date: one of the company's periods.
    ProgramDate("01152024");
    mastertyped::Customer("C1", {{kCVFieldName, "C1"}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "T0"},
                                 {kCFieldTerms, "N30"}});
    mastertyped::Vendor("V1", {{kCVFieldName, "V1"}, {kVFieldControlAcct, "2000"}, {kVFieldTax, "T0"},
                               {kVFieldTerms, "N30"}});
    ASSERT_STREQ(Item("P1", "20", "8", "10", {{kProdFieldSellMeasure, "EACH"}}).sellMeasure, "EACH");
    const TagProduct p12 =
        Item("P12", "24", "12", "10", {{kProdFieldBuyFraction, "12"}, {kProdFieldSellFraction, "12"}});
    ASSERT_DOUBLE_EQ(p12.quantityOnHand, 120) << "ten measures of twelve";
    ASSERT_EQ(Item("NI", "5", "", "", {{kProdFieldType, "I"}}).productType, kProdTypeNonInventory);
    Item("FAR", "5", "", "5");
    ASSERT_EQ(mastertyped::Service("SRV", {{kServFieldDescription, "Labour"}}).activeFlag, kItemActive);
    {
      char key[sizeof(BiPoCodeRec::code)] = {};
      CodeStoredForm(key, "FRT", 5);
      BiPoCodeScreen screen(kBillingCodeFile);
      const BiPoCodeRec frt = mastertyped::TypedOn<BiPoCodeRec>(
          screen, BillCodeFieldTable(), "FRT",
          {{kBiPoFieldDescription, "Freight out"}, {kBiPoFieldAccount, "4600"}, {kBiPoFieldTaxable, "N"},
           {kBiPoFieldFlag71, "Y"}, {kBiPoFieldFlag72, "N"}, {kBiPoFieldAmount, "25"}},
          kBillingCodeFile, key);
      ASSERT_DOUBLE_EQ(frt.amount, 25);
      ASSERT_EQ(frt.flag71, 'Y');
    }
    {
      char key[sizeof(MessageCodeRec::code)] = {};
      CodeStoredForm(key, "THX", sizeof key - 1);
      MsgCodeScreen screen;
      const MessageCodeRec thx = mastertyped::SavedBy<MessageCodeRec>(
          screen, "\"THX\" Enter \"Thank you\" Enter \"for your order\" Enter \"of today\" Enter \"N\"",
          kMessageCodeFile, key);
      ASSERT_STREQ(thx.lines[2], "of today");
    }
  }
  // The program date moved on the system date screen, as a user moves it
  // (MMDDYYYY); the session's dates are put back when the test ends.
  void ProgramDate(const char* date) {
    if (!dateMoved_) savedDates_ = {SharedStateGet()->startDate, SharedStateGet()->workingDate, PkProgramDate()};
    dateMoved_ = true;
    ScreenRecorder keys(std::string("\"") + date + "\" F10");
    EXPECT_EQ(EditSystemDate(0), kPkKeyF10) << keys.All();
  }
  bool dateMoved_ = false;
  std::array<int32_t, 3> savedDates_{};
  // The ledger on line and the options given, typed on System Preferences.
  void Options(std::initializer_list<std::pair<int, char>> more) {
    std::vector<syspreftyped::Option> all{{kSysOptGLOnLine, 'Y'}};
    for (auto [option, value] : more) all.push_back({option, value});
    syspreftyped::Change(all);
  }
  // A new product typed on its screen: "Item <code>", the price, the cost
  // as its three costs and the fields given; the quantity (in selling
  // measures) entered as its beginning balance at the cost. As stored.
  static TagProduct Item(const char* code, const char* price, const char* cost = "", const char* onHand = "",
                         std::vector<mastertyped::Typed> more = {}) {
    more.push_back({kProdFieldDescription, std::string("Item ") + code});
    more.push_back({kProdFieldPrice, price});
    if (*cost)
      for (int field : {kProdFieldStandardCost, kProdFieldAverageCost, kProdFieldLastCost}) more.push_back({field, cost});
    TagProduct p = mastertyped::Product(code, more);
    if (*onHand) p = mastertyped::Stock(code, onHand, *cost ? cost : "0");
    return p;
  }
  // An assembly typed on its screen and billed one of each component; a kit
  // when asked. As stored.
  static TagProduct Assembly(const char* code, const char* price, const char* cost, const char* onHand,
                             const std::vector<mastertyped::Component>& bill, bool kit = false) {
    Item(code, price, cost, onHand);
    mastertyped::Bill(code, bill);
    if (!kit) return ProductOf(code);
    return mastertyped::Product(code, {{kProdFieldKit, "Y"}});
  }
  void TearDown() override {
    g_script = nullptr;
    if (dateMoved_) {
      SharedStateGet()->startDate = savedDates_[0];
      SharedStateGet()->workingDate = savedDates_[1];
      PkProgramDateSet(savedDates_[2]);
    }
    PkProgramDateSet(0);
    DocCompany::TearDown();
  }

  static const char* PartyOf(int kind) { return DocKindIsPurchase(kind) ? "V1" : "C1"; }
  // The header page's keys for a new document of the kind: the next number,
  // the date as MMDDYY (in the working period when none is given), the party
  // and F10 to the lines.
  static std::string NewHeaderKeys(int kind, const char* date = nullptr, const char* party = nullptr) {
    return std::string("Enter \"") + (date ? date : "011524") + "\" Enter \"" + (party ? party : PartyOf(kind)) +
           "\" Enter F10";
  }
  // Keys of a row typed on the lines page: the item, past its description,
  // the quantity; End saves it and goes on to the empty row.
  static std::string RowKeys(const Row& r) {
    if (!r.keys.empty()) return "\"" + std::string(r.item) + "\" " + r.keys + " ";
    char qty[32];
    std::snprintf(qty, sizeof qty, "%g", r.qty);
    return "\"" + std::string(r.item) + "\" Enter Enter " + Typed(qty) + " " + r.after + " End ";
  }
  // A document of the kind typed on its window with the rows given, dated
  // (MMDDYY) and for the party when given, and saved with F10 on the footer;
  // the next Run opens it. Its header as stored. saved: the lines it holds
  // then (-1: one for each row).
  TagBiPoHeader Stored(int kind, const std::vector<Row>& rows, int saved = -1, const char* date = nullptr,
                       bool posted = false, const char* party = nullptr) {
    std::string keys = NewHeaderKeys(kind, date, party) + " ";
    for (const Row& r : rows) keys += RowKeys(r);
    FormProbe typed(keys + "F10 F10 Esc Esc");
    TagBiPoHeader h{};
    typed.probe = [&](int, TagForm* form) {
      if (DocWindow* w = DocWindowOf(form); w && w->session.header.docNumber[0]) h = w->session.header;
    };
    EXPECT_EQ(DocEntrySession(kind, {}), 1);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, &h, kBiPoHeaderKeySize);
    h = ReadBack<TagBiPoHeader>(DocKindInfoOf(kind)->headerFile, key, kBiPoHeaderKeySize);
    EXPECT_EQ(LinesOf(kind, h).size(), saved < 0 ? rows.size() : static_cast<size_t>(saved)) << typed.All();
    script_.open = Trim(h.docNumber, sizeof h.docNumber);
    script_.header = h;
    if (posted) MarkPosted(kind, &script_.header);
    skipBooks_ = skipBooks_ || posted;  // a document marked posted by hand has no posting behind it
    script_.viewOnly = posted;
    return script_.header;
  }
  // The same, then marked posted as the conversion of older files carries
  // a posted document: the only way one not deleted comes to be so.
  TagBiPoHeader StoredPosted(int kind, const std::vector<Row>& rows) { return Stored(kind, rows, -1, nullptr, true); }

  // The script's stored document opened on its window, the keys typed on
  // its lines page and the document saved again with F10 on the footer.
  void Changed(int kind, const std::string& keys) {
    ScreenRecorder typed("F10 " + keys + " F10 F10 Esc Esc");
    const std::string launch = "tranno='" + script_.open + "'";
    EXPECT_EQ(DocEntrySession(kind, DocLaunchParse(launch.c_str())), 1);
    const std::string shown = typed.All();
    EXPECT_EQ(shown.find("rror"), std::string::npos) << shown;
  }

  // Posted, as the conversion of older files carries a document: no program
  // run of this system leaves one so.
  static void MarkPosted(int kind, TagBiPoHeader* h) {
    FileHandle f;
    ASSERT_EQ(f.Open(DocKindInfoOf(kind)->headerFile), 0);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, h, kBiPoHeaderKeySize);
    ASSERT_EQ(NxRead(nx::kOpGetEqual, f.get(), key, h, sizeof *h), 0);
    h->posted = 'Y';
    ASSERT_EQ(NxWrite(nx::kOpUpdate, f.get(), nullptr, h, sizeof *h), 0);
  }

  // Runs the kind's window on the script's document, the keys after the
  // header page's (head: other keys there); seen(i) keeps the row editor at
  // the i-th key read of keys.
  void Run(int kind, const std::string& keys, const std::string& headKeys = "") {
    const std::string head = !headKeys.empty()   ? headKeys
                             : script_.viewOnly  ? ""
                             : script_.open.empty() ? NewHeaderKeys(kind)
                                                    : "F10";
    headKeys_ = KeyCount(head);
    seen_.assign(headKeys_ + KeyCount(keys) + 1, RowSeen{});
    FormProbe probe(head.empty() ? keys : head + " " + keys);
    probe.probe = [&](int index, TagForm* form) {
      if (atRead_ && index >= static_cast<int>(headKeys_)) atRead_(index - static_cast<int>(headKeys_));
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
      for (int row = 0; row < w->session.lines.visibleRows; ++row)
        r.grid.push_back(PkAreaCellText(&form->window, kDocGridArea, 2 * row, kLfItem) + "|" +
                         PkAreaCellText(&form->window, kDocGridArea, 2 * row, kLfAmount));
      header_ = w->session.header;
      seen_[index] = r;
    };
    DocEntryParts parts;
    parts.pages = &kPages;
    const std::string launch = script_.open.empty() ? "" : "tranno='" + script_.open + "'";
    EXPECT_EQ(DocEntrySession(kind, DocLaunchParse(launch.c_str()), parts), 1);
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
  // The product as stored.
  static TagProduct ProductOf(const char* code) {
    FileHandle f;
    TagProduct p{};
    if (f.Open(kProductFile) != 0) return p;
    char key[nx::kMaxKeyLength] = {};
    ItemCodeForm(key, code);
    if (NxRead(nx::kOpGetEqual, f.get(), key, &p, sizeof p) != 0) return TagProduct{};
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
  const RowSeen& After(const std::string& start) const { return seen_.at(headKeys_ + KeyCount(start)); }

  Script script_;
  size_t headKeys_ = 0;  // the header page's keys before the script's
  std::function<void(int)> atRead_;  // called at each key read of the script's keys, by index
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
    double amount;
    bool textOpen;
  } cases[] = {{"C FRT", kLineCode, 25, true}, {"D", kLineDescription, 0, true}, {"H", kLineHidden, 0, true}};
  for (const Case& c : cases) {
    script_ = Script{};
    messages_.clear();
    Run(kDocInvoice, "\"" + std::string(c.typed) + "\" Enter Esc");
    const RowSeen& after = After("\"" + std::string(c.typed) + "\" Enter");
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(after.line.LineKind, c.kind);
    EXPECT_EQ(MemberBytes(after.line.ItemCode), ItemCodeBytes(c.typed));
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
  } cases[] = {{kDocReceiving, "NI", kMsgPurchaseNonInventory},  // before any order of its number
               {kDocPurchaseOrder, "SRV", kMsgPurchaseService},
               {kDocPurchaseOrder, "NI", kMsgPurchaseNonInventory}};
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
  // FAR put in W2 as a user does: the warehouse typed on its screen, FAR
  // listed under a master item there.
  {
    ScreenRecorder keys("\"W2\" Enter \"Second store\" F10 Esc");
    EditWarehouses(nullptr);
    EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
  }
  {
    ScreenRecorder master("\"WM\" Enter \"Far items\" F10 Esc");
    EXPECT_EQ(EditMasterItems(nullptr), 0);
    EXPECT_EQ(master.KeysLeft(), 0u) << master.All();
  }
  {
    ScreenRecorder keys("\"WM\" Enter Ctrl+End Enter \"FAR\" Enter \"W2\" Enter F10 Esc");
    EXPECT_EQ(EditMasterItems(nullptr), 0);
    EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
    char wh[sizeof(TagProduct::warehouseCode)] = {};
    WarehouseCodeForm(wh, "W2");
    EXPECT_EQ(std::memcmp(ProductOf("FAR").warehouseCode, wh, sizeof wh), 0) << keys.All();
  }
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
  Stored(kDocInvoice, {{.item = "P1", .qty = 2}});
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

// F5 from the shipped field, the row's own product chosen again: what was
// typed there is received. The choice left the field as filled, without its
// check, and the line was stored with the quantity while the product kept
// its stock.
TEST_F(DocLinesTest, AQuantityTypedBeforeF5ChoosesTheRowsOwnProductIsReceived) {
  const double onHand = ProductOf("P1").quantityOnHand;
  Run(kDocReceiving, "\"P1\" Enter Enter \"4\" F5 Enter Enter F10 Esc Esc");
  const std::vector<TagBiPoDetail> saved = LinesOf(kDocReceiving, script_.header);
  ASSERT_EQ(saved.size(), 1u) << screen_;
  EXPECT_EQ(Trim(saved[0].ItemCode, kItemCodeSize), "P1");
  EXPECT_DOUBLE_EQ(saved[0].QtyShipped, 4);
  EXPECT_DOUBLE_EQ(ProductOf("P1").quantityOnHand - onHand, 4) << screen_;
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
  Stored(kDocInvoice, {{.item = "P1", .qty = 1}});
  Run(kDocInvoice, "Home F10");
  EXPECT_EQ(script_.pageResults, std::vector<int32_t>{kPkKeyF10}) << screen_;
  script_ = Script{};
  Run(kDocQuote, "F7");
  EXPECT_EQ(script_.pageResults, std::vector<int32_t>{kPkKeyF7}) << screen_;
  // A posted document stays on its first row with Up; Esc leaves it.
  script_ = Script{};
  StoredPosted(kDocInvoice, {{.item = "P1", .qty = 1}});
  Run(kDocInvoice, "Home Up Esc");
  const RowSeen& stayed = After("Home Up");
  EXPECT_EQ(script_.pageResults, std::vector<int32_t>{kPkKeyEsc}) << screen_;
  EXPECT_EQ(stayed.row, 0);
}

TEST_F(DocLinesTest, ShiftF6OnTheEmptyLastRowDeletesNothing) {
  Stored(kDocInvoice, {{.item = "P1", .qty = 1}});
  Run(kDocInvoice, "Shift+F6 Enter Esc");
  EXPECT_EQ(LinesOf(kDocInvoice, script_.header).size(), 1u) << screen_;
}

TEST_F(DocLinesTest, TheRowsAreCappedAtThePagesRowTable) {
  EXPECT_EQ(DocLinesVisibleOf(16), 8);
  EXPECT_EQ(DocLinesVisibleOf(17), 8);
  EXPECT_EQ(DocLinesVisibleOf(1000), kDocRowTable);
  EXPECT_EQ(DocLinesVisibleOf(-1), 0);
}

TEST_F(DocLinesTest, AStoredLineGivenAnotherProductLeavesTheTotalsTheSumOfTheRows) {
  // Two stored lines; the first takes P12 (no quantity yet), then 3 of it.
  Stored(kDocInvoice, {{.item = "P1", .qty = 2}, {.item = "P12", .qty = 1}});
  const double second = LinesOf(kDocInvoice, script_.header).at(1).ExtendedAmount;
  Run(kDocInvoice, "Home \"P12\" Enter Enter " + Typed("3") + " End Esc Esc");
  EXPECT_DOUBLE_EQ(After("Home \"P12\" Enter").line.ExtendedAmount, 0) << screen_;
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocInvoice, script_.header);
  ASSERT_EQ(lines.size(), 2u) << screen_;
  EXPECT_EQ(Trim(lines[0].ItemCode, kItemCodeSize), "P12");
  EXPECT_DOUBLE_EQ(lines[0].ExtendedAmount, 3 * second);
  // The totals as the window left them; the books check has the stored header.
  EXPECT_DOUBLE_EQ(header_.subtotal, lines[0].ExtendedAmount + second) << screen_;
}

TEST_F(DocLinesTest, AStoredDocumentOpensAtItsEndAndHomeGoesToTheFirstLine) {
  std::vector<Row> lines;
  for (int i = 0; i < 12; ++i) lines.push_back({.item = "P1", .qty = 1});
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
  StoredPosted(kDocInvoice, {{.item = "P1", .qty = 1}});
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
  Stored(kDocInvoice, {{.item = "P1", .qty = 1}});
  ASSERT_EQ(NxFaultSet("ZORINDT.DB", nx::kFaultWrite, 1, nx::kConflict), 0);
  Run(kDocInvoice, "Home Enter Enter \"3\" Enter Enter Enter Enter Esc");
  NxFaultClear();
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocInvoice, script_.header);
  ASSERT_EQ(lines.size(), 1u) << screen_;
  EXPECT_DOUBLE_EQ(lines[0].QtyOrdered, 3);
  EXPECT_EQ(lines[0].LineNo, 5);
}

TEST_F(DocLinesTest, AKitGetsItsComponentLinesWhenItsRowIsLeft) {
  ASSERT_EQ(Assembly("KIT", "50", "", "5", {{"P1", "2"}}, true).kitFlag, 'Y');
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
  {
    HookRecorder typed("\"P1\" Enter Alt+P \"P12\" Enter F10 Esc");
    ProductScreen screen;
    screen.Run(nullptr);
    ASSERT_EQ(All<TagAltProduct>(kProductAltFile).size(), 1u) << typed.All();
  }
  script_ = Script{};
  Run(kDocInvoice, "\"P1\" Alt+P Enter Esc");
  EXPECT_EQ(Trim(After("\"P1\" Alt+P Enter").line.ItemCode, kItemCodeSize), "P12") << screen_;
  EXPECT_EQ(After("\"P1\" Alt+P Enter").line.SellFraction, 12);
}

TEST_F(DocLinesTest, AReceivingFromAnOrderStartsWithNothingReceivedAndLinesTakeTheHeadersParty) {
  mastertyped::Vendor("V2", {{kCVFieldName, "V2"}, {kVFieldControlAcct, "2000"}, {kVFieldTax, "T0"},
                             {kVFieldTerms, "N30"}});
  Stored(kDocPurchaseOrder, {{.item = "P1", .qty = 4}, {.item = "P1", .qty = 2}});
  // The order received under its number, dated and its vendor changed on
  // the header: the lines still name the vendor the order had.
  script_ = Script{};
  Run(kDocReceiving, "Esc", "\"1\" Enter Enter \"011524\" Enter " + Typed("V2") + " Enter F10");
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocReceiving, script_.header);
  ASSERT_EQ(lines.size(), 2u) << screen_;
  for (const TagBiPoDetail& l : lines) {
    EXPECT_DOUBLE_EQ(l.QtyShipped, 0);
    EXPECT_DOUBLE_EQ(l.ExtendedAmount, 0);
    EXPECT_EQ(MemberBytes(l.CustVendCode), std::string("V2        \0", 11));
  }
  EXPECT_DOUBLE_EQ(header_.subtotal, 0);
}

TEST_F(DocLinesTest, DownPastTheLastRowScrollsOneLine) {
  std::vector<Row> lines;
  for (int i = 0; i < 6; ++i) lines.push_back({.item = "P1", .qty = static_cast<double>(i + 1)});
  Stored(kDocInvoice, lines);
  Run(kDocInvoice, "Home Down Down Down Down Down Up Esc");
  // The grid moves with the lines: each row shows the line it holds.
  const std::vector<TagBiPoDetail> onFile = LinesOf(kDocInvoice, script_.header);
  ASSERT_EQ(onFile.size(), 6u);
  for (const char* keys : {"Home Down Down Down", "Home Down Down Down Down", "Home Down Down Down Down Down"}) {
    SCOPED_TRACE(keys);
    const RowSeen& seen = After(keys);
    ASSERT_EQ(seen.grid.size(), 4u);
    const int first = static_cast<int>(std::find_if(onFile.begin(), onFile.end(), [&](const TagBiPoDetail& l) {
                                         return l.LineNo == seen.line.LineNo;
                                       }) - onFile.begin()) - seen.row;
    for (int row = 0; row < 4; ++row) {
      const auto at = static_cast<size_t>(first + row);
      char amount[32];
      std::snprintf(amount, sizeof amount, "%.2f", at < onFile.size() ? onFile[at].ExtendedAmount : 0.0);
      const std::string& shown = seen.grid[static_cast<size_t>(row)];
      if (at < onFile.size()) {
        EXPECT_EQ(shown.substr(0, 2), "P1") << row;
        EXPECT_NE(shown.find(amount), std::string::npos) << row << ": " << shown << " for " << amount;
      } else {
        EXPECT_EQ(shown.find_first_not_of(" |"), std::string::npos) << row << ": " << shown;
      }
    }
  }
  EXPECT_EQ(After("Home Down Down Down").row, 3);
  EXPECT_EQ(After("Home Down Down Down").line.LineNo, 20);
  EXPECT_EQ(After("Home Down Down Down Down").row, 3);
  EXPECT_EQ(After("Home Down Down Down Down").line.LineNo, 25);
  EXPECT_EQ(After("Home Down Down Down Down Down Up").row, 2);
  EXPECT_EQ(After("Home Down Down Down Down Down Up").line.LineNo, 25);
}

TEST_F(DocLinesTest, ShiftF6OnTheEmptyRowRefusesTheBlankItem) {
  Run(kDocInvoice, "Shift+F6 Enter Esc");
  EXPECT_TRUE(Saw(kMsgItemBlank)) << screen_;
}

TEST_F(DocLinesTest, ShiftF6DeletesTheLineWithItsStockAndTheNextNumberStartsAgain) {
  Stored(kDocInvoice, {{.item = "P1", .qty = 1}});
  Run(kDocInvoice, "Home Shift+F6 \"P12\" Enter Enter Enter Enter Enter Enter Esc");
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocInvoice, script_.header);
  ASSERT_EQ(lines.size(), 1u) << screen_;
  EXPECT_EQ(Trim(lines[0].ItemCode, kItemCodeSize), "P12");
  EXPECT_EQ(lines[0].LineNo, 5) << "the only line gone, numbering starts again";
  EXPECT_DOUBLE_EQ(ProductOf("P1").quantityCommitted, 0) << "its stock went back";
}

TEST_F(DocLinesTest, ShiftF6OnAKitTakesItsComponentLinesWithIt) {
  ASSERT_EQ(Assembly("KIT", "50", "", "5", {{"P1", "2"}}, true).kitFlag, 'Y');
  // The kit's component line follows it, as saving the kit puts it in.
  const TagBiPoHeader d = Stored(kDocInvoice, {{.item = "KIT", .qty = 1}, {.item = "P1", .qty = 1}}, 3);
  ASSERT_EQ(LinesOf(kDocInvoice, d)[1].LineKind, kLineDescription);
  Run(kDocInvoice, "Home Shift+F6 Esc");
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocInvoice, script_.header);
  ASSERT_EQ(lines.size(), 1u) << screen_;
  EXPECT_EQ(Trim(lines[0].ItemCode, kItemCodeSize), "P1");
}

TEST_F(DocLinesTest, F6DeletesTheDocumentOnlyWhenConfirmedAndInsideTheWorkingPeriod) {
  // The document dated as typed on its header.
  auto dated = [&](const char*, const char* date) { Stored(kDocInvoice, {{.item = "P1", .qty = 1}}, -1, date); };
  // No: nothing changes.
  dated("4001", "011524");
  Run(kDocInvoice, "Home F6 Enter Esc");
  EXPECT_EQ(LinesOf(kDocInvoice, script_.header).size(), 1u) << screen_;
  EXPECT_EQ(script_.pageResults, std::vector<int32_t>{kPkKeyF10});
  // Yes: the document goes and the page ends with F6.
  script_ = Script{};
  dated("4002", "011524");
  Run(kDocInvoice, "Home F6 Left Enter Esc");
  EXPECT_TRUE(LinesOf(kDocInvoice, script_.header).empty()) << screen_;
  EXPECT_EQ(script_.pageResults, std::vector<int32_t>{kPkKeyF6});
  // The period closed by another station while the document is open, the
  // current one now March: refused before anything is touched.
  script_ = Script{};
  messages_.clear();
  dated("4003", "011524");
  atRead_ = [&](int index) {
    if (index != 1) return;
    PeriodsRec moved = gnrlfile::TwelvePeriods(2024, 3);
    moved.entries[0].status = 'C';
    Put(moved);
  };
  Run(kDocInvoice, "Home F6 Left Enter Enter Esc");
  EXPECT_TRUE(Saw(15) || Saw(17) || Saw(19)) << screen_;
  EXPECT_EQ(LinesOf(kDocInvoice, script_.header).size(), 1u);
}

TEST_F(DocLinesTest, F9OpensTheSerialListOfASerialisedProductOnly) {
  Stored(kDocInvoice, {{.item = "P1", .qty = 1}});
  Run(kDocInvoice, "Home F9 Enter Esc");
  EXPECT_NE(screen_.find("not use serial numbers"), std::string::npos) << screen_;
  // P1 made serialised once the invoice was typed.
  const std::string open = script_.open;
  script_ = Script{};
  script_.open = open;
  Create({kSerialDetailFile, kSerialNumberFile});
  ASSERT_EQ(mastertyped::Product("P1", {{kProdFieldSerial, "Y"}}).serialFlag, 'Y');
  Run(kDocInvoice, "Home F9 Esc Esc");
  EXPECT_EQ(screen_.find("not use serial numbers"), std::string::npos) << screen_;
  EXPECT_NE(screen_.find("Serial Numbers"), std::string::npos) << screen_;
}

// A serialised product asks for its numbers as its quantity is entered: a
// receiving of 2 takes two, Esc naming none refuses the quantity, and an
// invoice line picks the one it ships from the numbers in stock (F5).
TEST_F(DocLinesTest, AQuantityOfASerialisedProductAsksForItsSerialNumbers) {
  Create({kSerialNumberFile});
  ASSERT_EQ(mastertyped::Product("P1", {{kProdFieldSerial, "Y"}}).serialFlag, 'Y');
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
  Stored(kDocInvoice, {{.item = "P1", .qty = 1}});
  Run(kDocInvoice, "Home Shift+F5 Enter Esc");
  EXPECT_NE(screen_.find("is not an assembly"), std::string::npos) << screen_;
}

TEST_F(DocLinesTest, ShiftF5AsksFirstWhenPurchasesOfThePeriodAreNotPosted) {
  ASSERT_EQ(Assembly("ASM", "50", "", "5", {{"P1", "1"}}).assemblyFlag, 'Y');
  // A receiving of the same day, saved and not posted.
  Stored(kDocReceiving, {{.item = "P1", .qty = 1}});
  const TagBiPoHeader d = Stored(kDocInvoice, {{.item = "ASM", .qty = 1}});
  Run(kDocInvoice, "Home Shift+F5 Enter Esc");
  EXPECT_NE(screen_.find("not posted yet"), std::string::npos) << screen_;
  EXPECT_EQ(LinesOf(kDocInvoice, d).size(), 1u);
}

// F8, Master item: the product the master item screen makes (here by F7,
// listed to a file) comes back to the line as its item.
TEST_F(DocLinesTest, F8ToAMasterItemBringsTheProductItMadeToTheLine) {
  {
    HookRecorder typed("\"W1\" Enter \"Main\" F10 Esc");
    WarehouseScreen screen;
    screen.Run(nullptr);
    ASSERT_EQ(All<TagWarehouse>(kWarehouseFile).size(), 1u) << typed.All();
  }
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
  const TagBiPoHeader d = Stored(kDocInvoice, {{.item = "P1", .qty = 1}});
  Run(kDocInvoice, "Home Enter Enter " + Typed("3") + " F8 Right Right Right Enter Esc Esc");
  EXPECT_NE(screen_.find("Add or change which kind of item?"), std::string::npos) << screen_;
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocInvoice, d);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(lines[0].QtyOrdered, 3) << screen_;
  EXPECT_DOUBLE_EQ(ProductOf("P1").quantityCommitted, 3);
}

// Shift+F6 from a number of the row: the field's own exit runs first, so the
// deletion gives back the stock the line took, and a discount the exit
// corrects keeps the line.
TEST_F(DocLinesTest, ShiftF6FinishesTheFieldItLeavesFirst) {
  TagBiPoHeader d = Stored(kDocInvoice, {{.item = "P1", .qty = 1}});
  Run(kDocInvoice, "Home Enter Enter " + Typed("3") + " Shift+F6 Esc");
  EXPECT_TRUE(LinesOf(kDocInvoice, d).empty()) << screen_;
  EXPECT_DOUBLE_EQ(ProductOf("P1").quantityCommitted, 0) << "the 3 the line took went back";

  script_ = Script{};
  d = Stored(kDocInvoice, {{.item = "P1", .qty = 1}});
  const std::string refused = "Home Enter Enter Enter Enter Enter " + Typed("150") + " Shift+F6";
  Run(kDocInvoice, refused + " Esc");
  EXPECT_EQ(After(refused).field, kLfDiscount) << screen_;
  EXPECT_NE(After(refused).texts[kLfDiscount].find("100.000"), std::string::npos) << screen_;
  EXPECT_EQ(LinesOf(kDocInvoice, d).size(), 1u);
}

// A stored row left from its price without the item checked in this visit:
// the line is written with the product read for it, its stock unchanged.
TEST_F(DocLinesTest, ARowWhoseProductWasNotReadIsWrittenWithTheProductAsStored) {
  const TagBiPoHeader d = Stored(kDocInvoice, {{.item = "P1", .qty = 1}});
  Run(kDocInvoice, "Home Enter Enter Enter Enter " + Typed("30") + " F10 Esc");
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocInvoice, d);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(lines[0].UnitPrice, 30) << screen_;
  EXPECT_DOUBLE_EQ(lines[0].ExtendedAmount, 30);
  EXPECT_DOUBLE_EQ(ProductOf("P1").quantityCommitted, 1);
}

// Esc from the on-the-fly assembly builds nothing: the row keeps the cost
// it had, whatever the product's cost is now.
TEST_F(DocLinesTest, EscFromTheOnTheFlyAssemblyKeepsTheRowsCost) {
  Create({kAssemblyLineFile});
  ASSERT_EQ(Assembly("ASM", "50", "7", "5", {{"P1", "1"}}).assemblyFlag, 'Y');
  // Typed at a cost of 7; five more received at 17 since.
  const TagBiPoHeader d = Stored(kDocInvoice, {{.item = "ASM", .qty = 1}});
  const Script invoice = script_;
  Stored(kDocReceiving, {{.item = "ASM", .qty = 5, .after = "Enter " + Typed("17")}});
  script_ = invoice;
  ASSERT_NE(ProductOf("ASM").averageCost, 7);
  // Yes to assembling while the receiving is not posted, then Esc.
  Run(kDocInvoice, "Home Shift+F5 Left Enter Esc Esc F10 Esc");
  EXPECT_NE(screen_.find("Assemble on the Fly"), std::string::npos) << screen_;
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocInvoice, d);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(lines[0].UnitCost, 7) << screen_;
}

// Shift+F5 built and posted: the row takes the assembled product's new cost.
TEST_F(DocLinesTest, ShiftF5BuildsPostsAndTheRowTakesTheNewCost) {
  Create({kAssemblyLineFile});
  Options({{kSysOptCostingMethod, 'A'}});
  {
    HookRecorder typed("\"AS\" Enter F10 Esc");
    JournalScreen screen;
    screen.Run(nullptr);
    bool as = false;
    for (const JournalRec& j : All<JournalRec>(kJournalFile)) as = as || FieldTextOf(j.code, sizeof j.code) == "AS";
    ASSERT_TRUE(as) << typed.All();
  }
  Item("C", "5", "4", "10");
  ASSERT_EQ(Assembly("ASM", "50", "", "", {{"C", "2"}}).assemblyFlag, 'Y');
  const TagBiPoHeader d = Stored(kDocInvoice, {{.item = "ASM", .qty = 1}});
  Run(kDocInvoice, "Home Shift+F5 Enter \"KIT\" Enter \"1\" Enter F10 Enter F10 Esc");
  const std::vector<TagAssmHeader> built = All<TagAssmHeader>(kAssemblyHeaderFile);
  ASSERT_EQ(built.size(), 1u) << screen_;
  EXPECT_EQ(built[0].PostedFlag, 'Y') << screen_;
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocInvoice, d);
  ASSERT_FALSE(lines.empty()) << screen_;
  EXPECT_DOUBLE_EQ(lines[0].UnitCost, ProductOf("ASM").averageCost);
  EXPECT_GT(lines[0].UnitCost, 0);
}

// Shift+F7: an empty line put in before the current row.
class DocLineInsertTest : public DocLinesTest {
 protected:
  // A stored document of the kind with lines of P1 numbered five apart,
  // typed on its window.
  void StoredRows(int kind, size_t count) { Stored(kind, std::vector<Row>(count, Row{.item = "P1", .qty = 1})); }
  // A stored invoice of three lines, the last numbered 32765: typed five
  // apart and renumbered, as no typing in a test reaches the highest numbers.
  void StoredNearTheHighestNumber() {
    StoredRows(kDocInvoice, 3);
    FileHandle f;
    ASSERT_EQ(f.Open(kDocInvoiceLineFile), 0);
    for (const auto& [from, to] : {std::pair<int16_t, int16_t>{10, 6}, {15, 32765}})
      for (TagBiPoDetail l : LinesOf(kDocInvoice, script_.header)) {
        if (l.LineNo != from) continue;
        BiPoLineKey k = DocLineKeyBuild(kDocInvoice, DocHeaderKeyOf(script_.header), from);
        TagBiPoDetail onFile{};
        ASSERT_EQ(NxRead(nx::kOpGetEqual, f.get(), &k, &onFile, sizeof onFile), 0);
        onFile.LineNo = to;
        ASSERT_EQ(NxWrite(nx::kOpUpdate, f.get(), nullptr, &onFile, sizeof onFile), 0);
      }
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
  StoredRows(kDocInvoice, 2);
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
    StoredRows(kDocInvoice, 1);
    // Line 1: a line put in above 5 (2), then above that (1), each filled,
    // and the ones below taken out.
    if (c.first == 1)
      Changed(kDocInvoice, "Home Shift+F7 " + RowKeys({}) + "Home Down Shift+F6 Home Shift+F7 " + RowKeys({}) +
                               "Home Down Shift+F6");
    ASSERT_EQ(Numbers(kDocInvoice), std::vector<int>{c.first});
    Run(kDocInvoice, "Home Shift+F7 Esc");
    EXPECT_EQ(Numbers(kDocInvoice), c.after) << c.first << "\n" << screen_;
    EXPECT_EQ(After("Home Shift+F7").row, 0);
    EXPECT_EQ(After("Home Shift+F7").line.LineNo, c.after.front());
  }
}

TEST_F(DocLineInsertTest, TheInsertedLineTakesItsItemAndKeepsItsNumber) {
  StoredRows(kDocInvoice, 2);
  Run(kDocInvoice, "Home Down Shift+F7 \"P12\" Enter Enter Enter Enter Enter Enter Esc");
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocInvoice, script_.header);
  ASSERT_EQ(lines.size(), 3u) << screen_;
  EXPECT_EQ(lines[1].LineNo, 8);
  EXPECT_EQ(Trim(lines[1].ItemCode, kItemCodeSize), "P12");
  EXPECT_EQ(lines[1].LineKind, kLineProduct);
}

TEST_F(DocLineInsertTest, OnThePurchaseOrderTheLineTakesAFreshOrderLineId) {
  StoredRows(kDocPurchaseOrder, 2);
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
  StoredRows(kDocInvoice, 1);
  Run(kDocInvoice, "Shift+F7 \"P12\" Enter Enter Enter Enter Shift+F7 Esc");
  EXPECT_EQ(Numbers(kDocInvoice), (std::vector<int>{5, 10})) << screen_;
  EXPECT_EQ(After("Shift+F7 \"P12\" Enter Enter Enter Enter Shift+F7").row, 2) << "on to the next empty row";
}

TEST_F(DocLineInsertTest, AMovePastTheHighestNumberOrAFailedUpdateMovesNothing) {
  StoredNearTheHighestNumber();
  Run(kDocInvoice, "Home Down Shift+F7 Esc");
  EXPECT_EQ(Numbers(kDocInvoice), (std::vector<int>{5, 6, 32765})) << screen_;
  EXPECT_NE(screen_.find("pass the highest line number"), std::string::npos) << screen_;

  script_ = Script{};
  // Lines 5 to 20, and 8, 7 and 6 put in below 10 and left empty: no
  // number is free between 5 and 6.
  StoredRows(kDocInvoice, 4);
  Changed(kDocInvoice, "Home Down Shift+F7 Shift+F7 Shift+F7");
  const std::vector<int> before{5, 6, 7, 8, 10, 15, 20};
  ASSERT_EQ(Numbers(kDocInvoice), before);
  ASSERT_EQ(NxFaultSet("ZORINDT.DB", nx::kFaultWrite, 3, nx::kDiskFull), 0);
  Run(kDocInvoice, "Home Down Shift+F7 Enter Esc");
  NxFaultClear();
  EXPECT_EQ(Numbers(kDocInvoice), before) << screen_;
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
    Item("P95", "9.5", "4", "50");
    for (const char* code : {"GONE", "BACK", "OTHER"}) Item(code, "1", "", "5");
    mastertyped::Customer("C2", {{kCVFieldName, "C2"}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "T0"},
                                 {kCFieldTerms, "N30"}});
  }
  // An earlier document of the party typed on its window, dated (MMDDYY)
  // and, when asked, deleted with F6 on its lines.
  void Earlier(int kind, const char* party, const char* date, const std::vector<Row>& rows, bool deleted = false) {
    Stored(kind, rows, -1, date, false, party);
    if (deleted) {
      ScreenRecorder typed("F10 Home F6 Left Enter Esc Esc");
      const std::string launch = "tranno='" + script_.open + "'";
      EXPECT_EQ(DocEntrySession(kind, DocLaunchParse(launch.c_str())), 1);
    }
    script_ = Script{};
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
  Stored(kDocInvoice, {{.item = "P1", .qty = 1}});
  Run(kDocInvoice, "Home Alt+H Esc Enter Esc");
  EXPECT_NE(screen_.find("Lookup Customer Purchase History"), std::string::npos) << screen_;
  EXPECT_EQ(script_.pageResults, std::vector<int32_t>{kPkKeyF10});
  EXPECT_EQ(Numbers(kDocInvoice), std::vector<int>{5}) << screen_;
  EXPECT_TRUE(NothingLeft());
  // The work file failing as it is filled: an empty list, nothing left.
  script_ = Script{};
  Earlier(kDocInvoice, "C1", "010224", {{.item = "NI", .qty = 2}});
  Stored(kDocInvoice, {{.item = "P1", .qty = 1}});
  ASSERT_EQ(NxFaultSet("REORDER.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  Run(kDocInvoice, "Home Alt+H F10 Esc Enter Esc");
  NxFaultClear();
  EXPECT_EQ(Numbers(kDocInvoice), std::vector<int>{5}) << screen_;
  EXPECT_TRUE(NothingLeft());
  // No folder to be had: the key does nothing.
  script_ = Script{};
  Stored(kDocInvoice, {{.item = "P1", .qty = 1}});
  setenv("TMPDIR", (dir_ + "/none").c_str(), 1);
  Run(kDocInvoice, "Home Alt+H Esc Enter Esc");
  EXPECT_EQ(Numbers(kDocInvoice), std::vector<int>{5}) << screen_;
}

// Listed newest first, without deleted invoices, sales returns, other
// customers or the invoice itself: the first row is the newest live one.
TEST_F(DocReorderKeyTest, TheChosenLineGoesAboveAFilledRowWithItsQuantity) {
  Earlier(kDocInvoice, "C1", "010224", {{.item = "NI", .qty = 2}});
  Earlier(kDocInvoice, "C1", "010524", {{.item = "P1", .qty = 4}});
  Earlier(kDocInvoice, "C1", "010624", {{.item = "GONE", .qty = 1}}, true);
  Earlier(kDocSalesReturn, "C1", "010724", {{.item = "BACK", .qty = 1}});
  Earlier(kDocInvoice, "C2", "010724", {{.item = "OTHER", .qty = 1}});
  // The second row: the newer line is first, and nothing else comes before.
  // This invoice is the oldest, its lines last on the list of the next.
  Stored(kDocInvoice, {{.item = "P12", .qty = 12}}, -1, "010124");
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

  // A row typed and not saved yet is saved first, in the same key press:
  // on a new invoice, as one left without lines is not kept.
  script_ = Script{};
  Run(kDocInvoice, "\"P12\" Alt+H Down F10 F10 Esc");
  std::vector<std::pair<int, std::string>> typed;
  for (const TagBiPoDetail& l : LinesOf(kDocInvoice, script_.header))
    typed.emplace_back(l.LineNo, Trim(l.ItemCode, kItemCodeSize));
  EXPECT_EQ(typed, (std::vector<std::pair<int, std::string>>{{2, "NI"}, {5, "P12"}})) << screen_;
}

TEST_F(DocReorderKeyTest, ABillingCodeBringsOnlyItsCodeAndAmount) {
  // Typed at 30; the code's own amount is 25.
  Earlier(kDocInvoice, "C1", "010224", {{.item = "C FRT", .keys = "Enter Enter " + Typed("30") + " End"}});
  ASSERT_DOUBLE_EQ(All<TagBiPoDetail>(kDocInvoiceLineFile).at(0).ExtendedAmount, 30);
  // A new invoice: one left without lines is not kept.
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
  Earlier(kDocInvoice, "C1", "010224", {{.item = "P95", .qty = 3, .after = "Enter Enter " + Typed("10")}});
  struct Case {
    const char* answer;
    double price;
  };
  for (const Case& c : {Case{"Right Enter", 10}, Case{"Enter", 9.5}}) {
    script_ = Script{};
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
  Run(kDocSalesReturn, "Alt+H F10 F10 Esc");
  EXPECT_EQ(screen_.find("price has changed"), std::string::npos) << screen_;
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocSalesReturn, script_.header);
  ASSERT_EQ(lines.size(), 1u) << screen_;
  EXPECT_DOUBLE_EQ(lines[0].UnitPrice, 10);
  EXPECT_TRUE(NothingLeft());
}

}  // namespace doclinestest

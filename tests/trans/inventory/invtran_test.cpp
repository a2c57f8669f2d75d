// Inventory transactions through command 205, headless: the stock figures,
// the "IA" entry and the records of each kind of movement, the numbers the
// screen proposes and accepts, saves that fail half-way, and two stations
// saving on one product.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/sharedstate.h"
#include "core/syspref.h"
#include "inventory/invtran_post.h"
#include "inventory/invtran_screen.h"
#include "journalcompany.h"
#include "maint/masteritem/masteritem_screen.h"
#include "maint/product/product_screen.h"
#include "maint/warehouse/warehouse_screen.h"
#include "mastertyped.h"
#include "docs/doc_keys.h"
#include "docs/doc_kinds.h"
#include "docs/doc_session.h"
#include "memberbytes.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "peer.h"
#include "processes.h"
#include "records/acctnumber.h"
#include "records/audit_record.h"
#include "records/doc_record.h"
#include "records/interfacepref_record.h"
#include "records/masteritem_record.h"
#include "records/prodtran_record.h"
#include "records/product_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"
#include "screens.h"
#include "settingstyped.h"
#include "transmenu.h"
#include "zormenu.h"

namespace invtrantest {

using journaltest::Trim;

struct Line {
  int16_t number;
  std::string account;
  char side;
  double amount;
  bool operator==(const Line& o) const {
    return number == o.number && account == o.account && side == o.side && std::fabs(amount - o.amount) < 0.005;
  }
};
std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << l.number << ' ' << l.account << ' ' << l.side << ' ' << l.amount;
}

// Inventory 1400, the offset account 5100 and the products' sales (4000),
// returns (4100) and cost (5000) accounts beside the journal's chart.
class InvTran : public journaltest::JournalCompany {
 protected:
  void SetUp() override {
    JournalSetUp({.accounts = {{"1400", "1900", '2', kAcctTypeAsset, 'D'},
                               {"5100", "6900", '2', kAcctTypeExpense, 'D'},
                               {"5000", "6900", '2', kAcctTypeExpense, 'D'},
                               {"4000", "", '1', kAcctTypeRevenue, 'D'},
                               {"4100", "", '1', kAcctTypeRevenue, 'D'}},
                  .counter = 0,
                  .interfaceAccounts = true,
                  .postAtOnce = false});
    if (HasFatalFailure()) return;
    // The product screen asks for the sales, returns and cost accounts.
    TypedInterface({{kIfaceInventory, "1400"}, {kIfaceCostOfSales, "5000"}, {kIfaceSales, "4000"},
                    {kIfaceSalesReturns, "4100"}});
    Options('Y');
  }

  // Option 20 as given (the audit trail is on).
  void Options(char lastCost) { TypedOptions({{kSysOptLastCostFromInventory, lastCost}}); }
  static void Counter(uint32_t last) { settingstyped::JournalCounter('I', kProdTranCounter, 1, last); }
  static uint32_t CounterNow() {
    TransInfoPref info{};
    char key[64] = {};
    std::memcpy(key, kPrefKeyTransInfo, 16);
    info = ReadBack<TransInfoPref>(kFileGnrl, key, 16);
    return info.lastNumbers[kProdTranCounter];
  }

  // A product typed on its screen (description "Item <code>", department
  // D1, last cost 2, units per buying and selling measure) and, sold by the
  // unit, listed under master item MASTER in warehouse W1 on the master-item
  // screen; its stock a
  // beginning balance of the value (F7; no unit cost typed, so the last cost
  // stays); what an unposted invoice holds of it.
  static TagProduct Product(const char* code, double onHand, double value, double committed = 0,
                            int16_t buy = 1, int16_t sell = 1) {
    Master();
    std::vector<mastertyped::Typed> fields = {{kProdFieldDescription, std::string("Item ") + code},
                                              {kProdFieldDepartment, "D1"},
                                              {kProdFieldLastCost, "2"}};
    if (buy != 1) fields.push_back({kProdFieldBuyFraction, std::to_string(buy)});
    if (sell != 1) fields.push_back({kProdFieldSellFraction, std::to_string(sell)});
    mastertyped::Product(code, fields);
    // The master item's products take its measures (one unit each).
    const bool listed = buy == 1 && sell == 1;
    if (listed) {
      // Down past the products listed already to a new line.
      std::string keys = "\"MASTER\" Enter Ctrl+End Enter ";
      for (const TagProduct& p : All<TagProduct>(kProductFile))
        if (std::memcmp(p.masterItemCode, "MASTER", 6) == 0) keys += "Down ";
      ScreenRecorder typed(keys + "\"" + code + "\" Enter \"W1\" Enter F10 Esc");
      EXPECT_EQ(EditMasterItems(nullptr), 0);
      EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
    }
    if (onHand) {
      // Whole measures, then the units over them.
      const int units = static_cast<int>(onHand);
      std::string quantity = std::to_string(units / buy);
      if (buy > 1) quantity += "." + std::to_string(units % buy);
      char key[kItemCodeSize] = {};
      ItemCodeForm(key, code);
      ProductScreen screen;
      char amount[32];
      std::snprintf(amount, sizeof amount, "%.2f", value);
      mastertyped::SavedBy<TagProduct>(screen,
                                       std::string("\"") + code + "\" Enter F7 \"OPENING\" Enter \"" + quantity +
                                           "\" Enter Enter \"" + amount + "\" Enter F10",
                                       kProductFile, key);
    }
    if (committed) Held(code, committed);
    const TagProduct p = Prod(code);
    EXPECT_DOUBLE_EQ(p.quantityOnHand, onHand) << code;
    EXPECT_DOUBLE_EQ(p.inventoryValue, value) << code;
    EXPECT_DOUBLE_EQ(p.quantityCommitted, committed) << code;
    EXPECT_DOUBLE_EQ(p.lastCost, 2) << code;
    EXPECT_EQ(MemberBytes(p.departmentCode), DepartmentBytes("D1")) << code;
    if (listed) {
      char master[sizeof p.masterItemCode];
      MasterItemCodeForm(master, "MASTER");
      EXPECT_EQ(MemberBytes(p.masterItemCode), MemberBytes(master)) << code;
    }
    return p;
  }
  static std::string DepartmentBytes(const char* code) {
    char member[sizeof TagProduct::departmentCode];
    DepartmentCodeForm(member, code);
    return MemberBytes(member);
  }
  // Warehouse W1 and master item MASTER ("Widgets") typed on their screens,
  // once.
  static void Master() {
    char key[sizeof TagMasterItem::code] = {};
    MasterItemCodeForm(key, "MASTER");
    for (const TagMasterItem& m : All<TagMasterItem>(kMasterItemFile))
      if (std::memcmp(m.code, key, sizeof key) == 0) return;
    {
      ScreenRecorder keys("\"W1\" Enter \"First store\" F10 Esc");
      EditWarehouses(nullptr);
      EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
    }
    ScreenRecorder keys("\"MASTER\" Enter \"Widgets\" F10 Esc");
    EXPECT_EQ(EditMasterItems(nullptr), 0);
    EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
  }
  // units of the product held by an invoice to customer C1 typed on its
  // window and saved, not posted.
  static void Held(const char* code, double units) {
    char key[sizeof TagCustVend::code] = {};
    CustVendCodeForm(key, "C1");
    bool known = false;
    for (const TagCustVend& c : All<TagCustVend>(kCustomerFile)) known = known || std::memcmp(c.code, key, sizeof key) == 0;
    if (!known) {
      mastertyped::Terms("N30", "Net 30", 30);
      mastertyped::Tax("ST", "2100", "5");
      mastertyped::Customer("C1", {{kCVFieldName, "Customer C1"},
                                   {kCFieldControlAcct, "1200"},
                                   {kCFieldTax, "ST"},
                                   {kCFieldTerms, "N30"}});
    }
    dockeys::DocKeys keys("Enter \"031524\" Enter \"C1\" Enter F10 " + dockeys::Row(code, units) + " F10 F10 Esc Esc");
    EXPECT_EQ(DocEntrySession(kDocInvoice, {}), 1);
    EXPECT_EQ(keys.All().find("rror"), std::string::npos) << keys.All();
  }
  // A non-inventory product typed on its screen.
  static void NonInventory(const char* code) {
    mastertyped::Product(code, {{kProdFieldDescription, std::string("Item ") + code}, {kProdFieldType, "I"}});
    ASSERT_EQ(Prod(code).productType, kProdTypeNonInventory);
  }
  static TagProduct Prod(const char* code) {
    char key[kItemCodeSize] = {};
    ItemCodeForm(key, code);
    return ReadBack<TagProduct>(kProductFile, key, sizeof key);
  }
  // Raw on purpose: a record as another station's save stores it between
  // two reads of this one, or as another program leaves it (a type no
  // writer stores, a record marked deleted).
  static ProdTranRec Stored(const char* number, char type, double qty, double amount, const char* product = "A") {
    ProdTranRec r{};
    ItemCodeForm(r.ProductCode, product);
    DocNumberPut(r.TranNumber, number);
    r.TranType = type;
    r.TranDate = journaltest::kToday;
    r.Quantity = qty;
    r.Amount = amount;
    r.UnitCost = qty ? std::fabs(amount / qty) : 0;
    r.BuyFraction = r.SellFraction = 1;
    r.Origin = kProdTranOriginCommand;
    r.Status = kProdTranStatusCommand;
    r.Posted = 'Y';
    r.GLFlag = 'Y';
    AcctNumberPut(r.Account, "5100");
    std::strcpy(r.Description, "Stored");
    Insert(kProductHistoryFile, r);
    return r;
  }
  // A stored record changed in place.
  template <class Change>
  static ProdTranRec Changed(const char* number, Change change) {
    FileHandle h = company::Opened(kProductHistoryFile);
    NxSetDefaults(h.get(), kProdTranKeyTranNumber, -1);
    char stored[sizeof(ProdTranRec::TranNumber)];
    DocNumberPut(stored, number);
    char key[64] = {};
    std::memcpy(key, stored, sizeof stored);
    ProdTranRec r{};
    EXPECT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &r, sizeof r), 0);
    change(r);
    EXPECT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &r, sizeof r), 0);
    return r;
  }
  // The command's transactions: the fixture's beginning balances left out.
  std::vector<ProdTranRec> Records() {
    std::vector<ProdTranRec> out;
    for (const ProdTranRec& r : All<ProdTranRec>(kProductHistoryFile, kProdTranKeyTranNumber))
      if (r.Origin != kProdTranOriginBeginning) out.push_back(r);
    return out;
  }
  // The command's ledger transactions and lines ("IA"): the beginning
  // balances' and the invoices' left out.
  std::vector<TagGLHeader> Headers() {
    std::vector<TagGLHeader> out;
    for (const TagGLHeader& g : JournalCompany::Headers())
      if (Trim(g.journalCode, sizeof g.journalCode) == "IA") out.push_back(g);
    return out;
  }
  std::vector<TagLedgerDetail> Lines() {
    std::vector<TagLedgerDetail> out;
    for (const TagLedgerDetail& d : JournalCompany::Lines())
      if (Trim(d.journalCode, sizeof d.journalCode) == "IA") out.push_back(d);
    return out;
  }
  // A product transaction's number as the counter gives it.
  static std::string Number(uint32_t n) {
    char text[sizeof(ProdTranRec::TranNumber)];
    DocNumberPut(text, std::to_string(n).c_str());
    return text;
  }
  std::vector<Line> IALines() {
    std::vector<Line> out;
    for (const TagLedgerDetail& d : Lines())
      if (std::strncmp(d.journalCode, "IA", 2) == 0)
        out.push_back({d.lineNumber, Trim(d.account, sizeof d.account), d.side, d.amount});
    return out;
  }
  // The lines of one "IA" entry.
  std::vector<Line> IALinesOf(const TagGLHeader& g) {
    std::vector<Line> out;
    for (const TagLedgerDetail& d : Lines())
      if (std::memcmp(d.transNumber, g.transNumber, sizeof g.transNumber) == 0)
        out.push_back({d.lineNumber, Trim(d.account, sizeof d.account), d.side, d.amount});
    return out;
  }

  static void Run(const std::string& params = "") {
    SharedStateGet()->command = kCmdInventoryTransactions;
    EXPECT_EQ(TransMenuDispatch(params.c_str()), 0);
  }
  // A new transaction of the type letter: number proposed, date kept, the
  // item, reference R1, then the keys of the rest.
  static std::string New(const char* letter, const char* item, const std::string& rest) {
    return std::string("Enter Enter \"") + letter + "\" Enter \"" + item + "\" Enter Enter \"R1\" Enter " + rest;
  }
};

TEST_F(InvTran, AnIncreaseMovesStockPostsTheEntryAndStoresThePostedRecord) {
  // A product of its own for each setting of option 20.
  for (char option : {'Y', 'N'}) {
    SCOPED_TRACE(option);
    Options(option);
    const std::string code = std::string("A") + option;
    Product(code.c_str(), 20, 40);
    const double before = Acct("1400").balance;
    const uint32_t at = CounterNow();
    const size_t entries = Headers().size(), records = Records().size();
    ScreenRecorder keys(New("I", code.c_str(), "\"10\" Enter \"3.00\" Enter \"5100\" Enter F10 Esc"));
    Run();
    const TagProduct a = Prod(code.c_str());
    EXPECT_DOUBLE_EQ(a.quantityOnHand, 30) << keys.All();
    EXPECT_DOUBLE_EQ(a.inventoryValue, 70);
    EXPECT_DOUBLE_EQ(a.averageCost, 2.3333);
    EXPECT_DOUBLE_EQ(a.lastCost, option == 'Y' ? 3.0 : 2.0);
    const std::vector<TagGLHeader> headers = Headers();
    ASSERT_EQ(headers.size(), entries + 1);
    const TagGLHeader& entry = headers.back();
    EXPECT_EQ(Trim(entry.journalCode, 6), "IA");
    EXPECT_DOUBLE_EQ(entry.total, 30);
    EXPECT_EQ(entry.postedFlag, 'Y');
    EXPECT_EQ(Trim(entry.reference, 10), "R1");
    EXPECT_EQ(IALinesOf(entry), (std::vector<Line>{{1, "1400", 'D', 30}, {10000, "5100", 'C', 30}}));
    EXPECT_DOUBLE_EQ(Acct("1400").balance, before + 30);
    const std::vector<ProdTranRec> rows = Records();
    ASSERT_EQ(rows.size(), records + 1);
    const ProdTranRec& r = rows.back();
    EXPECT_EQ(std::string(r.TranNumber), Number(at + 1));
    EXPECT_EQ(r.TranType, '1');
    EXPECT_DOUBLE_EQ(r.Quantity, 10);
    EXPECT_DOUBLE_EQ(r.Amount, 30);
    EXPECT_DOUBLE_EQ(r.QtyAsTyped, 10);
    EXPECT_EQ(r.Status, 'T');
    EXPECT_EQ(r.Posted, 'Y');
    EXPECT_EQ(r.GLFlag, 'Y');
    EXPECT_EQ(r.Origin, 'T');
    ProdTranRec form{};
    DepartmentCodeForm(form.Department, "D1");
    MasterItemCodeForm(form.ProductLinkCode, "MASTER");
    WarehouseCodeForm(form.Warehouse, "W1");
    EXPECT_EQ(MemberBytes(r.Department), MemberBytes(form.Department));
    EXPECT_EQ(MemberBytes(r.ProductLinkCode), MemberBytes(form.ProductLinkCode));
    EXPECT_EQ(MemberBytes(r.Warehouse), MemberBytes(form.Warehouse));
    EXPECT_EQ(Trim(r.Account, 11), "5100");
    const std::vector<AuditEntry> audit = All<AuditEntry>(kAuditFile);
    ASSERT_FALSE(audit.empty());
    EXPECT_EQ(audit.back().entity, kProdTranAuditEntity);
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// A product kept by the unit takes a quantity with decimals: the stock and
// the stored transaction move by the same quantity, to the cent.
TEST_F(InvTran, AQuantityOfMoreDecimalsThanTheStockKeepsMovesBothByTheSameAmount) {
  Product("A", 20, 40);
  ScreenRecorder keys(New("I", "A", "\"2.1251\" Enter \"2.00\" Enter \"5100\" Enter F10 Esc"));
  Run();
  EXPECT_TRUE(keys.Saw("2.1300")) << keys.All();
  ASSERT_FALSE(Records().empty()) << keys.All();
  EXPECT_DOUBLE_EQ(Records().back().Quantity, 2.13);
  EXPECT_DOUBLE_EQ(Prod("A").quantityOnHand, 22.13);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(InvTran, DecreasesAreStoredNegativeAndShownPositive) {
  Product("A", 20, 50);
  ScreenRecorder keys(New("D", "A", "\"5\" Enter \"5100\" Enter F10 Esc"));
  Run();
  const std::vector<ProdTranRec> rows = Records();
  ASSERT_EQ(rows.size(), 1u) << keys.All();
  EXPECT_EQ(rows[0].TranType, '5');
  EXPECT_DOUBLE_EQ(rows[0].Quantity, -5);
  EXPECT_DOUBLE_EQ(rows[0].Amount, -12.5);
  EXPECT_DOUBLE_EQ(rows[0].QtyAsTyped, -5);
  const TagProduct a = Prod("A");
  EXPECT_DOUBLE_EQ(a.quantityOnHand, 15);
  EXPECT_DOUBLE_EQ(a.inventoryValue, 37.5);
  EXPECT_DOUBLE_EQ(a.averageCost, 2.5) << "a decrease keeps the average";
  EXPECT_EQ(IALines(), (std::vector<Line>{{1, "5100", 'D', 12.5}, {10000, "1400", 'C', 12.5}}));

  // Called up by number: positive figures, posted, nothing but the number open.
  FormProbe shown("Enter Enter Enter Enter Esc");
  Run("cdno='" + Trim(rows[0].TranNumber, sizeof rows[0].TranNumber) + "'");
  EXPECT_TRUE(shown.Saw("Posted")) << shown.All();
  EXPECT_TRUE(shown.Saw("Decrease Quantity"));
  EXPECT_TRUE(shown.Saw("5.0000")) << shown.All();
  EXPECT_TRUE(shown.Saw("12.50"));
  EXPECT_FALSE(shown.Saw("-5.0000"));
  for (size_t i = 1; i < shown.visited.size(); ++i)
    if (shown.visited[i] >= 0) {
      EXPECT_EQ(shown.visited[i], kInvTranNumber) << i;
    }
  EXPECT_BOOKS_AGREE(dir_);
}

// A type no writer stores shows as an increase and stays read-only even
// unposted; a deleted record does not open.
TEST_F(InvTran, UnknownTypesAreReadOnlyAndDeletedRecordsStayShut) {
  Stored("9", '4', 3, 6);
  Changed("9", [](ProdTranRec& r) { r.Posted = 'N'; });
  FormProbe shown("Enter Enter Enter Esc");
  Run("cdno='9'");
  EXPECT_TRUE(shown.Saw("Increase Quantity")) << shown.All();
  EXPECT_TRUE(shown.Saw("Not Posted"));
  EXPECT_EQ(shown.Seen().back().find("F10 Save"), std::string::npos) << shown.All();
  for (size_t i = 1; i < shown.visited.size(); ++i) {
    if (shown.visited[i] >= 0) {
      EXPECT_EQ(shown.visited[i], kInvTranNumber) << i;
    }
  }

  Stored("8", '1', 1, 2);
  Changed("8", [](ProdTranRec& r) { r.Status = kProdTranStatusDeleted; });
  ScreenRecorder keys("\"8\" Enter Esc Esc");
  Run();
  EXPECT_TRUE(keys.SawMessage(255)) << keys.All();
}

TEST_F(InvTran, ADecreaseBeyondWhatIsFreeIsRefusedWithNothingWritten) {
  Product("A", 12, 24, 8);
  const uint32_t at = CounterNow();
  ScreenRecorder keys(New("D", "A", "\"5\" Enter \"5100\" Enter F10 Esc Esc"));
  Run();
  EXPECT_TRUE(keys.SawMessage(kMsgInvTranShort)) << keys.All();
  EXPECT_DOUBLE_EQ(Prod("A").quantityOnHand, 12);
  EXPECT_TRUE(Records().empty());
  EXPECT_TRUE(Headers().empty());
  EXPECT_EQ(CounterNow(), at);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(InvTran, ADecreaseOfValueLowersValueAndRecomputesTheAverage) {
  Product("A", 10, 50);
  ScreenRecorder keys(New("E", "A", "\"15.00\" Enter \"5100\" Enter F10 Esc"));
  Run();
  const TagProduct a = Prod("A");
  EXPECT_DOUBLE_EQ(a.quantityOnHand, 10) << keys.All();
  EXPECT_DOUBLE_EQ(a.inventoryValue, 35);
  EXPECT_DOUBLE_EQ(a.averageCost, 3.5);
  EXPECT_EQ(IALines(), (std::vector<Line>{{1, "5100", 'D', 15}, {10000, "1400", 'C', 15}}));
  const std::vector<ProdTranRec> rows = Records();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].TranType, '8');
  EXPECT_DOUBLE_EQ(rows[0].Quantity, 0);
  EXPECT_DOUBLE_EQ(rows[0].Amount, -15);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(InvTran, ATransferMovesQuantityAndValueBetweenTwoProductsWithoutAnEntry) {
  // The last cost travels only with option 20 and a date after the
  // receiving product's.
  const struct {
    char option;
    int32_t lastPurchase;
    double lastCost;
  } cases[] = {{'Y', 20240101, 2.75}, {'N', 20240101, 2.0}, {'Y', 20240401, 2.0}};
  // Two products of their own for each case.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.option) + " " + std::to_string(c.lastPurchase));
    const std::string from = "A" + std::to_string(n), to = "B" + std::to_string(n);
    ++n;
    // A: 6 for 14.00, then 4 more at 2.75 by an increase that, with option
    // 20, makes 2.75 its last cost.
    Options('Y');
    Product(from.c_str(), 6, 14);
    {
      ScreenRecorder keys(New("I", from.c_str(), "\"4\" Enter \"2.75\" Enter \"5100\" Enter F10 Esc"));
      Run();
      ASSERT_DOUBLE_EQ(Prod(from.c_str()).lastCost, 2.75) << keys.All();
      ASSERT_DOUBLE_EQ(Prod(from.c_str()).inventoryValue, 25);
    }
    Options(c.option);
    Product(to.c_str(), 6, 18);
    // B's date set on file: here only a posted build of B sets it, and this
    // test is of the transfer alone.
    {
      FileHandle h = company::Opened(kProductFile);
      char key[64] = {};
      TagProduct p{};
      ItemCodeForm(key, to.c_str());
      ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &p, sizeof p), 0);
      p.lastPurchaseDate = c.lastPurchase;
      ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &p, sizeof p), 0);
    }
    const uint32_t at = CounterNow();
    const size_t records = Records().size(), entries = Headers().size(), lines = IALines().size();
    ScreenRecorder keys("Enter Enter \"T\" Enter \"" + from + "\" Enter \"" + to +
                        "\" Enter Enter \"R1\" Enter \"4\" Enter F10 Esc");
    Run();
    std::vector<ProdTranRec> rows = Records();
    ASSERT_EQ(rows.size(), records + 2) << keys.All();
    rows.erase(rows.begin(), rows.begin() + records);
    EXPECT_EQ(std::string(rows[0].TranNumber), Number(at + 1));
    EXPECT_EQ(std::string(rows[1].TranNumber), Number(at + 2));
    EXPECT_EQ(rows[0].TranType, '6');
    EXPECT_EQ(MemberBytes(rows[0].ProductCode), ItemCodeBytes(from.c_str()));
    EXPECT_DOUBLE_EQ(rows[0].Quantity, -4);
    EXPECT_DOUBLE_EQ(rows[0].Amount, -10);
    EXPECT_EQ(rows[1].TranType, '2');
    EXPECT_EQ(MemberBytes(rows[1].ProductCode), ItemCodeBytes(to.c_str()));
    EXPECT_DOUBLE_EQ(rows[1].Quantity, 4);
    EXPECT_DOUBLE_EQ(rows[1].Amount, 10);
    for (const ProdTranRec& r : rows) {
      EXPECT_EQ(r.GLFlag, 'N');
      EXPECT_EQ(r.Posted, 'Y');
      EXPECT_EQ(Trim(r.Account, 11), "1400");
    }
    EXPECT_EQ(Headers().size(), entries);
    EXPECT_EQ(IALines().size(), lines);
    const TagProduct fromA = Prod(from.c_str()), toB = Prod(to.c_str());
    EXPECT_DOUBLE_EQ(fromA.quantityOnHand, 6);
    EXPECT_DOUBLE_EQ(fromA.inventoryValue, 15);
    EXPECT_DOUBLE_EQ(fromA.averageCost, 2.5) << "the giving product keeps its average";
    EXPECT_DOUBLE_EQ(toB.quantityOnHand, 10);
    EXPECT_DOUBLE_EQ(toB.inventoryValue, 28);
    EXPECT_DOUBLE_EQ(toB.averageCost, 2.8);
    EXPECT_DOUBLE_EQ(toB.lastCost, c.lastCost);
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// A transfer refused for what is committed leaves both products free for
// the other stations while its refusal is still on screen.
TEST_F(InvTran, ARefusedTransferReleasesTheProducts) {
  Product("A", 10, 25, 8);
  Product("B", 6, 18);
  Peer station([](Peer& self) {
    HookRecorder keys("Enter Enter \"T\" Enter \"A\" Enter \"B\" Enter Enter \"R1\" Enter \"4\" Enter F10 Enter Esc Esc");
    keys.hookAt = 16;  // the refusal's box waits
    keys.hook = [&] {
      self.Send(PkScreenContains("not enough stock of this product") ? 'H' : 'X');
      self.Recv();
    };
    SharedStateGet()->command = kCmdInventoryTransactions;
    TransMenuDispatch("");
    return 0;
  });
  ASSERT_EQ(station.Recv(), 'H');
  {
    FileHandle h = company::Opened(kProductFile);
    for (const char* code : {"A", "B"}) {
      char key[64] = {};
      ItemCodeForm(key, code);
      TagProduct p{};
      EXPECT_EQ(NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, h.get(), key, &p, sizeof p), 0) << code;
      NxUnlock(nx::kOpUnlockAll, h.get(), 0);
    }
  }
  station.Send('R');
  EXPECT_EQ(station.Join(), 0);
  EXPECT_DOUBLE_EQ(Prod("A").quantityOnHand, 10);
  EXPECT_DOUBLE_EQ(Prod("B").quantityOnHand, 6);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(InvTran, TheTransferRefusesTheSameProductDifferentMeasuresAndNoStock) {
  Product("A", 10, 25);
  Product("C", 10, 25, 0, 12, 1);
  NonInventory("S");
  const struct {
    const char* to;
    int message;
  } cases[] = {{"A", 1657}, {"C", 1661}, {"S", 1655}, {"ZZ", kMsgInvTranProductMissing}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    ScreenRecorder keys(std::string("Enter Enter \"T\" Enter \"A\" Enter \"") + c.to + "\" Enter Esc Esc Esc");
    Run();
    EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
  }
  EXPECT_TRUE(Records().empty());
}

TEST_F(InvTran, TheProposedNumberIsPeekedAndAcceptedAgain) {
  skipBooks_ = true;  // the other station's row is planted without its product's quantity
  Counter(14);
  Product("A", 20, 40);
  const uint32_t at = CounterNow();
  ASSERT_EQ(at, 15u) << "the beginning balance took 15";
  ScreenRecorder keys("Enter Up Enter Esc");
  Run();
  EXPECT_TRUE(keys.Saw("16")) << keys.All();
  EXPECT_FALSE(keys.SawMessage(9751)) << "the number just proposed is taken again";
  EXPECT_EQ(CounterNow(), at) << "a proposal uses nothing up";

  // Another station stored the proposal's number: 1681.
  Stored("16", '1', 1, 2);
  ScreenRecorder used("Enter Esc Esc");
  Run();
  EXPECT_TRUE(used.SawMessage(1681)) << used.All();
  // A number neither on file nor proposed.
  ScreenRecorder unknown("\"77\" Enter Esc Esc");
  Run();
  EXPECT_TRUE(unknown.SawMessage(9751)) << unknown.All();
}

TEST_F(InvTran, ASaveSkipsNumbersStoredMeanwhile) {
  skipBooks_ = true;  // the other station's row is planted without its product's quantity
  Product("A", 20, 40);
  const uint32_t at = CounterNow();
  // Enter past the account goes round to the number, which stays the
  // entry's own proposal.
  HookRecorder keys(New("I", "A", "\"10\" Enter \"3.00\" Enter \"5100\" Enter F10 Esc"));
  keys.hookAt = 3;
  keys.hook = [&] { Stored(std::to_string(at + 1).c_str(), '1', 1, 2); };
  Run();
  const std::vector<ProdTranRec> rows = Records();
  ASSERT_EQ(rows.size(), 2u) << keys.All();
  EXPECT_EQ(std::string(rows[1].TranNumber), Number(at + 2));
  EXPECT_EQ(std::string(rows[1].Description), "Item A");
  EXPECT_EQ(CounterNow(), at + 2);
}

TEST_F(InvTran, SwitchingToTransferClearsTheEntryAndLocksTheInventoryAccount) {
  Product("A", 20, 40);
  FormProbe keys("Enter Enter \"I\" Enter \"A\" Enter Up Up \"T\" Enter Enter Enter Enter Enter Enter Enter Esc Esc");
  Run();
  EXPECT_TRUE(keys.Saw("From Item:")) << keys.All();
  EXPECT_TRUE(keys.Saw("1400"));
  EXPECT_TRUE(keys.Saw("Account 1400"));
  for (int f : keys.visited) EXPECT_NE(f, kInvTranAccount) << "the account is locked";
}

TEST_F(InvTran, AFailedRecordWriteLeavesEverythingAsBefore) {
  Product("A", 20, 40);
  Product("B", 6, 18);
  const uint32_t at = CounterNow();
  const double stock = Acct("1400").balance;
  const std::string plain = New("I", "A", "\"10\" Enter \"3.00\" Enter \"5100\" Enter F10 Esc Esc");
  const std::string transfer = "Enter Enter \"T\" Enter \"A\" Enter \"B\" Enter Enter \"R1\" Enter \"4\" Enter F10 Esc Esc";
  for (const std::string& script : {plain, transfer}) {
    SCOPED_TRACE(script);
    NxFaultSet("ZORPRTD.DB", nx::kFaultWrite, 1, 18);
    ScreenRecorder keys(script);
    Run();
    NxFaultClear();
    EXPECT_TRUE(keys.SawMessage(kMsgInvTranNotSaved)) << keys.All();
    EXPECT_TRUE(ReportedOn(18, "ZORPRTD")) << Failures();
    EXPECT_DOUBLE_EQ(Prod("A").quantityOnHand, 20);
    EXPECT_DOUBLE_EQ(Prod("A").inventoryValue, 40);
    EXPECT_DOUBLE_EQ(Prod("B").quantityOnHand, 6);
    EXPECT_TRUE(Records().empty());
    EXPECT_TRUE(Headers().empty());
    EXPECT_TRUE(Lines().empty());
    EXPECT_DOUBLE_EQ(Acct("1400").balance, stock);
    EXPECT_EQ(CounterNow(), at);
  }
  // The products are free again: a save goes through.
  ScreenRecorder keys(plain);
  Run();
  EXPECT_DOUBLE_EQ(Prod("A").quantityOnHand, 30) << keys.All();
  EXPECT_BOOKS_AGREE(dir_);
}

// Security is on and the audit trail is lost: the record cannot be audited,
// so nothing of the transaction is written, and the one report names the
// audit trail, not the product history.
TEST_F(InvTran, WithTheAuditTrailGoneASaveWritesNothingAndNamesOnlyIt) {
  Product("A", 20, 40);
  Product("B", 6, 18);
  auto files = [&] {
    return std::vector<std::string>{RecordBytes<TagProduct>(kProductFile),
                                    RecordBytes<ProdTranRec>(kProductHistoryFile),
                                    RecordBytes<TagGLHeader>(kGLHeaderFile), RecordBytes<TagLedgerDetail>(kGLLineFile),
                                    RecordBytes<TagAccount>(kAcctFile)};
  };
  const std::vector<std::string> before = files();
  const uint32_t at = CounterNow();
  AuditFileRemove();
  const struct {
    const char* name;
    std::string typed;
  } cases[] = {
      {"increase", New("I", "A", "\"10\" Enter \"3.00\" Enter \"5100\" Enter")},
      {"transfer", "Enter Enter \"T\" Enter \"A\" Enter \"B\" Enter Enter \"R1\" Enter \"4\" Enter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportsAfter keys(c.typed, "F10 Esc Esc");
    // As the menu runs it, without the company banner shown after.
    EXPECT_EQ(InvTranRun(""), 0);
    EXPECT_TRUE(keys.SawMessage(kMsgInvTranNotSaved)) << keys.All();
    EXPECT_EQ(ReportsNamed(), " status 12 on ZORAULG.DB") << keys.All();
    EXPECT_EQ(files(), before);
    EXPECT_EQ(CounterNow(), at);
  }
}

TEST_F(InvTran, TwoStationsSavingOnOneProductKeepBoth) {
  Product("A", 20, 40);
  const std::string script = New("I", "A", "\"5\" Enter \"3.00\" Enter \"5100\" Enter F10 Esc");
  ASSERT_TRUE(testproc::InProcesses(2, [&](int) {
    ScreenRecorder keys(script);
    SharedStateGet()->command = kCmdInventoryTransactions;
    TransMenuDispatch("");
    return keys.SawMessage(kMsgInvTranNotSaved) ? 1 : 0;
  }));
  EXPECT_DOUBLE_EQ(Prod("A").quantityOnHand, 30);
  EXPECT_DOUBLE_EQ(Prod("A").inventoryValue, 70);
  const std::vector<ProdTranRec> rows = Records();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(std::string(rows[0].TranNumber), std::string(rows[1].TranNumber));
  EXPECT_EQ(Headers().size(), 2u);
  EXPECT_BOOKS_AGREE(dir_);
}

// What the fields and F10 refuse, each with its message.
TEST_F(InvTran, FieldsAndTheSaveRefuseWithTheirMessages) {
  Product("A", 20, 40);
  NonInventory("S");
  Product("DOZ", 24, 48, 0, 12, 12);
  const struct {
    const char* keys;
    int message;
  } cases[] = {
      {"Enter \"01/01/2030\" Enter Esc Esc Esc", 19},
      {"Enter Enter Enter Enter Esc Esc", 35},
      {"Enter Enter Enter \"NOPE\" Enter Esc Esc", kMsgInvTranProductMissing},
      {"Enter Enter Enter \"S\" Enter Esc Esc", 1655},
      {"Enter Enter Enter \"A\" Enter Enter Enter \"-1\" Enter Esc Esc", 487},
      {"Enter Enter Enter \"DOZ\" Enter Enter Enter \"1.12\" Enter Esc Esc", 9755},
      {"Enter Enter Enter \"A\" Enter Enter Enter \"1\" Enter \"-2\" Enter Esc Esc", 487},
      {"Enter Enter \"N\" Enter \"A\" Enter Enter Enter \"0\" Enter Esc Esc", 1793},
      {"Enter Enter Enter \"A\" Enter Enter Enter Enter Enter \"6900\" Enter Esc Esc", 145},
      {"Enter Enter Enter \"A\" Enter Enter Enter Enter Enter \"9999\" Enter Esc Esc", 69},
      {"Enter Enter Enter \"A\" Enter F10 Esc Esc", 291},
      {"Enter Enter Enter \"A\" Enter Enter Enter \"2\" Enter F10 Esc Esc", 27},
      {"Enter Enter \"N\" Enter \"A\" Enter Enter Enter F10 Esc Esc", 1793},
      {"Enter Enter \"T\" Enter \"A\" Enter Enter Enter Enter \"2\" F10 Esc Esc", 35},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ScreenRecorder keys(c.keys);
    Run();
    EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
  }
  EXPECT_TRUE(Records().empty());
  EXPECT_DOUBLE_EQ(Prod("A").quantityOnHand, 20);
  EXPECT_BOOKS_AGREE(dir_);
}

// F5: the stored transactions on the number, the products (after the
// question of the list) on the item, the accounts on the account.
TEST_F(InvTran, ListsFillTheFieldTheyAreOpenedOn) {
  Product("A", 20, 50);
  {
    ScreenRecorder keys(New("D", "A", "\"5\" Enter \"5100\" Enter F10 Esc"));
    Run();
    ASSERT_EQ(Records().size(), 1u) << keys.All();
  }
  // The list holds A's beginning balance first.
  ScreenRecorder called("F5 Down Enter Esc");
  Run();
  EXPECT_TRUE(called.Saw("Decrease Quantity")) << called.All();
  EXPECT_TRUE(called.Saw("12.50"));
  ScreenRecorder picked("Enter Enter Enter F5 Enter Enter Enter Enter \"4\" Enter Enter F5 Enter F10 Esc");
  Run();
  ASSERT_EQ(Records().size(), 2u) << picked.All();
  const ProdTranRec saved = Records()[1];
  EXPECT_EQ(MemberBytes(saved.ProductCode), ItemCodeBytes("A"));
  EXPECT_FALSE(Trim(saved.Account, 11).empty());
  EXPECT_BOOKS_AGREE(dir_);
}

// The second list of the question: a master item, then one of its products.
TEST_F(InvTran, AMasterItemsProductFillsTheItem) {
  Product("A", 20, 40);
  ScreenRecorder keys("Enter Enter Enter F5 Right Enter Enter Enter Esc Esc Esc");
  Run();
  EXPECT_TRUE(keys.Saw("Widgets")) << keys.All();
  EXPECT_TRUE(keys.Saw("Description: Item A")) << keys.All();
}

// A record of this command that is not posted yet may be saved again: the
// stock it moved is taken back before the new figures go on, and the record
// keeps its number.
TEST_F(InvTran, SavingAStoredRecordAgainTakesBackWhatItMoved) {
  Product("A", 20, 40);
  {
    ScreenRecorder keys(New("I", "A", "\"10\" Enter \"3.00\" Enter \"5100\" Enter F10 Esc"));
    Run();
    ASSERT_EQ(Records().size(), 1u) << keys.All();
  }
  ASSERT_DOUBLE_EQ(Prod("A").quantityOnHand, 30);
  const uint32_t at = CounterNow();
  // Unposted as an older program left it: this one stores its records posted.
  const std::string number = Trim(Records()[0].TranNumber, sizeof Records()[0].TranNumber);
  const ProdTranRec loaded = Changed(number.c_str(), [](ProdTranRec& r) { r.Posted = 'N'; });
  company::OpenedFiles files({kProductHistoryFile, kProductFile, kAcctFile, kServiceFile, kGLHeaderFile, kGLLineFile,
                              kJournalFile});
  NxSetDefaults(files[0], kProdTranKeyTranNumber, -1);
  InterfacePref iface{};
  PkTextPadCopy(iface.accounts[kIfaceInventory], "1400", 10);
  AuditLog audit;
  InvTranWork work;
  work.handles = files.data();
  work.iface = &iface;
  work.audit = &audit;
  work.isNew = false;
  work.loaded = loaded;
  work.rec = loaded;
  work.rec.Quantity = 4;
  work.rec.Amount = 12;
  InvTranStored stored;
  ScreenRecorder keys;
  ASSERT_EQ(InvTranSavePlain(&work, &stored), 0) << keys.All();
  files.Close();
  const TagProduct a = Prod("A");
  EXPECT_DOUBLE_EQ(a.quantityOnHand, 24);
  EXPECT_DOUBLE_EQ(a.inventoryValue, 52);
  const std::vector<ProdTranRec> rows = Records();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::string(rows[0].TranNumber), std::string(loaded.TranNumber));
  EXPECT_DOUBLE_EQ(rows[0].Quantity, 4);
  EXPECT_EQ(rows[0].Posted, 'Y');
  EXPECT_EQ(CounterNow(), at) << "a stored record keeps its number";
}

TEST(InvTranRecord, StoredTypesShowTheirChoiceAndQuantitiesReadAsTyped) {
  const std::pair<char, int> choices[] = {{'1', 1}, {'2', 1}, {'3', 2}, {'5', 3}, {'6', 3},
                                          {'7', 4}, {'8', 5}, {'4', 1}, {0, 1}};
  for (const auto& [type, choice] : choices) EXPECT_EQ(ProdTranChoiceOf(type), choice) << type;
  EXPECT_FALSE(ProdTranTypeKnown('4'));
  EXPECT_TRUE(ProdTranStoredNegative('6'));
  EXPECT_FALSE(ProdTranStoredNegative('2'));
  EXPECT_DOUBLE_EQ(InvTranQtyAsTyped(38, 12), 3.02);
  EXPECT_DOUBLE_EQ(InvTranQtyAsTyped(-38, 12), -3.02);
  EXPECT_DOUBLE_EQ(InvTranQtyAsTyped(10, 1), 10);
  EXPECT_DOUBLE_EQ(InvTranAverageCost(70, 30, 1), 2.3333);
  EXPECT_DOUBLE_EQ(InvTranAverageCost(70, 30, 12), 28);
  EXPECT_DOUBLE_EQ(InvTranAverageCost(5, 0, 1), 0);
}

}  // namespace invtrantest

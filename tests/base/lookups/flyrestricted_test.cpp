// The restricted master lists over real files: bank accounts, department
// parts of account numbers, master items with their products, substitutes,
// serial numbers by status and users.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "memberbytes.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "lookups/flyrestricted.h"
#include "lookups/lookupkeys.h"
#include "../../trans/docs/doc_keys.h"
#include "bookscheck.h"
#include "docs/doc_header.h"
#include "docs/doc_kinds.h"
#include "docs/doc_session.h"
#include "fieldtypist.h"
#include "lookupfolder.h"
#include "settings/interface_screen.h"
#include "settings/useraccess.h"
#include "records/serial_record.h"
#include "maint/masteritem/masteritem_screen.h"
#include "maint/product/product_screen.h"
#include "maint/warehouse/warehouse_screen.h"
#include "records/altproduct_record.h"
#include "panelkit/resources.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/account_record.h"
#include "records/interfacepref_record.h"
#include "records/product_record.h"
#include "screens.h"

namespace flyrestrictedtest {

// A stored code up to its NUL, as a reader of C strings sees it.
std::string ItemCodeText(const char* code) { return ItemCodeBytes(code).c_str(); }
std::string MasterCodeText(const char* code) {
  char member[kMasterCodeSize];
  MasterItemCodeForm(member, code);
  return member;
}

int16_t g_handle = 0;
int16_t g_path = -1;
bool g_tempIndex = false;
int g_keyCalls = 0;
int32_t WatchKey(TagLookUp*) {
  ++g_keyCalls;
  int16_t lock = 0;
  NxGetDefaults(g_handle, &g_path, &lock);
  uint8_t spec[24 * 16];
  int16_t segments = 0;
  g_tempIndex = NxKeyDef(g_handle, spec, nx::kTempKeyNumber, &segments) == 0 && segments > 0;
  return 0;
}

// A company made by File > New whose products, substitutes and master items
// are typed on their screens.
class TypedItems : public lookuptest::NewCompany {
 protected:
  static std::string Trim(const char* text) {
    std::string s(text);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  void SetUp() override {
    NewCompany::SetUp();
    if (HasFatalFailure()) return;
    for (int t = 0; t < kLookupTypes; ++t) std::memset(LookupMasterChoiceGet(t), 0, sizeof(LookupMasterChoice));
  }
  // Products typed on the product screen, each described by its code.
  static void Products(std::initializer_list<const char*> codes) {
    for (const char* code : codes) mastertyped::Product(code, {{kProdFieldDescription, code}});
  }
  // The substitutes of the product typed on its screen's Alt+P list, saved.
  static void Substitutes(const char* product, std::initializer_list<const char*> alternatives) {
    std::string keys = std::string("\"") + product + "\" Enter Alt+P ";
    for (const char* code : alternatives) keys += std::string("\"") + code + "\" Enter ";
    ScreenRecorder typed(keys + "F10 Esc Esc");
    ProductScreen screen;
    screen.Run(nullptr);
    EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
  }
  // A new master item typed on its screen with its products, each in
  // warehouse W1, saved.
  static void Master(const char* code, std::initializer_list<const char*> products) {
    std::string keys = std::string("\"") + code + "\" Enter \"Master item\" " + (products.size() ? "Ctrl+End Enter " : "");
    for (const char* product : products)
      keys += std::string("\"") + product + "\" Enter \"W1\" Enter \"" + product + " item\" Enter Enter Enter Enter ";
    ScreenRecorder typed(keys + "F10 Esc");
    EXPECT_EQ(EditMasterItems(nullptr), 0);
    EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
  }
  // A receiving (or purchase return) of vendor V1 typed on its window: each
  // row a serialised product, its quantity and, in the list the quantity
  // opens, its serial numbers; saved.
  static void Serialised(int kind, std::initializer_list<std::pair<const char*, std::vector<const char*>>> rows) {
    std::string lines;
    for (const auto& [product, serials] : rows) {
      lines += std::string("\"") + product + "\" Enter Enter " + dockeys::Typed(std::to_string(serials.size())) +
               " Enter ";
      for (const char* serial : serials) lines += std::string("\"") + serial + "\" Enter ";
      lines += "F10 Enter " + dockeys::Typed("2.00") + " End ";
    }
    const int file = DocKindInfoOf(kind)->headerFile;
    const size_t before = All<TagBiPoHeader>(file).size();
    fieldtypist::Typist keys({{kHfDate, "\"031524\" Enter"}, {kHfParty, "\"V1\" Enter"}, {kHfYourRef, "\"REF\" Enter"}},
                             "F10 " + lines + " F10 F10 Esc Esc");
    EXPECT_EQ(DocEntrySession(kind, {}), 1);
    EXPECT_EQ(keys.Missed(), "") << keys.All();
    EXPECT_EQ(All<TagBiPoHeader>(file).size(), before + 1) << keys.All();
  }
  // A detail account of level 1 typed on the account screen, active or
  // not, a bank account or not.
  static void Account(const char* number, bool active, bool bank) {
    std::vector<mastertyped::Typed> fields = {{kAcctFieldDescription, number},
                                              {kAcctFieldClass, "D"},
                                              {kAcctFieldLevel, "1"},
                                              {kAcctFieldType, "A"}};
    if (!active) fields.push_back({kAcctFieldInactive, "Y"});
    if (bank) fields.push_back({kAcctFieldBank, "Y"});
    char key[sizeof(TagAccount::accountNumber)] = {};
    AcctNumberPut(key, number);
    AccountScreen screen;
    const TagAccount a = mastertyped::TypedOn<TagAccount>(screen, AccountFieldTable(), number, fields, kAcctFile, key);
    EXPECT_EQ(a.activeFlag, active ? 'A' : 'I') << number;
    EXPECT_EQ(a.bankFlag, bank ? 'Y' : 'N') << number;
  }
  bool HasTempIndex(int file) {
    uint8_t spec[24 * 16];
    int16_t segments = 0;
    return NxKeyDef(Open(file), spec, nx::kTempKeyNumber, &segments) == 0 && segments > 0;
  }
  static void Warehouse() {
    ScreenRecorder typed("\"W1\" Enter \"Warehouse W1\" F10 Esc");
    EXPECT_EQ(EditWarehouses(nullptr), 0);
  }
  std::string Current(int file, int length) {
    uint32_t at = 0;
    if (NxPosition(nx::kOpGetPosition, Open(file), &at) != 0) return "<none>";
    std::vector<uint8_t> rec(length, 0);
    if (NxRead(nx::kOpGetDirect, Open(file), &at, rec.data(), static_cast<uint16_t>(length)) != 0) return "<bad>";
    return std::string(reinterpret_cast<char*>(rec.data()));
  }
  // The rows of the first screen of a list, among the candidates.
  static std::vector<std::string> Shown(const ScreenRecorder& keys, std::initializer_list<const char*> candidates) {
    std::vector<std::string> out;
    const std::string first = keys.Seen().empty() ? "" : keys.Seen().at(0);
    for (const char* c : candidates)
      if (first.find(c) != std::string::npos) out.push_back(c);
    return out;
  }
};

// Beside the company's bank account 1000: an active and an inactive bank
// account, and one that is no bank account.
TEST_F(TypedItems, BankAccountsListsActiveBankAccountsOnKeyThree) {
  Account("1100", true, true);
  Account("1110", false, true);
  Account("1120", true, false);
  Account("1130", true, true);
  ASSERT_FALSE(HasFailure());
  const int16_t h = g_handle = Open(kAcctFile);
  NxSetDefaults(h, 1, -1);
  TagAccount out{};
  {
    ScreenRecorder keys("F8 End Enter");
    ASSERT_TRUE(FlyBankAccounts(nullptr, h, &out, 4, 9, 8, 50, &WatchKey));
    EXPECT_EQ(Trim(out.accountNumber), "1130");
    EXPECT_EQ(Shown(keys, {"1000", "1100", "1110", "1120", "1130"}), (std::vector<std::string>{"1000", "1100", "1130"}));
    EXPECT_EQ(g_path, 3);
    EXPECT_FALSE(g_tempIndex) << "no start code: no index";
    EXPECT_NE(keys.Seen().at(0).find("Bank Accounts"), std::string::npos);
  }
  {
    ScreenRecorder keys("F8 Enter");
    ASSERT_TRUE(FlyBankAccounts("1130", h, &out, 4, 9, 8, 50, &WatchKey));
    EXPECT_EQ(Trim(out.accountNumber), "1130") << "the start code is found through the index\n" << keys.All();
    EXPECT_EQ(g_path, nx::kTempKeyNumber);
    EXPECT_TRUE(g_tempIndex);
  }
  EXPECT_FALSE(HasTempIndex(kAcctFile));
  EXPECT_EQ(Path(kAcctFile), 1) << "the caller's key path is back";
}

struct MaskCase {
  const char* name;
  char mode;
  const char* base;  // the sales account; cost of sales and returns its 75.. and 71.. variants
  const char* dept;
  const char* script;
  int result;
  const char* deptAfter;
  bool groupMessage;
  bool deptStored = false;  // deptAfter in the department's stored form
};

// The department mode and the department bases typed on the interface
// screen, which wants detail bases without departments and group bases
// with them; the accounts typed first.
TEST_F(TypedItems, AccountMaskWritesTheDepartmentOnlyForAnAcceptedChoice) {
  const MaskCase cases[] = {
      {"mode N: first five characters", 'N', "70001234", "OLD", "Enter", 1, "70001", false},
      {"mode N: a group account", 'N', "70001234", "OLD", "Up Up Enter", 32, "OLD", true},
      {"mode C: department accepted", 'C', "7000", "WE", "Enter", 1, "WE", false, true},
      {"mode C: department refused", 'C', "7000", "XX", "Enter", 32, "XX", false},
      {"mode C: long base", 'C', "70001000", "AB", "Enter", 1, "AB", false, true},
      // A base is a group under departments: choosing it is refused as one.
      {"mode I: the base account itself", 'I', "70001000", "", "Enter", 32, "", true},
  };
  // Sales 70.., returns 71.., cost of sales 75..: the bases (groups), their
  // department accounts and a detail base; 7000XX has no returns or costs.
  std::vector<std::string> numbers;
  std::vector<mastertyped::ChartRow> chart;
  for (const auto& [lead, type] : {std::pair{"70", "R"}, {"71", "R"}, {"75", "E"}})
    for (const char* tail : {"00", "001000", "00WE", "001000AB", "001234"}) numbers.push_back(lead + std::string(tail));
  numbers.push_back("7000XX");
  for (const std::string& n : numbers) {
    const bool group = n.size() == 4 || (n.size() == 8 && n.substr(4) == "1000");
    chart.push_back({.number = n.c_str(), .type = n[1] == '5' ? "E" : "R", .cls = group ? "G" : "D"});
  }
  std::sort(chart.begin(), chart.end(),
            [](const mastertyped::ChartRow& x, const mastertyped::ChartRow& y) { return std::strcmp(x.number, y.number) < 0; });
  mastertyped::Chart(chart);
  ASSERT_FALSE(HasFailure());
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = c.base;
    {
      // Field 1 the mode, by its choice's first letter (Products/Services for
      // 'I'), then the slots in order from field 2.
      const std::string q = "\"";
      ScreenRecorder keys(q + (c.mode == 'I' ? 'P' : c.mode) + q + " Enter*" + std::to_string(kIfaceCostOfSales + 1) + " " + q + "75" +
                          base.substr(2) + q + " Enter " + q + base + q + " Enter " + q + "71" + base.substr(2) + q +
                          " Enter F10");
      EditInterface();
      InterfacePref stored{};
      ASSERT_TRUE(gnrlfile::Stored(kPrefKeyInterface, &stored));
      ASSERT_EQ(stored.departmentMode, c.mode) << keys.All();
      char sales[sizeof stored.accounts[0]] = {};
      AcctNumberPut(sales, c.base);
      ASSERT_STREQ(stored.accounts[kIfaceSales], sales) << keys.All();
    }
    char dept[8] = {};
    std::strcpy(dept, c.dept);
    TagAccount out{};
    ScreenRecorder keys(c.script);
    EXPECT_EQ(FlyAccountMask(dept, 0, Open(kAcctFile), &out, 4, 9, 10, 60, nullptr), c.result) << keys.All();
    char stored[kDepartmentCodeChars + 1] = {};
    if (c.deptStored) DepartmentCodeForm(stored, c.deptAfter);
    EXPECT_STREQ(dept, c.deptStored ? stored : c.deptAfter);
    EXPECT_EQ(keys.SawMessage(145), c.groupMessage) << keys.All();
  }
}

TEST_F(TypedItems, MasterItemOpensItsProductsAndReturnsTheChosenOne) {
  Warehouse();
  Master("M1", {"P1", "P3"});
  Master("M2", {"P2"});
  ASSERT_FALSE(HasFailure());
  const int16_t items = Open(kMasterItemFile), products = Open(kProductFile);
  NxSetDefaults(products, 1, -1);
  uint8_t item[kMasterItemRecordSize] = {};
  TagProduct product{};

  ScreenRecorder none("Enter");
  EXPECT_EQ(FlyMasterItems(nullptr, 0, items, item, 4, 9, 10, 60, nullptr, 1, products, nullptr), 32);
  EXPECT_EQ(none.Waits(), 0u) << "no list without a product record";

  ScreenRecorder keys("Enter Down Enter");
  ASSERT_EQ(FlyMasterItems(nullptr, 0, items, item, 4, 9, 10, 60, nullptr, 1, products, &product), 1)
      << keys.All();
  EXPECT_EQ(reinterpret_cast<char*>(item), MasterCodeText("M1"));
  EXPECT_EQ(MemberBytes(product.code), ItemCodeBytes("P3"));
  EXPECT_EQ(LookupMasterChoiceGet(3)->code, ItemCodeText("P3")) << "remembered as the last product";
  EXPECT_EQ(LookupMasterChoiceGet(14)->code, MasterCodeText("M1"));
  const std::string products1 = keys.Seen().at(1);
  EXPECT_NE(products1.find("P1"), std::string::npos) << products1;
  EXPECT_EQ(products1.find("P2"), std::string::npos) << "only M1's products\n" << products1;
  EXPECT_EQ(Path(kProductFile), 1) << "the product handle's key path is back";
  EXPECT_EQ(Current(kProductFile, kProductRecordSize), ItemCodeText("P3"));
}

// A master-item list opened from the add key of another one chooses into its
// own product buffer; the outer list then chooses into the caller's.
struct NestedItems {
  int16_t items = 0, products = 0;
  uint8_t item[kMasterItemRecordSize] = {};
  TagProduct product{};
  int chosen = -1;
};
NestedItems g_nested;
int32_t NestedItemsKey(TagLookUp*) {
  g_nested.chosen = FlyMasterItems(nullptr, 0, g_nested.items, g_nested.item, 4, 9, 10, 60, nullptr, 1,
                                   g_nested.products, &g_nested.product);
  return 0;
}

TEST_F(TypedItems, ItemListOpenedInsideAnotherLeavesItsProductAlone) {
  Warehouse();
  Master("M1", {"P1"});
  Master("M2", {"P2"});
  ASSERT_FALSE(HasFailure());
  g_nested = NestedItems{};
  g_nested.items = Open(kMasterItemFile);
  g_nested.products = Open(kProductFile);
  uint8_t item[kMasterItemRecordSize] = {};
  TagProduct product{};
  // F8 opens the inner list: M2, then its product P2. Back in the outer
  // list: M1, then P1.
  ScreenRecorder keys("F8 Down Enter Enter Home Enter Enter");
  ASSERT_EQ(FlyMasterItems(nullptr, 0, g_nested.items, item, 4, 9, 10, 60, &NestedItemsKey, 1, g_nested.products,
                           &product),
            1)
      << keys.All();
  EXPECT_EQ(g_nested.chosen, 1) << keys.All();
  EXPECT_EQ(reinterpret_cast<char*>(g_nested.item), MasterCodeText("M2"));
  EXPECT_EQ(MemberBytes(g_nested.product.code), ItemCodeBytes("P2")) << "the inner choice stays the inner list's";
  EXPECT_EQ(reinterpret_cast<char*>(item), MasterCodeText("M1"));
  EXPECT_EQ(MemberBytes(product.code), ItemCodeBytes("P1")) << "the outer list's product goes to its own caller";
}

TEST_F(TypedItems, SubstitutesStayInsideTheirProduct) {
  Products({"ABCDEFGHIJKLMN", "ABCDEFGHIJKLMO", "ABC", "ABCD", "ABD", "N-ONE", "N-TWO", "O-ONE", "O-TWO", "C-ONE",
            "C-TWO", "D-ONE"});
  Substitutes("ABCDEFGHIJKLMN", {"N-ONE", "N-TWO"});
  Substitutes("ABCDEFGHIJKLMO", {"O-ONE", "O-TWO"});
  Substitutes("ABC", {"C-ONE", "C-TWO"});
  Substitutes("ABD", {"D-ONE"});
  ASSERT_EQ(All<TagAltProduct>(kProductAltFile).size(), 7u);
  struct Case {
    const char* product;
    std::vector<std::string> rows;
  } cases[] = {
      {"ABCDEFGHIJKLMN", {"N-ONE", "N-TWO"}},
      {"ABCDEFGHIJKLMO", {"O-ONE", "O-TWO"}},
      {"ABC", {"C-ONE", "C-TWO"}},
      {"ABCD", {}},
  };
  const int16_t h = Open(kProductAltFile);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    uint8_t out[kSubstituteRecordSize] = {};
    ScreenRecorder keys("End Enter");
    const bool chosen = FlyProductSubstitutes(c.product, nullptr, 0, h, out, 4, 9, 10, 60);
    EXPECT_EQ(Shown(keys, {"N-ONE", "N-TWO", "O-ONE", "O-TWO", "C-ONE", "C-TWO", "D-ONE"}), c.rows) << keys.All();
    ASSERT_EQ(chosen, !c.rows.empty());
    if (chosen) {
      EXPECT_EQ(MemberBytes(reinterpret_cast<char*>(out + 17), kItemCodeSize), ItemCodeBytes(c.rows.back().c_str()))
          << "End stops on its last one";
      EXPECT_EQ(MemberBytes(reinterpret_cast<char*>(out), kItemCodeSize), ItemCodeBytes(c.product));
    }
    EXPECT_NE(keys.Seen().at(0).find("Lookup Substitute Products"), std::string::npos);
  }
}

// Serial numbers received with their products, one returned: the status
// is whether the unit is in stock.
TEST_F(TypedItems, SerialNumbersAllOnKeyZeroOrOneStatusOnKeyOne) {
  Party(false, "V1");
  for (const char* code : {"P1", "P2"})
    mastertyped::Product(code, {{kProdFieldDescription, code}, {kProdFieldSerial, "Y"}, {kProdFieldLastCost, "2"}});
  Serialised(kDocReceiving, {{"P1", {"S-001", "S-002"}}, {"P2", {"S-003"}}});
  Serialised(kDocPurchaseReturn, {{"P1", {"S-002"}}});
  std::string stock;
  for (const SerialNumRec& r : All<SerialNumRec>(kSerialNumberFile)) stock += r.inStock;
  ASSERT_EQ(stock, "YNY");
  const int16_t h = g_handle = Open(kSerialNumberFile);
  uint8_t out[kSerialNumRecSize] = {};
  {
    ScreenRecorder keys("F8 Enter");
    ASSERT_TRUE(FlySerialNumbers(nullptr, 0, h, out, 'L', 4, 9, 10, 60, &WatchKey));
    EXPECT_EQ(Shown(keys, {"S-001", "S-002", "S-003"}), (std::vector<std::string>{"S-001", "S-002", "S-003"}));
    EXPECT_EQ(g_path, 0);
  }
  std::memset(LookupMasterChoiceGet(13), 0, sizeof(LookupMasterChoice));
  {
    ScreenRecorder keys("F8 End Enter");
    ASSERT_TRUE(FlySerialNumbers(nullptr, 0, h, out, 'Y', 4, 9, 10, 60, &WatchKey));
    EXPECT_EQ(Shown(keys, {"S-001", "S-002", "S-003"}), (std::vector<std::string>{"S-001", "S-003"}));
    EXPECT_EQ(g_path, 1);
    EXPECT_EQ(Trim(reinterpret_cast<char*>(out + 15)), "S-003");
    EXPECT_EQ(Trim(LookupMasterChoiceGet(13)->name), "S-003");
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// Each list with records A1 and B2 (typed on their screens) and a caller
// standing on B2 on key path 1 (0 where the file has one key): the title,
// the choice, the key path and where the handle stands afterwards.
TEST_F(TypedItems, EveryListPutsTheCallersHandleBack) {
  struct Case {
    const char* name;
    int file;
    int length;
    int title;
    bool addKey;        // F8 reaches the key routine
    const char* first;  // the list's first row (the company's own bank account comes first)
    const char* after;  // the record the handle stands on afterwards; null: not promised
    int16_t pathAfter;  // -1: the caller's
  };
  const Case cases[] = {
      {"FlyBankAccounts", kAcctFile, kAccountRecordSize, 580, true, "1000", nullptr, -1},
      {"FlyMasterItems", kMasterItemFile, kMasterItemRecordSize, 672, true, "A1", "B2", -1},
      {"FlyProductSubstitutes", kProductAltFile, kSubstituteRecordSize, 0, false, "A1", "A1", -1},
      {"FlySerialNumbers", kSerialNumberFile, kSerialNumRecSize, 443, true, "A1", "A1", -1},
      {"FlyUsers", kUserFile, kUserRecordSize, 595, false, "A1", "B2", 0},
  };
  Party(false, "V1");
  Warehouse();
  for (const char* code : {"A1", "B2"}) {
    Account(code, true, true);
    Master((std::string("M") + code).c_str(), {});
    mastertyped::Product(code, {{kProdFieldDescription, code}, {kProdFieldSerial, "Y"}, {kProdFieldLastCost, "2"}});
    mastertyped::Product((std::string("X") + code).c_str(), {{kProdFieldDescription, "Substitute"}});
    Substitutes(code, {(std::string("X") + code).c_str()});
    // Saved without rights, as its question allows.
    ScreenRecorder user(std::string("\"") + code + "\" F10 \"Y\" Esc");
    EditUserAccess();
    UserRec typed{};
    EXPECT_TRUE(ReadUser(code, &typed)) << user.All();
  }
  Serialised(kDocReceiving, {{"A1", {"N1"}}, {"B2", {"N2"}}});
  ASSERT_FALSE(HasFailure());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string n = c.name;
    const int16_t h = g_handle = Open(c.file);
    std::vector<uint8_t> last(c.length);
    {
      char key[255];
      NxSetDefaults(h, 0, -1);
      ASSERT_EQ(NxRead(nx::kOpGetLast, h, key, last.data(), c.length), 0);
    }
    uint8_t spec[24 * 16];
    int16_t segments = 0;
    int16_t path = NxKeyDef(h, spec, 1, &segments) == 0 && segments > 0 ? 1 : 0;
    NxSetDefaults(h, path, -1);
    // The user file has one key: the caller reads on an index of its own.
    if (c.file == kUserFile) {
      ASSERT_TRUE(LookupTempIndexCreate(h, 15, 1));
      path = nx::kTempKeyNumber;
    }
    g_keyCalls = 0;
    std::vector<uint8_t> out(c.length, 0);
    ScreenRecorder keys(n == "FlyProductSubstitutes" ? "Enter" : "F8 Home Enter");
    bool chosen = false;
    if (n == "FlyBankAccounts") chosen = FlyBankAccounts(nullptr, h, out.data(), 4, 9, 10, 60, &WatchKey);
    else if (n == "FlyMasterItems")
      chosen = FlyMasterItems(nullptr, 1, h, out.data(), 4, 9, 10, 60, &WatchKey, 0, 0, nullptr) != 0;
    else if (n == "FlyProductSubstitutes")
      chosen = FlyProductSubstitutes("A1", nullptr, 1, h, out.data(), 4, 9, 10, 60);
    else if (n == "FlySerialNumbers") chosen = FlySerialNumbers(nullptr, 1, h, out.data(), 'L', 4, 9, 10, 60, &WatchKey);
    else if (n == "FlyUsers") chosen = FlyUsers(nullptr, 1, h, out.data(), 4, 9, 10, 60);
    ASSERT_TRUE(chosen) << keys.All();
    // Master items carry their "M" before the code.
    std::string got = Trim(reinterpret_cast<char*>(out.data()));
    if (n == "FlyMasterItems") got.erase(0, 1);
    EXPECT_EQ(got, c.first);
    EXPECT_EQ(g_keyCalls, c.addKey ? 1 : 0);
    if (c.title) {
      char title[80] = {};
      PkTextGet(c.title, title, sizeof title);
      EXPECT_NE(keys.Seen().at(0).find(title), std::string::npos) << keys.Seen().at(0);
    }
    EXPECT_EQ(keys.Seen().at(0).find("F5 LookUp"), std::string::npos);
    EXPECT_EQ(Path(c.file), c.pathAfter < 0 ? path : c.pathAfter);
    if (c.file == kUserFile) NxTempIndexDrop(h);
    EXPECT_FALSE(HasTempIndex(c.file));
    if (c.after) {
      std::string now = Trim(Current(c.file, c.length).c_str());
      if (n == "FlyMasterItems") now.erase(0, 1);
      EXPECT_EQ(now, c.after);
    }
  }
}

}  // namespace flyrestrictedtest

namespace flyrestrictedtest {

// The prefix reader on its own: codes of full width and codes sharing
// their first bytes, first and last row, and the steps past the ends.
TEST_F(TypedItems, PrefixReaderFindsTheEndsOfEachPrefix) {
  Products({"ABCDEFGHIJKLMN", "ABCDEFGHIJKLMO", "ABC", "N-ONE", "N-TWO", "O-ONE", "C-ONE", "C-TWO"});
  Substitutes("ABCDEFGHIJKLMN", {"N-ONE", "N-TWO"});
  Substitutes("ABCDEFGHIJKLMO", {"O-ONE"});
  Substitutes("ABC", {"C-ONE", "C-TWO"});
  const int16_t h = Open(kProductAltFile);
  NxSetDefaults(h, 0, -1);
  struct Case {
    const char* code;
    bool last;
    const char* expected;  // null: 9
  } cases[] = {
      {"ABCDEFGHIJKLMN", false, "N-ONE"}, {"ABCDEFGHIJKLMN", true, "N-TWO"},
      {"ABCDEFGHIJKLMO", false, "O-ONE"}, {"ABCDEFGHIJKLMO", true, "O-ONE"},
      {"ABC", false, "C-ONE"},            {"ABC", true, "C-TWO"},
      {"ABD", false, nullptr},            {"AB", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + (c.last ? " last" : " first"));
    char prefix[15] = {};
    ItemCodeForm(prefix, c.code);
    char key[255];
    uint8_t rec[kSubstituteRecordSize] = {};
    const int st = LookupPrefixRead(h, prefix, sizeof prefix, c.last, key, rec, sizeof rec);
    if (!c.expected) {
      EXPECT_EQ(st, nx::kEndOfFile);
      continue;
    }
    ASSERT_EQ(st, 0);
    EXPECT_EQ(Trim(reinterpret_cast<char*>(rec + 17)), c.expected);
    // One step past the end in the same direction stays inside.
    const int op = c.last ? nx::kOpGetNext : nx::kOpGetPrevious;
    EXPECT_EQ(LookupPrefixStep(h, prefix, sizeof prefix, op, key, rec, sizeof rec), nx::kEndOfFile);
    EXPECT_EQ(Trim(reinterpret_cast<char*>(rec + 17)), c.expected) << "stepped back onto it";
  }
}

}  // namespace flyrestrictedtest

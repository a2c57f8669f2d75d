// A company for the automatic purchase orders, made as File > New makes it,
// purchase orders numbered on from 100 on the forms set-up screen: the
// back-order sources, vendors with terms and tax codes, products put on file
// and a session started on them.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../trans/docs/doc_keys.h"
#include "bookscheck.h"
#include "company.h"
#include "docs/doc_kinds.h"
#include "docs/doc_session.h"
#include "mastertyped.h"
#include "maint/altaddress/altaddress_screen.h"
#include "maint/masteritem/masteritem_screen.h"
#include "maint/warehouse/warehouse_screen.h"
#include "records/warehouse_record.h"
#include "filenew.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/documents/autopo.h"
#include "records/altaddress_record.h"
#include "records/backorder_record.h"
#include "records/custvend_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"
#include "records/transinfopref_record.h"
#include "screens.h"
#include "settingstyped.h"

namespace autopotest {

struct Item {
  const char* code;
  const char* vendor = "V1";
  int32_t level = 10;        // reorder level, sales units
  int32_t reorderQty = 6;    // purchase units
  double onHand = 4;
  uint8_t type = kProdTypeNormal;
  double lastCost = 2;
  int16_t buy = 1;
  int16_t sell = 1;
  const char* warehouse = "";
  const char* secondVendor = "";
};

inline void Put(char* dst, size_t size, const char* text) {
  std::memset(dst, 0, size);
  std::memcpy(dst, text, std::min(std::strlen(text), size - 1));
}
#define AUTOPO_PUT(field, text) ::autopotest::Put(field, sizeof field, text)

// Product and vendor codes as the files and the proposal hold them.
inline std::string ItemText(const char* code) {
  char m[kItemCodeSize];
  ItemCodeForm(m, code);
  return m;
}
inline std::string VendorText(const char* code) {
  char m[kCustVendCodeChars + 1];
  CustVendCodeForm(m, code);
  return m;
}

inline TagProduct Product(const Item& i) {
  TagProduct p{};
  ItemCodeForm(p.code, i.code);
  AUTOPO_PUT(p.description, (std::string("Item ") + i.code).c_str());
  if (*i.vendor) CustVendCodeForm(p.vendorCodes[0], i.vendor);
  if (*i.secondVendor) CustVendCodeForm(p.vendorCodes[1], i.secondVendor);
  if (*i.warehouse) WarehouseCodeForm(p.warehouseCode, i.warehouse);
  AUTOPO_PUT(p.buyMeasure, "BOX");
  ItemCodeForm(p.vendorProductCodes[0], "VP-1");
  DepartmentCodeForm(p.departmentCode, "D1");
  p.productType = i.type;
  p.minimumStock = i.level;
  p.reorderLevel = i.reorderQty;
  p.quantityOnHand = i.onHand;
  p.lastCost = i.lastCost;
  p.standardCost = 3;
  p.averageCost = 2.5;
  p.buyFraction = i.buy;
  p.sellFraction = i.sell;
  p.taxableFlag = 'Y';
  p.secondTotalFlag = 'N';
  p.activeFlag = kItemActive;
  return p;
}

inline TagCustVend Vendor(const char* code, const char* terms = "NET30", char balance = kBalanceOpenItem) {
  TagCustVend v{};
  CustVendCodeForm(v.code, code);
  TaxCodeForm(v.taxCode, "TX");
  TermsCodeForm(v.termsCode, terms);
  ShipViaCodeForm(v.shipViaCode, "TRUCK");
  AUTOPO_PUT(v.address.name, (std::string("Vendor ") + code).c_str());
  AUTOPO_PUT(v.address.city, "Springfield");
  AUTOPO_PUT(v.address.state, "IL");
  AUTOPO_PUT(v.address.zipCode, "62701");
  v.balanceMethod = balance;
  v.activeFlag = kCustVendActive;
  return v;
}

class AutoPoCompany : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    // A new company keeps the ledger off line and costs at average; the
    // ledger is put on line below.
    made_ = PkProgramDate();
    filenew::Made(dir_, "AutoPo Test Company");
    if (HasFatalFailure()) return;
    SharedState* state = SharedStateGet();
    state->accessLevel = kAccessSupervisor;
    settingstyped::FormNumbering('O', kDocumentTypePurchaseOrder, 'N', 100);
    // The vendors' and products' accounts, terms, tax and shipping method typed on their
    // screens, then the vendors.
    // The product screen asks for the stock accounts as well.
    mastertyped::Accounts({{"1300", "Inventory", "A"},
                           {"2000", "Payables", "L"},
                           {"2300", "Purchase tax", "L"},
                           {"4000", "Sales", "R"},
                           {"4100", "Sales returns", "R"},
                           {"5000", "Cost of sales", "E"}});
    settingstyped::Interface({{kIfacePayables, "2000"},
                              {kIfaceInventory, "1300"},
                              {kIfaceCostOfSales, "5000"},
                              {kIfaceSales, "4000"},
                              {kIfaceSalesReturns, "4100"}});
    settingstyped::Options({{kSysOptGLOnLine, 'Y'}});
    if (HasFatalFailure()) return;
    ASSERT_EQ(mastertyped::Terms("NET30", "Net 30 days", 30).netDays, 30);
    ASSERT_DOUBLE_EQ(mastertyped::Tax("TX", "2300", "0", "10").purchaseRate, 10);
    mastertyped::ShipVia("TRUCK", "Truck");
    for (const char* v : {"V1", "V2"}) TypedVendor(v);
  }
  void TearDown() override {
    if (open_) AutoPoFinalize(&s_);
    NxFaultClear();
    // What the typing and the runs saved keeps the books; a test that plants
    // another program's state says so.
    if (!HasFatalFailure() && !outsideState_) EXPECT_BOOKS_AGREE(dir_);
    CompanyFolder::TearDown();
  }

  // A vendor as Vendor(code) makes it, typed on the vendor screen; on the
  // cash method, or made inactive, when asked.
  static void TypedVendor(const char* code, char balance = kBalanceOpenItem, bool inactive = false) {
    std::vector<mastertyped::Typed> fields = {{kCVFieldName, std::string("Vendor ") + code},
                                              {kCVFieldCity, "Springfield"},
                                              {kCVFieldState, "IL"},
                                              {kCVFieldZip, "62701"},
                                              {kVFieldControlAcct, "2000"},
                                              {kVFieldTax, "TX"},
                                              {kVFieldTerms, "NET30"},
                                              {kVFieldShipVia, "TRUCK"}};
    if (balance != kBalanceOpenItem) fields.push_back({kCVFieldMethod, std::string(1, balance)});
    if (inactive) fields.push_back({kCVFieldInactive, "Y"});
    const TagCustVend typed = mastertyped::Vendor(code, fields);
    const TagCustVend built = Vendor(code, "NET30", balance);
    EXPECT_EQ(typed.balanceMethod, built.balanceMethod) << code;
    EXPECT_EQ(typed.activeFlag, inactive ? kCustVendInactive : kCustVendActive) << code;
    EXPECT_STREQ(typed.address.name, built.address.name) << code;
  }

  // Each product typed on the product screen with what Product(item) holds
  // that the screen offers (a vendor not yet on file typed first; no
  // department, which takes an account's and none is set up), its stock
  // entered as beginning balances (F7).
  void Products(std::initializer_list<Item> items) {
    // Put on file by a supervisor, whoever the test signs on after.
    SharedState* state = SharedStateGet();
    const int32_t level = state->accessLevel;
    state->accessLevel = kAccessSupervisor;
    // The balances are entered on the day the company was made: a new
    // company sets no periods, and another day is refused as outside them.
    const int32_t today = PkProgramDate();
    PkProgramDateSet(made_);
    for (const Item& i : items) {
      for (const char* v : {i.vendor, i.secondVendor}) {
        char key[kCustVendCodeChars + 1] = {};
        CustVendCodeForm(key, v);
        if (*v && !OnFile(kVendorFile, key, &scratch_, sizeof scratch_)) TypedVendor(v);
      }
      const TagProduct built = Product(i);
      std::vector<mastertyped::Typed> fields = {{kProdFieldDescription, built.description},
                                                {kProdFieldMinimum, std::to_string(i.level)},
                                                {kProdFieldReorder, std::to_string(i.reorderQty)},
                                                {kProdFieldStandardCost, "3"},
                                                {kProdFieldAverageCost, Amount(kAverage)},
                                                {kProdFieldLastCost, Amount(i.lastCost)},
                                                {kProdFieldBuyMeasure, "BOX"},
                                                {kProdFieldBuyFraction, std::to_string(i.buy)},
                                                {kProdFieldVendorCode1, "VP-1"},
                                                {kProdFieldSellFraction, std::to_string(i.sell)},
                                                {kProdFieldSecondTotal, "N"},
                                                {kProdFieldTaxable, "Y"}};
      // A non-inventory product keeps no costs: the screen closes them.
      if (i.type == kProdTypeNonInventory) {
        std::erase_if(fields, [](const mastertyped::Typed& t) {
          return t.field == kProdFieldStandardCost || t.field == kProdFieldAverageCost || t.field == kProdFieldLastCost;
        });
        fields.push_back({kProdFieldType, "I"});
      }
      if (i.type == kProdTypeNegative) fields.push_back({kProdFieldType, "G"});
      if (*i.vendor) fields.push_back({kProdFieldVendor1, i.vendor});
      if (*i.secondVendor) fields.push_back({kProdFieldVendor2, i.secondVendor});
      TagProduct typed = mastertyped::Product(i.code, fields);
      EXPECT_EQ(typed.productType, i.type == kProdTypeService ? kProdTypeNormal : i.type) << i.code;
      EXPECT_EQ(std::memcmp(typed.vendorCodes, built.vendorCodes, sizeof built.vendorCodes), 0) << i.code;
      if (i.onHand > 0 && i.type != kProdTypeNonInventory && i.type != kProdTypeService) {
        // The screen closes the costs once there is stock: an average of
        // 2.50 beside another last cost comes of two balances, the second at
        // the last cost; a last cost above 5.00 leaves its own average.
        if (i.lastCost != kAverage && i.lastCost < 2 * kAverage) {
          const std::string half = Bought(i, i.onHand / 2);
          mastertyped::Stock(i.code, half.c_str(), Amount(2 * kAverage - i.lastCost).c_str());
          // The second is let past the question about the stock on hand.
          char key[sizeof(TagProduct::code)] = {};
          ItemCodeForm(key, i.code);
          ProductScreen screen;
          typed = mastertyped::SavedBy<TagProduct>(screen,
                                                   std::string("\"") + i.code + "\" Enter F7 Enter \"OPENING\" Enter \"" +
                                                       half + "\" Enter \"" + Amount(i.lastCost) + "\" Enter Enter F10",
                                                   kProductFile, key);
        } else {
          typed = mastertyped::Stock(i.code, Bought(i, i.onHand).c_str(), Amount(i.lastCost).c_str());
        }
        EXPECT_DOUBLE_EQ(typed.quantityOnHand, i.onHand) << i.code;
      }
      if (*i.warehouse) WarehouseCopy(i.code, i.warehouse);
      // A service in the product form: only an older file holds one.
      if (i.type == kProdTypeService) {
        typed = ProductNow(i.code);
        typed.productType = i.type;
        typed.quantityOnHand = i.onHand;
        FileHandle h;
        ASSERT_EQ(h.Open(kProductFile), 0);
        char key[256] = {};
        TagProduct was{};
        std::memcpy(key, typed.code, sizeof typed.code);
        ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &was, sizeof was), 0) << i.code;
        // The older file's type and stock on the typed product.
        ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &typed, sizeof typed), 0) << i.code;
      }
      const TagProduct now = ProductNow(i.code);
      EXPECT_DOUBLE_EQ(now.lastCost, i.type == kProdTypeNonInventory ? 0 : i.lastCost) << i.code;
      EXPECT_EQ(now.buyFraction, i.buy) << i.code;
      EXPECT_EQ(now.minimumStock, i.level) << i.code;
    }
    PkProgramDateSet(today);
    state->accessLevel = level;
  }
  // The warehouse typed on its screen when not on file.
  static void Warehouse(const char* code) {
    char key[kWarehouseCodeSize + 1] = {};
    WarehouseCodeForm(key, code);
    TagWarehouse wh{};
    if (OnFile(kWarehouseFile, key, &wh, sizeof wh)) return;
    ScreenRecorder typed(std::string("\"") + code + "\" Enter \"Warehouse " + code + "\" F10 Esc");
    EXPECT_EQ(EditWarehouses(nullptr), 0);
    EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
    EXPECT_TRUE(OnFile(kWarehouseFile, key, &wh, sizeof wh)) << code << typed.All();
  }
  // The company's default address added on its addresses list (Shift+F5 of
  // the company screen), its fields typed by keys after the name.
  static void DefaultAddress(const std::string& keys) {
    ScreenRecorder typed("F8 \"Main warehouse\" " + keys + " \"Y\" F10 Esc");
    FileHandle h;
    ASSERT_EQ(h.Open(kAltAddressFile), 0);
    AltAddressRec chosen{};
    EditAlternative(0, kAltAddressCompanyOwner, h.get(), &chosen, 6, 10, 13, 60, kAltAddressFile, 1, 1);
    EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
    ASSERT_EQ(All<AltAddressRec>(kAltAddressFile).size(), 1u) << typed.All();
    EXPECT_EQ(All<AltAddressRec>(kAltAddressFile)[0].defaultFlag, 'Y') << typed.All();
  }
  // The product made a warehouse's copy as the master item screen makes one:
  // the warehouse typed on its screen when not on file, then a master item
  // of its own ("M" and the product's code) listing the product in that
  // warehouse, its description and the rest of the row kept, saved with F10.
  static void WarehouseCopy(const char* code, const char* warehouse) {
    Warehouse(warehouse);
    const std::string master = std::string("M") + code;
    ScreenRecorder typed("\"" + master + "\" Enter \"Item " + code + "\" Ctrl+End Enter \"" + code + "\" Enter \"" +
                         warehouse + "\" Enter Enter Enter Enter Enter F10 Esc");
    EXPECT_EQ(EditMasterItems(nullptr), 0);
    EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
    char key[kItemCodeSize] = {};
    ItemCodeForm(key, code);
    const TagProduct p = ReadBack<TagProduct>(kProductFile, key, sizeof key);
    char wanted[sizeof p.warehouseCode] = {};
    WarehouseCodeForm(wanted, warehouse);
    EXPECT_EQ(std::memcmp(p.warehouseCode, wanted, sizeof wanted), 0) << code << typed.All();
    char owner[sizeof p.masterItemCode] = {};
    MasterItemCodeForm(owner, master);
    EXPECT_EQ(std::memcmp(p.masterItemCode, owner, sizeof owner), 0) << code << typed.All();
  }
  // Single units as the beginning balance takes them: purchase measures and
  // the units left over.
  static std::string Bought(const Item& i, double units) {
    char text[32] = {};
    PkQtyFormat(units, i.buy, "%11.4fF", text, sizeof text);
    std::string typed = text;
    typed.erase(0, typed.find_first_not_of(' '));
    return typed;
  }
  static bool OnFile(int file, const char* code, void* record, int size) {
    FileHandle h;
    if (h.Open(file) != 0) return false;
    char key[256] = {};
    std::memcpy(key, code, std::strlen(code));
    return NxRead(nx::kOpGetEqual, h.get(), key, record, size) == 0;
  }
  static constexpr double kAverage = 2.5;
  static std::string Amount(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
  }
  TagProduct ProductNow(const char* code) {
    char key[kItemCodeSize] = {};
    ItemCodeForm(key, code);
    return ReadBack<TagProduct>(kProductFile, key, sizeof key);
  }

  // A purchasing document of the kind typed on the document window on the
  // company's first day and saved with F10: its number typed by hand (a
  // receiving's window tells first that no such order is on file; "": the
  // next one taken), the vendor and the rows (dockeys::Row). The document as
  // stored.
  TagBiPoHeader Typed(int kind, const char* number, const char* vendor, const std::string& rows) {
    const int32_t today = PkProgramDate();
    PkProgramDateSet(made_);
    std::string first = *number ? std::string("\"") + number + "\" Enter" : "Enter";
    if (*number && kind == kDocReceiving) first += " Enter";
    dockeys::DocKeys keys(first + " Enter \"" + vendor + "\" Enter F10 " + rows + " F10 F10 Esc Esc");
    TagBiPoHeader h{};
    keys.probe = [&](int, TagForm* form) {
      if (DocWindow* w = DocWindowOf(form); w && w->session.header.docNumber[0]) h = w->session.header;
    };
    EXPECT_EQ(DocEntrySession(kind, {}), 1) << keys.All();
    PkProgramDateSet(today);
    const TagBiPoHeader stored = ReadBack<TagBiPoHeader>(DocKindInfoOf(kind)->headerFile, &h, kBiPoHeaderKeySize);
    EXPECT_NE(stored.docNumber[0], '\0') << keys.All();
    EXPECT_EQ(keys.All().find("rror"), std::string::npos) << keys.All();
    return stored;
  }

  void Start(const char* settings = nullptr) {
    ASSERT_EQ(AutoPoInitialize(&s_, settings), 0);
    open_ = true;
  }
  // The proposal, in the order given (0 product, 1 vendor).
  std::vector<AutoPoLine> Lines(int order = kAutoPoSortProduct) {
    std::vector<AutoPoLine> out;
    EXPECT_EQ(AutoPoSortProducts(&s_, order), 0);
    AutoPoLine l;
    for (int st = AutoPoGetFirstProduct(&s_, &l); st == 0; st = AutoPoGetNextProduct(&s_, &l)) out.push_back(l);
    return out;
  }
  struct Order {
    AutoPoOrder order;
    std::vector<std::string> products;
  };
  std::vector<Order> Orders() {
    std::vector<Order> out;
    AutoPoOrder o;
    for (int st = AutoPoGetFirstOrder(&s_, &o); st == 0; st = AutoPoGetNextOrder(&s_, &o)) {
      Order entry{o, {}};
      AutoPoLine l;
      for (int i = AutoPoGetFirstOrderItem(&s_, &o, &l); i == 0; i = AutoPoGetNextOrderItem(&s_, &o, &l))
        if (l.selected) entry.products.push_back(l.productCode);
      out.push_back(entry);
    }
    return out;
  }

  TagCustVend scratch_{};
  int32_t made_ = 0;
  AutoPoSession s_{};
  bool open_ = false;
  bool outsideState_ = false;
  EscRecorder screen_;
};

}  // namespace autopotest

// Automatic purchase orders, the proposal: how much each product needs, which
// products are proposed, the settings text, vendors, the grouping of lines
// into orders and the checks of an order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "autopo_company.h"
#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/dbtable.h"
#include "records/systempref_record.h"
#include "records/user_record.h"
#include "maint/altaddress/altaddress_screen.h"
#include "records/userwhse_record.h"
#include "settings/password_screen.h"
#include "settings/useraccess.h"
#include "syspreftyped.h"

namespace autopo_test {

using autopotest::AutoPoCompany;
using autopotest::Item;
using autopotest::ItemText;
using autopotest::VendorText;

// Adds nothing to the company fixture. Its tests prepare their own records and settings first and
// then start the session, unlike AutoPoWalk, whose SetUp starts and selects.
class AutoPo : public AutoPoCompany {};

// With basis 1 the need is level less stock, plus back orders, less what is on order: 10 - 4 + 3 -
// 5 = 4. A positive need below the reorder quantity is raised to it (6), and a larger need stands
// (4 against 2). With both switches off the two middle figures drop out, so 10 - 4 = 6. Basis 0
// takes the reorder quantity and ignores the stock.
TEST_F(AutoPo, NeedTable) {
  struct Case {
    const char* name;
    int32_t basis;
    bool backOrders, onOrder;
    double level, stock, back, ordered, reorderQty;
    double expect;  // 0: no line
  } cases[] = {
      {"need 4 below the reorder quantity", 1, true, true, 10, 4, 3, 5, 6, 6},
      {"need 4 above the reorder quantity", 1, true, true, 10, 4, 3, 5, 2, 4},
      {"need 0", 1, true, true, 10, 10, 0, 0, 2, 0},
      {"need below 0", 1, true, true, 10, 12, 0, 5, 2, 0},
      {"switches off", 1, false, false, 10, 4, 3, 5, 2, 6},
      {"reorder units whatever the stock", 0, true, true, 10, 500, 0, 0, 7, 7},
      {"reorder units without a quantity", 0, true, true, 10, 0, 0, 0, 0, 0},
  };
  Start();
  for (const Case& c : cases) {
    // The selection is changed in the open session and the line is built in memory, so the rule is
    // tested without products or a work file.
    s_.selection.orderBasis = c.basis;
    s_.selection.countBackOrders = c.backOrders;
    s_.selection.countOnOrder = c.onOrder;
    AutoPoLine l{};
    l.reorderLevel = c.level;
    l.stock = c.stock;
    l.backOrders = c.back;
    l.onOrder = c.ordered;
    l.reorderQty = c.reorderQty;
    l.unitCost = 1.5;
    l.orderQty = 99;  // a quantity from before is cleared
    l.selected = 1;
    // The return value is a status, not the answer whether the line is wanted: it is 0 for the
    // rows without a need too. The caller learns the outcome from orderQty and selected.
    EXPECT_EQ(AutoPoApplyOrderQty(&s_, &l), 0);
    EXPECT_DOUBLE_EQ(l.orderQty, c.expect) << c.name;
    // Selection follows the quantity. The line comes in selected with 99, and a row with no need
    // must leave it deselected, with quantity and amount 0.
    EXPECT_EQ(l.selected, c.expect > 0 ? 1 : 0) << c.name;
    EXPECT_DOUBLE_EQ(l.amount, c.expect * 1.5) << c.name;
  }
}

TEST_F(AutoPo, ABackOrderFileThatCannotBeOpenedAddsNothing) {
  Products({{.code = "P1", .level = 10, .reorderQty = 1, .onHand = 4}});
  // Deleted before the session starts, so the selection meets a missing file. The line must still
  // be proposed, with need 10 - 4 = 6, which is above the reorder quantity of 1.
  ASSERT_EQ(NxDelete(FilePath(kBackOrderFile)), 0);
  Start();
  // Cleared after the start, so the one report counted below comes from the selection.
  corefiles::Reports().clear();
  ASSERT_EQ(AutoPoSelectProducts(&s_, nullptr), 0);
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(lines[0].backOrders, 0);
  EXPECT_DOUBLE_EQ(lines[0].orderQty, 6);
  ASSERT_EQ(corefiles::Reports().size(), 1u);
  EXPECT_EQ(corefiles::Reports()[0].status, nx::kFileNotFound);
  EXPECT_EQ(corefiles::Reports()[0].operation, -100);
}

TEST_F(AutoPo, LineTakesUnitsAndCostFromTheProduct) {
  Products({{.code = "P1", .level = 3, .reorderQty = 2, .onHand = 0, .lastCost = 12, .buy = 6, .sell = 2}});
  Start();
  s_.selection.orderBasis = kAutoPoReorderUnits;
  ASSERT_EQ(AutoPoSelectProducts(&s_, nullptr), 0);
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  const AutoPoLine& l = lines[0];
  EXPECT_DOUBLE_EQ(l.reorderLevel, 6);  // 3 of 2
  EXPECT_DOUBLE_EQ(l.reorderQty, 12);   // 2 of 6
  EXPECT_DOUBLE_EQ(l.orderQty, 12);
  // The cost is brought down to a single unit: last cost 12 for a buying measure of 6 gives 2. The
  // amount is then 12 units at 2, which is 24.
  EXPECT_DOUBLE_EQ(l.unitCost, 2);
  EXPECT_DOUBLE_EQ(l.amount, 24);
  // Stock, reorder level and back orders are counted in the selling measure (2), while on order,
  // reorder quantity and order quantity use the buying measure (6). Swapping the two would show
  // quantities in the wrong measure although the single units agree.
  EXPECT_EQ(l.stockFactor, 2);
  EXPECT_EQ(l.reorderLevelFactor, 2);
  EXPECT_EQ(l.backOrderFactor, 2);
  EXPECT_EQ(l.onOrderFactor, 6);
  EXPECT_EQ(l.reorderQtyFactor, 6);
  EXPECT_EQ(l.orderQtyFactor, 6);
  EXPECT_GT(l.lineNumber, 0);
}

TEST_F(AutoPo, OnlyStockItemsOfTheUsersWarehousesAreProposed) {
  // The clerk typed on the user-access screen, limited to warehouse W1
  // (the first of the list, marked with F3), saved without rights; then
  // security switched on after the supervisor's password.
  Warehouse("W1");
  Warehouse("W2");
  {
    // The recorder lives in its own block, so it is gone before the password screen gets its own.
    // A key left over means that the screen asked in another order than the text expects.
    ScreenRecorder keys(R"("CLERK" Enter Enter Enter "Y" Enter F7 F3 F10 F10 "Y")");
    EditUserAccess();
    EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
    UserRec clerk{};
    ASSERT_TRUE(ReadUser("CLERK", &clerk)) << keys.All();
    EXPECT_EQ(clerk.warehouseLimit, 'Y') << keys.All();
    // One row proves that the limit was stored for W1 alone. With W2 marked as well, A2 would be
    // proposed below.
    ASSERT_EQ(All<UserWhseRow>(kUserWarehouseFile).size(), 1u) << keys.All();
  }
  {
    ScreenRecorder password(R"("Harbour7" Enter "Harbour7" F10)");
    EditPassword();
  }
  syspreftyped::Change({{kSysOptUserSecurity, 'Y'}});
  SharedState* state = SharedStateGet();
  // The clerk is put into the shared state directly instead of signing on. The user id is zeroed
  // first, so no bytes of a longer earlier id stay behind the new one.
  state->accessLevel = kAccessUser;
  std::memset(state->userId, 0, sizeof state->userId);
  std::strcpy(state->userId, "CLERK");

  Products({{.code = "A1", .warehouse = "W1"},
            {.code = "A2", .warehouse = "W2"},
            {.code = "A3"},
            {.code = "B1", .type = kProdTypeNonInventory},
            {.code = "B2", .type = kProdTypeNegative},
            {.code = "B3", .type = kProdTypeService}});
  Start();
  ASSERT_EQ(AutoPoSelectProducts(&s_, nullptr), 0);
  std::vector<std::string> codes;
  for (const AutoPoLine& l : Lines()) codes.push_back(l.productCode);
  // A2 falls out by its warehouse. A3 names none and is kept, so the limit does not hide products
  // without a warehouse. Of the B products only the negative type passes; non-inventory and
  // service items are not proposed.
  EXPECT_EQ(codes, (std::vector<std::string>{ItemText("A1"), ItemText("A3"), ItemText("B2")}));
  EXPECT_EQ(AutoPoCountProducts(&s_), 3);
}

// A product is filtered by its first vendor, or by the second when the first is empty: P4 counts
// as B2, and the line takes that vendor too. P5 has neither and is left out.
TEST_F(AutoPo, FilterOnTheFirstVendor) {
  Products({{.code = "P1", .vendor = "A1"},
            {.code = "P2", .vendor = "B1"},
            {.code = "P3", .vendor = "C1"},
            {.code = "P4", .vendor = "", .secondVendor = "B2"},
            {.code = "P5", .vendor = "", .secondVendor = ""}});
  Start();
  s_.selection.selectBy = kAutoPoByVendor;
  // With only the lower bound set the range is open at the top: A1 lies below B, while B1, B2 and
  // C1 pass.
  AUTOPO_PUT(s_.selection.filterFrom, "B");
  ASSERT_EQ(AutoPoSelectProducts(&s_, nullptr), 0);
  std::vector<std::string> taken;
  for (const AutoPoLine& l : Lines()) taken.push_back(std::string(l.productCode) + "/" + l.vendorCode);
  EXPECT_EQ(taken, (std::vector<std::string>{ItemText("P2") + "/" + VendorText("B1"), ItemText("P3") + "/" + VendorText("C1"),
                                              ItemText("P4") + "/" + VendorText("B2")}));

  // The upper bound now cuts off C1, so P2 (B1) and P4 (B2) remain. The second selection replaces
  // the lines of the first, otherwise the count would be higher than 2.
  AUTOPO_PUT(s_.selection.filterTo, "B9");
  ASSERT_EQ(AutoPoSelectProducts(&s_, nullptr), 0);
  EXPECT_EQ(AutoPoCountProducts(&s_), 2);
}

TEST_F(AutoPo, FilterValueOfEachField) {
  TagProduct p = autopotest::Product({.code = "P1", .vendor = "", .warehouse = "W7", .secondVendor = "V9"});
  CodeStoredForm(p.bin, "BIN4", sizeof p.bin - 1);
  AutoPoSelection sel{};
  // The position in this list is the selectBy value. Position 4 expects V9, because the first
  // vendor is empty and the second steps in; 6 is outside the known fields and gives an empty
  // text.
  const char* expect[] = {"P1", "Item P1", "D1", "BIN4", "V9", "W7", ""};
  for (int by = 0; by <= 6; ++by) {
    sel.selectBy = by;
    // Filled beforehand, so the empty result for the last value shows that the function wrote it
    // and did not just leave the buffer alone.
    char out[41] = "junk";
    AutoPoGetFilterByValue(sel, p, out, sizeof out);
    EXPECT_STREQ(out, expect[by]) << by;
  }
  // Room for two characters and the terminator: the description is cut to fit and still ends
  // properly.
  char small[3];
  sel.selectBy = kAutoPoByDescription;
  AutoPoGetFilterByValue(sel, p, small, sizeof small);
  EXPECT_STREQ(small, "It");
  AutoPoGetFilterByValue(sel, p, nullptr, 10);  // nothing happens
}

TEST_F(AutoPo, SettingsTextKeysIgnoreCase) {
  // The keys come in upper, mixed and lower case, and the unknown key at the end is skipped
  // without harm to the others. Settings that the text does not name keep the defaults checked
  // below.
  Start("SELECTBY='2' FilterFrom='D1' filterto='D9' preselect='list.001' other='x'");
  EXPECT_EQ(s_.selection.selectBy, 2);
  EXPECT_STREQ(s_.selection.filterFrom, "D1");
  EXPECT_STREQ(s_.selection.filterTo, "D9");
  EXPECT_STREQ(s_.selection.preselect, "list.001");
  EXPECT_EQ(s_.selection.orderBasis, kAutoPoAdvised);
  EXPECT_EQ(s_.selection.groupBy, kAutoPoOrderPerVendor);
  EXPECT_EQ(s_.selection.countBackOrders, 1);
  EXPECT_EQ(s_.selection.countOnOrder, 1);
  EXPECT_EQ(s_.manualNumbers, 0);

  // Two selections are equal only if the switches agree as well: a change of countOnOrder alone
  // makes them differ.
  AutoPoSelection copy = s_.selection;
  EXPECT_EQ(AutoPoSelectEqual(&copy, &s_.selection), 1);
  copy.countOnOrder = 0;
  EXPECT_EQ(AutoPoSelectEqual(&copy, &s_.selection), 0);
}

// When one file cannot be opened, the start returns that file's status and leaves the session all
// zero, so a caller finds no half-open handles in it.
TEST_F(AutoPo, StartFailsWhole) {
  ASSERT_EQ(NxDelete(FilePath(kTaxFile)), 0);
  EXPECT_EQ(AutoPoInitialize(&s_, nullptr), nx::kFileNotFound);
  AutoPoSession zero{};
  EXPECT_EQ(std::memcmp(&s_, &zero, sizeof zero), 0);
}

TEST_F(AutoPo, DefaultShipToAndWorkFileGoWithTheSession) {
  DefaultAddress("Enter*14");
  // A fatal assertion inside a helper ends only the helper, so the test has to stop itself here.
  if (HasFatalFailure()) return;
  Products({{.code = "P1"}});
  Start();
  EXPECT_STREQ(s_.defaultShipTo.address.name, "Main warehouse");
  ASSERT_EQ(AutoPoSelectProducts(&s_, nullptr), 0);
  // Copied out of the session, because the path is needed again after the next selection and after
  // the session is closed.
  std::string first = s_.workPath;
  EXPECT_NE(first.find("autopo.0"), std::string::npos);
  ASSERT_EQ(AutoPoSelectProducts(&s_, nullptr), 0);  // the previous one is deleted first
  EXPECT_EQ(std::string(s_.workPath), first);
  EXPECT_EQ(AutoPoFinalize(&s_), 0);
  // The test has closed the session itself, so the fixture's flag is lowered to match.
  open_ = false;
  EXPECT_EQ(NxExists(first.c_str()), nx::kFileNotFound);
  EXPECT_EQ(s_.handles[0], 0);
}

TEST_F(AutoPo, VendorChoice) {
  TypedVendor("CASH", kBalanceCash);
  TypedVendor("GONE", kBalanceOpenItem, true);
  Start();
  // The line starts with V1, so a refused choice can be seen to leave the vendor as it was.
  AutoPoLine l{};
  CustVendCodeForm(l.vendorCode, "V1");
  struct Case {
    const char* code;
    int result;
    int message;
  } cases[] = {{"", 0, kMsgAutoPoNoVendor},
               {"NOSUCH", 0, kMsgAutoPoVendorMissing},
               {"CASH", 0, kMsgAutoPoVendorRefused},
               {"GONE", 0, 0}};
  for (const Case& c : cases) {
    screen_.Clear();
    // Cleared for each case, so after the loop just the reports of the last one are left. GONE
    // must therefore stay last: it shows no message here, and its refusal is seen in the report.
    corefiles::Reports().clear();
    EXPECT_EQ(AutoPoApplyVendor(&s_, &l, c.code), c.result) << c.code;
    if (c.message) {
      EXPECT_TRUE(screen_.SawMessage(c.message)) << c.code;
    }
    EXPECT_EQ(l.vendorCode, VendorText("V1")) << c.code;
  }
  ASSERT_EQ(corefiles::Reports().size(), 1u);  // the inactive vendor
  EXPECT_EQ(corefiles::Reports()[0].status, kStatusInactiveRecord);
  EXPECT_EQ(AutoPoApplyVendor(&s_, &l, "V2"), 1);
  EXPECT_EQ(l.vendorCode, VendorText("V2"));
}

// Five selected lines shared by two vendors: odd products with V1, even ones with V2. The last
// costs differ, so an order's amount tells which lines went into it.
class AutoPoWalk : public AutoPoCompany {
 protected:
  void SetUp() override {
    AutoPoCompany::SetUp();
    Products({{.code = "P1", .vendor = "V1", .lastCost = 1},
              {.code = "P2", .vendor = "V2", .lastCost = 2},
              {.code = "P3", .vendor = "V1", .lastCost = 3},
              {.code = "P4", .vendor = "V2", .lastCost = 4},
              {.code = "P5", .vendor = "V1", .lastCost = 5}});
    Start();
    ASSERT_EQ(AutoPoSelectProducts(&s_, nullptr), 0);
  }
  // Deselects a product's line as the list screen does.
  void Deselect(const char* code) {
    // The loop works on copies, and a changed line reaches the work file only through
    // AutoPoUpdateProduct. Clearing the quantity alone would leave the stored line selected.
    for (AutoPoLine l : Lines())
      if (l.productCode == ItemText(code)) {
        AutoPoClearOrderQty(&s_, &l);
        ASSERT_EQ(AutoPoUpdateProduct(&s_, &l), 0);
      }
  }
};

TEST_F(AutoPoWalk, OneOrderPerVendorOrPerProduct) {
  auto orders = Orders();
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0].order.vendorCode, VendorText("V1"));
  EXPECT_STREQ(orders[0].order.vendorName, "Vendor V1");
  EXPECT_EQ(orders[0].products, (std::vector<std::string>{ItemText("P1"), ItemText("P3"), ItemText("P5")}));
  EXPECT_EQ(orders[0].order.count, 3);
  // The proposed quantity is 6 on each of these lines, so V1's order comes to 6 * 1 + 6 * 3 + 6 *
  // 5 = 54.
  EXPECT_DOUBLE_EQ(orders[0].order.amount, 6 * (1 + 3 + 5));
  EXPECT_EQ(orders[1].products, (std::vector<std::string>{ItemText("P2"), ItemText("P4")}));
  EXPECT_EQ(orders[1].order.count, 2);

  // The grouping is changed without a new selection: walking the orders again regroups the same
  // lines, now into five orders of one line each.
  s_.selection.groupBy = kAutoPoOrderPerProduct;
  orders = Orders();
  ASSERT_EQ(orders.size(), 5u);
  for (size_t i = 0; i < orders.size(); ++i) {
    EXPECT_EQ(orders[i].order.count, 1);
    EXPECT_EQ(orders[i].products, (std::vector<std::string>{ItemText(("P" + std::to_string(i + 1)).c_str())}));
  }
}

TEST_F(AutoPoWalk, DeselectedLinesAreLeftOutAndEmptyOrdersSkipped) {
  Orders();  // every line gets its group
  // Deselected after the first walk, so the lines still carry groups from it. The next walk must
  // form them again: V2 has lost both lines and gets no order, and V1 keeps P1 and P5.
  Deselect("P2");
  Deselect("P4");
  Deselect("P3");
  auto orders = Orders();
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].products, (std::vector<std::string>{ItemText("P1"), ItemText("P5")}));
  EXPECT_DOUBLE_EQ(orders[0].order.amount, 6 * (1 + 5));

  s_.selection.groupBy = kAutoPoOrderPerProduct;
  Deselect("P1");
  orders = Orders();
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].products, (std::vector<std::string>{ItemText("P5")}));
}

TEST_F(AutoPoWalk, SortOrders) {
  EXPECT_EQ(AutoPoSortProducts(&s_, 2), 6);
  std::vector<std::string> byVendor;
  // Vendor order first, and product order within a vendor: the three lines of V1 come before the
  // two of V2.
  for (const AutoPoLine& l : Lines(kAutoPoSortVendor)) byVendor.push_back(l.productCode);
  EXPECT_EQ(byVendor, (std::vector<std::string>{ItemText("P1"), ItemText("P3"), ItemText("P5"), ItemText("P2"), ItemText("P4")}));
}

TEST_F(AutoPoWalk, VendorChangedOnALineMovesItToThatVendorsOrder) {
  for (AutoPoLine l : Lines())
    if (l.productCode == ItemText("P3")) {
      // The vendor changes in the copy only; the update below stores it. The next walk then places
      // P3 between P2 and P4 in V2's order.
      ASSERT_EQ(AutoPoApplyVendor(&s_, &l, "V2"), 1);
      ASSERT_EQ(AutoPoUpdateProduct(&s_, &l), 0);
    }
  auto orders = Orders();
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0].products, (std::vector<std::string>{ItemText("P1"), ItemText("P5")}));
  EXPECT_EQ(orders[1].products, (std::vector<std::string>{ItemText("P2"), ItemText("P3"), ItemText("P4")}));
}

TEST_F(AutoPoWalk, AnOrderOfAVendorNoLongerOnFileIsRefusedNotGivenToTheOrderBefore) {
  for (AutoPoLine l : Lines())
    if (l.productCode == ItemText("P2") || l.productCode == ItemText("P4")) {
      // AutoPoApplyVendor would refuse this code and keep the old one, so the line is written past
      // it to reach the state the order check must handle.
      CustVendCodeForm(l.vendorCode, "V3");  // typed straight into the line, never on file
      ASSERT_EQ(AutoPoUpdateProduct(&s_, &l), 0);
    }
  auto orders = Orders();
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[1].order.vendorCode, VendorText("V3"));
  // The name must be empty. If it kept what the walk had read for V1, the order would look as if
  // it belonged to that vendor.
  EXPECT_STREQ(orders[1].order.vendorName, "");
  EXPECT_EQ(orders[1].products.size(), 2u);
  screen_.Clear();
  EXPECT_EQ(AutoPoVerifyOrder(&s_, &orders[1].order), 0);
  EXPECT_TRUE(screen_.SawMessage(kMsgAutoPoVendorMissing));
  // One bad order fails the whole check, even though V1's order before it is in order.
  EXPECT_EQ(AutoPoVerifyOrders(&s_, nullptr), -1);
}

TEST_F(AutoPoWalk, ManualNumbers) {
  // SetUp has already started a session with the earlier numbering. It is closed here and started
  // anew after the setting, so that manualNumbers takes the new value.
  AutoPoFinalize(&s_);
  open_ = false;
  // Purchase orders (and so receivings) numbered by hand; one of each typed.
  settingstyped::FormNumbering('O', kDocumentTypePurchaseOrder, 'Y', 100);
  // One number is used on a receiving and one on a purchase order, because a new order's number
  // may clash with either kind.
  Typed(kDocReceiving, "R-7", "V1", dockeys::Row("P1", 1));
  Typed(kDocPurchaseOrder, "O-7", "V1", dockeys::Row("P3", 1));
  Start();
  EXPECT_EQ(s_.manualNumbers, 1);
  ASSERT_EQ(AutoPoSelectProducts(&s_, nullptr), 0);

  AutoPoOrder order;
  ASSERT_EQ(AutoPoGetFirstOrder(&s_, &order), 0);
  struct Case {
    const char* number;
    int result;
    int message;
  } cases[] = {{"", 0, kMsgAutoPoNumberEmpty},
               {"O-7", 0, kMsgAutoPoNumberUsed},
               {"R-7", 0, kMsgAutoPoNumberUsed},
               {"N-1", 1, 0}};
  for (const Case& c : cases) {
    // The number is put only into the order in memory. Nothing is stored, which is why the check
    // over the stored orders still fails after N-1 was accepted here.
    AUTOPO_PUT(order.orderNumber, c.number);
    screen_.Clear();
    EXPECT_EQ(AutoPoVerifyOrder(&s_, &order), c.result) << c.number;
    if (c.message) {
      EXPECT_TRUE(screen_.SawMessage(c.message)) << c.number;
    }
  }
  EXPECT_EQ(AutoPoVerifyOrders(&s_, nullptr), -1);  // no numbers typed yet

  // Typed numbers go into every line of their order and come back with it.
  for (const char* number : {"N-1", "N-2"}) {
    AUTOPO_PUT(order.orderNumber, number);
    ASSERT_EQ(AutoPoUpdateOrder(&s_, &order), 0);
    // The order variable still holds the first order when N-1 is stored. The step to the second
    // must come after that update, as it reads the next order into the same variable; N-2 then
    // goes to the second, which is the last.
    if (std::strcmp(number, "N-1") == 0) {
      ASSERT_EQ(AutoPoGetNextOrder(&s_, &order), 0);
    }
  }
  auto orders = Orders();
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_STREQ(orders[0].order.orderNumber, "N-1");
  EXPECT_STREQ(orders[1].order.orderNumber, "N-2");
  EXPECT_EQ(AutoPoVerifyOrders(&s_, nullptr), 0);
}

TEST_F(AutoPoWalk, ProgressOfTheSelectionAndTheChecks) {
  // Static, because the hook is a lambda without captures and can reach no local variable.
  static std::vector<std::string> seen;
  seen.clear();
  ProgressHook hook{[](intptr_t user, int32_t type, intptr_t a, intptr_t b) {
                      EXPECT_EQ(user, 7);
                      // For a text the first value is a pointer to the characters; for the other
                      // kinds both values are plain numbers.
                      seen.push_back(std::to_string(type) + ":" +
                                     (type == kHookText ? std::string(reinterpret_cast<const char*>(a))
                                                        : std::to_string(a) + "/" + std::to_string(b)));
                      return 0;
                    },
                    7};
  ASSERT_EQ(AutoPoSelectProducts(&s_, &hook), 0);
  // The first call gives the range of five lines, and the last closes the progress. In between the
  // pair is the step and the running total: one product at a time, from 1/1 to 1/5.
  EXPECT_EQ(seen, (std::vector<std::string>{"0:0/5", "2:Selecting products to order.", "3:1/1", "3:1/2", "3:1/3",
                                            "3:1/4", "3:1/5", "1:0/0"}));
  seen.clear();
  EXPECT_EQ(AutoPoVerifyOrders(&s_, &hook), 0);
  // The checks step by order but count in lines: V1's order adds 3 (3/3), V2's adds 2 and reaches
  // 5 (2/5), so the total ends at the range announced at the start.
  EXPECT_EQ(seen, (std::vector<std::string>{"0:0/5", "2:Checking purchase orders.", "3:3/3", "3:2/5", "1:0/0"}));
}

}  // namespace autopo_test

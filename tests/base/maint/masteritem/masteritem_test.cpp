// Master items: the product-code mask, the products made from a master item,
// and the stock of the products gathered.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/codekeys.h"
#include "builders.h"
#include "itemcompany.h"
#include "masteritem_fixture.h"
#include "mastertyped.h"
#include "usersfolder.h"
#include "company.h"
#include "maint/masteritem/masteritem.h"
#include "nexdb/nexdb.h"

namespace masteritemtest {

// Tests CMasterItem by itself: the product code it forms from the mask, the product and
// description it makes from its fields, the average over products added to it, and the reading and
// writing of its own record. SetUp makes a company folder for each test. The mask is kept on file,
// so one item can write it and another forms codes by it. The products given to PlusProduct exist
// only in memory.
class MasterItem : public company::CompanyFolder {
 protected:
  void SetUp() override {
    company::CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Master Item Test Company");
    if (HasFatalFailure()) return;
    users::Opened();
  }
  // The code mask written as the master items' own routine writes it.
  static void Mask(uint8_t order, char separator) {
    CMasterItem item;
    // Reading first makes the mask if there is none and keeps its other fields, such as
    // createMark, when it is written back.
    ASSERT_TRUE(item.ReadProdMask());
    item.GetProdMaskPtr()->codeOrder = order;
    item.GetProdMaskPtr()->separator = separator;
    ASSERT_TRUE(item.WriteProdMask());
  }
  // A product in memory, as the routines that take one are handed it.
  static TagProduct Product(const char* code, const char* master, const char* warehouse, double onHand = 0,
                            double value = 0) {
    TagProduct p = build::ProductRecord({.code = code});
    // Master and warehouse codes are put in through the same form routines the stored records use,
    // not as bare strings.
    MasterItemCodeForm(p.masterItemCode, master);
    WarehouseCodeForm(p.warehouseCode, warehouse);
    p.quantityOnHand = onHand;
    p.inventoryValue = value;
    return p;
  }
};

TEST_F(MasterItem, ProductCodesFollowTheMaskOrderAndSeparator) {
  // Order 1 puts the master's code first, order 2 the warehouse's. A blank or zero separator is
  // left out altogether, so AB and W1 give ABW1.
  struct Case {
    uint8_t order;
    char separator;
    const char* master;
    const char* expected;
  } cases[] = {
      {1, '-', "AB", "AB-W1"},
      {1, ' ', "AB", "ABW1"},
      {1, '\0', "AB", "ABW1"},
      {1, '-', "AB        ", "AB-W1"},  // a stored code's trailing blanks go, first part
      {2, '-', "AB        ", "W1-AB"},  // or second
      {2, '/', "AB", "W1/AB"},
  };
  for (const Case& c : cases) {
    Mask(c.order, c.separator);
    // A new item for each case has no mask in memory yet, so it forms its code by the one just
    // written.
    CMasterItem item;
    std::snprintf(item.pItem()->code, sizeof item.pItem()->code, "%s", c.master);
    // The return value is the length of the code: 5 for AB-W1, 4 for ABW1.
    EXPECT_EQ(item.FormProductCode("W1"), static_cast<int>(std::strlen(c.expected))) << c.expected;
    EXPECT_STREQ(item.GetProductCode(), c.expected);
  }
}

TEST_F(MasterItem, AMissingMaskIsMadeAtTheFirstRead) {
  CMasterItem item;
  ASSERT_TRUE(item.ReadProdMask());
  EXPECT_EQ(item.GetProdMaskPtr()->codeOrder, 1);
  EXPECT_EQ(item.GetProdMaskPtr()->separator, '-');
  EXPECT_EQ(item.GetProdMaskPtr()->createMark, 2);
  TagProductMask stored{};
  ASSERT_TRUE(Stored(kPrefKeyProdMask, &stored)) << "stored as well";
  EXPECT_EQ(stored.separator, '-');

  item.GetProdMaskPtr()->codeOrder = 2;
  item.GetProdMaskPtr()->separator = '.';
  ASSERT_TRUE(item.WriteProdMask());
  CMasterItem again;
  std::snprintf(again.pItem()->code, sizeof again.pItem()->code, "AB");
  // This item never called ReadProdMask, so FormProductCode has to fetch the changed mask itself.
  again.FormProductCode("W1");
  EXPECT_STREQ(again.GetProductCode(), "W1.AB");
}

TEST_F(MasterItem, AMaskThatCannotBeReadFormsNoCode) {
  Mask(1, '-');
  NxFaultSet("ZORGNRL.DB", nx::kFaultRead, 1, 2);
  CMasterItem item;
  std::snprintf(item.pItem()->code, sizeof item.pItem()->code, "AB");
  // A failed read must give length 0 and an empty code, not a code formed by the default mask.
  // EXPECT lets the test go on to clear the fault even when this fails.
  EXPECT_EQ(item.FormProductCode("W1"), 0);
  EXPECT_STREQ(item.GetProductCode(), "");
  NxFaultClear();
}

TEST_F(MasterItem, AProductMadeFromTheItemCarriesItsFieldsAndADescriptionWithTheWarehouse) {
  TagMasterItem m{};
  std::snprintf(m.code, sizeof m.code, "AB");
  std::snprintf(m.description, sizeof m.description, "Blue shirt   ");
  std::snprintf(m.bin, sizeof m.bin, "B7");
  std::snprintf(m.vendorCodes[1], sizeof m.vendorCodes[1], "V2");
  std::snprintf(m.priceBreakCodes[5], sizeof m.priceBreakCodes[5], "PB6");
  m.buyFraction = 12;
  m.sellFraction = 3;
  m.productType = kProdTypeNegative;
  m.taxableFlag = 'N';
  m.minimumStock = 4;
  m.salesPrice = 9.5;
  CMasterItem item(m);
  TagProduct p{};
  // The record is filled with junk so that a field MakeProduct leaves alone would show; the zero
  // quantity below proves that it starts from a cleared product.
  std::memset(&p, 'x', sizeof p);
  item.MakeProduct(&p);
  EXPECT_STREQ(p.masterItemCode, "AB");
  EXPECT_STREQ(p.bin, "B7");
  EXPECT_STREQ(p.vendorCodes[1], "V2");
  EXPECT_STREQ(p.priceBreakCodes[5], "PB6");
  EXPECT_EQ(p.buyFraction, 12);
  EXPECT_EQ(p.sellFraction, 3);
  EXPECT_EQ(p.productType, kProdTypeNegative);
  EXPECT_EQ(p.taxableFlag, 'N');
  EXPECT_EQ(p.minimumStock, 4);
  EXPECT_EQ(p.salesPrice, 9.5);
  EXPECT_EQ(p.quantityOnHand, 0) << "a fresh product underneath";
  EXPECT_EQ(p.activeFlag, kItemActive);
  EXPECT_TRUE(item.ValidSubItem(p));
  // The item sells by a fraction of 3, so a product with 1 can no longer be its sub-item.
  p.sellFraction = 1;
  EXPECT_FALSE(item.ValidSubItem(p));

  char description[31];
  item.SubItemDescription("W1", description);
  // The description's trailing blanks are dropped before the warehouse is added: 10 characters, 3
  // for "-W1" and 17 blanks fill the 30, and the array's last byte holds the terminator.
  EXPECT_EQ(std::string(description), "Blue shirt-W1" + std::string(17, ' '));
  std::snprintf(item.pItem()->description, sizeof item.pItem()->description, "%s", std::string(26, 'D').c_str());
  item.SubItemDescription("W12", description);
  // 26 characters and the 4 of "-W12" make exactly 30, so nothing is cut and no blank is added.
  EXPECT_EQ(std::string(description), std::string(26, 'D') + "-W12") << "fits exactly";
}

TEST_F(MasterItem, StructInitTakesTheDefaultsOrAFreshProductsFlags) {
  CMasterItem fresh;
  std::memset(fresh.pItem(), 'x', sizeof(TagMasterItem));
  // The return value only tells that no defaults were found. The item is still set up, as the
  // checks below show: codes empty, both fractions 1.
  EXPECT_NE(fresh.StructInit(), 0) << "no defaults on file";
  EXPECT_EQ(fresh.pItem()->code[0], 0);
  EXPECT_EQ(fresh.pItem()->assemblyFlag, 'N');
  EXPECT_EQ(fresh.pItem()->buyFraction, 1);
  EXPECT_EQ(fresh.pItem()->sellFraction, 1);
  EXPECT_EQ(fresh.pItem()->vendorCodes[0][0], 0);
}

// The gathered products of a range, with stock committed by an invoice:
// masteritem_query_test, a program that links the document window.

TEST_F(MasterItem, AverageOverNoStockIsZero) {
  CMasterItem item;
  TagProduct empty = Product("AB-W1", "AB", "W1", 0, 0);
  // Quantity and buying fraction are both zero here, so the average must come out as 0 without
  // dividing by either.
  empty.buyFraction = 0;
  item.PlusProduct(&empty);
  EXPECT_EQ(item.GetProductAvg(), 0);
  TagProduct dozen = Product("AB-W2", "AB", "W2", 24, 60);
  dozen.buyFraction = 12;
  item.PlusProduct(&dozen);
  // 60 of value over 24 pieces is 2.5 each, times the buying fraction of 12 gives 30. The empty
  // product added before changes nothing.
  EXPECT_DOUBLE_EQ(item.GetProductAvg(), 30.0) << "per buying measure";
}

TEST_F(MasterItem, ItemsAreReadWrittenAndUpdatedThroughTheirOwnHandle) {
  CMasterItem item;
  ASSERT_EQ(item.TableOpen(), 0);
  ASSERT_NE(item.GetHandle(), 0);
  MasterItemCodeForm(item.pItem()->code, "AB");
  item.SetKey("AB");
  ASSERT_EQ(item.WriteItem(), 0);
  // Status 5 reports the duplicate. The refused write must not upset the item, since the update
  // below still has to reach the record.
  EXPECT_EQ(item.WriteItem(), 5) << "a duplicate key";
  item.pItem()->salesPrice = 3;
  ASSERT_EQ(item.UpdateItem(), 0);
  CMasterItem other;
  ASSERT_EQ(other.TableOpen(), 0);
  // Status 4 means that no record has the key.
  EXPECT_EQ(other.ReadItem(nx::kOpGetEqual, "ZZ"), 4);
  ASSERT_EQ(other.ReadItem(nx::kOpGetEqual, "AB"), 0);
  // The second item reads through its own handle, so a price of 3 shows that the update reached
  // the file.
  EXPECT_EQ(other.pItem()->salesPrice, 3);
}

}  // namespace masteritemtest

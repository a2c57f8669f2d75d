// Transactions > Inventory Transactions of vantrel on a key script: an
// increase typed and saved, then called up again by its number.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "records/gltran_record.h"
#include "records/prodtran_record.h"
#include "records/product_record.h"
#include "run.h"

namespace invtranhosttest {

class InventoryTransactions : public hostprog::CompanyTest {
 protected:
  InventoryTransactions() : CompanyTest("invtran") {}
};

TEST_F(InventoryTransactions, AnIncreaseSavedFromTheMenuIsCalledUpByItsNumber) {
  InterfacePref iface{};
  ASSERT_TRUE(Interface(&iface));
  const std::string inventory = hostprog::Trim(iface.accounts[kIfaceInventory], sizeof iface.accounts[kIfaceInventory]);
  ASSERT_FALSE(inventory.empty()) << "the sample company names its inventory account";
  TagProduct p{};
  std::strcpy(p.code, "WIDGET");
  std::strcpy(p.description, "Blue widget");
  p.productType = kProdTypeNormal;
  p.serialFlag = 'N';
  p.buyFraction = p.sellFraction = 1;
  p.quantityOnHand = 20;
  p.inventoryValue = 40;
  p.averageCost = 2;
  p.activeFlag = kItemActive;
  Insert("ZORPROD.DB", &p, sizeof p);

  const testrun::Result r = testrun::Run(
      {Vantrel(), "--keys",
       "Alt+T Down*4 Enter Enter Enter Enter \"WIDGET\" Enter Enter \"R1\" Enter \"10\" Enter \"3.00\" Enter "
       "\"6100\" F10 \"1\" Enter",
       company_});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Inventory Transactions"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Posted"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Not Posted"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Blue widget"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("30.00"), std::string::npos) << r.out;

  const std::vector<ProdTranRec> rows = All<ProdTranRec>("ZORPRTD.DB");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].TranType, '1');
  EXPECT_DOUBLE_EQ(rows[0].Quantity, 10);
  EXPECT_DOUBLE_EQ(rows[0].Amount, 30);
  const std::vector<TagProduct> products = All<TagProduct>("ZORPROD.DB");
  ASSERT_EQ(products.size(), 1u);
  EXPECT_DOUBLE_EQ(products[0].quantityOnHand, 30);
  int entries = 0;
  for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB"))
    if (std::strncmp(h.journalCode, "IA", 2) == 0) {
      ++entries;
      EXPECT_EQ(h.postedFlag, 'Y');
      EXPECT_DOUBLE_EQ(h.total, 30);
    }
  EXPECT_EQ(entries, 1);
}

}  // namespace invtranhosttest

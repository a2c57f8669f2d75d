// Transactions > Inventory Transactions of vantrel on a key script: an
// increase typed and saved, then called up again by its number; each kind
// of transaction typed with the ledger on, ending with the books check.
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
  // The ledger on line; the product made on its own screen, with nothing on hand.
  ASSERT_TRUE(LedgerOnLine());
  const testrun::Result made =
      testrun::Run({Vantrel(), "--keys", "Alt+E \"p\" \"WIDGET\" Enter \"Blue widget\" F10 Esc", company_});
  ASSERT_EQ(All<TagProduct>("ZORPROD.DB").size(), 1u) << made.out;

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
  EXPECT_DOUBLE_EQ(products[0].quantityOnHand, 10);
  int entries = 0;
  for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB"))
    if (std::strncmp(h.journalCode, "IA", 2) == 0) {
      ++entries;
      EXPECT_EQ(h.postedFlag, 'Y');
      EXPECT_DOUBLE_EQ(h.total, 30);
    }
  EXPECT_EQ(entries, 1);
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace invtranhosttest

namespace invtranhosttest {

// Each kind of transaction typed in turn, the ledger and register on: 10
// WIDGET in at 3.00, 3 out, 2 moved to GADGET, WIDGET's value raised by
// 4.50; then the first called up by its number and F10 pressed on it, which
// saves nothing again. A transfer books no entry; the products, the "IA"
// entries and the books agree after each.
TEST_F(InventoryTransactions, EachKindMovesTheStockAndBooksItsEntryOnce) {
  ASSERT_TRUE(LedgerOnLine());
  const testrun::Result made = testrun::Run(
      {Vantrel(), "--keys", "Alt+E \"p\" \"WIDGET\" Enter \"Blue widget\" F10 \"GADGET\" Enter \"Red gadget\" F10 Esc",
       company_});
  ASSERT_EQ(All<TagProduct>("ZORPROD.DB").size(), 2u) << made.out;
  const std::string menu = "Alt+T Down*4 Enter Enter Enter ";
  const struct {
    const char* what;
    std::string keys;
    double widget, gadget, widgetValue;
    int entries, rows;
  } steps[] = {
      {"increase", menu + "Enter \"WIDGET\" Enter Enter \"R1\" Enter \"10\" Enter \"3.00\" Enter \"6100\" F10", 10, 0,
       30, 1, 1},
      {"decrease", menu + "\"D\" Enter \"WIDGET\" Enter Enter \"R2\" Enter \"3\" Enter \"6100\" F10", 7, 0, 21, 2, 2},
      {"transfer", menu + "\"T\" Enter \"WIDGET\" Enter \"GADGET\" Enter Enter \"R3\" Enter \"2\" Enter F10", 5, 2, 15,
       2, 4},
      {"value", menu + "\"N\" Enter \"WIDGET\" Enter Enter \"R4\" Enter \"4.50\" Enter \"6100\" F10", 5, 2, 19.5, 3, 5},
      {"called up", "Alt+T Down*4 Enter \"1\" Enter F10", 5, 2, 19.5, 3, 5},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    const testrun::Result r = testrun::Run({Vantrel(), "--keys", s.keys, company_});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const TagProduct& p : All<TagProduct>("ZORPROD.DB")) {
      const std::string code = hostprog::Trim(p.code, sizeof p.code);
      EXPECT_DOUBLE_EQ(p.quantityOnHand, code == "WIDGET" ? s.widget : s.gadget) << code << "\n" << r.out;
      if (code == "WIDGET") {
        EXPECT_NEAR(p.inventoryValue, s.widgetValue, 0.005) << r.out;
      }
    }
    int entries = 0;
    for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB"))
      entries += std::strncmp(h.journalCode, "IA", 2) == 0 && !GLIsDeleted(h);
    EXPECT_EQ(entries, s.entries) << r.out;
    EXPECT_EQ(All<ProdTranRec>("ZORPRTD.DB").size(), static_cast<size_t>(s.rows)) << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }
}

}  // namespace invtranhosttest

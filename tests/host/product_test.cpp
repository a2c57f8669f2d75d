// Edit > Products of vantrel as a new user meets it, headless: a product
// added and saved, found again with F5 and shown as saved; its beginning
// balances typed with F7 post to the ledger and the books agree.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostprog.h"
#include "memberbytes.h"
#include "records/gltran_record.h"
#include "records/product_record.h"
#include "run.h"

namespace producthosttest {

class Products : public hostprog::CompanyTest {
 protected:
  Products() : CompanyTest("product") {}
};

TEST_F(Products, AProductAddedFromTheEditMenuIsFoundAgainWithF5) {
  // The sample's chart has no department accounts: it keeps none on
  // products, and the save needs no department.
  // Products is the fourth entry; F5 on the empty code lists the products
  // from the typed start, and Enter takes the one under the bar.
  const testrun::Result r = testrun::Run(
      {Vantrel(), "--keys", "Alt+E Down*3 Enter \"WIDGET\" Enter \"Blue widget\" F10 \"WIDG\" F5 Enter", company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  bool saved = false;
  for (const TagProduct& p : All<TagProduct>("ZORPROD.DB"))
    if (MemberBytes(p.code) == ItemCodeBytes("WIDGET")) saved = std::string(p.description) == "Blue widget";
  EXPECT_TRUE(saved) << r.out;
  // The screen as the keys ran out: the product chosen from the list, read back
  // (a save clears the form for the next product).
  EXPECT_NE(r.out.find("Code: WIDGET"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Blue widget"), std::string::npos) << r.out;
}

}  // namespace producthosttest

namespace producthosttest {

// F7 on a product typed on Edit > Products, the ledger and register on: a
// beginning balance of 5 at 2.00 posted with F10, then a second of 3 at 2.50
// once it has stock (Continue). Each books its own "SU" entry on the
// inventory account, the product holds the quantity and value, and the
// books agree.
TEST_F(Products, BeginningBalancesTypedWithF7PostToTheLedger) {
  ASSERT_TRUE(LedgerOnLine());
  const struct {
    const char* keys;
    double onHand, value;
  } balances[] = {
      {"Alt+E \"p\" \"WIDGET\" Enter \"Blue widget\" F7 \"R1\" Enter \"5\" Enter \"2\" Enter Enter F10 Esc Esc", 5, 10},
      {"Alt+E \"p\" \"WIDGET\" Enter F7 Enter \"R2\" Enter \"3\" Enter \"2.50\" Enter Enter F10 Esc Esc", 8, 17.5},
  };
  size_t entries = 0;
  for (const auto& b : balances) {
    SCOPED_TRACE(b.keys);
    const testrun::Result r = testrun::Run({Vantrel(), "--keys", b.keys, company_});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<TagProduct> products = All<TagProduct>("ZORPROD.DB");
    ASSERT_EQ(products.size(), 1u) << r.out;
    EXPECT_EQ(hostprog::Trim(products[0].description, sizeof products[0].description), "Blue widget");
    EXPECT_DOUBLE_EQ(products[0].quantityOnHand, b.onHand) << r.out;
    EXPECT_NEAR(products[0].inventoryValue, b.value, 0.005) << r.out;
    size_t su = 0;
    for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB"))
      su += std::strncmp(h.journalCode, "SU", 2) == 0 && !GLIsDeleted(h);
    EXPECT_EQ(su, ++entries) << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }
}

}  // namespace producthosttest

// Edit > Products of vantrel as a new user meets it, headless: a product
// added and saved, found again with F5 and shown as saved.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostprog.h"
#include "memberbytes.h"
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

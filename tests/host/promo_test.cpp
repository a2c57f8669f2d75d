// Edit > Promotional Prices of vantrel as a new user meets it, headless: a
// percent promotion on two products for every customer saved with F10,
// opened again by its number, and printed to the preview with F7.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/codekeys.h"
#include "hostprog.h"
#include "panelkit/text.h"
#include "records/product_record.h"
#include "records/promo_record.h"
#include "run.h"

namespace promohosttest {

class Promotions : public hostprog::CompanyTest {
 protected:
  Promotions() : CompanyTest("promo") {}
};

TEST_F(Promotions, APromotionSavedFromTheEditMenuIsFoundAgainAndPrinted) {
  ASSERT_TRUE(ProductsTyped({{"APPLE", "APPLE fruit", 2}, {"PEAR", "PEAR fruit", 4}}));
  // Promotional Prices is the twelfth entry. A new number, January, the
  // products from APPLE to PEAR, 10 percent off, into the lines and saved;
  // then promotion 1 opened, and F7 with the report's F10 and the layout
  // dialog's F10 to the preview.
  const testrun::Result r = testrun::Run(
      {Vantrel(), "--keys",
       "Alt+E Down*11 Enter Enter \"01012006\" Enter \"01312006\" Enter \"P\" Enter \"APPLE\" Enter \"PEAR\" Enter "
       "\"Winter fruit\" Enter \"P\" Enter \"10\" Enter Enter F10 "
       "\"1\" Enter F7 F10 F10",
       company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const auto headers = All<PromoHeaderRec>("ZORPPHD.DB");
  ASSERT_EQ(headers.size(), 1u) << r.out;
  EXPECT_EQ(std::string(headers[0].number), "         1");
  EXPECT_EQ(headers[0].priceKind, kPromoKindPercent);
  const auto lines = All<PromoLineRec>("ZORPPDD.DB");
  ASSERT_EQ(lines.size(), 2u) << r.out;
  EXPECT_DOUBLE_EQ(lines[1].promoPrice, 3.6);
  EXPECT_NE(r.out.find("Promotional Price Listing"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("PEAR"), std::string::npos) << r.out;
}

}  // namespace promohosttest

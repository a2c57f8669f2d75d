// Edit > Promotional Prices through the command runner: a promotion typed
// in and saved, then opened again by its number.
#include <gtest/gtest.h>

#include <string>

#include "commandtable.h"
#include "company.h"
#include "core/datafiletable.h"
#include "filemenu.h"
#include "itemcompany.h"
#include "records/promo_record.h"

namespace promocommandtest {

// Makes a company with two priced products, then runs the promotion command twice on it. The first
// run types and saves a promotion, whose stored header and lines are read from the files. The
// second run needs that header, since it types the stored number to reopen it.
class PromoCommand : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Promo Command Company");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(FileMenuRegister());
    mastertyped::Product("A", {{kProdFieldPrice, "10"}});
    mastertyped::Product("B", {{kProdFieldPrice, "20"}});
  }
};

TEST_F(PromoCommand, APromotionIsSavedAndOpenedAgainByItsNumber) {
  {
    // The block ends this recorder before the second run sets up its own keys.
    users::Screens screens(
        "Enter \"03012006\" Enter \"03312006\" Enter \"P\" Enter \"A\" Enter \"B\" Enter "
        "\"March\" Enter \"F\" Enter \"1.5\" Enter Enter F10 Esc");
    EXPECT_EQ(MenuCommandRun(kCmdPromotionalPrices, ""), 0);
    EXPECT_TRUE(screens.Saw("Promotional Prices")) << screens.All();
  }
  const auto headers = All<PromoHeaderRec>(kPromoHeaderFile);
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0].priceKind, kPromoKindFlat);
  const auto lines = All<PromoLineRec>(kPromoDetailFile);
  ASSERT_EQ(lines.size(), 2u);
  // B costs 20, and the flat 1.5 comes off it: 20 - 1.5 = 18.5.
  EXPECT_DOUBLE_EQ(lines[1].promoPrice, 18.5);

  users::Screens screens("\"" + std::string(headers[0].number) + "\" Enter Esc Enter");
  EXPECT_EQ(MenuCommandRun(kCmdPromotionalPrices, ""), 0);
  // These keys never type the description, so it has to come from the saved promotion.
  EXPECT_TRUE(screens.Saw("March")) << screens.All();
  EXPECT_TRUE(screens.Saw("18.5000")) << screens.All();
}

}  // namespace promocommandtest

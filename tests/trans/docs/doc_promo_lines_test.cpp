// A promotion typed on its screen, saved with F10 as soon as its lines are
// filled, as invoices then meet it: every line kept in the products' stored
// form, each product priced at the promotion, the promotion opened again
// with all its lines, and a second promotion on the same days refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "builders.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "docs/doc_linebuild.h"
#include "docs/doc_price.h"
#include "maint/promo/promo_screen.h"
#include "memberbytes.h"
#include "records/doc_record.h"
#include "records/product_record.h"
#include "records/promo_record.h"
#include "screens.h"
#include "usersfolder.h"

namespace docpromolinestest {

class PromoLines : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    if (HasFatalFailure()) return;
    for (int file : {kProductFile, kPromoHeaderFile, kPromoDetailFile, kPromoCustomerFile, kAcctFile, kTaxFile,
                     kVendorFile, kCustomerFile, kPriceBreakFile})
      ASSERT_EQ(FileCreate(file, 0, nullptr, nullptr, nullptr), 0) << file;
    build::PutProduct({.code = "APPLE", .price = 20});
    build::PutProduct({.code = "PEAR", .price = 40});
  }
  ScreenRecorder& Run(const std::string& script) {
    probe_ = std::make_unique<FormProbe>(script);
    EditPromotionalPrice();
    return *probe_;
  }
  // An invoice line of the product as stored, priced on the 15th of January.
  double InvoicePrice(const TagProduct& product) {
    PriceCtx ctx;
    PriceCtxInit(&ctx, kDocInvoice, 0, 0);
    PriceCtxSetCustomer(&ctx, 'R', 0);
    TagBiPoHeader header{};
    header.docDate = 20060115;
    TagBiPoDetail line{};
    DocLineFromProduct(&ctx, kDocInvoice, 'N', nullptr, "1", 0, &header, &line, nullptr, &product);
    return line.UnitPrice;
  }
  std::unique_ptr<FormProbe> probe_;
};

const std::string kJanuary = "Enter \"01012006\" Enter \"01312006\" Enter ";

TEST_F(PromoLines, BothLinesOfAPromotionSavedAtOnceStandEverywhere) {
  // APPLE to PEAR, 10 percent off; F10 as the cursor enters the lines.
  ScreenRecorder& saved =
      Run(kJanuary + "\"P\" Enter \"APPLE\" Enter \"PEAR\" Enter \"Winter\" Enter \"P\" Enter \"10\" Enter Enter F10");
  const auto lines = All<PromoLineRec>(kPromoDetailFile);
  ASSERT_EQ(lines.size(), 2u) << saved.All();
  EXPECT_EQ(MemberBytes(lines[0].product), ItemCodeBytes("APPLE"));
  EXPECT_EQ(MemberBytes(lines[1].product), ItemCodeBytes("PEAR"));

  const auto products = All<TagProduct>(kProductFile);
  ASSERT_EQ(products.size(), 2u);
  EXPECT_DOUBLE_EQ(InvoicePrice(products[0]), 18);
  EXPECT_DOUBLE_EQ(InvoicePrice(products[1]), 36);

  ScreenRecorder& opened = Run("\"1\" Enter Esc");
  EXPECT_TRUE(opened.Saw("Winter")) << opened.All();
  for (const char* price : {"18.0000", "36.0000"}) EXPECT_TRUE(opened.Saw(price)) << price << "\n" << opened.All();

  // The same days on PEAR again: refused, nothing more on file.
  ScreenRecorder& overlap = Run(kJanuary + "\"P\" Enter \"PEAR\" Enter \"PEAR\" Enter Enter Enter Enter F10");
  EXPECT_TRUE(overlap.SawMessage(1859)) << overlap.All();
  EXPECT_EQ(All<PromoHeaderRec>(kPromoHeaderFile).size(), 1u);
  EXPECT_EQ(All<PromoLineRec>(kPromoDetailFile).size(), 2u);
}

TEST_F(PromoLines, AProductCodeTypedOnTheLinesIsTaken) {
  ScreenRecorder& shown =
      Run("Enter \"02012006\" Enter \"02282006\" Enter Enter Enter Enter Enter \"PEAR\" Enter F10");
  const auto lines = All<PromoLineRec>(kPromoDetailFile);
  ASSERT_EQ(lines.size(), 1u) << shown.All();
  EXPECT_EQ(MemberBytes(lines[0].product), ItemCodeBytes("PEAR"));
  EXPECT_DOUBLE_EQ(lines[0].regularPrice, 40);
}

}  // namespace docpromolinestest

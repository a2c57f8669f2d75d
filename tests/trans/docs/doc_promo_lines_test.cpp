// A promotion typed on its screen, saved with F10 as soon as its lines are
// filled, as invoices then meet it: every line kept in the products' stored
// form, each product priced at the promotion, the promotion opened again
// with all its lines, listed whole by its report, and a second promotion on
// the same days refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "company.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "docs/doc_linebuild.h"
#include "docs/doc_price.h"
#include "itemcompany.h"
#include "maint/promo/promo_report_screen.h"
#include "maint/promo/promo_screen.h"
#include "memberbytes.h"
#include "records/doc_record.h"
#include "records/product_record.h"
#include "records/promo_record.h"
#include "screens.h"
#include "writertest.h"

namespace docpromolinestest {

class PromoLines : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Acme Supply Co.");
    if (HasFatalFailure()) return;
    mastertyped::Product("APPLE", {{kProdFieldPrice, "20"}});
    mastertyped::Product("PEAR", {{kProdFieldPrice, "40"}});
    output_.Install();
  }
  void TearDown() override {
    output_.Restore();
    CompanyFolder::TearDown();
  }
  // The promotional price report of every promotion (F7 on the screen), as
  // the report file's lines.
  std::vector<std::string> Report() {
    std::remove(wt::TextReportPath().c_str());
    ScreenRecorder keys{"F10"};
    EXPECT_EQ(PromoPriceReportTo(&wt::StartTextReport, const_cast<char*>(kPromoReportTitle)), 1) << keys.All();
    std::vector<std::string> out;
    std::ifstream in(wt::TextReportPath(), std::ios::binary);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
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
  wt::RecordingOutput output_;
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

  // F7's report lists the promotion's line of each product.
  std::vector<std::string> reported;
  for (const std::string& l : Report())
    if (l.size() > 40 && l.compare(9, 2, "1 ") == 0) {
      std::string product = l.substr(20, 20);
      product.erase(product.find_last_not_of(' ') + 1);
      reported.push_back(product);
    }
  EXPECT_EQ(reported, (std::vector<std::string>{"APPLE", "PEAR"}));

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

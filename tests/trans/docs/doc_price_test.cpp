// Unit prices of document lines: rounding, price breaks, the base price of
// the document and promotions valid on its date.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "company.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "docs/doc_price.h"
#include "docs/doc_session_fixture.h"
#include "maint/pricebreak/pricebreak_screen.h"
#include "maint/promo/promo_screen.h"
#include "mastertyped.h"
#include "screens.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "records/promo_record.h"

namespace docpricetest {

PriceBreakRec Break(const char* code, char kind, char rounding) {
  PriceBreakRec b{};
  PriceBreakClear(&b);
  PriceBreakCodeForm(b.code, code);
  b.kind = kind;
  b.rounding = rounding;
  return b;
}

TEST(PriceRound, NickelRoundingWorksOnWholeCents) {
  const PriceBreakRec nickel = Break("N", kBreakPercent, kRoundNickel);
  const struct {
    double in, out;
  } cases[] = {{1.32, 1.30}, {1.33, 1.35}, {1.37, 1.35}, {1.38, 1.40}, {1.30, 1.30}, {1.35, 1.35},
               {1.395, 1.40}, {0.0, 0.0}, {-1.33, -1.35}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(PriceRound(&nickel, c.in), c.out) << c.in;
  const struct {
    char letter;
    double out;
  } letters[] = {{kRoundNone, 1.2346}, {kRoundPenny, 1.23}, {kRoundDime, 1.2}, {kRoundDollar, 1.0}};
  for (const auto& l : letters) {
    const PriceBreakRec r = Break("R", kBreakPercent, l.letter);
    EXPECT_DOUBLE_EQ(PriceRound(&r, 1.23456), l.out) << l.letter;
  }
}

TEST(PriceBreakApply, QuantityLevelsFlatAmountAndPercent) {
  PriceBreakRec q = Break("Q", kBreakQuantity, kRoundPenny);
  q.levels[0] = {10, 5.0f};
  q.levels[1] = {50, 10.0f};
  EXPECT_DOUBLE_EQ(PriceBreakApply(&q, 10.00, 60), 9.00);
  EXPECT_DOUBLE_EQ(PriceBreakApply(&q, 10.00, 20), 9.50);
  EXPECT_DOUBLE_EQ(PriceBreakApply(&q, 10.00, 5), 10.00);
  EXPECT_DOUBLE_EQ(PriceBreakApply(&q, 10.00, 10), 9.50);

  PriceBreakRec flat = Break("F", kBreakFlat, kRoundPenny);
  flat.amount = 7.25;
  EXPECT_DOUBLE_EQ(PriceBreakApply(&flat, 10.00, 0), 7.25);
  PriceBreakRec off = Break("D", kBreakDollar, kRoundPenny);
  off.amount = 3;
  EXPECT_DOUBLE_EQ(PriceBreakApply(&off, 10.00, 0), 7.00);
  EXPECT_DOUBLE_EQ(PriceBreakApply(&off, 2.00, 0), 0.00);  // never below nothing
  PriceBreakRec pct = Break("P", kBreakPercent, kRoundNickel);
  pct.amount = 12;
  EXPECT_DOUBLE_EQ(PriceBreakApply(&pct, 10.99, 0), 9.65);  // 9.6712 -> 9.67 -> nickel
}

// Price break TEN typed on its screen, customer C2 on its, and promotions
// on the promotion screen; P1's prices as older files bring them, a
// wholesale price with them, which no screen of this program sets.
class UnitPrice : public docsessiontest::DocSessionFixture {
 protected:
  void SetUp() override {
    DocSessionFixture::SetUp();
    if (HasFatalFailure()) return;
    Create({kPromoHeaderFile, kPromoDetailFile, kPromoCustomerFile});
    char key[sizeof(PriceBreakRec::code)] = {};
    PriceBreakCodeForm(key, "TEN");
    PriceBreakScreen screen;
    // 10 percent off: 20.00 -> 18.00.
    const PriceBreakRec ten = mastertyped::TypedOn<PriceBreakRec>(
        screen, PriceBreakFieldTable(), "TEN",
        {{kBreakFieldKind, "P"}, {kBreakFieldRounding, "P"}, {kBreakFieldAmount, "10"}}, kPriceBreakFile, key);
    ASSERT_EQ(ten.kind, kBreakPercent);
    ASSERT_EQ(ten.rounding, kRoundPenny);
    ASSERT_DOUBLE_EQ(ten.amount, 10);
    mastertyped::Customer("C2", {{kCVFieldName, "C2"}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "T5"},
                                 {kCFieldTerms, "N30"}});
    breaks_ = company::Opened(kPriceBreakFile);
    ItemCodeForm(product_.code, "P1");
    product_.salesPrice = 20.00;
    product_.wholesalePrice = 16.00;
    product_.lastCost = 11.00;
    std::memcpy(product_.priceBreakCodes[0], key, sizeof product_.priceBreakCodes[0]);
    header_.docDate = 20240315;
    CustVendCodeForm(header_.custVendCode, "C1");
    ItemCodeForm(line_.ItemCode, "P1");
  }
  void TearDown() override {
    breaks_.Close();
    DocSessionFixture::TearDown();
  }
  // A promotion of P1 at the price typed on the promotion screen: its dates
  // (MMDDYYYY), the lowest price taken or not ('Y', 'N'), for every
  // customer or the one given.
  void Promo(const char* begin, const char* end, double price, char lowest, const char* customer = nullptr) {
    char promo[32];
    std::snprintf(promo, sizeof promo, "%.2f", price);
    std::string keys = std::string("Enter \"") + begin + "\" Enter \"" + end + "\" Enter Enter Enter Enter \"" +
                       lowest + "\" Enter \"P1\" Enter Enter \"" + promo + "\" Enter";
    keys += customer ? std::string(" Enter \"N\" Enter Enter \"") + customer + "\" Enter F10" : " F10";
    const size_t before = All<PromoHeaderRec>(kPromoHeaderFile).size();
    ScreenRecorder typed(keys + " Esc");
    EditPromotionalPrice();
    ASSERT_EQ(All<PromoHeaderRec>(kPromoHeaderFile).size(), before + 1) << typed.All();
    const PromoLineRec line = All<PromoLineRec>(kPromoDetailFile).back();
    ASSERT_DOUBLE_EQ(line.promoPrice, price) << typed.All();
    ASSERT_EQ(line.lowest, lowest) << typed.All();
  }
  double Price(int kind, char column, char level, bool newLine = true, double current = 0) {
    PriceCtx ctx;
    PriceCtxInit(&ctx, kind, 0, breaks_.get());
    PriceCtxSetCustomer(&ctx, column, level);
    return UnitPriceCompute(&ctx, &product_, &header_, &line_, current, 1, 1, newLine);
  }
  FileHandle breaks_;
  TagProduct product_{};
  TagBiPoHeader header_{};
  TagBiPoDetail line_{};
};

TEST_F(UnitPrice, BaseByDocumentAndColumnLevelOnBillingOnly) {
  EXPECT_DOUBLE_EQ(Price(kDocInvoice, 'R', 'N'), 20.00);
  EXPECT_DOUBLE_EQ(Price(kDocInvoice, 0, 'N'), 20.00);
  EXPECT_DOUBLE_EQ(Price(kDocInvoice, 'W', 'N'), 16.00);   // wholesale customer
  EXPECT_DOUBLE_EQ(Price(kDocInvoice, 'R', 'A'), 18.00);   // level A: 10 % off
  EXPECT_DOUBLE_EQ(Price(kDocInvoice, 'R', 'B'), 20.00);   // no code for level B
  EXPECT_DOUBLE_EQ(Price(kDocInvoice, 'R', 'A', false, 19.50), 19.50);  // percent rule keeps an existing price
  for (int kind : {kDocPurchaseOrder, kDocReceiving, kDocPurchaseReturn})
    EXPECT_DOUBLE_EQ(Price(kind, 'W', 'A'), 11.00) << kind;  // purchasing: last cost, no level
}

TEST_F(UnitPrice, PromotionsByDateRuleAndCustomer) {
  Promo("03012024", "03152024", 15.00, 'N');  // ends on the document date
  EXPECT_DOUBLE_EQ(Price(kDocInvoice, 'R', 'A'), 15.00);
  EXPECT_DOUBLE_EQ(Price(kDocPurchaseOrder, 'R', 'N'), 11.00);  // an order never takes a promotion
}

TEST_F(UnitPrice, AReplacingPromotionBeatsALowerLevelPriceOthersOnlyWhenLower) {
  // The screen keeps a product's promotions from overlapping.
  Promo("03012024", "03142024", 1.00, 'N');   // ended the day before
  Promo("03152024", "03312024", 19.00, 'N');  // replaces 18.00
  EXPECT_DOUBLE_EQ(Price(kDocInvoice, 'R', 'A'), 19.00);
}

TEST_F(UnitPrice, ALowestPromotionKeepsTheLowerPriceAndListedCustomersOnly) {
  Promo("03012024", "03312024", 19.00, 'Y');
  EXPECT_DOUBLE_EQ(Price(kDocInvoice, 'R', 'A'), 18.00);
  EXPECT_DOUBLE_EQ(Price(kDocInvoice, 'R', 'N'), 19.00);
}

TEST_F(UnitPrice, APromotionForListedCustomersSkipsOthers) {
  Promo("03012024", "03312024", 12.00, 'N', "C2");
  EXPECT_DOUBLE_EQ(Price(kDocInvoice, 'R', 'N'), 20.00);
  CustVendCodeForm(header_.custVendCode, "C2");
  EXPECT_DOUBLE_EQ(Price(kDocInvoice, 'R', 'N'), 12.00);
}

class PromoFilesMissing : public company::CompanyFolder {};

TEST_F(PromoFilesMissing, AnOpenFailureIsReportedAndThePriceStays) {
  PriceCtx ctx;
  PriceCtxInit(&ctx, kDocInvoice, 0, 0);
  TagBiPoHeader h{};
  TagBiPoDetail l{};
  ItemCodeForm(l.ItemCode, "P1");
  char rule = 'x';
  EXPECT_DOUBLE_EQ(PromoPrice(&ctx, &l, &h, 12.5, &rule), 12.5);
  EXPECT_EQ(rule, 0);
  EXPECT_TRUE(ReportedOn(nx::kFileNotFound, "ZORPPDD"));
}

}  // namespace docpricetest

// The rules a promotion is saved by: its prices, the numbering of its lines
// and customers, the details stored over earlier ones, and the overlap rule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "company.h"
#include "core/datafiletable.h"
#include "filenew.h"
#include "gnrlfile.h"
#include "maint/promo/promo_grids.h"
#include "maint/promo/promo_rules.h"
#include "nexdb/nexdb.h"
#include "records/transinfopref_record.h"
#include "settingstyped.h"
#include "usersfolder.h"

namespace {

// Checks the promotion rules from the bottom up: the price of one line, the line generated from a
// product, the list made ready for saving, and the storing of that list over an earlier one. The
// price, line and overlap tests work on records in memory, while the PromoStore tests need a
// company folder because they write detail lines and draw numbers from the stored counter.
// PromoLinesForSave comes before PromoLinesStore, and the fixture's Save joins the two.
TEST(PromoPrice, EachKindRoundedToFourDecimalsAndNeverBelowZero) {
  // 10 percent off 19.99 is 17.991, and 33.333 percent off 10 is 6.6667 after rounding to four
  // decimals. Flat 25 off 20 and 150 percent off 10 would both go negative and stop at 0. With
  // kPromoKindPrice the amount of 3 plays no part and 12.5 stays.
  struct {
    uint8_t kind;
    double regular, amount, price;
  } cases[] = {
      {kPromoKindPercent, 19.99, 10, 17.991},  {kPromoKindFlat, 20, 25, 0},
      {kPromoKindPercent, 10.00, 33.333, 6.6667}, {kPromoKindPercent, 10, 150, 0},
      {kPromoKindFlat, 20, 2.5, 17.5},         {kPromoKindPrice, 12.5, 3, 12.5},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(PromoPriceCompute(c.kind, c.regular, c.amount), c.price)
        << int(c.kind) << " " << c.regular << " " << c.amount;
}

// The lowest flag is 'Y' here so that a line which took it from the header can be told from a
// zeroed one.
PromoHeaderRec Header(const char* number, uint8_t kind, double amount) {
  PromoHeaderRec h{};
  std::snprintf(h.number, sizeof h.number, "%s", PromoNumberKey(number).c_str());
  h.beginDate = 20060101;
  h.endDate = 20060131;
  h.priceKind = kind;
  h.amount = amount;
  h.lowest = 'Y';
  h.deleted = 'N';
  h.allCustomers = 'Y';
  return h;
}

TEST(PromoLines, AGeneratedLineTakesTheHeadersAmountExceptForPrice) {
  TagProduct p{};
  std::snprintf(p.code, sizeof p.code, "WIDGET");
  p.salesPrice = 12.5;
  PromoLineRec line;
  // The header's amount of 7 must not reach the line for this kind: the amount becomes 0 and the
  // promotion price starts out as the product's own 12.5.
  PromoLineGenerate(Header("1", kPromoKindPrice, 7), p, &line);
  EXPECT_EQ(line.amount, 0);
  EXPECT_EQ(line.promoPrice, 12.5);
  EXPECT_STREQ(line.product, "WIDGET");
  EXPECT_EQ(line.beginDate, 20060101);
  EXPECT_EQ(line.lowest, 'Y');
  // The same line record is used again, so the values of the first call must be replaced: the
  // amount is now 2 and the price 12.5 - 2 = 10.5.
  PromoLineGenerate(Header("1", kPromoKindFlat, 2), p, &line);
  EXPECT_EQ(line.amount, 2);
  EXPECT_EQ(line.promoPrice, 10.5);
}

PromoLineRec Row(const char* product, double regular = 10) {
  PromoLineRec r{};
  std::snprintf(r.product, sizeof r.product, "%s", product);
  r.regularPrice = regular;
  r.promoPrice = regular;
  r.line = 99;
  return r;
}

TEST(PromoLines, RowsWithoutAProductAreSkippedAndTheRestNumberedWithTheHeadersFields) {
  PromoHeaderRec h = Header("12", kPromoKindPercent, 10);
  const auto lines = PromoLinesForSave(h, {Row("A"), Row(""), Row("   "), Row("C")});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_STREQ(lines[0].product, "A");
  EXPECT_STREQ(lines[1].product, "C");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(lines[i].line, i);
    EXPECT_EQ(std::string(lines[i].number), "        12");
    EXPECT_EQ(lines[i].endDate, 20060131);
    EXPECT_EQ(lines[i].priceKind, kPromoKindPercent);
    EXPECT_EQ(lines[i].lowest, 'Y');
  }
  PromoCustomerRec x{}, blank{};
  std::snprintf(x.customer, sizeof x.customer, "X");
  const auto customers = PromoCustomersForSave(h, {blank, x});
  ASSERT_EQ(customers.size(), 1u);
  EXPECT_EQ(customers[0].line, 0);
  EXPECT_STREQ(customers[0].customer, "X");
}

// Keeps no files open between steps; Save opens the detail file for its own call, and the tests
// read the result back through All.
class PromoStore : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Promotion Test Company");
    if (HasFatalFailure()) return;
    users::Opened();
  }
  void TearDown() override {
    NxFaultClear();
    CompanyFolder::TearDown();
  }
  // Stores lines only, with no header record, so the promotion exists just as its number on the
  // detail lines.
  int Save(const PromoHeaderRec& h, const std::vector<PromoLineRec>& rows) {
    FileHandle f = company::Opened(kPromoDetailFile);
    return PromoLinesStore(f.get(), h.number, PromoLinesForSave(h, rows));
  }
};

TEST_F(PromoStore, LaterSavesUpdateInsertAndDropTheDiscardedLinesOfThatPromotionOnly) {
  PromoHeaderRec a = Header("1", kPromoKindFlat, 1), b = Header("2", kPromoKindFlat, 1);
  // Promotion 2 is saved first, yet its line Z comes last in the checks below, because the lines
  // are read in order of promotion number and not of entry.
  ASSERT_EQ(Save(b, {Row("Z")}), 0);
  ASSERT_EQ(Save(a, {Row("A"), Row(""), Row("C")}), 0);
  auto lines = All<PromoLineRec>(kPromoDetailFile);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_STREQ(lines[1].product, "C");
  EXPECT_EQ(lines[1].line, 1);
  // The header's new dates reach every line; one line removed on the grid.
  a.endDate = 20060215;
  ASSERT_EQ(Save(a, {Row("C", 11)}), 0);
  lines = All<PromoLineRec>(kPromoDetailFile);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_STREQ(lines[0].product, "C");
  EXPECT_EQ(lines[0].line, 0);
  EXPECT_EQ(lines[0].regularPrice, 11);
  EXPECT_EQ(lines[0].endDate, 20060215);
  EXPECT_STREQ(lines[1].product, "Z") << "the other promotion keeps its line";
  // Nothing left of it after a save with no rows.
  ASSERT_EQ(Save(a, {}), 0);
  EXPECT_EQ(All<PromoLineRec>(kPromoDetailFile).size(), 1u);
}

TEST_F(PromoStore, AFailedWriteIsReturnedWithoutAMessage) {
  PromoHeaderRec a = Header("1", kPromoKindFlat, 1);
  // The injected status 80 must come back unchanged as the result of Save.
  NxFaultSet("ZORPPDD.DB", nx::kFaultWrite, 1, 80);
  EXPECT_EQ(Save(a, {Row("A")}), 80);
}

TEST_F(PromoStore, NumbersComeFromTheirOwnCounter) {
  // The quotes' counter sits next to the promotions' one; raised on forms set-up.
  settingstyped::FormNumbering('Q', kDocumentTypeQuote, 'N', 500);
  // The test means something only while the two counters are neighbours, so this is asserted and
  // not assumed.
  ASSERT_EQ(kDocumentTypeQuote, kPromoCounter - 1);
  // Ten characters for the right-aligned number and one for the terminator.
  char number[11];
  ASSERT_TRUE(PromoNumberNext(number));
  EXPECT_STREQ(number, "         1");
  ASSERT_TRUE(PromoNumberNext(number));
  EXPECT_STREQ(number, "         2");
  TransInfoPref info{};
  ASSERT_TRUE(gnrlfile::Stored(kPrefKeyTransInfo, &info));
  EXPECT_EQ(info.lastNumbers[kDocumentTypeQuote], 500u);
}

TEST(PromoOverlap, SharedProductSharedDayAndSharedCustomers) {
  // The values are the products, the first and last day, the flag for all customers, and the
  // customers named when that flag is not set.
  const PromoCoverage a{{"P"}, 20060101, 20060131, 'Y', {}};
  const PromoCoverage b{{"P"}, 20060131, 20060205, 'N', {"X"}};
  const PromoCoverage bLater{{"P"}, 20060201, 20060205, 'N', {"X"}};
  const PromoCoverage xOnly{{"P"}, 20060101, 20060131, 'N', {"X"}};
  const PromoCoverage yOnly{{"P"}, 20060101, 20060131, 'N', {"Y"}};
  const PromoCoverage otherProduct{{"Q", "R"}, 20060101, 20060131, 'Y', {}};
  // A lower-case 'y' and, in the next record, a byte of 1 must count as all customers just as 'Y'
  // does; both lists are empty, so an overlap can come only from the flag.
  const PromoCoverage lowerY{{"P"}, 20060110, 20060110, 'y', {}};
  const PromoCoverage byteOne{{"P"}, 20060110, 20060110, 1, {}};
  // P and Y both stand second in their lists, so a comparison of first entries alone would miss
  // them. The customers are Z and Y, so it meets yOnly but not xOnly.
  const PromoCoverage xAndY{{"R", "P"}, 20060131, 20060131, 'N', {"Z", "Y"}};
  struct {
    const PromoCoverage& first;
    const PromoCoverage& second;
    bool overlap;
  } cases[] = {
      {a, b, true},           {a, bLater, false},      {xOnly, yOnly, false}, {a, otherProduct, false},
      {xOnly, lowerY, true},  {yOnly, byteOne, true},  {yOnly, xAndY, true},  {xOnly, xAndY, false},
  };
  int i = 0;
  // Each pair is tried both ways round, since the answer must not depend on which promotion is
  // being saved and which is already stored.
  for (const auto& c : cases) {
    EXPECT_EQ(PromoOverlaps(c.first, c.second), c.overlap) << "case " << i;
    EXPECT_EQ(PromoOverlaps(c.second, c.first), c.overlap) << "case " << i << " turned round";
    ++i;
  }
}

}  // namespace

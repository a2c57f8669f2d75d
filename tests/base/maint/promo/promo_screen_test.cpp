// The promotional price screen run by key script: numbers peeked and
// opened, the grids filled from the selections, the checks of F10, the
// cursor between the parts, and what a save writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "company.h"
#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "itemcompany.h"
#include "maint/promo/promo_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "promosaved.h"
#include "records/promo_record.h"
#include "records/transinfopref_record.h"
#include "screens.h"

namespace promoscreentest {

std::string Trim(const char* member, size_t size) {
  std::string s(member, strnlen(member, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  return s;
}

using promosaved::Header;
using promosaved::Saved;

// The number of a stored promotion as typed.
std::string Typed(const std::string& number) { return "\"" + Trim(number.c_str(), number.size()) + "\""; }

// Where the cursor waited at each key read: section and field.
struct Stop {
  int slot;
  int field;
  std::string number;  // header field 1
};

class PromoScreenTest : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Promo Test Company");
    if (HasFatalFailure()) return;
    for (const char* code : {"A", "AB", "B", "BA", "P"}) mastertyped::Product(code, {{kProdFieldPrice, "20"}});
    for (const char* code : {"X", "Y"}) itemcompany::Customer(code);
  }
  void TearDown() override {
    NxFaultClear();
    CompanyFolder::TearDown();
  }
  void SetCounter(uint32_t n) {
    TransInfoPref info = ReadBack<TransInfoPref>(kFileGnrl, kPrefKeyTransInfo, 16);
    info.lastNumbers[kPromoCounter] = n;
    Put(info);
  }
  uint32_t Counter() { return ReadBack<TransInfoPref>(kFileGnrl, kPrefKeyTransInfo, 16).lastNumbers[kPromoCounter]; }

  // Runs the screen on the script; the stops of the cursor.
  std::vector<Stop> Run(const std::string& script, ScreenRecorder** shown = nullptr) {
    probe_ = std::make_unique<FormProbe>(script);
    std::vector<Stop> stops;
    probe_->probe = [&](int, TagForm* form) {
      stops.push_back({form->currentSlot, PkFieldCurrent(form), PkFieldText(form->sections[0].fields, 1)});
    };
    EditPromotionalPrice();
    if (shown) *shown = probe_.get();
    return stops;
  }
  std::vector<PromoLineRec> Lines() { return All<PromoLineRec>(kPromoDetailFile); }

  std::unique_ptr<FormProbe> probe_;
};

// A new promotion's header up to the product selection: dates of January.
const std::string kNewJanuary = "Enter \"01012006\" Enter \"01312006\" Enter ";

TEST_F(PromoScreenTest, TheNumberIsPeekedOpenedOrRefused) {
  // Eight promotions of P, a month each; the eighth deleted.
  for (int32_t month = 1; month <= 8; ++month)
    Saved(Header(20060001 + month * 100, 20060028 + month * 100, kPromoKindPrice, 0, 'Y'), {{"P", 20, 0, 15}});
  promosaved::Deleted(PromoNumberKey("8"));
  ASSERT_EQ(Counter(), 8u);
  struct {
    uint32_t counter;
    const char* script;
    int message;
    const char* after;  // field 1 at the next key read
  } cases[] = {
      {8, "Enter", 0, "         9"},  // peeked, not reserved
      {8, "\"7\" Enter", 0, "         7"},
      {8, "\"8\" Enter", 1847, ""},
      {8, "\"99\" Enter", 1845, ""},
      // Only an older file's counter lags its promotions: the next number,
      // 7, is taken.
      {6, "Enter", 1843, ""},
  };
  for (const auto& c : cases) {
    if (Counter() != c.counter) SetCounter(c.counter);
    ScreenRecorder* shown = nullptr;
    const std::vector<Stop> stops = Run(c.script, &shown);
    ASSERT_GE(stops.size(), 2u) << c.script;
    if (c.message) {
      EXPECT_TRUE(shown->SawMessage(c.message)) << c.script << "\n" << shown->All();
    }
    EXPECT_EQ(stops.back().number, c.after) << c.script;
    EXPECT_EQ(Counter(), c.counter) << c.script;
  }
}

TEST_F(PromoScreenTest, APercentPromotionOnTwoProductsForAllCustomersIsSaved) {
  ScreenRecorder* shown = nullptr;
  Run(kNewJanuary + "\"P\" Enter \"A\" Enter \"B\" Enter \"Spring\" Enter \"P\" Enter \"10\" Enter Enter F10",
      &shown);
  const auto headers = All<PromoHeaderRec>(kPromoHeaderFile);
  ASSERT_EQ(headers.size(), 1u) << shown->All();
  EXPECT_EQ(std::string(headers[0].number), "         1");
  EXPECT_EQ(Counter(), 1u);
  EXPECT_EQ(headers[0].priceKind, kPromoKindPercent);
  EXPECT_STREQ(headers[0].description, "Spring");
  EXPECT_EQ(headers[0].allCustomers, 'Y');
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u) << "A, AB and B, never BA";
  EXPECT_EQ(Trim(lines[2].product, 15), "B");
  EXPECT_EQ(lines[2].line, 2);
  EXPECT_EQ(lines[0].amount, 10);
  EXPECT_DOUBLE_EQ(lines[0].promoPrice, 18);
  EXPECT_EQ(lines[0].beginDate, 20060101);
}

TEST_F(PromoScreenTest, AChangedSelectionAtF10RefillsTheLinesAndASecondF10Saves) {
  ScreenRecorder* shown = nullptr;
  // F10 from the product range's end, the lines never filled.
  Run(kNewJanuary + "\"P\" Enter \"A\" Enter \"A\" F10 Esc Enter", &shown);
  EXPECT_TRUE(All<PromoHeaderRec>(kPromoHeaderFile).empty()) << shown->All();
  EXPECT_TRUE(Lines().empty());
  Run(kNewJanuary + "\"P\" Enter \"A\" Enter \"A\" F10 F10", &shown);
  ASSERT_EQ(Lines().size(), 1u) << shown->All();
  EXPECT_EQ(Trim(Lines()[0].product, 15), "A");
}

TEST_F(PromoScreenTest, F10RefusesWhatCannotBeSaved) {
  // A: P in January for everyone.
  Saved(Header(20060101, 20060131, kPromoKindPrice, 0, 'Y'), {{"P", 20, 0, 15}});
  struct {
    std::string script;
    int message;
    Stop where;  // at the next key read
  } cases[] = {
      {"Enter F10", 1849, {0, 2, ""}},
      {"Enter \"02012006\" Enter \"01012006\" Enter F10", 19704, {0, 2, ""}},
      // All customers No and no customer rows.
      {kNewJanuary + "\"P\" Enter \"A\" Enter \"A\" Enter Enter Enter Enter Down Enter \"N\" F10", 1863,
       {2, 1, ""}},
      // P from the 31st for X only: A applies to everyone then.
      {"Enter \"01312006\" Enter \"02052006\" Enter \"P\" Enter \"B\" Enter \"P\" Enter Enter Enter Enter "
       "Down Down Down Enter \"N\" Enter \"C\" Enter \"X\" Enter \"X\" Enter F10",
       1859, {1, 1, ""}},
  };
  for (const auto& c : cases) {
    ScreenRecorder* shown = nullptr;
    const std::vector<Stop> stops = Run(c.script, &shown);
    EXPECT_TRUE(shown->SawMessage(c.message)) << c.script << "\n" << shown->All();
    ASSERT_GE(stops.size(), 2u);
    const Stop& at = stops[stops.size() - 1];
    EXPECT_EQ(at.slot, c.where.slot) << c.script;
    EXPECT_EQ(at.field, c.where.field) << c.script;
    EXPECT_EQ(All<PromoHeaderRec>(kPromoHeaderFile).size(), 1u) << c.script;
  }
}

TEST_F(PromoScreenTest, AProductLineFromTheOtherDaysIsNoOverlap) {
  Saved(Header(20060101, 20060131, kPromoKindPrice, 0, 'Y'), {{"P", 20, 0, 15}});
  ScreenRecorder* shown = nullptr;
  Run("Enter \"02012006\" Enter \"02052006\" Enter \"P\" Enter \"P\" Enter \"P\" Enter Enter Enter Enter F10",
      &shown);
  EXPECT_EQ(All<PromoHeaderRec>(kPromoHeaderFile).size(), 2u) << shown->All();
  EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(PromoScreenTest, TheCursorMovesBetweenTheGridsAndTheHeader) {
  // Enter on the empty row below the products goes to the customer part.
  std::vector<Stop> stops = Run(kNewJanuary + "Enter Enter Enter Enter Enter");
  ASSERT_GE(stops.size(), 2u);
  EXPECT_EQ(stops.back().slot, 0);
  EXPECT_EQ(stops.back().field, 16);
  // Billing groups: Up from the first customer row goes to the group's end.
  stops = Run(kNewJanuary + "Enter Enter Enter Enter Enter \"N\" Enter \"B\" Enter Enter Enter Up");
  ASSERT_GE(stops.size(), 2u);
  EXPECT_EQ(stops[stops.size() - 2].slot, 2) << "the customer list";
  EXPECT_EQ(stops.back().slot, 0);
  EXPECT_EQ(stops.back().field, 24);
  // All customers: on to the list, and Up goes to the customer kind.
  stops = Run(kNewJanuary + "Enter Enter Enter Enter Enter Enter Up");
  ASSERT_GE(stops.size(), 2u);
  EXPECT_EQ(stops[stops.size() - 2].slot, 2);
  EXPECT_EQ(stops.back().slot, 0);
  EXPECT_EQ(stops.back().field, 17);
}

TEST_F(PromoScreenTest, FlatToPercentKeepsTheLinesAmountsAndPrices) {
  const std::string n =
      Saved(Header(20060101, 20060131, kPromoKindFlat, 2, 'Y'), {{"A", 20, 2, 18}, {"B", 20, 5, 15}});
  ScreenRecorder* shown = nullptr;
  // Number, dates, product kind, description, then the price kind.
  Run(Typed(n) + " Enter Enter Enter Enter Enter \"P\" Enter F10", &shown);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u) << shown->All();
  for (const PromoLineRec& l : lines) EXPECT_EQ(l.priceKind, kPromoKindPercent);
  EXPECT_EQ(lines[1].amount, 5);
  EXPECT_EQ(lines[1].promoPrice, 15);
  EXPECT_EQ(All<PromoHeaderRec>(kPromoHeaderFile)[0].priceKind, kPromoKindPercent);
}

TEST_F(PromoScreenTest, ARowRemovedWithShiftF6IsDeletedAtTheSave) {
  const std::string n = Saved(Header(20060101, 20060131, kPromoKindPrice, 0, 'Y'),
                             {{"A", 20, 0, 15}, {"B", 20, 0, 15}, {"P", 20, 0, 15}});
  ScreenRecorder* shown = nullptr;
  // Through the header into the lines, down to the last row.
  Run(Typed(n) + " Enter Enter Enter Enter Enter Enter Enter Down Down Shift+F6 F10", &shown);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u) << shown->All();
  EXPECT_EQ(Trim(lines[1].product, 15), "B");
}

TEST_F(PromoScreenTest, AFailedSaveKeepsThePromotionOnTheForm) {
  ScreenRecorder* shown = nullptr;
  NxFaultSet("ZORPPDD.DB", nx::kFaultWrite, 2, 80);
  const std::vector<Stop> stops =
      Run(kNewJanuary + "\"P\" Enter \"A\" Enter \"B\" Enter Enter Enter Enter Enter F10", &shown);
  NxFaultClear();
  EXPECT_TRUE(All<PromoHeaderRec>(kPromoHeaderFile).empty()) << shown->All();
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(Counter(), 0u);
  ASSERT_FALSE(stops.empty());
  EXPECT_EQ(stops.back().number, "         1") << "the promotion stays on the form";
  EXPECT_NE(stops.back().slot + stops.back().field, 0);
}

TEST_F(PromoScreenTest, CodesTypedOnTheGridsAreChecked) {
  // Q is printed with the vendor's code, R with ours only (a new product's
  // choice).
  mastertyped::Product("Q", {{kProdFieldPrice, "8"}, {kProdFieldVendorCode1, "VQ1"}, {kProdFieldCodePrinting, "V"}});
  mastertyped::Product("R", {{kProdFieldPrice, "8"}, {kProdFieldVendorCode1, "VR1"}, {kProdFieldCodePrinting, "Y"}});
  itemcompany::Customer("W", {{kCVFieldInactive, "Y"}});
  const std::string n = Saved(Header(20060101, 20060131, kPromoKindPrice, 0, 'Y'), {{"A", 20, 0, 15}});
  const std::string toLines = kNewJanuary + "Enter Enter Enter Enter ";
  const std::string toCustomers = kNewJanuary + "Enter Enter Enter Enter Enter \"N\" Enter Enter ";
  // The product not found is named with the promotion it was typed on.
  const std::string notFound = "It cannot be put on promotion 2.";
  const struct {
    std::string script;
    int message;
    std::string text;
  } cases[] = {
      {toLines + "\"ZZ\" Enter", 0, "The product ZZ was not found."},
      {toLines + "\"VR1\" Enter", 0, "The product VR1 was not found."},  // a vendor's code of a product printed with ours only
      {Typed(n) + " Enter Enter Enter Enter Enter Enter Enter End Backspace Enter", 35, ""},
      {toCustomers + "\"ZZ\" Enter", 71, ""},
      {toCustomers + "\"W\" Enter", 71, ""},
  };
  for (const auto& c : cases) {
    ScreenRecorder* shown = nullptr;
    const std::vector<Stop> stops = Run(c.script, &shown);
    if (c.message) {
      EXPECT_TRUE(shown->SawMessage(c.message)) << c.script << "\n" << shown->All();
    }
    if (!c.text.empty()) {
      EXPECT_TRUE(shown->Saw(c.text)) << c.script << "\n" << shown->All();
      EXPECT_TRUE(shown->Saw(notFound)) << c.script << "\n" << shown->All();
      EXPECT_FALSE(shown->Saw("purchase order")) << shown->All();
    }
    ASSERT_FALSE(stops.empty());
    EXPECT_NE(stops.back().slot, 0) << c.script << ": the cursor stays in the grid";
  }
  // The vendor's code of a product takes the product.
  ScreenRecorder* shown = nullptr;
  Run(toLines + "\"VQ1\" Enter F10", &shown);
  bool saved = false;
  for (const PromoLineRec& l : Lines()) saved = saved || (Trim(l.product, 15) == "Q" && l.regularPrice == 8);
  EXPECT_TRUE(saved) << shown->All();
}

TEST_F(PromoScreenTest, AChangedAmountOnALineComputesItsPriceAgain) {
  const std::string n = Saved(Header(20060101, 20060131, kPromoKindFlat, 2, 'Y'), {{"A", 20, 2, 18}});
  ScreenRecorder* shown = nullptr;
  // Through the header (Flat shows its amount) into the line, to its amount.
  Run(Typed(n) + " Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter \"5\" Enter F10", &shown);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].amount, 5) << shown->All();
  EXPECT_EQ(lines[0].promoPrice, 15);
}

}  // namespace promoscreentest

// The product history screen run headless on a product read from its file:
// this year against last year, a zero base, the slots F10 writes back and
// the change right it checks itself.
#include <gtest/gtest.h>

#include "core/codekeys.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "maint/product/product_history_screen.h"
#include "maint/product/product_init.h"
#include "maint/product/product_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "screens.h"
#include "usersfolder.h"

namespace producthistorytest {

std::string Trim(std::string t) {
  t.erase(0, t.find_first_not_of(' '));
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

class ProductHistoryTest : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    if (HasFatalFailure()) return;
    // History as postings leave it on a product of the product file.
    TagProduct p{};
    ProductRecPreset(&p, nullptr);
    ItemCodeForm(p.code, "P1");
    p.buyFraction = 12;
    p.historySales[2] = 1000;
    p.historySales[3] = 1250.40;
    p.historyCostOfSales[3] = 300;
    p.historyQtyPurchased[2] = 30;  // 2 measures and 6 units
    p.historyPurchases[4] = 77;
    Insert(kProductFile, p);
  }
  // The screen on P1 as read; probe sees the form at the first key read.
  int32_t Run(const std::string& keys, std::function<void(FieldTableEntry*)> probe = nullptr) {
    keys_ = std::make_unique<FormProbe>(keys);
    keys_->probe = [probe](int index, TagForm* form) {
      if (index == 0 && probe) probe(form->sections[0].fields);
    };
    FileHandle h;
    EXPECT_EQ(h.Open(kProductFile), 0);
    char key[nx::kMaxKeyLength] = {};
    ItemCodeForm(key, "P1");
    EXPECT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &record_, sizeof record_), 0);
    return EditProdHist(h.get(), &record_);
  }
  TagProduct Stored() { return All<TagProduct>(kProductFile).at(0); }

  std::unique_ptr<FormProbe> keys_;
  TagProduct record_{};
};

TEST_F(ProductHistoryTest, ThisYearIsComparedWithLastAndAZeroBaseGivesZero) {
  std::string change, percent, costPercent, lastQty, lastSales, thisSales;
  Run("Esc", [&](FieldTableEntry* f) {
    change = Trim(PkFieldText(f, 28));
    percent = Trim(PkFieldText(f, 34));
    costPercent = Trim(PkFieldText(f, 35));
    lastQty = Trim(PkFieldText(f, 13));
    lastSales = Trim(PkFieldText(f, 16));
    thisSales = Trim(PkFieldText(f, 22));
  });
  EXPECT_EQ(change, "250");
  EXPECT_EQ(percent, "25.00");
  EXPECT_EQ(costPercent, "0.00") << "no cost last year";
  EXPECT_EQ(lastSales, "1000.00") << "last year in cents";
  EXPECT_EQ(thisSales, "1250") << "the other years whole";
  EXPECT_EQ(lastQty, "2.06") << "2 buying measures and 6 units";
}

// Fields left as shown keep their cents; slot 4 is not the screen's.
TEST_F(ProductHistoryTest, F10WritesTheFourSlotsAndLeavesSlotFour) {
  Run("F10", [](FieldTableEntry* f) { PkFieldSet(f, 4, "500"); });
  const TagProduct p = Stored();
  EXPECT_DOUBLE_EQ(p.historySales[0], 500);
  EXPECT_DOUBLE_EQ(p.historyGrossProfit[0], 500);
  EXPECT_DOUBLE_EQ(p.historySales[3], 1250.40);
  EXPECT_DOUBLE_EQ(p.historyQtyPurchased[2], 30);
  EXPECT_DOUBLE_EQ(p.historyPurchases[4], 77);
  EXPECT_DOUBLE_EQ(p.historyGrossProfit[3], 950.40) << "the profit of the amounts kept";
}

TEST_F(ProductHistoryTest, WithoutTheChangeRightTheScreenIsRefused) {
  users::SecurityOn();
  AddUser("CLERK", "pw", {kRightAddProduct});
  SignedOnAs(0, "CLERK");
  bool shown = false;
  EXPECT_EQ(Run("F10", [&](FieldTableEntry*) { shown = true; }), kPkStay);
  EXPECT_FALSE(shown) << keys_->All();
  EXPECT_TRUE(keys_->SawMessage(1865));
  EXPECT_DOUBLE_EQ(Stored().historySales[3], 1250.40);
}

}  // namespace producthistorytest

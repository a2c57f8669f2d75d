// Weight units: the functions over ZORWUNI and the in-use test on products,
// and the screen run headless (an invoice's unit: weightunit_inuse_test).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/weightunit_table.h"
#include "maint/weightunit/weightunit_screen.h"
#include "records/product_record.h"
#include "screens.h"
#include "usersfolder.h"
#include "itemcompany.h"
#include "mastertyped.h"

namespace weightunittest {

class WeightUnitTest : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Weight Units Test Company");
    if (HasFatalFailure()) return;
    users::Opened();
    ASSERT_EQ(h_.Open(kWeightUnitFile), 0);
  }
  void TearDown() override {
    NxFaultClear();
    h_.Close();
    CompanyFolder::TearDown();
  }
  // The units a new company ships with (gm, kg, lb the default, oz) taken
  // away, as an older company's file may be: the screen adds "gm" whenever
  // it starts, so the look-up routines' cases without it are put directly.
  void Emptied() {
    char key[64];
    TagWeightUnit u{};
    while (NxRead(nx::kOpGetFirst, h_.get(), key, &u, sizeof u) == 0)
      ASSERT_EQ(NxWrite(nx::kOpDelete, h_.get(), nullptr, nullptr, 0), 0);
  }
  // Raw, after Emptied: the screen would add "gm" first.
  void Unit(const char* code, double factor, char isDefault = 'N') {
    TagWeightUnit u{};
    WUnitCodeKey(u.code, code);
    std::snprintf(u.description, sizeof u.description, "%s units", code);
    u.factor = factor;
    u.defaultFlag = isDefault;
    ASSERT_EQ(NxWrite(nx::kOpInsert, h_.get(), nullptr, &u, sizeof u), 0);
  }
  static std::string Key(const char* code) {
    char key[8] = {};
    WUnitCodeKey(key, code);
    return key;
  }
  bool Get(const char* code, TagWeightUnit* out) {
    NxSetDefaults(h_.get(), 0, -1);
    char key[8] = {};
    WUnitCodeKey(key, code);
    return NxRead(nx::kOpGetEqual, h_.get(), key, out, sizeof *out) == 0;
  }
  // A product typed with a weight in the unit.
  void ProductWith(const char* unit) {
    const std::string code = std::string("P-") + unit;
    const TagProduct p =
        mastertyped::Product(code.c_str(), {{kProdFieldWeight, "2"}, {kProdFieldWeightUnit, unit}});
    // Kept as typed, not blank-padded as the units file keys it.
    ASSERT_EQ(std::string(p.weightUnit, strnlen(p.weightUnit, sizeof p.weightUnit)), unit);
  }
  int32_t Run(const std::string& script) {
    keys_ = std::make_unique<ScreenRecorder>(script);
    screen_ = std::make_unique<WeightUnitScreen>();
    return screen_->Run(nullptr);
  }

  FileHandle h_;
  std::unique_ptr<ScreenRecorder> keys_;
  std::unique_ptr<WeightUnitScreen> screen_;
};

TEST_F(WeightUnitTest, ARecordIsFoundByItsExactCodeOnly) {
  TagWeightUnit u{};
  int16_t st = -1;
  EXPECT_TRUE(GetWUnitRecord("LB", &u, h_.get(), &st)) << "lower-cased and padded";
  EXPECT_STREQ(u.code, Key("lb").c_str());
  EXPECT_EQ(st, 0);
  // "kl" sorts before "lb": the next unit must not pass for it.
  std::memset(&u, 0, sizeof u);
  EXPECT_FALSE(GetWUnitRecord("kl", &u, h_.get(), &st));
  EXPECT_EQ(st, nx::kKeyNotFound);
  EXPECT_EQ(u.code[0], 0) << "nothing copied";

  EXPECT_DOUBLE_EQ(WUnitConvert("lb", 2.5, h_.get()), 1133.9809) << "in grams";
  EXPECT_DOUBLE_EQ(WUnitConvert("lb", 2.5, -1), 1133.9809) << "opening the file itself";
  EXPECT_EQ(WUnitConvert("kl", 2.5, h_.get()), 0.0) << "an unknown code converts to nothing";
}

TEST_F(WeightUnitTest, TheDefaultUnit) {
  Emptied();
  TagWeightUnit u{};
  EXPECT_EQ(GetWUnitDefault(&u, h_.get(), 1), 0) << "no unit at all";
  Unit("kg", 1000);
  Unit("lb", 0.45359237);
  ASSERT_EQ(GetWUnitDefault(&u, h_.get(), 1), 1);
  EXPECT_STREQ(u.code, Key("kg").c_str()) << "no default and no gm: the first unit after it";
  Unit("gm", 1);
  ASSERT_EQ(GetWUnitDefault(&u, h_.get(), 1), 1);
  EXPECT_STREQ(u.code, Key("gm").c_str()) << "no default: gm";
  EXPECT_FALSE(WeightDefaultExist(&u, h_.get()));

  Unit("oz", 28.35, 'Y');
  ASSERT_EQ(GetWUnitDefault(&u, h_.get(), 1), 1);
  EXPECT_STREQ(u.code, Key("oz").c_str());
  EXPECT_FALSE(WeightDefaultExist(&u, h_.get())) << "the default itself";
  TagWeightUnit kg{};
  ASSERT_TRUE(Get("kg", &kg));
  EXPECT_TRUE(WeightDefaultExist(&kg, h_.get()));
  EXPECT_TRUE(WUnitIsDefault(&kg, 0, 0) == 0);
  ASSERT_TRUE(Get("gm", &u));
  EXPECT_EQ(WUnitIsDefault(&u, 0, 0), 1);
}

TEST_F(WeightUnitTest, KeyPathAndPositionArePutBack) {
  TagWeightUnit u{};
  ASSERT_TRUE(Get("kg", &u));
  NxSetDefaults(h_.get(), 1, -1);
  TagWeightUnit out{};
  GetWUnitRecord("gm", &out, h_.get(), nullptr);
  WeightDefaultExist(&u, h_.get());
  GetWUnitDefault(&out, h_.get(), 1);
  int16_t path = -1, lock = -1;
  NxGetDefaults(h_.get(), &path, &lock);
  EXPECT_EQ(path, 1);
  char key[64] = {};
  TagWeightUnit next{};
  ASSERT_EQ(NxRead(nx::kOpGetNext, h_.get(), key, &next, sizeof next), 0) << "still on kg, in description order";
  EXPECT_STREQ(next.code, Key("oz").c_str());
}

TEST_F(WeightUnitTest, InUseTestsAndTheirErrors) {
  ProductWith("kg");
  TagWeightUnit kg{}, lb{}, oz{};
  ASSERT_TRUE(Get("kg", &kg) && Get("lb", &lb) && Get("oz", &oz));
  EXPECT_EQ(WUnitUsedInProduct(&kg, 0), 1);
  EXPECT_EQ(WUnitUsedInProduct(&lb, 0), 0) << "the next product's unit is another";
  // An invoice's unit in use: typed on the document window in a program
  // that links it (weightunit_inuse_test).

  // A product file that cannot be read tells nothing: in use.
  ASSERT_EQ(NxDelete(FilePath(kProductFile)), 0);
  EXPECT_EQ(WUnitUsedInProduct(&oz, 0), 1);
  EXPECT_TRUE(ReportedOn(nx::kFileNotFound, "ZORPROD"));
}

TEST_F(WeightUnitTest, ScreenStoresLowerCaseAndRefusesASecondDefault) {
  Run("\"ST\" Enter \"Stone\" Enter \"6350.29\" Enter F10 Esc");
  TagWeightUnit u{};
  ASSERT_TRUE(Get("st", &u)) << keys_->All();
  EXPECT_EQ(std::string(u.code, 7), std::string("st    \0", 7));
  EXPECT_DOUBLE_EQ(u.factor, 6350.29);
  EXPECT_EQ(u.defaultFlag, 'N');

  // Marked as the default while lb is: refused, nothing written.
  Run("\"st\" Enter Enter Enter \"Y\" F10 Enter Esc Enter");
  EXPECT_TRUE(keys_->SawMessage(kMsgWUnitDefaultExists)) << keys_->All();
  ASSERT_TRUE(Get("st", &u));
  EXPECT_EQ(u.defaultFlag, 'N');
  // The default unit itself saves again.
  Run("\"lb\" Enter \"Pound\" F10 Esc");
  ASSERT_TRUE(Get("lb", &u));
  EXPECT_STREQ(u.description, "Pound") << keys_->All();
  EXPECT_EQ(u.defaultFlag, 'Y');
}

// A company whose "gm" was lost adds it again: only the unit on file keeps
// its factor protected.
TEST_F(WeightUnitTest, ScreenAddsAMissingGmWithItsFactor) {
  Emptied();
  Run("\"gm\" Enter \"Gram\" Enter \"1\" Enter F10 Esc");
  TagWeightUnit u{};
  ASSERT_TRUE(Get("gm", &u)) << keys_->All();
  EXPECT_DOUBLE_EQ(u.factor, 1);
  Run("\"gm\" Enter Esc");
  EXPECT_TRUE(screen_->FactorProtected());
}

TEST_F(WeightUnitTest, ScreenZeroFactorIsRefused) {
  Run("\"st\" Enter Enter \"0\" Enter Esc Enter");
  EXPECT_TRUE(keys_->SawMessage(kMsgWUnitFactor)) << keys_->All();
  TagWeightUnit u{};
  EXPECT_FALSE(Get("st", &u));
}

TEST_F(WeightUnitTest, ScreenGmIsProtectedAndUnitsInUseStay) {
  ProductWith("kg");
  Run("\"gm\" Enter F6 Enter Esc Enter");
  EXPECT_TRUE(screen_->FactorProtected());
  TagWeightUnit u{};
  EXPECT_TRUE(Get("gm", &u)) << "F6 is off for gm";
  // The delete routine itself refuses gm as well.
  keys_ = std::make_unique<ScreenRecorder>("Enter");
  std::memset(&u, 0, sizeof u);
  WUnitCodeKey(u.code, "gm");
  EXPECT_EQ(WUnitIsDefault(&u, 0, 1), 1);
  EXPECT_TRUE(keys_->SawMessage(kMsgWUnitBuiltIn)) << keys_->All();

  const struct {
    const char* code;
    int message;
  } inUse[] = {{"kg", kMsgWUnitProductUses}};
  for (const auto& c : inUse) {
    Run("\"" + std::string(c.code) + "\" Enter F6 Enter Esc Enter");
    EXPECT_TRUE(keys_->SawMessage(c.message)) << c.code << keys_->All();
    EXPECT_FALSE(screen_->FactorProtected());
    EXPECT_TRUE(Get(c.code, &u)) << c.code;
  }
  Run("\"oz\" Enter F6 Enter Esc");
  EXPECT_FALSE(Get("oz", &u)) << keys_->All();
}

}  // namespace weightunittest

// The shipment weight pop-up: the unit it opens on, a unit typed in capitals,
// the weight shown in the unit, and what F10 keeps in the header.
#include <gtest/gtest.h>

#include <cstring>

#include "core/codekeys.h"
#include "company.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "docs/doc_weight.h"
#include "filenew.h"
#include "core/users.h"
#include "core/weightunit_table.h"
#include "maint/weightunit/weightunit_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "screens.h"

namespace docweighttest {

class DocWeightTest : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Weight Test Company");
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
    units_ = company::Opened(kWeightUnitFile);
    headers_ = company::Opened(kDocInvoiceHeaderFile);
    header_.totalWeight = 2500;
  }
  void TearDown() override {
    units_.Close();
    headers_.Close();
    CompanyFolder::TearDown();
  }
  // A unit typed on the weight-unit screen (one on file typed over),
  // described by its code.
  static void Unit(const char* code, double factor, char isDefault = 'N') {
    char number[32];
    std::snprintf(number, sizeof number, "%.10g", factor);
    ScreenRecorder typed(std::string("\"") + code + "\" Enter \"" + code + "\" Enter \"" + number + "\" Enter \"" +
                         isDefault + "\" F10 Esc");
    WeightUnitScreen screen;
    screen.Run(nullptr);
    EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
    // Found by its code as stored, whatever padding the screen gave it.
    TagWeightUnit u{};
    for (const TagWeightUnit& stored : All<TagWeightUnit>(kWeightUnitFile)) {
      std::string text(stored.code, strnlen(stored.code, sizeof stored.code));
      text.erase(text.find_last_not_of(' ') + 1);
      if (text == code) u = stored;
    }
    EXPECT_DOUBLE_EQ(u.factor, factor) << typed.All();
    EXPECT_EQ(u.defaultFlag, isDefault) << typed.All();
  }
  std::string Code(const TagWeightUnit& u) { return std::string(u.code, strnlen(u.code, sizeof u.code)); }
  // A unit code in the form the units file keys it.
  static std::string Key(const char* code) {
    char key[sizeof(TagWeightUnit::code)] = {};
    WUnitCodeKey(key, code);
    return key;
  }
  FileHandle units_, headers_;
  TagBiPoHeader header_{};
};

TEST_F(DocWeightTest, TheDefaultUnitElseTheFirstFromGm) {
  // A new company ships gm, kg, lb and oz, lb the default.
  TagWeightUnit u{};
  ASSERT_TRUE(WeightUnitDefaultRead(&u, units_.get()));
  char lb[sizeof u.code] = {};
  CodeStoredForm(lb, "lb", sizeof u.code - 1);
  EXPECT_EQ(Code(u), lb);
  // Without a default, the first from gm.
  Unit("lb", 453.6);
  ASSERT_TRUE(WeightUnitDefaultRead(&u, units_.get()));
  EXPECT_EQ(Code(u), Key("gm"));
  Unit("oz", 28.35, 'Y');
  ASSERT_TRUE(WeightUnitDefaultRead(&u, units_.get()));
  EXPECT_EQ(Code(u), Key("oz"));
  ASSERT_TRUE(WeightUnitRead("KG", &u, units_.get()));
  EXPECT_EQ(Code(u), Key("kg"));
}

TEST_F(DocWeightTest, TheWeightInAUnitAndACleardUnitShowsNothing) {
  TagWeightUnit u{};
  u.factor = 1000;
  EXPECT_DOUBLE_EQ(WeightInUnit(header_, u), 2.5);
  u.factor = 1;
  EXPECT_DOUBLE_EQ(WeightInUnit(header_, u), 2500);
  u.factor = 0;
  EXPECT_DOUBLE_EQ(WeightInUnit(header_, u), 0);
}

TEST_F(DocWeightTest, ABlankUnitOpensOnTheDefaultAndACapitalCodeFindsItsUnit) {
  // The screen takes a second default only once the shipped one, lb, is
  // taken off.
  Unit("lb", 453.5924);
  Unit("kg", 1000, 'Y');
  {
    ScreenRecorder screen({'s', 't', kPkKeyEnter, kPkKeyEnter, kPkKeyEsc, kPkKeyEsc, kPkKeyEsc});
    TotalWeightScreen(units_.get(), headers_.get(), &header_);
    EXPECT_TRUE(screen.Saw("2.5000")) << screen.All();
    EXPECT_TRUE(screen.SawMessage(kMsgWeightUnitNotFound)) << screen.All();
  }
  EXPECT_STREQ(header_.weightUnit, "");
}

TEST_F(DocWeightTest, F10KeepsAUnitOnFileAndLeavesTheHeaderOtherwise) {
  Unit("gm", 1);
  Unit("kg", 1000);
  {
    ScreenRecorder screen({kPkKeyDel, kPkKeyDel, 'K', 'G', kPkKeyEnter, kPkKeyF10});
    TotalWeightScreen(units_.get(), headers_.get(), &header_);
    EXPECT_TRUE(screen.Saw("2.5000")) << screen.All();
  }
  EXPECT_STREQ(header_.weightUnit, Key("kg").c_str());
  header_.totalWeight = 1234.5;
  {
    ScreenRecorder screen({kPkKeyDel, kPkKeyDel, 'x', 'x', kPkKeyF10, kPkKeyEnter, kPkKeyEsc, kPkKeyEsc, kPkKeyEsc});
    TotalWeightScreen(units_.get(), headers_.get(), &header_);
    EXPECT_TRUE(screen.Saw("1.2345")) << "opens on the header's unit, 4 decimals: " << screen.All();
  }
  EXPECT_STREQ(header_.weightUnit, Key("kg").c_str()) << "a unit not on file changes nothing";
}

}  // namespace docweighttest

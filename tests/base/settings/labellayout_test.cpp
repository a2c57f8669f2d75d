// The label layout screen: sizes that must be positive, and a save that
// changes only its own layout, in the caller's record and on file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "reports/forms/labels.h"
#include "settings/labellayout.h"
#include "usersfolder.h"

namespace labellayout_test {

class LabelLayoutScreen : public users::Company {
 protected:
  void SetUp() override {
    users::Company::SetUp();
    ASSERT_EQ(LabelDefaultsGet(0, &record_), 0);
  }
  static LabelDefaultsPref StoredRecord() {
    LabelDefaultsPref r{};
    EXPECT_TRUE(Stored(kPrefKeyLabelDefaults, &r));
    return r;
  }
  static const uint8_t* BytesOf(const LabelDefaultsPref& r) { return reinterpret_cast<const uint8_t*>(&r); }
  LabelDefaultsPref record_{};
};

TEST_F(LabelLayoutScreen, SizesBelowOneBecomeOneWithAMessage) {
  struct Case {
    const char* script;  // field 1 is labels across, 2 rows, 7 the normal width
    int16_t LabelLayout::*member;
  };
  const Case cases[] = {
      {"\"0\" Enter Enter F10", &LabelLayout::labelsAcross},
      {"Enter \"-3\" Enter Enter F10", &LabelLayout::rowsPerPage},
      {"Enter Enter Enter Enter Enter Enter \"0\" Enter Enter F10", &LabelLayout::normalWidth},
  };
  for (const Case& c : cases) {
    record_.layouts[1].*c.member = 5;
    ScreenRecorder keys(c.script);
    EXPECT_EQ(EditLabelLayout(0, 1, &record_), 0);
    EXPECT_TRUE(keys.SawMessage(kMsgLabelValuePositive)) << c.script << keys.All();
    EXPECT_EQ(record_.layouts[1].*c.member, 1) << c.script;
    EXPECT_EQ(StoredRecord().layouts[1].*c.member, 1) << c.script;
  }
}

TEST_F(LabelLayoutScreen, BlankLinesAndSpacingsMayBeZero) {
  ScreenRecorder keys("Enter Enter Enter Enter \"0\" Enter Enter Enter \"0\" Enter Enter Enter \"0\" Enter F10");
  EditLabelLayout(0, 4, &record_);
  EXPECT_FALSE(keys.SawMessage(kMsgLabelValuePositive)) << keys.All();
  const LabelLayout l = StoredRecord().layouts[4];
  EXPECT_EQ(l.linesBetweenRows, 0);
  EXPECT_EQ(l.normalSpacing, 0);
  EXPECT_EQ(l.condensedSpacing, 0);
  EXPECT_EQ(l.normalWidth, 32);
}

// Another station changed layout 0 while the screen was open; saving layout 2
// keeps that change and touches bytes 74 to 102 only.
TEST_F(LabelLayoutScreen, SavingALayoutChangesItsOwnBytesOnly) {
  LabelDefaultsPref other = StoredRecord();
  other.layouts[0].labelsAcross = 7;
  other.layouts[3].normalWidth = 44;
  record_.layouts[0].rowsPerPage = 9;  // the caller's own, unsaved
  const LabelDefaultsPref before = record_;
  HookRecorder keys("\"3\" Enter F10");
  keys.hookAt = 1;
  keys.hook = [&] { Put(other); };
  EditLabelLayout(0, 2, &record_);
  const LabelDefaultsPref stored = StoredRecord();
  EXPECT_EQ(record_.layouts[2].labelsAcross, 3);
  for (int b = 0; b < kLabelDefaultsPrefSize; ++b) {
    const bool own = b >= 74 && b <= 102;
    EXPECT_EQ(BytesOf(record_)[b], own ? BytesOf(stored)[b] : BytesOf(before)[b]) << "caller's byte " << b;
    EXPECT_EQ(BytesOf(stored)[b], own ? BytesOf(record_)[b] : BytesOf(other)[b]) << "stored byte " << b;
  }
}

TEST_F(LabelLayoutScreen, AChangedRecordStartsTheScreenOver) {
  ASSERT_EQ(NxFaultSet("ZORGNRL.DB", nx::kFaultWrite, 1, nx::kConflict), 0);
  // The first save fails; the screen shows the caller's layout again, and
  // the next save stores that.
  ScreenRecorder keys("\"4\" Enter F10 Enter F10");
  EditLabelLayout(0, 0, &record_);
  NxFaultClear();
  EXPECT_TRUE(ReportedOn(nx::kConflict, "ZORGNRL"));
  EXPECT_EQ(record_.layouts[0].labelsAcross, 1);
  EXPECT_EQ(StoredRecord().layouts[0].labelsAcross, 1);
}

TEST_F(LabelLayoutScreen, EscLeavesEverythingAsItWas) {
  const LabelDefaultsPref before = record_;
  ScreenRecorder keys("\"4\" Enter Esc Enter");
  EXPECT_EQ(EditLabelLayout(0, 0, &record_), 0);
  EXPECT_TRUE(keys.Saw("Label Layout")) << keys.All();
  EXPECT_EQ(std::memcmp(&record_, &before, sizeof before), 0);
  EXPECT_EQ(StoredRecord().layouts[0].labelsAcross, 1);
  EXPECT_EQ(EditLabelLayout(0, 5, &record_), 0) << "no such layout";
}

}  // namespace labellayout_test

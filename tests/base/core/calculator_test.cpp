// The calculator: key sequences on its state, Paste into a field, and its
// window run from a screen's Shift+F2.
#include <gtest/gtest.h>

#include <string>

#include "core/calculator.h"
#include "core/screenkeys.h"
#include "msgfolder.h"
#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"
#include "panelkit/winpos.h"
#include "screens.h"

namespace calctest {

// Types the keys: '\r' Enter, '\b' Backspace, '~' Del; the result of the last key.
int Type(CalcState* calc, const std::string& keys) {
  int result = 0;
  for (char c : keys) {
    int32_t code = c == '\r' ? kPkKeyEnter : c == '\b' ? kPkKeyBackspace : c == '~' ? kPkKeyDel : c;
    result = calc->Key(code);
  }
  return result;
}

TEST(CalcKeys, SequencesShowTheirValue) {
  struct Case {
    const char* keys;
    const char* shown;
    const char* op;  // the pending operator's label
  };
  const Case cases[] = {
      {"2+3=", "5.000000", "="},
      {"2+3==", "8.000000", "="},          // = again repeats + 3
      {"2+3\r", "5.000000", "="},          // Enter counts as =
      {"2+3=+4=", "9.000000", "="},        // a chain goes on from the result
      {"2*3+4=", "10.000000", "="},
      {"2+3=4=", "4.000000", "="},         // a digit after = starts anew
      {"7/0=", "ERROR", "="},              // no quotient, not 0
      {"0/0=", "ERROR", "="},
      {"7/0=CC1+1=", "2.000000", "="},     // and it clears like any value
      {"7/0=5", "5", ""},
      {"5+3C", "0", "+"},                   // C once: the entry
      {"5+3C=", "5.000000", "="},
      {"5+3C4=", "9.000000", "="},
      {"5+3CC=", "0", "="},                 // C twice: everything
      {"5+3~~=", "0", "="},                 // Del is C
      {"12345678901234567", "1234567890123456", ""},  // 17 digits keep 16
      {"1234567890123456+", "1234567890123456", ""},  // + waits for room
      {"1234567890123456*", "1234567890123456", ""},
      {"1234567890123456-", "1234567890123456.000000", "-"},
      {"00", "0", ""},
      {"05", "5", ""},
      {".", "0.", ""},
      {"1..5", "1.5", ""},
      {"12\b", "1", ""},
      {"1\b", "0", ""},
      {"5\\", "-5", ""},                   // the entry's sign
      {"5\\\\", "5", ""},
      {"5\\+3=", "-2.000000", "="},
      {"2+3=\\", "-5.000000", "="},        // without an entry: the result's
      {"9S", "3.000000", ""},
      {"16\\S", "4.000000", ""},
      {"2E3=", "8.000000", "="},
      {"2E", "2.000000", "Exp"},
      {"E2", "2", ""},                      // E as the first key does nothing
      {"2EE", "2.000000", "Exp"},
      {"\r", "0", ""},                      // so does Enter
      {"4\\E.5=", "0", "="},                // (-4)^0.5 has no value: 0
      {"2+3=CCM", "5.000000", ""},          // = keeps the result in memory
      {"1/3=F", "0.333333333333", "="},     // the general format
      {"1/3=FF", "0.333333", "="},
      {"2+3=F", "5", "="},
      {"2+3=Fb", "5", "="},                 // Back without an entry keeps the value
  };
  for (const Case& c : cases) {
    CalcState calc;
    Type(&calc, c.keys);
    EXPECT_STREQ(calc.Display(), c.shown) << c.keys;
    EXPECT_STREQ(calc.OperatorLabel(), c.op) << c.keys;
  }
}

TEST(CalcKeys, AValueTooLongForTheWindowIsShownWhole) {
  CalcState calc;
  Type(&calc, "99999999999*99999999999=");
  EXPECT_GT(std::string(calc.Display()).size(), 28u);
  EXPECT_EQ(calc.DisplayFitting(28), "9.9999999998e+21");
  Type(&calc, "CC1234567890123456");
  EXPECT_EQ(calc.DisplayFitting(28), "1234567890123456") << "an entry always fits";
  Type(&calc, "=");
  EXPECT_EQ(calc.DisplayFitting(28), "1234567890123456.000000");
}

TEST(CalcKeys, PasteChecksTheTargetField) {
  struct Case {
    const char* picture;  // null: no field
    const char* keys;
    int result;
    const char* shown;  // after a paste
  };
  const Case cases[] = {
      {"%12.2f", "999999999.99P", kCalcPasted, "999999999.99"},
      {"%12.2f", "1000000000P", kCalcMsgTooLarge, nullptr},
      {"%12.2f", "999999999.996P", kCalcMsgTooLarge, nullptr},  // rounds to ten digits
      {"%12.2f", "2+3=p", kCalcPasted, "5.00"},
      {"%12.2f", "5\\P", kCalcPasted, "-5.00"},
      {"%12.2f", "7/0=P", kCalcMsgTooLarge, nullptr},
      {"%16.2f", "2147483647P", kCalcMsgTooLarge, nullptr},
      {"%16.2f", "2147483646P", kCalcPasted, "2147483646.00"},
      {"%6lu", "5\\P", kCalcMsgNegative, nullptr},
      {"%6lu", "12345P", kCalcPasted, "12345"},
      {"%6lu", "123456P", kCalcMsgTooLarge, nullptr},
      {nullptr, "5P", kCalcMsgNoField, nullptr},
  };
  for (const Case& c : cases) {
    CalcState calc;
    if (c.picture) {
      ASSERT_TRUE(calc.SetTargetPicture(c.picture)) << c.picture;
    }
    EXPECT_EQ(Type(&calc, c.keys), c.result) << c.keys;
    if (c.shown) {
      EXPECT_STREQ(calc.Display(), c.shown) << c.keys;
    }
  }
  CalcState text;
  EXPECT_FALSE(text.SetTargetPicture("%-10sC"));
  EXPECT_FALSE(text.CanPaste());
}

// A store in memory for the calculator's place.
class MemoryStore : public CVorWinPosition {
 public:
  MemoryStore() { SetObject(this); }
  ~MemoryStore() { SetObject(nullptr); }
  bool LoadOrSave(bool save) override {
    if (save) {
      kept = *State();
      saved = true;
      return true;
    }
    if (!saved || std::string(kept.name) != State()->name) return false;
    *State() = kept;
    return true;
  }
  PkWinPosState kept{};
  bool saved = false;
};

class CalculatorScreen : public msgtest::MsgTest {
 protected:
  void SetUp() override {
    MsgTest::SetUp();
    fields_[0].number = 1;
    fields_[0].row = 1;
    fields_[0].column = 10;
    std::snprintf(fields_[0].format, sizeof fields_[0].format, "%s", picture_);
    ASSERT_EQ(PkSessionStart(&form_), 0);
    ASSERT_NE(PkTemplateLoad(&form_, fields_, 1), 0);
    ASSERT_EQ(PkWindowOpen(&form_.window, 2, 5, 10, 60, kPkFrameSingle, 0, 32, " Amounts "), 0);
    ScreenKeysInit(&form_.keys, 0, 0);
  }
  void TearDown() override {
    PkWindowClose(&form_.window);
    PkSessionEnd(&form_);
    MsgTest::TearDown();
  }
  const char* picture_ = "%12.2f";
  FieldTableEntry fields_[2]{};
  TagForm form_{};
};

TEST_F(CalculatorScreen, ShiftF2PastesIntoTheNumberField) {
  ScreenRecorder keys("Shift+F2 \"12*2\" Enter \"p\" F10");
  PkFormRun(&form_);
  EXPECT_EQ(keys.KeysLeft(), 0u);
  EXPECT_TRUE(keys.Saw("[Paste]")) << keys.All();
  EXPECT_TRUE(keys.Saw("= ") && keys.Saw("24.00")) << keys.All();
  EXPECT_EQ(PkFieldText(fields_, 1), "24.00");
}

TEST_F(CalculatorScreen, ButtonsArePressedWithTheBlankAndRefusalsStayOpen) {
  // Tab twice to "3", a blank presses it; Paste of too large a number shows
  // 485 and the calculator stays; Esc leaves the field as it was.
  ScreenRecorder keys("Shift+F2 Tab Tab Space \"*1000000000\" Enter \"P\" Enter Esc F10");
  PkFormRun(&form_);
  EXPECT_EQ(keys.KeysLeft(), 0u);
  EXPECT_TRUE(keys.Saw("3000000000.00")) << keys.All();
  EXPECT_TRUE(keys.SawMessage(kCalcMsgTooLarge)) << keys.All();
  EXPECT_EQ(PkFieldText(fields_, 1), "");
}

TEST_F(CalculatorScreen, WithoutANumberFieldPasteSays483) {
  std::snprintf(fields_[0].format, sizeof fields_[0].format, "%s", "%-10s");
  ScreenRecorder keys("Shift+F2 \"5P\" Enter Esc F10");
  PkFormRun(&form_);
  EXPECT_TRUE(keys.SawMessage(kCalcMsgNoField)) << keys.All();
  EXPECT_EQ(PkFieldText(fields_, 1), "");
  ScreenRecorder alone("\"7/0=\" Esc");
  EXPECT_EQ(CalculatorRun(nullptr), kPkStay);
  EXPECT_TRUE(alone.Saw("ERROR")) << alone.All();
}

TEST_F(CalculatorScreen, TheCalculatorKeepsItsPlace) {
  MemoryStore store;
  ASSERT_TRUE(PkWinPosSave("Calculator", 2, 3, 11, 38));
  ScreenRecorder keys("Esc");
  CalculatorRun(nullptr);
  ASSERT_FALSE(keys.Seen().empty());
  // The frame's corner stands at row 2, column 3.
  const std::string& screen = keys.Seen().back();
  size_t start = 0;
  for (int r = 0; r < 2; ++r) start = screen.find('\n', start) + 1;
  EXPECT_EQ(screen.substr(start + 3, 1), "\xC9") << keys.All();
  EXPECT_STREQ(store.kept.name, "Calculator");
  EXPECT_EQ(store.kept.top, 2);
  EXPECT_EQ(store.kept.left, 3);
}

}  // namespace calctest

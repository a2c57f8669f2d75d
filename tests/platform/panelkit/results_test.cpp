// The routine results of the input loop, key tables and the F2 menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"

namespace {

// The routines get nothing but the form, so the tests steer and watch them through these globals.
// SetUp clears the counters and g_result; g_leaveAnswers is filled by the test that uses it.
FieldTableEntry* g_t = nullptr;
int32_t g_result = 0;
int g_exits = 0, g_starts = 0, g_leaves = 0, g_keyRuns = 0;
int32_t g_leaveAnswers[4];

// Field n stands on row n, so its place on the screen follows from its number.
FieldTableEntry Field(uint8_t n, const char* format, PkRoutine exitRoutine = nullptr) {
  FieldTableEntry e{};
  e.number = n;
  e.row = n;
  e.column = 10;
  snprintf(e.format, sizeof e.format, "%s", format);
  e.exitRoutine = exitRoutine;
  return e;
}

// Field 1's check answers g_result once, then 0.
int32_t CheckOnce(TagForm*) {
  ++g_exits;
  int32_t r = g_result;
  g_result = 0;
  if (r == kPkCursorPlaced) PkFieldCursor(g_t, 4);
  return r;
}
// Emptying field 1 makes a second run of this routine visible in the data as well as in the count.
int32_t Start(TagForm*) {
  ++g_starts;
  PkFieldSet(g_t, 1, "");
  return 0;
}
// Gives the prepared answers in turn, one for each attempt to leave.
int32_t Leave(TagForm*) { return g_leaveAnswers[g_leaves++]; }
int32_t FillAndAccept(TagForm*) {
  ++g_keyRuns;
  PkFieldSet(g_t, PkFieldCurrent(PkFormCurrent()), "PICKED");
  return kPkAccepted;
}
int32_t FillAndStay(TagForm*) {
  ++g_keyRuns;
  PkFieldSet(g_t, 3, "FILLED");
  return kPkFilled;
}
int32_t Save(TagForm*) {
  ++g_keyRuns;
  return kPkEnd;
}
// Returns 0 as if nothing had happened; only the changed lastKey tells the loop to end.
int32_t EscRoutine(TagForm* f) {
  f->lastKey = kPkKeyEsc;
  return 0;
}

class ResultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_result = 0;
    g_exits = g_starts = g_leaves = g_keyRuns = 0;
    // g_t points into this vector, so it must not grow or be assigned again while the form is in
    // use. The empty entry closes the table.
    fields_ = {Field(1, "%-8sC", CheckOnce), Field(2, "%-8s"), Field(3, "%-8s"), Field(4, "%-8s"), FieldTableEntry{}};
    g_t = fields_.data();
    PkSessionStart(&form_);
    PkTemplateLoad(&form_, g_t, 1);
    PkWindowOpen(&form_.window, 1, 0, 10, 40, kPkFrameSingle, 0, 32, nullptr);
    form_.startRoutine = Start;
    PkKeyBind(&form_.keys, kPkKeyF10, Save);
  }
  void TearDown() override {
    PkWindowClose(&form_.window);
    PkSessionEnd(&form_);
  }
  // Runs the form on a key script and checks that they fit exactly: the loop never asked for a key
  // beyond the script, and none was left over. The beeps are copied out because the front end goes
  // when this returns.
  int32_t Run(const std::string& script) {
    PkHeadless keys;
    EXPECT_TRUE(keys.Feed(script)) << keys.Error();
    int32_t last = PkFormRun(&form_);
    EXPECT_FALSE(keys.Dry()) << keys.DryMessage();
    EXPECT_EQ(keys.KeysLeft(), 0u);
    beeps_ = keys.Beeps();
    return last;
  }
  std::string Text(int n) { return PkFieldText(g_t, n); }
  TagForm form_{};
  std::vector<FieldTableEntry> fields_;
  int beeps_ = 0;
};

TEST_F(ResultsTest, StayKeepsTheCursorInTheField) {
  g_result = kPkStay;
  Run("\"a\" Enter \"b\" Enter \"c\" F10");
  // The refused Enter left the cursor in field 1, ready to be typed over.
  EXPECT_EQ(Text(1), "B");
  EXPECT_EQ(Text(2), "c");
  // One check for the refused Enter and one for the accepted Enter. F10 is pressed in field 2,
  // which has no check.
  EXPECT_EQ(g_exits, 2);
}

TEST_F(ResultsTest, CursorPlacedGoesWhereTheRoutineSaid) {
  g_result = kPkCursorPlaced;
  Run("\"a\" Enter \"x\" F10");
  EXPECT_EQ(Text(4), "x");
  EXPECT_EQ(Text(2), "");
}

TEST_F(ResultsTest, StartOverRunsTheStartRoutineAndGoesToTheFirstField) {
  g_result = kPkStartOver;
  Run("Enter \"b\" Enter \"c\" F10");
  // Start over from field 1 itself cleared it; "b" went into field 1 again.
  EXPECT_EQ(g_starts, 2);
  EXPECT_EQ(Text(1), "B");
  EXPECT_EQ(Text(2), "c");
}

TEST_F(ResultsTest, EndLeavesTheLoopWithTheKey) {
  g_result = kPkEnd;
  int32_t last = Run("\"a\" Tab");
  EXPECT_EQ(last, kPkKeyTab);
  EXPECT_FALSE(PkFormEscaped(&form_));
}

TEST_F(ResultsTest, AcceptedFromAKeyMovesOnWithoutTheFieldCheck) {
  PkKeyBind(&form_.keys, kPkKeyF5, FillAndAccept);
  Run("F5 \"z\" F10");
  EXPECT_EQ(Text(1), "PICKED");
  EXPECT_EQ(Text(2), "z");
  // F5 leaves field 1 without its check, and field 2 has none to run on F10.
  EXPECT_EQ(g_exits, 0);
}

TEST_F(ResultsTest, FilledRedrawsAndStays) {
  PkKeyBind(&form_.keys, kPkKeyAltP, FillAndStay);
  Run("Alt+P \"q\" F10");
  EXPECT_EQ(Text(3), "FILLED");
  EXPECT_EQ(Text(1), "Q");
  // The window starts at row 1 and field 3 is on its row 3, so the redrawn text is on screen row
  // 4.
  EXPECT_NE(PkScreenRow(4).find("FILLED"), std::string::npos);
}

TEST_F(ResultsTest, TheLeaveRoutineDecidesWhetherEscCloses) {
  form_.leaveRoutine = Leave;
  g_leaveAnswers[0] = kPkStay;
  g_leaveAnswers[1] = kPkEnd;
  int32_t last = Run("Esc \"k\" Esc");
  // The first Esc is answered with stay, so "k" still goes into field 1; the second is answered
  // with end.
  EXPECT_EQ(g_leaves, 2);
  EXPECT_EQ(last, kPkKeyEsc);
  EXPECT_EQ(Text(1), "K");
}

TEST_F(ResultsTest, ARoutineThatSetsEscAsLastKeyEndsTheForm) {
  PkKeyBind(&form_.keys, kPkKeyEsc, EscRoutine);
  EXPECT_EQ(Run("Esc"), kPkKeyEsc);
}

TEST_F(ResultsTest, AKeyWithoutRoutineEndsTheLoopWithItself) {
  PkKeyBind(&form_.keys, kPkKeyF7, nullptr);
  EXPECT_EQ(Run("\"a\" F7"), kPkKeyF7);
  // The text being typed is stored before the loop ends, in capitals as the picture asks.
  EXPECT_EQ(Text(1), "A");
}

TEST_F(ResultsTest, DisabledAndUnboundKeysAreRefused) {
  PkKeyBind(&form_.keys, kPkKeyF6, Save);
  PkKeyEnable(&form_.keys, kPkKeyF6, false);
  Run("F6 F9 F10");
  EXPECT_EQ(g_keyRuns, 1);  // only F10
  // One beep for the disabled F6 and one for F9, which is not in the table.
  EXPECT_EQ(beeps_, 2);
  EXPECT_EQ(PkKeyUnbind(&form_.keys, kPkKeyF6), 0);
  // The lookup gives the position in the table, or -1. F10 was bound first and stays at 0 after F6
  // is removed.
  EXPECT_EQ(PkKeyLookup(&form_.keys, kPkKeyF6), -1);
  EXPECT_EQ(PkKeyLookup(&form_.keys, kPkKeyF10), 0);
}

TEST_F(ResultsTest, AKeyThatAsksForTheFieldCheckWaitsForIt) {
  int i = PkKeyLookup(&form_.keys, kPkKeyF10);
  // This flag makes the key wait for the field's check. The first F10 is stopped by the stay
  // answer before Save runs; the second passes the check and runs it.
  form_.keys.entries[i].flags[1] = 1;
  g_result = kPkStay;
  Run("\"a\" F10 F10");
  EXPECT_EQ(g_keyRuns, 1);
  EXPECT_EQ(g_exits, 2);
}

TEST_F(ResultsTest, TheOptionsMenuRunsTheChosenKey) {
  PkKeyEntry menu{};
  menu.code = kPkKeyF2;
  snprintf(menu.name, sizeof menu.name, "F2");
  PkKeyAdd(&form_.keys, menu);
  PkKeyEntry calc{};
  calc.code = kPkKeyShiftF2;
  calc.menuKey = kPkMenuKey;
  // The literal is split because the escape would otherwise take the F and the 2 as further
  // hexadecimal digits.
  snprintf(calc.name, sizeof calc.name, "\x18" "F2");
  snprintf(calc.text2, sizeof calc.text2, "Calculator");
  calc.routine = FillAndStay;
  PkKeyAdd(&form_.keys, calc);
  // Copies the menu settings of the calculator entry and changes the code, text and routine. Being
  // added last makes it the line that End reaches.
  PkKeyEntry date = calc;
  date.code = kPkKeyF4;
  snprintf(date.text2, sizeof date.text2, "Date");
  date.routine = Save;
  PkKeyAdd(&form_.keys, date);
  // The menu names every key of the table; Date is its last line.
  Run("F2 End Enter");
  EXPECT_EQ(g_keyRuns, 1);
  EXPECT_EQ(Text(3), "");  // the last entry (Date) ran, not the calculator
}

}  // namespace

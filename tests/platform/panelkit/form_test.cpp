// Forms run headless from key scripts: pictures, editing, refused input and
// the routine results of the input loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "panelkit/boxes.h"
#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"

namespace {

FieldTableEntry Field(uint8_t n, uint8_t row, const char* format, const char* choices = nullptr,
                      PkRoutine exitRoutine = nullptr, PkRoutine entryRoutine = nullptr, uint8_t mode = 0) {
  FieldTableEntry e{};
  e.number = n;
  e.row = row;
  e.column = 12;
  snprintf(e.format, sizeof e.format, "%s", format);
  e.choices = choices;
  e.exitRoutine = exitRoutine;
  e.entryRoutine = entryRoutine;
  e.mode = mode;
  return e;
}

// The routines of the tests reach the running form's table and record their
// calls here.
FieldTableEntry* g_table = nullptr;
std::vector<std::string> g_log;
int32_t g_exitResult = 0;
int g_starts = 0;

int32_t EndRoutine(TagForm*) { return kPkEnd; }

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    g_exitResult = 0;
    g_starts = 0;
    fields_ = {
        Field(1, 1, "%-10sC"),     Field(2, 2, "%-25s"),           Field(3, 3, "%12.2f"),
        Field(4, 4, "%6lu"),       Field(5, 5, "nn/nn/nnnn"),      Field(6, 6, "%-5sm", "\x01No,Yes"),
        Field(7, 7, "(nnn) nnn-nnnn"), Field(8, 8, "ccccc-cccc"),  Field(9, 9, "%11.4fF"),
        Field(10, 10, "nn/nn/nn"), FieldTableEntry{}};
    Load();
  }
  void Load() {
    g_table = fields_.data();
    ASSERT_EQ(PkSessionStart(&form_), 0);
    ASSERT_NE(PkTemplateLoad(&form_, fields_.data(), 1), 0);
    ASSERT_EQ(PkWindowOpen(&form_.window, 2, 5, 14, 74, kPkFrameSingle, 0, 32, " Test "), 0);
    PkKeyBind(&form_.keys, kPkKeyF10, EndRoutine);
  }
  void TearDown() override {
    PkWindowClose(&form_.window);
    PkSessionEnd(&form_);
  }
  // Runs the form on the script; every key must be used and none missing.
  int32_t Run(const std::string& script) {
    PkHeadless keys;
    EXPECT_TRUE(keys.Feed(script)) << keys.Error();
    int32_t last = PkFormRun(&form_);
    EXPECT_FALSE(keys.Dry()) << keys.DryMessage();
    EXPECT_EQ(keys.KeysLeft(), 0u);
    beeps_ = keys.Beeps();
    return last;
  }
  std::string Text(int n) { return PkFieldText(fields_.data(), n); }

  TagForm form_{};
  std::vector<FieldTableEntry> fields_;
  int beeps_ = 0;
};

TEST_F(FormTest, EveryPictureKindTakesTypedInput) {
  int32_t last = Run(
      "\"acme-7\" Enter \"Main Street\" Enter \"1234.5\" Enter \"42\" Enter \"12312024\" Enter "
      "\"Y\" Enter \"5551234567\" Enter \"123456789\" Enter \"3.11\" Enter \"010524\" Enter F10");
  EXPECT_EQ(last, kPkKeyF10);
  EXPECT_FALSE(PkFormEscaped(&form_));
  EXPECT_EQ(Text(1), "ACME-7");
  EXPECT_EQ(Text(2), "Main Street");
  EXPECT_EQ(Text(3), "1234.50");
  EXPECT_DOUBLE_EQ(PkFieldNumber(fields_.data(), 3), 1234.5);
  EXPECT_EQ(Text(4), "42");
  EXPECT_EQ(Text(5), "12/31/2024");
  EXPECT_EQ(PkFieldDate(fields_.data(), 5), 20241231);
  EXPECT_EQ(PkChoiceGet(fields_.data(), 6), 2);
  EXPECT_EQ(Text(6), "Yes");
  EXPECT_EQ(Text(7), "(555) 123-4567");
  EXPECT_EQ(Text(8), "12345-6789");
  EXPECT_EQ(Text(9), "3.11");
  EXPECT_EQ(PkFieldDate(fields_.data(), 10), 20240105);
  EXPECT_EQ(beeps_, 0);
  // What the screen shows: labels are none, the fields stand at column 5+12.
  EXPECT_EQ(PkScreenRow(3).substr(17, 10), "ACME-7    ");
  EXPECT_EQ(PkScreenRow(5).substr(17, 12), "     1234.50");
  EXPECT_EQ(PkScreenRow(7).substr(17, 10), "12/31/2024");
  EXPECT_EQ(PkScreenRow(8).substr(17, 5), "Yes  ");
  EXPECT_TRUE(PkScreenContains(" Test "));
}

// With hot keys a letter picks its own choice (not the next of that first
// letter), and a letter that is none of them leaves the choice.
TEST_F(FormTest, AChoiceFieldsHotKeysPickTheirChoice) {
  ASSERT_EQ(PkFieldChoiceKeys(fields_.data(), 6, "ny"), 0);
  EXPECT_EQ(PkFieldChoiceKeys(fields_.data(), 2, "ab"), -1) << "no choice field";
  const struct {
    const char* keys;
    int choice;
  } cases[] = {{"\"y\"", 2}, {"\"Y\" \"Y\"", 2}, {"\"Y\" \"n\"", 1}, {"\"Y\" \"Q\"", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    PkChoiceSet(fields_.data(), 6, 1);
    Run(std::string("Enter*5 ") + c.keys + " F10");
    EXPECT_EQ(PkChoiceGet(fields_.data(), 6), c.choice);
  }
}

// A choice field's list can be replaced while the form runs: the choice
// given becomes current, one beyond the new list the first.
TEST_F(FormTest, AChoiceFieldTakesNewChoices) {
  EXPECT_EQ(PkFieldChoicesSet(fields_.data(), 2, "\x01" "a,b", 1), -1) << "no choice field";
  EXPECT_EQ(PkFieldChoicesSet(fields_.data(), 6, "plain text", 1), -1) << "no choice list";
  ASSERT_EQ(PkFieldChoicesSet(fields_.data(), 6, "\x01" "Red,Green,Blue", 3), 0);
  EXPECT_EQ(Text(6), "Blue");
  Run("Enter*5 Space F10");
  EXPECT_EQ(PkChoiceGet(fields_.data(), 6), 1) << "Space went round to the first";
  ASSERT_EQ(PkFieldChoicesSet(fields_.data(), 6, "\x01" "One,Two", 7), 0);
  EXPECT_EQ(Text(6), "One");
}

TEST_F(FormTest, AQuantityReadsThroughItsUnitsFactor) {
  Run("Enter*8 \"3.11\" F10");
  double units = 0;
  EXPECT_EQ(PkFieldQuantity(fields_.data(), 9, 12, &units), kPkQtyOk);
  EXPECT_DOUBLE_EQ(units, 47);
  PkFieldSet(fields_.data(), 9, "3.12");
  EXPECT_EQ(PkFieldQuantity(fields_.data(), 9, 12, &units), kPkQtyUnitsTooBig);
  PkFieldSetQuantity(fields_.data(), 9, 25, 12);
  EXPECT_EQ(Text(9), "2.01");
}

TEST_F(FormTest, AFullTextOrMaskFieldBeepsAndTakesNoMoreCharacters) {
  // A text field holds ten characters; a mask's last slot is not typed over
  // again. (A number or a date takes more, and refuses them when left.)
  Run("\"abcdefghijkl\" Enter*6 \"55512345678\" Enter F10");
  EXPECT_EQ(Text(1), "ABCDEFGHIJ");
  EXPECT_EQ(Text(7), "(555) 123-4567");
  EXPECT_EQ(beeps_, 3);
}

TEST_F(FormTest, ABadDateKeepsTheCursorInItsField) {
  Run("Enter*4 \"13452024\" Enter Enter \"02292024\" Enter \"N\" F10");
  // 13/45/2024 is refused and its message closed with Enter: the cursor stayed
  // and the next key began a new date, so the good date went in and "N" then
  // reached the choice field.
  EXPECT_EQ(Text(5), "02/29/2024");
  EXPECT_EQ(PkChoiceGet(fields_.data(), 6), 1);
  EXPECT_EQ(beeps_, 1);
}

// Keys from a script; at each key read, the screen and the field under the cursor.
struct Probe : PkFrontEnd {
  explicit Probe(PkHeadless* keys) : inner(keys) { PkFrontEndSet(this); }
  ~Probe() override { PkFrontEndSet(inner); }
  int32_t ReadKey() override {
    screens.push_back(PkScreenDump());
    TagForm* f = PkFormCurrent();
    fields.push_back(f ? PkFieldCurrent(f) : -1);
    return inner->ReadKey();
  }
  void Beep() override { inner->Beep(); }
  PkHeadless* inner;
  std::vector<std::string> screens;
  std::vector<int> fields;
};

// Every value typed into a number or date field either stands as typed (in
// the field's own form) or is refused with its reason, the cursor staying and
// the text kept as typed: nothing is dropped, cut or read another way.
TEST_F(FormTest, ATypedValueStandsAsTypedOrIsRefusedWithItsReason) {
  const std::string notANumber = "This is not a number the field takes.";
  const std::string badDate = "The date is not valid.";
  const std::string tooLarge = "The number is too large for the field.";
  const char* const discount = "%6.3fu";  // a percentage without negatives
  // Fields: 3 "%12.2f", 4 "%6lu", 5 "nn/nn/nnnn", 9 "%11.4fF", 10 "nn/nn/nn";
  // picture, when set, replaces the field's own for the case.
  struct Case {
    int field;
    const char* typed;
    std::string why;            // refused with this text; empty when the value stands
    const char* shown = "";     // how a value that stands shows
    const char* picture = nullptr;
  } cases[] = {
      // letters and malformed numbers
      {3, "abc", notANumber}, {3, "1e5", notANumber}, {3, "12a3", notANumber}, {3, "0x10", notANumber},
      {3, "12.5.7-", notANumber}, {3, "-", notANumber}, {4, "4.5", notANumber}, {9, "3x", notANumber},
      // digits past the width, and amounts past what the field can show
      {3, "123456789012", tooLarge}, {3, "12345678901234", tooLarge}, {4, "1234567", tooLarge},
      {3, "1000", tooLarge, "", discount},
      // a minus where negatives are not taken
      {4, "-5", notANumber}, {3, "-5", notANumber, "", discount},
      // impossible dates, and a year a short field would show as another century
      {10, "023026", badDate}, {10, "999999", badDate}, {10, "02/30/26", badDate}, {10, "99/99/99", badDate},
      {5, "ab012024", badDate}, {10, "06/15/1926", badDate}, {5, "06/15/20261", badDate},
      // values that stand
      {3, "-12.5", "", "-12.50"}, {3, "5", "", "5.000", discount}, {4, "42", "", "42"},
      {10, "022826", "", "02/28/26"}, {5, "02292024", "", "02/29/2024"},
      {5, "06/15/2026", "", "06/15/2026"}, {5, "6/15/26", "", "06/15/2026"}, {5, "06/15/26", "", "06/15/2026"},
      {10, "06/15/2026", "", "06/15/26"}, {10, "6/15/26", "", "06/15/26"}, {10, "06/15/26", "", "06/15/26"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in field " + std::to_string(c.field));
    for (int n = 1; n <= 10; ++n) PkFieldSet(fields_.data(), n, "");
    ASSERT_EQ(PkFieldFormatSet(fields_.data(), c.field, c.picture ? c.picture : fields_[c.field - 1].format), 0);
    PkHeadless keys;
    // To the field, the value, Enter; a refusal's message is closed with Enter.
    const bool refused = !c.why.empty();
    ASSERT_TRUE(keys.Feed("Enter*" + std::to_string(c.field - 1) + " \"" + c.typed + "\" Enter " +
                          (refused ? "Enter " : "") + "F10"));
    Probe probe(&keys);
    PkFormRun(&form_);
    EXPECT_FALSE(keys.Dry()) << keys.DryMessage();
    ASSERT_GE(probe.screens.size(), 2u);
    if (refused) {
      const size_t atMessage = probe.screens.size() - 2;  // the read that closes the message
      EXPECT_NE(probe.screens[atMessage].find(c.why), std::string::npos) << probe.screens[atMessage];
      EXPECT_EQ(probe.screens.back().find(c.why), std::string::npos);
      EXPECT_EQ(probe.fields.back(), c.field);
      EXPECT_EQ(keys.Beeps(), 1);
      const bool dateWithoutSlashes = (c.field == 5 || c.field == 10) && !std::strchr(c.typed, '/');
      if (!dateWithoutSlashes) {
        EXPECT_EQ(Text(c.field), c.typed) << "kept as typed";
      }
    } else {
      EXPECT_EQ(Text(c.field), c.shown);
      EXPECT_EQ(probe.fields.back(), c.field % 10 + 1);  // the last field wraps to the first
      EXPECT_EQ(keys.Beeps(), 0);
      for (const std::string& screen : probe.screens)
        for (const std::string& why : {notANumber, badDate, tooLarge}) EXPECT_EQ(screen.find(why), std::string::npos);
    }
  }
}

// A field's text is read as a number exactly as strtod reads it, to the bit:
// plain amounts, and the texts that are not plain.
TEST_F(FormTest, AFieldsNumberIsTheValueStrtodReads) {
  std::vector<std::string> texts = {"50.25", " 80.25 ", "-0", "-0.00", "+7.5", "0.1", "1.005", "999999999999999",
                                    "0.000000000000001", "9007199254740993", "1234567890123456", ".5", "5.", ".",
                                    "-", "", "   ", "1e5", "0x10", "12a3", "1.2.3", "inf", "\t5", "5\t", "--5",
                                    "00000000000000000001.5", "1.000000000000000000", "123456.789012345"};
  std::mt19937_64 random(149);
  for (int i = 0; i < 2000; ++i) {
    std::string t = random() % 4 == 0 ? "-" : "";
    const int whole = int(random() % 9), decimals = int(random() % 9);
    for (int d = 0; d < whole; ++d) t += char('0' + random() % 10);
    if (decimals) t += "." ;
    for (int d = 0; d < decimals; ++d) t += char('0' + random() % 10);
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    ASSERT_EQ(PkFieldSet(fields_.data(), 2, t.c_str()), 0);
    const double want = std::strtod(Text(2).c_str(), nullptr), got = PkFieldNumber(fields_.data(), 2);
    EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << "'" << t << "': " << got << " against " << want;
  }
}

// A table loaded again takes its fields' pictures as the table has them then:
// not one a routine set since, nor the one it had before.
TEST_F(FormTest, ATableLoadedAgainTakesItsPicturesAsTheyStand) {
  auto amountShown = [&] {
    PkFieldSetNumber(fields_.data(), 3, 5);
    return Text(3);
  };
  ASSERT_EQ(amountShown(), "5.00");
  PkFieldFormatSet(fields_.data(), 3, "%12.3f");
  ASSERT_EQ(amountShown(), "5.000");
  ASSERT_NE(PkTemplateLoad(&form_, fields_.data(), 1), 0);
  EXPECT_EQ(amountShown(), "5.00");
  std::snprintf(fields_[2].format, sizeof fields_[2].format, "%s", "%12.1f");
  ASSERT_NE(PkTemplateLoad(&form_, fields_.data(), 1), 0);
  EXPECT_EQ(amountShown(), "5.0");
  ASSERT_NE(PkTemplateLoad(&form_, fields_.data(), 1), 0);
  EXPECT_EQ(amountShown(), "5.0");
}

TEST_F(FormTest, EditingKeysWorkInsideTheText) {
  Run("Enter \"Main Stret\" Left Left \"e\" Home Del \"P\" End Backspace \"t\" "
      "Ins Home \"Xa\" F10");
  // Insert mode is on at first: "Main Street" -> "Pain Street" (Del + P),
  // then overwrite mode replaces the first two characters.
  EXPECT_EQ(Text(2), "Xain Street");
}

TEST_F(FormTest, ChoicesCycleAndTakeTheirFirstLetter) {
  Run("Enter*5 Space Space Right \"n\" Left F10");
  // No -> Yes -> No -> Yes, "n" -> No, Left -> Yes.
  EXPECT_EQ(PkChoiceGet(fields_.data(), 6), 2);
  EXPECT_EQ(PkChoiceSet(fields_.data(), 6, 3), -1);
  EXPECT_EQ(PkChoiceSet(fields_.data(), 6, 1), 0);
  EXPECT_EQ(Text(6), "No");
}

TEST_F(FormTest, TheFirstKeyReplacesTheFieldText) {
  PkFieldSet(fields_.data(), 1, "OLD");
  PkFieldSetNumber(fields_.data(), 3, 7.5);
  EXPECT_EQ(Text(3), "7.50");
  Run("\"new\" Enter Enter \"8\" F10");
  EXPECT_EQ(Text(1), "NEW");
  EXPECT_EQ(Text(3), "8.00");
}

TEST_F(FormTest, EscEndsTheFormAndTheLastKeyTellsIt) {
  int32_t last = Run("\"abc\" Esc");
  EXPECT_EQ(last, kPkKeyEsc);
  EXPECT_TRUE(PkFormEscaped(&form_));
}

TEST_F(FormTest, ProtectedHiddenAndDisplayFieldsAreSkipped) {
  PkFieldState(fields_.data(), 2, kPkStateProtected);
  PkFieldMode(fields_.data(), 3, kPkModeHidden);
  PkFieldMode(fields_.data(), 4, kPkModeDisplay);
  PkFieldSet(fields_.data(), 4, "99");
  Run("\"a\" Enter \"01012020\" F10");
  EXPECT_EQ(Text(2), "");
  EXPECT_EQ(Text(5), "01/01/2020");
  EXPECT_EQ(PkScreenRow(5).substr(17, 12), std::string(12, ' '));  // hidden field 3
  EXPECT_NE(PkScreenRow(6).find("99"), std::string::npos);
}

// A date or mask the user types into shows its mask while empty; one that
// is only shown shows nothing.
TEST_F(FormTest, AnEmptyFieldOnlyShownHasNoMask) {
  PkFieldMode(fields_.data(), 10, kPkModeDisplay);
  PkFieldMode(fields_.data(), 8, kPkModeDisplay);
  Run("F10");
  EXPECT_EQ(PkScreenRow(7).substr(17, 10), "  /  /    ");
  EXPECT_EQ(PkScreenRow(12).substr(17, 8), std::string(8, ' '));
  EXPECT_EQ(PkScreenRow(10).substr(17, 10), std::string(10, ' '));
  PkFieldSetDate(fields_.data(), 10, 20240315);
  PkFieldRedisplay(fields_.data(), 10);
  Run("F10");
  EXPECT_EQ(PkScreenRow(12).substr(17, 8), "03/15/24");
}

TEST(Headless, AScriptThatRunsDryEndsTheFormAndSaysWhere) {
  FieldTableEntry table[] = {Field(1, 1, "%-10s"), Field(2, 2, "%-10s"), FieldTableEntry{}};
  TagForm form{};
  PkSessionStart(&form);
  PkTemplateLoad(&form, table, 1);
  PkHeadless keys("\"abc\" Enter");
  int32_t last = PkFormRun(&form);
  EXPECT_TRUE(keys.Dry());
  EXPECT_EQ(last, kPkKeyEsc);
  EXPECT_NE(keys.DryMessage().find("after 4 keys"), std::string::npos) << keys.DryMessage();
  EXPECT_NE(keys.DryMessage().find("field 2"), std::string::npos) << keys.DryMessage();
  PkSessionEnd(&form);
}

TEST(Headless, MalformedScriptsAreRefusedWithTheToken) {
  std::vector<int32_t> keys;
  std::string error;
  EXPECT_FALSE(PkKeyScriptParse("Enter Bogus", &keys, &error));
  EXPECT_NE(error.find("Bogus"), std::string::npos);
  EXPECT_FALSE(PkKeyScriptParse("\"open", &keys, &error));
  keys.clear();
  ASSERT_TRUE(PkKeyScriptParse("Shift+F1 Alt+P alt+0 Ctrl+Home PgDn*2 \"a\\\"b\" 0x4400 F10", &keys, &error));
  std::vector<int32_t> want = {kPkKeyShiftF1, kPkKeyAltP, kPkKeyAlt0, kPkKeyCtrlHome, kPkKeyPgDn, kPkKeyPgDn,
                               'a', '"', 'b', kPkKeyF10, kPkKeyF10};
  EXPECT_EQ(keys, want);
}

TEST(Headless, KeyNamesAndRepeatsReadAsTyped) {
  struct Case {
    const char* script;
    std::vector<int32_t> keys;  // empty: refused
  };
  const Case cases[] = {
      {"\tEnter\nTab\r\n\vEsc\f", {kPkKeyEnter, kPkKeyTab, kPkKeyEsc}},
      {"f10 shift+f2 ALT+p escape pagedown", {kPkKeyF10, kPkKeyShiftF2, kPkKeyAltP, kPkKeyEsc, kPkKeyPgDn}},
      {"0x00ff 0X4400 F01", {0xFF, kPkKeyF10, kPkKeyF1}},
      {"Enter*0 Tab*3", {kPkKeyTab, kPkKeyTab, kPkKeyTab}},
      {"Enter\"x\"Tab", {kPkKeyEnter, 'x', kPkKeyTab}},
      {"0x10000", {}}, {"0x", {}}, {"0xg1", {}}, {"F11", {}}, {"F0", {}}, {"Shift+F", {}},
      {"Alt+", {}}, {"Enter*", {}}, {"Enter*1x", {}}, {"Enter*1234567", {}}, {"*2", {}},
      // a number past any key's: refused, not thrown out of the library
      {"F99999999999", {}}, {"Shift+F99999999999", {}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> keys;
    std::string error;
    const bool ok = PkKeyScriptParse(c.script, &keys, &error);
    EXPECT_EQ(ok, !c.keys.empty()) << c.script << ": " << error;
    if (ok) {
      EXPECT_EQ(keys, c.keys) << c.script;
    }
  }
}

// What the start hook saw: the form, how often, and the window's place.
const TagForm* g_seen = nullptr;
int g_calls = 0;
int g_rect[5] = {};
int g_rectStatus = -1;

void Record(const TagForm* form) {
  g_seen = form;
  ++g_calls;
  g_rectStatus = PkWindowRect(&form->window, &g_rect[0], &g_rect[1], &g_rect[2], &g_rect[3], &g_rect[4]);
}

// Installs Record for one test and puts back whatever hook was there.
struct HookedFormTest : FormTest {
  void SetUp() override {
    FormTest::SetUp();
    g_seen = nullptr;
    g_calls = 0;
    previous_ = PkFormStartHookSet(Record);
  }
  void TearDown() override {
    EXPECT_EQ(PkFormStartHookSet(previous_), Record);
    FormTest::TearDown();
  }
  PkFormStartHook previous_ = nullptr;
};

TEST_F(HookedFormTest, TheStartHookSeesEachRunWithItsWindowOpen) {
  Run("Esc");
  EXPECT_EQ(g_seen, &form_);
  EXPECT_EQ(g_calls, 1);
  ASSERT_EQ(g_rectStatus, 0);
  const int opened[5] = {2, 5, 14, 74, kPkFrameSingle};
  EXPECT_TRUE(std::equal(std::begin(opened), std::end(opened), g_rect));
  Run("Esc");
  EXPECT_EQ(g_calls, 2);
}

TEST_F(HookedFormTest, AFormWithoutAWindowIsSeenInTheWindowTheLoopOpens) {
  PkWindowClose(&form_.window);
  Run("Esc");
  ASSERT_EQ(g_rectStatus, 0);
  const int whole[5] = {0, 0, kPkLastWindowRow, kPkScreenColumns - 1, kPkFrameNone};
  EXPECT_TRUE(std::equal(std::begin(whole), std::end(whole), g_rect));
}

TEST_F(FormTest, AFieldsModeReadsAsTheRoutinesLastSetIt) {
  EXPECT_EQ(PkFieldModeOf(fields_.data(), 3), kPkModeInput);
  PkFieldMode(fields_.data(), 3, kPkModeHidden);
  EXPECT_EQ(PkFieldModeOf(fields_.data(), 3), kPkModeHidden);
  PkFieldShow(fields_.data(), 3, true);
  EXPECT_EQ(PkFieldModeOf(fields_.data(), 3), kPkModeInput);
  EXPECT_EQ(fields_[2].mode, kPkModeInput);  // the table itself is left as it was
  EXPECT_EQ(PkFieldModeOf(fields_.data(), 99), -1);
  FieldTableEntry unloaded[2] = {Field(1, 1, "%-5s"), FieldTableEntry{}};
  EXPECT_EQ(PkFieldModeOf(unloaded, 1), -1);
}

// A key routine's look at the screen while later keys of the script are
// already waiting: what the keys before it typed, its cursor and the key bar
// as the routine before it left it, though nothing was drawn between keys.
std::vector<std::string> g_looks;
int32_t LookRoutine(TagForm*) {
  int row = 0, column = 0;
  bool shown = false;
  PkCursor(&row, &column, &shown);
  g_looks.push_back(PkScreenRow(3).substr(17, 10) + "|" + std::to_string(row) + "," + std::to_string(column) +
                    (shown ? "" : " hidden") + "|" + PkScreenRow(kPkKeyBarRow));
  return kPkGoOn;
}
int32_t RenameRoutine(TagForm* form) {
  PkKeyCaption(&form->keys, kPkKeyF9, "Seen");
  return kPkGoOn;
}

TEST_F(FormTest, AScreenReadBetweenScriptedKeysShowsWhatTheKeysBeforeItDid) {
  g_looks.clear();
  ASSERT_GE(PkKeyInsertAt(&form_.keys, 0, kPkKeyF9, "F9", "Look", "", 0), 0);
  PkKeyBind(&form_.keys, kPkKeyF9, LookRoutine);
  PkKeyBind(&form_.keys, kPkKeyF8, RenameRoutine);
  Run("\"acme\" F9 End Backspace F8 F9 F10");
  ASSERT_EQ(g_looks.size(), 2u);
  EXPECT_EQ(g_looks[0].substr(0, 17), "ACME      |3,21|F") << g_looks[0];
  EXPECT_NE(g_looks[0].find("F9 Look"), std::string::npos) << g_looks[0];
  EXPECT_EQ(g_looks[1].substr(0, 17), "ACM       |3,17|F") << g_looks[1];
  EXPECT_NE(g_looks[1].find("F9 Seen"), std::string::npos) << g_looks[1];
}

TEST_F(FormTest, AFormEndedOnKeysTypedAheadLeavesNoneOfItsKeysOnTheBar) {
  ASSERT_GE(PkKeyInsertAt(&form_.keys, 0, kPkKeyF9, "F9", "Look", "", 0), 0);
  PkKeyOption(&form_.keys, kPkKeyF9, 0, true);
  Run("\"acme\" Tab F10");
  EXPECT_EQ(PkScreenRow(kPkKeyBarRow).find("F9 Look"), std::string::npos) << PkScreenRow(kPkKeyBarRow);
}

// Keys typed ahead paint nothing until the screen is looked at: a form that
// ended so keeps what was typed in its window when it leaves the window.
TEST_F(FormTest, AFormEndedOnKeysTypedAheadShowsWhatWasTypedOnceItLeavesTheWindow) {
  Run("\"acme\" F10");
  std::vector<FieldTableEntry> other = {Field(1, 11, "%-8s"), FieldTableEntry{}};
  TagForm next{};
  ASSERT_EQ(PkSessionStart(&next), 0);
  ASSERT_NE(PkTemplateLoad(&next, other.data(), 1), 0);
  next.window = form_.window;
  PkKeyBind(&next.keys, kPkKeyF10, EndRoutine);
  {
    PkHeadless keys;
    ASSERT_TRUE(keys.Feed("\"zed\" F10")) << keys.Error();
    PkFormRun(&next);
  }
  std::string screen = PkScreenDump();
  EXPECT_NE(screen.find("ACME"), std::string::npos) << "taken by another form\n" << screen;
  EXPECT_NE(screen.find("zed"), std::string::npos) << screen;
  PkSessionEnd(&next);
  Run("Tab \"widgets\" F10");
  PkSessionEnd(&form_);
  screen = PkScreenDump();
  EXPECT_NE(screen.find("widgets"), std::string::npos) << "its session ended\n" << screen;
}

// A front end that keeps every screen it was asked to show.
struct Shows : PkHeadless {
  std::vector<std::string> shown;
  void Present() override { shown.push_back(PkScreenDump()); }
};

int32_t NoticeRoutine(TagForm*) {
  PkMessageBox({"Noted so far."}, nullptr, 0, kPkBoxPlain, nullptr);
  return kPkGoOn;
}

// Keys typed ahead are taken without drawing, as a terminal program takes
// them; a box shows the screen whole, and so does the wait once they run out.
TEST_F(FormTest, TheScreenIsShownWholeWhenItWaitsAndNotForKeysTypedAhead) {
  PkKeyBind(&form_.keys, kPkKeyF7, NoticeRoutine);
  Shows shows;
  ASSERT_TRUE(shows.Feed("\"acme\" F7 Enter Enter \"main\""));
  PkFormRun(&form_);
  ASSERT_TRUE(shows.Dry());
  ASSERT_EQ(shows.shown.size(), 2u) << "the box and the last wait, nothing between";
  EXPECT_NE(shows.shown[0].find("Noted so far."), std::string::npos) << shows.shown[0];
  EXPECT_NE(shows.shown[0].find("ACME"), std::string::npos) << shows.shown[0];
  EXPECT_EQ(shows.shown[1].find("Noted so far."), std::string::npos) << shows.shown[1];
  EXPECT_NE(shows.shown[1].find("main"), std::string::npos) << shows.shown[1];
}

TEST(WindowRect, AWindowNotOpenHasNoPlace) {
  PkWindowBlock block{};
  int top = 7;
  EXPECT_EQ(PkWindowRect(&block, &top, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(top, 7);
  EXPECT_EQ(PkWindowRect(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
}

}  // namespace

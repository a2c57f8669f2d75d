// The standard key table, key lines and colours.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/msgscreens.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "msgfolder.h"

namespace {

using msgtest::MsgTest;

// Checks how key tables are filled, how key lines in messages are read and how colour sets are
// laid out, then runs a small form to see the keys at work. ScreenKeysInit puts in the standard
// keys, then the optional ones chosen by flags, then those of a message; ScreenKeyLineAdd handles
// a single line. A code of 0 marks a free entry, so Count stops at the first one or at the end of
// a full table, and entries are used without gaps.
int Count(const PkKeyTable& t) {
  int n = 0;
  while (n < kPkKeyEntries && t.entries[n].code) ++n;
  return n;
}

// Gives null when the code is not in the table. The result points into the caller's table, so it
// shows whatever a later ScreenKeysInit writes there.
const PkKeyEntry* Find(const PkKeyTable& t, int32_t code) {
  int i = PkKeyLookup(&t, code);
  return i < 0 ? nullptr : &t.entries[i];
}

TEST(ScreenKeys, TheStandardKeysComeFirstThenTheOptionalOnesInOrder) {
  PkKeyTable t{};
  EXPECT_EQ(ScreenKeysInit(&t, 0xFF, 0), 0);
  const int32_t order[] = {kPkKeyF1,      kPkKeyShiftF1, kPkKeyShiftF2, kPkKeyF2, kPkKeyF4,
                           kPkKeyF10,     kPkKeyShiftF10, kPkKeyEsc,    kPkKeyF5, kPkKeyF6,
                           kPkKeyShiftF6, kPkKeyShiftF7, kPkKeyF7,      kPkKeyF8, kPkKeyF9,
                           kPkKeyShiftF9};
  // Eight standard keys, the number that flags of 0 leave, and eight optional ones.
  ASSERT_EQ(Count(t), 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(t.entries[i].code, order[i]) << i;
  const PkKeyEntry& f2 = t.entries[3];
  EXPECT_EQ(f2.mark, 32);
  EXPECT_EQ(f2.routine, nullptr);  // the run-time shows the options menu
  EXPECT_EQ(t.entries[1].menuKey, kPkKeyF2);
  // The literal is split because F and 1 are hex digits and would otherwise be read as part of the
  // \x18 escape.
  EXPECT_STREQ(t.entries[1].name, "\x18" "F1");
  EXPECT_STREQ(t.entries[1].text1, "Contents and Index");
  EXPECT_EQ(t.entries[5].flags[1], 1);
  EXPECT_EQ(t.entries[5].code2, kPkKeyF10);
  for (int32_t bound : {kPkKeyEsc, kPkKeyF1, kPkKeyShiftF1, kPkKeyShiftF2, kPkKeyF4, kPkKeyShiftF10})
    EXPECT_NE(Find(t, bound)->routine, nullptr) << bound;
}

TEST(ScreenKeys, CaptionsTakeTheFirstFlagThatIsSet) {
  PkKeyTable t{};
  ScreenKeysInit(&t, kKeysF10Continue | kKeysEscCancel, 0);
  EXPECT_STREQ(Find(t, kPkKeyF10)->text1, "Continue");
  EXPECT_STREQ(Find(t, kPkKeyF10)->text2, "Continue");
  // Continue wins for both keys: Esc keeps Close although the cancel flag is set too. With the
  // cancel flag alone it reads Cancel.
  EXPECT_STREQ(Find(t, kPkKeyEsc)->text1, "Close");
  ScreenKeysInit(&t, kKeysEscCancel, 0);
  EXPECT_STREQ(Find(t, kPkKeyF10)->text1, "OK");
  EXPECT_STREQ(Find(t, kPkKeyEsc)->text1, "Cancel");
  EXPECT_STREQ(Find(t, kPkKeyEsc)->text2, "Close");
  // Both captions are asked for and Save is tested first, so it is the one shown.
  ScreenKeysInit(&t, kKeysF10Save | kKeysF10Process, 0);
  EXPECT_STREQ(Find(t, kPkKeyF10)->text1, "Save");
}

TEST(ScreenKeys, ANegativeMessageNumberAddsAfterTheEntriesThere) {
  PkKeyTable t{};
  ScreenKeysInit(&t, 0, -1);
  // The first call fills entries 0 to 7, so the second set begins at 8. A message number of 0
  // starts the table afresh, which is why the last call leaves 8 entries and not 24.
  ScreenKeysInit(&t, 0, -1);
  EXPECT_EQ(Count(t), 16);
  EXPECT_EQ(t.entries[8].code, kPkKeyF1);
  ScreenKeysInit(&t, 0, 0);
  EXPECT_EQ(Count(t), 8);
}

TEST(ScreenKeys, KeyLinesAreReadFieldByField) {
  struct Case {
    const char* line;
    int32_t code;
    const char* name;
    const char* text;
    int32_t menu;
    // The four numbers after the description are, in order, f0, the options menu switch, f1 and
    // f2. In the Discount line the second 1 therefore gives menu F2, while f1 and f2 stay 0.
    uint8_t f0, f1, f2;
  };
  // A leading bar stands for Alt. F11 and a lower-case Alt letter are accepted but get code 0,
  // with their name and text still stored.
  const Case cases[] = {
      {"|D,Discount,1,1,0,0,", kPkKeyAltD, "AltD", "Discount", kPkKeyF2, 1, 0, 0},
      {"F5,Lookup", kPkKeyF5, "F5", "", 0, 0, 0, 0},  // no comma after the description
      {"|0,Zero,1,0,1,1,", PkSignExtend16(0x8100), "Alt0", "Zero", 0, 1, 1, 1},
      {"|9,Nine,0,0,0,0,", PkSignExtend16(0x8000), "Alt9", "Nine", 0, 0, 0, 0},
      {"\x18" "F3,Find,1,,1,1,", kPkKeyShiftF3, "\x18" "F3", "Find", 0, 1, 0, 0},  // stops at the empty field
      {"F11,Eleven,1,0,0,0,", 0, "F11", "Eleven", 0, 1, 0, 0},
      {"|d,Lower,1,0,0,0,", 0, "Altd", "Lower", 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    // A new table for each case, so the line read is always entry 0.
    PkKeyTable t{};
    ASSERT_EQ(ScreenKeyLineAdd(&t, c.line), 0) << c.line;
    const PkKeyEntry& e = t.entries[0];
    EXPECT_EQ(e.code, c.code) << c.line;
    EXPECT_STREQ(e.name, c.name) << c.line;
    EXPECT_STREQ(e.text1, c.text) << c.line;
    EXPECT_STREQ(e.text2, c.text) << c.line;
    EXPECT_EQ(e.menuKey, c.menu) << c.line;
    EXPECT_EQ(e.flags[0], c.f0) << c.line;
    EXPECT_EQ(e.flags[1], c.f1) << c.line;
    EXPECT_EQ(e.flags[2], c.f2) << c.line;
  }
  PkKeyTable t{};
  ScreenKeyLineAdd(&t, "F2,Options,1,0,0,0,");
  EXPECT_EQ(t.entries[0].mark, 32);
  // A line with no key name before its first comma is refused.
  EXPECT_EQ(ScreenKeyLineAdd(&t, ",nothing,"), -1);
}

TEST_F(MsgTest, AMessageAddsItsKeyLinesAndABadKeyEndsTheTable) {
  std::string src = "message 700\n> |D,Discount,1,1,0,0,\n> |x,Broken,1,0,0,0,\n> F6,Void,1,0,1,1,\n";
  src += "message 701\n";
  // The key names cycle from F1 to F10. Repeats are not merged, so 31 lines on top of the 16 keys
  // overfill the table.
  for (int i = 0; i < 31; ++i) src += "> F" + std::to_string(i % 10 + 1) + ",Key " + std::to_string(i) + ",1,0,0,0,\n";
  OwnMessages(src);
  PkKeyTable t{};
  EXPECT_EQ(ScreenKeysInit(&t, 0, 700), 0);
  // The standard keys take entries 0 to 7, so the message's first key is entry 8.
  EXPECT_EQ(t.entries[8].code, kPkKeyAltD);
  // The lower-case Alt key left a free entry that the next line took.
  EXPECT_EQ(t.entries[9].code, kPkKeyF6);
  EXPECT_STREQ(t.entries[9].text1, "Void");

  // More key lines than the table has room for: it fills and stops.
  EXPECT_EQ(ScreenKeysInit(&t, 0xFF, 701), 0);
  EXPECT_EQ(Count(t), kPkKeyEntries);
  EXPECT_EQ(t.finished, 1);

  // A missing message: the keys stand without routines.
  PkKeyTable u{};
  // The result 1 reports the missing message, but the eight standard keys are still there to be
  // shown.
  EXPECT_EQ(ScreenKeysInit(&u, 0, 702), 1);
  EXPECT_EQ(Count(u), 8);
  EXPECT_EQ(Find(u, kPkKeyEsc)->routine, nullptr);
}

TEST(Colors, TablesAndTheCurrentSet) {
  uint8_t table[kColorTableSize];
  ColorTableInit(table, 0);
  const uint8_t set2[5] = {23, 31, 78, 14, 31};
  // Each set is five bytes, so set n starts at n * 5: offset 10 is set 2, and table[4 * 5 + 4] is
  // the last colour of set 4.
  EXPECT_EQ(std::memcmp(table + 10, set2, 5), 0);
  EXPECT_EQ(table[4 * 5 + 4], 10);
  EXPECT_EQ(table[9 * 5], 0);
  ColorTableInit(table, 1);
  const uint8_t alt2[5] = {10, 14, 15, 112, 10}, alt3[5] = {10, 15, 15, 112, 10};
  EXPECT_EQ(std::memcmp(table + 10, alt2, 5), 0);
  EXPECT_EQ(std::memcmp(table + 15, alt3, 5), 0);
  EXPECT_EQ(table[7 * 5 + 2], 112);
  ColorTableInitMono(table);
  const uint8_t mono[5] = {112, 112, 15, 15, 15};
  EXPECT_EQ(std::memcmp(table + 30, mono, 5), 0);
  EXPECT_EQ(table[8 * 5], 112);

  // The shared state is copied here and put back at the end, so the colours set below do not leak
  // into other tests.
  SharedState saved = *SharedStateGet();
  ColorTableInit(SharedStateGet()->colorTable, 0);
  uint8_t set[5];
  ScreenColorsGet(set, 6);
  const uint8_t set6[5] = {79, 79, 78, 14, 79};
  EXPECT_EQ(std::memcmp(set, set6, 5), 0);
  *SharedStateGet() = saved;
}

TEST(ScreenKeys, EscEndsAFormAndHelpGoesToTheFieldsTopic) {
  // Static, so that the lambda can reach it without a capture and still convert to a plain
  // function pointer.
  static int topic = -1;
  HelpHookSet([](int, int t) { topic = t; });
  // The second entry stays zero and ends the table.
  FieldTableEntry fields[2] = {};
  fields[0].number = 1;
  fields[0].row = 1;
  fields[0].column = 1;
  std::strcpy(fields[0].format, "%-10s");
  fields[0].help = 77;
  TagForm form{};
  PkSessionStart(&form);
  ScreenKeysInit(&form.keys, 0, 0);
  PkTemplateLoad(&form, fields, 0);
  // Keys the form will read: F1 must report the field's topic 77, F4 must not end the form, and
  // Esc must. Without a closing key in the list the form would have nothing to end it.
  msgtest::Screens screens({kPkKeyF1, kPkKeyF4, kPkKeyEsc});
  PkFormRun(&form);
  EXPECT_EQ(form.lastKey, kPkKeyEsc);
  EXPECT_EQ(topic, 77);
  PkSessionEnd(&form);
  // Takes the test's hook out again, so help asked for in later tests does not end up here.
  HelpHookSet(nullptr);
}

}  // namespace

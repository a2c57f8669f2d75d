// Fields bound to record members: every member kind goes from a record into
// its field and back, texts are cut to their picture, codes are blank-padded
// on file, and the column dictionary check names the fields that disagree.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/screenfields.h"

namespace {

#pragma pack(push, 1)
// Checks the path between a record and its screen fields in both directions. Bindings ties the
// members of this sample record to field numbers, kinds and pictures; FieldTableOf turns that into
// the run-time's field table, ShowFields fills the fields from a record and CollectFields writes
// them back. The fixture starts a session and loads the table before either may be used. The
// struct is packed so that whole records can be compared with memcmp without padding bytes, and
// its last member has no field, to show that collecting leaves it alone.
struct Sample {
  char text[13];
  char code[11];
  char letter;
  int16_t count;
  int32_t total;
  float rate;
  double amount;
  int32_t date;
  char flag;
  char kind;
  char untouched[4];
};
#pragma pack(pop)

// Codes in the order of the choices "Net,Day,Week": choice 1 is N, 2 is D and 3 is W. Changing one
// list means changing the other.
constexpr char kKinds[] = "NDW";

const FieldBindings& Bindings() {
  using K = FieldKind;
  // Static, because callers hold a reference to the table.
  static const FieldBindings table = {
      FieldBind(1, K::kText, FIELD_AT(Sample, text), "%-10s"),
      FieldBind(2, K::kCode, FIELD_AT(Sample, code), "%-10sC"),
      FieldBind(3, K::kChar, FIELD_AT(Sample, letter), "%-1sC"),
      FieldBind(4, K::kInt16, FIELD_AT(Sample, count), "%6d"),
      FieldBind(5, K::kInt32, FIELD_AT(Sample, total), "%9d"),
      FieldBind(6, K::kFloat, FIELD_AT(Sample, rate), "%6.3f"),
      FieldBind(7, K::kAmount, FIELD_AT(Sample, amount), "%12.2f"),
      FieldBind(8, K::kDate, FIELD_AT(Sample, date), "nn/nn/nnnn"),
      FieldBind(9, K::kYesNo, FIELD_AT(Sample, flag), "%-3sm").Choices("\x01No,Yes"),
      FieldBind(10, K::kOption, FIELD_AT(Sample, kind), "%-5sm").Choices("\x01Net,Day,Week", kKinds),
      FieldUnbound(11, "%-8s").At(12, 3).Display(),
  };
  return table;
}

class Binding : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table is stored in the fixture so that it outlives this call; T() hands out its address
    // for the whole test.
    fields_ = FieldTableOf(Bindings());
    ASSERT_EQ(PkSessionStart(&form_), 0);
    ASSERT_NE(PkTemplateLoad(&form_, fields_.data(), 1), 0);
  }
  void TearDown() override { PkSessionEnd(&form_); }
  FieldTableEntry* T() { return fields_.data(); }
  TagForm form_{};
  std::vector<FieldTableEntry> fields_;
};

TEST_F(Binding, TheFieldTableCarriesEachEntry) {
  // One entry more than there are bindings: the table ends with an entry whose number is 0.
  ASSERT_EQ(fields_.size(), Bindings().size() + 1);
  EXPECT_EQ(fields_.back().number, 0);
  const FieldTableEntry& last = fields_[10];
  EXPECT_EQ(last.number, 11);
  EXPECT_EQ(last.row, 12);
  EXPECT_EQ(last.column, 3);
  EXPECT_EQ(last.mode, kPkModeDisplay);
  EXPECT_STREQ(fields_[9].format, "%-5sm");
  EXPECT_STREQ(fields_[9].choices, "\x01Net,Day,Week");
}

TEST_F(Binding, EveryKindRoundTrips) {
  // Zeroing matters here, because the final memcmp also covers the bytes after the end of each
  // text.
  Sample in{};
  std::snprintf(in.text, sizeof in.text, "Ten chars!");
  // Padded to ten characters by hand, since that is how the code comes back from its field.
  std::snprintf(in.code, sizeof in.code, "%-10s", "4010");
  in.letter = 'Q';
  in.count = -1234;
  in.total = 7654321;
  // 8.125 is exact in binary and fits three decimals, so it survives the trip through text
  // unchanged.
  in.rate = 8.125f;
  in.amount = -1234.56;
  in.date = 20240229;
  in.flag = 'Y';
  in.kind = 'W';
  std::memcpy(in.untouched, "keep", 4);
  ShowFields(T(), Bindings(), &in);
  EXPECT_EQ(PkFieldText(T(), 1), "Ten chars!");
  EXPECT_EQ(PkFieldText(T(), 2), "4010");  // shown without its padding
  EXPECT_EQ(PkChoiceGet(T(), 9), 2);        // "No,Yes": Yes is the second choice
  EXPECT_EQ(PkChoiceGet(T(), 10), 3);

  Sample out{};
  // No field carries these bytes, so they are set by hand; the comparison then also fails if
  // collecting overwrites them.
  std::memcpy(out.untouched, "keep", 4);
  CollectFields(T(), Bindings(), &out);
  EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
}

TEST_F(Binding, TextsAreCutToTheirPictureAndCodesPaddedOnFile) {
  struct Case {
    const char* typed;
    const char* text;  // the text member afterwards
    const char* code;  // the code member's 11 bytes afterwards
  };
  const Case cases[] = {
      {"Eleven char", "Eleven cha", "Eleven cha\0"},
      {"A1", "A1", "A1        \0"},
      {"", "", "\0\0\0\0\0\0\0\0\0\0\0"},  // an empty code stays zeros
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Sample out;
    // Filled with x so that a byte CollectFields fails to write shows up in the checks below.
    std::memset(&out, 'x', sizeof out);
    PkFieldSet(T(), 1, c.typed);
    PkFieldSet(T(), 2, c.typed);
    CollectFields(T(), Bindings(), &out);
    EXPECT_STREQ(out.text, c.text);
    for (size_t i = std::strlen(c.text); i < sizeof out.text; ++i) EXPECT_EQ(out.text[i], 0) << i;
    // Compared as 11 raw bytes because the padding and the final zero count: A1 must be followed
    // by eight blanks and a zero byte.
    EXPECT_EQ(std::memcmp(out.code, c.code, sizeof out.code), 0) << std::string(out.code, sizeof out.code);
  }
}

TEST_F(Binding, UnknownCharactersAndOutOfRangeNumbers) {
  Sample in{};
  in.flag = 'x';  // not Yes
  in.kind = 'Z';  // not among the codes: the last choice
  ShowFields(T(), Bindings(), &in);
  EXPECT_EQ(PkChoiceGet(T(), 9), 1);
  EXPECT_EQ(PkChoiceGet(T(), 10), 3);

  Sample out{};
  PkFieldSet(T(), 3, "");
  // Too large for 16 bits. The value must stop at 32767; plain truncation would give -31073.
  PkFieldSetNumber(T(), 4, 99999);
  // Rounded to the nearest whole number, so -3.6 becomes -4, where a cast would give -3.
  PkFieldSetNumber(T(), 5, -3.6);
  PkFieldSet(T(), 8, "");
  CollectFields(T(), Bindings(), &out);
  // An empty character field is stored as a blank, not as a zero byte.
  EXPECT_EQ(out.letter, ' ');
  EXPECT_EQ(out.count, INT16_MAX);
  EXPECT_EQ(out.total, -4);
  EXPECT_EQ(out.date, 0);
  // Field 9 was not touched after ShowFields, which showed the unknown x as No, so collecting
  // turns it into N.
  EXPECT_EQ(out.flag, 'N');
}

// An option of one-byte number codes whose unknown code shows its first
// choice, and a whole number in a digit mask, which shows its digits.
TEST_F(Binding, NumberCodedOptionsAndDigitMasks) {
  using K = FieldKind;
  const FieldBindings table = {
      FieldBind(1, K::kOption, FIELD_AT(Sample, kind), "%-5sm").Choices("\x01One,Two,Three", "\x01\x02\x03").UnknownFirst(),
      FieldBind(2, K::kInt32, FIELD_AT(Sample, total), "nnnnnnnn"),
  };
  std::vector<FieldTableEntry> fields = FieldTableOf(table);
  // A second session beside the fixture's own. It is ended at the bottom of this test, before
  // TearDown ends the other.
  TagForm form{};
  ASSERT_EQ(PkSessionStart(&form), 0);
  ASSERT_NE(PkTemplateLoad(&form, fields.data(), 1), 0);
  Sample in{};
  // 9 is not among the codes 1, 2 and 3, so UnknownFirst selects choice 1; without it the last
  // choice would show, as the Z above does.
  in.kind = 9;
  in.total = 1234;
  ShowFields(fields.data(), table, &in);
  EXPECT_EQ(PkChoiceGet(fields.data(), 1), 1);
  EXPECT_EQ(PkFieldText(fields.data(), 2), "1234");
  // Zero is also the byte that ends the code string. A search that included it would find a match
  // in fourth place, where there is no choice.
  in.kind = 0;  // no code at all
  ShowFields(fields.data(), table, &in);
  EXPECT_EQ(PkChoiceGet(fields.data(), 1), 1);

  PkChoiceSet(fields.data(), 1, 3);
  // Leading zeros must not make the number octal: the result is 42, not 34.
  PkFieldSet(fields.data(), 2, "00000042");
  Sample out{};
  CollectFields(fields.data(), table, &out);
  EXPECT_EQ(out.kind, 3);
  EXPECT_EQ(out.total, 42);
  PkSessionEnd(&form);
}

}  // namespace

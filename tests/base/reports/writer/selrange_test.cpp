// Selection ranges over a small record of every field type.
#include "reports/writer/selrange.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace selrangetest {

#pragma pack(push, 1)
// Packed to one byte, so the fields lie end to end: letter at 0, name at 1, date at 12, small at
// 16, big at 20, rate at 24 and amount at 28. Tests pass these places to On through offsetof, and
// RangeTest and RangeFieldChanged then read the field out of the plain record. date holds year,
// month and day as one number, such as 20240615.
struct Rec {
  char letter;
  char name[11];
  int32_t date;
  int32_t small;
  int32_t big;
  float rate;
  double amount;
};
#pragma pack(pop)

// The arguments do not follow the order of the fields: big comes before small and date, and amount
// before rate. Make("", 0, 10000) therefore sets small. A name is cut to ten characters and its
// terminator.
Rec Make(const char* name, int32_t big = 0, int32_t small = 0, int32_t date = 0, char letter = 'M',
         double amount = 0, float rate = 0) {
  Rec r{};
  r.letter = letter;
  std::snprintf(r.name, sizeof r.name, "%s", name);
  r.date = date;
  r.small = small;
  r.big = big;
  r.rate = rate;
  r.amount = amount;
  return r;
}

SelRange On(int16_t type, size_t offset, int16_t length) {
  SelRange r;
  // Filled with a nonzero pattern first, so that a member RangeInit fails to clear shows up as
  // 0x5A bytes instead of passing by luck.
  std::memset(static_cast<void*>(&r), 0x5A, sizeof r);
  EXPECT_EQ(RangeInit(&r), 0);
  SelRangeFieldSpec spec{};
  std::snprintf(spec.name, sizeof spec.name, "%s", "Field");
  spec.fieldId = 7;
  spec.offset = static_cast<int16_t>(offset);
  spec.length = length;
  spec.type = type;
  RangeSetField(&r, &spec);
  return r;
}

SelRange Text() { return On(kRangeText, offsetof(Rec, name), 11); }

TEST(SelRange, InitClearsAndOpensBothBounds) {
  SelRange r = On(kRangeText, offsetof(Rec, name), 11);
  EXPECT_EQ(r.lowerOpen, 1);
  EXPECT_EQ(r.upperOpen, 1);
  EXPECT_EQ(r.mode, kRangeModeRange);
  EXPECT_STREQ(r.name, "Field");
  EXPECT_EQ(r.fieldId, 7);
  EXPECT_EQ(r.fieldType, kRangeText);
  EXPECT_EQ(r.record, nullptr);
  RangeSetFieldId(&r, 9);
  EXPECT_EQ(r.fieldId, 9);
  RangeSetName(&r, "A name longer than sixteen");
  // Fifteen characters remain, which with the terminator fill sixteen bytes.
  EXPECT_STREQ(r.name, "A name longer t") << "cut to its field";
}

TEST(SelRange, EmptyTextBoundsAreOpenEveryRecordPassesAndTheRangeIsValid) {
  SelRange r = Text();
  RangeSetBounds(&r, "", "");
  // An open bound gets a display text in place of the empty one. Both are five characters long,
  // hence the blank after LAST.
  EXPECT_STREQ(r.lower, "FIRST");
  EXPECT_STREQ(r.upper, "LAST ");
  const Rec a = Make("anything"), z = Make("");
  EXPECT_TRUE(RangeTest(&r, &a));
  EXPECT_TRUE(RangeTest(&r, &z));
  // Open bounds do not let a missing record pass.
  EXPECT_FALSE(RangeTest(&r, nullptr));
  EXPECT_TRUE(RangeIsValid(&r));
  // A null pointer and a text of blanks both count as no bound.
  RangeSetBounds(&r, nullptr, "   ");
  EXPECT_EQ(r.lowerOpen + r.upperOpen, 2);
}

TEST(SelRange, AnEmptyUpperBoundIsTheLargestOfItsType) {
  SelRange big = On(kRangeLong, offsetof(Rec, big), 4);
  RangeSetBounds(&big, "100", "");
  // RangePrepare turns the bound texts into numbers. RangeTest needs no such call before it; it is
  // made here so that longBounds can be checked directly.
  RangePrepare(&big);
  EXPECT_EQ(big.longBounds[0], 100);
  EXPECT_EQ(big.longBounds[1], 99999999);
  const Rec in = Make("", 99999999), below = Make("", 99);
  EXPECT_TRUE(RangeTest(&big, &in));
  EXPECT_FALSE(RangeTest(&big, &below));

  SelRange small = On(kRangeInt, offsetof(Rec, small), 4);
  RangeSetBounds(&small, "5", "");
  RangePrepare(&small);
  EXPECT_EQ(small.intBounds[1], 9999);
  // 10000 is above the parsed upper value 9999 and still passes, while 4 fails against the lower
  // bound 5, which is set.
  const Rec over = Make("", 0, 10000), under = Make("", 0, 4);
  EXPECT_TRUE(RangeTest(&small, &over)) << "an open bound is open, whatever its parsed value";
  EXPECT_FALSE(RangeTest(&small, &under));
}

TEST(SelRange, TextBoundsIgnoreLetterCase) {
  SelRange r = Text();
  RangeSetBounds(&r, "BANANA", "MANGO");
  struct Case {
    const char* name;
    // Both bounds belong to the range: banana and Mango pass. mangos is out because it goes on
    // after the whole of the upper bound, and so sorts behind it.
    bool in;
  } const cases[] = {
      {"banana", true}, {"cherry", true}, {"Mango", true}, {"mangos", false}, {"apple", false}, {"BANANA", true},
  };
  for (const Case& c : cases) {
    const Rec rec = Make(c.name);
    EXPECT_EQ(RangeTest(&r, &rec), c.in) << c.name;
  }
  EXPECT_TRUE(RangeIsValid(&r));
  RangeSetBounds(&r, "mango", "BANANA");
  EXPECT_FALSE(RangeIsValid(&r)) << "lower above upper";
}

TEST(SelRange, ADateBoundThatIsNoDateIsOpen) {
  SelRange r = On(kRangeDate, offsetof(Rec, date), 4);
  // February has no 30th, so the lower bound is treated as if it were empty, and its text is
  // replaced too. The upper bound still holds: 19990101 passes and 20250101 fails.
  RangeSetBounds(&r, "02/30/2024", "12/31/2024");
  EXPECT_EQ(r.lowerOpen, 1);
  EXPECT_STREQ(r.lower, "FIRST");
  EXPECT_EQ(r.upperOpen, 0);
  const Rec early = Make("", 0, 0, 19990101), late = Make("", 0, 0, 20250101);
  EXPECT_TRUE(RangeTest(&r, &early));
  EXPECT_FALSE(RangeTest(&r, &late));
  // The same rule from the other side: only the lower bound 20240601 is left, which lets 20240615
  // in and keeps 20240531 out.
  RangeSetBounds(&r, "06/01/2024", "not a date");
  const Rec june = Make("", 0, 0, 20240615), may = Make("", 0, 0, 20240531);
  EXPECT_TRUE(RangeTest(&r, &june));
  EXPECT_FALSE(RangeTest(&r, &may));
  EXPECT_TRUE(RangeIsValid(&r));
}

TEST(SelRange, NewBoundsAreParsedAgainAfterAnEarlierTest) {
  SelRange r = On(kRangeLong, offsetof(Rec, big), 4);
  RangeSetBounds(&r, "1", "10");
  const Rec fifty = Make("", 50);
  // This first test makes the range parse 1 and 10. If the parsed values outlived the next
  // RangeSetBounds, 50 would still be measured against them and fail, though it lies between 40
  // and 60.
  EXPECT_FALSE(RangeTest(&r, &fifty));
  RangeSetBounds(&r, "40", "60");
  EXPECT_TRUE(RangeTest(&r, &fifty));
}

TEST(SelRange, MatchModeWithATextTestsTheBoundsSetBefore) {
  SelRange r = Text();
  RangeSetBounds(&r, "C", "E");
  RangeSetMatch(&r, "   ");
  EXPECT_EQ(r.mode, kRangeModeMatch);
  EXPECT_EQ(r.matchBlank, 1);
  const Rec apple = Make("apple"), date = Make("date");
  EXPECT_TRUE(RangeTest(&r, &apple)) << "a blank match text takes every record";
  // A blank match text lets every record through the test, yet the range does not count as valid
  // until a text is given.
  EXPECT_FALSE(RangeIsValid(&r));
  RangeSetMatch(&r, "dat");
  EXPECT_EQ(r.matchBlank, 0);
  // apple sorts below the lower bound C, and date lies between C and E.
  EXPECT_FALSE(RangeTest(&r, &apple));
  EXPECT_TRUE(RangeTest(&r, &date));
  EXPECT_TRUE(RangeIsValid(&r));
  RangeSetMatch(&r, std::string(400, 'x').c_str());
  EXPECT_EQ(std::strlen(r.match), 254u) << "cut to its field";
  RangeSetBounds(&r, std::string(300, 'a').c_str(), std::string(300, 'z').c_str());
  EXPECT_EQ(std::strlen(r.lower), 254u);
  EXPECT_EQ(std::strlen(r.upper), 254u);
  EXPECT_EQ(r.match[0], 'x') << "the fields next to them are untouched";
}

TEST(SelRange, CharacterAndFloatingFields) {
  SelRange c = On(kRangeChar, offsetof(Rec, letter), 1);
  RangeSetBounds(&c, "C", "F");
  const Rec d = Make("", 0, 0, 0, 'D'), g = Make("", 0, 0, 0, 'G');
  EXPECT_TRUE(RangeTest(&c, &d));
  EXPECT_FALSE(RangeTest(&c, &g));
  SelRange a = On(kRangeDouble, offsetof(Rec, amount), 8);
  RangeSetBounds(&a, "10.5", "");
  // 10.49 is just under the lower bound; 1e9 passes because the empty upper bound sets no limit.
  const Rec lo = Make("", 0, 0, 0, 'M', 10.49), hi = Make("", 0, 0, 0, 'M', 1e9);
  EXPECT_FALSE(RangeTest(&a, &lo));
  EXPECT_TRUE(RangeTest(&a, &hi));
  SelRange f = On(kRangeFloat, offsetof(Rec, rate), 4);
  RangeSetBounds(&f, "1.5", "2.5");
  const Rec two = Make("", 0, 0, 0, 'M', 0, 2.0f), three = Make("", 0, 0, 0, 'M', 0, 3.0f);
  EXPECT_TRUE(RangeTest(&f, &two));
  EXPECT_FALSE(RangeTest(&f, &three));
  EXPECT_TRUE(RangeIsValid(&f));
}

TEST(SelRange, FieldChangeByType) {
  SelRange t = Text();
  // a and a2 differ in every field compared below: the name only in letter case, big by one,
  // letter by A and B, amount by 0.001.
  const Rec a = Make("Alpha", 1, 0, 0, 'A', 1.001), a2 = Make("ALPHA", 2, 0, 0, 'B', 1.002), b = Make("Beta");
  EXPECT_EQ(RangeFieldChanged(&t, &a, &a2), 0) << "letter case is no change";
  EXPECT_EQ(RangeFieldChanged(&t, &a, &b), 1);
  // With a record missing on either side there is nothing to compare, and the answer is no change.
  EXPECT_EQ(RangeFieldChanged(&t, nullptr, &b), 0);
  EXPECT_EQ(RangeFieldChanged(&t, &a, nullptr), 0);
  SelRange n = On(kRangeLong, offsetof(Rec, big), 4);
  EXPECT_EQ(RangeFieldChanged(&n, &a, &a2), 1);
  SelRange c = On(kRangeChar, offsetof(Rec, letter), 1);
  EXPECT_EQ(RangeFieldChanged(&c, &a, &a2), 1);
  SelRange d = On(kRangeDouble, offsetof(Rec, amount), 8);
  EXPECT_EQ(RangeFieldChanged(&d, &a, &a2), 0) << "the run-time's equality of amounts";
}

// The whole trimmed text must be the word, so lasts stays as it is. Because blanks are ignored,
// the "LAST " that RangeSetBounds stores for an open bound is recognised as well.
TEST(RangeBoundClear, EmptiesFirstAndLastInAnyCaseWithBlanksAround) {
  struct Case {
    const char* text;
    const char* after;
  } const cases[] = {
      {" last ", ""}, {"LAST ", ""}, {"First", ""}, {"  FIRST", ""}, {"lasts", "lasts"}, {"ABC", "ABC"}, {"", ""},
  };
  for (const Case& c : cases) {
    // RangeBoundClear changes the text in place, so each case works on a copy it may write to.
    char text[32];
    std::snprintf(text, sizeof text, "%s", c.text);
    RangeBoundClear(text);
    EXPECT_STREQ(text, c.after) << c.text;
  }
}

}  // namespace selrangetest

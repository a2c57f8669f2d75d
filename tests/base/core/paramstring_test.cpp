// Parameter strings: building, parsing, and the report and document readers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/paramstring.h"

namespace {

// Keeps every pair it is handed; refuses the key "stop".
class Recorder : public ParamString {
 public:
  using ParamString::ParamString;
  // Parse hands each pair here and goes on only while the answer is true. The pair is stored
  // before the key is tested, so a refused "stop" still shows up in the list.
  bool Handle(const char* key, const char* value) override {
    pairs.push_back(std::string(key) + "=" + value);
    return std::strcmp(key, "stop") != 0;
  }
  std::vector<std::string> pairs;
};

TEST(ParamStringTest, AddBuildsPairsInOrder) {
  char buffer[kParamStringSize];
  std::memset(buffer, 'x', sizeof buffer);  // clear must not rely on a clean buffer
  ParamString p(buffer, sizeof buffer);
  // The last argument asks for a fresh start: true drops what the buffer holds, false appends
  // after one blank. That is why the final Add below leaves cvno alone in the buffer.
  ASSERT_TRUE(p.Add("output", "screen", true));
  EXPECT_STREQ(buffer, "output='screen'");
  ASSERT_TRUE(p.Add("input", "default", false));
  ASSERT_TRUE(p.AddNumber("sortby", 2, false));
  EXPECT_STREQ(buffer, "output='screen' input='default' sortby='2'");
  ASSERT_TRUE(p.Add("cvno", "ACME", true));
  EXPECT_STREQ(buffer, "cvno='ACME'");
}

TEST(ParamStringTest, AddRefusesWhatDoesNotFitAndKeepsTheBuffer) {
  // 24 bytes hold 23 characters and the terminator. The first pair takes 11, and "
  // input='default'" would add 16, so 27 characters do not fit and the second Add has to fail
  // without writing a part of the pair.
  char buffer[24] = {};
  ParamString p(buffer, sizeof buffer);
  ASSERT_TRUE(p.Add("cdno", "1000", true));  // 11 characters
  EXPECT_FALSE(p.Add("input", "default", false));
  EXPECT_STREQ(buffer, "cdno='1000'");
  // A refused Add must not clear first: 30 letters with key and quotes make 37 characters, and the
  // old pair has to survive even though a fresh start was asked for.
  EXPECT_FALSE(p.Add("cdno", std::string(30, 'A').c_str(), true));
  EXPECT_STREQ(buffer, "cdno='1000'");
  // A null buffer with a size and a real buffer of size 0 are both refused, so neither is written
  // to.
  ParamString none(nullptr, 10);
  EXPECT_FALSE(none.Add("a", "b", true));
  ParamString empty(buffer, 0);
  EXPECT_FALSE(empty.Add("a", "b", true));
}

// A quote would end the value early: what follows it would be read as pairs
// of their own ("cdno" taken from a code, here).
TEST(ParamStringTest, AddRefusesAValueWithAQuote) {
  char buffer[kParamStringSize] = {};
  ParamString p(buffer, sizeof buffer);
  ASSERT_TRUE(p.Add("cpbeg", "A1", true));
  EXPECT_FALSE(p.Add("cpend", "X' cdno='B2", false));
  EXPECT_FALSE(p.Add("cvno", "O'NEIL", true)) << "refused before the buffer is cleared";
  EXPECT_STREQ(buffer, "cpbeg='A1'");
  Recorder r(buffer, sizeof buffer);
  EXPECT_TRUE(r.Parse());
  EXPECT_EQ(r.pairs, std::vector<std::string>{"cpbeg=A1"});
}

// The pairs are those handed to Handle, also when the result is false: a parse that fails late has
// already delivered its earlier pairs.
struct ParseCase {
  const char* text;
  bool result;
  std::vector<std::string> pairs;
};

TEST(ParamStringTest, ParseWalksEveryPair) {
  const ParseCase cases[] = {
      {"output='screen' input='default'", true, {"output=screen", "input=default"}},
      {"", true, {}},
      {"a='1'   b='2'", true, {"a=1", "b=2"}},
      {"a = '1'", true, {"a=1"}},                        // blanks around "=" go with the key's cleaning
      {"key=value", false, {}},                          // no quotes
      {"key='value", false, {}},                         // no closing quote
      {"novalue", false, {}},                            // no "="
      {"a='1' ", false, {"a=1"}},                        // blanks after the last pair
      {"a='1' stop='x' b='2'", false, {"a=1", "stop=x"}},  // refused pair ends the walk
      {"averyveryverylongkey='v'", true, {"averyveryveryl=v"}},  // keys hold 14 characters
      {"a=''", true, {"a="}},
  };
  for (const auto& c : cases) {
    // Buffer and recorder are made anew for each case, so no pair of one case can show up in the
    // next.
    char buffer[kParamStringSize] = {};
    std::snprintf(buffer, sizeof buffer, "%s", c.text);
    Recorder r(buffer, sizeof buffer);
    EXPECT_EQ(r.Parse(), c.result) << c.text;
    EXPECT_EQ(r.pairs, c.pairs) << c.text;
  }
}

TEST(ParamStringTest, AddAndParseRoundTrip) {
  char buffer[kParamStringSize];
  ParamString p(buffer, sizeof buffer);
  // The buffer is not initialised, so the first Add has to ask for the fresh start; appending
  // would search garbage for the end of the text.
  ASSERT_TRUE(p.Add("output", "screen", true));
  ASSERT_TRUE(p.Add("input", "default", false));
  ASSERT_TRUE(p.Add("cpbeg", "A 100", false));
  Recorder r(buffer, sizeof buffer);
  EXPECT_TRUE(r.Parse());
  // Blanks separate pairs only outside the quotes: the one in "A 100" comes back as part of the
  // value.
  EXPECT_EQ(r.pairs, (std::vector<std::string>{"output=screen", "input=default", "cpbeg=A 100"}));
}

TEST(ParamStringTest, ParseIntoTakesTheCodeBlankPadded) {
  char buffer[kParamStringSize] = "cdno='1234567890ABC'";
  ParamString p(buffer, sizeof buffer);
  // Ten characters and the terminator: a code of 13 characters is cut to its first ten, and "12"
  // is filled up with eight blanks.
  char target[11];
  ASSERT_TRUE(p.ParseInto(target, sizeof target));
  EXPECT_STREQ(target, "1234567890");
  // The object works on the caller's buffer and not on a copy, so rewriting the buffer is enough
  // to give the next call a new string.
  std::snprintf(buffer, sizeof buffer, "cdno='12'");
  ASSERT_TRUE(p.ParseInto(target, sizeof target));
  EXPECT_STREQ(target, "12        ");
  std::snprintf(buffer, sizeof buffer, "cvno='12'");
  EXPECT_FALSE(p.ParseInto(target, sizeof target));  // the base reader takes cdno only
  EXPECT_FALSE(p.Parse());                            // and nothing without a target
}

TEST(ParamStringTest, ReportParamsFillTheRunBlock) {
  char buffer[kParamStringSize] = "output='Screen' input='DEFAULT' sortby='2' cpbeg='1000' cpend='123456789012345678'";
  ReportParams p(buffer, sizeof buffer);
  EXPECT_FALSE(p.Parse());  // no block yet
  ReportRunBlock block{};
  // The reader writes through this pointer, so the block has to be set before Parse and must live
  // until the parse is done.
  p.BlockSet(&block);
  ASSERT_TRUE(p.Parse());
  // Output and input arrive in lower case, whatever the case in the string.
  EXPECT_STREQ(block.output, "screen");
  EXPECT_STREQ(block.input, "default");
  EXPECT_EQ(block.sortBy, 2);
  EXPECT_STREQ(block.codeFirst, "1000");
  // The 18 digits are cut to the 15 bytes of the field, which leaves no room for a terminator. The
  // comparison therefore takes the length from the field and not from the text.
  EXPECT_EQ(std::string(block.codeLast, sizeof block.codeLast), "123456789012345");
  std::snprintf(buffer, sizeof buffer, "output='x' cdno='1'");
  EXPECT_FALSE(p.Parse());
}

TEST(ParamStringTest, TranParamsFillTheDocumentKey) {
  // The document number has 13 characters and the block keeps the first ten, while mrno is turned
  // into a number. Sortby, a key of the report reader, is refused here.
  char buffer[kParamStringSize] = "tranno='INV-000000123' mrno='42' cvno='ACME'";
  TranParams p(buffer, sizeof buffer);
  TranKeyBlock block{};
  p.BlockSet(&block);
  ASSERT_TRUE(p.Parse());
  EXPECT_STREQ(block.tranNo, "INV-000000");
  EXPECT_EQ(block.mrNo, 42);
  EXPECT_STREQ(block.cvNo, "ACME");
  std::snprintf(buffer, sizeof buffer, "sortby='1'");
  EXPECT_FALSE(p.Parse());
}

}  // namespace

/*
 * Checks the text and number helpers one by one, mostly through tables of input and expected text.
 * The helpers work on character buffers owned by the caller, so the tests reuse one local buffer
 * and compare it after each call. Two tests go beyond fixed tables: number printing is compared
 * with printf over many values, and quantities are printed and read back. The password characters
 * are tried for all 256 byte values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>

#include "panelkit/text.h"
#include "panelkit/util.h"

namespace {

// PkTextNormalize changes its text in place, so the literal is copied into a buffer first; it must
// be under 64 characters. The result is turned into a string before the buffer goes.
std::string Normalized(const char* text, int mode, char ch = ' ') {
  char buf[64];
  std::strcpy(buf, text);
  return PkTextNormalize(buf, mode, ch);
}

TEST(Text, NormalisationModes) {
  // Mode 1 strips the given character from the front only, so "0012300" keeps its last zeros. Mode
  // 4 strips trailing blanks and mode 5 blanks at both ends, but tabs stay. Mode 7 also takes
  // tabs, line ends and control characters at the ends, while blanks inside remain. Mode 9 changes
  // nothing here.
  struct Case { const char* text; int mode; char ch; const char* expected; } cases[] = {
      {"0012300", 1, '0', "12300"}, {"  ab ", 1, ' ', "ab "},       {"000", 1, '0', ""},
      {"  ab  ", 4, ' ', "  ab"},   {"  ab  ", 5, ' ', "ab"},       {"\tab\t", 5, ' ', "\tab\t"},
      {"\t ab c \r\n", 7, ' ', "ab c"}, {"\x01 x\x7f", 7, ' ', "x"}, {"   ", 4, ' ', ""},
      {"   ", 5, ' ', ""},          {" \t\n", 7, ' ', ""},          {" ab ", 9, ' ', " ab "},
      {"", 5, ' ', ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Normalized(c.text, c.mode, c.ch), c.expected) << "mode " << c.mode << " '" << c.text << "'";
  EXPECT_EQ(PkTextNormalize(nullptr, 5), nullptr);
}

TEST(Text, BlankTestPaddingAndAlignment) {
  EXPECT_TRUE(PkTextIsBlank(nullptr));
  EXPECT_TRUE(PkTextIsBlank(""));
  EXPECT_TRUE(PkTextIsBlank("    "));
  EXPECT_FALSE(PkTextIsBlank("  a "));

  char buf[32];
  std::strcpy(buf, "ab");
  // Padding makes the text exactly the given width, by adding blanks or by cutting, so the buffer
  // needs one byte more than the width.
  EXPECT_STREQ(PkTextPad(buf, 5), "ab   ");
  std::strcpy(buf, "abcdef");
  EXPECT_STREQ(PkTextPad(buf, 3), "abc");
  EXPECT_STREQ(PkTextPadCopy(buf, "xy", 4), "xy  ");
  EXPECT_STREQ(PkTextPadCopy(buf, "toolong", 4), "tool");
  std::strcpy(buf, " 12 ");
  // The blanks at both ends go before the text is moved right: two digits behind eight blanks. A
  // text that is too long keeps its first ten characters.
  EXPECT_STREQ(PkTextRightJustify(buf, 10), "        12");
  std::strcpy(buf, "12345678901");
  EXPECT_STREQ(PkTextRightJustify(buf, 10), "1234567890");
  EXPECT_STREQ(PkTextFill(buf, '-', 4), "----");
  EXPECT_STREQ(PkTextFill(buf, '-', 0), "");
  std::strcpy(buf, "Acme 12 z");
  EXPECT_STREQ(PkTextUpper(buf), "ACME 12 Z");
  EXPECT_STREQ(PkTextLower(buf), "acme 12 z");
}

TEST(Text, FolderPathSeparator) {
  char path[8];
  std::strcpy(path, "/a/b");
  EXPECT_TRUE(PkPathEnsureSeparator(path, sizeof path));
  EXPECT_STREQ(path, "/a/b/");
  // A second call adds nothing, so it may be repeated on the same path.
  EXPECT_TRUE(PkPathEnsureSeparator(path, sizeof path));
  EXPECT_STREQ(path, "/a/b/");
  // An empty path stays empty; adding a separator would turn it into the root folder.
  std::strcpy(path, "");
  EXPECT_TRUE(PkPathEnsureSeparator(path, sizeof path));
  EXPECT_STREQ(path, "");
  std::strcpy(path, "/abcdef");  // 7 characters: no room for the separator
  EXPECT_FALSE(PkPathEnsureSeparator(path, sizeof path));
  EXPECT_STREQ(path, "/abcdef");
}

TEST(Text, LongTextLosesItsMiddleAndAPathKeepsItsFileName) {
  struct Case {
    std::string text;
    size_t width;
    std::string shown;
  };
  const std::string deep = "/home/someone/books/" + std::string(60, 'x') + "/ACME/ZORACCT.DB";
  // The three dots count towards the width: with 12 there are 9 characters left, 3 from the front
  // and 6 from the end. For a path the end part starts at a slash, so 20 is 6 in front, the dots
  // and the 11 of "/ZORACCT.DB". A width below three leaves only dots.
  const Case cases[] = {
      {"short", 10, "short"},
      {"exactly10!", 10, "exactly10!"},
      {"abcdefghijklmnopqrstuvwxyz", 12, "abc...uvwxyz"},
      {"/a/bbbbbbbbbbbbbbbbbbbb/ZORACCT.DB", 20, "/a/bbb.../ZORACCT.DB"},
      {deep, 40, "/home/someone/books/x.../ACME/ZORACCT.DB"},
      {"abcdef", 2, ".."},
  };
  for (const Case& c : cases) {
    std::string shown = PkTextShorten(c.text, c.width);
    EXPECT_EQ(shown, c.shown) << c.text;
    EXPECT_LE(shown.size(), c.width) << c.text;
  }
}

TEST(Text, NumberFormattingAndPictures) {
  char buf[64];
  EXPECT_STREQ(PkNumberFormat(1234.565, 2, 10, buf, sizeof buf), "   1234.57");
  // An amount that rounds to zero loses its minus sign.
  EXPECT_STREQ(PkNumberFormat(-0.001, 2, 0, buf, sizeof buf), "0.00");
  // The nearest double to 2.675 is slightly below it, and printf alone would give 2.67. Rounding
  // goes by the decimal value as written, with halves away from zero, hence also -1.01 for -1.005.
  EXPECT_STREQ(PkNumberFormat(2.675, 2, 0, buf, sizeof buf), "2.68");
  EXPECT_STREQ(PkNumberFormat(-1.005, 2, 0, buf, sizeof buf), "-1.01");
  // Five bytes hold four characters and the closing NUL, so "1234.50" is cut.
  EXPECT_STREQ(PkNumberFormat(1234.5, 2, 3, buf, 5), "1234");  // cut to the buffer

  // A letter after the conversion, such as u or F, is not printed. A whole-number picture rounds
  // halves away from zero, so -12.5 becomes -13.
  struct Case { double value; const char* picture; const char* expected; } cases[] = {
      {2.675, "%12.2f", "        2.68"}, {42, "%6lu", "    42"},      {7, "%-10d", "7         "},
      {3.14159, "%7.3fu", "  3.142"},     {1.5, "%11.4fF", "     1.5000"}, {-12.5, "%5d", "  -13"},
      {5, "%03d", "005"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(PkNumberFormatPicture(c.value, c.picture, buf, sizeof buf)) << c.picture;
    EXPECT_STREQ(buf, c.expected) << c.picture;
  }
  // A text picture cannot take a number and is refused.
  EXPECT_FALSE(PkNumberFormatPicture(1, "%-10s", buf, sizeof buf));
}

// Amounts are printed without printf where they can be; the text must be
// printf's for every sign, flag, width and size, and at the sizes where the
// printing hands over to printf.
TEST(Text, NumbersPrintAsPrintfPrintsTheRoundedValue) {
  const char* pictures[] = {"%12.2f", "%-12.2f", "%012.2f", "%3.2f",  "%.0f",  "%8.1f", "%-5.0f",
                            "%14.9f", "%d",      "%-8d",    "%08d",   "%2lu",  "%20d",  "%.3f"};
  const double values[] = {0,          -0.0,        0.004,        -0.004,      0.005,          -0.005,
                           1.5,        -1.5,        2.5,          -2.5,        12345.675,      -99999.995,
                           0.1,        123456789.12, 999999999.995, 9999999999.99, -999999999999.5, 1e12,
                           -1e12 - 0.5, 123456789012345.6, 5e17,    -9.3e18,     9.3e18,         1e300,
                           7.0000000001, 1234567.891234567};
  // 1e300 with two decimals needs 304 characters, so here both sides are cut to 63 and compared as
  // far as that.
  char got[64], want[64], fmt[16];
  // Works out the expected text separately: parse the picture, round with PkRound, and let
  // snprintf print the rounded value with the same flags and width.
  auto check = [&](double v, const char* picture) {
    PkPicture pic;
    PkPictureParse(picture, &pic);
    ASSERT_TRUE(PkNumberFormatPicture(v, picture, got, sizeof got)) << picture;
    const bool integer = pic.kind == kPkPicInteger;
    // Adding 0.0 turns a negative zero into a plain one. Without it -0.004 at two decimals would
    // be expected as "-0.00".
    double r = PkRound(v, integer ? 0 : pic.decimals) + 0.0;
    if (r == 0.0) r = 0.0;
    // Builds a format with the width passed as an argument: "%012.2f" becomes "%0*.*f", and "%-8d"
    // becomes "%-*lld".
    std::snprintf(fmt, sizeof fmt, "%%%s%s*%s", pic.leftAlign ? "-" : "", pic.zeroPad ? "0" : "",
                  integer ? "lld" : ".*f");
    if (integer) {
      // A long long ends near 9.22e18 and converting a larger double is undefined, so the value is
      // held at 9.2e18. PkNumberFormatPicture must stop at the same figure for the texts to match.
      if (std::fabs(r) > 9.2e18) r = r < 0 ? -9.2e18 : 9.2e18;
      std::snprintf(want, sizeof want, fmt, pic.width, static_cast<long long>(r));
    } else {
      std::snprintf(want, sizeof want, fmt, pic.width, pic.decimals, r);
    }
    EXPECT_STREQ(got, want) << picture << " of " << v;
  };
  for (const char* picture : pictures)
    for (double v : values) check(v, picture);
  // Cents typed and summed: every amount of two decimals up to a million.
  std::mt19937_64 random(149);
  std::uniform_int_distribution<long long> cents(-100000000, 100000000);
  // Every third amount is stretched slightly, so that it has more than two decimals and needs real
  // rounding.
  for (int i = 0; i < 20000; ++i) check(double(cents(random)) / 100 * (i % 3 == 0 ? 1.0000001 : 1.0), "%13.2f");
}

TEST(Text, PictureWidthsAndKinds) {
  // For dates and masks the width is the full length with punctuation, so "(nnn) nnn-nnnn" is 14.
  // For the others it is the number after the percent sign, and the last letter can change the
  // kind: F makes a quantity, m a choice. Anything unknown has width 0 and no kind.
  struct Case { const char* picture; int width; PkPictureKind kind; } cases[] = {
      {"%-10sC", 10, kPkPicText},     {"%12.2f", 12, kPkPicReal},       {"%6lu", 6, kPkPicInteger},
      {"%11.4fF", 11, kPkPicQuantity}, {"%7.3fu", 7, kPkPicReal},       {"nn/nn/nn", 8, kPkPicDate},
      {"nn/nn/nnnn", 10, kPkPicDate}, {"(nnn) nnn-nnnn", 14, kPkPicMask}, {"ccccc-cccc", 10, kPkPicMask},
      {"%-3sm", 3, kPkPicChoice},     {"%.20s", 20, kPkPicText},        {"hello", 0, kPkPicNone},
      {"", 0, kPkPicNone},            {"%q", 0, kPkPicNone},
  };
  for (const auto& c : cases) {
    PkPicture pic;
    EXPECT_EQ(PkPictureParse(c.picture, &pic), c.kind) << c.picture;
    EXPECT_EQ(pic.width, c.width) << c.picture;
  }
  // One picture object is used again for several parses, so each parse has to set the flags it is
  // asked about afterwards.
  PkPicture pic;
  PkPictureParse("%-10sC", &pic);
  EXPECT_TRUE(pic.upper && pic.leftAlign);
  PkPictureParse("%7.3fu", &pic);
  EXPECT_TRUE(pic.unsignedOnly);
  EXPECT_EQ(pic.decimals, 3);
  PkPictureParse("nn/nn/nnnn", &pic);
  EXPECT_TRUE(pic.longYear);
  EXPECT_TRUE(PkFormatIsNumeric("%12.2f"));
  EXPECT_TRUE(PkFormatIsNumeric("%6lu"));
  EXPECT_FALSE(PkFormatIsNumeric("%-10s"));
  EXPECT_FALSE(PkFormatIsNumeric("nn/nn/nn"));
}

TEST(Text, DigitGrouping) {
  // Only digits before the point are grouped; ".12345" and the decimals of 1234.5678 stay as they
  // are. Leading blanks and the sign are kept, so the text grows by one for each comma. A point of
  // 0 treats the text as a whole number.
  struct Case { const char* text; char point; const char* expected; } cases[] = {
      {"1234567.89", '.', "1,234,567.89"}, {"  -1234", '.', "  -1,234"},   {"123", '.', "123"},
      {"1234567", 0, "1,234,567"},         {"   1234.5678", '.', "   1,234.5678"}, {"", '.', ""},
      {"1000", '.', "1,000"},              {".12345", '.', ".12345"},
  };
  char buf[64];
  for (const auto& c : cases) EXPECT_STREQ(PkNumberGroup(c.text, buf, sizeof buf, ',', c.point), c.expected) << c.text;
}

TEST(Text, NumberTextTestAndParse) {
  // Empty and blank texts are valid and mean 0. A comma must stand between digits, at least one
  // digit is needed, and exponents are not taken.
  struct Case { const char* text; bool valid; double value; } cases[] = {
      {"12", true, 12},     {" -3.5 ", true, -3.5}, {"+.5", true, 0.5},  {"1,234.50", true, 1234.5},
      {"", true, 0},        {"   ", true, 0},       {"7.", true, 7},     {"1e5", false, 0},
      {"abc", false, 0},    {"1.2.3", false, 0},    {"-", false, 0},     {".", false, 0},
      {"12 34", false, 0},  {"1,,234", false, 0},   {",123", false, 0},  {"--1", false, 0},
  };
  for (const auto& c : cases) {
    double v = -1;
    // The parser and the plain test must agree on every text, so both are asked.
    EXPECT_EQ(PkNumberParse(c.text, &v) == 0, c.valid) << '"' << c.text << '"';
    EXPECT_EQ(PkNumberTextValid(c.text), c.valid) << '"' << c.text << '"';
    if (c.valid) {
      EXPECT_EQ(v, c.value) << '"' << c.text << '"';
    }
  }
}

TEST(Text, ScaledIntegers) {
  EXPECT_EQ(PkScaledFromDouble(12.345), 1235);
  EXPECT_EQ(PkScaledFromDouble(-12.345), -1235);
  // 1.005 times 100 is just under 100.5 in binary, so simple rounding would give 100 instead of
  // 101.
  EXPECT_EQ(PkScaledFromDouble(1.005), 101);
  EXPECT_EQ(PkScaledFromDouble(0.1 + 0.2), 30);
  EXPECT_EQ(PkScaledFromDouble(1.23456, 4), 12346);
  EXPECT_EQ(PkDoubleFromScaled(1235), 12.35);
  EXPECT_EQ(PkDoubleFromScaled(-5), -0.05);
}

TEST(Text, QuantityThroughUnitsFactor) {
  // With a factor above 1 the digits after the point are a count of units, not a fraction: "3.11"
  // of 12 is 3 * 12 + 11 = 47. So "3.1" is one unit more than 36, and "3.12" is refused because 12
  // units would be another whole. A factor of 1 or 0 reads a plain decimal.
  struct Parse { const char* text; int factor; int status; double units; } parses[] = {
      {"3.11", 12, kPkQtyOk, 47},   {"3.12", 12, kPkQtyUnitsTooBig, 0}, {"3", 12, kPkQtyOk, 36},
      {"3.0", 12, kPkQtyOk, 36},    {"3.011", 12, kPkQtyOk, 47},        {"3.1", 12, kPkQtyOk, 37},
      {"0.5", 12, kPkQtyOk, 5},     {".5", 12, kPkQtyOk, 5},            {"-1.06", 12, kPkQtyOk, -18},
      {"  3.11", 12, kPkQtyOk, 47}, {"", 12, kPkQtyOk, 0},              {"abc", 12, kPkQtyBadText, 0},
      {"3.1x", 12, kPkQtyBadText, 0}, {".", 12, kPkQtyBadText, 0},      {"1.99", 100, kPkQtyOk, 199},
      {"1.100", 100, kPkQtyUnitsTooBig, 0}, {"2.5", 1, kPkQtyOk, 2.5}, {"2.5", 0, kPkQtyOk, 2.5},
      {"1,234.5", 1, kPkQtyOk, 1234.5},
  };
  for (const auto& p : parses) {
    double units = -99;
    EXPECT_EQ(PkQtyParse(p.text, p.factor, &units), p.status) << p.text << " of " << p.factor;
    if (p.status == kPkQtyOk) {
      EXPECT_EQ(units, p.units) << p.text << " of " << p.factor;
    }
  }
  double units;
  // With the last argument 1 the text is a true fraction even at factor 12: 3.9167 * 12 = 47.0004,
  // hence the tolerance.
  EXPECT_EQ(PkQtyParse("3.9167", 12, &units, 1), kPkQtyOk);  // decimal measures
  EXPECT_NEAR(units, 47.0, 0.001);

  // Units are shown with at least two digits, so 5 of 12 is 0.05. Mode 1 divides instead, 47 / 12
  // = 3.9167, and a part unit is rounded away first, so 47.4 shows like 47.
  struct Format { double units; int factor; int mode; const char* expected; } formats[] = {
      {47, 12, 0, "       3.11"}, {36, 12, 0, "       3.00"}, {5, 12, 0, "       0.05"},
      {-18, 12, 0, "      -1.06"}, {0, 12, 0, "       0.00"}, {101, 100, 0, "       1.01"},
      {2.5, 1, 0, "     2.5000"}, {2.5, 0, 0, "     2.5000"}, {47, 12, 1, "     3.9167"},
      {47.4, 12, 0, "       3.11"},
  };
  char buf[32];
  for (const auto& f : formats)
    EXPECT_STREQ(PkQtyFormat(f.units, f.factor, "%11.4fF", buf, sizeof buf, f.mode), f.expected)
        << f.units << " of " << f.factor << " mode " << f.mode;
  // What is shown reads back as the same quantity.
  for (int factor : {2, 10, 12, 100, 144})
    for (int u = -300; u <= 300; ++u) {
      // The range takes in values such as -5 of 12, where the whole part is 0 and the minus sign
      // still has to survive.
      ASSERT_EQ(PkQtyParse(PkQtyFormat(u, factor, "%11.4fF", buf, sizeof buf), factor, &units), kPkQtyOk);
      ASSERT_EQ(units, u) << buf << " of " << factor;
    }
}

TEST(Text, TypedFormatter) {
  char buf[64];
  const double amount = 1234.5;
  const int32_t date = 20240305, count = 42, time = 134501;
  const int16_t small = -5;
  const uint16_t usmall = 65535;
  const uint8_t byte = 200;
  const float rate = 1.25f;
  const double qty = 47;
  const char* text = "abc";
  // The type number decides how the untyped pointer is read, so it must match the variable behind
  // it. 65535 and 200 would come out negative if read as signed. Dates are year, month, day in one
  // integer, so 20240305 prints as 03/05/2024.
  struct Case { const void* value; int type; const char* picture; const char* expected; } cases[] = {
      {&amount, 10, "%10.2f", "   1234.50"}, {&count, 7, "%6ld", "    42"},     {&date, 3, "nn/nn/nnnn", "03/05/2024"},
      {&date, 12, "nn/nn/nn", "03/05/24"},   {text, 2, "%-5s", "abc  "},      {text, 2, "%5sC", "  ABC"},
      {&small, 5, "%4d", "  -5"},            {&usmall, 6, "%6u", " 65535"},   {&byte, 4, "%4d", " 200"},
      {&rate, 9, "%6.2f", "  1.25"},         {&time, 13, "%-8s", "13:45:01"}, {text, 1, "%c", "a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PkFormatTyped(c.value, c.type, c.picture, buf, sizeof buf), 0) << c.type;
    EXPECT_STREQ(buf, c.expected) << "type " << c.type << " " << c.picture;
  }
  // The last argument is the units factor, which only the quantity type gets here: 47 of 12 is
  // 3.11.
  EXPECT_EQ(PkFormatTyped(&qty, 11, "%11.4fF", buf, sizeof buf, 12), 0);
  EXPECT_STREQ(buf, "       3.11");
  // An unknown type gives -1 and empties the buffer, so text from the call before is not taken for
  // a result.
  EXPECT_EQ(PkFormatTyped(&qty, 99, "%6d", buf, sizeof buf), -1);
  EXPECT_STREQ(buf, "");
}

TEST(Text, PasswordCharactersRoundTripForEveryByte) {
  std::set<int> stored, sysStored;
  int differ = 0;
  for (int c = 0; c < 256; ++c) {
    const unsigned char b = static_cast<unsigned char>(c);
    // Both directions are tried for each pair, so each function must undo the other whichever is
    // called first.
    ASSERT_EQ(PkCharToClear(PkCharToStored(b)), b) << c;
    ASSERT_EQ(PkCharToStored(PkCharToClear(b)), b) << c;
    ASSERT_EQ(PkSysCharToClear(PkSysCharToStored(b)), b) << c;
    ASSERT_EQ(PkSysCharToStored(PkSysCharToClear(b)), b) << c;
    // If another byte became 0, the stored text would end early and its tail would be lost.
    ASSERT_EQ(PkCharToStored(b) == 0, c == 0) << c;  // NUL only from NUL
    ASSERT_EQ(PkSysCharToStored(b) == 0, c == 0) << c;
    stored.insert(PkCharToStored(b));
    sysStored.insert(PkSysCharToStored(b));
    differ += PkCharToStored(b) != PkSysCharToStored(b);
  }
  // 256 different results from 256 bytes mean that no two characters share a stored form.
  EXPECT_EQ(stored.size(), 256u);
  EXPECT_EQ(sysStored.size(), 256u);
  EXPECT_GT(differ, 200);  // two different pairs

  char password[16] = "Secret12";
  // Works in place and keeps the length, so a stored password fits the same field as the clear
  // one.
  PkTextToStored(password, sizeof password);
  EXPECT_STRNE(password, "Secret12");
  EXPECT_EQ(std::strlen(password), 8u);
  PkTextToClear(password, sizeof password);
  EXPECT_STREQ(password, "Secret12");
}

}  // namespace

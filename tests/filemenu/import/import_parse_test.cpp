// Import lines into records: the tokenizer and the line checks, the
// converters of each field type, merging into a stored record, and the
// layout text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "import/import_parse.h"

namespace import_parse_test {

// Builds a field description, with the rest of the structure zeroed. An assoc of -1 means no
// associated field; otherwise it is the record offset of the value this field depends on, such as
// the factor of a quantity.
DictFieldDesc Field(int number, int type, int offset, const char* format = "", int assoc = -1, int flags = 0) {
  DictFieldDesc d{};
  d.flags = int16_t(flags);
  d.fieldNumber = int16_t(number);
  d.type = int16_t(type);
  d.offset = int16_t(offset);
  d.assocOffset = int16_t(assoc);
  std::snprintf(d.format, sizeof d.format, "%s", format);
  return d;
}

// Reads a fixed-width column without its padding. In an all-blank column find_last_not_of returns
// npos, and adding 1 wraps that to 0, so the result is an empty string.
std::string TextAt(const uint8_t* record, int offset, int width) {
  std::string t(reinterpret_cast<const char*>(record + offset), size_t(width));
  return t.substr(0, t.find_last_not_of(' ') + 1);
}

TEST(ImportLine, FieldsOfATwoFieldLayout) {
  // The columns are 20 characters wide with one byte more for the end of the string, so the second
  // starts at 21 and the record takes 42 bytes.
  const DictFieldDesc layout[] = {Field(1, kLookText, 0, "%-20s"), Field(2, kLookText, 21, "%-20s")};
  struct Case {
    const char* name;
    std::string line, delimiter;
    int message;
    const char* first;
    const char* second;
  };
  const std::string longField(300, 'x');
  // This is the longest text a field may have. It is wider than the 20-character column, so its
  // case only checks that the line is accepted and what lands in the second column.
  const std::string widest(kImportFieldTextMax, 'y');
  // A delimiter at the end of a line opens another field, so "a,b," holds three. Quotes count only
  // at the start of a field: in 6" pipe the quote is plain text. A blank delimiter is refused even
  // for a line of one field.
  const Case cases[] = {
      {"two fields", "a,b", ",", 0, "a", "b"},
      {"one field too many", "a,b,", ",", kMsgImportTooManyFields, nullptr, nullptr},
      {"one field too few", "a", ",", kMsgImportTooFewFields, nullptr, nullptr},
      {"a quoted delimiter", "\"x,y\",b", ",", 0, "x,y", "b"},
      {"a doubled quote", "\"6\"\" pipe\",b", ",", 0, "6\" pipe", "b"},
      {"a quote inside an unquoted field", "6\" pipe,b", ",", 0, "6\" pipe", "b"},
      {"an empty quoted field", "\"\",b", ",", 0, "", "b"},
      {"a blank delimiter", "a,b", "", kMsgImportTooManyFields, nullptr, nullptr},
      {"a blank delimiter, one field", "a", " ", kMsgImportTooManyFields, nullptr, nullptr},
      {"an over-long first field", longField + ",b", ",", kMsgImportFieldTooLong, nullptr, nullptr},
      {"an over-long last field", "a," + longField, ",", kMsgImportFieldTooLong, nullptr, nullptr},
      {"the widest field", widest + ",b", ",", 0, nullptr, "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t record[42];
    std::memset(record, ' ', sizeof record);
    int32_t bad = 0;
    char badText[kImportBadTextSize];
    EXPECT_EQ(ImportLineFields(c.line.c_str(), c.delimiter.c_str(), "\"", layout, 2, record, sizeof record, &bad,
                               badText),
              c.message);
    // What a refused line leaves in the record is not part of the test.
    if (c.message) continue;
    EXPECT_EQ(bad, kImportNoBadField);
    if (c.first) {
      EXPECT_EQ(TextAt(record, 0, 20), c.first);
    }
    EXPECT_EQ(TextAt(record, 21, 20), c.second);
  }
}

TEST(ImportLine, TokenizerLeavesTheRestOfACutFieldAndNamesTheDelimiter) {
  char out[8];
  // The marks start as 'x' so that the zeros and delimiters expected below must have been written
  // by the call.
  char delimiter = 'x', quote = 'x';
  int pos = 0;
  // Only five of the eight letters may be taken. The position stops right after them without
  // passing a delimiter, so the caller can tell a cut field from a finished one and another call
  // would go on at "f".
  EXPECT_EQ(ImportTokenize(out, "abcdefgh;z", ";", "'", 5, &delimiter, &quote, &pos), 5);
  EXPECT_STREQ(out, "abcde");
  EXPECT_EQ(delimiter, 0) << "cut, not ended";
  EXPECT_EQ(pos, 5);
  // A limit of 0 does not cut the field here. The expression &(pos = 0) starts again at the front
  // and passes the address of the same variable.
  EXPECT_EQ(ImportTokenize(out, "'a;b';z", ";", "'", 0, &delimiter, &quote, &(pos = 0)), 3);
  EXPECT_STREQ(out, "a;b");
  EXPECT_EQ(delimiter, ';');
  EXPECT_EQ(quote, '\'');
  // The position left by the previous call is already behind the delimiter, so the same text now
  // gives its next field.
  EXPECT_EQ(ImportTokenize(out, "'a;b';z", ";", "'", 0, &delimiter, &quote, &pos), 1);
  EXPECT_STREQ(out, "z");
  EXPECT_EQ(delimiter, 0) << "the end of the text";
}

TEST(ImportLine, ABadFieldIsNotedAndTheParseGoesOn) {
  // The fields lie one behind the other without gaps: two bytes, four bytes, then the text at 6.
  const DictFieldDesc layout[] = {Field(1, kLookShort, 0), Field(2, kLookLong, 2), Field(3, kLookText, 6, "%-5sC", -1, kDictFlagUpper)};
  uint8_t record[12] = {};
  int32_t bad = 0;
  char badText[kImportBadTextSize];
  const std::string line = "12x,123456789012345678901234,abc";
  // The line returns 0 although two fields are bad. A caller has to look at the bad field as well
  // before it uses the record.
  ASSERT_EQ(ImportLineFields(line.c_str(), ",", "\"", layout, 3, record, sizeof record, &bad, badText), 0);
  // The index counts from 0. Fields 0 and 1 both fail and the later one overwrites the earlier, so
  // 1 remains.
  EXPECT_EQ(bad, 1) << "the last field that failed";
  // The text kept for the message is cut to 20 of the 24 digits.
  EXPECT_STREQ(badText, "12345678901234567890");
  EXPECT_EQ(TextAt(record, 6, 5), "ABC") << "the field after it is parsed, upper-cased by its flag";
}

TEST(ImportParsers, ValidAndInvalidTexts) {
  struct Case {
    const char* text;
    int valid;
  };
  // Whole numbers are read strictly: an empty text, a plus sign, leading zeros and "-0" fail,
  // while blanks and tabs around the number are allowed. Both ends of the 16-bit range pass, and
  // 32768, one beyond it, fails.
  for (const Case& c : {Case{"", 0}, {"007", 0}, {"+5", 0}, {"1 2", 0}, {"32768", 0}, {"-0", 0}, {"abc", 0},
                        {"-5", 1}, {"32767", 1}, {"-32768", 1}, {" 42\t", 1}}) {
    int16_t v = 0;
    EXPECT_EQ(ImportParseShort(&v, c.text), c.valid) << "int16 \"" << c.text << "\"";
  }
  // The same texts go through both 32-bit converters, which must agree. 2147483648 is one too
  // many, and the 23 digits would not fit 64 bits either.
  for (const Case& c : {Case{"2147483648", 0}, {"99999999999999999999999", 0}, {"2147483647", 1}, {"-2147483648", 1}}) {
    int32_t v = 0;
    EXPECT_EQ(ImportParseLong(&v, c.text), c.valid) << "int32 " << c.text;
    EXPECT_EQ(ImportParseInt(&v, c.text), c.valid) << "int32 " << c.text;
  }
  // Decimals are looser than whole numbers: an empty text counts as 0, and a plus sign or a
  // missing digit on one side of the point is accepted. At least one digit is needed, and grouping
  // commas and exponents are refused, so 1e3 fails although its value would fit.
  for (const Case& c : {Case{"", 1}, {"1.5", 1}, {"-.5", 1}, {"+3", 1}, {"7.", 1}, {"1,5", 0}, {"1e3", 0}, {".", 0},
                        {"1.2.3", 0}, {"-", 0}, {"1e39", 0}}) {
    double d = -1;
    float f = -1;
    EXPECT_EQ(ImportParseDouble(&d, c.text), c.valid) << "double \"" << c.text << "\"";
    EXPECT_EQ(ImportParseFloat(&f, c.text), c.valid) << "float \"" << c.text << "\"";
  }
  double d = -1;
  EXPECT_EQ(ImportParseDouble(&d, ""), 1);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(ImportParseDouble(&d, "-.5"), 1);
  EXPECT_EQ(d, -0.5);
  float f = 0;
  EXPECT_EQ(ImportParseFloat(&f, "1e39"), 0) << "beyond single precision";
  EXPECT_EQ(ImportParseDouble(&d, std::string(61, '1').c_str()), 0) << "longer than 60 characters";

  int32_t date = 0;
  // The text is month, day and year, and the result is the number yyyymmdd.
  EXPECT_EQ(ImportParseDate(&date, "01/15/2006"), 1);
  EXPECT_EQ(date, 20060115);
  EXPECT_EQ(ImportParseDate(&date, "02/30/2006"), 0);
  // A refused date leaves -1, while an empty one is valid and gives 0, so the two stay apart in
  // the value too.
  EXPECT_EQ(date, -1);
  EXPECT_EQ(ImportParseDate(&date, "01/15/20066"), 0) << "eleven characters";
  EXPECT_EQ(ImportParseDate(&date, ""), 1);
  EXPECT_EQ(date, 0);
}

TEST(ImportMerge, OnlyTheLayoutsFieldsReachTheStoredRecord) {
  const DictFieldDesc first[] = {Field(1, kLookShort, 0), Field(2, kLookShort, 2)};
  int16_t stored[2] = {5, 7}, fresh[2] = {9, 1};
  // The count of 1 hides the second description, so only bytes 0 and 1 are copied although the
  // record is 4 bytes long.
  ImportFieldsMerge(reinterpret_cast<uint8_t*>(stored), reinterpret_cast<const uint8_t*>(fresh), first, 1, 4);
  EXPECT_EQ(stored[0], 9);
  EXPECT_EQ(stored[1], 7) << "the second int16 is outside the layout";
}

// Quantities typed as measures and units ("3.11" of 12 is 47 units): the
// factor in the record at offset 0, the quantity at 4.
#pragma pack(push, 1)
struct QtyRecord {
  int32_t factor;
  // Packing puts this at offset 4, directly after the factor. With usual alignment it would move
  // to 8, and the layout's offset would miss it.
  double units;
};
#pragma pack(pop)

TEST(ImportMerge, AQuantityTakesTheFactorOfTheLineOrOfTheStoredRecord) {
  const DictFieldDesc factor = Field(2, kLookLong, 0);
  // The last argument is the offset of the factor, which ties the quantity to the value it is
  // converted with.
  const DictFieldDesc qty = Field(3, kLookFraction, 4, "%11.4f", 0);
  struct Case {
    const char* name;
    std::vector<DictFieldDesc> layout;
    const char* line;
    int32_t storedFactor;
    double parsed, merged;  // units after the parse, and in the stored record after the merge
    int32_t bad;
  };
  // 3.11 with a factor of 12 is 3 * 12 + 11 = 47 units. In the first case the factor follows the
  // quantity, so the conversion has to wait for the whole line. In the second the line has none:
  // the parse keeps 3.11 as typed, and the merge converts it with the stored 12. In the third, 15
  // loose units exceed the 11 that a factor of 12 allows, so field 1 is bad and its units are 0.
  const Case cases[] = {
      {"the line holds the factor, after the quantity", {qty, factor}, "3.11,12", 1, 47, 47, kImportNoBadField},
      {"the stored record's factor", {qty}, "3.11", 12, 3.11, 47, kImportNoBadField},
      {"units the factor cannot hold are a bad field", {factor, qty}, "12,3.15", 1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t bad = 0;
    char badText[kImportBadTextSize];
    // The new record starts with a factor of 1, and the stored one with 5 units, which the merge
    // must overwrite in all three cases.
    QtyRecord fresh{1, 0}, stored{c.storedFactor, 5};
    const int n = int(c.layout.size());
    ASSERT_EQ(ImportLineFields(c.line, ",", "\"", c.layout.data(), n, reinterpret_cast<uint8_t*>(&fresh),
                               sizeof fresh, &bad, badText),
              0);
    EXPECT_EQ(bad, c.bad);
    EXPECT_DOUBLE_EQ(fresh.units, c.parsed);
    ImportFieldsMerge(reinterpret_cast<uint8_t*>(&stored), reinterpret_cast<const uint8_t*>(&fresh), c.layout.data(),
                      n, sizeof stored);
    EXPECT_DOUBLE_EQ(stored.units, c.merged);
    // The stored factor changes only if the line brought one, so an import of quantities alone
    // cannot reset it.
    EXPECT_EQ(stored.factor, ImportLayoutHasField(2, c.layout.data(), n) ? fresh.factor : c.storedFactor);
  }
}

TEST(ImportLayoutText, ReadsTheTypeAndTheFieldNumbers) {
  struct Case {
    const char* text;
    int message;
    std::vector<int32_t> fields;
  };
  // Blanks in front and a line end behind are ignored, but the closing point is required. The type
  // must be written exactly, so 022 counts as another type. An empty list is valid, and -2 is
  // handed on as it stands, for the caller to interpret.
  const Case cases[] = {
      {"22:1,53,54.", 0, {1, 53, 54}},
      {" 22:1,53,54.\r\n", 0, {1, 53, 54}},
      {"22:.", 0, {}},
      {"22:-2.", 0, {-2}},
      {"22:1,53,54", kMsgLayoutBadNumber, {}},
      {"22:1,,54.", kMsgLayoutBadNumber, {}},
      {"22:12345678901.", kMsgLayoutBadNumber, {}},
      {"22:1,x.", kMsgLayoutBadNumber, {}},
      {"022:1.", kMsgLayoutOtherType, {}},
      {"66:1.", kMsgLayoutOtherType, {}},
      {"22;1.", kMsgLayoutOtherType, {}},
      {"", kMsgLayoutOtherType, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The list starts with a stray 99, so the empty lists expected on refusal show that the parse
    // clears what was there.
    std::vector<int32_t> fields{99};
    EXPECT_EQ(ImportLayoutParse(22, c.text, &fields), c.message);
    EXPECT_EQ(fields, c.fields);
  }
  EXPECT_EQ(ImportLayoutText(22, {1, 53}), "22:1,53.");
  EXPECT_EQ(ImportLayoutText(9, {}), "9:.");
  EXPECT_EQ(ImportLayoutTextSize(2), 29);
}

TEST(ImportNames, DefaultLayoutsExtensionsAndFolders) {
  char name[16];
  const std::pair<int, const char*> defaults[] = {{22, "CUSIMPDF.IPT"}, {66, "VENIMPDF.IPT"}, {43, "PRDIMPDF.IPT"},
                                                  {52, "SERIMPDF.IPT"}, {9, "ASTIMPDF.IPT"}};
  for (const auto& [type, expected] : defaults) {
    EXPECT_EQ(ImportLayoutDefaultName(type, name), 1);
    EXPECT_STREQ(name, expected);
  }
  EXPECT_EQ(ImportLayoutDefaultName(1, name), 0);
  // The buffer still held the name from the loop above, so an unknown type must empty it as well
  // as return 0.
  EXPECT_STREQ(name, "");

  char path[32] = "data/Customers.Csv";
  EXPECT_EQ(ImportPathStripExt(path), 1);
  // Only the part from the point on is removed, and the case of the rest is kept.
  EXPECT_STREQ(path, "data/Customers");
  std::strcpy(path, ".profile");
  EXPECT_EQ(ImportPathStripExt(path), 0) << "a leading point is no extension";

  char file[32];
  std::strcpy(path, "/home/ann/In Put.csv");
  // The path is split in place: the name moves to its own buffer and the folder stays behind with
  // its closing slash, so joining the two gives the old path back.
  ImportPathSplitName(file, sizeof file, path);
  EXPECT_STREQ(file, "In Put.csv");
  EXPECT_STREQ(path, "/home/ann/");
  std::strcpy(path, "list.txt");
  ImportPathSplitName(file, sizeof file, path);
  EXPECT_STREQ(file, "list.txt");
  // Without a slash the whole text is the name, and the folder is left empty.
  EXPECT_STREQ(path, "");
}

}  // namespace import_parse_test

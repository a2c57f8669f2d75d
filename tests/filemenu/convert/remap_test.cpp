// The field remap tables and the texts rewritten through them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "convert/remap.h"

namespace {

TEST(FieldRemap, FileCodesAndTheirTables) {
  EXPECT_EQ(FileRemapCode(1), -1);
  EXPECT_EQ(FileRemapCode(41), -7);
  EXPECT_EQ(FileRemapCode(47), -7);
  EXPECT_EQ(FileRemapCode(12), -14);
  EXPECT_EQ(FileRemapCode(3), 3);   // no table: as it is
  EXPECT_EQ(FileRemapCode(-1), -1);

  EXPECT_EQ(FieldIdRemap(-1, 12), 5);
  EXPECT_EQ(FieldIdRemap(-1, 0), 0);
  EXPECT_EQ(FieldIdRemap(-1, 131), 131);
  EXPECT_EQ(FieldIdRemap(-1, -4), -4);
  EXPECT_EQ(FieldIdRemap(5, 12), 12);   // a code without a table
  EXPECT_EQ(FieldIdRemap(-15, 1), 1);
}

TEST(FieldRemap, EveryTableHasItsSizeAndItsEnds) {
  struct Case {
    int code, size, first, last;
  };
  // Codes sharing a table (-2/-3, -8/-9, -10/-11) are checked through both.
  const Case cases[] = {{-1, 130, 1, 18},  {-2, 61, 1, 5},   {-3, 61, 1, 5},   {-4, 125, 1, 5},  {-5, 8, 1, 3},
                        {-6, 69, 1, 9},    {-7, 18, 1, 8},   {-8, 14, 1, 5},   {-9, 14, 1, 5},   {-10, 6, 1, 6},
                        {-11, 6, 1, 6},    {-12, 19, 8, 35}, {-13, 21, 1, 19}, {-14, 8, 1, 8}};
  for (const Case& c : cases) {
    int size = 0;
    ASSERT_NE(FieldRemapTable(c.code, &size), nullptr) << c.code;
    EXPECT_EQ(size, c.size) << c.code;
    EXPECT_EQ(FieldIdRemap(c.code, 1), c.first) << c.code;
    EXPECT_EQ(FieldIdRemap(c.code, c.size), c.last) << c.code;
    EXPECT_EQ(FieldIdRemap(c.code, c.size + 1), c.size + 1) << c.code;
  }
  // Pairs inside the tables, where a slip of one would show.
  EXPECT_EQ(FieldIdRemap(-1, 2), 3);
  EXPECT_EQ(FieldIdRemap(-1, 129), 17);
  EXPECT_EQ(FieldIdRemap(-2, 2), 53);
  EXPECT_EQ(FieldIdRemap(-2, 3), 14);
  EXPECT_EQ(FieldIdRemap(-4, 124), 50);
  EXPECT_EQ(FieldIdRemap(-6, 68), 13);
}

TEST(FieldRemap, LayoutTypes) {
  const int pairs[][2] = {{10, 9}, {22, 22}, {42, 43}, {47, 52}, {54, 66}, {0, 0}, {43, 0}, {66, 0}, {-1, 0}};
  for (const auto& p : pairs) EXPECT_EQ(ImportLayoutTypeMap(p[0]), p[1]) << p[0];
}

std::string Convert(const char* text) {
  int type = -1, count = -1;
  int16_t fields[kLayoutFieldsMax] = {};
  EXPECT_EQ(ImportLayoutTextParse(&type, static_cast<int>(std::strlen(text)), fields, &count, text), 0);
  return ImportLayoutTextConvert(type, fields, count);
}

TEST(FieldRemap, OlderLayoutTexts) {
  EXPECT_EQ(Convert("22:2,3."), "22:53,14.");         // customers, table 71
  EXPECT_EQ(Convert("54:2."), "66:53.");              // vendors share it
  EXPECT_EQ(Convert("42:3,69,70."), "43:11,9,70.");   // products, table 74; beyond it kept
  EXPECT_EQ(Convert("47:4."), "52:12.");              // services, table 75
  EXPECT_EQ(Convert("10:3."), "9:6.");                // fixed assets, table 79
  EXPECT_EQ(Convert("0:5,7."), "0:0,0.");             // unknown type: every field 0
  EXPECT_EQ(Convert("77:1,2."), "0:0,0.");
  EXPECT_EQ(Convert("22:."), "22:.");
  EXPECT_EQ(Convert("22:0,2."), "22:0,53.");          // field 0 stays 0
  EXPECT_EQ(Convert("22:2,,3.9,"), "22:53,14.");      // empty numbers skipped, nothing after '.'
  EXPECT_EQ(Convert("no colon"), "0:.");
}

TEST(FieldRemap, LayoutKeepsNinetyNineFieldsAndReadsOnlyItsLength) {
  std::string text = "22:";
  for (int i = 0; i < 120; ++i) text += "1,";
  text += "1.";
  int type = 0, count = 0;
  int16_t fields[kLayoutFieldsMax] = {};
  ImportLayoutTextParse(&type, static_cast<int>(text.size()), fields, &count, text.c_str());
  EXPECT_EQ(type, 22);
  EXPECT_EQ(count, kLayoutFieldsMax);

  // Not terminated: the length given ends it.
  const char bytes[] = {'2', '2', ':', '4', ',', '5'};
  ImportLayoutTextParse(&type, sizeof bytes, fields, &count, bytes);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(fields[0], 4);
  // Numbers too large for a field saturate.
  ImportLayoutTextParse(&type, 20, fields, &count, "22:99999999999999.");
  ASSERT_EQ(count, 1);
  EXPECT_EQ(fields[0], 32767);
}

std::string Formula(const char* text, int code = -1) {
  char buffer[61] = {};
  std::strncpy(buffer, text, sizeof buffer - 1);
  EXPECT_EQ(FormulaFieldRemap(buffer, sizeof buffer, code), 0);
  return buffer;
}

TEST(FieldRemap, Formulas) {
  EXPECT_EQ(Formula("F12+F3"), "F5+F75");
  EXPECT_EQ(Formula("  F12 * 2  "), "F5 * 2");        // trimmed
  EXPECT_EQ(Formula("F+1"), "F+1");                   // a letter without digits stays
  EXPECT_EQ(Formula("F"), "F");
  EXPECT_EQ(Formula("f12"), "f12");                   // only the capital names a field
  EXPECT_EQ(Formula("F0+F131"), "F0+F131");           // outside the table
  EXPECT_EQ(Formula("F12", 7), "F12");                // a code without a table
  EXPECT_EQ(Formula("F999999999999"), "F999999999999");
  // Growing past the column's 60 characters is cut there.
  std::string many;
  for (int i = 0; i < 15; ++i) many += "F3+";
  EXPECT_EQ(Formula(many.c_str()).size(), 60u);
}

}  // namespace

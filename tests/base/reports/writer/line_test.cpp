// The line buffer: placing texts by column and alignment code, never past
// the buffer; field descriptors built and measured; the report's questions.
#include "writertest.h"

namespace {

// One call of ReportLinePutText and the answer it must give. A column of 0 or more is a position;
// a negative one is an alignment code.
struct Place {
  const char* name;
  int column;
  int length;
  int width;
  int expected;  // the column answered
  bool placed;
};

// A text fits while column plus length stays within 317: 310 + 7 is placed, 311 + 7 = 318 is
// refused, and a refusal answers 317. Code -6 aligns right, 80 - 10 = 70, and falls back to 0 for
// 100 characters because they still fit the buffer. Code -4 centres, (80 - 10) / 2 = 35 or (136 -
// 36) / 2 = 50, but refuses 81 characters on a line of 80.
const Place kPlaces[] = {
    {"at 310, seven characters, fits", 310, 7, 80, 310, true},
    {"at 311, seven characters, passes 317", 311, 7, 80, 317, false},
    {"right on the line", -6, 10, 80, 70, true},
    {"right, longer than the line, starts at 0", -6, 100, 80, 0, true},
    {"right, longer than the buffer", -6, 318, 80, 317, false},
    {"centred", -4, 10, 80, 35, true},
    {"centred, one longer than the line", -4, 81, 80, 317, false},
    {"other code -1", -1, 10, 80, 0, true},
    {"other code -5", -5, 10, 80, 0, true},
    {"centred at 136", -4, 36, 136, 50, true},
};

// GoogleTest calls this to describe a failing case; without it the struct would be printed as raw
// bytes.
void PrintTo(const Place& p, std::ostream* os) { *os << p.name; }

class LinePut : public ::testing::TestWithParam<Place> {};

TEST_P(LinePut, PlacesOrRefuses) {
  const Place& p = GetParam();
  TagRepInfo r;
  std::memset(static_cast<void*>(&r), 0, sizeof r);
  r.lineWidth = p.width;
  // The memset leaves null bytes in the line, so it needs its blanks before a refusal can be
  // checked as a blank line.
  ReportLineClear(&r);
  const std::string text(static_cast<size_t>(p.length), 'T');
  EXPECT_EQ(ReportLinePutText(&r, p.column, text.c_str(), p.length), p.expected);
  // Taken by length and not as a C string, so a stray null inside the line would show up in the
  // comparison.
  const std::string line(r.line, kRepLineBlanks);
  if (p.placed) {
    EXPECT_EQ(line.substr(static_cast<size_t>(p.expected), text.size()), text);
    EXPECT_EQ(line.find('T'), static_cast<size_t>(p.expected));
  } else {
    EXPECT_EQ(line, std::string(kRepLineBlanks, ' ')) << "nothing is placed";
  }
  EXPECT_EQ(r.line[kRepLineBlanks], 0) << "the byte after the line stays its end";
}

INSTANTIATE_TEST_SUITE_P(Cases, LinePut, ::testing::ValuesIn(kPlaces),
                         [](const auto& info) {
                           // GoogleTest accepts letters, digits and underscores in these names and
                           // wants them unique, so the table's names must still differ after the
                           // replacement.
                           std::string n;
                           for (const char* c = info.param.name; *c; ++c)
                             n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return n;
                         });

TEST(ReportFields, TemplatesBecomeDescriptorsEndedByTypeZero) {
  const ReportFieldTemplate templates[] = {
      {2, 0, "%-20s", 0}, {10, 1, "%12.2f", 22}, {7, 0, "%6d", 40}, {0, 0, "", 0}};
  ReportField out[4];
  // The filler makes sure that the null value and the closing type 0 were written by the build and
  // not left over.
  std::memset(static_cast<void*>(out), 0xAB, sizeof out);
  EXPECT_EQ(ReportFieldsBuild(out, templates), 0);
  EXPECT_EQ(out[0].type, 2);
  EXPECT_STREQ(out[0].format, "%-20s");
  EXPECT_EQ(out[1].skip, 1);
  EXPECT_EQ(out[1].column, 22);
  EXPECT_EQ(out[1].value, nullptr);
  EXPECT_EQ(out[2].column, 40);
  EXPECT_EQ(out[3].type, 0);

  ReportFieldsMeasure(out);
  EXPECT_EQ(out[0].width, 20);
  EXPECT_EQ(out[1].width, 12);
  EXPECT_EQ(out[2].width, 6);
}

TEST(ReportFields, FormattedTextsOfTheFieldTypes) {
  TagRepInfo r;
  std::memset(static_cast<void*>(&r), 0, sizeof r);
  char out[128];
  auto text = [&](ReportField f) {
    ReportFieldText(&r, f, out, sizeof out);
    return std::string(out);
  };
  ReportField f{};
  f.type = 2;
  std::strcpy(f.format, "%-8s");
  f.value = "abc";
  EXPECT_EQ(text(f), "abc     ");
  std::strcpy(f.format, "%8sC");
  EXPECT_EQ(text(f), "     ABC") << "'C' upper-cases";
  // One value is given, so a printf call with two conversions would read an argument that was not
  // passed.
  std::strcpy(f.format, "%s%s");
  EXPECT_EQ(text(f).find("abcabc"), std::string::npos) << "a format of two conversions is not used as such";
  EXPECT_NE(text(f).find("abc"), std::string::npos);

  const double d = 1234567.891;
  f = ReportField{};
  f.type = 10;
  std::strcpy(f.format, "%14.2f");
  f.value = &d;
  EXPECT_EQ(text(f), "  1,234,567.89");
  const double scaled = 123456;  // two implied decimals
  f.value = &scaled;
  f.scale = 3;
  EXPECT_EQ(text(f), "      1,234.56");
  f.scale = 0;
  f.rightAlign = 1;
  std::strcpy(f.format, "%-14.2f");
  EXPECT_EQ(text(f), "    123,456.00") << "right-aligned within its formatted length";

  const int32_t n = -42;
  f = ReportField{};
  f.type = 7;
  std::strcpy(f.format, "%5ld");
  f.value = &n;
  EXPECT_EQ(text(f), "  -42");
  const int32_t date = 20240315;
  f.type = 3;
  std::strcpy(f.format, "nn/nn/nnnn");
  f.value = &date;
  EXPECT_EQ(text(f), "03/15/2024");
  f = ReportField{};
  f.type = 15;
  std::strcpy(f.format, "%03d");
  // The number travels in the pointer itself, so for type 15 the value must not be dereferenced.
  f.value = reinterpret_cast<const void*>(intptr_t{7});
  EXPECT_EQ(text(f), "007") << "the slot holds the integer itself";
  f = ReportField{};
  f.type = 2;
  EXPECT_FALSE(ReportFieldText(&r, f, out, sizeof out)) << "no value";
  f.value = "abc";
  std::strcpy(f.format, "%99999999999s");
  EXPECT_EQ(text(f), "") << "a format wider than any line prints nothing";
}

TEST(ReportQuestions, DataFilesAndExportKinds) {
  TagRepInfo r;
  std::memset(static_cast<void*>(&r), 0, sizeof r);
  for (int format = 0; format <= 6; ++format) {
    r.fileFormat = static_cast<uint8_t>(format);
    EXPECT_EQ(ReportIsDataFile(&r), format != 0 && format != 2) << format;
  }
  r.outputKind = kRepExport;
  r.exportKind = kRepExportPaged;
  EXPECT_TRUE(ReportIsExportKind(&r, 0));
  EXPECT_TRUE(ReportIsExportKind(&r, kRepExportPaged));
  EXPECT_FALSE(ReportIsExportKind(&r, kRepExportHtml));
  r.outputKind = kRepPreview;
  // The export kind still holds the paged kind here, so the output kind alone decides the answer.
  EXPECT_FALSE(ReportIsExportKind(&r, 0));
}

TEST(ReportWidth, ToggleSwitchesColumnsAndBodyFontUnlessFailed) {
  TagRepInfo r;
  std::memset(static_cast<void*>(&r), 0, sizeof r);
  r.lineWidth = 80;
  r.font.number = 16;
  EXPECT_EQ(ReportToggleWidth(&r), 0);
  EXPECT_EQ(r.wide, 1);
  EXPECT_EQ(r.lineWidth, 136);
  EXPECT_EQ(r.font.number, 17);
  ReportToggleWidth(&r);
  EXPECT_EQ(r.lineWidth, 80);
  EXPECT_EQ(r.font.number, 16);
  // The report is back at 80 columns, so another toggle would give 136 if the failure did not stop
  // it.
  r.failed = 1;
  ReportToggleWidth(&r);
  EXPECT_EQ(r.lineWidth, 80) << "a failed report changes nothing";
  EXPECT_EQ(r.wide, 0);
}

TEST(ReportPrinter, FinishHasNothingToCloseAndSucceeds) {
  TagRepInfo r;
  std::memset(static_cast<void*>(&r), 0, sizeof r);
  r.workFile = r.outputFile = -1;
  r.outputKind = kRepPrinter;
  EXPECT_EQ(ReportPrinterFinish(&r), 1);
  r.outputKind = kRepPreview;
  EXPECT_EQ(ReportPrinterFinish(&r), 1);
}

}  // namespace

// The workbook the spreadsheet commands write: what becomes a number, the
// character set, rows held until they change, and a workbook that cannot be
// written leaving nothing behind.
#include "sheetbook.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <zip.h>

#include <filesystem>
#include <string>

namespace sheetbook_test {

namespace fs = std::filesystem;

// Commas must group the digits properly and nothing may follow the number. A leading zero before
// another digit makes it text, so a code such as 007 keeps its zeros.
TEST(SheetCells, WhatReadsAsANumber) {
  const struct {
    const char* text;
    bool number;
    double value;
  } cases[] = {
      {"1,234.50", true, 1234.5}, {"-12", true, -12},   {"0.75", true, 0.75},  {".5", true, 0.5},
      {"0", true, 0},             {"007", false, 0},   {"1e5", false, 0},    {"1.2.3", false, 0},
      {",123", false, 0},         {"12,", false, 0},   {"12-", false, 0},    {"", false, 0},
      {"-", false, 0},            {"=1+1", false, 0},  {"12.50 ", false, 0}, {"0,123", false, 0},
  };
  for (const auto& c : cases) {
    double v = -1;
    EXPECT_EQ(kysheet::ReadsAsNumber(c.text, &v), c.number) << c.text;
    // The value is compared only for text that is accepted; for the rest the return value alone
    // counts.
    if (c.number) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
  // sizeof counts the closing zero as well, so five bytes go in and the expected text shows that
  // conversion stops at the zero. The three high bytes become Ç, £ and a horizontal line. The
  // expected literal is split before the letter a, which would otherwise be read as part of the
  // hex escape.
  const char cp437[] = {'\x80', 'a', '\x9c', '\xc4', 0};
  EXPECT_EQ(kysheet::Utf8Of(cp437, sizeof cp437), "\xc3\x87" "a\xc2\xa3\xe2\x94\x80");
}

// One record serves all the commands of a test, so a field keeps its value until it is set again:
// the path given for the open is still there at the close.
class Workbook : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/sheetbookXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  int Send(int32_t command) {
    r_.command = command;
    return book_.Command(&r_);
  }
  // Text longer than the record's field is cut to fit. The tests expect 1 for a cell that is taken
  // and 0 for one whose row has already gone.
  int Cell(int32_t row, int32_t column, const char* text, int32_t alignment = kKyAlignLeft) {
    std::snprintf(r_.text, sizeof r_.text, "%s", text);
    r_.row = row;
    r_.column = column;
    r_.alignment = alignment;
    return Send(kKySheetCell);
  }
  // A part of the written file.
  std::string Part(const std::string& path, const char* name) {
    // A file that can't be opened and a part that isn't in it both give an empty string, so a
    // caller looking for the absence of something must first check that the part was read.
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!z) return "";
    std::string out;
    if (zip_file_t* f = zip_fopen(z, name, 0)) {
      char buffer[4096];
      // zip_fread gives 0 at the end and a negative number on an error, and either one ends the
      // loop.
      for (zip_int64_t n; (n = zip_fread(f, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
      zip_fclose(f);
    }
    zip_close(z);
    return out;
  }

  std::string dir_;
  kysheet::Workbook book_;
  KySheetRecord r_{};
};

TEST_F(Workbook, CellsRulesAndSheetsReachTheFile) {
  const std::string path = dir_ + "/out.xlsx";
  std::snprintf(r_.path, sizeof r_.path, "%s", path.c_str());
  std::snprintf(r_.reportFont.face, sizeof r_.reportFont.face, "%s", "Courier New");
  r_.reportFont.size = 10;
  ASSERT_EQ(Send(kKySheetOpen), 0);
  EXPECT_EQ(Send(kKySheetOpen), -2) << "one workbook at a time";
  EXPECT_EQ(Cell(1, 1, "Account"), 1);
  EXPECT_EQ(Cell(1, 2, "1,234.50", kKyAlignRight), 1);
  EXPECT_EQ(Cell(1, 3, "007", kKyAlignRight), 1);
  EXPECT_EQ(Cell(1, 4, "42", kKyAlignLeft), 1);
  // No later row has been sent yet, so row 1 is still held and can take the rule. The cell in
  // column 2 must keep its number as well, which is checked in the file below.
  r_.row = 1;
  r_.column = 2;
  r_.borderStyle = 16;
  r_.borderWeight = 6;
  EXPECT_EQ(Send(kKySheetBorder), 1) << "the rule merges with the row held";
  // Moving on to row 3 lets go of the rows before it. Row 2 is then refused even though nothing
  // was ever put in it.
  EXPECT_EQ(Cell(3, 1, "=SUM(A1)"), 1);
  EXPECT_EQ(Cell(2, 1, "late"), 0) << "an earlier row is gone";
  EXPECT_EQ(Send(kKySheetCount), 1);
  EXPECT_EQ(Send(kKySheetAdd), 2);
  r_.sheet = 2;
  EXPECT_EQ(Send(kKySheetSelect), 1);
  EXPECT_EQ(Cell(1, 1, "page two"), 1);
  r_.sheet = 1;
  EXPECT_EQ(Send(kKySheetSelect), 1);
  // Only two sheets exist, so selecting a third answers 0.
  r_.sheet = 3;
  EXPECT_EQ(Send(kKySheetSelect), 0);
  EXPECT_FALSE(fs::exists(path)) << "nothing stands before the close";
  ASSERT_EQ(Send(kKySheetClose), 0);
  EXPECT_FALSE(fs::exists(path + ".part"));

  const std::string one = Part(path, "xl/worksheets/sheet1.xml");
  // On an empty string the checks below that expect npos would pass without proving anything.
  ASSERT_FALSE(one.empty());
  EXPECT_NE(one.find("<v>1234.5</v>"), std::string::npos) << one;
  EXPECT_NE(one.find("007"), std::string::npos);
  EXPECT_EQ(one.find("<v>42</v>"), std::string::npos) << "a left-aligned figure stays text";
  EXPECT_EQ(one.find("<f>"), std::string::npos) << "never a formula";
  // Cell text stands in the sheet's own part, as the 007 found above shows, so a refused cell
  // would be seen here.
  EXPECT_EQ(one.find("late"), std::string::npos);
  EXPECT_NE(Part(path, "xl/worksheets/sheet2.xml").find("page two"), std::string::npos);
  const std::string styles = Part(path, "xl/styles.xml");
  EXPECT_NE(styles.find("double"), std::string::npos);
  EXPECT_NE(styles.find("Courier New"), std::string::npos);
}

// The folder "missing" is never created. Open and the cell still succeed, and the failure is
// reported by the close.
TEST_F(Workbook, AWorkbookThatCannotBeWrittenFailsItsCloseAndLeavesNothing) {
  const std::string path = dir_ + "/missing/out.xlsx";
  std::snprintf(r_.path, sizeof r_.path, "%s", path.c_str());
  ASSERT_EQ(Send(kKySheetOpen), 0);
  EXPECT_EQ(Cell(1, 1, "lost"), 1);
  EXPECT_EQ(Send(kKySheetClose), kKyFailed);
  // The record's text still holds "lost" from the cell command, so it has to be both different and
  // not empty to show that the close put a reason there.
  EXPECT_STRNE(r_.text, "lost") << "the reason comes back";
  EXPECT_NE(std::string(r_.text), "");
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(path + ".part"));
  // The next workbook opens as usual.
  std::snprintf(r_.path, sizeof r_.path, "%s", (dir_ + "/next.xlsx").c_str());
  // The same workbook object must be usable after the failed close, and a workbook without any
  // cells still produces a file.
  EXPECT_EQ(Send(kKySheetOpen), 0);
  EXPECT_EQ(Send(kKySheetClose), 0);
  EXPECT_TRUE(fs::exists(dir_ + "/next.xlsx"));
}

}  // namespace sheetbook_test

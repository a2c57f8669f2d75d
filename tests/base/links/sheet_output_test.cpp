// Spreadsheet output of reports, on a recording automation library: the
// commands a paged report sends, the column layouts and lookups, and what a
// refusal does.
#include "links/sheet_output.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "links/mailmerge.h"
#include "writertest.h"

namespace sheetoutput_test {

namespace fs = std::filesystem;
using namespace wt;

// Drives the spreadsheet side of report output and checks it through the text log that a recording
// library writes. SetUp puts the library in an office folder, names the folder in the shared state
// and the log in an environment variable; the tests then write fields and compare the lines added.
// A log line begins with its command number. KY_SHEET_REFUSE names a command for the library to
// turn down. Shared state and environment outlive a test, so TearDown puts them back.
class SheetOutput : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    office_ = dir_ + "/office";
    fs::create_directories(office_);
    fs::copy_file(KY_SHEET_RECORD, office_ + "/" + kKyOfficeLibrary);
    std::snprintf(SharedStateGet()->officeFolder, sizeof SharedStateGet()->officeFolder, "%s", office_.c_str());
    log_ = dir_ + "/sheet.log";
    setenv("KY_SHEET_LOG", log_.c_str(), 1);
    unsetenv("KY_SHEET_REFUSE");
    // The detach comes after the folder and the log are named, so the check that follows looks for
    // the library with this test's settings and not with what an earlier test left attached.
    OfficeDetach(true);
    SheetAutomationAvailable(false, false, true);
  }
  void TearDown() override {
    OfficeDetach(true);
    unsetenv("KY_SHEET_LOG");
    unsetenv("KY_SHEET_REFUSE");
    SharedStateGet()->officeFolder[0] = 0;
    WriterTest::TearDown();
  }
  TagRepInfo Started(bool wide = false) {
    TagRepInfo r = Direct(kRepExport, wide);
    r.exportKind = kRepExportSheet;
    std::snprintf(r.exportPath, sizeof r.exportPath, "%s", (dir_ + "/out.xlsx").c_str());
    EXPECT_EQ(ReportOutputStart(&r, "Sheet"), 1);
    return r;
  }
  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // The log from its first line that starts with `from`.
  std::vector<std::string> LogFrom(size_t at) const {
    // Here `at` is a number of lines, taken from Log().size() earlier. It is held to the size of
    // the log, so a count beyond the end gives an empty list instead of an iterator out of range.
    std::vector<std::string> all = Log();
    return std::vector<std::string>(all.begin() + static_cast<long>(std::min(at, all.size())), all.end());
  }

  std::string office_, log_;
};

// The field keeps the pointer, not a copy of the text, so the value must outlive the write. The
// column may be a character position such as 15 or a line alignment such as kRepAlignRightLine.
ReportField Text(const char* value, int column, int alignment = 0) {
  ReportField f{};
  f.type = 2;
  std::snprintf(f.format, sizeof f.format, "%%s");
  f.column = column;
  f.value = value;
  f.alignment = alignment;
  return f;
}

ReportField Amount(const double* value, int column) {
  ReportField f{};
  f.type = 10;
  std::snprintf(f.format, sizeof f.format, "%%12.2f");
  f.column = column;
  f.value = value;
  return f;
}

TEST_F(SheetOutput, AThreePageReportMakesThreeSheetsAndEndsOnTheFirst) {
  TagRepInfo r = Started();
  const double total = 1234.5;
  const std::vector<std::string> opened = Log();
  EXPECT_EQ(opened, (std::vector<std::string>{"2 font=16", "12 slots=8 columns=1-8"}));

  // Page 1: a title on the grid, a total with its rule, and a line in
  // another font.
  ReportField title[] = {Text("Stock", 15), Text("Ledger", 19), ReportField{}};
  ReportWriteFields(&r, title, 1);
  ReportField amount[] = {Amount(&total, 60), ReportField{}};
  // The 0 stays on row 2, so the rule written next lands on the same cell 2,7 as the total; after
  // the fill the date goes to row 3.
  ReportWriteFields(&r, amount, 0);
  ReportWriteFieldFill(&r, amount, 1, '=');
  rp::TagRepSetup setup = ReportSetupOf(r);
  setup.fonts[5].colour = 12;  // red
  // setup is a copy, so the colour has to be put back before font 5 is chosen. Red shows as 0000FF
  // in the log because its byte is the lowest one.
  ReportSetupPut(&r, setup);
  ReportSetFont(&r, 5);
  ReportField stamp[] = {Text("Date", kRepAlignRightLine), ReportField{}};
  ReportWriteFields(&r, stamp, 1);
  ReportSetFont(&r, kRepFontBody80);
  EXPECT_EQ(LogFrom(2), (std::vector<std::string>{"8 1,2 a1 Stock", "8 1,3 a1 Ledger", "8 2,7 a2 1,234.50",
                                                   "13 2,7 16 6 2", "7 3,8 a1 rgb=0000FF Date"}));

  // Pages 2 and 3 each start a sheet with their first cell.
  for (const char* page : {"Two", "Three"}) {
    const size_t before = Log().size();
    ReportNewPage(&r);
    EXPECT_EQ(Log().size(), before) << "nothing is due before the page has a cell";
    ReportField line[] = {Text(page, 0), ReportField{}};
    ReportWriteFields(&r, line, 1);
    const std::string sheet = std::string("6 sheet=") + (page[0] == 'T' && page[1] == 'w' ? "2" : "3");
    const std::vector<std::string> got = LogFrom(before);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], "5");
    EXPECT_EQ(got[1], "4");
    EXPECT_EQ(got[2], sheet);
    EXPECT_EQ(got[3], "12 slots=8 columns=1-8");
    EXPECT_EQ(got[4].substr(got[4].size() - std::strlen(page)), page);
  }
  // A page break after the last line adds no sheet.
  ReportNewPage(&r);
  const size_t before = Log().size();
  EXPECT_EQ(ReportEnd(&r), 0);
  // The last break is still pending and is dropped: no 4 is sent, the command that came before the
  // new sheet's number in the loop.
  EXPECT_EQ(LogFrom(before), (std::vector<std::string>{"5", "6 sheet=1", "3"}));
}

TEST_F(SheetOutput, ColumnsOfTheGridTheFieldsAndTheLineAlignments) {
  TagRepInfo r = Started();
  const struct {
    int character, sheet;
  } grid80[] = {{0, 1}, {15, 2}, {19, 3}, {79, 8}, {300, 8}};
  // Characters 15 and 19 fall in columns 2 and 3, so the grid changes column between them, and
  // 300, far beyond the 80 characters, is held to the last column 8.
  for (const auto& c : grid80) {
    int column = 0;
    EXPECT_EQ(ReportSheetColumnOf(&r, c.character, &column), 1);
    EXPECT_EQ(column, c.sheet) << "character " << c.character;
  }
  EXPECT_EQ(r.sheetCommand.firstColumn, 1);
  EXPECT_EQ(r.sheetCommand.lastColumn, 8);
  const int centre = r.sheetCommand.centreColumn;

  ReportField left[] = {Text("L", kRepAlignLeftLine), Text("C", kRepAlignCentreLine), Text("R", kRepAlignRightLine),
                        ReportField{}};
  const size_t before = Log().size();
  ReportWriteFields(&r, left, 1);
  EXPECT_EQ(LogFrom(before), (std::vector<std::string>{"8 1,1 a1 L", "8 1," + std::to_string(centre) + " a1 C",
                                                         "8 1,8 a1 R"}));

  // Fields: [0,10) and [12,20); mode 3 adds on after them.
  ReportField two[] = {Text("a", 0), Text("b", 12), ReportField{}};
  two[0].width = 10;
  two[1].width = 8;
  ASSERT_EQ(ReportSheetSetColumns(&r, two, 2), 1);
  const KySheetRecord& c = r.sheetCommand;
  EXPECT_EQ(c.layoutSource, 1);
  EXPECT_EQ(std::vector<int>({c.slotStart[0], c.slotEnd[0], c.slotStart[1], c.slotEnd[1]}),
            std::vector<int>({0, 10, 12, 20}));
  ReportField more[] = {Text("c", 30), ReportField{}};
  more[0].width = 5;
  ASSERT_EQ(ReportSheetSetColumns(&r, more, 3), 1);
  EXPECT_EQ(c.slotColumn[2], 3);
  EXPECT_EQ(c.lastColumn, 3);
  EXPECT_EQ(ReportSheetSetColumns(&r, more, 4), 0);

  // More fields than the layout holds: the rest take no slot.
  std::vector<ReportField> many(301);
  for (int i = 0; i < 300; ++i) {
    many[static_cast<size_t>(i)] = Text("x", i);
    many[static_cast<size_t>(i)].width = 1;
  }
  ASSERT_EQ(ReportSheetSetColumns(&r, many.data(), 3), 1);
  int used = 0;
  while (used < kKySheetSlots && c.slotUsed[used]) ++used;
  // Three slots are taken already, so 253 of the 300 fields get one before the 256 are full.
  EXPECT_EQ(used, 256);
  EXPECT_EQ(c.slotColumn[255], 256);
  ReportEnd(&r);

  TagRepInfo wide = Started(true);
  EXPECT_EQ(Log().back(), "12 slots=14 columns=1-14");
  EXPECT_EQ(wide.sheetCommand.reportFontNumber, kRepFontBody136);
  ReportEnd(&wide);
}

TEST_F(SheetOutput, RefusalsEndTheListAndAFailedCloseFailsTheReport) {
  TagRepInfo r = Started();
  // Refusing 8, the command that writes a cell, stops the list at its first field. The refused
  // command is still logged, hence one line and not none.
  setenv("KY_SHEET_REFUSE", "8", 1);
  ReportField line[] = {Text("one", 0), Text("two", 20), ReportField{}};
  const size_t before = Log().size();
  EXPECT_EQ(ReportWriteFields(&r, line, 1), 0);
  EXPECT_EQ(LogFrom(before).size(), 1u) << "the second cell is not sent";

  // The new value replaces the 8 and turns down 3, the last command ReportEnd sends. Enter answers
  // the box that reports it.
  setenv("KY_SHEET_REFUSE", "3", 1);
  ScreenRecorder screens("Enter");
  EXPECT_EQ(ReportEnd(&r), 1);
  EXPECT_TRUE(screens.Saw("disk full")) << screens.All();
}

TEST_F(SheetOutput, WithoutAutomationTheOptionGoesAndNoReportOpens) {
  SharedStateGet()->officeFolder[0] = 0;
  // dir_ is the folder above office and has no library directly in it; the detach below drops what
  // SetUp had attached.
  std::snprintf(SharedStateGet()->officeFolder, sizeof SharedStateGet()->officeFolder, "%s", dir_.c_str());
  OfficeDetach(true);
  SheetAutomationAvailable(false, false, true);
  TagRepInfo r = Direct(kRepExport);
  r.flags = kRepFlagSheetWanted;
  ReportSheetCheck(&r);
  EXPECT_EQ(r.flags & kRepFlagSheetWanted, 0);
  // The kind is set by hand after the check has cleared the flag, so the start itself has to
  // refuse.
  r.exportKind = kRepExportSheet;
  ScreenRecorder screens("Enter");
  EXPECT_EQ(ReportOutputStart(&r, "Sheet"), 0);
  EXPECT_TRUE(Log().empty());
}

}  // namespace sheetoutput_test

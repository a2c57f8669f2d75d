// Where reports go: the Report Layout dialog by key script, paths, existing
// files, HTML and CSV files, saving set-up values and Edit Default Printer.
#include "reports/writer/repoutput.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "corefiles.h"
#include "core/datafiles.h"
#include "core/version.h"
#include "writertest.h"


namespace repoutputtest {
using namespace wt;

// A program folder and a base folder of the test's own (the base holds a
// copy of the compiled messages), and the real layout dialog and file opening.
class Layout : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    prog_ = dir_ + "/prog";
    base_ = prog_ + "/ZOR4BASE";
    std::filesystem::create_directories(base_);
    std::filesystem::copy_file(corefiles::ProgDir() + "/ZOR4BASE/nexdb.sqlite", base_ + "/nexdb.sqlite");
    ASSERT_EQ(PathsSet(prog_.c_str(), dir_.c_str(), base_.c_str()), 0);
    // An empty set of calls selects the real functions, so this has to follow WriterTest::SetUp.
    ReportOutputCallsSet(ReportOutputCalls{});
  }
  void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  // An interactive start on the key script.
  int Start(TagRepInfo* r, const std::string& script, ScreenRecorder** screens = nullptr) {
    // Each start replaces the recorder, which stays alive afterwards so that ReportEnd still runs
    // under it. A screens pointer from an earlier start is dead after the next one and has to be
    // fetched again.
    recorder_ = std::make_unique<ScreenRecorder>(script);
    if (screens) *screens = recorder_.get();
    return ReportOutputStart(r, "Layout Report");
  }
  static TagRepInfo Zeroed() {
    TagRepInfo r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    r.quiet = 1;
    return r;
  }
  // The text must not be longer than the width, or the unsigned subtraction wraps.
  static std::string Pad(const std::string& s, size_t width = 80) { return s + std::string(width - s.size(), ' '); }
  std::string prog_, base_;
  std::unique_ptr<ScreenRecorder> recorder_;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ---- The layout dialog by key script ----------------------------------------------------
// Fields in order: output, format, quote, delimiter, file, the printer set-up
// (printer, paper, orientation, length, width, four margins, copies), PDF
// file, export kind, export file, open when done.

TEST_F(Layout, FileFormatZeroAndABareNameGiveTheProgramFoldersPrnFile) {
  TagRepInfo r = Zeroed();
  // The Tabs follow the field order above: from the output field, four of them pass format, quote
  // and delimiter and reach the file name. F10 confirms the dialog.
  ASSERT_EQ(Start(&r, "\"F\" Tab*4 \"sales\" F10"), 1) << recorder_->All();
  EXPECT_EQ(std::string(r.outputPath), prog_ + "/sales.PRN");
  EXPECT_EQ(r.outputKind, kRepTextFile);
  EXPECT_EQ(r.linesPerPage, 64);
  EXPECT_EQ(SharedStateGet()->reportOutputKind, kRepTextFile);
  ReportWriteText(&r, "NEW", 0, 1);
  ReportEnd(&r);
  EXPECT_EQ(Slurp(prog_ + "/sales.PRN"), Pad("NEW") + "\r\n");
}

TEST_F(Layout, AnExistingTextFileIsAppendedToOrLeftAloneOnCancel) {
  const std::string path = prog_ + "/sales.PRN";
  Write(path, "OLD\r\n");
  {
    TagRepInfo r = Zeroed();
    ScreenRecorder* screens = nullptr;
    // The A after F10 answers the question about the existing file, which comes up once the dialog
    // is confirmed. The new line must follow the old bytes, which stay as they were.
    ASSERT_EQ(Start(&r, "\"F\" Tab*4 \"sales\" F10 \"A\"", &screens), 1);
    EXPECT_TRUE(screens->SawMessage(kMsgFileExists)) << screens->All();
    ReportWriteText(&r, "NEW", 0, 1);
    ReportEnd(&r);
    EXPECT_EQ(Slurp(path), "OLD\r\n" + Pad("NEW") + "\r\n");
  }
  const std::string before = Slurp(path);
  TagRepInfo r = Zeroed();
  EXPECT_EQ(Start(&r, "\"F\" Tab*4 \"sales\" F10 \"C\""), 0);
  EXPECT_EQ(r.run, nullptr);
  EXPECT_EQ(Slurp(path), before);
  // Esc on the question cancels too.
  EXPECT_EQ(Start(&r, "\"F\" Tab*4 \"sales\" F10 Esc"), 0);
  EXPECT_EQ(Slurp(path), before);
}

TEST_F(Layout, AnExistingHtmlFileIsOnlyReplacedOrCancelled) {
  const std::string path = prog_ + "/page.HTM";
  Write(path, "OLD");
  TagRepInfo r = Zeroed();
  ScreenRecorder* screens = nullptr;
  // An HTML file ends in closing tags, so text added behind them would lie outside the page; the
  // question offers no Append here. C leaves the old file alone, and R below replaces it.
  EXPECT_EQ(Start(&r, "\"F\" Tab \"H\" Tab*3 \"page\" F10 \"C\"", &screens), 0);
  EXPECT_TRUE(screens->SawMessage(kMsgFileExistsNoAppend)) << screens->All();
  EXPECT_TRUE(screens->Saw("Replace"));
  EXPECT_FALSE(screens->Saw("Append"));
  EXPECT_EQ(Slurp(path), "OLD");
  ASSERT_EQ(Start(&r, "\"F\" Tab \"H\" Tab*3 \"page\" F10 \"R\""), 1);
  ReportEnd(&r);
  EXPECT_EQ(Slurp(path).find("OLD"), std::string::npos) << "replaced";
}

TEST_F(Layout, AnEngineWithoutLinesPerPageGivesMessage1581AndNoStart) {
  // The recording engine now answers -1 for the lines of a page. The start must then undo itself
  // and leave no engine handle in the report.
  Rec().linesPerPage = -1;
  TagRepInfo r = Zeroed();
  ScreenRecorder* screens = nullptr;
  EXPECT_EQ(Start(&r, "F10", &screens), 0);
  EXPECT_TRUE(screens->SawMessage(kMsgNoLinesPerPage)) << screens->All();
  EXPECT_FALSE(Rec().ended) << "no empty page is shown or printed";
  EXPECT_EQ(r.engineHandle, 0);
}

int g_testPages = 0;
int CountTestPage(TagRepInfo*, void* argument) {
  // Counting through the argument pointer shows that testPrintArgument reaches the hook.
  g_testPages += *static_cast<int*>(argument);
  return 1;
}

TEST_F(Layout, TheTestPageKeyIsThereOnlyWithTheCallersHook) {
  g_testPages = 0;
  {
    TagRepInfo r = Zeroed();
    ScreenRecorder* screens = nullptr;
    EXPECT_EQ(Start(&r, "F8 Esc", &screens), 0);
    EXPECT_FALSE(screens->Saw("F8")) << screens->All();
    EXPECT_FALSE(screens->Saw("Test Page"));
  }
  TagRepInfo r = Zeroed();
  int step = 1;
  r.testPrintHook = &CountTestPage;
  r.testPrintArgument = &step;
  ScreenRecorder* screens = nullptr;
  // Both presses reach the hook, so the dialog stays open after a test page; with a step of 1 the
  // count ends at 2.
  EXPECT_EQ(Start(&r, "F8 F8 Esc", &screens), 0);
  EXPECT_TRUE(screens->Saw("F8 Test Page")) << screens->All();
  EXPECT_EQ(g_testPages, 2);
}

TEST_F(Layout, ARefusedExportFileLeavesTheReportUnstarted) {
  TagRepInfo r = Zeroed();
  ScreenRecorder* screens = nullptr;
  // Four Tabs reach the file, one more the printer, nine more the copies, and the last three pass
  // PDF file and export kind to the export file: 4 + 1 + 9 + 3 = 17. The folder "missing" was not
  // created, so the file cannot be made; Enter closes the message.
  EXPECT_EQ(Start(&r, "\"E\" Tab*17 \"missing/out.htm\" F10 Enter", &screens), 0);
  EXPECT_TRUE(screens->Saw("The file could not be accessed.")) << screens->All();
  EXPECT_TRUE(Rec().sent.empty()) << "no job opened";
  // No export path at all: message 23.
  r = Zeroed();
  EXPECT_EQ(Start(&r, "\"E\" F10 Enter", &screens), 0);
  EXPECT_TRUE(screens->SawMessage(kMsgNoFileName)) << screens->All();
  // A usable one starts, completed under the program folder.
  r = Zeroed();
  // Sixteen Tabs stop one field earlier, on the export kind, where H picks HTML; one more reaches
  // the file name.
  ASSERT_EQ(Start(&r, "\"E\" Tab*16 \"H\" Tab \"web\" F10"), 1) << recorder_->All();
  EXPECT_EQ(std::string(r.exportPath), prog_ + "/web.HTM");
  EXPECT_EQ(r.exportKind, kRepExportHtml);
  ReportEnd(&r);
}

TEST_F(Layout, ThePrinterSetUpChosenGoesIntoTheReport) {
  TagRepInfo r = Zeroed();
  // After the printer come paper and orientation. Seven more Tabs pass length, width and the four
  // margins and reach the copies, and the last one reaches the PDF file.
  ASSERT_EQ(Start(&r, "\"P\" Tab*5 \"PDF file\" Tab \"A\" Tab \"L\" Tab*7 \"3\" Tab \"out.pdf\" F10"), 1)
      << recorder_->All();
  const rp::TagRepSetup setup = ReportSetupOf(r);
  EXPECT_STREQ(setup.printer, rp::kRpPdfFile);
  EXPECT_EQ(setup.paperCode, rp::kRpPaperA4);
  EXPECT_EQ(setup.orientation, rp::kRpLandscape);
  EXPECT_EQ(setup.copies, 3);
  EXPECT_EQ(std::string(r.exportPath), prog_ + "/out.pdf");
  EXPECT_EQ(r.outputKind, kRepPrinter);
  ReportEnd(&r);
}

// The next job starts from the choice confirmed last: the printer set-up
// and the PDF file's name. A file of that name is replaced only on Yes.
TEST_F(Layout, TheNextJobStartsFromTheLastChoiceAndAsksBeforeReplacingItsFile) {
  TagRepInfo r = Zeroed();
  ASSERT_EQ(Start(&r, "\"P\" Tab*5 \"PDF file\" Tab \"A\" Tab*9 \"out.pdf\" F10"), 1) << recorder_->All();
  ReportEnd(&r);
  // This report starts zeroed and gets nothing but F10, so its printer, paper and path must come
  // from the choice kept from the job before.
  TagRepInfo next = Zeroed();
  ASSERT_EQ(Start(&next, "F10"), 1) << recorder_->All();
  EXPECT_STREQ(ReportSetupOf(next).printer, rp::kRpPdfFile);
  EXPECT_EQ(ReportSetupOf(next).paperCode, rp::kRpPaperA4);
  EXPECT_EQ(std::string(next.exportPath), prog_ + "/out.pdf");
  ReportEnd(&next);

  // The known bytes show whether the file was touched. A plain Enter takes No, so the start is
  // refused and they stay; Y lets the job go on.
  Write(prog_ + "/out.pdf", "earlier");
  TagRepInfo refused = Zeroed();
  EXPECT_EQ(Start(&refused, "F10 Enter"), 0) << "No is the default answer\n" << recorder_->All();
  EXPECT_TRUE(recorder_->Saw("already exists")) << recorder_->All();
  EXPECT_EQ(Slurp(prog_ + "/out.pdf"), "earlier");
  TagRepInfo replaced = Zeroed();
  EXPECT_EQ(Start(&replaced, "F10 \"Y\""), 1) << recorder_->All();
  ReportEnd(&replaced);
}

TEST_F(Layout, TextsWiderThanTheirFieldsComeBackWholeWhenLeftAlone) {
  TagRepInfo r = Zeroed();
  r.outputKind = kRepExport;
  r.exportKind = kRepExportPaged;
  // The output kind is set in the shared state as well as in the report, so that the dialog opens
  // with the export chosen and F10 alone confirms it.
  SharedStateGet()->reportOutputKind = kRepExport;
  // The file name has 124 characters and the printer name 108, more than their dialog fields show.
  // Reading them back from the screen would cut them, so an untouched field must keep the report's
  // text.
  const std::string path = dir_ + "/" + std::string(120, 'e') + ".txt";
  std::snprintf(r.exportPath, sizeof r.exportPath, "%s", path.c_str());
  rp::TagRepSetup setup = DefaultSetup();
  const std::string printer = "Printer " + std::string(100, 'p');
  std::snprintf(setup.printer, sizeof setup.printer, "%s", printer.c_str());
  ReportSetupPut(&r, setup);
  ASSERT_EQ(Start(&r, "F10"), 1) << recorder_->All();
  EXPECT_EQ(std::string(r.exportPath), path);
  EXPECT_EQ(std::string(ReportSetupOf(r).printer), printer);
  ReportEnd(&r);
}

// ---- Paths ------------------------------------------------------------------------------

TEST(ReportFilePathComplete, CompletesUnderTheProgramFolderAndAddsTheFormatsExtension) {
  // Status 0 means the path was completed, 1 that no name was typed, and 2 that the path cannot be
  // used, as with a folder without a file name. With 1 and 2 the typed text is left as it was,
  // blanks included.
  struct Case {
    const char* typed;
    int format;
    int status;
    const char* expected;
  } const cases[] = {
      {"sales", 0, 0, "/prog/sales.PRN"},
      {"sales", 1, 0, "/prog/sales.PRN"},
      {"sales", 2, 0, "/prog/sales.HTM"},
      {"sales", 3, 0, "/prog/sales.CSV"},
      {"sales", 6, 0, "/prog/sales.CSV"},
      {"  Sales.txt ", 0, 0, "/prog/Sales.txt"},
      {"out/Sales", 0, 0, "/prog/out/Sales.PRN"},
      {"/tmp/abs/Sales.Csv", 3, 0, "/tmp/abs/Sales.Csv"},
      {"", 0, 1, ""},
      {"   ", 0, 1, "   "},
      {"/tmp/abs/", 0, 2, "/tmp/abs/"},
  };
  // The extension comes from the format: .PRN for 0 and 1, .HTM for 2, .CSV for 3 and 6. One
  // already typed is kept in its own spelling, and an absolute path stays where it points. The
  // folder is passed with its slash, which must not be doubled.
  for (const Case& c : cases) {
    char path[kRepOutputPathSize];
    std::snprintf(path, sizeof path, "%s", c.typed);
    EXPECT_EQ(ReportFilePathComplete(path, "/prog/", c.format), c.status) << c.typed;
    EXPECT_STREQ(path, c.expected) << c.typed;
  }
  // The completed /prog/a-long-name.PRN needs 21 characters and the closing null, 22 bytes against
  // the 16 given.
  char small[16] = "a-long-name";
  EXPECT_EQ(ReportFilePathComplete(small, "/prog", 0, sizeof small), 2) << "no room: refused, not cut";
  EXPECT_STREQ(small, "a-long-name");
}

TEST_F(Layout, TheExportPathTakesHtmForHtmlAndXlsxForSpreadsheets) {
  TagRepInfo r = Zeroed();
  r.exportKind = kRepExportHtml;
  std::snprintf(r.exportPath, sizeof r.exportPath, "%s", "web");
  EXPECT_EQ(ReportExportPath(&r), 0);
  EXPECT_EQ(std::string(r.exportPath), prog_ + "/web.HTM");
  r.exportKind = kRepExportSheet;
  std::snprintf(r.exportPath, sizeof r.exportPath, "%s", "/tmp/book");
  EXPECT_EQ(ReportExportPath(&r), 0);
  EXPECT_STREQ(r.exportPath, "/tmp/book.XLSX");
  // The paged kind gets no extension, so this absolute path comes back as typed.
  r.exportKind = kRepExportPaged;
  std::snprintf(r.exportPath, sizeof r.exportPath, "%s", "/tmp/paged");
  EXPECT_EQ(ReportExportPath(&r), 0);
  EXPECT_STREQ(r.exportPath, "/tmp/paged");
  r.exportPath[0] = 0;
  EXPECT_EQ(ReportExportPath(&r), 1);
  std::snprintf(r.exportPath, sizeof r.exportPath, "%s", "dir/");
  EXPECT_EQ(ReportExportPath(&r), 2);
}

TEST_F(Layout, TheExportFileCheckAsksBeforeOverwriting) {
  const std::string path = dir_ + "/export.htm";
  {
    ScreenRecorder screens;
    // The check creates the file to see whether it can be written and removes it again, so a new
    // path that passes leaves nothing behind.
    EXPECT_EQ(ReportExportFileCheck(path.c_str()), 1);
    EXPECT_FALSE(std::filesystem::exists(path)) << "the trial file is gone";
    EXPECT_EQ(screens.Waits(), 0u);
  }
  Write(path, "old");
  {
    ScreenRecorder screens({'N'});
    EXPECT_EQ(ReportExportFileCheck(path.c_str()), 0);
    EXPECT_TRUE(screens.Saw("File already exists. Do you want to overwrite this file?")) << screens.All();
    EXPECT_EQ(Slurp(path), "old");
  }
  {
    // On Y the check itself deletes the old file, before anything new has been written.
    ScreenRecorder screens({'Y'});
    EXPECT_EQ(ReportExportFileCheck(path.c_str()), 1);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  ScreenRecorder screens({kPkKeyEnter});
  // 230 characters are over the limit of 218, so the path is refused with a message, which Enter
  // closes.
  EXPECT_EQ(ReportExportFileCheck((std::string(230, 'x')).c_str()), 0);
  EXPECT_TRUE(screens.Saw("Make sure the file/path name doesn't contain more than 218 characters.")) << screens.All();
}

// ---- HTML and CSV -------------------------------------------------------------------------

TEST_F(Layout, HtmlFileHeadEscapedLinesAndEnd) {
  for (bool wide : {false, true}) {
    TagRepInfo r = Zeroed();
    r.wide = wide;
    const std::string name = wide ? "wide" : "golden";
    ASSERT_EQ(Start(&r, "\"F\" Tab \"H\" Tab*3 \"" + name + "\" F10"), 1) << recorder_->All();
    ReportWriteText(&r, "<b>& bold</b>", 0, 1);
    ReportEnd(&r);
    const std::string width = wide ? "1" : "3";
    // The program files' version, or the text that says there is none.
    char versionText[kVersionTextSize];
    // The version depends on the program files the test runs with, so the expected page is built
    // from the text asked for here and not from a fixed one.
    VersionGetText(versionText);
    const std::string version = versionText;
    EXPECT_TRUE(version.rfind("Version ", 0) == 0 || version == "No version information available.") << version;
    // The line is padded before it is escaped: the text has 13 characters as the caller wrote it,
    // so 80 - 13 = 67 or 136 - 13 = 123 blanks follow, however long the entities make the line in
    // the file.
    const std::string pad(static_cast<size_t>(wide ? 136 : 80) - 13, ' ');
    const std::string expected =
        "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
        "<meta name=\"generator\" content=\"Vantrel " + version + "\">\r\n"
        "<title>Vantrel report - " + version + "</title>\r\n"
        "</head><body><font size=\"" + width + "\">\r\n<main>\r\n<div class=\"report\">\r\n<pre>\r\n"
        "&lt;b&gt;&amp; bold&lt;/b&gt;" + pad + "\r\n"
        "</pre>\r\n</div></main>\r\n</font></body></html>\r\n";
    EXPECT_EQ(Slurp(prog_ + "/" + name + ".HTM"), expected);
  }
}

// Cells of an RFC 4180 file.
std::vector<std::vector<std::string>> CsvRead(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string cell;
  bool quoted = false, started = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one quote character, and the second is skipped; a
      // single one closes the quoted part. Commas and line ends in between belong to the cell.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') cell += c, ++i;
      else if (c == '"') quoted = false;
      else cell += c;
    } else if (c == '"') {
      quoted = started = true;
    } else if (c == ',') {
      rows.back().push_back(cell), cell.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // A line end closes the cell and opens a new row, so a file that ends in one leaves an empty
      // row behind, which is removed after the loop.
      rows.back().push_back(cell), cell.clear(), ++i;
      rows.emplace_back();
    } else {
      cell += c;
    }
  }
  // Adds the last cell of a text that stops without a line end.
  if (!cell.empty() || !rows.back().empty()) rows.back().push_back(cell);
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

TEST_F(Layout, SpreadsheetFormatThreeIsACsvFileAReaderGetsTheCellsBackFrom) {
  TagRepInfo r = Zeroed();
  ASSERT_EQ(Start(&r, "\"F\" Tab \"X\" Tab*3 \"cells\" F10"), 1) << recorder_->All();
  EXPECT_EQ(r.fileFormat, 3);
  const double amount = 1234.5;
  ReportField f[4] = {};
  f[0].type = 10;
  // Copied through %s, so that the format's own percent sign is not taken as a conversion.
  std::snprintf(f[0].format, sizeof f[0].format, "%s", "%10.2f");
  f[0].value = &amount;
  f[1].type = 2;
  std::snprintf(f[1].format, sizeof f[1].format, "%s", "%-10s");
  f[1].column = 12;
  // A spreadsheet would take a text that begins with an equal sign as a formula; the apostrophe
  // written before it keeps it a text.
  f[1].value = "=1+1";
  f[2].type = 2;
  std::snprintf(f[2].format, sizeof f[2].format, "%s", "%-12s");
  f[2].column = 24;
  f[2].value = "say \"hi\"";
  ReportWriteFields(&r, f, 1);
  ReportEnd(&r);
  const std::string text = Slurp(prog_ + "/cells.CSV");
  // The number is written as its value, without the padding and second decimal of %10.2f. The
  // texts lose the padding of their widths, and the quotes inside the third cell are doubled
  // within an outer pair.
  EXPECT_EQ(text, "1234.5,'=1+1,\"say \"\"hi\"\"\"\r\n");
  const auto rows = CsvRead(text);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1234.5", "'=1+1", "say \"hi\""}));
}

// ---- Saving set-up values ------------------------------------------------------------------

int16_t CustomLayout(const char*, const char*, const char*) { return 1; }

TEST_F(Layout, EachSaveFlagCopiesExactlyItsValue) {
  // A stored set-up is found by station and report name. Saving takes the station from the shared
  // state, so the reads below have to ask for ST01.
  std::snprintf(SharedStateGet()->stationId, sizeof SharedStateGet()->stationId, "%s", "ST01");
  TagRepInfo r = Zeroed();
  rp::TagRepSetup mine = DefaultSetup();
  // Four different margins show which one was copied. The flags do not follow the order of the
  // array: 0x02 saves margins[2], here 33, and 0x04 saves margins[1], here 22.
  mine.margins[0] = 11, mine.margins[1] = 22, mine.margins[2] = 33, mine.margins[3] = 44;
  mine.orientation = rp::kRpLandscape;
  mine.customWidth = 850, mine.customLength = 1100, mine.copies = 4;
  ReportSetupPut(&r, mine);
  struct Case {
    // Makes the change expected from the flag on a record of defaults; a custom width or length
    // also turns the paper into the custom size.
    int flag;
    void (*expect)(rp::TagRepSetup* s);
  } const cases[] = {
      {0x01, [](rp::TagRepSetup* s) { s->margins[0] = 11; }},
      {0x02, [](rp::TagRepSetup* s) { s->margins[2] = 33; }},
      {0x04, [](rp::TagRepSetup* s) { s->margins[1] = 22; }},
      {0x08, [](rp::TagRepSetup* s) { s->margins[3] = 44; }},
      {0x10, [](rp::TagRepSetup* s) { s->orientation = rp::kRpLandscape; }},
      {0x20,
       [](rp::TagRepSetup* s) {
         s->customWidth = 850;
         s->paperCode = rp::kRpPaperCustom;
         std::snprintf(s->paperName, sizeof s->paperName, "%s", "Custom size");
       }},
      {0x40,
       [](rp::TagRepSetup* s) {
         s->customLength = 1100;
         s->paperCode = rp::kRpPaperCustom;
         std::snprintf(s->paperName, sizeof s->paperName, "%s", "Custom size");
       }},
      {0x80, [](rp::TagRepSetup* s) { s->copies = 4; }},
  };
  for (const Case& c : cases) {
    // A name of its own for each flag gives each save a fresh record, so values from an earlier
    // flag cannot carry over.
    const std::string name = "Flag " + std::to_string(c.flag);
    EXPECT_EQ(ReportSetupSave(&r, name.c_str(), c.flag), 1) << c.flag;
    rp::TagRepSetup stored{};
    std::snprintf(stored.stationId, sizeof stored.stationId, "%s", "ST01");
    std::snprintf(stored.reportName, sizeof stored.reportName, "%s", name.c_str());
    ASSERT_EQ(ReportSetupRead(&stored, BasePath()), 1);
    rp::TagRepSetup expected{};
    // memcmp looks at every byte, those after the closing null too, so the two key fields are
    // copied from the stored record and not formatted anew.
    std::memcpy(expected.stationId, stored.stationId, sizeof expected.stationId);
    std::memcpy(expected.reportName, stored.reportName, sizeof expected.reportName);
    ReportSetupDefaults(&expected);
    c.expect(&expected);
    EXPECT_EQ(std::memcmp(&stored, &expected, sizeof stored), 0) << "flag " << c.flag;
  }
  // With a layout hook that answers 1, the save answers 0. The previous calls are put back at once
  // because the last save below must succeed again.
  const ReportSetupCalls previous = ReportSetupCallsSet(ReportSetupCalls{&CustomLayout});
  EXPECT_EQ(ReportSetupSave(&r, "Flag 128", 0x80), 0);
  ReportSetupCallsSet(previous);
  // A report name longer than its field is cut, never copied past it.
  EXPECT_EQ(ReportSetupSave(&r, std::string(80, 'N').c_str(), 0x80), 1);
}

// ---- Edit Default Printer ------------------------------------------------------------------

TEST_F(Layout, EditDefaultPrinterStoresTheStationsSetUpAndShowsItAgain) {
  {
    // This dialog starts on the printer, so nine Tabs pass paper, orientation, length, width and
    // the four margins and reach the copies.
    ScreenRecorder screens(std::string("Tab*9 \"2\" F10"));
    EXPECT_EQ(DefaultPrinterEdit(BasePath(), "ST02", kGenericReport), 0);
    EXPECT_TRUE(screens.Saw("Edit Default Printer")) << screens.All();
  }
  rp::TagRepSetup stored{};
  std::snprintf(stored.stationId, sizeof stored.stationId, "%s", "ST02");
  std::snprintf(stored.reportName, sizeof stored.reportName, "%s", kGenericReport);
  ASSERT_EQ(ReportSetupRead(&stored, BasePath()), 1);
  EXPECT_EQ(stored.copies, 2);
  ScreenRecorder screens({kPkKeyEsc});
  DefaultPrinterEdit(BasePath(), "ST02", kGenericReport);
  EXPECT_TRUE(screens.Saw("Copies            2")) << screens.All();
  // Esc stores nothing; copies out of range are refused.
  ScreenRecorder refused(std::string("Tab*9 \"0\" F10 Enter Esc"));
  DefaultPrinterEdit(BasePath(), "ST02", kGenericReport);
  EXPECT_TRUE(refused.Saw("Copies must be 1 to 999.")) << refused.All();
  ASSERT_EQ(ReportSetupRead(&stored, BasePath()), 1);
  EXPECT_EQ(stored.copies, 2);
}

// A CUPS of the test's own first on PATH: two destinations, one of which
// takes no jobs.
class FakeCups : public Layout {
 protected:
  void SetUp() override {
    Layout::SetUp();
    const std::string bin = dir_ + "/bin";
    std::filesystem::create_directories(bin);
    // -a lists the destinations with their state, -v gives the device of a named printer and -d
    // the default. For another name -v prints nothing, which stands for an unknown printer.
    std::ofstream(bin + "/lpstat") << "#!/bin/sh\n"
                                      "case \"$1\" in\n"
                                      "-a) echo 'Office accepting requests since Mon 14 Dec 2026'\n"
                                      "    echo 'Broken not accepting requests since Mon 14 Dec 2026' ;;\n"
                                      "-v) [ \"$2\" = Office ] && echo 'device for Office: ipp://office.local/ipp/print' ;;\n"
                                      "-d) echo 'system default destination: Office' ;;\n"
                                      "esac\n";
    std::filesystem::permissions(bin + "/lpstat", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    // First on PATH, the script hides an lpstat installed on the machine.
    setenv("PATH", (bin + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    Layout::TearDown();
  }
  std::string oldPath_;
};

TEST_F(FakeCups, F5OnThePrinterListsTheAcceptingPrintersAndPdfFile) {
  TagRepInfo r = Zeroed();
  ScreenRecorder* screens = nullptr;
  // F5 opens the list on the printer field, and Enter takes the entry it opens on, Office.
  ASSERT_EQ(Start(&r, "\"P\" Tab*5 F5 Enter F10", &screens), 1) << recorder_->All();
  EXPECT_TRUE(screens->Saw("Office")) << screens->All();
  EXPECT_TRUE(screens->Saw("PDF file")) << screens->All();
  EXPECT_FALSE(screens->Saw("Broken")) << screens->All();
  EXPECT_STREQ(ReportSetupOf(r).printer, "Office");
  ReportEnd(&r);
  char port[rp::kRpPortSize];
  // The blanks around the name must be dropped before the lookup, since the script compares with
  // Office exactly.
  PrinterPortGet("  Office  ", port);
  EXPECT_STREQ(port, "ipp://office.local/ipp/print");
  PrinterPortGet("", port);
  EXPECT_STREQ(port, "") << "the recording engine's default printer is unknown to CUPS";
}

TEST(PrinterPortGet, AnUnknownPrinterGivesAnEmptyPort) {
  char port[rp::kRpPortSize];
  // The filler shows that an unknown printer clears the port instead of leaving old text in it.
  std::memset(port, 'x', sizeof port);
  PrinterPortGet("no-such-printer-here", port);
  EXPECT_STREQ(port, "");
  std::memset(port, 'x', sizeof port);
  // lpstat knows -v as an option that lists devices, so a name passed on as it stands could bring
  // back the port of some other printer.
  PrinterPortGet("-v", port);
  EXPECT_STREQ(port, "") << "a name is never an option";
}

}  // namespace repoutputtest

// Text files: plain text with fields, fills, pages and copies; delimited
// text by RFC 4180; spreadsheet files as CSV; a write that fails. Each report
// writes a file the test opened and handed over.
#include "panelkit/files.h"
#include "panelkit/sheetfile.h"
#include "writertest.h"

using namespace wt;

namespace {

// Fixture for reports that go straight to a file. Start creates the file, leaves its handle and
// format in g_nextHandle and g_nextFormat, and only then calls ReportOutputStart. Tests then
// write, call ReportEnd and compare the bytes read back. Start replaces the whole of *r, so a test
// that wants another line width sets it afterwards.
class TextFile : public WriterTest {
 protected:
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // A direct text-file report with these caller settings on a new file.
  void Start(TagRepInfo* r, uint8_t format, const std::string& path, int copies = 0) {
    *r = Direct(kRepTextFile);
    // Set before ReportOutputStart, which keeps the caller's copy count while it rebuilds other
    // members.
    r->copyCount = copies;
    int handle = -1;
    ASSERT_EQ(PkFileCreate(path.c_str(), &handle), 0);
    g_nextHandle = handle;
    g_nextFormat = format;
    ASSERT_EQ(ReportOutputStart(r, "Text File"), 1);
  }
};

// Plain text lines are filled with blanks to the line width. s must not be longer than width,
// since the difference is unsigned and would wrap to a huge count.
std::string Pad(const std::string& s, size_t width = 80) { return s + std::string(width - s.size(), ' '); }
const std::string kEnd = "\r\n";

// Only the pointer is stored, so the text must live until the field has been written.
ReportField Text(const char* value, const char* format, int column) {
  ReportField f{};
  f.type = 2;
  std::snprintf(f.format, sizeof f.format, "%s", format);
  f.column = column;
  f.value = value;
  return f;
}
// The field points at the caller's double, which is why tests keep amounts in named variables.
ReportField Amount(const double* value, const char* format, int column) {
  ReportField f{};
  f.type = 10;
  std::snprintf(f.format, sizeof f.format, "%s", format);
  f.column = column;
  f.value = value;
  return f;
}
// Unlike Amount, the number itself travels in the pointer member, so there is no variable to keep
// alive.
ReportField Integer(int32_t value, const char* format, int column) {
  ReportField f{};
  f.type = 15;
  std::snprintf(f.format, sizeof f.format, "%s", format);
  f.column = column;
  f.value = reinterpret_cast<const void*>(static_cast<intptr_t>(value));
  return f;
}

TEST_F(TextFile, PlainTextWithFieldsAFillTwoPagesAndTwoCopies) {
  TagRepInfo r;
  const std::string path = Path("plain.prn");
  Start(&r, kRepFormatText, path, 2);
  EXPECT_EQ(r.linesPerPage, 64);
  EXPECT_EQ(r.engineHandle, 0);

  const double amount = 1234.5;
  // The empty last element ends the list; every field array here needs one.
  ReportField line[4] = {Text("Widget", "%-10s", 0), Amount(&amount, "%10.2f", 12), Integer(42, "%4d", 24), {}};
  EXPECT_EQ(ReportWriteFields(&r, line, 1), 1);
  ReportField rule[2] = {Text("", "%-28s", 0), {}};
  EXPECT_EQ(ReportWriteFieldFill(&r, rule, 1, '-'), 1);
  r.lineCounter += 1;  // a line skipped, as the page heading does
  ReportWriteText(&r, "End of page one", 0, 1);
  // Four lines so far: the fields, the rule, the skipped line and the text.
  EXPECT_EQ(r.lineCounter, 4);
  EXPECT_EQ(ReportNewPage(&r), 1);
  EXPECT_EQ(r.pageNumber, 2);
  ReportWriteText(&r, "Page two", 0, 1);
  EXPECT_EQ(ReportEnd(&r), 0);

  // The amount gets a thousands comma and is set right in ten places from column 12, so 1,234.50
  // starts at column 14. The skipped line comes out as a bare line feed, without blanks or a
  // carriage return.
  const std::string page1 = Pad("Widget        1,234.50    42") + kEnd + Pad(std::string(28, '-')) + kEnd + "\n" +
                            Pad("End of page one") + kEnd;
  const std::string page2 = Pad("Page two") + kEnd;
  // Each page is written twice before the next one begins, with a form feed between pages and none
  // at the end.
  EXPECT_EQ(Read(path), page1 + "\f" + page1 + "\f" + page2 + "\f" + page2);
}

TEST_F(TextFile, AFormFeedIsNeverOverwritten) {
  TagRepInfo r;
  const std::string path = Path("feeds.prn");
  Start(&r, kRepFormatText, path);
  ReportWriteText(&r, "one", 0, 1);
  ReportNewPage(&r);
  ReportLineFeed(&r, 1);  // an empty line first
  ReportNewPage(&r);
  ReportField at0[2] = {Text("zero", "%s", 0), {}};
  ReportWriteFields(&r, at0, 1);  // a field at column 0 first
  ReportNewPage(&r);
  ReportEnd(&r);
  // An empty line made by ReportLineFeed is just a line end, with no blanks before it.
  EXPECT_EQ(Read(path), Pad("one") + kEnd + "\f" + kEnd + "\f" + Pad("zero") + kEnd)
      << "no form feed after the last page: nothing followed it";
}

TEST_F(TextFile, LineEndsThatDoNotFitTheLineBufferAreAllWritten) {
  TagRepInfo r;
  const std::string path = Path("ends.prn");
  Start(&r, kRepFormatText, path);
  r.lineWidth = 300;
  // The text ends exactly at the line width, 296 + 4 = 300, and the twenty line ends add 40 bytes
  // beyond it.
  ReportWriteText(&r, "wide", 296, 20);
  ReportEnd(&r);
  std::string expected = std::string(296, ' ') + "wide";
  for (int i = 0; i < 20; ++i) expected += kEnd;
  EXPECT_EQ(Read(path), expected);
}

TEST_F(TextFile, AccentsAndLineDrawingAreWrittenAsUtf8) {
  TagRepInfo r;
  const std::string path = Path("utf8.prn");
  Start(&r, kRepFormatText, path);
  r.lineWidth = 10;
  // Bytes 0x82 and 0xC4 are é and ─ in the DOS code pages 437 and 850. The line is filled by
  // characters, not by UTF-8 bytes: seven characters and three blanks make ten.
  ReportWriteText(&r, "Caf\x82 \xC4\xC4", 0, 1);
  ReportEnd(&r);
  EXPECT_EQ(Read(path), "Café ──   " + kEnd);
}

TEST_F(TextFile, DelimitedTextFollowsRfc4180) {
  TagRepInfo r;
  const std::string path = Path("delimited.csv");
  Start(&r, kRepFormatDelimited, path);
  const double amount = 1234.5, total = 99.5;
  // One case per field: outer blanks are trimmed, an inner quote is doubled, a leading equals sign
  // gets an apostrophe, and an empty text still yields a pair of quotes.
  ReportField row1[6] = {Text("  Smith, J  ", "%s", 0), Text("6\" pipe", "%s", 20), Text("=SUM(A1)", "%s", 30),
                         Amount(&amount, "%10.2f", 40), Text("", "%s", 50), {}};
  ReportWriteFields(&r, row1, 3);
  EXPECT_EQ(r.lineCounter, 1) << "three lines fed give one line end";
  // 99.50 stands without quotes, while 1,234.50 above needs them for its comma. Columns 20 and 30
  // are unused in this row and leave no empty fields behind.
  ReportField row2[3] = {Text("Total", "%s", 0), Amount(&total, "%8.2f", 40), {}};
  ReportWriteFields(&r, row2, 1);
  ReportWriteText(&r, "free texts are not written to delimited files", 0, 1);
  ReportField plus[3] = {Text("+1 555", "%s", 0), Text("plain", "%s", 20), {}};
  // With no lines fed the row stays open; the ReportLineFeed after it closes it with a single line
  // end, though two are asked for.
  ReportWriteFields(&r, plus, 0);
  ReportLineFeed(&r, 2);
  ReportEnd(&r);
  EXPECT_EQ(Read(path),
            "\"Smith, J\",\"6\"\" pipe\",\"'=SUM(A1)\",\"1,234.50\",\"\"\r\n"
            "\"Total\",99.50\r\n"
            "\"'+1 555\",\"plain\"\r\n");
}

TEST_F(TextFile, ADelimitedRowLongerThanTheLineBufferIsWrittenWhole) {
  TagRepInfo r;
  const std::string path = Path("long.csv");
  Start(&r, kRepFormatDelimited, path);
  // Two texts of 200 with four quotes and a comma make 405 characters before the line end.
  const std::string a(200, 'a'), b(200, 'b');
  ReportField row[3] = {Text(a.c_str(), "%s", 0), Text(b.c_str(), "%s", 0), {}};
  ReportWriteFields(&r, row, 1);
  ReportEnd(&r);
  EXPECT_EQ(Read(path), "\"" + a + "\",\"" + b + "\"\r\n");
}

TEST_F(TextFile, ADataFileTakesOnlyTheBodyFont) {
  TagRepInfo r;
  Start(&r, kRepFormatDelimited, Path("font.csv"));
  ReportSetFont(&r, 5);
  ReportField row[2] = {Text("heading", "%s", 0), {}};
  // In any font but the body font the row is dropped and 0 returned, so headings stay out of the
  // data. The same row is accepted once font 16 is set, and the file holds it once.
  EXPECT_EQ(ReportWriteFields(&r, row, 1), 0);
  ReportSetFont(&r, 16);
  EXPECT_EQ(ReportWriteFields(&r, row, 1), 1);
  ReportEnd(&r);
  EXPECT_EQ(Read(Path("font.csv")), "\"heading\"\r\n");
}

TEST_F(TextFile, ASpreadsheetFileIsCsvWithNumbersPlain) {
  TagRepInfo r;
  const std::string path = Path("sheet.csv");
  StartOnSheet(&r, 3, path);
  const double amount = 1234.5;
  // The amount is written as 1234.5, without the format's comma and decimals, so it needs no
  // quotes. Texts are quoted only where they must be, here for the inner quote.
  ReportField row[5] = {Text("=1+1", "%-10s", 0), Amount(&amount, "%10.2f", 12), Text("a\"b", "%s", 30),
                        Text("Caf\x82", "%s", 40), {}};
  EXPECT_EQ(ReportWriteFields(&r, row, 1), 1);
  EXPECT_EQ(r.lineCounter, 1);
  ReportField second[2] = {Text("two", "%s", 0), {}};
  ReportWriteFields(&r, second, 0);
  // Ends the open second row; four lines fed add no empty rows.
  ReportLineFeed(&r, 4);
  EXPECT_EQ(ReportEnd(&r), 0);
  EXPECT_EQ(r.dataFileWriter, nullptr);
  EXPECT_EQ(Read(path), "'=1+1,1234.5,\"a\"\"b\",Café\r\ntwo\r\n");
}

TEST_F(TextFile, AShortWriteShows401AndTheReportWritesNothingMore) {
  ScreenRecorder screens;
  int handle = -1;
  // On Linux this device opens normally, but each write to it fails for lack of space, so the
  // error arises in the report's write and not at its start.
  ASSERT_EQ(PkFileOpen("/dev/full", kPkFileWrite, &handle), 0);
  TagRepInfo r;
  StartOnHandle(&r, kRepFormatText, handle);
  ReportWriteText(&r, "cannot be written", 0, 1);
  EXPECT_EQ(r.failed, 1);
  EXPECT_TRUE(screens.SawMessage(401)) << screens.All();
  const size_t waits = screens.Waits();
  ReportWriteText(&r, "nor this", 0, 1);
  ReportNewPage(&r);
  ReportLineFeed(&r, 1);
  EXPECT_EQ(screens.Waits(), waits) << "no second message";
  EXPECT_EQ(ReportEnd(&r), 0);
  // Closing a second time must fail, which shows that the report had already given up the handle.
  EXPECT_EQ(PkFileClose(handle), -1) << "ReportEnd closed the file";
}

TEST_F(TextFile, TheStartKeepsTheCallerSettingsAndRebuildsTheRest) {
  // Start is not used here, because it would overwrite the settings that have to be in place
  // before ReportOutputStart. Options, start page, line width and copy count must survive; the
  // line counter, failed and crOnly hold leftovers that must be reset.
  TagRepInfo r = Direct(kRepTextFile);
  r.options = kRepOptAlignmentTest;
  r.startPage = 3;
  r.lineCounter = 99;
  r.failed = 1;
  r.lineWidth = 100;
  r.copyCount = 3;
  r.crOnly = 1;
  int handle = -1;
  ASSERT_EQ(PkFileCreate(Path("settings.prn").c_str(), &handle), 0);
  g_nextHandle = handle;
  ASSERT_EQ(ReportOutputStart(&r, "Settings"), 1);
  EXPECT_EQ(r.options, kRepOptAlignmentTest);
  EXPECT_EQ(r.pageNumber, 3);
  EXPECT_EQ(r.lineCounter, 0);
  EXPECT_EQ(r.failed, 0);
  EXPECT_EQ(r.crOnly, 0);
  EXPECT_EQ(r.lineWidth, 100);
  EXPECT_EQ(r.copyCount, 3);
  EXPECT_EQ(r.quoteChar, '"');
  EXPECT_EQ(r.delimiter, ',');
  EXPECT_EQ(r.headingBlock, 1);
  EXPECT_EQ(r.printerFinishKind, 1);
  EXPECT_EQ(r.blockStartLine, -1);
  EXPECT_EQ(r.flags & kRepFlagStarted, kRepFlagStarted);
  EXPECT_EQ(r.headingCount, 5);
  EXPECT_STREQ(r.headingLines[0], "Acme Supply Co.");
  EXPECT_STREQ(r.headingLines[3], "Springfield");
  EXPECT_STREQ(r.phoneText, "Phone : (555) 123-4567  Fax : (555) 123-9999");
  // rfind with position 0 tests only the beginning of the text, as the time and date after it
  // change from run to run.
  EXPECT_EQ(std::string(r.timeText).rfind("Time : ", 0), 0u);
  EXPECT_EQ(std::string(r.dateText).rfind("Date : ", 0), 0u);
  EXPECT_EQ(SharedStateGet()->reportOutputKind, kRepTextFile);

  // The alignment test draws every field as a row of 'X'; the page comes
  // three times.
  ReportField row[3] = {Text("Name", "%-6s", 2), Text("x", "%-3s", 10), {}};
  ReportWriteFields(&r, row, 1);
  ReportEnd(&r);
  // The widths come from the formats, not the values: six X from column 2 and three from column
  // 10, though the second text has one letter.
  const std::string page = Pad("  XXXXXX  XXX", 100) + kEnd;
  EXPECT_EQ(Read(Path("settings.prn")), page + "\f" + page + "\f" + page);
}

TEST_F(TextFile, BlankPhoneAndMissingAddressLinesLeaveNoHeadingGaps) {
  CompanyRec c{};
  std::memcpy(c.key, kPrefKeyCompany, sizeof c.key);
  std::snprintf(c.address.name, sizeof c.address.name, "%s", "  Solo Trader  ");
  std::snprintf(c.address.addressLine2, sizeof c.address.addressLine2, "%s", "Only line");
  // A phone mask without digits counts as blank and gives an empty phone text.
  std::snprintf(c.address.phone, sizeof c.address.phone, "%s", "(   )    -    ");
  // Stored before Start, since the heading lines are built from the company record in
  // ReportOutputStart.
  PutPref(kPrefKeyCompany, &c, sizeof c);
  TagRepInfo r;
  Start(&r, kRepFormatText, Path("solo.prn"));
  // The count is one more than the two lines filled, and slot 2 is null, so code that walks the
  // lines up to headingCount must expect a null. The name is trimmed, and the second address line
  // moves up into the place of the missing first.
  EXPECT_EQ(r.headingCount, 3);
  EXPECT_STREQ(r.headingLines[0], "Solo Trader");
  EXPECT_STREQ(r.headingLines[1], "Only line");
  EXPECT_EQ(r.headingLines[2], nullptr);
  EXPECT_STREQ(r.phoneText, "");
  ReportEnd(&r);
}

}  // namespace

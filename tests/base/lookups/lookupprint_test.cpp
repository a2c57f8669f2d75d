// F7 in a pick list prints its rows through the report writer: the column
// layout on normal and wide paper, the title, and the preview and a file.
// (Here beside the writer's recording engine; the code is the lookups'.)
#include <cstdio>
#include <fstream>
#include <memory>

#include "core/dictionary.h"
#include "core/filehandle.h"
#include "corefiles.h"
#include "findery/findery.h"
#include "lookups/lookup.h"
#include "lookups/lookupprint.h"
#include "panelkit/text.h"
#include "writertest.h"


namespace lookupprinttest {
using namespace wt;

// These are globals because Choose is installed as a plain function pointer and has no fixture to
// ask.
uint8_t g_kind = kRepPreview;
std::string g_title;
bool g_cancel = false;

// Takes the place of the layout dialog: it notes the title it was given, then either returns 0 for
// a cancel or opens the output at once.
int Choose(TagRepInfo* report, const char*, const char*, const char* title) {
  g_title = title ? title : "";
  if (g_cancel) return 0;
  ReportSetupPut(report, DefaultSetup());
  // Set after the setup is put into the report, so that the kind the test asked for is the one
  // that stands.
  report->outputKind = g_kind;
  return ReportOutputOpen(report);
}

// A list of its own: rows of two texts and an amount.
#pragma pack(push, 1)
struct Row {
  // The packing puts name at 11 and amount at 11 + 41 = 52, the offsets the columns are given;
  // changing a size here means changing them too.
  char code[11];
  char name[41];
  double amount;
};
#pragma pack(pop)
std::vector<Row> g_rows;
// The list's record buffer points here, so a row is shown or printed by copying it into this one.
Row g_current{};
int g_at = -1;

int g_failAt = -1;  // the row whose read fails with status 3

// Acts as the list's file. The place and the current row change only when a read succeeds, so
// after a failure or a read past the last row, which gives 9, both still belong to the row before.
int32_t ReadRows(TagLookUp* lookup) {
  const int op = lookup->data->operation;
  int next = op == kFdOpFirst ? 0 : op == kFdOpLast ? int(g_rows.size()) - 1 : op == kFdOpNext ? g_at + 1 : g_at - 1;
  if (next == g_failAt) return 3;
  if (next < 0 || next >= int(g_rows.size())) return 9;
  g_at = next;
  g_current = g_rows[next];
  return 0;
}

// Saves and restores the place in two separate slots. Places are stored counted from 1, so 0 means
// nothing was saved: with g_at at -1 a save stores 0, and going back to it is refused with 1.
int32_t RowPosition(TagLookUp* lookup) {
  LookupDataBlock* db = lookup->data;
  switch (db->operation) {
    case kFdOpSave1: db->position1 = uint32_t(g_at + 1); return 0;
    case kFdOpSave2: db->position2 = uint32_t(g_at + 1); return 0;
    case kFdOpGoto1:
    case kFdOpGoto2: {
      const uint32_t p = db->operation == kFdOpGoto1 ? db->position1 : db->position2;
      if (!p || p > g_rows.size()) return 1;
      g_at = int(p) - 1;
      // The row is copied along with the place, so the record buffer matches the position again.
      g_current = g_rows[g_at];
      return 0;
    }
    default: return 1;
  }
}

// Unset members stay zero. A column list ends with a wholly zero entry, which is why the tests
// close theirs with an empty TagLookUpField.
TagLookUpField Column(const char* heading, const char* format, int type, int offset, int alignment = 0) {
  TagLookUpField f{};
  std::snprintf(f.heading, sizeof f.heading, "%s", heading);
  std::snprintf(f.format, sizeof f.format, "%s", format);
  f.type = type;
  f.offset = offset;
  f.alignment = alignment;
  return f;
}

class LookupPrintTest : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    ReportOutputCalls output;
    output.fileOpen = &OpenHanded;
    output.layoutDialog = &Choose;
    // Installed after the base SetUp, so that these calls are the ones in force when a list
    // prints.
    ReportOutputCallsSet(output);
    g_kind = kRepPreview;
    g_title.clear();
    g_cancel = false;
    g_rows.clear();
    g_at = -1;
    g_failAt = -1;
    columns_ = {Column("Code", "%-10s", 2, 0), Column("Name", "%-30s", 2, 11),
                Column("Amount", "%12.2f", 10, 52, 3), TagLookUpField{}};
  }
  // Row i gets the code C and three digits and the amount i times 10.5, so row 3 is C003 with
  // 31.50.
  void Rows(int n) {
    for (int i = 1; i <= n; ++i) {
      Row r{};
      char code[16];
      std::snprintf(code, sizeof code, "C%03d", i);
      PkTextCopy(r.code, sizeof r.code, code);
      std::snprintf(r.name, sizeof r.name, "Name %d", i);
      r.amount = i * 10.5;
      g_rows.push_back(r);
    }
  }
  // Runs the list, printing with F7, and leaves it.
  void Print(const char* printTitle = nullptr, const char* subtitle = "") {
    TagLookUp lookup{};
    LookupDataBlock data{};
    uint8_t work[kLookupWorkSize] = {};
    PkKeyTable keys{};
    PkKeyBind(&keys, kPkKeyF7, nullptr);
    lookup.keys = &keys;
    lookup.data = &data;
    lookup.work = work;
    // The handle is normally not open, which makes this a list without a file; the test of the
    // failed read opens it first.
    data.handle = handle_.get();
    data.record = &g_current;
    data.dataLength = sizeof g_current;
    lookup.title = "Window Title";
    lookup.printTitle = printTitle;
    std::snprintf(lookup.subtitle, sizeof lookup.subtitle, "%s", subtitle);
    lookup.rows = 10;
    lookup.width = 78;
    lookup.fields = columns_.data();
    lookup.readRecord = &ReadRows;
    lookup.rowPosition = &RowPosition;
    lookup.startMode = kFdStartFirst;
    lookup.print = &LookupPrint;
    // Has to be in place before the list starts, as the list takes F7 and Esc from it.
    keys_ = std::make_unique<ScreenRecorder>(script_);
    LookupRunMode(&lookup, kLookupMode);
  }
  std::string script_ = "F7 Esc";
  std::unique_ptr<ScreenRecorder> keys_;
  FileHandle handle_;
  // Collects both kinds of text command in the order sent and passes over everything else the
  // engine recorded.
  static std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const Sent& s : Rec().sent)
      if (s.op == rp::kRpOpCommand && (s.code == rp::kRpText || s.code == rp::kRpPlainText)) out.push_back(s.Text());
    return out;
  }
  static bool Has(const std::vector<std::string>& texts, const std::string& text) {
    for (const std::string& t : texts)
      if (t.find(text) != std::string::npos) return true;
    return false;
  }
  // Drops form feeds and trailing blanks, so a line's length is that of its visible text. Only
  // lines ended by a newline are returned.
  std::vector<std::string> FileLines(const std::string& path) const {
    std::vector<std::string> out;
    std::string line;
    for (char c : Read(path)) {
      if (c == '\n') {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        out.push_back(line);
        line.clear();
      } else if (c != '\f') {
        line += c;
      }
    }
    return out;
  }
  std::vector<TagLookUpField> columns_;
};

// Widths are cut to whole numbers: 10 times 1.5 is 15, 12 times 1.2 is 14.4 and so 14, and the
// 21-letter heading gives 25.2 and so 25, more than its format of 5 would need. In that width a
// right-aligned value starts at 10 + 14 - 12 + 1 = 13 and a centred one at 10 + 20 / 2 = 20.
TEST_F(LookupPrintTest, ColumnWidthsAndValuePlaces) {
  struct Case {
    const char* name;
    TagLookUpField column;
    int width;        // the column's width
    int valueColumn;  // where the value starts, the column at 10
    int alignment;
  };
  const Case cases[] = {
      {"a 'C' text is 1.5 times its format", Column("Code", "%-10sC", 2, 0), 15, 10, kRepAlignLeft},
      {"a number is 1.2 times and right-aligned one past the column", Column("Amount", "%12.2f", 10, 0, 3), 14,
       10 + 14 - 12 + 1, kRepAlignRight},
      {"a long heading is 1.2 times its length", Column("A Rather Long Heading", "%-5s", 2, 0, 2), 25,
       10 + (25 - 5) / 2, kRepAlignCentre},
      {"a plain text is its format", Column("Name", "%-30s", 2, 0, 1), 36, 10, kRepAlignLeft},
  };
  for (const Case& c : cases) {
    ReportField heading{}, value{};
    // Only the address counts: the value must point at the record's start plus the column's
    // offset.
    const char rec[64] = {};
    EXPECT_EQ(LookupPrintColumn(&c.column, &heading, &value, rec, 10, c.column.heading), c.width) << c.name;
    EXPECT_EQ(heading.column, 10) << c.name;
    EXPECT_EQ(heading.type, 2) << c.name;
    EXPECT_EQ(heading.alignment, kRepAlignCentre) << c.name;
    EXPECT_EQ(value.column, c.valueColumn) << c.name;
    EXPECT_EQ(value.width, c.width) << c.name;
    EXPECT_EQ(value.alignment, c.alignment) << c.name;
    EXPECT_EQ(value.value, rec + c.column.offset) << c.name;
  }
  EXPECT_EQ(LookupPrintAlign(2), kRepAlignCentre);
  EXPECT_EQ(LookupPrintAlign(3), kRepAlignRight);
  EXPECT_EQ(LookupPrintAlign(0), kRepAlignLeft);
  // An alignment number without a meaning of its own counts as left.
  EXPECT_EQ(LookupPrintAlign(7), kRepAlignLeft);
}

TEST_F(LookupPrintTest, EveryRowReachesThePreviewUnderTheTitlesAndHeadings) {
  Rows(3);
  Print(nullptr, "All of them");
  EXPECT_EQ(g_title, "Window Title") << "no print title: the window title";
  const std::vector<std::string> texts = Texts();
  EXPECT_TRUE(Has(texts, "Window Title")) << ::testing::PrintToString(texts);
  EXPECT_TRUE(Has(texts, "All of them"));
  EXPECT_TRUE(Has(texts, "Amount"));
  for (const char* v : {"C001", "Name 2", "31.50"}) EXPECT_TRUE(Has(texts, v)) << v;
  EXPECT_EQ(Rec().sent.back().op, rp::kRpOpEnd) << "the report was ended";
  // Printing reads through all three rows with the list's own reader, so the place has to be saved
  // before and restored after.
  EXPECT_EQ(g_at, 0) << "the list is back on its highlighted row";
}

TEST_F(LookupPrintTest, APrintTitleNamesTheReportAndABlankOneDoesNot) {
  Rows(1);
  Print("Printed Title");
  EXPECT_EQ(g_title, "Printed Title");
  // A title of blanks counts as no title, so the window title is used again.
  Print("    ");
  EXPECT_EQ(g_title, "Window Title");
}

// Without a first row neither titles nor headings are sent, but the page is still ended once and
// the report closed.
TEST_F(LookupPrintTest, AnEmptyListIsOnlyTheStartOnePageEndAndTheEnd) {
  Print();
  EXPECT_TRUE(Texts().empty()) << ::testing::PrintToString(Texts());
  EXPECT_EQ(Rec().Count(rp::kRpNewPage), 1u);
  EXPECT_EQ(Rec().sent.back().op, rp::kRpOpEnd);
}

TEST_F(LookupPrintTest, AFailedReadOfAFileListIsShownAndTheReportStillEnds) {
  Rows(5);
  // Counted from 0, so this is the fourth row: C003 is still printed and C004 is not.
  g_failAt = 3;
  // Any open file will do, since the rows still come from ReadRows; the open handle is what makes
  // this a file's list.
  ASSERT_EQ(handle_.Open(kFileGnrl), 0);
  Print();
  handle_.Close();
  bool shown = false;
  for (const corefiles::Report& r : corefiles::Reports())
    shown = shown || (r.status == 3 && r.operation == nx::kOpGetNext && r.path == "used by Lookup");
  EXPECT_TRUE(shown) << "the status with the text in place of a file name";
  const std::vector<std::string> texts = Texts();
  EXPECT_TRUE(Has(texts, "C003"));
  EXPECT_FALSE(Has(texts, "C004")) << "the report stops at the failed row";
  EXPECT_EQ(Rec().sent.back().op, rp::kRpOpEnd);
}

TEST_F(LookupPrintTest, CancelledOutputPrintsNothing) {
  Rows(2);
  g_cancel = true;
  Print();
  EXPECT_TRUE(Rec().sent.empty());
}

// Each column is 36 wide (30 times 1.2) and they start 37 apart, at 0, 37, 74 and 111. The third
// ends past 80, which calls for wide paper; the fourth would end at 147, past 136, and is left
// out.
TEST_F(LookupPrintTest, WideColumnsGoOnWidePaperAndTheOneCrossing136IsLeftOut) {
  Rows(2);
  columns_ = {Column("First", "%-30s", 2, 11), Column("Second", "%-30s", 2, 11), Column("Third", "%-30s", 2, 11),
              Column("Fourth", "%-30s", 2, 11), TagLookUpField{}};
  g_kind = kRepTextFile;
  g_nextFormat = kRepFormatText;
  const std::string path = dir_ + "/list.prn";
  // The file is created here and its handle left in g_nextHandle, to be handed over when the
  // report opens its output.
  ASSERT_EQ(PkFileCreate(path.c_str(), &g_nextHandle), 0);
  Print();
  const std::vector<std::string> lines = FileLines(path);
  bool headings = false, values = false;
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].size(), 136u) << "the page heading spans wide paper: " << lines[0];
  for (const std::string& l : lines) {
    if (l.find("First") != std::string::npos) {
      headings = true;
      EXPECT_NE(l.find("Third"), std::string::npos) << "past 80 columns: wide paper";
      EXPECT_EQ(l.find("Fourth"), std::string::npos) << "it would end past 136";
    }
    // A match at position 0 marks a row of values, as all the columns show the name and the first
    // starts at the left edge.
    if (l.rfind("Name 1", 0) == 0) {
      values = true;
      // The search begins at 74 and must succeed right there, so a value even one place further on
      // fails.
      EXPECT_EQ(l.find("Name 1", 37 * 2), size_t(37 * 2)) << "the third column at 74: " << l;
      EXPECT_EQ(l.find("Name 1", 37 * 3), std::string::npos) << l;
    }
  }
  // The checks in the loop run only on lines that match, so this makes a file with no such lines
  // fail too.
  EXPECT_TRUE(headings && values) << ::testing::PrintToString(lines);
}

}  // namespace lookupprinttest

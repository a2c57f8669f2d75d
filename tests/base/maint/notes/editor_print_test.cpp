// F7 in the text editor and the note window: the text goes through the
// report writer in pieces of the line width, to the preview and to a file.
#include <fstream>

#include "maint/notes/noteeditor.h"
#include "maint/notes/texteditor.h"
#include "panelkit/files.h"
#include "writertest.h"


namespace editorprinttest {
using namespace wt;

// What the layout dialog chooses in these tests.
uint8_t g_printKind = kRepPreview;

// Presses F7 in the text editor and in the note window and checks how the text was cut, either in
// the recorded engine calls or in a written file. This function replaces the layout dialog: it
// fills in the default setup, takes the output kind from g_printKind and opens the output. SetUp
// installs it, and a test that wants something other than the preview changes g_printKind before
// its keys run. The file test also hands over a handle and a format through g_nextHandle and
// g_nextFormat.
int ChoosePrintOutput(TagRepInfo* report, const char*, const char*, const char*) {
  ReportSetupPut(report, DefaultSetup());
  report->outputKind = g_printKind;
  return ReportOutputOpen(report);
}

class EditorPrint : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    // The calls not replaced here keep what a fresh ReportOutputCalls holds.
    ReportOutputCalls output;
    output.fileOpen = &OpenHanded;
    output.layoutDialog = &ChoosePrintOutput;
    ReportOutputCallsSet(output);
    // The kind is a global that outlives a test, so it is put back before each one; otherwise a
    // file or printer choice would leak into the next.
    g_printKind = kRepPreview;
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Put(const std::string& name, const std::string& bytes) {
    // Binary mode keeps the CR LF pairs as given. The stream closes on return, so the editor finds
    // the whole file.
    std::ofstream out(Path(name), std::ios::binary);
    out << bytes;
  }
  // The texts sent to the engine, in order.
  static std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const Sent& s : Rec().sent)
      if (s.op == rp::kRpOpCommand && (s.code == rp::kRpText || s.code == rp::kRpPlainText)) out.push_back(s.Text());
    return out;
  }
  // True when b comes directly after a among the sent texts. Adding 1 to i, rather than taking 1
  // from the size, keeps an empty list from wrapping around.
  static bool Follows(const std::vector<std::string>& texts, const std::string& a, const std::string& b) {
    for (size_t i = 0; i + 1 < texts.size(); ++i)
      if (texts[i] == a && texts[i + 1] == b) return true;
    return false;
  }
  // The file's lines without their trailing blanks.
  std::vector<std::string> Lines(const std::string& path) const {
    std::vector<std::string> out;
    std::string text = Read(path), line;
    for (char c : text) {
      // A newline ends a line. Form feeds are dropped, so a page break does not stick to the text
      // after it.
      if (c == '\n') {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        out.push_back(line);
        line.clear();
      } else if (c != '\f') {
        line += c;
      }
    }
    // Text after the last newline still counts as a line.
    if (!line.empty()) out.push_back(line);
    return out;
  }
};

const std::string kPrintFirst(80, 'A');
// 19 B's and a C make 20 characters, so together with the 80 A's the line is 100 long and must
// split as 80 and 20. The C shows that the last character was not lost.
const std::string kPrintRest = std::string(19, 'B') + "C";

TEST_F(EditorPrint, TheEditorPrintsALongLineIn80ColumnPiecesToThePreview) {
  Put("NOTE.TXT", kPrintFirst + kPrintRest + "\r\nshort\r\n\r\n   \r\n");
  ScreenRecorder keys("F7 Esc");
  int handle = -1;
  // The line length of 132 lets the 100 characters load whole, so the cut at 80 comes from the
  // printing and not from the editor.
  ASSERT_EQ(TextEditorRun(1, 0, 23, 79, 132, &handle, Path("NOTE.TXT").c_str(), false, 0), 0);
  const std::vector<std::string> texts = Texts();
  EXPECT_TRUE(Follows(texts, kPrintFirst, kPrintRest)) << ::testing::PrintToString(texts);
  EXPECT_TRUE(Follows(texts, kPrintRest, "short"));
  EXPECT_EQ(Rec().sent.back().op, rp::kRpOpEnd) << "the report was ended";
}

TEST_F(EditorPrint, TheEditorPrintsToAFile) {
  Put("NOTE.TXT", kPrintFirst + kPrintRest + "\r\nshort\r\n");
  g_printKind = kRepTextFile;
  g_nextFormat = kRepFormatText;
  // The output file is created here and its handle left in g_nextHandle, which is how the printed
  // lines end up in out.prn.
  ASSERT_EQ(PkFileCreate(Path("out.prn").c_str(), &g_nextHandle), 0);
  ScreenRecorder keys("F7 Esc");
  int handle = -1;
  ASSERT_EQ(TextEditorRun(1, 0, 23, 79, 132, &handle, Path("NOTE.TXT").c_str(), false, 0), 0);
  const std::vector<std::string> lines = Lines(Path("out.prn"));
  bool found = false;
  // The three lines may stand anywhere in the file, so page headings do no harm, but they must
  // follow each other without a gap.
  for (size_t i = 0; i + 2 < lines.size(); ++i)
    found = found || (lines[i] == kPrintFirst && lines[i + 1] == kPrintRest && lines[i + 2] == "short");
  EXPECT_TRUE(found) << ::testing::PrintToString(lines);
}

TEST_F(EditorPrint, AnEmptyTextHasNothingToPrint) {
  Put("NOTE.TXT", "   \r\n\r\n");
  // F7 brings the message, Enter closes it and Esc leaves the editor.
  ScreenRecorder keys("F7 Enter Esc");
  int handle = -1;
  ASSERT_EQ(TextEditorRun(1, 0, 23, 79, 132, &handle, Path("NOTE.TXT").c_str(), false, 0), 0);
  EXPECT_TRUE(keys.SawMessage(284)) << keys.All();
  EXPECT_TRUE(Rec().sent.empty()) << "no report started";
}

TEST_F(EditorPrint, TheNoteWindowPrintsOnAPrinterAt136ColumnsWhenAsked) {
  // 136 W's and xyz make 139 characters, which split as 136 and 3. The last line has no line end
  // and must print all the same.
  const std::string wide(136, 'W');
  Put("NOTE.CST", wide + "xyz\r\nend");
  g_printKind = kRepPrinter;
  // For a printer the window asks about the width first, and W picks the 136 columns. The preview
  // test below checks that the question does not come there.
  ScreenRecorder keys("F7 \"W\" Esc");
  int handle = -1;
  NoteEditorRun(1, 0, 23, 79, 0, &handle, Path("NOTE.CST").c_str(), 0);
  EXPECT_TRUE(keys.SawMessage(1059)) << keys.All();
  const std::vector<std::string> texts = Texts();
  EXPECT_TRUE(Follows(texts, wide, "xyz")) << ::testing::PrintToString(texts);
  EXPECT_TRUE(Follows(texts, "xyz", "end"));
}

TEST_F(EditorPrint, TheNoteWindowPrintsIn80ColumnPiecesToThePreview) {
  Put("NOTE.CST", kPrintFirst + kPrintRest);
  ScreenRecorder keys("F7 Esc");
  int handle = -1;
  NoteEditorRun(1, 0, 23, 79, 0, &handle, Path("NOTE.CST").c_str(), 0);
  EXPECT_FALSE(keys.SawMessage(1059));
  EXPECT_TRUE(Follows(Texts(), kPrintFirst, kPrintRest)) << ::testing::PrintToString(Texts());
}

}  // namespace editorprinttest

// Direct-mode reports through the report engine itself: three pages in the
// headless preview and printed to "PDF file"; an export opened when done.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "run.h"
#include "writertest.h"

using namespace wt;

namespace {

class EngineOutput : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    // The engine itself; only the default printer stays a test's (no spooler).
    ReportEngineCallsSet(ReportEngineCalls{nullptr, &RecordingPrinter, &RecordingSetupRead});
  }

  // Three pages of fields and texts, each page's lines numbered with it.
  static void ThreePages(TagRepInfo* r) {
    for (int page = 1; page <= 3; ++page) {
      const std::string n = std::to_string(page);
      const std::string top = "ALPHA-" + n, left = "GAMMA-" + n, right = "BETA-" + n;
      ReportWriteText(r, top.c_str(), 0, 2);
      // The third field stays zeroed, and its type 0 ends the list that ReportWriteFields walks.
      ReportField f[3] = {};
      f[0].type = 2;
      std::strcpy(f[0].format, "%-10s");
      f[0].column = 10;
      // The field holds a pointer into the string, so left and right have to live until
      // ReportWriteFields has returned.
      f[0].value = left.c_str();
      f[1].type = 2;
      std::strcpy(f[1].format, "%-10s");
      f[1].column = 40;
      f[1].value = right.c_str();
      ReportWriteFields(r, f, 1);
      const std::string last = "DELTA-" + n;
      ReportWriteText(r, last.c_str(), 0, 1);
      // A break after the last page would start a fourth one, and the tests count three.
      if (page < 3) ReportNewPage(r);
    }
  }
};

TEST_F(EngineOutput, AThreePageReportInTheHeadlessPreviewPagesWithPgDn) {
  TagRepInfo r = Direct(kRepPreview);
  ASSERT_EQ(ReportOutputStart(&r, "Three Pages"), 1);
  ThreePages(&r);
  // ReportEnd shows the preview and waits for keys, so the recorder with its PgDn must exist
  // before that call. seen[0] is the screen before the key, seen[1] the one after it.
  ScreenRecorder keys({kPkKeyPgDn});
  EXPECT_EQ(ReportEnd(&r), 0);
  const auto& seen = keys.Seen();
  ASSERT_GE(seen.size(), 2u) << keys.All();
  EXPECT_NE(seen[0].find("Page 1 of 3"), std::string::npos) << seen[0];
  EXPECT_NE(seen[0].find("ALPHA-1"), std::string::npos) << seen[0];
  EXPECT_NE(seen[0].find("Three Pages"), std::string::npos) << seen[0];
  EXPECT_NE(seen[1].find("Page 2 of 3"), std::string::npos) << seen[1];
  EXPECT_NE(seen[1].find("GAMMA-2"), std::string::npos) << seen[1];
  EXPECT_NE(seen[1].find("BETA-2"), std::string::npos) << seen[1];
  EXPECT_EQ(seen[1].find("ALPHA-1"), std::string::npos) << seen[1];
}

TEST_F(EngineOutput, AThreePageReportPrintedToPdfFileHasThreePages) {
  const std::string pdfinfo = testrun::FindInPath("pdfinfo");
  ASSERT_FALSE(pdfinfo.empty()) << "poppler-utils is missing";
  TagRepInfo r = Direct(kRepPrinter);
  rp::TagRepSetup setup = DefaultSetup();
  // The printer name selects PDF output and exportPath says where the file goes.
  std::snprintf(setup.printer, sizeof setup.printer, "%s", rp::kRpPdfFile);
  ReportSetupPut(&r, setup);
  const std::string file = dir_ + "/three.pdf";
  std::snprintf(r.exportPath, sizeof r.exportPath, "%s", file.c_str());
  ASSERT_EQ(ReportOutputStart(&r, "Three Pages"), 1);
  ThreePages(&r);
  ScreenRecorder keys;  // the message that names the file
  EXPECT_EQ(ReportEnd(&r), 0);
  const std::string info = testrun::Run({pdfinfo, file}).out;
  const size_t at = info.find("Pages:");
  ASSERT_NE(at, std::string::npos) << info;
  // "Pages:" has six characters, and atoi skips the blanks before the number.
  EXPECT_EQ(std::atoi(info.c_str() + at + 6), 3) << info;
  for (int page = 1; page <= 3; ++page) {
    // The same number after -f and -l limits pdftotext to one page, and "-" sends the text to
    // standard output, so a line printed on the wrong page fails here.
    const std::string text = testrun::Run({testrun::FindInPath("pdftotext"), "-layout", "-f", std::to_string(page),
                                           "-l", std::to_string(page), file, "-"})
                                 .out;
    EXPECT_NE(text.find("ALPHA-" + std::to_string(page)), std::string::npos) << text;
    EXPECT_NE(text.find("DELTA-" + std::to_string(page)), std::string::npos) << text;
  }
}

// A fake desktop viewer first on PATH that notes what it was asked to open.
class OpenWhenDone : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    bin_ = dir_ + "/bin";
    std::filesystem::create_directories(bin_);
    log_ = dir_ + "/opened.log";
    const std::string script = bin_ + "/xdg-open";
    // The quoted $@ keeps the arguments apart and logs one line for each, so a path split at its
    // blanks would show as several lines. The temporary stream closes the file at the end of the
    // statement, before the script can be run.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log_ << "'; done\n";
    chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    // PATH belongs to the whole test process, so TearDown has to put the old value back for the
    // tests that follow.
    setenv("PATH", (bin_ + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    WriterTest::TearDown();
  }
  void Export(const std::string& file) {
    TagRepInfo r = Direct(kRepExport);
    r.exportKind = kRepExportPaged;
    r.openWhenDone = 1;
    std::snprintf(r.exportPath, sizeof r.exportPath, "%s", file.c_str());
    ASSERT_EQ(ReportOutputStart(&r, "Export"), 1);
    ReportWriteText(&r, "exported", 0, 1);
    EXPECT_EQ(ReportEnd(&r), 0);
  }
  std::string bin_, log_, oldPath_;
};

TEST_F(OpenWhenDone, AKnownKindOpensWithTheViewerByArgumentVector) {
  // A shell would split this name at the blanks, run what follows the semicolon and expand $(...).
  // The extension in capitals must still be recognised.
  const std::string file = dir_ + "/out; rm -rf x $(echo y).PDF";
  Export(file);
  EXPECT_EQ(Read(log_), file + "\n") << "one argument, as it stands, no shell";
}

TEST_F(OpenWhenDone, AnotherKindIsNamedInAMessage) {
  ScreenRecorder screens;
  const std::string file = dir_ + "/out.prn";
  Export(file);
  EXPECT_EQ(Read(log_), "") << "not opened";
  EXPECT_TRUE(screens.SawMessage(30102)) << screens.All();
  EXPECT_TRUE(screens.Saw("out.prn")) << screens.All();
}

TEST(ReportMessages, EveryMessageTheWriterShowsIsInTheMessageFile) {
  // The list is kept by hand: a message number newly used by the writer has to be added here to be
  // checked.
  for (int n : {367, 401, 523, 610, 1043, 1051, 1057, 1439, 1469, 1581, 1731, 30102, 30007}) {
    std::vector<std::string> lines;
    EXPECT_EQ(PkMessageLines(n, &lines), 0) << n;
    EXPECT_FALSE(lines.empty()) << n;
  }
}

}  // namespace

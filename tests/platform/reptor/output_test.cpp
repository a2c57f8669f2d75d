// Ending a job: preview, PDF, text and HTML, the busy indicator, failures
// that leave nothing behind, and Esc while pages render.
#include <sys/stat.h>

#include "panelkit/busy.h"
#include "run.h"
#include "rptest.h"
#include "screens.h"

using namespace rp;
using namespace rptest;

namespace {

// The exit status is not looked at; if the tool fails, its output simply lacks the fields the
// callers search for.
std::string Pdfinfo(const std::string& file) { return testrun::Run({testrun::FindInPath("pdfinfo"), file}).out; }
int PdfPages(const std::string& file) {
  std::string info = Pdfinfo(file);
  size_t at = info.find("Pages:");
  // "Pages:" is six characters long, so the number is read from just after it, and atoi skips the
  // padding. The -1 cannot be mistaken for a page count.
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}
// Giving the same number as first and last page limits the output to one page, and the closing "-"
// sends it to standard output. The -layout option keeps texts in their printed positions, which
// the comparisons of lines and offsets depend on.
std::string PdfPageText(const std::string& file, int page) {
  return testrun::Run({testrun::FindInPath("pdftotext"), "-layout", "-f", std::to_string(page), "-l",
                       std::to_string(page), file, "-"})
      .out;
}
// Blank lines are kept, so an index in the result is the line's number on the page. A newline at
// the very end adds no extra empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}
// Matches a part of a line and returns the first hit, or -1 when the text is nowhere.
int LineOf(const std::vector<std::string>& lines, const std::string& text) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
  return -1;
}

// Three letter pages, each page's texts on their own lines: the top line, two
// texts sharing line 5 in order, and line 20 below them.
void ExpectThreePagePdf(const std::string& file) {
  // A failed ASSERT leaves this helper but not the test that called it.
  ASSERT_FALSE(testrun::FindInPath("pdfinfo").empty()) << "poppler-utils is missing";
  std::string info = Pdfinfo(file);
  EXPECT_EQ(PdfPages(file), 3) << info;
  // A point is 1/72 inch, so 612 x 792 is 8.5 by 11 inches.
  EXPECT_NE(info.find("612 x 792 pts (letter)"), std::string::npos) << info;
  for (int p = 1; p <= 3; ++p) {
    std::string n = std::to_string(p);
    auto lines = Lines(PdfPageText(file, p));
    int alpha = LineOf(lines, "ALPHA-" + n), gamma = LineOf(lines, "GAMMA-" + n), beta = LineOf(lines, "BETA-" + n),
        delta = LineOf(lines, "DELTA-" + n);
    ASSERT_GE(alpha, 0) << "page " << p;
    EXPECT_EQ(gamma, beta) << "texts of one line stay on it";
    // Alpha is known to be 0 or more here, so this also proves that GAMMA was found; two missing
    // texts would both be -1 and pass the equality above.
    EXPECT_LT(alpha, gamma);
    EXPECT_LT(beta, delta);
    // Both texts are on the same line, so their offsets in it give the order from left to right.
    EXPECT_LT(lines[gamma].find("GAMMA"), lines[beta].find("BETA"));
    // p % 3 + 1 names a different page each time: 2 for page 1, 3 for page 2 and 1 for page 3.
    EXPECT_EQ(LineOf(lines, "ALPHA-" + std::to_string(p % 3 + 1)), -1) << "another page's text on page " << p;
  }
}

TEST(Output, ThePreviewPagesWithPgDnPgUpHomeAndEnd) {
  Job job(JobSpec{kRpDevicePreview});
  ThreePages(job);
  // ThreePages leaves its third page open, so this text lands on page 3, far enough down that the
  // screen does not show it at first.
  job.Put(0, 40, "FAR-DOWN");
  // The recorder keeps the screen as it stood at each wait for a key, so the first entry is the
  // screen before PgDn and entry i shows the effect of key i - 1. The second PgUp is pressed on
  // page 1 and has to stay there.
  ScreenRecorder keys({kPkKeyPgDn, kPkKeyEnd, kPkKeyPgUp, kPkKeyHome, kPkKeyPgUp, kPkKeyEnd});
  // These scroll within page 3. The Esc that follows closes the preview, so the last screen seen
  // is the one after the nineteenth Down.
  for (int i = 0; i < 19; ++i) keys.FeedKeys({kPkKeyDown});
  keys.FeedKeys({kPkKeyEsc});
  EXPECT_EQ(job.End(), kRpEnded);
  const auto& seen = keys.Seen();
  // Start 1, PgDn 2, End 3, PgUp 2, Home 1, PgUp still 1, End 3.
  const int expected[] = {1, 2, 3, 2, 1, 1, 3};
  // Stops the test before the indexed reads below if the preview waited fewer than seven times.
  ASSERT_GE(seen.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    std::string n = std::to_string(expected[i]);
    EXPECT_NE(seen[i].find("Page " + n + " of 3"), std::string::npos) << "wait " << i << "\n" << seen[i];
    EXPECT_NE(seen[i].find("ALPHA-" + n), std::string::npos) << "wait " << i << "\n" << seen[i];
    EXPECT_NE(seen[i].find("Trial Balance"), std::string::npos);
  }
  EXPECT_EQ(seen[6].find("FAR-DOWN"), std::string::npos) << "line 40 is below the screen";
  EXPECT_NE(seen.back().find("FAR-DOWN"), std::string::npos) << "and comes up with the arrow keys";
  // Page 3's top line has scrolled off, which shows that the view moved and did not just grow.
  EXPECT_EQ(seen.back().find("ALPHA-3"), std::string::npos);
  EXPECT_FALSE(PkScreenContains("Page 3 of 3")) << "the pager is gone";
}

TEST(Output, APrintToPdfFileAndAPdfExportGiveThreeLetterPages) {
  Scratch dir;
  {
    // With kRpPdfFile as the printer name, a printer job writes a PDF to the path it was given.
    Job job(JobSpec{kRpDevicePrinter, dir / "printed.pdf", kRpPdfFile});
    ThreePages(job);
    ASSERT_EQ(job.End(), kRpEnded) << VorReportLastMessage();
  }
  ExpectThreePagePdf(dir / "printed.pdf");
  {
    // The extension of the path selects the export format, and capitals must work like small
    // letters.
    Job job(JobSpec{kRpDeviceExport, dir / "export.PDF"});
    ThreePages(job);
    ASSERT_EQ(job.End(), kRpEnded) << VorReportLastMessage();
  }
  ExpectThreePagePdf(dir / "export.PDF");
  // Exactly the two reports may remain, so a temporary file left by either job would make the
  // count wrong.
  EXPECT_EQ(dir.Files().size(), 2u) << "no work files stay behind";
}

TEST(Output, APdfFileWithoutAPathIsNamedAfterTheTitleInTheProgramFolder) {
  Scratch dir;
  // The path is left empty on purpose; the last value is the folder where the engine should then
  // put its file.
  JobSpec spec{kRpDevicePrinter, "", kRpPdfFile, dir.path()};
  spec.title = "Aged/Receivables: March";
  Job job(spec);
  job.Put(0, 0, "one page");
  // Records the screen during End, so the file's name can be looked for there as well as in the
  // last message.
  ScreenRecorder keys;
  ASSERT_EQ(job.End(), kRpEnded) << VorReportLastMessage();
  // The slash and the colon cannot stay in the file name and each becomes an underscore, while the
  // space is kept.
  std::string file = dir / "Aged_Receivables_ March.pdf";
  EXPECT_NE(std::string(VorReportLastMessage()).find(file), std::string::npos) << VorReportLastMessage();
  EXPECT_TRUE(keys.Saw("Aged_Receivables_ March.pdf")) << keys.All();
  EXPECT_EQ(PdfPages(file), 1);
}

TEST(Output, PdfEmbedsItsFontAndPrintsLineDrawingAndAccents) {
  Scratch dir;
  Job job(JobSpec{kRpDeviceExport, dir / "chars.pdf"});
  // Defines font 0 as bold. The first text below names font 0 and the second names no font, so the
  // file should need both the bold and the regular face.
  job.Send(FontPacket(0, 14, kRpStyleBold));
  // Reports carry code page 437 bytes: 82 is é and C4 is the horizontal line. The space after each
  // group matters in the source too, since a hex escape takes in any hex digits that follow it
  // directly.
  job.Put(0, 0, "Caf\x82 \xC4\xC4\xC4 Total", 0);
  job.Put(0, 2, "plain body");
  ASSERT_EQ(job.End(), kRpEnded) << VorReportLastMessage();
  std::string text = PdfPageText(dir / "chars.pdf", 1);
  EXPECT_NE(text.find("Café ─── Total"), std::string::npos) << text;
  std::string fonts = testrun::Run({testrun::FindInPath("pdffonts"), dir / "chars.pdf"}).out;
  EXPECT_NE(fonts.find("DejaVuSansMono-Bold"), std::string::npos) << fonts;
  // The trailing space keeps the bold face's name from matching, so this finds the regular face
  // alone.
  EXPECT_NE(fonts.find("DejaVuSansMono "), std::string::npos) << fonts;
  // pdffonts prints yes or no in padded columns, so a font that is not embedded would show a "no"
  // followed by spaces.
  EXPECT_EQ(fonts.find(" no  "), std::string::npos) << "every font is embedded\n" << fonts;
}

// A 2x2 red PNG.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08\x02"
    "\x00\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x44\x0c\x10\x0a"
    "\x00\x1f\xee\x03\xfd\x8b\x5f\x14\xd4\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    73);

// Column and line are narrowed to 16 bits, so callers must pass values that fit. The remaining
// fields are the same for each picture, which leaves path and position as the differences between
// packets.
Bytes PicturePacket(const std::string& path, int column, int line) {
  auto p = Packet<RpPicturePacket>(kRpPicture);
  Copy(p.path, sizeof p.path, path);
  p.column = static_cast<int16_t>(column), p.line = static_cast<int16_t>(line), p.twentySix = 26, p.height = 4;
  p.widthCode = -2, p.one = 1;
  return BytesOf(p);
}

TEST(Output, PicturesArePngFilesAndAHugeOneIsLeftOut) {
  Scratch dir;
  std::ofstream(dir / "logo.png", std::ios::binary) << kPng;
  std::string huge = kPng;
  // Bytes 16 to 19 of a PNG hold its width, highest byte first. Setting the first one turns 00 00
  // 00 02 into 01 00 00 02, which is 2^24 + 2.
  huge[16] = '\x01';  // the header claims a width of 16,777,218
  std::ofstream(dir / "huge.png", std::ios::binary) << huge;
  // The name says PNG but the content starts like a GIF, so the engine has to judge by the bytes
  // and not by the extension.
  std::ofstream(dir / "notpng.png") << "GIF89a";
  Job job(JobSpec{kRpDeviceExport, dir / "pictures.pdf"});
  // One usable picture and three bad ones, each at its own column. A bad picture is dropped from
  // the page without failing the job: End still has to give kRpEnded and the text below still has
  // to print.
  job.Send(PicturePacket(dir / "logo.png", 0, 0));
  job.Send(PicturePacket(dir / "huge.png", 20, 0));
  job.Send(PicturePacket(dir / "notpng.png", 40, 0));
  job.Send(PicturePacket(dir / "missing.png", 60, 0));
  job.Put(0, 5, "under the logo");
  ASSERT_EQ(job.End(), kRpEnded) << VorReportLastMessage();
  std::string images = testrun::Run({testrun::FindInPath("pdfimages"), "-list", dir / "pictures.pdf"}).out;
  auto lines = Lines(images);
  ASSERT_EQ(lines.size(), 3u) << "two heading lines and one picture\n" << images;
  EXPECT_NE(lines[2].find(" 2 "), std::string::npos) << images;
}

Bytes OverlayPacket(const std::string& path) {
  auto o = Packet<RpOverlayPacket>(kRpOverlay);
  Copy(o.path, sizeof o.path, path);
  o.one = 1;
  return BytesOf(o);
}

TEST(Output, APageImageOverlayLiesBehindEveryPageAndNothingElseIsTaken) {
  Scratch dir;
  std::ofstream(dir / "FORM.LZR", std::ios::binary) << kPng;
  // This file exists and has the same extension as the form, so it can be refused only for what it
  // holds.
  std::ofstream(dir / "TEXT.LZR") << "not a page image";
  Job job(JobSpec{kRpDeviceExport, dir / "form.pdf"});
  // An unusable overlay is refused as soon as its packet is sent, unlike an unusable picture,
  // which is accepted and then left out. The engine is called directly here because the return
  // value is what is being tested.
  EXPECT_EQ(VorReportEngine(job.handle(), kRpOpCommand, OverlayPacket(dir / "TEXT.LZR").data()), kRpRefused);
  EXPECT_EQ(VorReportEngine(job.handle(), kRpOpCommand, OverlayPacket(dir / "FORM.LZR").data()), 0)
      << VorReportLastMessage();
  // The overlay was sent once, before any text, and must still lie behind the page begun after the
  // break.
  job.Put(0, 1, "first page");
  job.NewPage(1);
  job.Put(0, 1, "second page");
  ASSERT_EQ(job.End(), kRpEnded) << VorReportLastMessage();
  std::string images = testrun::Run({testrun::FindInPath("pdfimages"), "-list", dir / "form.pdf"}).out;
  auto lines = Lines(images);
  // pdfimages lists an image once for each page that uses it, so two headings plus two pages make
  // four lines.
  ASSERT_EQ(lines.size(), 4u) << "two heading lines and the form on each page\n" << images;
  EXPECT_NE(PdfPageText(dir / "form.pdf", 2).find("second page"), std::string::npos);
}

TEST(Output, AtPitch17A136ColumnLineFitsOnTheLetterPage) {
  // Pitch is characters per inch. At 10, a letter page 8.5 inches wide has room for at most 85
  // columns, so column 120 falls off it. At 17, 136 columns take 8 inches and fit.
  for (int pitch : {10, 17}) {
    Scratch dir;
    Job job(JobSpec{kRpDeviceExport, dir / "wide.pdf"});
    auto layout = Packet<RpPageLayoutPacket>(kRpPageLayout);
    layout.pitch = pitch;
    layout.lineSpacing = 6;
    job.Send(BytesOf(layout));
    job.Put(0, 0, "LEFT-EDGE");
    job.Put(120, 0, "COLUMN-120");
    // A font defined after text has already been placed still applies to the texts that name it
    // later.
    job.Send(FontPacket(1, 10, kRpStyleItalic));
    job.Put(0, 2, "slanted", 1);
    ASSERT_EQ(job.End(), kRpEnded) << VorReportLastMessage();
    std::string text = PdfPageText(dir / "wide.pdf", 1);
    EXPECT_NE(text.find("LEFT-EDGE"), std::string::npos);
    // Compares two truths: the text must be there at pitch 17 and must be missing at pitch 10.
    EXPECT_EQ(text.find("COLUMN-120") != std::string::npos, pitch == 17) << "pitch " << pitch << "\n" << text;
    std::string fonts = testrun::Run({testrun::FindInPath("pdffonts"), dir / "wide.pdf"}).out;
    EXPECT_NE(fonts.find("DejaVuSansMono-Oblique"), std::string::npos) << fonts;
  }
}

TEST(Output, ATextExportHasItsPagesSplitByFormFeeds) {
  Scratch dir;
  Job job(JobSpec{kRpDeviceExport, dir / "three.txt"});
  ThreePages(job);
  auto rule = Packet<RpRulePacket>(kRpRule);
  // From column 10 to column 20 gives ten characters, 10 to 19, because the end column is not
  // drawn. Both lines are 6, which makes the rule horizontal. It goes on page 3, which ThreePages
  // leaves open.
  rule.columnFrom = 10, rule.lineFrom = 6, rule.columnTo = 20, rule.lineTo = 6, rule.fill = '=';
  job.Send(BytesOf(rule));
  // The eight characters are right-aligned in a field of 12 columns starting at 30, so the text
  // begins at 30 + 12 - 8 = 34.
  job.Send(Text(30, 7, "1,234.50", 16, -3, 12));
  ASSERT_EQ(job.End(), kRpEnded) << VorReportLastMessage();
  std::string text = ReadFile(dir / "three.txt");
  std::vector<std::string> pages;
  size_t s = 0;
  // Each turn takes the text up to a form feed and moves one past it. No feed follows the last
  // page, so the remainder is added after the loop; three pages therefore mean two feeds.
  for (size_t e; (e = text.find('\f', s)) != std::string::npos; s = e + 1) pages.push_back(text.substr(s, e - s));
  pages.push_back(text.substr(s));
  ASSERT_EQ(pages.size(), 3u) << text;
  for (int p = 0; p < 3; ++p) {
    auto lines = Lines(pages[p]);
    std::string n = std::to_string(p + 1);
    ASSERT_GE(lines.size(), 21u);
    EXPECT_EQ(lines[0], "ALPHA-" + n);
    // GAMMA starts at column 10 and its seven characters end at 17, so 40 - 17 = 23 spaces bring
    // BETA to column 40.
    EXPECT_EQ(lines[5], std::string(10, ' ') + "GAMMA-" + n + std::string(40 - 17, ' ') + "BETA-" + n);
    EXPECT_EQ(lines[20], "DELTA-" + n);
  }
  auto last = Lines(pages[2]);
  EXPECT_EQ(last[6], std::string(10, ' ') + std::string(10, '='));
  EXPECT_EQ(last[7], std::string(34, ' ') + "1,234.50") << "right-aligned in its 12 columns";
}

TEST(Output, AnHtmlExportIsOneEscapedBlockAPageInUtf8) {
  Scratch dir;
  Job job(JobSpec{kRpDeviceHtml, dir / "report.htm"});
  job.Put(0, 0, "<b>Smith & Sons</b>");
  job.NewPage(1);
  // Code page 437 bytes for a double-line corner, bar and corner, which must come out as UTF-8
  // characters.
  job.Put(0, 0, "\xC9\xCD\xBB page two");
  job.NewPage(2);  // a break after the last line makes no empty page
  ASSERT_EQ(job.End(), kRpEnded) << VorReportLastMessage();
  std::string html = ReadFile(dir / "report.htm");
  EXPECT_NE(html.find("&lt;b&gt;Smith &amp; Sons&lt;/b&gt;"), std::string::npos) << html;
  EXPECT_EQ(html.find("<b>Smith"), std::string::npos);
  EXPECT_NE(html.find("╔═╗ page two"), std::string::npos) << html;
  size_t blocks = 0;
  // Moving one character on after a hit keeps find from returning the same block again.
  for (size_t at = 0; (at = html.find("<div class=\"page\"", at)) != std::string::npos; ++at) ++blocks;
  EXPECT_EQ(blocks, 2u);
  EXPECT_NE(html.find("charset=\"utf-8\""), std::string::npos);
}

TEST(Output, AnExportThatCannotBeWrittenFailsAndLeavesNoFile) {
  Scratch dir;
  {
    // The folder in this path does not exist. The job still accepts text, and the failure is
    // expected from End, with the path named in the message.
    Job job(JobSpec{kRpDeviceExport, dir / "missing-folder/out.txt"});
    job.Put(0, 0, "text");
    EXPECT_EQ(job.End(), kRpEndFailed);
    EXPECT_NE(std::string(VorReportLastMessage()).find("missing-folder/out.txt"), std::string::npos);
  }
  {
    std::filesystem::create_directory(dir / "taken.pdf");  // a folder stands where the file should go
    Job job(JobSpec{kRpDeviceExport, dir / "taken.pdf"});
    job.Put(0, 0, "text");
    EXPECT_EQ(job.End(), kRpEndFailed);
  }
  // An exact list, so it also rules out a leftover work file and a missing-folder that the engine
  // might have created. The check after it rules out output written inside the folder that was in
  // the way.
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"taken.pdf"});
  EXPECT_TRUE(std::filesystem::is_empty(dir / "taken.pdf"));
}

TEST(Output, TheBusyIndicatorCountsFinishedPages) {
  Scratch dir;
  // The indicator is already on the screen when the job starts, and the job must keep its count
  // current while packets come in, well before End.
  PkBusyShow(12, 1);
  Job job(JobSpec{kRpDeviceExport, dir / "busy.txt"});
  ThreePages(job);
  // Three pages were sent but the third is still open, so two are finished.
  EXPECT_TRUE(PkScreenContains("2 pages"));
  EXPECT_TRUE(PkScreenContains("Writing the report"));
  EXPECT_EQ(job.End(), kRpEnded);
  PkBusyClose();
  EXPECT_FALSE(PkScreenContains("Writing the report"));
}

// Hands keys over while the engine polls, as a person typing would.
class TypeAhead : public ScreenRecorder {
 public:
  using ScreenRecorder::ScreenRecorder;
  // Turns false once the keys are used up, so the engine is not told of a key that is not there.
  bool KeyWaiting() override { return KeysLeft() > 0; }
};

TEST(Output, EscWhilePagesRenderAndYesRemovesThePartialFile) {
  Scratch dir;
  Job job(JobSpec{kRpDeviceExport, dir / "long.pdf"});
  // 200 pages of 20 lines each give End enough work for the key to be noticed while pages are
  // still rendering. No break follows the last page, so the total shown is 200.
  for (int p = 1; p <= 200; ++p) {
    for (int l = 0; l < 60; l += 3) job.Put(0, l, "Line " + std::to_string(l) + " of page " + std::to_string(p));
    if (p < 200) job.NewPage(p);
  }
  // Created after the pages are sent, so its keys are there for End: Esc brings up the question
  // and y answers it.
  TypeAhead keys({kPkKeyEsc, 'y'});
  EXPECT_EQ(job.End(), kRpEndCancelled);
  EXPECT_NE(std::string(VorReportLastMessage()).find("stopped"), std::string::npos);
  EXPECT_TRUE(keys.Saw("Stop the report?")) << keys.All();
  EXPECT_TRUE(keys.Saw("of 200")) << keys.All();
  EXPECT_TRUE(dir.Files().empty()) << "a partial file was left";
}

TEST(Output, EscAnsweredNoGoesOnToTheEnd) {
  Scratch dir;
  Job job(JobSpec{kRpDeviceExport, dir / "kept.pdf"});
  ThreePages(job);
  // The same interruption with the other answer. The finished file must pass the full three-page
  // check, so stopping to ask may not lose or repeat a page.
  TypeAhead keys({kPkKeyEsc, 'n'});
  ASSERT_EQ(job.End(), kRpEnded) << VorReportLastMessage();
  EXPECT_TRUE(keys.Saw("Stop the report?"));
  ExpectThreePagePdf(dir / "kept.pdf");
}

}  // namespace

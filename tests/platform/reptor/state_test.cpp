// The state record, line values, line heights and blocks.
#include "rptest.h"

using namespace rp;
using namespace rptest;

namespace {

// The expected count is the paper height less the margins, times the lines an inch, with any part
// line dropped. Letter with one-inch margins gives (11 - 2) * 6 = 54; landscape uses the 8.5-inch
// side, so 51; A4 is about 11.69 inches high, which gives 70.1 and so 70.
TEST(State, LinesPerPageFollowPaperSpacingMarginsAndOrientation) {
  struct Case {
    const char* name;
    int16_t paper;
    uint8_t orientation;
    int lineSpacing;
    int top, bottom;
    int expected;
  };
  const Case cases[] = {
      {"letter at 6 lines an inch", kRpPaperLetter, 1, 6, 0, 0, 66},
      {"one-inch top and bottom margins", kRpPaperLetter, 1, 6, 100, 100, 54},
      {"landscape", kRpPaperLetter, kRpLandscape, 6, 0, 0, 51},
      {"landscape with margins", kRpPaperLetter, kRpLandscape, 6, 100, 100, 39},
      {"8 lines an inch", kRpPaperLetter, 1, 8, 0, 0, 88},
      {"legal", kRpPaperLegal, 1, 6, 0, 0, 84},
      {"A4", kRpPaperA4, 1, 6, 0, 0, 70},
      {"spacing from the 10-point body font", kRpPaperLetter, 1, 0, 0, 0, 66},
      {"half-inch margins", kRpPaperLetter, 1, 6, 50, 50, 60},
  };
  for (const Case& c : cases) {
    JobSpec spec;
    spec.device = kRpDevicePreview;
    spec.paperCode = c.paper;
    spec.orientation = c.orientation;
    spec.lineSpacing = c.lineSpacing;
    spec.margins[kRpMarginTop] = c.top;
    spec.margins[kRpMarginBottom] = c.bottom;
    // Each case opens a job of its own, since Job sends the paper and layout only while it is
    // being set up.
    Job job(spec);
    EXPECT_EQ(job.State().linesPerPage, c.expected) << c.name;
  }
}

// A line value is the number of lines a font needs, rounded up. At 6 lines an inch a line is 12
// points high, so 20 points need 2 lines, 12 need 1 and 25 need 3.
TEST(State, LineValuesAreOneUnlessAFontIsTallerThanTheSpacing) {
  Job job(JobSpec{kRpDevicePreview});
  RpStateRecord s = job.State();
  for (int f = 0; f < kRpFonts; ++f) EXPECT_EQ(s.lineValue[f], 1) << "font " << f;
  job.Send(FontPacket(3, 20));
  job.Send(FontPacket(4, 12));
  job.Send(FontPacket(5, 25));
  // The record is a copy taken at the time of the query, so it is fetched again after the fonts
  // change.
  s = job.State();
  EXPECT_EQ(s.lineValue[16], 1);
  EXPECT_EQ(s.lineValue[3], 2);
  EXPECT_EQ(s.lineValue[4], 1) << "12 points fill a line at 6 lines an inch";
  EXPECT_EQ(s.lineValue[5], 3);
  EXPECT_EQ(s.h.code, kRpState);
}

int16_t LineHeight(Job& job) {
  auto q = Packet<RpLineHeightPacket>(kRpLineHeight);
  EXPECT_EQ(VorReportEngine(job.handle(), kRpOpQuery, &q), 0);
  return q.height;
}
int CurrentFont(Job& job) {
  auto q = Packet<RpFontSelectPacket>(kRpFontSelect);
  // No font has this number, so a query that leaves the field alone cannot pass for an answer.
  q.font = 99;
  EXPECT_EQ(VorReportEngine(job.handle(), kRpOpQuery, &q), 0);
  return q.font;
}
Bytes Select(int font) {
  auto p = Packet<RpFontSelectPacket>(kRpFontSelect);
  p.font = static_cast<uint8_t>(font);
  return BytesOf(p);
}
// The line here is a line of the page, whereas BlockFont counts lines within the block from 1.
Bytes BlockBegin(int line, int font) {
  auto p = Packet<RpBlockBeginPacket>(kRpBlockBegin);
  p.line = static_cast<int16_t>(line), p.font = static_cast<int16_t>(font);
  return BytesOf(p);
}
Bytes BlockFont(int line, int font) {
  auto p = Packet<RpBlockFontPacket>(kRpBlockFont);
  p.line = static_cast<int16_t>(line), p.font = static_cast<int16_t>(font);
  return BytesOf(p);
}
// Gives -1 when the engine refuses the query, so a test can check for that without recording a
// failure here.
int BlockHeight(Job& job, int lines) {
  auto q = Packet<RpBlockHeightPacket>(kRpBlockHeight);
  q.lines = static_cast<int16_t>(lines);
  if (VorReportEngine(job.handle(), kRpOpQuery, &q) != 0) return -1;
  return q.height;
}
Bytes BlockEnd(int line) {
  auto p = Packet<RpBlockEndPacket>(kRpBlockEnd);
  p.line = static_cast<int16_t>(line);
  return BytesOf(p);
}

TEST(State, TheLineHeightIsTheCurrentFontsLineValueAndOneInsideABlock) {
  Job job(JobSpec{kRpDevicePreview});
  job.Send(FontPacket(3, 20));
  EXPECT_EQ(LineHeight(job), 1);
  job.Send(Select(3));
  EXPECT_EQ(CurrentFont(job), 3);
  EXPECT_EQ(LineHeight(job), 2);
  // The block starts with the same tall font, so the drop from 2 to 1 comes from the block alone.
  // When the block ends, the selected font counts again.
  job.Send(BlockBegin(4, 3));
  EXPECT_EQ(LineHeight(job), 1);
  job.Send(BlockEnd(4));
  EXPECT_EQ(LineHeight(job), 2);
}

TEST(State, ABlockIsAsHighAsItsLinesAndItsLinesLandWhereTheirHeightsPutThem) {
  Scratch dir;
  Job job(JobSpec{kRpDeviceExport, dir / "block.txt"});
  job.Send(FontPacket(3, 20));
  job.Put(0, 9, "above");
  job.Send(BlockBegin(10, 16));
  job.Send(BlockFont(1, 16));
  job.Put(0, 10, "first");
  job.Send(BlockFont(2, 3));
  job.Put(0, 11, "tall", 3);
  job.Send(BlockFont(3, 16));
  job.Put(0, 12, "third");
  EXPECT_EQ(BlockHeight(job, 1), 1);
  EXPECT_EQ(BlockHeight(job, 3), 4);
  // Goes through Command because Send would record the expected refusal as a failure.
  EXPECT_EQ(job.Command(BlockBegin(12, 16)), kRpRefused) << "blocks do not nest";
  job.Send(BlockEnd(13));
  EXPECT_EQ(BlockHeight(job, 3), -1) << "no block is open any more";
  job.Send(BlockFont(2, 5));  // no block open: taken, changes nothing
  job.Put(0, 14, "after");
  // The job is ended before the exported file is read, so that the output is complete.
  ASSERT_EQ(job.End(), kRpEnded) << VorReportLastMessage();
  std::string text = ReadFile(dir / "block.txt");
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_GE(lines.size(), 15u) << text;
  EXPECT_EQ(lines[9], "above");
  EXPECT_EQ(lines[10], "first");
  EXPECT_EQ(lines[11], "tall");
  // The second line of the tall text's height, left empty.
  EXPECT_EQ(lines[12], "");
  EXPECT_EQ(lines[13], "third");
  EXPECT_EQ(lines[14], "after");
}

}  // namespace

// Packet checks: every command and query at its exact length is taken, and
// anything malformed is refused while the job goes on.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "rptest.h"

using namespace rp;
using namespace rptest;

namespace {

// One call to the engine: the operation to use and the raw bytes to pass. The name appears in
// failure messages and, in the malformed cases, in the report itself.
struct PacketCase {
  const char* name;
  int32_t op;
  Bytes packet;
};

Bytes Title() {
  auto t = Packet<RpTitlePacket>(kRpTitle);
  Copy(t.product, sizeof t.product, "VANTREL REPORT");
  return BytesOf(t);
}
// A page layout with pitch 0 is refused, so these values have to be set for the packet to count as
// valid.
Bytes Layout() {
  auto l = Packet<RpPageLayoutPacket>(kRpPageLayout);
  l.pitch = 17;
  l.lineSpacing = 8;
  return BytesOf(l);
}
Bytes Rule() {
  auto r = Packet<RpRulePacket>(kRpRule);
  r.columnFrom = 10, r.lineFrom = 3, r.columnTo = 30, r.lineTo = 3, r.fill = '=', r.three = 3, r.lineValue = 1;
  return BytesOf(r);
}
Bytes Box() {
  auto b = Packet<RpBoxPacket>(kRpBox);
  b.columnFrom = 2, b.lineFrom = 2, b.columnTo = 50, b.lineTo = 8, b.one = 1, b.value = 20;
  return BytesOf(b);
}
// The file does not exist, yet the packet is well formed and is taken: a picture's path is not a
// reason to refuse it.
Bytes Picture() {
  auto p = Packet<RpPicturePacket>(kRpPicture);
  Copy(p.path, sizeof p.path, "/nonexistent/logo.png");
  p.column = 60, p.line = 0, p.twentySix = 26, p.height = 4, p.widthCode = -2, p.one = 1;
  return BytesOf(p);
}
// A one-pixel PNG page image, written once where the overlay packets name it.
std::string OverlayImage() {
  // The static makes the file once per process, at the first use. The process id in its name keeps
  // test programs running at the same time from writing over each other's image.
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / ("rp-overlay-" + std::to_string(getpid()) + ".LZR")).string();
    static const char kPng[] = "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\x00\x01\x00\x00\x05\x00\x01\x0d\x0a\x2d\xb4\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    // Written by size because the image contains zero bytes, which would end it early if it were
    // handled as a C string. The - 1 leaves out the terminating NUL of the literal.
    std::ofstream(p, std::ios::binary).write(kPng, sizeof kPng - 1);
    return p;
  }();
  return path;
}
// The default argument is evaluated at the call, so the image exists before a packet that relies
// on it is sent.
Bytes Overlay(const std::string& path = OverlayImage()) {
  auto o = Packet<RpOverlayPacket>(kRpOverlay);
  Copy(o.path, sizeof o.path, path.c_str());
  o.one = 1;
  return BytesOf(o);
}
// A plain text has no fixed size: 13 bytes of header and fields are followed by just the
// characters, with no padding and no NUL. The length word covers both parts, so "42" gives 15 and
// 387 characters give 400.
Bytes PlainText(const std::string& text, int font = 16) {
  auto t = Packet<RpPlainTextPacket>(kRpPlainText);
  t.column = 70, t.line = 4, t.code = -1, t.font = static_cast<uint8_t>(font);
  t.textLength = static_cast<int16_t>(text.size());
  t.h.length = static_cast<int16_t>(sizeof t + text.size());
  Bytes b = BytesOf(t);
  b.insert(b.end(), text.begin(), text.end());
  return b;
}
// Builds a short packet with one or two 16-bit values directly behind the four bytes of code and
// length. The first is cut to whatever room the type has, so a one-byte body gets one byte, and
// the second is written only if the type is at least 8 bytes long.
template <typename T>
Bytes Small(int16_t code, int16_t a = 0, int16_t b = 0) {
  T p = Packet<T>(code);
  std::memcpy(reinterpret_cast<uint8_t*>(&p) + 4, &a, std::min<size_t>(2, sizeof p - 4));
  if (sizeof p >= 8) std::memcpy(reinterpret_cast<uint8_t*>(&p) + 6, &b, 2);
  return BytesOf(p);
}
// Builds a packet from its length alone, with the value in the first byte after the header and
// zeros behind it. The length must be at least 5 for that byte to exist.
Bytes Byte(int16_t code, int16_t length, uint8_t value) {
  Bytes b(static_cast<size_t>(length), 0);
  std::memcpy(b.data(), &code, 2);
  std::memcpy(b.data() + 2, &length, 2);
  b[4] = value;
  return b;
}

// Every code, in an order that keeps the block codes valid.
std::vector<PacketCase> Accepted() {
  // The block height query and block end are refused while no block is open, so they have to stay
  // behind block begin. Texts appear at their limits too: 356 fixed bytes plus 156 characters make
  // the length word 512.
  return {
      {"title", kRpOpCommand, Title()},
      {"margins", kRpOpCommand, BytesOf(Packet<RpMarginsPacket>(kRpMargins))},
      {"code 5", kRpOpCommand, BytesOf(Packet<RpCode5Packet>(kRpCode5))},
      {"page layout", kRpOpCommand, Layout()},
      {"font", kRpOpCommand, FontPacket(22, 14, kRpStyleBold | kRpStyleUnderline)},
      {"state query", kRpOpQuery, BytesOf(Packet<RpStateRecord>(kRpState))},
      {"document begin", kRpOpCommand, BytesOf(Packet<RpDocumentBeginPacket>(kRpDocumentBegin))},
      {"text", kRpOpCommand, Text(5, 1, "Accounts receivable")},
      {"text of 156 characters (length word 512)", kRpOpCommand, Text(0, 2, std::string(156, 'x'))},
      {"rule", kRpOpCommand, Rule()},
      {"box", kRpOpCommand, Box()},
      {"picture", kRpOpCommand, Picture()},
      {"overlay", kRpOpCommand, Overlay()},
      {"plain text", kRpOpCommand, PlainText("42")},
      {"plain text of 387 characters", kRpOpCommand, PlainText(std::string(387, 'y'))},
      {"copies", kRpOpCommand, Small<RpCopiesPacket>(kRpCopies, 3)},
      {"selection parameters", kRpOpCommand, BytesOf(Packet<RpSelParamsPacket>(kRpSelParams))},
      {"width font", kRpOpCommand, Byte(kRpWidthFont, 9, 17)},
      {"select font", kRpOpCommand, Byte(kRpFontSelect, 5, 3)},
      {"font query", kRpOpQuery, Byte(kRpFontSelect, 5, 0)},
      {"line height query", kRpOpQuery, BytesOf(Packet<RpLineHeightPacket>(kRpLineHeight))},
      {"block begin", kRpOpCommand, Small<RpBlockBeginPacket>(kRpBlockBegin, 10, 16)},
      {"block font", kRpOpCommand, Small<RpBlockFontPacket>(kRpBlockFont, 1, 16)},
      {"block height query", kRpOpQuery, Small<RpBlockHeightPacket>(kRpBlockHeight, 1)},
      {"block end", kRpOpCommand, Small<RpBlockEndPacket>(kRpBlockEnd, 11)},
      {"new page", kRpOpCommand, Small<RpNewPagePacket>(kRpNewPage, 1)},
  };
}

// Changes the length a packet claims. If the claim is larger than the data, the buffer grows with
// zeros, so reading as far as claimed stays inside it. A smaller claim leaves the bytes in place,
// and a negative one counts as 0 for the growth.
Bytes WithLength(Bytes b, int16_t length) {
  std::memcpy(b.data() + 2, &length, 2);
  if (b.size() < static_cast<size_t>(std::max<int16_t>(length, 0))) b.resize(length, 0);
  return b;
}
// The length stays that of the packet it was made from, so just the code is wrong.
Bytes WithCode(Bytes b, int16_t code) {
  std::memcpy(b.data(), &code, 2);
  return b;
}

std::vector<PacketCase> Refused() {
  // Starts from the longest text that is accepted, then raises both the text length at offset 11
  // and the length word by one. The two still agree with each other, 356 + 157 = 513, so the
  // refusal has to come from the limit of 156 characters.
  Bytes longText = Text(0, 1, std::string(156, 'z'));
  int16_t len157 = 157;
  std::memcpy(longText.data() + 11, &len157, 2);
  longText = WithLength(longText, static_cast<int16_t>(356 + 157));
  Bytes openFace = FontPacket(4, 10);
  std::memset(openFace.data() + 5, 'F', 32);  // the face fills its field: no NUL
  // Font 22 is accepted above, so 23 is tried in each of the five packet kinds here that carry a
  // font number. "abc" needs 356 + 3 = 359, which makes 358 one short. The two cases without a
  // block work because no earlier packet in the list succeeds in opening one.
  std::vector<PacketCase> cases = {
      {"unknown code 2", kRpOpCommand, WithCode(BytesOf(Packet<RpCode5Packet>(kRpCode5)), 2)},
      {"unknown code 138", kRpOpCommand, WithCode(Text(0, 0, "x"), 138)},
      {"unknown code 255", kRpOpCommand, WithCode(BytesOf(Packet<RpNewPagePacket>(kRpNewPage)), 255)},
      {"unknown code -1", kRpOpQuery, WithCode(BytesOf(Packet<RpLineHeightPacket>(kRpLineHeight)), -1)},
      {"a command sent as a query", kRpOpQuery, Rule()},
      {"a query sent as a command", kRpOpCommand, BytesOf(Packet<RpStateRecord>(kRpState))},
      {"an overlay that is no page image", kRpOpCommand, Overlay("/work/no-such-form.LZR")},
      {"font 23 in a font packet", kRpOpCommand, FontPacket(23, 10)},
      {"font 23 in a text", kRpOpCommand, Text(0, 1, "x", 23)},
      {"font 23 in a plain text", kRpOpCommand, PlainText("1", 23)},
      {"font 23 selected", kRpOpCommand, Byte(kRpFontSelect, 5, 23)},
      {"font 23 for a block", kRpOpCommand, Small<RpBlockBeginPacket>(kRpBlockBegin, 1, 23)},
      {"text longer than its field", kRpOpCommand, longText},
      {"plain text longer than its field", kRpOpCommand, WithLength(PlainText(std::string(388, 'y')), 13 + 388)},
      {"text length word one short", kRpOpCommand, WithLength(Text(0, 1, "abc"), 358)},
      {"text holding a NUL", kRpOpCommand, Text(0, 1, std::string("a\0b", 3))},
      {"face name not ended in its field", kRpOpCommand, openFace},
      {"column past the line", kRpOpCommand, Text(321, 1, "x")},
      {"negative line", kRpOpCommand, Text(0, -1, "x")},
      {"unknown alignment", kRpOpCommand, Text(0, 1, "x", 16, -7)},
      {"rule past the line", kRpOpCommand, [] { auto r = Packet<RpRulePacket>(kRpRule); r.columnTo = 400; return BytesOf(r); }()},
      {"no copies", kRpOpCommand, Small<RpCopiesPacket>(kRpCopies, 0)},
      {"pitch 0", kRpOpCommand, BytesOf(Packet<RpPageLayoutPacket>(kRpPageLayout))},
      {"margins that leave no paper", kRpOpCommand, [] { auto m = Packet<RpMarginsPacket>(kRpMargins); m.margins[kRpMarginTop] = 600; m.margins[kRpMarginBottom] = 500; return BytesOf(m); }()},
      {"block end with no block", kRpOpCommand, Small<RpBlockEndPacket>(kRpBlockEnd, 3)},
      {"block height with no block", kRpOpQuery, Small<RpBlockHeightPacket>(kRpBlockHeight, 1)},
  };
  // Every fixed-length code one byte long and one byte short.
  for (const PacketCase& c : Accepted()) {
    // The code is at offset 0 and the length at offset 2. They are copied out because a byte
    // vector gives no promise about alignment for 16-bit reads.
    int16_t code, length;
    std::memcpy(&code, c.packet.data(), 2);
    std::memcpy(&length, c.packet.data() + 2, 2);
    // The right length of these two depends on their text, and they have length cases of their own
    // above.
    if (code == kRpText || code == kRpPlainText) continue;
    cases.push_back({"length word one more", c.op, WithLength(c.packet, static_cast<int16_t>(length + 1))});
    cases.push_back({"length word one less", c.op, WithLength(c.packet, static_cast<int16_t>(length - 1))});
  }
  return cases;
}

TEST(Packets, EveryCodeAtItsExactLengthIsTaken) {
  Scratch dir;
  Job job(JobSpec{kRpDeviceExport, dir / "all.txt"});
  // A single job takes the whole list in order, since the block packets depend on the ones before
  // them. Taking each case by value gives a query a copy to write its answer into.
  for (PacketCase c : Accepted())
    EXPECT_EQ(VorReportEngine(job.handle(), c.op, c.packet.data()), 0) << c.name << ": " << VorReportLastMessage();
  EXPECT_EQ(job.End(), kRpEnded) << VorReportLastMessage();
}

TEST(Packets, MalformedPacketsAreRefusedAndTheJobGoesOn) {
  Scratch dir;
  Job job(JobSpec{kRpDeviceExport, dir / "out.txt"});
  // Moves down after each case, so the marker texts do not print over one another.
  int line = 0;
  for (PacketCase c : Refused()) {
    // The marker sent after each refusal proves that the job still takes packets at that point,
    // not just at the end.
    EXPECT_EQ(VorReportEngine(job.handle(), c.op, c.packet.data()), kRpRefused) << c.name;
    EXPECT_STRNE(VorReportLastMessage(), "") << c.name;
    job.Put(0, line++, std::string("after ") + c.name);
  }
  ASSERT_EQ(job.End(), kRpEnded) << VorReportLastMessage();
  std::string out = ReadFile(dir / "out.txt");
  int shown = 0;
  // Refused builds the same list again, and each marker found adds 1.
  for (PacketCase c : Refused()) shown += out.find(std::string("after ") + c.name) != std::string::npos;
  EXPECT_EQ(shown, static_cast<int>(Refused().size())) << out;
  // The oversized text was made of the letter z, and no marker contains three in a row.
  EXPECT_EQ(out.find("zzz"), std::string::npos) << "a refused text was kept";
}

TEST(Packets, AnEndedOrUnknownHandleRefusesEveryOperation) {
  Scratch dir;
  Job job(JobSpec{kRpDeviceExport, dir / "out.txt"});
  job.Put(0, 0, "only line");
  // Kept from before End, so the number can still be tried once the job is gone.
  int32_t h = job.handle();
  ASSERT_EQ(job.End(), kRpEnded);
  Bytes text = Text(0, 1, "late");
  auto state = Packet<RpStateRecord>(kRpState);
  EXPECT_EQ(VorReportEngine(h, kRpOpCommand, text.data()), kRpRefused);
  EXPECT_EQ(VorReportEngine(h, kRpOpQuery, &state), kRpRefused);
  // A refused query must leave the caller's record as it was, here zero.
  EXPECT_EQ(state.linesPerPage, 0);
  EXPECT_EQ(VorReportEngine(h, kRpOpEnd, nullptr), kRpRefused);
  EXPECT_EQ(VorReportEngine(0, kRpOpCommand, text.data()), kRpRefused);
  // 7 is not an operation, and the handle has ended as well.
  EXPECT_EQ(VorReportEngine(h, 7, text.data()), kRpRefused);
  // The exact content shows that the late text did not reach the finished file.
  EXPECT_EQ(ReadFile(dir / "out.txt"), "only line\n");
}

// A cancelled job writes nothing and takes nothing more.
TEST(Packets, ACancelledJobProducesNothing) {
  Scratch dir;
  Job job(JobSpec{kRpDeviceExport, dir / "out.txt"});
  job.Put(0, 0, "never shown");
  const int32_t h = job.handle();
  // Cancelling reports the same result as Esc answered with yes during End. After it the handle is
  // spent, so text, end and a second cancel are all refused.
  EXPECT_EQ(VorReportEngine(h, kRpOpCancel, nullptr), kRpEndCancelled);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
  Bytes text = Text(0, 1, "late");
  EXPECT_EQ(VorReportEngine(h, kRpOpCommand, text.data()), kRpRefused);
  EXPECT_EQ(VorReportEngine(h, kRpOpEnd, nullptr), kRpRefused);
  EXPECT_EQ(VorReportEngine(h, kRpOpCancel, nullptr), kRpRefused);
}

TEST(Packets, OpenPacketsAreChecked) {
  // A preview needs no path and no printer, so this is the least that opens. The same packet is
  // opened after the loop, which proves that each refusal came from the one change made to it.
  auto base = Packet<RpOpenPacket>(kRpOpenCode);
  base.device = kRpDevicePreview;
  struct Case {
    const char* name;
    void (*change)(RpOpenPacket&);
  };
  // 774 is one less than the open packet's length of 775. The two filled fields leave no room for
  // a NUL. Both devices that write a file need a path, and custom paper needs a size, which the
  // base packet leaves at zero.
  const Case cases[] = {
      {"unknown device", [](RpOpenPacket& o) { o.device = 2; }},
      {"wrong length word", [](RpOpenPacket& o) { o.h.length = 774; }},
      {"not the open code", [](RpOpenPacket& o) { o.h.code = kRpText; }},
      {"title fills its field", [](RpOpenPacket& o) { std::memset(o.title, 'T', sizeof o.title); }},
      {"printer fills its field", [](RpOpenPacket& o) { std::memset(o.printer, 'P', sizeof o.printer); }},
      {"export without a path", [](RpOpenPacket& o) { o.device = kRpDeviceExport; }},
      {"HTML without a path", [](RpOpenPacket& o) { o.device = kRpDeviceHtml; }},
      {"custom paper of no size", [](RpOpenPacket& o) { o.paperCode = kRpPaperCustom; }},
      {"orientation 3", [](RpOpenPacket& o) { o.orientation = 3; }},
  };
  for (const Case& c : cases) {
    // A fresh copy each time, so the changes do not add up.
    RpOpenPacket o = base;
    c.change(o);
    EXPECT_EQ(VorReportEngine(-1, kRpOpOpen, &o), kRpRefused) << c.name;
  }
  int32_t h = VorReportEngine(-1, kRpOpOpen, &base);
  EXPECT_GT(h, 0);
  // The first job is still open here, so two jobs exist side by side.
  EXPECT_NE(VorReportEngine(-1, kRpOpOpen, &base), h) << "a handle is never given twice";
}

TEST(Packets, SeededRandomPacketsNeverHurtTheEngine) {
  Scratch dir;
  Job job(JobSpec{kRpDeviceExport, dir / "fuzz.txt"});
  // Valid codes are mixed with ones the engine does not know, such as 138, so both ways through
  // its checks are used.
  const int16_t codes[] = {0, 1, 4, 5, 6, 7, 9, 128, 129, 133, 134, 135, 136, 137, 138, 139, 144, 247, 248, 249,
                           250, 251, 252, 253, 254, 3, -5, 300};
  // The fixed seed gives the same packets on each run, so a failure can be repeated.
  std::mt19937 rng(20240521);
  // A state query writes its answer into the buffer it is given, so the buffer must hold a whole
  // state record even though most packets are far shorter.
  Bytes buffer(kRpStateSize + 64);
  for (int i = 0; i < 50000; ++i) {
    for (auto& b : buffer) b = static_cast<uint8_t>(rng());
    int16_t code = codes[rng() % std::size(codes)];
    std::memcpy(buffer.data(), &code, 2);
    // About half the packets get a correct length word. Fully random ones would nearly always fail
    // the length check and leave the checks behind it untried.
    if (rng() % 2) {
      const Bytes* exact = nullptr;
      // Built once, because making the list 50,000 times would be slow. It must also outlive the
      // pointer taken into it below.
      static const std::vector<PacketCase> accepted = Accepted();
      for (const PacketCase& c : accepted)
        if (c.packet[0] == buffer[0] && c.packet[1] == buffer[1]) exact = &c.packet;
      int16_t length = exact ? static_cast<int16_t>(exact->size()) : static_cast<int16_t>(rng() % 800);
      if (code == kRpText || code == kRpPlainText) {
        // Gives 0 to 159 characters. For a text, 157 to 159 are over the limit of 156; for a plain
        // text the whole range fits.
        int16_t n = static_cast<int16_t>(rng() % 160);
        std::memcpy(buffer.data() + 11, &n, 2);
        // Follows from the random text length, so the two length fields agree and the packet gets
        // as far as its contents.
        length = static_cast<int16_t>((code == kRpText ? 356 : 13) + n);
      }
      std::memcpy(buffer.data() + 2, &length, 2);
    }
    int32_t op = rng() % 2 ? kRpOpCommand : kRpOpQuery;
    // The result is ignored, since random bytes may happen to form a valid packet. What counts is
    // that the engine survives and the job can still be finished below.
    VorReportEngine(job.handle(), op, buffer.data());
  }
  // Random opens: a title without its NUL is refused whatever else they hold.
  for (int i = 0; i < 2000; ++i) {
    // Setting the lowest bit makes each byte odd and so never zero, which is what leaves the title
    // without a NUL. Code, length and device are put in afterwards.
    for (auto& b : buffer) b = static_cast<uint8_t>(rng() | 1);
    buffer[0] = 0, buffer[1] = 0;
    // The correct length of an open packet, so the refusal comes from the contents.
    int16_t length = 775;
    std::memcpy(buffer.data() + 2, &length, 2);
    buffer[8] = static_cast<uint8_t>(rng() % 7);  // devices, known and not
    EXPECT_EQ(VorReportEngine(-1, kRpOpOpen, buffer.data()), kRpRefused);
  }
  Bytes last = Text(0, 0, "STILL-HERE");
  EXPECT_EQ(job.Command(last), 0);
  EXPECT_EQ(job.End(), kRpEnded) << VorReportLastMessage();
  EXPECT_NE(ReadFile(dir / "fuzz.txt").find("STILL-HERE"), std::string::npos);
}

}  // namespace

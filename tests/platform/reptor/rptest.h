// Report jobs for the engine's tests: packets built field by field, a job
// opened and set up the way the report writer does it, and a scratch folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "reptor/reptor.h"

namespace rptest {

using Bytes = std::vector<uint8_t>;

// Hands back an rp::RpPacket built for the code, so callers fill in only the fields they care
// about.
template <typename T>
T Packet(int16_t code) {
  return rp::RpPacket<T>(code);
}

// Copies the packet's bytes as they lie in memory, fixed part only. Text that follows a packet has
// to be appended by the caller, as Text does.
template <typename T>
Bytes BytesOf(const T& p) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&p);
  return Bytes(b, b + sizeof p);
}

// Clears the whole field first, so nothing is left behind a shorter text. A text longer than the
// field is cut, and one that fills it exactly leaves no room for a closing zero.
inline void Copy(char* field, size_t width, const std::string& text) {
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), std::min(text.size(), width));
}

// Builds a text packet with the characters straight after the fixed part and no closing zero. A
// width of 0 stands for the text's own length: "above" gets textLength 5 and width 5.
inline Bytes Text(int column, int line, const std::string& text, int font = 16, int8_t align = -2, int width = 0) {
  rp::RpTextPacket t = Packet<rp::RpTextPacket>(rp::kRpText);
  t.column = static_cast<int16_t>(column);
  t.line = static_cast<int16_t>(line);
  t.alignment = align;
  t.font = static_cast<uint8_t>(font);
  t.textLength = static_cast<int16_t>(text.size());
  t.width = static_cast<int16_t>(width ? width : text.size());
  // The length covers the fixed part and the characters, so it has to be set before the packet is
  // turned into bytes.
  t.h.length = static_cast<int16_t>(sizeof t + text.size());
  Bytes b = BytesOf(t);
  b.insert(b.end(), text.begin(), text.end());
  return b;
}

inline Bytes FontPacket(int font, int size, int style = 0) {
  auto f = Packet<rp::RpFontPacket>(rp::kRpFont);
  f.font = static_cast<uint8_t>(font);
  Copy(f.face, sizeof f.face, "DejaVu Sans Mono");
  f.size = static_cast<int16_t>(size);
  f.style = static_cast<uint8_t>(style);
  f.colour = -1;
  f.fifteen = 15;
  return BytesOf(f);
}

// The constructor takes what differs most between jobs; the remaining fields have defaults that a
// test overwrites before it passes the spec to Job.
struct JobSpec {
  JobSpec(uint8_t device = rp::kRpDeviceExport, std::string exportPath = {}, std::string printer = {},
          std::string programFolder = {})
      : device(device), exportPath(std::move(exportPath)), printer(std::move(printer)),
        programFolder(std::move(programFolder)) {}
  uint8_t device;
  std::string exportPath;
  std::string printer;
  std::string programFolder;
  std::string title = "Trial Balance";
  int16_t paperCode = rp::kRpPaperLetter;
  uint8_t orientation = 1;
  // Lines an inch; 0 makes Job send spacing mode 2, where the spacing comes from the body font.
  int lineSpacing = 6;
  // Hundredths of an inch, indexed by the kRpMargin constants: 100 at top and bottom takes 12
  // lines off a page at 6 lines an inch.
  int margins[4] = {0, 0, 0, 0};
  int copies = 1;
};

// A job opened and set up in the writer's order: body font, title, code 5,
// page layout, margins, copies, the 23 fonts, document begin.
class Job {
 public:
  explicit Job(const JobSpec& spec) {
    auto o = Packet<rp::RpOpenPacket>(rp::kRpOpenCode);
    o.device = spec.device;
    Copy(o.printer, sizeof o.printer, spec.printer);
    Copy(o.programFolder, sizeof o.programFolder, spec.programFolder);
    Copy(o.exportPath, sizeof o.exportPath, spec.exportPath);
    o.paperCode = spec.paperCode;
    Copy(o.paperName, sizeof o.paperName, "Letter");
    o.orientation = spec.orientation;
    Copy(o.title, sizeof o.title, spec.title);
    // There is no job yet, so -1 goes in place of a handle and the result is the new one. A failed
    // open is recorded but does not stop the constructor, so the packets after it fail as well.
    handle_ = VorReportEngine(-1, rp::kRpOpOpen, &o);
    EXPECT_GT(handle_, 0) << VorReportLastMessage();

    auto wf = Packet<rp::RpWidthFontPacket>(rp::kRpWidthFont);
    wf.font = 16;
    Send(BytesOf(wf));
    auto title = Packet<rp::RpTitlePacket>(rp::kRpTitle);
    Copy(title.product, sizeof title.product, "VANTREL REPORT");
    Copy(title.maker, sizeof title.maker, "VANTREL");
    Send(BytesOf(title));
    Send(BytesOf(Packet<rp::RpCode5Packet>(rp::kRpCode5)));
    auto layout = Packet<rp::RpPageLayoutPacket>(rp::kRpPageLayout);
    layout.spacingMode = spec.lineSpacing ? 0 : 2;
    layout.pitch = 10;
    layout.lineSpacing = spec.lineSpacing;
    Send(BytesOf(layout));
    auto margins = Packet<rp::RpMarginsPacket>(rp::kRpMargins);
    // The packet's array sets the size of the copy, so JobSpec::margins has to keep the same
    // element size and count.
    std::memcpy(margins.margins, spec.margins, sizeof margins.margins);
    Send(BytesOf(margins));
    auto copies = Packet<rp::RpCopiesPacket>(rp::kRpCopies);
    copies.copies = static_cast<int16_t>(spec.copies);
    Send(BytesOf(copies));
    // At 10 points each font fits one line at the default spacing. A test that needs a taller font
    // sends another FontPacket for it afterwards.
    for (int f = 0; f < rp::kRpFonts; ++f) Send(FontPacket(f, 10));
    Send(BytesOf(Packet<rp::RpDocumentBeginPacket>(rp::kRpDocumentBegin)));
  }
  // Ends only a job that was opened and that End has not ended yet, so no handle is ended twice.
  ~Job() {
    if (handle_ > 0 && !ended_) VorReportEngine(handle_, rp::kRpOpEnd, nullptr);
  }
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  int32_t handle() const { return handle_; }
  // Takes its own copy of the bytes because the engine is handed a writable pointer; the caller's
  // packet stays as it was.
  int32_t Command(Bytes p) { return VorReportEngine(handle_, rp::kRpOpCommand, p.data()); }
  // Expects the engine to accept the packet. A test that wants a refusal calls Command and
  // compares the result itself. The message puts the code together from the first two bytes, low
  // byte first.
  void Send(const Bytes& p) { EXPECT_EQ(Command(p), 0) << "code " << p[0] + 256 * p[1] << ": " << VorReportLastMessage(); }
  void Put(int column, int line, const std::string& text, int font = 16) { Send(Text(column, line, text, font)); }
  void NewPage(int page) {
    auto n = Packet<rp::RpNewPagePacket>(rp::kRpNewPage);
    n.page = page;
    Send(BytesOf(n));
  }
  rp::RpStateRecord State() {
    auto s = Packet<rp::RpStateRecord>(rp::kRpState);
    EXPECT_EQ(VorReportEngine(handle_, rp::kRpOpQuery, &s), 0) << VorReportLastMessage();
    return s;
  }
  int32_t End() {
    // Set before the call, so the destructor does not try again even when ending the job fails.
    ended_ = true;
    return VorReportEngine(handle_, rp::kRpOpEnd, nullptr);
  }

 private:
  int32_t handle_ = -1;
  bool ended_ = false;
};

// Three pages, each with a text at the top, two texts on line 5 and one on
// line 20 (the page number in each).
inline void ThreePages(Job& job) {
  for (int p = 1; p <= 3; ++p) {
    std::string n = std::to_string(p);
    job.Put(0, 0, "ALPHA-" + n);
    job.Put(10, 5, "GAMMA-" + n);
    job.Put(40, 5, "BETA-" + n);
    job.Put(0, 20, "DELTA-" + n);
    // Goes between pages only: NewPage(1) and NewPage(2) make three pages.
    if (p < 3) job.NewPage(p);
  }
}

class Scratch {
 public:
  Scratch() {
    char dir[] = "/tmp/vantrel-reptor-XXXXXX";
    // mkdtemp writes the chosen name over the X's in dir, which is why dir is an array and not a
    // pointer to a literal.
    path_ = mkdtemp(dir) ? dir : "";
  }
  ~Scratch() {
    // With an error code remove_all reports a failed removal there and does not throw out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
  // Lists one level only, and in no particular order, so callers must not count on the sequence.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
    return names;
  }

 private:
  std::string path_;
};

// Reads in binary so that the bytes come back unchanged. A file that cannot be opened gives an
// empty string, just like an empty file.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteScript(const std::string& path, const std::string& body) {
  // The stream is a temporary, closed at the end of this statement. The script is therefore
  // complete on disk, and no longer open for writing, before it is made executable.
  std::ofstream(path) << "#!/bin/sh\n" << body;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

}  // namespace rptest

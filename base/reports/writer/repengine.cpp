// The report engine's command layer: packets built field by field.
#include "reports/writer/repengine.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "panelkit/boxes.h"
#include "panelkit/report.h"

using namespace rp;

namespace {

// Members left null here mean the engine's own call. They stay null in this variable and are
// filled in at the point of use, so installing a default ReportEngineCalls brings the real engine
// back.
ReportEngineCalls g_calls;

// The open block: where it began and whether it is open.
int32_t g_blockStart = 0;
// Set only once the engine has accepted a block begin. An accepted block end clears it, and so do
// close and cancel, so that a block left open in one job does not affect line heights in the next.
bool g_inBlock = false;

// Works on a copy, so g_calls itself keeps its nulls.
ReportEngineCalls Filled(ReportEngineCalls c) {
  if (!c.engine) c.engine = &VorReportEngine;
  if (!c.defaultPrinter) c.defaultPrinter = &VorReportGetDefaultPrinter;
  if (!c.setupRead) c.setupRead = &ReportSetupRead;
  return c;
}

// The handle is passed on unchecked because opening a job uses -1. For commands and queries on a
// job, Send, Ask or the calling function rejects handles of 0 or less first.
int32_t Engine(int32_t handle, int32_t op, void* packet) {
  return (g_calls.engine ? g_calls.engine : &VorReportEngine)(handle, op, packet);
}

// For packets whose size is fixed by their type. The two text commands carry characters behind the
// struct and call Engine themselves. The engine answers 0 for success, which is turned into the 1
// that callers expect.
template <typename T>
int Send(int32_t handle, T& packet) {
  if (handle <= 0) return 0;
  return Engine(handle, kRpOpCommand, &packet) == 0 ? 1 : 0;
}

// The engine writes its answer into the same packet, so the packet's fields may be read as a
// result only when this is true.
template <typename T>
bool Ask(int32_t handle, T& packet) {
  return handle > 0 && Engine(handle, kRpOpQuery, &packet) == 0;
}

// A text into a fixed field: at most width - 1 characters, NUL-padded.
void Field(char* field, size_t width, const char* text, size_t limit = SIZE_MAX) {
  // Clearing the whole field first supplies both the padding and the closing NUL, as the copy
  // below never reaches the last byte. The width must be at least 1, or width - 1 would wrap
  // round.
  std::memset(field, 0, width);
  if (!text) return;
  // The limit bounds the reading of the source. Pass it when the source is itself a fixed field
  // that may be full and have no NUL.
  size_t n = strnlen(text, std::min(width - 1, limit));
  std::memcpy(field, text, n);
}

// A fixed field's text without trailing blanks, cut to limit characters.
std::string Trimmed(const char* text, size_t limit) {
  // The cut comes before the trimming: "AB  CD" with a limit of 4 becomes "AB  " and then "AB".
  // Text made only of blanks gives an empty string.
  if (!text) return {};
  std::string s(text, strnlen(text, limit));
  size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// Out-of-range values stick at the nearest end instead of wrapping: 40000 goes as 32767, where a
// plain cast would give -25536.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// Multiplies in 64 bits so the product cannot overflow before it is clamped. 11 gives 2794;
// 10,000,000 would give 2,540,000,000 and is held at 2,147,483,647.
int32_t Times254(int32_t v) {
  int64_t r = static_cast<int64_t>(v) * 254;
  return static_cast<int32_t>(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
}

// A report without an engine job counts as text whatever its output kind, which keeps the block
// functions from sending to a handle of 0.
bool IsTextOutput(const TagRepInfo* report) { return report->outputKind == 3 || report->engineHandle <= 0; }
bool IsSheetOutput(const TagRepInfo* report) {
  return report->outputKind == 4 && report->exportKind == kRepExportSheet;
}

// ReportEngineStart lets only kinds 1, 2 and 4 through, so the default branch serves exports.
uint8_t DeviceOf(const TagRepInfo& report) {
  switch (report.outputKind) {
    case 1: return kRpDevicePreview;
    case 2: return kRpDevicePrinter;
    default: return report.exportKind == kRepExportHtml ? kRpDeviceHtml : kRpDeviceExport;
  }
}

}  // namespace

// The returned set is the raw one, nulls included, so passing it back later restores exactly what
// was installed.
ReportEngineCalls ReportEngineCallsSet(const ReportEngineCalls& calls) {
  ReportEngineCalls previous = g_calls;
  g_calls = calls;
  return previous;
}

ReportEngineCalls ReportEngineCallsGet() { return Filled(g_calls); }

// ---- Jobs -------------------------------------------------------------------------------

int ReportEngineStart(TagRepInfo* report) {
  if (!report) return 0;
  if (report->outputKind != 1 && report->outputKind != 2 && report->outputKind != 4) return 0;
  const int32_t owner = PkMainWindow();
  if (!owner) return 0;
  const TagRepSetup setup = ReportSetupOf(*report);

  auto open = RpPacket<RpOpenPacket>(kRpOpenCode);
  open.owner = owner;
  open.device = DeviceOf(*report);
  // The set-up's field is read within its own size and loses its trailing blanks before it is
  // copied into the packet.
  Field(open.printer, sizeof open.printer, Trimmed(setup.printer, sizeof setup.printer).c_str());
  Field(open.programFolder, sizeof open.programFolder, ProgramPath());
  Field(open.exportPath, sizeof open.exportPath, report->exportPath, sizeof report->exportPath);
  open.paperCode = Clamp16(setup.paperCode);
  Field(open.paperName, sizeof open.paperName, setup.paperName, sizeof setup.paperName);
  open.customLength = Times254(setup.customLength);
  open.customWidth = Times254(setup.customWidth);
  open.orientation = setup.orientation;
  Field(open.title, sizeof open.title, report->title, sizeof report->title);
  // There is no job yet, hence the -1. Unlike a command, the open answers with the new handle, so
  // here a positive number is success.
  const int32_t handle = Engine(-1, kRpOpOpen, &open);
  if (handle <= 0) return 0;
  // Stored before any set-up is sent, so the job can be closed or cancelled through the report
  // however far the set-up gets.
  report->engineHandle = handle;

  // Sent outside the sequence below and its answer is ignored: a refusal here does not hold back
  // the title, layout or fonts.
  const int body = report->wide ? kRepFontBody136 : kRepFontBody80;
  auto widthFont = RpPacket<RpWidthFontPacket>(kRpWidthFont);
  widthFont.font = static_cast<uint8_t>(body);
  widthFont.value = setup.bodyFontValue;
  Send(handle, widthFont);

  // The set-up sequence stops at the first refusal; the job goes on with the
  // engine's own settings for what was not sent.
  [&] {
    auto title = RpPacket<RpTitlePacket>(kRpTitle);
    Field(title.product, sizeof title.product, "VANTREL REPORT");
    Field(title.maker, sizeof title.maker, "VANTREL");
    title.values[0] = 1;
    if (!Send(handle, title)) return;
    auto code5 = RpPacket<RpCode5Packet>(kRpCode5);
    if (!Send(handle, code5)) return;
    auto layout = RpPacket<RpPageLayoutPacket>(kRpPageLayout);
    // The mode follows from the report's line spacing: a spacing of 6 sends mode 0 with 6, a
    // spacing of 0 sends mode 2 with 0.
    layout.spacingMode = report->lineSpacing ? 0 : 2;
    layout.pitch = report->wide ? 17 : 10;
    layout.lineSpacing = report->lineSpacing;
    layout.values[0] = setup.layoutValues[0];
    layout.values[1] = setup.layoutValues[1];
    if (!Send(handle, layout)) return;
    auto margins = RpPacket<RpMarginsPacket>(kRpMargins);
    std::memcpy(margins.margins, setup.margins, sizeof margins.margins);
    if (!Send(handle, margins)) return;
    auto copies = RpPacket<RpCopiesPacket>(kRpCopies);
    // A set-up with 0 or negative copies still asks for one.
    copies.copies = Clamp16(std::max(setup.copies, 1));
    if (!Send(handle, copies)) return;
    // The index is both the slot in the set-up and the engine's font number, so the order of
    // setup.fonts must match the engine's numbering. A refusal at one font leaves the later fonts
    // and the document begin unsent.
    for (int f = 0; f < kRpFonts; ++f) {
      const TagRepSetupFont& sf = setup.fonts[f];
      auto font = RpPacket<RpFontPacket>(kRpFont);
      font.font = static_cast<uint8_t>(f);
      Field(font.face, sizeof font.face, Trimmed(sf.face, sizeof sf.face).c_str());
      font.size = Clamp16(sf.size);
      font.style = static_cast<uint8_t>(sf.style);
      font.colour = Clamp16(sf.colour);
      font.fifteen = 15;
      if (!Send(handle, font)) return;
    }
    auto begin = RpPacket<RpDocumentBeginPacket>(kRpDocumentBegin);
    Send(handle, begin);
  }();
  // Asked after the set-up has been sent. A failed query stores -1 here, and the start still
  // answers 1 because the job is open.
  report->linesPerPage = ReportEngineLinesPerPage(handle);
  return 1;
}

// Success is kRpEnded here, not the 0 of ordinary commands. The block flag is cleared whether or
// not the engine agrees.
int ReportEngineClose(int32_t handle) {
  if (handle <= 0) return 0;
  g_inBlock = false;
  return Engine(handle, kRpOpEnd, nullptr) == kRpEnded ? 1 : 0;
}

// Same pattern as the close, but the expected answer is kRpEndCancelled.
int ReportEngineCancel(int32_t handle) {
  if (handle <= 0) return 0;
  g_inBlock = false;
  return Engine(handle, kRpOpCancel, nullptr) == kRpEndCancelled ? 1 : 0;
}

// ---- Commands -----------------------------------------------------------------------

int ReportEngineRule(int32_t handle, int columnFrom, int lineFrom, int columnTo, int lineTo, char fill,
                     int lineValue) {
  auto r = RpPacket<RpRulePacket>(kRpRule);
  r.columnFrom = Clamp16(columnFrom);
  r.lineFrom = Clamp16(lineFrom);
  r.columnTo = Clamp16(columnTo);
  r.lineTo = Clamp16(lineTo);
  r.fill = static_cast<uint8_t>(fill);
  r.three = 3;
  r.lineValue = Clamp16(lineValue);
  return Send(handle, r);
}

int ReportEngineText(int32_t handle, int column, int line, const char* text, int width, int alignment,
                     const void* drillDown) {
  if (handle <= 0) return 0;
  // The cut to kRpTextMax guarantees that the text fits behind the struct in the packet buffer
  // below.
  std::string copy = Trimmed(text ? text : "", kRpTextMax);
  uint8_t packet[sizeof(RpTextPacket) + kRpTextMax];
  auto t = RpPacket<RpTextPacket>(kRpText);
  t.column = Clamp16(column);
  t.line = Clamp16(line);
  // Only negative alignments are passed on: -1 stays -1, -300 becomes -128 to fit the signed byte,
  // and 0 or 5 becomes kRepAlignLeft.
  t.alignment = static_cast<int8_t>(alignment < 0 ? std::max(alignment, -128) : kRepAlignLeft);
  // Each text first asks the engine for its current font, so a font selected earlier applies
  // without the caller naming it.
  t.font = static_cast<uint8_t>(ReportEngineFontGet(handle));
  t.textLength = static_cast<int16_t>(copy.size());
  t.width = Clamp16(width);
  // Replaces the length of the bare struct with struct plus text. Ten characters give sizeof t +
  // 10; no NUL is sent, and the rest of the buffer stays unset.
  t.h.length = static_cast<int16_t>(sizeof t + copy.size());
  const uint8_t* dd = static_cast<const uint8_t*>(drillDown);
  if (dd && dd[0]) std::memcpy(t.drillDown, dd, sizeof t.drillDown);
  std::memcpy(packet, &t, sizeof t);
  std::memcpy(packet + sizeof t, copy.data(), copy.size());
  return Engine(handle, kRpOpCommand, packet) == 0 ? 1 : 0;
}

int ReportEngineTextPlain(int32_t handle, int column, int line, const char* text, int code) {
  if (handle <= 0) return 0;
  // Trailing blanks are kept here, unlike in ReportEngineText.
  const std::string copy = text ? std::string(text, strnlen(text, kRpPlainTextMax)) : std::string();
  uint8_t packet[sizeof(RpPlainTextPacket) + kRpPlainTextMax];
  auto t = RpPacket<RpPlainTextPacket>(kRpPlainText);
  t.column = Clamp16(column);
  t.line = Clamp16(line);
  t.code = static_cast<int8_t>(std::clamp(code, -128, 127));
  t.font = static_cast<uint8_t>(ReportEngineFontGet(handle));
  t.textLength = static_cast<int16_t>(copy.size());
  t.h.length = static_cast<int16_t>(sizeof t + copy.size());
  std::memcpy(packet, &t, sizeof t);
  std::memcpy(packet + sizeof t, copy.data(), copy.size());
  return Engine(handle, kRpOpCommand, packet) == 0 ? 1 : 0;
}

int ReportEngineBox(int32_t handle, int columnFrom, int lineFrom, int columnTo, int lineTo, int style,
                    int32_t value) {
  auto b = RpPacket<RpBoxPacket>(kRpBox);
  b.columnFrom = Clamp16(columnFrom);
  b.lineFrom = Clamp16(lineFrom);
  b.columnTo = Clamp16(columnTo);
  b.lineTo = Clamp16(lineTo);
  b.one = 1;
  b.style = Clamp16(style);
  b.value = value;
  return Send(handle, b);
}

int ReportEnginePicture(int32_t handle, int column, int line, int height, const char* path, int widthCode,
                        uint8_t value) {
  auto p = RpPacket<RpPicturePacket>(kRpPicture);
  // The field holds 259 characters and its NUL; a longer path is cut there.
  Field(p.path, sizeof p.path, Trimmed(path ? path : "", sizeof p.path - 1).c_str());
  p.value = value;
  p.column = Clamp16(column);
  p.line = Clamp16(line);
  p.twentySix = 26;
  p.height = Clamp16(height);
  p.widthCode = Clamp16(widthCode);
  p.one = 1;
  return Send(handle, p);
}

int ReportFormOverlay(int32_t handle, const char* path) {
  auto o = RpPacket<RpOverlayPacket>(kRpOverlay);
  // A null path sends an empty field. No limit is passed, so the path must end in a NUL or be
  // readable for the field's width less one.
  Field(o.path, sizeof o.path, path);
  o.one = 1;
  return Send(handle, o);
}

int ReportEngineNewPage(int32_t handle, int32_t page) {
  auto n = RpPacket<RpNewPagePacket>(kRpNewPage);
  n.page = page;
  return Send(handle, n);
}

int ReportEngineSelParams(const TagRepInfo* report, const TagDrillDownInfo* info) {
  if (!report || !info) return 0;
  auto s = RpPacket<RpSelParamsPacket>(kRpSelParams);
  std::memcpy(s.info, info->bytes, sizeof s.info);
  return Send(report->engineHandle, s);
}

// ---- Fonts and blocks ----------------------------------------------------------------

int ReportEngineFontGet(int32_t handle) {
  // The same packet type serves both ways: as a query the engine fills in the font, as a command
  // it selects the one given.
  auto f = RpPacket<RpFontSelectPacket>(kRpFontSelect);
  return Ask(handle, f) ? f.font : 0;
}

int ReportEngineFontSelect(int32_t handle, int font) {
  if (handle <= 0) return -1;
  // Must be read before the new font is selected, or the caller would get back the font it just
  // asked for.
  const int previous = ReportEngineFontGet(handle);
  auto f = RpPacket<RpFontSelectPacket>(kRpFontSelect);
  f.font = static_cast<uint8_t>(font);
  return Send(handle, f) ? previous : -1;
}

int ReportEngineBlockBegin(TagRepInfo* report, int font) {
  if (!report || IsTextOutput(report) || IsSheetOutput(report)) return 0;
  ReportEngineFontSelect(report->engineHandle, font);
  // ReportEngineBlockFont and ReportEngineBlockEnd measure from this line, so the report's line
  // counter must already stand at the block's first line.
  g_blockStart = report->lineCounter;
  auto b = RpPacket<RpBlockBeginPacket>(kRpBlockBegin);
  b.line = Clamp16(g_blockStart);
  b.font = Clamp16(font);
  if (!Send(report->engineHandle, b)) return -1;
  g_inBlock = true;
  auto f = RpPacket<RpBlockFontPacket>(kRpBlockFont);
  f.line = 1;
  f.font = Clamp16(font);
  Send(report->engineHandle, f);
  return 1;
}

int ReportEngineBlockFont(TagRepInfo* report, int font) {
  if (!report || IsTextOutput(report) || IsSheetOutput(report)) return 0;
  auto f = RpPacket<RpBlockFontPacket>(kRpBlockFont);
  f.line = Clamp16(report->lineCounter - g_blockStart + 1);
  f.font = Clamp16(font);
  if (!Send(report->engineHandle, f)) return 0;
  // The font is selected as well because the text commands ask the engine for its current font.
  auto s = RpPacket<RpFontSelectPacket>(kRpFontSelect);
  s.font = static_cast<uint8_t>(font);
  Send(report->engineHandle, s);
  return 1;
}

int ReportEngineBlockEnd(TagRepInfo* report) {
  if (!report) return -1;
  // Tested before the text case because a sheet report without an engine job matches both, and
  // must answer 0.
  if (IsSheetOutput(report)) return 0;
  if (IsTextOutput(report)) return 1;
  // The height is asked while the block is still open. If this query or the end command is
  // refused, the line counter and the block flag stay as they were.
  auto h = RpPacket<RpBlockHeightPacket>(kRpBlockHeight);
  h.lines = Clamp16(report->lineCounter - g_blockStart);
  if (!Ask(report->engineHandle, h)) return -1;
  auto e = RpPacket<RpBlockEndPacket>(kRpBlockEnd);
  e.line = Clamp16(report->lineCounter);
  if (!Send(report->engineHandle, e)) return -1;
  // The engine's height wins over the lines counted: start 20 and counter 23 send 3 lines, and an
  // answer of 4 moves the counter to 24.
  report->lineCounter = g_blockStart + h.height;
  g_inBlock = false;
  return h.height;
}

// ---- Queries ----------------------------------------------------------------------------

int ReportEngineQuery(int32_t handle, void* buffer) {
  if (!buffer || handle <= 0) return 0;
  // The buffer must hold kRpStateSize bytes. It is wiped and given a fresh header, so whatever the
  // caller put there is lost.
  RpHeader h{kRpState, static_cast<int16_t>(kRpStateSize)};
  std::memset(buffer, 0, kRpStateSize);
  std::memcpy(buffer, &h, sizeof h);
  return Engine(handle, kRpOpQuery, buffer) == 0 ? 1 : 0;
}

int ReportEngineLinesPerPage(int32_t handle) {
  auto s = RpPacket<RpStateRecord>(kRpState);
  if (!ReportEngineQuery(handle, &s)) return -1;
  return s.linesPerPage;
}

int ReportEngineLineValue(int32_t handle, int font) {
  auto s = RpPacket<RpStateRecord>(kRpState);
  // The font is checked first, which keeps the index inside lineValue and saves a query for a bad
  // number.
  if (font < 0 || font >= kRpFonts || !ReportEngineQuery(handle, &s)) return 0;
  return s.lineValue[font];
}

int ReportEngineLineHeight(int32_t handle) {
  // Comes before the handle check, so an open block gives 1 for whatever handle is passed.
  if (g_inBlock) return 1;
  auto l = RpPacket<RpLineHeightPacket>(kRpLineHeight);
  return Ask(handle, l) ? l.height : 0;
}

// ---- Window operations -----------------------------------------------------------------

int WindowRowsClear(PkWindowBlock* window, int first, int last) {
  if (!PkWindowIsOpen(window)) return 0;
  // With first greater than last nothing is cleared, yet the answer is still last + 1.
  for (int row = first; row <= last; ++row) PkWindowRowClear(window, row);
  return last + 1;
}

int WindowWaitEnter(PkWindowBlock* window, int row) {
  std::vector<std::string> lines;
  // If the message cannot be had the prompt is empty, but the wait for Enter still takes place.
  std::string prompt = PkMessageLines(kPkMsgPressEnter, &lines) == 0 && !lines.empty() ? lines[0] : std::string();
  if (PkWindowIsOpen(window)) {
    PkWindowRowClear(window, row);
    const int width = PkWindowColumns(window);
    // Centres the prompt with columns counted from 1: width 80 and 20 characters give column 31. A
    // prompt wider than the window starts at column 1.
    const int column = std::max(1, (width - static_cast<int>(prompt.size())) / 2 + 1);
    PkWindowWrite(window, row, column, -1, prompt.c_str());
  }
  // Flushed before the first read, so the prompt is on the screen while the loop waits. Other keys
  // are read and dropped.
  PkScreenFlush();
  for (;;) {
    const int32_t key = PkKeyRead();
    if (key == kPkKeyEnter) return kPkKeyEnter;
    if (key == kPkKeyNone) return 0;
  }
}

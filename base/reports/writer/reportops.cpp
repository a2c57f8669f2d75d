// Page heading and small report operations.
#include "reports/writer/reportops.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/messages.h"
#include "core/screenkeys.h"
#include "panelkit/report.h"
#include "panelkit/text.h"
#include "reports/writer/repengine.h"
#include "links/sheet_output.h"
#include "reports/writer/writer.h"

// ---- Break-off poll -----------------------------------------------------------------

namespace {

// 1 when a key is waiting and the run-time takes it as the user's.
bool KeyTaken(void* keyRecord) {
  // A caller's record must have room for a whole PkKeyRecord, as all of it is zeroed even when no
  // key is waiting.
  PkKeyRecord local{};
  auto* record = keyRecord ? static_cast<PkKeyRecord*>(keyRecord) : &local;
  std::memset(record, 0, sizeof *record);
  if (!PkKeyPoll()) return false;
  return PkKeyPollAccept(record);
}

// Stops only when the question was answered without error and with choice 1, which is also the
// preset. If the question fails, the report goes on.
int AskStop(void* keyRecord) {
  uint8_t colours[5] = {};
  ScreenColorsGet(colours, kColorsSubEntry);
  int choice = 1;
  const int st = MsgAsk(kMsgReportStop, kMsgOwnHelp, &choice, nullptr, colours);
  // Only the first four bytes of the record are cleared, and whatever the answer was.
  if (keyRecord) std::memset(keyRecord, 0, sizeof(int32_t));
  return st == 0 && choice == 1 ? 1 : 0;
}

}  // namespace

int ReportCheckAbort(void* keyRecord) {
  if (!KeyTaken(keyRecord)) return 0;
  return AskStop(keyRecord);
}

int ReportCheckAbortExport(const TagRepInfo* report, void* keyRecord) {
  if (!KeyTaken(keyRecord)) return 0;
  // A paged export stops at once on an accepted key, without a question, and the key record keeps
  // what was read.
  if (report && ReportIsExportKind(report, kRepExportPaged)) return 1;
  return AskStop(keyRecord);
}

// ---- Page heading and stamps ----------------------------------------------------------

void ReportWriteTime(TagRepInfo* report, int column, int lines) {
  if (report) ReportWriteText(report, report->timeText, column, lines);
}

void ReportWriteDate(TagRepInfo* report, int column, int lines) {
  if (report) ReportWriteText(report, report->dateText, column, lines);
}

void ReportWritePageNo(TagRepInfo* report, int column, int lines) {
  if (!report) return;
  // An active sheet places its own page number, so neither the text nor the -1 column rule below
  // applies to it.
  if (ReportSheetActive(report)) {
    ReportSheetPageNo(report, column, lines);
    return;
  }
  char text[48];
  const int length = std::snprintf(text, sizeof text, "Page no. %d", report->pageNumber);
  // Column -1 puts the text near the right edge with 9 columns left over: line width 80 and "Page
  // no. 5" (10 characters) give column 61.
  if (column == -1) column = report->lineWidth - length - 9;
  ReportWriteText(report, text, column, lines);
}

int ReportPageHeader(TagRepInfo* report, int halfWidth, int) {
  // The answer is 0 on every path, so it does not tell whether a heading was written.
  if (!report || report->failed) return 0;
  if (report->fileFormat != kRepFormatText && report->fileFormat != kRepFormatHtml) return 0;
  if (ReportIsExportKind(report, kRepExportPaged)) return 0;
  const int savedWidth = report->lineWidth;
  if (halfWidth != 0) report->lineWidth = 2 * halfWidth;
  const TagRepFont savedFont = report->font;
  const auto* company = reinterpret_cast<const CompanyRec*>(report->company);
  const bool logo = company->printLogo == 'Y';

  const int start = report->lineCounter;
  int stampEnd = start;
  if (report->headingBlock) {
    ReportBlockBegin(report, kRepFontStamp);
    if (logo) {
      ReportWriteDate(report, kRepAlignRightLine, 1);
      ReportWriteTime(report, kRepAlignRightLine, 1);
      ReportWritePageNo(report, kRepAlignRightLine, 1);
    } else {
      // The time stays in the line buffer: it shares the company name's line.
      ReportWriteDate(report, 1, 0);
      // The date above was written with 0 lines, so it shares this line with the page number.
      ReportWritePageNo(report, kRepAlignRightLine, 1);
      ReportWriteTime(report, 1, 0);
    }
    // ReportBlockEnd gives a height, so the start is added to get the line where the stamps end.
    stampEnd = ReportBlockEnd(report) + start;
  }

  // Back to the top of the page: the company block lies beside the stamps, not below them.
  report->lineCounter = 0;
  ReportBlockBegin(report, kRepFontCompany);
  // The font moves on even when a slot has no line, so each heading line keeps the font of its
  // slot: the company font for the first, then 1, 2 and 3.
  for (int slot = 0; slot < 4; ++slot) {
    if (report->headingLines[slot]) ReportWriteText(report, report->headingLines[slot], kRepAlignCentreLine, 1);
    if (slot < 3) ReportSetFont(report, slot + 1);
  }
  if (report->phoneLine && report->phoneText[0]) {
    ReportSetFont(report, kRepFontPhone);
    ReportWriteText(report, report->phoneText, kRepAlignCentreLine, 1);
  }
  const int companyEnd = ReportBlockEnd(report);

  if (logo && report->engineHandle > 0 && !report->failed) {
    // One byte larger than the record's field and zeroed, so a file name that fills the field
    // still ends in a NUL.
    char path[sizeof company->logoFile + 1] = {};
    std::memcpy(path, company->logoFile, sizeof company->logoFile);
    ReportEnginePicture(report->engineHandle, 0, 0, companyEnd, path, kRepAlignLeft);
  }

  if (report->outputKind == kRepTextFile) report->lineCounter += 1;
  else report->lineCounter = std::max(stampEnd, companyEnd) + 1;
  ReportSetFont(report, savedFont);
  report->lineWidth = savedWidth;
  return 0;
}

// ---- One-call writers ----------------------------------------------------------------------

void ReportWriteDashes(int count, int lines, TagRepInfo* report) {
  if (!report) return;
  // Clamped before the cast, because a negative count would turn into an enormous size.
  const std::string dashes(static_cast<size_t>(std::clamp(count, 0, kRepLineLimit)), '-');
  ReportWriteText(report, dashes.c_str(), 0, lines);
}

int ReportWriteBox(int32_t handle, int columnFrom, int lineFrom, int columnTo, int lineTo, int style,
                   int32_t value) {
  return ReportEngineBox(handle, columnFrom, lineFrom, columnTo, lineTo, style, value) == 1 ? 1 : 0;
}

namespace {

// One type-2 field of that width; what ReportWriteFields answered.
int TextField(TagRepInfo* report, int column, const char* text, int width, int alignment, int lines) {
  // ReportWriteFields is given no count; the second entry stays all zero behind the one field.
  ReportField f[2] = {};
  f[0].type = 2;
  const int w = std::clamp(width, 0, kRepLineSize);
  // The format both pads and cuts: a width of 12 gives "%-12.12s".
  std::snprintf(f[0].format, sizeof f[0].format, "%%-%d.%ds", w, w);
  f[0].column = column;
  f[0].width = static_cast<int16_t>(std::clamp(width, 0, 32767));
  f[0].alignment = alignment;
  f[0].value = text;
  return ReportWriteFields(report, f, lines);
}

constexpr size_t kTokensMax = 259;

// Walks the pieces of text between occurrences of separator: each piece's
// text (from its first non-blank character) and its position. Stops when the
// visitor answers false.
template <class Visit>
void TokensWalk(const char* text, const char* separator, Visit visit) {
  // With separator "|", the text "  AB| CD" visits "AB" at 2 and "CD" at 6. Blanks before a piece
  // are skipped, blanks after it stay part of it. Text past kTokensMax characters is ignored.
  if (!text) return;
  const std::string all(text, strnlen(text, kTokensMax));
  const std::string sep = separator ? separator : "";
  size_t at = 0;
  while (at < all.size()) {
    while (at < all.size() && all[at] == ' ') ++at;
    if (at >= all.size()) break;
    size_t end = sep.empty() ? std::string::npos : all.find(sep, at);
    if (end == std::string::npos) end = all.size();
    // Two separators in a row make an empty piece, which is passed over without a visit or a stop.
    if (end > at && !visit(all.substr(at, end - at), static_cast<int>(at))) return;
    at = end + sep.size();
    // Without a separator the whole remaining text is one piece, and at has not moved past the end
    // by any separator.
    if (sep.empty()) break;
  }
}

bool OnlyOf(const std::string& piece, const char* set) {
  return piece.find_first_not_of(set) == std::string::npos;
}

}  // namespace

int ReportWriteTextField(TagRepInfo* report, int column, const char* text, int width, int alignment, int lines) {
  if (!report) return 0;
  // The field's own result is dropped: the 1 only says that there was a report.
  TextField(report, column, text ? text : "", width, alignment, lines);
  return 1;
}

void ReportWriteTokens(TagRepInfo* report, const char* text, int column, int lines, const char* separator) {
  if (!report) return;
  TokensWalk(text, separator, [&](const std::string& piece, int position) {
    const int width = static_cast<int>(piece.size());
    // Written with 0 lines so that all pieces share one line; the feed follows after the walk. A
    // result of 0 ends the walk, but the line feed is still made.
    return TextField(report, column + position, piece.c_str(), width, kRepAlignLeft, 0) != 0;
  });
  if (lines > 0) ReportLineFeed(report, lines);
}

void ReportWriteTokensRuled(TagRepInfo* report, const char* text, int column, int lines, const char* separator) {
  if (!report) return;
  TokensWalk(text, separator, [&](const std::string& piece, int position) {
    const int width = static_cast<int>(piece.size());
    const int at = column + position;
    // Without an engine job the dashes are written as ordinary text by the code below.
    if (OnlyOf(piece, "-= ") && report->engineHandle > 0) {
      // One '=' anywhere in the piece is enough to make the whole rule '='.
      const char fill = piece.find('=') != std::string::npos ? '=' : '-';
      ReportBlockBegin(report, kRepFontBody80);
      // Starts and ends on the same line: "-----" at column 10 runs from 10 to 15.
      const int ok = ReportEngineRule(report->engineHandle, at, report->lineCounter, at + width, report->lineCounter,
                                      fill, 1);
      ReportBlockEnd(report);
      return ok == 1;
    }
    // Pieces of digits, points and blanks align right, so "12.50" goes right while "12A" and "-5"
    // go left.
    const int alignment = OnlyOf(piece, "0123456789. ") ? kRepAlignRight : kRepAlignLeft;
    return TextField(report, at, piece.c_str(), width, alignment, 0) != 0;
  });
  if (lines > 0) ReportLineFeed(report, lines);
}

// ---- Address blocks ------------------------------------------------------------------------

namespace {

// The address block is five lines of 41 bytes, then city at 205, state at 221 and zip at 225,
// ending at 236. Each offset builds on the one before, so a changed width moves all that follow.
constexpr int kLine = 41;
constexpr int kCityAt = 5 * kLine;
constexpr int kCity = 16;
constexpr int kStateAt = kCityAt + kCity;
constexpr int kState = 4;
constexpr int kZipAt = kStateAt + kState;
constexpr int kZip = 11;
constexpr int kBlockEnd = kZipAt + kZip;

std::string FieldText(const char* block, int at, int width) {
  // A field that fills its width has no NUL, so the length is bounded by the width.
  return std::string(block + at, strnlen(block + at, static_cast<size_t>(width)));
}

// A NUL ends the field early, so an empty field counts as blank.
bool Blank(const char* field, int width) {
  for (int i = 0; i < width && field[i]; ++i)
    if (field[i] != ' ') return false;
  return true;
}

}  // namespace

void AddressCityLine(const void* address, char* out) {
  if (!out) return;
  out[0] = 0;
  if (!address) return;
  const char* block = static_cast<const char*>(address);
  std::string city = FieldText(block, kCityAt, kCity);
  while (!city.empty() && city.back() == ' ') city.pop_back();
  std::string text = city + " " + FieldText(block, kStateAt, kState) + " " + FieldText(block, kZipAt, kZip);
  // Drops a hyphen left hanging at the end, with the blanks after it: "12345-    " becomes
  // "12345", while "12345-6789" stops at the 9 and stays whole. Blanks with no hyphen before them
  // are kept.
  for (size_t i = text.size(); i > 0; --i) {
    const char c = text[i - 1];
    if (c == '-') {
      text.resize(i - 1);
      break;
    }
    if (c != ' ') break;
  }
  PkTextCopy(out, kAddressCityLineSize, text.c_str());
}

void AddressBlockCompact(void* address) {
  if (!address) return;
  char* block = static_cast<char*>(address);
  // The lines are moved within the same block, so they are read from a copy. All kBlockEnd bytes
  // must belong to the caller.
  char copy[kBlockEnd];
  std::memcpy(copy, block, sizeof copy);
  // This also wipes city, state and zip, which are not put back in their places. Call
  // AddressCityLine before compacting if the city line is needed.
  std::memset(block, 0, kBlockEnd);
  int next = 0;
  for (int line = 0; line < 4; ++line) {
    const char* from = copy + line * kLine;
    if (!Blank(from, kLine)) std::memcpy(block + kLine * next++, from, kLine);
  }
  const char* fifth = copy + 4 * kLine;
  // A blank fifth line gives its place to the city, of which 16 characters are copied; the rest of
  // that line stays zero.
  if (!Blank(fifth, kLine)) std::memcpy(block + kLine * next, fifth, kLine);
  else std::memcpy(block + kLine * next, copy + kCityAt, kCity);
}

// ---- Default printer -----------------------------------------------------------------------

int DefaultPrinterName(char* out) {
  if (!out) return 0;
  out[0] = 0;
  char name[1024] = {};
  // ReportEngineCallsGet fills in null members, so the pointer can be called directly. On failure
  // or a blank name, out stays the empty string set above.
  if (!ReportEngineCallsGet().defaultPrinter(name, sizeof name) || PkTextIsBlank(name)) return 0;
  // The name is read into a larger buffer and cut to kPrinterNameSize, which is the room out must
  // have.
  PkTextCopy(out, kPrinterNameSize, name);
  return 1;
}

// The report writer's fields: formatting, placing on the line, the engine's
// text commands, delimited rows, spreadsheet cells, fills and rules.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/messages.h"
#include "panelkit/report.h"
#include "panelkit/sheetfile.h"
#include "panelkit/text.h"
#include "reports/writer/repengine.h"
#include "reports/writer/run.h"
#include "links/sheet_output.h"
#include "reports/writer/writer.h"

using namespace repw;

namespace {

constexpr int kMsgSheetRow = 1043;
constexpr int kPictureLines = 4;
constexpr size_t kFormatSize = sizeof(ReportField::format);

// A format text read as one printf conversion between literal texts.
struct Conversion {
  std::string prefix, suffix;  // literal texts ("%%" kept)
  std::string modifiers;       // flags, width and precision
  char kind = 0;               // 's', 'c', 'd', 'u', 'f', ... 0: not a printf format
  bool upper = false;          // a trailing 'C': upper case
};

// Splits a format such as "Qty %05ldC" into prefix "Qty ", modifiers "05", kind 'd' and upper set
// by the final C; the length letter l is dropped. A null format, or one that is not a single
// printf conversion, gives kind 0, which sends FormatValue to another formatter.
Conversion ParseFormat(const char* format) {
  Conversion c;
  const std::string f(format ? format : "", format ? strnlen(format, kFormatSize) : 0);
  size_t i = 0;
  bool found = false;
  std::string* literal = &c.prefix;
  while (i < f.size()) {
    if (f[i] != '%') {
      *literal += f[i++];
      continue;
    }
    // Kept doubled because prefix and suffix go through snprintf again in Print, which turns the
    // pair into one percent sign.
    if (i + 1 < f.size() && f[i + 1] == '%') {
      *literal += "%%";
      i += 2;
      continue;
    }
    // Print is given just one argument, so a format that asks for two must not get there.
    if (found) return Conversion{};  // more than one conversion
    ++i;
    while (i < f.size() && std::strchr("-+ 0#", f[i])) c.modifiers += f[i++];
    while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) c.modifiers += f[i++];
    if (i < f.size() && f[i] == '.') {
      c.modifiers += f[i++];
      while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) c.modifiers += f[i++];
    }
    while (i < f.size() && std::strchr("hlLqjzt", f[i])) ++i;
    // The length letters are gone by now because PrintNumber adds the ones that fit the argument
    // it passes. A '*' width ends here as well, as it would need an argument of its own.
    if (i >= f.size() || !std::strchr("scdiuxXofFeEgG", f[i])) return Conversion{};
    c.kind = f[i++];
    found = true;
    literal = &c.suffix;
    // Picture letters of the run-time that follow the conversion.
    while (i < f.size() && std::strchr("CmuFP", f[i])) {
      if (f[i] == 'C') c.upper = true;
      ++i;
    }
  }
  if (!found) return Conversion{};
  return c;
}

bool IsTextKind(char k) { return k == 's' || k == 'c'; }
bool IsIntegerKind(char k) { return std::strchr("diuxXo", k) != nullptr; }
bool IsRealKind(char k) { return std::strchr("fFeEgG", k) != nullptr; }

// Formats twice: the first pass only measures, the second fills a string with one place more for
// the closing zero, which is then cut off. An error and an empty result both give an empty string.
template <typename... Args>
std::string Print(const std::string& format, Args... args) {
  int n = std::snprintf(nullptr, 0, format.c_str(), args...);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), format.c_str(), args...);
  out.resize(static_cast<size_t>(n));
  return out;
}

// A %c format is printed with %s too, since callers pass a zero-terminated string. Flags, width
// and precision stay in force.
std::string PrintText(const Conversion& c, const char* text) {
  std::string out = Print(c.prefix + "%" + c.modifiers + "s" + c.suffix, text);
  // Applies to the finished text, so the literal parts of the format turn to upper case as well.
  if (c.upper) PkTextUpper(out.data());
  return out;
}

std::string PrintNumber(const Conversion& c, double value) {
  if (IsRealKind(c.kind)) return Print(c.prefix + "%" + c.modifiers + c.kind + c.suffix, value);
  // Integer formats round halves away from zero: 2.5 prints as 3 and -2.5 as -3. The value is then
  // clamped, because casting a double outside the integer's range is undefined. For unsigned kinds
  // this turns -5 into 0.
  const double r = std::round(value);
  if (c.kind == 'd' || c.kind == 'i')
    return Print(c.prefix + "%" + c.modifiers + "lld" + c.suffix, static_cast<long long>(std::clamp(r, -9.2e18, 9.2e18)));
  return Print(c.prefix + "%" + c.modifiers + "ll" + c.kind + c.suffix,
               static_cast<unsigned long long>(std::clamp(r, 0.0, 1.8e19)));
}

std::string Typed(const ReportField& f, const void* value) {
  char buf[512];
  int fraction = 1;
  // value2 can point to an int that is handed on as the fraction argument; without it 1 is passed.
  if (f.value2) std::memcpy(&fraction, f.value2, sizeof fraction);
  if (PkFormatTyped(value, f.type, f.format, buf, sizeof buf, fraction) != 0) return {};
  return buf;
}

// Copies bytes because the value may lie unaligned in a packed record. Types not listed are read
// as an eight-byte double, so callers must pass numeric types only.
double NumberOf(int type, const void* value) {
  switch (type) {
    case 4: return *static_cast<const uint8_t*>(value);
    case 5: { int16_t v; std::memcpy(&v, value, 2); return v; }
    case 6: { uint16_t v; std::memcpy(&v, value, 2); return v; }
    case 7: { int32_t v; std::memcpy(&v, value, 4); return v; }
    case 8: { uint32_t v; std::memcpy(&v, value, 4); return v; }
    case 9: { float v; std::memcpy(&v, value, 4); return v; }
    default: { double v; std::memcpy(&v, value, 8); return v; }
  }
}

// The integer a type-15 field carries in its value slot itself.
int32_t SlotInteger(const ReportField& f) {
  // The pointer is never followed for this type; its bits are the number.
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(f.value));
}

// For type 15 a null slot is the number 0 and has to print; for the other types it means there is
// no value.
bool HasValue(const ReportField& f) { return f.type == 15 || f.value != nullptr; }

// Widths beyond any line: such a format prints nothing.
constexpr int kWidestFormat = 4096;

std::string FormatValue(const ReportField& f) {
  // Tested before any formatting, since Print would allocate a string as long as the width asks
  // for.
  if (PkPrintFormatWidth(f.format, kFormatSize) > kWidestFormat) return {};
  const Conversion c = ParseFormat(f.format);
  switch (f.type) {
    case 1: {
      const char s[2] = {*static_cast<const char*>(f.value), 0};
      return IsTextKind(c.kind) ? PrintText(c, s) : Typed(f, f.value);
    }
    case 2:
      return IsTextKind(c.kind) ? PrintText(c, static_cast<const char*>(f.value)) : Typed(f, f.value);
    case 4: case 5: case 6: case 7: case 8: case 9: case 10: {
      double v = NumberOf(f.type, f.value);
      // scale is one more than the number of implied decimals: with scale 3 a stored 12345 is
      // divided by 100 and prints as 123.45. Scales 0 and 1 leave the value as it is.
      if (f.type == 10 && f.scale > 1) v /= std::pow(10.0, f.scale - 1);
      if (IsRealKind(c.kind) || IsIntegerKind(c.kind)) return PrintNumber(c, v);
      // A format that is no printf conversion gets a pointer to the divided copy, as f.value still
      // holds the unscaled number.
      if (f.type == 10 && f.scale > 1) {
        const double scaled = v;
        return Typed(f, &scaled);
      }
      return Typed(f, f.value);
    }
    case 15: {
      const int32_t v = SlotInteger(f);
      return IsIntegerKind(c.kind) || IsRealKind(c.kind) ? PrintNumber(c, v) : Print("%d", v);
    }
    case 21:
      // Has no text of its own; ReportWriteFields passes the value to ReportEnginePicture instead.
      return {};
    default:
      return Typed(f, f.value);
  }
}

bool IsNumberType(int type) { return type >= 9 && type <= 11; }
bool IsQuotedType(int type) { return type == 2 || type == 3 || type == 12; }

int AlignmentOf(int code) {
  // ReportWriteText passes its column argument through here, so an ordinary column such as 20 has
  // to come out as left alignment.
  return code == -6 || code == -5 || code == -4 || code == -3 || code == -1 ? code : kRepAlignLeft;
}

std::string TrimmedText(std::string s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Spreadsheet files: each field a cell, numbers as numbers.
int16_t DataFileWrite(TagRepInfo* report, ReportField* fields, int lines) {
  for (ReportField* f = fields; f->type; ++f) {
    if (f->skip || !HasValue(*f)) continue;
    report->lineHasContent = 1;
    char text[512];
    ReportFieldText(report, *f, text, sizeof text);
    const std::string cell = TrimmedText(text);
    double number = 0;
    if (report->dataFileWriter) {
      // The number is parsed back from the formatted text, so the cell holds what the report would
      // print: 2.34567 under "%7.3f" is stored as 2.346. A text that does not parse goes in as
      // text.
      if (IsNumberType(f->type) && PkNumberParse(cell.c_str(), &number) == 0)
        PkSheetFileNumber(report->dataFileWriter, number);
      else
        PkSheetFileText(report->dataFileWriter, cell.c_str());
    }
  }
  if (lines > 0) {
    // A positive lines count ends one row however large it is, while lineCounter moves by the full
    // count. A failure sets report->failed, which makes later calls of ReportWriteFields return at
    // once.
    if (!report->dataFileWriter || PkSheetFileNextRow(report->dataFileWriter) != 0) {
      MsgShow(kMsgSheetRow, kMsgOwnHelp);
      report->failed = 1;
      return 0;
    }
    report->lineHasContent = 0;
    report->lineCounter += lines;
  }
  return 1;
}

}  // namespace

// out needs room for one field more than there are templates, for the closing field of type 0.
// Values are left null, and fields without one are skipped in writing, so the caller has to set
// them afterwards. With null templates only the closing field is written.
int16_t ReportFieldsBuild(ReportField* out, const ReportFieldTemplate* templates) {
  if (!out) return 0;
  size_t n = 0;
  for (; templates && templates[n].type; ++n) {
    ReportField f{};
    f.type = templates[n].type;
    f.skip = templates[n].skip;
    std::memcpy(f.format, templates[n].format, sizeof f.format);
    // The template's format may fill all its bytes, so the last one is forced to zero.
    f.format[sizeof f.format - 1] = 0;
    f.column = templates[n].column;
    out[n] = f;
  }
  out[n] = ReportField{};
  return 0;
}

void ReportFieldsMeasure(ReportField* fields) {
  for (ReportField* f = fields; f && f->type; ++f)
    f->width = static_cast<int16_t>(PkPrintFormatWidth(f->format, sizeof f->format));
}

// Returns false with an empty text when the field has no value. A text longer than size is cut.
bool ReportFieldText(const TagRepInfo* report, const ReportField& field, char* out, size_t size) {
  if (!out || !size) return false;
  out[0] = 0;
  if (!HasValue(field)) return false;
  std::string text = FormatValue(field);
  if (IsNumberType(field.type)) {
    // PkNumberMark works in place, so the string is lengthened by 16 bytes first and afterwards
    // cut back to its closing zero.
    text.resize(text.size() + 16, '\0');
    PkNumberMark(text.data(), text.size(), '.');
    text.resize(std::strlen(text.c_str()));
  }
  // Moves the padding to the front and keeps the length: "12.5" followed by two blanks becomes two
  // blanks followed by "12.5". It is left out for data files, where padding means nothing.
  if (field.rightAlign && report && IsLineFormat(*report)) {
    const size_t length = text.size();
    std::string trimmed = TrimmedText(text);
    text = std::string(length - trimmed.size(), ' ') + trimmed;
  }
  PkTextCopy(out, size, text.c_str());
  return true;
}

int16_t ReportWriteFields(TagRepInfo* report, ReportField* fields, int lines) {
  if (!report || !fields || report->failed) return 0;
  // An active sheet output takes the whole row, so none of the font, engine or file steps below
  // apply to it.
  if (ReportSheetActive(report)) return static_cast<int16_t>(ReportSheetWriteFields(report, fields, lines));
  // Data files take only rows written in the two body fonts, which keeps headings and totals in
  // other fonts out of the data.
  if (report->outputKind == kRepTextFile && !IsLineFormat(*report) && report->font.number != kRepFontBody80 &&
      report->font.number != kRepFontBody136)
    return 0;
  if (report->font.number != 0 && report->engineHandle > 0) {
    if (InBlock(*report)) ReportEngineBlockFont(report, report->font.number);
    else ReportEngineFontSelect(report->engineHandle, report->font.number);
  }
  if (report->outputKind == kRepTextFile && IsSheetFormat(*report)) return DataFileWrite(report, fields, lines);
  // The alignment test prints the extent of each field as a run of X in place of its value.
  if (report->options & kRepOptAlignmentTest) return ReportWriteFieldFill(report, fields, lines, 'X');

  const bool lineFormat = IsLineFormat(*report);
  const bool engine = IsEngineKind(*report) && report->engineHandle > 0;
  for (ReportField* f = fields; f->type; ++f) {
    if (f->skip || !HasValue(*f)) continue;
    report->lineHasContent = 1;
    char text[512];
    ReportFieldText(report, *f, text, sizeof text);
    const int length = static_cast<int>(std::strlen(text));
    if (lineFormat) {
      // The engine is given the column that the line buffer settled on, so both place the text
      // alike even when f->column is an alignment code.
      const int column = ReportLinePutText(report, f->column, text, length);
      if (!engine) continue;
      const int line = report->lineCounter;
      if ((f->type >= 1 && f->type <= 8) || (f->type >= 12 && f->type <= 14))
        ReportEngineText(report->engineHandle, column, line, text, length, AlignmentOf(f->alignment), f->drillDown);
      else if (IsNumberType(f->type))
        ReportEngineText(report->engineHandle, column, line, text, length, kRepAlignRight, f->drillDown);
      else if (f->type == 15)
        ReportEngineTextPlain(report->engineHandle, column, line, text, kRepAlignCentre);
      else if (f->type == 21)
        ReportEnginePicture(report->engineHandle, column, line, kPictureLines, static_cast<const char*>(f->value),
                            f->alignment);
    } else if (report->fileFormat == kRepFormatDelimited && report->run) {
      // RFC 4180 fields: texts always quoted, anything else when it holds
      // the quote, the delimiter or a line end.
      ReportRun* run = report->run;
      const char quote = report->quoteChar ? static_cast<char>(report->quoteChar) : '"';
      const char delimiter = report->delimiter ? static_cast<char>(report->delimiter) : ',';
      // The delimiter goes before each field but the first. rowHasField is asked rather than
      // whether row is empty, because a first field can be empty without quotes and still needs a
      // delimiter after it.
      if (run->rowHasField) run->row += delimiter;
      run->row += PkCsvField(TrimmedText(text), IsQuotedType(f->type), quote, delimiter, IsQuotedType(f->type));
      run->rowHasField = true;
    }
  }
  // With lines at 0 the line stays open, so several calls can build up one line or one delimited
  // row.
  if (lines > 0) ReportLineFeed(report, lines);
  return 1;
}

int16_t ReportWriteFieldFill(TagRepInfo* report, ReportField* fields, int lines, char fill) {
  if (!report || !fields || report->failed || !IsLineFormat(*report)) return 0;
  // Paged exports get no rule, only its line feeds, and one fewer in fonts 12 and 13: lines of 1
  // then feeds nothing and lines of 2 feeds one.
  if (ReportIsExportKind(report, kRepExportPaged)) {
    const int n = lines - (report->font.number == 12 || report->font.number == 13 ? 1 : 0);
    if (n > 0) ReportLineFeed(report, n);
    return 1;
  }
  if (ReportSheetActive(report)) return static_cast<int16_t>(ReportSheetFieldFill(report, fields, lines, fill));
  // The first field stands for the whole list: if its width is 0, all widths are measured from
  // their formats.
  if (fields[0].type && fields[0].width == 0) ReportFieldsMeasure(fields);
  const bool engine = IsEngineKind(*report) && report->engineHandle > 0;
  const int lineValue = engine ? ReportEngineLineValue(report->engineHandle, report->font.number) : 0;
  for (ReportField* f = fields; f->type; ++f) {
    // Unlike ReportWriteFields this does not ask for a value, so a field without one still gets
    // its fill.
    if (f->skip) continue;
    report->lineHasContent = 1;
    const int width = std::max<int>(f->width, 0);
    const int column = ColumnFor(*report, f->column, width);
    // The first field that would pass the line limit ends the fill, and those after it are left
    // out too.
    if (column + width > kRepLineLimit) break;
    if (report->outputKind == kRepTextFile)
      std::memset(report->line + column, fill, static_cast<size_t>(std::min(width, kRepLineBlanks - column)));
    else if (engine)
      ReportEngineRule(report->engineHandle, column, report->lineCounter, column + width, report->lineCounter, fill,
                       lineValue);
  }
  if (lines > 0) ReportLineFeed(report, lines);
  return 1;
}

// Wraps the text in a one-field list and sends it through ReportWriteFields, so fonts, engine
// output and line feeds are handled in one place. Data file formats ignore it.
void ReportWriteText(TagRepInfo* report, const char* text, int column, int lines) {
  if (!report || !text || report->failed || !IsLineFormat(*report)) return;
  const int length = static_cast<int>(std::min<size_t>(std::strlen(text), 4096));
  // The field keeps a pointer only, so this copy has to live until ReportWriteFields returns.
  const std::string copy(text, static_cast<size_t>(length));
  ReportField f[2] = {};
  f[0].type = 2;
  std::memcpy(f[0].format, "%s", 3);
  f[0].width = static_cast<int16_t>(length);
  f[0].column = column;
  // column serves both purposes: a position, or an alignment code such as kRepAlignCentreLine.
  f[0].alignment = AlignmentOf(column);
  f[0].value = copy.c_str();
  report->lineHasContent = 1;
  // A text that runs past the line width widens the line it ends.
  const int saved = report->lineWidth;
  const int end = ColumnFor(*report, column, length) + length;
  // With lineWidth at 80, a text ending at 95 raises it to 95 for this one call if the line limit
  // allows. With lines at 0 nothing is widened, because the line is not ended here.
  const bool widen = lines > 0 && end > report->lineWidth && end <= kRepLineLimit;
  if (widen) report->lineWidth = end;
  ReportWriteFields(report, f, lines);
  if (widen) {
    report->lineWidth = saved;
    ++report->linesWritten;
  }
}

// Writes straight to the engine by its handle. No TagRepInfo is involved, so the line counter, the
// line buffer and the failed flag play no part.
int ReportWriteText(int32_t handle, int column, int line, const char* text, int width, int alignment) {
  return ReportEngineText(handle, column, line, text, width, alignment, nullptr);
}

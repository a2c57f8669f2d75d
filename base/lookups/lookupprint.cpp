/*
 * Prints a pick list as a report by reading its rows again through the dialog. LookupPrint first
 * turns the list's columns into heading and value descriptors, which also decides between normal
 * and wide paper, and then starts the output and writes one line per row. The value descriptors
 * point into the list's record buffer, so they are built once and each read changes what they
 * print. Headings are written when the first row arrives and again on each full page, except in
 * data file output.
 */
#include "lookups/lookupprint.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/dberror.h"
#include "links/sheet_output.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "reports/writer/reportops.h"
#include "reports/writer/writer.h"

namespace {

constexpr int kNormalWidth = 80;
constexpr int kWideWidth = 136;
constexpr int kFontTitle = 8;
constexpr int kFontSubtitle = 9;
constexpr int kFontHeadings = 12;
constexpr int kFontHeadingsWide = 13;
constexpr int kHeadingType = 2;
constexpr int kFormatChars = 19;

// The text may fill its field without a terminator, hence the bounded length. Only trailing blanks
// go, and a field of blanks gives an empty string.
std::string Trimmed(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  const size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

bool Blank(const char* text, size_t size) { return !text || Trimmed(text, size).empty(); }

}  // namespace

int LookupPrintAlign(int alignment) {
  if (alignment == 2) return kRepAlignCentre;
  if (alignment == 3) return kRepAlignRight;
  return kRepAlignLeft;
}

int LookupPrintColumn(const TagLookUpField* column, ReportField* heading, ReportField* value, const void* record,
                      int position, const char* headingText) {
  // The format is cut to 19 characters, and the zeroed extra byte ends it.
  char format[kFormatChars + 1] = {};
  std::memcpy(format, column->format, strnlen(column->format, kFormatChars));
  const int w = std::max(PkFormatWidth(format), 0);
  const int headingLength = headingText ? int(std::strlen(headingText)) : 0;
  // With a format width of 10 and a four-letter heading the heading needs 12. A 'C' format raises
  // the column to 15, while a number stays at 12.
  const int headingWidth = int(std::max(w, headingLength) * 1.2);
  const size_t length = std::strlen(format);
  int d = w;
  if (length > 0 && format[length - 1] == 'C') d = int(w * 1.5);
  else if (PkFormatIsNumeric(format)) d = int(w * 1.2);
  const int width = std::max(headingWidth, d);

  *heading = ReportField{};
  heading->type = kHeadingType;
  std::snprintf(heading->format, sizeof heading->format, "%%-%ds", width);
  heading->column = position;
  heading->width = static_cast<int16_t>(width);
  heading->value = headingText;
  heading->alignment = kRepAlignCentre;

  *value = ReportField{};
  value->type = static_cast<uint8_t>(column->type);
  std::memcpy(value->format, format, sizeof format);
  value->column = position;
  value->width = static_cast<int16_t>(width);
  if (record) {
    value->value = static_cast<const uint8_t*>(record) + column->offset;
    value->value2 = static_cast<const uint8_t*>(record) + column->assocOffset;
  }
  value->alignment = LookupPrintAlign(column->alignment);
  // In a column of 15 with a format width of 10, a centred value starts 2 further right and a
  // right-aligned one 6.
  if (width > w) {
    if (value->alignment == kRepAlignCentre) value->column += (width - w) / 2;
    else if (value->alignment == kRepAlignRight) value->column += width - w + 1;
  }
  return width;
}

int32_t LookupPrint(FdDialog* dialog) {
  TagLookUp* lookup = FdGetLookupSt(dialog);
  if (!lookup) return 0;
  const int n = std::max(FdColsCount(dialog), 0);
  // Descriptor lists end with an all-zero entry, hence n + 1.
  std::vector<TagLookUpField> columns;
  std::vector<ReportField> headings, values;
  // The heading descriptors keep pointers into these strings, so the vector gets its full size
  // before the first c_str() and must not be resized or changed until the report ends.
  std::vector<std::string> headingTexts;
  try {
    columns.assign(size_t(n) + 1, TagLookUpField{});
    headings.assign(size_t(n) + 1, ReportField{});
    values.assign(size_t(n) + 1, ReportField{});
    headingTexts.resize(size_t(n));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  FdGetLookupFields(dialog, columns.data(), n);
  const void* record = lookup->data ? lookup->data->record : nullptr;

  bool wide = false;
  int position = 0;
  for (int i = 0; i < n; ++i) {
    headingTexts[i] = Trimmed(columns[i].heading, sizeof columns[i].heading);
    const int width = LookupPrintColumn(&columns[i], &headings[i], &values[i], record, position,
                                        headingTexts[i].c_str());
    position += width + 1;
    // position already counts the blank after the column: two columns of 40 reach 82 and turn the
    // report wide.
    if (position > kNormalWidth) wide = true;
    if (wide && position > kWideWidth) {
      // The zeroed entry ends the descriptor list here, so the writer sees only the columns before
      // it.
      headings[i] = ReportField{};
      values[i] = ReportField{};
      break;
    }
  }

  TagRepInfo report{};
  report.wide = wide ? 1 : 0;
  report.outputKind = kRepPreview;
  // A blank printTitle falls back to the list's title for naming the output; the heading on the
  // page uses the title in either case.
  const char* title = !Blank(lookup->printTitle, kPkTextMaxChars + 1) ? lookup->printTitle : lookup->title;
  if (ReportOutputStart(&report, title ? title : "") != 1) return 1;

  const bool hasSubtitle = !Blank(lookup->subtitle, sizeof lookup->subtitle);
  uint8_t keyRecord[32] = {};
  bool printed = false;
  int st = FdLookUpRead(dialog, kFdOpFirst);
  while (st == 0 && !ReportCheckAbort(keyRecord)) {
    // A linesPerPage of 0 means no page break by line count. The first row gets its headings
    // without a new page before them, and an empty list gets none at all.
    const bool pageFull = report.linesPerPage > 0 && report.lineCounter >= report.linesPerPage;
    if (!printed || (pageFull && !ReportIsDataFile(&report))) {
      if (printed) ReportNewPage(&report);
      const bool sheet = ReportSheetActive(&report);
      if (sheet) ReportSheetSetColumns(&report, headings.data(), 2);
      ReportPageHeader(&report, 0, 2);
      ReportBlockBegin(&report, kFontTitle);
      ReportWriteText(&report, lookup->title ? lookup->title : "", kRepAlignCentreLine, 1);
      ReportBlockEnd(&report);
      if (hasSubtitle) {
        ReportBlockBegin(&report, kFontSubtitle);
        ReportWriteText(&report, lookup->subtitle, kRepAlignCentreLine, 1);
        ReportBlockEnd(&report);
      }
      ReportLineFeed(&report, 1);
      ReportBlockBegin(&report, wide ? kFontHeadingsWide : kFontHeadings);
      ReportWriteFields(&report, headings.data(), 1);
      ReportWriteFieldFill(&report, headings.data(), 1, '-');
      ReportBlockEnd(&report);
      if (sheet) ReportSheetEndHeading(&report, report.lineCounter + 1);
      printed = true;
    }
    ReportWriteFields(&report, values.data(), 1);
    st = FdLookUpRead(dialog, kFdOpNext);
  }
  // End of file is the normal way out of the loop, and an abort leaves st at 0, so neither shows a
  // message. The report is closed after a read error too, keeping the rows already written.
  if (st != 0 && st != nx::kEndOfFile && lookup->data && lookup->data->handle)
    MsgDbErrorPath(st, 1, nx::kOpGetNext, "used by Lookup", 0);
  ReportNewPage(&report);
  ReportEnd(&report);
  return 0;
}

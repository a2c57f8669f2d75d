/*
 * Writes a report into a spreadsheet cell by cell, through one command record that lives in the
 * report and is handed to SheetCall. ReportSheetBegin clears the record, opens the workbook and
 * sends the starting grid; the field functions turn character columns into sheet columns by the
 * slots in the record; ReportSheetEnd closes the workbook. Slots, fonts and the sheet number stay
 * in the record between calls, so a command also carries what earlier ones left there. A new page
 * at first just sets a mark, and writing fields under that mark adds the sheet.
 */
#include "links/sheet_output.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "links/mailmerge.h"
#include "panelkit/boxes.h"
#include "panelkit/report.h"
#include "reports/writer/writer.h"
#include "reptor/reptor.h"

namespace {

constexpr int kGridStep = 10;
constexpr int kCellTextBytes = 255;
constexpr int kFaceBytes = 31;

// The record goes by pointer and can carry an answer back: ReportSheetEnd reads the reason for a
// failed close from its text. Callers differ in what they count as failure, some a negative
// answer, some zero as well.
int SendCommand(TagRepInfo* report, int32_t command) {
  report->sheetCommand.command = command;
  return SheetCall(&report->sheetCommand);
}

void FontFill(const TagRepInfo& report, int number, KySheetFont* out) {
  *out = KySheetFont{};
  // A number outside the setup's fonts leaves the font cleared instead of reading past the array.
  if (number < 0 || number >= rp::kRpFonts) return;
  const rp::TagRepSetup setup = ReportSetupOf(report);
  const rp::TagRepSetupFont& f = setup.fonts[number];
  std::memcpy(out->face, f.face, strnlen(f.face, kFaceBytes));
  out->style = ((f.style & rp::kRpStyleBold) ? kKyBold : 0) | ((f.style & rp::kRpStyleItalic) ? kKyItalic : 0) |
               ((f.style & rp::kRpStyleUnderline) ? kKyUnderline : 0);
  out->size = f.size;
  const int32_t rgb = VorRepGetRGBColor(f.colour);
  // A negative answer for the colour becomes 0, which is black.
  out->colour = rgb < 0 ? 0 : rgb;
}

void LayoutClear(KySheetRecord* c) {
  std::memset(c->slotStart, 0, sizeof c->slotStart);
  std::memset(c->slotEnd, 0, sizeof c->slotEnd);
  std::memset(c->slotColumn, 0, sizeof c->slotColumn);
  std::memset(c->slotUsed, 0, sizeof c->slotUsed);
}

// Counts up to the first free slot, so slots must be filled without gaps; one behind a gap would
// not be seen.
int SlotsUsed(const KySheetRecord& c) {
  int n = 0;
  while (n < kKySheetSlots && c.slotUsed[n]) ++n;
  return n;
}

// The fields of a list from slot `from` on, numbered from `number`; a list
// longer than the layout takes no more slots than it has.
void SlotsFromFields(KySheetRecord* c, const ReportField* fields, int from, int number) {
  // Ends at the field of type 0, at a null list or when the layout is full. Fields marked skip
  // still take a slot, so the numbering does not depend on them.
  for (int i = 0; fields && fields[i].type && from + i < kKySheetSlots; ++i) {
    const ReportField& f = fields[i];
    const int width = f.width ? f.width : PkPrintFormatWidth(f.format, sizeof f.format);
    c->slotStart[from + i] = static_cast<int16_t>(f.column);
    // The end is exclusive: a field at column 12 with width 8 covers 12 to 19 and gets the end 20.
    c->slotEnd[from + i] = static_cast<int16_t>(f.column + width);
    c->slotColumn[from + i] = static_cast<int16_t>(number + i);
    c->slotUsed[from + i] = 1;
  }
}

// A column between slots goes to the next slot, and one past the end to the last. In the 8-slot
// grid, column 9 lies between 0-8 and 10-18 and gives sheet column 2, while column 85 gives 8. The
// second loop needs the slots in rising order to find the nearest. 0 means that no slot is in use.
int ColumnLookup(const KySheetRecord& c, int column) {
  const int used = SlotsUsed(c);
  if (used == 0) return 0;
  for (int i = 0; i < used; ++i)
    if (column >= c.slotStart[i] && column < c.slotEnd[i]) return c.slotColumn[i];
  for (int i = 0; i < used; ++i)
    if (c.slotStart[i] > column) return c.slotColumn[i];
  return c.slotColumn[used - 1];
}

int32_t KyAlignment(int code) {
  switch (code) {
    case kRepAlignRightLine:
    case kRepAlignRight: return kKyAlignRight;
    case kRepAlignLeftLine:
    case kRepAlignLeft: return kKyAlignLeft;
    case kRepAlignCentreLine:
    case kRepAlignCentre: return kKyAlignCentre;
    default: return kKyAlignNone;
  }
}

std::string Trimmed(const char* text) {
  std::string s(text);
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// A field of type 15 counts as having a value even when its pointer is null, so
// ReportSheetWriteFields does not pass over it.
bool HasValue(const ReportField& f) { return f.value != nullptr || f.type == 15; }

// A cell: in its own font when the report's current font is not the
// workbook's. The spreadsheet's refusal (0, or -1 with no library) ends it.
bool CellSend(TagRepInfo* report, int32_t row, int32_t column, int alignmentCode, const std::string& text) {
  KySheetRecord& c = report->sheetCommand;
  const bool own = report->font.number != c.reportFontNumber;
  if (own) FontFill(*report, report->font.number, &c.cellFont);
  c.alignment = KyAlignment(alignmentCode);
  c.row = row;
  c.column = column;
  c.extent1 = c.extent2 = 1;
  // Cleared first so that a short text does not keep the tail of the previous cell's. Longer texts
  // are cut at 255 bytes.
  std::memset(c.text, 0, sizeof c.text);
  std::memcpy(c.text, text.data(), std::min<size_t>(text.size(), kCellTextBytes));
  return SendCommand(report, own ? kKySheetCellFont : kKySheetCell) > 0;
}

}  // namespace

bool ReportIsExport(const TagRepInfo* report) { return report && report->outputKind == kRepExport; }

bool ReportSheetActive(const TagRepInfo* report) {
  return ReportIsExport(report) && report->exportKind == kRepExportSheet;
}

int ReportSheetSetColumns(TagRepInfo* report, const ReportField* fields, int mode) {
  if (!report) return 0;
  KySheetRecord& c = report->sheetCommand;
  switch (mode) {
    case 1: {
      LayoutClear(&c);
      // Slot i covers characters 10i to 10i+8 and is sheet column i+1: slot 3 covers 30 to 38 and
      // is column 4.
      const int slots = report->wide == 0 ? 8 : report->wide == 1 ? 14 : 25;
      for (int i = 0; i < slots; ++i) {
        c.slotStart[i] = static_cast<int16_t>(kGridStep * i);
        c.slotEnd[i] = static_cast<int16_t>(kGridStep * i + 9);
        c.slotColumn[i] = static_cast<int16_t>(i + 1);
        c.slotUsed[i] = 1;
      }
      // 0 marks the plain grid, which a later mode 3 clears away. Slots that came from fields are
      // marked 1 and are kept and added to.
      c.layoutSource = 0;
      break;
    }
    case 2:
      LayoutClear(&c);
      SlotsFromFields(&c, fields, 0, 1);
      c.layoutSource = 1;
      break;
    case 3: {
      if (c.layoutSource == 0) LayoutClear(&c);
      const int used = SlotsUsed(c);
      // With four slots in use the new fields start at slot index 4 and sheet column 5.
      SlotsFromFields(&c, fields, used, used + 1);
      c.layoutSource = 1;
      break;
    }
    default:
      return 0;
  }
  const int used = SlotsUsed(c);
  c.firstColumn = c.slotColumn[0];
  c.centreColumn = -1;
  if (used > 0) {
    // For the 8-slot grid this looks up (79 - 0) / 2 = 39, which lies between slots, so the next
    // one, sheet column 5, becomes the centre.
    const int centre = ColumnLookup(c, (c.slotEnd[used - 1] - c.slotStart[0]) / 2);
    if (centre > 0) c.centreColumn = static_cast<int16_t>(centre);
  }
  c.lastColumn = used > 0 ? c.slotColumn[used - 1] : 1;
  return SendCommand(report, kKySheetColumns) > 0 ? 1 : 0;
}

int ReportSheetColumnOf(TagRepInfo* report, int column, int* sheetColumn) {
  if (!report) return 0;
  const int found = ColumnLookup(report->sheetCommand, column);
  if (found == 0) return 0;
  if (sheetColumn) *sheetColumn = found;
  return 1;
}

int ReportSheetCommand11(TagRepInfo* report) { return report && SendCommand(report, kKySheetCommand11) > 0 ? 1 : 0; }

int ReportSheetEndHeading(TagRepInfo* report, int row) {
  if (!report) return 0;
  KySheetRecord& c = report->sheetCommand;
  c.row = row;
  c.column = 1;
  c.extent1 = c.extent2 = 0;
  return SendCommand(report, kKySheetHeadingEnd) > 0 ? 1 : 0;
}

void ReportSheetCheck(TagRepInfo* report) {
  if (report && !SheetAutomationAvailable(false, false, false))
    report->flags &= static_cast<uint8_t>(~kRepFlagSheetWanted);
}

int ReportSheetBegin(TagRepInfo* report) {
  if (!report) return 0;
  KySheetRecord& c = report->sheetCommand;
  // Drops the layout, page mark and texts of an earlier run before anything is sent.
  c = KySheetRecord{};
  if (!SheetAutomationAvailable(true, false, false) || !OfficeAttach(true, true)) return 0;
  report->linesPerPage = kRepSheetLinesPerPage;
  const int body = report->wide ? kRepFontBody136 : kRepFontBody80;
  ReportSetFont(report, body);
  // The report's current font and the workbook's font start out the same, so CellSend sends a font
  // of its own just for cells written after the report changes font.
  c.reportFontNumber = body;
  FontFill(*report, body, &c.reportFont);
  // One byte less than the field is copied, and the cleared record supplies the terminator.
  std::memcpy(c.path, report->exportPath, strnlen(report->exportPath, sizeof c.path - 1));
  c.openWhenDone = report->openWhenDone;
  if (SendCommand(report, kKySheetOpen) < 0) return 0;
  return ReportSheetSetColumns(report, nullptr, 1);
}

int ReportSheetEnd(TagRepInfo* report) {
  if (!report) return 0;
  KySheetRecord& c = report->sheetCommand;
  if (SendCommand(report, kKySheetCount) > 1) {
    c.sheet = 1;
    SendCommand(report, kKySheetSelect);
  }
  // The last cell's text may still be in the record. Clearing it means that any text found after a
  // failed close is the reason for the failure.
  std::memset(c.text, 0, sizeof c.text);
  if (SendCommand(report, kKySheetClose) >= 0) return 1;
  std::vector<std::string> lines = {"The spreadsheet could not be written:",
                                    std::string(report->exportPath, strnlen(report->exportPath, sizeof report->exportPath))};
  const std::string why(c.text, strnlen(c.text, sizeof c.text));
  if (!why.empty()) lines.push_back(why);
  PkMessageBox(lines, nullptr, 0, kPkBoxPlain, nullptr);
  return 0;
}

int ReportSheetNewPage(TagRepInfo* report) {
  if (!report) return 0;
  KySheetRecord& c = report->sheetCommand;
  // The first call sets the mark and sends nothing. A call with the mark set, such as the one from
  // ReportSheetWriteFields, clears it and adds the sheet. With two sheets present the new one is
  // selected as sheet 3, and the layout in the record is sent again for it.
  if (!c.pageBegun) {
    c.pageBegun = 1;
    return 1;
  }
  c.pageBegun = 0;
  const int count = SendCommand(report, kKySheetCount);
  if (count < 0) return 0;
  if (SendCommand(report, kKySheetAdd) == 0) return 0;
  c.sheet = count + 1;
  if (SendCommand(report, kKySheetSelect) == 0) return 0;
  return SendCommand(report, kKySheetColumns) > 0 ? 1 : 0;
}

// Stops at the first refused cell and returns 0 with the line counter unmoved; cells sent before
// that stay in the sheet.
int ReportSheetWriteFields(TagRepInfo* report, ReportField* fields, int lines) {
  if (!report || !fields) return 0;
  KySheetRecord& c = report->sheetCommand;
  if (c.pageBegun && !ReportSheetNewPage(report)) return 0;
  for (ReportField* f = fields; f->type; ++f) {
    if (f->skip || !HasValue(*f)) continue;
    report->lineHasContent = 1;
    char text[512];
    ReportFieldText(report, *f, text, sizeof text);
    const std::string trimmed = Trimmed(text);
    // The text also goes into the report's own line, and the column that call answers is the one
    // looked up below.
    const int placed = ReportLinePutText(report, f->column, trimmed.c_str(), static_cast<int>(trimmed.size()));
    int column = 0;
    // The three line alignments have no character position, so they go to the last, first or
    // centre column of the layout.
    if (f->column == kRepAlignRightLine) column = c.lastColumn;
    else if (f->column == kRepAlignLeftLine) column = c.firstColumn;
    else if (f->column == kRepAlignCentreLine) column = c.centreColumn;
    else if (!ReportSheetColumnOf(report, placed, &column)) return 0;
    // Line counter 0 is sheet row 1.
    const int32_t row = report->lineCounter + 1;
    int code;
    // Types 3 and 9 to 11 are set right whatever alignment they ask for. Types from 16 on send no
    // cell, though their text has already gone into the report's line.
    if (f->type == 3 || (f->type >= 9 && f->type <= 11)) code = kRepAlignRight;
    else if (f->type >= 16) continue;
    else code = f->alignment ? f->alignment : kRepAlignLeft;
    if (!CellSend(report, row, column, code, trimmed)) return 0;
  }
  if (lines > 0) report->lineCounter += lines;
  return 1;
}

int ReportSheetFieldFill(TagRepInfo* report, ReportField* fields, int lines, char fill) {
  if (!report || !fields) return 0;
  KySheetRecord& c = report->sheetCommand;
  const bool rule = fill == '-' || fill == '=';
  // '=' gives style 16, weight 6, kind 2; '-' differs in having weight 1; another character such
  // as '*' gives 128, 1 and 3.
  c.borderStyle = rule ? 16 : 128;
  c.borderWeight = fill == '=' ? 6 : 1;
  c.borderKind = rule ? 2 : 3;
  c.reserved2 = 0;
  for (ReportField* f = fields; f->type; ++f) {
    if (f->skip) continue;
    int column = 0;
    if (!ReportSheetColumnOf(report, f->column, &column)) return 0;
    c.row = report->lineCounter + 1;
    c.column = column;
    c.extent1 = c.extent2 = 0;
    if (SendCommand(report, kKySheetBorder) <= 0) return 0;
  }
  ReportLineFeed(report, lines);
  return 1;
}

// Sends no cell and ignores the column; it just moves the line counter by the lines asked for.
int ReportSheetPageNo(TagRepInfo* report, int, int lines) {
  ReportLineFeed(report, lines);
  return 1;
}

// Cells are sent as the fields are written, so feeding or flushing a line has nothing left to
// send.
int ReportSheetLineFeed(TagRepInfo*) { return 1; }
int ReportSheetFlushLine(TagRepInfo*) { return 1; }

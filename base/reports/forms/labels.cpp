/*
 * Keeps the label layouts and prints rows of labels through a page buffer. The layout defaults are
 * one stored record, created on first reading, and form files can set a layout's height and width.
 * For printing, one buffer holds a row of labels side by side: it is allocated from the layout,
 * filled line by line at each label's column, then flushed and blanked for the next row. The whole
 * program shares this single buffer, so allocation must come first and two label prints cannot
 * overlap.
 */
#include "reports/forms/labels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "nexdb/nexdb.h"
#include "panelkit/files.h"
#include "records/formatpref_record.h"
#include "records/pref_record.h"
#include "reports/forms/formdict.h"
#include "reports/forms/formfiles.h"
#include "reports/writer/reportops.h"
#include "reports/writer/repoutput.h"
#include "reports/writer/writer.h"
#include "reptor/reptor.h"

namespace {

// The values are copied as raw bytes over the layout from labelsAcross on, so their order must
// match the field order of LabelLayout. The row with type -1 ends the search.
constexpr LabelTypeRow kTypes[kLabelTypes + 1] = {
    {0, {1, 6, 1, 6, 0, 1, 32, 1, 1, 54, 1}},  {1, {1, 12, 1, 6, 0, 1, 32, 1, 1, 54, 1}},
    {2, {1, 8, 1, 9, 0, 1, 38, 1, 1, 62, 1}},  {3, {3, 12, 1, 6, 0, 4, 23, 3, 6, 40, 4}},
    {4, {3, 10, 1, 6, 0, 2, 23, 5, 2, 40, 6}}, {5, {2, 10, 1, 6, 0, 2, 38, 3, 3, 63, 6}},
    {6, {2, 7, 3, 8, 0, 2, 38, 3, 3, 63, 6}},  {-1, {}}};

// The last number of each option matches a type in kTypes, so the two tables have to change
// together.
constexpr LabelTypeOption kOptions[kLabelTypes] = {
    {'S', "Standard Label", 0},         {'4', "Avery 4010 Dot Matrix", 1}, {'D', "Avery 4011 Dot Matrix", 2},
    {'M', "Avery 4144 Dot Matrix", 3},  {'5', "Avery 5160 Laser", 4},      {'L', "Avery 5161 Laser", 5},
    {'2', "Avery 5162 Laser", 6}};

// Form slots of layouts 0 to 3; the first three are the document and
// inventory labels, the last the customer and vendor labels.
constexpr int kLayoutSlots[] = {8, 9, 10, 13};
// Doubles as the index of the customer and vendor layout, the first one behind the document
// labels.
constexpr int kDocumentSlots = 3;

constexpr int kLargestPref = 4096;  // reads a stored record of any older length

// The layout's active print size.
struct PrintSize {
  int margin, width, spacing;
};
// Allocation and placement both measure through this function. If condensed changes between them,
// the columns no longer fit the buffer.
PrintSize SizeOf(const LabelLayout& l) {
  if (l.condensed) return {l.condensedMargin, l.condensedWidth, l.condensedSpacing};
  return {l.normalMargin, l.normalWidth, l.normalSpacing};
}

struct PageBuffer {
  std::unique_ptr<char[]> bytes;
  int length = 0;  // L: a line holds L - 1 characters and a NUL
  int lines = 0;
  bool empty = true;
  char* Line(int n) { return bytes.get() + size_t(n - 1) * size_t(length); }
};
// Owns the current page; null while none is allocated.
PageBuffer* g_page = nullptr;

// The buffer must hold nx::kMaxKeyLength + 1 bytes. The part behind the key text is zeroed, so the
// key is the same on each call.
void KeyOf(char* key) {
  std::memset(key, 0, nx::kMaxKeyLength + 1);
  std::memcpy(key, kPrefKeyLabelDefaults, kPrefKeySize);
}

}  // namespace

const LabelTypeRow* LabelTypeTable() { return kTypes; }

// Also clears the fields in front of labelType, which LabelLayoutSetType leaves alone.
int LabelLayoutInit(LabelLayout* layout) {
  if (!layout) return 0;
  std::memset(layout, 0, sizeof *layout);
  return LabelLayoutSetType(layout, 0);
}

int LabelLayoutSetType(LabelLayout* layout, int type) {
  if (!layout) return 0;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(layout);
  // Only the fields from labelType to the end are reset; whatever stands before it survives a
  // change of type.
  const size_t from = offsetof(LabelLayout, labelType);
  std::memset(bytes + from, 0, sizeof *layout - from);
  layout->labelType = int16_t(type);
  // A type that matches no row keeps its number, with the fields behind it left at zero.
  for (const LabelTypeRow* row = kTypes; row->type != -1; ++row) {
    if (row->type != type) continue;
    std::memcpy(bytes + offsetof(LabelLayout, labelsAcross), row->values, sizeof row->values);
    break;
  }
  return 0;
}

int LabelDefaultsDelete(int16_t handle) {
  FileHandle gnrl;
  int st = gnrl.Use(handle, kFileGnrl, nx::kModeNormal, OpenReport::kAll);
  if (st != 0) return st;
  char key[nx::kMaxKeyLength + 1];
  KeyOf(key);
  std::vector<uint8_t> record(kLargestPref);
  // The delete below names no key, so this read must first make the record the current one.
  st = NxRead(nx::kOpGetEqual, gnrl.get(), key, record.data(), int32_t(record.size()));
  // A record longer than even this buffer has still been found and can be deleted.
  if (st != 0 && st != nx::kDataBufferLength) return st;
  return NxWrite(nx::kOpDelete, gnrl.get(), nullptr, record.data(), int32_t(record.size()));
}

// Creates the record on first use. If a read fails for another reason than a missing record, the
// status is returned and the buffer holds fresh defaults.
int LabelDefaultsGet(int16_t handle, LabelDefaultsPref* buffer) {
  if (!buffer) return nx::kInvalidOperation;
  std::memset(buffer, 0, sizeof *buffer);
  FileHandle gnrl;
  int st = gnrl.Use(handle, kFileGnrl, nx::kModeNormal, OpenReport::kAll);
  if (st != 0) return st;
  char key[nx::kMaxKeyLength + 1];
  KeyOf(key);
  st = NxRead(nx::kOpGetEqual, gnrl.get(), key, buffer, sizeof *buffer);
  if (st == 0) return 0;
  if (st == nx::kDataBufferLength) {
    // An older, longer record: its layouts do not fit; start from the defaults.
    const int deleted = LabelDefaultsDelete(gnrl.get());
    if (deleted != 0) {
      MsgDbError(deleted, 1, nx::kOpDelete, kFileGnrl, 0);
      st = deleted;
    } else {
      // The deleted record now counts as missing, which leads on to the insert below.
      st = nx::kKeyNotFound;
    }
  }
  // A failed read may have left part of a record behind, so the defaults start from zeros again.
  std::memset(buffer, 0, sizeof *buffer);
  std::memcpy(buffer->key, kPrefKeyLabelDefaults, kPrefKeySize);
  for (LabelLayout& l : buffer->layouts) LabelLayoutInit(&l);
  if (st != nx::kKeyNotFound) {
    if (st != 0) MsgDbError(st, 1, nx::kOpGetEqual, kFileGnrl, 0);
    return st;
  }
  KeyOf(key);
  st = NxWrite(nx::kOpInsert, gnrl.get(), key, buffer, sizeof *buffer);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpInsert, kFileGnrl, 0);
    return st;
  }
  KeyOf(key);
  // Reading the new record back makes it the current one, which LabelDefaultsSave relies on.
  return NxRead(nx::kOpGetEqual, gnrl.get(), key, buffer, sizeof *buffer);
}

int LabelDefaultsSave(int16_t handle, int flag, uint8_t* output, const LabelDefaultsPref* record) {
  // Set before any work is done, so it tells only whether flag was 1 and not whether the save
  // succeeded.
  if (output) *output = flag == 1 ? 0 : 1;
  if (!record) return nx::kInvalidOperation;
  FileHandle gnrl;
  int st = gnrl.Use(handle, kFileGnrl, nx::kModeNormal, OpenReport::kAll);
  if (st != 0) return st;
  LabelDefaultsPref scratch;
  // The contents of scratch are not used. The call creates the record if it is missing and makes
  // it current on this handle, because the update below names no key.
  st = LabelDefaultsGet(gnrl.get(), &scratch);
  if (st != 0) return st;
  LabelDefaultsPref copy = *record;
  st = NxWrite(nx::kOpUpdate, gnrl.get(), nullptr, &copy, sizeof copy);
  if (st != 0) MsgDbError(st, 1, nx::kOpUpdate, kFileGnrl, 0);
  return st;
}

int LabelFormScan(LabelLayout* layout, int formFile) {
  if (!layout) return 0;
  if (PkTextFileRewind(formFile) != kPkTextOk) return 0;
  char line[kLabelFormLineLength + 1];
  int count = 0, longest = 0;
  // The first line with a mark decides, and {COND is looked for before {NORM. Later lines still
  // count towards height and width.
  enum { kNone, kCond, kNorm } mark = kNone;
  while (PkTextFileReadLine(formFile, line) == kPkTextOk) {
    ++count;
    longest = std::max(longest, int(std::strlen(line)));
    if (mark != kNone) continue;
    if (FormCodeLocate("{COND", line, nullptr)) mark = kCond;
    else if (FormCodeLocate("{NORM", line, nullptr)) mark = kNorm;
  }
  // An empty file leaves the layout's height and width as they were.
  if (count) layout->linesPerLabel = int16_t(count);
  if (longest) layout->normalWidth = layout->condensedWidth = int16_t(longest);
  // The line with the mark is not part of the label: seven lines with one {COND line give six
  // lines per label.
  if (mark != kNone) {
    --layout->linesPerLabel;
    if (mark == kCond) layout->condensed = 1;
  }
  return 0;
}

int LabelLayoutsFromForms(int16_t handle, LabelDefaultsPref* record) {
  if (!record) return 0;
  FormatPref format;
  if (FormFormatsGet(handle, &format) != 0) return 0;
  // The last layout has no form slot and keeps its values.
  for (int i = 0; i < kLabelLayouts - 1; ++i) {
    char name[sizeof format.formNames[0] + 8];
    char path[kFormPathSize];
    if (FormFileName(kLayoutSlots[i], name, &format) != 0 || !FormFilePathOf(name, path, sizeof path)) continue;
    int file = -1;
    const int opened = PkTextFileOpen(&file, path, kLabelFormLineLength);
    if (opened == kPkTextMissing) {
      MsgShow(kMsgFormFileMissing, kMsgOwnHelp);
      // The loop's own increment takes i from 2 to 3, so missing document forms give one message
      // instead of up to three.
      if (i < kDocumentSlots) i = kDocumentSlots - 1;  // on to the customer and vendor labels
      continue;
    }
    if (opened != kPkTextOk) continue;
    LabelFormScan(&record->layouts[i], file);
    PkTextFileClose(file);
  }
  return 0;
}

int LabelOptions(LabelTypeOption* out, int count) {
  if (!out) return 0;
  // Limited by the table as well as by kLabelOptionsMax; a negative count copies nothing.
  count = std::clamp(count, 0, std::min(kLabelOptionsMax, kLabelTypes));
  for (int i = 0; i < count; ++i) out[i] = kOptions[i];
  return 0;
}

// Returns 1 if a new page was begun. With 10 rows per page, row 10 still fits and the break comes
// at row 11.
int LabelPageBreak(TagRepInfo* report, LabelLayout* layout) {
  if (!layout || layout->currentRow <= layout->rowsPerPage) return 0;
  ReportNewPage(report);
  if (layout->rowsPerPage > 1 && layout->topLines > 1) ReportLineFeed(report, layout->topLines - 1);
  layout->currentRow = 1;
  return 1;
}

int LabelReportSetup(TagRepInfo* report, rp::TagRepSetup* setup, const LabelLayout* layout) {
  if (!report || !layout) return 0;
  report->lineSpacing = 6;
  // Types 0 to 3 are the standard and dot matrix labels; the laser types keep their margins.
  if (layout->labelType < 0 || layout->labelType > 3 || !setup) return 0;
  setup->margins[1] = 0;
  setup->margins[3] = 0;
  // The report's setup comes out as a separate value, so the change must be put back, and the
  // caller's setup is changed alongside it.
  rp::TagRepSetup mine = ReportSetupOf(*report);
  mine.margins[1] = 0;
  mine.margins[3] = 0;
  ReportSetupPut(report, mine);
  const std::string name(setup->reportName, strnlen(setup->reportName, sizeof setup->reportName));
  ReportSetupSave(report, name.c_str(), kRepSaveMargin2 | kRepSaveMargin4);
  return 0;
}

// ---- The page buffer ---------------------------------------------------------------------

bool LabelPageAlloc(const LabelLayout* layout) {
  // Without a layout the call only answers whether a page exists.
  if (!layout) return g_page != nullptr;
  const PrintSize size = SizeOf(*layout);
  const int pitch = size.width + size.spacing;
  const int left = std::max(size.margin - 1, 1);
  // Three labels 38 wide and 2 apart with margin 5 give 3 * 40 + 4 - 2 + 1 = 123: 122 characters
  // and the NUL, as no gap follows the last label. The 64-bit product keeps a large layout from
  // overflowing before the limit test.
  const int64_t length = int64_t(layout->labelsAcross) * pitch + left - size.spacing + 1;
  // Tested before the old page is freed, so a layout that is too wide leaves that page in place.
  // The failures further down do not.
  if (length >= kLabelLineLimit) {
    MsgShow(kMsgLabelTooWide, kMsgOwnHelp);
    return false;
  }
  LabelPageFree();
  // A layout without lines or room has no page to hold.
  if (length < 2 || layout->linesPerLabel < 1) return false;
  const size_t bytes = size_t(length + 8) * size_t(layout->linesPerLabel);
  // The nothrow form turns a lack of memory into a message. The page stays with its unique_ptr
  // until it is complete and only then passes to g_page.
  std::unique_ptr<PageBuffer> page(new (std::nothrow) PageBuffer);
  if (page) page->bytes.reset(new (std::nothrow) char[bytes]());
  if (!page || !page->bytes) {
    MsgShow(kMsgLabelNoMemory, kMsgOwnHelp);
    return false;
  }
  page->length = int(length);
  page->lines = layout->linesPerLabel;
  g_page = page.release();
  LabelPageClear();
  return true;
}

int LabelPageFree() {
  delete g_page;
  g_page = nullptr;
  return 0;
}

int LabelPageClear() {
  if (!g_page) return 0;
  for (int n = 1; n <= g_page->lines; ++n) {
    char* line = g_page->Line(n);
    std::memset(line, ' ', size_t(g_page->length - 1));
    // LabelPageFlush reads each line as a string and needs this NUL.
    line[g_page->length - 1] = 0;
  }
  g_page->empty = true;
  return 0;
}

int LabelColumn(const LabelLayout* layout) {
  if (!layout) return 0;
  const PrintSize size = SizeOf(*layout);
  // Counts from 0: margin 5, width 38 and spacing 2 put the second label at 4 + 40 = 44. The max
  // covers a margin of 0, where the first label would land at -1.
  return std::max(0, (size.margin - 1) + (layout->currentAcross - 1) * (size.width + size.spacing));
}

// The pointer leads into the page itself and is good only until the page is freed.
const char* LabelPageLine(int line) {
  if (!g_page || line < 1 || line > g_page->lines) return nullptr;
  return g_page->Line(line);
}

int LabelPageLength() { return g_page ? g_page->length : 0; }

// Returns 0 when the text was placed and 1 when it was refused.
int LabelPagePut(TagRepInfo* report, const char* text, int line, const LabelLayout* layout) {
  if (!g_page || !layout || line < 1 || line > g_page->lines) return 1;
  const PrintSize size = SizeOf(*layout);
  const int column = LabelColumn(layout);
  // A label past the labels across, or one that would run past the line,
  // writes nothing: the neighbouring label and the line's end stay intact.
  if (layout->currentAcross < 1 || layout->currentAcross > layout->labelsAcross || size.width < 0 ||
      column + size.width > g_page->length - 1)
    return 1;
  // Text wider than the label is cut, and null counts as empty.
  const std::string cut(text ? text : "", strnlen(text ? text : "", size_t(size.width)));
  std::memcpy(g_page->Line(line) + column, cut.data(), cut.size());
  // Set even for an empty text, so a row of blank labels is still flushed.
  g_page->empty = false;
  // A page through the engine places each text at its line; a text file
  // gets the whole line when the row is flushed.
  if (report && report->outputKind != kRepTextFile) {
    report->lineCounter = line + (layout->currentRow - 1) * layout->linesPerLabel;
    if (!cut.empty()) {
      ReportField fields[2] = {};
      fields[0].type = 2;
      std::snprintf(fields[0].format, sizeof fields[0].format, "%%s");
      fields[0].column = column;
      fields[0].width = int16_t(cut.size());
      fields[0].value = cut.c_str();
      ReportWriteFields(report, fields, 1);
    }
  }
  return 0;
}

int LabelPageFlush(TagRepInfo* report, const LabelLayout* layout) {
  if (!g_page) return 1;
  // An untouched page sends nothing and returns 0, the same result as a failed report.
  if (g_page->empty) return 0;
  int result = 0;
  if (report && report->outputKind == kRepTextFile) {
    const bool pageEnds = layout && layout->currentRow >= layout->rowsPerPage;
    for (int n = 1; n <= g_page->lines; ++n) {
      // Only the last line of the page's last row is written with crOnly raised; the report's own
      // setting returns right after that write.
      const bool last = pageEnds && n == g_page->lines;
      const uint8_t crOnly = report->crOnly;
      if (last) report->crOnly = 1;
      // Trailing blanks carry nothing and would only lengthen the line.
      std::string text(g_page->Line(n));
      // On a blank line the search gives npos, and npos + 1 is 0, so the whole text is erased.
      text.erase(text.find_last_not_of(' ') + 1);
      ReportWriteText(report, text.c_str(), 0, 1);
      report->crOnly = crOnly;
      result = report->failed ? 0 : 1;
    }
  } else {
    // LabelPagePut has already written these lines, so only the report's state is left to return.
    result = report && !report->failed ? 1 : 0;
  }
  LabelPageClear();
  return result;
}

// ---- Alignment -------------------------------------------------------------------------------

int PrintLabelAlign(const LabelJob* job, const rp::TagRepSetup* setup) {
  // Prints one page of the form with its codes shown as X, for lining up the label stock. It works
  // on the job's own layout, so currentRow and currentAcross are changed for the caller.
  if (!job || !job->layout) return 0;
  LabelLayout& layout = *job->layout;
  TagRepInfo report;
  std::memset(static_cast<void*>(&report), 0, sizeof report);
  report.direct = 1;
  report.outputKind = kRepPrinter;
  report.quiet = 1;
  report.ejectAtEnd = 1;
  report.wide = layout.condensed ? 1 : 0;
  if (setup) std::memcpy(report.setup, setup, kRepSetupSize);
  report.lineSpacing = 6;
  static const int32_t kFonts[] = {kRepFontBody136, kRepFontBody80, -1};
  report.layoutFonts = kFonts;

  char path[kFormPathSize];
  if (!FormFilePathOf(job->formFile, path, sizeof path)) return 0;
  int file = -1;
  const int opened = PkTextFileOpen(&file, path, kLabelFormLineLength);
  if (opened != kPkTextOk) {
    MsgShow(opened == kPkTextMissing ? kMsgFormFileMissing : kMsgFormFileUnreadable, kMsgOwnHelp);
    return 0;
  }
  if (ReportOutputStart(&report, job->title ? job->title : "") != 1) {
    PkTextFileClose(file);
    return 0;
  }
  if (LabelPageAlloc(&layout)) {
    char line[kLabelFormLineLength + 1];
    char keyRecord[32];
    bool stop = false;
    for (int row = 1; row <= layout.rowsPerPage && !stop; ++row) {
      layout.currentRow = int16_t(row);
      LabelPageClear();
      for (int across = 1; across <= layout.labelsAcross && !stop; ++across) {
        layout.currentAcross = int16_t(across);
        // Each label repeats the same form, so reading starts again from the top.
        PkTextFileRewind(file);
        for (int n = 1; n <= layout.linesPerLabel; ++n) {
          if (ReportCheckAbort(keyRecord)) {
            // Ends all three loops, but the row filled so far is still flushed and the report
            // still ended.
            stop = true;
            break;
          }
          // A form with fewer lines than the label is filled up with blank lines.
          if (PkTextFileReadLine(file, line) != kPkTextOk || !line[0]) std::snprintf(line, sizeof line, " ");
          for (char* open = std::strchr(line, '{'); open; open = std::strchr(open, '{')) {
            char* close = std::strchr(open, '}');
            if (!close) break;
            std::memset(open, 'X', size_t(close - open + 1));
            open = close + 1;
          }
          LabelPagePut(&report, line, n, &layout);
        }
      }
      LabelPageFlush(&report, &layout);
      if (layout.linesBetweenRows > 0) ReportLineFeed(&report, layout.linesBetweenRows);
    }
    LabelPageFree();
  }
  // Also reached when no page could be allocated, because the output has been started by then.
  ReportEnd(&report);
  PkTextFileClose(file);
  return 0;
}

// Mailing labels: the label layouts of "0LabelDefaults " (ZORGNRL) with the
// stock label types, the sizing of a layout from its label form, the
// labels-across page buffer the label printer writes each label line into,
// the alignment print of a label form, and the test-printer screen offered
// before a continuous form prints.
//
// Calling order of a label run: LabelReportSetup, LabelPageAlloc; for each
// row LabelPageClear, LabelPagePut for every line of every label across
// (the layout's currentAcross says which), LabelPageFlush, then the next row
// and LabelPageBreak; LabelPageFree at the end.
#pragma once
#include <cstdint>

#include "records/labeldefaultspref_record.h"

struct TagRepInfo;
namespace rp {
struct TagRepSetup;
}

// ---- Label types ------------------------------------------------------------------
inline constexpr int kLabelTypes = 7;
inline constexpr int kLabelTypeValues = 11;  // labels across ... condensed spacing
inline constexpr int kLabelOptionsMax = 8;

// One row of the type table: the type, then the defaults of the layout from
// labels across on. The table ends with type -1.
#pragma pack(push, 1)
struct LabelTypeRow {
  int16_t type;
  int16_t values[kLabelTypeValues];
};
#pragma pack(pop)
static_assert(sizeof(LabelTypeRow) == 24);

// A type as a choice list offers it.
struct LabelTypeOption {
  char code;
  const char* name;
  int16_t type;
};

// The seven types and the end row.
const LabelTypeRow* LabelTypeTable();

// ---- Messages ----------------------------------------------------------------------
inline constexpr int kMsgLabelTooWide = 1423;
inline constexpr int kMsgLabelValuePositive = 1433;
inline constexpr int kMsgLabelNoMemory = 1;
inline constexpr int kMsgTestPrinterNoSetup = 1065;
inline constexpr int kMsgTestPrinterAligned = 1067;

inline constexpr int kLabelLineLimit = 320;  // a line of the page buffer is shorter
inline constexpr int kLabelFormLineLength = 140;

// ---- Layouts and the stored record ---------------------------------------------------
// Zeroes the layout and gives it the defaults of type 0. 0.
int LabelLayoutInit(LabelLayout* layout);
// Bytes 5 to 28 become the type's defaults; a type outside the table keeps
// zeros with the type set. 0.
int LabelLayoutSetType(LabelLayout* layout, int type);
// Reads the record into buffer (ZORGNRL's handle, or 0 to open it here).
// None stored: five type-0 layouts are inserted and read back. An older,
// longer record is deleted and replaced the same way. The status; failures
// reported on file 29 (the buffer then holds the defaults).
int LabelDefaultsGet(int16_t handle, LabelDefaultsPref* buffer);
// Stores the caller's record over the stored one. *output becomes 1 unless
// flag is 1 (then 0). The status; failures reported.
int LabelDefaultsSave(int16_t handle, int flag, uint8_t* output, const LabelDefaultsPref* record);
// Deletes the stored record, whatever its length. The status.
int LabelDefaultsDelete(int16_t handle);
// Sizes layouts 0 to 3 from the label forms of slots 8, 9, 10 and 13. 0.
int LabelLayoutsFromForms(int16_t handle, LabelDefaultsPref* record);
// Sizes the layout from a form file opened with the text-file reader: lines
// per label and both widths from its lines, the condensed flag from {COND}.
// A {COND} or {NORM} line is no label line. 0.
int LabelFormScan(LabelLayout* layout, int formFile);
// The first count (at most 8) types as choices. 0.
int LabelOptions(LabelTypeOption* out, int count);
// Past the last row of a page: a new page, the top lines less one fed, row 1.
// 1 when a new page was started, else 0.
int LabelPageBreak(TagRepInfo* report, LabelLayout* layout);
// Six lines an inch; for the dot-matrix types 0 to 3 margins 2 and 4 of the
// set-up (and of the report's) become 0 and are stored. 0.
int LabelReportSetup(TagRepInfo* report, rp::TagRepSetup* setup, const LabelLayout* layout);

// ---- The page buffer (one per process) ------------------------------------------------
// Makes the buffer for the layout: lines per label lines of L - 1 characters,
// L = labels across x pitch + left - spacing + 1 with left = margin - 1 (at
// least 1). L of 320 or more: message 1423, false. Whether the buffer exists.
bool LabelPageAlloc(const LabelLayout* layout);
int LabelPageFree();
// Every line blank again; the buffer is empty. 0.
int LabelPageClear();
// Puts the text, cut at the label width, into buffer line `line` at the
// current label's column. A label or text that would pass the line is not put.
// On a report through the engine the text is also placed at its line of the
// page. 0; 1 without a buffer, with a line outside 1 to lines, or when nothing
// fits.
int LabelPagePut(TagRepInfo* report, const char* text, int line, const LabelLayout* layout);
// Writes the buffer's lines as text lines (the last line of a page's last
// row without a line feed) and clears it. 1 without a buffer, 0 when empty.
int LabelPageFlush(TagRepInfo* report, const LabelLayout* layout);
// Column of the current label across: margin - 1 + (across - 1) x pitch.
int LabelColumn(const LabelLayout* layout);
// The buffer's line (1 to lines), null outside.
const char* LabelPageLine(int line);
// Line length L of the buffer, 0 without one.
int LabelPageLength();

// ---- Alignment and the test printer ----------------------------------------------------
struct LabelJob {
  const char* formFile;  // the form's file name as FormFileName gives it
  const char* title;
  LabelLayout* layout;
};
// Prints the label form with every code as X's, every label of a page. 0.
int PrintLabelAlign(const LabelJob* job, const rp::TagRepSetup* setup);
// The screen "RSTestPrinter": print alignment lines before the form, or skip.
// True when it was left with Esc (do not print).
bool TestPrinterRun(TagRepInfo* report);
// F3 of the test-printer screen opens the form set-up screen, which lives
// above this layer: it hands its routine in here. Returns the previous one.
using TestPrinterFormSetup = int (*)();
TestPrinterFormSetup TestPrinterFormSetupSet(TestPrinterFormSetup routine);
// The same with the set-up the alignment lines print on (may be null). False
// without a report.
bool TestPrinterRunWith(TagRepInfo* report, const rp::TagRepSetup* setup);

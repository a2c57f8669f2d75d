// The report record every report of the system writes through, its font,
// and the field descriptors of a report line.
//
// TagRepInfo belongs to the caller (normally on its stack) and is zeroed by
// the caller before use; ReportOutputStart keeps the settings marked
// "caller" and rebuilds the rest. It lives in one process and holds
// references, so it is a plain C++ struct; the blocks it carries for other
// parties keep their byte layouts: the report engine's set-up record (1553
// bytes of rp::TagRepSetup) and the company record (CompanyRec, 818 bytes).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kyoffice/kyoffice.h"
#include "records/companypref_record.h"
#include "reptor/reptor.h"

// ---- Output kinds, file formats, export kinds ----------------------------------
inline constexpr uint8_t kRepPreview = 1;
inline constexpr uint8_t kRepPrinter = 2;
inline constexpr uint8_t kRepTextFile = 3;
inline constexpr uint8_t kRepExport = 4;

inline constexpr uint8_t kRepFormatText = 0;       // plain text
inline constexpr uint8_t kRepFormatDelimited = 1;  // delimited text
inline constexpr uint8_t kRepFormatHtml = 2;
// 3 to 6: spreadsheet files (written as CSV).
inline constexpr uint8_t kRepFormatSheetFirst = 3;
inline constexpr uint8_t kRepFormatSheetLast = 6;

inline constexpr uint8_t kRepExportSheet = 1;   // spreadsheet automation
inline constexpr uint8_t kRepExportHtml = 3;    // HTML through the engine
inline constexpr uint8_t kRepExportPaged = 4;   // paged export through the engine

// options bits; flags bits.
inline constexpr uint8_t kRepOptAlignmentTest = 2;  // every field printed as a row of 'X'
inline constexpr uint8_t kRepFlagSheetWanted = 1;
inline constexpr uint8_t kRepFlagStarted = 2;

// ---- Sizes and limits -----------------------------------------------------------
inline constexpr int kRepLineSize = 320;       // the line buffer
inline constexpr int kRepLineBlanks = 319;     // blanks after each flush
inline constexpr int kRepLineLimit = 317;      // a text must end at or before this column
inline constexpr int kRepOutputPathSize = 780;
inline constexpr int kRepExportPathSize = 260;
inline constexpr int kRepTitleSize = 51;
inline constexpr int kRepSetupSize = 1553;     // bytes of the engine's set-up record a report carries
inline constexpr int kRepCompanySize = kCompanyPrefSize;
inline constexpr int kRepSheetCommandSize = 2468;
static_assert(sizeof(KySheetRecord) == kRepSheetCommandSize);
inline constexpr int kRepDrillDownSize = 341;
inline constexpr int kRepTextLinesPerPage = 64;
inline constexpr int kRepExportLinesPerPage = 99999;
inline constexpr int kRepSheetLinesPerPage = 65535;

// Fonts the writer uses itself: 0 to 3 the company lines of the heading, 4 the
// phone line, 5 the date, time and page block, 16 and 17 the body font at 80
// and at 136 columns.
inline constexpr int kRepFontCompany = 0;
inline constexpr int kRepFontPhone = 4;
inline constexpr int kRepFontStamp = 5;
inline constexpr int kRepFontBody80 = 16;
inline constexpr int kRepFontBody136 = 17;

// Alignment codes of the engine.
inline constexpr int kRepAlignRightLine = -6;   // a column: right-aligned to the line width
inline constexpr int kRepAlignLeftLine = -5;
inline constexpr int kRepAlignCentreLine = -4;  // a column: centred on the line
inline constexpr int kRepAlignRight = -3;
inline constexpr int kRepAlignLeft = -2;
inline constexpr int kRepAlignCentre = -1;

// The parts of the set-up record the writer reads (rp::TagRepSetup).
static_assert(kRepSetupSize == rp::kRpSetupSize - 1);
static_assert(offsetof(rp::TagRepSetup, printer) == 67 && offsetof(rp::TagRepSetup, fonts) == 275);
static_assert(offsetof(rp::TagRepSetup, paperCode) == 1367 && offsetof(rp::TagRepSetup, paperName) == 1371);
static_assert(offsetof(rp::TagRepSetup, customLength) == 1403 && offsetof(rp::TagRepSetup, customWidth) == 1407);
static_assert(offsetof(rp::TagRepSetup, orientation) == 1411 && offsetof(rp::TagRepSetup, margins) == 1412);
static_assert(offsetof(rp::TagRepSetup, copies) == 1428 && offsetof(rp::TagRepSetup, layoutValues) == 1440);
static_assert(offsetof(rp::TagRepSetup, bodyFontValue) == 1448 && offsetof(rp::TagRepSetup, keepLines) == 1452);

// ---- Records --------------------------------------------------------------------

// The current font: a font number (0 to 22) and two attributes (-1 none).
struct TagRepFont {
  int32_t number;
  int32_t attribute1;
  int32_t attribute2;
};
static_assert(sizeof(TagRepFont) == 12);

// One field of a report line. Lists end with an entry whose type is 0.
// Types: 2, 3 and 12 texts (3 and 12 dates); 9, 10 and 11 numbers (10 an
// 8-byte floating value printed with the format); 15 an integer printed with
// the format, sent as plain text; 21 a picture whose value is a file path;
// 16 to 20 written to files only; others through the run-time's formatter.
struct ReportField {
  uint8_t type;
  uint8_t skip;          // non-zero: not written
  uint8_t scale;         // s >= 1: a floating value holds s - 1 implied decimals
  uint8_t rightAlign;    // right-align the text within its formatted length
  char format[20];       // a printf format or a display mask of the run-time
  int32_t column;        // >= 0, or -6 right on the line, -4 centred, -5, -3, -1 passed on
  int16_t width;         // characters; 0 in the first entry: all computed from the formats
  const void* value;
  const void* value2;    // a second value for the formatter (the fraction factor of type 11)
  int32_t alignment;     // -6, -5, -4, -3, -1; anything else counts as -2
  const void* drillDown; // a 341-byte drill-down record sent with the text, or null
};

// The short form of a field that ReportFieldsBuild makes descriptors of.
struct ReportFieldTemplate {
  uint8_t type;          // 0 ends the list
  uint8_t skip;
  char format[20];
  int16_t column;
};

// The 341-byte selection parameters a report sends to the engine.
struct TagDrillDownInfo {
  uint8_t bytes[kRepDrillDownSize];
};

// What a report keeps while it runs beyond the record's own fields (the
// kept lines of a page, the delimited row, a form feed still to write).
struct ReportRun;

struct TagRepInfo;
using ReportTestPrintHook = int (*)(TagRepInfo* report, void* argument);

struct TagRepInfo {
  uint8_t direct;            // caller: start without the dialog, on the default printer
  uint8_t wide;              // caller: 0 80 columns, 1 136 columns
  uint8_t options;           // caller: kRepOptAlignmentTest
  uint8_t quiet;             // caller: no busy indicator
  uint8_t callerByte1;       // copied at start
  uint8_t callerByte2;       // copied at start in direct mode only
  uint8_t crOnly;            // printer lines end in CR without LF
  uint8_t ejectAtEnd;        // caller: ReportEnd ends a page that has lines
  uint8_t outputKind;        // kRepPreview ... kRepExport; caller in direct mode
  uint8_t headingBlock;      // 1 after start: the heading prints date, time and page
  uint8_t phoneLine;         // the heading prints the phone line
  uint8_t callerByte3;       // copied at start
  uint8_t lineHasContent;
  uint8_t fileFormat;        // output kind 3: kRepFormat*
  uint8_t quoteChar;         // delimited text: '"' after start
  uint8_t delimiter;         // delimited text: ',' after start
  uint8_t failed;            // any output failure; writes do nothing afterwards
  uint8_t printerFinishKind; // 1 after start
  char outputPath[kRepOutputPathSize];
  char line[kRepLineSize];   // the current line
  char timeText[64];         // "Time : " and the time of the start
  char dateText[64];         // "Date : " and the date of the start
  char phoneText[80];        // "Phone : " line of the heading
  const char* headingLines[4];  // the non-blank company lines, in order (into company)
  uint8_t headingCount;      // heading lines + 1
  int32_t lineLength;        // bytes of the line buffer the next flush writes
  int32_t startPage;         // caller: first page number (0 = 1)
  int32_t pageNumber;
  int32_t linesPerPage;
  int32_t lineWidth;         // caller may preset it; else 80 or 136
  int32_t lineCounter;       // lines used on the current page
  int32_t outputFile;        // -1 after start
  int32_t workFile;          // -1 after start
  int32_t printerNumber;     // -1 after start
  int32_t linesWritten;
  char title[kRepTitleSize];
  uint8_t setup[kRepSetupSize];      // the engine's set-up record (rp::TagRepSetup)
  uint8_t company[kRepCompanySize];  // CompanyRec read at start
  void* dataFileWriter;      // spreadsheet-file writer block (formats 3 to 6)
  void* htmlWriter;          // HTML writer block (format 2)
  int32_t copyCount;         // caller: 2 or more repeats every page
  uint8_t keptStarted;
  uint8_t keptFailed;
  ReportRun* run;            // the report's run state (kept lines and more)
  int32_t lineSpacing;       // caller: lines per inch for the engine (0 from the fonts)
  int32_t blockStartLine;    // -1 no block
  int32_t engineHandle;      // 0 none
  TagRepFont font;           // the current font
  const int32_t* layoutFonts;  // caller: fonts offered in the layout dialog, ended by -1
  uint8_t exportKind;        // output kind 4: kRepExport*
  char exportPath[kRepExportPathSize];
  int32_t openWhenDone;      // export: open the file when the report ends
  uint8_t exportByte;
  ReportTestPrintHook testPrintHook;  // caller: the dialog's test-page key
  void* testPrintArgument;
  uint8_t callerByte4;       // passed to the dialog
  uint8_t flags;             // kRepFlagSheetWanted, kRepFlagStarted
  KySheetRecord sheetCommand;  // spreadsheet automation's command record
};

// The set-up record of a report as the engine's struct (a copy).
inline rp::TagRepSetup ReportSetupOf(const TagRepInfo& report) {
  rp::TagRepSetup setup{};
  static_assert(sizeof setup == kRepSetupSize + 1);
  std::memcpy(&setup, report.setup, kRepSetupSize);
  return setup;
}
inline void ReportSetupPut(TagRepInfo* report, const rp::TagRepSetup& setup) {
  std::memcpy(report->setup, &setup, kRepSetupSize);
}

// The office-automation library's entries and the command records they
// take. The library is optional: callers load it at run time and look the
// entries up by these names.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr const char* kKyOfficeLibrary = "KyOffice.so";
inline constexpr const char* kKySheetEntryName = "KyExcelAutomation";
inline constexpr const char* kKyMailMergeEntryName = "KyMailMergeAutomation";

inline constexpr int32_t kKyCommandProbe = 1;  // is automation available
inline constexpr int kKyFailed = -1;           // every entry's failure

// Spreadsheet commands.
inline constexpr int32_t kKySheetOpen = 2;
inline constexpr int32_t kKySheetClose = 3;
inline constexpr int32_t kKySheetAdd = 4;
inline constexpr int32_t kKySheetCount = 5;
inline constexpr int32_t kKySheetSelect = 6;
inline constexpr int32_t kKySheetCellFont = 7;    // a cell in its own font
inline constexpr int32_t kKySheetCell = 8;        // a cell in the workbook's font
inline constexpr int32_t kKySheetHeadingEnd = 10; // the rows above stay in view
inline constexpr int32_t kKySheetCommand11 = 11;
inline constexpr int32_t kKySheetColumns = 12;
inline constexpr int32_t kKySheetBorder = 13;     // a rule under a cell

inline constexpr int32_t kKyAlignNone = 0;
inline constexpr int32_t kKyAlignLeft = 1;
inline constexpr int32_t kKyAlignRight = 2;
inline constexpr int32_t kKyAlignCentre = 3;
inline constexpr int32_t kKyBold = 1;
inline constexpr int32_t kKyItalic = 2;
inline constexpr int32_t kKyUnderline = 4;
inline constexpr int kKySheetSlots = 256;

#pragma pack(push, 1)
struct KyMailMergeRecord {
  uint8_t data[784];  // the merge's own fields; zero for a probe
  int32_t command;
  uint8_t reserved[4];
};

// A font as the spreadsheet takes it: style bits kKyBold, kKyItalic,
// kKyUnderline; colour as 0x00BBGGRR.
struct KySheetFont {
  char face[32];
  int32_t style;
  int32_t size;
  int32_t colour;
};

// The spreadsheet output's command record: one command at a time, the
// fields each command reads named beside them.
struct KySheetRecord {
  int16_t zero;
  int32_t command;
  char path[260];            // 2: the workbook's path
  char text[256];            // 7 and 8: the cell's text (CP437); 3 on failure: why
  KySheetFont cellFont;      // 7
  int32_t alignment;         // 7 and 8: kKyAlign*
  int32_t row;               // 7, 8, 10, 13: from 1
  int32_t column;            // from 1
  int32_t extent2;           // 1 for cells, 0 for 10 and 13
  int32_t extent1;
  int32_t sheet;             // 6: from 1
  int32_t reportFontNumber;  // 16, or 17 at 136 columns
  KySheetFont reportFont;    // 2: the workbook's own font
  uint8_t reserved1[4];
  int32_t borderStyle;       // 13: 16 for '-' and '=', 128 for another fill
  int32_t borderWeight;      // 13: 1 for '-', 6 for '=', 1 otherwise
  int32_t borderKind;        // 13: 2 for '-' and '=', 3 otherwise
  int32_t reserved2;
  int32_t layoutSource;      // 12: 0 the grid, 1 fields
  int16_t slotStart[256];    // 12: character columns of each slot, end exclusive
  int16_t slotEnd[256];
  int16_t slotColumn[256];   // 12: the slot's sheet column
  uint8_t slotUsed[256];
  int16_t firstColumn;
  int16_t centreColumn;      // -1 when none
  int16_t lastColumn;
  int32_t openWhenDone;
  int32_t pageBegun;         // a new sheet is due before the next cell
};
#pragma pack(pop)
static_assert(sizeof(KyMailMergeRecord) == 792);
static_assert(offsetof(KyMailMergeRecord, command) == 784);
static_assert(sizeof(KySheetFont) == 44);
static_assert(sizeof(KySheetRecord) == 2468);
static_assert(offsetof(KySheetRecord, zero) == 0 && offsetof(KySheetRecord, command) == 2);
static_assert(offsetof(KySheetRecord, path) == 6 && offsetof(KySheetRecord, text) == 266);
static_assert(offsetof(KySheetRecord, cellFont) == 522 && offsetof(KySheetRecord, alignment) == 566);
static_assert(offsetof(KySheetRecord, row) == 570 && offsetof(KySheetRecord, column) == 574);
static_assert(offsetof(KySheetRecord, extent2) == 578 && offsetof(KySheetRecord, extent1) == 582);
static_assert(offsetof(KySheetRecord, sheet) == 586 && offsetof(KySheetRecord, reportFontNumber) == 590);
static_assert(offsetof(KySheetRecord, reportFont) == 594 && offsetof(KySheetRecord, borderStyle) == 642);
static_assert(offsetof(KySheetRecord, borderWeight) == 646 && offsetof(KySheetRecord, borderKind) == 650);
static_assert(offsetof(KySheetRecord, layoutSource) == 658 && offsetof(KySheetRecord, slotStart) == 662);
static_assert(offsetof(KySheetRecord, slotEnd) == 1174 && offsetof(KySheetRecord, slotColumn) == 1686);
static_assert(offsetof(KySheetRecord, slotUsed) == 2198 && offsetof(KySheetRecord, firstColumn) == 2454);
static_assert(offsetof(KySheetRecord, centreColumn) == 2456 && offsetof(KySheetRecord, lastColumn) == 2458);
static_assert(offsetof(KySheetRecord, openWhenDone) == 2460 && offsetof(KySheetRecord, pageBegun) == 2464);

extern "C" {
using KyMailMergeEntry = int (*)(KyMailMergeRecord* record);
using KySheetEntry = int (*)(KySheetRecord* record);
}

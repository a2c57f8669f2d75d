// The bill-of-materials form engine: prints an exploded bill (bomwork.h) on
// the company's bill-of-materials form. The form has three regions: the
// header region (the lines before the first detail line), the detail region
// (from the first to the last line whose first code is a BOM_DETAIL code)
// and the lines after it. The header region prints with the assembly's
// values; the first lines of the detail region are the template printed once
// per component; when the detail region is used up a new page starts and the
// header region prints again.
//
// Calling order: BomFormOpen; clear a BomPrintState, copy the company record
// into it, set the lines per component and mode 0; BomFormScan;
// BomTemplateLoad; BomFormPrint once per copy; BomFormClose. One bill prints
// at a time: the template lines are the engine's own.
#pragma once
#include <cstdint>

#include "records/companypref_record.h"
#include "records/product_record.h"
#include "records/transinfopref_record.h"
#include "records/variable_record.h"
#include "reports/forms/bomwork.h"

struct TagRepInfo;

inline constexpr int kBomFormLineWidth = 140;
inline constexpr int kBomFormBufferSize = 4096;
inline constexpr int kBomTemplateLineLength = 256;
inline constexpr int kBomStopped = 27;     // the user stopped, or the form could not be read
inline constexpr int kBomWrapped = 9;      // the reader went past the form's end and started again
inline constexpr int kBomNoComponent = 9;  // no component is loaded

// The page engine's state for one print; cleared by the caller before the
// scan.
struct BomPrintState {
  uint8_t componentPrinted = 0;
  uint8_t slFlag = 0;
  uint8_t slfFlag = 0;
  int16_t fractionMode = 0;        // 1 when the settings ask for decimals
  int32_t mode = 0;                // 0 for every print; 1 and 2: see BomHeaderPrint
  int32_t linesPerComponent = 1;   // 0 becomes 1
  int32_t linesToRead = 1;
  int32_t componentStatus = 0;     // 0 loaded, 9 none left, else a read failure
  int32_t endFlag = 0;             // kBomWrapped
  int32_t stopCode = 0;            // kBomStopped
  int32_t endsWithNewPage = 0;
  int32_t firstDetailLine = -1;
  int32_t lastDetailLine = -1;
  int32_t lastNonEmptyLine = -1;
  int32_t lineCount = -1;
  CompanyRec company{};
};

// Opens the form file (lines of lineWidth) into *reader and loads the field
// codes of the control, company, bill-of-materials and product groups ({NEW_PG}
// is no code here). True when both are done; a missing or unreadable form
// is shown.
bool BomFormOpen(int lineWidth, int bufferSize, const char* path, int* reader);
// Frees the codes and the template lines and closes the reader. True.
bool BomFormClose(int* reader);
// Finds the regions of the form from where the reader stands. True when the
// form was read to its end.
bool BomFormScan(BomPrintState* state, int reader);
// Loads the detail template: the lines per component from the first detail
// line on (from the form's first line without detail lines), each up to
// lineLength characters. As many lines as asked are held. True when loaded.
bool BomTemplateLoad(int lineLength, BomPrintState* state, int reader);
// Prints one copy of the bill in the work files. kBomStopped when stopped;
// the status of the first component read when that failed (9: none); else 0.
int BomFormPrint(BomWorkFiles* work, const TransInfoEntry* settings, int reader, BomPrintState* state,
                             TagRepInfo* report);

// The steps of a copy, for the engine and its tests.
int BomHeaderRead(BomWorkFiles* work);
int BomDetailRead(BomWorkFiles* work, BomPrintState* state, int operation);
int BomHeaderPrint(BomWorkFiles* work, const TransInfoEntry* settings, int reader, BomPrintState* state,
                   TagRepInfo* report);
int BomDetailPrint(BomWorkFiles* work, int reader, BomPrintState* state, TagRepInfo* report);
int BomPageEnd(int reader, BomPrintState* state, TagRepInfo* report);
int BomSkipLines(int reader, BomPrintState* state);
// Writes the values of the codes of line (blanking the codes) from the header
// (inHeader) or the loaded component. Code errors are shown.
void BomFillLine(char* line, bool inHeader, BomWorkFiles* work, BomPrintState* state, TagRepInfo* report);
// One text (a picture path for data type 21) at the column, no line feed.
void BomWriteField(TagRepInfo* report, const char* text, int column, int type);
// Whether the line is blank or holds {BLANK}.
bool BomBlankLine(const char* line);

// A PROD code's value of a product record: dates in the entry's date format,
// other values by the entry's picture (BF and SF with the product's buying
// and selling factors), justified to room with the zero rule. 1.
int FormFieldBomValue(char* out, int room, const TagProduct* product, const TagColumnVar* entry);

#include "kyoffice/kyoffice.h"
#include "sheetbook.h"

#define KY_ENTRY extern "C" __attribute__((visibility("default")))

// Mail merge is offered: the probe says so; merging itself goes through the
// merge program of the customer and vendor screens.
KY_ENTRY int KyMailMergeAutomation(KyMailMergeRecord* record) {
  return record && record->command == kKyCommandProbe ? 1 : kKyFailed;
}

// The spreadsheet: one workbook at a time, for the process's life.
KY_ENTRY int KyExcelAutomation(KySheetRecord* record) {
  static kysheet::Workbook book;
  return record ? book.Command(record) : kKyFailed;
}

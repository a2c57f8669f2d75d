#include "kyoffice/kyoffice.h"

#define KY_ENTRY extern "C" __attribute__((visibility("default")))

// Mail merge is offered: the probe says so; merging itself goes through the
// merge program of the customer and vendor screens.
KY_ENTRY int KyMailMergeAutomation(KyMailMergeRecord* record) {
  return record && record->command == kKyCommandProbe ? 1 : kKyFailed;
}

// No spreadsheet program is driven yet.
KY_ENTRY int KyExcelAutomation(KySheetRecord* record) { return kKyFailed; }

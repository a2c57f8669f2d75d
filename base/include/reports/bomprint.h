// Printing bills of materials on the company's own form (the form slot of
// document type 14): a bill exploded for a quantity of an assembly product,
// and the lines of a recorded assembly transaction.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "records/assembly_record.h"
#include "records/companypref_record.h"
#include "records/transinfopref_record.h"
#include "reports/forms/bomwork.h"
#include "reports/forms/formfiles.h"

inline constexpr int kMsgBomNoTransInfo = 829;   // the form settings cannot be read
inline constexpr int kMsgBomNoNumber = 87;       // no transaction number to print
inline constexpr int kBomFormFormatsSize = 496;

// What a print needs besides the work files: the company, the form settings,
// the form-format record and the form's file.
struct BomPrintJob {
  CompanyRec company{};
  TransInfoPref transInfo{};
  uint8_t formats[kBomFormFormatsSize] = {};
  char formName[64] = {};
  char formPath[kFormPathSize] = {};
};

// Reads the company (zeros when it cannot be read), "0TransInfo" through
// gnrl (message 829 and false when it cannot be read) and the form-format
// record.
bool BomJobRead(int16_t gnrl, BomPrintJob* job);
// Prints the selection in work (exploded here) with copies copies on the
// form of the bill of materials. False when the form file cannot be opened
// (nothing started); true once the print was started and ended, whatever
// it printed.
bool BomPrintSelection(BomWorkFiles* work, int16_t gnrl, BomPrintJob* job);
// Prints the assembly transaction `number` (its lines as recorded) through
// the company's ZORGNRL handle gnrl; header: the caller's header in memory
// (its assembly code filled: used without reading the file), or null. 1 when
// printed, 0 otherwise (blank number: message 87; no form settings: 829).
ZORBASE_API int BomPrintAssembly(const char* number, int16_t gnrl, const TagAssmHeader* header);

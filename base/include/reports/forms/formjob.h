// A printed-form job: the form slot of a document type, the path of a slot's
// form file, and the start and end of the job on the report writer with the
// type's width, title, copies and laser form.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/export.h"
#include "reports/writer/repinfo.h"

// The form slot of document type `type`: 1 to 6, 17 and 18 themselves, 12
// slot 16, 13 slot 14, 14 slot 15, any other slot 0.
ZORBASE_API int FormTypeMap(int type);

// "<data folder>/INVOICE.FMT" for a slot holding "INVOICE ". The slot is
// trimmed of blanks in the record itself. 0; -1 with out empty after
// message 281 when the name breaks the form-name rule (or out is too small).
ZORBASE_API int FormFilePath(int slot, char* out, size_t size, void* record);

// Starts the form job of document type `type` on `report` (cleared here):
// copies from "0TransInfoExt", width from the type's settings entry in
// transInfo (the 526-byte "0TransInfo" record), the type's title, F8 of the
// layout dialog printing formFile as an alignment pattern. To the preview
// or printer the print method decides: 'C' needs the laser form made, 'P',
// 'S' and 'T' stop. True when printing may go on; false with the report
// already ended (failed when the print method stopped it).
ZORBASE_API bool FormPrintStart(int16_t gnrlHandle, int type, int quiet, const char* formFile,
                                const void* transInfo, TagRepInfo* report);

// Ends the outside-forms download and the laser form of the job. True.
ZORBASE_API bool FormExtPrintEnd(TagRepInfo* report, const char* formFile);
// Finds the outside forms package and downloads the type's form. True when
// both succeeded (the job's download flag is then set).
ZORBASE_API bool FormExtPrintStart(int type, const void* entry);
// Makes the laser form when the job armed it. Whether it is active.
ZORBASE_API bool FormLaserPrintStart(TagRepInfo* report, const char* formFile);
// Ends the laser form when it is active. True.
ZORBASE_API bool FormLaserPrintEnd(TagRepInfo* report, const char* formFile);

// The test-print hook of a form job: the form file named by `formFile` (a
// const char*) printed as the "Custom Format" alignment pattern on the
// default printer, with the running job's width and set-up.
int FormAlignTestPrint(TagRepInfo* report, void* formFile);

// Whether the running job is wide (kept for the test print), armed and
// active: what the job's flags are.
struct FormJobFlags {
  bool download = false;
  bool laserArmed = false;
  bool laserActive = false;
  bool wide = false;
};
FormJobFlags FormJobFlagsGet();

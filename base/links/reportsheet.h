// Spreadsheet output of reports as the report code outside the writer asks
// for it. Until spreadsheet automation is built, these answer as a system
// without it does: no report ever writes a spreadsheet, so the column and
// heading calls have nothing to act on.
#pragma once

#include "reports/writer/repinfo.h"
#include "reports/writer/standins.h"  // ReportSheetActive

// One sheet column per field descriptor (mode 2: the fields' columns). 1
// when the spreadsheet took them; 0 without a spreadsheet.
int ReportSheetSetColumns(TagRepInfo* report, const ReportField* fields, int mode);
// Ends a page's column headings at row (the line counter + 1). 1 on
// success; 0 without a spreadsheet.
int ReportSheetEndHeading(TagRepInfo* report, int row);

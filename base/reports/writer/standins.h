// What the writer calls of neighbours that are not built yet, each answering
// as the system does without it: spreadsheet automation answers as with no
// plug-in (an export to it never starts). Each goes when its neighbour lands.
#pragma once

#include "reports/writer/repinfo.h"

// Spreadsheet automation.
bool ReportIsExport(const TagRepInfo* report);
bool ReportSheetActive(const TagRepInfo* report);
// Clears the report's spreadsheet option when automation is not available.
void ReportSheetCheck(TagRepInfo* report);
int ReportSheetBegin(TagRepInfo* report);
int ReportSheetEnd(TagRepInfo* report);
int ReportSheetNewPage(TagRepInfo* report);
int ReportSheetWriteFields(TagRepInfo* report, ReportField* fields, int lines);
int ReportSheetFieldFill(TagRepInfo* report, ReportField* fields, int lines, char fill);
int ReportSheetLineFeed(TagRepInfo* report);
int ReportSheetFlushLine(TagRepInfo* report);

// Spreadsheet output of reports: a report exported to spreadsheet
// automation is written cell by cell through the office-automation library
// instead of through the report engine. The report's character columns map
// to sheet columns by a layout of slots; each page gets a sheet of its own,
// added only when the page has cells; rules become cell borders.
#pragma once

#include "reports/writer/repinfo.h"

// Output kind 4; and with export kind 1, spreadsheet automation.
bool ReportIsExport(const TagRepInfo* report);
bool ReportSheetActive(const TagRepInfo* report);

// The column layout: mode 1 the grid of the report's width, 2 one slot per
// field of the list, 3 the list's fields after the slots in use. 1 when the
// spreadsheet took it; 0 for another mode or a refusal.
int ReportSheetSetColumns(TagRepInfo* report, const ReportField* fields, int mode);
// The sheet column of a character column: 1 and the column, or 0 when the
// layout has no slot in use.
int ReportSheetColumnOf(TagRepInfo* report, int column, int* sheetColumn);
int ReportSheetCommand11(TagRepInfo* report);
// Ends a page's column headings at row: the rows above stay in view. 1 on success.
int ReportSheetEndHeading(TagRepInfo* report, int row);

// What the writer calls. Check clears the report's spreadsheet option when
// automation is not available; Begin opens the workbook (1) and sets the
// grid; End selects the first sheet and closes the workbook (1 when written,
// else 0 after a box with the reason).
void ReportSheetCheck(TagRepInfo* report);
int ReportSheetBegin(TagRepInfo* report);
int ReportSheetEnd(TagRepInfo* report);
int ReportSheetNewPage(TagRepInfo* report);
int ReportSheetWriteFields(TagRepInfo* report, ReportField* fields, int lines);
int ReportSheetFieldFill(TagRepInfo* report, ReportField* fields, int lines, char fill);
int ReportSheetPageNo(TagRepInfo* report, int column, int lines);
int ReportSheetLineFeed(TagRepInfo* report);
int ReportSheetFlushLine(TagRepInfo* report);

#include "links/reportsheet.h"

// Without spreadsheet automation nothing takes the columns or the heading.
int ReportSheetSetColumns(TagRepInfo*, const ReportField*, int) { return 0; }

int ReportSheetEndHeading(TagRepInfo*, int) { return 0; }

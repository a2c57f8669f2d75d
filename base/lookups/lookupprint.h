// Printing a pick list (F7 in the list): every row in the list's order and
// filter, with the list's own columns, as a report of the report writer: the
// page heading, the list's title and subtitle, the column headings with a
// rule under them, one line per row. Columns are laid out from position 0,
// each followed by one blank; past 80 characters the report goes on wide
// paper, and a column that would pass 136 is left out with all after it.
#pragma once
#include <cstdint>

#include "core/dictionary.h"
#include "findery/findery.h"
#include "reports/writer/repinfo.h"

// The print routine of a list (TagLookUp::print). 0 after printing (also
// after a read error or when memory ran out), 1 when the report was not
// started (the user cancelled the output choice).
int32_t LookupPrint(FdDialog* dialog);

// The heading and value descriptors of one column at position: widths from
// the column's edit format (1.5 times for a 'C' format, 1.2 times for a
// number, headings 1.2 times), the value moved right inside a wider column
// when centred or right-aligned. record null: no value pointers. Returns the
// column width.
int LookupPrintColumn(const TagLookUpField* column, ReportField* heading, ReportField* value, const void* record,
                      int position, const char* headingText);

// A column's alignment (2 centred, 3 right, else left) as the writer's code.
int LookupPrintAlign(int alignment);

// Field renumbering of data written before 8.0: the dictionary's field
// numbers and the import-layout type codes of that release differ from the
// current ones. One remap table per older data file, chosen through a file
// code; the texts that name fields (import layouts, report formulas) are
// rewritten through them. Nothing here touches a file or shows a message.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "export.h"

inline constexpr int kLayoutFieldsMax = 99;     // field numbers kept of an older layout
inline constexpr int kFormulaTextMax = 60;      // characters of a report column's formula

// The code of an older data-file number (-1 to -14); any other number comes
// back as it is.
ZOR1_API int FileRemapCode(int oldFile);
// The current number of old field `field` under file code `code`; a field
// outside the code's table, and any field of a code without a table, comes
// back as it is.
ZOR1_API int FieldIdRemap(int code, int field);
// The table of a code (null when it has none) and its size, for callers that
// walk a whole table.
const int16_t* FieldRemapTable(int code, int* size);

// The current import-layout type of an older one: 10 fixed assets (9), 22
// customers, 42 products (43), 47 services (52), 54 vendors (66); 0 else.
ZOR1_API int ImportLayoutTypeMap(int oldType);
// The file code whose table renumbers the fields of a current layout type;
// 0 for a type without one (its fields all become 0).
int ImportLayoutRemapCode(int type);

// Reads an older layout text of `length` bytes (it need not be terminated):
// the number before ':' is the type (0 without one), then every number
// ended by ',' or '.' is a field number, until the '.'. Empty numbers are
// skipped, numbers outside int16 saturate, other characters are ignored; at
// most kLayoutFieldsMax fields are kept (fields has room for them). 0.
ZOR1_API int ImportLayoutTextParse(int* type, int length, int16_t* fields, int* count, const char* text);
// The layout text the older layout becomes: the mapped type, ':', each field
// through the type's table (0 for a type without one), '.'.
ZOR1_API std::string ImportLayoutTextConvert(int oldType, const int16_t* fields, int count);

// Rewrites a report formula in place (a buffer of size bytes, terminated
// within it): trimmed, each 'F' with the digits after it renumbered under
// `code`, the rest kept; cut to kFormulaTextMax characters (and size - 1).
// An 'F' without digits stays as it is. 0.
ZOR1_API int FormulaFieldRemap(char* formula, size_t size, int code);

// The pick lists of report design: the fields of one table of the column
// dictionary WZORCCOL.DB (data file 92), and the report definitions of
// ZORREPH (data file 48). Both read on the caller's open handle.
#pragma once
#include <cstdint>

#include "lookups/lookup.h"

inline constexpr int kReportHeaderRecordSize = 1314;  // code at 0 (key 0)
inline constexpr int16_t kDictKeyListGroup = 4;  // entry byte 38, table name, field name

// The entries of the table (blank-padded to 12; null lists none) on the
// dictionary handle, in field-name order. startField: the list starts on
// that field of the table, or on its first field when the table has none of
// that name (null or blank: the first field). 1 with the chosen 130-byte
// entry in entry, else 0. The handle's key path is put back.
int FlyDictColumns(const char* tableName, const char* startField, int16_t handle, void* entry, int top,
                               int left, int rows, int width);

// The report definitions on the ZORREPH handle, on its key path; startCode
// (not blank) starts on the first code not below it. 1 with the chosen
// 1314-byte record in record, else 0. Afterwards the handle stands on the
// chosen record; without a choice, on the record it stood on when
// keepPosition is set, else where the list left it.
int FlyReportHeaders(const char* startCode, int keepPosition, int16_t handle, void* record, int top,
                                 int left, int rows, int width);

// The column list's reader (operation in the data block: 12 first, 13 last,
// 6 next, 7 previous) over the entries of one table on key 4; routineData
// points at the table name, 12 characters blank-padded. 0 on an entry of
// the table, 9 past its ends (standing on its first or last entry after 6
// and 7), or the record manager's status. Other operations read nothing and
// give 0.
int FlyDictColumnRead(TagLookUp* lookup);

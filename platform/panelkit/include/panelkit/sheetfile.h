// The spreadsheet-file writer: cells of a report written row by row into a
// CSV file (RFC 4180) that any spreadsheet program opens. Writer types 1 and
// 3 both write CSV.
//
// Cells: a text cell is CP437 text, written as UTF-8; a number cell a double,
// written plain ("1234.5"). A value holding the quote, the delimiter, CR or
// LF is quoted, its quotes doubled. A text cell that begins with '=', '+',
// '-', '@', TAB or CR gets a leading apostrophe, so that no spreadsheet reads
// it as a formula. Rows end with CR LF.
//
// The writer keeps its state in a caller's block of kPkSheetBlockSize bytes
// (zeroed, from PkMemGet); the row being built lives beside it until the
// row ends or the file is closed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "panelkit/export.h"

inline constexpr int kPkSheetBlockSize = 279;
inline constexpr int kPkSheetCsv = 1;      // formats 3 and 4 of the report writer
inline constexpr int kPkSheetCsv3 = 3;     // formats 5 and 6: CSV as well

// Creates (or empties) the file. 0 created; -1 for another writer type, no
// path, or a file that cannot be created.
PANELKIT_EXPORT int PkSheetFileCreate(void* block, const char* path, int type);
// Adds a cell to the current row. 0, or -1 when the writer is not open or an
// earlier write failed.
PANELKIT_EXPORT int PkSheetFileText(void* block, const char* text);
PANELKIT_EXPORT int PkSheetFileNumber(void* block, double value);
// Ends the current row and writes it. 0, or -1 when it could not be written
// whole (later calls then fail too).
PANELKIT_EXPORT int PkSheetFileNextRow(void* block);
// Writes a row that has cells, closes the file and clears the block. 0, or
// -1 when something could not be written.
PANELKIT_EXPORT int PkSheetFileClose(void* block);
// The 0-based row that the next cell goes to (rows ended so far).
PANELKIT_EXPORT int32_t PkSheetFileRow(const void* block);

// One value as a CSV field. text: the value is a text (the formula guard
// applies). quote and delimiter: the file's. always: quote it even when
// nothing in it asks for quotes. The value stays in its own character set.
PANELKIT_EXPORT std::string PkCsvField(std::string_view value, bool text, char quote = '"', char delimiter = ',',
                       bool always = false);

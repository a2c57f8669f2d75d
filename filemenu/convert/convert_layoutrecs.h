// Record converters of the layout group: records that name fields by number
// (renumbered through the remap tables), note-file names, open items,
// physical counts, price breaks and products of older releases. Each reads
// the older file to its end and inserts into the new one: 0, or the first
// failing status. Handles are the caller's.
#pragma once
#include <cstdint>

#include "export.h"

inline constexpr int kReportNameSize = 15;
inline constexpr int kReportHeaderSize = 1314;
inline constexpr int kOldOpenItemKind = 47;  // 'P', 'F' or 'O' are kept

// Graph definitions (ZORGRAX): the file number becomes its code and each
// field number of the eight entries is renumbered under it.
ZOR1_API int ConvertGraphDefinitions(int16_t newHandle, int16_t oldHandle);
// Report headers (ZORREPH) of 1313 bytes become 1314; field numbers and
// formulas of the columns are renumbered under the code of the report's
// file, and so is the report's detail record in oldDetails (0: none).
ZOR1_API int ConvertReportHeaders(int16_t newHandle, int16_t oldHandle, int16_t oldDetails);
// Renumbers the fields of the detail record keyed by the report name and 1,
// in place; a missing record is left alone, a failed update reported.
void ConvertReportDetails(int16_t oldDetails, const char* reportName, int code);

// The older release kept the note-file names of master records in index
// files of their own: each name, with the file's note extension, goes into
// the master record of the same code in the new master file (newHandle)
// of data file dataFile (9, 22, 43, 52 or 66). Codes without a master record
// are skipped.
ZOR1_API int ConvertNoteFileNames(int16_t newHandle, int16_t oldHandle, int dataFile);
void NoteFileNameAsset(void* master, const char* olderName);
void NoteFileNameCustVend(void* master, const char* olderName, int dataFile);
void NoteFileNameProduct(void* master, const char* olderName);
void NoteFileNameService(void* master, const char* olderName);

// Open items of kind 'P', 'F' or 'O' only, numbered 1, 2, 3 in reading order.
ZOR1_API int ConvertOpenItems(int16_t newHandle, int16_t oldHandle);
ZOR1_API int ConvertPhysicalCounts(int16_t newHandle, int16_t oldHandle);
ZOR1_API int ConvertPriceBreaks(int16_t newHandle, int16_t oldHandle);

// Products: the older layout rebuilt (code printing 'Y' unless 'Y', 'V' or
// 'B'); later releases' records widened to 668 bytes.
ZOR1_API int ConvertProducts(int16_t newHandle, int16_t oldHandle);
// The 668-byte product from an older one. 0.
ZOR1_API int ProductRecordFromOld(void* record, const void* older);
ZOR1_API int ConvertProductsMoveTotals(int16_t newHandle, int16_t oldHandle);
ZOR1_API int ConvertProductsWiden(int16_t newHandle, int16_t oldHandle);
// The first 626 (652) bytes copied; the product made active.
ZOR1_API int ConvertProductsCopy626(int16_t newHandle, int16_t oldHandle);
ZOR1_API int ConvertProductsCopy652(int16_t newHandle, int16_t oldHandle);

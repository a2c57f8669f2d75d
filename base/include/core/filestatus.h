// The file-status table: every data file of the company with its number of
// records, grouped and totalled, for the file utilities' list. Filled on
// demand by FileStatusCheck; process-wide, owned here.
#pragma once
#include <cstdint>

#include "core/export.h"

inline constexpr int kFileStatusCount = 104;     // the terminator (id 0) included
inline constexpr int kFileStatusGroups = 5;
inline constexpr int kFileStatusFirstFile = 6;   // entries 0..5 are the totals
inline constexpr int16_t kFileStatusGrandTotal = -100;  // groups 1..5: -101..-105
inline constexpr int kFileStatusTitle = 481;
inline constexpr int kFileStatusDescFirst = 237;  // descriptions, one line per entry
inline constexpr int kFileStatusDescSecond = 238;
inline constexpr char kFileStatusFailed = 'E';   // a recheck could not open the file

// Holds a pointer: a natural struct, copied by entries.
struct FileStatusEntry {
  int16_t fileId;            // data-file number, -1..-6 auxiliary, -100..-105 totals, 0 the end
  const char* description;   // a line of the description list ("" while none is loaded)
  int32_t records;           // -1 when missing or not opened
  char status;               // ' ', or 'E' after a failed recheck
  uint8_t groups[kFileStatusGroups];  // 1: the records count into group g's total
  uint8_t last;
};

// Loads the descriptions and counts every file. box: a progress box's handle
// (PkProgressOpen) to show the work in, or null / 0 for an own counting box.
// 1, or 0 when the descriptions cannot be loaded.
ZORBASE_API int FileStatusCheck(const int* box);
// Frees the description list; the entries' descriptions become "". 1.
ZORBASE_API int FileStatusRelease();
// Test-opens every file that exists (or only fileId when it is not 0),
// marking one that cannot be opened 'E' and clearing the mark of one that
// can. 1.
ZORBASE_API int FileStatusRecheck(int fileId, const int* box);
// The record count of fileId, -1 when it is not in the table.
int32_t FileStatusRecords(int fileId);
// Copies fileId's entry; false when it is not in the table (0 never is).
ZORBASE_API bool FileStatusGet(int fileId, FileStatusEntry* entry);
ZORBASE_API int FileStatusCount();
// Copies FileStatusCount() entries.
ZORBASE_API void FileStatusCopy(FileStatusEntry* entries);
// fileId's entry in the table, or null.
const FileStatusEntry* FileStatusFind(int fileId);
// The record counts of open handles put into their files' entries (fileIds[i]
// on handles[i], the list ended by file 0); a count that cannot be read
// leaves its entry alone.
ZORBASE_API void FileStatusCountRefresh(const int16_t* handles, const int* fileIds);

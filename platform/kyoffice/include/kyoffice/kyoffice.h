// The office-automation library's entries and the command records they
// take. The library is optional: callers load it at run time and look the
// entries up by these names.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr const char* kKyOfficeLibrary = "KyOffice.so";
inline constexpr const char* kKySheetEntryName = "KyExcelAutomation";
inline constexpr const char* kKyMailMergeEntryName = "KyMailMergeAutomation";

inline constexpr int32_t kKyCommandProbe = 1;  // is automation available
inline constexpr int kKyFailed = -1;           // every entry's failure

#pragma pack(push, 1)
struct KyMailMergeRecord {
  uint8_t data[784];  // the merge's own fields; zero for a probe
  int32_t command;
  uint8_t reserved[4];
};

struct KySheetRecord {
  int16_t zero;
  int32_t command;
  uint8_t cells[2462];  // the spreadsheet output's fields
};
#pragma pack(pop)
static_assert(sizeof(KyMailMergeRecord) == 792);
static_assert(offsetof(KyMailMergeRecord, command) == 784);
static_assert(sizeof(KySheetRecord) == 2468);
static_assert(offsetof(KySheetRecord, zero) == 0);
static_assert(offsetof(KySheetRecord, command) == 2);

extern "C" {
using KyMailMergeEntry = int (*)(KyMailMergeRecord* record);
using KySheetEntry = int (*)(KySheetRecord* record);
}

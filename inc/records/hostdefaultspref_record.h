// The "0HostDefaults  " preference record of ZORGNRL: the settings of the
// last transaction export.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/pref_record.h"

inline constexpr char kPrefKeyHostDefaults[] = "0HostDefaults  ";
static_assert(sizeof(kPrefKeyHostDefaults) == kPrefKeySize);
inline constexpr int kHostDefaultsPrefSize = 290;

#pragma pack(push, 1)
struct HostDefaultsPref {
  char key[16];
  int32_t batchNumber;     // of the last transaction export
  int32_t fromDate;
  int32_t toDate;          // 0: no upper bound
  char exportPath[260];
  char separator;
  char quote;
};
#pragma pack(pop)

template <> inline constexpr const char* kPrefKeyOf<HostDefaultsPref> = kPrefKeyHostDefaults;

static_assert(sizeof(HostDefaultsPref) == kHostDefaultsPrefSize);
static_assert(offsetof(HostDefaultsPref, batchNumber) == 16);
static_assert(offsetof(HostDefaultsPref, fromDate) == 20);
static_assert(offsetof(HostDefaultsPref, toDate) == 24);
static_assert(offsetof(HostDefaultsPref, exportPath) == 28);
static_assert(offsetof(HostDefaultsPref, separator) == 288);
static_assert(offsetof(HostDefaultsPref, quote) == 289);

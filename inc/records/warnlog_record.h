// The warnings log ZORWARNM.DB in the company data folder: one warning of
// the outside programs per pair of keys, with the computer, station and time
// it was first seen. The file is not part of the data-file table.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kWarnMRecordSize = 1141;
inline constexpr int kWarnMKeySize = 32;
inline constexpr int kWarnMTextSize = 1024;
inline constexpr int kWarnMStampSize = 22;

#pragma pack(push, 1)
struct TagWarnM {
  char key1[kWarnMKeySize];
  char key2[kWarnMKeySize];
  char computer[16];
  char station[15];  // 14 characters and NUL
  char stamp[kWarnMStampSize];
  char text[kWarnMTextSize];
};
#pragma pack(pop)
static_assert(sizeof(TagWarnM) == kWarnMRecordSize);
static_assert(offsetof(TagWarnM, station) == 80 && offsetof(TagWarnM, stamp) == 95 &&
              offsetof(TagWarnM, text) == 117);

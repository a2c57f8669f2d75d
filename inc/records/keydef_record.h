// The key definitions file WZORIDX.DB (data file 90): one record per key
// segment of each data file, read when a file is created. The segment is the
// record manager's own key specification.
#pragma once
#include <cstddef>
#include <cstdint>

#include "nexdb/nexdb.h"

inline constexpr int kKeyDefRecordSize = 36;

// One key segment of one file. Key 0 of the file is fileName
// (case-insensitive) then sequence, unique, so a greater-or-equal read on
// (name, 0) finds a file's first segment and the rest follow in order.
#pragma pack(push, 1)
struct KeyDefRecord {
  char fileName[16];   // blank-padded
  uint16_t sequence;   // segment number within the file, from 0
  int16_t keyNumber;   // from 0
  nx::NxKeySpec segment;
};
#pragma pack(pop)
static_assert(sizeof(KeyDefRecord) == kKeyDefRecordSize);
static_assert(offsetof(KeyDefRecord, sequence) == 16);
static_assert(offsetof(KeyDefRecord, keyNumber) == 18);
static_assert(offsetof(KeyDefRecord, segment) == 20);

inline constexpr int kKeyDefNameSize = 16;
inline constexpr int kMaxKeySegments = 128;  // segments of all keys of one file
inline constexpr int kMaxKeysPerFile = 119;
inline constexpr int kMaxSegmentsPerKey = 24;

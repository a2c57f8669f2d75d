// The journal codes of ZORGLJL (data file 23): each journal's code and the
// last transaction number it gave out.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/gltran_record.h"

inline constexpr int kJournalRecordSize = 11;

#pragma pack(push, 1)
struct JournalRec {
  char code[kJournalCodeSize];  // blank-padded to 6; key 0
  int32_t counter;              // the last number given out
};
#pragma pack(pop)
static_assert(sizeof(JournalRec) == kJournalRecordSize);
static_assert(offsetof(JournalRec, counter) == 7);

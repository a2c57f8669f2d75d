// The "0IndexValues   " preference record of ZORGNRL.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/pref_record.h"

// Lays out the stored preference record that keeps the last id used in each of six files, and ties
// that layout to its lookup key.
inline constexpr char kPrefKeyIndexValues[] = "0IndexValues   ";
// Twelve characters, three blanks and the NUL make 16, so dropping a padding blank stops the
// build.
static_assert(sizeof(kPrefKeyIndexValues) == kPrefKeySize);
inline constexpr int kIndexValuesPrefSize = 40;

#pragma pack(push, 1)

// Last record ids given out, one counter per file.
struct IndexValuesRec {
  char key[16];
  int32_t receivablesItemId;   // ZORAROP
  int32_t payablesItemId;      // ZORAPOP
  int32_t customerHistoryId;   // ZORCUHD
  int32_t vendorHistoryId;     // ZORVEHD
  int32_t checkRegisterId;     // ZORCHCK
  int32_t glHeaderId;          // ZORGLTH
};
#pragma pack(pop)

template <> inline constexpr const char* kPrefKeyOf<IndexValuesRec> = kPrefKeyIndexValues;

// 16 key bytes plus six 4-byte counters give 40; a counter added, removed or widened changes the
// stored size and fails here.
static_assert(sizeof(IndexValuesRec) == kIndexValuesPrefSize);
static_assert(offsetof(IndexValuesRec, receivablesItemId) == 16);
static_assert(offsetof(IndexValuesRec, payablesItemId) == 20);
static_assert(offsetof(IndexValuesRec, customerHistoryId) == 24);
static_assert(offsetof(IndexValuesRec, vendorHistoryId) == 28);
static_assert(offsetof(IndexValuesRec, checkRegisterId) == 32);
static_assert(offsetof(IndexValuesRec, glHeaderId) == 36);

// Preference records of a test company's ZORGNRL put on file and read back
// as they are stored (each record's key is its first 16 bytes).
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "core/datafiles.h"
#include "nexdb/nexdb.h"

namespace gnrlfile {

inline constexpr int kGnrl = 29;

template <typename Record>
Record Keyed(const char* keyText) {
  Record r{};
  std::memcpy(&r, keyText, 16);
  return r;
}

// Inserts or replaces the record.
template <typename Record>
void Put(const Record& record) {
  int16_t h;
  ASSERT_EQ(NxOpen(&h, FilePath(kGnrl), nx::kModeNormal), 0);
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, &record, 16);
  Record copy = record, old;
  int16_t st = NxRead(nx::kOpGetEqual, h, key, &old, sizeof old);
  st = NxWrite(st == 0 ? nx::kOpUpdate : nx::kOpInsert, h, nullptr, &copy, sizeof copy);
  NxClose(h);
  ASSERT_EQ(st, 0);
}

// The record as it is on file; false when it is not there.
template <typename Record>
bool Stored(const char* keyText, Record* record) {
  int16_t h;
  if (NxOpen(&h, FilePath(kGnrl), nx::kModeNormal)) return false;
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, keyText, 16);
  int16_t st = NxRead(nx::kOpGetEqual, h, key, record, sizeof *record);
  NxClose(h);
  return st == 0;
}

inline void Delete(const char* keyText) {
  int16_t h;
  ASSERT_EQ(NxOpen(&h, FilePath(kGnrl), nx::kModeNormal), 0);
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, keyText, 16);
  char data[4096];
  ASSERT_EQ(NxRead(nx::kOpGetEqual, h, key, data, sizeof data), 0);
  ASSERT_EQ(NxWrite(nx::kOpDelete, h, nullptr, data, 0), 0);
  NxClose(h);
}

}  // namespace gnrlfile

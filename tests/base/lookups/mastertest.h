// The key count of a master file, for the tests that check no index is left.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/filehandle.h"
#include "nexdb/nexdb.h"

namespace mastertest {

// Keys the file has, as a peer opening it sees them.
inline int KeyCount(int file) {
  FileHandle h;
  if (h.Open(file, nx::kModeReadOnly) != 0) return -1;
  uint8_t stat[8192] = {};
  uint16_t got = 0;
  int n = -1;
  if (NxStat(h.get(), stat, sizeof stat, &got) == 0) {
    int16_t keys = 0;
    std::memcpy(&keys, stat + 4, 2);  // file specification: number of keys at 4
    n = keys;
  }
  h.Close();
  return n;
}

}  // namespace mastertest

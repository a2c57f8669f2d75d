// The file specification at the head of a file's statistics: its record
// length and record count.
#pragma once
#include <cstdint>
#include <cstring>

#include "nexdb/nexdb.h"

// 0 with *spec filled, or the statistics call's status. A buffer too short
// for every key segment still holds the 16-byte file layout at its start.
inline int FileSpecRead(int16_t handle, nx::NxFileSpec* spec) {
  uint8_t buf[4096];
  uint16_t got = 0;
  int16_t st = NxStat(handle, buf, sizeof buf, &got);
  if (st == nx::kDataBufferLength && got >= sizeof(nx::NxFileSpec)) st = nx::kOk;
  if (st != nx::kOk) return st;
  std::memcpy(spec, buf, sizeof *spec);
  return 0;
}

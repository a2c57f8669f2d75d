// Physical inventory counts: one ZORPHYS record (data file 36) per product
// being counted. Any record at all means a count is in progress, which keeps
// the stock-changing entry screens closed until the count is posted.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kPhysCountSize = 24;
inline constexpr int16_t kPhysCountKeyProduct = 0;  // product code

#pragma pack(push, 1)
struct TagPhysCount {
  char ProductCode[15];  // key 0
  char Flag;
  double Counted;        // single units counted
};
#pragma pack(pop)

static_assert(sizeof(TagPhysCount) == kPhysCountSize);
static_assert(offsetof(TagPhysCount, Flag) == 15);
static_assert(offsetof(TagPhysCount, Counted) == 16);

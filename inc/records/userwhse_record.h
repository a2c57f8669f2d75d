// The warehouses a restricted user may use, in ZORGEN4 (data file 86).
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kUserWhseRowSize = 19;

#pragma pack(push, 1)
// The whole row is the key.
struct UserWhseRow {
  char userId[15];
  char warehouseCode[4];           // up to 3 characters
};
#pragma pack(pop)

static_assert(sizeof(UserWhseRow) == kUserWhseRowSize);
static_assert(offsetof(UserWhseRow, userId) == 0);
static_assert(offsetof(UserWhseRow, warehouseCode) == 15);

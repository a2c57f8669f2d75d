// The window-position store ZORWPOS.DB in the base folder: the screen
// run-time's window states, one record per station. The file is not part of
// the data-file table.
#pragma once
#include <cstddef>
#include <cstdint>

#include "panelkit/winpos.h"

inline constexpr int kWinPosRecordSize = 342;

#pragma pack(push, 1)
struct TagWinPos {
  char station[15];  // 14 characters and NUL
  PkWinPosState state;
};
#pragma pack(pop)
static_assert(sizeof(TagWinPos) == kWinPosRecordSize);

// The text lines an item's message rows (ZORITMD) stand for: a row's own
// line of text, or the three lines of the ZORMSGS record its code names.
// Document entry inserts them after the item's line; the item checks count
// them.
#pragma once
#include <cstdint>
#include <vector>

#include "core/export.h"

struct ItemMsgLine {
  char kind = 0;       // the row's message kind (kItemMsgPopup, hidden or a description)
  char text[41] = {};  // never blank
};

// The non-blank lines of the item's rows in file order; with popupOnly only
// the pop-up rows count. A code not on ZORMSGS gives no line. handle and
// msgsHandle 0: opened for the call. 0 at the normal end, else the failing
// status (reported).
ZORBASE_API int ItemMsgLinesRead(int16_t handle, int16_t msgsHandle, const char* code, bool popupOnly,
                                 std::vector<ItemMsgLine>* out);
// How many such lines there are.
ZORBASE_API int ItemMsgLineCount(int16_t handle, int16_t msgsHandle, int32_t* count, const char* code,
                                 bool popupOnly);

// ZORITMD (data file 65): message rows of products and services.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kItemMsgRecordSize = 64;
inline constexpr char kItemMsgPopup = 'P';  // shown when the item is entered on a document

#pragma pack(push, 1)
struct ItemMsgRow {
  char itemCode[16];    // start of the key
  char kind;            // kItemMsgPopup, or a description or hidden message
  char messageCode[6];  // ZORMSGS code; blank when the row carries its own text
  char text[41];
};
#pragma pack(pop)
static_assert(sizeof(ItemMsgRow) == kItemMsgRecordSize);
static_assert(offsetof(ItemMsgRow, kind) == 16 && offsetof(ItemMsgRow, messageCode) == 17 &&
              offsetof(ItemMsgRow, text) == 23);

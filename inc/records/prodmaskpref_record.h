// The "0ProdMask      " preference record of ZORGNRL: how a product code is
// built of a master item and a warehouse.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/pref_record.h"

inline constexpr char kPrefKeyProdMask[] = "0ProdMask      ";
static_assert(sizeof(kPrefKeyProdMask) == kPrefKeySize);
inline constexpr int kProductMaskPrefSize = 20;

#pragma pack(push, 1)
struct TagProductMask {
  char key[16];
  uint8_t codeOrder;   // 1 master item first, 2 warehouse first
  uint8_t createMark;  // 2 when created; not read
  uint8_t reserved18;
  char separator;      // between the two code parts; blank or NUL for none
};
#pragma pack(pop)

template <> inline constexpr const char* kPrefKeyOf<TagProductMask> = kPrefKeyProdMask;

static_assert(sizeof(TagProductMask) == kProductMaskPrefSize);
static_assert(offsetof(TagProductMask, codeOrder) == 16);
static_assert(offsetof(TagProductMask, createMark) == 17);
static_assert(offsetof(TagProductMask, reserved18) == 18);
static_assert(offsetof(TagProductMask, separator) == 19);

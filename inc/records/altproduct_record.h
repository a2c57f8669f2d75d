// The alternative-product record of ZORPALT (data file 74): one line of a
// product's list of alternatives, offered when the product is short.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kAltProductRecordSize = 63;

#pragma pack(push, 1)
struct TagAltProduct {
  char productCode[15];      // key 0 begins here; NUL-filled
  int16_t line;              // 0, 1, 2, ... in the list's order
  char altCode[15];          // the alternative product
  char description[31];      // the alternative's, copied when the line was entered
};
#pragma pack(pop)
static_assert(sizeof(TagAltProduct) == kAltProductRecordSize);
static_assert(offsetof(TagAltProduct, line) == 15 && offsetof(TagAltProduct, altCode) == 17 &&
              offsetof(TagAltProduct, description) == 32);

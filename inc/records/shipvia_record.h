// ZORSVIA (data file 85): the company's shipping methods, keyed by code.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kShipViaRecordSize = 114;
inline constexpr int16_t kShipViaKeyCode = 0;
inline constexpr char kShipViaPhoneMask[] = "(   )    -    ";

#pragma pack(push, 1)
struct ShipViaRec {
  char code[16];    // up to 15 characters, capitals
  char name[41];
  char line2[41];
  char phone[16];   // "(nnn) nnn-nnnn"
};
#pragma pack(pop)
static_assert(sizeof(ShipViaRec) == kShipViaRecordSize);
static_assert(offsetof(ShipViaRec, name) == 16 && offsetof(ShipViaRec, line2) == 57 &&
              offsetof(ShipViaRec, phone) == 98);

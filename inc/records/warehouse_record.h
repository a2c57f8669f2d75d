// ZORWHSE (data file 83): one warehouse with its name and address. Bytes 4
// to 360 are laid out as the customers' and vendors' name-and-address block;
// the screen edits 16-byte windows of its members and keeps the rest.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kWarehouseRecordSize = 362;
inline constexpr int kWarehouseCodeSize = 4;  // 3 characters; key 0
inline constexpr int16_t kWarehouseKeyCode = 0;
inline constexpr int16_t kWarehouseKeyName = 1;

#pragma pack(push, 1)
struct TagWarehouse {
  char code[kWarehouseCodeSize];
  char lines[5][41];        // line 1 the name; line 5 is not on the screen
  char city[16];
  char state[4];
  char zip[11];
  char phone[16];           // block member at 236
  char phone2[16];          // at 252
  char fax[16];             // at 268
  char email[16];           // the first 16 bytes of the block's member at 284
  uint8_t blockRest[25];    // the rest of that member: kept as read
  char country[16];         // member at 325, 15 characters
  char extra[17];           // member at 341, with the record's last byte
};
#pragma pack(pop)
static_assert(sizeof(TagWarehouse) == kWarehouseRecordSize);
static_assert(offsetof(TagWarehouse, lines) == 4 && offsetof(TagWarehouse, lines[4]) == 168 &&
              offsetof(TagWarehouse, city) == 209 && offsetof(TagWarehouse, state) == 225 &&
              offsetof(TagWarehouse, zip) == 229 && offsetof(TagWarehouse, phone) == 240 &&
              offsetof(TagWarehouse, phone2) == 256 && offsetof(TagWarehouse, fax) == 272 &&
              offsetof(TagWarehouse, email) == 288 && offsetof(TagWarehouse, blockRest) == 304 &&
              offsetof(TagWarehouse, country) == 329 && offsetof(TagWarehouse, extra) == 345);

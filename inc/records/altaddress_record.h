// The company's own alternate addresses (ZORGNRA, data file 28): ship-to
// addresses the documents offer, one of them marked the default.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/custvend_record.h"

inline constexpr int kAltAddressRecordSize = 401;
inline constexpr char kAltAddressDefault = 'Y';
inline constexpr char kAltAddressCompanyOwner[] = "Company  ";  // owner code of the company's own addresses
inline constexpr int16_t kAltAddressKeyOwnerDefault = 0;  // owner code, default flag
inline constexpr int16_t kAltAddressKeyOwnerName = 1;     // owner code, name: the list's order

#pragma pack(push, 1)
struct AltAddressRec {
  char ownerCode[11];         // key 0 with defaultFlag
  char defaultFlag;           // kAltAddressDefault for the default address
  char shipVia[16];           // a purchase order's ship-via when its vendor has none
  char fob[16];
  NameAddressBlock address;   // the ship-to block
};
#pragma pack(pop)

static_assert(sizeof(AltAddressRec) == kAltAddressRecordSize);
static_assert(offsetof(AltAddressRec, defaultFlag) == 11);
static_assert(offsetof(AltAddressRec, shipVia) == 12);
static_assert(offsetof(AltAddressRec, fob) == 28);
static_assert(offsetof(AltAddressRec, address) == 44);

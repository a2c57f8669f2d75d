// The "0dialer        " preference record of ZORGNRL: how the telephone
// dialer dials.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/pref_record.h"

inline constexpr char kPrefKeyDialer[] = "0dialer        ";
static_assert(sizeof(kPrefKeyDialer) == kPrefKeySize);
inline constexpr int kDialerPrefSize = 45;

#pragma pack(push, 1)
struct DialerPref {
  char key[16];
  char dialOne;           // 'Y' dial 1 before the number
  char areaCode;          // 'Y' dial the area code
  uint8_t unused[2];
  char prefix[25];        // outside-line prefix, up to 3 characters
};
using TagDialerPrefs = DialerPref;
#pragma pack(pop)

template <> inline constexpr const char* kPrefKeyOf<DialerPref> = kPrefKeyDialer;

static_assert(sizeof(DialerPref) == kDialerPrefSize);
static_assert(offsetof(DialerPref, dialOne) == 16);
static_assert(offsetof(DialerPref, areaCode) == 17);
static_assert(offsetof(DialerPref, unused) == 18);
static_assert(offsetof(DialerPref, prefix) == 20);

// The "0LookUps       " preference record of ZORGNRL.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/pref_record.h"

inline constexpr char kPrefKeyLookUps[] = "0LookUps       ";
static_assert(sizeof(kPrefKeyLookUps) == kPrefKeySize);
inline constexpr int kLookupPrefsSize = 76;

#pragma pack(push, 1)
// Opening order of each pick list. The master lists keep one letter each from
// byte 16 ('C' code, else 'N' name or 'D' description), the transaction lists
// from byte 36 ('N' number, 'C' code).
struct LookupPrefs {
  char key[16];
  char masterOrders[16];  // the settings screen edits the first 13
  char list14Order;       // 'C' code, 'D' description; 0 in the default record
  uint8_t reserved33[3];
  char transOrders[11];   // the settings screen edits the last 10
  uint8_t reserved47[29];
};
#pragma pack(pop)

template <> inline constexpr const char* kPrefKeyOf<LookupPrefs> = kPrefKeyLookUps;

static_assert(sizeof(LookupPrefs) == kLookupPrefsSize);
static_assert(offsetof(LookupPrefs, masterOrders) == 16);
static_assert(offsetof(LookupPrefs, list14Order) == 32);
static_assert(offsetof(LookupPrefs, reserved33) == 33);
static_assert(offsetof(LookupPrefs, transOrders) == 36);
static_assert(offsetof(LookupPrefs, reserved47) == 47);

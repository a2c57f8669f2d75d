// The "0Format        " preference record of ZORGNRL: the form file of each
// form slot.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/pref_record.h"

inline constexpr char kPrefKeyFormat[] = "0Format        ";
static_assert(sizeof(kPrefKeyFormat) == kPrefKeySize);
inline constexpr int kFormatPrefSize = 496;

inline constexpr int kFormSlots = 30;  // 0 to 18 in use, the rest zero

#pragma pack(push, 1)
struct FormatPref {
  char key[16];
  char formNames[kFormSlots][16];  // form file name without ".FMT", at most 8 characters
};
#pragma pack(pop)

template <> inline constexpr const char* kPrefKeyOf<FormatPref> = kPrefKeyFormat;

static_assert(sizeof(FormatPref) == kFormatPrefSize);
static_assert(offsetof(FormatPref, formNames) == 16);
static_assert(offsetof(FormatPref, formNames) + 16 * 15 == 256);
static_assert(offsetof(FormatPref, formNames) + 16 * 16 == 272);
static_assert(offsetof(FormatPref, formNames) + 16 * 17 == 288);
static_assert(offsetof(FormatPref, formNames) + 16 * 18 == 304);

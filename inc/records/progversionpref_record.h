// The "0ProgVersion   " record of ZORGNRL: the version of an older company's
// files, read where "0KYFilesVersion" is missing.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/pref_record.h"

inline constexpr char kPrefKeyProgVersion[] = "0ProgVersion   ";
static_assert(sizeof(kPrefKeyProgVersion) == kPrefKeySize);
inline constexpr int kProgVersionPrefSize = 18;

#pragma pack(push, 1)
struct ProgVersionPref {
  char key[16];
  int16_t version;    // 8, 9 or 10
};
#pragma pack(pop)

template <> inline constexpr const char* kPrefKeyOf<ProgVersionPref> = kPrefKeyProgVersion;

static_assert(sizeof(ProgVersionPref) == kProgVersionPrefSize);
static_assert(offsetof(ProgVersionPref, version) == 16);

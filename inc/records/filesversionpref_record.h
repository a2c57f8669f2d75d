// The "0KYFilesVersion" record of ZORGNRL: the version of the company's
// files.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/pref_record.h"

inline constexpr char kPrefKeyFilesVersion[] = "0KYFilesVersion";
static_assert(sizeof(kPrefKeyFilesVersion) == kPrefKeySize);
inline constexpr int kFilesVersionPrefSize = 18;

#pragma pack(push, 1)
inline constexpr uint8_t kFilesVersionCurrent = 14;

struct FilesVersionRecord {
  char key[16];       // "0KYFilesVersion" fills the 15 characters
  uint8_t version;    // 11 to 14
  uint8_t zero;       // a version counts only while this is 0
};
#pragma pack(pop)

template <> inline constexpr const char* kPrefKeyOf<FilesVersionRecord> = kPrefKeyFilesVersion;

static_assert(sizeof(FilesVersionRecord) == kFilesVersionPrefSize);
static_assert(offsetof(FilesVersionRecord, version) == 16);
static_assert(offsetof(FilesVersionRecord, zero) == 17);

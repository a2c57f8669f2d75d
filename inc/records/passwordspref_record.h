// The "0Passwords     " preference record of ZORGNRL: the older level
// passwords and the supervisor password.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/pref_record.h"

inline constexpr char kPrefKeyPasswords[] = "0Passwords     ";
static_assert(sizeof(kPrefKeyPasswords) == kPrefKeySize);
inline constexpr int kPasswordsPrefSize = 167;

inline constexpr int kPasswordEntries = 6;
inline constexpr int kSupervisorPasswordEntry = 5;

#pragma pack(push, 1)
struct PasswordsPref {
  char key[16];
  char conversionMark;          // 'A' once older level passwords became user records
  char entries[kPasswordEntries][15];  // stored form; 0-4 older level passwords, 5 supervisor
  uint8_t reserved107[60];
};
#pragma pack(pop)

template <> inline constexpr const char* kPrefKeyOf<PasswordsPref> = kPrefKeyPasswords;

static_assert(sizeof(PasswordsPref) == kPasswordsPrefSize);
static_assert(offsetof(PasswordsPref, conversionMark) == 16);
static_assert(offsetof(PasswordsPref, entries) == 17);
static_assert(offsetof(PasswordsPref, entries) + 15 * kSupervisorPasswordEntry == 92);
static_assert(offsetof(PasswordsPref, reserved107) == 107);

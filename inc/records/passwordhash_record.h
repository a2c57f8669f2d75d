// A password's salted one-way hash, a record of ZORGNRL beside the
// preference records. Key: the owner's letter (kPasswordOwner...) and, for
// users, the user id, blank-padded to 15 characters and NUL.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr char kPasswordOwnerUser = 'U';
inline constexpr char kPasswordOwnerSupervisor = 'S';
inline constexpr char kPasswordOwnerOverride = 'O';
inline constexpr int kPasswordHashSize = 128;
inline constexpr int kPasswordHashRecordSize = 144;

#pragma pack(push, 1)
struct PasswordHashRec {
  char key[16];
  char hash[kPasswordHashSize];    // crypt(3) text, NUL-terminated
};
#pragma pack(pop)

static_assert(sizeof(PasswordHashRec) == kPasswordHashRecordSize);

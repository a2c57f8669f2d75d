// The users of ZORGEN3 (data file 64): each user's id, password and rights.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kUserRecordSize = 531;
inline constexpr int kUserRightCount = 500;
inline constexpr int kUserIdSize = 15;  // 14 characters and NUL

#pragma pack(push, 1)
// Password and rights are kept in the stored form of the screen run-time's
// per-character routines; after conversion a right reads 'Y' when granted.
struct UserRec {
  char userId[15];                 // key 0
  char password[15];               // up to 8 characters, stored form
  char rights[kUserRightCount];    // right N at rights[N - 1]
  char warehouseLimit;             // 'N' every warehouse; anything else: only those in ZORGEN4
};
#pragma pack(pop)

static_assert(sizeof(UserRec) == kUserRecordSize);
static_assert(offsetof(UserRec, userId) == 0);
static_assert(offsetof(UserRec, password) == 15);
static_assert(offsetof(UserRec, rights) == 30);
static_assert(offsetof(UserRec, rights) + (kUserRightCount - 1) == 29 + kUserRightCount);  // right N: byte 29 + N
static_assert(offsetof(UserRec, warehouseLimit) == 530);

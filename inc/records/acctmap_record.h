// The check form of one bank account (ZORAMAP), keyed by the account number.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kAcctMapKeyAccount = 0;
inline constexpr char kAcctMapNormal = 'N';
inline constexpr char kAcctMapCustom = 'C';
inline constexpr char kAcctMapOcr = 'O';

#pragma pack(push, 1)
struct TagAcctMap {
  char account[11];    // up to 10 characters, NUL-terminated
  char formName[16];   // without ".FMT"; empty unless the kind is custom
  char kind;           // kAcctMapNormal, kAcctMapCustom, kAcctMapOcr
  char comments;       // 'Y' prints comments
};
#pragma pack(pop)

static_assert(sizeof(TagAcctMap) == 29);
static_assert(offsetof(TagAcctMap, formName) == 11);
static_assert(offsetof(TagAcctMap, kind) == 27);
static_assert(offsetof(TagAcctMap, comments) == 28);

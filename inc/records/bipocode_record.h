// Billing codes (ZORBICD, data file 12) and purchase codes (ZORPOCD, data
// file 37): non-stock document lines with a ledger account and a default
// amount. Both files share this record.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kBiPoCodeRecordSize = 89;

#pragma pack(push, 1)
struct BiPoCodeRec {
  char code[6];          // up to 5 characters; key 0
  char description[41];
  char account[11];      // an active detail account
  char taxCode2[6];
  char taxCode1[6];
  char taxableFlag;
  char flag71;
  char flag72;           // always 'N' for purchase codes
  double amount;
  double amount2;
};
#pragma pack(pop)

static_assert(sizeof(BiPoCodeRec) == kBiPoCodeRecordSize);
static_assert(offsetof(BiPoCodeRec, account) == 47);
static_assert(offsetof(BiPoCodeRec, taxCode2) == 58);
static_assert(offsetof(BiPoCodeRec, taxCode1) == 64);
static_assert(offsetof(BiPoCodeRec, taxableFlag) == 70);
static_assert(offsetof(BiPoCodeRec, amount) == 73);
static_assert(offsetof(BiPoCodeRec, amount2) == 81);

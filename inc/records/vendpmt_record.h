// The yearly 1099 payment totals of vendors: ZORVPMT (data file 63), one
// record per vendor and year.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kVendPmtRecordSize = 23;
inline constexpr int kVendPmtKeySize = 15;  // key 0: vendor code, year

#pragma pack(push, 1)
struct TagVendPmt {
  char vendorCode[11];  // blank-padded to 10, NUL
  int32_t year;         // of the payment date
  double amount;        // the year's 1099 payments
};
#pragma pack(pop)

static_assert(sizeof(TagVendPmt) == kVendPmtRecordSize);
static_assert(offsetof(TagVendPmt, year) == 11);
static_assert(offsetof(TagVendPmt, amount) == 15);

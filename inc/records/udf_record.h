// The values of the twelve user-defined fields of a customer, vendor,
// product or service, and the records of their value files: ZORUDFC (67) and
// ZORUDFV (68) keyed by the 10-character customer or vendor code, ZORUDFP
// (69) and ZORUDFS (70) by the 14-character product or service code. A
// master record without values has no value record.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kUDFTextCount = 6;
inline constexpr int kUDFAmountCount = 4;
inline constexpr int kUDFDateCount = 2;
inline constexpr int kUDFFieldCount = kUDFTextCount + kUDFAmountCount + kUDFDateCount;
inline constexpr int kUDFTextSize = 41;  // 40 characters and NUL

inline constexpr int kUDFDataSize = 286;
inline constexpr int kUDFCustVendCodeSize = 11;  // 10 characters and NUL
inline constexpr int kUDFProdServCodeSize = 15;  // 14 characters and NUL
inline constexpr int kUDFCustVendRecordSize = 297;
inline constexpr int kUDFProdServRecordSize = 301;
inline constexpr int16_t kUDFKeyCode = 0;

#pragma pack(push, 1)
struct TagUDFData {
  char texts[kUDFTextCount][kUDFTextSize];
  double amounts[kUDFAmountCount];
  int32_t dates[kUDFDateCount];  // year*10000 + month*100 + day, 0 none
};

struct TagUDFCustVendRecord {
  char code[kUDFCustVendCodeSize];  // key 0
  TagUDFData values;
};

struct TagUDFProdServRecord {
  char code[kUDFProdServCodeSize];  // key 0
  TagUDFData values;
};
#pragma pack(pop)

static_assert(sizeof(TagUDFData) == kUDFDataSize);
static_assert(offsetof(TagUDFData, amounts) == 246);
static_assert(offsetof(TagUDFData, dates) == 278);
static_assert(sizeof(TagUDFCustVendRecord) == kUDFCustVendRecordSize);
static_assert(sizeof(TagUDFProdServRecord) == kUDFProdServRecordSize);
static_assert(offsetof(TagUDFCustVendRecord, values) == kUDFCustVendCodeSize);
static_assert(offsetof(TagUDFProdServRecord, values) == kUDFProdServCodeSize);

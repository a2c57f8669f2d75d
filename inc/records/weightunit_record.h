// The weight-unit record of ZORWUNI (data file 73): one unit with its
// conversion factor; one unit may be marked as the default.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kWeightUnitRecordSize = 47;
inline constexpr int kWeightUnitCodeSize = 7;  // up to 6 lower-case characters, blank-padded, NUL

inline constexpr int16_t kWeightUnitKeyCode = 0;
inline constexpr int16_t kWeightUnitKeyDescription = 1;
inline constexpr int16_t kWeightUnitKeyDefault = 2;  // default flag, code

#pragma pack(push, 1)
struct TagWeightUnit {
  char code[kWeightUnitCodeSize];
  char description[31];
  double factor;      // greater than zero
  char defaultFlag;   // 'Y' or 'N'
};
#pragma pack(pop)

static_assert(sizeof(TagWeightUnit) == kWeightUnitRecordSize);
static_assert(offsetof(TagWeightUnit, description) == 7);
static_assert(offsetof(TagWeightUnit, factor) == 38);
static_assert(offsetof(TagWeightUnit, defaultFlag) == 46);

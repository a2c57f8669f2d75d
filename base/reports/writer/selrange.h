// Selection ranges: reports select records by a range on one field (either
// bound may be open: "FIRST", "LAST ") or by a match text, and break groups
// where that field changes. Text comparisons ignore letter case (ASCII).
//
// Dates are the records' stored dates (year * 10000 + month * 100 + day),
// which order as their days do; a date bound is parsed from its text.
#pragma once
#include <cstdint>

inline constexpr int kRangeNameSize = 16;
inline constexpr int kRangeTextSize = 255;

// Field types.
inline constexpr int32_t kRangeChar = 1;
inline constexpr int32_t kRangeText = 2;
inline constexpr int32_t kRangeDate = 3;
inline constexpr int32_t kRangeInt = 5;      // int32; an open upper bound is 9999
inline constexpr int32_t kRangeLong = 7;     // int32; an open upper bound is 99999999
inline constexpr int32_t kRangeFloat = 9;    // 4-byte floating
inline constexpr int32_t kRangeDouble = 10;  // 8-byte floating (11 too)
inline constexpr int32_t kRangeDouble2 = 11;

inline constexpr int32_t kRangeModeRange = 0;
inline constexpr int32_t kRangeModeMatch = 1;

inline constexpr int32_t kRangeOpenUpperInt = 9999;
inline constexpr int32_t kRangeOpenUpperLong = 99999999;

// Caller-owned, cleared by RangeInit. Texts longer than their fields are cut.
struct SelRange {
  char name[kRangeNameSize];
  char lower[kRangeTextSize];   // as typed, or "FIRST"
  char upper[kRangeTextSize];   // as typed, or "LAST "
  char match[kRangeTextSize];
  const uint8_t* record;        // the record tested last
  const uint8_t* fieldValue;    // record + field offset
  int32_t fieldId;
  int32_t fieldOffset;
  int32_t fieldLength;
  int32_t fieldType;
  int32_t lowerOpen;
  int32_t upperOpen;
  int32_t matchBlank;
  int32_t mode;
  int32_t prepared;             // the parsed bounds below are current
  int32_t intBounds[2];
  int32_t longBounds[2];
  int32_t dateBounds[2];
  float floatBounds[2];
  double doubleBounds[2];
};

#pragma pack(push, 1)
// What RangeSetField takes.
struct SelRangeFieldSpec {
  char name[kRangeNameSize];
  int16_t fieldId;
  int16_t offset;
  int16_t length;
  int16_t type;
};
#pragma pack(pop)
static_assert(sizeof(SelRangeFieldSpec) == 24);

// Clears the range: both bounds open, range mode. 0.
int RangeInit(SelRange* range);
int RangeSetName(SelRange* range, const char* text);
int RangeSetFieldId(SelRange* range, int32_t id);
// Takes the field's name, id, offset, length and type. 0.
int RangeSetField(SelRange* range, const SelRangeFieldSpec* spec);
// Bounds as typed (null or blank: open; on a date field also a text that is
// no date); range mode. 0.
int RangeSetBounds(SelRange* range, const char* lower, const char* upper);
// Match mode with the text; a blank text matches every record. 0.
int RangeSetMatch(SelRange* range, const char* text);
// Whether the record lies in the range (false for no record).
bool RangeTest(SelRange* range, const void* record);
// 1 when the field differs between the two records; 0 when equal or either
// record is missing.
int RangeFieldChanged(const SelRange* range, const void* previous, const void* record);
// Whether the range can select anything: a non-blank match text; an open
// bound; or lower <= upper.
bool RangeIsValid(SelRange* range);
// Parses the bound texts into the field's type, once. 0.
int RangePrepare(SelRange* range);
// Empties a bound that reads "FIRST" or "LAST" (any case, blanks around).
void RangeBoundClear(char* text);

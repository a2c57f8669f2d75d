// The form variables of WZORVAR.DB (data file 91): what a code in a form
// text prints, from which file and field, and how. A company folder may hold
// its own file; otherwise the program-wide one is read.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kVarRecordSize = 98;
inline constexpr int16_t kVarKeyCode = 0;
inline constexpr int16_t kVarKeyGroup = 2;  // group, field number

#pragma pack(push, 1)
struct TagVariable {
  char code[19];          // NUL-terminated; key 0
  int16_t group;          // key 2 with fieldNumber
  int16_t fieldNumber;
  char justify;           // 'L', 'C', 'R', 'N' (blank or NUL read as 'N')
  char wordsOrFigures;    // 'W', 'F', 'N'; blank for the types that take none
  int16_t sourceFile;
  int16_t printWidth;
  int16_t offset;
  int16_t fractionOffset;
  int16_t dateFormat;     // 1..9, 0 none chosen
  int16_t type;           // 3 and 12 are dates
  int16_t widthFollowsDescription;  // non-zero: the description is the printed text (and sets the width)
  char printFormat[19];
  char description[40];
};
#pragma pack(pop)

static_assert(sizeof(TagVariable) == kVarRecordSize);
static_assert(offsetof(TagVariable, group) == 19);
static_assert(offsetof(TagVariable, fieldNumber) == 21);
static_assert(offsetof(TagVariable, justify) == 23);
static_assert(offsetof(TagVariable, wordsOrFigures) == 24);
static_assert(offsetof(TagVariable, sourceFile) == 25);
static_assert(offsetof(TagVariable, printWidth) == 27);
static_assert(offsetof(TagVariable, offset) == 29);
static_assert(offsetof(TagVariable, fractionOffset) == 31);
static_assert(offsetof(TagVariable, dateFormat) == 33);
static_assert(offsetof(TagVariable, type) == 35);
static_assert(offsetof(TagVariable, widthFollowsDescription) == 37);
static_assert(offsetof(TagVariable, printFormat) == 39);
static_assert(offsetof(TagVariable, description) == 58);

// The form printers' name for the same entry.
using TagColumnVar = TagVariable;

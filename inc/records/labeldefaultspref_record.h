// The "0LabelDefaults " preference record of ZORGNRL: the layouts of the
// label forms.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/pref_record.h"

// Fixes the byte layout of a stored record that puts five label layouts behind a 16-byte key. The
// key text is tied to the record type through kPrefKeyOf, and the asserts stop the build if a
// member moves or a size changes.
inline constexpr char kPrefKeyLabelDefaults[] = "0LabelDefaults ";
// The trailing blank counts: 15 characters and the NUL make 16, so trimming it fails here.
static_assert(sizeof(kPrefKeyLabelDefaults) == kPrefKeySize);
// 16 key bytes and five layouts of 29 bytes: 16 + 5 * 29 = 161.
inline constexpr int kLabelDefaultsPrefSize = 161;

inline constexpr int kLabelLayouts = 5;  // 0-3 for form slots 8, 9, 10 and 13; 4 has no form

#pragma pack(push, 1)
// One flag byte and fourteen int16 members, unpadded, make 29 bytes. The int16 members can
// therefore be unaligned, so copy them by value rather than through an int16_t pointer.
struct LabelLayout {
  uint8_t condensed;        // 1 when the label form holds {COND}
  int16_t currentAcross;    // run-time counters, 1-based
  int16_t currentRow;
  int16_t labelType;        // 0 to 6
  int16_t labelsAcross;
  int16_t rowsPerPage;
  int16_t topLines;         // less 1 lines are fed after a new page
  int16_t linesPerLabel;
  int16_t linesBetweenRows;
  int16_t normalMargin;     // 1-based column
  int16_t normalWidth;
  int16_t normalSpacing;
  int16_t condensedMargin;
  int16_t condensedWidth;
  int16_t condensedSpacing;
};

struct LabelDefaultsPref {
  char key[16];
  LabelLayout layouts[kLabelLayouts];
};
#pragma pack(pop)

// Without this specialization the primary template would give a null key.
template <> inline constexpr const char* kPrefKeyOf<LabelDefaultsPref> = kPrefKeyLabelDefaults;

static_assert(sizeof(LabelLayout) == 29);
static_assert(offsetof(LabelLayout, currentAcross) == 1);
static_assert(offsetof(LabelLayout, currentRow) == 3);
static_assert(offsetof(LabelLayout, labelType) == 5);
static_assert(offsetof(LabelLayout, labelsAcross) == 7);
static_assert(offsetof(LabelLayout, rowsPerPage) == 9);
static_assert(offsetof(LabelLayout, topLines) == 11);
static_assert(offsetof(LabelLayout, linesPerLabel) == 13);
static_assert(offsetof(LabelLayout, linesBetweenRows) == 15);
static_assert(offsetof(LabelLayout, normalMargin) == 17);
static_assert(offsetof(LabelLayout, normalWidth) == 19);
static_assert(offsetof(LabelLayout, normalSpacing) == 21);
static_assert(offsetof(LabelLayout, condensedMargin) == 23);
static_assert(offsetof(LabelLayout, condensedWidth) == 25);
static_assert(offsetof(LabelLayout, condensedSpacing) == 27);
static_assert(sizeof(LabelDefaultsPref) == kLabelDefaultsPrefSize);
static_assert(offsetof(LabelDefaultsPref, layouts) == 16);
// Layout n starts at 16 + 29 * n; the last, at 132, ends at 161.
static_assert(offsetof(LabelDefaultsPref, layouts) + 29 * 1 == 45);
static_assert(offsetof(LabelDefaultsPref, layouts) + 29 * 2 == 74);
static_assert(offsetof(LabelDefaultsPref, layouts) + 29 * 3 == 103);
static_assert(offsetof(LabelDefaultsPref, layouts) + 29 * 4 == 132);

// The "0TransInfoExt  " preference record of ZORGNRL: the copies printed of
// each document kind.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/pref_record.h"
#include "records/transinfopref_record.h"

inline constexpr char kPrefKeyTransInfoExt[] = "0TransInfoExt  ";
static_assert(sizeof(kPrefKeyTransInfoExt) == kPrefKeySize);
inline constexpr int kTransInfoExtPrefSize = 76;

#pragma pack(push, 1)
struct TransInfoExtPref {
  char key[16];
  uint16_t copies[kTransKinds];  // copies printed per document type; 1 when created
};
#pragma pack(pop)

template <> inline constexpr const char* kPrefKeyOf<TransInfoExtPref> = kPrefKeyTransInfoExt;

static_assert(sizeof(TransInfoExtPref) == kTransInfoExtPrefSize);
static_assert(offsetof(TransInfoExtPref, copies) == 16);
static_assert(offsetof(TransInfoExtPref, copies) + 2 * kDocumentTypeLast == 74);

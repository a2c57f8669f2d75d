// The "0Statements    " preference record of ZORGNRL.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/pref_record.h"

// Lays out the 426-byte record as its 16-byte key followed by 410 bytes with no named fields, and
// ties the type to its key through kPrefKeyOf.
inline constexpr char kPrefKeyStatements[] = "0Statements    ";
static_assert(sizeof(kPrefKeyStatements) == kPrefKeySize);
inline constexpr int kStatementsPrefSize = 426;

#pragma pack(push, 1)
struct StatementsPref {
  char key[16];
  uint8_t reserved016[410];
};
#pragma pack(pop)

template <> inline constexpr const char* kPrefKeyOf<StatementsPref> = kPrefKeyStatements;

static_assert(sizeof(StatementsPref) == kStatementsPrefSize);

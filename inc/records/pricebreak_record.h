// The price-break record of ZORPRBK (data file 42): a named pricing rule that
// products and master items refer to by code, either up to five quantity
// levels with a value each, or one percentage, dollar amount or flat price,
// with a rounding rule.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kPriceBreakRecordSize = 87;
inline constexpr int kPriceBreakLevels = 5;
inline constexpr int16_t kPriceBreakKeyCode = 0;
inline constexpr int16_t kPriceBreakKeyDescription = 1;

// Kinds.
inline constexpr char kBreakQuantity = 'Q';
inline constexpr char kBreakPercent = 'P';  // amount at most 100
inline constexpr char kBreakDollar = 'D';
inline constexpr char kBreakFlat = 'F';
// Rounding rules.
inline constexpr char kRoundNone = 'O';
inline constexpr char kRoundPenny = 'P';
inline constexpr char kRoundNickel = 'N';
inline constexpr char kRoundDime = 'D';
inline constexpr char kRoundDollar = '$';

inline constexpr double kBreakPercentLimit = 100.0;

#pragma pack(push, 1)
struct PriceBreakLevel {
  int32_t quantity;  // 0: the level is not used
  float value;
};

struct PriceBreakRec {
  char code[6];                             // key 0, 5 characters
  char description[31];                     // key 1
  char rounding;                            // kRound...
  PriceBreakLevel levels[kPriceBreakLevels];  // kind 'Q' only; quantities rise level by level
  char kind;                                // kBreak...
  double amount;                            // of a 'P', 'D' or 'F' break; 0 for 'Q'
};
#pragma pack(pop)

static_assert(sizeof(PriceBreakLevel) == 8);
static_assert(sizeof(PriceBreakRec) == kPriceBreakRecordSize);
static_assert(offsetof(PriceBreakRec, description) == 6);
static_assert(offsetof(PriceBreakRec, rounding) == 37);
static_assert(offsetof(PriceBreakRec, levels) == 38);
static_assert(offsetof(PriceBreakRec, levels) + offsetof(PriceBreakLevel, value) == 42);
static_assert(offsetof(PriceBreakRec, levels) + 4 * sizeof(PriceBreakLevel) == 70);
static_assert(offsetof(PriceBreakRec, kind) == 78);
static_assert(offsetof(PriceBreakRec, amount) == 79);

// A new record: all zero, rounding to the penny, quantity levels.
inline void PriceBreakClear(PriceBreakRec* record) {
  *record = PriceBreakRec{};
  record->rounding = kRoundPenny;
  record->kind = kBreakQuantity;
}

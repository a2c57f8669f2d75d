// The tax-code record of ZORTXTB (data file 58): the billing percent split
// over up to eight ledger accounts, one purchasing account with its percent,
// and the sales and purchase tax history by period.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kTaxRecordSize = 995;
inline constexpr int kTaxBillingEntries = 8;
inline constexpr int kTaxHistorySlots = 26;  // periods 1-13 this year, then 1-13 next year

#pragma pack(push, 1)
struct TaxDistEntry {
  char account[11];  // up to 10 characters
  float rate;        // this account's part, percent of the tax base
};

struct TagTax {
  char code[6];                                 // key 0, capitals
  char name[13];
  float billingRate;                            // percent: the sum of the billing parts
  float purchaseRate;                           // percent: the purchasing entry's part
  TaxDistEntry billing[kTaxBillingEntries];
  TaxDistEntry purchase;
  double salesHistoryA[kTaxHistorySlots];
  double purchaseHistoryA[kTaxHistorySlots];
  double salesHistoryB[kTaxHistorySlots];
  double purchaseHistoryB[kTaxHistorySlots];
  char freightTaxable;                          // 'Y': freight counts in the first tax base
};
#pragma pack(pop)

static_assert(sizeof(TaxDistEntry) == 15);
static_assert(sizeof(TagTax) == kTaxRecordSize);
static_assert(offsetof(TagTax, name) == 6);
static_assert(offsetof(TagTax, billingRate) == 19);
static_assert(offsetof(TagTax, purchaseRate) == 23);
static_assert(offsetof(TagTax, billing) == 27);
static_assert(offsetof(TagTax, purchase) == 147);
static_assert(offsetof(TagTax, purchase) + offsetof(TaxDistEntry, rate) == 158);
static_assert(offsetof(TagTax, salesHistoryA) == 162);
static_assert(offsetof(TagTax, purchaseHistoryA) == 370);
static_assert(offsetof(TagTax, salesHistoryB) == 578);
static_assert(offsetof(TagTax, purchaseHistoryB) == 786);
static_assert(offsetof(TagTax, freightTaxable) == 994);

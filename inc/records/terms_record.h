// ZORTERM (data file 57): payment terms, one record per terms code. Days of
// the month run 1 to 29, 99 for the last day.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr char kTermsNetDays = 'N';
inline constexpr char kTermsDayOfMonth = 'D';
inline constexpr int16_t kTermsLastDay = 99;

#pragma pack(push, 1)
struct TermsRec {
  char code[6];          // 5 characters; key 0
  char description[18];  // 17 characters
  char kind;             // kTermsNetDays or kTermsDayOfMonth
  char nextMonth;        // 'Y' or 'N' (days of the month only)
  float discountPercent;
  int16_t discountDays;  // days, or the discount day of the month
  int16_t netDays;       // days, or the due day of the month
  int16_t cutOffDay;     // day of the month after which the next month counts
};
#pragma pack(pop)
static_assert(sizeof(TermsRec) == 36);
static_assert(offsetof(TermsRec, kind) == 24 && offsetof(TermsRec, discountPercent) == 26 &&
              offsetof(TermsRec, discountDays) == 30 && offsetof(TermsRec, netDays) == 32 &&
              offsetof(TermsRec, cutOffDay) == 34);

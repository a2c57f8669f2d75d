// The "0Periods       " preference record of ZORGNRL: the fiscal periods of
// this year and the next.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/pref_record.h"

inline constexpr char kPrefKeyPeriods[] = "0Periods       ";
static_assert(sizeof(kPrefKeyPeriods) == kPrefKeySize);
inline constexpr int kPeriodsPrefSize = 462;

inline constexpr int kPeriodEntries = 26;       // 0-12 this fiscal year, 13-25 next year
inline constexpr int kPeriodNextYearEntry = 13;
inline constexpr int kPeriodsPerYearMax = 13;

#pragma pack(push, 1)
struct PeriodEntry {
  char status;       // 'O' open, 'A' the current period, 'C' closed; blank unused
  char activeMark;   // 'A' active, 'I' not active
  char name[7];      // up to 6 characters
  int32_t startDate; // stored dates; both bounds belong to the period
  int32_t endDate;
};

struct PeriodsRec {
  char key[16];
  int16_t periodCount;    // per fiscal year, 1 to 13; 0 not set up
  int16_t currentPeriod;  // 1..count this year, count+1..2*count next year; -1 none
  PeriodEntry entries[kPeriodEntries];
};
using PeriodsPref = PeriodsRec;
#pragma pack(pop)

template <> inline constexpr const char* kPrefKeyOf<PeriodsRec> = kPrefKeyPeriods;

static_assert(sizeof(PeriodEntry) == 17);
static_assert(offsetof(PeriodEntry, status) == 0);
static_assert(offsetof(PeriodEntry, activeMark) == 1);
static_assert(offsetof(PeriodEntry, name) == 2);
static_assert(offsetof(PeriodEntry, startDate) == 9);
static_assert(offsetof(PeriodEntry, endDate) == 13);
static_assert(sizeof(PeriodsRec) == kPeriodsPrefSize);
static_assert(offsetof(PeriodsRec, periodCount) == 16);
static_assert(offsetof(PeriodsRec, currentPeriod) == 18);
static_assert(offsetof(PeriodsRec, entries) == 20);
static_assert(offsetof(PeriodsRec, entries) + 17 * kPeriodNextYearEntry == 241);

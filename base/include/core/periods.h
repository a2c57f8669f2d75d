// Fiscal periods of the "0Periods       " record: placing a date in a period,
// the reasons a date is refused, and the active marks of the periods.
//
// Entries 0..count-1 are this fiscal year (period numbers 1..count), entries
// 13..count+12 next year (numbers count+1..2*count). Dates are stored dates
// compared as integers; both bounds belong to a period.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/export.h"
#include "records/periodspref_record.h"

#pragma pack(push, 1)
struct PeriodInfo {
  char status;            // of the date's period; 'C' outside the periods
  char activeMark;        // 'I' outside
  uint8_t nextYear;       // 1: in next year's periods
  uint8_t before;         // 1: before the first period
  uint8_t after;          // 1: after next year's last period
  int32_t currentPeriod;  // the company's current period (-1 none)
  int32_t firstActive;    // number of the first active period, 0 none
  int32_t number;         // of the date's period, 0 none
  int32_t index;          // entry of the date's period, -1 outside
  int32_t firstStart;     // start of entry 0
  int32_t nextYearStart;  // start of entry 13
  int32_t start;          // bounds of the date's period (the working date outside)
  int32_t end;
  int32_t activeStart;    // bounds of the first active period
  int32_t activeEnd;
};
#pragma pack(pop)
static_assert(sizeof(PeriodInfo) == 45);
static_assert(offsetof(PeriodInfo, currentPeriod) == 5);
static_assert(offsetof(PeriodInfo, firstActive) == 9);
static_assert(offsetof(PeriodInfo, number) == 13);
static_assert(offsetof(PeriodInfo, index) == 17);
static_assert(offsetof(PeriodInfo, firstStart) == 21);
static_assert(offsetof(PeriodInfo, nextYearStart) == 25);
static_assert(offsetof(PeriodInfo, start) == 29);
static_assert(offsetof(PeriodInfo, end) == 33);
static_assert(offsetof(PeriodInfo, activeStart) == 37);
static_assert(offsetof(PeriodInfo, activeEnd) == 41);

// Flags of PeriodInfoGet.
inline constexpr unsigned kPeriodShowOutside = 1;    // message 19 for a date outside
inline constexpr unsigned kPeriodRefuseClosed = 2;   // message 15, result 1
inline constexpr unsigned kPeriodRefuseNotCurrent = 4;  // message 17, result 1

// Operations of PeriodActiveUpdate.
inline constexpr unsigned kPeriodOpFirstActive = 0;   // *number = the first active period
inline constexpr unsigned kPeriodOpActivate = 1;
inline constexpr unsigned kPeriodOpCheckActive = 2;   // false when another period is active
inline constexpr unsigned kPeriodOpDeactivateFrom = 3;
inline constexpr unsigned kPeriodOpDeactivate = 4;

// date 0: the working date. 0 accepted, 1 refused (flags 2 and 4), -2 outside
// the periods or none set up, else a record-manager status.
ZORBASE_API int PeriodInfoGet(unsigned flags, int32_t date, PeriodInfo* info);
// The same on a record the caller read (a posting run reads it once).
ZORBASE_API int PeriodInfoOf(unsigned flags, int32_t date, const PeriodsPref* record, PeriodInfo* info);
// Reads the record on the caller's open ZORGNRL handle and changes the active
// marks (operations above); operations 0 and 2 write nothing.
ZORBASE_API bool PeriodActiveUpdate(int16_t handle, unsigned operation, int* number);
// The "period not active" window for the period's number and entry.
int PeriodNotActiveShow(int16_t handle, int number, int index, int unused);
// -2 message 19, -1 message 13, others nothing. Returns 0.
int PeriodErrorShow(int code);

int PeriodIndexOfNumber(int number, int* index, int* nextYear, const PeriodsPref* record);
bool PeriodIndexOfDate(int32_t date, int* index, int* nextYear, const PeriodsPref* record);
// The period date of a date: the calendar year of its period's start, and
// the period's position 1..count in its fiscal year, as year*10000 +
// position*100 + 1. record null: read here. 0 when no period holds the date.
ZORBASE_API int32_t PeriodDateOfDate(int32_t date, const PeriodsPref* record);
bool PeriodNumberOfDate(int32_t date, int* number, const PeriodsPref* record);
// *number -3 before the first period (or none set up), -4 after the last.
// Returns 0.
int PeriodBoundsOfDate(int32_t date, int* start, int* end, int* number, int* index, int* nextYear,
                                   const PeriodsPref* record);
// The first active period (this year first); number -1 and false when none.
bool PeriodFirstActive(int* number, int* index, int* start, int* end, const PeriodsPref* record);

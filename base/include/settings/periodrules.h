// The rules every fiscal year of "0Periods" must pass, shared by the company
// information screen and the set-up wizard's periods step, and the default
// twelve monthly periods.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "records/periodspref_record.h"

inline constexpr int kMsgPeriodDateMissing = 215;
inline constexpr int kMsgPeriodOrder = 217;
inline constexpr int kMsgPeriodBeforeYear = 223;
inline constexpr int kMsgPeriodNextStartMissing = 225;

// Checks one year's count periods from entries (start date field of period i
// is firstField + 2i, its end the next field): both dates set, nothing
// before yearStart, no end before its start, each period followed the next
// day by the next one. The first failure shows its message and puts the
// field to go to in *field; true (and *field 0) when all pass.
ZORBASE_API bool PeriodsCheck(int* field, int firstField, int count, int32_t yearStart, const PeriodEntry* entries);
// The same routine under the name the company screen uses.
inline bool PeriodDatesValid(int* field, int firstField, int count, int32_t yearStart, const PeriodEntry* entries) {
  return PeriodsCheck(field, firstField, count, yearStart, entries);
}
// False when a year from first to last spans more than twelve months.
ZORBASE_API bool PeriodYearSpanFits(int32_t first, int32_t last);
// count monthly periods from first: period i starts i months on and ends
// the day before the next one starts. Returns the day after the last end.
ZORBASE_API int32_t PeriodsMonthly(PeriodEntry* entries, int count, int32_t first);
// "Jan" to "Dec" for months 1 to 12; null for any other.
ZORBASE_API const char* PeriodMonthName(int month);
// Twelve monthly periods for this year from yearStart and for the next year
// one year on, all open, named "Jan" to "Dec"; the current period stays.
ZORBASE_API void PeriodsDefault(PeriodsRec* periods, int32_t yearStart);

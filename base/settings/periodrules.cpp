/*
 * Builds and checks the fiscal periods of a year. PeriodsDefault fills this year and the next
 * through PeriodsMonthly, which writes contiguous date ranges. PeriodsCheck stops at the first
 * broken rule, shows its message through Fail and reports which input field to mend.
 */
#include "settings/periodrules.h"

#include <cstdio>
#include <cstring>

#include "core/messages.h"
#include "panelkit/util.h"

namespace {

constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool Fail(int* field, int at, int message) {
  MsgShow(message, kMsgOwnHelp);
  if (field) *field = at;
  return false;
}

// Steps through the day number, so the result is right across month and year ends.
int32_t DayAfter(int32_t date) { return PkDateOfDay(PkDayNumber(date) + 1); }

}  // namespace

const char* PeriodMonthName(int month) { return month >= 1 && month <= 12 ? kMonthNames[month - 1] : nullptr; }

// Returns the day after the last end, or first itself when count is 0.
int32_t PeriodsMonthly(PeriodEntry* entries, int count, int32_t first) {
  // Each start counts its months from the first, so that a year starting on
  // the 31st comes back to the 31st after a shorter month.
  int32_t next = first;
  for (int i = 0; i < count; ++i) {
    next = PkDateAddMonths(first, i + 1);
    entries[i].startDate = PkDateAddMonths(first, i);
    entries[i].endDate = PkDateAddDays(next, -1);
  }
  return next;
}

bool PeriodsCheck(int* field, int firstField, int count, int32_t yearStart, const PeriodEntry* entries) {
  if (field) *field = 0;
  // Keeps the walk within one year's 13 entries.
  if (count > kPeriodsPerYearMax) count = kPeriodsPerYearMax;
  for (int i = 0; i < count; ++i) {
    const PeriodEntry& e = entries[i];
    // Each period takes two consecutive fields: with firstField 10, the third period (i = 2) has
    // start 14 and end 15.
    const int startField = firstField + 2 * i;
    const int endField = startField + 1;
    if (e.startDate == 0 || e.endDate == 0) return Fail(field, startField, kMsgPeriodDateMissing);
    if (e.startDate < yearStart) return Fail(field, startField, kMsgPeriodBeforeYear);
    if (e.endDate < yearStart) return Fail(field, endField, kMsgPeriodBeforeYear);
    if (e.startDate > e.endDate) return Fail(field, startField, kMsgPeriodOrder);
    // The last period has no successor to adjoin.
    if (i == count - 1) break;
    const int32_t next = entries[i + 1].startDate;
    // A next period that starts on the 1st is taken as right; this end is then the one to mend.
    int year = 0, month = 0, day = 0;
    PkDateSplit(next, &year, &month, &day);
    const int at = next != 0 && day == 1 ? endField : startField + 2;
    if (next == 0) return Fail(field, at, kMsgPeriodNextStartMissing);
    // Gaps and overlaps both fail: an end of 30 January needs a next start of 31 January.
    if (next != DayAfter(e.endDate)) return Fail(field, at, kMsgPeriodOrder);
  }
  return true;
}

// A missing date passes. From 1 January, 31 December fits but the next 1 January does not.
bool PeriodYearSpanFits(int32_t first, int32_t last) {
  if (first == 0 || last == 0) return true;
  return last < PkDateAddYears(first, 1);
}

void PeriodsDefault(PeriodsRec* periods, int32_t yearStart) {
  periods->periodCount = 12;
  for (int year = 0; year < 2; ++year) {
    const int32_t first = year == 0 ? yearStart : PkDateAddYears(yearStart, 1);
    // Next year starts at entry 13 even with 12 periods, so entries 12 and 25 stay untouched.
    PeriodEntry* entries = periods->entries + year * kPeriodNextYearEntry;
    PeriodsMonthly(entries, 12, first);
    for (int m = 0; m < 12; ++m) {
      PeriodEntry& e = entries[m];
      e.status = 'O';
      e.activeMark = 'I';
      std::memset(e.name, 0, sizeof e.name);
      std::snprintf(e.name, sizeof e.name, "%s", kMonthNames[m]);
    }
  }
}

// Date, amount and text helpers of the screen run-time. Every module uses
// these, so that rounding, zero tests and date arithmetic have one meaning.
#pragma once
#include <cstdint>

#include "panelkit/export.h"

// ---- Dates ----------------------------------------------------------------
// Stored dates are int32 year*10000 + month*100 + day (0 = none). Arithmetic
// goes through day numbers: consecutive integers, ordered like the dates,
// day 1 = 01/01/1900, 0 = none.
PANELKIT_EXPORT int32_t PkDayNumber(int32_t ymd);          // 0 for 0 or an invalid date
PANELKIT_EXPORT int32_t PkDateOfDay(int32_t day);          // 0 for day <= 0
PANELKIT_EXPORT bool PkDateValid(int32_t ymd);
PANELKIT_EXPORT void PkDateSplit(int32_t ymd, int* year, int* month, int* day);
PANELKIT_EXPORT int32_t PkDateMake(int year, int month, int day);  // 0 when invalid
PANELKIT_EXPORT int PkDaysInMonth(int year, int month);
PANELKIT_EXPORT int32_t PkDateAddDays(int32_t ymd, int32_t days);
PANELKIT_EXPORT int32_t PkDateAddMonths(int32_t ymd, int32_t months);  // day clamped to the month's end
PANELKIT_EXPORT int32_t PkDateAddYears(int32_t ymd, int32_t years);

// Date text is MM/DD/YY or MM/DD/YYYY; a two-digit year below the pivot is
// 20YY, else 19YY.
inline constexpr int kPkYearPivot = 50;
PANELKIT_EXPORT int32_t PkDateFromText(const char* text);   // 0 when blank or invalid
PANELKIT_EXPORT bool PkDateTextValid(const char* text);     // blank is not valid
PANELKIT_EXPORT char* PkDateText(int32_t ymd, char* out, bool longYear);  // blanks for 0

// The program's working date (0 = none: today is used where a date is needed).
PANELKIT_EXPORT int32_t PkProgramDate();
PANELKIT_EXPORT void PkProgramDateSet(int32_t ymd);
PANELKIT_EXPORT int32_t PkToday();

// ---- Amounts ----------------------------------------------------------------
// Half away from zero at the given number of decimals (2 for amounts, 4 for costs).
PANELKIT_EXPORT double PkRound(double value, int decimals = 2);
PANELKIT_EXPORT bool PkIsZero(double value, int decimals = 2);
// -1, 0 or 1 after rounding both to the decimals.
PANELKIT_EXPORT int PkCompare(double a, double b, int decimals = 2);
inline bool PkEqual(double a, double b, int decimals = 2) { return PkCompare(a, b, decimals) == 0; }
// a / b, or 0 when b is zero.
PANELKIT_EXPORT double PkDivide(double a, double b);
// a * b rounded to the decimals (an extension of a quantity and a price).
PANELKIT_EXPORT double PkProduct(double a, double b, int decimals = 2);
// Sign tests after rounding: amounts below half a cent are neither.
inline bool PkIsNegative(double value, int decimals = 2) { return PkCompare(value, 0.0, decimals) < 0; }
inline bool PkIsPositive(double value, int decimals = 2) { return PkCompare(value, 0.0, decimals) > 0; }

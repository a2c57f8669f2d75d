// Dates: int32 year*10000 + month*100 + day, day numbers from 01/01/1900.
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "panelkit/util.h"

namespace {

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 9999;

// Days from 0000-03-01 style civil counting (proleptic Gregorian), shifted so
// that 1900-01-01 is day 1.
constexpr int64_t DaysFromCivil(int y, int m, int d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // 153 is the length of five months from March. The division yields the days before each month: 0
  // for March, 31 for April, 61 for May.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

// The inverse of DaysFromCivil, through the same 400-year eras of 146097 days.
void CivilFromDays(int64_t z, int* y, int* m, int* d) {
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. On the last day of an era, 146096 - 100 + 4 -
  // 1 = 145999 gives year 399; without the correction it would give 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month 0 is March, so 10 and 11 are January and February, which move back into the following
  // civil year below.
  const int64_t mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

// Makes 1 January 1900 day 1, which leaves 0 free to mean "no date" in the functions below.
constexpr int64_t kEpoch = DaysFromCivil(kFirstYear, 1, 1) - 1;  // day 0
constexpr int32_t kLastDay = static_cast<int32_t>(DaysFromCivil(kLastYear, 12, 31) - kEpoch);

// Relaxed access is enough: the date is a single value and no other data is published through it.
std::atomic<int32_t> g_programDate{0};

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Reads 1 to maxDigits digits, blanks around them allowed; -1 when none.
int ReadPart(const char*& p, int maxDigits, int* digits) {
  while (*p == ' ') ++p;
  int v = 0, n = 0;
  while (std::isdigit(static_cast<unsigned char>(*p)) && n < maxDigits) v = v * 10 + (*p++ - '0'), ++n;
  while (*p == ' ') ++p;
  *digits = n;
  // Digits beyond maxDigits stay unread, so the caller meets them where it expects a separator or
  // the end and refuses the text.
  return n ? v : -1;
}

// One or two digits are placed in a century by kPkYearPivot: years below it fall in the 2000s, the
// others in the 1900s. Longer years are taken as typed.
int FullYear(int year, int digits) {
  if (digits <= 2) return year < kPkYearPivot ? 2000 + year : 1900 + year;
  return year;
}

}  // namespace

int PkDaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// 20240229 splits into 2024, 202402 % 100 = 2 and 29. Nothing is validated here.
void PkDateSplit(int32_t ymd, int* year, int* month, int* day) {
  if (year) *year = ymd / 10000;
  if (month) *month = ymd / 100 % 100;
  if (day) *day = ymd % 100;
}

bool PkDateValid(int32_t ymd) {
  int y, m, d;
  PkDateSplit(ymd, &y, &m, &d);
  return y >= kFirstYear && y <= kLastYear && m >= 1 && m <= 12 && d >= 1 && d <= PkDaysInMonth(y, m);
}

// An impossible date gives 0 and does not roll over into the next month. The year is tested first,
// which also keeps year * 10000 within range.
int32_t PkDateMake(int year, int month, int day) {
  if (year < kFirstYear || year > kLastYear) return 0;
  const int32_t ymd = year * 10000 + month * 100 + day;
  return month >= 1 && month <= 12 && day >= 1 && day <= PkDaysInMonth(year, month) ? ymd : 0;
}

int32_t PkDayNumber(int32_t ymd) {
  if (!PkDateValid(ymd)) return 0;
  int y, m, d;
  PkDateSplit(ymd, &y, &m, &d);
  return static_cast<int32_t>(DaysFromCivil(y, m, d) - kEpoch);
}

// Day numbers outside 1 to kLastDay give 0, so a result is a date that PkDateValid accepts.
int32_t PkDateOfDay(int32_t day) {
  if (day <= 0 || day > kLastDay) return 0;
  int y, m, d;
  CivilFromDays(day + kEpoch, &y, &m, &d);
  return y * 10000 + m * 100 + d;
}

int32_t PkDateAddDays(int32_t ymd, int32_t days) {
  const int32_t n = PkDayNumber(ymd);
  if (!n) return 0;
  // Summed in 64 bits, since a large step could overflow int32 before the range test.
  const int64_t r = static_cast<int64_t>(n) + days;
  return r <= 0 || r > kLastDay ? 0 : PkDateOfDay(static_cast<int32_t>(r));
}

int32_t PkDateAddMonths(int32_t ymd, int32_t months) {
  if (!PkDateValid(ymd)) return 0;
  int y, m, d;
  PkDateSplit(ymd, &y, &m, &d);
  // Months since year 0. For 20240131 plus one month, 2024 * 12 + 0 + 1 = 24289, which is year
  // 2024, month 2; day 31 is then lowered to 29. Because of that lowering, going forward a month
  // and back again may not return to the starting day.
  const int64_t total = static_cast<int64_t>(y) * 12 + (m - 1) + months;
  // A negative total would leave a negative remainder and so a month below 1.
  if (total < 0) return 0;
  const int ny = static_cast<int>(total / 12), nm = static_cast<int>(total % 12) + 1;
  if (ny < kFirstYear || ny > kLastYear) return 0;
  const int last = PkDaysInMonth(ny, nm);
  return PkDateMake(ny, nm, d > last ? last : d);
}

int32_t PkDateAddYears(int32_t ymd, int32_t years) {
  // Keeps years * 12 within int32. Steps this large would leave the years 1900 to 9999 in any
  // case.
  if (years > 10000 || years < -10000) return 0;
  return PkDateAddMonths(ymd, years * 12);
}

// Month comes first. Blank and malformed text both give 0, so a caller that must tell them apart
// has to test for blank itself.
int32_t PkDateFromText(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ') ++p;
  if (!*p) return 0;
  int month, day, year, dm, dd, dy;
  // Digits only: MMDDYY or MMDDYYYY.
  size_t n = std::strspn(p, "0123456789");
  if (n == 6 || n == 8) {
    const char* q = p + n;
    while (*q == ' ') ++q;
    if (*q) return 0;
    std::sscanf(p, "%2d%2d", &month, &day);
    // The digits after MMDD are the year: "022924" gives 24 with two digits, which goes through
    // the pivot, while eight digits carry a full year.
    year = std::atoi(p + 4);
    return PkDateMake(FullYear(year, static_cast<int>(n) - 4), month, day);
  }
  // A mask left empty ("  /  /    ") is blank.
  if (std::strspn(p, " /") == std::strlen(p)) return 0;
  month = ReadPart(p, 2, &dm);
  if (month < 0 || (*p != '/' && *p != '-' && *p != '.')) return 0;
  // The second separator must equal the first, so "2/29-24" is refused.
  const char sep = *p++;
  day = ReadPart(p, 2, &dd);
  if (day < 0 || *p++ != sep) return 0;
  year = ReadPart(p, 4, &dy);
  // Years of one or three digits are refused, and so is anything left after the year.
  if (year < 0 || *p || (dy != 2 && dy != 4)) return 0;
  return PkDateMake(FullYear(year, dy), month, day);
}

bool PkDateTextValid(const char* text) { return PkDateFromText(text) != 0; }

// Needs room for 9 bytes, or 11 with the long year. An invalid date fills the same width with
// blanks, so columns stay aligned.
char* PkDateText(int32_t ymd, char* out, bool longYear) {
  if (!out) return out;
  if (!PkDateValid(ymd)) {
    std::memset(out, ' ', longYear ? 10 : 8);
    out[longYear ? 10 : 8] = 0;
    return out;
  }
  int y, m, d;
  PkDateSplit(ymd, &y, &m, &d);
  // Every screen's dates come through here: the digits are put by hand.
  auto two = [](char* at, int v) {
    at[0] = char('0' + v / 10 % 10);
    at[1] = char('0' + v % 10);
  };
  two(out, m);
  out[2] = '/';
  two(out + 3, d);
  out[5] = '/';
  if (longYear) {
    two(out + 6, y / 100);
    two(out + 8, y % 100);
    out[10] = 0;
  } else {
    two(out + 6, y % 100);
    out[8] = 0;
  }
  return out;
}

int32_t PkProgramDate() { return g_programDate.load(std::memory_order_relaxed); }

void PkProgramDateSet(int32_t ymd) { g_programDate.store(PkDateValid(ymd) ? ymd : 0, std::memory_order_relaxed); }

int32_t PkToday() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // The reentrant form fills the local tm, so threads do not share a result. Its months count from
  // 0 and its years from 1900.
  localtime_r(&now, &tm);
  return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

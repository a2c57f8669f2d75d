/*
 * Checks calendar dates held as whole numbers in year-month-day order, such as 20240305, where 0
 * stands for no date. Text is parsed into that form and written back, and month, year and day
 * arithmetic goes from one such number to another. Input that is no date, or a result before 1900,
 * gives 0 instead of an error. The program date is state kept between calls, so its test puts the
 * old value back.
 */
#include <gtest/gtest.h>

#include "panelkit/util.h"

namespace {

// 1900 and 2100 divide by 100 but not by 400, so their February has 28 days; 2000 has 29. A month
// outside 1 to 12 has length 0.
TEST(Dates, LeapYearsAndMonthLengths) {
  struct Case { int year, month, days; } cases[] = {
      {2000, 2, 29}, {1900, 2, 28}, {2024, 2, 29}, {2023, 2, 28}, {2100, 2, 28},
      {2024, 1, 31}, {2024, 4, 30}, {2024, 12, 31}, {2024, 0, 0},  {2024, 13, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PkDaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
  EXPECT_TRUE(PkDateValid(20000229));
  EXPECT_FALSE(PkDateValid(19000229));
  EXPECT_TRUE(PkDateValid(20240229));
  EXPECT_FALSE(PkDateValid(20230229));
  EXPECT_FALSE(PkDateValid(20240431));
  EXPECT_FALSE(PkDateValid(0));
  // Making a date refuses a day the month lacks; it does not clamp as the month arithmetic does.
  EXPECT_EQ(PkDateMake(2023, 2, 29), 0);
  EXPECT_EQ(PkDateMake(2024, 2, 29), 20240229);
}

TEST(Dates, TextWithTwoAndFourDigitYears) {
  // Two-digit years turn at 50: 49 is 2049 and 50 is 1950. Separators may be slashes or dashes but
  // not mixed, or left out when six or eight digits stand alone. Years of one or three digits,
  // trailing characters and years before 1900 are refused.
  struct Case { const char* text; int32_t ymd; } cases[] = {
      {"01/01/49", 20490101},   {"01/01/50", 19500101},   {"12/31/99", 19991231},  {"01/01/00", 20000101},
      {"02/29/24", 20240229},   {"02/29/00", 20000229},   {"03/05/2024", 20240305}, {"01/01/1949", 19490101},
      {" 3/ 5/24", 20240305},   {"3/5/2024", 20240305},   {"03-05-24", 20240305},   {"030524", 20240305},
      {"03052024", 20240305},   {"02/29/23", 0},          {"13/01/24", 0},          {"00/10/24", 0},
      {"01/32/24", 0},          {"1/1/2", 0},             {"01/01/124", 0},         {"01/01/24x", 0},
      {"01/01-24", 0},          {"abc", 0},               {"  /  /  ", 0},          {"", 0},
      {"01/01/1899", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PkDateFromText(c.text), c.ymd) << '"' << c.text << '"';
    EXPECT_EQ(PkDateTextValid(c.text), c.ymd != 0) << '"' << c.text << '"';
  }
  EXPECT_EQ(PkDateFromText(nullptr), 0);
}

TEST(Dates, TextOutput) {
  char buf[16];
  EXPECT_STREQ(PkDateText(20240305, buf, false), "03/05/24");
  EXPECT_STREQ(PkDateText(20240305, buf, true), "03/05/2024");
  EXPECT_STREQ(PkDateText(19991231, buf, false), "12/31/99");
  EXPECT_STREQ(PkDateText(20000229, buf, false), "02/29/00");
  EXPECT_STREQ(PkDateText(19000101, buf, true), "01/01/1900");
  EXPECT_STREQ(PkDateText(99991231, buf, true), "12/31/9999");
  // No date, or an impossible one, is written as blanks of the full width, 8 or 10, so the text
  // keeps its length on a screen or in a column.
  EXPECT_STREQ(PkDateText(0, buf, false), "        ");
  EXPECT_STREQ(PkDateText(0, buf, true), "          ");
  EXPECT_STREQ(PkDateText(20230229, buf, true), "          ");
  // What is written reads back as the same date on both sides of the pivot.
  for (int32_t d : {19500101, 19991231, 20000101, 20491231})
    EXPECT_EQ(PkDateFromText(PkDateText(d, buf, false)), d) << d;
}

// The month moves first and the day is then cut to that month's length: January 31 plus 1 gives
// February 29 in 2024 and February 28 in 2023. Stepping back from January 1900 leaves the range
// and gives 0.
TEST(Dates, MonthAndYearArithmeticClampsToTheMonthEnd) {
  struct Case { int32_t ymd; int months; int32_t expected; } cases[] = {
      {20240131, 1, 20240229},  {20230131, 1, 20230228},  {20240331, -1, 20240229}, {20241231, 2, 20250228},
      {20240115, 12, 20250115}, {20240115, -13, 20221215}, {20240531, 1, 20240630}, {20240229, 0, 20240229},
      {19000115, -1, 0},        {0, 1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PkDateAddMonths(c.ymd, c.months), c.expected) << c.ymd << " + " << c.months;
  EXPECT_EQ(PkDateAddYears(20240229, 1), 20250228);
  EXPECT_EQ(PkDateAddYears(20240229, 4), 20280229);
  // Clamping only lowers a day: the last of February 2025 goes back to the 28th, not to the 29th
  // that ends February 2024.
  EXPECT_EQ(PkDateAddYears(20250228, -1), 20240228);
}

TEST(Dates, DayArithmeticAcrossYears) {
  // From January 15, 2014 to the same day in 2024 is 3652 days, with leap days in 2016 and 2020,
  // so going back 3650 lands on January 17.
  struct Case { int32_t ymd; int days; int32_t expected; } cases[] = {
      {20231231, 1, 20240101},   {20240101, -1, 20231231}, {20240301, -1, 20240229}, {19000301, -1, 19000228},
      {19991231, 1, 20000101},   {20240101, 366, 20250101}, {20230101, 365, 20240101}, {20240229, 365, 20250228},
      {20240115, -3650, 20140117}, {19000101, -1, 0},       {0, 5, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PkDateAddDays(c.ymd, c.days), c.expected) << c.ymd << " + " << c.days;
}

TEST(Dates, DayNumbersRoundTripInOrder) {
  // Day 1 is January 1, 1900, which leaves 0 free to mean no date in both directions.
  EXPECT_EQ(PkDayNumber(19000101), 1);
  EXPECT_EQ(PkDayNumber(19000301), 60);  // 1900 has no February 29
  EXPECT_EQ(PkDayNumber(0), 0);
  EXPECT_EQ(PkDayNumber(20230229), 0);
  EXPECT_EQ(PkDateOfDay(0), 0);
  EXPECT_EQ(PkDateOfDay(-5), 0);
  EXPECT_EQ(PkDateOfDay(1), 19000101);
  // Every day from 1900 to 2200: consecutive numbers, valid dates, round trip.
  int32_t previous = 0;
  for (int32_t n = 1; n <= PkDayNumber(22001231); ++n) {
    const int32_t d = PkDateOfDay(n);
    ASSERT_TRUE(PkDateValid(d)) << n;
    // With the year in the highest digits, dates compare as plain integers in calendar order.
    ASSERT_GT(d, previous) << n;
    ASSERT_EQ(PkDayNumber(d), n) << d;
    previous = d;
  }
  EXPECT_EQ(PkDayNumber(20240301) - PkDayNumber(20240228), 2);
  EXPECT_EQ(PkDayNumber(20250101) - PkDayNumber(20240101), 366);
}

TEST(Dates, ProgramDate) {
  const int32_t saved = PkProgramDate();
  PkProgramDateSet(20240315);
  EXPECT_EQ(PkProgramDate(), 20240315);
  PkProgramDateSet(20240230);  // not a date: none
  EXPECT_EQ(PkProgramDate(), 0);
  PkProgramDateSet(saved);
  EXPECT_TRUE(PkDateValid(PkToday()));
}

}  // namespace

// Fiscal periods: placing dates, the refusals of a date, and the active marks.
#include <gtest/gtest.h>

#include <cstring>

#include "company.h"
#include "filenew.h"
#include "core/filehandle.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "panelkit/keys.h"
#include "panelkit/panelkit.h"
#include "panelkit/util.h"
#include "peer.h"
#include "screens.h"
#include "settingstyped.h"

namespace {

using corefiles::Reports;

// 12 monthly periods of 2024 and of 2025, with a one-day gap on 06/30/2024.
PeriodsPref TwelvePeriods() {
  // Entries come in two blocks of 13: this year's start at 0 and next year's at 13. With twelve
  // periods, entries 12 and 25 stay zero, and the tests below count on that.
  PeriodsPref p{};
  std::memcpy(p.key, kPrefKeyPeriods, sizeof p.key);
  p.periodCount = 12;
  p.currentPeriod = -1;
  for (int year = 0; year < 2; ++year) {
    for (int m = 1; m <= 12; ++m) {
      // March of the second year, for example, is 1 * 13 + 3 - 1 = entry 15.
      PeriodEntry& e = p.entries[year * 13 + m - 1];
      e.status = 'O';
      e.activeMark = 'I';
      e.startDate = PkDateMake(2024 + year, m, 1);
      e.endDate = PkDateMake(2024 + year, m, PkDaysInMonth(2024 + year, m));
    }
  }
  // Entry 5 is June: it ends a day early, so 06/30 lies within the year but in no period.
  p.entries[5].endDate = 20240629;
  return p;
}

TEST(PeriodTable, DatesFallInTheirPeriodsWithBothBoundsIncluded) {
  PeriodsPref p = TwelvePeriods();
  struct Case {
    int32_t date;
    int number;  // 0: no period
    int index;
  };
  const Case cases[] = {
      {20240101, 1, 0},   {20240331, 3, 2},   {20240401, 4, 3},   {20240629, 6, 5},
      {20240630, 0, -1},  {20240701, 7, 6},   {20241231, 12, 11}, {20250101, 13, 13},
      {20250415, 16, 16}, {20251231, 24, 24}, {20231231, 0, -1},  {20260101, 0, -1},
  };
  for (const Case& c : cases) {
    // The odd start values prove that the outputs are written on failure too: number 0, index -1
    // and next year 0.
    int number = -9, index = -9, nextYear = -9;
    EXPECT_EQ(PeriodNumberOfDate(c.date, &number, &p), c.number != 0) << c.date;
    EXPECT_EQ(number, c.number) << c.date;
    EXPECT_EQ(PeriodIndexOfDate(c.date, &index, &nextYear, &p), c.index >= 0) << c.date;
    EXPECT_EQ(index, c.index) << c.date;
    EXPECT_EQ(nextYear, c.index >= 13 ? 1 : 0) << c.date;
  }
}

TEST(PeriodTable, NumbersMapToThisYearAndNextYearEntries) {
  PeriodsPref p = TwelvePeriods();
  struct Case {
    int number, index, nextYear;
  };
  // Numbers run on from this year into the next, while entries restart at 13: the entry is number
  // - count - 1 + 13. With twelve periods this equals the number itself, 24 - 12 - 1 + 13 = 24, so
  // only another count can tell the two apart.
  for (Case c : {Case{1, 0, 0}, Case{12, 11, 0}, Case{13, 13, 1}, Case{24, 24, 1}}) {
    int index = -9, nextYear = -9;
    PeriodIndexOfNumber(c.number, &index, &nextYear, &p);
    EXPECT_EQ(index, c.index) << c.number;
    EXPECT_EQ(nextYear, c.nextYear) << c.number;
  }
  // Four periods a year: next year's first period is still entry 13.
  p.periodCount = 4;
  // 5 - 4 - 1 + 13 = 13: the entries between 4 and 12 are skipped.
  int index, nextYear;
  PeriodIndexOfNumber(5, &index, &nextYear, &p);
  EXPECT_EQ(index, 13);
  EXPECT_EQ(nextYear, 1);
}

TEST(PeriodTable, BoundsGiveMinusThreeBeforeAndMinusFourAfter) {
  PeriodsPref p = TwelvePeriods();
  // The number doubles as the outcome: -3 for a date before the first period, -4 for one after the
  // last, 0 for a gap in between. A caller has to look at it before using the index, which is -1
  // in a gap.
  int start = 0, end = 0, number = 0, index = 0, nextYear = 0;
  PeriodBoundsOfDate(20231231, &start, &end, &number, &index, &nextYear, &p);
  EXPECT_EQ(number, -3);
  PeriodBoundsOfDate(20260101, &start, &end, &number, &index, &nextYear, &p);
  EXPECT_EQ(number, -4);
  PeriodBoundsOfDate(20250210, &start, &end, &number, &index, &nextYear, &p);
  EXPECT_EQ(number, 14);
  EXPECT_EQ(index, 14);
  EXPECT_EQ(nextYear, 1);
  EXPECT_EQ(start, 20250201);
  EXPECT_EQ(end, 20250228);
  PeriodBoundsOfDate(20240630, &start, &end, &number, &index, &nextYear, &p);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(index, -1);

  PeriodsPref none = TwelvePeriods();
  // A zero first start date counts as no periods at all. March would otherwise be found in entry
  // 2, which is still filled.
  none.entries[0].startDate = 0;  // nothing set up
  PeriodBoundsOfDate(20240315, &start, &end, &number, &index, &nextYear, &none);
  EXPECT_EQ(number, -3);
}

TEST(PeriodTable, FirstActivePeriodLooksAtThisYearFirst) {
  PeriodsPref p = TwelvePeriods();
  int number, index, start, end;
  EXPECT_FALSE(PeriodFirstActive(&number, &index, &start, &end, &p));
  EXPECT_EQ(number, -1);
  // The mark in next year's block is set first and is found while it stands alone. The later mark
  // in entry 4 then wins, because the search goes by position and not by when a mark was set.
  p.entries[15].activeMark = 'A';
  ASSERT_TRUE(PeriodFirstActive(&number, &index, &start, &end, &p));
  EXPECT_EQ(number, 15);
  EXPECT_EQ(index, 15);
  p.entries[4].activeMark = 'A';
  ASSERT_TRUE(PeriodFirstActive(&number, &index, &start, &end, &p));
  EXPECT_EQ(number, 5);
  EXPECT_EQ(start, 20240501);
  EXPECT_EQ(end, 20240531);
}

TEST(PeriodTable, PeriodDateIsTheYearOfThePeriodAndItsPosition) {
  PeriodsPref p = TwelvePeriods();
  // The month is the position of the period in its fiscal year and the day is 1. Number 24 is
  // position 12 of the second year, hence 12/01/2025, and a date in the gap gives 0.
  EXPECT_EQ(PeriodDateOfDate(20240315, &p), 20240301);
  EXPECT_EQ(PeriodDateOfDate(20251231, &p), 20251201);
  EXPECT_EQ(PeriodDateOfDate(20240630, &p), 0);
  // A fiscal year from July: period 1 starts in 2024, period 7 in 2025.
  PeriodsPref july{};
  july.periodCount = 12;
  for (int i = 0; i < 12; ++i) {
    july.entries[i].startDate = PkDateAddMonths(20240701, i);
    // Each period ends the day before the next one starts: entry 0 runs from 07/01/2024 to
    // 07/31/2024, and next year's entry 13 begins on 07/01/2025.
    july.entries[i].endDate = PkDateAddDays(PkDateAddMonths(20240701, i + 1), -1);
    july.entries[13 + i].startDate = PkDateAddMonths(20250701, i);
    july.entries[13 + i].endDate = PkDateAddDays(PkDateAddMonths(20250701, i + 1), -1);
  }
  // The month is a position and not the calendar month: July 2024 is period 1 and becomes
  // 01/01/2024. January 2025 is period 7 and takes the year its own period starts in, giving
  // 07/01/2025.
  EXPECT_EQ(PeriodDateOfDate(20240710, &july), 20240101);
  EXPECT_EQ(PeriodDateOfDate(20250115, &july), 20250701);
}

// Thirteen four-week periods a year: every period date is a real date, and
// the dates of one fiscal year keep the order of its periods.
TEST(PeriodTable, ThirteenPeriodsGiveRealDatesInPeriodOrder) {
  PeriodsPref p{};
  p.periodCount = 13;
  for (int year = 0; year < 2; ++year) {
    int32_t start = PkDateMake(2024 + year, 1, 1);
    for (int i = 0; i < 13; ++i) {
      PeriodEntry& e = p.entries[year * 13 + i];
      e.startDate = PkDateAddDays(start, 28 * i);
      // Twelve periods of 28 days cover 336 days, so the last one is stretched to 12/31. In 2024
      // it begins on 12/02 and has 30 days.
      e.endDate = i == 12 ? PkDateMake(2024 + year, 12, 31) : PkDateAddDays(start, 28 * i + 27);
    }
  }
  for (int year = 0; year < 2; ++year) {
    int32_t previous = 0;
    for (int i = 0; i < 13; ++i) {
      const PeriodEntry& e = p.entries[year * 13 + i];
      int32_t date = PeriodDateOfDate(e.endDate, &p);
      SCOPED_TRACE(::testing::Message() << "year " << year << " period " << i + 1 << ": " << date);
      EXPECT_TRUE(PkDateValid(date));
      EXPECT_EQ(date / 10000, 2024 + year);
      // Strictly greater, so no two periods of a year may share a date: clamping position 13 to
      // month 12 would repeat the date of the twelfth and fail here.
      EXPECT_GT(date, previous);
      // The first and the last day of a period must give the same date, as the result stands for
      // the period and not for the day asked about.
      EXPECT_EQ(PeriodDateOfDate(e.startDate, &p), date);
      previous = date;
    }
    // There is no month 13, so the thirteenth period takes the last day of December, which still
    // sorts after 12/01 of the twelfth.
    EXPECT_EQ(previous, PkDateMake(2024 + year, 12, 31));
  }
  EXPECT_EQ(PeriodDateOfDate(20241231, &p), 20241231) << "the thirteenth period";
  EXPECT_EQ(PeriodDateOfDate(20241201, &p), 20241201) << "the twelfth period, 11/04 to 12/01";
}

TEST(PeriodTable, ACountAboveThirteenStaysInsideTheRecord) {
  PeriodsPref p = TwelvePeriods();
  p.periodCount = 300;
  // Read as 13: entries 12 and 25 are empty, so no date is inside the range.
  int number = -9;
  EXPECT_FALSE(PeriodNumberOfDate(20240315, &number, &p));
  EXPECT_EQ(number, 0);
  int start, end, index, nextYear;
  PeriodBoundsOfDate(20990101, &start, &end, &number, &index, &nextYear, &p);
  EXPECT_EQ(number, -4);
}

// The record is prepared in memory only. A test changes it as needed and then calls Put; without
// Put the company has no periods record, which one test relies on.
class Periods : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    record_ = TwelvePeriods();
    // The working date is fixed so that date 0, and the periods a new company gets, do not depend
    // on the day the tests run.
    PkProgramDateSet(20240515);
  }
  void TearDown() override {
    // The program date is not part of the fixture, so it is set back to 0 here to keep it from
    // reaching later tests.
    PkProgramDateSet(0);
    CompanyFolder::TearDown();
  }
  PeriodsPref record_;
};

// A company made by File > New on 15 May 2024: the twelve months of 2024
// and of 2025.
class NewCompanyPeriods : public Periods {
 protected:
  // A fatal failure in a called function only leaves that function, so it is checked after each
  // step; otherwise the set-up would go on with half a company. Reports are cleared last, so that
  // a test counts only its own.
  void SetUp() override {
    Periods::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Periods Test Company");
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
    Reports().clear();
  }
  // The period marked active as a posting into it marks it.
  static void Activated(int period) {
    // A handle of its own makes this a change from outside for a test that holds another one open.
    // The period goes by address because some operations write their answer back through it.
    FileHandle h;
    ASSERT_EQ(h.Open(kFileGnrl), 0);
    ASSERT_TRUE(PeriodActiveUpdate(h.get(), kPeriodOpActivate, &period));
  }
};

// A screen keeps the periods between its reads on its open handle: this
// station's own changes, through other handles, are read at the next one.
TEST_F(NewCompanyPeriods, AKeptRecordIsReadAgainOnceThisStationChangesIt) {
  FileHandle h;
  ASSERT_EQ(h.Open(kFileGnrl), 0);
  // What PrefRead keeps from one read to the next lives here, so the same object has to go with
  // the same handle each time.
  PrefKept<PeriodsPref> kept;
  PeriodsPref periods{};
  settingstyped::CurrentPeriod(4);
  ASSERT_EQ(PrefRead(h.get(), &periods, &kept), 0);
  EXPECT_EQ(+periods.currentPeriod, 4);
  settingstyped::CurrentPeriod(6);
  ASSERT_EQ(PrefRead(h.get(), &periods, &kept), 0);
  EXPECT_EQ(+periods.currentPeriod, 6);
  // Shows that the mark is not there yet, so the last check can only pass on a fresh read. It also
  // covers a second way of writing, the active marks after the settings.
  ASSERT_NE(periods.entries[4].activeMark, 'A');
  Activated(5);
  ASSERT_EQ(PrefRead(h.get(), &periods, &kept), 0);
  EXPECT_EQ(periods.entries[4].activeMark, 'A');
}

TEST_F(NewCompanyPeriods, InfoOfADateInsideAPeriod) {
  // Current period 4, first active 3 and asked period 15 all differ, so a field filled from the
  // wrong source is noticed.
  settingstyped::CurrentPeriod(4);
  Activated(3);
  PeriodInfo info;
  ScreenRecorder screens;
  EXPECT_EQ(PeriodInfoGet(0, 20250301, &info), 0);
  // March 2025 is number 12 + 3 = 15 and entry 13 + 2 = 15; the next year flag tells which block
  // the entry is in. The unary plus passes a plain int copy, as the check would otherwise bind a
  // reference to the field.
  EXPECT_EQ(+info.number, 15);
  EXPECT_EQ(+info.index, 15);
  EXPECT_EQ(+info.nextYear, 1);
  EXPECT_EQ(+info.status, 'O');
  EXPECT_EQ(+info.currentPeriod, 4);
  EXPECT_EQ(+info.firstActive, 3);
  EXPECT_EQ(+info.activeStart, 20240301);
  EXPECT_EQ(+info.activeEnd, 20240331);
  EXPECT_EQ(+info.firstStart, 20240101);
  EXPECT_EQ(+info.nextYearStart, 20250101);
  EXPECT_EQ(+info.start, 20250301);
  EXPECT_EQ(+info.end, 20250331);

  // Date 0 is the working date (05/15/2024, period 5).
  EXPECT_EQ(PeriodInfoGet(0, 0, &info), 0);
  EXPECT_EQ(+info.number, 5);
  EXPECT_EQ(screens.Waits(), 0u);

  // Refused by its flag: a period other than the current one.
  EXPECT_EQ(PeriodInfoGet(kPeriodRefuseNotCurrent, 20240510, &info), 1);
  EXPECT_TRUE(screens.Saw("not in the current period"));
  EXPECT_EQ(PeriodInfoGet(kPeriodRefuseNotCurrent, 20240415, &info), 0);
  EXPECT_EQ(PeriodInfoGet(kPeriodRefuseClosed, 20240410, &info), 0);
}

// No screen of this system closes a period: another program's mark.
TEST_F(Periods, AClosedPeriodIsRefusedByItsFlag) {
  // Entry 3 is April, period 4. The change has to come before Put, which stores the record as it
  // stands.
  record_.entries[3].status = 'C';
  Put(record_);
  PeriodInfo info;
  ScreenRecorder screens;
  EXPECT_EQ(PeriodInfoGet(kPeriodRefuseClosed, 20240410, &info), 1);
  EXPECT_TRUE(screens.Saw("closed period"));
  EXPECT_EQ(PeriodInfoGet(kPeriodRefuseClosed, 20240510, &info), 0);
  // Without the flag a closed period gives 0 like an open one: a caller that must not post there
  // has to ask for the refusal.
  EXPECT_EQ(PeriodInfoGet(0, 20240410, &info), 0);
}

// The company screen refuses a gap between periods: an older file's.
TEST_F(Periods, InfoOfADateInAGapHasNoPeriod) {
  Put(record_);
  PeriodInfo info;
  // A gap is not an error: the result is 0 and no period is found. Testing the result alone is not
  // enough, the number has to be looked at as well.
  EXPECT_EQ(PeriodInfoGet(0, 20240630, &info), 0);
  EXPECT_EQ(+info.number, 0);
  EXPECT_EQ(+info.index, -1);
}

TEST_F(NewCompanyPeriods, ADateOutsideShowsMessage19OnlyWhenAsked) {
  PeriodInfo info;
  {
    ScreenRecorder screens;
    // Without the flag the result -2 is the only sign, and no screen waits for a key. The recorder
    // lives in its own block so that the next one starts with nothing seen.
    EXPECT_EQ(PeriodInfoGet(0, 20231215, &info), -2);
    EXPECT_EQ(screens.Waits(), 0u);
  }
  // An outside date reads as closed and inactive, so code that looks only at these fields treats
  // it as not open. Before and after tell on which side of the periods it lies.
  EXPECT_EQ(+info.status, 'C');
  EXPECT_EQ(+info.activeMark, 'I');
  EXPECT_EQ(+info.before, 1);
  EXPECT_EQ(+info.after, 0);
  EXPECT_EQ(+info.index, -1);
  // Start and end hold the working date 05/15/2024 and not the date asked about, so they are no
  // bounds of a period here.
  EXPECT_EQ(+info.start, 20240515);
  EXPECT_EQ(+info.end, 20240515);
  ScreenRecorder screens;
  // The flag adds the message only; the result stays -2 as without it.
  EXPECT_EQ(PeriodInfoGet(kPeriodShowOutside, 20260105, &info), -2);
  EXPECT_EQ(+info.after, 1);
  EXPECT_TRUE(screens.Saw("outside the fiscal periods"));
}

// A company with no periods, as no screen leaves one: an older file's.
TEST_F(Periods, NoPeriodsSetUpShowsMessage19WhateverTheFlags) {
  // The entries are still filled and May 15 would fall in period 5; the count of 0 alone makes the
  // company one without periods.
  record_.periodCount = 0;
  Put(record_);
  ScreenRecorder screens;
  PeriodInfo info;
  EXPECT_EQ(PeriodInfoGet(0, 20240515, &info), -2);
  EXPECT_TRUE(screens.Saw("outside the fiscal periods"));
}

// File > New always writes the record: a company without one is damaged.
TEST_F(Periods, AMissingRecordIsReportedAndReturned) {
  PeriodInfo info;
  // A failed read gives back the file status itself, not -2, and is reported once with the
  // operation that failed. No record was stored, as this test does not call Put.
  EXPECT_EQ(PeriodInfoGet(0, 20240515, &info), nx::kKeyNotFound);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].status, nx::kKeyNotFound);
  EXPECT_EQ(Reports()[0].operation, nx::kOpGetEqual);
}

TEST_F(NewCompanyPeriods, PeriodDateOfDateReadsTheRecordWhenNoneIsGiven) {
  // With no record passed, the stored one of the open company is read: August 2025 is position 8
  // of the second year.
  EXPECT_EQ(PeriodDateOfDate(20250817, nullptr), 20250801);
}

// Keeps one handle open over the whole test, since the updates go through the caller's handle. It
// is closed before the company is taken down.
class ActiveMarks : public NewCompanyPeriods {
 protected:
  void SetUp() override {
    NewCompanyPeriods::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(h_.Open(kFileGnrl), 0);
  }
  void TearDown() override {
    h_.Close();
    NewCompanyPeriods::TearDown();
  }
  // Reads the record from the file again at each call, so the checks see what was written and not
  // a copy in memory.
  PeriodsPref Now() {
    PeriodsPref p{};
    EXPECT_TRUE(Stored(kPrefKeyPeriods, &p));
    return p;
  }
  FileHandle h_;
};

TEST_F(ActiveMarks, ActivateDeactivateAndDeactivateFrom) {
  // Numbers 3, 14 and 20 land in entries 2, 14 and 20: one mark in this year and two in the next.
  int n = 3;
  ASSERT_TRUE(PeriodActiveUpdate(h_.get(), kPeriodOpActivate, &n));
  n = 14;
  ASSERT_TRUE(PeriodActiveUpdate(h_.get(), kPeriodOpActivate, &n));
  n = 20;
  ASSERT_TRUE(PeriodActiveUpdate(h_.get(), kPeriodOpActivate, &n));
  PeriodsPref p = Now();
  EXPECT_EQ(p.entries[2].activeMark, 'A');
  EXPECT_EQ(p.entries[14].activeMark, 'A');
  EXPECT_EQ(p.entries[20].activeMark, 'A');
  n = 3;
  ASSERT_TRUE(PeriodActiveUpdate(h_.get(), kPeriodOpDeactivate, &n));
  EXPECT_EQ(Now().entries[2].activeMark, 'I');
  // From 13 on means the whole of next year here, so one call clears both 14 and 20.
  n = 13;
  ASSERT_TRUE(PeriodActiveUpdate(h_.get(), kPeriodOpDeactivateFrom, &n));
  p = Now();
  EXPECT_EQ(p.entries[14].activeMark, 'I');
  EXPECT_EQ(p.entries[20].activeMark, 'I');
  // A mark already as asked: nothing changes, and the lock goes all the same.
  n = 15;
  ASSERT_TRUE(PeriodActiveUpdate(h_.get(), kPeriodOpDeactivate, &n));
  const PeriodsPref again = Now();
  EXPECT_EQ(std::memcmp(&p, &again, sizeof p), 0);
  // The lock is gone: a locking read on another handle gets the record.
  FileHandle other;
  ASSERT_EQ(other.Open(kFileGnrl), 0);
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, kPrefKeyPeriods, 15);
  // The read asks for a lock without waiting, so a lock left behind by the update would fail it at
  // once instead of hanging the test. The lock it takes is released right after.
  EXPECT_EQ(NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, other.get(), key, &p, sizeof p), 0);
  NxUnlock(nx::kOpUnlockAll, other.get(), 0);
}

TEST_F(ActiveMarks, NumbersOutsideTheEntriesWriteNothing) {
  // Four periods over the entries of twelve, as no screen leaves them: an older file's.
  record_.periodCount = 4;
  Put(record_);
  PeriodsPref before = Now();
  // 0 and negatives have no entry; with 4 periods, 16 would be entry 24 and 20
  // entry 28, past the 26 entries of the record.
  for (unsigned op : {kPeriodOpActivate, kPeriodOpDeactivate, kPeriodOpDeactivateFrom}) {
    // With four periods, 20 gives 20 - 4 - 1 + 13 = entry 28, and the larger numbers lie further
    // out. Writing there would go past the end of the record.
    for (int number : {0, -5, 20, 26, 27, 400}) {
      int n = number;
      EXPECT_FALSE(PeriodActiveUpdate(h_.get(), op, &n)) << op << " " << number;
    }
  }
  PeriodsPref after = Now();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  // 16 - 4 - 1 + 13 = 24 is still an entry of the record and is accepted, although four periods a
  // year only reach number 8. The limit is the record, not the count of periods.
  int n = 16;
  EXPECT_TRUE(PeriodActiveUpdate(h_.get(), kPeriodOpActivate, &n));
  EXPECT_EQ(Now().entries[24].activeMark, 'A');
}

TEST_F(ActiveMarks, FirstActiveAndTheCheckThatShowsIt) {
  // This operation only answers: the 99 passed in is overwritten, with -1 when no period is
  // marked.
  int n = 99;
  ASSERT_TRUE(PeriodActiveUpdate(h_.get(), kPeriodOpFirstActive, &n));
  EXPECT_EQ(n, -1);
  Activated(7);
  n = 0;
  ASSERT_TRUE(PeriodActiveUpdate(h_.get(), kPeriodOpFirstActive, &n));
  EXPECT_EQ(n, 7);
  {
    ScreenRecorder screens;
    // The number equals the first active period, so the check is true and shows nothing.
    n = 7;
    EXPECT_TRUE(PeriodActiveUpdate(h_.get(), kPeriodOpCheckActive, &n));
    EXPECT_EQ(n, 7);
    EXPECT_EQ(screens.Waits(), 0u);
  }
  // The screen waits for a key, so Enter is supplied beforehand to let the call return.
  ScreenRecorder screens({kPkKeyEnter});
  n = 9;
  EXPECT_FALSE(PeriodActiveUpdate(h_.get(), kPeriodOpCheckActive, &n));
  // Unlike the first active operation, the check leaves the caller's number alone when it fails;
  // the active period appears on the screen only.
  EXPECT_EQ(n, 9);
  EXPECT_TRUE(screens.Saw("First active period:   7"));
  EXPECT_TRUE(screens.Saw("07/01/2024"));
  EXPECT_TRUE(screens.Saw("07/31/2024"));
  // The recorder remembers what was shown while the screen waited. This looks at the screen as it
  // is now, where the window must be gone again.
  EXPECT_FALSE(PkScreenContains("First active period"));
}

TEST(PeriodErrors, MessagesByCode) {
  ScreenRecorder screens;
  PeriodErrorShow(-2);
  EXPECT_TRUE(screens.Saw("outside the fiscal periods"));
  PeriodErrorShow(-1);
  EXPECT_TRUE(screens.Saw("The date is not valid"));
  // The count is taken after the two messages, so 0 and 5, which have no message, must leave it
  // unchanged.
  size_t shown = screens.Waits();
  PeriodErrorShow(0);
  PeriodErrorShow(5);
  EXPECT_EQ(screens.Waits(), shown);
}

}  // namespace

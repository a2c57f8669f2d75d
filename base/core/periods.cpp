/*
 * Finds the accounting period that holds a date, and reads or changes which periods are marked
 * active. The periods record holds two years of entries, this year's from entry 0 and next year's
 * from kPeriodNextYearEntry, with one count for both; period numbers run on from one year into the
 * next. Place does the date search that the date functions share, and PeriodFirstActive does the
 * same for the active marks. PeriodInfoGet and PeriodActiveUpdate read the record from the file
 * themselves, while the lookups work on a record the caller passes in.
 */
#include "core/periods.h"

#include <cstdio>
#include <cstring>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/heldnotices.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "nexdb/nexdb.h"
#include "panelkit/keys.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"
#include "panelkit/util.h"

namespace {

// A refusal of a date may come from inside a caller's write transaction (a
// check written with its posting): it waits until the transaction has ended.
void Refuse(int message) {
  // The lambda copies the number, because it may run after Refuse has returned.
  AfterTransaction([message] { MsgShow(message, kMsgOwnHelp); });
}

constexpr int kMsgInvalidDate = 13;
constexpr int kMsgPeriodClosed = 15;
constexpr int kMsgNotCurrentPeriod = 17;
constexpr int kMsgOutsidePeriods = 19;
constexpr int32_t kKeyNotActiveDone = 4369;
constexpr const char* kNotActiveScreen = "RSNotActiveInvoice";
constexpr int kNotActiveColors = 6;

// A count above the 13 entries of a year would reach past the record.
int Count(const PeriodsPref* record) {
  // A negative count becomes 0, which the range checks treat as a record with no periods set up.
  int count = record->periodCount;
  if (count < 0) return 0;
  return count > kPeriodsPerYearMax ? kPeriodsPerYearMax : count;
}

// The last used entry of next year: with a count of 12 it is kPeriodNextYearEntry + 11. With a
// count of 0 it would point before next year's entries, so callers rule out an empty record first.
int LastEntry(const PeriodsPref* record) { return Count(record) + kPeriodNextYearEntry - 1; }

// Turns an entry position into a running period number. Unused entries at the end of this year are
// skipped: with 12 periods, entry 11 is period 12 and entry kPeriodNextYearEntry is period 13.
int NumberOfIndex(const PeriodsPref* record, int index) {
  return index < kPeriodNextYearEntry ? index + 1 : Count(record) + 1 + (index - kPeriodNextYearEntry);
}

bool InRange(const PeriodsPref* record, int32_t date) {
  // Without periods the entries mean nothing, so no date is in range. The test below looks at the
  // outer bounds alone; a date in a gap between two periods still passes it.
  if (Count(record) == 0) return false;
  return date >= record->entries[0].startDate && date <= record->entries[LastEntry(record)].endDate;
}

bool Holds(const PeriodEntry& e, int32_t date) { return e.startDate <= date && date <= e.endDate; }

// The entry of the period that holds the date, this year first; -1 when the
// date is outside the periods or falls between two of them.
int Place(const PeriodsPref* record, int32_t date) {
  if (!record || !InRange(record, date)) return -1;
  int count = Count(record);
  // Two loops, because with fewer periods than the yearly maximum there are unused entries between
  // the two years, and those must not be matched.
  for (int i = 0; i < count; ++i)
    if (Holds(record->entries[i], date)) return i;
  for (int i = kPeriodNextYearEntry; i < kPeriodNextYearEntry + count; ++i)
    if (Holds(record->entries[i], date)) return i;
  return -1;
}

int32_t WorkingDate() { return SessionWorkingDate(); }

}  // namespace

// Reads the periods record and hands it to PeriodInfoOf. The result is the file status when the
// open or the read fails, with info left zeroed, and otherwise PeriodInfoOf's own result.
int PeriodInfoGet(unsigned flags, int32_t date, PeriodInfo* info) {
  PeriodInfo local;
  if (!info) info = &local;
  std::memset(info, 0, sizeof *info);
  FileHandle gnrl;
  if (int st = gnrl.Open(kFileGnrl, nx::kModeNormal, OpenReport::kAll)) return st;
  PeriodsPref record;
  if (int rs = PrefRead(gnrl.get(), &record)) return rs;
  // Closed before the checks, so this function holds no file open while a refusal is on the
  // screen.
  gnrl.Close();
  return PeriodInfoOf(flags, date, &record, info);
}

// Fills info for the date and applies the refusals asked for in flags. Returns 0 when nothing
// refuses, 1 for a closed or not current period, and -2 when the date is outside the periods or
// there are none. Info is filled before the refusals are tested, so a caller can still use it
// after a result of 1.
int PeriodInfoOf(unsigned flags, int32_t date, const PeriodsPref* periods, PeriodInfo* info) {
  PeriodInfo local;
  if (!info) info = &local;
  std::memset(info, 0, sizeof *info);
  int32_t working = WorkingDate();
  // A date of 0 stands for the session's working date.
  if (date == 0) date = working;
  const PeriodsPref& record = *periods;

  // This refusal is shown whatever the flags say, since without periods no date can be judged.
  if (Count(&record) == 0) {
    Refuse(kMsgOutsidePeriods);
    return -2;
  }
  info->firstStart = record.entries[0].startDate;
  info->nextYearStart = record.entries[kPeriodNextYearEntry].startDate;
  info->currentPeriod = record.currentPeriod;
  int activeNumber, activeIndex, activeStart, activeEnd;
  // The four locals are set only when an active period is found; otherwise the active members of
  // info keep their zeros.
  if (PeriodFirstActive(&activeNumber, &activeIndex, &activeStart, &activeEnd, &record)) {
    info->firstActive = activeNumber;
    info->activeStart = activeStart;
    info->activeEnd = activeEnd;
  }

  if (!InRange(&record, date)) {
    // An outside date is reported as closed and inactive, so a caller that looks at the marks and
    // not at the result treats it as not open for posting.
    info->status = 'C';
    info->activeMark = 'I';
    if (date < record.entries[0].startDate) info->before = 1;
    else info->after = 1;
    info->index = -1;
    // There is no period to take bounds from, so both are set to the working date.
    info->start = info->end = working;
    // The flag governs the message alone; the result is -2 either way.
    if (flags & kPeriodShowOutside) Refuse(kMsgOutsidePeriods);
    return -2;
  }
  int index = Place(&record, date);
  info->index = index;
  if (index >= 0) {
    const PeriodEntry& e = record.entries[index];
    info->number = NumberOfIndex(&record, index);
    info->nextYear = index >= kPeriodNextYearEntry ? 1 : 0;
    info->status = e.status;
    info->activeMark = e.activeMark;
    info->start = e.startDate;
    info->end = e.endDate;
  }
  if ((flags & kPeriodRefuseClosed) && info->status == 'C') {
    Refuse(kMsgPeriodClosed);
    return 1;
  }
  // A current period of -1 switches this check off; any other value must equal the date's period
  // number.
  if ((flags & kPeriodRefuseNotCurrent) && info->currentPeriod != -1 && info->currentPeriod != info->number) {
    Refuse(kMsgNotCurrentPeriod);
    return 1;
  }
  return 0;
}

// Reads or changes the active marks, depending on operation. The two query operations read without
// a lock; the others lock the record, change their copy, write it if it differs and unlock. The
// first-active query replaces *number with the first active period, or -1 when there is none.
// False means the request was refused or the file failed.
bool PeriodActiveUpdate(int16_t handle, unsigned operation, int* number) {
  if (!number) return false;
  bool writes = operation != kPeriodOpFirstActive && operation != kPeriodOpCheckActive;
  // The lock lives on the handle, so the update needs one that stays open.
  FileHandle gnrl;
  if (gnrl.Use(handle, kFileGnrl, nx::kModeNormal, OpenReport::kAll)) return false;
  const int16_t h = gnrl.get();
  PeriodsPref record;
  // The no-wait lock makes a record held elsewhere come back as a status instead of blocking. Once
  // this read succeeds for a changing operation, each way out below must release the lock.
  if (PrefRead(h, &record, {.lockBias = writes ? nx::kLockMultipleNoWait : int16_t(0)})) return false;

  int count = Count(&record);
  int n = *number;
  // The inverse of NumberOfIndex: with 12 periods, number 14 gives 14 - 12 + kPeriodNextYearEntry
  // - 1, the second entry of next year. The result may lie outside the entries and is checked
  // before use.
  int index = n <= count ? n - 1 : n - count + kPeriodNextYearEntry - 1;
  if (!writes) {
    int first, firstIndex, start, end;
    bool found = PeriodFirstActive(&first, &firstIndex, &start, &end, &record);
    // The check fails only when another period is the first active one; the user is shown that
    // period and *number stays as passed. With no active period at all the check succeeds and
    // *number becomes -1.
    if (operation == kPeriodOpCheckActive && found && first != n) {
      PeriodNotActiveShow(h, first, firstIndex, 0);
      return false;
    }
    *number = found ? first : -1;
    return true;
  }

  // Kept to tell below whether the operation changed anything.
  const PeriodsPref before = record;
  bool indexValid = index >= 0 && index < kPeriodEntries;
  if (operation == kPeriodOpActivate || operation == kPeriodOpDeactivate) {
    if (n > kPeriodEntries || !indexValid) {
      NxUnlock(nx::kOpUnlockAll, h, 0);
      return false;
    }
    record.entries[index].activeMark = operation == kPeriodOpActivate ? 'A' : 'I';
  } else if (operation == kPeriodOpDeactivateFrom) {
    if (!indexValid) {
      NxUnlock(nx::kOpUnlockAll, h, 0);
      return false;
    }
    // Runs on through next year's entries too: with 12 periods, starting at number 11 clears 11,
    // 12 and the whole of next year. Marks other than 'A' stay as they are.
    for (int i = index; i < kPeriodEntries; ++i)
      if (record.entries[i].activeMark == 'A') record.entries[i].activeMark = 'I';
  }
  // A period already marked as asked (every document of an open period) is
  // not written again: a commit of its own for nothing.
  int16_t st = std::memcmp(&before, &record, sizeof record) == 0
                   ? int16_t(0)
                   : NxWrite(nx::kOpUpdate, h, nullptr, &record, sizeof record);
  if (st) {
    MsgDbError(st, 1, nx::kOpUpdate, kFileGnrl, 0);
    NxUnlock(nx::kOpUnlockAll, h, 0);
    return false;
  }
  st = NxUnlock(nx::kOpUnlockAll, h, 0);
  // A failing unlock is reported, but the result stays true because the marks are already as
  // asked.
  if (st) MsgDbError(st, 1, nx::kOpUnlockAll, kFileGnrl, 0);
  return true;
}

// Shows the first active period's number and dates in a window and waits for a key. If the record
// cannot be read or the index is out of range, the window still opens with empty texts.
int PeriodNotActiveShow(int16_t handle, int number, int index, int) {
  PeriodsPref record;
  bool read = PrefRead(handle, &record, {.report = false}) == 0 && index >= 0 && index < kPeriodEntries;
  char texts[3][16] = {};
  if (read) {
    std::snprintf(texts[0], sizeof texts[0], "%d", number);
    PkDateText(record.entries[index].startDate, texts[1], true);
    PkDateText(record.entries[index].endDate, texts[2], true);
  }
  PkWindowBlock window{};
  std::snprintf(window.resource, sizeof window.resource, "%s", kNotActiveScreen);
  ScreenColorsGet(window.colors, kNotActiveColors);
  if (PkWindowOpen(&window, 4, 11, 4 + 19 - 1, 11 + 69 - 1, kPkFrameSingle, 1, 32, nullptr) != 0) return 0;
  PkWindowPrepare(&window);
  PkLayout layout;
  if (PkLayoutGet(kNotActiveScreen, &layout)) {
    // Layout fields 1 to 3 take the number, start date and end date; other fields of the layout
    // are passed over.
    for (const PkLayoutField& f : layout.fields)
      if (f.number >= 1 && f.number <= 3) PkWindowWrite(&window, f.row, f.col, -1, texts[f.number - 1]);
  }
  for (;;) {
    PkScreenFlush();
    int32_t key = PkKeyRead();
    // kPkKeyNone ends the wait as well, so a read that yields no key cannot keep the loop turning.
    if (key == kPkKeyEnter || key == kKeyNotActiveDone || key == kPkKeyNone || key == kPkKeyEsc) break;
  }
  PkWindowClose(&window);
  return 0;
}

// Shows the message for -2 or -1 and stays silent for other codes, so a caller can pass a result
// on without testing it.
int PeriodErrorShow(int code) {
  if (code == -2) Refuse(kMsgOutsidePeriods);
  else if (code == -1) Refuse(kMsgInvalidDate);
  return 0;
}

// Computes the position without checking it: a number below 1 gives a negative index, and a large
// one runs past the entries. A null record counts as having no periods, which puts positive
// numbers in next year.
int PeriodIndexOfNumber(int number, int* index, int* nextYear, const PeriodsPref* record) {
  int count = record ? Count(record) : 0;
  int i, next;
  if (number <= count) {
    i = number - 1;
    next = 0;
  } else {
    i = number - count - 1 + kPeriodNextYearEntry;
    next = 1;
  }
  if (index) *index = i;
  if (nextYear) *nextYear = next;
  return 0;
}

bool PeriodIndexOfDate(int32_t date, int* index, int* nextYear, const PeriodsPref* record) {
  int i = Place(record, date);
  if (index) *index = i;
  if (nextYear) *nextYear = i >= kPeriodNextYearEntry ? 1 : 0;
  return i >= 0;
}

int32_t PeriodDateOfDate(int32_t date, const PeriodsPref* record) {
  PeriodsPref own;
  if (!record) {
    // Without a record from the caller, the stored one is read into a local that lives as long as
    // the function.
    if (PrefRead(0, &own)) return 0;
    record = &own;
  }
  int i = Place(record, date);
  if (i < 0) return 0;
  int year, month, day;
  PkDateSplit(record->entries[i].startDate, &year, &month, &day);
  int position = i < kPeriodNextYearEntry ? i + 1 : i - kPeriodNextYearEntry + 1;
  // A year has twelve months: a thirteenth period takes the year's last day,
  // a real date that still sorts after the twelfth period's.
  if (position > 12) return year * 10000 + 12 * 100 + 31;
  return year * 10000 + position * 100 + 1;
}

bool PeriodNumberOfDate(int32_t date, int* number, const PeriodsPref* record) {
  int i = Place(record, date);
  if (number) *number = i >= 0 ? NumberOfIndex(record, i) : 0;
  return i >= 0;
}

// The result is 0 in each case; the outcome is in *number: -3 before the first period or with no
// periods set up, -4 after the last, 0 in a gap between periods, else the period number. For -3
// and -4 the other outputs are left untouched, and with a null record nothing is written.
int PeriodBoundsOfDate(int32_t date, int* start, int* end, int* number, int* index, int* nextYear,
                       const PeriodsPref* record) {
  if (!record) return 0;
  int count = Count(record);
  if (date < record->entries[0].startDate || record->entries[0].startDate == 0 || count == 0) {
    if (number) *number = -3;
    return 0;
  }
  if (date > record->entries[LastEntry(record)].endDate) {
    if (number) *number = -4;
    return 0;
  }
  int i = Place(record, date);
  if (index) *index = i;
  if (nextYear) *nextYear = i >= kPeriodNextYearEntry ? 1 : 0;
  if (number) *number = i >= 0 ? NumberOfIndex(record, i) : 0;
  if (start) *start = i >= 0 ? record->entries[i].startDate : 0;
  if (end) *end = i >= 0 ? record->entries[i].endDate : 0;
  return 0;
}

// Takes the first 'A' of this year, then of next year, skipping unused entries between them. When
// none is found only *number is set, to -1, so callers must test the result before using the rest.
bool PeriodFirstActive(int* number, int* index, int* start, int* end, const PeriodsPref* record) {
  int found = -1;
  if (record) {
    int count = Count(record);
    for (int i = 0; i < count && found < 0; ++i)
      if (record->entries[i].activeMark == 'A') found = i;
    for (int i = kPeriodNextYearEntry; i < kPeriodNextYearEntry + count && found < 0; ++i)
      if (record->entries[i].activeMark == 'A') found = i;
  }
  if (found < 0) {
    if (number) *number = -1;
    return false;
  }
  if (number) *number = NumberOfIndex(record, found);
  if (index) *index = found;
  if (start) *start = record->entries[found].startDate;
  if (end) *end = record->entries[found].endDate;
  return true;
}

/*
 * Edits a company's name, address, tax ids, logo and accounting periods on one form and writes
 * them back as two preference records in one transaction. EditCompanyId opens the file and runs
 * the form; CompanyScreenInit reads both records into a CompanyScreen, the state that the field
 * and key routines share through the form's controller. While the user types, the screen fields
 * hold the names, dates and status letters, and the CompanyScreen holds the period count, the
 * current period and which years are locked. CompanySave gathers the fields into copies, checks
 * them and writes them. PeriodBalancesExist decides which years' dates may change by looking for
 * amounts in the accounts.
 */
#include "settings/companyinfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/companylist.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/entryform.h"
#include "core/filehandle.h"
#include "core/filesets.h"
#include "core/gnrl.h"
#include "core/messages.h"
#include "core/progress.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/account_record.h"
#include "records/companypref_record.h"
#include "records/periodspref_record.h"
#include "records/pref_record.h"
#include "settings/periodrules.h"
#include "settings/systemdate.h"

namespace {

CompanyAddressesRoutine g_addressesEditor = nullptr;

constexpr int kFieldName = 1;
constexpr int kFieldFederalId = 11;
constexpr int kFieldPrintLogo = 12;
constexpr int kFieldLogo = 13;
constexpr char kLogoFormat[] = "%-54s";
constexpr int kFieldCount = 14;
// From here on the numbers run in blocks of 13 rows: names 15 to 27, this year's dates 28 to 53,
// next year's 54 to 79, letters 80 to 92 and 93 to 105. More rows would make the blocks overlap,
// so these constants and the row limit change together.
constexpr int kFieldPeriodName = 15;     // + row
constexpr int kFieldThisDates = 28;      // + 2 row: start, end
constexpr int kFieldNextDates = 54;
constexpr int kFieldThisStatus = 80;     // + row
constexpr int kFieldNextStatus = 93;
constexpr int kFieldLast = 105;
constexpr int kRows = kPeriodsPerYearMax;
constexpr const char* kUnusedRow = "N\\A";

// The table pointer and the form's controller both point into this object, so it must stay where
// it was built: a copy would still refer to the first one's fields.
struct CompanyScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> table = FieldTableOf(CompanyInfoFieldTable());
  FieldTableEntry* fields = table.data();
  FileSet files;             // ZORGNRL
  // Kept unchanged while the form runs: the save compares the stored record with it to notice a
  // change made elsewhere.
  CompanyRec company{};      // as read when the form started
  // A working copy. Leaving the count field and the status key alter its count and current period
  // at once; names, dates and letters reach a record only in the save.
  PeriodsRec periods{};
  // Both start locked and stay so until the balance test has shown that a year holds no amounts.
  bool locked[2] = {true, true};  // this year's and next year's dates
  // Lets FirstStartExit tell a newly typed start from one merely passed over.
  int32_t firstStart[2] = {};     // each year's first start as last shown
};

CompanyScreen* Screen(TagForm* form) { return PkController<CompanyScreen>(form); }

int16_t Gnrl(const CompanyScreen* s) { return s->files[0]; }

void SetDate(FieldTableEntry* f, int field, int32_t date) {
  if (date) PkFieldSetDate(f, field, date);
  else PkFieldSet(f, field, "");
}

// The clamp keeps a damaged count from running the row loops past the 13 rows on the screen.
int Count(const CompanyScreen* s) { return std::clamp<int>(s->periods.periodCount, 0, kRows); }

// The number of periods as typed, while it is one the screen takes.
int CountShown(const CompanyScreen* s) {
  // An empty or out-of-range count falls back to the last accepted one, so callers get a usable
  // number even while the field is being edited.
  const int n = static_cast<int>(PkFieldNumber(s->fields, kFieldCount));
  return n >= 1 && n <= kRows ? n : Count(s);
}

// Periods are numbered through both years, 1 to n and then n + 1 to 2n. With 12 periods, number 3
// gives field 82 and number 14 gives 93 + 14 - 12 - 1 = 94, next year's second row. Zero means
// that no row has this number, as with a current period of 0 or -1.
int StatusFieldOf(const CompanyScreen* s, int number) {
  const int n = Count(s);
  if (number >= 1 && number <= n) return kFieldThisStatus + number - 1;
  if (number > n && number <= 2 * n) return kFieldNextStatus + number - n - 1;
  return 0;
}

// Call it after currentPeriod has changed, with the former number in old. The old row is reopened
// before the new one is marked, so the row ends as A even when both are the same.
void PeriodCurrentMark(CompanyScreen* s, int old) {
  if (old != 0 && old != -1)
    if (int f = StatusFieldOf(s, old)) PkFieldSet(s->fields, f, "O");
  if (int f = StatusFieldOf(s, s->periods.currentPeriod)) PkFieldSet(s->fields, f, "A");
}

void PeriodsToScreen(CompanyScreen* s) {
  FieldTableEntry* f = s->fields;
  const int n = Count(s);
  PkFieldSetNumber(f, kFieldCount, n);
  for (int i = 0; i < kRows; ++i) {
    // One record array holds both years; next year's rows start at kPeriodNextYearEntry. The name
    // shown comes from this year's entry and serves both years.
    const PeriodEntry& e = s->periods.entries[i];
    const PeriodEntry& x = s->periods.entries[kPeriodNextYearEntry + i];
    if (i < n) {
      PkFieldSet(f, kFieldPeriodName + i, FieldTextOf(e.name, sizeof e.name).c_str());
      SetDate(f, kFieldThisDates + 2 * i, e.startDate);
      SetDate(f, kFieldThisDates + 2 * i + 1, e.endDate);
      PkFieldSet(f, kFieldThisStatus + i, std::string(1, e.status ? e.status : ' ').c_str());
      SetDate(f, kFieldNextDates + 2 * i, x.startDate);
      SetDate(f, kFieldNextDates + 2 * i + 1, x.endDate);
      PkFieldSet(f, kFieldNextStatus + i, std::string(1, x.status ? x.status : ' ').c_str());
    } else {
      PkFieldSet(f, kFieldPeriodName + i, kUnusedRow);
      for (int d = 0; d < 2; ++d) {
        PkFieldSet(f, kFieldThisDates + 2 * i + d, "");
        PkFieldSet(f, kFieldNextDates + 2 * i + d, "");
      }
      PkFieldSet(f, kFieldThisStatus + i, " ");
      PkFieldSet(f, kFieldNextStatus + i, " ");
    }
  }
  s->firstStart[0] = n ? s->periods.entries[0].startDate : 0;
  s->firstStart[1] = n ? s->periods.entries[kPeriodNextYearEntry].startDate : 0;
  // Passing 0 as the former period marks the current row without resetting another.
  PeriodCurrentMark(s, 0);
}

void Protect(FieldTableEntry* f, int field, bool locked) {
  PkFieldState(f, field, locked ? kPkStateProtected : kPkStateOpen);
}

// Counts as unused the rows past the accepted count and closes them whatever the flags say. Names
// of used rows are left as they are, so they can be edited even when a year's dates are locked.
void PeriodFieldsProtect(CompanyScreen* s, bool thisYear, bool nextYear) {
  FieldTableEntry* f = s->fields;
  const int n = Count(s);
  s->locked[0] = thisYear;
  s->locked[1] = nextYear;
  // The count opens only when both years are free, because PeriodCountExit then opens the dates of
  // both years without looking at the locks.
  Protect(f, kFieldCount, thisYear || nextYear);
  for (int i = 0; i < kRows; ++i) {
    const bool unused = i >= n;
    if (unused) Protect(f, kFieldPeriodName + i, true);
    for (int d = 0; d < 2; ++d) {
      Protect(f, kFieldThisDates + 2 * i + d, unused || thisYear);
      Protect(f, kFieldNextDates + 2 * i + d, unused || nextYear);
    }
  }
}

void PeriodLockByBalances(CompanyScreen* s) {
  const int n = CountShown(s);
  bool thisYear = true, nextYear = true;
  // The arguments are the last amount slots to look at, counted from 0: 12 periods give 11 for
  // this year and 24 for next year. The result can be ignored because a failed check leaves both
  // flags true, which locks both years.
  PeriodBalancesExist(n - 1, n + 12, &thisYear, &nextYear);
  PeriodFieldsProtect(s, thisYear, nextYear);
}

int32_t CompanyScreenInit(TagForm* form) {
  CompanyScreen* s = Screen(form);
  if (!s) return kPkEnd;
  CompanyRec company{};
  PeriodsRec periods{};
  if (GnrlRecordGet(0, Gnrl(s), sizeof company, kPrefKeyCompany, &company) != 0) return kPkEnd;
  // The periods are read with a lock that does not wait, and it is held until EditCompanyId ends.
  // The company record above is read without one, which is why the save compares it again.
  if (GnrlRecordGet(nx::kLockMultipleNoWait, Gnrl(s), sizeof periods, kPrefKeyPeriods, &periods) != 0) return kPkEnd;
  s->company = company;
  s->periods = periods;
  // A company without periods is offered a set starting on 1 January of the working date's year.
  // It exists only in memory until the user saves.
  if (s->periods.periodCount == 0) {
    int year = 0, month = 0, day = 0;
    PkDateSplit(SessionWorkingDate(), &year, &month, &day);
    PeriodsDefault(&s->periods, PkDateMake(year, 1, 1));
  }
  PeriodsToScreen(s);
  PeriodFieldsProtect(s, true, true);
  ShowFields(s->fields, CompanyInfoFieldTable(), &company);
  // The file is kept by its name: a path too long for the field shows the
  // name alone, which a save keeps the same.
  std::string logo = FieldTextOf(company.logoFile, sizeof company.logoFile);
  const size_t cut = logo.find_last_of("/\\:");
  if (static_cast<int>(logo.size()) > PkFormatWidth(kLogoFormat) && cut != std::string::npos) logo = logo.substr(cut + 1);
  PkFieldSet(s->fields, kFieldLogo, logo.c_str());
  // The run-time reports no event when the form is first shown: the
  // balance test runs here so that a company without amounts can edit its
  // periods at once.
  PeriodLockByBalances(s);
  // The jumps between the name and the dates check the field they leave.
  for (int32_t key : {kPkKeyPgDn, kPkKeyPgUp})
    if (int at = PkKeyLookup(&form->keys, key); at >= 0) form->keys.entries[at].flags[1] = 1;
  return kPkGoOn;
}

// Going back up the form skips the scan of the accounts. Leaving in another way repeats it, so the
// locks are fresh before the user reaches the period fields.
int32_t AddressLastExit(TagForm* form) {
  CompanyScreen* s = Screen(form);
  if (!s) return kPkGoOn;
  if (form->lastKey == kPkKeyUp || form->lastKey == kPkKeyShiftTab) return kPkGoOn;
  PeriodLockByBalances(s);
  return kPkGoOn;
}

// Takes the typed count into the working record and reshapes the rows to match: added rows are
// opened, dropped ones are cleared and closed. An empty field counts as 0 and is refused.
int32_t PeriodCountExit(TagForm* form) {
  CompanyScreen* s = Screen(form);
  if (!s) return kPkGoOn;
  FieldTableEntry* f = s->fields;
  const std::string typed = PkFieldText(f, kFieldCount);
  const int n = typed.empty() ? 0 : static_cast<int>(PkFieldNumber(f, kFieldCount));
  if (n < 1 || n > kRows) {
    MsgShow(kMsgPeriodCountRange, kMsgOwnHelp);
    return kPkStay;
  }
  const int old = Count(s);
  // The current period must still name the row it named: this year's rows
  // keep their numbers below the new count, next year's change with it.
  PeriodsRec& p = s->periods;
  if (n != old && p.currentPeriod > 0) {
    const int cur = p.currentPeriod;
    // Going from 12 to 13 periods, number 13 was next year's first row and would become this
    // year's last, so it is dropped (13 > 12). Going from 12 to 10, number 5 stays and number 11
    // is dropped.
    if (cur > n || cur > old) {
      // This has to run before periodCount changes, since StatusFieldOf finds the row through the
      // old count.
      if (int at = StatusFieldOf(s, cur)) PkFieldSet(f, at, "O");
      p.currentPeriod = -1;
    }
  }
  p.periodCount = static_cast<int16_t>(n);
  for (int i = 0; i < kRows; ++i) {
    if (i < n) {
      // Only the marker of an unused row is wiped; a name the user gave stays.
      if (PkFieldText(f, kFieldPeriodName + i).rfind(kUnusedRow, 0) == 0) PkFieldSet(f, kFieldPeriodName + i, " ");
      Protect(f, kFieldPeriodName + i, false);
      for (int d = 0; d < 2; ++d) {
        Protect(f, kFieldThisDates + 2 * i + d, false);
        Protect(f, kFieldNextDates + 2 * i + d, false);
      }
      // Only blank letters become O, so the A of the current period and other letters survive a
      // change of the count.
      for (int at : {kFieldThisStatus + i, kFieldNextStatus + i})
        if (PkTextIsBlank(PkFieldText(f, at).c_str())) PkFieldSet(f, at, "O");
    } else {
      PkFieldSet(f, kFieldPeriodName + i, kUnusedRow);
      Protect(f, kFieldPeriodName + i, true);
      for (int d = 0; d < 2; ++d) {
        PkFieldSet(f, kFieldThisDates + 2 * i + d, " ");
        PkFieldSet(f, kFieldNextDates + 2 * i + d, " ");
        Protect(f, kFieldThisDates + 2 * i + d, true);
        Protect(f, kFieldNextDates + 2 * i + d, true);
      }
      PkFieldSet(f, kFieldThisStatus + i, " ");
      PkFieldSet(f, kFieldNextStatus + i, " ");
    }
  }
  return kPkGoOn;
}

// A field that is empty or holds only the mask's slashes passes, so the user can move on through
// unfilled rows. The save checks the dates as a whole.
int32_t DateFieldCheck(TagForm* form) {
  if (!form || !form->fields) return kPkGoOn;
  const std::string text = PkFieldText(form->fields, PkFieldCurrent(form));
  bool blank = true;
  for (char c : text)
    if (c != ' ' && c != '/') blank = false;
  if (blank || PkDateTextValid(text.c_str())) return kPkGoOn;
  MsgShow(kMsgDateInvalid, kMsgOwnHelp);
  return kPkStay;
}

// Tells whether a name may be replaced by a month's name. An empty one may; a name that differs
// from all twelve month names counts as the user's own and is kept.
bool MonthNamed(const std::string& name) {
  for (int m = 1; m <= 12; ++m)
    if (name == PeriodMonthName(m)) return true;
  return name.empty();
}

// A year's periods offered monthly from its first start; a row named after
// a month (or not named) takes the month its period now starts in. A new
// start of this year moves next year along when its dates may change.
void OfferYear(CompanyScreen* s, int year, int32_t first) {
  FieldTableEntry* f = s->fields;
  const int n = CountShown(s);
  PeriodEntry rows[kRows] = {};
  // The rows are worked out in a scratch array, and the value returned is the start offered for
  // next year.
  const int32_t next = PeriodsMonthly(rows, n, first);
  const int dates = year == 0 ? kFieldThisDates : kFieldNextDates;
  for (int i = 0; i < n; ++i) {
    SetDate(f, dates + 2 * i, rows[i].startDate);
    SetDate(f, dates + 2 * i + 1, rows[i].endDate);
    // Both years share one column of names, so only the pass for this year renames rows. Without
    // this test next year's dates would overwrite them.
    if (year != 0 || !MonthNamed(PkFieldText(f, kFieldPeriodName + i))) continue;
    int y = 0, month = 0, day = 0;
    PkDateSplit(rows[i].startDate, &y, &month, &day);
    PkFieldSet(f, kFieldPeriodName + i, PeriodMonthName(month));
  }
  // Remembering the start keeps a second pass through the field from overwriting dates the user
  // has since adjusted by hand.
  s->firstStart[year] = first;
  // The call goes one level deep at most, because the inner one runs with year 1.
  if (year == 0 && !s->locked[1]) OfferYear(s, 1, next);
}

// Leaving a year's first start with a new date offers the rest of the year.
int32_t FirstStartExit(TagForm* form) {
  // The first start of a year has this routine in place of DateFieldCheck, so the check is made
  // here, and an invalid date keeps the cursor in the field.
  const int32_t checked = DateFieldCheck(form);
  CompanyScreen* s = Screen(form);
  if (checked != kPkGoOn || !s) return checked;
  const int field = PkFieldCurrent(form);
  const int year = field == kFieldThisDates ? 0 : 1;
  const int32_t first = PkFieldDate(s->fields, field);
  // A blank or unchanged start offers nothing and leaves the rows below it alone.
  if (first != 0 && first != s->firstStart[year]) OfferYear(s, year, first);
  return kPkGoOn;
}

int32_t CursorTo(CompanyScreen* s, int field) {
  PkFieldCursor(s->fields, field);
  return kPkCursorPlaced;
}

// The dates lie past the address fields: PgDn goes to the first date that
// may change, PgUp back to the name.
int32_t ToPeriodDates(TagForm* form) {
  CompanyScreen* s = Screen(form);
  if (!s) return kPkStay;
  if (!s->locked[0]) return CursorTo(s, kFieldThisDates);
  if (!s->locked[1]) return CursorTo(s, kFieldNextDates);
  PkBeep();
  return kPkStay;
}

int32_t ToCompanyName(TagForm* form) {
  CompanyScreen* s = Screen(form);
  return s ? CursorTo(s, kFieldName) : kPkStay;
}

// Runs on entry to each field of the table, so F3 goes on and off as the cursor crosses field 15.
// PeriodStatusKey narrows this further to the names of used rows.
int32_t PeriodKeyEnable(TagForm* form) {
  CompanyScreen* s = Screen(form);
  if (!s) return kPkGoOn;
  PkKeyEnable(&form->keys, kPkKeyF3, PkFieldCurrent(form) >= kFieldPeriodName);
  return kPkGoOn;
}

// Works as a toggle: an O row becomes the current period and the former one goes back to O, while
// the A row is closed as current and leaves -1, meaning none. Rows with another letter are
// refused.
int32_t PeriodStatusKey(TagForm* form) {
  CompanyScreen* s = Screen(form);
  if (!s) return kPkStay;
  const int field = PkFieldCurrent(form);
  if (field < kFieldPeriodName || field >= kFieldPeriodName + kRows) return kPkStay;
  const int row = field - kFieldPeriodName;
  if (row >= Count(s)) return kPkStay;
  int choice = 1;
  MsgAsk(kMsgPeriodWhichYear, kMsgOwnHelp, &choice);
  if (choice < 1) return kPkStay;
  const bool thisYear = choice == 1;
  const int statusField = (thisYear ? kFieldThisStatus : kFieldNextStatus) + row;
  // Follows the numbering of StatusFieldOf: with 12 periods, the third row of next year is 2 + 1 +
  // 12 = 15, which maps back to field 95.
  const int number = row + 1 + (thisYear ? 0 : Count(s));
  const std::string letter = PkFieldText(s->fields, statusField);
  const int old = s->periods.currentPeriod;
  if (letter == "O") s->periods.currentPeriod = static_cast<int16_t>(number);
  else if (letter == "A") s->periods.currentPeriod = -1;
  else return kPkStay;
  PeriodCurrentMark(s, old);
  return kPkAccepted;
}

void CompanyFromScreen(CompanyScreen* s, CompanyRec* c) {
  FieldTableEntry* f = s->fields;
  // Fills the bound fields only. The logo has no binding and is taken over by hand below.
  CollectFields(f, CompanyInfoFieldTable(), c);
  std::string logo = PkFieldText(f, kFieldLogo);
  // Cuts after the last separator, so C:\art\logo.bmp is kept as logo.bmp. The colon covers a
  // drive letter without a backslash.
  const size_t cut = logo.find_last_of("/\\:");
  if (cut != std::string::npos) logo = logo.substr(cut + 1);
  char text[sizeof c->logoFile] = {};
  std::snprintf(text, sizeof text, "%s", logo.c_str());
  PkTextNormalize(text, kPkTrimBoth);
  // Cleared first so that no tail of a longer former name stays behind the new one.
  std::memset(c->logoFile, 0, sizeof c->logoFile);
  PkTextCopy(c->logoFile, sizeof c->logoFile, text);
}

void PeriodsFromScreen(CompanyScreen* s, PeriodsRec* p) {
  FieldTableEntry* f = s->fields;
  // At least 1, since the save reads the entry at n - 1.
  const int n = std::clamp(static_cast<int>(PkFieldNumber(f, kFieldCount)), 1, kRows);
  p->periodCount = static_cast<int16_t>(n);
  auto letter = [&](int field) {
    const std::string t = PkFieldText(f, field);
    return t.empty() ? ' ' : t[0];
  };
  // This year's entries past the count keep what the record held, whereas next year's rows are all
  // taken from the screen, including those beyond the count.
  for (int i = 0; i < n; ++i) {
    PeriodEntry& e = p->entries[i];
    PkTextCopy(e.name, sizeof e.name, PkFieldText(f, kFieldPeriodName + i).c_str());
    e.startDate = PkFieldDate(f, kFieldThisDates + 2 * i);
    e.endDate = PkFieldDate(f, kFieldThisDates + 2 * i + 1);
    e.status = letter(kFieldThisStatus + i);
  }
  for (int i = 0; i < kRows; ++i) {
    PeriodEntry& e = p->entries[kPeriodNextYearEntry + i];
    e.startDate = PkFieldDate(f, kFieldNextDates + 2 * i);
    e.endDate = PkFieldDate(f, kFieldNextDates + 2 * i + 1);
    e.status = letter(kFieldNextStatus + i);
  }
}

bool SpanAccepted(int message) {
  int choice = 1;
  // The literal is split because a hex escape takes in every hex digit that follows: written in
  // one piece, the C of Continue would become part of the escape.
  MsgAsk(message, kMsgOwnHelp, &choice, "\x01" "Continue,Cancel,F1 Help");
  return choice == 1;
}

// All checks and questions come before the transaction begins, so no transaction waits for the
// user. A refused date puts the cursor on the field at fault.
int32_t CompanySave(TagForm* form) {
  CompanyScreen* s = Screen(form);
  if (!s) return kPkStay;
  if (PkTextIsBlank(PkFieldText(s->fields, kFieldName).c_str())) {
    MsgShow(kMsgCompanyNameMissing, kMsgOwnHelp);
    return kPkStay;
  }
  // Starting from the records as held carries over the parts that have no field on the screen.
  CompanyRec company = s->company;
  CompanyFromScreen(s, &company);
  PeriodsRec periods = s->periods;
  PeriodsFromScreen(s, &periods);
  const int n = periods.periodCount;
  const PeriodEntry* thisYear = periods.entries;
  const PeriodEntry* nextYear = periods.entries + kPeriodNextYearEntry;
  int field = 0;
  if (!PeriodDatesValid(&field, kFieldThisDates, n, thisYear[0].startDate, thisYear)) return CursorTo(s, field);
  const int32_t lastEnd = thisYear[n - 1].endDate;
  // Next year must begin on the very day after this year ends, so gaps and overlaps are both
  // refused: an end of 31 December calls for a start of 1 January.
  if (nextYear[0].startDate < lastEnd || nextYear[0].startDate != PkDateOfDay(PkDayNumber(lastEnd) + 1)) {
    MsgShow(kMsgPeriodOrder, kMsgOwnHelp);
    return CursorTo(s, kFieldNextDates);
  }
  if (!PeriodDatesValid(&field, kFieldNextDates, n, nextYear[0].startDate, nextYear)) return CursorTo(s, field);
  // An unusual length of a year is a question, not an error; the user may go on with it.
  if (!PeriodYearSpanFits(thisYear[0].startDate, lastEnd) && !SpanAccepted(kMsgYearSpanThis)) return kPkStay;
  if (!PeriodYearSpanFits(nextYear[0].startDate, nextYear[n - 1].endDate) && !SpanAccepted(kMsgYearSpanNext))
    return kPkStay;

  // Both records land together or not at all.
  const int16_t h = Gnrl(s);
  TxnScope txn(kFileGnrl);
  if (txn.Begin() != 0) return kPkStay;
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, kPrefKeyPeriods, kPrefKeySize - 1);
  PeriodsRec scratch{};
  // The update below passes no key and so applies to the record just read: this read makes the
  // periods record current, and what it returns in scratch is not used. No other read on this
  // handle may come between the two.
  int st = NxRead(nx::kOpGetEqual, h, key, &scratch, sizeof scratch);
  if (st != 0) {
    MsgDbError(st, 0, nx::kOpGetEqual, kFileGnrl, 0);
    return kPkEnd;
  }
  st = NxWrite(nx::kOpUpdate, h, nullptr, &periods, sizeof periods);
  if (st != 0) {
    MsgDbError(st, 0, nx::kOpUpdate, kFileGnrl, 0);
    return kPkStay;
  }
  // The company record is not locked: a change made since the form read it
  // (another station, the session interface) is not overwritten.
  CompanyRec stored{};
  // Besides fetching the stored record for the comparison, this makes the company record the
  // current one for the update that follows.
  if (GnrlRecordGet(0, h, sizeof stored, kPrefKeyCompany, &stored) != 0) return kPkEnd;
  // A difference in even one byte counts as a conflict. The company is then not written, and the
  // abort below takes back the periods update as well.
  st = std::memcmp(&stored, &s->company, sizeof stored) != 0 ? nx::kConflict : 0;
  if (st == 0) st = NxWrite(nx::kOpUpdate, h, nullptr, &company, sizeof company);
  // A failed commit also leaves st non-zero and goes on to the abort.
  if (st == 0) st = txn.Commit();
  else MsgDbError(st, 0, nx::kOpUpdate, kFileGnrl, 0);
  if (st == 0) {
    // The company list follows only after the commit, so it never takes a name that was not
    // stored.
    CompanyListFollowName(FieldTextOf(stored.address.name, sizeof stored.address.name).c_str(),
                          FieldTextOf(company.address.name, sizeof company.address.name).c_str());
    return kPkEnd;
  }
  txn.Abort();
  // A conflict or duplicate key asks the form to start over; after other failures the user stays
  // on the form with the entries as typed.
  return st == nx::kConflict || st == nx::kDuplicateKey ? kPkStartOver : kPkStay;
}

// The company's own addresses, all of them, owned by "Company  ".
int32_t CompanyAltAddresses(TagForm*) {
  FileHandle addresses;
  if (addresses.Open(kAltAddressFile, nx::kModeNormal, OpenReport::kAll) != 0) return kPkStay;
  // The handle belongs to the local FileHandle, so the editor must not keep it after returning.
  // With no editor set, the key does nothing more.
  if (g_addressesEditor) g_addressesEditor(addresses.get());
  return kPkStay;
}

// The table's fields all pass through here, which is what keeps the F3 key in step with the
// cursor.
FieldBinding Field(FieldBinding b) { return b.OnEntry(PeriodKeyEnable); }

FieldBinding Text(int number, FieldMember member, const char* format, int16_t help) {
  return Field(FieldBind(number, FieldKind::kText, member, format, help));
}

// The company's fields are its record's; the periods' rows depend on the
// number of periods and are filled by the screen.
FieldBindings CompanyBindings() {
  using A = NameAddressBlock;
  // Members are described relative to the address block; adding the block's own offset makes them
  // relative to CompanyRec, the record that the table reads and fills.
  auto address = [](FieldMember m) { return FieldMember{uint16_t(offsetof(CompanyRec, address) + m.offset), m.size}; };
  // The rows are added in field order, from 1 to 105 without gaps. A new field means moving the
  // constants at the top as well.
  FieldBindings t = {
      Text(kFieldName, address(FIELD_AT(A, name)), "%-40s", 137),
      Text(2, address(FIELD_AT(A, addressLine1)), "%-40s", 1068),
      Text(3, address(FIELD_AT(A, addressLine2)), "%-40s", 1068),
      Text(4, address(FIELD_AT(A, addressLine3)), "%-40s", 1068),
      Text(5, address(FIELD_AT(A, email)), "%-40s", 1068),
      Text(6, address(FIELD_AT(A, country)), "%-13s", 1068),
      Text(7, address(FIELD_AT(A, phone)), "(nnn) nnn-nnnn", 1069),
      Text(8, address(FIELD_AT(A, phone2)), "(nnn) nnn-nnnn", 1069),
      Text(9, address(FIELD_AT(A, fax)), "(nnn) nnn-nnnn", 1069),
      Text(10, FIELD_AT(CompanyRec, stateTaxId), "%-13s", 1070),
      Text(kFieldFederalId, FIELD_AT(CompanyRec, federalTaxId), "%-13s", 1070).OnExit(AddressLastExit),
      Field(FieldBind(kFieldPrintLogo, FieldKind::kYesNo, FIELD_AT(CompanyRec, printLogo), "%-3sm", 1278))
          .Choices("\x01Yes,No"),
      // Kept as name and extension: the save takes the folder off.
      Field(FieldUnbound(kFieldLogo, kLogoFormat, 1278)),
      Field(FieldUnbound(kFieldCount, "%2u", 138)).OnExit(PeriodCountExit),
  };
  for (int i = 0; i < kRows; ++i) t.push_back(Field(FieldUnbound(kFieldPeriodName + i, "%-6s", 138)));
  // The first date of each year offers the rest of that year on exit; the others are only checked.
  for (int first : {kFieldThisDates, kFieldNextDates})
    for (int n = first; n < first + 2 * kRows; ++n)
      t.push_back(Field(FieldUnbound(n, "nn/nn/nnnn", 138)).OnExit(n == first ? FirstStartExit : DateFieldCheck));
  // The letters are display only: the user changes them through F3 or the number of periods.
  for (int first : {kFieldThisStatus, kFieldNextStatus})
    for (int n = first; n < first + kRows; ++n) t.push_back(Field(FieldUnbound(n, "%-1s")).Display());
  return t;
}

}  // namespace

// Built on the first call and shared from then on; each CompanyScreen makes its own field table
// from it.
const FieldBindings& CompanyInfoFieldTable() {
  static const FieldBindings table = CompanyBindings();
  return table;
}

// Returns the routine just set, not the one it replaces.
CompanyAddressesRoutine CompanyAddressesEditorSet(CompanyAddressesRoutine routine) {
  return g_addressesEditor = routine;
}

// Both limits are slot numbers and are included in the scan. The return value tells whether the
// check could be completed; when it is false, both flags are true, so a caller that looks only at
// the flags treats both years as in use.
bool PeriodBalancesExist(int lastThis, int lastNext, bool* thisYear, bool* nextYear) {
  *thisYear = *nextYear = true;
  FileHandle accounts;
  if (accounts.Open(kAcctFile, nx::kModeNormal, OpenReport::kAll) != 0) return false;
  *thisYear = *nextYear = false;
  // Keeps this year's scan out of next year's slots and next year's inside the array.
  lastThis = std::min(lastThis, kAccountNextYearSlot - 1);
  lastNext = std::min(lastNext, kAccountPeriodSlots - 1);
  CProgress progress("RSMsgCheckPerdBal", NxRecordCount(accounts.get()));
  char key[nx::kMaxKeyLength + 1] = {};
  TagAccount account{};
  int16_t op = nx::kOpGetFirst;
  for (;;) {
    const int16_t st = NxRead(op, accounts.get(), key, &account, sizeof account);
    if (st == nx::kEndOfFile) break;
    if (st != 0) {
      // An account that cannot be read may hold amounts in either year.
      MsgDbError(st, 0, op, kAcctFile, 0);
      *thisYear = *nextYear = true;
      return false;
    }
    op = nx::kOpGetNext;
    progress.Step();
    // Each slot is tested by itself, so amounts that cancel out over a year still count. A year
    // already found in use is not scanned again.
    for (int i = 0; !*thisYear && i <= lastThis; ++i)
      if (account.periodAmounts[i] != 0.0) *thisYear = true;
    for (int i = kAccountNextYearSlot; !*nextYear && i <= lastNext; ++i)
      if (account.periodAmounts[i] != 0.0) *nextYear = true;
    // Nothing more can be learned once both years hold amounts, so the remaining accounts are not
    // read.
    if (*thisYear && *nextYear) return true;
  }
  return true;
}

int EditCompanyId() {
  CompanyScreenOpenSet(true);
  CompanyScreen screen;
  // Needed before the form runs, since Screen finds this object through it and the routines give
  // up without it.
  screen.form.controller = &screen;
  TagForm& form = screen.form;
  PkSessionStart(&form);
  // The way out for failure and success alike. Locks are released while the file is still open,
  // and only if it was opened, because Gnrl takes its handle from the file set.
  auto leave = [&] {
    PkSessionEnd(&form);
    if (screen.files.IsOpen()) NxUnlock(nx::kOpUnlockAll, Gnrl(&screen), 0);
    screen.files.Close();
    CompanyScreenOpenSet(false);
    return 0;
  };
  if (screen.files.Open({FileSetEntry(kFileGnrl, 0)}) != 0) return leave();
  if (!PkTemplateLoad(&form, screen.fields, kFieldName)) return leave();
  // F3 starts disabled, as the cursor begins on the company name.
  EntryFormRun(&form, {"RSEditCompanyId", 0, 1, kPkLastWindowRow, 78, kKeysF10Save, kColorsEntry},
               {{kPkKeyF10, CompanySave},
                {kPkKeyF3, PeriodStatusKey, false},
                {kPkKeyShiftF5, CompanyAltAddresses},
                {kPkKeyPgDn, ToPeriodDates},
                {kPkKeyPgUp, ToCompanyName}},
               CompanyScreenInit, ScreenLeaveRoutine);
  return leave();
}

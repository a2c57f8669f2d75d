// Step 1 of the set-up wizard, "RSSetupPerd", and its period editor
// "RSSetupEditPerd": this year's and next year's periods of "0Periods".
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "company/setupwizard.h"
#include "core/auditlog.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "core/setupsteps.h"
#include "core/users.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/util.h"
#include "settings/companyinfo.h"
#include "settings/periodrules.h"
#include "settings/systemdate.h"
#include "zormenu.h"

namespace {

constexpr unsigned kStep = 1;
constexpr int kFieldStart = 1;
// The editor's fields: the count, the start, then a start and an end field
// per period, this year's from 3 and next year's from 29.
constexpr int kEditCount = 1, kEditStart = 2, kEditThis = 3, kEditNext = 29, kEditLast = 54;
constexpr const char* kUnused = "N\\A";
// Cancel is the second button, which is why SpanAccepted treats choice 2 as the refusal. Keep the
// order of the two in step with that test.
constexpr const char* kSpanButtons = "\x01 Continue,Cancel,F1 Help";

// Goes through the day number and back, so month and year ends carry: the day after 31 December
// 2024 is 1 January 2025.
int32_t DayAfter(int32_t date) { return PkDateOfDay(PkDayNumber(date) + 1); }

// State of the step screen. The periods record is the one working copy: the editor has none of its
// own and writes its dates straight into this one through its step pointer, and nothing reaches
// the file before StepSave.
struct PeriodsStep : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(SetupPeriodsFieldTable());
  FileHandle gnrl;
  PeriodsRec periods{};
  int32_t remembered = 0;  // the start as last read or built
};

struct PeriodsEditor : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(SetupPeriodsEditFieldTable());
  // Not owned. It must be set before the form runs, since the editor's start routine and checks
  // read the record through it.
  PeriodsStep* step = nullptr;
};

PeriodsStep* StepOf(TagForm* form) { return PkController<PeriodsStep>(form); }
PeriodsEditor* EditorOf(TagForm* form) { return PkController<PeriodsEditor>(form); }

// Both years against every rule; the first failure shows its message and
// names the editor's field to go to.
bool PeriodRulesPass(const PeriodsRec& p, int* field) {
  // The count is tested before anything else because it is used as an index below: with 0 periods,
  // entries[n - 1] would lie before the array.
  const int n = p.periodCount;
  if (n < 1 || n > kPeriodsPerYearMax) {
    MsgShow(kMsgPeriodCountRange, kMsgOwnHelp);
    *field = kEditCount;
    return false;
  }
  // Next year's entries begin at a fixed index, whatever the count, so a change in the number of
  // periods does not move them.
  const PeriodEntry* next = p.entries + kPeriodNextYearEntry;
  if (!PeriodsCheck(field, kEditThis, n, p.entries[0].startDate, p.entries)) return false;
  // The two years must join without a gap or an overlap. If this year's last period ends on 31
  // December 2024, next year's first must start on 1 January 2025.
  if (DayAfter(p.entries[n - 1].endDate) != next[0].startDate) {
    MsgShow(kMsgPeriodOrder, kMsgOwnHelp);
    *field = kEditNext;
    return false;
  }
  return PeriodsCheck(field, kEditNext, n, next[0].startDate, next);
}

// The update of "0Periods" from the record as read: 80 when another
// station changed it meanwhile (reported).
int PeriodsSave(PeriodsStep* s) {
  AuditLog audit;
  audit.SetUser(SignedOnUserId().c_str());
  const int16_t st = audit.ADbModify(kEntityNone, kPrefKeyPeriods, nx::kOpUpdate, s->gnrl.get(), nullptr,
                                     &s->periods, sizeof s->periods, -1);
  if (st != nx::kOk) MsgDbError(st, 1, nx::kOpUpdate, kFileGnrl, 0);
  return st;
}

// ---- the editor ----

void EditorStates(PeriodsEditor* e, bool thisYear, bool nextYear) {
  // The flags say which year holds balances, and the dates of such a year are protected. All
  // fields are opened first, so that a second call after the count went from 6 to 8 frees the
  // fields of periods 7 and 8 again.
  FieldTableEntry* f = e->fields.data();
  const int n = e->step->periods.periodCount;
  for (int field = kEditCount; field <= kEditLast; ++field) PkFieldState(f, field, kPkStateOpen);
  PkFieldState(f, kEditStart, kPkStateProtected);
  for (int i = 0; i < kPeriodsPerYearMax; ++i)
    for (int d = 0; d < 2; ++d) {
      const bool unused = i >= n;
      // Each period takes two neighbouring fields, the start and then the end. The third period, i
      // = 2, has fields 7 and 8 for this year and 33 and 34 for next year.
      PkFieldState(f, kEditThis + 2 * i + d, unused || thisYear ? kPkStateProtected : kPkStateOpen);
      PkFieldState(f, kEditNext + 2 * i + d, unused || nextYear ? kPkStateProtected : kPkStateOpen);
    }
}

// Paints the whole editor from the record, so dates typed but not yet read into the record are
// lost. The field checks therefore call it just after a rebuild.
void EditorShow(PeriodsEditor* e) {
  FieldTableEntry* f = e->fields.data();
  const PeriodsRec& p = e->step->periods;
  PkFieldSetNumber(f, kEditCount, p.periodCount);
  PkFieldSetDate(f, kEditStart, p.entries[0].startDate);
  for (int i = 0; i < kPeriodsPerYearMax; ++i)
    for (int year = 0; year < 2; ++year) {
      const PeriodEntry& x = p.entries[year * kPeriodNextYearEntry + i];
      const int at = (year == 0 ? kEditThis : kEditNext) + 2 * i;
      if (i < p.periodCount) {
        PkFieldSetDate(f, at, x.startDate);
        PkFieldSetDate(f, at + 1, x.endDate);
      } else {
        // An unused period gets an empty date with the N\A text laid over it, so no date from a
        // longer layout stays visible.
        PkFieldSet(f, at, "");
        PkFieldSet(f, at + 1, "");
        PkFieldOverlay(f, at, kUnused);
        PkFieldOverlay(f, at + 1, kUnused);
      }
    }
  PkFieldRedisplay(f, 0);
}

// Turns a count into the entry indexes of each year's last period. With 12 periods these are 11
// and kPeriodNextYearEntry + 11.
void BalancesOf(int count, bool* thisYear, bool* nextYear) {
  PeriodsBalanceCheck(count - 1, count + kPeriodNextYearEntry - 1, thisYear, nextYear);
}

int32_t EditorStart(TagForm* form) {
  PeriodsEditor* e = EditorOf(form);
  if (!e) return kPkEnd;
  bool thisYear = false, nextYear = false;
  BalancesOf(e->step->periods.periodCount, &thisYear, &nextYear);
  EditorStates(e, thisYear, nextYear);
  EditorShow(e);
  return kPkGoOn;
}

// Runs on leaving the count field. A new count rebuilds both years from the present start and
// drops every date typed so far, so it is refused while either year has balances.
int32_t EditorCountCheck(TagForm* form) {
  PeriodsEditor* e = EditorOf(form);
  if (!e) return kPkGoOn;
  PeriodsRec& p = e->step->periods;
  const double typed = PkFieldNumber(e->fields.data(), kEditCount);
  const int count = static_cast<int>(typed);
  // The number is read as a double so that a fraction can be refused: 6.5 is cut to 6, which no
  // longer equals what was typed.
  if (typed < 1 || typed > kPeriodsPerYearMax || count != typed) {
    MsgShow(kMsgPeriodCountRange, kMsgOwnHelp);
    return kPkStay;
  }
  bool thisYear = false, nextYear = false;
  // The balances are looked up with the old count, because the record still holds the old layout
  // at this point.
  BalancesOf(p.periodCount, &thisYear, &nextYear);
  if (thisYear || nextYear) {
    if (count == p.periodCount) return kPkGoOn;
    MsgShow(kMsgPeriodCountRange, kMsgOwnHelp);
    return kPkStay;
  }
  // An unchanged number keeps the dates typed meanwhile.
  if (count == p.periodCount) return kPkGoOn;
  // The states are set again after the build because another number of periods is now in use. Both
  // flags can be false, since balances in either year have already returned above.
  PeriodsBuild(&p, count, p.entries[0].startDate);
  EditorStates(e, false, false);
  EditorShow(e);
  return kPkGoOn;
}

int32_t EditorStartCheck(TagForm* form) {
  PeriodsEditor* e = EditorOf(form);
  if (!e) return kPkGoOn;
  if (!IsValidDateText(PkFieldText(e->fields.data(), kEditStart).c_str(), false)) return kPkStay;
  PeriodsRec& p = e->step->periods;
  const int32_t start = PkFieldDate(e->fields.data(), kEditStart);
  // An unchanged start must not rebuild, or the period dates would be put back to the built ones.
  if (start == p.entries[0].startDate) return kPkGoOn;
  PeriodsBuild(&p, static_cast<int>(PkFieldNumber(e->fields.data(), kEditCount)), start);
  EditorShow(e);
  return kPkGoOn;
}

// An unfitting year length is a question, not an error: Continue accepts it. The cursor is set
// before asking, so after Cancel it already stands on the year's first date and the caller can
// return kPkCursorPlaced.
bool SpanAccepted(PeriodsEditor* e, int32_t first, int32_t last, int field, int message) {
  if (PeriodYearSpanFits(first, last)) return true;
  PkFieldCursor(e->fields.data(), field);
  int choice = 1;
  MsgAsk(message, kMsgOwnHelp, &choice, kSpanButtons);
  return choice != 2;
}

// The F10 handler. It reads all fields into the shared record first and checks them afterwards, so
// after a failed check the record already holds the typed dates. The editor then stays open, and
// the next F10 reads them again.
int32_t EditorAccept(TagForm* form) {
  PeriodsEditor* e = EditorOf(form);
  if (!e) return kPkEnd;
  FieldTableEntry* f = e->fields.data();
  PeriodsRec& p = e->step->periods;
  const int n = static_cast<int>(PkFieldNumber(f, kEditCount));
  // This range guards the n - 1 indexes below as well as the stored count.
  if (n < 1 || n > kPeriodsPerYearMax) {
    MsgShow(kMsgPeriodCountRange, kMsgOwnHelp);
    PkFieldCursor(f, kEditCount);
    return kPkCursorPlaced;
  }
  p.periodCount = static_cast<int16_t>(n);
  for (int i = 0; i < kPeriodsPerYearMax; ++i)
    for (int year = 0; year < 2; ++year) {
      PeriodEntry& x = p.entries[year * kPeriodNextYearEntry + i];
      const int at = (year == 0 ? kEditThis : kEditNext) + 2 * i;
      if (i < n) {
        x.startDate = PkFieldDate(f, at);
        x.endDate = PkFieldDate(f, at + 1);
      } else {
        // Periods past the count are cleared, so that dates of an earlier, longer layout are not
        // saved with the record.
        x = PeriodEntry{};
      }
    }
  if (PkFieldDate(f, kEditStart) != p.entries[0].startDate) {
    PkFieldCursor(f, kEditStart);
    return kPkCursorPlaced;
  }
  const PeriodEntry* next = p.entries + kPeriodNextYearEntry;
  int field = 0;
  if (!PeriodsCheck(&field, kEditThis, n, p.entries[0].startDate, p.entries)) {
    PkFieldCursor(f, field);
    return kPkCursorPlaced;
  }
  // The length is asked about once the single periods have passed their check, so the question
  // concerns dates that are otherwise in order. Next year is handled the same way further down.
  if (!SpanAccepted(e, p.entries[0].startDate, p.entries[n - 1].endDate, kEditThis, kMsgYearSpanThis))
    return kPkCursorPlaced;
  // The same joining rule as in PeriodRulesPass, tested here as well so that the cursor can go to
  // next year's first date while the editor is still open.
  if (DayAfter(p.entries[n - 1].endDate) != next[0].startDate) {
    MsgShow(kMsgPeriodOrder, kMsgOwnHelp);
    PkFieldCursor(f, kEditNext);
    return kPkCursorPlaced;
  }
  if (!PeriodsCheck(&field, kEditNext, n, next[0].startDate, next)) {
    PkFieldCursor(f, field);
    return kPkCursorPlaced;
  }
  if (!SpanAccepted(e, next[0].startDate, next[n - 1].endDate, kEditNext, kMsgYearSpanNext)) return kPkCursorPlaced;
  return kPkEnd;
}

// The key that ended the editor: F10 after its checks passed.
int32_t SetupPeriodsEdit(PeriodsStep* s) {
  const int32_t typed = PkFieldDate(s->fields.data(), kFieldStart);
  if (typed != 0 && typed != s->periods.entries[0].startDate) {
    PeriodsBuild(&s->periods, s->periods.periodCount, typed);
    s->remembered = typed;
  }
  PeriodsEditor e;
  e.step = s;
  TagForm& form = e.form;
  form.controller = &e;
  // A failed open returns 0. StepEdit takes that like any key other than F10 and ends the step
  // without saving.
  if (!SetupStepOpen(&form, e.fields.data(), kEditCount, "RSSetupEditPerd", 19, 0)) return 0;
  PkKeyBind(&form.keys, kPkKeyF10, &EditorAccept);
  PkKeyFinish(&form.keys);
  form.startRoutine = &EditorStart;
  PkFormRun(&form);
  const int32_t key = form.lastKey;
  SetupStepClose(&form);
  return key;
}

// ---- the step screen ----

int32_t StepStart(TagForm* form) {
  PeriodsStep* s = StepOf(form);
  if (!s) return kPkEnd;
  // The record is read each time the form starts, so a start over after a save conflict shows what
  // the other station stored.
  if (PrefRead(s->gnrl.get(), &s->periods) != 0) return kPkEnd;
  // A zero start means that no periods were set yet. With a working date of 15 May 2024 this
  // builds twelve months from 1 January 2024, held in memory until the step is saved.
  if (s->periods.entries[0].startDate == 0) {
    // A new company's year starts on the first of the working year.
    int year = 0, month = 0, day = 0;
    PkDateSplit(SessionWorkingDate(), &year, &month, &day);
    PeriodsBuild(&s->periods, 12, PkDateMake(year, 1, 1));
  }
  s->remembered = s->periods.entries[0].startDate;
  PkFieldSetDate(s->fields.data(), kFieldStart, s->periods.entries[0].startDate);
  PkFieldRedisplay(s->fields.data(), 0);
  return kPkGoOn;
}

// Runs on leaving the field and again from the F9 and F10 handlers, which go on when it returns
// kPkGoOn. A date that cannot be read is replaced on the screen by the record's start.
int32_t StartDateCheck(TagForm* form) {
  PeriodsStep* s = StepOf(form);
  if (!s) return kPkGoOn;
  PeriodsRec& p = s->periods;
  if (!IsValidDateText(PkFieldText(s->fields.data(), kFieldStart).c_str(), false)) {
    PkFieldSetDate(s->fields.data(), kFieldStart, p.entries[0].startDate);
    PkFieldRedisplay(s->fields.data(), kFieldStart);
    return kPkStay;
  }
  const int32_t start = PkFieldDate(s->fields.data(), kFieldStart);
  if (start == p.entries[0].startDate) return kPkGoOn;
  bool thisYear = false, nextYear = false;
  BalancesOf(p.periodCount, &thisYear, &nextYear);
  // Balances in either year lock the start, since moving it would shift the periods they were
  // posted to.
  if (thisYear || nextYear) {
    MsgShow(kMsgSetupStartLocked, kMsgOwnHelp);
    return kPkStay;
  }
  // Just the first start is changed here and the other dates stay as they were. StepSave sees the
  // difference from remembered and builds the periods.
  p.entries[0].startDate = start;
  return kPkGoOn;
}

// The typed start first builds its periods; every save runs the rules.
int32_t StepSave(PeriodsStep* s) {
  PeriodsRec& p = s->periods;
  // A start that differs from remembered has not been spread over the periods yet. Once it has,
  // remembered follows, so another save after a failed one does not build again.
  if (p.entries[0].startDate != s->remembered) {
    if (!PeriodsBuild(&p, p.periodCount, p.entries[0].startDate)) {
      MsgShow(kMsgPeriodCountRange, kMsgOwnHelp);
      return kPkStay;
    }
    s->remembered = p.entries[0].startDate;
  }
  // The field number belongs to the editor's screen, so it is not used on this one.
  int field = 0;
  if (!PeriodRulesPass(p, &field)) return kPkStay;
  const int st = PeriodsSave(s);
  if (st == nx::kOk) return kPkEnd;
  // After a conflict the record in memory is out of date, so the form starts over instead of
  // staying. Other errors keep the screen and its date as they are.
  return st == nx::kConflict ? kPkStartOver : kPkStay;
}

// Leaving the editor with anything but F10 ends the step without a save. F10 goes straight on to
// saving, with no second confirmation on the step screen.
int32_t StepEdit(TagForm* form) {
  PeriodsStep* s = StepOf(form);
  if (!s) return kPkEnd;
  if (StartDateCheck(form) != kPkGoOn) return kPkStay;
  if (SetupPeriodsEdit(s) != kPkKeyF10) return kPkEnd;
  return StepSave(s);
}

int32_t StepAccept(TagForm* form) {
  PeriodsStep* s = StepOf(form);
  if (!s) return kPkEnd;
  if (StartDateCheck(form) != kPkGoOn) return kPkStay;
  return StepSave(s);
}

FieldBindings StepBindings() { return {FieldUnbound(kFieldStart, "nn/nn/nnnn", 694).OnExit(&StartDateCheck)}; }

FieldBindings EditorBindings() {
  FieldBindings t = {FieldUnbound(kEditCount, "%2u", 713).OnExit(&EditorCountCheck),
                     FieldUnbound(kEditStart, "nn/nn/nnnn", 714).Display().OnExit(&EditorStartCheck)};
  // Adds the 52 date fields in field-number order, 3 to 54, all with the same check on exit.
  for (int field = kEditThis; field <= kEditLast; ++field)
    t.push_back(FieldUnbound(field, "nn/nn/nnnn", 715).OnExit(&PeriodDateFieldCheck));
  return t;
}

}  // namespace

const FieldBindings& SetupPeriodsFieldTable() {
  static const FieldBindings table = StepBindings();
  return table;
}

const FieldBindings& SetupPeriodsEditFieldTable() {
  static const FieldBindings table = EditorBindings();
  return table;
}

// Builds both years from a count and a start date. It works on a local record and copies it out at
// the end, so a refused count or date returns false and leaves the caller's record untouched. On
// success everything in the old record is replaced, including names and statuses.
bool PeriodsBuild(PeriodsRec* periods, int count, int32_t start) {
  if (!periods || count < 1 || count > kPeriodsPerYearMax || !PkDateValid(start)) return false;
  PeriodsRec out{};
  // The whole record is replaced, so its key has to be written again for the update to fit
  // "0Periods".
  std::memcpy(out.key, kPrefKeyPeriods, sizeof out.key);
  out.periodCount = static_cast<int16_t>(count);
  out.currentPeriod = -1;
  int year = 0, month = 0, day = 0;
  PkDateSplit(start, &year, &month, &day);
  int32_t first = start;
  for (int y = 0; y < 2; ++y) {
    PeriodEntry* e = out.entries + y * kPeriodNextYearEntry;
    // Twelve periods follow the calendar months; any other count is cut into equal runs of days.
    if (count == 12) {
      PeriodsMonthly(e, count, first);
    } else {
      // The year's own length: a year holding 29 February has a day more.
      const int32_t n = PkDayNumber(first);
      const int32_t days = PkDayNumber(PkDateAddYears(first, 1)) - n;
      // The division drops the remainder, and the last period takes it. Thirteen periods from 1
      // January 2023 give 365 / 13 = 28 days each, with 29 in the last; in 2024, with 366 days,
      // the last has 30.
      const int32_t length = days / count;
      for (int i = 0; i < count; ++i) {
        e[i].startDate = PkDateOfDay(n + i * length);
        e[i].endDate = PkDateOfDay(i == count - 1 ? n + days - 1 : n + (i + 1) * length - 1);
      }
    }
    for (int i = 0; i < count; ++i) {
      e[i].status = 'O';
      e[i].activeMark = 'I';
      // Month names begin at the start month and wrap round after December. For a start in April,
      // i = 10 gives (3 + 10) % 12 + 1 = 2, February. Other counts get a single blank as the name.
      std::snprintf(e[i].name, sizeof e[i].name, "%s", count == 12 ? PeriodMonthName((month - 1 + i) % 12 + 1) : " ");
    }
    // Next year starts the day after this one ends: no day lost between them.
    first = DayAfter(e[count - 1].endDate);
  }
  *periods = out;
  return true;
}

bool PeriodsBalanceCheck(int lastThis, int lastNext, bool* thisYear, bool* nextYear) {
  return PeriodBalancesExist(lastThis, lastNext, thisYear, nextYear);
}

int SetupPeriodsStep() {
  if (!UserCanRunCommand(kCmdCompanyInformation, 1)) return 0;
  PeriodsStep s;
  TagForm& form = s.form;
  // The handlers find their state through this pointer, so it must be set before the form runs.
  form.controller = &s;
  if (s.gnrl.Open(kFileGnrl, nx::kModeNormal, OpenReport::kAll) != 0) return 0;
  if (!SetupStepOpen(&form, s.fields.data(), kFieldStart, "RSSetupPerd", 5, kKeysEdit)) return 0;
  PkKeyBind(&form.keys, kPkKeyF9, &StepEdit);
  PkKeyBind(&form.keys, kPkKeyF10, &StepAccept);
  PkKeyEnable(&form.keys, kPkKeyF2, false);
  PkKeyFinish(&form.keys);
  form.startRoutine = &StepStart;
  PkFormRun(&form);
  // Reached however the form ended, with or without a save. It needs the file handle, which s
  // still holds open here.
  SetupStepConfirm(s.gnrl.get(), kStep);
  SetupStepClose(&form);
  return 0;
}

/*
 * Lets the user change the working date in a small one-field window and supplies the validity
 * checks used by date fields. EditSystemDate checks the user's right, opens the window and runs
 * the form; SystemDateInit fills the field, and SystemDateAccept takes the new date, both when the
 * field is left and on F10. A flag set through CompanyScreenOpenSet decides whether an accepted
 * date also refreshes the period display. Static initialization binds F4 to the screen.
 */
#include "settings/systemdate.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "panelkit/panelkit.h"
#include "panelkit/status.h"
#include "panelkit/util.h"
#include "reports/companystatus.h"

namespace {

constexpr int kFieldDate = 1;
// The years the program dates transactions in; the run-time parses more.
constexpr int kFirstWorkYear = 1900;
constexpr int kLastWorkYear = 2099;

bool g_companyScreenOpen = false;

int32_t SystemDateAccept(TagForm* form);

// fields points into the storage of table, so table must be built first and must not grow
// afterwards.
struct SystemDateScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> table =
      FieldTableOf({FieldUnbound(kFieldDate, "nn/nn/nnnn").OnExit(SystemDateAccept)});
  FieldTableEntry* fields = table.data();
};

std::string FieldText(TagForm* form) {
  char text[32] = {};
  PkFieldGet(form->fields, PkFieldCurrent(form), text, sizeof text);
  return text;
}

// Text as typed: the run-time trims trailing blanks of a field.
bool IsBlankMask(const char* text) {
  // An empty string counts as blank too, so a mask trimmed to nothing is still recognised.
  for (const char* p = text; *p; ++p)
    if (*p != ' ' && *p != '/') return false;
  return true;
}

int32_t SystemDateInit(TagForm* form) {
  SystemDateScreen* screen = PkController<SystemDateScreen>(form);
  if (!screen) return kPkGoOn;
  // With no program date yet, both session dates become today, so the field does not open on a
  // zero date.
  if (PkProgramDate() == 0) SessionDatesToday();
  PkFieldSetDate(screen->fields, kFieldDate, PkProgramDate());
  return kPkGoOn;
}

int32_t SystemDateAccept(TagForm* form) {
  SystemDateScreen* screen = PkController<SystemDateScreen>(form);
  if (!screen) return kPkStay;
  const std::string text = PkFieldText(screen->fields, kFieldDate);
  const int32_t date = PkDateFromText(text.c_str());
  if (date == 0) {
    MsgShow(kMsgDateInvalid, kMsgOwnHelp);
    return kPkStay;
  }
  // Start day 0 leaves the session's start date alone; only the working date moves.
  SessionDatesSet(0, PkDayNumber(date));
  char shown[16];
  PkStatusInfoGet()->SetDate(PkDateText(date, shown, true));
  if (!g_companyScreenOpen) CompanyPeriodShow();
  return kPkEnd;
}

int32_t SystemDateKey(TagForm*) {
  EditSystemDate(0);
  return kPkStay;
}

// F4 on every screen.
[[maybe_unused]] const PkRoutine kF4Bound = ScreenKeyRoutineSet(kPkKeyF4, &SystemDateKey);

}  // namespace

int EditSystemDate(int) {
  SharedState* st = SharedStateGet();
  // One byte longer than the id, so that an id filling its whole field still ends in a zero.
  char user[sizeof st->userId + 1] = {};
  std::memcpy(user, st->userId, sizeof st->userId);
  if (!UserHasRight(kRightSystemDate, 0, user, 1)) return 0;

  SystemDateScreen screen;
  screen.form.controller = &screen;
  TagForm& form = screen.form;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen.fields, kFieldDate)) {
    PkSessionEnd(&form);
    return 0;
  }
  ScreenColorsGet(form.window.colors, kColorsSubEntry);
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSEDITDATE");
  if (PkWindowOpen(&form.window, 5, 27, 7, 52, kPkFrameDouble, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, 0, 0);
  // F4 is bound on every screen; disabling it here keeps this window from opening a second one
  // over itself.
  PkKeyEnable(&form.keys, kPkKeyF4, false);
  PkKeyEnable(&form.keys, kPkKeyF1, false);
  PkKeyUnbind(&form.keys, kPkKeyF1);
  PkKeyUnbind(&form.keys, kPkKeyF2);
  PkKeyBind(&form.keys, kPkKeyF10, SystemDateAccept);
  PkKeyFinish(&form.keys);
  form.startRoutine = SystemDateInit;
  PkFormRun(&form);
  const int32_t key = form.lastKey;
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return key;
}

bool IsValidDateText(const char* text, bool blankAllowed) {
  const char* t = text ? text : "";
  if (blankAllowed && (std::strcmp(t, kBlankDateMask) == 0)) return true;
  const int32_t date = PkDateFromText(t);
  if (date != 0) {
    // Stored dates read as yyyymmdd: 20240315 / 10000 gives 2024, which passes, while a real date
    // in 1899 gets the range message.
    const int year = date / 10000;
    if (year >= kFirstWorkYear && year <= kLastWorkYear) return true;
    MsgShow(kMsgDateOutOfRange, kMsgOwnHelp);
    return false;
  }
  MsgShow(kMsgDateInvalid, kMsgOwnHelp);
  return false;
}

int32_t DateFieldValid(TagForm* form) {
  if (!form || !form->fields) return kPkGoOn;
  std::string text = FieldText(form);
  // The run-time hands the field back trimmed; an untouched date field is the mask.
  if (IsBlankMask(text.c_str())) text = kBlankDateMask;
  return IsValidDateText(text.c_str(), true) ? kPkGoOn : kPkStay;
}

// Unlike DateFieldValid, this check does not let a blank field pass.
int32_t PeriodDateFieldCheck(TagForm* form) {
  if (!form || !form->fields) return kPkGoOn;
  return IsValidDateText(FieldText(form).c_str(), false) ? kPkGoOn : kPkStay;
}

void CompanyScreenOpenSet(bool open) { g_companyScreenOpen = open; }

bool CompanyScreenOpen() { return g_companyScreenOpen; }

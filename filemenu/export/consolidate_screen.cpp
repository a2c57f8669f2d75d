// The screen of command 117: journal, date, reference, the file, ownership,
// which accounts and which periods; F10 writes the file.
#include <cstdio>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "core/users.h"
#include "export/consolidate.h"
#include "export/consolidate_screen.h"
#include "panelkit/boxes.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/journal.h"
#include "zormenu.h"

namespace {

// Field numbers start at 1 and tie ConsolidateBindings to the routines that read and set the
// fields; a field moved in one place must keep its number in the other.
enum ConsField { kJournal = 1, kDate, kReference, kPath, kOwnership, kWhich, kWhole, kFirst, kLast };
constexpr char kScreenName[] = "RSFileConsolidate";
constexpr char kStatusName[] = "RSMsgExportFiles";
constexpr char kFolderText[] = "Select the path where you want to store the file";
// The literal is split because A is a hex digit: written in one piece, \x01A would be read as a
// single escape and swallow the first letter of All.
constexpr char kAllSelect[] = "\x01" "All,Select";
constexpr char kYesNo[] = "\x01" "Yes,No";
constexpr char kFullOwnership[] = "100.00";
constexpr int kChoiceYes = 1;
constexpr int kChoiceSelect = 2;

// Holds the state of one opening of the screen. The form points back to this object through its
// controller, and the routines called by the form get it again through Of.
class ConsolidateScreen : public PkFormController {
 public:
  std::vector<FieldTableEntry> fields = FieldTableOf(FileConsolidateFieldTable());
  TagForm form{};
  // Stays 0 when the period of the working date can't be found. The range then starts as 0 to 0,
  // which ConsolidateRangeCheck refuses until real periods are typed.
  int currentPeriod = 0;
  // The choice last applied by Range, kept so that ConsolidateWholeAfter can tell a real change
  // from merely passing through the field.
  bool whole = true;

  FieldTableEntry* Fields() { return fields.data(); }
  std::string Text(int field) {
    std::string text = PkFieldText(Fields(), field);
    const size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
  }
  // Returns the code for a cursor already placed, so a routine can end with this call and send the
  // user to the field at fault.
  int Cursor(int field) {
    PkFieldCursor(Fields(), field);
    return kPkCursorPlaced;
  }
  // Switches both period fields together: emptied with state 1 for the whole balance, filled with
  // the current period and state 0 for a range. Anything typed in them before is replaced.
  void Range(bool wholeBalance) {
    whole = wholeBalance;
    for (int f : {kFirst, kLast}) {
      if (wholeBalance)
        PkFieldSet(Fields(), f, "");
      else
        PkFieldSetNumber(Fields(), f, currentPeriod);
      PkFieldState(Fields(), f, wholeBalance ? 1 : 0);
      PkFieldRedisplay(Fields(), f);
    }
  }
};

ConsolidateScreen* Of(TagForm* form) { return PkController<ConsolidateScreen>(form); }

int32_t ConsolidateStart(TagForm* form) {
  ConsolidateScreen* s = Of(form);
  if (!s) return kPkEnd;
  const int32_t today = SessionWorkingDate();
  for (int f : {kJournal, kReference}) PkFieldSet(s->Fields(), f, "");
  PkFieldSetDate(s->Fields(), kDate, today);
  PkFieldSet(s->Fields(), kPath, ProgramPath());
  PkFieldFolderPrompt(s->Fields(), kPath, ProgramPath(), kFolderText);
  PkFieldSet(s->Fields(), kOwnership, kFullOwnership);
  // The first choice is All; only the second, kChoiceSelect, limits the run to accounts with a
  // consolidation number.
  PkChoiceSet(s->Fields(), kWhich, 1);
  PkChoiceSet(s->Fields(), kWhole, kChoiceYes);
  PeriodInfo period{};
  // The period must be known before the user can switch to a range, because Range uses it to fill
  // both fields.
  if (PeriodInfoGet(0, today, &period) == 0 && period.currentPeriod > 0) s->currentPeriod = period.currentPeriod;
  s->Range(true);
  PkFieldRedisplay(s->Fields(), 0);
  return kPkGoOn;
}

// Shared by the exit check of the journal field and by the run, so both refuse the same codes. It
// returns the message number, or 0 when the code may be used.
int JournalRefusal(const std::string& code) {
  if (code.empty()) return kMsgConsNoJournal;
  if (JournalIsSystem(code.c_str())) return kMsgConsSystemJournal;
  return 0;
}

int32_t ConsolidateJournalCheck(TagForm* form) {
  ConsolidateScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const int refusal = JournalRefusal(s->Text(kJournal));
  if (refusal == 0) return kPkGoOn;
  MsgShow(refusal, kMsgOwnHelp);
  return kPkStay;
}

// Both 0 and 100 are accepted. Anything outside puts 100.00 back without a message and keeps the
// user on the field to see the change.
int32_t ConsolidateOwnershipCheck(TagForm* form) {
  ConsolidateScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const double percent = PkFieldNumber(s->Fields(), kOwnership);
  if (percent >= 0 && percent <= 100) return kPkGoOn;
  PkFieldSet(s->Fields(), kOwnership, kFullOwnership);
  PkFieldRedisplay(s->Fields(), kOwnership);
  return kPkStay;
}

int32_t ConsolidateWholeAfter(TagForm* form) {
  ConsolidateScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const bool whole = PkChoiceGet(s->Fields(), kWhole) == kChoiceYes;
  // Range overwrites the period fields, so calling it without a change would throw away a range
  // the user had already typed.
  if (whole != s->whole) s->Range(whole);
  return kPkGoOn;
}

int32_t ConsolidateRangeShow(TagForm* form) {
  ConsolidateScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const int field = PkFieldCurrent(form);
  // The word is laid over an empty field only, so a typed period stays visible. LAST carries a
  // trailing blank to be as long as FIRST.
  if (s->Text(field).empty()) PkFieldOverlay(s->Fields(), field, field == kFirst ? "FIRST" : "LAST ");
  return kPkGoOn;
}

// F5 on the path field opens the folder choice (the run-time's); elsewhere
// there is nothing to look up.
int32_t ConsolidateNoLookup(TagForm*) { return kPkStay; }

// Collects the request from the fields and stops at the first refusal, before ConsolidateExport is
// called. Journal, date, path and range are checked here whatever the exit routines have already
// done.
int32_t ConsolidateRun(TagForm* form) {
  ConsolidateScreen* s = Of(form);
  if (!s) return kPkStay;
  ConsolidateRequest request;
  request.journal = s->Text(kJournal);
  if (const int refusal = JournalRefusal(request.journal)) {
    MsgShow(refusal, kMsgOwnHelp);
    return s->Cursor(kJournal);
  }
  request.date = PkFieldDate(s->Fields(), kDate);
  // A stored date of 0 stands for no usable date and is refused before it can reach the header
  // line.
  if (request.date == 0) {
    MsgShow(kMsgConsBadDate, kMsgOwnHelp);
    return s->Cursor(kDate);
  }
  // The cleaned path goes straight into the request, so the file may get another name than the one
  // typed, with '_' for blanks.
  if (const int refusal = ConsolidatePathClean(s->Text(kPath).c_str(), &request.path)) {
    MsgShow(refusal, kMsgOwnHelp);
    return s->Cursor(kPath);
  }
  request.reference = s->Text(kReference);
  request.ownership = PkFieldNumber(s->Fields(), kOwnership);
  request.selectOnly = PkChoiceGet(s->Fields(), kWhich) == kChoiceSelect;
  request.wholeBalance = PkChoiceGet(s->Fields(), kWhole) == kChoiceYes;
  // For the whole balance both periods stay 0 and are not checked, since the range check would
  // refuse them.
  if (!request.wholeBalance) {
    request.first = static_cast<int>(PkFieldNumber(s->Fields(), kFirst));
    request.last = static_cast<int>(PkFieldNumber(s->Fields(), kLast));
    if (const int refusal = ConsolidateRangeCheck(request.first, request.last)) {
      MsgShow(refusal, kMsgOwnHelp);
      return kPkStay;
    }
  }
  // The working box spans the whole export and is closed on success and failure alike, before the
  // result is looked at.
  const int box = PkWorkingOpen(kStatusName);
  const int ran = ConsolidateExport(request);
  PkWorkingClose(box);
  // 1 also covers an unbalanced run that was printed instead of written, so the screen closes then
  // too. Other results leave the form open for another try.
  if (ran == 1) return kPkEnd;
  return s->Cursor(request.path.empty() ? kPath : kJournal);
}

int32_t ConsolidateRefuse(TagForm*) { return kPkStay; }

// Reference and date have no exit routine here: an empty reference is allowed, and the date is
// tested by ConsolidateRun. The whole balance choice drives both period fields through its exit
// routine.
FieldBindings ConsolidateBindings() {
  return {
      FieldUnbound(kJournal, "%-6sC", 24).OnExit(&ConsolidateJournalCheck),
      FieldUnbound(kDate, "nn/nn/nn", 25, 0x10),
      FieldUnbound(kReference, "%-10s", 26),
      FieldUnbound(kPath, "%-58s", 27),
      FieldUnbound(kOwnership, "%6.2f", 28).OnExit(&ConsolidateOwnershipCheck),
      FieldUnbound(kWhich, "%-10sm", 29).Choices(kAllSelect),
      FieldUnbound(kWhole, "%-10sm", 30).Choices(kYesNo).OnExit(&ConsolidateWholeAfter),
      FieldUnbound(kFirst, "%2u", 31).OnEntry(&FieldShowFirst).OnExit(&ConsolidateRangeShow),
      FieldUnbound(kLast, "%2u", 31).OnEntry(&FieldShowLast).OnExit(&ConsolidateRangeShow),
  };
}

}  // namespace

const FieldBindings& FileConsolidateFieldTable() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const FieldBindings table = ConsolidateBindings();
  return table;
}

// Returns 0 on every path, whether the user lacked the right, the setup failed or the export ran,
// so the caller can't read the outcome from it.
int FileConsolidate(const char*) {
  if (!UserCanRunCommand(kCmdConsolidationExport, kRightMessageOpen)) return 0;
  ConsolidateScreen screen;
  TagForm& form = screen.form;
  // Must be set before the form runs, because Of finds the screen through it.
  form.controller = &screen;
  PkSessionStart(&form);
  // ConsolidateBuild opens the account file itself, but the form holds it open for as long as the
  // screen is up. If this open fails, only the session is ended.
  if (FilesOpen(form.handles, kAcctFile, 0) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  // The common way out once the files are open. It doesn't close the window, because the early
  // exits that use it happen before a window has opened.
  auto finish = [&] {
    PkSessionEnd(&form);
    FilesClose(form.handles);
    return 0;
  };
  if (!PkTemplateLoad(&form, screen.Fields(), kJournal)) return finish();
  ScreenColorsGet(form.window.colors, kColorsEntry);
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", kScreenName);
  if (PkWindowOpen(&form.window, 6, 8, 19, 71, kPkFrameDouble, 1, 32, nullptr) != 0) return finish();
  PkWindowPrepare(&form.window);
  // The standard keys are set up first and then adjusted, with PkKeyFinish last; a binding made
  // before this call could be overwritten by it.
  ScreenKeysInit(&form.keys, kKeysLookup, 0);
  PkKeyUnbind(&form.keys, kPkKeyF6);
  PkKeyUnbind(&form.keys, kPkKeyF8);
  PkKeyBind(&form.keys, kPkKeyF5, &ConsolidateNoLookup);
  PkKeyCaption(&form.keys, kPkKeyF5, "Folder");
  PkKeyBind(&form.keys, kPkKeyF10, &ConsolidateRun);
  PkKeyCaption(&form.keys, kPkKeyF10, "Process");
  PkKeyFinish(&form.keys);
  form.startRoutine = &ConsolidateStart;
  form.leaveRoutine = &ScreenLeaveRoutine;
  form.refuseRoutine = &ConsolidateRefuse;
  PkFormRun(&form);
  PkWindowClose(&form.window);
  return finish();
}

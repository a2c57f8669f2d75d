// The set-up wizard "RSKEYSQUICKSET": the seven steps of a new company with
// their finished marks from "0Setup", and the window every step shares.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "company/setupwizard.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "core/sharedstate.h"
#include "findery/findery.h"
#include "lookups/flyrestricted.h"
#include "maint/account/account_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "records/setuppref_record.h"
#include "settings/systemdate.h"

namespace {

// The field numbers hang together: marks 1 to 7, the overall mark 8, labels 9 to 15, then Exit at
// 9 + 7 = 16. Another step would move all three constants.
constexpr int kFieldAllDone = 8;
constexpr int kFieldFirstStep = 9;
constexpr int kFieldExit = 16;
// These numbers are positions in kMarkChoices, counted from 1, so the order of the two words there
// must match.
constexpr int kChoiceYes = 1, kChoiceNo = 2;
constexpr const char* kMarkChoices = "\x01Yes,No";

// The labels with the byte that makes each a one-entry choice list, and
// formats as wide as the label.
struct StepLabel {
  std::string choices;
  std::string format;
};

// Built on the first call and kept for the rest of the run, so the c_str() pointers that
// WizardBindings takes from these strings stay valid.
const std::vector<StepLabel>& Labels() {
  static const std::vector<StepLabel> labels = [] {
    std::vector<StepLabel> out;
    auto add = [&](const char* label) {
      StepLabel l;
      l.choices = std::string("\x01") + label;
      char format[16];
      // The width counts the leading byte and one more column. "Exit" makes a five-character
      // choice string, so its format becomes "%-6sm"; the doubled percent sign prints as one.
      std::snprintf(format, sizeof format, "%%-%dsm", int(l.choices.size()) + 1);
      l.format = format;
      out.push_back(l);
    };
    for (int i = 0; i < kSetupSteps; ++i) add(SetupSteps()[i].label);
    add("Exit");
    return out;
  }();
  return labels;
}

// Lives on the stack of SetupWizardRun. The form routines reach it through form.controller, which
// must be set before the form runs.
struct WizardScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(SetupWizardFieldTable());
  SetupPref setup{};
  FileHandle gnrl;
};

WizardScreen* Of(TagForm* form) { return PkController<WizardScreen>(form); }

// Works from the record in memory, not from the file, so the caller must have read it first. Step
// index 0 belongs to field 1, and the overall mark is Yes only when no step flag is zero.
void MarksShow(WizardScreen* s) {
  bool all = true;
  for (int step = 0; step < kSetupSteps; ++step) {
    const bool done = s->setup.stepDone[step] != 0;
    all = all && done;
    PkChoiceSet(s->fields.data(), step + 1, done ? kChoiceYes : kChoiceNo);
  }
  PkChoiceSet(s->fields.data(), kFieldAllDone, all ? kChoiceYes : kChoiceNo);
  PkFieldRedisplay(s->fields.data(), 0);
}

int32_t WizardStart(TagForm* form) {
  if (WizardScreen* s = Of(form)) MarksShow(s);
  return kPkGoOn;
}

// Moving over a step does not run it: only Enter does.
int32_t StepLaunch(TagForm* form) {
  WizardScreen* s = Of(form);
  if (!s || form->lastKey != kPkKeyEnter) return kPkGoOn;
  const int field = PkFieldCurrent(form);
  // Must come before the step arithmetic: 16 - 9 gives 7, which the range test would turn away,
  // and Exit would then not end the form.
  if (field == kFieldExit) return kPkEnd;
  // Field 11 gives step 2, "Add account balances".
  const int step = field - kFieldFirstStep;
  if (step < 0 || step >= kSetupSteps) return kPkGoOn;
  const SetupStep& chosen = SetupSteps()[step];
  // Guards an entry that has no routine yet; calling through a null pointer would crash.
  if (!chosen.run) {
    MsgShow(kMsgSetupStepNotYet, kMsgOwnHelp);
    return kPkGoOn;
  }
  // The step's return value is not used. Whether it is finished is learned only by reading the
  // record again.
  chosen.run();
  // The step asked its closing question and stored the answer.
  PrefRead(s->gnrl.get(), &s->setup);
  MarksShow(s);
  return kPkGoOn;
}

int32_t WizardLeave(TagForm*) { return kPkEnd; }

// The record of a company that has none is made all "No".
bool SetupRead(WizardScreen* s) {
  // A missing record is expected in a new company, so the read is told not to report that case.
  const int st = PrefRead(s->gnrl.get(), &s->setup, {.reportMissingRecord = false});
  if (st != nx::kKeyNotFound && st != nx::kEndOfFile) return true;
  // Zero is what MarksShow takes as "No". The key is copied in after the clearing, which would
  // otherwise wipe it.
  std::memset(&s->setup, 0, sizeof s->setup);
  std::memcpy(s->setup.key, kPrefKeySetup, sizeof s->setup.key);
  const int16_t ins = NxWrite(nx::kOpInsert, s->gnrl.get(), nullptr, &s->setup, sizeof s->setup);
  if (ins == nx::kOk) return true;
  MsgDbError(ins, 1, nx::kOpInsert, kFileGnrl, 0);
  return false;
}

FieldBindings WizardBindings() {
  FieldBindings table;
  // A mark and its label carry the same last number: mark 3 gets 432 + 3 = 435, and the third
  // label 433 + 2 = 435, as SetupSteps lists for that step.
  for (int mark = 1; mark <= kFieldAllDone; ++mark)
    table.push_back(FieldUnbound(mark, "%-10sm", int16_t(432 + mark)).Choices(kMarkChoices).Display());
  const std::vector<StepLabel>& labels = Labels();
  // Labels ends with "Exit", so the eighth round lands on field 16 and Exit shares the routine of
  // the steps.
  for (int i = 0; i < int(labels.size()); ++i)
    table.push_back(FieldUnbound(kFieldFirstStep + i, labels[size_t(i)].format.c_str(), int16_t(433 + i))
                        .Choices(labels[size_t(i)].choices.c_str())
                        .OnExit(&StepLaunch));
  return table;
}

}  // namespace

// The order here is also the order of the marks, of the labels and of stepDone. Moving an entry
// without the others would tie a mark to the wrong step.
const SetupStep* SetupSteps() {
  static const SetupStep steps[kSetupSteps] = {
      {"Add company information", 433, &SetupCompanyStep},
      {"Set up accounting periods", 434, &SetupPeriodsStep},
      {"Add account balances", 435, &SetupAccountsStep},
      {"Add customers", 436, &SetupCustomersStep},
      {"Add vendors", 437, &SetupVendorsStep},
      {"Add products", 438, &SetupProductsStep},
      {"Add services", 439, &SetupServicesStep},
  };
  return steps;
}

const FieldBindings& SetupWizardFieldTable() {
  static const FieldBindings table = WizardBindings();
  return table;
}

// Needs a session already started. On failure it ends that session itself, so the caller must not
// end it again.
bool SetupStepWindow(TagForm* form, const char* resource, int bottom, unsigned keyFlags) {
  ScreenColorsGet(form->window.colors, kColorsEntry);
  if (PkWindowOpen(&form->window, 1, 1, bottom, 78, kPkFrameSingle, 1, 32, nullptr) != 0) {
    PkSessionEnd(form);
    return false;
  }
  std::snprintf(form->window.resource, sizeof form->window.resource, "%s", resource);
  PkWindowPrepare(&form->window);
  // The caller adds its own keys after this and then calls PkKeyFinish.
  ScreenKeysInit(&form->keys, keyFlags, -1);
  return true;
}

// On false the session has ended whichever part failed, so the caller only releases what it opened
// itself, such as its files.
bool SetupStepOpen(TagForm* form, FieldTableEntry* fields, int firstField, const char* resource, int bottom,
                   unsigned keyFlags) {
  PkSessionStart(form);
  if (!PkTemplateLoad(form, fields, firstField)) {
    PkSessionEnd(form);
    return false;
  }
  return SetupStepWindow(form, resource, bottom, keyFlags);
}

// Asks again until the period of the date is accepted or the user gives up. The outputs count only
// on true, because a refused date has already been written to them.
bool SetupPostingDateConfirm(int32_t* date, PeriodInfo* period) {
  // The date box alone would not say what it is asked for.
  PkWindowBlock why{};
  ScreenColorsGet(why.colors, kColorsSubEntry);
  // The explanation is a help, not a condition: if its window cannot open, the date is still asked
  // for.
  const bool told = PkWindowOpen(&why, 9, 12, 13, 67, kPkFrameSingle, 1, 32, " Posting Date ") == 0;
  if (told) {
    PkWindowWrite(&why, 1, 2, -1, "What this step books is dated on the system date.");
    PkWindowWrite(&why, 2, 2, -1, "F10 keeps the date shown; type another date to use it.");
    PkWindowWrite(&why, 3, 2, -1, "Esc leaves the step.");
  }
  bool confirmed = false;
  for (;;) {
    const int32_t key = EditSystemDate(0);
    if (key == 0 || PkExitKeyTest(key)) break;
    *date = SessionWorkingDate();
    if (PeriodInfoGet(kSetupPeriodChecks, *date, period) == 0) {
      confirmed = true;
      break;
    }
  }
  if (told) PkWindowClose(&why);
  return confirmed;
}

// Calls an edit screen as a pick list would, with F8 placed at the start of the work area. The
// blocks are locals, so they are valid only until edit returns.
int32_t SetupAddThroughScreen(int32_t (*edit)(TagLookUp*), int file, int16_t handle, void* record, int length) {
  LookupDataBlock data{};
  data.fileNumber = file;
  data.dataLength = length;
  data.handle = handle;
  data.record = record;
  uint8_t work[kFdWorkSize] = {};
  const int32_t add = kPkKeyF8;
  std::memcpy(work, &add, sizeof add);
  TagLookUp caller{};
  caller.data = &data;
  caller.work = work;
  return edit(&caller);
}

// The buffer holds five characters and the terminator, and serves as both starting text and
// result. Without a choice the field keeps its text.
int32_t SetupDepartmentPick(FieldTableEntry* fields, int field, int16_t accounts) {
  char dept[6] = {};
  std::snprintf(dept, sizeof dept, "%s", PkFieldText(fields, field).c_str());
  TagAccount account{};
  const uint8_t r = FlyAccountMask(dept, 1, accounts, &account, 6, 1, 10, 65, &EditAccount);
  if (r == 0 || r == kPkStay) return kPkStay;
  PkFieldSet(fields, field, FieldTextOf(dept, sizeof dept).c_str());
  PkFieldRedisplay(fields, field);
  return kPkAccepted;
}

void SetupStepClose(TagForm* form) {
  PkWindowClose(&form->window);
  PkSessionEnd(form);
}

int SetupWizardRun() {
  SharedState* st = SharedStateGet();
  WizardScreen s;
  TagForm& form = s.form;
  form.controller = &s;
  // Each way out passes through here, so the command is reset to -1 after failures too.
  auto done = [&] {
    st->command = -1;
    return 0;
  };
  if (s.gnrl.Open(kFileGnrl, nx::kModeNormal, OpenReport::kAll) != 0) return done();
  PkSessionStart(&form);
  // The template loads first, and a failure there skips the record. No window is open yet, so only
  // the session needs ending.
  if (!PkTemplateLoad(&form, s.fields.data(), kFieldFirstStep) || !SetupRead(&s)) {
    PkSessionEnd(&form);
    return done();
  }
  ScreenColorsGet(form.window.colors, kColorsSubEntry);
  if (PkWindowOpen(&form.window, 1, 1, 19, 78, kPkFrameSingle, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return done();
  }
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSKEYSQUICKSET");
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, 0, -1);
  PkKeyBind(&form.keys, kPkKeyF10, &WizardLeave);
  PkKeyFinish(&form.keys);
  form.startRoutine = &WizardStart;
  PkFormRun(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return done();
}

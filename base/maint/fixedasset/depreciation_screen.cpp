/*
 * Gathers the choices for a depreciation run and hands them over as one DeprJob. DeprScreen opens
 * the files and the form, DeprScreenStart sets the defaults, and exit routines check the date and
 * the asset codes as the user moves on. F10 leads to DeprProcess, which starts either the run or
 * its undo. All routines share a DeprScreenState, found through the form's controller, which holds
 * the open files and the asset codes already checked.
 */
#include "maint/fixedasset/depreciation_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dbtable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "lookups/flymaster.h"
#include "maint/subform.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/messages.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/runs/depreciation.h"
#include "settings/systemdate.h"

namespace {

constexpr int kKeyBufferSize = 256;
constexpr int kFieldDate = 1;
constexpr int kFieldFirst = 2;
constexpr int kFieldLast = 3;
constexpr int kFieldReference = 4;
constexpr int kFieldUndo = 5;
constexpr int kFieldPost = 6;
constexpr int kFieldLines = 7;
constexpr int kFieldCount = kDeprFieldCount;
constexpr int kFieldAsset = kDeprFieldAsset;
constexpr int kKeyGroups = kKeysLookup | kKeysDelete | kKeysAdd;

// Choices count from 1 in the order listed: Yes is 1 and No is 2, Summary is 1 and Detail is 2.
// The comparisons and defaults below rely on that order.
constexpr const char* kChoicesYesNo = "\x01Yes,No";
constexpr const char* kChoicesLines = "\x01Summary,Detail";
constexpr const char* kButtonsContinue = " Continue,Cancel";
constexpr int kHelpUndo = 417;
constexpr int kHelpPost = 418;
constexpr int kHelpLines = 419;

// Declared ahead because the state's constructor needs the table, while the table names routines
// that need the state.
const FieldBindings& DeprFieldTable();

struct DeprScreenState : SubForm {
  DeprScreenState() : SubForm(DeprFieldTable()) {}
  FileSet files;  // ZORGLTH, ZORGLTD, ZORGLJL, ZORACCT, ZORASST
  // Keeps a code that was accepted once from raising the same question again. The index is the
  // field number less kFieldFirst, so field 2 uses entry 0 and field 3 entry 1.
  std::string checked[2];  // fields 2 and 3 as last checked
};

// Positions in the file set, in the same order as the list DeprScreen opens. A file added to one
// must be added at the same place in the other, or a routine works on the wrong file.
enum Slot { kSlotHeaders, kSlotLines, kSlotJournals, kSlotAccounts, kSlotAssets };

std::string Trimmed(FieldTableEntry* fields, int number) {
  char text[64] = {};
  PkFieldGet(fields, number, text, sizeof text);
  PkTextTrim(text);
  return text;
}

// Keeps the cursor on the date until it is valid and PeriodInfoGet accepts its period; the flags
// passed ask for closed and non-current periods to be refused.
int32_t DeprDateCheck(TagForm* form) {
  DeprScreenState* s = PkController<DeprScreenState>(form);
  if (!s) return kPkGoOn;
  // Moving back up leaves the date as it is.
  if (form->lastKey == kPkKeyUp || form->lastKey == kPkKeyPgUp || form->lastKey == kPkKeyCtrlHome) return kPkGoOn;
  const int32_t date = PkFieldDate(s->Fields(), kFieldDate);
  if (date == 0) {
    MsgShow(kMsgDateInvalid, kMsgOwnHelp);
    return kPkStay;
  }
  PeriodInfo info{};
  if (PeriodInfoGet(kPeriodShowOutside | kPeriodRefuseClosed | kPeriodRefuseNotCurrent, date, &info) != 0)
    return kPkStay;
  return kPkGoOn;
}

// Serves both ends of the asset range. A blank code means an open end and shows the first or last
// mark. A code with no asset on file passes too: only an asset that is found and not open raises
// the question.
int32_t DeprCodeCheck(TagForm* form) {
  DeprScreenState* s = PkController<DeprScreenState>(form);
  if (!s) return kPkGoOn;
  const int field = PkFieldCurrent(form);
  if (field != kFieldFirst && field != kFieldLast) return kPkGoOn;
  const std::string code = Trimmed(s->Fields(), field);
  std::string& checked = s->checked[field - kFieldFirst];
  if (code.empty()) {
    checked.clear();
    if (field == kFieldFirst)
      FieldShowFirst(form);
    else
      FieldShowLast(form);
    return kPkGoOn;
  }
  if (code == checked) return kPkGoOn;
  char key[kKeyBufferSize] = {};
  FixedAssetCodeForm(key, code);
  TagFixedAsset asset{};
  // The key path and lock default come back when the check ends.
  LookScope look(s->files[kSlotAssets], false);
  NxSetDefaults(s->files[kSlotAssets], kFixedAssetKeyCode, -1);
  const int st = NxRead(nx::kOpGetEqual, s->files[kSlotAssets], key, &asset, sizeof asset);
  if (st == 0 && asset.status != kAssetOpen) {
    // Continue is preset. On Cancel the code is not noted as checked, so leaving the field with it
    // asks again.
    int choice = 1;
    MsgAsk(kMsgDeprAssetNotOpen, kMsgOwnHelp, &choice, kButtonsContinue);
    if (choice != 1) return kPkStay;
  }
  checked = code;
  return kPkGoOn;
}

// Summary or detail can be chosen only while Post is Yes. It must run after each change of Post
// made by the program, as DeprScreenStart does.
void LinesFieldFollowPost(DeprScreenState* s) {
  PkFieldState(s->Fields(), kFieldLines, PkChoiceGet(s->Fields(), kFieldPost) == 1 ? kPkStateOpen : kPkStateProtected);
}

int32_t DeprPostCheck(TagForm* form) {
  if (DeprScreenState* s = PkController<DeprScreenState>(form)) LinesFieldFollowPost(s);
  return kPkGoOn;
}

// Puts the picked code into the field and checks it at once, so an asset that is not open raises
// its question here. Leaving the field afterwards finds the code already noted and does not ask
// twice.
int32_t DeprAssetLookup(TagForm* form) {
  DeprScreenState* s = PkController<DeprScreenState>(form);
  if (!s) return kPkStay;
  const int field = PkFieldCurrent(form);
  if (field != kFieldFirst && field != kFieldLast) return kPkStay;
  const std::string start = Trimmed(s->Fields(), field);
  TagFixedAsset chosen{};
  if (!FlyFixedAssets(start.c_str(), 1, s->files[kSlotAssets], &chosen, 4, 9, 13, 62, nullptr)) return kPkStay;
  PkFieldSet(s->Fields(), field, FieldTextOf(chosen.code, sizeof chosen.code).c_str());
  PkFieldRedisplay(s->Fields(), field);
  const int32_t check = DeprCodeCheck(form);
  return check != kPkGoOn ? check : kPkAccepted;
}

int32_t DeprProcess(TagForm* form) {
  DeprScreenState* s = PkController<DeprScreenState>(form);
  if (!s) return kPkStay;
  // The job borrows the file handles and the form's fields; they must stay open until the run
  // returns.
  DeprJob job;
  job.glHeaders = s->files[kSlotHeaders];
  job.glLines = s->files[kSlotLines];
  job.journals = s->files[kSlotJournals];
  job.assets = s->files[kSlotAssets];
  job.fields = s->Fields();
  job.date = PkFieldDate(s->Fields(), kFieldDate);
  std::snprintf(job.first, sizeof job.first, "%s", Trimmed(s->Fields(), kFieldFirst).c_str());
  std::snprintf(job.last, sizeof job.last, "%s", Trimmed(s->Fields(), kFieldLast).c_str());
  char reference[sizeof job.reference] = {};
  PkFieldGet(s->Fields(), kFieldReference, reference, sizeof reference);
  std::memcpy(job.reference, reference, sizeof job.reference);
  job.post = PkChoiceGet(s->Fields(), kFieldPost) == 1;
  // Passed on even while the field is protected, so a run without posting still carries the last
  // choice made.
  job.detail = PkChoiceGet(s->Fields(), kFieldLines) == 2;
  const bool undo = PkChoiceGet(s->Fields(), kFieldUndo) == 1;
  const int result = undo ? DeprUndoRun(&job) : DeprRun(&job);
  if (result == 0) PkMessageShow(kMsgDeprDone, nullptr, kPkBoxPlain);
  // Zero reports completion and ends the form, a negative result ends it without that message, and
  // a positive one keeps the form with its choices.
  return result <= 0 ? kPkEnd : kPkStay;
}

int32_t DeprScreenStart(TagForm* form) {
  DeprScreenState* s = PkController<DeprScreenState>(form);
  if (!s) return kPkEnd;
  PkFieldSetDate(s->Fields(), kFieldDate, SessionWorkingDate());
  // The codes and the notes of what was checked are cleared together, so the notes do not speak
  // for codes no longer on the form.
  for (int f : {kFieldFirst, kFieldLast, kFieldReference, kFieldAsset}) PkFieldSet(s->Fields(), f, "");
  s->checked[0].clear();
  s->checked[1].clear();
  // The defaults are Undo No, Post Yes and Lines Detail.
  PkChoiceSet(s->Fields(), kFieldUndo, 2);
  PkChoiceSet(s->Fields(), kFieldPost, 1);
  PkChoiceSet(s->Fields(), kFieldLines, 2);
  PkFieldSetNumber(s->Fields(), kFieldCount, 0);
  // Has to follow the setting of Post, since it reads that choice back from the form.
  LinesFieldFollowPost(s);
  PkFieldRedisplay(s->Fields(), 0);
  return kPkGoOn;
}

// The run's choices: nothing of a record.
FieldBindings DeprBindings() {
  return {
      FieldUnbound(kFieldDate, "nn/nn/nn").OnExit(&DeprDateCheck),
      FieldUnbound(kFieldFirst, "%-8sC").OnExit(&DeprCodeCheck),
      FieldUnbound(kFieldLast, "%-8sC").OnExit(&DeprCodeCheck),
      FieldUnbound(kFieldReference, "%-10s"),
      FieldUnbound(kFieldUndo, "%-7sm", kHelpUndo).Choices(kChoicesYesNo),
      FieldUnbound(kFieldPost, "%-7sm", kHelpPost).Choices(kChoicesYesNo).OnExit(&DeprPostCheck),
      FieldUnbound(kFieldLines, "%-7sm", kHelpLines).Choices(kChoicesLines),
      FieldUnbound(kFieldCount, "%6lu").Display(),
      FieldUnbound(kFieldAsset, "%-8s").Display(),
  };
}

const FieldBindings& DeprFieldTable() {
  static const FieldBindings table = DeprBindings();
  return table;
}

}  // namespace

// Returns 0 once the form has run, whatever the user did there, and 1 when the files, the template
// or the window could not be had.
int DeprScreen() {
  DeprScreenState screen;
  screen.form.controller = &screen;
  TagForm& form = screen.form;
  PkSessionStart(&form);
  const int opened = screen.files.Open({FileSetEntry(kGLHeaderFile, 0), FileSetEntry(kGLLineFile, 0),
                                        FileSetEntry(kJournalFile, 0), FileSetEntry(kAcctFile, 0),
                                        FileSetEntry(kFixedAssetFile, 0)});
  if (opened != 0 || !PkTemplateLoad(&form, screen.Fields(), kFieldDate)) {
    PkSessionEnd(&form);
    return 1;
  }
  ScreenColorsGet(form.window.colors, kColorsEntry);
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", kDeprScreenName);
  // 18 rows by 60 columns from row 6, kept inside the 80 columns.
  if (PkWindowOpen(&form.window, 5, 20, kPkLastWindowRow, 79, kPkFrameDouble, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return 1;
  }
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, kKeyGroups, 0);
  // Keys are taken off only after ScreenKeysInit has put the key groups on.
  PkKeyUnbind(&form.keys, kPkKeyF6);
  PkKeyUnbind(&form.keys, kPkKeyF8);
  PkKeyBind(&form.keys, kPkKeyF5, DeprAssetLookup);
  PkKeyBind(&form.keys, kPkKeyF10, DeprProcess);
  PkKeyFinish(&form.keys);
  form.startRoutine = DeprScreenStart;
  PkFormRun(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return 0;
}

// Edit Forms: the check form of one bank account, kept in the account map
// (ZORAMAP) over the company's way of printing checks. A custom kind names
// a form file of the company folder; F5 lists them and F3 edits one.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "lookups/flyfiles.h"
#include "lookups/flyvariables.h"
#include "maint/account/account_screen.h"
#include "maint/notes/texteditor.h"
#include "maint/subform.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "reports/forms/checkform_settings.h"
#include "reports/forms/formfiles.h"

namespace {

// Edits one map entry at a time, keyed by the account in the first field. Read loads the entry or
// prepares a default one, and its newEntry flag later tells Save whether to insert or update. Show
// moves the record into the fields, while FormNameRule ties the form name to the chosen kind.
// Start, leaving the account field, and conflicts in Save and Remove all go through Read, so the
// record, the flag and the F6 key change together.
enum FormsField { kAccount = 1, kKind = 2, kFormName = 3, kComments = 4 };
enum KindChoice { kChoiceNormal = 1, kChoiceCustom = 2, kChoiceOcr = 3 };

constexpr int kMsgAccountRequired = 27;
constexpr int kMsgEntryRequired = 21;
constexpr int kMsgDeleteAsk = 1123;
// Matches the width of the form name field, "%-8sC".
constexpr int kFormNameShown = 8;
constexpr int kFormCategory = 7;  // the variables offered while a form is edited

// Declared ahead because the bindings below take the addresses of both routines.
int32_t KindExit(TagForm* form);
int32_t AccountExit(TagForm* form);

FieldBindings FormsBindings() {
  return {
      FieldUnbound(kAccount, "%-10sC", 1).OnExit(&AccountExit),
      FieldUnbound(kKind, "%-25sm", 1283).Choices("\x01Normal,Custom,OCR Checks").OnExit(&KindExit),
      FieldUnbound(kFormName, "%-8sC", 1284),
      FieldUnbound(kComments, "%-10sm", 1285).Choices("\x01Yes,No"),
  };
}

struct FormsScreen : SubForm {
  FormsScreen() : SubForm(AcctFormsFieldTable()) {}
  AcctMapFile map;
  // The entry last read or prepared. AccountExit compares the typed account with it, and Remove
  // hands it to the delete.
  TagAcctMap record{};
  // True while the account has no entry on file. Save inserts then, and F6 stays disabled because
  // there is nothing to delete.
  bool newEntry = false;
};

FormsScreen* Of(TagForm* form) { return PkController<FormsScreen>(form); }

// Strips blanks at both ends, so "  1000 " gives "1000" and a field of blanks gives an empty
// string.
std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

std::string AccountTyped(FormsScreen* s) { return Trimmed(PkFieldText(s->Fields(), kAccount)); }

// Only a custom check names its form.
void FormNameRule(FormsScreen* s) {
  FieldTableEntry* f = s->Fields();
  if (PkChoiceGet(f, kKind) == kChoiceCustom) {
    PkFieldMode(f, kFormName, kPkModeInput);
  } else {
    // Leaving the custom kind wipes the typed name, so switching back to Custom starts with an
    // empty one.
    PkFieldSet(f, kFormName, "");
    PkFieldMode(f, kFormName, kPkModeDisplay);
  }
  PkFieldRedisplay(f, kFormName);
}

void Show(FormsScreen* s) {
  FieldTableEntry* f = s->Fields();
  const TagAcctMap& r = s->record;
  PkFieldSet(f, kAccount, std::string(r.account, strnlen(r.account, sizeof r.account)).c_str());
  PkFieldSet(f, kFormName, std::string(r.formName, strnlen(r.formName, sizeof r.formName)).c_str());
  // Anything but 'Y' shows as No, and in the next line a kind that is neither custom nor OCR shows
  // as Normal.
  PkChoiceSet(f, kComments, r.comments == 'Y' ? 1 : 2);
  PkChoiceSet(f, kKind, r.kind == kAcctMapCustom ? kChoiceCustom : r.kind == kAcctMapOcr ? kChoiceOcr : kChoiceNormal);
  // Must follow the kind, since the rule reads the choice just set; for other kinds it blanks the
  // name put in above.
  FormNameRule(s);
  PkFieldRedisplay(f, 0);
}

// The entry of the account typed: 0 read (or none yet), 32 refused.
int32_t Read(FormsScreen* s) {
  const std::string account = AccountTyped(s);
  if (account.empty()) {
    MsgShow(kMsgAccountRequired, 1);
    return kPkStay;
  }
  char key[nx::kMaxKeyLength] = {};
  // One byte short of the account member, so the key keeps a zero at its end even for a number
  // typed at full width.
  std::memcpy(key, account.data(), std::min(account.size(), sizeof s->record.account - 1));
  const int16_t handle = s->map.Handle();
  NxSetDefaults(handle, kAcctMapKeyAccount, -1);
  // Read into a local, so a failed read leaves the current record as it was.
  TagAcctMap found{};
  const int16_t st = NxRead(nx::kOpGetEqual, handle, key, &found, sizeof found);
  if (st == 0) {
    s->newEntry = false;
    s->record = found;
    Show(s);
    PkKeyEnable(&s->form.keys, kPkKeyF6, true);
    return kPkGoOn;
  }
  if (st == nx::kKeyNotFound) {
    // A new entry starts normal, with comments, for the account typed.
    s->record = TagAcctMap{};
    std::memcpy(s->record.account, account.data(), std::min(account.size(), sizeof s->record.account - 1));
    s->record.kind = kAcctMapNormal;
    s->record.comments = 'Y';
    // Each caller clears newEntry before calling, so the defaults of a fresh entry do reach the
    // fields.
    if (!s->newEntry) Show(s);
    s->newEntry = true;
    PkKeyEnable(&s->form.keys, kPkKeyF6, false);
    return kPkGoOn;
  }
  MsgDbError(st, 1, nx::kOpGetEqual, kAccountMapFile, 0);
  return kPkStay;
}

int32_t Start(TagForm* form) {
  FormsScreen* s = Of(form);
  if (!s) return kPkGoOn;
  s->newEntry = false;
  // Read takes the account from the field, not from the record, so the number EditAcctTemplates
  // left in the record is put there first.
  PkFieldSet(s->Fields(), kAccount, Trimmed(std::string(s->record.account, strnlen(s->record.account, 11))).c_str());
  if (Read(s) != kPkGoOn) return kPkEnd;
  Show(s);
  PkKeyEnable(&form->keys, kPkKeyF8, false);
  PkKeyEnable(&form->keys, kPkKeyF9, false);
  return kPkGoOn;
}

// Reads again only when the account really changed. With "1000" in the record, leaving the field
// with "1000 " goes on without a read, which would otherwise overwrite the unsaved choices. A
// refused read returns kPkStay.
int32_t AccountExit(TagForm* form) {
  FormsScreen* s = Of(form);
  // A blank account is refused by the key that needs one (F10, F6).
  if (!s || AccountTyped(s).empty() ||
      AccountTyped(s) == Trimmed(std::string(s->record.account, strnlen(s->record.account, 11))))
    return kPkGoOn;
  s->newEntry = false;
  return Read(s);
}

int32_t KindExit(TagForm* form) {
  if (FormsScreen* s = Of(form)) FormNameRule(s);
  return kPkGoOn;
}

int32_t Pick(TagForm* form) {
  FormsScreen* s = Of(form);
  if (!s || PkFieldCurrent(form) != kFormName) return kPkStay;
  char folder[4096] = {};
  std::snprintf(folder, sizeof folder, "%s", DataPath() ? DataPath() : "");
  // The folder buffer goes in as the place to look and comes back holding the chosen file.
  if (!FlyFiles(folder, "*.FMT", 5, 5, 10, 40)) return kPkStay;
  std::string picked = folder;
  // Cuts a path down to the bare name: "/data/CHECK1.FMT" becomes "CHECK1.FMT" and then "CHECK1".
  // Without a slash rfind gives npos, and npos + 1 is 0, so the whole string is kept.
  picked = picked.substr(picked.rfind('/') + 1);
  picked = picked.substr(0, picked.rfind('.')).substr(0, kFormNameShown);
  PkFieldSet(s->Fields(), kFormName, picked.c_str());
  PkFieldRedisplay(s->Fields(), 0);
  return kPkAccepted;
}

int32_t Edit(TagForm* form) {
  FormsScreen* s = Of(form);
  if (!s || PkFieldCurrent(form) != kFormName) return kPkStay;
  const std::string name = Trimmed(PkFieldText(s->Fields(), kFormName));
  if (name.empty()) return kPkStay;
  // The one form-name rule keeps the editor inside the company folder.
  char path[kFormPathSize] = {};
  if (!FormNamePath(name.c_str(), ".FMT", path, sizeof path)) return kPkStay;
  // Set before the editor runs, so that it applies to this editing session.
  FlyVariablesSetType(kFormCategory);
  int handle = -1;
  TextEditorRun(1, 0, 20, 77, 140, &handle, path, true, 0);
  return kPkGoOn;
}

int32_t Save(TagForm* form) {
  FormsScreen* s = Of(form);
  if (!s) return kPkStay;
  const std::string account = AccountTyped(s);
  if (account.empty()) {
    MsgShow(kMsgEntryRequired, 1);
    return kPkStay;
  }
  FieldTableEntry* f = s->Fields();
  const std::string name = Trimmed(PkFieldText(f, kFormName));
  const int kind = PkChoiceGet(f, kKind);
  // A custom kind with a blank name passes; only a name that was typed is checked against the
  // form-name rule.
  if (kind == kChoiceCustom && !name.empty() && !FormNameValid(name.c_str())) {
    MsgShow(kMsgFormNameInvalid, 1);
    return kPkStay;
  }
  // Built afresh from the fields, with unused bytes zero; s->record stays as last read until Read
  // replaces it.
  TagAcctMap r{};
  std::memcpy(r.account, account.data(), std::min(account.size(), sizeof r.account - 1));
  std::memcpy(r.formName, name.data(), std::min(name.size(), sizeof r.formName - 1));
  r.comments = PkChoiceGet(f, kComments) == 1 ? 'Y' : 'N';
  r.kind = kind == kChoiceCustom ? kAcctMapCustom : kind == kChoiceOcr ? kAcctMapOcr : kAcctMapNormal;
  const int16_t op = s->newEntry ? nx::kOpInsert : nx::kOpUpdate;
  const int16_t st = NxWrite(op, s->map.Handle(), nullptr, &r, sizeof r);
  if (st == 0) return kPkEnd;
  MsgDbError(st, 1, op, kAccountMapFile, 0);
  // A duplicate key on insert means another station added the entry meanwhile. Read then finds it
  // and newEntry stays false, so the next F10 updates it.
  if (st != nx::kConflict && st != nx::kDuplicateKey) return kPkStay;
  // Changed at another station: show the entry as it is now.
  s->newEntry = false;
  Read(s);
  PkFieldCursor(f, kAccount);
  return kPkCursorPlaced;
}

int32_t Remove(TagForm* form) {
  FormsScreen* s = Of(form);
  if (!s) return kPkStay;
  if (AccountTyped(s).empty()) {
    MsgShow(kMsgAccountRequired, 1);
    return kPkStay;
  }
  int choice = 1;
  if (MsgAsk(kMsgDeleteAsk, 1, &choice, "Yes,No") != 0 || choice != 1) return kPkStay;
  // Deletes the entry as last read; choices changed on the screen since then play no part.
  const int16_t st = NxWrite(nx::kOpDelete, s->map.Handle(), nullptr, &s->record, sizeof s->record);
  if (st == 0) return kPkEnd;
  MsgDbError(st, 1, nx::kOpDelete, kAccountMapFile, 0);
  // Only a conflict leads to a reread. Any other failure keeps the form as it stands.
  if (st != nx::kConflict) return kPkStay;
  s->newEntry = false;
  Read(s);
  PkFieldCursor(s->Fields(), kAccount);
  return kPkCursorPlaced;
}

}  // namespace

const FieldBindings& AcctFormsFieldTable() {
  static const FieldBindings table = FormsBindings();
  return table;
}

// Returns kPkStay on every path, since the account record itself is only read here and the caller
// has nothing to reload.
int32_t EditAcctTemplates(const TagAccount* account) {
  if (!account) return kPkStay;
  FormsScreen screen;
  screen.map.BuildPath();
  if (!screen.map.CreateIfMissing() || !screen.map.Open()) return kPkStay;
  // The record starts zeroed and the copy stops one byte short of its end, so the number stays
  // terminated. Start picks it up from here.
  std::memcpy(screen.record.account, account->accountNumber,
              strnlen(account->accountNumber, sizeof screen.record.account - 1));
  if (!screen.Open(kKind, kColorsSubEntry, 3, 12, 10, 68, "RSEditAcctTemplates")) return kPkStay;
  TagForm& form = screen.form;
  ScreenKeysInit(&form.keys, 35, 0);
  PkKeyBind(&form.keys, kPkKeyF5, &Pick);
  PkKeyBind(&form.keys, kPkKeyF6, &Remove);
  PkKeyBind(&form.keys, kPkKeyF3, &Edit);
  PkKeyBind(&form.keys, kPkKeyF10, &Save);
  PkKeyUnbind(&form.keys, kPkKeyF8);
  PkKeyFinish(&form.keys);
  form.startRoutine = &Start;
  form.leaveRoutine = &ScreenLeaveRoutine;
  screen.RunAndClose();
  return kPkStay;
}

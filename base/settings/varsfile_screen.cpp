/*
 * Runs the entry screen on which variables are added, browsed, looked up, changed and deleted.
 * EditVarsFile opens the file, binds the keys and runs the form, and the routines find their
 * VarsScreen through the form's controller. Records read from the file go into entry and out to
 * the fields through Show; Take brings the typed values back before a save. isNew decides whether
 * F10 inserts or updates and whether F6 is available. Update and delete pass no key, so they act
 * on the handle's current record.
 */
#include "settings/varsfile_screen.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/entryform.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/screenkeys.h"
#include "lookups/flyvariables.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "records/variable_record.h"
#include "reports/forms/formdict.h"

namespace {

constexpr int kMsgNoCode = 2112;
constexpr int kMsgNoTypeList = 621;
constexpr int kMsgDeleteAsk = 2113;
constexpr int kFieldCode = 1;
constexpr int kFieldGroup = 2;
constexpr int kFieldFile = 6;
constexpr int kFieldType = 11;
constexpr int kLookupCategory = 6;
constexpr int kLookupGroup = 11;
constexpr int kFileNameRow = 6;
constexpr int kFileNameColumn = 30;
constexpr int kFileNameWidth = 15;

int32_t CodeCheck(TagForm* form);
int32_t FileShow(TagForm* form);

// The field numbers must agree with the kField constants above and with the loop over 1 to 14 in
// Show. A field added here needs that loop extended.
FieldBindings Bindings() {
  using K = FieldKind;
  using V = TagVariable;
  return {
      FieldBind(1, K::kCode, FIELD_AT(V, code), "%-18s").OnExit(&CodeCheck),
      FieldBind(2, K::kInt16, FIELD_AT(V, group), "%5d"),
      FieldBind(3, K::kInt16, FIELD_AT(V, fieldNumber), "%5d"),
      FieldBind(4, K::kChar, FIELD_AT(V, justify), "%-1s"),
      FieldBind(5, K::kChar, FIELD_AT(V, wordsOrFigures), "%-1s"),
      FieldBind(6, K::kInt16, FIELD_AT(V, sourceFile), "%5d").OnExit(&FileShow),
      FieldBind(7, K::kInt16, FIELD_AT(V, printWidth), "%5d"),
      FieldBind(8, K::kInt16, FIELD_AT(V, offset), "%5d"),
      FieldBind(9, K::kInt16, FIELD_AT(V, fractionOffset), "%5d"),
      FieldBind(10, K::kInt16, FIELD_AT(V, dateFormat), "%5d"),
      FieldBind(11, K::kInt16, FIELD_AT(V, type), "%5d"),
      FieldBind(12, K::kInt16, FIELD_AT(V, widthFollowsDescription), "%5d"),
      FieldBind(13, K::kText, FIELD_AT(V, printFormat), "%-18s"),
      FieldBind(14, K::kText, FIELD_AT(V, description), "%-39s"),
  };
}

// One run of the screen. The form keeps a pointer to this object as its controller, so the object
// has to outlive the form's session.
struct VarsScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(VarsFileFieldTable());
  FileHandle vars;
  TagVariable entry{};
  bool isNew = true;
  FieldTableEntry* F() { return fields.data(); }
};

VarsScreen* Of(TagForm* form) { return PkController<VarsScreen>(form); }

// Zeroes the whole record before setting the three starting values, so nothing of the entry shown
// before is carried into an insert.
void NewEntry(VarsScreen* s) {
  s->isNew = true;
  s->entry = TagVariable{};
  s->entry.justify = 'L';
  s->entry.type = 2;
  s->entry.sourceFile = 32;
}

// The source file's name beside field 6; blanks for file 0.
void FileNameShow(VarsScreen* s) {
  const std::string text = PkFieldText(s->F(), kFieldFile);
  // A blank field returns before the write, so the name already on the screen stays.
  if (PkTextIsBlank(text.c_str())) return;
  const int file = static_cast<int>(PkFieldNumber(s->F(), kFieldFile));
  char name[kFileNameWidth + 1] = {};
  // Only 1 to kDataFileCount - 1 are looked up. Zero, a negative or a too large number gives an
  // empty name, which the padding to 15 turns into blanks over the earlier one.
  const char* known = file > 0 && file < kDataFileCount ? FileName(file) : "";
  std::snprintf(name, sizeof name, "%-*s", kFileNameWidth, known ? known : "");
  PkWindowWrite(&s->form.window, kFileNameRow, kFileNameColumn, -1, name);
}

void Show(VarsScreen* s) {
  ShowFields(s->F(), VarsFileFieldTable(), &s->entry);
  for (int f = 1; f <= 14; ++f) PkFieldRedisplay(s->F(), f);
  FileNameShow(s);
  // Delete needs a record on file, so F6 is off while the entry is new.
  PkKeyEnable(&s->form.keys, kPkKeyF6, !s->isNew);
}

void Take(VarsScreen* s) {
  CollectFields(s->F(), VarsFileFieldTable(), &s->entry);
}

int32_t Start(TagForm* form) {
  VarsScreen* s = Of(form);
  if (!s) return kPkEnd;
  NewEntry(s);
  Show(s);
  return kPkGoOn;
}

// Runs when the code field is left and again from SaveKey, so a save from another field is held to
// the same rule.
int32_t CodeCheck(TagForm* form) {
  VarsScreen* s = Of(form);
  if (!s) return kPkGoOn;
  if (!PkTextIsBlank(PkFieldText(s->F(), kFieldCode).c_str())) return kPkGoOn;
  MsgShow(kMsgNoCode, kMsgOwnHelp);
  return kPkStay;
}

int32_t FileShow(TagForm* form) {
  VarsScreen* s = Of(form);
  if (s) FileNameShow(s);
  return kPkGoOn;
}

// The caller fills entry first; clearing isNew before Show is what turns F6 on.
void Shown(VarsScreen* s) {
  s->isNew = false;
  Show(s);
}

// F8 and F9: the entry before or after the current one; at either end of
// the file the first or the last. The cursor stays.
int32_t Step(TagForm* form, int16_t op, int16_t atEnd) {
  VarsScreen* s = Of(form);
  if (!s) return kPkStay;
  char key[nx::kMaxKeyLength] = {};
  TagVariable read{};
  // A new entry has no place in the file to step from, so -1 stands in for a failed read and leads
  // to the read at the end. On the first entry F8 fails to find a previous one and get-first reads
  // the same entry again.
  int st = s->isNew ? -1 : NxRead(op, s->vars.get(), key, &read, sizeof read);
  if (st != 0) st = NxRead(atEnd, s->vars.get(), key, &read, sizeof read);
  if (st == 0) {
    s->entry = read;
    Shown(s);
  } else if (st != nx::kEndOfFile && st != nx::kKeyNotFound) {
    // Reached only when the second read failed as well, so atEnd is the operation to report. An
    // empty file passes silently and leaves the fields as they are.
    MsgDbError(st, 0, atEnd, kVariableFile, 0);
  }
  return kPkStay;
}

int32_t PreviousKey(TagForm* form) { return Step(form, nx::kOpGetPrevious, nx::kOpGetFirst); }
int32_t NextKey(TagForm* form) { return Step(form, nx::kOpGetNext, nx::kOpGetLast); }

#pragma pack(push, 1)
// Packed to four bytes, the group followed by the field number, to be copied into the front of the
// key buffer.
struct GroupKey {
  int16_t group;
  int16_t field;
};
#pragma pack(pop)

// F7: the first entry of the typed group; a group without entries keeps the
// cursor and changes nothing.
int32_t GroupKeyRoutine(TagForm* form) {
  VarsScreen* s = Of(form);
  if (!s) return kPkStay;
  if (PkTextIsBlank(PkFieldText(s->F(), kFieldGroup).c_str())) {
    MsgShow(kMsgNoCode, kMsgOwnHelp);
    return kPkStay;
  }
  const auto group = static_cast<int16_t>(PkFieldNumber(s->F(), kFieldGroup));
  char key[nx::kMaxKeyLength] = {};
  // Field 0 makes the search start at the low end of the group. For group 12 with fields 3 and 5
  // it asks for (12, 0) and gets (12, 3).
  GroupKey k{group, 0};
  std::memcpy(key, &k, sizeof k);
  TagVariable read{};
  const int st = NxRead(nx::kOpGetGreaterOrEqual, s->vars.get(), key, &read, sizeof read);
  // Greater-or-equal runs on into later groups: if 12 has no entries the read may succeed with
  // (13, 1), so the group must be compared as well as the status.
  if (st != 0 || read.group != group) {
    if (st != 0 && st != nx::kEndOfFile && st != nx::kKeyNotFound)
      MsgDbError(st, 0, nx::kOpGetGreaterOrEqual, kVariableFile, 0);
    return kPkStay;
  }
  s->entry = read;
  Shown(s);
  return kPkStay;
}

int32_t LookupKey(TagForm* form) {
  VarsScreen* s = Of(form);
  if (!s) return kPkStay;
  // F5 depends on the cursor: the type field only gets a message, the code field opens the list,
  // and the other fields do nothing.
  const int field = PkFieldCurrent(form);
  if (field == kFieldType) {
    MsgShow(kMsgNoTypeList, kMsgOwnHelp);
    return kPkStay;
  }
  if (field != kFieldCode) return kPkStay;
  FlyVariablesSetType(kLookupCategory);
  char record[kVarRecordSize] = {};
  // A list left without a choice returns before entry is touched, so typed values survive.
  if (!FlyVariables(kLookupGroup, s->vars.get(), record, 5, 2, 12, 60)) return kPkStay;
  std::memcpy(&s->entry, record, sizeof s->entry);
  Shown(s);
  return kPkAccepted;
}

int32_t DeleteKey(TagForm* form) {
  VarsScreen* s = Of(form);
  if (!s) return kPkStay;
  if (PkTextIsBlank(PkFieldText(s->F(), kFieldCode).c_str())) {
    MsgShow(kMsgNoCode, kMsgOwnHelp);
    return kPkStay;
  }
  int choice = 1;
  MsgAsk(kMsgDeleteAsk, kMsgOwnHelp, &choice, kButtonsYesNo);
  if (choice != 1) return kPkStay;
  // Neither key nor data is passed: the delete removes the record on which the handle stands.
  const int st = NxWrite(nx::kOpDelete, s->vars.get(), nullptr, nullptr, 0);
  if (st != 0) {
    MsgDbError(st, 0, nx::kOpDelete, kVariableFile, 0);
    return kPkStay;
  }
  return kPkStartOver;
}

int32_t SaveKey(TagForm* form) {
  VarsScreen* s = Of(form);
  if (!s) return kPkStay;
  if (CodeCheck(form) != kPkGoOn) return kPkStay;
  // Until this point entry still holds the values last shown, so the fields must be collected
  // before the write.
  Take(s);
  const int16_t op = s->isNew ? nx::kOpInsert : nx::kOpUpdate;
  const int st = NxWrite(op, s->vars.get(), nullptr, &s->entry, sizeof s->entry);
  if (st != 0) {
    MsgDbError(st, 0, op, kVariableFile, 0);
    // Staying after a failed write, such as a duplicate key, keeps the typed values for
    // correction; only a successful save starts over.
    return kPkStay;
  }
  return kPkStartOver;
}

}  // namespace

const FieldBindings& VarsFileFieldTable() {
  // Built on first use and kept for the life of the program, so the returned reference stays valid
  // for callers.
  static const FieldBindings table = Bindings();
  return table;
}

int EditVarsFile() {
  int16_t h = 0;
  if (FormDictOpen(&h) != 0) return 0;
  VarsScreen screen;
  screen.vars = FileHandle::Adopt(h);
  // Makes the group key the default path: F8 and F9 then step in group order, and
  // GroupKeyRoutine's key fits the search.
  NxSetDefaults(h, kVarKeyGroup, -1);
  // Must be set before the form runs, because Of finds the screen through it in each routine.
  screen.form.controller = &screen;
  TagForm& form = screen.form;
  PkSessionStart(&form);
  constexpr unsigned kKeys = kKeysLookup | kKeysDelete | kKeysF10Save;
  // The window is opened only if the template loaded. If either fails, control drops to
  // PkSessionEnd, which still pairs with the start above.
  if (PkTemplateLoad(&form, screen.F(), kFieldCode) &&
      EntryWindowOpen(&form, {"RSEditVarsFile", 3, 6, 20, 74, kKeys, kColorsEntry})) {
    ScreenKeysInit(&form.keys, kKeys, 0);
    ScreenKeyBind(&form.keys, kPkKeyF5, &LookupKey);
    ScreenKeyBind(&form.keys, kPkKeyF6, &DeleteKey);
    ScreenKeyBindNamed(&form.keys, kPkKeyF7, &GroupKeyRoutine, "Group", "First of the Group");
    ScreenKeyBindNamed(&form.keys, kPkKeyF8, &PreviousKey, "Previous", "Previous Variable");
    ScreenKeyBindNamed(&form.keys, kPkKeyF9, &NextKey, "Next", "Next Variable");
    ScreenKeyBind(&form.keys, kPkKeyF10, &SaveKey);
    PkKeyFinish(&form.keys);
    form.startRoutine = &Start;
    form.leaveRoutine = &ScreenLeaveRoutine;
    EntryFormRunClose(&form);
  }
  PkSessionEnd(&form);
  return 0;
}

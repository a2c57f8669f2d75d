/*
 * Edits one label layout inside a record that holds an array of them. The caller supplies the file
 * handle, the layout index and its own copy of the record, and the form is painted from that copy.
 * Exit checks keep most sizes positive while the user types. Saving reads the stored record under
 * a lock, replaces the one layout, writes it, and only then copies the edit into the caller's
 * record, so a failed or abandoned edit leaves the caller's copy as it was.
 */
#include "settings/labellayout.h"

#include <cstring>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/entryform.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "records/pref_record.h"
#include "reports/forms/labels.h"

namespace {

constexpr int kHelp = 8945;
constexpr const char* kPicture = "%5d";

struct LabelLayoutScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(LabelLayoutFieldTable());
  FileHandle gnrl;
  int layout = 0;
  // Belongs to the caller and must outlive the form; it is changed only after a successful update.
  LabelDefaultsPref* record = nullptr;
};

FieldBindings LabelLayoutBindings() {
  using K = FieldKind;
  using L = LabelLayout;
  // The position in this list sets the field number: the first entry is field 1. MayBeZero names
  // fields by number, so inserting or moving an entry means changing it too; linesBetweenRows, for
  // example, is fifth and therefore field 5.
  const FieldMember members[] = {
      FIELD_AT(L, labelsAcross),    FIELD_AT(L, rowsPerPage),    FIELD_AT(L, topLines),
      FIELD_AT(L, linesPerLabel),   FIELD_AT(L, linesBetweenRows), FIELD_AT(L, normalMargin),
      FIELD_AT(L, normalWidth),     FIELD_AT(L, normalSpacing),  FIELD_AT(L, condensedMargin),
      FIELD_AT(L, condensedWidth),  FIELD_AT(L, condensedSpacing)};
  FieldBindings t;
  for (int i = 0; i < 11; ++i) t.push_back(FieldBind(i + 1, K::kInt16, members[i], kPicture, kHelp));
  return t;
}

// Between rows and the two spacings may be 0; every other size is at least 1.
bool MayBeZero(int field) { return field == 5 || field == 8 || field == 11; }

int32_t PositiveCheck(TagForm* form) {
  LabelLayoutScreen* s = PkController<LabelLayoutScreen>(form);
  if (!s) return kPkGoOn;
  const int field = PkFieldCurrent(form);
  // A zero or negative entry is replaced by 1 and the cursor stays, so the user sees the
  // correction: -3 becomes 1.
  if (MayBeZero(field) || PkFieldNumber(s->fields.data(), field) > 0) return kPkGoOn;
  MsgShow(kMsgLabelValuePositive, kMsgOwnHelp);
  PkFieldSetNumber(s->fields.data(), field, 1);
  PkFieldRedisplay(s->fields.data(), field);
  return kPkStay;
}

int32_t LabelLayoutShow(TagForm* form) {
  LabelLayoutScreen* s = PkController<LabelLayoutScreen>(form);
  if (!s) return kPkEnd;
  ShowFields(s->fields.data(), LabelLayoutFieldTable(), &s->record->layouts[s->layout]);
  return kPkGoOn;
}

// Reads the stored record locked, so that no other station changes it
// between this read and the update.
int ReadLocked(LabelLayoutScreen* s, LabelDefaultsPref* stored) {
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, kPrefKeyLabelDefaults, kPrefKeySize);
  int st = NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, s->gnrl.get(), key, stored, sizeof *stored);
  // A record that is missing or of another length goes to LabelDefaultsGet first. The locked read
  // is then repeated, because the failed one gave no lock to update under.
  if (st == nx::kKeyNotFound || st == nx::kDataBufferLength) {
    st = LabelDefaultsGet(s->gnrl.get(), stored);
    if (st != 0) return st;
    // The first read was handed this same buffer, so the key is put back before the second.
    std::memcpy(key, kPrefKeyLabelDefaults, kPrefKeySize);
    st = NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, s->gnrl.get(), key, stored, sizeof *stored);
  }
  // Reached also when the lock is refused, since the read does not wait for another holder.
  if (st != 0) MsgDbError(st, 1, nx::kOpGetEqual, kFileGnrl, 0);
  return st;
}

// Only this layout's 29 bytes change, on file and in the caller's record:
// the other layouts keep what is stored, whoever changed them.
int32_t LabelLayoutSave(TagForm* form) {
  LabelLayoutScreen* s = PkController<LabelLayoutScreen>(form);
  if (!s) return kPkStay;
  LabelDefaultsPref stored;
  if (ReadLocked(s, &stored) != 0) return kPkStay;
  // Bytes of the layout that no field covers come from the caller's copy, not from the record just
  // read.
  LabelLayout edited = s->record->layouts[s->layout];
  CollectFields(s->fields.data(), LabelLayoutFieldTable(), &edited);
  stored.layouts[s->layout] = edited;
  const int st = NxWrite(nx::kOpUpdate, s->gnrl.get(), nullptr, &stored, sizeof stored);
  if (st != 0) {
    // The failed update may leave the record locked, so it is released before the message;
    // otherwise other stations would be held up while the user reads it.
    NxUnlock(nx::kOpUnlockSingle, s->gnrl.get(), 0);
    MsgDbError(st, 1, nx::kOpUpdate, kFileGnrl, 0);
    return st == nx::kConflict || st == nx::kDuplicateKey ? kPkStartOver : kPkStay;
  }
  s->record->layouts[s->layout] = edited;
  return kPkEnd;
}

}  // namespace

const FieldBindings& LabelLayoutFieldTable() {
  static const FieldBindings table = [] {
    FieldBindings t = LabelLayoutBindings();
    // The check is attached here and not in LabelLayoutBindings; eight of the eleven fields get
    // it.
    for (FieldBinding& b : t)
      if (!MayBeZero(b.number)) b.OnExit(PositiveCheck);
    return t;
  }();
  return table;
}

int EditLabelLayout(int16_t handle, int layout, LabelDefaultsPref* record) {
  // A null record or an index out of range opens no session and returns 0, the same value as a
  // normal run. The save and the painting index the array without testing again.
  if (!record || layout < 0 || layout >= kLabelLayouts) return 0;
  LabelLayoutScreen screen;
  screen.form.controller = &screen;
  screen.layout = layout;
  screen.record = record;
  TagForm& form = screen.form;
  PkSessionStart(&form);
  if (screen.gnrl.Use(handle, kFileGnrl, nx::kModeNormal, OpenReport::kAll) == 0 &&
      PkTemplateLoad(&form, screen.fields.data(), 1))
    EntryFormRun(&form, {"RSEditLabelLayout", 7, 11, 18, 69, kKeysF10Save, kColorsSubEntry},
                 {{kPkKeyF10, LabelLayoutSave}}, LabelLayoutShow, ScreenLeaveRoutine);
  PkSessionEnd(&form);
  return 0;
}

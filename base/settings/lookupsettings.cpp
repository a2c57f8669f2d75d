/*
 * Shows and stores one letter per pick list that says in which order the list opens. A single
 * table ties each field to one byte of the record, and both painting and collecting go through it.
 * The record is read once to fill the form and again when saving, so that the edits are laid over
 * the newest stored bytes before the update.
 */
#include "settings/lookupsettings.h"

#include <cstring>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/entryform.h"
#include "core/filesets.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "records/lookuppref_record.h"
#include "records/pref_record.h"

namespace {

constexpr int kHelp = 148;
// The literals are split because a hex escape swallows every hex digit that follows: written in
// one piece, \x01Code would take the C into the escape.
constexpr const char* kCodeName = "\x01" "Code,Name";
constexpr const char* kCodeDescription = "\x01" "Code,Description";
constexpr const char* kNumberCode = "\x01" "Number,Code";

struct LookupsScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(LookupSettingsFieldTable());
  FileSet files;  // ZORGNRL
};

FieldBinding Order(int number, FieldMember member, const char* choices, const char* codes) {
  return FieldBind(number, FieldKind::kOption, member, "%-11sm", kHelp).Choices(choices, codes);
}

// Binds a single byte of an array member; the index is not checked, so the caller's loop has to
// stay inside the array.
FieldMember Byte(FieldMember array, int i) { return {uint16_t(array.offset + i), 1}; }

// The master lists keep 'C' or their second letter; an unknown letter shows
// the second. The fourteenth list shows code unless it holds 'D'. The
// transaction lists keep 'N' or 'C'.
FieldBindings LookupBindings() {
  const FieldMember master = FIELD_AT(LookupPrefs, masterOrders), trans = FIELD_AT(LookupPrefs, transOrders);
  FieldBindings t;
  for (int i = 0; i < 13; ++i) {
    // Indexes 0, 1, 2 and 8, which are fields 1, 2, 3 and 9, offer Name as the second choice and
    // store 'N'; the other nine offer Description and store 'D'.
    const bool byName = i <= 2 || i == 8;
    t.push_back(Order(1 + i, Byte(master, i), byName ? kCodeName : kCodeDescription, byName ? "CN" : "CD"));
  }
  t.push_back(Order(14, FIELD_AT(LookupPrefs, list14Order), kCodeDescription, "CD").UnknownFirst());
  // Starts at byte 1 of the array: field 15 is byte 1 and field 24 is byte 10. Byte 0 has no
  // field, so a save leaves it as stored.
  for (int i = 0; i < 10; ++i) t.push_back(Order(15 + i, Byte(trans, 1 + i), kNumberCode, "NC"));
  return t;
}

// Reports a failure itself, so callers only need to leave when the status is not 0.
int16_t LookupsRead(LookupsScreen* s, LookupPrefs* record) {
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, kPrefKeyLookUps, kPrefKeySize - 1);
  const int16_t st = NxRead(nx::kOpGetEqual, s->files[0], key, record, sizeof *record);
  if (st != 0) MsgDbError(st, 0, nx::kOpGetEqual, kFileGnrl, 0);
  return st;
}

int32_t LookupsScreenInit(TagForm* form) {
  LookupsScreen* s = PkController<LookupsScreen>(form);
  if (!s) return kPkEnd;
  LookupPrefs record{};
  if (LookupsRead(s, &record) != 0) return kPkEnd;
  ShowFields(s->fields.data(), LookupSettingsFieldTable(), &record);
  return kPkGoOn;
}

int32_t LookupsSave(TagForm* form) {
  LookupsScreen* s = PkController<LookupsScreen>(form);
  if (!s) return kPkStay;
  // Only the bytes the screen edits change; the rest is kept as stored now.
  LookupPrefs stored{};
  if (LookupsRead(s, &stored) != 0) return kPkEnd;
  // Each bound byte takes the screen's value, even if the user did not touch that field.
  CollectFields(s->fields.data(), LookupSettingsFieldTable(), &stored);
  const int16_t st = NxWrite(nx::kOpUpdate, s->files[0], nullptr, &stored, sizeof stored);
  if (st != 0) {
    MsgDbError(st, 0, nx::kOpUpdate, kFileGnrl, 0);
    // A conflict or duplicate key starts the form over; other failures keep the user on the form
    // with the choices still showing.
    return st == nx::kConflict || st == nx::kDuplicateKey ? kPkStartOver : kPkStay;
  }
  return kPkEnd;
}

}  // namespace

const FieldBindings& LookupSettingsFieldTable() {
  static const FieldBindings table = LookupBindings();
  return table;
}

// The only file opened is index 0 of the set, which is how the read and the update address it. The
// session ends whether or not the form ran.
int EditSystemLook() {
  LookupsScreen screen;
  screen.form.controller = &screen;
  TagForm& form = screen.form;
  PkSessionStart(&form);
  if (screen.files.Open({FileSetEntry(kFileGnrl, 0)}) == 0 && PkTemplateLoad(&form, screen.fields.data(), 1))
    EntryFormRun(&form, {"RSEditSystemLook", 2, 2, 16, 78, kKeysF10Save, kColorsEntry}, {{kPkKeyF10, LookupsSave}},
                 LookupsScreenInit, ScreenLeaveRoutine);
  PkSessionEnd(&form);
  return 0;
}

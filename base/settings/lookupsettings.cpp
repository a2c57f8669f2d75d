#include "settings/lookupsettings.h"

#include <cstdio>
#include <cstring>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "records/lookuppref_record.h"
#include "records/pref_record.h"

namespace {

constexpr int kFields = 24;
constexpr int kHelp = 148;
constexpr const char* kCodeName = "\x01" "Code,Name";
constexpr const char* kCodeDescription = "\x01" "Code,Description";
constexpr const char* kNumberCode = "\x01" "Number,Code";

struct LookupsScreen : PkFormController {
  TagForm form{};
  FieldTableEntry fields[kFields + 1]{};
  FileSet files;  // ZORGNRL
  LookupPrefs record{};
};

// Field i + 1 edits record byte kByteOf[i]; its pair of letters, choice 1 first.
constexpr int kByteOf[kFields] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                                  32, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46};

void Letters(int field, char* first, char* second) {
  if (field >= 15) {
    *first = 'N';
    *second = 'C';
  } else {
    *first = 'C';
    *second = field <= 3 || field == 9 ? 'N' : 'D';
  }
}

char* Byte(LookupsScreen* s, int field) { return reinterpret_cast<char*>(&s->record) + kByteOf[field - 1]; }

void LookupsToScreen(LookupsScreen* s) {
  for (int field = 1; field <= kFields; ++field) {
    char first = 0, second = 0;
    Letters(field, &first, &second);
    char* b = Byte(s, field);
    int choice = 1;
    if (field <= 13) {
      if (*b != 'C') *b = second;
      choice = *b == 'C' ? 1 : 2;
    } else if (field == 14) {
      choice = *b == 'D' ? 2 : 1;
    } else {
      if (*b != 'N') *b = 'C';
      choice = *b == 'N' ? 1 : 2;
    }
    PkChoiceSet(s->fields, field, choice);
  }
}

void LookupsFromScreen(LookupsScreen* s) {
  for (int field = 1; field <= kFields; ++field) {
    char first = 0, second = 0;
    Letters(field, &first, &second);
    *Byte(s, field) = PkChoiceGet(s->fields, field) == 2 ? second : first;
  }
}

int32_t LookupsScreenInit(TagForm* form) {
  LookupsScreen* s = PkController<LookupsScreen>(form);
  if (!s) return kPkEnd;
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, kPrefKeyLookUps, kPrefKeySize - 1);
  const int16_t st = NxRead(nx::kOpGetEqual, s->files[0], key, &s->record, sizeof s->record);
  if (st != 0) {
    MsgDbError(st, 0, nx::kOpGetEqual, kFileGnrl, 0);
    return kPkEnd;
  }
  LookupsToScreen(s);
  return kPkGoOn;
}

int32_t LookupsSave(TagForm* form) {
  LookupsScreen* s = PkController<LookupsScreen>(form);
  if (!s) return kPkStay;
  LookupsFromScreen(s);
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, kPrefKeyLookUps, kPrefKeySize - 1);
  LookupPrefs stored{};
  int16_t st = NxRead(nx::kOpGetEqual, s->files[0], key, &stored, sizeof stored);
  if (st != 0) {
    MsgDbError(st, 0, nx::kOpGetEqual, kFileGnrl, 0);
    return kPkEnd;
  }
  // Only the bytes the screen edits change; the rest is kept as stored now.
  for (int field = 1; field <= kFields; ++field)
    reinterpret_cast<char*>(&stored)[kByteOf[field - 1]] = *Byte(s, field);
  st = NxWrite(nx::kOpUpdate, s->files[0], nullptr, &stored, sizeof stored);
  if (st != 0) {
    MsgDbError(st, 0, nx::kOpUpdate, kFileGnrl, 0);
    return st == nx::kConflict || st == nx::kDuplicateKey ? kPkStartOver : kPkStay;
  }
  return kPkEnd;
}

int32_t LookupsLeave(TagForm* form) { return ScreenConfirmLeave(form) ? kPkEnd : kPkStay; }

void FieldAt(FieldTableEntry& e, int number, int row, int column, const char* choices) {
  e.number = static_cast<uint8_t>(number);
  e.row = static_cast<uint8_t>(row);
  e.column = static_cast<uint8_t>(column);
  std::snprintf(e.format, sizeof e.format, "%s", "%-11sm");
  e.choices = choices;
  e.help = kHelp;
}

void FieldTableBuild(FieldTableEntry* t) {
  for (int i = 0; i < 3; ++i) FieldAt(t[i], 1 + i, 1 + i, 22, kCodeName);
  for (int i = 0; i < 4; ++i) FieldAt(t[3 + i], 4 + i, 4 + i, 22, kCodeDescription);
  FieldAt(t[7], 8, 1, 59, kCodeDescription);
  FieldAt(t[8], 9, 2, 59, kCodeName);
  for (int i = 0; i < 5; ++i) FieldAt(t[9 + i], 10 + i, 3 + i, 59, kCodeDescription);
  FieldAt(t[14], 15, 8, 59, kNumberCode);  // row 7 of column 59 is field 14's
  for (int i = 0; i < 5; ++i) FieldAt(t[15 + i], 16 + i, 9 + i, 24, kNumberCode);
  for (int i = 0; i < 4; ++i) FieldAt(t[20 + i], 21 + i, 9 + i, 61, kNumberCode);
}

}  // namespace

int EditSystemLook() {
  LookupsScreen screen;
  screen.form.controller = &screen;
  FieldTableBuild(screen.fields);
  TagForm& form = screen.form;
  PkSessionStart(&form);
  if (screen.files.Open({FileSetEntry(kFileGnrl, 0)}) == 0 && PkTemplateLoad(&form, screen.fields, 1)) {
    ScreenColorsGet(form.window.colors, kColorsEntry);
    std::snprintf(form.window.resource, sizeof form.window.resource, "RSEditSystemLook");
    if (PkWindowOpen(&form.window, 2, 2, 16, 78, kPkFrameDouble, 1, 32, nullptr) == 0) {
      PkWindowPrepare(&form.window);
      ScreenKeysInit(&form.keys, kKeysF10Save, 0);
      PkKeyBind(&form.keys, kPkKeyF10, LookupsSave);
      PkKeyFinish(&form.keys);
      form.startRoutine = LookupsScreenInit;
      form.leaveRoutine = LookupsLeave;
      PkFormRun(&form);
      PkWindowClose(&form.window);
    }
  }
  PkSessionEnd(&form);
  return 0;
}

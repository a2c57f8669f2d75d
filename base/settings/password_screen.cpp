#include "settings/password_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/gnrl.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "lookups/flystations.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/passwordhash_record.h"
#include "records/passwordspref_record.h"
#include "records/pref_record.h"
#include "records/station_record.h"

namespace {

constexpr int kFieldPassword = 1;
constexpr int kFieldConfirm = 2;
constexpr int kHelp = 161;
constexpr int kTypedMax = 64;

void Wipe(void* p, size_t n) {
  volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
  while (n--) *v++ = 0;
}

// A field's text, wiped when it goes.
struct Typed {
  char text[kTypedMax] = {};
  Typed(const FieldTableEntry* table, int field) {
    PkFieldGet(table, field, text, sizeof text);
    PkTextTrimRight(text);
  }
  ~Typed() { Wipe(text, sizeof text); }
  bool Blank() const { return PkTextIsBlank(text); }
};

void PasswordField(FieldTableEntry& e, int number, int row, int column) {
  e.number = static_cast<uint8_t>(number);
  e.row = static_cast<uint8_t>(row);
  e.column = static_cast<uint8_t>(column);
  // Typed text shows as '*'.
  std::snprintf(e.format, sizeof e.format, "%s", "%-8sP");
  e.help = kHelp;
  e.options = kPkOptNoLookup;
}

// ---- The supervisor password asked ------------------------------------------------

struct AskScreen : PkFormController {
  TagForm form{};
  FieldTableEntry fields[2]{};
  bool accepted = false;
};

int32_t AskCheck(TagForm* form) {
  AskScreen* s = PkController<AskScreen>(form);
  if (!s) return kPkStay;
  Typed typed(s->fields, 1);
  PkFieldSet(s->fields, 1, "");
  if (SupervisorPasswordMatches(typed.text)) {
    s->accepted = true;
    return kPkEnd;
  }
  MsgShow(kMsgWrongPassword, kMsgOwnHelp);
  PkFieldCursor(s->fields, 1);
  return kPkCursorPlaced;
}

int32_t AskFieldExit(TagForm* form) {
  const int32_t key = form->lastKey;
  if (key == kPkKeyF10 || key == kPkKeyUp || key == kPkKeyShiftTab) return kPkGoOn;
  return AskCheck(form);
}

// ---- The screen ------------------------------------------------------------------

struct PasswordScreen : PkFormController {
  TagForm form{};
  FieldTableEntry fields[3]{};
  FileSet files;              // ZORGNRL
  PasswordsPref record{};     // as read when the form started
  PasswordHashRec hash{};     // the supervisor's hash as read then; zeros when none
  bool wasSet = false;        // a supervisor password existed at the start
};

PasswordScreen* Screen(TagForm* form) { return PkController<PasswordScreen>(form); }

int16_t Gnrl(const PasswordScreen* s) { return s->files[0]; }

// "0Passwords" and the supervisor's hash record: a password changed
// elsewhere changes the hash only. 0, or the failing status (reported).
int SupervisorRecordsRead(int16_t gnrl, PasswordsPref* record, PasswordHashRec* hash) {
  if (int st = GnrlRecordGet(0, gnrl, sizeof *record, kPrefKeyPasswords, record)) return st;
  char key[kPrefKeySize];
  std::memset(key, ' ', kPrefKeySize - 1);
  key[0] = kPasswordOwnerSupervisor;
  key[kPrefKeySize - 1] = '\0';
  std::memset(hash, 0, sizeof *hash);
  const int st = PrefRead(gnrl, key, hash, {.reportMissingRecord = false});
  if (st == nx::kKeyNotFound) {
    std::memset(hash, 0, sizeof *hash);
    return 0;
  }
  return st;
}

void FieldsClear(PasswordScreen* s) {
  PkFieldSet(s->fields, kFieldPassword, "");
  PkFieldSet(s->fields, kFieldConfirm, "");
}

int32_t PasswordScreenInit(TagForm* form) {
  PasswordScreen* s = Screen(form);
  if (!s) return kPkEnd;
  PasswordsPref record{};
  PasswordHashRec hash{};
  if (SupervisorRecordsRead(Gnrl(s), &record, &hash) != 0) return kPkEnd;
  s->record = record;
  s->hash = hash;
  Wipe(&record, sizeof record);
  Wipe(&hash, sizeof hash);
  s->wasSet = SupervisorPasswordIsSet();
  FieldsClear(s);
  PkFieldRedisplay(s->fields, 0);
  return kPkGoOn;
}

int32_t CursorTo(PasswordScreen* s, int field) {
  PkFieldCursor(s->fields, field);
  return kPkCursorPlaced;
}

int32_t PasswordSave(TagForm* form) {
  PasswordScreen* s = Screen(form);
  if (!s) return kPkStay;
  Typed password(s->fields, kFieldPassword);
  Typed confirm(s->fields, kFieldConfirm);
  if (std::strcmp(password.text, confirm.text) != 0) {
    PkFieldSet(s->fields, kFieldConfirm, "");
    MsgShow(kMsgPasswordConfirmDiffers, kMsgOwnHelp);
    return CursorTo(s, kFieldConfirm);
  }
  FieldsClear(s);
  // Another station's change since the form read the record is not
  // overwritten: the form starts over on the stored record.
  PasswordsPref stored{};
  PasswordHashRec hash{};
  if (SupervisorRecordsRead(Gnrl(s), &stored, &hash) != 0) return kPkEnd;
  const bool changed =
      std::memcmp(&stored, &s->record, sizeof stored) != 0 || std::memcmp(&hash, &s->hash, sizeof hash) != 0;
  Wipe(&stored, sizeof stored);
  Wipe(&hash, sizeof hash);
  if (changed) {
    MsgDbError(nx::kConflict, 0, nx::kOpUpdate, kFileGnrl, 0);
    return kPkStartOver;
  }
  const bool nowSet = SupervisorPasswordIsSet();
  if (password.Blank()) {
    if (!nowSet) return kPkEnd;
    int choice = 1;
    MsgAsk(kMsgSupervisorRemoveAsk, kMsgOwnHelp, &choice, kButtonsNoYes);
    if (choice != 2) return CursorTo(s, kFieldPassword);
    if (SecurityIsOn()) {
      MsgShow(kMsgSupervisorRemoveSecurityOn, kMsgOwnHelp);
      return CursorTo(s, kFieldPassword);
    }
  }
  // Changing or removing a password asks for the one it replaces.
  if (nowSet && !SupervisorPasswordAsk()) return CursorTo(s, kFieldPassword);
  const int st = SupervisorPasswordSet(password.text);
  if (st == -2) {
    MsgShow(kMsgSupervisorRemoveSecurityOn, kMsgOwnHelp);
    return CursorTo(s, kFieldPassword);
  }
  if (st != 0) return CursorTo(s, kFieldPassword);
  if (!password.Blank() && !s->wasSet) SharedStateGet()->accessLevel = kAccessSupervisor;
  return kPkEnd;
}

int32_t PasswordStationsKey(TagForm*) {
  uint8_t station[kStationRecordSize] = {};
  FlyStations(nullptr, 0, station, 8, 15, 10, 30);
  return kPkStay;
}

int32_t PasswordLeave(TagForm* form) { return ScreenConfirmLeave(form) ? kPkEnd : kPkStay; }

}  // namespace

bool SupervisorPasswordAsk() {
  if (!SupervisorPasswordIsSet()) return false;
  AskScreen s;
  TagForm& form = s.form;
  form.controller = &s;
  PasswordField(s.fields[0], 1, 2, 22);
  s.fields[0].exitRoutine = AskFieldExit;
  PkSessionStart(&form);
  ScreenColorsGet(form.window.colors, kColorsEntry);
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSAskSupervisor");
  if (PkWindowOpen(&form.window, 9, 18, 13, 62, kPkFrameDouble, 1, 32, nullptr) == 0) {
    PkWindowPrepare(&form.window);
    PkTemplateLoad(&form, s.fields, 1);
    ScreenKeysInit(&form.keys, kKeysF10Continue, 0);
    PkKeyBind(&form.keys, kPkKeyF10, AskCheck);
    PkKeyFinish(&form.keys);
    PkFormRun(&form);
    PkFieldSet(s.fields, 1, "");
    PkWindowClose(&form.window);
  }
  PkSessionEnd(&form);
  return s.accepted;
}

int EditPassword() {
  PasswordScreen screen;
  screen.form.controller = &screen;
  PasswordField(screen.fields[0], kFieldPassword, 2, 22);
  PasswordField(screen.fields[1], kFieldConfirm, 3, 22);
  TagForm& form = screen.form;
  PkSessionStart(&form);
  if (screen.files.Open({FileSetEntry(kFileGnrl, 0)}) == 0 && PkTemplateLoad(&form, screen.fields, kFieldPassword)) {
    ScreenColorsGet(form.window.colors, kColorsEntry);
    std::snprintf(form.window.resource, sizeof form.window.resource, "RSEditPassword");
    if (PkWindowOpen(&form.window, 4, 18, 8, 62, kPkFrameDouble, 1, 32, nullptr) == 0) {
      PkWindowPrepare(&form.window);
      ScreenKeysInit(&form.keys, kKeysLookup | kKeysF10Save, 0);
      PkKeyBind(&form.keys, kPkKeyF5, PasswordStationsKey);
      PkKeyBind(&form.keys, kPkKeyF10, PasswordSave);
      PkKeyFinish(&form.keys);
      form.startRoutine = PasswordScreenInit;
      form.leaveRoutine = PasswordLeave;
      PkFormRun(&form);
      FieldsClear(&screen);
      PkWindowClose(&form.window);
    }
  }
  PkSessionEnd(&form);
  Wipe(&screen.record, sizeof screen.record);
  Wipe(&screen.hash, sizeof screen.hash);
  return 0;
}

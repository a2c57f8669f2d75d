/*
 * Sets, changes or removes the supervisor password, and asks for it when another routine needs
 * proof. The edit form takes the password twice, checks that the stored records are unchanged
 * since it opened, asks for the old password where one exists, and then hands the new one to
 * SupervisorPasswordSet. The asking form is a separate nested session that yields only yes or no.
 * Typed text and the record copies are overwritten after use, so new return paths must keep that
 * up.
 */
#include "settings/password_screen.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/entryform.h"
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
  // Writing through a volatile pointer keeps the compiler from dropping the loop as a dead store,
  // which it may do with a plain memset on memory about to go out of scope.
  volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
  while (n--) *v++ = 0;
}

// A field's text, wiped when it goes.
struct Typed {
  char text[kTypedMax] = {};
  Typed(const FieldTableEntry* table, int field) {
    PkFieldGet(table, field, text, sizeof text);
    // Trailing blanks are cut, so two entries that differ only there compare as equal in the save.
    PkTextTrimRight(text);
  }
  // Running in the destructor covers each return of the callers, PasswordSave with its many exits
  // above all.
  ~Typed() { Wipe(text, sizeof text); }
  bool Blank() const { return PkTextIsBlank(text); }
};

// Typed text shows as '*'; nothing is ever copied from a record.
FieldBinding PasswordField(int number) { return FieldUnbound(number, "%-8sP", kHelp, kPkOptNoLookup); }

// ---- The supervisor password asked ------------------------------------------------

int32_t AskFieldExit(TagForm* form);

struct AskScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> table = FieldTableOf({PasswordField(1).OnExit(AskFieldExit)});
  FieldTableEntry* fields = table.data();
  // Set only by a match in AskCheck, so leaving the form in another way counts as a refusal.
  bool accepted = false;
};

int32_t AskCheck(TagForm* form) {
  AskScreen* s = PkController<AskScreen>(form);
  if (!s) return kPkStay;
  Typed typed(s->fields, 1);
  // The field is emptied as soon as its text is copied, before the outcome is known, so neither a
  // match nor a miss leaves the password in the form.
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
  // F10 is bound to AskCheck directly, so checking here too would run the test twice for one key
  // press. Up and Shift+Tab leave the field without a check.
  if (key == kPkKeyF10 || key == kPkKeyUp || key == kPkKeyShiftTab) return kPkGoOn;
  return AskCheck(form);
}

// ---- The screen ------------------------------------------------------------------

struct PasswordScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> table = FieldTableOf({PasswordField(kFieldPassword), PasswordField(kFieldConfirm)});
  FieldTableEntry* fields = table.data();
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
  // The key is the owner's letter padded with blanks to the full key length, then a terminating
  // zero.
  key[0] = kPasswordOwnerSupervisor;
  key[kPrefKeySize - 1] = '\0';
  std::memset(hash, 0, sizeof *hash);
  const int st = PrefRead(gnrl, key, hash, {.reportMissingRecord = false});
  // No hash record simply means that no password is set. The zeros matter to the save: two reads
  // that both find nothing then compare as equal.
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
  // The screen keeps its own copies, which EditPassword wipes at the end, so these locals are
  // cleared right away.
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

// The order of the steps matters: the entries must agree, the stored records must be unchanged, a
// removal must be confirmed, and the old password must be given before anything is set.
int32_t PasswordSave(TagForm* form) {
  PasswordScreen* s = Screen(form);
  if (!s) return kPkStay;
  Typed password(s->fields, kFieldPassword);
  Typed confirm(s->fields, kFieldConfirm);
  // On a mismatch only the confirmation is emptied and the first entry stays. Two blank entries
  // agree and go on as a request to remove the password.
  if (std::strcmp(password.text, confirm.text) != 0) {
    PkFieldSet(s->fields, kFieldConfirm, "");
    MsgShow(kMsgPasswordConfirmDiffers, kMsgOwnHelp);
    return CursorTo(s, kFieldConfirm);
  }
  // Both texts are held in the Typed objects by now, so from here on a refusal returns the user to
  // empty fields.
  FieldsClear(s);
  // Another station's change since the form read the record is not
  // overwritten: the form starts over on the stored record.
  PasswordsPref stored{};
  PasswordHashRec hash{};
  if (SupervisorRecordsRead(Gnrl(s), &stored, &hash) != 0) return kPkEnd;
  const bool changed =
      std::memcmp(&stored, &s->record, sizeof stored) != 0 || std::memcmp(&hash, &s->hash, sizeof hash) != 0;
  // Wiped before the result is acted on, so the copies do not stay in memory while the conflict
  // message is showing.
  Wipe(&stored, sizeof stored);
  Wipe(&hash, sizeof hash);
  if (changed) {
    MsgDbError(nx::kConflict, 0, nx::kOpUpdate, kFileGnrl, 0);
    return kPkStartOver;
  }
  // Asked afresh instead of using wasSet, which tells only how things stood when the form started.
  const bool nowSet = SupervisorPasswordIsSet();
  if (password.Blank()) {
    // Blank entries with no password set leave nothing to remove, so the form just ends.
    if (!nowSet) return kPkEnd;
    int choice = 1;
    MsgAsk(kMsgSupervisorRemoveAsk, kMsgOwnHelp, &choice, kButtonsNoYes);
    if (choice != 2) return CursorTo(s, kFieldPassword);
    // While security is on the password cannot be removed, even after the user has answered Yes.
    if (SecurityIsOn()) {
      MsgShow(kMsgSupervisorRemoveSecurityOn, kMsgOwnHelp);
      return CursorTo(s, kFieldPassword);
    }
  }
  // Changing or removing a password asks for the one it replaces.
  if (nowSet && !SupervisorPasswordAsk()) return CursorTo(s, kFieldPassword);
  const int st = SupervisorPasswordSet(password.text);
  // The setter can refuse a removal too; -2 gets the same message as the test above, and other
  // failures only put the cursor back.
  if (st == -2) {
    MsgShow(kMsgSupervisorRemoveSecurityOn, kMsgOwnHelp);
    return CursorTo(s, kFieldPassword);
  }
  if (st != 0) return CursorTo(s, kFieldPassword);
  // Whoever sets the first password gets supervisor access at once. If one existed when the form
  // started, the access level is left alone.
  if (!password.Blank() && !s->wasSet) SharedStateGet()->accessLevel = kAccessSupervisor;
  return kPkEnd;
}

// For viewing only: the chosen station lands in a local buffer that is dropped, and the password
// fields are not touched.
int32_t PasswordStationsKey(TagForm*) {
  uint8_t station[kStationRecordSize] = {};
  FlyStations(nullptr, 0, station, 8, 15, 10, 30);
  return kPkStay;
}

}  // namespace

// Returns false when no password is set, the same as for a wrong one, so a caller has to test
// SupervisorPasswordIsSet first, as PasswordSave does through nowSet.
bool SupervisorPasswordAsk() {
  if (!SupervisorPasswordIsSet()) return false;
  AskScreen s;
  TagForm& form = s.form;
  form.controller = &s;
  PkSessionStart(&form);
  PkTemplateLoad(&form, s.fields, 1);
  if (EntryFormRun(&form, {"RSAskSupervisor", 9, 18, 13, 62, kKeysF10Continue, kColorsEntry}, {{kPkKeyF10, AskCheck}},
                   nullptr, nullptr))
    PkFieldSet(s.fields, 1, "");
  PkSessionEnd(&form);
  return s.accepted;
}

int EditPassword() {
  PasswordScreen screen;
  screen.form.controller = &screen;
  TagForm& form = screen.form;
  PkSessionStart(&form);
  if (screen.files.Open({FileSetEntry(kFileGnrl, 0)}) == 0 && PkTemplateLoad(&form, screen.fields, kFieldPassword)) {
    if (EntryFormRun(&form, {"RSEditPassword", 4, 18, 8, 62, kKeysLookup | kKeysF10Save, kColorsEntry},
                     {{kPkKeyF5, PasswordStationsKey}, {kPkKeyF10, PasswordSave}}, PasswordScreenInit,
                     ScreenLeaveRoutine))
      FieldsClear(&screen);
  }
  PkSessionEnd(&form);
  // Placed after the session end and outside the conditions, so the copies are wiped also when the
  // file or the template could not be opened.
  Wipe(&screen.record, sizeof screen.record);
  Wipe(&screen.hash, sizeof screen.hash);
  return 0;
}

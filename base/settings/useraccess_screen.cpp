/*
 * Maintains users: their rights, password, warehouse limit and warehouse rows. One
 * UserAccessScreen lives for the whole run and holds the user being edited; UserLoad fills it from
 * the id field, and UserWrite puts it on file in one transaction. Saving, the rights list and the
 * warehouse list first call UserEnsure, so that the buffer matches the id on the screen, and then
 * UserFromScreen, which collects the typed fields. Accepted warehouse marks wait for the save, so
 * loading another user drops them.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/txnscope.h"
#include "core/users.h"
#include "lookups/flyrestricted.h"
#include "lookups/flysecurity.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "records/user_record.h"
#include "settings/useraccess.h"
#include "settings/useraccess_whse.h"

namespace {

constexpr int kKeyLines = 594;
// Locks taken by these reads on the users handle are released at the latest by the kOpUnlockAll at
// the end of EditUserAccess.
constexpr int16_t kOpReadLocked = nx::kOpGetEqual + nx::kLockMultipleNoWait;

struct UserAccessScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(UserAccessFieldTable());
  FileHandle users;
  // True once the user in the buffer was read from the file: it selects update over insert in
  // UserWrite and permits deletion.
  bool onFile = false;
  char copyFrom[kUserIdSize] = {};
  UserRec user{};  // rights in clear form while on the screen; password as stored
  // True after the warehouse list was accepted; UserWrite saves the marks only then.
  bool whseChanged = false;
  UserWhseAccess whse;
  std::string password, confirm;  // as typed; never shown again
};

// Overwrites the characters through a volatile pointer, because plain stores just before clear()
// could be optimised away. It covers the string's current length.
void Wipe(std::string* s) {
  for (char& c : *s) *reinterpret_cast<volatile char*>(&c) = 0;
  s->clear();
}

std::string FieldString(const FieldTableEntry* f, int field) {
  char text[64] = {};
  PkFieldGet(f, field, text, sizeof text);
  PkTextTrim(text);
  return text;
}

std::string UserIdOf(const UserRec& u) { return FieldTextOf(u.userId, sizeof u.userId); }

// Converts each rights byte in place. The screen buffer holds the clear form, so UserLoad converts
// after reading and UserWrite converts a copy; converting the buffer itself for the file would
// upset the 'Y' test in RightsNone.
void Rights(UserRec* u, unsigned char (*convert)(unsigned char)) {
  for (char& c : u->rights) c = static_cast<char>(convert(static_cast<unsigned char>(c)));
}

// Forgets the marks of the current user. If whseChanged stayed set, the next save could write
// marks under another user's key.
void WhseDrop(UserAccessScreen* s) {
  s->whse.WhseClose();
  s->whseChanged = false;
}

// ShowFields moves only the bound field, the warehouse limit. The unbound ones are set by hand,
// and the password pair is blanked each time.
void FieldsShow(UserAccessScreen* s) {
  FieldTableEntry* f = s->fields.data();
  ShowFields(f, UserAccessFieldTable(), &s->user);
  PkFieldSet(f, kUserFieldId, UserIdOf(s->user).c_str());
  PkFieldSet(f, kUserFieldPassword, "");
  PkFieldSet(f, kUserFieldConfirm, "");
  PkFieldSet(f, kUserFieldCopyFrom, FieldTextOf(s->copyFrom, sizeof s->copyFrom).c_str());
}

// Empties the buffer and the fields together, so Current finds no user and the next id typed is
// read from the file. Delete stays disabled until UserLoad finds a user on file.
int32_t UserNew(TagForm* form) {
  UserAccessScreen* s = PkController<UserAccessScreen>(form);
  if (!s) return kPkEnd;
  s->onFile = false;
  std::memset(&s->user, 0, sizeof s->user);
  s->user.warehouseLimit = 'N';
  std::memset(s->copyFrom, 0, sizeof s->copyFrom);
  Wipe(&s->password);
  Wipe(&s->confirm);
  WhseDrop(s);
  FieldsShow(s);
  PkKeyEnable(&form->keys, kPkKeyF6, false);
  return kPkGoOn;
}

// kDone means the buffer holds the user, read or newly made; kUnchanged means the id is unknown
// and create was false; kRefused means a message was shown. The last two leave the buffer as it
// was.
enum class Load { kDone, kUnchanged, kRefused };

// The user of field 1 into the buffer; with create an unknown id becomes a
// new user with no rights.
Load UserLoad(UserAccessScreen* s, bool create) {
  FieldTableEntry* f = s->fields.data();
  char id[64] = {};
  PkFieldGet(f, kUserFieldId, id, sizeof id);
  PkTextNormalize(id, kPkTrimBoth);
  if (!id[0]) {
    MsgShow(kMsgUserIdBlank, 1);
    return Load::kRefused;
  }
  // The supervisor is turned away before any read, so that id never gets into the buffer.
  if (std::strcmp(id, kSupervisorId) == 0) {
    MsgShow(kMsgUserIsSupervisor, 1);
    return Load::kRefused;
  }
  // The key is padded with zeros and its last byte stays zero, so at most kUserIdSize - 1
  // characters of the id count.
  char key[kUserIdSize] = {};
  std::memcpy(key, id, strnlen(id, kUserIdSize - 1));
  // Reading into a local record keeps the buffer intact when the read fails.
  UserRec rec{};
  int16_t st = NxRead(kOpReadLocked, s->users.get(), key, &rec, sizeof rec);
  if (st == nx::kOk) {
    s->onFile = true;
    s->user = rec;
    Rights(&s->user, PkCharToClear);
    std::memset(s->copyFrom, 0, sizeof s->copyFrom);
    PkKeyEnable(&s->form.keys, kPkKeyF6, true);
  } else if (st == nx::kKeyNotFound) {
    if (!create) return Load::kUnchanged;
    s->onFile = false;
    std::memset(&s->user, 0, sizeof s->user);
    std::memcpy(s->user.userId, key, sizeof s->user.userId);
    std::memset(s->user.rights, 'N', sizeof s->user.rights);
    s->user.warehouseLimit = 'N';
    PkKeyEnable(&s->form.keys, kPkKeyF6, false);
  } else {
    MsgDbError(st, 1, nx::kOpGetEqual, kUserFile, 0);
    return Load::kRefused;
  }
  Wipe(&s->password);
  Wipe(&s->confirm);
  FieldsShow(s);
  WhseDrop(s);
  return Load::kDone;
}

// Whether the buffer holds the user of field 1 already: the keys then work
// on it as edited (copied or marked rights) rather than read it again.
bool Current(UserAccessScreen* s) {
  char id[64] = {};
  PkFieldGet(s->fields.data(), kUserFieldId, id, sizeof id);
  PkTextNormalize(id, kPkTrimBoth);
  // A blank field never matches, so an emptied buffer is not taken for a loaded user.
  return id[0] && UserIdOf(s->user) == id;
}

// Reads only when the id field differs from the buffer, since a second read would throw away
// rights changed but not yet saved.
Load UserEnsure(UserAccessScreen* s, bool create) { return Current(s) ? Load::kDone : UserLoad(s, create); }

int32_t UserIdExit(TagForm* form) {
  UserAccessScreen* s = PkController<UserAccessScreen>(form);
  if (!s) return kPkStay;
  if (Current(s)) return kPkGoOn;
  // With create true, kUnchanged cannot come back: either the user is in the buffer or the cursor
  // stays on the id.
  return UserLoad(s, true) == Load::kRefused ? kPkStay : kPkAccepted;
}

// What the fields hold, into the buffer.
void UserFromScreen(UserAccessScreen* s) {
  FieldTableEntry* f = s->fields.data();
  Wipe(&s->password);
  Wipe(&s->confirm);
  s->password = FieldString(f, kUserFieldPassword);
  s->confirm = FieldString(f, kUserFieldConfirm);
  std::memset(s->copyFrom, 0, sizeof s->copyFrom);
  const std::string from = FieldString(f, kUserFieldCopyFrom);
  std::memcpy(s->copyFrom, from.data(), std::min(from.size(), sizeof s->copyFrom - 1));
  // Only bound fields are collected, so the id and the rights in the buffer stay as they are.
  CollectFields(f, UserAccessFieldTable(), &s->user);
}

// The fields as the buffer has them, keeping what was typed into the
// password pair.
void FieldsShowKeepTyped(UserAccessScreen* s) {
  const std::string password = s->password, confirm = s->confirm;
  FieldsShow(s);
  PkFieldSet(s->fields.data(), kUserFieldPassword, password.c_str());
  PkFieldSet(s->fields.data(), kUserFieldConfirm, confirm.c_str());
}

// Takes over the rights of the user named in the copy-from field, and nothing else of that user:
// password, limit and warehouse rows are not copied. The change stays in the buffer until a save.
// With either id blank there is nothing to do and the form goes on.
int32_t UserRightsCopy(TagForm* form) {
  UserAccessScreen* s = PkController<UserAccessScreen>(form);
  if (!s) return kPkStay;
  FieldTableEntry* f = s->fields.data();
  const std::string from = FieldString(f, kUserFieldCopyFrom);
  if (from.empty() || FieldString(f, kUserFieldId).empty()) return kPkGoOn;
  uint32_t position = 0;
  // Reading the source user moves the shared handle, so its position is noted here and put back at
  // the end, whether or not the read succeeded.
  const bool kept = NxPosition(nx::kOpGetPosition, s->users.get(), &position) == 0;
  char key[kUserIdSize] = {};
  std::memcpy(key, from.data(), std::min(from.size(), sizeof key - 1));
  UserRec source{};
  int16_t st = NxRead(nx::kOpGetEqual, s->users.get(), key, &source, sizeof source);
  int32_t result = kPkGoOn;
  if (st == nx::kKeyNotFound) {
    MsgShow(kMsgUserCopyUnknown, 1);
    result = kPkStay;
  } else if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kUserFile, 0);
    result = kPkStay;
  } else {
    // The typed limit and passwords must be collected before the redisplay, which would otherwise
    // put older buffer values over them.
    UserFromScreen(s);
    Rights(&source, PkCharToClear);
    std::memcpy(s->user.rights, source.rights, sizeof s->user.rights);
    FieldsShowKeepTyped(s);
    result = kPkAccepted;
  }
  if (kept) NxPosition(nx::kOpRestorePosition, s->users.get(), &position);
  return result;
}

// Works only on the two fields that hold a user id. A choice acts like typing the id and leaving
// the field: it loads that user or copies the rights.
int32_t UserLookupKey(TagForm* form) {
  UserAccessScreen* s = PkController<UserAccessScreen>(form);
  if (!s) return kPkStay;
  const int field = PkFieldCurrent(form);
  if (field != kUserFieldId && field != kUserFieldCopyFrom) return kPkStay;
  UserRec chosen{};
  const std::string start = FieldString(s->fields.data(), field);
  if (!FlyUsers(start.c_str(), field == kUserFieldCopyFrom ? 1 : 0, s->users.get(), &chosen, 6, 20, 7, 25))
    return kPkStay;
  PkFieldSet(s->fields.data(), field, UserIdOf(chosen).c_str());
  if (field == kUserFieldId) return UserLoad(s, true) == Load::kRefused ? kPkStay : kPkAccepted;
  return UserRightsCopy(form);
}

// Only 'Y' counts as a right; 'N' and zero bytes alike count as none.
bool RightsNone(const UserRec& u) {
  for (char c : u.rights)
    if (c == 'Y') return false;
  return true;
}

// The user, a new password and the warehouse rows, all or nothing.
int UserWrite(UserAccessScreen* s) {
  TxnScope txn(kUserFile);
  // Commit is reached only when each step succeeded; a failing step returns before it.
  if (int st = txn.Begin()) return st;
  UserRec rec = s->user;
  Rights(&rec, PkCharToStored);
  char key[kUserIdSize] = {};
  std::memcpy(key, rec.userId, sizeof key);
  int16_t op = nx::kOpInsert;
  int16_t st = 0;
  if (s->onFile) {
    // The handle may stand elsewhere after a copy or a lookup: the update
    // goes to this user's record.
    UserRec stored{};
    op = nx::kOpGetEqual;
    st = NxRead(kOpReadLocked, s->users.get(), key, &stored, sizeof stored);
    // The password bytes come from the record as it is on file now, because those in the buffer
    // date from when the user was loaded.
    if (st == 0) std::memcpy(rec.password, stored.password, sizeof rec.password);
    op = nx::kOpUpdate;
  }
  if (st == 0) st = NxWrite(op, s->users.get(), key, &rec, sizeof rec);
  if (st) {
    MsgDbError(st, 1, op, kUserFile, 0);
    return st;
  }
  // This must follow the record write, which carries the password bytes of rec and would replace a
  // password set earlier. An empty field leaves the password alone.
  if (!s->password.empty()) {
    if (int set = UserPasswordSet(s->users.get(), UserIdOf(s->user).c_str(), s->password.c_str())) return set;
  }
  if (s->whseChanged) {
    s->whse.KeySet(rec.userId);
    // MarksSave only tells success from failure, so -1 stands for the error and UserSave handles
    // it like other errors that are not conflicts.
    if (!s->whse.MarksSave(&rec)) return -1;
  }
  return txn.Commit();
}

int32_t UserSave(TagForm* form) {
  UserAccessScreen* s = PkController<UserAccessScreen>(form);
  if (!s) return kPkStay;
  // The save key can come before the id field was left, so the user may still have to be loaded
  // here.
  if (UserEnsure(s, true) == Load::kRefused) return kPkStay;
  UserFromScreen(s);
  // Two empty fields match, and UserWrite then sets no password.
  if (s->password != s->confirm) {
    MsgShow(kMsgUserConfirmDiffers, 1);
    PkFieldSet(s->fields.data(), kUserFieldConfirm, "");
    Wipe(&s->confirm);
    PkFieldCursor(s->fields.data(), kUserFieldConfirm);
    return kPkCursorPlaced;
  }
  if (RightsNone(s->user)) {
    char id[kUserIdSize] = {};
    std::memcpy(id, s->user.userId, sizeof id - 1);
    PkTextNormalize(id, kPkTrimBoth);
    char text[256];
    std::snprintf(text, sizeof text, kUserNoRightsAsk, id);
    if (PkMessageBoxAnswer(nullptr, text, PkAppTitle(), kPkFlagsYesNo | kPkFlagsIconQuestion, 0) != kPkAnswerYes) {
      PkMessageBoxAnswer(nullptr, kUserNoRightsHint, PkAppTitle(), kPkFlagsOk, 0);
      return kPkStay;
    }
  }
  const int st = UserWrite(s);
  if (st == 0) {
    Wipe(&s->password);
    Wipe(&s->confirm);
    WhseDrop(s);
    return kPkStartOver;
  }
  // After a conflict the buffer is emptied, so the id has to be entered and the user read again
  // before another save.
  if (st == nx::kConflict) {
    UserNew(form);
    return kPkStay;
  }
  return kPkStartOver;
}

// Lets the rights be marked in a list and saves at once when the list is accepted. The marks
// survive UserSave because the buffer is already current and UserFromScreen does not touch the
// rights.
int32_t UserPermitsKey(TagForm* form) {
  UserAccessScreen* s = PkController<UserAccessScreen>(form);
  if (!s) return kPkStay;
  if (FieldString(s->fields.data(), kUserFieldId).empty()) return kPkStay;
  if (UserEnsure(s, true) == Load::kRefused) return kPkStay;
  UserFromScreen(s);
  if (!FlySecurityFunctions(0, reinterpret_cast<char*>(&s->user))) return kPkStay;
  return UserSave(form);
}

int32_t UserWhseListKey(TagForm* form) {
  UserAccessScreen* s = PkController<UserAccessScreen>(form);
  if (!s) return kPkStay;
  // With create false, an id neither in the buffer nor on file ends here. A new user already in
  // the buffer goes on.
  if (UserEnsure(s, false) != Load::kDone) return kPkStay;
  UserFromScreen(s);
  // Marks accepted earlier are not on file yet, so loading them again would lose them.
  if (!s->whseChanged) {
    if (s->whse.WhseOpen() || !s->whse.MarksLoad(&s->user)) return kPkStay;
  }
  if (s->whse.ListRun()) {
    s->whseChanged = true;
  } else {
    // Leaving the list without accepting also gives up marks accepted in an earlier run; the next
    // save then writes none.
    WhseDrop(s);
  }
  FieldsShowKeepTyped(s);
  return kPkFilled;
}

int32_t UserDeleteKey(TagForm* form) {
  UserAccessScreen* s = PkController<UserAccessScreen>(form);
  // A new user has no record yet, so there is nothing to delete.
  if (!s || !s->onFile) return kPkStay;
  int choice = 1;
  if (MsgAsk(kMsgUserDeleteAsk, 1, &choice, "\x01Yes,No") != 0 || choice != 1) return kPkStay;
  const std::string id = UserIdOf(s->user);
  TxnScope txn(kUserFile);
  if (txn.Begin()) return kPkStartOver;
  // The warehouse rows, the user record and the password entry go within one transaction; a
  // failure at one of them returns before the commit.
  s->whse.KeySet(s->user.userId);
  if (s->whse.UserRowsDelete()) return kPkStartOver;
  char key[kUserIdSize] = {};
  std::memcpy(key, s->user.userId, sizeof key);
  UserRec rec{};
  int16_t op = nx::kOpGetEqual;
  // A copy or lookup may have moved the handle, so the record is read again by its key before the
  // delete.
  int16_t st = NxRead(kOpReadLocked, s->users.get(), key, &rec, sizeof rec);
  if (st == 0) {
    op = nx::kOpDelete;
    st = NxWrite(op, s->users.get(), key, &rec, sizeof rec);
  }
  if (st) {
    MsgDbError(st, 1, op, kUserFile, 0);
    return kPkStartOver;
  }
  if (UserPasswordRemove(id.c_str())) return kPkStartOver;
  txn.Commit();
  return kPkStartOver;
}

// Wiping comes after the confirmation, so a user who decides to stay loses neither the typed
// passwords nor the warehouse marks.
int32_t UserLeave(TagForm* form) {
  UserAccessScreen* s = PkController<UserAccessScreen>(form);
  if (!ScreenConfirmLeave(form)) return kPkStay;
  if (s) {
    WhseDrop(s);
    Wipe(&s->password);
    Wipe(&s->confirm);
  }
  return kPkEnd;
}

// The id is the key the screen reads users by: shown from the user, never
// copied back. Typed passwords show as '*'; the stored one never shows. A
// limit other than 'N' shows as Yes.
FieldBindings UserAccessBindings() {
  return {
      FieldUnbound(kUserFieldId, "%-14sC", 577).OnExit(UserIdExit),
      FieldUnbound(kUserFieldPassword, "%-8sP", 578, kPkOptNoLookup),
      FieldUnbound(kUserFieldConfirm, "%-8sP", 578, kPkOptNoLookup),
      FieldBind(kUserFieldLimit, FieldKind::kOption, FIELD_AT(UserRec, warehouseLimit), "%-3sm", 1028, kPkOptNoLookup)
          .Choices("\x01Yes,No", "YN")
          .UnknownFirst()
          .Dict(2),
      FieldUnbound(kUserFieldCopyFrom, "%-14sC", 568).OnExit(UserRightsCopy),
  };
}

}  // namespace

// Built at the first call and then shared: the screen makes its fields from it, and showing and
// collecting use the same bindings.
const FieldBindings& UserAccessFieldTable() {
  static const FieldBindings table = UserAccessBindings();
  return table;
}

int EditUserAccess() {
  UserAccessScreen screen;
  screen.form.controller = &screen;
  TagForm& form = screen.form;
  PkSessionStart(&form);
  int result = 0;
  // The chain stops at the first failure and result stays 0; it becomes 1 only after the form has
  // run.
  if (screen.users.Open(kUserFile, nx::kModeNormal, OpenReport::kAll) == 0 && screen.whse.Open() == 0 &&
      PkTemplateLoad(&form, screen.fields.data(), 1)) {
    ScreenColorsGet(form.window.colors, kColorsEntry);
    std::snprintf(form.window.resource, sizeof form.window.resource, "RSEditUserAccess");
    if (PkWindowOpen(&form.window, 3, 9, 10, 71, kPkFrameDouble, 1, 32, nullptr) == 0) {
      PkWindowPrepare(&form.window);
      ScreenKeysInit(&form.keys, kKeysLookup | kKeysDelete | kKeysF10Save, kKeyLines);
      PkKeyBind(&form.keys, kPkKeyF3, UserPermitsKey);
      PkKeyBind(&form.keys, kPkKeyF5, UserLookupKey);
      PkKeyBind(&form.keys, kPkKeyF6, UserDeleteKey);
      PkKeyBind(&form.keys, kPkKeyF7, UserWhseListKey);
      PkKeyBind(&form.keys, kPkKeyF10, UserSave);
      PkKeyFinish(&form.keys);
      form.startRoutine = UserNew;
      form.leaveRoutine = UserLeave;
      PkFormRun(&form);
      PkWindowClose(&form.window);
      result = 1;
    }
  }
  // This cleanup runs on each path, including those where a file, the template or the window did
  // not open. It comes before screen is destroyed, while the users handle is still there for the
  // unlock.
  NxUnlock(nx::kOpUnlockAll, screen.users.get(), 0);
  screen.whse.Close();
  screen.whse.WhseClose();
  PkSessionEnd(&form);
  return result;
}

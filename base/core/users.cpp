/*
 * Signs users on and decides which commands, rights and warehouses they may use. Both the sign-on
 * screen and the silent sign-on go through SignOnCheck, which leaves the access level and user id
 * in the shared state for the later checks. Passwords are kept as hashes in records of their own
 * while the password field holds only a marker, and an older reversible password is replaced by a
 * hash when it matches. PasswordsLoad must succeed before the supervisor can sign on. Setting a
 * password changes hash and marker in one transaction, since a marker without its hash lets nobody
 * in.
 */
#include "core/users.h"

#include <crypt.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "records/passwordhash_record.h"
#include "records/passwordspref_record.h"
#include "records/pref_record.h"
#include "records/secfunction_record.h"
#include "records/systempref_record.h"
#include "records/user_record.h"
#include "records/userwhse_record.h"

// Each command lists three rights, any one of which is enough for UserMenuAllowed; command 123
// needs 159, 210 or 211. EditRow stops at 9999, so that row must stay last.
const EditRightsRow EditRightsTable[] = {
    {120, {16, 204, 205}}, {121, {17, 206, 207}}, {122, {18, 208, 209}}, {250, {19, 212, 213}},
    {123, {159, 210, 211}}, {124, {20, 214, 215}}, {125, {21, 216, 217}}, {126, {22, 224, 225}},
    {127, {23, 222, 223}}, {133, {28, 218, 219}}, {134, {29, 220, 221}}, {9999, {0, 0, 0}},
};

namespace {

constexpr int kOpOpen = -100;
constexpr int kSecurityFlag = 16;  // option of "0System": user security
constexpr int kPasswordField = 15;
constexpr int kLockTries = 10;

// Clear form of the marker a password field holds once its password is
// hashed. Its first byte cannot be typed, so no typed password equals it.
constexpr char kHashMarker[] = "\x01HASHED";

PasswordsPref g_passwords{};
bool g_passwordsLoaded = false;
int g_silentFailures = 0;  // of the checks without a screen, for the process
char g_launchId[kUserIdSize + 1] = {};
char g_launchPassword[kUserIdSize + 1] = {};

void Wipe(void* p, size_t n) {
  // Writes through volatile cannot be dropped by the compiler, even when the memory is not read
  // again.
  volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
  while (n--) *v++ = 0;
}

void Message(int number) { MsgShow(number, 1); }

SharedState* State() { return SharedStateGet(); }

bool IsSupervisorLevel() { return State()->accessLevel == kAccessSupervisor; }

// ---- Files -------------------------------------------------------------------

// The caller's handle, or the file opened here (failures reported).
int16_t Open(FileHandle* file, int number, int16_t given = 0) {
  return static_cast<int16_t>(file->Use(given, number, nx::kModeNormal, OpenReport::kAll));
}

// A password hash in the making: wiped on every way out.
struct HashText {
  char text[kPasswordHashSize] = {};
  ~HashText() { Wipe(text, sizeof text); }
};

// How the password records are read: another user's lock is waited for.
constexpr PrefReadMode kPasswordsRead{.tries = kLockTries};

// A missing ZORGNRL is reported here too: the caller refuses on it.
int16_t SystemPrefRead(int16_t handle, TagSystemPref* sys) {
  int st = PrefRead(handle, sys);
  if (st == nx::kFileNotFound) MsgDbError(st, 0, kOpOpen, kFileGnrl, 0);
  return static_cast<int16_t>(st);
}

void UserKey(const char* userId, char key[kUserIdSize]) {
  std::memset(key, 0, kUserIdSize);
  if (userId) std::strncpy(key, userId, kUserIdSize - 1);
}

int16_t UserRead(int16_t handle, const char* userId, UserRec* rec) {
  char key[kUserIdSize];
  UserKey(userId, key);
  return NxRead(nx::kOpGetEqual, handle, key, rec, sizeof *rec);
}

// ---- Password fields -----------------------------------------------------------

using CharFn = unsigned char (*)(unsigned char);

// The clear form of a 15-byte stored field, trailing blanks dropped.
std::string FieldClear(const char* stored, CharFn toClear = PkCharToClear) {
  // The extra byte ends the text, since the stored 15 bytes need not hold a NUL. The local copy is
  // wiped before returning.
  char text[kPasswordField + 1];
  for (int i = 0; i < kPasswordField; ++i) text[i] = static_cast<char>(toClear(static_cast<unsigned char>(stored[i])));
  text[kPasswordField] = '\0';
  PkTextTrimRight(text);
  std::string s = text;
  Wipe(text, sizeof text);
  return s;
}

void FieldSetMarker(char* stored, bool hashed, CharFn toStored = PkCharToStored) {
  std::memset(stored, 0, kPasswordField);
  // No password leaves the field all zero. Otherwise the seven marker characters go through the
  // same mapping as a password, so FieldClear gives the marker back.
  if (!hashed) return;
  for (size_t i = 0; i < sizeof kHashMarker - 1; ++i)
    stored[i] = static_cast<char>(toStored(static_cast<unsigned char>(kHashMarker[i])));
}

bool IsMarker(const std::string& clear) { return clear == kHashMarker; }

std::string TrimmedTyped(const char* typed) {
  // Cuts to 63 characters and drops trailing blanks. Setting and checking a password both come
  // through here, so they hash the same text.
  char text[64] = {};
  if (typed) std::snprintf(text, sizeof text, "%s", typed);
  PkTextTrimRight(text);
  std::string s = text;
  Wipe(text, sizeof text);
  return s;
}

// ---- Hashes --------------------------------------------------------------------

struct CryptArea {
  // Zeroed on allocation, as crypt expects before its first use, and kept on the heap because the
  // structure is large.
  CryptArea() : data(new crypt_data()) {}
  ~CryptArea() { Wipe(data.get(), sizeof *data); }
  std::unique_ptr<crypt_data> data;
};

bool HashMake(const std::string& password, char* out, size_t size) {
  char salt[CRYPT_GENSALT_OUTPUT_SIZE];
  // The $y$ prefix selects yescrypt, and a null pointer for the random bytes makes the library
  // fetch its own, so equal passwords get different hashes.
  if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, salt, sizeof salt)) return false;
  CryptArea area;
  const char* hash = crypt_rn(password.c_str(), salt, area.data.get(), sizeof *area.data);
  // crypt marks a failure by a result that starts with an asterisk. A hash that would not fit is
  // refused, because a shortened one could never match.
  if (!hash || hash[0] == '*' || std::strlen(hash) >= size) return false;
  std::snprintf(out, size, "%s", hash);
  return true;
}

bool HashVerify(const std::string& password, const char* hash) {
  if (!hash || hash[0] != '$') return false;
  CryptArea area;
  // The stored hash carries its method and salt, so passing it as the setting repeats the same
  // computation on the typed password.
  const char* made = crypt_rn(password.c_str(), hash, area.data.get(), sizeof *area.data);
  if (!made || made[0] == '*') return false;
  size_t n = std::strlen(hash);
  if (std::strlen(made) != n) return false;
  // Each byte is compared even after a difference, so the time taken does not tell where the
  // hashes part.
  unsigned char diff = 0;
  for (size_t i = 0; i < n; ++i) diff |= static_cast<unsigned char>(made[i] ^ hash[i]);
  return diff == 0;
}

// The owner letter comes first, then the user id, then blanks up to the closing NUL. Supervisor
// and override hashes have no id, so their owner letters must differ.
void HashKey(char owner, const char* userId, char key[kPrefKeySize]) {
  std::memset(key, ' ', kPrefKeySize - 1);
  key[kPrefKeySize - 1] = '\0';
  key[0] = owner;
  if (userId) {
    size_t n = strnlen(userId, kUserIdSize - 1);
    std::memcpy(key + 1, userId, n);
  }
}

int16_t HashRead(int16_t gnrl, char owner, const char* userId, PasswordHashRec* rec) {
  char key[kPrefKeySize];
  HashKey(owner, userId, key);
  // Reports are off because a missing hash is an ordinary answer; the callers report other
  // failures.
  return static_cast<int16_t>(PrefRead(gnrl, key, rec, {.report = false}));
}

// Writes (hash non-null) or removes the owner's hash record.
int16_t HashStore(int16_t gnrl, char owner, const char* userId, const char* hash) {
  PasswordHashRec rec{};
  // This read tells insert from update, and it also makes the record current for the update or
  // delete below.
  int16_t st = HashRead(gnrl, owner, userId, &rec);
  if (st != nx::kOk && st != nx::kKeyNotFound) {
    MsgDbError(st, 0, nx::kOpGetEqual, kFileGnrl, 0);
    return st;
  }
  const bool exists = st == nx::kOk;
  int16_t op;
  if (!hash) {
    if (!exists) return nx::kOk;
    op = nx::kOpDelete;
  } else {
    HashKey(owner, userId, rec.key);
    std::memset(rec.hash, 0, sizeof rec.hash);
    std::snprintf(rec.hash, sizeof rec.hash, "%s", hash);
    op = exists ? nx::kOpUpdate : nx::kOpInsert;
  }
  char keyBuf[kPrefKeySize];
  st = NxWrite(op, gnrl, keyBuf, &rec, sizeof rec);
  Wipe(&rec, sizeof rec);
  if (st != nx::kOk) MsgDbError(st, 0, op, kFileGnrl, 0);
  return st;
}

// A typed password against a field (clear form) and, for a hashed one, the
// owner's hash. *legacy: the field held an older reversible password that
// matched, which the caller replaces by a hash.
bool PasswordMatches(const std::string& field, char owner, const char* userId, const std::string& typed,
                     bool* legacy) {
  *legacy = false;
  // A marker says that the hash record decides, so the typed text is not compared with the field
  // itself.
  if (IsMarker(field)) {
    FileHandle gnrl;
    if (Open(&gnrl, kFileGnrl) != nx::kOk) return false;
    PasswordHashRec rec{};
    int16_t st = HashRead(gnrl.get(), owner, userId, &rec);
    gnrl.Close();
    if (st != nx::kOk) {
      if (st != nx::kKeyNotFound) MsgDbError(st, 0, nx::kOpGetEqual, kFileGnrl, 0);
      return false;  // a marker without its hash lets nobody in
    }
    bool ok = HashVerify(typed, rec.hash);
    Wipe(&rec, sizeof rec);
    return ok;
  }
  // An unhashed field is compared directly. Two empty strings match too, but then legacy stays
  // false, as there is nothing to hash.
  if (field != typed) return false;
  *legacy = !field.empty();
  return true;
}

bool SupervisorBlank() {
  // Passwords that cannot be loaded do not count as blank, so the checks stay closed when the
  // record is unreadable.
  if (!g_passwordsLoaded && !PasswordsLoad(nullptr)) return false;
  return PkTextIsBlank(PasswordEntryGet(kSupervisorPasswordEntry));
}

std::string SupervisorField() {
  const char* e = PasswordEntryGet(kSupervisorPasswordEntry);
  char text[kPasswordField + 1] = {};
  std::memcpy(text, e, kPasswordField);
  PkTextTrimRight(text);
  std::string s = text;
  Wipe(text, sizeof text);
  return s;
}

// 1 empty, 0 users on file, -1 unreadable (reported).
int UserFileState(int16_t handle) {
  UserRec rec;
  char key[kUserIdSize];
  int16_t st = NxRead(nx::kOpGetFirst, handle, key, &rec, sizeof rec);
  if (st == nx::kOk) return 0;
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile) return 1;
  MsgDbError(st, 0, nx::kOpGetFirst, kUserFile, 0);
  return -1;
}

void RightMessage(int mode) {
  if (mode == kRightMessageChange) Message(kMsgRightMissingChange);
  else if (mode == kRightMessageOpen) Message(kMsgRightMissingOpen);
  else if (mode != kRightNoMessage) Message(kMsgRightMissing);
}

const EditRightsRow* EditRow(int command) {
  for (const EditRightsRow* r = EditRightsTable; r->command != 9999; ++r)
    if (r->command == command) return r;
  return nullptr;
}

// ---- Signing on ------------------------------------------------------------------

enum class SignOn { kSignedOn, kBlankId, kInvalidId, kWrongPassword, kError };

void SignOnAs(int level, const char* userId) {
  State()->accessLevel = level;
  // The whole id is cleared first, so a shorter id leaves no tail of the one before. The
  // supervisor signs on with no id here; SignedOnUserId supplies the name.
  std::memset(State()->userId, 0, sizeof State()->userId);
  if (userId) std::memcpy(State()->userId, userId, strnlen(userId, kUserIdSize - 1));
}

SignOn SignOnCheck(int16_t users, const char* typedId, const char* typedPassword) {
  char cleaned[64] = {};
  if (typedId) std::snprintf(cleaned, sizeof cleaned, "%s", typedId);
  PkTextNormalize(cleaned, kPkTrimBoth);
  const std::string typed = TrimmedTyped(typedPassword);
  bool legacy = false;
  // The supervisor's id is recognised before the user file is read, so this sign-on works without
  // a user record.
  if (std::strcmp(cleaned, kSupervisorId) == 0) {
    if (!g_passwordsLoaded) return SignOn::kError;
    const std::string field = SupervisorField();
    if (!PasswordMatches(field, kPasswordOwnerSupervisor, nullptr, typed, &legacy)) return SignOn::kWrongPassword;
    // Only now is the old password known to be right, so it is replaced by a hash. The sign-on
    // stands whatever this call returns.
    if (legacy) SupervisorPasswordSet(typed.c_str());
    SignOnAs(kAccessSupervisor, nullptr);
    return SignOn::kSignedOn;
  }
  if (PkTextIsBlank(typedId)) return SignOn::kBlankId;
  UserRec rec;
  int16_t st = UserRead(users, typedId, &rec);
  if (st == nx::kKeyNotFound) return SignOn::kInvalidId;
  if (st != nx::kOk) {
    MsgDbError(st, 0, nx::kOpGetEqual, kUserFile, 0);
    return SignOn::kError;
  }
  // Taken from the record rather than from the typing, since UserPasswordSet files the hash under
  // the record's own id. It is copied out before the record is wiped.
  char id[kUserIdSize];
  std::memcpy(id, rec.userId, sizeof id);
  id[kUserIdSize - 1] = '\0';
  const bool ok = PasswordMatches(FieldClear(rec.password), kPasswordOwnerUser, id, typed, &legacy);
  Wipe(&rec, sizeof rec);
  if (!ok) return SignOn::kWrongPassword;
  if (legacy) UserPasswordSet(users, id, typed.c_str());
  SignOnAs(kAccessUser, id);
  return SignOn::kSignedOn;
}

// The sign-on screen's state.
struct LoginScreen : PkFormController {
  TagForm form{};
  FieldTableEntry fields[3]{};
  FileHandle users;
  // Set when the user leaves or has used up the tries. UserLogin needs it because kPkEnd also ends
  // the form after a good sign-on.
  bool cancelled = false;
  int failedTries = 0;
};

constexpr int kFieldUserId = 1;
constexpr int kFieldPassword = 2;

// Offers the station id as the user id when the field is blank, unless the station is DEFAULT.
int32_t LoginUserIdEnter(TagForm* form) {
  LoginScreen* login = PkController<LoginScreen>(form);
  if (!login) return kPkGoOn;
  FieldTableEntry* f = login->fields;
  if (!PkTextIsBlank(PkFieldText(f, kFieldUserId).c_str())) return kPkGoOn;
  char station[sizeof State()->stationId + 1] = {};
  std::memcpy(station, State()->stationId, sizeof State()->stationId);
  PkTextTrim(station);
  if (station[0] && std::strcmp(station, "DEFAULT") != 0) {
    station[kUserIdSize - 1] = '\0';
    PkFieldSet(f, kFieldUserId, station);
  }
  return kPkGoOn;
}

// Turns the outcome of SignOnCheck into the form's next step. Only a wrong password adds to
// failedTries and clears the password field; the other refusals put the cursor back on the user
// id.
int32_t LoginContinue(TagForm* form) {
  LoginScreen* login = PkController<LoginScreen>(form);
  if (!login) return kPkStay;
  FieldTableEntry* f = login->fields;
  char id[kUserIdSize + 1] = {};
  char password[64] = {};
  PkFieldGet(f, kFieldUserId, id, sizeof id);
  PkFieldGet(f, kFieldPassword, password, sizeof password);
  SignOn result = SignOnCheck(login->users.get(), id, password);
  Wipe(password, sizeof password);
  switch (result) {
    case SignOn::kSignedOn:
      return kPkEnd;
    case SignOn::kBlankId:
      PkFieldCursor(f, kFieldUserId);
      return kPkCursorPlaced;
    case SignOn::kInvalidId:
      Message(kMsgUserNotOnFile);
      PkFieldCursor(f, kFieldUserId);
      return kPkCursorPlaced;
    case SignOn::kError:
      PkFieldCursor(f, kFieldUserId);
      return kPkCursorPlaced;
    case SignOn::kWrongPassword:
      break;
  }
  PkFieldSet(f, kFieldPassword, "");
  // Counted before the comparison: with a limit of 3 the third wrong password closes the screen.
  if (++login->failedTries >= kSignOnMaxTries) {
    Message(kMsgSignOnTooManyTries);
    login->cancelled = true;
    return kPkEnd;
  }
  Message(kMsgWrongPassword);
  PkFieldCursor(f, kFieldPassword);
  return kPkCursorPlaced;
}

int32_t LoginLeave(TagForm* form) {
  LoginScreen* login = PkController<LoginScreen>(form);
  if (!login) return kPkGoOn;
  int choice = PkMessageBox({"You must enter a valid User Id followed by a",
                             "valid Password to enter this company's records."},
                            "\x01OK,Cancel", 0, kPkBoxQuestion, PkAppTitle());
  if (choice != 2) return kPkStay;
  login->cancelled = true;
  return kPkEnd;
}

FieldTableEntry LoginField(uint8_t number, uint8_t row, const char* picture) {
  FieldTableEntry e{};
  e.number = number;
  e.row = row;
  e.column = 14;
  std::snprintf(e.format, sizeof e.format, "%s", picture);
  e.options = kPkOptNoLookup;
  return e;
}

void LaunchWipe() {
  Wipe(g_launchPassword, sizeof g_launchPassword);
  Wipe(g_launchId, sizeof g_launchId);
}

}  // namespace

// ---- Passwords record ------------------------------------------------------------

int PasswordsLoad(int* status) {
  // Cleared first, so every failure below leaves the passwords marked as not loaded.
  g_passwordsLoaded = false;
  FileHandle gnrl;
  int16_t st = Open(&gnrl, kFileGnrl);
  if (st == nx::kOk) {
    PasswordsPref rec;
    st = static_cast<int16_t>(PrefRead(gnrl.get(), &rec, kPasswordsRead));
    gnrl.Close();
    if (st == nx::kOk) {
      for (auto& entry : rec.entries)
        for (char& c : entry) c = static_cast<char>(PkCharToClear(static_cast<unsigned char>(c)));
      Wipe(&g_passwords, sizeof g_passwords);
      g_passwords = rec;
      Wipe(&rec, sizeof rec);
      g_passwordsLoaded = true;
      return 1;
    }
  }
  // Entries of an earlier load do not survive a failed one. The status is handed out only on
  // failure; the result is 1 or 0.
  Wipe(&g_passwords, sizeof g_passwords);
  if (status) *status = st;
  return 0;
}

const char* PasswordEntryGet(int i) {
  // The pointer leads into g_passwords, so the text it shows changes with the next PasswordsLoad.
  if (i < 0 || i >= kPasswordEntries) return nullptr;
  return g_passwords.entries[i];
}

// ---- Checks ------------------------------------------------------------------------

bool SecurityIsOn(int16_t gnrlHandle) {
  // A missing user file counts as security on, as does a settings record that cannot be read: in
  // doubt the checks stay strict.
  if (!FileExists(nullptr, kUserFile)) return true;
  TagSystemPref sys;
  if (SystemPrefRead(gnrlHandle, &sys) != nx::kOk) return true;  // unknown: only the supervisor passes
  return sys.options[kSecurityFlag] == 'Y';
}

bool SecurityIsOnWith(const TagSystemPref& settings) {
  if (!FileExists(nullptr, kUserFile)) return true;
  return settings.options[kSecurityFlag] == 'Y';
}

// Saves looking for the user file on each call: the answer is kept in memo for this handle and
// change stamp. The option itself is always taken from settings.
bool SecurityIsOnWith(const TagSystemPref& settings, int16_t settingsHandle, SecurityMemo* memo) {
  uint64_t stamp = 0;
  // Without a usable stamp the memo is marked invalid with 0, a value this test does not accept as
  // a stamp, and the file is looked for directly.
  if (!memo || settingsHandle <= 0 || NxChangeStamp(settingsHandle, &stamp) != nx::kOk || stamp == 0) {
    if (memo) memo->stamp = 0;
    return SecurityIsOnWith(settings);
  }
  // The stamp is taken before the look: a commit after it moves the stamp.
  if (memo->handle != settingsHandle || memo->stamp != stamp) {
    memo->userFile = FileExists(nullptr, kUserFile);
    memo->handle = settingsHandle;
    memo->stamp = stamp;
  }
  if (!memo->userFile) return true;
  return settings.options[kSecurityFlag] == 'Y';
}

bool UserFileEmpty(int16_t userHandle) { return UserFileState(userHandle) == 1; }

// Passes in turn the supervisor, an installation with security off, and one with neither users nor
// a supervisor password; after that the user's record decides. A failed open or read refuses.
bool UserHasRight(int right, int16_t userHandle, const char* userId, int messageMode) {
  if (IsSupervisorLevel() || !SecurityIsOn()) return true;
  FileHandle users;
  if (Open(&users, kUserFile, userHandle) != nx::kOk) return false;
  if (UserFileState(users.get()) == 1 && SupervisorBlank()) return true;
  UserRec rec;
  int16_t st = UserRead(users.get(), userId, &rec);
  if (st == nx::kKeyNotFound) {
    if (messageMode != kRightNoMessage) Message(kMsgUserNotOnFile);
    return false;
  }
  if (st != nx::kOk) {
    MsgDbError(st, 0, nx::kOpGetEqual, kUserFile, 0);
    return false;
  }
  // Rights are numbered from 1, so right 16 is rights[15]. A number outside the table is refused
  // before the array is touched.
  const bool granted =
      right >= 1 && right <= kUserRightCount && PkCharToClear(static_cast<unsigned char>(rec.rights[right - 1])) == 'Y';
  Wipe(&rec, sizeof rec);
  if (!granted) RightMessage(messageMode);
  return granted;
}

// Looks up the command's function number in the security file and asks UserHasRight for it.
// Commands 602 and 116 are open to everyone, and a command without a row is refused.
bool UserCanRunCommand(int command, int messageMode) {
  if (IsSupervisorLevel() || command == 602 || command == 116) return true;
  if (!SecurityIsOn()) return true;
  FileHandle security;
  if (security.Open(kSecurityFile, nx::kModeReadOnly, OpenReport::kAll) != nx::kOk) return false;
  NxSetDefaults(security.get(), kSecFunctionKeyCommand, -1);
  int16_t key = static_cast<int16_t>(command);
  SecFunctionRec row;
  int16_t st = NxRead(nx::kOpGetEqual, security.get(), &key, &row, sizeof row);
  security.Close();
  if (st == nx::kKeyNotFound) return false;
  if (st != nx::kOk) {
    MsgDbError(st, 0, nx::kOpGetEqual, kSecurityFile, 0);
    return false;
  }
  char userId[kUserIdSize];
  std::memcpy(userId, State()->userId, sizeof userId);
  userId[kUserIdSize - 1] = '\0';
  return UserHasRight(row.functionNumber, 0, userId, messageMode);
}

bool UserAccessCheck(int accessLevel) {
  const int command = State()->command;
  // The level tested is the argument, not the shared one. Commands in EditRightsTable pass here;
  // UserMenuAllowed is what weighs their three rights.
  if (command == 110 || command == 101 || accessLevel == kAccessSupervisor || EditRow(command)) return true;
  if (!SecurityIsOn()) return true;
  return UserCanRunCommand(command, 1);
}

bool UserMenuAllowed(int command, const char* userId, int ask) {
  const EditRightsRow* row = EditRow(command);
  if (!row) return false;
  // Asked without messages, so a user lacking the first right but holding the third sees none, and
  // a full refusal shows at most one refusal message.
  for (int32_t right : row->rights)
    if (UserHasRight(right, 0, userId, kRightNoMessage)) return true;
  if (ask) Message(kMsgUserNotOnFile);
  return false;
}

// Answers true in doubt: an unreadable file or an unknown user counts as restricted, and so does
// any limit other than N.
bool UserWarehouseRestricted(int16_t userHandle, const char* userId, int ask) {
  if (!SecurityIsOn()) return false;
  FileHandle users;
  if (Open(&users, kUserFile, userHandle) != nx::kOk) return true;
  if (UserFileState(users.get()) == 1 && SupervisorBlank()) return false;
  UserRec rec;
  int16_t st = UserRead(users.get(), userId, &rec);
  if (st == nx::kOk) {
    const bool restricted = rec.warehouseLimit != 'N';
    Wipe(&rec, sizeof rec);
    return restricted;
  }
  if (st == nx::kKeyNotFound) {
    if (ask) Message(kMsgUserNotOnFile);
  } else {
    MsgDbError(st, 0, nx::kOpGetEqual, kUserFile, 0);
  }
  return true;
}

bool UserWarehouseAllowed(int16_t whseHandle, const char* userId, const char* warehouse, int ask) {
  if (IsSupervisorLevel() || PkTextIsBlank(warehouse)) return true;
  if (!UserWarehouseRestricted(0, userId, ask)) return true;
  FileHandle rows;
  if (Open(&rows, kUserWarehouseFile, whseHandle) != nx::kOk) return false;
  // The key is the user id in kUserIdSize zero-padded bytes followed by the warehouse code in
  // stored form. That a row exists is the permission; its contents are not looked at.
  char key[kUserWhseRowSize] = {};
  std::strncpy(key, userId ? userId : "", kUserIdSize - 1);
  CodeStoredForm(key + kUserIdSize, CodeView(warehouse, kUserWhseRowSize - kUserIdSize - 1), kWarehouseCodeChars);
  UserWhseRow row;
  int16_t st = NxRead(nx::kOpGetEqual, rows.get(), key, &row, sizeof row);
  if (st == nx::kOk) return true;
  if (st == nx::kKeyNotFound) {
    if (ask) Message(kMsgWarehouseNotAllowed);
  } else {
    MsgDbError(st, 0, nx::kOpGetEqual, kUserWarehouseFile, 0);
  }
  return false;
}

// ---- Signing on ----------------------------------------------------------------------

bool UserLogin() {
  if (!PasswordsLoad(nullptr)) return false;
  TagSystemPref sys;
  if (SystemPrefRead(0, &sys) != nx::kOk) return false;
  // Older passwords are hashed before the first check, even when security is off. The settings
  // read above may be outdated by this, but only the security option is used from them.
  PasswordsUpgrade();
  if (sys.options[kSecurityFlag] != 'Y') return true;

  LoginScreen screen;
  if (Open(&screen.users, kUserFile) != nx::kOk) return false;
  // The form routines find this object through the controller, so it has to live until the form
  // has ended.
  screen.form.controller = &screen;
  screen.fields[0] = LoginField(kFieldUserId, 1, "%-14s");
  screen.fields[0].entryRoutine = LoginUserIdEnter;
  screen.fields[1] = LoginField(kFieldPassword, 3, "%-14sP");
  TagForm& form = screen.form;
  PkSessionStart(&form);
  PkTemplateLoad(&form, screen.fields, kFieldUserId);
  ScreenColorsGet(form.window.colors, 5);
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSGetUserPassword");
  PkWindowOpen(&form.window, 4, 25, 10, 77, kPkFrameDouble, 1, 32, nullptr);
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, kKeysF10Continue, 0);
  PkKeyBind(&form.keys, kPkKeyF10, LoginContinue);
  PkKeyUnbind(&form.keys, kPkKeyF2);
  PkKeyFinish(&form.keys);
  form.leaveRoutine = LoginLeave;
  PkFormRun(&form);
  const bool escaped = PkFormEscaped(&form) || screen.cancelled;
  PkFieldSet(screen.fields, kFieldPassword, "");
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  screen.users.Close();
  // A refused sign-on must not leave an earlier user's id or supervisor level in the shared state.
  if (escaped) SignOnAs(kAccessUser, nullptr);
  return !escaped;
}

int CheckSilentUserId(int* securityOn, const char* userId, int* idValid, const char* password,
                      int* passwordValid) {
  *idValid = *passwordValid = 0;
  // The count is kept for the process; once the limit is reached, the check refuses before it
  // looks at a password.
  if (g_silentFailures >= kSignOnMaxTries) return 0;
  if (!PasswordsLoad(nullptr)) return 0;
  TagSystemPref sys;
  if (SystemPrefRead(0, &sys) != nx::kOk) return 0;
  *securityOn = sys.options[kSecurityFlag] == 'Y';
  // Returns 1 with idValid and passwordValid still 0, so the caller has to look at securityOn
  // first.
  if (!*securityOn) return 1;
  FileHandle users;
  if (Open(&users, kUserFile) != nx::kOk) return 0;
  *idValid = *passwordValid = 1;
  SignOn result = SignOnCheck(users.get(), userId, password);
  users.Close();
  switch (result) {
    case SignOn::kSignedOn:
      g_silentFailures = 0;
      return 1;
    case SignOn::kBlankId:
    case SignOn::kInvalidId:
      *idValid = 0;
      break;
    case SignOn::kWrongPassword:
      *passwordValid = 0;
      break;
    case SignOn::kError:
      *idValid = 0;
      return 0;
  }
  // Blank and unknown ids count as failures like wrong passwords; an error has returned above and
  // does not.
  ++g_silentFailures;
  return 1;
}

void SilentFailuresResetForTests() { g_silentFailures = 0; }

void UserLaunchDataSet(const char* userId, const char* password) {
  LaunchWipe();
  if (userId) std::snprintf(g_launchId, sizeof g_launchId, "%s", userId);
  if (password) std::snprintf(g_launchPassword, sizeof g_launchPassword, "%s", password);
}

// Both buffers need kUserIdSize + 1 bytes. The result is 0 when the limit is reached or the check
// could not be made, otherwise 1, and then signedOn and retry tell the outcome.
int UserSilentLogin(char* userId, char* password, int* retry, int* signedOn) {
  *retry = *signedOn = 0;
  std::snprintf(userId, kUserIdSize + 1, "%s", g_launchId);
  std::snprintf(password, kUserIdSize + 1, "%s", g_launchPassword);
  if (PkTextIsBlank(userId)) {
    // Every way out wipes the launch data, so it serves one attempt only.
    LaunchWipe();
    return 1;
  }
  if (g_silentFailures >= kSignOnMaxTries) {
    LaunchWipe();
    Message(kMsgSignOnTooManyTries);
    return 0;
  }
  *retry = 1;
  int securityOn = 0, idValid = 0, passwordValid = 0;
  int rc = CheckSilentUserId(&securityOn, g_launchId, &idValid, g_launchPassword, &passwordValid);
  LaunchWipe();
  const char* title = PkAppTitle();
  if (rc == 0) {
    PkMessageBox({"Unexpected error while validating user id and password. Please try again."}, nullptr, 0,
                 kPkBoxPlain, title);
    return 0;
  }
  if (!securityOn) {
    *retry = 0;
  } else if (!idValid) {
    PkMessageBox({"Invalid user id. Please try again."}, nullptr, 0, kPkBoxPlain, title);
  } else if (!passwordValid) {
    PkMessageBox({"Invalid user password. Please try again."}, nullptr, 0, kPkBoxPlain, title);
  } else {
    *signedOn = 1;
    *retry = 0;
  }
  return 1;
}

// ---- Setting passwords ------------------------------------------------------------------

int UserPasswordSet(int16_t userHandle, const char* userId, const char* password) {
  const std::string clear = TrimmedTyped(password);
  HashText hash;
  // The slow hashing comes before the transaction begins, so the transaction does not last through
  // it. An empty password needs no hash: its record is removed below.
  if (!clear.empty() && !HashMake(clear, hash.text, sizeof hash.text)) return -1;
  FileHandle users, gnrl;
  if (int16_t st = Open(&users, kUserFile, userHandle)) return st;
  if (int16_t st = Open(&gnrl, kFileGnrl)) return st;
  // Returning without Commit lets the destructor abort a transaction begun here, which takes back
  // the hash if the marker could not be written. Declared after the files, the scope ends before
  // they close.
  TxnScope txn(kFileGnrl);
  if (int begun = txn.Begin()) return begun;
  UserRec rec;
  int16_t st = UserRead(users.get(), userId, &rec);
  if (st != nx::kOk) {
    MsgDbError(st, 0, nx::kOpGetEqual, kUserFile, 0);
  } else {
    char id[kUserIdSize];
    std::memcpy(id, rec.userId, sizeof id);
    id[kUserIdSize - 1] = '\0';
    st = HashStore(gnrl.get(), kPasswordOwnerUser, id, clear.empty() ? nullptr : hash.text);
    if (st == nx::kOk) {
      FieldSetMarker(rec.password, !clear.empty());
      char key[kUserIdSize];
      st = NxWrite(nx::kOpUpdate, users.get(), key, &rec, sizeof rec);
      if (st != nx::kOk) MsgDbError(st, 0, nx::kOpUpdate, kUserFile, 0);
    }
    // Inside a transaction begun elsewhere this ends nothing and gives 0; the outer scope decides.
    if (st == nx::kOk) st = static_cast<int16_t>(txn.Commit());
  }
  Wipe(&rec, sizeof rec);
  return st;
}

int UserPasswordRemove(const char* userId) {
  FileHandle gnrl;
  if (int16_t st = Open(&gnrl, kFileGnrl)) return st;
  return HashStore(gnrl.get(), kPasswordOwnerUser, userId, nullptr);
}

int SupervisorPasswordSet(const char* password) {
  const std::string clear = TrimmedTyped(password);
  // While security is on the supervisor may not be left without a password; -2 tells this apart
  // from -1, a failed hash.
  if (clear.empty() && SecurityIsOn()) return -2;
  HashText hash;
  if (!clear.empty() && !HashMake(clear, hash.text, sizeof hash.text)) return -1;
  int16_t st;
  {
    FileHandle gnrl;
    if ((st = Open(&gnrl, kFileGnrl))) return st;
    TxnScope txn(kFileGnrl);
    if (int begun = txn.Begin()) return begun;
    // The hash first: an update writes the record read last on the handle.
    st = HashStore(gnrl.get(), kPasswordOwnerSupervisor, nullptr, clear.empty() ? nullptr : hash.text);
    PasswordsPref rec{};
    int16_t op = nx::kOpUpdate;
    if (st == nx::kOk) {
      PrefReadMode mode = kPasswordsRead;
      // A passwords record that does not exist yet is no error: an empty one is built and inserted
      // instead of updated.
      mode.reportMissingRecord = false;
      st = static_cast<int16_t>(PrefRead(gnrl.get(), &rec, mode));
      if (st == nx::kKeyNotFound) {
        std::memcpy(rec.key, kPrefKeyPasswords, sizeof rec.key);
        op = nx::kOpInsert;
        st = nx::kOk;
      }
    }
    if (st == nx::kOk) {
      FieldSetMarker(rec.entries[kSupervisorPasswordEntry], !clear.empty());
      char key[kPrefKeySize];
      st = NxWrite(op, gnrl.get(), key, &rec, sizeof rec);
      if (st != nx::kOk) MsgDbError(st, 0, op, kFileGnrl, 0);
    }
    if (st == nx::kOk) st = static_cast<int16_t>(txn.Commit());
    Wipe(&rec, sizeof rec);
  }
  // Reads the record again so that the copy in memory shows the new marker. The inner block has
  // closed the file and ended its transaction scope by now.
  if (st == nx::kOk) PasswordsLoad(nullptr);
  return st;
}

bool SupervisorPasswordIsSet() { return PasswordsLoad(nullptr) && !SupervisorBlank(); }

bool SupervisorPasswordMatches(const char* typed) {
  if (!PasswordsLoad(nullptr) || SupervisorBlank()) return false;
  bool legacy = false;
  const std::string text = TrimmedTyped(typed);
  if (!PasswordMatches(SupervisorField(), kPasswordOwnerSupervisor, nullptr, text, &legacy)) return false;
  if (legacy) SupervisorPasswordSet(text.c_str());
  return true;
}

int OverridePasswordSet(const char* password) {
  const std::string clear = TrimmedTyped(password);
  HashText hash;
  if (!clear.empty() && !HashMake(clear, hash.text, sizeof hash.text)) return -1;
  FileHandle gnrl;
  if (int16_t st = Open(&gnrl, kFileGnrl)) return st;
  TxnScope txn(kFileGnrl);
  if (int begun = txn.Begin()) return begun;
  TagSystemPref sys;
  // The hash goes first here too, so the settings record is the one read last when the update
  // comes.
  int16_t st = HashStore(gnrl.get(), kPasswordOwnerOverride, nullptr, clear.empty() ? nullptr : hash.text);
  if (st == nx::kOk) {
    st = static_cast<int16_t>(PrefRead(gnrl.get(), &sys, kPasswordsRead));
  }
  if (st == nx::kOk) {
    // The settings record has its own character mapping, the one OverridePasswordCheck reverses.
    FieldSetMarker(sys.overridePassword, !clear.empty(), PkSysCharToStored);
    char key[kPrefKeySize];
    st = NxWrite(nx::kOpUpdate, gnrl.get(), key, &sys, sizeof sys);
    if (st != nx::kOk) MsgDbError(st, 0, nx::kOpUpdate, kFileGnrl, 0);
  }
  if (st == nx::kOk) st = static_cast<int16_t>(txn.Commit());
  return st;
}

bool OverridePasswordCheck(const char* password) {
  TagSystemPref sys;
  if (SystemPrefRead(0, &sys) != nx::kOk) return false;
  const std::string field = FieldClear(sys.overridePassword, PkSysCharToClear);
  if (field.empty()) return false;  // no override password: nothing can be overridden
  bool legacy = false;
  const std::string typed = TrimmedTyped(password);
  if (!PasswordMatches(field, kPasswordOwnerOverride, nullptr, typed, &legacy)) return false;
  if (legacy) OverridePasswordSet(typed.c_str());
  return true;
}

int UserSecuritySet(bool on) {
  if (on && !SupervisorPasswordIsSet()) return -2;
  FileHandle gnrl;
  if (int16_t st = Open(&gnrl, kFileGnrl)) return st;
  TagSystemPref sys;
  PrefReadMode mode = kPasswordsRead;
  // The lock keeps other stations from changing the record between this read and the rewrite of
  // the whole record.
  mode.lockBias = nx::kLockSingleNoWait;
  int16_t st = static_cast<int16_t>(PrefRead(gnrl.get(), &sys, mode));
  if (st == nx::kOk) {
    sys.options[kSecurityFlag] = on ? 'Y' : 'N';
    char key[kPrefKeySize];
    st = NxWrite(nx::kOpUpdate, gnrl.get(), key, &sys, sizeof sys);
    if (st != nx::kOk) MsgDbError(st, 0, nx::kOpUpdate, kFileGnrl, 0);
  }
  NxUnlock(nx::kOpUnlockAll, gnrl.get(), 0);
  return st;
}

// Works through the supervisor, the override and the user passwords. A failed conversion does not
// stop the rest, and the first one gives the result.
int PasswordsUpgrade() {
  int result = nx::kOk;
  auto keep = [&result](int st) {
    if (st != nx::kOk && result == nx::kOk) result = st;
  };
  if (PasswordsLoad(nullptr)) {
    const std::string field = SupervisorField();
    if (!field.empty() && !IsMarker(field)) keep(SupervisorPasswordSet(field.c_str()));
  }
  {
    TagSystemPref sys;
    FileHandle gnrl;
    if (Open(&gnrl, kFileGnrl) == nx::kOk && PrefRead(gnrl.get(), &sys, {.tries = kLockTries, .report = false}) == nx::kOk) {
      const std::string field = FieldClear(sys.overridePassword, PkSysCharToClear);
      gnrl.Close();
      if (!field.empty() && !IsMarker(field)) keep(OverridePasswordSet(field.c_str()));
    }
  }
  if (!FileExists(nullptr, kUserFile)) return result;
  FileHandle users;
  if (Open(&users, kUserFile) != nx::kOk) return result;
  // The old passwords are collected first, because UserPasswordSet reads and writes through the
  // same handle and would disturb the walk with get-next.
  std::vector<std::pair<std::string, std::string>> legacy;
  UserRec rec;
  char key[kUserIdSize];
  for (int16_t op = nx::kOpGetFirst; NxRead(op, users.get(), key, &rec, sizeof rec) == nx::kOk; op = nx::kOpGetNext) {
    const std::string field = FieldClear(rec.password);
    if (!field.empty() && !IsMarker(field)) legacy.emplace_back(std::string(rec.userId, strnlen(rec.userId, kUserIdSize)), field);
  }
  Wipe(&rec, sizeof rec);
  for (auto& [id, clear] : legacy) {
    keep(UserPasswordSet(users.get(), id.c_str(), clear.c_str()));
    std::fill(clear.begin(), clear.end(), '\0');
  }
  return result;
}

std::string SignedOnUserId() {
  const SharedState* st = SharedStateGet();
  if (!st) return std::string();
  // The shared state holds no id for the supervisor, so the name comes from the constant.
  if (st->accessLevel == kAccessSupervisor) return kSupervisorId;
  return std::string(st->userId, strnlen(st->userId, sizeof st->userId));
}

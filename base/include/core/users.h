// Users, passwords and access rights: the supervisor MASTERUSER (access
// level 5, not on file), the users of ZORGEN3 with their 500 rights and
// warehouse restriction, ZORGEN4's warehouses, and ZORGEN2.DB's map from
// menu command to right; the sign-on screen and the silent sign-on.
//
// Passwords are kept as salted yescrypt hashes in ZORGNRL records keyed by
// owner (PasswordHashRec). The 15-byte password fields of the user record,
// "0Passwords" and "0System" hold a fixed marker in their stored form once a
// password is hashed, and are blank when there is none. A field that still
// holds an older reversible password is compared as it stands and replaced
// by a hash at the first chance.
#pragma once
#include <cstdint>
#include <string>

#include "core/export.h"

struct TagSystemPref;

inline constexpr int kAccessSupervisor = 5;
inline constexpr int kAccessUser = 0;
inline constexpr const char* kSupervisorId = "MASTERUSER";
inline constexpr int kSignOnMaxTries = 5;

// The signed-on user's id as rights and captions name it: the supervisor's
// fixed id, else the id typed at sign-on; empty before anyone signed on.
ZORBASE_API std::string SignedOnUserId();

// Message modes of UserHasRight and UserCanRunCommand.
inline constexpr int kRightNoMessage = 0;
inline constexpr int kRightMessageChange = 2;  // message 1865
inline constexpr int kRightMessageOpen = 3;    // message 1867

// Messages.
inline constexpr int kMsgSignOnTooManyTries = 11;
inline constexpr int kMsgUserNotOnFile = 1499;
inline constexpr int kMsgRightMissing = 1501;
inline constexpr int kMsgWrongPassword = 1543;
inline constexpr int kMsgWarehouseNotAllowed = 1617;
inline constexpr int kMsgRightMissingChange = 1865;
inline constexpr int kMsgRightMissingOpen = 1867;

// Edit-menu commands whose screens check their own rights; the table ends
// with command 9999.
struct EditRightsRow {
  int32_t command;
  int32_t rights[3];
};
extern const EditRightsRow EditRightsTable[];

// Reads "0Passwords" into the cache (texts in clear form). 1 loaded; 0 with
// the failing status in *status (may be null).
ZORBASE_API int PasswordsLoad(int* status);
// Entry i (0..5; 5 the supervisor's) of the cache, 15 bytes; null otherwise.
ZORBASE_API const char* PasswordEntryGet(int i);

// Whether user security counts as on: ZORGEN3 missing, "0System" flag 16
// set, or "0System" unreadable (reported). gnrlHandle 0: opened here.
ZORBASE_API bool SecurityIsOn(int16_t gnrlHandle = 0);
// The same from the "0System" settings the caller has just read.
ZORBASE_API bool SecurityIsOnWith(const TagSystemPref& settings);
// For a screen that saves again and again while it holds the settings file
// open (settingsHandle): whether ZORGEN3 is there is asked once and kept in
// the screen's memo while that file's change stamp stands (a commit of
// another station moves it). The memo lives no longer than the screen: this
// process's own file changes do not move the stamp.
struct SecurityMemo {
  int16_t handle = 0;
  uint64_t stamp = 0;
  bool userFile = false;
};
ZORBASE_API bool SecurityIsOnWith(const TagSystemPref& settings, int16_t settingsHandle, SecurityMemo* memo);

ZORBASE_API bool UserHasRight(int right, int16_t userHandle, const char* userId, int messageMode);
bool UserFileEmpty(int16_t userHandle);
ZORBASE_API bool UserCanRunCommand(int command, int messageMode);
// Dispatchers call it before a command: the current command of SharedState.
ZORBASE_API bool UserAccessCheck(int accessLevel);
ZORBASE_API bool UserMenuAllowed(int command, const char* userId, int ask);
ZORBASE_API bool UserWarehouseRestricted(int16_t userHandle, const char* userId, int ask);
ZORBASE_API bool UserWarehouseAllowed(int16_t whseHandle, const char* userId, const char* warehouse, int ask);

// The sign-on screen "RSGetUserPassword". True when signed on or security is
// off; false after Esc, too many wrong passwords or a failure.
ZORBASE_API bool UserLogin();

// Checks an id and password without a screen. 1 checked (flags set); 0 on a
// failure, or when too many checks in this process failed.
int CheckSilentUserId(int* securityOn, const char* userId, int* idValid, const char* password,
                                  int* passwordValid);
// Tests that run many sign-ons in one process start each from no failed
// check without a screen.
ZORBASE_API void SilentFailuresResetForTests();

// The sign-on of a program started for a given user: the id and password
// come from the launch data (UserLaunchDataSet), never from the command line
// or the environment. Both buffers hold at least 16 bytes. 1 done (see
// *retry and *signedOn); 0 on a failure, after a message.
ZORBASE_API int UserSilentLogin(char* userId, char* password, int* retry, int* signedOn);
// The starting program hands over what it was given through a channel of its
// own (a pipe, a prompt). The password is wiped once used.
void UserLaunchDataSet(const char* userId, const char* password);

// ---- Setting passwords (the maintenance screens) -----------------------------
// A blank password removes it. 0, or the failing status (reported); -1 for
// an unusable password or when the hash cannot be made.
// The user record must exist; it is updated with the marker together with
// the hash. userHandle 0: ZORGEN3 opened here.
ZORBASE_API int UserPasswordSet(int16_t userHandle, const char* userId, const char* password);
// Drops a deleted user's hash.
int UserPasswordRemove(const char* userId);
// Refused (-2) for a blank password while user security is on.
int SupervisorPasswordSet(const char* password);
bool SupervisorPasswordIsSet();
// Whether the typed text is the supervisor password; signs nobody on. False
// when none is set.
bool SupervisorPasswordMatches(const char* typed);
// The credit-override password of "0System".
int OverridePasswordSet(const char* password);
bool OverridePasswordCheck(const char* password);
// Switches flag 16 of "0System". Switching on is refused (-2) until a
// supervisor password exists. 0, or the failing status.
int UserSecuritySet(bool on);
// Replaces every older reversible password of the company by a hash.
// 0, or the first failing status.
ZORBASE_API int PasswordsUpgrade();

namespace ns_BASEPASS {
class CBasePasswords {
 public:
  CBasePasswords& operator=(const CBasePasswords&) { return *this; }
};
}  // namespace ns_BASEPASS

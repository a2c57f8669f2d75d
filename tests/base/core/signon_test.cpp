// Signing on: the sign-on screen, the check without a screen, the silent
// sign-on, and how passwords are kept; a password change that fails halfway
// keeps nothing and leaves no file open.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "core/users.h"
#include "records/passwordhash_record.h"
#include "records/systempref_record.h"
#include "records/user_record.h"
#include "usersfolder.h"

namespace {

using users::Company;
using users::Screens;

// Each test starts with security on, the supervisor password Boss-42 and one user, CLERK, whose
// password is s3cret!.
class SignOnTest : public Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so without this test the
    // set-up would go on in a folder that is not ready.
    if (HasFatalFailure()) return;
    // Wrong tries without a screen are counted across calls; left standing, they could lock out
    // the next test.
    SilentFailuresResetForTests();
    users::SecurityOn("Boss-42");
    AddUser("CLERK", "s3cret!");
    SignedOnAs(kAccessUser, nullptr);
  }

  static std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(SignOnTest, RightPasswordSignsOn) {
  // Quoted parts of a script are typed as text, bare words are keys.
  Screens screens("\"CLERK\" Enter \"s3cret!\" F10");
  EXPECT_TRUE(UserLogin());
  EXPECT_EQ(SharedStateGet()->accessLevel, kAccessUser);
  EXPECT_EQ(UserIdNow(), "CLERK");
  // The password field shows stars, never the typed text.
  EXPECT_TRUE(screens.Saw("*******"));
  EXPECT_FALSE(screens.Saw("s3cret!"));

  Screens boss("\"MASTERUSER\" Enter \"Boss-42\" F10");
  EXPECT_TRUE(UserLogin());
  EXPECT_EQ(SharedStateGet()->accessLevel, kAccessSupervisor);
  // The supervisor has no user id of his own: the access level tells who signed on, and the id is
  // left empty.
  EXPECT_EQ(UserIdNow(), "");
}

TEST_F(SignOnTest, FifthWrongPasswordEndsTheScreen) {
  std::string script = "\"CLERK\" Enter";
  // Each round types a wrong password, sends it with F10 and answers the message with Enter. Four
  // rounds bring the ordinary message; the fifth brings the final one, and its Enter ends the
  // screen.
  for (int i = 0; i < 4; ++i) script += " \"wrong\" F10 Enter";
  script += " \"wrong\" F10 Enter";
  Screens screens(script);
  EXPECT_FALSE(UserLogin());
  // The screen must end exactly where the script does: it neither asked for more keys nor left
  // some unread.
  EXPECT_FALSE(screens.Dry()) << screens.DryMessage();
  EXPECT_EQ(screens.KeysLeft(), 0u);
  EXPECT_EQ(screens.Count("The password is not correct."), 4);
  EXPECT_TRUE(screens.Saw("wrong password too many times"));
  EXPECT_EQ(UserIdNow(), "");

  // The count starts again with the screen; the supervisor is limited too.
  std::string again = "\"MASTERUSER\" Enter";
  // Four wrong tries and then the right one: this signs on only if the five failures above no
  // longer count.
  for (int i = 0; i < 4; ++i) again += " \"nope\" F10 Enter";
  again += " \"Boss-42\" F10";
  Screens second(again);
  EXPECT_TRUE(UserLogin());
  EXPECT_EQ(SharedStateGet()->accessLevel, kAccessSupervisor);
}

TEST_F(SignOnTest, UnknownIdAndEscape) {
  // The first Esc is answered with Enter and leads back to the screen; the second is answered with
  // Right and Enter, which leaves it. Were the first answer to end the screen, keys would be left
  // over.
  Screens screens("\"GHOST\" Enter \"x\" F10 Enter Esc Enter Esc Right Enter");
  EXPECT_FALSE(UserLogin());
  EXPECT_TRUE(screens.Saw("This User Id is not on file"));
  EXPECT_TRUE(screens.Saw("valid Password to enter this company's records."));
  EXPECT_EQ(screens.KeysLeft(), 0u);
}

TEST_F(SignOnTest, StationIdIsOffered) {
  // The copy stops one byte short of the field, which keeps its terminator. The script below then
  // starts with Enter, as the id is already filled in.
  PkTextPadCopy(SharedStateGet()->stationId, "CLERK", sizeof SharedStateGet()->stationId - 1);
  Screens screens("Enter \"s3cret!\" F10");
  EXPECT_TRUE(UserLogin());
  EXPECT_EQ(UserIdNow(), "CLERK");
}

TEST_F(SignOnTest, SecurityOffNeedsNoScreen) {
  users::SecurityOff();
  Screens screens;
  EXPECT_TRUE(UserLogin());
  EXPECT_EQ(screens.Seen().size(), 0u);
}

TEST_F(SignOnTest, PasswordsAreKeptAsSaltedHashes) {
  UserRec rec;
  ASSERT_TRUE(ReadUser("CLERK", &rec));
  PasswordHashRec hash;
  // The key of a hash record is U and the user id, filled with blanks to 15 characters.
  ASSERT_TRUE(Stored("UCLERK         ", &hash));
  // The prefix $y$ marks a yescrypt hash as crypt writes it, with the salt inside the string.
  EXPECT_EQ(std::string(hash.hash).rfind("$y$", 0), 0u);
  // Neither the password nor any per-character form of it is on file.
  for (const char* secret : {"s3cret!", "Boss-42"}) {
    // Three forms are searched for: the plain text, the text as PkTextToStored turns it, and each
    // character put through PkSysCharToStored.
    std::string clear = secret, stored = secret, sysStored = secret;
    PkTextToStored(stored.data(), stored.size() + 1);
    for (char& c : sysStored) c = static_cast<char>(PkSysCharToStored(static_cast<unsigned char>(c)));
    for (int file : {users::kUsers, users::kGnrl}) {
      std::string bytes = FileBytes(FilePath(file));
      EXPECT_EQ(bytes.find(clear), std::string::npos) << secret;
      EXPECT_EQ(bytes.find(stored), std::string::npos) << secret;
      EXPECT_EQ(bytes.find(sysStored), std::string::npos) << secret;
    }
  }
  // The same password gets a different salt.
  AddUser("CLERK2", "s3cret!");
  PasswordHashRec other;
  ASSERT_TRUE(Stored("UCLERK2        ", &other));
  EXPECT_STRNE(hash.hash, other.hash);
}

TEST_F(SignOnTest, OlderPasswordIsReplacedByAHashAtSignOn) {
  // The last argument puts the password into the user record itself, the older way, and the null
  // one means no hash is made.
  AddUser("OLDTIMER", nullptr, {}, false, "legacy1");
  Screens screens("\"OLDTIMER\" Enter \"legacy1\" F10");
  ASSERT_TRUE(UserLogin());
  UserRec rec;
  ASSERT_TRUE(ReadUser("OLDTIMER", &rec));
  std::string stored(rec.password, sizeof rec.password);
  std::string old = "legacy1";
  PkTextToStored(old.data(), old.size() + 1);
  // Signing on must have cleared the password from the record, not merely added a hash beside it.
  EXPECT_EQ(stored.find(old), std::string::npos);
  PasswordHashRec hash;
  EXPECT_TRUE(Stored("UOLDTIMER      ", &hash));
  int on = 0, idOk = 0, pwOk = 0;
  // The silent check shows that the new hash accepts the same password the user had before.
  EXPECT_EQ(CheckSilentUserId(&on, "OLDTIMER", &idOk, "legacy1", &pwOk), 1);
  EXPECT_EQ(pwOk, 1);
}

// The call returns 1 even when it refuses someone; the answer is in the two flags. Blanks around
// the supervisor's id are ignored, and the case of the password counts. An unknown or empty id
// gives idValid 0 but passwordValid 1, so a caller must test both flags.
TEST_F(SignOnTest, CheckWithoutAScreen) {
  struct {
    const char* id;
    const char* password;
    int idValid, passwordValid;
  } cases[] = {
      {"CLERK", "s3cret!", 1, 1},
      {"MASTERUSER", "Boss-42", 1, 1},
      {"  MASTERUSER ", "Boss-42", 1, 1},
      {"CLERK", "S3CRET!", 1, 0},
      {"NOBODY", "x", 0, 1},
      {"", "", 0, 1},
  };
  for (const auto& c : cases) {
    // Started at -1, a value the call never gives here, so a flag left unwritten shows up.
    int on = -1, idOk = -1, pwOk = -1;
    EXPECT_EQ(CheckSilentUserId(&on, c.id, &idOk, c.password, &pwOk), 1) << c.id;
    EXPECT_EQ(on, 1);
    EXPECT_EQ(idOk, c.idValid) << c.id;
    EXPECT_EQ(pwOk, c.passwordValid) << c.id;
  }
}

TEST_F(SignOnTest, ChecksWithoutAScreenAreLimitedToo) {
  int on, idOk, pwOk;
  // Each wrong guess up to the limit still returns 1. After that the return is 0 even for the
  // right password, so the caller can tell a lock-out from a plain refusal.
  for (int i = 0; i < kSignOnMaxTries; ++i) EXPECT_EQ(CheckSilentUserId(&on, "CLERK", &idOk, "guess", &pwOk), 1);
  EXPECT_EQ(CheckSilentUserId(&on, "CLERK", &idOk, "s3cret!", &pwOk), 0);
  EXPECT_EQ(pwOk, 0);
  UserLaunchDataSet("CLERK", "s3cret!");
  char id[16], password[16];
  int retry = -1, signedOn = -1;
  Screens screens;
  // The silent sign-on shares the count: it fails here although the password handed over is right.
  EXPECT_EQ(UserSilentLogin(id, password, &retry, &signedOn), 0);
  EXPECT_EQ(signedOn, 0);
  EXPECT_TRUE(screens.Saw("wrong password too many times"));
}

TEST_F(SignOnTest, SilentSignOn) {
  char id[16], password[16];
  int retry = -1, signedOn = -1;
  Screens quiet;
  // A return of 1 means no more than that the caller may go on. The outcome is in retry and
  // signedOn: 0 and 0 when nothing was handed over, 1 and 0 for a wrong password, 0 and 1 when
  // signed on.
  EXPECT_EQ(UserSilentLogin(id, password, &retry, &signedOn), 1);  // nothing handed over
  EXPECT_EQ(retry, 0);
  EXPECT_EQ(signedOn, 0);
  EXPECT_EQ(quiet.Seen().size(), 0u);

  UserLaunchDataSet("CLERK", "wrong");
  Screens refused;
  EXPECT_EQ(UserSilentLogin(id, password, &retry, &signedOn), 1);
  EXPECT_EQ(retry, 1);
  EXPECT_EQ(signedOn, 0);
  EXPECT_TRUE(refused.Saw("Invalid user password. Please try again."));

  UserLaunchDataSet("CLERK", "s3cret!");
  EXPECT_EQ(UserSilentLogin(id, password, &retry, &signedOn), 1);
  EXPECT_EQ(retry, 0);
  EXPECT_EQ(signedOn, 1);
  EXPECT_EQ(UserIdNow(), "CLERK");
  // What was handed over is used once.
  EXPECT_EQ(UserSilentLogin(id, password, &retry, &signedOn), 1);
  EXPECT_EQ(signedOn, 0);
  // With nothing left to hand over, the caller's buffer is emptied and does not keep the earlier
  // password.
  EXPECT_STREQ(password, "");
}

TEST_F(SignOnTest, OverridePassword) {
  EXPECT_FALSE(OverridePasswordCheck(""));  // none set: nothing is overridden
  ASSERT_EQ(OverridePasswordSet("Credit9"), 0);
  EXPECT_TRUE(OverridePasswordCheck("Credit9"));
  EXPECT_FALSE(OverridePasswordCheck("credit9"));
  TagSystemPref sys;
  ASSERT_TRUE(Stored(kPrefKeySystem, &sys));
  std::string field(sys.overridePassword, sizeof sys.overridePassword);
  std::string stored = "Credit9";
  for (char& c : stored) c = static_cast<char>(PkSysCharToStored(static_cast<unsigned char>(c)));
  EXPECT_EQ(field.find(stored), std::string::npos);
}

// One way for a password change to fail: the fault to set, the change to try, and the check that
// nothing of it was kept.
struct FailingSet {
  const char* name;
  const char* file;  // the file whose write or commit fails
  int16_t kind;
  // Which matching operation on the file fails, counted from 1.
  int nth;
  int (*set)();
  bool (*oldStillHolds)();
};
// GoogleTest finds this by the argument's type and prints the case name in a failure; without it
// the struct would be shown as raw bytes.
void PrintTo(const FailingSet& c, std::ostream* os) { *os << c.name; }

bool SignsOn(const char* id, const char* password) {
  int securityOn = 0, idValid = 0, passwordValid = 0;
  // Both flags are needed, because an unknown id is reported with passwordValid 1.
  return CheckSilentUserId(&securityOn, id, &idValid, password, &passwordValid) == 1 && idValid && passwordValid;
}

int SetClerk() { return UserPasswordSet(0, "CLERK", "n3w!"); }
bool ClerkKeepsOld() { return SignsOn("CLERK", "s3cret!") && !SignsOn("CLERK", "n3w!"); }
int SetSupervisor() { return SupervisorPasswordSet("Chief-7"); }
bool SupervisorKeepsOld() { return SignsOn(kSupervisorId, "Boss-42") && !SignsOn(kSupervisorId, "Chief-7"); }
int SetOverride() { return OverridePasswordSet("Credit9"); }
bool NoOverride() { return !OverridePasswordCheck("Credit9"); }

// A user's change writes to two files, so each gets a failing first write. The supervisor and
// override cases fail the second write to ZORGNRL.DB: one write has then gone through and must be
// undone. The commit cases fail after the writes are made.
const FailingSet kFailingSets[] = {
    {"UserHashWrite", "ZORGNRL.DB", nx::kFaultWrite, 1, SetClerk, ClerkKeepsOld},
    {"UserRecordWrite", "ZORGEN3.DB", nx::kFaultWrite, 1, SetClerk, ClerkKeepsOld},
    {"UserCommit", "ZORGNRL.DB", nx::kFaultCommit, 1, SetClerk, ClerkKeepsOld},
    {"SupervisorRecordWrite", "ZORGNRL.DB", nx::kFaultWrite, 2, SetSupervisor, SupervisorKeepsOld},
    {"SupervisorCommit", "ZORGNRL.DB", nx::kFaultCommit, 1, SetSupervisor, SupervisorKeepsOld},
    {"OverrideRecordWrite", "ZORGNRL.DB", nx::kFaultWrite, 2, SetOverride, NoOverride},
    {"OverrideCommit", "ZORGNRL.DB", nx::kFaultCommit, 1, SetOverride, NoOverride},
};

class PasswordSetFails : public SignOnTest, public ::testing::WithParamInterface<FailingSet> {
 protected:
  void TearDown() override {
    // The fault is cleared before the folder is taken down, also when a fatal failure ended the
    // test early.
    NxFaultClear();
    SignOnTest::TearDown();
  }
};

TEST_P(PasswordSetFails, KeepsNothingAndClosesEveryFile) {
  const FailingSet& c = GetParam();
  ASSERT_EQ(NxFaultSet(c.file, c.kind, c.nth, nx::kDiskFull), 0);
  // The database status must reach the caller unchanged.
  EXPECT_EQ(c.set(), nx::kDiskFull);
  // The checks below use the same files and must not run into the fault.
  NxFaultClear();
  EXPECT_TRUE(c.oldStillHolds());
  // A file that any handle still has open cannot be removed (85).
  EXPECT_EQ(NxDelete(FilePath(users::kUsers)), 0);
  EXPECT_EQ(NxDelete(FilePath(users::kGnrl)), 0);
}

// The case names become part of the test names, which allow letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Users, PasswordSetFails, ::testing::ValuesIn(kFailingSets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

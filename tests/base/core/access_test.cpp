// Access checks: the command check of the dispatchers over security on and
// off, the user file, the function table, the supervisor and the rights.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "core/filehandle.h"
#include "core/prefread.h"
#include "core/users.h"
#include "records/systempref_record.h"
#include "usersfolder.h"

namespace {

using users::Company;
using users::Screens;

class AccessTest : public Company {};

// Right 50 is the general journal's (command 201) in the function table.
constexpr int kJournal = 201;
constexpr int kJournalRight = 50;

struct AccessCase {
  const char* name;
  std::function<void(AccessTest*)> setUp;
  int level;
  const char* user;
  int command;
  bool allowed;
  const char* message;  // shown when refused, or null
};

TEST_F(AccessTest, CommandCheckTable) {
  auto usersOn = [](AccessTest* t) {
    users::SecurityOn();
    t->AddUser("CLERK", "pw", {kJournalRight});
    t->AddUser("TEMP", "pw");
  };
  const AccessCase cases[] = {
      {"security off", [](AccessTest* t) { t->AddUser("TEMP", "pw"); }, 0, "TEMP", kJournal, true, nullptr},
      // Raw: security on without a password, as only an older company has it.
      {"empty user file, no supervisor password", [](AccessTest* t) { t->Security(true); }, 0, "ANY", kJournal,
       true, nullptr},
      {"user with the right", usersOn, 0, "CLERK", kJournal, true, nullptr},
      {"user without the right", usersOn, 0, "TEMP", kJournal, false, "You do not have the right to use this function."},
      {"user not on file", usersOn, 0, "NOBODY", kJournal, false, "This User Id is not on file"},
      {"supervisor", usersOn, 5, "", kJournal, true, nullptr},
      {"command without a function", usersOn, 0, "CLERK", 999, false, nullptr},
      {"edit command checks its own rights", usersOn, 0, "TEMP", 120, true, nullptr},
      {"open company always runs", usersOn, 0, "TEMP", 110, true, nullptr},
      {"file utilities", usersOn, 0, "TEMP", 116, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.setUp(this);
    SignedOnAs(c.level, c.user);
    SharedStateGet()->command = c.command;
    Screens screens;
    EXPECT_EQ(UserAccessCheck(c.level), c.allowed);
    if (c.message) {
      EXPECT_TRUE(screens.Saw(c.message));
    } else {
      EXPECT_EQ(screens.Seen().size(), 0u) << screens.Seen().front();
    }
  }
}

TEST_F(AccessTest, MissingUserFileCountsAsSecurityOn) {
  ASSERT_EQ(NxDelete(FilePath(users::kUsers)), 0);
  SignedOnAs(kAccessUser, "CLERK");
  SharedStateGet()->command = kJournal;
  EXPECT_FALSE(UserAccessCheck(kAccessUser));
  EXPECT_TRUE(ReportedOn(12, "ZORGEN3"));
  SignedOnAs(kAccessSupervisor, nullptr);
  EXPECT_TRUE(UserAccessCheck(kAccessSupervisor));
  EXPECT_TRUE(UserHasRight(kJournalRight, 0, "", 1));
}

// A screen keeps whether the user file is there between its saves: another
// station that takes the file away or makes it again is seen at the next one.
TEST_F(AccessTest, KeptUserFileAnswerFollowsAnotherStation) {
  FileHandle gnrl;
  ASSERT_EQ(gnrl.Open(users::kGnrl), 0);
  TagSystemPref sys{};
  ASSERT_EQ(PrefRead(gnrl.get(), &sys), 0);
  ASSERT_NE(sys.options[kSysOptUserSecurity], 'Y');
  SecurityMemo memo;
  auto station = [](bool remove) {
    const pid_t pid = fork();
    if (pid == 0) {
      // Raw: the file gone as another station's recovery leaves it.
      const int st = remove ? NxDelete(FilePath(users::kUsers)) : CompanyFilesCreate(nullptr);
      _exit(st == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  EXPECT_FALSE(SecurityIsOnWith(sys, gnrl.get(), &memo));
  EXPECT_FALSE(SecurityIsOnWith(sys, gnrl.get(), &memo));
  ASSERT_TRUE(station(true));
  EXPECT_TRUE(SecurityIsOnWith(sys, gnrl.get(), &memo));
  ASSERT_TRUE(station(false));
  EXPECT_FALSE(SecurityIsOnWith(sys, gnrl.get(), &memo));
  // The switch itself is the settings' own, read for each save.
  sys.options[kSysOptUserSecurity] = 'Y';
  EXPECT_TRUE(SecurityIsOnWith(sys, gnrl.get(), &memo));
}

TEST_F(AccessTest, UnreadableSystemRecordLetsOnlyTheSupervisorIn) {
  AddUser("CLERK", "pw", {kJournalRight});
  ASSERT_EQ(SupervisorPasswordSet("boss"), 0);
  DeletePref(kPrefKeySystem);  // flag 16 unknown: security counts as on
  corefiles::Reports().clear();
  SignedOnAs(kAccessUser, "TEMP");
  SharedStateGet()->command = kJournal;
  EXPECT_FALSE(UserAccessCheck(kAccessUser));
  EXPECT_TRUE(ReportedOn(4, "ZORGNRL"));
  SignedOnAs(kAccessSupervisor, nullptr);
  EXPECT_TRUE(UserAccessCheck(kAccessSupervisor));
  // A user holding the right still passes: the rights are on file.
  SignedOnAs(kAccessUser, "CLERK");
  EXPECT_TRUE(UserCanRunCommand(kJournal, 0));
}

TEST_F(AccessTest, RightMessagesFollowTheMode) {
  users::SecurityOn();
  AddUser("CLERK", "pw", {16});
  struct {
    int mode;
    const char* text;
  } modes[] = {{2, "right to change this record"}, {3, "right to use this screen"}, {1, "right to use this function"}};
  for (const auto& m : modes) {
    Screens screens;
    EXPECT_FALSE(UserHasRight(204, 0, "CLERK", m.mode));
    EXPECT_TRUE(screens.Saw(m.text)) << m.mode;
  }
  Screens quiet;
  EXPECT_TRUE(UserHasRight(16, 0, "CLERK", 3));
  EXPECT_FALSE(UserHasRight(204, 0, "CLERK", 0));
  EXPECT_FALSE(UserHasRight(0, 0, "CLERK", 0));
  EXPECT_FALSE(UserHasRight(501, 0, "CLERK", 0));
  EXPECT_EQ(quiet.Seen().size(), 0u);
}

TEST_F(AccessTest, EmptyUserFileNeedsABlankSupervisorPassword) {
  Security(true);  // raw: on without a password, as only an older company has it
  EXPECT_TRUE(UserHasRight(204, 0, "ANYONE", 0));
  ASSERT_EQ(SupervisorPasswordSet("boss"), 0);
  EXPECT_FALSE(UserHasRight(204, 0, "ANYONE", 0));
}

TEST_F(AccessTest, MenuAllowedByAnyOfTheEditRights) {
  users::SecurityOn();
  AddUser("VIEWER", "pw", {205});
  AddUser("TEMP", "pw");
  EXPECT_TRUE(UserMenuAllowed(120, "VIEWER", 1));
  EXPECT_FALSE(UserMenuAllowed(121, "VIEWER", 0));
  EXPECT_FALSE(UserMenuAllowed(201, "VIEWER", 0));  // no row in the edit table
  Screens screens;
  EXPECT_FALSE(UserMenuAllowed(120, "TEMP", 1));
  EXPECT_TRUE(screens.Saw("This User Id is not on file"));
}

TEST_F(AccessTest, Warehouses) {
  users::SecurityOn();
  AddUser("FREE", "pw");
  AddUser("KEPT", "pw", {}, true);
  AllowWarehouse("KEPT", "W1");
  EXPECT_FALSE(UserWarehouseRestricted(0, "FREE", 0));
  EXPECT_TRUE(UserWarehouseRestricted(0, "KEPT", 0));
  EXPECT_TRUE(UserWarehouseAllowed(0, "KEPT", "W1", 0));
  EXPECT_TRUE(UserWarehouseAllowed(0, "KEPT", "   ", 0));
  EXPECT_TRUE(UserWarehouseAllowed(0, "FREE", "W2", 0));
  Screens screens;
  EXPECT_FALSE(UserWarehouseAllowed(0, "KEPT", "W2", 1));
  EXPECT_TRUE(screens.Saw("You may not use this warehouse."));
  users::SecurityOff();
  EXPECT_FALSE(UserWarehouseRestricted(0, "KEPT", 0));
}

TEST_F(AccessTest, SecurityNeedsASupervisorPasswordFirst) {
  EXPECT_EQ(UserSecuritySet(true), -2);
  EXPECT_FALSE(SecurityIsOn());
  ASSERT_EQ(SupervisorPasswordSet("boss"), 0);
  ASSERT_EQ(UserSecuritySet(true), 0);
  EXPECT_TRUE(SecurityIsOn());
  EXPECT_EQ(SupervisorPasswordSet(""), -2);  // security stays guarded
  EXPECT_TRUE(SupervisorPasswordIsSet());
  ASSERT_EQ(UserSecuritySet(false), 0);
  EXPECT_EQ(SupervisorPasswordSet(""), 0);
  EXPECT_FALSE(SupervisorPasswordIsSet());
}

}  // namespace

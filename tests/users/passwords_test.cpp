// Setting a password that fails halfway: nothing of the change is kept and
// no file stays open, whichever write or commit failed.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/users.h"
#include "usersfixture.h"

namespace {

// One way for a password change to fail: SetUp lays down the old state, the fault is armed from
// file, kind and nth, set is run and must return the injected status, then oldStillHolds looks for
// traces of the change.
struct FailingSet {
  const char* name;
  const char* file;  // the file whose write or commit fails
  int16_t kind;
  int nth;
  int (*set)();
  bool (*oldStillHolds)();
};
void PrintTo(const FailingSet& c, std::ostream* os) { *os << c.name; }

// True only when the call returns 1 and both flags come back set. They start at 0, so an output
// the call leaves alone counts as a refusal.
bool SignsOn(const char* id, const char* password) {
  int securityOn = 0, idValid = 0, passwordValid = 0;
  return CheckSilentUserId(&securityOn, id, &idValid, password, &passwordValid) == 1 && idValid && passwordValid;
}

int SetClerk() { return UserPasswordSet(0, "CLERK", "n3w!"); }
// Both halves are needed: the old password must still work and the new one must be refused.
bool ClerkKeepsOld() { return SignsOn("CLERK", "s3cret!") && !SignsOn("CLERK", "n3w!"); }
int SetSupervisor() { return SupervisorPasswordSet("Chief-7"); }
bool SupervisorKeepsOld() { return SignsOn(kSupervisorId, "Boss-42") && !SignsOn(kSupervisorId, "Chief-7"); }
int SetOverride() { return OverridePasswordSet("Credit9"); }
// SetUp gives no override password, so there is no old one to try, only the new one to be refused.
bool NoOverride() { return !OverridePasswordCheck("Credit9"); }

const FailingSet kCases[] = {
    {"UserHashWrite", "ZORGNRL.DB", nx::kFaultWrite, 1, SetClerk, ClerkKeepsOld},
    {"UserRecordWrite", "ZORGEN3.DB", nx::kFaultWrite, 1, SetClerk, ClerkKeepsOld},
    {"UserCommit", "ZORGNRL.DB", nx::kFaultCommit, 1, SetClerk, ClerkKeepsOld},
    {"SupervisorRecordWrite", "ZORGNRL.DB", nx::kFaultWrite, 2, SetSupervisor, SupervisorKeepsOld},
    {"SupervisorCommit", "ZORGNRL.DB", nx::kFaultCommit, 1, SetSupervisor, SupervisorKeepsOld},
    {"OverrideRecordWrite", "ZORGNRL.DB", nx::kFaultWrite, 2, SetOverride, NoOverride},
    {"OverrideCommit", "ZORGNRL.DB", nx::kFaultCommit, 1, SetOverride, NoOverride},
};

class PasswordSetFails : public users::Company, public ::testing::WithParamInterface<FailingSet> {
 protected:
  void SetUp() override {
    Company::SetUp();
    if (HasFatalFailure()) return;
    // These sets run before any fault is armed and supply the passwords the KeepsOld checks sign
    // on with.
    ASSERT_EQ(SupervisorPasswordSet("Boss-42"), 0);
    Security(true);
    AddUser("CLERK", "s3cret!");
  }
  void TearDown() override {
    // An ASSERT can leave the test body before its own clear, so the fault is lifted here too.
    NxFaultClear();
    Company::TearDown();
  }
};

TEST_P(PasswordSetFails, KeepsNothingAndClosesEveryFile) {
  const FailingSet& c = GetParam();
  ASSERT_EQ(NxFaultSet(c.file, c.kind, c.nth, nx::kDiskFull), 0);
  EXPECT_EQ(c.set(), nx::kDiskFull);
  // Disarmed first, so the sign-ons and deletes below run without the fault.
  NxFaultClear();
  EXPECT_TRUE(c.oldStillHolds());
  // A file that any handle still has open cannot be removed (85).
  EXPECT_EQ(NxDelete(FilePath(users::kUsers)), 0);
  EXPECT_EQ(NxDelete(FilePath(users::kGnrl)), 0);
}

INSTANTIATE_TEST_SUITE_P(Users, PasswordSetFails, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The security function check list over the program's own function table:
// what the marks write into the user's rights, and that the table itself is
// never written, also with two people editing users at once.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "basefiles.h"
#include "lookups/flysecurity.h"
#include "peer.h"
#include "records/secfunction_record.h"
#include "records/user_record.h"
#include "usersfolder.h"

namespace flysecuritytest {

// Runs a hook when the code first waits for a key: both sides of a peer
// test are then inside their lists.
class Meeting : public ScreenRecorder {
 public:
  Meeting(const std::string& script, std::function<void()> hook) : ScreenRecorder(script), hook_(std::move(hook)) {}
  int32_t ReadKey() override {
    if (hook_) {
      auto hook = std::move(hook_);
      hook_ = nullptr;
      hook();
    }
    return ScreenRecorder::ReadKey();
  }

 private:
  std::function<void()> hook_;
};

class Security : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    table_ = basefiles::Records(FilePath(kSecurityFile), kSecFunctionRecordSize);
    ASSERT_GT(table_.size(), 10u);
    for (const std::string& r : table_) {
      SecFunctionRec f{};
      std::memcpy(&f, r.data(), sizeof f);
      listed_.insert(f.rightIndex);
    }
    for (int i = 0; i < kUserRightCount && unlisted_ < 0; ++i)
      if (!listed_.count(i)) unlisted_ = i;
    ASSERT_GE(unlisted_, 0);
  }
  void TearDown() override {
    EXPECT_EQ(basefiles::Records(FilePath(kSecurityFile), kSecFunctionRecordSize), table_)
        << "the function table is never written";
    Company::TearDown();
  }
  // A user whose listed rights alternate 'Y' and 'N', with a right no
  // function lists set to '?'.
  UserRec User(const char* id) const {
    UserRec u{};
    std::strncpy(u.userId, id, sizeof u.userId - 1);
    std::memset(u.rights, 'N', sizeof u.rights);
    int n = 0;
    for (int index : listed_) u.rights[index] = n++ % 2 ? 'N' : 'Y';
    u.rights[unlisted_] = '?';
    u.warehouseLimit = 'N';
    return u;
  }
  int Run(UserRec* user, const std::string& script) {
    ScreenRecorder keys(script);
    return FlySecurityFunctions(0, reinterpret_cast<char*>(user));
  }
  int FirstRight() const {
    SecFunctionRec f{};
    std::memcpy(&f, table_.front().data(), sizeof f);
    return f.rightIndex;
  }
  std::string Listed(const UserRec& u) const {
    std::string s;
    for (int index : listed_) s += u.rights[index];
    return s;
  }

  std::vector<std::string> table_;
  std::set<int> listed_;
  int unlisted_ = -1;
};

TEST_F(Security, AcceptingRewritesEveryListedRightFromItsMark) {
  for (const char* keys : {"F10", "Enter", "Down Down Enter"}) {
    SCOPED_TRACE(keys);
    const UserRec before = User("CLERK");
    UserRec user = before;
    EXPECT_EQ(Run(&user, keys), 1);
    EXPECT_EQ(std::memcmp(&user, &before, sizeof user), 0) << "unchanged marks write the same rights";
  }
  // A right that is neither 'Y' nor 'N' shows unmarked and is written 'N';
  // one no function lists keeps whatever it held.
  UserRec user = User("CLERK");
  user.rights[FirstRight()] = 'y';
  EXPECT_EQ(Run(&user, "F10"), 1);
  EXPECT_EQ(user.rights[FirstRight()], 'N');
  EXPECT_EQ(user.rights[unlisted_], '?');
}

TEST_F(Security, MarkKeysDecideTheRights) {
  const std::string all(listed_.size(), 'Y'), none(listed_.size(), 'N');
  struct Case {
    const char* keys;
    int result;
    std::string listed;  // empty: as before
  };
  const Case cases[] = {
      {"F7 Right Enter F10", 1, none},  // clear every mark
      {"F7 Enter F10", 1, all},         // mark every function
      {"F7 Right Right Enter F10", 1, ""},
      {"F7 Esc F10", 1, ""},
      {"F3 F3 F10", 1, ""},
      {"F7 Enter F3 Esc", 0, ""},  // left: nothing written
      {"F7 Right Enter Esc", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const UserRec before = User("CLERK");
    UserRec user = before;
    EXPECT_EQ(Run(&user, c.keys), c.result);
    if (c.listed.empty()) EXPECT_EQ(std::memcmp(&user, &before, sizeof user), 0);
    else EXPECT_EQ(Listed(user), c.listed);
    EXPECT_EQ(user.rights[unlisted_], '?');
    EXPECT_EQ(std::memcmp(user.userId, before.userId, sizeof user.userId), 0);
  }
  // F3 flips the highlighted function only.
  UserRec user = User("CLERK");
  const char first = user.rights[FirstRight()];
  EXPECT_EQ(Run(&user, "F3 F10"), 1);
  EXPECT_EQ(user.rights[FirstRight()], first == 'Y' ? 'N' : 'Y');
  UserRec expected = User("CLERK");
  expected.rights[FirstRight()] = user.rights[FirstRight()];
  EXPECT_EQ(std::memcmp(&user, &expected, sizeof user), 0);
}

TEST_F(Security, TwoPeopleEditingTwoUsersEachGetTheirOwnMarks) {
  const std::string all(listed_.size(), 'Y'), none(listed_.size(), 'N');
  Peer peer([&](Peer& p) {
    UserRec b = User("BUYER");
    Meeting keys("F7 Enter F10", [&] {
      p.Send('o');
      p.Recv();
    });
    PEER_CHECK(FlySecurityFunctions(0, reinterpret_cast<char*>(&b)) == 1);
    PEER_CHECK(Listed(b) == all);
    return 0;
  });
  UserRec a = User("CLERK");
  Meeting keys("F7 Right Enter F10", [&] {
    EXPECT_EQ(peer.Recv(), 'o');
    peer.Send('g');
  });
  EXPECT_EQ(FlySecurityFunctions(0, reinterpret_cast<char*>(&a)), 1);
  EXPECT_EQ(Listed(a), none);
  EXPECT_EQ(peer.Join(), 0);
}

TEST_F(Security, MissingFunctionTableIsReportedAndChangesNothing) {
  const std::string base = dir_ + "/base";
  std::filesystem::create_directory(base);
  basefiles::CopyResources(base);
  ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), base.c_str()), 0);
  const UserRec before = User("CLERK");
  UserRec user = before;
  EXPECT_EQ(Run(&user, "F7 Enter F10"), 0);
  EXPECT_EQ(std::memcmp(&user, &before, sizeof user), 0);
  EXPECT_TRUE(ReportedOn(nx::kFileNotFound, "ZORGEN2.DB"));
  ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), nullptr), 0);
}

}  // namespace flysecuritytest

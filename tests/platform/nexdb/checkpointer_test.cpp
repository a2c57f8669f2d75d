// The log moved into a folder's database on a thread of its own while saves
// go on without a pause: what the files hold is the same as when each save
// moves it, the log stays bounded, and neither a fork nor a close while a
// move runs leaves anything behind.
#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "nxtest.h"

using namespace nx;
using nxtest::Layout;
using nxtest::Rec;
using nxtest::Seg;

namespace logmove {

constexpr int kRecords = 2000;
constexpr int kPerCommit = 20;
constexpr int kRecordBytes = 400;
// The log (frames of a 512-byte page and its header) past which it is moved.
constexpr int64_t kFrameBytes = 512 + 24;
constexpr int64_t kCheckpointFrames = (int64_t(16) << 20) / 512;

Layout Wide() {
  Layout l;
  l.recordLength = kRecordBytes;
  l.Key({Seg(1, 4, 0, kTypeInteger)});
  return l;
}

std::string Body(int32_t key, int round) {
  std::string s = std::to_string(key) + "/" + std::to_string(round) + ":";
  while (s.size() < size_t(kRecordBytes - 4)) s += char('a' + (key * 7 + round + int(s.size())) % 26);
  return s;
}

Rec Record(int32_t key, int round) {
  Rec r(kRecordBytes);
  r.Put<int32_t>(0, key).Str(4, Body(key, round), kRecordBytes - 4);
  return r;
}

int64_t Threads() {
  int64_t n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

int64_t LogBytes(const nxtest::TempDir& dir) {
  struct stat st{};
  return stat((dir.Database() + "-wal").c_str(), &st) == 0 ? st.st_size : 0;
}

// The record the n-th update rewrites.
int32_t KeyAt(int n) { return int32_t((uint32_t(n) * 2654435761u) % kRecords); }

// Each record's round once the first `commits` commits of updates are made.
std::map<int32_t, int> RoundsAfter(int commits) {
  std::map<int32_t, int> rounds;
  for (int32_t k = 0; k < kRecords; ++k) rounds[k] = 0;
  for (int n = 0; n < commits * kPerCommit; ++n) ++rounds[KeyAt(n)];
  return rounds;
}

// A file of kRecords records, then `commits` commits of kPerCommit updates
// each, one after another without a pause; `each` runs after every commit
// and stops the rest when it returns false.
class Books {
 public:
  explicit Books(const nxtest::TempDir& dir) : path_(dir.File("BOOKS.DB")) {}
  ::testing::AssertionResult Open() {
    if (int16_t s = Wide().Create(path_)) return ::testing::AssertionFailure() << "create: " << s;
    if (int16_t s = NxOpen(&h_, path_.c_str(), 0)) return ::testing::AssertionFailure() << "open: " << s;
    for (int32_t k = 0; k < kRecords; k += 100) {
      NxBegin();
      for (int32_t i = k; i < k + 100; ++i) {
        Rec r = Record(i, 0);
        if (int16_t s = NxWrite(kOpInsert, h_, nullptr, r.data(), r.size()))
          return NxAbort(), ::testing::AssertionFailure() << "insert " << i << ": " << s;
        rounds_[i] = 0;
      }
      if (int16_t s = NxEnd()) return ::testing::AssertionFailure() << "end: " << s;
    }
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult Rewrite(int commits, const std::function<bool()>& each = [] { return true; }) {
    for (int c = 0; c < commits; ++c) {
      NxBegin();
      for (int i = 0; i < kPerCommit; ++i) {
        const int32_t key = KeyAt(next_);
        ++next_;
        Rec r(kRecordBytes);
        int32_t k = key;
        if (int16_t s = NxRead(kOpGetEqual, h_, &k, r.data(), r.size()))
          return NxAbort(), ::testing::AssertionFailure() << "read " << key << ": " << s;
        const int round = rounds_[key] + 1;
        Rec w = Record(key, round);
        if (int16_t s = NxWrite(kOpUpdate, h_, nullptr, w.data(), w.size()))
          return NxAbort(), ::testing::AssertionFailure() << "update " << key << ": " << s;
        rounds_[key] = round;
      }
      if (int16_t s = NxEnd()) return ::testing::AssertionFailure() << "end: " << s;
      if (!each()) break;
    }
    return ::testing::AssertionSuccess();
  }
  // Every record as read back against the last round written of it.
  void ExpectWhole() {
    std::map<int32_t, std::string> read;
    Rec r(kRecordBytes);
    int32_t k = 0;
    for (int16_t s = NxRead(kOpGetFirst, h_, &k, r.data(), r.size()); s == kOk;
         s = NxRead(kOpGetNext, h_, &k, r.data(), r.size()))
      read[r.Get<int32_t>(0)] = r.Text(4, kRecordBytes - 4);
    ASSERT_EQ(read.size(), size_t(kRecords));
    for (const auto& [key, round] : rounds_) {
      Rec want = Record(key, round);
      EXPECT_EQ(read[key], want.Text(4, kRecordBytes - 4)) << "record " << key;
    }
  }
  void Close() {
    if (h_ != 0) NxClose(h_);
    h_ = 0;
  }
  ~Books() { Close(); }
  const std::string& Path() const { return path_; }
  int Commits() const { return next_ / kPerCommit; }

 private:
  std::string path_;
  int16_t h_ = 0;
  int next_ = 0;
  std::map<int32_t, int> rounds_;
};

// Sets the switch for one test and puts it back.
class Switch {
 public:
  explicit Switch(bool on) {
    if (const char* v = getenv(kName)) old_ = v, had_ = true;
    setenv(kName, on ? "1" : "0", 1);
  }
  ~Switch() {
    if (had_)
      setenv(kName, old_.c_str(), 1);
    else
      unsetenv(kName);
  }

 private:
  static constexpr const char* kName = "NX_CHECKPOINT_THREAD";
  std::string old_;
  bool had_ = false;
};

// Other folders opened and closed until the folder's connection is let go
// (a few idle folders stay connected), as when a user opens other companies.
void LetFolderGo() {
  std::vector<nxtest::TempDir> others(6);
  for (auto& o : others) {
    ASSERT_EQ(Wide().Create(o.File("X.DB")), kOk);
    int16_t h = 0;
    ASSERT_EQ(NxOpen(&h, o.File("X.DB").c_str(), 0), kOk);
    NxClose(h);
  }
}

// Long enough for the log to pass the checkpoint count several times over.
int CommitsFor(int64_t frames) {
  // A commit of kPerCommit updates writes at least one leaf page each.
  return int(frames / kPerCommit) + 1;
}

TEST(Checkpointer, BooksReadTheSameWithTheMoveOnItsThreadOrInTheSave) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "moved on its thread" : "moved by the save");
    Switch sw(on);
    LetFolderGo();  // and with them a checkpointer an earlier test left running
    nxtest::TempDir dir;
    const int64_t before = Threads();
    int64_t most = before;
    {
      Books books(dir);
      ASSERT_TRUE(books.Open());
      ASSERT_TRUE(books.Rewrite(CommitsFor(3 * kCheckpointFrames), [&] {
        most = std::max(most, Threads());
        return true;
      }));
      books.ExpectWhole();
      books.Close();
      EXPECT_EQ(NxVerify(books.Path().c_str()), kOk);
    }
    EXPECT_EQ(most - before, on ? 1 : 0) << "threads while the books were written";
    LetFolderGo();
    EXPECT_EQ(Threads(), before) << "a thread outlived its folder";
    // The save's connection was the last: it folded the log in and removed it.
    EXPECT_FALSE(std::filesystem::exists(dir.Database() + "-wal"));
    Books again(dir);
    ASSERT_EQ(NxVerify(again.Path().c_str()), kOk);
  }
}

TEST(Checkpointer, LogStaysBoundedUnderSavesWithoutAPause) {
  Switch sw(true);
  nxtest::TempDir dir;
  Books books(dir);
  ASSERT_TRUE(books.Open());
  int64_t longest = 0;
  ASSERT_TRUE(books.Rewrite(CommitsFor(6 * kCheckpointFrames), [&] {
    longest = std::max(longest, LogBytes(dir));
    return true;
  }));
  // Four times the checkpoint count, and the commit that passed it.
  EXPECT_LE(longest, (4 * kCheckpointFrames + 200) * kFrameBytes + 32);
  books.ExpectWhole();
}

// A fork right after the commits that hand the log to the checkpointer: the
// child opens the folder afresh, writes and reads, and ends; the parent goes on.
TEST(Checkpointer, ForkWhileTheLogIsMovedLeavesBothProcessesWhole) {
  Switch sw(true);
  nxtest::TempDir dir;
  Books books(dir);
  ASSERT_TRUE(books.Open());
  ASSERT_TRUE(books.Rewrite(CommitsFor(kCheckpointFrames)));
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(books.Rewrite(CommitsFor(kCheckpointFrames / 3)));
    const pid_t pid = fork();
    if (pid == 0) {
      int16_t h = 0;
      if (NxOpen(&h, books.Path().c_str(), 0) != kOk) _exit(2);
      Rec r = Record(kRecords + round, 0);
      if (NxWrite(kOpInsert, h, nullptr, r.data(), r.size()) != kOk) _exit(3);
      int32_t k = kRecords + round;
      Rec back(kRecordBytes);
      if (NxRead(kOpGetEqual, h, &k, back.data(), back.size()) != kOk) _exit(4);
      _exit(NxClose(h) == kOk ? 0 : 5);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (done == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      FAIL() << "the child hung";
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    int32_t k = kRecords + round;
    Rec back(kRecordBytes);
    int16_t h = 0;
    ASSERT_EQ(NxOpen(&h, books.Path().c_str(), 0), kOk);
    EXPECT_EQ(NxRead(kOpGetEqual, h, &k, back.data(), back.size()), kOk);
    NxClose(h);
  }
  ASSERT_TRUE(books.Rewrite(CommitsFor(kCheckpointFrames)));
  books.Close();
  EXPECT_EQ(NxVerify(books.Path().c_str()), kOk);
}

// A writer killed at random points while its checkpointer moves the log, or
// its save moves the tail: every commit it reported is there, each record
// whole, at the round of the reported commits or of the one under way.
TEST(Checkpointer, KilledWriterLeavesEveryReportedCommitWhole) {
  Switch sw(true);
  std::mt19937 rng(20261217);
  for (int round = 0; round < 4; ++round) {
    nxtest::TempDir dir;
    const int target = CommitsFor(kCheckpointFrames) + int(rng() % uint32_t(CommitsFor(kCheckpointFrames * 2)));
    SCOPED_TRACE("killed after " + std::to_string(target) + " commits");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      Books books(dir);
      if (!books.Open()) _exit(2);
      books.Rewrite(1 << 30, [&] {
        const int32_t done = books.Commits();
        return write(fds[1], &done, sizeof done) == ssize_t(sizeof done);
      });
      _exit(3);
    }
    ASSERT_GT(pid, 0);
    close(fds[1]);
    int32_t reported = 0, r = 0;
    while (reported < target && read(fds[0], &r, sizeof r) == ssize_t(sizeof r)) reported = r;
    kill(pid, SIGKILL);
    while (read(fds[0], &r, sizeof r) == ssize_t(sizeof r)) reported = r;
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
    ASSERT_GE(reported, target);

    const std::string path = dir.File("BOOKS.DB");
    ASSERT_EQ(NxVerify(path.c_str()), kOk);
    const std::map<int32_t, int> least = RoundsAfter(reported), most = RoundsAfter(reported + 1);
    int16_t h = 0;
    ASSERT_EQ(NxOpen(&h, path.c_str(), 0), kOk);
    Rec rec(kRecordBytes);
    int32_t k = 0, count = 0;
    for (int16_t s = NxRead(kOpGetFirst, h, &k, rec.data(), rec.size()); s == kOk;
         s = NxRead(kOpGetNext, h, &k, rec.data(), rec.size()), ++count) {
      const int32_t key = rec.Get<int32_t>(0);
      const std::string text = rec.Text(4, kRecordBytes - 4);
      const int at = std::atoi(text.c_str() + text.find('/') + 1);
      EXPECT_EQ(text, Record(key, at).Text(4, kRecordBytes - 4)) << "record " << key << " not whole";
      EXPECT_GE(at, least.at(key)) << "record " << key << " lost a reported commit";
      EXPECT_LE(at, most.at(key)) << "record " << key;
    }
    NxClose(h);
    EXPECT_EQ(count, kRecords);
  }
}

// The folder let go, or the process ended, right after the log was handed
// over: the close waits for the move and still folds the log in as the last
// connection.
TEST(Checkpointer, CloseWhileTheLogIsMovedFoldsItIn) {
  Switch sw(true);
  for (bool ending : {false, true}) {
    SCOPED_TRACE(ending ? "the process ends" : "the folder is let go");
    nxtest::TempDir dir;
    auto writeUntilHanded = [&](Books& books) {
      const int64_t threads = Threads();
      return books.Rewrite(CommitsFor(kCheckpointFrames * 2), [&] { return Threads() == threads; });
    };
    if (ending) {
      const pid_t pid = fork();
      if (pid == 0) {
        Books books(dir);
        if (!books.Open() || !writeUntilHanded(books)) _exit(2);
        books.Close();
        exit(0);  // the folders left connected are closed at exit
      }
      ASSERT_GT(pid, 0);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    } else {
      Books books(dir);
      ASSERT_TRUE(books.Open());
      ASSERT_TRUE(writeUntilHanded(books));
      books.Close();
      LetFolderGo();
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Database() + "-wal"));
    nxtest::RawDb raw(dir.Database());
    ASSERT_TRUE(raw.Ok());
    EXPECT_EQ(raw.Int("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"), 0);
  }
}

}  // namespace logmove

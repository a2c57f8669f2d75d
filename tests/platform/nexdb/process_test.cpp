// Locks and open modes between processes: a forked peer holds locks or opens
// while this process tries; both sides talk over pipes so nothing sleeps blind.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "nxtest.h"
#include "peer.h"

using namespace nx;
using nxtest::Layout;
using nxtest::Rec;
using nxtest::Seg;

namespace {

class Processes : public nxtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    path = dir.File("SHARED.DB");
    Layout l;
    l.recordLength = 16;
    l.Key({Seg(1, 4, 0, kTypeInteger)});
    ASSERT_EQ(l.Create(path), kOk);
    int16_t h = 0;
    ASSERT_EQ(NxOpen(&h, path.c_str(), kModeNormal), kOk);
    for (int32_t k : {1, 2, 3}) {
      Rec r(16);
      r.Put<int32_t>(0, k);
      ASSERT_EQ(NxWrite(kOpInsert, h, nullptr, r.data(), 0), kOk);
    }
    ASSERT_EQ(NxClose(h), kOk);
  }
  // Opens the file in this process (after the peer is forked).
  int16_t Open(int16_t mode = kModeNormal) {
    int16_t h = 0;
    int16_t st = NxOpen(&h, path.c_str(), mode);
    return st == kOk ? h : int16_t(-st);
  }
  // In a peer: opens the file, reads record 1 and waits while the other side
  // makes a key ('o', then 'k'); 0, or the failing line.
  static int OnRecordOneUntilKeyMade(const std::string& p, Peer& self, int16_t* h, Rec* r) {
    PEER_CHECK(NxOpen(h, p.c_str(), kModeNormal) == kOk);
    int32_t key = 1;
    PEER_CHECK(NxRead(kOpGetEqual, *h, &key, r->data(), 0) == kOk);
    self.Send('o');
    PEER_CHECK(self.Recv() == 'k');
    return 0;
  }
  static int16_t ReadKey(int16_t h, int32_t key, int16_t bias = 0, Rec* out = nullptr) {
    Rec r(16);
    return NxRead(int16_t(kOpGetEqual + bias), h, &key, out ? out->data() : r.data(), 0);
  }
  std::string path;
};

INSTANTIATE_TEST_SUITE_P(Engines, Processes, NXTEST_ENGINES);

TEST_P(Processes, LockedRecordGives84ToOtherProcessOnly) {
  std::string p = path;
  Peer peer([p](Peer& self) {
    int16_t h = 0;
    PEER_CHECK(NxOpen(&h, p.c_str(), kModeNormal) == kOk);
    int32_t key = 1;
    Rec r(16);
    PEER_CHECK(NxRead(kOpGetEqual + kLockSingleNoWait, h, &key, r.data(), 0) == kOk);
    self.Send('L');
    PEER_CHECK(self.Recv() == 'U');
    PEER_CHECK(NxUnlock(kOpUnlockSingle, h, 0) == kOk);
    self.Send('u');
    PEER_CHECK(self.Recv() == 'Q');
    return 0;
  });
  ASSERT_EQ(peer.Recv(), 'L');
  int16_t h = Open();
  ASSERT_GT(h, 0);
  EXPECT_EQ(ReadKey(h, 1, kLockSingleNoWait), kRecordLocked);
  EXPECT_EQ(ReadKey(h, 1, kLockMultipleNoWait), kRecordLocked);
  // Plain reads and other records are not held up.
  EXPECT_EQ(ReadKey(h, 2, kLockSingleNoWait), kOk);
  Rec r(16);
  ASSERT_EQ(ReadKey(h, 1, 0, &r), kOk);
  EXPECT_EQ(NxWrite(kOpUpdate, h, nullptr, r.data(), 0), kRecordLocked);
  EXPECT_EQ(NxWrite(kOpDelete, h, nullptr, nullptr, 0), kRecordLocked);
  // The default lock bias applies to reads without one.
  ASSERT_EQ(NxSetDefaults(h, -1, kLockSingleNoWait), kOk);
  EXPECT_EQ(ReadKey(h, 1), kRecordLocked);
  ASSERT_EQ(NxSetDefaults(h, -1, 0), kOk);
  peer.Send('U');
  ASSERT_EQ(peer.Recv(), 'u');
  EXPECT_EQ(ReadKey(h, 1, kLockSingleNoWait, &r), kOk);
  r.Put<int32_t>(8, 42);
  EXPECT_EQ(NxWrite(kOpUpdate, h, nullptr, r.data(), 0), kOk);
  peer.Send('Q');
  EXPECT_EQ(peer.Join(), 0);
  EXPECT_EQ(NxClose(h), kOk);
}

TEST_P(Processes, WaitLockGetsRecordWhenOtherProcessReleasesIt) {
  std::string p = path;
  Peer peer([p](Peer& self) {
    int16_t h = 0;
    PEER_CHECK(NxOpen(&h, p.c_str(), kModeNormal) == kOk);
    int32_t key = 2;
    Rec r(16);
    PEER_CHECK(NxRead(kOpGetEqual + kLockMultipleNoWait, h, &key, r.data(), 0) == kOk);
    self.Send('L');
    usleep(300000);
    // The write made under the lock is what the waiting reader gets.
    r.Put<int32_t>(8, 77);
    PEER_CHECK(NxWrite(kOpUpdate, h, nullptr, r.data(), 0) == kOk);
    PEER_CHECK(NxUnlock(kOpUnlockAll, h, 0) == kOk);
    PEER_CHECK(self.Recv() == 'Q');
    return 0;
  });
  ASSERT_EQ(peer.Recv(), 'L');
  int16_t h = Open();
  ASSERT_GT(h, 0);
  Rec r(16);
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadKey(h, 2, kLockSingleWait, &r), kOk);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(150));
  EXPECT_EQ(r.Get<int32_t>(8), 77);
  EXPECT_EQ(NxWrite(kOpUpdate, h, nullptr, r.data(), 0), kOk);
  peer.Send('Q');
  EXPECT_EQ(peer.Join(), 0);
  EXPECT_EQ(NxClose(h), kOk);
}

// Inside this process's write transaction a locked read is not read twice:
// it gives the record with the transaction's own changes, an update from it
// goes through, and the other process meets the lock as always.
TEST_P(Processes, LockedReadInsideAWriteTransactionGivesTheRecordAsItStands) {
  std::string p = path;
  Peer peer([p](Peer& self) {
    int16_t h = 0;
    PEER_CHECK(NxOpen(&h, p.c_str(), kModeNormal) == kOk);
    int32_t key = 2;
    Rec r(16);
    PEER_CHECK(self.Recv() == 'T');
    PEER_CHECK(NxRead(kOpGetEqual + kLockMultipleNoWait, h, &key, r.data(), 0) == kRecordLocked);
    self.Send('t');
    PEER_CHECK(self.Recv() == 'E');
    PEER_CHECK(NxRead(kOpGetEqual + kLockMultipleNoWait, h, &key, r.data(), 0) == kRecordLocked);
    PEER_CHECK(NxRead(kOpGetEqual, h, &key, r.data(), 0) == kOk);
    PEER_CHECK(r.Get<int32_t>(8) == 5);
    return 0;
  });
  int16_t a = Open(), b = Open();
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  ASSERT_EQ(NxBegin(), kOk);
  Rec r(16);
  ASSERT_EQ(ReadKey(a, 1, 0, &r), kOk);
  r.Put<int32_t>(8, 9);
  ASSERT_EQ(NxWrite(kOpUpdate, a, nullptr, r.data(), 0), kOk);
  ASSERT_EQ(ReadKey(b, 2, 0, &r), kOk);
  r.Put<int32_t>(8, 4);
  ASSERT_EQ(NxWrite(kOpUpdate, b, nullptr, r.data(), 0), kOk);
  ASSERT_EQ(ReadKey(a, 2, kLockMultipleWait, &r), kOk);
  EXPECT_EQ(r.Get<int32_t>(8), 4);
  r.Put<int32_t>(8, 5);
  EXPECT_EQ(NxWrite(kOpUpdate, a, nullptr, r.data(), 0), kOk);
  peer.Send('T');
  EXPECT_EQ(peer.Recv(), 't');
  ASSERT_EQ(NxEnd(), kOk);
  peer.Send('E');
  EXPECT_EQ(peer.Join(), 0);
  EXPECT_EQ(NxUnlock(kOpUnlockAll, a, 0), kOk);
  EXPECT_EQ(NxClose(a), kOk);
  EXPECT_EQ(NxClose(b), kOk);
}

// On a folder database a record lock taken inside a write transaction and let
// go before it ends stays held until it ends: another station meets it while
// nothing the transaction wrote is committed. The lock is still this
// process's own; one kept past the end stays until it is let go.
TEST_P(Processes, ALockLetGoInsideAWriteTransactionIsHeldUntilItEnds) {
  if (OnServer()) GTEST_SKIP() << "a server lets a record lock go when asked";
  std::string p = path;
  Peer peer([p](Peer& self) {
    int16_t h = 0;
    PEER_CHECK(NxOpen(&h, p.c_str(), kModeNormal) == kOk);
    Rec r(16);
    for (char c = self.Recv(); c != 'Q'; c = self.Recv()) {
      int32_t key = c - '0';
      int16_t st = NxRead(kOpGetEqual + kLockSingleNoWait, h, &key, r.data(), 0);
      NxUnlock(kOpUnlockSingle, h, 0);
      self.Send(st == kRecordLocked ? 'L' : st == kOk ? 'f' : 'x');
    }
    return 0;
  });
  auto lockedThere = [&](int32_t key) {
    peer.Send(char('0' + key));
    char c = peer.Recv();
    EXPECT_NE(c, 'x') << "record " << key;
    return c == 'L';
  };
  int16_t h = Open();
  ASSERT_GT(h, 0);
  Rec r(16);
  // The transaction writes first, as a save does before it locks what it posts to.
  auto write3 = [&](int32_t value) {
    ASSERT_EQ(ReadKey(h, 3, 0, &r), kOk);
    r.Put<int32_t>(8, value);
    ASSERT_EQ(NxWrite(kOpUpdate, h, nullptr, r.data(), 0), kOk);
  };
  ASSERT_EQ(NxBegin(), kOk);
  write3(5);
  ASSERT_EQ(ReadKey(h, 1, kLockMultipleNoWait, &r), kOk);
  ASSERT_EQ(ReadKey(h, 2, kLockMultipleNoWait, &r), kOk);
  ASSERT_EQ(NxUnlock(kOpUnlockAll, h, 0), kOk);
  EXPECT_TRUE(lockedThere(1));
  EXPECT_TRUE(lockedThere(2));
  // Still its own: an update without a lock and a new lock go through.
  ASSERT_EQ(ReadKey(h, 1, 0, &r), kOk);
  r.Put<int32_t>(8, 6);
  EXPECT_EQ(NxWrite(kOpUpdate, h, nullptr, r.data(), 0), kOk);
  ASSERT_EQ(ReadKey(h, 2, kLockMultipleNoWait, &r), kOk);
  ASSERT_EQ(NxEnd(), kOk);
  EXPECT_FALSE(lockedThere(1));
  EXPECT_TRUE(lockedThere(2));
  EXPECT_FALSE(lockedThere(3));
  ASSERT_EQ(NxUnlock(kOpUnlockAll, h, 0), kOk);
  EXPECT_FALSE(lockedThere(2));
  // Every lock let go: an abort ends them as a commit does.
  ASSERT_EQ(NxBegin(), kOk);
  write3(6);
  // Updating the single-locked record lets go of its lock.
  ASSERT_EQ(ReadKey(h, 1, kLockSingleNoWait, &r), kOk);
  r.Put<int32_t>(8, 7);
  ASSERT_EQ(NxWrite(kOpUpdate, h, nullptr, r.data(), 0), kOk);
  EXPECT_TRUE(lockedThere(1));
  ASSERT_EQ(NxAbort(), kOk);
  EXPECT_FALSE(lockedThere(1));
  ASSERT_EQ(ReadKey(h, 1, 0, &r), kOk);
  EXPECT_EQ(r.Get<int32_t>(8), 6);
  ASSERT_EQ(ReadKey(h, 3, 0, &r), kOk);
  EXPECT_EQ(r.Get<int32_t>(8), 5);
  peer.Send('Q');
  EXPECT_EQ(peer.Join(), 0);
  EXPECT_EQ(NxClose(h), kOk);
}

TEST_P(Processes, LocksAndExclusiveOpenVanishWhenHolderIsKilled) {
  std::string p = path;
  Peer peer([p](Peer& self) {
    int16_t h = 0, x = 0;
    PEER_CHECK(NxOpen(&h, p.c_str(), kModeNormal) == kOk);
    int32_t key = 3;
    Rec r(16);
    PEER_CHECK(NxRead(kOpGetEqual + kLockMultipleNoWait, h, &key, r.data(), 0) == kOk);
    PEER_CHECK(NxOpen(&x, p.c_str(), kModeExclusive) == kOk);
    self.Send('L');
    self.Recv(30000);
    return 0;
  });
  ASSERT_EQ(peer.Recv(), 'L');
  EXPECT_EQ(Open(), -kFileLocked);
  peer.Kill();
  int16_t h = Open();
  ASSERT_GT(h, 0);
  EXPECT_EQ(ReadKey(h, 3, kLockSingleNoWait), kOk);
  EXPECT_EQ(NxClose(h), kOk);
  EXPECT_EQ(NxVerify(path.c_str()), kOk);
}

// A station that comes to the company after someone removed or replaced
// nexdb.lock still meets the locks of one that was there before.
TEST_P(Processes, LocksHoldWhenTheLockFileIsRemovedOrReplaced) {
  std::string p = path, other = dir.File("OTHER.DB");
  Layout l;
  l.recordLength = 16;
  l.Key({Seg(1, 4, 0, kTypeInteger)});
  ASSERT_EQ(l.Create(other), kOk);
  Peer holder([p, other](Peer& self) {
    int16_t h = 0, x = 0;
    PEER_CHECK(NxOpen(&h, p.c_str(), kModeNormal) == kOk);
    int32_t key = 1;
    Rec r(16);
    PEER_CHECK(NxRead(kOpGetEqual + kLockSingleNoWait, h, &key, r.data(), 0) == kOk);
    PEER_CHECK(NxOpen(&x, other.c_str(), kModeExclusive) == kOk);
    self.Send('L');
    self.Recv(30000);
    return 0;
  });
  ASSERT_EQ(holder.Recv(), 'L');
  std::string lockFile = dir.File(kFolderLockFile);
  for (bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replaced" : "removed");
    std::filesystem::remove(lockFile);
    if (replace) nxtest::WriteBytes(lockFile, "");
    Peer late([p, other](Peer& self) {
      int16_t h = 0, x = 0;
      PEER_CHECK(NxOpen(&h, p.c_str(), kModeNormal) == kOk);
      int32_t key = 1;
      Rec r(16);
      PEER_CHECK(NxRead(kOpGetEqual + kLockSingleNoWait, h, &key, r.data(), 0) == kRecordLocked);
      PEER_CHECK(NxRead(kOpGetEqual, h, &key, r.data(), 0) == kOk);
      PEER_CHECK(NxWrite(kOpUpdate, h, nullptr, r.data(), 0) == kRecordLocked);
      key = 2;
      PEER_CHECK(NxRead(kOpGetEqual + kLockSingleNoWait, h, &key, r.data(), 0) == kOk);
      PEER_CHECK(NxOpen(&x, other.c_str(), kModeNormal) == kFileLocked);
      return 0;
    });
    EXPECT_EQ(late.Join(), 0);
  }
  holder.Send('Q');
  EXPECT_EQ(holder.Join(), 0);
}

TEST_P(Processes, ExclusiveOpenKeepsOthersOutBothWays) {
  std::string p = path;
  Peer peer([p](Peer& self) {
    int16_t h = 0;
    PEER_CHECK(NxOpen(&h, p.c_str(), kModeExclusive) == kOk);
    // A second handle of the same process is welcome.
    int16_t h2 = 0;
    PEER_CHECK(NxOpen(&h2, p.c_str(), kModeNormal) == kOk);
    self.Send('X');
    PEER_CHECK(self.Recv() == 'C');
    PEER_CHECK(NxClose(h) == kOk);
    PEER_CHECK(NxClose(h2) == kOk);
    self.Send('c');
    // Now the other process has it open: exclusive is refused.
    PEER_CHECK(self.Recv() == 'T');
    PEER_CHECK(NxOpen(&h, p.c_str(), kModeExclusive) == kFileLocked);
    PEER_CHECK(NxOpen(&h, p.c_str(), kModeNormal) == kOk);
    PEER_CHECK(NxClose(h) == kOk);
    return 0;
  });
  ASSERT_EQ(peer.Recv(), 'X');
  EXPECT_EQ(Open(), -kFileLocked);
  EXPECT_EQ(Open(kModeReadOnly), -kFileLocked);
  // Nor can the file be replaced under the other process.
  Layout l;
  l.recordLength = 16;
  l.Key({Seg(1, 4, 0, kTypeInteger)});
  EXPECT_EQ(l.Create(path, 1), kFileLocked);
  peer.Send('C');
  ASSERT_EQ(peer.Recv(), 'c');
  int16_t h = Open();
  ASSERT_GT(h, 0);
  peer.Send('T');
  EXPECT_EQ(peer.Join(), 0);
  EXPECT_EQ(l.Create(path, 1), kFileLocked);  // this process has it open
  EXPECT_EQ(NxClose(h), kOk);
  EXPECT_EQ(l.Create(path, 0), kFileExists);
  EXPECT_EQ(l.Create(path, 1), kOk);
  h = Open();
  ASSERT_GT(h, 0);
  EXPECT_EQ(NxRecordCount(h), 0);
  EXPECT_EQ(NxClose(h), kOk);
}

TEST_P(Processes, ChangesOfOtherProcessAreSeenAndConflict) {
  std::string p = path;
  Peer peer([p](Peer& self) {
    int16_t h = 0;
    PEER_CHECK(NxOpen(&h, p.c_str(), kModeNormal) == kOk);
    PEER_CHECK(self.Recv() == 'W');
    Rec r(16);
    r.Put<int32_t>(0, 9);
    PEER_CHECK(NxWrite(kOpInsert, h, nullptr, r.data(), 0) == kOk);
    int32_t key = 1;
    PEER_CHECK(NxRead(kOpGetEqual, h, &key, r.data(), 0) == kOk);
    r.Put<int32_t>(8, 5);
    PEER_CHECK(NxWrite(kOpUpdate, h, nullptr, r.data(), 0) == kOk);
    self.Send('w');
    PEER_CHECK(self.Recv() == 'Q');
    return 0;
  });
  int16_t h = Open();
  ASSERT_GT(h, 0);
  Rec r(16);
  ASSERT_EQ(ReadKey(h, 1, 0, &r), kOk);
  peer.Send('W');
  ASSERT_EQ(peer.Recv(), 'w');
  EXPECT_EQ(NxWrite(kOpUpdate, h, nullptr, r.data(), 0), kConflict);
  // A read snapshot lasts a moment only.
  usleep(80000);
  EXPECT_EQ(ReadKey(h, 9), kOk);
  EXPECT_EQ(NxRecordCount(h), 4);
  peer.Send('Q');
  EXPECT_EQ(peer.Join(), 0);
  EXPECT_EQ(NxClose(h), kOk);
}


// What a caller keeps under the change stamp must go the moment anything
// changes: another process's commit (and the reads after the stamp see it,
// with no wait), this process's own write, and a transaction taken back.
TEST_P(Processes, ChangeStampMovesWithEveryChangeAndReadsAfterItSeeIt) {
  std::string p = path;
  Peer peer([p](Peer& self) {
    int16_t h = 0;
    PEER_CHECK(NxOpen(&h, p.c_str(), kModeNormal) == kOk);
    PEER_CHECK(self.Recv() == 'W');
    Rec r(16);
    r.Put<int32_t>(0, 9);
    PEER_CHECK(NxWrite(kOpInsert, h, nullptr, r.data(), 0) == kOk);
    self.Send('w');
    PEER_CHECK(self.Recv() == 'Q');
    return 0;
  });
  int16_t h = Open();
  ASSERT_GT(h, 0);
  uint64_t first = 1, again = 1;
  ASSERT_EQ(ReadKey(h, 1), kOk);
  ASSERT_EQ(NxChangeStamp(h, &first), kOk);
  ASSERT_EQ(ReadKey(h, 9), kKeyNotFound);
  ASSERT_EQ(NxChangeStamp(h, &again), kOk);
  if (OnServer()) {
    // The server engine cannot tell cheaply: nothing is kept.
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(again, 0u);
  } else {
    EXPECT_NE(first, 0u);
    EXPECT_EQ(again, first);  // reads change nothing
  }
  peer.Send('W');
  ASSERT_EQ(peer.Recv(), 'w');
  uint64_t seen = 0;
  ASSERT_EQ(NxChangeStamp(h, &seen), kOk);
  if (!OnServer()) {
    EXPECT_NE(seen, first);
  }
  EXPECT_EQ(ReadKey(h, 9), kOk);

  // This process's own write, inside a transaction and after it is taken back.
  ASSERT_EQ(NxBegin(), kOk);
  Rec r(16);
  r.Put<int32_t>(0, 10);
  ASSERT_EQ(NxWrite(kOpInsert, h, nullptr, r.data(), 0), kOk);
  uint64_t written = 0, undone = 0;
  ASSERT_EQ(NxChangeStamp(h, &written), kOk);
  ASSERT_EQ(NxAbort(), kOk);
  ASSERT_EQ(NxChangeStamp(h, &undone), kOk);
  if (!OnServer()) {
    EXPECT_NE(written, seen);
    EXPECT_NE(undone, written);
  }
  EXPECT_EQ(ReadKey(h, 10), kKeyNotFound);
  uint64_t none = 0;
  EXPECT_EQ(NxChangeStamp(int16_t(h + 100), &none), kFileNotOpen);
  peer.Send('Q');
  EXPECT_EQ(peer.Join(), 0);
  EXPECT_EQ(NxClose(h), kOk);
}

// A walk reads ahead of its caller. Once the program has waited for a key
// (NxIdle), and at once for a locked read, the next record is the one that
// stands now, not one read ahead before another process changed the file.
TEST_P(Processes, AWalkSeesAnotherProcessesChangesAfterIdleAndOnALockedRead) {
  std::string p = path;
  Peer peer([p](Peer& self) {
    int16_t h = 0;
    PEER_CHECK(NxOpen(&h, p.c_str(), kModeNormal) == kOk);
    for (int32_t gone = 3; self.Recv() == 'c'; gone += 2) {
      NxIdle();  // the other's inserts since the open
      Rec r(16);
      int32_t key = gone;
      PEER_CHECK(NxRead(kOpGetEqual, h, &key, r.data(), 0) == kOk);
      PEER_CHECK(NxWrite(kOpDelete, h, nullptr, nullptr, 0) == kOk);
      key = gone + 1;
      PEER_CHECK(NxRead(kOpGetEqual, h, &key, r.data(), 0) == kOk);
      r.Put<int32_t>(4, -key);
      PEER_CHECK(NxWrite(kOpUpdate, h, nullptr, r.data(), 0) == kOk);
      self.Send('c');
    }
    return 0;
  });
  int16_t h = Open();
  ASSERT_GT(h, 0);
  Rec r(16);
  for (int32_t k = 4; k <= 9; ++k) {
    r.Put<int32_t>(0, k);
    ASSERT_EQ(NxWrite(kOpInsert, h, nullptr, r.data(), 0), kOk);
  }
  int32_t key = 0;
  ASSERT_EQ(NxRead(kOpGetFirst, h, &key, r.data(), 0), kOk);
  ASSERT_EQ(NxRead(kOpGetNext, h, &key, r.data(), 0), kOk);
  ASSERT_EQ(key, 2);
  peer.Send('c');  // 3 goes, 4 changes
  ASSERT_EQ(peer.Recv(), 'c');
  // Another handle's read, once a read snapshot has had its time, sees the
  // change while the walk is under way.
  usleep(80000);
  int16_t h2 = Open();
  ASSERT_GT(h2, 0);
  Rec now(16);
  ASSERT_EQ(ReadKey(h2, 4, 0, &now), kOk);
  EXPECT_EQ(now.Get<int32_t>(4), -4);
  EXPECT_EQ(NxClose(h2), kOk);
  NxIdle();
  ASSERT_EQ(NxRead(kOpGetNext, h, &key, r.data(), 0), kOk);
  EXPECT_EQ(r.Get<int32_t>(0), 4);
  EXPECT_EQ(r.Get<int32_t>(4), -4);
  peer.Send('c');  // 5 goes, 6 changes
  ASSERT_EQ(peer.Recv(), 'c');
  ASSERT_EQ(NxRead(kOpGetNext + kLockSingleNoWait, h, &key, r.data(), 0), kOk);
  EXPECT_EQ(r.Get<int32_t>(0), 6);
  EXPECT_EQ(r.Get<int32_t>(4), -6);
  EXPECT_EQ(NxUnlock(kOpUnlockSingle, h, 0), kOk);
  ASSERT_EQ(NxRead(kOpGetNext, h, &key, r.data(), 0), kOk);
  EXPECT_EQ(key, 7);
  peer.Send('q');
  EXPECT_EQ(peer.Join(), 0);
  EXPECT_EQ(NxClose(h), kOk);
}

TEST_P(Processes, SingleLockMovesMultipleLocksStayUntilUnlock) {
  std::string p = path;
  Peer peer([p](Peer& self) {
    int16_t h = 0;
    PEER_CHECK(NxOpen(&h, p.c_str(), kModeNormal) == kOk);
    Rec r(16);
    int32_t key = 1;
    PEER_CHECK(NxRead(kOpGetEqual + kLockSingleNoWait, h, &key, r.data(), 0) == kOk);
    key = 2;
    // A new single lock lets go of the previous one.
    PEER_CHECK(NxRead(kOpGetEqual + kLockSingleNoWait, h, &key, r.data(), 0) == kOk);
    self.Send('1');  // holds 2
    PEER_CHECK(self.Recv() == 'n');
    // Updating the single-locked record releases it.
    PEER_CHECK(NxWrite(kOpUpdate, h, nullptr, r.data(), 0) == kOk);
    key = 1;
    PEER_CHECK(NxRead(kOpGetEqual + kLockMultipleNoWait, h, &key, r.data(), 0) == kOk);
    key = 3;
    PEER_CHECK(NxRead(kOpGetEqual + kLockMultipleNoWait, h, &key, r.data(), 0) == kOk);
    PEER_CHECK(NxWrite(kOpUpdate, h, nullptr, r.data(), 0) == kOk);
    self.Send('2');  // holds 1 and 3 although 3 was updated
    PEER_CHECK(self.Recv() == 'n');
    uint32_t pos = 0;
    PEER_CHECK(NxPosition(kOpGetPosition, h, &pos) == kOk);
    PEER_CHECK(NxUnlock(kOpUnlockOne, h, pos) == kOk);
    self.Send('3');  // holds 1
    PEER_CHECK(self.Recv() == 'n');
    key = 1;
    PEER_CHECK(NxRead(kOpGetEqual, h, &key, r.data(), 0) == kOk);
    PEER_CHECK(NxWrite(kOpDelete, h, nullptr, nullptr, 0) == kOk);
    self.Send('4');  // holds nothing
    PEER_CHECK(self.Recv() == 'Q');
    return 0;
  });
  int16_t h = Open();
  ASSERT_GT(h, 0);
  auto held = [&](int32_t key) {
    int16_t st = ReadKey(h, key, kLockSingleNoWait);
    NxUnlock(kOpUnlockSingle, h, 0);
    return st == kRecordLocked ? key : (st == kOk ? 0 : -st);
  };
  ASSERT_EQ(peer.Recv(), '1');
  EXPECT_EQ(held(1), 0);
  EXPECT_EQ(held(2), 2);
  peer.Send('n');
  ASSERT_EQ(peer.Recv(), '2');
  EXPECT_EQ(held(1), 1);
  EXPECT_EQ(held(2), 0);
  EXPECT_EQ(held(3), 3);
  peer.Send('n');
  ASSERT_EQ(peer.Recv(), '3');
  EXPECT_EQ(held(1), 1);
  EXPECT_EQ(held(3), 0);
  peer.Send('n');
  ASSERT_EQ(peer.Recv(), '4');
  EXPECT_EQ(held(1), -kKeyNotFound);
  EXPECT_EQ(held(2), 0);
  EXPECT_EQ(held(3), 0);
  peer.Send('Q');
  EXPECT_EQ(peer.Join(), 0);
  EXPECT_EQ(NxClose(h), kOk);
}

// A folder database keeps a supplemental key with the file: another station
// fills it with its writes and reads along it. On a server it is the
// handle's own: another station neither reads it nor adds its records to it
// (its deletions show); this process's writes go in.
TEST_P(Processes, KeyAddedByAnotherProcessIsFilledByThisOnesWrites) {
  std::string p = path;
  const bool ownKeys = OwnKeys();
  Peer peer([p, ownKeys](Peer& self) {
    int16_t h = 0;
    Rec r(16);
    int32_t key = 1;
    if (int line = OnRecordOneUntilKeyMade(p, self, &h, &r)) return line;
    r.Put<int32_t>(0, 50).Put<int32_t>(4, -7);
    PEER_CHECK(NxWrite(kOpInsert, h, nullptr, r.data(), 0) == kOk);
    key = 2;
    PEER_CHECK(NxRead(kOpGetEqual, h, &key, r.data(), 0) == kOk);
    PEER_CHECK(NxWrite(kOpDelete, h, nullptr, r.data(), 0) == kOk);
    // And reads along it once it is known.
    PEER_CHECK(NxSetDefaults(h, 1, -1) == kOk);
    int16_t st = NxRead(kOpGetFirst, h, &key, r.data(), 0);
    PEER_CHECK(ownKeys ? st == kInvalidKeyNumber : st == kOk && r.Get<int32_t>(0) == 50);
    self.Send('i');
    PEER_CHECK(self.Recv() == 'Q');
    return 0;
  });
  ASSERT_EQ(peer.Recv(), 'o');
  int16_t h = Open();
  ASSERT_GT(h, 0);
  NxKeySpec seg = Seg(5, 4, kKeyDuplicates, kTypeInteger);
  ASSERT_EQ(NxSupIndexCreate(h, 16, &seg), kOk);
  peer.Send('k');
  ASSERT_EQ(peer.Recv(), 'i');
  peer.Send('Q');
  EXPECT_EQ(peer.Join(), 0);
  NxIdle();  // a folder database's read snapshot shows the other's changes from here
  ASSERT_EQ(NxSetDefaults(h, 1, -1), kOk);
  Rec r(16);
  int32_t k = 0;
  std::vector<int32_t> walk;
  for (int16_t st = NxRead(kOpGetFirst, h, &k, r.data(), 0); st == kOk; st = NxRead(kOpGetNext, h, &k, r.data(), 0))
    walk.push_back(r.Get<int32_t>(0));
  EXPECT_EQ(walk, (ownKeys ? std::vector<int32_t>{1, 3} : std::vector<int32_t>{50, 1, 3})) << "2 went at the other";
  r.Put<int32_t>(0, 60).Put<int32_t>(4, -9);
  ASSERT_EQ(NxWrite(kOpInsert, h, nullptr, r.data(), 0), kOk);
  ASSERT_EQ(NxRead(kOpGetFirst, h, &k, r.data(), 0), kOk);
  EXPECT_EQ(r.Get<int32_t>(0), 60);
  EXPECT_EQ(NxClose(h), kOk);
  EXPECT_EQ(NxVerify(path.c_str()), kOk);
}

// A supplemental key kept with the file: a handle of another station, open
// and positioned before the key came, reads and writes along it at once;
// once it is dropped, a read along it answers 6 and a new open knows it no more.
TEST_P(Processes, KeysChangedByAnotherProcessReachHandlesAlreadyOpen) {
  if (OwnKeys()) GTEST_SKIP() << "a server's supplemental keys belong to the handle that makes them";
  std::string p = path;
  Peer peer([p](Peer& self) {
    int16_t h = 0;
    Rec r(16);
    int32_t key = 1;
    if (int line = OnRecordOneUntilKeyMade(p, self, &h, &r)) return line;
    // The current record, read before the key came, moves along it when written.
    r.Put<int32_t>(4, 77);
    PEER_CHECK(NxWrite(kOpUpdate, h, nullptr, r.data(), 0) == kOk);
    uint8_t segs[16 * 24];
    int16_t n = 0;
    PEER_CHECK(NxKeyDef(h, segs, 1, &n) == kOk && n == 1);
    PEER_CHECK(NxSetDefaults(h, 1, -1) == kOk);
    int32_t v = 0;
    PEER_CHECK(NxRead(kOpGetLast, h, &v, r.data(), 0) == kOk && r.Get<int32_t>(0) == 1 && v == 77);
    PEER_CHECK(NxRead(kOpGetPrevious, h, &v, r.data(), 0) == kOk && r.Get<int32_t>(0) == 3);
    self.Send('u');
    PEER_CHECK(self.Recv() == 'd');
    NxIdle();  // a keystroke: what others did since shows
    PEER_CHECK(NxRead(kOpGetNext, h, &v, r.data(), 0) == kInvalidKeyNumber);
    int16_t again = 0;
    PEER_CHECK(NxOpen(&again, p.c_str(), kModeNormal) == kOk);
    PEER_CHECK(NxKeyDef(again, segs, 1, &n) == kOk && n == 0);
    PEER_CHECK(NxClose(again) == kOk);
    // Key 0 still serves the handle, from its current record.
    PEER_CHECK(NxSetDefaults(h, 0, -1) == kOk);
    PEER_CHECK(NxRead(kOpGetPrevious, h, &key, r.data(), 0) == kOk && key == 2);
    PEER_CHECK(NxClose(h) == kOk);
    return 0;
  });
  ASSERT_EQ(peer.Recv(), 'o');
  int16_t h = Open();
  ASSERT_GT(h, 0);
  NxKeySpec seg = Seg(5, 4, kKeyDuplicates | kKeyModifiable, kTypeInteger);
  int16_t number = -1;
  ASSERT_EQ(NxSupIndexCreate(h, 16, &seg, &number), kOk);
  ASSERT_EQ(number, 1);
  peer.Send('k');
  ASSERT_EQ(peer.Recv(), 'u') << "the peer's exit code " << peer.Join();
  NxIdle();
  Rec r(16);
  int32_t v = 0;
  ASSERT_EQ(NxRead(kOpGetLast, h, &v, r.data(), 0), kOk);
  EXPECT_EQ(r.Get<int32_t>(0), 1) << "the other station's update is in the key";
  ASSERT_EQ(NxSupIndexDrop(h), kOk);
  peer.Send('d');
  EXPECT_EQ(peer.Join(), 0);
  EXPECT_EQ(NxClose(h), kOk);
  EXPECT_EQ(NxVerify(path.c_str()), kOk);
}

}  // namespace

namespace {

// Two stations inserting with a zero auto-increment field at once: every
// insert takes a number of its own, none answers 5.
// A station that learnt where its file's positions stand in one save uses
// that in its next ones only while nobody else has written the database:
// inserts taking turns with another process each get a position of their
// own, whether this one read the file before the other wrote, or saves in a
// transaction.
TEST_P(Processes, InsertsTakingTurnsWithAnotherProcessEachGetTheirOwnPosition) {
  std::string p = path;
  Peer peer([p](Peer& self) {
    int16_t h = 0;
    PEER_CHECK(NxOpen(&h, p.c_str(), kModeNormal) == kOk);
    for (int32_t key = 200; self.Recv() == 'I'; ++key) {
      Rec r(16);
      r.Put<int32_t>(0, key);
      PEER_CHECK(NxWrite(kOpInsert, h, nullptr, r.data(), 0) == kOk);
      uint32_t pos = 0;
      PEER_CHECK(NxPosition(kOpGetPosition, h, &pos) == kOk && pos > 0 && pos < 128);
      self.Send(char(pos));
    }
    return NxClose(h) == kOk ? 0 : 1;
  });
  int16_t h = Open();
  ASSERT_GT(h, 0);
  std::vector<uint32_t> positions;
  for (int32_t round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const bool inTransaction = round % 2 == 1;
    const bool readFirst = round % 3 == 2;
    if (readFirst) {
      ASSERT_EQ(ReadKey(h, 1), kOk);
    }
    if (round > 0) {
      peer.Send('I');
      const char theirs = peer.Recv();
      ASSERT_GT(theirs, 0);
      positions.push_back(uint32_t(theirs));
    }
    if (inTransaction) {
      ASSERT_EQ(NxBegin(), kOk);
    }
    Rec r(16);
    r.Put<int32_t>(0, 100 + round);
    ASSERT_EQ(NxWrite(kOpInsert, h, nullptr, r.data(), 0), kOk);
    uint32_t pos = 0;
    ASSERT_EQ(NxPosition(kOpGetPosition, h, &pos), kOk);
    positions.push_back(pos);
    if (inTransaction) {
      ASSERT_EQ(NxEnd(), kOk);
    }
  }
  peer.Send('Q');
  EXPECT_EQ(peer.Join(), 0);
  std::vector<uint32_t> sorted = positions;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  EXPECT_EQ(sorted, positions) << "each position follows the last one handed out";
  EXPECT_EQ(NxRecordCount(h), 3 + 11);
  EXPECT_EQ(NxClose(h), kOk);
}

TEST_P(Processes, ZeroAutoIncrementInsertsOfTwoProcessesAtOnceTakeDistinctNumbers) {
  const std::string p = dir.File("AUTO.DB");
  Layout l;
  l.recordLength = 16;
  l.Key({Seg(1, 4, 0, kTypeAutoIncrement)});
  ASSERT_EQ(l.Create(p), kOk);
  constexpr int kEach = 150;
  // One station inserts alone, the other in transactions of ten.
  auto insertAll = [p](int32_t tag, bool grouped) -> int {
    int16_t h = 0;
    if (NxOpen(&h, p.c_str(), kModeNormal) != kOk) return 1;
    for (int i = 0; i < kEach; ++i) {
      if (grouped && i % 10 == 0 && NxBegin() != kOk) return 2;
      Rec r(16);
      r.Put<int32_t>(4, tag);
      int16_t st = NxWrite(kOpInsert, h, nullptr, r.data(), 0);
      if (st != kOk || r.Get<int32_t>(0) <= 0) return 100 + st;
      if (grouped && i % 10 == 9 && NxEnd() != kOk) return 3;
    }
    return NxClose(h) == kOk ? 0 : 4;
  };
  Peer peer([&insertAll](Peer& self) {
    PEER_CHECK(self.Recv() == 'g');
    return insertAll(2, true);
  });
  peer.Send('g');
  EXPECT_EQ(insertAll(1, false), 0);
  EXPECT_EQ(peer.Join(), 0);
  NxIdle();
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, p.c_str(), kModeNormal), kOk);
  Rec r(16);
  int32_t k = 0;
  std::vector<int32_t> numbers;
  int tags[3] = {};
  for (int16_t st = NxRead(kOpGetFirst, h, &k, r.data(), 0); st == kOk; st = NxRead(kOpGetNext, h, &k, r.data(), 0)) {
    numbers.push_back(r.Get<int32_t>(0));
    ++tags[std::clamp(r.Get<int32_t>(4), 0, 2)];
  }
  EXPECT_EQ(tags[1], kEach);
  EXPECT_EQ(tags[2], kEach);
  ASSERT_EQ(numbers.size(), size_t(2 * kEach));
  EXPECT_EQ(numbers.front(), 1);
  EXPECT_EQ(numbers.back(), 2 * kEach) << "numbers follow the greatest one stored";
  EXPECT_EQ(NxClose(h), kOk);
}

// A work file's name is taken by whichever process creates it first; the
// other is told the name is taken, and tries the next, as it would have
// been told had it looked a moment later.
TEST_P(Processes, ANameCreatedByAnotherProcessMeanwhileIsTakenNotAFailure) {
  const std::string p = dir.File("WORK.001");
  Peer peer([p](Peer& self) {
    Layout l;
    l.recordLength = 16;
    l.Key({Seg(1, 4, 0, kTypeInteger)});
    PEER_CHECK(NxBegin() == kOk);
    PEER_CHECK(l.Create(p) == kOk);
    self.Send('c');
    // Long enough for the other side to look the name up and wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    PEER_CHECK(NxEnd() == kOk);
    return 0;
  });
  ASSERT_EQ(peer.Recv(), 'c');
  Layout l;
  l.recordLength = 16;
  l.Key({Seg(1, 4, 0, kTypeInteger)});
  EXPECT_EQ(l.Create(p), kFileExists);
  EXPECT_EQ(peer.Join(), 0);
  // Inside a transaction of its own the refusal leaves that transaction whole.
  ASSERT_EQ(NxBegin(), kOk);
  EXPECT_EQ(l.Create(p), kFileExists);
  EXPECT_EQ(l.Create(dir.File("WORK.002")), kOk);
  EXPECT_EQ(NxEnd(), kOk);
  EXPECT_EQ(NxExists(dir.File("WORK.002").c_str()), kOk);
}

}  // namespace

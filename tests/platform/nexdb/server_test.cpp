// What only a folder on a database server has: its link file, a connection
// that can be lost, locks that go with a station's connection, and reads
// fetched ahead in batches.
#include <arpa/inet.h>
#include <dirent.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "nxtest.h"
#include "peer.h"

using namespace nx;
using nxtest::Layout;
using nxtest::Rec;
using nxtest::Seg;

namespace {

Layout KeyedByInt() {
  Layout l;
  l.recordLength = 16;
  l.Key({Seg(1, 4, 0, kTypeInteger)});
  return l;
}

class Server : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(pgtest::Ready(&why)) << why;
    db = pgtest::NewDatabase();
    ASSERT_FALSE(db.empty());
  }
  void Link(const std::string& text) { nxtest::WriteBytes(dir.File(kServerLinkFile), text); }
  std::string Message() {
    char buf[512];
    NxServerMessage(buf, sizeof buf);
    return buf;
  }
  // Ends the server sessions that hold the lock of position pos of the
  // folder's first file: as when a station's cable is pulled. Only this
  // test's database: tests running beside it hold locks of the same numbers.
  void CutHolderOf(uint32_t pos) {
    EXPECT_EQ(pgtest::Exec(db, "SELECT pg_terminate_backend(pid) FROM pg_locks WHERE locktype = 'advisory' AND "
                               "database = (SELECT oid FROM pg_database WHERE datname = current_database()) AND "
                               "objsubid = 2 AND classid = 1 AND objid = " + std::to_string(pos)),
              "");
  }
  void CutEveryStation() {
    EXPECT_EQ(pgtest::Exec(db, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                               "current_database() AND pid <> pg_backend_pid()"),
              "");
  }
  static int16_t Insert(int16_t h, int32_t key, int32_t value = 0) {
    Rec r(16);
    r.Put<int32_t>(0, key).Put<int32_t>(4, value);
    return NxWrite(kOpInsert, h, nullptr, r.data(), 0);
  }
  static int16_t Read(int16_t h, int32_t key, int16_t bias = 0, Rec* out = nullptr) {
    Rec r(16);
    return NxRead(int16_t(kOpGetEqual + bias), h, &key, out ? out->data() : r.data(), 0);
  }
  nxtest::TempDir dir;
  std::string db;
};

TEST_F(Server, LinkFileSaysServiceAndDatabaseAndNothingElse) {
  struct Case {
    std::string text;
    int16_t status;
  };
  const std::string ok = "dbname=" + db;
  const std::vector<Case> cases = {
      {"service=nxtest " + ok + "\n", kOk},
      {ok + "\tservice=nxtest", kOk},
      {"service=nxtest", kInvalidFileName},
      {ok, kInvalidFileName},
      {"", kInvalidFileName},
      {"service=nxtest " + ok + " host=elsewhere", kInvalidFileName},
      {"service=nxtest " + ok + " password=secret", kInvalidFileName},
      {"service=nxtest " + ok + " sslmode=disable", kInvalidFileName},
      {"service=nxtest service=nxtest " + ok, kInvalidFileName},
      {"service=nxtest dbname='" + db + "'", kInvalidFileName},
      {"service=nxtest dbname=" + db + ";DROP", kInvalidFileName},
      {"service=nxtest dbname=" + db + " dbname=postgres", kInvalidFileName},
      {"service=nxtest " + ok + "\nservice=other", kInvalidFileName},
      {"service=nxtest dbname=", kInvalidFileName},
      {"service=nxtest dbname=" + std::string(64, 'a'), kInvalidFileName},
      {"service=nxtest dbname=no_such_company", kFileNotFound},
  };
  const std::string path = dir.File("LINKED.DB");
  for (const Case& c : cases) {
    Link(c.text);
    int16_t st = KeyedByInt().Create(path);
    if (st == kFileExists) st = kOk;
    EXPECT_EQ(st, c.status) << "link file: " << c.text;
    int16_t h = 0;
    st = NxOpen(&h, path.c_str(), kModeNormal);
    EXPECT_EQ(st, c.status) << "link file: " << c.text;
    if (st == kOk) NxClose(h);
  }
  // The files went to the database the good lines named, nowhere else.
  Link("service=nxtest " + ok);
  EXPECT_EQ(nxtest::ListFiles(dir.Path()), (std::vector<std::string>{"LINKED.DB"}));
  EXPECT_EQ(nxtest::ReadBytes(dir.File(kFolderDatabase)), "") << "no database of the folder's own";
  // The server keeps its pages whole: no file of it is named damaged at open.
  int32_t count = -1;
  EXPECT_EQ(NxDamagedFiles(dir.Path().c_str(), nullptr, 0, &count), kOk);
  EXPECT_EQ(count, 0);
}

// The query results a call reuses are freed: files made and opened over and
// over leave the process's heap where it was (a leak was 6.8 KB a file).
TEST_F(Server, MakingAndOpeningFilesInALoopKeepsMemoryFlat) {
  Link("service=nxtest dbname=" + db);
  auto makeAndOpen = [&](int from, int count) {
    for (int i = from; i < from + count; ++i) {
      const std::string path = dir.File("LOOP" + std::to_string(i) + ".DB");
      ASSERT_EQ(KeyedByInt().Create(path), kOk) << i;
      int16_t h = 0;
      ASSERT_EQ(NxOpen(&h, path.c_str(), kModeNormal), kOk) << i;
      ASSERT_EQ(Insert(h, i), kOk) << i;
      NxClose(h);
    }
  };
  makeAndOpen(0, 10);  // the connection and the catalogue settle first
  const size_t before = mallinfo2().uordblks;
  makeAndOpen(10, 40);
  const size_t after = mallinfo2().uordblks;
  EXPECT_LT(after > before ? after - before : 0, 40u * 1024) << "bytes kept by 40 files";
}

TEST_F(Server, LostConnectionTakesBackTheTransactionAndTheNextCallConnectsAgain) {
  Link("service=nxtest dbname=" + db);
  const std::string path = dir.File("LOST.DB");
  ASSERT_EQ(KeyedByInt().Create(path), kOk);
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, path.c_str(), kModeNormal), kOk);
  ASSERT_EQ(Insert(h, 1), kOk);
  ASSERT_EQ(NxBegin(), kOk);
  ASSERT_EQ(Insert(h, 2), kOk);
  CutEveryStation();
  EXPECT_EQ(Insert(h, 3), kIoError);
  EXPECT_NE(Message().find("service nxtest, database " + db), std::string::npos) << Message();
  EXPECT_EQ(Insert(h, 4), kIoError) << "the transaction stays failed to its end";
  EXPECT_EQ(NxEnd(), kIoError);
  EXPECT_EQ(NxInWriteTransaction(), 0);
  EXPECT_EQ(Read(h, 1), kOk) << "connected again";
  EXPECT_EQ(Read(h, 2), kKeyNotFound);
  EXPECT_EQ(Read(h, 3), kKeyNotFound);
  EXPECT_EQ(NxRecordCount(h), 1);
  EXPECT_EQ(Insert(h, 5), kOk);
  EXPECT_EQ(NxClose(h), kOk);
  EXPECT_EQ(NxVerify(path.c_str()), kOk);
}

TEST_F(Server, ACutStationLosesItsLocksAtOnce) {
  Link("service=nxtest dbname=" + db);
  const std::string path = dir.File("CUT.DB");
  ASSERT_EQ(KeyedByInt().Create(path), kOk);
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, path.c_str(), kModeNormal), kOk);
  ASSERT_EQ(Insert(h, 1), kOk);
  std::string p = path;
  Peer peer([p](Peer& self) {
    int16_t x = 0;
    PEER_CHECK(NxOpen(&x, p.c_str(), kModeNormal) == kOk);
    int32_t key = 1;
    Rec r(16);
    PEER_CHECK(NxRead(kOpGetEqual + kLockSingleNoWait, x, &key, r.data(), 0) == kOk);
    self.Send('L');
    PEER_CHECK(self.Recv() == 'C');
    // Its lock went with its connection: the call that meets the loss says
    // so, the next one connects again and the record is free for it.
    PEER_CHECK(NxRead(kOpGetEqual + kLockSingleNoWait, x, &key, r.data(), 0) == kIoError);
    PEER_CHECK(NxRead(kOpGetEqual + kLockSingleNoWait, x, &key, r.data(), 0) == kOk);
    PEER_CHECK(NxClose(x) == kOk);
    return 0;
  });
  ASSERT_EQ(peer.Recv(), 'L');
  EXPECT_EQ(Read(h, 1, kLockSingleNoWait), kRecordLocked);
  CutHolderOf(1);
  EXPECT_EQ(Read(h, 1, kLockSingleNoWait), kOk);
  EXPECT_EQ(NxUnlock(kOpUnlockSingle, h, 0), kOk);
  peer.Send('C');
  EXPECT_EQ(peer.Join(), 0);
  EXPECT_EQ(NxClose(h), kOk);
}

// A posting transaction reads a record locked, writes it and reads it again:
// under the company's writer lock what it read or wrote stays as it has it,
// so reading again costs no trip, nor does a write that cannot be refused
// (its lock held, its version current, no key moved). A savepoint's
// rollback and the commit leave what the server holds.
TEST_F(Server, ATransactionReadsAgainWhatItReadOrWroteAndWritesLockedRecordsWithoutWaiting) {
  Link("service=nxtest dbname=" + db);
  const std::string path = dir.File("ACCT.DB");
  ASSERT_EQ(KeyedByInt().Create(path), kOk);
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, path.c_str(), kModeNormal), kOk);
  for (int32_t k = 1; k <= 3; ++k) ASSERT_EQ(Insert(h, k, k), kOk);
  auto trips = [&] {
    uint64_t t = 0;
    NxServerRoundTrips(dir.Path().c_str(), &t);
    return t;
  };
  auto value = [&](int32_t key) {
    Rec r(16);
    int16_t st = Read(h, key, 0, &r);
    return st == kOk ? r.Get<int32_t>(4) : -st;
  };
  Rec r(16);
  ASSERT_EQ(NxBegin(), kOk);
  ASSERT_EQ(Insert(h, 9, 9), kOk);  // the transaction writes first, as a save does
  ASSERT_EQ(Read(h, 2, kLockSingleWait, &r), kOk);
  const uint64_t locked = trips();
  r.Put<int32_t>(4, 20);
  ASSERT_EQ(NxWrite(kOpUpdate, h, nullptr, r.data(), 0), kOk);
  EXPECT_EQ(value(2), 20);
  EXPECT_EQ(value(9), 9);
  // Written once in the transaction, the record stays its own: written again.
  ASSERT_EQ(Read(h, 2, 0, &r), kOk);
  r.Put<int32_t>(4, 21);
  ASSERT_EQ(NxWrite(kOpUpdate, h, nullptr, r.data(), 0), kOk);
  uint32_t pos = 0;
  ASSERT_EQ(NxPosition(kOpGetPosition, h, &pos), kOk);
  Rec direct(16);
  std::memcpy(direct.data(), &pos, sizeof pos);
  ASSERT_EQ(NxRead(kOpGetDirect, h, direct.data(), direct.data(), 0), kOk);
  EXPECT_EQ(direct.Get<int32_t>(4), 21);
  EXPECT_EQ(trips(), locked) << "reads of what the transaction has, and writes sure to go through";

  // A walk read again is the same page until the file is written.
  auto walk = [&] {
    std::vector<int32_t> seen;
    int32_t key = 0;
    Rec w(16);
    for (int16_t st = NxRead(kOpGetFirst, h, &key, w.data(), 0); st == kOk; st = NxRead(kOpGetNext, h, &key, w.data(), 0))
      seen.push_back(w.Get<int32_t>(0) * 100 + w.Get<int32_t>(4));
    return seen;
  };
  const std::vector<int32_t> first = walk();
  EXPECT_EQ(first, (std::vector<int32_t>{101, 221, 303, 909}));
  const uint64_t walked = trips();
  EXPECT_EQ(walk(), first);
  EXPECT_EQ(trips(), walked);
  ASSERT_EQ(Insert(h, 5, 5), kOk);
  EXPECT_EQ(walk(), (std::vector<int32_t>{101, 221, 303, 505, 909}));

  ASSERT_EQ(NxSavepoint(), kOk);
  ASSERT_EQ(Read(h, 2, kLockSingleWait, &r), kOk);
  r.Put<int32_t>(4, 22);
  ASSERT_EQ(NxWrite(kOpUpdate, h, nullptr, r.data(), 0), kOk);
  ASSERT_EQ(Read(h, 3, 0, &r), kOk);
  ASSERT_EQ(NxWrite(kOpDelete, h, nullptr, r.data(), 0), kOk);
  EXPECT_EQ(value(2), 22);
  EXPECT_EQ(value(3), -kKeyNotFound);
  ASSERT_EQ(NxSavepointRollback(), kOk);
  EXPECT_EQ(value(2), 21);
  EXPECT_EQ(value(3), 3);
  ASSERT_EQ(NxEnd(), kOk);

  // What another station reads.
  std::string p = path;
  Peer peer([p](Peer&) {
    int16_t x = 0;
    PEER_CHECK(NxOpen(&x, p.c_str(), kModeNormal) == kOk);
    Rec rec(16);
    for (int32_t k : {2, 3, 5, 9}) {
      PEER_CHECK(NxRead(kOpGetEqual, x, &k, rec.data(), 0) == kOk);
      PEER_CHECK(rec.Get<int32_t>(4) == (k == 2 ? 21 : k));
    }
    PEER_CHECK(NxClose(x) == kOk);
    return 0;
  });
  EXPECT_EQ(peer.Join(), 0);
  EXPECT_EQ(NxClose(h), kOk);
}

// Records a transaction locks after reading them by key get their lock with
// the read; one read but not locked is free for others with its next call.
// A lock or open given back by a message the releasing station does not
// wait on reaches the server a moment later: the peer tries again for up to
// ten seconds, which only a message never sent runs out.
template <typename Try>
bool FreeSoon(Try attempt) {
  for (int i = 0; i < 1000; ++i) {
    if (attempt()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_F(Server, ATransactionThatLocksWhatItReadsByKeyTakesTheLockWithTheRead) {
  Link("service=nxtest dbname=" + db);
  const std::string path = dir.File("POST.DB");
  ASSERT_EQ(KeyedByInt().Create(path), kOk);
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, path.c_str(), kModeNormal), kOk);
  for (int32_t k = 1; k <= 4; ++k) ASSERT_EQ(Insert(h, k, k), kOk);
  auto trips = [&] {
    uint64_t t = 0;
    NxServerRoundTrips(dir.Path().c_str(), &t);
    return t;
  };
  ASSERT_EQ(NxBegin(), kOk);
  ASSERT_EQ(Insert(h, 9), kOk);
  ASSERT_EQ(Read(h, 1, kLockMultipleWait), kOk);
  const uint64_t before = trips();
  ASSERT_EQ(Read(h, 2, kLockMultipleWait), kOk);
  EXPECT_EQ(trips(), before + 1) << "the lock came with the read";
  ASSERT_EQ(Read(h, 3), kOk);  // read, not locked
  ASSERT_EQ(Read(h, 1), kOk);  // had already: no trip, but the lock of 3 goes back
  std::string p = path;
  Peer peer([p](Peer&) {
    int16_t x = 0;
    PEER_CHECK(NxOpen(&x, p.c_str(), kModeNormal) == kOk);
    Rec rec(16);
    for (int32_t k : {1, 2}) PEER_CHECK(NxRead(kOpGetEqual + kLockSingleNoWait, x, &k, rec.data(), 0) == kRecordLocked);
    int32_t three = 3;
    PEER_CHECK(FreeSoon([&] { return NxRead(kOpGetEqual + kLockSingleNoWait, x, &three, rec.data(), 0) == kOk; }));
    PEER_CHECK(NxClose(x) == kOk);
    return 0;
  });
  EXPECT_EQ(peer.Join(), 0);
  ASSERT_EQ(NxEnd(), kOk);
  ASSERT_EQ(NxUnlock(kOpUnlockAll, h, 0), kOk);
  EXPECT_EQ(NxClose(h), kOk);
}

// A lock given back, and a file closed, are free for another station at
// once: the station that let them go makes no call after it (it waits).
TEST_F(Server, LocksGivenBackAreFreeAtOnceWhileTheStationWaits) {
  Link("service=nxtest dbname=" + db);
  const std::string path = dir.File("FREE.DB");
  ASSERT_EQ(KeyedByInt().Create(path), kOk);
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, path.c_str(), kModeNormal), kOk);
  ASSERT_EQ(Insert(h, 1), kOk);
  ASSERT_EQ(Read(h, 1, kLockSingleNoWait), kOk);
  ASSERT_EQ(NxUnlock(kOpUnlockSingle, h, 0), kOk);
  std::string p = path;
  Peer locker([p](Peer&) {
    int16_t x = 0;
    PEER_CHECK(NxOpen(&x, p.c_str(), kModeNormal) == kOk);
    int32_t k = 1;
    Rec rec(16);
    PEER_CHECK(FreeSoon([&] { return NxRead(kOpGetEqual + kLockSingleNoWait, x, &k, rec.data(), 0) == kOk; }));
    PEER_CHECK(NxClose(x) == kOk);
    return 0;
  });
  EXPECT_EQ(locker.Join(), 0);
  ASSERT_EQ(NxClose(h), kOk);
  Peer opener([p](Peer&) {
    int16_t x = 0;
    PEER_CHECK(FreeSoon([&] { return NxOpen(&x, p.c_str(), kModeExclusive) == kOk; }));
    PEER_CHECK(NxClose(x) == kOk);
    return 0;
  });
  EXPECT_EQ(opener.Join(), 0);
}

TEST_F(Server, GetNextFetchesAheadInGrowingBatchesAndIdleEndsThem) {
  Link("service=nxtest dbname=" + db);
  const std::string path = dir.File("WALK.DB");
  ASSERT_EQ(KeyedByInt().Create(path), kOk);
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, path.c_str(), kModeNormal), kOk);
  const int32_t n = 3000;
  ASSERT_EQ(NxBegin(), kOk);
  for (int32_t k = 1; k <= n; ++k) ASSERT_EQ(Insert(h, k, k), kOk);
  ASSERT_EQ(NxEnd(), kOk);
  uint64_t start = 0, grown = 0, end = 0;
  ASSERT_EQ(NxServerRoundTrips(dir.Path().c_str(), &start), kOk);
  Rec r(16);
  int32_t key = 0, seen = 0;
  for (int16_t st = NxRead(kOpGetFirst, h, &key, r.data(), 0); st == kOk; st = NxRead(kOpGetNext, h, &key, r.data(), 0)) {
    ++seen;
    EXPECT_EQ(r.Get<int32_t>(0), seen);
    if (seen == 1000) NxServerRoundTrips(dir.Path().c_str(), &grown);
  }
  EXPECT_EQ(seen, n);
  NxServerRoundTrips(dir.Path().c_str(), &end);
  EXPECT_LE(grown - start, 12u) << "1 + 8 + 16 + ... rows a trip";
  EXPECT_GE(double(n - 1000) / double(end - grown), 64.0) << "rows a round trip once grown";

  // A change of another station shows once the program has waited for a key.
  std::string p = path;
  ASSERT_EQ(NxRead(kOpGetFirst, h, &key, r.data(), 0), kOk);
  ASSERT_EQ(NxRead(kOpGetNext, h, &key, r.data(), 0), kOk);  // 8 fetched ahead
  Peer peer([p](Peer&) {
    int16_t x = 0;
    PEER_CHECK(NxOpen(&x, p.c_str(), kModeNormal) == kOk);
    int32_t k = 3;
    Rec rec(16);
    PEER_CHECK(NxRead(kOpGetEqual, x, &k, rec.data(), 0) == kOk);
    rec.Put<int32_t>(4, -3);
    PEER_CHECK(NxWrite(kOpUpdate, x, nullptr, rec.data(), 0) == kOk);
    PEER_CHECK(NxClose(x) == kOk);
    return 0;
  });
  ASSERT_EQ(peer.Join(), 0);
  NxIdle();
  ASSERT_EQ(NxRead(kOpGetNext, h, &key, r.data(), 0), kOk);
  EXPECT_EQ(r.Get<int32_t>(0), 3);
  EXPECT_EQ(r.Get<int32_t>(4), -3);
  // This process's own write is seen without waiting.
  ASSERT_EQ(NxRead(kOpGetFirst, h, &key, r.data(), 0), kOk);
  ASSERT_EQ(NxRead(kOpGetNext, h, &key, r.data(), 0), kOk);
  int16_t h2 = 0;
  ASSERT_EQ(NxOpen(&h2, path.c_str(), kModeNormal), kOk);
  ASSERT_EQ(Read(h2, 3, 0, &r), kOk);
  r.Put<int32_t>(4, 33);
  ASSERT_EQ(NxWrite(kOpUpdate, h2, nullptr, r.data(), 0), kOk);
  ASSERT_EQ(NxRead(kOpGetNext, h, &key, r.data(), 0), kOk);
  EXPECT_EQ(r.Get<int32_t>(4), 33);
  EXPECT_EQ(NxClose(h2), kOk);
  EXPECT_EQ(NxClose(h), kOk);
}

// A zero auto-increment field costs the insert one trip more: the greatest
// number is read under the company's writer lock first.
TEST_F(Server, AZeroAutoIncrementFieldCostsTheInsertOneTripMore) {
  Link("service=nxtest dbname=" + db);
  const std::string a = dir.File("A.DB");
  Layout l;
  l.recordLength = 16;
  l.Key({Seg(1, 4, 0, kTypeAutoIncrement)});
  ASSERT_EQ(l.Create(a), kOk);
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, a.c_str(), kModeNormal), kOk);
  auto insert = [&](int32_t given, int32_t* got) -> int64_t {
    uint64_t before = 0, after = 0;
    NxServerRoundTrips(dir.Path().c_str(), &before);
    Rec r(16);
    r.Put<int32_t>(0, given);
    if (NxWrite(kOpInsert, h, nullptr, r.data(), 0) != kOk) return -1;
    NxServerRoundTrips(dir.Path().c_str(), &after);
    *got = r.Get<int32_t>(0);
    return int64_t(after - before);
  };
  int32_t got = 0;
  EXPECT_EQ(insert(5, &got), 1);
  EXPECT_EQ(insert(0, &got), 2);
  EXPECT_EQ(got, 6);
  ASSERT_EQ(NxBegin(), kOk);
  EXPECT_EQ(insert(0, &got), 2);
  EXPECT_EQ(got, 7);
  EXPECT_EQ(insert(9, &got), 1);
  EXPECT_EQ(insert(0, &got), 2);
  EXPECT_EQ(got, 10);
  EXPECT_EQ(NxEnd(), kOk);
  EXPECT_EQ(NxClose(h), kOk);
}

// A role the server lets read the company's files only: a writing open is
// refused as for a folder database the station may only read.
TEST_F(Server, ARoleThatMayOnlyReadOpensToReadOnly) {
  Link("service=nxtest dbname=" + db);
  const std::string a = dir.File("A.DB");
  ASSERT_EQ(KeyedByInt().Create(a), kOk);
  const std::string role = "r_" + db;
  ASSERT_EQ(pgtest::Exec(db, "CREATE ROLE " + role + " LOGIN"), "");
  ASSERT_EQ(pgtest::Exec(db, "GRANT USAGE ON SCHEMA nx TO " + role + "; GRANT SELECT ON ALL TABLES IN SCHEMA nx TO " +
                                 role + "; GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA nx TO " + role),
            "");
  // The same service as that role, in a station of its own.
  std::string service = nxtest::ReadBytes(getenv("PGSERVICEFILE"));
  size_t at = service.find("user=nxtest");
  ASSERT_NE(at, std::string::npos);
  service.replace(at, 11, "user=" + role);
  const std::string serviceFile = dir.Path() + "/reader.conf";
  nxtest::WriteBytes(serviceFile, service);
  Peer reader([a, serviceFile](Peer&) {
    setenv("PGSERVICEFILE", serviceFile.c_str(), 1);
    int16_t h = 0;
    for (int16_t mode : {kModeNormal, kModeAccelerated, kModeExclusive})
      PEER_CHECK(NxOpen(&h, a.c_str(), mode) == kPermissionDenied);
    PEER_CHECK(NxOpen(&h, a.c_str(), kModeReadOnly) == kOk);
    PEER_CHECK(Read(h, 1) == kKeyNotFound);
    int16_t w = 0;
    PEER_CHECK(NxOpen(&w, a.c_str(), kModeNormal) == kPermissionDenied);
    PEER_CHECK(NxClose(h) == kOk);
    return 0;
  });
  EXPECT_EQ(reader.Join(), 0);
}

TEST_F(Server, WritersOfOneCompanyTakeTurns) {
  Link("service=nxtest dbname=" + db);
  const std::string a = dir.File("A.DB"), b = dir.File("B.DB");
  ASSERT_EQ(KeyedByInt().Create(a), kOk);
  ASSERT_EQ(KeyedByInt().Create(b), kOk);
  // Two stations each writing both files in opposite orders, many times:
  // no deadlock, nothing lost.
  auto station = [](std::string first, std::string second, int32_t base) {
    return [first, second, base](Peer&) {
      int16_t x = 0, y = 0;
      PEER_CHECK(NxOpen(&x, first.c_str(), kModeNormal) == kOk);
      PEER_CHECK(NxOpen(&y, second.c_str(), kModeNormal) == kOk);
      for (int32_t i = 0; i < 40; ++i) {
        PEER_CHECK(NxBegin() == kOk);
        PEER_CHECK(Insert(x, base + i) == kOk);
        PEER_CHECK(Insert(y, base + i) == kOk);
        PEER_CHECK(NxEnd() == kOk);
      }
      return 0;
    };
  };
  Peer one(station(a, b, 1000));
  Peer two(station(b, a, 2000));
  EXPECT_EQ(one.Join(), 0);
  EXPECT_EQ(two.Join(), 0);
  for (const std::string& f : {a, b}) {
    int16_t h = 0;
    ASSERT_EQ(NxOpen(&h, f.c_str(), kModeNormal), kOk);
    EXPECT_EQ(NxRecordCount(h), 80);
    EXPECT_EQ(NxClose(h), kOk);
    EXPECT_EQ(NxVerify(f.c_str()), kOk);
  }
}

}  // namespace

namespace {

TEST_F(Server, ATransactionWritesOneCompanyOnlyAndScratchFoldersJoinIt) {
  Link("service=nxtest dbname=" + db);
  nxtest::TempDir local, scratch;
  ASSERT_EQ(NxFolderScratch(scratch.Path().c_str()), kOk);
  const std::string onServer = dir.File("S.DB"), here = local.File("L.DB"), work = scratch.File("W.DB");
  int16_t hs = 0, hl = 0, hw = 0;
  for (const std::string* p : {&onServer, &here, &work}) ASSERT_EQ(KeyedByInt().Create(*p), kOk);
  ASSERT_EQ(NxOpen(&hs, onServer.c_str(), kModeNormal), kOk);
  ASSERT_EQ(NxOpen(&hl, here.c_str(), kModeNormal), kOk);
  ASSERT_EQ(NxOpen(&hw, work.c_str(), kModeNormal), kOk);
  // The server's company first: another product folder is refused, scratch work joins.
  ASSERT_EQ(NxBegin(), kOk);
  EXPECT_EQ(Insert(hs, 1), kOk);
  EXPECT_EQ(Insert(hl, 1), kTransactionActive);
  EXPECT_EQ(Insert(hw, 1), kOk);
  EXPECT_EQ(NxEnd(), kOk);
  // A local company first: the server's is refused.
  ASSERT_EQ(NxBegin(), kOk);
  EXPECT_EQ(Insert(hl, 2), kOk);
  EXPECT_EQ(Insert(hs, 2), kTransactionActive);
  EXPECT_EQ(NxAbort(), kOk);
  EXPECT_EQ(NxRecordCount(hs), 1);
  EXPECT_EQ(NxRecordCount(hl), 0);
  EXPECT_EQ(NxRecordCount(hw), 1);
  for (int16_t x : {hs, hl, hw}) EXPECT_EQ(NxClose(x), kOk);
}

}  // namespace

namespace {

// A loopback TCP port that carries each connection to the scratch server's
// Unix socket: the way a station on another machine reaches its server.
class Relay {
 public:
  explicit Relay(std::string socketPath) : target_(std::move(socketPath)) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(fd_, 8) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
    accepter_ = std::thread([this] { Serve(); });
  }
  ~Relay() {
    shutdown(fd_, SHUT_RDWR);
    if (accepter_.joinable()) accepter_.join();
    close(fd_);
    std::lock_guard<std::mutex> lock(mu_);
    for (int c : open_) shutdown(c, SHUT_RDWR);
    for (std::thread& t : pumps_) t.join();
  }
  int port() const { return port_; }

 private:
  void Serve() {
    for (int c; (c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
      int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un u{};
      u.sun_family = AF_UNIX;
      std::snprintf(u.sun_path, sizeof u.sun_path, "%s", target_.c_str());
      if (connect(s, reinterpret_cast<sockaddr*>(&u), sizeof u) != 0) {
        close(s);
        close(c);
        continue;
      }
      std::lock_guard<std::mutex> lock(mu_);
      open_.push_back(c);
      open_.push_back(s);
      pumps_.emplace_back([c, s] { Pump(c, s); });
    }
  }
  static void Pump(int a, int b) {
    pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    char buf[65536];
    for (bool open = true; open && poll(p, 2, -1) > 0;) {
      for (int i = 0; i < 2 && open; ++i) {
        if (p[i].revents == 0) continue;
        ssize_t n = read(p[i].fd, buf, sizeof buf);
        // A side already shut down must end the pump, not the test by SIGPIPE.
        open = n > 0 && send(p[1 - i].fd, buf, size_t(n), MSG_NOSIGNAL) == n;
      }
    }
    shutdown(a, SHUT_RDWR);
    shutdown(b, SHUT_RDWR);
  }
  std::string target_;
  int fd_ = -1;
  int port_ = 0;
  std::thread accepter_;
  std::mutex mu_;
  std::vector<int> open_;
  std::vector<std::thread> pumps_;
};

// The keepalive settings of this process's TCP connection to port; -1 each
// when there is none.
std::vector<int> KeepalivesTo(int port) {
  std::vector<int> out{-1, -1, -1, -1};
  DIR* d = opendir("/proc/self/fd");
  for (dirent* e; d && (e = readdir(d)) != nullptr;) {
    int fd = std::atoi(e->d_name);
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    if (fd <= 2 || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0 || peer.sin_family != AF_INET ||
        ntohs(peer.sin_port) != port)
      continue;
    const std::pair<int, int> opts[] = {
        {SOL_SOCKET, SO_KEEPALIVE}, {IPPROTO_TCP, TCP_KEEPIDLE}, {IPPROTO_TCP, TCP_KEEPINTVL}, {IPPROTO_TCP, TCP_KEEPCNT}};
    for (size_t i = 0; i < out.size(); ++i) {
      socklen_t n = sizeof(int);
      getsockopt(fd, opts[i].first, opts[i].second, &out[i], &n);
    }
  }
  if (d) closedir(d);
  return out;
}

// A station on another machine loses its locks when its machine dies only
// through TCP keepalives: its connection carries them (on 30 s idle, every
// 10 s, 3 probes).
TEST_F(Server, AStationsTcpConnectionCarriesKeepalives) {
  const char* env = std::getenv("PGSERVICEFILE");
  ASSERT_NE(env, nullptr);
  const std::string original = env, services = nxtest::ReadBytes(original);
  const size_t at = services.find("host=");
  ASSERT_NE(at, std::string::npos);
  const std::string socketDir = services.substr(at + 5, services.find('\n', at) - at - 5);
  Relay relay(socketDir + "/.s.PGSQL.5432");
  ASSERT_GT(relay.port(), 0);
  const std::string file = dir.File("pg_service.conf");
  nxtest::WriteBytes(file, services + "\n[nxremote]\nhost=127.0.0.1\nport=" + std::to_string(relay.port()) +
                               "\nuser=nxtest\n");
  setenv("PGSERVICEFILE", file.c_str(), 1);
  Link("service=nxremote dbname=" + db);
  const std::string path = dir.File("REMOTE.DB");
  int16_t st = KeyedByInt().Create(path);
  int16_t h = 0;
  if (st == kOk) st = NxOpen(&h, path.c_str(), kModeNormal);
  if (st == kOk) st = Insert(h, 1);
  const std::vector<int> got = KeepalivesTo(relay.port());
  if (h) NxClose(h);
  setenv("PGSERVICEFILE", original.c_str(), 1);
  ASSERT_EQ(st, kOk) << Message();
  EXPECT_EQ(got, (std::vector<int>{1, 30, 10, 3})) << "SO_KEEPALIVE, TCP_KEEPIDLE, TCP_KEEPINTVL, TCP_KEEPCNT";
}

// A program checks each company file at start, all in one run of reads: the
// checks answer from the catalogue as that run sees it, and whatever ends the
// run (a file made or removed here, a transaction's end, waiting for a key)
// shows in the next check.
TEST_F(Server, FileChecksSeeWhatEndsTheirRunOfReads) {
  Link("service=nxtest dbname=" + db);
  const std::string a = dir.File("A.DB"), b = dir.File("B.DB"), c = dir.File("C.DB"), d = dir.File("D.DB");
  ASSERT_EQ(KeyedByInt().Create(a), kOk);
  EXPECT_EQ(NxExists(a.c_str()), kOk);
  EXPECT_EQ(NxExists(dir.File("a.db").c_str()), kOk);
  EXPECT_EQ(NxExists(b.c_str()), kFileNotFound);

  ASSERT_EQ(KeyedByInt().Create(c), kOk);
  EXPECT_EQ(NxExists(c.c_str()), kOk);
  ASSERT_EQ(NxDelete(c.c_str()), kOk);
  EXPECT_EQ(NxExists(c.c_str()), kFileNotFound);

  ASSERT_EQ(NxBegin(), kOk);
  ASSERT_EQ(KeyedByInt().Create(d), kOk);
  EXPECT_EQ(NxExists(d.c_str()), kOk);
  ASSERT_EQ(NxAbort(), kOk);
  EXPECT_EQ(NxExists(d.c_str()), kFileNotFound);

  std::string p = b;
  Peer peer([p](Peer&) {
    PEER_CHECK(KeyedByInt().Create(p) == kOk);
    return 0;
  });
  ASSERT_EQ(peer.Join(), 0);
  NxIdle();
  EXPECT_EQ(NxExists(b.c_str()), kOk);
  EXPECT_EQ(NxExists(a.c_str()), kOk);
}

// Opening a file asks for it and locks it in its mode in one trip; an open
// that locks nothing more (the file open here already) leaves no lock behind,
// so once every handle is closed another station opens it alone.
TEST_F(Server, AnOpenIsOneTripAndLeavesNoLockBehind) {
  Link("service=nxtest dbname=" + db);
  const std::string path = dir.File("OPEN.DB");
  ASSERT_EQ(KeyedByInt().Create(path), kOk);
  uint64_t before = 0, after = 0;
  int16_t reader = 0, writer = 0;
  NxServerRoundTrips(dir.Path().c_str(), &before);
  ASSERT_EQ(NxOpen(&reader, path.c_str(), kModeReadOnly), kOk);
  NxServerRoundTrips(dir.Path().c_str(), &after);
  EXPECT_EQ(after - before, 1u);
  ASSERT_EQ(NxOpen(&writer, path.c_str(), kModeNormal), kOk);
  ASSERT_EQ(Insert(writer, 1), kOk);
  EXPECT_EQ(Read(reader, 1), kOk);

  std::string p = path;
  auto alone = [p](Peer&) {
    int16_t x = 0;
    const int16_t st = NxOpen(&x, p.c_str(), kModeExclusive);
    if (st == kOk) NxClose(x);
    return st == kOk ? 0 : 1;
  };
  {
    Peer refused(alone);
    EXPECT_EQ(refused.Join(), 1) << "refused while this station has it open";
  }
  EXPECT_EQ(NxClose(writer), kOk);
  EXPECT_EQ(NxClose(reader), kOk);
  Peer peer(alone);
  EXPECT_EQ(peer.Join(), 0);
}

// A folder removed and made again under the same numbers, or linked anew,
// while files of the old one were still open: each open after it reaches
// the one new folder, so this process's handles see each other's writes and
// never wait on each other's locks.
TEST_F(Server, AFolderLinkedAnewIsOneFolderToEveryHandleOfTheProcess) {
  const std::string path = dir.File("RELINK.DB");
  std::vector<int16_t> old;
  for (int i = 0; i < 2; ++i) {
    const std::string before = pgtest::NewDatabase();
    ASSERT_FALSE(before.empty());
    Link("service=nxtest dbname=" + before);
    ASSERT_EQ(KeyedByInt().Create(path), kOk);
    int16_t h = 0;
    ASSERT_EQ(NxOpen(&h, path.c_str(), kModeNormal), kOk);
    old.push_back(h);
  }
  Link("service=nxtest dbname=" + db);
  for (int16_t h : old) EXPECT_EQ(NxClose(h), kOk);
  ASSERT_EQ(KeyedByInt().Create(path), kOk);
  int16_t a = 0, b = 0;
  ASSERT_EQ(NxOpen(&a, path.c_str(), kModeNormal), kOk);
  ASSERT_EQ(NxOpen(&b, path.c_str(), kModeNormal), kOk);
  ASSERT_EQ(Insert(a, 1), kOk);
  ASSERT_EQ(Read(a, 1), kOk);  // a read snapshot now stands for a
  ASSERT_EQ(Insert(b, 2), kOk);
  EXPECT_EQ(Read(a, 2), kOk) << "a write through the other handle";
  EXPECT_EQ(Read(a, 1, kLockSingleNoWait), kOk);
  EXPECT_EQ(Read(b, 1, kLockSingleNoWait), kOk) << "one process's locks";
  EXPECT_EQ(NxClose(b), kOk);
  EXPECT_EQ(NxClose(a), kOk);
}

}  // namespace

// What only a folder on a database server has: its link file, a connection
// that can be lost, locks that go with a station's connection, and reads
// fetched ahead in batches.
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
  // folder's first file: as when a station's cable is pulled.
  void CutHolderOf(uint32_t pos) {
    EXPECT_EQ(pgtest::Exec(db, "SELECT pg_terminate_backend(pid) FROM pg_locks WHERE locktype = 'advisory' AND "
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

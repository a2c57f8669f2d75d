// Record-manager behaviour that lists and lookups rely on: supplemental keys keep
// their numbers when another is dropped, the collating sequence comes from
// the record manager, reads turn back at the ends, and an aborted insert's
// position is never given again.
#include <chrono>

#include "nxtest.h"
#include "peer.h"

using namespace nx;
using nxtest::Layout;
using nxtest::Rec;
using nxtest::Seg;

namespace {

// Name (8 bytes) at 0, then three int32 fields at 8, 12 and 16.
class Conformance : public nxtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    path = dir.File("CONF.DB");
    Layout l;
    l.recordLength = 32;
    l.Key({Seg(1, 8)});
    ASSERT_EQ(l.Create(path), kOk);
    h = Open();
    // a..e with fields that order them differently each.
    const char* names[] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 5; ++i) {
      Rec r(32);
      r.Str(0, names[i], 8).Put<int32_t>(8, 5 - i).Put<int32_t>(12, (i * 3) % 5).Put<int32_t>(16, (i * 2) % 5);
      ASSERT_EQ(NxWrite(kOpInsert, h, nullptr, r.data(), 0), kOk);
    }
  }
  void TearDown() override {
    if (h) NxClose(h);
  }
  int16_t Open() const {
    int16_t x = 0;
    EXPECT_EQ(NxOpen(&x, path.c_str(), kModeNormal), kOk);
    return x;
  }
  // Names along the handle's key path.
  static std::string Walk(int16_t handle) {
    std::string out;
    Rec r(32);
    uint8_t k[kMaxKeyLength + 1];
    for (int16_t st = NxRead(kOpGetFirst, handle, k, r.data(), 0); st == kOk;
         st = NxRead(kOpGetNext, handle, k, r.data(), 0))
      out += r.Text(0, 1);
    return out;
  }
  static int16_t AddKey(int16_t handle, int16_t offset, int16_t* number) {
    NxKeySpec seg = Seg(offset + 1, 4, kKeyDuplicates | kKeyModifiable, kTypeInteger);
    return NxSupIndexCreate(handle, 16, &seg, number);
  }
  std::string path;
  int16_t h = 0;
};

INSTANTIATE_TEST_SUITE_P(Engines, Conformance, NXTEST_ENGINES);

TEST_P(Conformance, NewSupplementalKeyIsTheKeyPathAndItsNumberIsReturned) {
  int16_t number = -1;
  ASSERT_EQ(AddKey(h, 8, &number), kOk);
  EXPECT_EQ(number, 1);
  int16_t path = -1, bias = 0;
  ASSERT_EQ(NxGetDefaults(h, &path, &bias), kOk);
  EXPECT_EQ(path, number);
  EXPECT_EQ(Walk(h), "edcba");  // field 8 counts down
  NxKeySpec kd[24];
  int16_t segs = 0;
  ASSERT_EQ(NxKeyDef(h, kd, number, &segs), kOk);
  ASSERT_EQ(segs, 1);
  EXPECT_EQ(kd[0].position, 9);
  EXPECT_EQ(kd[0].keyNumber, number);
}

// A folder database keeps the key in the file, in the same catalogue entry,
// columns and index whichever code makes it; dropped, nothing of it stays.
TEST_P(Conformance, AFolderDatabaseKeepsASupplementalKeyInTheFile) {
  if (OnServer()) GTEST_SKIP() << "a server's supplemental keys belong to the handle";
  auto layout = [this](std::string* table) {
    NxIdle();
    nxtest::RawDb db(dir.Database());
    *table = db.RecordTable("CONF.DB");
    std::string cols;
    sqlite3_stmt* st = nullptr;
    const std::string sql = "SELECT name FROM pragma_table_info('" + *table + "') ORDER BY cid";
    sqlite3_prepare_v2(db.Get(), sql.c_str(), -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW)
      cols += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + " ";
    sqlite3_finalize(st);
    const int64_t indexes =
        db.Int("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = '" + *table + "'");
    return cols + "| " + std::to_string(indexes);
  };
  std::string table;
  const std::string before = layout(&table);
  int16_t number = -1;
  ASSERT_EQ(AddKey(h, 8, &number), kOk);
  EXPECT_EQ(layout(&table), "pos ver data k0 s0 k1 s1 | 2");
  {
    nxtest::RawDb db(dir.Database());
    EXPECT_EQ(db.Int("SELECT count(*) FROM sqlite_master WHERE name = '" + table + "_i1'"), 1);
  }
  // Another handle opened now has it, with its number.
  int16_t other = Open();
  ASSERT_EQ(NxSetDefaults(other, number, -1), kOk);
  EXPECT_EQ(Walk(other), "edcba");
  ASSERT_EQ(NxSupIndexDrop(h), kOk);
  EXPECT_EQ(layout(&table), before);
  EXPECT_EQ(NxRead(kOpGetFirst, other, nullptr, nullptr, 0), kInvalidKeyNumber);
  EXPECT_EQ(NxClose(other), kOk);
}

TEST_P(Conformance, AUniqueSupplementalKeyRefusesATakenValueFromAnyHandle) {
  NxKeySpec seg = Seg(9, 4, kKeyModifiable, kTypeInteger);
  ASSERT_EQ(NxSupIndexCreate(h, 16, &seg), kOk);
  const int16_t other = Open();
  Rec r(32);
  r.Str(0, "f", 8).Put<int32_t>(8, 3);
  EXPECT_EQ(NxWrite(kOpInsert, other, nullptr, r.data(), 0), kDuplicateKey);
  r.Put<int32_t>(8, 6);
  ASSERT_EQ(NxWrite(kOpInsert, other, nullptr, r.data(), 0), kOk);
  r.Put<int32_t>(8, 5);
  EXPECT_EQ(NxWrite(kOpUpdate, other, nullptr, r.data(), 0), kDuplicateKey);
  EXPECT_EQ(Walk(h), "edcbaf");
  NxClose(other);
}

TEST_P(Conformance, DroppingAKeyLeavesTheNumbersOfTheOthers) {
  int16_t h2 = Open(), h3 = Open();
  int16_t k1 = 0, k2 = 0, k3 = 0;
  ASSERT_EQ(AddKey(h, 8, &k1), kOk);
  ASSERT_EQ(AddKey(h2, 12, &k2), kOk);
  ASSERT_EQ(AddKey(h3, 16, &k3), kOk);
  EXPECT_EQ((std::vector<int>{k1, k2, k3}), (std::vector<int>{1, 2, 3}));
  std::string second = Walk(h2), third = Walk(h3);
  ASSERT_EQ(NxSupIndexDrop(h), kOk);
  EXPECT_EQ(Walk(h2), second);
  EXPECT_EQ(Walk(h3), third);
  // The dropped number reads as no key; a handle set on it again learns so.
  ASSERT_EQ(NxSetDefaults(h, k1, -1), kOk);
  Rec r(32);
  uint8_t k[16];
  EXPECT_EQ(NxRead(kOpGetFirst, h, k, r.data(), 0), kInvalidKeyNumber);
  int16_t segs = -1;
  NxKeySpec kd[24];
  ASSERT_EQ(NxKeyDef(h, kd, k1, &segs), kOk);
  EXPECT_EQ(segs, 0);
  // A new key takes a new number.
  int16_t k4 = 0;
  ASSERT_EQ(AddKey(h, 8, &k4), kOk);
  EXPECT_EQ(k4, 4);
  EXPECT_EQ(Walk(h2), second);
  NxClose(h2);
  NxClose(h3);
  EXPECT_EQ(NxVerify(path.c_str()), kOk);
}

TEST_P(Conformance, AnotherProcessDroppingAKeyLeavesOursAlone) {
  int16_t mine = 0;
  Peer peer([&](Peer& self) {
    int16_t ph = 0;
    PEER_CHECK(NxOpen(&ph, path.c_str(), kModeNormal) == kOk);
    int16_t theirs = 0;
    PEER_CHECK(AddKey(ph, 8, &theirs) == kOk);
    self.Send('c');
    PEER_CHECK(self.Recv() == 'm');
    PEER_CHECK(NxSupIndexDrop(ph) == kOk);
    self.Send('d');
    PEER_CHECK(self.Recv() == 'q');
    return 0;
  });
  ASSERT_EQ(peer.Recv(), 'c');
  ASSERT_EQ(AddKey(h, 12, &mine), kOk);
  // On a server a supplemental key is the handle's own: the other station's
  // takes no number here.
  EXPECT_EQ(mine, OwnKeys() ? 1 : 2);
  std::string before = Walk(h);
  NxIdle();
  peer.Send('m');
  ASSERT_EQ(peer.Recv(), 'd');
  EXPECT_EQ(Walk(h), before);
  int16_t path2 = -1, bias = 0;
  ASSERT_EQ(NxGetDefaults(h, &path2, &bias), kOk);
  EXPECT_EQ(path2, mine);
  peer.Send('q');
  EXPECT_EQ(peer.Join(), 0);
}

TEST_P(Conformance, CollatingSequenceComesFromTheRecordManager) {
  uint8_t acs[kCollatingSequenceSize] = {};
  ASSERT_EQ(NxCollatingSequence(acs), kOk);
  EXPECT_EQ(acs[0], 0xAC);
  EXPECT_EQ(acs[9 + 'a'], acs[9 + 'A']);
  EXPECT_NE(acs[9 + 'a'], acs[9 + 'b']);
  // A key with the alternate sequence needs no earlier call, and another
  // process creating files meanwhile changes nothing.
  Peer peer([&](Peer&) {
    Layout other;
    other.Key({Seg(1, 8, kKeyAltCollating)});
    other.acs.assign(kCollatingSequenceSize, 0xAC);
    for (int i = 0; i < 5; ++i) other.Create(dir.File("P" + std::to_string(i) + ".DB"));
    return 0;
  });
  Layout l;
  l.recordLength = 16;
  l.Key({Seg(1, 8, kKeyAltCollating | kKeyDuplicates)});
  std::string folded = dir.File("FOLDED.DB");
  ASSERT_EQ(l.Create(folded), kOk);
  EXPECT_EQ(peer.Join(), 0);
  int16_t f = 0;
  ASSERT_EQ(NxOpen(&f, folded.c_str(), kModeNormal), kOk);
  for (const char* name : {"b", "A", "a", "B"}) {
    Rec r(16);
    r.Str(0, name, 8);
    ASSERT_EQ(NxWrite(kOpInsert, f, nullptr, r.data(), 0), kOk);
  }
  EXPECT_EQ(Walk(f), "AabB");  // letters fold, duplicates in insertion order
  NxClose(f);
}

TEST_P(Conformance, ReadingBackFromBeyondEitherEnd) {
  Rec r(32);
  uint8_t k[16];
  for (int16_t st = NxRead(kOpGetFirst, h, k, r.data(), 0); st == kOk;) st = NxRead(kOpGetNext, h, k, r.data(), 0);
  EXPECT_EQ(NxRead(kOpGetNext, h, k, r.data(), 0), kEndOfFile);
  ASSERT_EQ(NxRead(kOpGetPrevious, h, k, r.data(), 0), kOk);
  EXPECT_EQ(r.Text(0, 1), "e");
  ASSERT_EQ(NxRead(kOpGetPrevious, h, k, r.data(), 0), kOk);
  EXPECT_EQ(r.Text(0, 1), "d");

  ASSERT_EQ(NxRead(kOpGetFirst, h, k, r.data(), 0), kOk);
  EXPECT_EQ(NxRead(kOpGetPrevious, h, k, r.data(), 0), kEndOfFile);
  ASSERT_EQ(NxRead(kOpGetNext, h, k, r.data(), 0), kOk);
  EXPECT_EQ(r.Text(0, 1), "a");
  ASSERT_EQ(NxRead(kOpGetNext, h, k, r.data(), 0), kOk);
  EXPECT_EQ(r.Text(0, 1), "b");
}

TEST_P(Conformance, AnAbortedInsertsPositionIsNeverGivenAgain) {
  auto insert = [&](const char* name) {
    Rec r(32);
    r.Str(0, name, 8);
    EXPECT_EQ(NxWrite(kOpInsert, h, nullptr, r.data(), 0), kOk);
    uint32_t pos = 0;
    EXPECT_EQ(NxPosition(kOpGetPosition, h, &pos), kOk);
    return pos;
  };
  ASSERT_EQ(NxBegin(), kOk);
  uint32_t aborted = insert("x");
  ASSERT_EQ(NxAbort(), kOk);
  uint32_t next = insert("y");
  EXPECT_GT(next, aborted);
  // Also when the process that aborted is gone before anyone inserts.
  Peer peer([&](Peer&) {
    int16_t ph = 0;
    PEER_CHECK(NxOpen(&ph, path.c_str(), kModeNormal) == kOk);
    PEER_CHECK(NxBegin() == kOk);
    Rec r(32);
    r.Str(0, "z", 8);
    PEER_CHECK(NxWrite(kOpInsert, ph, nullptr, r.data(), 0) == kOk);
    uint32_t pos = 0;
    PEER_CHECK(NxPosition(kOpGetPosition, ph, &pos) == kOk);
    PEER_CHECK(NxAbort() == kOk);
    return pos == next + 1 ? 0 : 99;
  });
  ASSERT_EQ(peer.Join(), 0);
  NxIdle();
  EXPECT_GT(insert("w"), next + 1);
}

// The last position lives in the table's highest row until that row goes;
// tables made with SQLite's own AUTOINCREMENT (by earlier versions) keep
// theirs the old way and must agree.
TEST_P(Conformance, TheHighestRecordDeletedItsPositionIsNeverGivenAgain) {
  for (bool oldTable : {false, true}) {
    if (oldTable && OnServer()) continue;  // a server table has no earlier layout
    SCOPED_TRACE(oldTable ? "table made by an earlier version" : "table made now");
    if (oldTable) {
      NxClose(h);
      NxIdle();
      nxtest::RawDb db(dir.Database());
      std::string t = db.RecordTable("CONF.DB");
      ASSERT_EQ(db.Exec("PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql=replace(sql, 'pos INTEGER PRIMARY "
                        "KEY,', 'pos INTEGER PRIMARY KEY AUTOINCREMENT,') WHERE name='" + t + "'"),
                SQLITE_OK);
      ASSERT_EQ(db.Int("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%AUTOINCREMENT%' AND name='" + t + "'"), 1);
      h = Open();
    }
    Rec r(32);
    uint8_t k[16] = {};
    auto insert = [&](const char* name) {
      r.Str(0, name, 8);
      EXPECT_EQ(NxWrite(kOpInsert, h, nullptr, r.data(), 0), kOk);
      uint32_t pos = 0;
      EXPECT_EQ(NxPosition(kOpGetPosition, h, &pos), kOk);
      return pos;
    };
    auto remove = [&](const char* name) {
      Rec key(32);
      std::memcpy(k, key.Str(0, name, 8).data(), 8);
      ASSERT_EQ(NxRead(kOpGetEqual, h, k, r.data(), 0), kOk);
      ASSERT_EQ(NxWrite(kOpDelete, h, nullptr, r.data(), 0), kOk);
    };
    uint32_t top = insert("x");
    remove("x");
    uint32_t next = insert("y");
    EXPECT_GT(next, top);
    // Deleted in a transaction with later inserts that are deleted too, then
    // by another process, and read back by a connection opened afresh.
    ASSERT_EQ(NxBegin(), kOk);
    top = insert("z");
    remove("z");
    remove("y");
    ASSERT_EQ(NxEnd(), kOk);
    Peer peer([&](Peer&) {
      int16_t ph = 0;
      PEER_CHECK(NxOpen(&ph, path.c_str(), kModeNormal) == kOk);
      Rec pr(32);
      pr.Str(0, "v", 8);
      PEER_CHECK(NxWrite(kOpInsert, ph, nullptr, pr.data(), 0) == kOk);
      uint32_t pos = 0;
      PEER_CHECK(NxPosition(kOpGetPosition, ph, &pos) == kOk);
      PEER_CHECK(NxWrite(kOpDelete, ph, nullptr, pr.data(), 0) == kOk);
      return pos > top ? 0 : 99;
    });
    ASSERT_EQ(peer.Join(), 0);
    NxClose(h);
    NxIdle();
    h = Open();
    EXPECT_GT(insert("w"), top + 1);
    remove("w");
    EXPECT_EQ(Walk(h), "abcde");
  }
}

}  // namespace

namespace {

// Reads of several files between write transactions see one state of them
// all while another process commits changes to every one of them at once,
// as long as the reads fall within the time a snapshot is kept (each group
// starts one: NxIdle, as the program waits for a key between them).
TEST_P(Conformance, ReadsOfSeveralFilesSeeOneStateWhileAnotherProcessCommits) {
  std::vector<std::string> paths;
  Layout l;
  l.recordLength = 16;
  l.Key({Seg(1, 4, 0, kTypeInteger)});
  for (const char* name : {"HEAD.DB", "LINES.DB", "ACCTS.DB", "AUDIT.DB"}) {
    paths.push_back(dir.File(name));
    ASSERT_EQ(l.Create(paths.back()), kOk);
    int16_t x = 0;
    ASSERT_EQ(NxOpen(&x, paths.back().c_str(), kModeNormal), kOk);
    Rec r(16);
    r.Put<int32_t>(0, 1);
    ASSERT_EQ(NxWrite(kOpInsert, x, nullptr, r.data(), 0), kOk);
    ASSERT_EQ(NxClose(x), kOk);
  }
  Peer writer([paths](Peer& self) {
    int16_t w[4] = {};
    for (int i = 0; i < 4; ++i) PEER_CHECK(NxOpen(&w[i], paths[size_t(i)].c_str(), kModeNormal) == kOk);
    for (int32_t n = 1;; ++n) {
      PEER_CHECK(NxBegin() == kOk);
      for (int i = 0; i < 4; ++i) {
        int32_t key = 1;
        Rec r(16);
        PEER_CHECK(NxRead(kOpGetEqual, w[i], &key, r.data(), 0) == kOk);
        r.Put<int32_t>(4, n);
        PEER_CHECK(NxWrite(kOpUpdate, w[i], nullptr, r.data(), 0) == kOk);
      }
      PEER_CHECK(NxEnd() == kOk);
      if (n == 1) self.Send('w');
      if (self.Recv(0) == 'q') return 0;
    }
  });
  ASSERT_EQ(writer.Recv(60000), 'w');
  int16_t rd[4] = {};
  for (int i = 0; i < 4; ++i) ASSERT_EQ(NxOpen(&rd[i], paths[size_t(i)].c_str(), kModeNormal), kOk);
  // At most two minutes, however busy the machine: a group that took longer
  // than a snapshot is kept may see two commits by right and is not counted.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  int checked = 0, skipped = 0, disagree = 0;
  std::set<int32_t> seen;
  while (checked < 2000 && std::chrono::steady_clock::now() < deadline) {
    NxIdle();
    auto t0 = std::chrono::steady_clock::now();
    int32_t v[4] = {};
    for (int i = 0; i < 4; ++i) {
      int32_t key = 1;
      Rec r(16);
      ASSERT_EQ(NxRead(kOpGetEqual, rd[i], &key, r.data(), 0), kOk);
      v[i] = r.Get<int32_t>(4);
    }
    if (std::chrono::steady_clock::now() - t0 >= std::chrono::milliseconds(45)) {
      ++skipped;
      continue;
    }
    ++checked;
    seen.insert(v[0]);
    if (v[1] != v[0] || v[2] != v[0] || v[3] != v[0]) ++disagree;
  }
  writer.Send('q');
  EXPECT_EQ(writer.Join(), 0);
  for (int16_t x : rd) NxClose(x);
  EXPECT_EQ(checked, 2000) << skipped << " groups took longer than a snapshot is kept";
  EXPECT_EQ(disagree, 0) << "of " << checked << " groups, " << seen.size() << " states seen";
}

}  // namespace

// Statistics layout, key definitions, supplemental keys and transactions over
// several files.
#include <sqlite3.h>

#include "nxtest.h"

using namespace nx;
using nxtest::Layout;
using nxtest::Rec;
using nxtest::Seg;

namespace {

// Each test creates one file through Open and works on the single handle h. The suite is
// instantiated over NXTEST_ENGINES, so the expectations have to hold for each engine listed there.
class Stats : public nxtest::EngineTest {
 protected:
  // ASSERT_EQ returns only from this helper, so after a failure here the test body still carries
  // on with h as it stands.
  void Open(const Layout& l) {
    path = dir.File("STAT.DB");
    ASSERT_EQ(l.Create(path), kOk);
    ASSERT_EQ(NxOpen(&h, path.c_str(), kModeNormal), kOk);
  }
  void TearDown() override {
    // h stays 0 until NxOpen fills it, so a test that never got a file open has nothing to close.
    if (h) NxClose(h);
  }
  // The code fills bytes 0 to 7 and the group bytes 8 to 11. Segment positions count from 1, so
  // the same fields are Seg(1, 8) and Seg(9, 4).
  void Insert(const std::string& code, int32_t group) {
    Rec r(32);
    r.Str(0, code, 8).Put<int32_t>(8, group);
    ASSERT_EQ(NxWrite(kOpInsert, h, nullptr, r.data(), 0), kOk);
  }
  // Takes a statistics buffer apart: 16 bytes of file spec, then 16 bytes for each segment. A
  // length of 64 leaves 48, which makes three specs.
  std::vector<NxKeySpec> Segments(const std::vector<uint8_t>& buf, int len) {
    // What callers do: subtract the collating sequence when the rest is odd.
    int rest = len - 16;
    // Segments come in 16s, so an odd rest can only mean that a collating sequence, itself of odd
    // size, stands at the end.
    if (rest % 2) rest -= kCollatingSequenceSize;
    std::vector<NxKeySpec> out(rest / 16);
    std::memcpy(out.data(), buf.data() + 16, rest);
    return out;
  }
  std::string path;
  int16_t h = 0;
};

INSTANTIATE_TEST_SUITE_P(Engines, Stats, NXTEST_ENGINES);

TEST_P(Stats, LayoutOfFileSpecAndSegments) {
  Layout l;
  l.recordLength = 32;
  l.flags = kFileVariableLength;
  // Two keys but three segments: statistics list segments, not keys, hence the 3 * 16 expected
  // below.
  l.Key({Seg(1, 8)}).Key({Seg(9, 4, kKeyDuplicates, kTypeInteger), Seg(1, 8, kKeyDuplicates)});
  Open(l);
  Insert("A", 1);
  Insert("B", 1);
  Insert("C", 2);
  std::vector<uint8_t> buf(1024);
  uint16_t len = 0;
  ASSERT_EQ(NxStat(h, buf.data(), uint16_t(buf.size()), &len), kOk);
  ASSERT_EQ(len, 16 + 3 * 16);
  int16_t recLen, keys, flags;
  int32_t count;
  // Fields are copied out by offset: record length at 0, key count at 4, record count at 6, flags
  // at 10. The count at 6 is not on a four-byte boundary, which memcpy allows.
  std::memcpy(&recLen, &buf[0], 2);
  std::memcpy(&keys, &buf[4], 2);
  std::memcpy(&count, &buf[6], 4);
  std::memcpy(&flags, &buf[10], 2);
  EXPECT_EQ(recLen, 32);
  EXPECT_EQ(keys, 2);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(flags & kFileVariableLength, kFileVariableLength);
  auto segs = Segments(buf, len);
  ASSERT_EQ(segs.size(), 3u);
  // kKeySegmented means that another segment of the same key follows. It is clear on a key's last
  // segment, so only the first half of key 1 carries it.
  EXPECT_EQ(segs[0].flags & kKeySegmented, 0);
  EXPECT_EQ(segs[0].keyNumber, 0);
  EXPECT_EQ(segs[0].uniqueValues, 3);
  EXPECT_EQ(segs[1].flags & kKeySegmented, kKeySegmented);
  EXPECT_EQ(segs[1].position, 9);
  EXPECT_EQ(segs[1].type, kTypeInteger);
  EXPECT_EQ(segs[1].keyNumber, 1);
  EXPECT_EQ(segs[2].flags & kKeySegmented, 0);
  EXPECT_EQ(segs[2].keyNumber, 1);
  // A buffer too short gets what fits and 22.
  ASSERT_EQ(NxStat(h, buf.data(), 20, &len), kDataBufferLength);
  // The 20 bytes are the 16 of the file spec and the first 4 of segment 0.
  EXPECT_EQ(len, 20);
  // One key's segments.
  NxKeySpec kd[24];
  int16_t n = -1;
  ASSERT_EQ(NxKeyDef(h, kd, 1, &n), kOk);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(kd[0].position, 9);
  EXPECT_EQ(kd[1].length, 8);
  // Asking for a key the file lacks is no error: the call succeeds and reports zero segments.
  ASSERT_EQ(NxKeyDef(h, kd, 5, &n), kOk);
  EXPECT_EQ(n, 0);
}

TEST_P(Stats, CollatingSequenceFollowsAndMakesLengthOdd) {
  uint8_t acs[kCollatingSequenceSize];
  acs[0] = 0xAC;
  std::memcpy(acs + 1, "UPPER   ", 8);
  // The table starts at byte 9, after one leading byte and an eight-byte name. It maps a to z onto
  // capitals, so 'b' (98) becomes 66, and leaves other bytes as they are.
  for (int i = 0; i < 256; ++i) acs[9 + i] = uint8_t(i >= 'a' && i <= 'z' ? i - 32 : i);
  Layout l;
  l.recordLength = 32;
  l.Key({Seg(1, 8, kKeyAltCollating | kKeyDuplicates)});
  l.acs.assign(acs, acs + kCollatingSequenceSize);
  Open(l);
  std::vector<uint8_t> buf(1024);
  uint16_t len = 0;
  ASSERT_EQ(NxStat(h, buf.data(), uint16_t(buf.size()), &len), kOk);
  EXPECT_EQ(len, 16 + 16 + kCollatingSequenceSize);
  EXPECT_EQ(len % 2, 1);
  EXPECT_EQ(Segments(buf, len).size(), 1u);
  // With one segment the sequence starts at 16 + 16 = 32.
  EXPECT_EQ(std::memcmp(buf.data() + 32, acs, kCollatingSequenceSize), 0);
  // The file keeps its own sequence whatever another file is created with.
  acs[9 + 'b'] = 0;
  Layout other = l;
  other.acs.assign(acs, acs + kCollatingSequenceSize);
  ASSERT_EQ(other.Create(dir.File("OTHER.DB")), kOk);
  Insert("b", 0);
  Insert("B", 0);
  char k[9] = "B       ";
  Rec r(32);
  // Both records match "B" under the folding table. The read gives the first of the equal ones,
  // and "b" was inserted first.
  ASSERT_EQ(NxRead(kOpGetEqual, h, k, r.data(), 0), kOk);
  EXPECT_EQ(r.Text(0, 1), "b");
}

TEST_P(Stats, SupplementalKeyIsAddedFilledUsedAndDropped) {
  Layout l;
  l.recordLength = 32;
  l.Key({Seg(1, 8)});
  Open(l);
  Insert("A", 3);
  Insert("B", 1);
  Insert("C", 3);
  // A unique key over duplicate values is refused and changes nothing.
  NxKeySpec uniqueGroup = Seg(9, 4, 0, kTypeInteger);
  // Groups are 3, 1, 3, so A and C collide. The lookup of key 1 below then finds no segments,
  // which shows that nothing was left behind.
  EXPECT_EQ(NxSupIndexCreate(h, 16, &uniqueGroup), kDuplicateKey);
  int16_t segs = 0;
  NxKeySpec kd[24];
  ASSERT_EQ(NxKeyDef(h, kd, 1, &segs), kOk);
  EXPECT_EQ(segs, 0);
  NxKeySpec group = Seg(9, 4, kKeyDuplicates, kTypeInteger);
  ASSERT_EQ(NxSupIndexCreate(h, 16, &group), kOk);
  Insert("D", 2);
  // Reads follow the handle's current key, so it must be moved to the new key 1 before the walk.
  ASSERT_EQ(NxSetDefaults(h, 1, -1), kOk);
  std::string walk;
  Rec r(32);
  uint8_t k[16];
  for (int16_t st = NxRead(kOpGetFirst, h, k, r.data(), 0); st == kOk; st = NxRead(kOpGetNext, h, k, r.data(), 0))
    walk += r.Text(0, 1);
  // Groups run B=1, D=2, A=3, C=3, with the equal ones in order of insertion. D came after the key
  // was made, so the walk covers both the first filling and later upkeep.
  EXPECT_EQ(walk, "BDAC");
  std::vector<uint8_t> buf(512);
  uint16_t len = 0;
  ASSERT_EQ(NxStat(h, buf.data(), uint16_t(buf.size()), &len), kOk);
  ASSERT_EQ(len, 48);
  NxKeySpec sup;
  // Offset 32 is the second spec: 16 bytes of file spec and 16 for key 0 come before it.
  std::memcpy(&sup, buf.data() + 32, 16);
  EXPECT_EQ(sup.flags & kKeySupplemental, kKeySupplemental);
  EXPECT_EQ(NxVerify(path.c_str()), kOk);
  // Only a supplemental key can be dropped.
  ASSERT_EQ(NxSetDefaults(h, 0, -1), kOk);
  // The drop takes no key number. It acts on the handle's current key, which is why each drop is
  // preceded by NxSetDefaults.
  EXPECT_EQ(NxSupIndexDrop(h), kInvalidKeyNumber);
  ASSERT_EQ(NxSetDefaults(h, 1, -1), kOk);
  ASSERT_EQ(NxSupIndexDrop(h), kOk);
  // The handle still points at key 1, which is gone, so reads fail until another key is chosen.
  EXPECT_EQ(NxRead(kOpGetFirst, h, k, r.data(), 0), kInvalidKeyNumber);
  ASSERT_EQ(NxStat(h, buf.data(), uint16_t(buf.size()), &len), kOk);
  EXPECT_EQ(len, 32);
  Insert("E", 0);
  EXPECT_EQ(NxRecordCount(h), 5);
  EXPECT_EQ(NxVerify(path.c_str()), kOk);
}

TEST(Transactions, AbortRestoresEveryFileAndEndKeepsThem) {
  nxtest::TempDir dir;
  Layout l;
  l.recordLength = 16;
  l.Key({Seg(1, 4, 0, kTypeInteger)});
  std::string a = dir.File("A.DB"), b = dir.File("B.DB");
  ASSERT_EQ(l.Create(a), kOk);
  ASSERT_EQ(l.Create(b), kOk);
  int16_t ha = 0, hb = 0;
  ASSERT_EQ(NxOpen(&ha, a.c_str(), kModeNormal), kOk);
  ASSERT_EQ(NxOpen(&hb, b.c_str(), kModeNormal), kOk);
  Rec r(16);
  r.Put<int32_t>(0, 1).Put<int32_t>(4, 100);
  ASSERT_EQ(NxWrite(kOpInsert, ha, nullptr, r.data(), 0), kOk);

  EXPECT_EQ(NxEnd(), kNoTransaction);
  EXPECT_EQ(NxAbort(), kNoTransaction);
  EXPECT_EQ(NxInWriteTransaction(), 0);
  ASSERT_EQ(NxBegin(), kOk);
  EXPECT_EQ(NxInWriteTransaction(), 1);
  // Transactions do not nest: a second begin is refused, and the first stays open for the writes
  // below.
  EXPECT_EQ(NxBegin(), kTransactionActive);
  int32_t key = 1;
  // The update names no record, so this read comes first to make record 1 the current one.
  ASSERT_EQ(NxRead(kOpGetEqual, ha, &key, r.data(), 0), kOk);
  r.Put<int32_t>(4, 50);
  ASSERT_EQ(NxWrite(kOpUpdate, ha, nullptr, r.data(), 0), kOk);
  Rec rb(16);
  rb.Put<int32_t>(0, 7);
  ASSERT_EQ(NxWrite(kOpInsert, hb, nullptr, rb.data(), 0), kOk);
  // Inside, the changes are seen.
  key = 7;
  EXPECT_EQ(NxRead(kOpGetEqual, hb, &key, rb.data(), 0), kOk);
  ASSERT_EQ(NxAbort(), kOk);
  EXPECT_EQ(NxInWriteTransaction(), 0);
  key = 1;
  ASSERT_EQ(NxRead(kOpGetEqual, ha, &key, r.data(), 0), kOk);
  EXPECT_EQ(r.Get<int32_t>(4), 100);
  EXPECT_EQ(NxRecordCount(hb), 0);

  ASSERT_EQ(NxBegin(), kOk);
  // rb still holds record 7. The abort took the first insert back, so the unique key accepts it
  // again.
  ASSERT_EQ(NxWrite(kOpInsert, hb, nullptr, rb.data(), 0), kOk);
  ASSERT_EQ(NxRead(kOpGetEqual, ha, &key, r.data(), 0), kOk);
  ASSERT_EQ(NxWrite(kOpDelete, ha, nullptr, nullptr, 0), kOk);
  // A file closed inside the transaction is committed with it.
  ASSERT_EQ(NxClose(hb), kOk);
  ASSERT_EQ(NxEnd(), kOk);
  EXPECT_EQ(NxInWriteTransaction(), 0);
  EXPECT_EQ(NxRecordCount(ha), 0);
  ASSERT_EQ(NxOpen(&hb, b.c_str(), kModeNormal), kOk);
  EXPECT_EQ(NxRecordCount(hb), 1);
  EXPECT_EQ(NxClose(ha), kOk);
  EXPECT_EQ(NxClose(hb), kOk);
  EXPECT_EQ(NxVerify(a.c_str()), kOk);
  EXPECT_EQ(NxVerify(b.c_str()), kOk);
}

TEST(Process, PathBlockRecordObjectAndVersion) {
  uint8_t block[kPathBlockSize], back[kPathBlockSize] = {};
  for (int i = 0; i < kPathBlockSize; ++i) block[i] = uint8_t(i * 3);
  ASSERT_EQ(NxSetPathBlock(block), kOk);
  ASSERT_EQ(NxGetPathBlock(back), kOk);
  EXPECT_EQ(std::memcmp(block, back, kPathBlockSize), 0);

  nxtest::TempDir dir;
  std::string p = dir.File("OBJ.DB");
  Layout l;
  l.recordLength = 20;
  l.Key({Seg(1, 4, 0, kTypeInteger)}).Key({Seg(5, 6)});
  ASSERT_EQ(l.Create(p), kOk);
  NxRecord* rec = NxRecordCreate(20, 255);
  ASSERT_NE(rec, nullptr);
  ASSERT_EQ(NxRecordOpen(rec, kModeNormal, p.c_str()), kOk);
  EXPECT_NE(NxRecordHandle(rec), 0);
  // Record 2 gets "AAAAAA" and record 1 gets "ZZZZZZ", so the two keys order the records in
  // opposite ways and a read on the wrong key shows.
  for (int32_t i : {2, 1}) {
    auto* d = static_cast<uint8_t*>(NxRecordData(rec));
    std::memcpy(d, &i, 4);
    std::memcpy(d + 4, i == 1 ? "ZZZZZZ" : "AAAAAA", 6);
    ASSERT_EQ(NxRecordInsert(rec), kOk);
  }
  ASSERT_EQ(NxRecordRead(rec, kOpGetFirst, 1), kOk);
  EXPECT_EQ(std::memcmp(NxRecordKey(rec), "AAAAAA", 6), 0);
  ASSERT_EQ(NxRecordRead(rec, kOpGetFirst, 0), kOk);
  int32_t first;
  std::memcpy(&first, NxRecordKey(rec), 4);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(NxRecordClose(rec), kOk);
  // Closing ends the file, not the object: it can still be called and answers kFileNotOpen until
  // it is freed.
  EXPECT_EQ(NxRecordRead(rec, kOpGetFirst, 0), kFileNotOpen);
  NxRecordFree(rec);
  EXPECT_EQ(NxRetryWait(0), kOk);
}

}  // namespace

namespace {

// Another program's checkpoint of the folder database's log: it can empty the
// log only when no reader holds an older snapshot. It writes first (the
// header's user version, unchanged) so that the log has something newer than
// the reader's snapshot.
int CheckpointTruncate(const std::string& database) {
  nxtest::RawDb db(database);
  // With no busy timeout a blocked checkpoint answers SQLITE_BUSY at once instead of waiting for
  // the reader.
  sqlite3_busy_timeout(db.Get(), 0);
  int64_t version = db.Int("PRAGMA user_version");
  EXPECT_EQ(db.Exec("PRAGMA user_version = " + std::to_string(version)), SQLITE_OK);
  return db.CheckpointTruncate();
}

TEST_P(Stats, IdleEndsTheSnapshotsKeptBetweenReads) {
  if (OnServer()) GTEST_SKIP() << "a folder database's own snapshots";
  Layout l;
  l.recordLength = 32;
  l.Key({Seg(1, 8)});
  Open(l);
  Insert("A", 1);
  Insert("B", 2);
  Rec r(32);
  char key[kMaxKeyLength] = {};
  // This leaves the walk standing on A, with its snapshot still held.
  ASSERT_EQ(NxRead(kOpGetFirst, h, key, r.data(), 0), kOk);
  EXPECT_EQ(CheckpointTruncate(dir.Database()), SQLITE_BUSY) << "a walk keeps its snapshot between reads";
  // NxIdle gives up the snapshot but not the position, so the next read goes on to B.
  ASSERT_EQ(NxIdle(), kOk);
  EXPECT_EQ(CheckpointTruncate(dir.Database()), SQLITE_OK) << "waiting for a key holds no snapshot";
  // The walk goes on where it was.
  ASSERT_EQ(NxRead(kOpGetNext, h, key, r.data(), 0), kOk);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data()), 1), "B");
}

}  // namespace

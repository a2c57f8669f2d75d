// Savepoints inside a transaction: what a rollback to one undoes and keeps,
// where the handles stand after it, and a folder that joins the transaction
// only after the savepoint was taken.
#include "nxtest.h"

using namespace nx;
using nxtest::Layout;
using nxtest::Rec;
using nxtest::Seg;

namespace {

// Records of 16 bytes: an integer key at 1 and a value at 5.
class Savepoints : public nxtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // An ASSERT that fails in the base SetUp returns from that function only, so the failure has
    // to be looked for here before dir is used.
    if (HasFatalFailure()) return;
    Layout l;
    l.recordLength = 16;
    // Segment positions count from 1 and Rec offsets from 0: the key at 1 is what Put writes at
    // offset 0, the value at 5 what it writes at offset 4.
    l.Key({Seg(1, 4, 0, kTypeInteger)});
    path_ = dir.File("A.DB");
    ASSERT_EQ(l.Create(path_), kOk);
    ASSERT_EQ(NxOpen(&h_, path_.c_str(), kModeNormal), kOk);
  }
  void TearDown() override {
    // A failed ASSERT leaves a test early, with its transaction perhaps still open; it is ended
    // before the handle closes so that it cannot reach into the next test.
    if (NxInWriteTransaction()) NxAbort();
    NxClose(h_);
  }
  // Handle 0 stands for h_. The status is returned unchecked so that each caller decides what it
  // expects, and the handle then stands on the new record, which Position() relies on.
  int16_t Insert(int32_t key, int32_t value, int16_t handle = 0) {
    Rec r(16);
    r.Put<int32_t>(0, key).Put<int32_t>(4, value);
    return NxWrite(kOpInsert, handle ? handle : h_, nullptr, r.data(), 0);
  }
  // The value of key, or -1 when it is not there.
  int32_t Value(int32_t key) {
    Rec r(16);
    // Any status but kOk gives -1, and the read moves h_.
    if (NxRead(kOpGetEqual, h_, &key, r.data(), 0) != kOk) return -1;
    return r.Get<int32_t>(4);
  }
  // Walks h_ itself, so a position that is still needed must be taken before the call. Any status
  // but kOk ends the walk, and an error shows as a list cut short.
  std::vector<int32_t> Keys() {
    std::vector<int32_t> out;
    Rec r(16);
    int32_t key = 0;
    for (int16_t st = NxRead(kOpGetFirst, h_, &key, r.data(), 0); st == kOk;
         st = NxRead(kOpGetNext, h_, &key, r.data(), 0))
      out.push_back(r.Get<int32_t>(0));
    return out;
  }
  uint32_t Position() {
    uint32_t pos = 0;
    // EXPECT, because an ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(NxPosition(kOpGetPosition, h_, &pos), kOk);
    return pos;
  }

  std::string path_;
  int16_t h_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Engines, Savepoints, NXTEST_ENGINES);

TEST_P(Savepoints, OutsideATransactionOrWithNoneOpenTheyAreRefused) {
  EXPECT_EQ(NxSavepoint(), kNoTransaction);
  EXPECT_EQ(NxSavepointRelease(), kNoTransaction);
  EXPECT_EQ(NxSavepointRollback(), kNoTransaction);
  ASSERT_EQ(NxBegin(), kOk);
  // With a transaction open the refusal is a different one: what is lacking now is a savepoint.
  EXPECT_EQ(NxSavepointRelease(), kInvalidOperation);
  EXPECT_EQ(NxSavepointRollback(), kInvalidOperation);
  ASSERT_EQ(NxSavepoint(), kOk);
  ASSERT_EQ(Insert(1, 10), kOk);
  // The end commits what the open savepoint holds and ends it.
  ASSERT_EQ(NxEnd(), kOk);
  EXPECT_EQ(Value(1), 10);
  ASSERT_EQ(NxBegin(), kOk);
  EXPECT_EQ(NxSavepointRollback(), kInvalidOperation);
  ASSERT_EQ(NxEnd(), kOk);
}

TEST_P(Savepoints, ARollbackUndoesOnlyWhatCameAfterItsSavepoint) {
  ASSERT_EQ(Insert(1, 10), kOk);
  ASSERT_EQ(Insert(5, 50), kOk);
  ASSERT_EQ(NxBegin(), kOk);
  ASSERT_EQ(Insert(2, 20), kOk);  // before the savepoint: kept
  ASSERT_EQ(NxSavepoint(), kOk);
  ASSERT_EQ(Insert(3, 30), kOk);
  // Taken at once, while h_ still stands on key 3; the reads below move it.
  const uint32_t undone = Position();
  Rec r(16);
  int32_t key = 1;
  ASSERT_EQ(NxRead(kOpGetEqual, h_, &key, r.data(), 0), kOk);
  r.Put<int32_t>(4, 11);
  ASSERT_EQ(NxWrite(kOpUpdate, h_, nullptr, r.data(), 0), kOk);
  key = 5;
  ASSERT_EQ(NxRead(kOpGetEqual, h_, &key, r.data(), 0), kOk);
  ASSERT_EQ(NxWrite(kOpDelete, h_, nullptr, nullptr, 0), kOk);
  // Of 1, 2 and 5 before the savepoint, 5 is deleted and 3 added. The rollback must turn back an
  // insert, an update and a delete together, giving 1, 2, 5 with the value of 1 at 10 again.
  EXPECT_EQ(Keys(), (std::vector<int32_t>{1, 2, 3}));
  ASSERT_EQ(NxSavepointRollback(), kOk);
  EXPECT_EQ(NxInWriteTransaction(), 1) << "the transaction goes on";
  EXPECT_EQ(Keys(), (std::vector<int32_t>{1, 2, 5}));
  EXPECT_EQ(Value(1), 10);
  // The position of the record rolled back is not given again.
  ASSERT_EQ(Insert(4, 40), kOk);
  EXPECT_GT(Position(), undone);
  EXPECT_EQ(NxRead(kOpGetDirect, h_, const_cast<uint32_t*>(&undone), r.data(), 0), kInvalidRecordAddress);
  ASSERT_EQ(NxEnd(), kOk);
  EXPECT_EQ(Keys(), (std::vector<int32_t>{1, 2, 4, 5}));
  EXPECT_EQ(NxVerify(path_.c_str()), kOk);
  // Nor after the transaction.
  ASSERT_EQ(Insert(6, 60), kOk);
  // Key 4 got a position above undone, so undone + 1 at the least; key 6 has to lie beyond that
  // one too.
  EXPECT_GT(Position(), undone + 1);
}

TEST_P(Savepoints, HandlesReadAndWriteRightAfterARollback) {
  for (int32_t k : {10, 20, 30}) ASSERT_EQ(Insert(k, k), kOk);
  int16_t other = 0;
  ASSERT_EQ(NxOpen(&other, path_.c_str(), kModeNormal), kOk);
  ASSERT_EQ(NxBegin(), kOk);
  Rec r(16);
  int32_t key = 10;
  // A walk begun before the savepoint.
  ASSERT_EQ(NxRead(kOpGetEqual, other, &key, r.data(), 0), kOk);
  ASSERT_EQ(NxSavepoint(), kOk);
  ASSERT_EQ(Insert(15, 15), kOk);
  ASSERT_EQ(Insert(25, 25), kOk);
  ASSERT_EQ(NxRead(kOpGetNext, other, &key, r.data(), 0), kOk);
  EXPECT_EQ(r.Get<int32_t>(0), 15) << "seen inside";
  // h_ stands on 25, a record the rollback removes.
  ASSERT_EQ(NxSavepointRollback(), kOk);
  // This handle stood on 15, which is undone as well. Its place in key order is kept: the next key
  // above 15 among 10, 20 and 30 is 20, and for h_ the next above 25 is 30.
  ASSERT_EQ(NxRead(kOpGetNext, other, &key, r.data(), 0), kOk);
  EXPECT_EQ(r.Get<int32_t>(0), 20) << "the walk goes on past what was undone";
  ASSERT_EQ(NxRead(kOpGetNext, h_, &key, r.data(), 0), kOk);
  EXPECT_EQ(r.Get<int32_t>(0), 30) << "from the place of the record undone";
  r.Put<int32_t>(0, 25).Put<int32_t>(4, 0);
  key = 25;
  EXPECT_EQ(NxRead(kOpGetEqual, h_, &key, r.data(), 0), kKeyNotFound);
  // A record read before the rollback and changed inside it is read again.
  key = 20;
  ASSERT_EQ(NxRead(kOpGetEqual, other, &key, r.data(), 0), kOk);
  ASSERT_EQ(NxSavepoint(), kOk);
  r.Put<int32_t>(4, 99);
  ASSERT_EQ(NxWrite(kOpUpdate, other, nullptr, r.data(), 0), kOk);
  ASSERT_EQ(NxSavepointRollback(), kOk);
  // The handle last knew the record as its own update to 99 left it. That state no longer exists,
  // so the write is refused until a new read fetches the record with its value of 20.
  r.Put<int32_t>(4, 21);
  EXPECT_EQ(NxWrite(kOpUpdate, other, nullptr, r.data(), 0), kConflict) << "its version went back";
  ASSERT_EQ(NxRead(kOpGetEqual, other, &key, r.data(), 0), kOk);
  EXPECT_EQ(r.Get<int32_t>(4), 20);
  r.Put<int32_t>(4, 21);
  ASSERT_EQ(NxWrite(kOpUpdate, other, nullptr, r.data(), 0), kOk);
  ASSERT_EQ(NxEnd(), kOk);
  EXPECT_EQ(Keys(), (std::vector<int32_t>{10, 20, 30}));
  EXPECT_EQ(Value(20), 21);
  NxClose(other);
}

TEST_P(Savepoints, NestedOnesAndAReleaseThatTheTransactionsAbortStillUndoes) {
  ASSERT_EQ(NxBegin(), kOk);
  ASSERT_EQ(NxSavepoint(), kOk);
  ASSERT_EQ(Insert(1, 1), kOk);
  ASSERT_EQ(NxSavepoint(), kOk);
  ASSERT_EQ(Insert(2, 2), kOk);
  // The rollback undoes key 2 and also ends the inner savepoint, so the release after it applies
  // to the outer one and keeps key 1.
  ASSERT_EQ(NxSavepointRollback(), kOk);
  ASSERT_EQ(NxSavepointRelease(), kOk);
  EXPECT_EQ(NxSavepointRelease(), kInvalidOperation) << "both ended";
  ASSERT_EQ(NxEnd(), kOk);
  EXPECT_EQ(Keys(), (std::vector<int32_t>{1}));

  ASSERT_EQ(NxBegin(), kOk);
  ASSERT_EQ(NxSavepoint(), kOk);
  ASSERT_EQ(Insert(3, 3), kOk);
  // A release gives up only the way back to the savepoint; key 3 stays part of the transaction and
  // goes with its abort.
  ASSERT_EQ(NxSavepointRelease(), kOk);
  ASSERT_EQ(NxAbort(), kOk);
  EXPECT_EQ(Keys(), (std::vector<int32_t>{1}));
}

TEST_P(Savepoints, TakenBeforeTheFoldersFirstWriteARollbackUndoesAllOfIt) {
  // Another file of the folder, a second folder of scratch work, and a key
  // added inside the savepoint.
  Layout l;
  l.recordLength = 16;
  l.Key({Seg(1, 4, 0, kTypeInteger)});
  nxtest::TempDir scratch;
  // Marked as scratch so that its writes can join a transaction that also writes the folder of
  // A.DB.
  ASSERT_EQ(NxFolderScratch(scratch.Path().c_str()), kOk);
  const std::string b = dir.File("B.DB"), s = scratch.File("S.DB");
  ASSERT_EQ(l.Create(b), kOk);
  ASSERT_EQ(l.Create(s), kOk);
  int16_t hb = 0, hs = 0;
  ASSERT_EQ(NxOpen(&hb, b.c_str(), kModeNormal), kOk);
  ASSERT_EQ(NxOpen(&hs, s.c_str(), kModeNormal), kOk);
  // Written before the transaction, so no rollback below may touch it.
  ASSERT_EQ(Insert(1, 1), kOk);

  ASSERT_EQ(NxBegin(), kOk);
  EXPECT_EQ(Value(1), 1) << "read only: the folder has not begun its write";
  ASSERT_EQ(NxSavepoint(), kOk);
  ASSERT_EQ(Insert(2, 2), kOk);
  ASSERT_EQ(Insert(7, 7, hb), kOk);
  ASSERT_EQ(Insert(8, 8, hs), kOk);
  int16_t added = 0;
  const nx::NxKeySpec value = Seg(5, 4, kKeyDuplicates, kTypeInteger);
  ASSERT_EQ(NxSupIndexCreate(h_, sizeof value, &value, &added), kOk);
  ASSERT_EQ(NxSavepointRollback(), kOk);
  EXPECT_EQ(NxRecordCount(hb), 0);
  EXPECT_EQ(NxRecordCount(hs), 0);
  // Starts at -1 so that the 0 expected below can only come from the call.
  int16_t segments = -1;
  uint8_t def[16 * 24];
  ASSERT_EQ(NxKeyDef(h_, def, added, &segments), kOk);
  EXPECT_EQ(segments, 0) << "the key added is gone with it";
  ASSERT_EQ(NxSetDefaults(h_, 0, -1), kOk);
  // The transaction goes on in both folders after the rollback.
  ASSERT_EQ(Insert(3, 3), kOk);
  ASSERT_EQ(Insert(9, 9, hs), kOk);
  ASSERT_EQ(NxEnd(), kOk);
  // Key 1 is from before the transaction and 3 from after the rollback; 2 is gone. B.DB was not
  // written again and stays empty, while S.DB holds just key 9.
  EXPECT_EQ(Keys(), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(NxRecordCount(hb), 0);
  EXPECT_EQ(NxRecordCount(hs), 1);
  NxClose(hb);
  NxClose(hs);
  EXPECT_EQ(NxVerify(path_.c_str()), kOk);
}

}  // namespace

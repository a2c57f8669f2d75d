// Currency and write rules: what get-next follows after deletes, direct reads,
// key-changing updates and key-path changes; write refusals and their statuses.
#include "nxtest.h"

using namespace nx;
using nxtest::Layout;
using nxtest::Rec;
using nxtest::Seg;

namespace {

// Code (8 bytes, unique, not modifiable) at 0; group (int16, duplicates,
// modifiable) at 8; note (8 bytes, unique, modifiable) at 10; filler to 32.
Layout Standard() {
  Layout l;
  l.recordLength = 32;
  l.Key({Seg(1, 8)})
      .Key({Seg(9, 2, kKeyDuplicates | kKeyModifiable, kTypeInteger)})
      .Key({Seg(11, 8, kKeyModifiable)});
  return l;
}

class Cursor : public nxtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    path = dir.File("CURSOR.DB");
    ASSERT_EQ(Standard().Create(path), kOk);
    ASSERT_EQ(NxOpen(&h, path.c_str(), kModeNormal), kOk);
  }
  void TearDown() override {
    for (int16_t x : {h, h2})
      if (x) NxClose(x);
  }
  static Rec Make(const std::string& code, int16_t group, const std::string& note = "") {
    Rec r(32);
    r.Str(0, code, 8).Put<int16_t>(8, group).Str(10, note.empty() ? "n" + code : note, 8);
    return r;
  }
  int16_t Insert(const std::string& code, int16_t group, const std::string& note = "") {
    Rec r = Make(code, group, note);
    return NxWrite(kOpInsert, h, nullptr, r.data(), 0);
  }
  // Reads op on handle x and returns the code read, or "#<status>".
  std::string Read(int16_t op, int16_t x = 0, void* key = nullptr) {
    Rec r(32);
    uint8_t k[256] = {};
    int16_t st = NxRead(op, x ? x : h, key ? key : k, r.data(), 0);
    if (st != kOk) return "#" + std::to_string(st);
    std::string code = r.Text(0, 8);
    return code.substr(0, code.find(' '));
  }
  std::string Equal(const std::string& code, int16_t x = 0) {
    char k[9];
    std::snprintf(k, sizeof k, "%-8s", code.c_str());
    return Read(kOpGetEqual, x, k);
  }
  std::string path;
  int16_t h = 0, h2 = 0;
};

INSTANTIATE_TEST_SUITE_P(Engines, Cursor, NXTEST_ENGINES);

TEST_P(Cursor, GetNextAndPreviousAfterDeletingTheCurrentRecord) {
  for (const char* c : {"A", "B", "C", "D"}) ASSERT_EQ(Insert(c, 1), kOk);
  ASSERT_EQ(Equal("B"), "B");
  ASSERT_EQ(NxWrite(kOpDelete, h, nullptr, nullptr, 0), kOk);
  EXPECT_EQ(Read(kOpGetNext), "C");
  ASSERT_EQ(Equal("C"), "C");
  ASSERT_EQ(NxWrite(kOpDelete, h, nullptr, nullptr, 0), kOk);
  EXPECT_EQ(Read(kOpGetPrevious), "A");
  // Same on a duplicate key: the follower among equal values.
  ASSERT_EQ(NxSetDefaults(h, 1, -1), kOk);
  ASSERT_EQ(Read(kOpGetFirst), "A");
  ASSERT_EQ(NxWrite(kOpDelete, h, nullptr, nullptr, 0), kOk);
  EXPECT_EQ(Read(kOpGetNext), "D");
  // Nothing current after a delete: update and position refuse.
  Rec r = Make("D", 1);
  ASSERT_EQ(NxWrite(kOpDelete, h, nullptr, nullptr, 0), kOk);
  EXPECT_EQ(NxWrite(kOpUpdate, h, nullptr, r.data(), 0), kInvalidPositioning);
  uint32_t pos = 0;
  EXPECT_EQ(NxPosition(kOpGetPosition, h, &pos), kInvalidPositioning);
}

TEST_P(Cursor, GetDirectMakesRecordCurrentOnKeyPathWithoutTouchingKeyBuffer) {
  ASSERT_EQ(Insert("A", 3), kOk);
  ASSERT_EQ(Insert("B", 1), kOk);
  ASSERT_EQ(Insert("C", 2), kOk);
  ASSERT_EQ(Equal("A"), "A");
  uint32_t pos = 0;
  ASSERT_EQ(NxPosition(kOpGetPosition, h, &pos), kOk);
  EXPECT_NE(pos, 0u);
  ASSERT_EQ(NxSetDefaults(h, 1, -1), kOk);  // group order: B(1) C(2) A(3)
  ASSERT_EQ(Read(kOpGetFirst), "B");
  uint8_t keyArg[16];
  std::memset(keyArg, 0xEE, sizeof keyArg);
  std::memcpy(keyArg, &pos, 4);
  uint8_t before[16];
  std::memcpy(before, keyArg, sizeof before);
  EXPECT_EQ(Read(kOpGetDirect, 0, keyArg), "A");
  EXPECT_EQ(std::memcmp(before, keyArg, sizeof before), 0);
  EXPECT_EQ(Read(kOpGetPrevious), "C");
  // Restoring a position does the same without a read.
  ASSERT_EQ(NxPosition(kOpRestorePosition, h, &pos), kOk);
  EXPECT_EQ(Read(kOpGetPrevious), "C");
  uint32_t bad = pos + 1000;
  std::memcpy(keyArg, &bad, 4);
  EXPECT_EQ(Read(kOpGetDirect, 0, keyArg), "#" + std::to_string(kInvalidRecordAddress));
  EXPECT_EQ(NxPosition(kOpRestorePosition, h, &bad), kInvalidRecordAddress);
}

TEST_P(Cursor, KeyPathChangeContinuesFromCurrentValue) {
  ASSERT_EQ(Insert("A", 2), kOk);
  ASSERT_EQ(Insert("B", 1), kOk);
  ASSERT_EQ(Insert("C", 2), kOk);
  ASSERT_EQ(Insert("D", 3), kOk);
  ASSERT_EQ(Equal("A"), "A");
  ASSERT_EQ(NxSetDefaults(h, 1, -1), kOk);  // B1 A2 C2 D3
  EXPECT_EQ(Read(kOpGetNext), "C");
  EXPECT_EQ(Read(kOpGetNext), "D");
  ASSERT_EQ(NxSetDefaults(h, 0, -1), kOk);
  EXPECT_EQ(Read(kOpGetPrevious), "C");
  // Physical steps mix with key reads the same way.
  EXPECT_EQ(Read(kOpStepFirst), "A");
  EXPECT_EQ(Read(kOpStepNext), "B");
  EXPECT_EQ(Read(kOpGetNext), "C");
}

TEST_P(Cursor, KeyChangingUpdateMovesRecordToEndOfItsDuplicates) {
  for (const char* c : {"A", "B", "C"}) ASSERT_EQ(Insert(c, 1), kOk);
  ASSERT_EQ(Insert("D", 2), kOk);
  ASSERT_EQ(NxSetDefaults(h, 1, -1), kOk);
  ASSERT_EQ(Read(kOpGetFirst), "A");
  // A change outside the key keeps the place among duplicates.
  Rec r = Make("A", 1, "other");
  ASSERT_EQ(NxWrite(kOpUpdate, h, nullptr, r.data(), 0), kOk);
  EXPECT_EQ(Read(kOpGetNext), "B");
  // Moving B to group 2 puts it after D; the walk goes on from B's new place.
  r = Make("B", 2);
  int16_t newKey = 0;
  ASSERT_EQ(NxWrite(kOpUpdate, h, &newKey, r.data(), 0), kOk);
  EXPECT_EQ(newKey, 2);
  EXPECT_EQ(Read(kOpGetNext), "#" + std::to_string(kEndOfFile));
  // Back from beyond the end: the last record, then the one before it.
  EXPECT_EQ(Read(kOpGetPrevious), "B");
  EXPECT_EQ(Read(kOpGetPrevious), "D");
  // Back to group 1: now the last of the ones.
  ASSERT_EQ(Read(kOpGetLast), "B");
  r = Make("B", 1);
  ASSERT_EQ(NxWrite(kOpUpdate, h, nullptr, r.data(), 0), kOk);
  std::string walk;
  for (std::string c = Read(kOpGetFirst); c[0] != '#'; c = Read(kOpGetNext)) walk += c;
  EXPECT_EQ(walk, "ACBD");
}

TEST_P(Cursor, WriteRefusalsLeaveTheFileAsItWas) {
  ASSERT_EQ(Insert("A", 1, "x"), kOk);
  ASSERT_EQ(Insert("B", 1, "y"), kOk);
  // Unique clash on insert: nothing written.
  EXPECT_EQ(Insert("A", 5, "z"), kDuplicateKey);
  EXPECT_EQ(Insert("C", 5, "x"), kDuplicateKey);
  EXPECT_EQ(NxRecordCount(h), 2);
  // Unique clash on update; changing a key that is not modifiable.
  ASSERT_EQ(Equal("B"), "B");
  Rec r = Make("B", 1, "x");
  EXPECT_EQ(NxWrite(kOpUpdate, h, nullptr, r.data(), 0), kDuplicateKey);
  r = Make("Z", 1, "y");
  EXPECT_EQ(NxWrite(kOpUpdate, h, nullptr, r.data(), 0), kKeyNotModifiable);
  Rec back(32);
  char k[9] = "B       ";
  ASSERT_EQ(NxRead(kOpGetEqual, h, k, back.data(), 0), kOk);
  EXPECT_EQ(back.Text(10, 8), "y       ");
  // Too short a record.
  EXPECT_EQ(NxWrite(kOpInsert, h, nullptr, r.data(), 10), kDataBufferLength);
  EXPECT_EQ(NxRecordCount(h), 2);
}

TEST_P(Cursor, ShortBufferGetsFirstBytesAndTheRecordBecomesCurrent) {
  ASSERT_EQ(Insert("A", 1), kOk);
  ASSERT_EQ(Insert("B", 1), kOk);
  uint8_t buf[32];
  std::memset(buf, 0xEE, sizeof buf);
  char k[9] = "A       ";
  EXPECT_EQ(NxRead(kOpGetEqual, h, k, buf, 5), kDataBufferLength);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 5), "A    ");
  EXPECT_EQ(buf[5], 0xEE);
  EXPECT_EQ(NxLastLength(h), 32);
  EXPECT_EQ(Read(kOpGetNext), "B");
}

TEST_P(Cursor, StaleUpdateThroughSecondHandleGetsConflict) {
  ASSERT_EQ(Insert("A", 1), kOk);
  ASSERT_EQ(Insert("B", 1), kOk);
  ASSERT_EQ(NxOpen(&h2, path.c_str(), kModeNormal), kOk);
  ASSERT_EQ(Equal("A"), "A");
  ASSERT_EQ(Equal("A", h2), "A");
  Rec r = Make("A", 4);
  ASSERT_EQ(NxWrite(kOpUpdate, h, nullptr, r.data(), 0), kOk);
  Rec r2 = Make("A", 5);
  EXPECT_EQ(NxWrite(kOpUpdate, h2, nullptr, r2.data(), 0), kConflict);
  EXPECT_EQ(NxWrite(kOpDelete, h2, nullptr, nullptr, 0), kConflict);
  // Read again, the update goes through; the first handle is now stale.
  ASSERT_EQ(Equal("A", h2), "A");
  EXPECT_EQ(NxWrite(kOpUpdate, h2, nullptr, r2.data(), 0), kOk);
  EXPECT_EQ(NxWrite(kOpUpdate, h, nullptr, r.data(), 0), kConflict);
  // Deleted through the other handle.
  ASSERT_EQ(Equal("B"), "B");
  ASSERT_EQ(Equal("B", h2), "B");
  ASSERT_EQ(NxWrite(kOpDelete, h2, nullptr, nullptr, 0), kOk);
  EXPECT_EQ(NxWrite(kOpUpdate, h, nullptr, r.data(), 0), kConflict);
  // The other handle's walk sees the insert of this one at once.
  ASSERT_EQ(Insert("C", 1), kOk);
  EXPECT_EQ(Equal("C", h2), "C");
}

// A refused update leaves the handle on its record with the keys it read,
// and one that moves a key gives the handle every key as it now stands:
// the walks along each key go on from the record either way.
TEST_P(Cursor, AWalkGoesOnFromARecordWhoseUpdateWasRefusedOrMovedOneKey) {
  const int16_t groups[] = {1, 2, 3, 4};
  const char* codes[] = {"A", "B", "C", "D"};
  for (int i = 0; i < 4; ++i) ASSERT_EQ(Insert(codes[i], groups[i]), kOk);
  ASSERT_EQ(NxOpen(&h2, path.c_str(), kModeNormal), kOk);
  ASSERT_EQ(Equal("B", h2), "B");
  ASSERT_EQ(Equal("B"), "B");
  ASSERT_EQ(NxWrite(kOpUpdate, h, nullptr, Make("B", 2, "first").data(), 0), kOk);
  EXPECT_EQ(NxWrite(kOpUpdate, h2, nullptr, Make("B", 2, "second").data(), 0), kConflict);
  EXPECT_EQ(Read(kOpGetNext, h2), "C");
  EXPECT_EQ(Read(kOpGetPrevious, h2), "B");
  EXPECT_EQ(NxWrite(kOpUpdate, h2, nullptr, Make("BB", 2).data(), 0), kKeyNotModifiable);
  EXPECT_EQ(Read(kOpGetNext, h2), "C");
  // The note moves; the group, unchanged, is walked next.
  ASSERT_EQ(Equal("B", h2), "B");
  ASSERT_EQ(NxWrite(kOpUpdate, h2, nullptr, Make("B", 2, "moved").data(), 0), kOk);
  ASSERT_EQ(NxSetDefaults(h2, 1, -1), kOk);
  EXPECT_EQ(Read(kOpGetNext, h2), "C");
  ASSERT_EQ(NxSetDefaults(h2, 0, -1), kOk);
  ASSERT_EQ(Equal("C", h2), "C");
  ASSERT_EQ(NxWrite(kOpUpdate, h2, nullptr, Make("C", 3, "alsomove").data(), 0), kOk);
  ASSERT_EQ(NxSetDefaults(h2, 1, -1), kOk);
  EXPECT_EQ(Read(kOpGetPrevious, h2), "B");
}

// A walk reads ahead (a stepped statement, a page of rows): every write of
// this process, through any handle and to any file of the folder, shows in
// the walk's next read, which goes on from its current record.
// An update that moves no key is checked against the version it read by the
// write itself: a change or a delete made since through another handle
// still refuses it, inside a transaction too, and a walk along a duplicate
// key goes on from a record so updated in its place.
TEST_P(Cursor, AnUpdateThatMovesNoKeyMeetsWhatChangedSinceItsRead) {
  for (const char* c : {"A", "B", "C", "D"}) ASSERT_EQ(Insert(c, 1), kOk);
  ASSERT_EQ(NxOpen(&h2, path.c_str(), kModeNormal), kOk);
  auto filler = [](const std::string& code, uint8_t mark) {
    Rec r = Make(code, 1);
    r.Put<uint8_t>(20, mark);
    return r;
  };
  for (bool inTxn : {false, true}) {
    SCOPED_TRACE(inTxn ? "in a transaction" : "alone");
    if (inTxn) {
      ASSERT_EQ(NxBegin(), kOk);
    }
    ASSERT_EQ(Equal("A"), "A");
    ASSERT_EQ(Equal("A", h2), "A");
    Rec r = filler("A", inTxn ? 3 : 1);
    ASSERT_EQ(NxWrite(kOpUpdate, h, nullptr, r.data(), 0), kOk);
    Rec r2 = filler("A", 9);
    EXPECT_EQ(NxWrite(kOpUpdate, h2, nullptr, r2.data(), 0), kConflict);
    EXPECT_EQ(NxWrite(kOpUpdate, h, nullptr, r.data(), 0), kOk) << "its own update is its version";
    ASSERT_EQ(Equal(inTxn ? "C" : "B", h2), inTxn ? "C" : "B");
    ASSERT_EQ(Equal(inTxn ? "C" : "B"), inTxn ? "C" : "B");
    ASSERT_EQ(NxWrite(kOpDelete, h, nullptr, nullptr, 0), kOk);
    r2 = filler(inTxn ? "C" : "B", 9);
    EXPECT_EQ(NxWrite(kOpUpdate, h2, nullptr, r2.data(), 0), kConflict);
    if (inTxn) {
      ASSERT_EQ(NxEnd(), kOk);
    }
  }
  Rec got(32);
  char key[9] = "A       ";
  ASSERT_EQ(NxRead(kOpGetEqual, h, key, got.data(), 0), kOk);
  EXPECT_EQ(got.Get<uint8_t>(20), 3);
  for (const char* c : {"E", "F"}) ASSERT_EQ(Insert(c, 1), kOk);
  // Along the group key: each record updated in place as the walk meets it.
  ASSERT_EQ(NxSetDefaults(h, 1, -1), kOk);
  std::string walk = Read(kOpGetFirst);
  for (std::string at = walk; at.size() == 1; walk += at = Read(kOpGetNext)) {
    Rec r = filler(at, 7);
    ASSERT_EQ(NxWrite(kOpUpdate, h, nullptr, r.data(), 0), kOk) << at;
  }
  EXPECT_EQ(walk, "ADEF#" + std::to_string(kEndOfFile));
  walk = Read(kOpGetLast);
  Rec r = filler(walk, 8);
  ASSERT_EQ(NxWrite(kOpUpdate, h, nullptr, r.data(), 0), kOk);
  walk += Read(kOpGetPrevious);
  EXPECT_EQ(walk, "FE");
}

TEST_P(Cursor, WritesOfTheProcessShowInAWalkAlreadyUnderWay) {
  for (const char* c : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}) ASSERT_EQ(Insert(c, 1), kOk);
  const std::string other = dir.File("OTHER.DB");
  ASSERT_EQ(Standard().Create(other), kOk);
  int16_t o = 0;
  ASSERT_EQ(NxOpen(&o, other.c_str(), kModeNormal), kOk);
  ASSERT_EQ(NxOpen(&h2, path.c_str(), kModeNormal), kOk);
  std::string walk = Read(kOpGetFirst);
  walk += Read(kOpGetNext);
  walk += Read(kOpGetNext);  // rows ahead are read by now
  Rec r = Make("CC", 1);
  ASSERT_EQ(NxWrite(kOpInsert, h2, nullptr, r.data(), 0), kOk);
  walk += Read(kOpGetNext);
  ASSERT_EQ(Equal("E", h2), "E");
  ASSERT_EQ(NxWrite(kOpDelete, h2, nullptr, nullptr, 0), kOk);
  walk += Read(kOpGetNext);
  ASSERT_EQ(Equal("F", h2), "F");
  r = Make("F", 1, "moved");
  ASSERT_EQ(NxWrite(kOpUpdate, h2, nullptr, r.data(), 0), kOk);
  walk += Read(kOpGetNext);
  Rec got(32);
  char key[9] = {};
  ASSERT_EQ(NxRead(kOpGetNext, h, key, got.data(), 0), kOk);
  EXPECT_EQ(got.Text(0, 8), "G       ");
  walk += "G";
  r = Make("X", 1);
  ASSERT_EQ(NxWrite(kOpInsert, o, nullptr, r.data(), 0), kOk);  // another file of the folder
  walk += Read(kOpGetNext);
  EXPECT_EQ(walk, "ABCCCDFGH");
  // Backwards the same, along the duplicate key with its own order.
  ASSERT_EQ(NxSetDefaults(h, 1, -1), kOk);
  walk = Read(kOpGetLast);
  walk += Read(kOpGetPrevious);
  ASSERT_EQ(Equal("G", h2), "G");
  ASSERT_EQ(NxWrite(kOpDelete, h2, nullptr, nullptr, 0), kOk);
  walk += Read(kOpGetPrevious);
  r = Make("Y", 1);
  ASSERT_EQ(NxWrite(kOpInsert, o, nullptr, r.data(), 0), kOk);
  walk += Read(kOpGetPrevious);
  walk += Read(kOpGetPrevious);
  // CC came last among the duplicates; F's changed note kept its place.
  EXPECT_EQ(walk, "CCJIHF");
  EXPECT_EQ(NxClose(o), kOk);
}

TEST_P(Cursor, LocksOfOneProcessNeverConflict) {
  ASSERT_EQ(Insert("A", 1), kOk);
  ASSERT_EQ(NxOpen(&h2, path.c_str(), kModeNormal), kOk);
  char k[9] = "A       ";
  Rec r(32);
  ASSERT_EQ(NxRead(kOpGetEqual + kLockSingleNoWait, h, k, r.data(), 0), kOk);
  ASSERT_EQ(NxRead(kOpGetEqual + kLockMultipleNoWait, h2, k, r.data(), 0), kOk);
  r.Put<int16_t>(8, 9);
  EXPECT_EQ(NxWrite(kOpUpdate, h2, nullptr, r.data(), 0), kOk);
  EXPECT_EQ(NxUnlock(kOpUnlockAll, h2, 0), kOk);
  EXPECT_EQ(NxUnlock(kOpUnlockSingle, h, 0), kOk);
}

TEST_P(Cursor, BadCallsGiveStatuses) {
  ASSERT_EQ(Insert("A", 1), kOk);
  EXPECT_EQ(Read(99), "#" + std::to_string(kInvalidOperation));
  EXPECT_EQ(NxWrite(9, h, nullptr, nullptr, 0), kInvalidOperation);
  ASSERT_EQ(NxOpen(&h2, path.c_str(), kModeNormal), kOk);
  EXPECT_EQ(Read(kOpGetNext, h2), "#" + std::to_string(kInvalidPositioning));
  ASSERT_EQ(NxSetDefaults(h2, 7, -1), kOk);
  EXPECT_EQ(Read(kOpGetFirst, h2), "#" + std::to_string(kInvalidKeyNumber));
  EXPECT_EQ(Read(kOpStepFirst, h2), "A");  // physical reads need no key
  EXPECT_EQ(NxClose(h2), kOk);
  EXPECT_EQ(Read(kOpGetFirst, h2), "#" + std::to_string(kFileNotOpen));
  EXPECT_EQ(NxWrite(kOpInsert, h2, nullptr, nullptr, 0), kFileNotOpen);
  h2 = 0;
  EXPECT_EQ(Read(kOpGetFirst, -5), "#" + std::to_string(kFileNotOpen));
  EXPECT_EQ(NxRecordCount(-5), -1);
  // Read-only opens refuse writes.
  int16_t ro = 0;
  ASSERT_EQ(NxOpen(&ro, path.c_str(), kModeReadOnly), kOk);
  Rec r = Make("Q", 1);
  EXPECT_EQ(NxWrite(kOpInsert, ro, nullptr, r.data(), 0), kAccessDenied);
  EXPECT_EQ(Read(kOpGetFirst, ro), "A");
  EXPECT_EQ(NxClose(ro), kOk);
  EXPECT_EQ(NxOpen(&ro, path.c_str(), 77), kInvalidOperation);
  EXPECT_EQ(NxRecordCount(h), 1);
}

TEST_P(Cursor, HandleTableFullGives87AndRecovers) {
  std::vector<int16_t> many;
  int16_t st = kOk;
  while (st == kOk && many.size() < 40000) {
    int16_t x = 0;
    st = NxOpen(&x, path.c_str(), kModeNormal);
    if (st == kOk) {
      EXPECT_NE(x, 0);
      many.push_back(x);
    }
  }
  EXPECT_EQ(st, kHandleTableFull);
  for (int16_t x : many) NxClose(x);
  ASSERT_EQ(NxOpen(&h2, path.c_str(), kModeNormal), kOk);
}

class CursorAutoIncrement : public nxtest::EngineTest {};
INSTANTIATE_TEST_SUITE_P(Engines, CursorAutoIncrement, NXTEST_ENGINES);

TEST_P(CursorAutoIncrement, ZeroIsFilledAndWrittenBack) {
  std::string path = dir.File("AUTO.DB");
  Layout l;
  l.recordLength = 16;
  l.Key({Seg(1, 4, 0, kTypeAutoIncrement)}).Key({Seg(5, 8, kKeyDuplicates)});
  ASSERT_EQ(l.Create(path), kOk);
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, path.c_str(), kModeNormal), kOk);
  std::vector<int32_t> got;
  for (int32_t given : {0, 0, 10, 0, -4, 0}) {
    Rec r(16);
    r.Put<int32_t>(0, given).Str(4, "x", 8);
    int32_t key = -1;
    ASSERT_EQ(NxWrite(kOpInsert, h, &key, r.data(), 0), kOk);
    EXPECT_EQ(key, r.Get<int32_t>(0));
    got.push_back(r.Get<int32_t>(0));
  }
  EXPECT_EQ(got, (std::vector<int32_t>{1, 2, 10, 11, -4, 12}));
  Rec r(16);
  r.Put<int32_t>(0, 10);
  EXPECT_EQ(NxWrite(kOpInsert, h, nullptr, r.data(), 0), kDuplicateKey);
  EXPECT_EQ(NxClose(h), kOk);
}

// A descending key's greatest number is its first key: the next follows it.
TEST_P(CursorAutoIncrement, ZeroFollowsTheGreatestNumberOfADescendingKey) {
  std::string path = dir.File("DESC.DB");
  Layout l;
  l.recordLength = 16;
  l.Key({Seg(1, 4, kKeyDescending, kTypeAutoIncrement)});
  ASSERT_EQ(l.Create(path), kOk);
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, path.c_str(), kModeNormal), kOk);
  std::vector<int32_t> got;
  for (int32_t given : {0, 0, 10, 0, 3, 0}) {
    Rec r(16);
    r.Put<int32_t>(0, given);
    ASSERT_EQ(NxWrite(kOpInsert, h, nullptr, r.data(), 0), kOk);
    got.push_back(r.Get<int32_t>(0));
  }
  EXPECT_EQ(got, (std::vector<int32_t>{1, 2, 10, 11, 3, 12}));
  EXPECT_EQ(NxClose(h), kOk);
}

class CursorVariableLength : public nxtest::EngineTest {};
INSTANTIATE_TEST_SUITE_P(Engines, CursorVariableLength, NXTEST_ENGINES);

TEST_P(CursorVariableLength, LongRecordsAndLastLength) {
  std::string path = dir.File("VAR.DB");
  Layout l;
  l.recordLength = 16;
  l.flags = kFileVariableLength;
  l.Key({Seg(1, 4, 0, kTypeInteger)});
  ASSERT_EQ(l.Create(path), kOk);
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, path.c_str(), kModeNormal), kOk);
  Rec big(300);
  for (int i = 0; i < 300; ++i) big.b[i] = uint8_t(i);
  big.Put<int32_t>(0, 1);
  ASSERT_EQ(NxWrite(kOpInsert, h, nullptr, big.data(), 300), kOk);
  Rec shortRec(16);
  shortRec.Put<int32_t>(0, 2);
  ASSERT_EQ(NxWrite(kOpInsert, h, nullptr, shortRec.data(), 16), kOk);
  EXPECT_EQ(NxWrite(kOpInsert, h, nullptr, shortRec.data(), 12), kDataBufferLength);
  Rec out(4096);
  int32_t key = 1;
  ASSERT_EQ(NxRead(kOpGetEqual, h, &key, out.data(), 4096), kOk);
  EXPECT_EQ(NxLastLength(h), 300);
  EXPECT_EQ(std::memcmp(out.data() + 4, big.data() + 4, 296), 0);
  // Length 0 means the fixed part: the rest does not fit.
  EXPECT_EQ(NxRead(kOpGetEqual, h, &key, out.data(), 0), kDataBufferLength);
  EXPECT_EQ(NxLastLength(h), 300);
  // Growing a record keeps its position.
  uint32_t pos = 0;
  ASSERT_EQ(NxPosition(kOpGetPosition, h, &pos), kOk);
  Rec bigger(1000);
  bigger.Put<int32_t>(0, 1);
  ASSERT_EQ(NxRead(kOpGetEqual, h, &key, out.data(), 4096), kOk);
  ASSERT_EQ(NxWrite(kOpUpdate, h, nullptr, bigger.data(), 1000), kOk);
  uint8_t posArg[4];
  std::memcpy(posArg, &pos, 4);
  ASSERT_EQ(NxRead(kOpGetDirect, h, posArg, out.data(), 4096), kOk);
  EXPECT_EQ(NxLastLength(h), 1000);
  EXPECT_EQ(NxClose(h), kOk);
}

}  // namespace

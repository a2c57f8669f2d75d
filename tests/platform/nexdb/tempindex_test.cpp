// Temporary keys belong to the handle that made them: no other handle or
// process sees them, they renumber nothing, and nothing of them outlasts the
// handle.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>

#include <string>
#include <vector>

#include "nxtest.h"
#include "peer.h"

namespace tempindextest {

using namespace nx;
using nxtest::Layout;
using nxtest::Rec;
using nxtest::Seg;

constexpr int kLen = 32;

// Each test starts with five records, three with status A and two with I, keyed by code alone. The
// status lies outside that key, so an order by status can only come from a key the test adds.
class TempIndexTest : public nxtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from there, so it has to be asked for here
    // before the directory is used.
    if (HasFatalFailure()) return;
    path_ = dir.File("CODES");
    Layout l;
    l.recordLength = kLen;
    l.Key({Seg(1, 10)});
    ASSERT_EQ(l.Create(path_), kOk);
    const int16_t h = Open();
    for (auto [code, status] : std::vector<std::pair<const char*, char>>{
             {"ALPHA", 'A'}, {"BRAVO", 'I'}, {"CHARLIE", 'A'}, {"DELTA", 'I'}, {"ECHO", 'A'}})
      Insert(h, code, status);
    NxClose(h);
  }
  int16_t Open(int16_t mode = kModeNormal) {
    int16_t h = 0;
    EXPECT_EQ(NxOpen(&h, path_.c_str(), mode), kOk);
    return h;
  }
  static void Insert(int16_t h, const char* code, char status) {
    Rec r(kLen);
    r.Str(0, code, 10).Put<char>(20, status);
    ASSERT_EQ(NxWrite(kOpInsert, h, nullptr, r.data(), kLen), kOk);
  }
  // Status byte first, then the code: what the active-only lists make.
  static int16_t MakeTemp(int16_t h, int16_t* number = nullptr) {
    // The segmented flag joins the two parts into one 11-byte key. Both are modifiable because
    // tests update the status in place.
    NxKeySpec segs[2] = {Seg(21, 1, kKeySegmented | kKeyDuplicates | kKeyModifiable),
                         Seg(1, 10, kKeyDuplicates | kKeyModifiable)};
    return NxTempIndexCreate(h, sizeof segs, segs, number);
  }
  // Lists the records in the order of the handle's current key, as status:code. MakeTemp switches
  // the handle to its new key, so a walk right after it shows the temporary order.
  static std::vector<std::string> Walk(int16_t h) {
    std::vector<std::string> out;
    Rec r(kLen);
    char key[64] = {};
    for (int16_t st = NxRead(kOpGetFirst, h, key, r.data(), kLen); st == kOk; st = NxRead(kOpGetNext, h, key, r.data(), kLen)) {
      std::string code = r.Text(0, 10);
      // Codes are padded with blanks to 10 bytes; cutting at the first one turns "ALPHA     " into
      // "A:ALPHA".
      out.push_back(char(r.Get<char>(20)) + std::string(":") + code.substr(0, code.find(' ')));
    }
    return out;
  }
  // Counts the keys that a newly opened handle sees, from the key count at offset 4 of the
  // statistics.
  int Keys() {
    const int16_t h = Open(kModeReadOnly);
    uint8_t stat[4096] = {};
    uint16_t got = 0;
    NxStat(h, stat, sizeof stat, &got);
    NxClose(h);
    int16_t n = 0;
    std::memcpy(&n, stat + 4, 2);
    return n;
  }

  std::string path_;
};

INSTANTIATE_TEST_SUITE_P(Engines, TempIndexTest, NXTEST_ENGINES);

using Codes = std::vector<std::string>;

TEST_P(TempIndexTest, OwnOrderForTheHandleOnlyAndGoneWhenDropped) {
  const int16_t a = Open(), b = Open();
  // A supplemental key of another handle keeps its number throughout.
  NxKeySpec sup = Seg(21, 1, kKeyDuplicates | kKeyModifiable);
  int16_t supNumber = -1;
  ASSERT_EQ(NxSupIndexCreate(b, 16, &sup, &supNumber), kOk);
  ASSERT_EQ(supNumber, 1);
  int16_t number = -1;
  ASSERT_EQ(MakeTemp(a, &number), kOk);
  EXPECT_EQ(number, kTempKeyNumber);
  int16_t path = -1, lock = 0;
  NxGetDefaults(a, &path, &lock);
  // Making the key also makes it the handle's current one.
  EXPECT_EQ(path, kTempKeyNumber);
  EXPECT_EQ(Walk(a), (Codes{"A:ALPHA", "A:CHARLIE", "A:ECHO", "I:BRAVO", "I:DELTA"}));
  Rec r(kLen);
  // Status 'A' followed by "CH": the first key not below it is 'A' with CHARLIE, as ALPHA sorts
  // earlier.
  char key[16] = "ACH";
  ASSERT_EQ(NxRead(kOpGetGreaterOrEqual, a, key, r.data(), kLen), kOk);
  EXPECT_EQ(r.Text(0, 7), "CHARLIE");
  EXPECT_EQ(std::string(key, 8), std::string("ACHARLIE")) << "the key comes back in the temporary key's layout";

  // Nobody else sees it; on a server the other handle's supplemental key is
  // that handle's own too.
  EXPECT_EQ(Keys(), OwnKeys() ? 1 : 2);
  // Choosing the number succeeds even though b has no such key; the refusal comes with the read.
  ASSERT_EQ(NxSetDefaults(b, kTempKeyNumber, -1), kOk);
  EXPECT_EQ(NxRead(kOpGetFirst, b, key, r.data(), kLen), kInvalidKeyNumber) << "not even a handle of this process";

  // Writes of this process follow it.
  Insert(b, "FOXTROT", 'A');
  char del[16] = "ALPHA     ";
  // b must go back to key 0, since ALPHA is looked up by its code alone.
  NxSetDefaults(b, 0, -1);
  ASSERT_EQ(NxRead(kOpGetEqual, b, del, r.data(), kLen), kOk);
  ASSERT_EQ(NxWrite(kOpDelete, b, nullptr, r.data(), kLen), kOk);
  EXPECT_EQ(Walk(a), (Codes{"A:CHARLIE", "A:ECHO", "A:FOXTROT", "I:BRAVO", "I:DELTA"}));

  EXPECT_EQ(MakeTemp(a), kNumberOfKeys) << "one per handle";
  ASSERT_EQ(NxTempIndexDrop(a), kOk);
  EXPECT_EQ(NxTempIndexDrop(a), kInvalidKeyNumber);
  NxSetDefaults(b, supNumber, -1);
  // ALPHA is deleted by now, so CHARLIE leads the records with status A.
  EXPECT_EQ(Walk(b).front(), "A:CHARLIE") << "the other handle's key kept its number";
  NxSetDefaults(b, 1, -1);
  EXPECT_EQ(NxSupIndexDrop(b), kOk);
  NxClose(a);
  NxClose(b);
  EXPECT_EQ(Keys(), 1);
  EXPECT_EQ(NxVerify(path_.c_str()), kOk);
}

TEST_P(TempIndexTest, WritesAnAbortOrARollbackTakesBackLeaveItsOrderAsBefore) {
  const int16_t h = Open(), w = Open();
  ASSERT_EQ(MakeTemp(h), kOk);
  const Codes before = Walk(h);
  // Finds a record by code through w, then gives it the new status, or deletes it when the status
  // is 0. A failed read is returned as it is.
  auto set = [w](const char* code, char status) {
    Rec r(kLen);
    char key[16] = {};
    std::snprintf(key, sizeof key, "%-10s", code);
    int16_t st = NxRead(kOpGetEqual, w, key, r.data(), kLen);
    if (st != kOk) return st;
    if (status == 0) return NxWrite(kOpDelete, w, nullptr, r.data(), kLen);
    r.Put<char>(20, status);
    return NxWrite(kOpUpdate, w, nullptr, r.data(), kLen);
  };
  ASSERT_EQ(NxBegin(), kOk);
  ASSERT_EQ(set("BRAVO", 'A'), kOk);
  ASSERT_EQ(set("CHARLIE", 0), kOk);
  Insert(w, "GOLF", 'A');
  // h sees w's uncommitted changes, in the order of its own temporary key.
  EXPECT_EQ(Walk(h), (Codes{"A:ALPHA", "A:BRAVO", "A:ECHO", "A:GOLF", "I:DELTA"}));
  ASSERT_EQ(NxAbort(), kOk);
  EXPECT_EQ(Walk(h), before);

  ASSERT_EQ(NxBegin(), kOk);
  Insert(w, "HOTEL", 'I');
  // HOTEL is inserted before the savepoint and stays. The changes to DELTA and ECHO come after it
  // and are taken back, though the transaction itself is committed.
  ASSERT_EQ(NxSavepoint(), kOk);
  ASSERT_EQ(set("DELTA", 'A'), kOk);
  ASSERT_EQ(set("ECHO", 0), kOk);
  ASSERT_EQ(NxSavepointRollback(), kOk);
  ASSERT_EQ(NxEnd(), kOk);
  EXPECT_EQ(Walk(h), (Codes{"A:ALPHA", "A:CHARLIE", "A:ECHO", "I:BRAVO", "I:DELTA", "I:HOTEL"}));
  NxClose(w);
  NxClose(h);
}

TEST_P(TempIndexTest, ReadOnlyHandleMakesOneAndCloseLeavesNothing) {
  const int16_t h = Open(kModeReadOnly);
  ASSERT_EQ(MakeTemp(h), kOk);
  EXPECT_EQ(Walk(h).front(), "A:ALPHA");
  // The purge pattern: deletes on the temporary key through a writer.
  const int16_t w = Open();
  ASSERT_EQ(MakeTemp(w), kOk);
  Rec r(kLen);
  char key[16] = "I";
  // Each pass deletes the first record at or above "I": BRAVO, then DELTA. After that the read
  // finds nothing and the loop ends; the status test would stop it at a higher status.
  while (NxRead(kOpGetGreaterOrEqual, w, key, r.data(), kLen) == kOk && r.Get<char>(20) == 'I') {
    ASSERT_EQ(NxWrite(kOpDelete, w, nullptr, r.data(), kLen), kOk);
    // The read put the found record's key into the buffer. Starting from "I" again keeps the
    // search from depending on the record just deleted.
    std::strcpy(key, "I");
  }
  EXPECT_EQ(Walk(w), (Codes{"A:ALPHA", "A:CHARLIE", "A:ECHO"}));
  NxClose(w);
  NxClose(h);
  EXPECT_EQ(Keys(), 1);
  const int16_t again = Open();
  EXPECT_EQ(MakeTemp(again), kOk) << "the name is free again";
  NxClose(again);
}

TEST_P(TempIndexTest, PeersNeverSeeItAndAKilledOneLeavesNothing) {
  const int16_t h = Open();
  ASSERT_EQ(MakeTemp(h), kOk);
  Peer peer([&](Peer& self) {
    int16_t p = 0;
    PEER_CHECK(NxOpen(&p, path_.c_str(), kModeNormal) == kOk);
    uint8_t stat[4096] = {};
    uint16_t got = 0;
    PEER_CHECK(NxStat(p, stat, sizeof stat, &got) == kOk);
    int16_t n = 0;
    std::memcpy(&n, stat + 4, 2);
    // Only the file's own key counts here, while h still holds its temporary one in the parent.
    PEER_CHECK(n == 1);
    // Sent after the checks, so receiving it shows that they passed.
    self.Send('s');
    return 0;
  });
  EXPECT_EQ(peer.Recv(), 's');
  EXPECT_EQ(peer.Join(), 0);

  Peer killed([&](Peer& self) {
    int16_t p = 0;
    PEER_CHECK(NxOpen(&p, path_.c_str(), kModeNormal) == kOk);
    PEER_CHECK(MakeTemp(p) == kOk);
    self.Send('m');
    // Keeps the peer alive with its key in place, so that the kill and not an orderly close ends
    // it.
    pause();
    return 0;
  });
  ASSERT_EQ(killed.Recv(), 'm');
  killed.Kill();
  killed.Join();
  NxClose(h);
  EXPECT_EQ(Keys(), 1);
  EXPECT_EQ(NxVerify(path_.c_str()), kOk);
}

}  // namespace tempindextest

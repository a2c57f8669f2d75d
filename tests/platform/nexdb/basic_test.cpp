// The everyday path: create, open, insert, read along keys, update, delete, close.
#include "nxtest.h"

using namespace nx;
using nxtest::Layout;
using nxtest::Rec;
using nxtest::Seg;

namespace {

// Code (10 bytes, unique) at 0, group (int32, duplicates) at 10, amount at 14.
Layout CodeGroupLayout() {
  // Segment positions count from 1 while the record offsets count from 0: Seg(11, 4) covers bytes
  // 10 to 13. The amount at 14 belongs to no key, so changing it moves the record along neither
  // path.
  Layout l;
  l.recordLength = 64;
  l.Key({Seg(1, 10)}).Key({Seg(11, 4, kKeyDuplicates | kKeyModifiable, kTypeInteger)});
  return l;
}

Rec Make(const std::string& code, int32_t group, double amount = 0) {
  Rec r;
  r.Str(0, code, 10).Put<int32_t>(10, group).Put<double>(14, amount);
  return r;
}

class Basic : public nxtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // An ASSERT that fails in the base SetUp returns only from that function, so the failure has
    // to be checked here before its folder is used.
    if (HasFatalFailure()) return;
    path = dir.File("ZORTEST.DB");
    ASSERT_EQ(CodeGroupLayout().Create(path), kOk);
    ASSERT_EQ(NxOpen(&h, path.c_str(), kModeNormal), kOk);
    ASSERT_NE(h, 0);
  }
  void TearDown() override {
    if (h) NxClose(h);
  }
  // The ASSERT ends only this helper; the test that called it goes on.
  void Insert(const std::string& code, int32_t group) {
    Rec r = Make(code, group);
    ASSERT_EQ(NxWrite(kOpInsert, h, nullptr, r.data(), 0), kOk) << code;
  }
  // Codes in the order a walk of the current key path returns them.
  std::vector<std::string> Walk(int16_t first = kOpGetFirst, int16_t next = kOpGetNext) {
    // Any status other than kOk ends the walk, an error as well as the end of the file, so callers
    // compare the whole list. Only the first letter is kept, which is why the tests that walk use
    // codes of one letter.
    std::vector<std::string> out;
    Rec r;
    char key[256];
    for (int16_t st = NxRead(first, h, key, r.data(), 0); st == kOk; st = NxRead(next, h, key, r.data(), 0))
      out.push_back(r.Text(0, 1));
    return out;
  }
  std::string path;
  int16_t h = 0;
};

// Every TEST_P below runs once for each engine in this list.
INSTANTIATE_TEST_SUITE_P(Engines, Basic, NXTEST_ENGINES);

TEST_P(Basic, InsertThenReadBackAlongBothKeys) {
  Insert("C", 2);
  Insert("A", 1);
  Insert("D", 1);
  Insert("B", 2);
  EXPECT_EQ(Walk(), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(Walk(kOpGetLast, kOpGetPrevious), (std::vector<std::string>{"D", "C", "B", "A"}));
  // Reads now follow key 1, the group. Group 1 holds A and D, group 2 holds C and B, each pair in
  // the order it was inserted.
  ASSERT_EQ(NxSetDefaults(h, 1, -1), kOk);
  // Duplicates come back in insertion order.
  EXPECT_EQ(Walk(), (std::vector<std::string>{"A", "D", "C", "B"}));
  // Stepping ignores the keys and gives the records in the order they were inserted, whatever key
  // path is set.
  EXPECT_EQ(Walk(kOpStepFirst, kOpStepNext), (std::vector<std::string>{"C", "A", "D", "B"}));
  EXPECT_EQ(NxRecordCount(h), 4);
}

TEST_P(Basic, GetEqualReturnsRecordAndRawKey) {
  Insert("ALPHA", 7);
  Insert("BETA", -3);
  Rec r;
  // The key is compared over all its 10 bytes, so the code is padded with spaces as it is in the
  // record.
  char key[16] = "BETA      ";
  ASSERT_EQ(NxRead(kOpGetEqual, h, key, r.data(), 0), kOk);
  EXPECT_EQ(r.Get<int32_t>(10), -3);
  EXPECT_EQ(NxLastLength(h), 64);
  char missing[16] = "GAMMA     ";
  EXPECT_EQ(NxRead(kOpGetEqual, h, missing, r.data(), 0), kKeyNotFound);
  ASSERT_EQ(NxSetDefaults(h, 1, -1), kOk);
  int32_t g = 7;
  ASSERT_EQ(NxRead(kOpGetEqual, h, &g, r.data(), 0), kOk);
  EXPECT_EQ(r.Text(0, 5), "ALPHA");
  // The key buffer comes back as the record's raw key bytes.
  int32_t out = 0;
  ASSERT_EQ(NxRead(kOpGetFirst, h, &out, r.data(), 0), kOk);
  // -3 comes before 7 because the key is typed as an integer; compared as unsigned values, its
  // bytes would sort last.
  EXPECT_EQ(out, -3);
}

TEST_P(Basic, UpdateAndDeleteTheCurrentRecord) {
  Insert("A", 1);
  Insert("B", 1);
  Rec r;
  char key[16] = "A         ";
  ASSERT_EQ(NxRead(kOpGetEqual, h, key, r.data(), 0), kOk);
  r.Put<double>(14, 12.5);
  // No key is passed: the update applies to the record that the read before it made current.
  ASSERT_EQ(NxWrite(kOpUpdate, h, nullptr, r.data(), 0), kOk);
  // A fresh record makes sure the amount comes from the file and not from the buffer just written.
  // Reading it also makes A current for the delete.
  Rec back;
  ASSERT_EQ(NxRead(kOpGetEqual, h, key, back.data(), 0), kOk);
  EXPECT_EQ(back.Get<double>(14), 12.5);
  ASSERT_EQ(NxWrite(kOpDelete, h, nullptr, nullptr, 0), kOk);
  EXPECT_EQ(NxRead(kOpGetEqual, h, key, back.data(), 0), kKeyNotFound);
  EXPECT_EQ(NxRecordCount(h), 1);
}

TEST_P(Basic, DataSurvivesCloseAndReopen) {
  Insert("A", 1);
  Insert("B", 2);
  ASSERT_EQ(NxClose(h), kOk);
  EXPECT_EQ(NxClose(h), kFileNotOpen);
  // With the handle cleared, TearDown won't close it again if the reopen fails.
  h = 0;
  ASSERT_EQ(NxOpen(&h, path.c_str(), kModeNormal), kOk);
  EXPECT_EQ(Walk(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(NxVerify(path.c_str()), kOk);
}

}  // namespace

// Power cuts at random points (seeded): what the files keep is only what
// was synced and a random part of the rest. After each cut every file passes
// the check, every transaction is there whole or not at all, what was
// committed before the last sync is there, and no file is lost by a removal
// that depended on a commit the cut took back.
#include <unistd.h>

#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "nxtest.h"
#include "powercut.h"

using namespace nx;
using nxtest::Layout;
using nxtest::Rec;
using nxtest::Seg;

namespace {

constexpr int kRounds = 100;  // per test
const char* const kFour[] = {"A.DB", "B.DB", "C.DB", "D.DB"};

// Tag at 0 (unique), the transaction at 4 (duplicates).
Layout Tagged() {
  Layout l;
  l.recordLength = 32;
  l.Key({Seg(1, 4, 0, kTypeInteger)}).Key({Seg(5, 4, kKeyDuplicates | kKeyModifiable, kTypeInteger)});
  return l;
}

int16_t Put(int16_t h, int32_t tag, int32_t txn) {
  Rec r(32);
  r.Put<int32_t>(0, tag).Put<int32_t>(4, txn).Str(8, "power cut", 24);
  return NxWrite(kOpInsert, h, nullptr, r.data(), r.size());
}

// Every record's transaction by tag; empty after a read error.
std::map<int32_t, int32_t> Tags(const std::string& path, int16_t* status) {
  std::map<int32_t, int32_t> out;
  int16_t h = 0;
  *status = NxOpen(&h, path.c_str(), 0);
  if (*status != kOk) return out;
  Rec r(32);
  char key[16] = {};
  int16_t st = NxRead(kOpGetFirst, h, key, r.data(), r.size());
  for (; st == kOk; st = NxRead(kOpGetNext, h, key, r.data(), r.size())) out[r.Get<int32_t>(0)] = r.Get<int32_t>(4);
  if (st != kEndOfFile) *status = st;
  NxClose(h);
  return out;
}

// A folder for each round, copied from a folder made once, so that each
// round opens a database of its own without making one.
class PowerCut : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Tagged().Create(base_.File("X.DB")), kOk);
    for (const char* n : kFour) ASSERT_EQ(Tagged().Create(base_.File(n)), kOk);
    int16_t h = 0;
    ASSERT_EQ(NxOpen(&h, base_.File("C.DB").c_str(), 0), kOk);
    for (int32_t tag = 1; tag <= 10; ++tag) ASSERT_EQ(Put(h, tag, 0), kOk);
    NxClose(h);
  }
  // A copy of the made folder (its log included, not its shared memory).
  std::string Folder(const std::string& under) {
    std::filesystem::create_directories(under);
    for (const auto& e : std::filesystem::directory_iterator(base_.Path())) {
      std::string n = e.path().filename().string();
      if (n.find("-shm") == std::string::npos) std::filesystem::copy_file(e.path(), under + "/" + n);
    }
    return under;
  }
  nxtest::TempDir base_;
  nxtest::TempDir rounds_;
};

TEST_F(PowerCut, TransactionsOverFourFilesAreWholeAndWhatWasSyncedStays) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::mt19937 rng(1000 + round);
    const std::string dir = Folder(rounds_.File("r" + std::to_string(round)));
    powercut::Start(dir);
    int16_t h[4] = {};
    for (int i = 0; i < 4; ++i) ASSERT_EQ(NxOpen(&h[i], (dir + "/" + kFour[i]).c_str(), 0), kOk);
    std::map<int32_t, size_t> committed;  // transaction -> events when its end returned
    size_t copied = 0;
    for (int32_t t = 1; t <= 8; ++t) {
      ASSERT_EQ(NxBegin(), kOk);
      for (int i = 0; i < 4; ++i) ASSERT_EQ(Put(h[i], 100 + t, t), kOk);
      // And a change of a record that was there before.
      Rec r(32);
      char key[16] = {};
      int32_t tag = t;
      std::memcpy(key, &tag, 4);
      ASSERT_EQ(NxRead(kOpGetEqual, h[2], key, r.data(), r.size()), kOk);
      r.Put<int32_t>(4, t);
      ASSERT_EQ(NxWrite(kOpUpdate, h[2], key, r.data(), r.size()), kOk);
      ASSERT_EQ(NxEnd(), kOk);
      committed[t] = powercut::Events();
      if (t == 4) {
        ASSERT_EQ(NxCopy((dir + "/A.DB").c_str(), (dir + "/A2.DB").c_str()), kOk);
        copied = powercut::Events();
      }
    }
    for (int16_t x : h) NxClose(x);
    powercut::Stop();
    const size_t cut = rng() % (powercut::Events() + 1);
    const size_t synced = powercut::SyncedUpTo(cut);
    const std::string after = dir + "/cut";
    powercut::Materialize(cut, rng, after);

    std::map<int32_t, int> seen;  // transaction -> files holding its record
    for (const char* n : kFour) {
      const std::string path = after + "/" + n;
      ASSERT_EQ(NxVerify(path.c_str()), kOk) << n << " cut at " << cut;
      int16_t st = 0;
      auto tags = Tags(path, &st);
      ASSERT_EQ(st, kOk) << n;
      for (auto [tag, txn] : tags)
        if (tag > 100) ++seen[txn];
      if (std::string(n) == "C.DB") {
        for (int32_t t = 1; t <= 8; ++t) EXPECT_EQ(tags[t], tags.count(100 + t) ? t : 0) << "C's change of " << t;
      }
    }
    for (auto [t, end] : committed) {
      EXPECT_TRUE(seen[t] == 0 || seen[t] == 4) << "transaction " << t << " in " << seen[t] << " files";
      if (end <= synced) {
        EXPECT_EQ(seen[t], 4) << "transaction " << t << " committed before the last sync";
      }
    }
    if (copied <= synced) {
      int16_t st = 0;
      EXPECT_EQ(Tags(after + "/A2.DB", &st).size(), 4u);
      EXPECT_EQ(st, kOk);
    }
    if (HasFailure()) return;
  }
}

TEST_F(PowerCut, AConvertedOldFileIsNeverLost) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::mt19937 rng(2000 + round);
    const std::string dir = Folder(rounds_.File("r" + std::to_string(round)));
    const std::string old = dir + "/OLD.DB";
    nxtest::MakeOldFile(old, {"DELTA", "ALPHA", "CHARLIE", "BRAVO", "ECHO"});
    ASSERT_FALSE(HasFailure());
    const std::string bytes = nxtest::ReadBytes(old);
    // The old file goes by a plain removal: the first event after it marks it.
    size_t removedAt = 0;
    powercut::Start(dir);
    powercut::S().onEvent = [&] {
      if (removedAt == 0 && access(old.c_str(), F_OK) != 0) removedAt = powercut::Events();
    };
    int16_t h = 0;
    ASSERT_EQ(NxOpen(&h, old.c_str(), 0), kOk);
    EXPECT_EQ(NxRecordCount(h), 4);
    NxClose(h);
    powercut::S().onEvent = nullptr;
    powercut::Stop();
    if (removedAt == 0) removedAt = powercut::Events() + 1;
    ASSERT_NE(access(old.c_str(), F_OK), 0);
    const size_t cut = rng() % (powercut::Events() + 1);
    const std::string after = dir + "/cut";
    powercut::Materialize(cut, rng, after);
    // Removed before the cut when the cut fell after the event before its mark.
    if (cut + 1 >= removedAt)
      std::filesystem::remove(after + "/OLD.DB");
    else
      nxtest::WriteBytes(after + "/OLD.DB", bytes);
    const std::string path = after + "/OLD.DB";
    ASSERT_EQ(NxOpen(&h, path.c_str(), 0), kOk) << "cut at " << cut << " of " << powercut::Events();
    EXPECT_EQ(NxRecordCount(h), 4);
    NxClose(h);
    EXPECT_EQ(NxVerify(path.c_str()), kOk);
    if (HasFailure()) return;
  }
}

TEST_F(PowerCut, AFileMovedToAnotherFolderIsInOneOfThemWhole) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::mt19937 rng(3000 + round);
    const std::string dir = rounds_.File("r" + std::to_string(round));
    const std::string from = Folder(dir + "/a"), to = Folder(dir + "/b");
    powercut::Start(dir);
    ASSERT_EQ(NxRename((from + "/C.DB").c_str(), (to + "/M.DB").c_str()), kOk);
    powercut::Stop();
    const size_t cut = rng() % (powercut::Events() + 1);
    const std::string after = dir + "/cut";
    powercut::Materialize(cut, rng, after);
    int16_t inFrom = 0, inTo = 0;
    auto a = Tags(after + "/a/C.DB", &inFrom);
    auto b = Tags(after + "/b/M.DB", &inTo);
    EXPECT_TRUE(inFrom == kOk || inTo == kOk) << "cut at " << cut << " of " << powercut::Events();
    if (inFrom == kOk) {
      EXPECT_EQ(a.size(), 10u);
    }
    if (inTo == kOk) {
      EXPECT_EQ(b.size(), 10u);
    }
    if (HasFailure()) return;
  }
}

}  // namespace

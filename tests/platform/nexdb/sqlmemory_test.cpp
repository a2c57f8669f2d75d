// SQLite's memory as the record manager hands it out: freed blocks are given
// again, grown and shrunk across the sizes it keeps, and freed by a thread
// other than the one that took them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

void Fill(void* p, int n, uint8_t seed) {
  for (int i = 0; i < n; ++i) static_cast<uint8_t*>(p)[i] = uint8_t(seed + i);
}

bool Holds(const void* p, int n, uint8_t seed) {
  for (int i = 0; i < n; ++i)
    if (static_cast<const uint8_t*>(p)[i] != uint8_t(seed + i)) return false;
  return true;
}

TEST(SqliteMemory, BlocksKeepTheirBytesWhenGrownOrShrunk) {
  // From, to: within a kept size, across sizes, from kept to large and back, large to large.
  const struct {
    int from, to;
  } cases[] = {{1, 15}, {16, 17}, {100, 700}, {700, 100}, {4000, 4096}, {4096, 4097}, {3000, 9000},
               {9000, 3000}, {9000, 20000}, {20000, 9001}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    void* p = sqlite3_malloc(c.from);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(sqlite3_msize(p), uint64_t(c.from));
    Fill(p, c.from, 7);
    void* q = sqlite3_realloc(p, c.to);
    ASSERT_NE(q, nullptr);
    EXPECT_GE(sqlite3_msize(q), uint64_t(c.to));
    EXPECT_TRUE(Holds(q, std::min(c.from, c.to), 7));
    Fill(q, c.to, 9);  // the whole new size is writable
    sqlite3_free(q);
  }
  sqlite3_free(nullptr);
  EXPECT_EQ(sqlite3_msize(nullptr), 0u);
}

TEST(SqliteMemory, AFreedBlockGivenAgainIsNotHandedOutTwice) {
  std::vector<void*> blocks;
  for (int i = 0; i < 64; ++i) blocks.push_back(sqlite3_malloc(48));
  for (void* p : blocks) sqlite3_free(p);
  // Taken again: each distinct, each the size asked, none overlapping.
  std::vector<void*> again;
  for (int i = 0; i < 64; ++i) {
    void* p = sqlite3_malloc(40);
    ASSERT_NE(p, nullptr);
    Fill(p, 40, uint8_t(i));
    again.push_back(p);
  }
  for (int i = 0; i < 64; ++i) EXPECT_TRUE(Holds(again[size_t(i)], 40, uint8_t(i))) << i;
  for (void* p : again) sqlite3_free(p);
}

TEST(SqliteMemory, BlocksTakenInOneThreadAreFreedInAnotherThatThenEnds) {
  std::vector<void*> blocks;
  for (int i = 0; i < 2000; ++i) {
    void* p = sqlite3_malloc(16 + i % 900);
    ASSERT_NE(p, nullptr);
    Fill(p, 16, uint8_t(i));
    blocks.push_back(p);
  }
  std::thread([&] {
    for (void* p : blocks) sqlite3_free(p);
    // Kept by this thread, given back when it ends.
    for (int i = 0; i < 100; ++i) sqlite3_free(sqlite3_malloc(64));
  }).join();
  // The thread that took them goes on as before.
  void* p = sqlite3_malloc(64);
  ASSERT_NE(p, nullptr);
  Fill(p, 64, 3);
  EXPECT_TRUE(Holds(p, 64, 3));
  sqlite3_free(p);
}

}  // namespace

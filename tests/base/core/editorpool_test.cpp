// The editor's pool as a table of steps: rounding, the 64 K rule, best fit,
// merging, lowering the offset and the 300-entry free list.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/editorpool.h"

namespace editorpooltest {

class EditorPoolTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(EditorPoolInit(), 0); }
  void TearDown() override { EditorPoolRelease(); }
  // The block's offset in the pool, taken from the test's first block.
  int32_t Offset(const void* p) const { return static_cast<int32_t>(static_cast<const uint8_t*>(p) - first_); }
  void* Alloc(int size) {
    void* p = EditorPoolAlloc(size);
    if (!first_) first_ = static_cast<uint8_t*>(p);
    return p;
  }
  static int Available() {
    int bytes = 0;
    EditorPoolAvailable(&bytes);
    return bytes;
  }
  uint8_t* first_ = nullptr;
};

TEST_F(EditorPoolTest, SizesRoundUpToEightBytes) {
  struct Case {
    int size;
    int32_t offsetAfter;
  };
  const Case cases[] = {{1, 8}, {8, 16}, {9, 32}, {15, 48}, {16, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_NE(Alloc(c.size), nullptr);
    EXPECT_EQ(EditorPoolOffset(), c.offsetAfter);
  }
  EXPECT_EQ(EditorPoolRemaining(), kEditorPoolSize - 64);
  EXPECT_EQ(Available(), kEditorPoolSize - 64);
  EXPECT_EQ(EditorPoolAlloc(0), nullptr);
  EXPECT_EQ(EditorPoolAlloc(-8), nullptr);
}

TEST_F(EditorPoolTest, ABlockNeverCrossesA64KBoundary) {
  void* a = Alloc(kEditorPoolSegment - 16);
  ASSERT_NE(a, nullptr);
  void* fits = Alloc(16);  // ends exactly on the boundary
  EXPECT_EQ(Offset(fits), kEditorPoolSegment - 16);
  void* b = Alloc(8);
  EXPECT_EQ(Offset(b), kEditorPoolSegment);
  void* c = Alloc(kEditorPoolSegment - 16);
  EXPECT_EQ(Offset(c), kEditorPoolSegment + 8);
  void* d = Alloc(24);  // would cross the second boundary
  EXPECT_EQ(Offset(d), 2 * kEditorPoolSegment);
  EXPECT_EQ(EditorPoolOffset(), 2 * kEditorPoolSegment + 24);
}

TEST_F(EditorPoolTest, BlocksAreZeroedAndTheFullPoolGivesNull) {
  auto* p = static_cast<uint8_t*>(Alloc(64));
  for (int i = 0; i < 64; ++i) p[i] = 0xAB;
  EditorPoolFree(p, 64);  // lowers the offset
  auto* q = static_cast<uint8_t*>(Alloc(64));
  ASSERT_EQ(q, p);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(q[i], 0) << i;
  for (int s = 1; s < kEditorPoolSize / kEditorPoolSegment; ++s) ASSERT_NE(Alloc(kEditorPoolSegment), nullptr) << s;
  EXPECT_EQ(EditorPoolAlloc(kEditorPoolSegment), nullptr);
  EXPECT_EQ(EditorPoolRemaining(), 0) << "the gap before the first boundary is not handed out";
}

TEST_F(EditorPoolTest, TheFreeListIsUsedBestFitAndKeepsTheRest) {
  void* a = Alloc(64);
  void* g1 = Alloc(8);
  void* b = Alloc(32);
  void* g2 = Alloc(8);
  void* c = Alloc(128);
  void* g3 = Alloc(8);
  ASSERT_TRUE(a && g1 && b && g2 && c && g3);
  EditorPoolFree(c, 128);
  EditorPoolFree(a, 64);
  EditorPoolFree(b, 32);
  EXPECT_EQ(EditorPoolFreeCount(), 3);
  const int offset = EditorPoolOffset();
  EXPECT_EQ(Available(), kEditorPoolSize - offset + 224);
  // 40 bytes: the 64-byte entry is the first large enough; it gives up its end.
  void* p = Alloc(40);
  EXPECT_EQ(Offset(p), Offset(a) + 24);
  EXPECT_EQ(EditorPoolFreeCount(), 3);
  EXPECT_EQ(EditorPoolOffset(), offset);
  // 32 bytes: the 32-byte entry whole.
  EXPECT_EQ(Alloc(32), b);
  EXPECT_EQ(EditorPoolFreeCount(), 2);
  // 24 bytes: the 24 left of the first entry.
  EXPECT_EQ(Alloc(24), a);
  EXPECT_EQ(EditorPoolFreeCount(), 1);
  EXPECT_EQ(Available(), kEditorPoolSize - offset + 128);
}

TEST_F(EditorPoolTest, FreedNeighboursMergeIntoOneEntry) {
  void* a = Alloc(16);
  void* b = Alloc(16);
  void* c = Alloc(16);
  void* guard = Alloc(8);
  ASSERT_TRUE(a && b && c && guard);
  EditorPoolFree(a, 16);
  EditorPoolFree(c, 16);
  EXPECT_EQ(EditorPoolFreeCount(), 2);
  EditorPoolFree(b, 16);  // joins the one before and then the one after
  EXPECT_EQ(EditorPoolFreeCount(), 1);
  EXPECT_EQ(Alloc(48), a) << "the merged entry serves a block of all three";
  EXPECT_EQ(EditorPoolFreeCount(), 0);
}

TEST_F(EditorPoolTest, TheLastBlockLowersTheOffset) {
  void* a = Alloc(16);
  void* b = Alloc(20);
  ASSERT_TRUE(a && b);
  EditorPoolFree(b, 20);
  EXPECT_EQ(EditorPoolOffset(), 16);
  EXPECT_EQ(EditorPoolFreeCount(), 0);
}

TEST_F(EditorPoolTest, TheFreeListHoldsAtMost300Entries) {
  std::vector<void*> blocks;
  for (int i = 0; i < 2 * (kEditorPoolFreeEntries + 2); ++i) blocks.push_back(Alloc(8));
  for (size_t i = 0; i < blocks.size(); i += 2) EditorPoolFree(blocks[i], 8);  // never neighbours
  EXPECT_EQ(EditorPoolFreeCount(), kEditorPoolFreeEntries);
  EXPECT_EQ(Available(), kEditorPoolSize - EditorPoolOffset() + 8 * kEditorPoolFreeEntries)
      << "blocks beyond the list are not counted";
  // A full list takes no block, not even one that would merge.
  EditorPoolFree(blocks[1], 8);
  EXPECT_EQ(EditorPoolFreeCount(), kEditorPoolFreeEntries);
}

TEST_F(EditorPoolTest, OnePoolAtATime) {
  EXPECT_EQ(EditorPoolInit(), 1);
  EditorPoolRelease();
  EXPECT_EQ(EditorPoolRemaining(), 0);
  EXPECT_EQ(EditorPoolAlloc(8), nullptr);
  EditorPoolFree(nullptr, 8);
  EXPECT_EQ(EditorPoolInit(), 0);
}

}  // namespace editorpooltest

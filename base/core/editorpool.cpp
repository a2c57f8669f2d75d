/*
 * Serves zeroed blocks out of one PkMemGet block, either from a size-sorted free list or from a
 * bump offset that moves up through it. The single g_pool holds all the state, so EditorPoolInit
 * must succeed before a block can be had. EditorPoolFree feeds the list that EditorPoolAlloc tries
 * first, and EditorPoolRelease ends the life of every block at once.
 */
#include "core/editorpool.h"

#include <cstring>
#include <vector>

#include "panelkit/memory.h"

namespace {

struct FreeEntry {
  int32_t offset;  // into the pool
  int32_t units;   // size in 8-byte units
};

struct Pool {
  uint8_t* base = nullptr;
  int32_t size = 0;
  int32_t offset = 0;
  std::vector<FreeEntry> free;  // smallest first
  int32_t freeTotal = 0;
};

Pool g_pool;

int32_t Round8(int size) { return static_cast<int32_t>((static_cast<int64_t>(size) + 7) & ~int64_t{7}); }

// Keeps the list ascending, so the first entry EditorPoolAlloc finds big enough is also the
// smallest that fits; an entry goes before others of equal size.
void InsertBySize(const FreeEntry& e) {
  auto it = g_pool.free.begin();
  while (it != g_pool.free.end() && it->units < e.units) ++it;
  g_pool.free.insert(it, e);
}

}  // namespace

int EditorPoolInit() {
  if (g_pool.base) return 1;
  void* block = PkMemGet(1, kEditorPoolSize);
  if (!block) return 1;
  g_pool = Pool{};
  g_pool.base = static_cast<uint8_t*>(block);
  g_pool.size = kEditorPoolSize;
  return 0;
}

void* EditorPoolAlloc(int size) {
  if (!g_pool.base || size <= 0 || size > g_pool.size) return nullptr;
  const int32_t bytes = Round8(size);
  const int32_t units = bytes / 8;
  for (size_t i = 0; i < g_pool.free.size(); ++i) {
    FreeEntry e = g_pool.free[i];
    if (e.units < units) continue;
    g_pool.free.erase(g_pool.free.begin() + static_cast<long>(i));
    g_pool.freeTotal -= bytes;
    // A larger entry gives up its end and keeps the rest.
    const int32_t at = e.offset + (e.units - units) * 8;
    // For 24 bytes from an entry of 10 units at offset 0, the block starts at 56 and the 7 units
    // below it go back, sorted anew.
    if (e.units > units) InsertBySize(FreeEntry{e.offset, e.units - units});
    std::memset(g_pool.base + at, 0, static_cast<size_t>(bytes));
    return g_pool.base + at;
  }
  int32_t at = g_pool.offset;
  const int32_t inSegment = at % kEditorPoolSegment;
  // A block that would straddle a segment starts at the next one: 16 bytes at offset 65528 would
  // end at 65544, so they go to 65536.
  if (inSegment != 0 && inSegment + bytes > kEditorPoolSegment) at += kEditorPoolSegment - inSegment;
  if (at + bytes > g_pool.size) return nullptr;
  g_pool.offset = at + bytes;
  std::memset(g_pool.base + at, 0, static_cast<size_t>(bytes));
  return g_pool.base + at;
}

void EditorPoolFree(void* block, int size) {
  if (!g_pool.base || !block || size <= 0) return;
  const uint8_t* p = static_cast<const uint8_t*>(block);
  if (p < g_pool.base || p >= g_pool.base + g_pool.size) return;
  int32_t at = static_cast<int32_t>(p - g_pool.base);
  int32_t bytes = Round8(size);
  if (at + bytes > g_pool.offset) return;  // never handed out
  if (at + bytes == g_pool.offset) {
    // Lowering the offset already gives the bytes back, so they must not be counted in freeTotal
    // as well.
    g_pool.offset = at;
    return;
  }
  if (static_cast<int>(g_pool.free.size()) >= kEditorPoolFreeEntries) return;
  // Just the new bytes are added; neighbours merged below were counted when they were freed.
  g_pool.freeTotal += bytes;
  // Merge with a free neighbour before or after it, then with the one on the
  // other side.
  for (int pass = 0; pass < 2; ++pass) {
    bool merged = false;
    for (size_t i = 0; i < g_pool.free.size(); ++i) {
      const FreeEntry e = g_pool.free[i];
      if (e.offset + e.units * 8 == at) {
        at = e.offset;
      } else if (at + bytes == e.offset) {
      } else {
        continue;
      }
      bytes += e.units * 8;
      g_pool.free.erase(g_pool.free.begin() + static_cast<long>(i));
      merged = true;
      break;
    }
    if (!merged) break;
  }
  InsertBySize(FreeEntry{at, bytes / 8});
}

void EditorPoolRelease() {
  if (g_pool.base) PkMemFree(g_pool.base);
  g_pool = Pool{};
}

int EditorPoolAvailable(int* bytes) {
  if (bytes) *bytes = g_pool.base ? g_pool.size + g_pool.freeTotal - g_pool.offset : 0;
  return 0;
}

int EditorPoolRemaining() { return g_pool.base ? g_pool.size - g_pool.offset : 0; }

int EditorPoolFreeCount() { return static_cast<int>(g_pool.free.size()); }
int EditorPoolOffset() { return g_pool.offset; }

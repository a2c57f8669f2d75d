// The text editor's memory pool: one block of the run-time's memory with a
// bump offset and a free list kept sorted by size. Blocks are rounded up to
// 8 bytes and never cross a 64 K boundary of the pool unless larger than 64 K.
// One pool at a time, for the editor that runs.
#pragma once
#include <cstdint>

inline constexpr int32_t kEditorPoolSize = 0x40000;
inline constexpr int32_t kEditorPoolSegment = 0x10000;
inline constexpr int kEditorPoolFreeEntries = 300;

// 0 when the pool is there afterwards, 1 when none could be had (also while
// another editor holds it).
int EditorPoolInit();
// A zeroed block of size bytes (rounded up to 8), or null when the pool has
// no room or there is no pool.
void* EditorPoolAlloc(int size);
// Gives a block back; the size must be the one it was taken with. A block
// outside the pool is ignored; with 300 free entries it is not recorded.
void EditorPoolFree(void* block, int size);
// Frees the pool and the free list.
void EditorPoolRelease();
// Pool size + free-list total - bump offset, in *bytes; 0.
int EditorPoolAvailable(int* bytes);
// Pool size - bump offset.
int EditorPoolRemaining();

// For tests: entries of the free list and the bump offset.
int EditorPoolFreeCount();
int EditorPoolOffset();

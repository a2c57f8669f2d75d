// A save allocates and frees a few thousand small blocks inside SQLite (its
// build has no lookaside), and the C library's allocator spends about a
// hundred instructions on each. Freed blocks up to 4 KB are kept on a list
// per size and thread and handed out again; everything else, and whatever
// is over the thread's budget, goes to the C library as before.
#include "sqlmemory.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace nx::detail {

namespace {

constexpr uint64_t kStep = 16;  // sizes are kept in steps of this (and the header keeps blocks aligned to it)
constexpr uint64_t kLargestKept = 4096;
constexpr int kSizes = int(kLargestKept / kStep);
constexpr uint64_t kKeptBytes = uint64_t(4) << 20;  // a thread keeps no more freed memory than this

// Zero before a thread's first call; needs no destructor, so it is there
// for frees that come after the thread's other objects are gone.
struct Kept {
  void* head[kSizes];
  uint64_t bytes;
  bool drainRegistered;
  bool ending;  // the thread is ending: nothing more is kept
};
thread_local Kept t_kept;

uint64_t& SizeOf(void* p) { return *reinterpret_cast<uint64_t*>(static_cast<char*>(p) - kStep); }

void ReleaseKept() {
  for (void*& head : t_kept.head) {
    while (head != nullptr) {
      void* next = *static_cast<void**>(head);
      std::free(static_cast<char*>(head) - kStep);
      head = next;
    }
  }
  t_kept.bytes = 0;
}

// Gives a thread's kept blocks back when it ends.
struct Drain {
  ~Drain() {
    t_kept.ending = true;
    ReleaseKept();
  }
};
thread_local Drain t_drain;

uint64_t Rounded(int n) { return n <= 0 ? kStep : (uint64_t(n) + kStep - 1) & ~(kStep - 1); }

void* Allocate(int n) {
  const uint64_t size = Rounded(n);
  if (size <= kLargestKept) {
    void*& head = t_kept.head[size / kStep - 1];
    if (void* p = head) {
      head = *static_cast<void**>(p);
      t_kept.bytes -= size;
      return p;
    }
  }
  char* base = static_cast<char*>(std::malloc(size + kStep));
  if (base == nullptr) return nullptr;
  *reinterpret_cast<uint64_t*>(base) = size;
  return base + kStep;
}

void Free(void* p) {
  if (p == nullptr) return;
  const uint64_t size = SizeOf(p);
  if (size <= kLargestKept && !t_kept.ending && t_kept.bytes + size <= kKeptBytes) {
    if (!t_kept.drainRegistered) {
      t_kept.drainRegistered = true;
      static_cast<void>(&t_drain);  // first use: the drain runs when the thread ends
    }
    void*& head = t_kept.head[size / kStep - 1];
    *static_cast<void**>(p) = head;
    head = p;
    t_kept.bytes += size;
    return;
  }
  std::free(static_cast<char*>(p) - kStep);
}

int Size(void* p) { return p == nullptr ? 0 : int(SizeOf(p)); }

void* Reallocate(void* p, int n) {
  if (p == nullptr) return Allocate(n);
  const uint64_t have = SizeOf(p), want = Rounded(n);
  if (want == have) return p;
  if (have > kLargestKept && want > kLargestKept) {
    char* base = static_cast<char*>(std::realloc(static_cast<char*>(p) - kStep, want + kStep));
    if (base == nullptr) return nullptr;
    *reinterpret_cast<uint64_t*>(base) = want;
    return base + kStep;
  }
  void* q = Allocate(n);
  if (q == nullptr) return nullptr;
  std::memcpy(q, p, size_t(have < want ? have : want));
  Free(p);
  return q;
}

int Roundup(int n) { return int(Rounded(n)); }
int Init(void*) { return SQLITE_OK; }
void Shutdown(void*) {}

}  // namespace

void KeepSqliteMemoryAtHand() {
  static const sqlite3_mem_methods methods = {Allocate, Free, Reallocate, Size, Roundup, Init, Shutdown, nullptr};
  sqlite3_config(SQLITE_CONFIG_MALLOC, &methods);
}

}  // namespace nx::detail

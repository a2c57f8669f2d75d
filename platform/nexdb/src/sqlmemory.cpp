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

struct Kept {
  void* head[kSizes];
  uint64_t bytes;
};
// Reached without a call into the dynamic loader (a pointer and a flag of
// the static TLS block): the lists themselves are on the heap.
__attribute__((tls_model("initial-exec"))) thread_local Kept* t_kept = nullptr;
__attribute__((tls_model("initial-exec"))) thread_local bool t_ending = false;  // nothing more is kept

uint64_t& SizeOf(void* p) { return *reinterpret_cast<uint64_t*>(static_cast<char*>(p) - kStep); }

// Gives a thread's kept blocks back when it ends.
struct Drain {
  ~Drain() {
    t_ending = true;
    Kept* k = t_kept;
    t_kept = nullptr;
    if (k == nullptr) return;
    for (void* head : k->head) {
      while (head != nullptr) {
        void* next = *static_cast<void**>(head);
        std::free(static_cast<char*>(head) - kStep);
        head = next;
      }
    }
    std::free(k);
  }
};
thread_local Drain t_drain;

// The thread's lists, made at its first free; null once it is ending.
Kept* Lists() {
  if (t_kept != nullptr || t_ending) return t_kept;
  Kept* k = static_cast<Kept*>(std::calloc(1, sizeof(Kept)));
  if (k == nullptr) return nullptr;
  static_cast<void>(&t_drain);  // first use: the drain runs when the thread ends
  t_kept = k;
  return k;
}

uint64_t Rounded(int n) { return n <= 0 ? kStep : (uint64_t(n) + kStep - 1) & ~(kStep - 1); }

void* Allocate(int n) {
  const uint64_t size = Rounded(n);
  Kept* k = t_kept;
  if (k != nullptr && size <= kLargestKept) {
    void*& head = k->head[size / kStep - 1];
    if (void* p = head) {
      head = *static_cast<void**>(p);
      k->bytes -= size;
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
  if (size <= kLargestKept) {
    Kept* k = Lists();
    if (k != nullptr && k->bytes + size <= kKeptBytes) {
      void*& head = k->head[size / kStep - 1];
      *static_cast<void**>(p) = head;
      head = p;
      k->bytes += size;
      return;
    }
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

// A page cache for SQLite: a hash of pages by number and a list of the
// unpinned ones, least recently used first, as SQLite's own. What differs
// is how a commit's truncation finds the pages above the database's end.
// SQLite's cache remembers only the highest page number it has held, and
// when a B-tree page splits, SQLite passes pages through the number of the
// page that holds the file's lock bytes (about two million with 512-byte
// pages): the next commit then scans every bucket of the hash, a cost that
// grew with the cache. Here a page numbered far above all the others is
// listed apart, so a truncation looks at that short list and at the numbers
// between its limit and the highest of the rest.
#include "pagecache.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace nx::detail {

namespace {

struct Page {
  sqlite3_pcache_page pg;  // first: SQLite hands it back as the page
  Page* chain;             // the next page of its hash bucket
  Page* older;             // unpinned pages only: the list of recent use
  Page* newer;
  unsigned key;
  bool pinned;
  bool apart;  // on the list of pages far above the others
};

constexpr size_t kHeaderBytes = (sizeof(Page) + 15) & ~size_t(15);
constexpr int kApartMost = 8;
constexpr unsigned kFirstBuckets = 256;
constexpr unsigned kSpareMost = 16;  // freed pages kept for the next fetch

struct Cache {
  size_t pageBytes, extraBytes;
  bool purgeable;
  unsigned most;  // pages kept when unpinned (the cache size)
  unsigned count, pinned;
  unsigned highest;  // no page off the apart list has a higher key
  unsigned nBuckets;
  Page** buckets;
  Page lru;  // its newer is the oldest unpinned page, its older the newest
  Page* apart[kApartMost];
  int nApart;
  Page* spare;  // freed pages, chained through chain
  unsigned nSpare;
};

Cache* Of(sqlite3_pcache* c) { return reinterpret_cast<Cache*>(c); }
Page* Of(sqlite3_pcache_page* p) { return reinterpret_cast<Page*>(p); }

Page*& Bucket(Cache* c, unsigned key) { return c->buckets[key & (c->nBuckets - 1)]; }

Page* Find(Cache* c, unsigned key) {
  for (Page* p = Bucket(c, key); p != nullptr; p = p->chain)
    if (p->key == key) return p;
  return nullptr;
}

void Unchain(Cache* c, Page* p) {
  Page** at = &Bucket(c, p->key);
  while (*at != p) at = &(*at)->chain;
  *at = p->chain;
}

void Chain(Cache* c, Page* p) {
  Page*& head = Bucket(c, p->key);
  p->chain = head;
  head = p;
}

void Unlist(Page* p) {
  p->older->newer = p->newer;
  p->newer->older = p->older;
}

void ListNewest(Cache* c, Page* p) {
  p->older = c->lru.older;
  p->newer = &c->lru;
  c->lru.older->newer = p;
  c->lru.older = p;
}

void Unapart(Cache* c, Page* p) {
  for (int i = 0; i < c->nApart; ++i)
    if (c->apart[i] == p) {
      c->apart[i] = c->apart[--c->nApart];
      break;
    }
  p->apart = false;
}

// A page's key counts in highest, or lists the page apart when it is far
// above every other (more than a hash's width): a truncation then need not
// scan the hash for the numbers between.
void Note(Cache* c, Page* p) {
  if (p->key <= c->highest) return;
  if (p->key - c->highest > c->nBuckets && c->count > 1) {
    if (c->nApart < kApartMost) {
      c->apart[c->nApart++] = p;
      p->apart = true;
      return;
    }
    // The short list is full: its pages count in highest again, which may
    // leave it above p.
    for (int i = 0; i < c->nApart; ++i) {
      if (c->apart[i]->key > c->highest) c->highest = c->apart[i]->key;
      c->apart[i]->apart = false;
    }
    c->nApart = 0;
  }
  if (p->key > c->highest) c->highest = p->key;
}

[[gnu::noinline]] void Drop(Cache* c, Page* p) {
  Unchain(c, p);
  if (p->pinned)
    --c->pinned;
  else
    Unlist(p);
  if (p->apart) Unapart(c, p);
  --c->count;
  if (c->nSpare < kSpareMost) {
    p->chain = c->spare;
    c->spare = p;
    ++c->nSpare;
  } else {
    std::free(p);
  }
}

void Grow(Cache* c) {
  const unsigned n = c->nBuckets * 2;
  Page** b = static_cast<Page**>(std::calloc(n, sizeof(Page*)));
  if (b == nullptr) return;  // longer chains, nothing worse
  Page** old = c->buckets;
  const unsigned oldN = c->nBuckets;
  c->buckets = b;
  c->nBuckets = n;
  for (unsigned i = 0; i < oldN; ++i)
    for (Page* p = old[i]; p != nullptr;) {
      Page* next = p->chain;
      Chain(c, p);
      p = next;
    }
  std::free(old);
}

void KeepAtMost(Cache* c, unsigned most) {
  while (c->count > most && c->lru.newer != &c->lru) Drop(c, c->lru.newer);
}

int Init(void*) { return SQLITE_OK; }
void Shutdown(void*) {}

sqlite3_pcache* Create(int szPage, int szExtra, int bPurgeable) {
  Cache* c = static_cast<Cache*>(std::calloc(1, sizeof(Cache)));
  if (c == nullptr) return nullptr;
  c->buckets = static_cast<Page**>(std::calloc(kFirstBuckets, sizeof(Page*)));
  if (c->buckets == nullptr) {
    std::free(c);
    return nullptr;
  }
  c->nBuckets = kFirstBuckets;
  c->pageBytes = size_t(szPage);
  c->extraBytes = (size_t(szExtra) + 7) & ~size_t(7);
  c->purgeable = bPurgeable != 0;
  c->most = 100;
  c->lru.older = c->lru.newer = &c->lru;
  return reinterpret_cast<sqlite3_pcache*>(c);
}

void Cachesize(sqlite3_pcache* pc, int n) {
  Cache* c = Of(pc);
  if (!c->purgeable) return;
  c->most = n > 0 ? unsigned(n) : 0;
  KeepAtMost(c, c->most);
}

int Pagecount(sqlite3_pcache* pc) { return int(Of(pc)->count); }

// A page not in the cache: a new one, or the least recently used one
// again when the cache is full.
[[gnu::noinline]] sqlite3_pcache_page* FetchNew(Cache* c, unsigned key, int createFlag) {
  // Nine tenths pinned: SQLite had better write some out before it asks again.
  if (createFlag == 1 && c->purgeable && c->pinned >= c->most - c->most / 10) return nullptr;
  Page* p = nullptr;
  const bool full = c->purgeable && c->count >= c->most;
  if (full && c->lru.newer != &c->lru) Drop(c, c->lru.newer);
  if (c->spare != nullptr) {
    p = c->spare;
    c->spare = p->chain;
    --c->nSpare;
  } else {
    p = static_cast<Page*>(std::malloc(kHeaderBytes + c->pageBytes + c->extraBytes));
    if (p == nullptr) return nullptr;
  }
  if (c->count >= c->nBuckets) Grow(c);
  char* mem = reinterpret_cast<char*>(p);
  p->pg.pBuf = mem + kHeaderBytes;
  p->pg.pExtra = mem + kHeaderBytes + c->pageBytes;
  std::memset(p->pg.pExtra, 0, c->extraBytes);  // SQLite reads a new page's extra as unset
  p->key = key;
  p->pinned = true;
  p->apart = false;
  Chain(c, p);
  ++c->count;
  ++c->pinned;
  Note(c, p);
  return &p->pg;
}

// SQLite reads a page it fetched from several places at once (its header,
// its cell pointers, the cells from the end, its own page record in the
// extra): asked for together, their misses overlap instead of queueing one
// after the other. A walk over a company larger than the processor's caches
// meets a page it has not touched lately at almost every record. Asked as
// soon as the bucket names a page, before its key is compared: most lookups
// end at the first page of their bucket.
inline void Prefetch(const Cache* c, const Page* p) {
  const char* at = reinterpret_cast<const char*>(p);
  const char* end = at + kHeaderBytes + c->pageBytes + c->extraBytes;
  for (; at < end; at += 64) __builtin_prefetch(at);
}

sqlite3_pcache_page* Fetch(sqlite3_pcache* pc, unsigned key, int createFlag) {
  Cache* c = Of(pc);
  Page* first = Bucket(c, key);
  if (first != nullptr) Prefetch(c, first);
  for (Page* p = first; p != nullptr; p = p->chain) {
    if (p->key != key) continue;
    if (!p->pinned) {
      Unlist(p);
      p->pinned = true;
      ++c->pinned;
    }
    return &p->pg;
  }
  return createFlag == 0 ? nullptr : FetchNew(c, key, createFlag);
}

void Unpin(sqlite3_pcache* pc, sqlite3_pcache_page* pg, int discard) {
  Cache* c = Of(pc);
  Page* p = Of(pg);
  if (discard || !c->purgeable) {
    Drop(c, p);
    return;
  }
  p->pinned = false;
  --c->pinned;
  ListNewest(c, p);
  if (c->count > c->most) KeepAtMost(c, c->most);
}

void Rekey(sqlite3_pcache* pc, sqlite3_pcache_page* pg, unsigned, unsigned newKey) {
  Cache* c = Of(pc);
  Page* p = Of(pg);
  if (Page* there = Find(c, newKey); there != nullptr && there != p) Drop(c, there);
  Unchain(c, p);
  if (p->apart) Unapart(c, p);
  p->key = newKey;
  Chain(c, p);
  Note(c, p);
}

void Truncate(sqlite3_pcache* pc, unsigned limit) {
  Cache* c = Of(pc);
  for (int i = c->nApart - 1; i >= 0; --i)
    if (c->apart[i]->key >= limit) Drop(c, c->apart[i]);
  if (limit > c->highest) return;
  if (c->highest - limit < c->nBuckets) {
    for (unsigned k = limit;; ++k) {
      if (Page* p = Find(c, k)) Drop(c, p);
      if (k == c->highest) break;
    }
  } else {
    for (unsigned i = 0; i < c->nBuckets; ++i)
      for (Page* p = c->buckets[i]; p != nullptr;) {
        Page* next = p->chain;
        if (p->key >= limit) Drop(c, p);
        p = next;
      }
  }
  c->highest = limit > 0 ? limit - 1 : 0;
}

void Destroy(sqlite3_pcache* pc) {
  Cache* c = Of(pc);
  for (unsigned i = 0; i < c->nBuckets; ++i)
    for (Page* p = c->buckets[i]; p != nullptr;) {
      Page* next = p->chain;
      std::free(p);
      p = next;
    }
  for (Page* p = c->spare; p != nullptr;) {
    Page* next = p->chain;
    std::free(p);
    p = next;
  }
  std::free(c->buckets);
  std::free(c);
}

void Shrink(sqlite3_pcache* pc) {
  Cache* c = Of(pc);
  KeepAtMost(c, 0);
  for (Page* p = c->spare; p != nullptr;) {
    Page* next = p->chain;
    std::free(p);
    p = next;
  }
  c->spare = nullptr;
  c->nSpare = 0;
}

}  // namespace

void KeepPagesOurWay() {
  static const sqlite3_pcache_methods2 methods = {1,        nullptr,   Init,  Shutdown, Create,  Cachesize, Pagecount,
                                                  Fetch,    Unpin,     Rekey, Truncate, Destroy, Shrink};
  sqlite3_config(SQLITE_CONFIG_PCACHE2, &methods);
}

}  // namespace nx::detail

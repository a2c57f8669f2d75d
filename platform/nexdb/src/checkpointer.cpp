// A folder's checkpointer: a thread with a connection of its own to the
// folder's database that moves the log into the database (a passive
// checkpoint: it never waits for the saving connection, nor holds it up)
// once a commit leaves the log past the checkpoint count. Started the first
// time a folder's log gets that long; the save's connection keeps SQLite's
// own checkpoint off.
//
// The log starts again from its beginning only when a write finds every
// frame of it moved, which a move running beside saves never quite leaves:
// the save moves the short tail itself, and the whole log again when the
// checkpointer falls behind, so the log stays bounded while keys are typed
// without a pause.
//
// Nothing of the record manager's own state is reached from the thread: it
// calls SQLite alone, with a lock held that a fork waits for, so a child
// never inherits a lock of SQLite's held.
#include "checkpointer.h"

#include <pthread.h>
#include <sqlite3.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "engine.h"

namespace nx::detail {

struct Checkpointer {
  std::string path;
  std::mutex mu;
  std::condition_variable wake, idle;
  bool asked = false, running = false, stop = false;
  // The log's generation as the save counts it (one more each time it starts
  // again from its beginning), that of the move asked last, and what the
  // last finished move found: the frames it left moved, for its generation.
  uint64_t logGen = 0, askedGen = 0, doneGen = ~uint64_t(0);
  int moved = 0;
  int lastFrames = 0;  // the log after the save's last commit seen here
  std::thread thread;
  sqlite3* db = nullptr;  // the thread's alone
};

namespace {

// Held by the thread around every call into SQLite, and by a fork.
std::mutex& SqliteCalls() {
  static std::mutex* m = new std::mutex;  // never destroyed: the thread may outlive static destructors
  return *m;
}

void BeforeFork() { SqliteCalls().lock(); }
void AfterForkParent() { SqliteCalls().unlock(); }
// The child's folders were forgotten with their checkpointers (file.cpp):
// a folder it opens again starts one of its own.
void AfterForkChild() { SqliteCalls().unlock(); }

struct AtFork {
  AtFork() { pthread_atfork(BeforeFork, AfterForkParent, AfterForkChild); }
} atFork;

// Off with NX_CHECKPOINT_THREAD=0: every move is the save's, as before.
bool Enabled() {
  const char* v = std::getenv("NX_CHECKPOINT_THREAD");
  return (v == nullptr || std::strcmp(v, "0") != 0);
}

sqlite3* Open(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  // A read first: the connection finds the database in WAL mode and opens
  // the log only then (a checkpoint before it does nothing).
  sqlite3_stmt* st = nullptr;
  const bool read = sqlite3_exec(db, "PRAGMA cache_size=16; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) ==
                        SQLITE_OK &&
                    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
                    sqlite3_step(st) == SQLITE_ROW;
  sqlite3_finalize(st);
  if (!read) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  return db;
}

void Run(Checkpointer* c) {
  std::unique_lock<std::mutex> lk(c->mu);
  for (;;) {
    c->wake.wait(lk, [c] { return c->asked || c->stop; });
    if (c->stop) break;
    c->asked = false;
    c->running = true;
    const uint64_t gen = c->askedGen;
    lk.unlock();
    int logged = -1, moved = -1;
    {
      std::lock_guard<std::mutex> calls(SqliteCalls());
      if (c->db == nullptr) c->db = Open(c->path);
      if (c->db != nullptr &&
          sqlite3_wal_checkpoint_v2(c->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &moved) != SQLITE_OK)
        moved = -1;
    }
    lk.lock();
    c->running = false;
    c->doneGen = gen;
    c->moved = moved;
    c->idle.notify_all();
  }
  lk.unlock();
  std::lock_guard<std::mutex> calls(SqliteCalls());
  if (c->db != nullptr) sqlite3_close_v2(c->db);
  c->db = nullptr;
}

Checkpointer* Start(const std::string& path) {
  Checkpointer* c = new (std::nothrow) Checkpointer;
  if (c == nullptr) return nullptr;
  c->path = path;
  try {
    c->thread = std::thread(Run, c);
  } catch (...) {
    delete c;
    return nullptr;
  }
  return c;
}

}  // namespace

bool LogTakenAside(Folder* fo, const std::string& dbPath, int frames) {
  if (!Enabled()) return false;
  if (fo->checkpointer == nullptr) fo->checkpointer = Start(dbPath);
  Checkpointer* c = fo->checkpointer;
  if (c == nullptr) return false;
  const int most = fo->checkpointFrames * 4;
  std::unique_lock<std::mutex> lk(c->mu);
  if (frames < c->lastFrames) ++c->logGen;
  c->lastFrames = frames;
  // What a move found is of no use once the save has moved the log itself.
  auto saveMoves = [c] {
    ++c->logGen;
    c->lastFrames = 0;
    return false;
  };
  if (c->running || c->asked) {
    if (frames < most) return true;
    c->idle.wait(lk, [c] { return !c->running && !c->asked; });
    return saveMoves();
  }
  const bool known = c->doneGen == c->logGen;
  // A move that failed is the save's to make (the log then starts again, and the next is asked again).
  if (frames >= most || (known && c->moved < 0)) return saveMoves();
  const int moved = known ? c->moved : 0;
  const int tail = frames - moved;
  // A short tail moved by the save costs it two short syncs (asked of the
  // checkpointer it would be left again by the saves made meanwhile); once
  // the log is twice the checkpoint count, so that it costs a save seldom.
  const int shortTail = fo->checkpointFrames / 16;
  if (frames >= 2 * fo->checkpointFrames) {
    if (moved > 0 && tail <= shortTail) return saveMoves();
  } else if (tail < fo->checkpointFrames) {
    return true;
  }
  c->asked = true;
  c->askedGen = c->logGen;
  c->wake.notify_one();
  return true;
}

void StopCheckpointer(Folder* fo) {
  Checkpointer* c = fo->checkpointer;
  if (c == nullptr) return;
  fo->checkpointer = nullptr;
  {
    std::lock_guard<std::mutex> lk(c->mu);
    c->stop = true;
  }
  c->wake.notify_one();
  if (c->thread.joinable()) c->thread.join();
  delete c;
}

}  // namespace nx::detail

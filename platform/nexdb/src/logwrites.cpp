// The log's frames of one commit reach the file in one write. SQLite hands
// the log each frame as two writes (its header, then its page), so the save
// of one entry cost some sixty system calls. A wrapper of the default VFS
// keeps a run of frames in memory and writes it when the frame that ends a
// commit has come: SQLite tells other connections of a commit only after the
// frame writes of that commit have returned, so nobody can look for a frame
// that is still kept here. Anything else done on the log (a read, a write
// elsewhere, a sync, a size, a truncation, a close) writes what is kept
// first. Frames of a transaction that has not ended may stay kept; a kill
// loses them, as it would lose the transaction anyway.
#include "logwrites.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace nx::detail {

namespace {

constexpr int kFrameHeaderBytes = 24;
constexpr size_t kKeptMost = size_t(1) << 20;  // frames of a long transaction go out in runs of this
// The default VFS takes at most 128 KB less a byte in one write.
constexpr size_t kWriteMost = size_t(64) << 10;

struct LogFile {
  sqlite3_file base;
  sqlite3_file* real;
  unsigned char* kept;
  size_t len, cap;
  sqlite3_int64 start;  // where kept[0] goes in the file
  bool headerLast;      // kept ends with a frame's header: its page comes next
  bool commitFrame;     // and that frame ends a commit
};

// The wrapped file sits after ours, aligned as SQLite aligns its own.
constexpr int kRealOffset = int((sizeof(LogFile) + 7) & ~size_t(7));

sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_vfs;

LogFile* Log(sqlite3_file* f) { return reinterpret_cast<LogFile*>(f); }

int Flush(LogFile* f) {
  int rc = SQLITE_OK;
  for (size_t done = 0; done < f->len && rc == SQLITE_OK; done += kWriteMost) {
    const size_t n = std::min(kWriteMost, f->len - done);
    rc = f->real->pMethods->xWrite(f->real, f->kept + done, int(n), f->start + sqlite3_int64(done));
  }
  f->len = 0;
  f->headerLast = f->commitFrame = false;
  return rc;
}

bool PageBytes(int n) { return n >= 512 && n <= 65536 && (n & (n - 1)) == 0; }

bool Keep(LogFile* f, const void* p, int n, sqlite3_int64 off) {
  if (f->len + size_t(n) > f->cap) {
    const size_t cap = std::max(f->cap * 2, f->len + size_t(n) + (size_t(64) << 10));
    auto* grown = static_cast<unsigned char*>(std::realloc(f->kept, cap));
    if (grown == nullptr) return false;
    f->kept = grown;
    f->cap = cap;
  }
  if (f->len == 0) f->start = off;
  std::memcpy(f->kept + f->len, p, size_t(n));
  f->len += size_t(n);
  return true;
}

int LogWrite(sqlite3_file* pf, const void* p, int n, sqlite3_int64 off) {
  LogFile* f = Log(pf);
  const bool follows = f->len == 0 || off == f->start + sqlite3_int64(f->len);
  const bool header = follows && !f->headerLast && n == kFrameHeaderBytes;
  const bool page = follows && f->headerLast && PageBytes(n);
  if ((header || page) && Keep(f, p, n, off)) {
    if (header) {
      const auto* b = static_cast<const unsigned char*>(p);
      f->headerLast = true;
      // A commit frame carries the database's size in pages; others carry 0.
      f->commitFrame = (b[4] | b[5] | b[6] | b[7]) != 0;
      return SQLITE_OK;
    }
    f->headerLast = false;
    return f->commitFrame || f->len >= kKeptMost ? Flush(f) : SQLITE_OK;
  }
  const int rc = Flush(f);
  return rc != SQLITE_OK ? rc : f->real->pMethods->xWrite(f->real, p, n, off);
}

int LogClose(sqlite3_file* pf) {
  LogFile* f = Log(pf);
  const int flushed = Flush(f);
  const int rc = f->real->pMethods->xClose(f->real);
  std::free(f->kept);
  f->kept = nullptr;
  f->cap = 0;
  return flushed != SQLITE_OK ? flushed : rc;
}

int LogRead(sqlite3_file* pf, void* p, int n, sqlite3_int64 off) {
  LogFile* f = Log(pf);
  const int rc = Flush(f);
  return rc != SQLITE_OK ? rc : f->real->pMethods->xRead(f->real, p, n, off);
}

int LogTruncate(sqlite3_file* pf, sqlite3_int64 size) {
  LogFile* f = Log(pf);
  const int rc = Flush(f);
  return rc != SQLITE_OK ? rc : f->real->pMethods->xTruncate(f->real, size);
}

int LogSync(sqlite3_file* pf, int flags) {
  LogFile* f = Log(pf);
  const int rc = Flush(f);
  return rc != SQLITE_OK ? rc : f->real->pMethods->xSync(f->real, flags);
}

int LogFileSize(sqlite3_file* pf, sqlite3_int64* size) {
  LogFile* f = Log(pf);
  const int rc = Flush(f);
  return rc != SQLITE_OK ? rc : f->real->pMethods->xFileSize(f->real, size);
}

int LogLock(sqlite3_file* pf, int level) { return Log(pf)->real->pMethods->xLock(Log(pf)->real, level); }
int LogUnlock(sqlite3_file* pf, int level) { return Log(pf)->real->pMethods->xUnlock(Log(pf)->real, level); }
int LogCheckReserved(sqlite3_file* pf, int* out) {
  return Log(pf)->real->pMethods->xCheckReservedLock(Log(pf)->real, out);
}

int LogFileControl(sqlite3_file* pf, int op, void* arg) {
  LogFile* f = Log(pf);
  const int rc = Flush(f);
  return rc != SQLITE_OK ? rc : f->real->pMethods->xFileControl(f->real, op, arg);
}

int LogSectorSize(sqlite3_file* pf) { return Log(pf)->real->pMethods->xSectorSize(Log(pf)->real); }
int LogDevice(sqlite3_file* pf) { return Log(pf)->real->pMethods->xDeviceCharacteristics(Log(pf)->real); }

// A log is never shared memory nor mapped; these only pass the call on.
int LogShmMap(sqlite3_file* pf, int region, int size, int extend, void volatile** p) {
  sqlite3_file* r = Log(pf)->real;
  return r->pMethods->iVersion >= 2 ? r->pMethods->xShmMap(r, region, size, extend, p) : SQLITE_IOERR;
}
int LogShmLock(sqlite3_file* pf, int offset, int n, int flags) {
  sqlite3_file* r = Log(pf)->real;
  return r->pMethods->iVersion >= 2 ? r->pMethods->xShmLock(r, offset, n, flags) : SQLITE_IOERR;
}
void LogShmBarrier(sqlite3_file* pf) {
  LogFile* f = Log(pf);
  Flush(f);
  if (f->real->pMethods->iVersion >= 2) f->real->pMethods->xShmBarrier(f->real);
}
int LogShmUnmap(sqlite3_file* pf, int deleteFlag) {
  sqlite3_file* r = Log(pf)->real;
  return r->pMethods->iVersion >= 2 ? r->pMethods->xShmUnmap(r, deleteFlag) : SQLITE_OK;
}
int LogFetch(sqlite3_file* pf, sqlite3_int64 off, int n, void** p) {
  LogFile* f = Log(pf);
  *p = nullptr;
  const int rc = Flush(f);
  if (rc != SQLITE_OK || f->real->pMethods->iVersion < 3) return rc;
  return f->real->pMethods->xFetch(f->real, off, n, p);
}
int LogUnfetch(sqlite3_file* pf, sqlite3_int64 off, void* p) {
  sqlite3_file* r = Log(pf)->real;
  return r->pMethods->iVersion >= 3 ? r->pMethods->xUnfetch(r, off, p) : SQLITE_OK;
}

const sqlite3_io_methods kLogMethods = {
    3,           LogClose,      LogRead,         LogWrite,      LogTruncate, LogSync,    LogFileSize,
    LogLock,     LogUnlock,     LogCheckReserved, LogFileControl, LogSectorSize, LogDevice, LogShmMap,
    LogShmLock,  LogShmBarrier, LogShmUnmap,     LogFetch,      LogUnfetch};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* pf, int flags, int* outFlags) {
  // Only the log is wrapped: every other file is the default VFS's own.
  if ((flags & SQLITE_OPEN_WAL) == 0) return g_base->xOpen(g_base, name, pf, flags, outFlags);
  LogFile* f = Log(pf);
  std::memset(f, 0, sizeof *f);
  f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(pf) + kRealOffset);
  f->real->pMethods = nullptr;
  const int rc = g_base->xOpen(g_base, name, f->real, flags, outFlags);
  if (rc != SQLITE_OK) {
    if (f->real->pMethods) f->real->pMethods->xClose(f->real);
    return rc;
  }
  f->base.pMethods = &kLogMethods;
  return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char* name, int sync) { return g_base->xDelete(g_base, name, sync); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_base->xAccess(g_base, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_base->xFullPathname(g_base, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return g_base->xDlOpen(g_base, name); }
void DlError(sqlite3_vfs*, int n, char* out) { g_base->xDlError(g_base, n, out); }
void (*DlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return g_base->xDlSym(g_base, h, sym); }
void DlClose(sqlite3_vfs*, void* h) { g_base->xDlClose(g_base, h); }
int Randomness(sqlite3_vfs*, int n, char* out) { return g_base->xRandomness(g_base, n, out); }
int Sleep(sqlite3_vfs*, int us) { return g_base->xSleep(g_base, us); }
int CurrentTime(sqlite3_vfs*, double* t) { return g_base->xCurrentTime(g_base, t); }
int LastError(sqlite3_vfs*, int n, char* out) { return g_base->xGetLastError(g_base, n, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return g_base->xCurrentTimeInt64(g_base, t); }
int SetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr p) {
  return g_base->xSetSystemCall(g_base, name, p);
}
sqlite3_syscall_ptr GetSystemCall(sqlite3_vfs*, const char* name) { return g_base->xGetSystemCall(g_base, name); }
const char* NextSystemCall(sqlite3_vfs*, const char* name) { return g_base->xNextSystemCall(g_base, name); }

}  // namespace

void KeepLogWritesTogether() {
  if (g_base != nullptr) return;
  sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
  // A default VFS older than the one this wrapper forwards to is left alone.
  if (base == nullptr || base->iVersion < 3) return;
  g_base = base;
  g_vfs = sqlite3_vfs{};
  g_vfs.iVersion = 3;
  g_vfs.szOsFile = kRealOffset + base->szOsFile;
  g_vfs.mxPathname = base->mxPathname;
  g_vfs.zName = "nxlog";
  g_vfs.xOpen = Open;
  g_vfs.xDelete = Delete;
  g_vfs.xAccess = Access;
  g_vfs.xFullPathname = FullPathname;
  g_vfs.xDlOpen = DlOpen;
  g_vfs.xDlError = DlError;
  g_vfs.xDlSym = DlSym;
  g_vfs.xDlClose = DlClose;
  g_vfs.xRandomness = Randomness;
  g_vfs.xSleep = Sleep;
  g_vfs.xCurrentTime = CurrentTime;
  g_vfs.xGetLastError = LastError;
  g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
  g_vfs.xSetSystemCall = SetSystemCall;
  g_vfs.xGetSystemCall = GetSystemCall;
  g_vfs.xNextSystemCall = NextSystemCall;
  if (sqlite3_vfs_register(&g_vfs, 1) != SQLITE_OK) g_base = nullptr;
}

}  // namespace nx::detail

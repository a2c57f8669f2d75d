// A power cut under SQLite: a VFS that passes every call to the system's
// own and records what reaches the files of one folder tree (writes,
// truncations, syncs, removals). Materialize then builds the files as a
// power cut at a chosen event would leave them: everything up to each file's
// last sync before the cut, and a random part of what came after it.
#pragma once
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace powercut {

struct Event {
  int file = 0;
  char kind = 'w';  // 'w' write, 't' truncate, 's' sync, 'd' removal
  int64_t offset = 0;
  std::string data;
};

struct State {
  std::string root;  // only files below it are recorded
  bool on = false;
  std::vector<std::string> paths;
  std::vector<bool> existed;  // at its first open
  std::vector<std::string> initial;
  std::vector<Event> events;
  std::function<void()> onEvent;  // after each event is recorded
  sqlite3_vfs* real = nullptr;
};

inline State& S() {
  static State s;
  return s;
}

inline bool Below(const char* name) {
  const std::string& r = S().root;
  return name != nullptr && S().on && !r.empty() && std::strncmp(name, r.c_str(), r.size()) == 0 &&
         std::strstr(name, "-shm") == nullptr;
}

inline int FileId(const std::string& path) {
  State& s = S();
  for (size_t i = 0; i < s.paths.size(); ++i)
    if (s.paths[i] == path) return static_cast<int>(i);
  s.paths.push_back(path);
  std::ifstream in(path, std::ios::binary);
  s.existed.push_back(static_cast<bool>(in));
  s.initial.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return static_cast<int>(s.paths.size() - 1);
}

inline void Record(Event e) {
  S().events.push_back(std::move(e));
  if (S().onEvent) S().onEvent();
}

struct File {
  sqlite3_file base;
  const char* name;  // SQLite keeps it while the file is open
  sqlite3_file* real;
};

inline sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
// The file's number among the recorded ones, -1 when it is not recorded.
// Taken before the change reaches the file: its first sight is its start.
inline int Id(sqlite3_file* f) {
  const char* name = reinterpret_cast<File*>(f)->name;
  return Below(name) ? FileId(name) : -1;
}

inline int Close(sqlite3_file* f) { return Real(f)->pMethods ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK; }
inline int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); }
inline int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  const int id = Id(f);
  int rc = Real(f)->pMethods->xWrite(Real(f), b, n, o);
  if (rc == SQLITE_OK && id >= 0) Record({id, 'w', o, std::string(static_cast<const char*>(b), size_t(n))});
  return rc;
}
inline int Truncate(sqlite3_file* f, sqlite3_int64 n) {
  const int id = Id(f);
  int rc = Real(f)->pMethods->xTruncate(Real(f), n);
  if (rc == SQLITE_OK && id >= 0) Record({id, 't', n, {}});
  return rc;
}
// A recorded file's sync is only recorded: the cut is made here, not by the disk.
inline int Sync(sqlite3_file* f, int flags) {
  const int id = Id(f);
  if (id < 0) return Real(f)->pMethods->xSync(Real(f), flags);
  Record({id, 's', 0, {}});
  return SQLITE_OK;
}
inline int FileSize(sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); }
inline int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
inline int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
inline int Reserved(sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); }
inline int Control(sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); }
inline int Sector(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
inline int Device(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
inline int ShmMap(sqlite3_file* f, int i, int sz, int w, void volatile** p) {
  return Real(f)->pMethods->xShmMap(Real(f), i, sz, w, p);
}
inline int ShmLock(sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); }
inline void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
inline int ShmUnmap(sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); }
// No memory map: every change goes through Write, where it is recorded.
inline int Fetch(sqlite3_file*, sqlite3_int64, int, void** p) {
  *p = nullptr;
  return SQLITE_OK;
}
inline int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

inline const sqlite3_io_methods kMethods = {3,        Close,   Read,      Write,  Truncate,   Sync,     FileSize,
                                            Lock,     Unlock,  Reserved,  Control, Sector,    Device,   ShmMap,
                                            ShmLock,  ShmBarrier, ShmUnmap, Fetch, Unfetch};

inline int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
  File* p = reinterpret_cast<File*>(f);
  p->real = reinterpret_cast<sqlite3_file*>(p + 1);
  p->name = name;
  int rc = S().real->xOpen(S().real, name, p->real, flags, out);
  p->base.pMethods = p->real->pMethods ? &kMethods : nullptr;
  return rc;
}

inline int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  const int id = Below(name) ? FileId(name) : -1;
  int rc = S().real->xDelete(S().real, name, syncDir);
  if (rc == SQLITE_OK && id >= 0) Record({id, 'd', 0, {}});
  return rc;
}

// Registers the VFS as the default one (once) and starts recording below root.
inline void Start(const std::string& root) {
  static sqlite3_vfs vfs = [] {
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    S().real = real;
    sqlite3_vfs v = *real;
    v.zName = "powercut";
    v.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    v.xOpen = Open;
    v.xDelete = Delete;
    return v;
  }();
  static const bool registered = sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
  (void)registered;
  State& s = S();
  sqlite3_vfs* real = s.real;
  s = State{};
  s.real = real;
  s.root = root;
  s.on = true;
}

// Stops recording; the VFS stays the default and passes everything on.
inline void Stop() { S().on = false; }

inline size_t Events() { return S().events.size(); }

// Index just past the last sync among the first cut events (0 when none).
inline size_t SyncedUpTo(size_t cut) {
  for (size_t i = std::min(cut, S().events.size()); i > 0; --i)
    if (S().events[i - 1].kind == 's') return i;
  return 0;
}

// The recorded files as a power cut after event cut leaves them, written
// below to (same paths relative to the root). Of the writes after a file's
// last sync, a random run reaches the disk and of the rest a random part.
inline void Materialize(size_t cut, std::mt19937& rng, const std::string& to) {
  const State& s = S();
  cut = std::min(cut, s.events.size());
  // Files SQLite never changed stay as they are.
  namespace fs = std::filesystem;
  for (auto it = fs::recursive_directory_iterator(s.root); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path() == fs::path(to)) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string path = it->path().string();
    if (!it->is_regular_file() || path.find("-shm") != std::string::npos) continue;
    if (std::find(s.paths.begin(), s.paths.end(), path) != s.paths.end()) continue;
    fs::path out = fs::path(to) / fs::relative(it->path(), s.root);
    fs::create_directories(out.parent_path());
    fs::copy_file(it->path(), out, fs::copy_options::overwrite_existing);
  }
  for (size_t id = 0; id < s.paths.size(); ++id) {
    size_t lastSync = 0;
    for (size_t i = 0; i < cut; ++i)
      if (s.events[i].file == int(id) && s.events[i].kind == 's') lastSync = i + 1;
    // Disks mostly write in order: a random run of the unsynced writes
    // reaches the disk whole, and of the rest a random part.
    size_t unsynced = 0;
    for (size_t i = lastSync; i < cut; ++i) unsynced += s.events[i].file == int(id);
    size_t inOrder = unsynced ? rng() % (unsynced + 1) : 0;
    bool exists = s.existed[id];
    std::string body = s.initial[id];
    for (size_t i = 0; i < cut; ++i) {
      const Event& e = s.events[i];
      if (e.file != int(id)) continue;
      if (e.kind == 'd') {
        exists = false;
        body.clear();
        continue;
      }
      if (i >= lastSync && inOrder > 0) {
        --inOrder;
      } else if (i >= lastSync && rng() % 2 == 0) {
        continue;
      }
      if (e.kind == 'w') {
        exists = true;
        if (body.size() < size_t(e.offset) + e.data.size()) body.resize(size_t(e.offset) + e.data.size());
        std::memcpy(body.data() + e.offset, e.data.data(), e.data.size());
      } else if (e.kind == 't') {
        body.resize(size_t(e.offset));
      }
    }
    if (!exists) continue;
    fs::path out = fs::path(to) / fs::relative(s.paths[id], s.root);
    fs::create_directories(out.parent_path());
    std::ofstream(out, std::ios::binary | std::ios::trunc).write(body.data(), std::streamsize(body.size()));
  }
}

}  // namespace powercut

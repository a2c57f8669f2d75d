// Files and folders: existence, delete, copy, folders, disk space and plain
// files by handle.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "panelkit/files.h"

namespace {

// "/a" gives "/" and "a", a bare "a" gives "." and "a", and "dir/" gives an empty name, which the
// callers refuse.
void SplitPath(const std::string& path, std::string* folder, std::string* name) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *folder = ".";
    *name = path;
  } else {
    *folder = slash == 0 ? "/" : path.substr(0, slash);
    *name = path.substr(slash + 1);
  }
}

// The root already ends in a slash, so it must not get a second one.
std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// Finds a path without regard to case in its last component; the folders before it must be spelled
// exactly. An exact match wins, and otherwise the first entry the folder listing yields is taken,
// in whatever order that is.
bool Resolve(const char* path, std::string* out) {
  if (!path || !*path) return false;
  struct stat st;
  if (::stat(path, &st) == 0) {
    *out = path;
    return true;
  }
  std::string folder, name;
  SplitPath(path, &folder, &name);
  if (name.empty()) return false;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  bool found = false;
  while (dirent* e = ::readdir(dir)) {
    if (!strcasecmp(e->d_name, name.c_str())) {
      *out = Join(folder, e->d_name);
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// Calls fn(full path, stat) for every regular file matching pattern's last
// component. False when the folder cannot be read.
template <typename Fn>
bool ForEachMatch(const char* pattern, Fn fn) {
  if (!pattern || !*pattern) return false;
  std::string folder, mask;
  SplitPath(pattern, &folder, &mask);
  if (mask.empty()) return false;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  while (dirent* e = ::readdir(dir)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    // FNM_PERIOD keeps names with a leading dot out of patterns such as "*", so a mass delete does
    // not touch them unless the pattern itself starts with a dot.
    if (::fnmatch(mask.c_str(), e->d_name, FNM_CASEFOLD | FNM_PERIOD) != 0) continue;
    const std::string full = Join(folder, e->d_name);
    struct stat st;
    // lstat does not follow links, so a symbolic link is passed over even when it points to a
    // regular file.
    if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // The callback runs while the folder is still being read; it may unlink the file it was
    // handed.
    fn(full, st);
  }
  ::closedir(dir);
  return true;
}

// One write may take just part of the data, so it goes on from where the last one stopped, and
// repeats a call broken off by a signal.
bool WriteAll(int fd, const char* p, size_t n) {
  while (n) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// The descriptors this layer opened, so that a stray handle never closes or
// writes a descriptor that belongs to someone else.
std::mutex g_mutex;
std::set<int> g_handles;

// A number that was not registered here, or has been closed, is refused before any system call
// sees it.
bool Known(int handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_handles.count(handle) != 0;
}

// Takes the result of open directly: a failed open arrives as a negative fd and is reported
// without entering the set.
int Register(int fd, int* handle) {
  if (fd < 0) {
    *handle = -1;
    return -1;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  g_handles.insert(fd);
  *handle = fd;
  return 0;
}

}  // namespace

// The size must leave room for the terminating NUL; when the path does not fit, out is not
// written.
bool PkPathResolve(const char* path, char* out, size_t size) {
  std::string r;
  if (!Resolve(path, &r) || !out || r.size() >= size) return false;
  std::memcpy(out, r.c_str(), r.size() + 1);
  return true;
}

// Returns 0 for found and -1 for missing, so it must not be used as a truth value. Folders count
// as found, and the second argument has no effect.
int PkFileExists(const char* path, int) {
  std::string r;
  return Resolve(path, &r) ? 0 : -1;
}

bool PkFolderExists(const char* path) {
  std::string r;
  struct stat st;
  return Resolve(path, &r) && ::stat(r.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int PkFileDelete(const char* path) {
  std::string r;
  struct stat st;
  // lstat looks at a link itself, so a link to a folder can be deleted, while a real folder is
  // refused.
  if (!Resolve(path, &r) || ::lstat(r.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return ::unlink(r.c_str()) == 0 ? 0 : -1;
}

// Gives the number of files deleted, 0 when none matched. One failure turns the result into -1,
// yet the scan goes on and the other files are gone.
int PkFileDeletePattern(const char* pattern) {
  int count = 0;
  bool failed = false;
  if (!ForEachMatch(pattern, [&](const std::string& full, const struct stat&) {
        if (::unlink(full.c_str()) == 0)
          ++count;
        else
          failed = true;
      }))
    return -1;
  return failed ? -1 : count;
}

// Adds the lengths of the regular files matching the pattern in that one folder; subfolders are
// not entered.
int64_t PkFolderSize(const char* pattern) {
  int64_t total = 0;
  if (!ForEachMatch(pattern, [&](const std::string&, const struct stat& st) { total += st.st_size; })) return -1;
  return total;
}

// Copies into a temporary file beside the target and renames it at the end, so an existing target
// keeps its old content until the copy is complete. Being in the same folder lets the rename
// replace it in one step.
int PkFileCopy(const char* target, const char* source) {
  std::string from;
  if (!target || !*target || !Resolve(source, &from)) return -1;
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return -1;
  struct stat st;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return -1;
  }
  std::string temp = std::string(target) + ".XXXXXX";
  const int out = ::mkostemp(temp.data(), O_CLOEXEC);
  if (out < 0) {
    ::close(in);
    return -1;
  }
  bool ok = true;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!WriteAll(out, buf, static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  ::close(in);
  // mkostemp creates the file for its owner alone, so the source's permission bits are put on
  // afterwards. The data is synced before the rename makes it visible under the target name.
  ok = ok && ::fchmod(out, st.st_mode & 07777) == 0 && ::fsync(out) == 0;
  // close stands first so that it runs even when something failed earlier.
  ok = ::close(out) == 0 && ok;
  if (ok && ::rename(temp.c_str(), target) == 0) return 0;
  ::unlink(temp.c_str());
  return -1;
}

int PkFolderCreate(const char* path) {
  if (!path || !*path) return -1;
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  // Makes each parent in turn: "/a/b" creates "/a" at i = 2 and "/a/b" at i = 4.
  for (size_t i = 1; i <= p.size(); ++i) {
    if (i < p.size() && p[i] != '/') continue;
    const std::string part = p.substr(0, i);
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return -1;
  }
  struct stat st;
  // EEXIST was accepted above even if a plain file holds the name, so the end result is checked
  // here.
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : -1;
}

namespace {
int64_t g_diskFreeSeam = -1;
}  // namespace

// Sets a fixed answer for PkDiskFree; any negative value goes back to the real figure.
void PkDiskFreeSet(int64_t bytes) { g_diskFreeSeam = bytes < 0 ? -1 : bytes; }

int64_t PkDiskFree(const char* path) {
  struct statvfs vfs;
  // The path must be valid even when a fixed answer is set.
  if (!path || ::statvfs(path, &vfs) != 0) return -1;
  if (g_diskFreeSeam >= 0) return g_diskFreeSeam;
  return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

int PkFileOpen(const char* path, int mode, int* handle) {
  int dummy;
  if (!handle) handle = &dummy;
  *handle = -1;
  std::string r;
  if (!Resolve(path, &r)) return -1;
  // Any mode other than the two named ones opens for reading only.
  const int flags = mode == kPkFileWrite ? O_WRONLY : mode == kPkFileReadWrite ? O_RDWR : O_RDONLY;
  return Register(::open(r.c_str(), flags | O_CLOEXEC), handle);
}

// An existing file is emptied. The name is used as given, without the search regardless of case
// that PkFileOpen makes.
int PkFileCreate(const char* path, int* handle) {
  int dummy;
  if (!handle) handle = &dummy;
  *handle = -1;
  if (!path || !*path) return -1;
  return Register(::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666), handle);
}

// O_EXCL makes the check and the creation one step, so an existing name fails and its content
// stays.
int PkFileCreateNew(const char* path, int* handle) {
  int dummy;
  if (!handle) handle = &dummy;
  *handle = -1;
  if (!path || !*path) return -1;
  return Register(::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666), handle);
}

// An existing file under the new name is replaced.
int PkFileRename(const char* from, const char* to) {
  if (!from || !*from || !to || !*to) return -1;
  return ::rename(from, to) == 0 ? 0 : -1;
}

int PkFileSync(int handle) {
  if (!Known(handle)) return -1;
  return ::fsync(handle) == 0 ? 0 : -1;
}

// On failure written still tells how many bytes went out, so a caller can see a partial write.
int PkFileWrite(int handle, const void* bytes, int32_t count, int32_t* written) {
  if (written) *written = 0;
  if (!Known(handle) || count < 0 || (count && !bytes)) return -1;
  const char* p = static_cast<const char*>(bytes);
  int32_t done = 0;
  while (done < count) {
    const ssize_t w = ::write(handle, p + done, static_cast<size_t>(count - done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<int32_t>(w);
  }
  if (written) *written = done;
  return done == count ? 0 : -1;
}

// Reaching the end of the file is a success with got below count. After a read error got stays 0,
// even if the buffer was partly filled.
int PkFileRead(int handle, void* bytes, int32_t count, int32_t* got) {
  if (got) *got = 0;
  if (!Known(handle) || count < 0 || (count && !bytes)) return -1;
  char* p = static_cast<char*>(bytes);
  int32_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(handle, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<int32_t>(n);
  }
  if (got) *got = done;
  return 0;
}

int PkFileClose(int handle) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Taken out of the set before the close: the system may give the number to another thread at
    // once, and erasing it later would drop that thread's handle.
    if (!g_handles.erase(handle)) return -1;
  }
  return ::close(handle) == 0 ? 0 : -1;
}

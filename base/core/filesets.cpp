#include "core/filesets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/dictionary.h"
#include "core/filehandle.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"

namespace {

// The operation code a failed file creation is reported with.
constexpr int kOpCreate = 14;

// Bytes of key segments that a 16-byte file specification announces.
int KeySpecBytes(const void* fileSpec, const void* keySpecs) {
  nx::NxFileSpec spec;
  std::memcpy(&spec, fileSpec, sizeof spec);
  const auto* p = static_cast<const uint8_t*>(keySpecs);
  int bytes = 0;
  for (int k = 0; k < spec.keyCount && p; ++k) {
    for (;;) {
      nx::NxKeySpec seg;
      std::memcpy(&seg, p + bytes, sizeof seg);
      bytes += int(sizeof seg);
      if (!(seg.flags & nx::kKeySegmented)) break;
    }
  }
  return bytes;
}

// A name is taken by a data file, and by a plain file the record manager
// refuses as not one of its own.
bool NameTaken(const std::string& path) {
  int16_t st = NxExists(path.c_str());
  return st == nx::kOk || st == nx::kNotRecordManagerFile;
}

// The database that holds the data file named by path.
std::string FolderDatabase(const char* path) {
  const char* slash = std::strrchr(path, '/');
  std::string folder = slash ? std::string(path, size_t(slash - path) + 1) : std::string();
  return folder + nx::kFolderDatabase;
}

// Key count and whether each key is supplemental, from the statistics.
bool KeysOf(int16_t handle, int* count, bool* supplemental, int capacity) {
  uint8_t buf[8192];
  uint16_t got = 0;
  int16_t st = NxStat(handle, buf, sizeof buf, &got);
  if ((st != 0 && st != nx::kDataBufferLength) || got < sizeof(nx::NxFileSpec)) return false;
  nx::NxFileSpec spec;
  std::memcpy(&spec, buf, sizeof spec);
  *count = spec.keyCount;
  size_t at = sizeof spec;
  for (int k = 0; k < spec.keyCount; ++k) {
    bool first = true;
    for (;;) {
      if (at + sizeof(nx::NxKeySpec) > got) return false;
      nx::NxKeySpec seg;
      std::memcpy(&seg, buf + at, sizeof seg);
      at += sizeof seg;
      if (first && k < capacity) supplemental[k] = (seg.flags & nx::kKeySupplemental) != 0;
      first = false;
      if (!(seg.flags & nx::kKeySegmented)) break;
    }
  }
  return true;
}

}  // namespace

int FilesOpen(int16_t* handles, ...) {
  int entries[kFileSetSize + 1] = {};
  va_list ap;
  va_start(ap, handles);
  for (int i = 0; i < kFileSetSize; ++i) {
    entries[i] = va_arg(ap, int);
    if (entries[i] == 0) break;
  }
  va_end(ap);
  return FilesOpenList(handles, entries);
}

int FilesOpenList(int16_t* handles, const int* entries, int* failed) {
  if (failed) *failed = 0;
  bool checked = false;
  for (int i = 0; i < kFileSetSize && entries[i] != 0; ++i) {
    const int number = entries[i] & 0xFF;
    const int16_t mode = int16_t(entries[i] & 0xFF00);
    if (!checked && FileIsCompanyFile(number)) {
      checked = true;
      int st = FileAccessCheck(FilePath(number));
      if (st != 0) {
        MsgDbError(st, 1, -100, number, mode);
        FilesClose(handles);
        if (failed) *failed = number;
        return st;
      }
    }
    FileHandle file;
    if (int st = file.Open(number, mode, OpenReport::kAll)) {
      FilesClose(handles);
      if (failed) *failed = number;
      return st;
    }
    handles[i] = file.Release();
  }
  return 0;
}

int FilesClose(int16_t* handles) {
  for (int i = 0; i < kFileSetSize; ++i) FileHandle::Adopt(std::exchange(handles[i], int16_t(0)));
  return 0;
}

FileSet::FileSet(FileSet&& other) noexcept
    : owned_(std::exchange(other.owned_, false)), failed_(std::exchange(other.failed_, 0)) {
  std::copy(std::begin(other.handles_), std::end(other.handles_), handles_);
  std::fill(std::begin(other.handles_), std::end(other.handles_), int16_t(0));
}

FileSet& FileSet::operator=(FileSet&& other) noexcept {
  if (this != &other) {
    Close();
    std::copy(std::begin(other.handles_), std::end(other.handles_), handles_);
    std::fill(std::begin(other.handles_), std::end(other.handles_), int16_t(0));
    owned_ = std::exchange(other.owned_, false);
    failed_ = std::exchange(other.failed_, 0);
  }
  return *this;
}

int FileSet::Open(std::initializer_list<int> entries) {
  int list[kFileSetSize + 1] = {};
  int n = 0;
  for (int e : entries) {
    if (n == kFileSetSize || e == 0) break;
    list[n++] = e;
  }
  return OpenList(list);
}

int FileSet::OpenList(const int* entries) {
  Close();
  owned_ = true;
  return FilesOpenList(handles_, entries, &failed_);
}

int FileSet::Close() {
  if (owned_) FilesClose(handles_);
  std::fill(std::begin(handles_), std::end(handles_), int16_t(0));
  owned_ = false;
  return 0;
}

FileSet FileSet::Share() const {
  FileSet set;
  std::copy(std::begin(handles_), std::end(handles_), set.handles_);
  return set;
}

int FileOpenInFolder(int fileNumber, int16_t openMode, int16_t* handle, const char* folder) {
  std::string path = folder ? folder : "";
  if (!path.empty() && path.back() != '/') path += '/';
  path += FileName(fileNumber);
  FileHandle file;
  int st = file.OpenPath(path.c_str(), openMode, OpenReport::kAll);
  *handle = file.Release();
  return st;
}

int FileAccessCheck(const char* path) {
  if (!path || NxExists(path) == nx::kFileNotFound) return nx::kFileNotFound;
  // Every data file of a folder is written through the folder's database: no
  // write permission bit on it at all is the read-only attribute, and a
  // database this user may not write counts the same. Anything else wrong
  // with the file is for the open to report.
  std::string database = FolderDatabase(path);
  struct stat st;
  if (::stat(database.c_str(), &st) != 0) return 0;
  if ((st.st_mode & 0222) == 0 || ::access(database.c_str(), W_OK) != 0) return nx::kPermissionDenied;
  return 0;
}

int SupIndexDrop(int fileNumber, int16_t handle) {
  int16_t path = 0, bias = 0;
  int16_t st = NxGetDefaults(handle, &path, &bias);
  // The handle's own index, whether or not it is still the key path.
  if (st == 0 && NxTempIndexDrop(handle) == 0) {
    NxSetDefaults(handle, path == nx::kTempKeyNumber ? int16_t(0) : path, -1);
    return 0;
  }
  if (st == 0) {
    int count = 0;
    bool supplemental[128] = {};
    if (KeysOf(handle, &count, supplemental, 128)) {
      // The index may have been left for other reads: drop the newest one.
      if (path < 0 || path >= count || !supplemental[path]) {
        int last = -1;
        for (int k = count - 1; k >= 0 && last < 0; --k)
          if (k < 128 && supplemental[k]) last = k;
        if (last >= 0) {
          NxSetDefaults(handle, int16_t(last), -1);
          st = NxSupIndexDrop(handle);
          NxSetDefaults(handle, st == 0 && path > last ? int16_t(path - 1) : path, -1);
          if (st != 0) MsgDbError(st, 1, 23, fileNumber, 0);
          return st;
        }
      }
    }
    st = NxSupIndexDrop(handle);
    // The dropped index was the key path: leave the handle on the first key.
    if (st == 0) NxSetDefaults(handle, 0, -1);
  }
  if (st != 0) MsgDbError(st, 1, 23, fileNumber, 0);
  return st;
}

bool FileStatsRead(int fileNumber, int16_t handle) {
  uint8_t buf[8192];
  uint16_t got = 0;
  int16_t st = NxStat(handle, buf, sizeof buf, &got);
  if (st != 0) MsgDbError(st, 1, 23, fileNumber, 0);
  return false;
}

int TempFileCreateIn(int16_t openMode, int16_t* handle, char* path, const char* base, const char* folder,
                     const void* fileSpec, const void* keySpecs, size_t pathSize) {
  *handle = 0;
  std::string dir = folder ? folder : "";
  if (!dir.empty() && dir.back() != '/') dir += '/';
  char name[256] = {};
  std::snprintf(name, sizeof name, "%s", base ? base : "");
  if (char* dot = std::strchr(name, '.')) *dot = 0;
  PkTextTrim(name);
  const int keyBytes = KeySpecBytes(fileSpec, keySpecs);

  std::string candidate;
  int16_t st = nx::kFileExists;
  for (int n = 1; n <= kTempFileMax; ++n) {
    char number[8];
    std::snprintf(number, sizeof number, ".%03d", n);
    candidate = dir + name + number;
    if (NameTaken(candidate)) continue;
    // Never 'overwrite': a file another process made meanwhile stays its own.
    st = NxCreate(candidate.c_str(), fileSpec, keySpecs, int16_t(keyBytes), 0);
    if (st == nx::kFileExists) continue;
    if (st != 0) {
      MsgDbErrorPath(st, 1, kOpCreate, candidate.c_str(), 0);
      return st;
    }
    break;
  }
  if (st != 0) {
    // Every name is taken.
    MsgDbErrorPath(st, 1, kOpCreate, (dir + name + ".025").c_str(), 0);
    return st;
  }
  if (path && pathSize) std::snprintf(path, pathSize, "%s", candidate.c_str());
  FileHandle file;
  st = int16_t(file.OpenPath(candidate.c_str(), openMode, OpenReport::kAll));
  *handle = file.Release();
  return st;
}

int TempFileCreate(int16_t openMode, int16_t* handle, char* path, const char* base, const void* fileSpec,
                   const void* keySpecs, size_t pathSize) {
  std::string folder = DataPath();
  return TempFileCreateIn(openMode, handle, path, base, folder.c_str(), fileSpec, keySpecs, pathSize);
}

int SupIndexCreateFwd(int fileNumber, int16_t handle, int field1, int field2, int field3) {
  return SupIndexCreate(fileNumber, handle, field1, field2, field3);
}

/*
 * Finds version numbers by scanning program files for an embedded mark, and formats version,
 * engine and size texts. A file name is first turned into a path, then the file is read until its
 * first mark, whose four numbers are handed back or compared across the program's files. Nothing
 * is cached, so each query reads the files again. The program folder comes from shared state, with
 * this library's own folder as the fallback.
 */
#include "core/version.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/sharedstate.h"
#include "fileversion.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"

namespace {

// Our counterparts of the main program and the libraries, in the product's
// order; files it has and we do not are left out.
constexpr const char* kProgramFiles[kProgramFileCount] = {
    "vantrel",      "libZorBase.so", "libfindery.so", "libpanelkit.so",
    "libnexdb.so",  "libreptor.so",  "libZor-1.so",   "libZor-2.so",
};

// The mark's magic and end, each byte XOR 0x5A, so that this library does not
// hold them as they stand.
constexpr uint8_t kMagicCoded[16] = {0x25, 0x0C, 0x3B, 0x34, 0x2E, 0x28, 0x3F, 0x36,
                                     0x0C, 0x3F, 0x28, 0x29, 0x33, 0x35, 0x34, 0x5A};
constexpr uint8_t kEndCoded[8] = {0x0C, 0x2E, 0x0C, 0x3F, 0x28, 0x1F, 0x34, 0x3E};

struct FileVersion {
  int part[4] = {};
  // (major, minor) first, then (build, revision).
  bool NewerThan(const FileVersion& o) const {
    return std::lexicographical_compare(o.part, o.part + 4, part, part + 4);
  }
};

// dladdr on a function defined here yields the path of the module that holds it, whichever program
// loaded it.
std::string OwnFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ProgramFileName), &info) || !info.dli_fname) return ".";
  std::string path = info.dli_fname;
  size_t cut = path.rfind('/');
  return cut == std::string::npos ? std::string(".") : path.substr(0, cut);
}

std::string ProgramFolder() {
  const SharedState* st = SharedStateGet();
  char folder[kFolderSize + 1] = {};
  // The buffer is one byte longer than the field, leaving room for a terminator when the folder
  // fills it.
  PkTextFromField(folder, st->programFolder, kFolderSize);
  return folder[0] ? std::string(folder) : OwnFolder();
}

// Null stands for the running executable, a name with a slash is used as it is, and a bare name is
// looked up in the program folder.
std::string PathOf(const char* file) {
  if (!file) return "/proc/self/exe";
  if (std::strchr(file, '/')) return file;
  std::string folder = ProgramFolder();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + file;
}

// The first mark in the file.
bool ReadMark(const std::string& path, FileVersion* out) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // volatile: the compiler would fold the decoding back into the plain bytes.
  volatile uint8_t key = 0x5A;
  uint8_t magic[16], end[8];
  for (int i = 0; i < 16; ++i) magic[i] = kMagicCoded[i] ^ key;
  for (int i = 0; i < 8; ++i) end[i] = kEndCoded[i] ^ key;
  constexpr size_t kChunk = 1 << 20;
  constexpr size_t kKeep = sizeof(FileVersionMark) - 1;  // a mark may straddle two chunks
  std::vector<uint8_t> buffer(kChunk + kKeep);
  size_t held = 0;
  bool found = false;
  for (;;) {
    ssize_t n = read(fd, buffer.data() + held, kChunk);
    // End of file and a read error both end the search; out is written only when a mark is found.
    if (n <= 0) break;
    held += static_cast<size_t>(n);
    for (size_t i = 0; !found && i + sizeof(FileVersionMark) <= held; ++i) {
      const uint8_t* p = static_cast<const uint8_t*>(std::memchr(buffer.data() + i, magic[0], held - i));
      if (!p) break;
      // Jumps to the next candidate first byte; after a mismatch the loop's own step moves past
      // it.
      i = static_cast<size_t>(p - buffer.data());
      // An incomplete mark at the end of the data waits for the next chunk, which is why the tail
      // is kept below.
      if (i + sizeof(FileVersionMark) > held) break;
      // The end bytes must match as well, so a stray copy of the magic alone is not taken for a
      // mark.
      if (std::memcmp(p, magic, 16) != 0 || std::memcmp(p + 24, end, 8) != 0) continue;
      // Each number is 16 bits, low byte first: bytes 0x2C 0x01 give 300.
      for (int k = 0; k < 4; ++k) out->part[k] = p[16 + 2 * k] | (p[17 + 2 * k] << 8);
      found = true;
    }
    if (found) break;
    size_t keep = std::min(held, kKeep);
    std::memmove(buffer.data(), buffer.data() + held - keep, keep);
    held = keep;
  }
  close(fd);
  return found;
}

// Every listed file must carry a mark; one missing or unreadable file fails the whole query. On a
// tie the earlier file in the list keeps its place.
bool Newest(FileVersion* out, std::string* name) {
  FileVersion best;
  if (!ReadMark(PathOf(kProgramFiles[0]), &best)) return false;
  std::string bestName = kProgramFiles[0];
  for (int i = 1; i < kProgramFileCount; ++i) {
    FileVersion v;
    if (!ReadMark(PathOf(kProgramFiles[i]), &v)) return false;
    if (v.NewerThan(best)) {
      best = v;
      bestName = kProgramFiles[i];
    }
  }
  *out = best;
  *name = bestName;
  return true;
}

// Part `index` of a file's version, or of the newest for kVersionAllFiles.
int Part(const char* file, int index) {
  // A failed lookup gives 0, which callers cannot tell from a real 0; FileVersionGet reports
  // failure separately.
  FileVersion v;
  std::string name;
  bool ok = file && std::strcmp(file, kVersionAllFiles) == 0 ? Newest(&v, &name) : ReadMark(PathOf(file), &v);
  return ok ? v.part[index] : 0;
}

}  // namespace

const char* ProgramFileName(int index) {
  return index >= 0 && index < kProgramFileCount ? kProgramFiles[index] : nullptr;
}

// Null outputs are skipped, and on failure none are changed. Unlike the single-part getters below,
// this does not treat kVersionAllFiles specially.
bool FileVersionGet(const char* file, int* major, int* minor, int* build, int* revision) {
  FileVersion v;
  if (!ReadMark(PathOf(file), &v)) return false;
  int* outs[4] = {major, minor, build, revision};
  for (int k = 0; k < 4; ++k)
    if (outs[k]) *outs[k] = v.part[k];
  return true;
}

bool FileVersionNewest(int* major, int* minor, int* build, int* revision, char* fileName) {
  // With nowhere to put a result, return before reading all the files.
  if (!major && !minor && !build && !revision && !fileName) return false;
  FileVersion v;
  std::string name;
  if (!Newest(&v, &name)) return false;
  int* outs[4] = {major, minor, build, revision};
  for (int k = 0; k < 4; ++k)
    if (outs[k]) *outs[k] = v.part[k];
  if (fileName) std::snprintf(fileName, kVersionFileNameSize, "%s", name.c_str());
  return true;
}

int FileVersionMajor(const char* file) { return Part(file, 0); }
int FileVersionMinor(const char* file) { return Part(file, 1); }
int FileVersionBuild(const char* file) { return Part(file, 2); }
int FileVersionRevision(const char* file) { return Part(file, 3); }

int VersionGetText(char* out) {
  if (!out) return 1;
  int v[4];
  if (!FileVersionNewest(&v[0], &v[1], &v[2], &v[3], nullptr)) {
    std::snprintf(out, kVersionTextSize, "%s", "No version information available.");
    return 1;
  }
  std::snprintf(out, kVersionTextSize, "Version %02d.%02d.%02d.%03d", v[0], v[1], v[2], v[3]);
  return 0;
}

// Returns 0 on success, 1 for a null buffer, or the engine's own status, in which case out is left
// empty.
int EngineVersionText(char* out) {
  if (!out) return 1;
  out[0] = 0;
  int16_t major = 0, minor = 0;
  char kind = 0;
  int16_t st = NxVersion(&major, &minor, &kind);
  if (st != 0) return st;
  // Major version 5 overrides the reported kind, so this must come before the switch.
  if (major == 5) kind = 'D';
  std::string words;
  switch (kind) {
    case 'D': words = "for DOS"; break;
    case 'N': words = "Requester"; break;
    case 'P': words = "OS/2"; break;
    case 'W': words = "for Windows"; break;
    case 'S': {
      // The record manager keeps its files in SQLite: name the one loaded.
      words = "on SQLite";
      using LibVersion = const char* (*)();
      // Searches the libraries already loaded, so there is no link-time dependency; if the symbol
      // is absent the text just omits the number.
      auto libVersion = reinterpret_cast<LibVersion>(dlsym(RTLD_DEFAULT, "sqlite3_libversion"));
      if (libVersion && libVersion()) words += std::string(" ") + libVersion();
      break;
    }
    default: break;
  }
  std::snprintf(out, kEngineTextSize, "Nexdb %s Version %d.%d", words.c_str(), major, minor);
  return 0;
}

char* VersionSizeText(double bytes, char* out, size_t size) {
  if (!out || size == 0) return out;
  constexpr double kGB = 1073741824.0, kMB = 1048576.0;
  double value = bytes / 1024.0;
  const char* unit = " KB";
  // The limits are strict: exactly 1048576 bytes is shown as 1024 KB, while 1572864 becomes 1.5 in
  // MB.
  if (bytes > kGB) {
    value = bytes / kGB;
    unit = " GB";
  } else if (bytes > kMB) {
    value = bytes / kMB;
    unit = " MB";
  }
  char number[48];
  PkNumberFormat(value, 2, 0, number, sizeof number);
  std::snprintf(out, size, "%s%s", number, unit);
  return out;
}

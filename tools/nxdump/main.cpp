// nxdump: shows what is inside record-manager files, without changing them.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dump.h"

namespace {

// Picks one of four read-only commands from the arguments: dump the records of one file, show a
// file's statistics, list a folder, or verify a folder. main parses everything first, then makes
// one call, and that call's result is the exit code. The file commands open a handle, let
// ReadStats fill a FileStats, and close the handle before reporting a failure. The folder commands
// get their names through NxListFiles, join them to the folder with InFolder, and carry on past a
// file that fails. Results go to stdout and errors to stderr.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void PrintHelp(std::FILE* out) {
  std::fputs(
      "Usage: nxdump FILE [--key N]   the records of FILE in the order of key N (default 0)\n"
      "       nxdump --stat FILE      record length, page size, flags, record count and keys\n"
      "       nxdump --status DIR     the record manager's version and every data file of DIR\n"
      "       nxdump --verify DIR     checks DIR's database file whole, naming the data files\n"
      "                               a damage touches, then every data file and its keys;\n"
      "                               the exit code is 1 when anything fails\n"
      "       nxdump --help\n"
      "Files are opened read-only. The exit code is 0 on success.\n",
      out);
}

// Returns the exit code so that main can report a bad argument and leave in one statement. The
// help goes to stderr here, and to stdout only for --help.
int Usage(const char* message) {
  std::fprintf(stderr, "nxdump: %s\n", message);
  PrintHelp(stderr);
  return kExitUsage;
}

int Fail(const std::string& what, int16_t status) {
  std::fprintf(stderr, "nxdump: %s: %s (status %d)\n", what.c_str(), nxdump::StatusText(status), status);
  return kExitFailure;
}

// Accepts a whole decimal number from 0 to 118 and leaves *key alone on failure. errno is cleared
// first because strtol sets it on overflow but never resets it. end == text catches an empty
// argument, and *end catches a tail as in "3x". The upper bound is repeated in the message main
// prints.
bool ParseKey(const char* text, int* key) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (errno || end == text || *end || v < 0 || v > 118) return false;
  *key = static_cast<int>(v);
  return true;
}

int StatCommand(const char* path) {
  int16_t h = 0;
  int16_t st = NxOpen(&h, path, nx::kModeReadOnly);
  if (st != nx::kOk) return Fail(path, st);
  nxdump::FileStats stats;
  st = nxdump::ReadStats(h, &stats);
  if (st == nx::kOk) nxdump::PrintStats(stdout, path, stats);
  // Closed on both outcomes of ReadStats, so the handle is released before Fail prints.
  NxClose(h);
  return st == nx::kOk ? 0 : Fail(path, st);
}

int DumpCommand(const char* path, int key) {
  int16_t h = 0;
  int16_t st = NxOpen(&h, path, nx::kModeReadOnly);
  if (st != nx::kOk) return Fail(path, st);
  nxdump::FileStats stats;
  st = nxdump::ReadStats(h, &stats);
  if (st != nx::kOk) {
    NxClose(h);
    return Fail(path, st);
  }
  // keyOf has one entry per segment, so a key of several segments appears several times: {0, 0, 1}
  // accepts keys 0 and 1 and refuses 2. A file without keys is refused even for the default key 0.
  // The check comes before the heading, so a bad key prints nothing to stdout.
  if (std::find(stats.keyOf.begin(), stats.keyOf.end(), key) == stats.keyOf.end()) {
    NxClose(h);
    return Fail(std::string(path) + ": key " + std::to_string(key), nx::kInvalidKeyNumber);
  }
  // This count comes from the file's statistics, while the closing line gives the records
  // DumpRecords counted.
  std::printf("File %s, key %d, %d records\n\n", path, key, static_cast<int>(stats.spec.recordCount));
  long count = 0;
  st = nxdump::DumpRecords(stdout, h, stats, key, &count);
  NxClose(h);
  if (st != nx::kOk) {
    // stdout is buffered and stderr is not, so without the flush the error could appear ahead of
    // the records it follows.
    std::fflush(stdout);
    return Fail(std::string(path) + ": after " + std::to_string(count) + " records", st);
  }
  std::printf("%ld records\n", count);
  return 0;
}

// The data files of a folder's database, by the names they were created
// with. False (reported) when the folder has none to list.
bool FolderFiles(const char* dir, std::vector<std::string>* names) {
  std::vector<char> buffer(16384);
  int32_t count = 0;
  int16_t st = NxListFiles(dir, buffer.data(), static_cast<int32_t>(buffer.size()), &count);
  // The buffer grows fourfold while the list does not fit: 16 KiB, 64 KiB, and so on up to 64 MiB,
  // which is the sixth enlargement and the last try. If that is still too small, the status stays
  // set and is reported below.
  while (st == nx::kDataBufferLength && buffer.size() < (64u << 20)) {
    buffer.resize(buffer.size() * 4);
    st = NxListFiles(dir, buffer.data(), static_cast<int32_t>(buffer.size()), &count);
  }
  if (st == nx::kFileNotFound) {
    // A folder without a database simply holds no data files yet.
    struct stat sb;
    const bool there = stat(dir, &sb) == 0;
    if (there && S_ISDIR(sb.st_mode)) return true;
    // errno is read only when stat failed; after a successful stat it would say nothing about this
    // path.
    std::fprintf(stderr, "nxdump: %s: cannot read the folder: %s\n", dir, there ? "not a folder" : std::strerror(errno));
    return false;
  }
  if (st != nx::kOk) {
    Fail(std::string(dir) + ": cannot list the data files", st);
    return false;
  }
  // The names lie back to back, each ended by a zero byte, so the next one starts at the length
  // plus one: after "AB" at 0 comes the name at 3.
  const char* at = buffer.data();
  for (int32_t i = 0; i < count; ++i) {
    names->emplace_back(at);
    at += names->back().size() + 1;
  }
  return true;
}

// Adds a slash only where one is needed: "data" and "data/" both give "data/NAME", and an empty
// folder leaves the name relative.
std::string InFolder(const char* dir, const std::string& name) {
  std::string path = dir;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name;
}

int StatusCommand(const char* dir) {
  int16_t major = 0, minor = 0;
  char kind = 0;
  int16_t st = NxVersion(&major, &minor, &kind);
  if (st != nx::kOk) return Fail("record manager version", st);
  std::printf("Record manager version %d.%d", major, minor);
  // Prints the kind only if it is a visible ASCII character; the initial 0, blanks and control
  // characters are left out.
  if (kind > ' ' && kind < 0x7f) std::printf(" (%c)", kind);
  std::printf("\n");

  std::vector<std::string> names;
  if (!FolderFiles(dir, &names)) return kExitFailure;

  std::printf("Folder %s\n\n", dir);
  std::printf("%-24s %8s %5s %10s\n", "File", "Length", "Keys", "Records");
  int ours = 0, unreadable = 0;
  for (const std::string& name : names) {
    std::string path = InFolder(dir, name);
    int16_t h = 0;
    st = NxOpen(&h, path.c_str(), nx::kModeReadOnly);
    // Declared inside the loop so that each file starts with empty segment lists and nothing
    // carries over from the file before.
    nxdump::FileStats stats;
    if (st == nx::kOk) {
      // st carries the result of the open or of the read, whichever failed first, and the handle
      // is closed only if the open succeeded.
      st = nxdump::ReadStats(h, &stats);
      NxClose(h);
    }
    if (st == nx::kOk) {
      ++ours;
      std::printf("%-24s %8d %5d %10d\n", name.c_str(), stats.spec.recordLength, stats.spec.keyCount,
                  static_cast<int>(stats.spec.recordCount));
    } else {
      ++unreadable;
      std::printf("%-24s cannot be read: %s (status %d)\n", name.c_str(), nxdump::StatusText(st), st);
    }
  }
  std::printf("\n%d record-manager files", ours);
  if (unreadable) std::printf(", %d cannot be read", unreadable);
  std::printf("\n");
  // Unreadable files are counted in the summary but do not change the exit code; VerifyCommand is
  // the one that fails on them.
  return 0;
}

// The folder's database checked whole first: a damaged one is named, with
// the data files the damage touches, even when it is too damaged to open.
int16_t DatabaseCheck(const char* dir) {
  std::vector<char> buffer(16384);
  int32_t count = 0;
  int16_t st = NxVerifyFolder(dir, buffer.data(), static_cast<int32_t>(buffer.size()), &count);
  while (st == nx::kDataBufferLength && buffer.size() < (64u << 20)) {
    buffer.resize(buffer.size() * 4);
    st = NxVerifyFolder(dir, buffer.data(), static_cast<int32_t>(buffer.size()), &count);
  }
  // Only damage is printed here. Every other status, including success and a missing database,
  // goes back for VerifyCommand to judge.
  if (st != nx::kFileDamaged) return st;
  std::printf("%s: the folder's database file is %s (status %d)\n", InFolder(dir, nx::kFolderDatabase).c_str(),
              nxdump::StatusText(st), st);
  if (count == 0) std::printf("  its list of data files cannot be read: no data file of it can be named\n");
  const char* at = buffer.data();
  for (int32_t i = 0; i < count; ++i) {
    std::printf("  %-22s %s\n", at, nxdump::StatusText(st));
    at += std::strlen(at) + 1;
  }
  std::printf("\n");
  return st;
}

int VerifyCommand(const char* dir) {
  const int16_t database = DatabaseCheck(dir);
  // A missing database is let through because FolderFiles tells an empty folder from a path that
  // is no folder.
  if (database != nx::kOk && database != nx::kFileNotFound && database != nx::kFileDamaged)
    return Fail(std::string(dir) + ": cannot check the folder's database", database);
  std::vector<std::string> names;
  if (database == nx::kFileDamaged) {
    // What the damaged database still lets be read is checked file by file.
    std::vector<char> buffer(1 << 20);
    int32_t count = 0;
    // Fails without a message of its own, since DatabaseCheck has already printed the damage.
    if (NxListFiles(dir, buffer.data(), static_cast<int32_t>(buffer.size()), &count) != nx::kOk) return kExitFailure;
    // names.size() is the loop counter. The step reads names.back(), which works because it runs
    // after the body has added a name.
    for (const char* at = buffer.data(); static_cast<int32_t>(names.size()) < count; at += names.back().size() + 1)
      names.emplace_back(at);
  } else if (!FolderFiles(dir, &names)) {
    return kExitFailure;
  }
  int failed = 0;
  for (const std::string& name : names) {
    int16_t st = NxVerify(InFolder(dir, name).c_str());
    if (st == nx::kOk) {
      std::printf("%-24s OK\n", name.c_str());
    } else {
      ++failed;
      std::printf("%-24s %s (status %d)\n", name.c_str(), nxdump::StatusText(st), st);
    }
  }
  std::printf("\n%d files verified, %d failed\n", static_cast<int>(names.size()), failed);
  // A damaged database fails the run even if every data file passed.
  return failed || database == nx::kFileDamaged ? kExitFailure : 0;
}

}  // namespace

int main(int argc, char** argv) {
  enum class Mode { kDump, kStat, kStatus, kVerify } mode = Mode::kDump;
  const char* target = nullptr;
  int key = 0;
  bool keyGiven = false, optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // After "--" every argument is a target, so a file whose name starts with a dash can be given.
    if (!optionsEnd && a == "--") {
      optionsEnd = true;
    } else if (!optionsEnd && (a == "--help" || a == "-h")) {
      PrintHelp(stdout);
      return 0;
    } else if (!optionsEnd && a == "--stat") {
      mode = Mode::kStat;
    } else if (!optionsEnd && a == "--status") {
      mode = Mode::kStatus;
    } else if (!optionsEnd && a == "--verify") {
      mode = Mode::kVerify;
    } else if (!optionsEnd && (a == "--key" || a.rfind("--key=", 0) == 0)) {
      const char* v = nullptr;
      if (a == "--key") {
        if (i + 1 >= argc) return Usage("--key needs a key number");
        v = argv[++i];
      } else {
        // Skips the six characters of "--key=", so "--key=5" leaves "5".
        v = argv[i] + 6;
      }
      if (!ParseKey(v, &key)) return Usage("the key number must be 0 to 118");
      keyGiven = true;
    } else if (!optionsEnd && a.size() > 1 && a[0] == '-') {
      return Usage(("unknown option " + a).c_str());
    } else if (target) {
      return Usage("only one file or folder can be given");
    } else {
      target = argv[i];
    }
  }
  // Checked after the loop because options may also follow the target.
  if (!target) {
    if (mode == Mode::kStatus) return Usage("--status needs a folder");
    if (mode == Mode::kVerify) return Usage("--verify needs a folder");
    return Usage("no file given");
  }
  if (keyGiven && mode != Mode::kDump) return Usage("--key goes with a record dump only");
  switch (mode) {
    case Mode::kStat: return StatCommand(target);
    case Mode::kStatus: return StatusCommand(target);
    case Mode::kVerify: return VerifyCommand(target);
    case Mode::kDump: break;
  }
  return DumpCommand(target, key);
}

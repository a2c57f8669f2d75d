// zorinst: installs the base folders of a built program folder (ZOR4BASE,
// ZORCDICT) into an installed one; `cmake --install` runs it after copying
// the libraries and programs. The help files, company templates and form
// files beside them are copied as plain files.
//
// Each data file of the build replaces the installed one through the record
// manager, so the users' own files that share the folder's database (the
// company list, the station file, the printers) stay as they are; those are
// only copied when missing. Company folders are never touched. A file that
// is already equal is left alone, so installing again changes nothing a
// running program could notice.
//
// Last, each folder's write-ahead log is folded into its database and
// removed: users who cannot write an installed folder open it read-only,
// which needs a database without a log beside it.
#include <sqlite3.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "nexdb/nexdb.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kBaseFolders[] = {"ZOR4BASE", "ZORCDICT"};
// The users' own files in the base folder (the company list, stations,
// printers and window places): kept when installing again.
constexpr const char* kUsersFiles[] = {"ZORCID.DB", "ZORSTN.DB", "WZORPRN.DB", "ZORWPOS.DB"};

bool UsersFile(const std::string& name) {
  for (const char* u : kUsersFiles)
    if (strcasecmp(u, name.c_str()) == 0) return true;
  return false;
}

int16_t ListFiles(const std::string& folder, std::vector<std::string>* names) {
  std::vector<char> buffer(8192);
  int32_t count = 0;
  int16_t s;
  while ((s = NxListFiles(folder.c_str(), buffer.data(), static_cast<int32_t>(buffer.size()), &count)) ==
         nx::kDataBufferLength)
    buffer.resize(buffer.size() * 2);
  if (s != nx::kOk) return s;
  const char* p = buffer.data();
  for (int32_t i = 0; i < count; ++i) {
    names->emplace_back(p);
    p += names->back().size() + 1;
  }
  return nx::kOk;
}

// One open data file, closed on every way out.
class OpenFile {
 public:
  explicit OpenFile(const std::string& path) { status_ = NxOpen(&handle_, path.c_str(), nx::kModeReadOnly); }
  ~OpenFile() {
    if (status_ == nx::kOk) NxClose(handle_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  bool ok() const { return status_ == nx::kOk; }
  int16_t handle() const { return handle_; }

 private:
  int16_t handle_ = 0;
  int16_t status_ = nx::kIoError;
};

// The same file specification, keys and records in key order.
bool SameFile(const std::string& a, const std::string& b) {
  OpenFile fa(a), fb(b);
  if (!fa.ok() || !fb.ok()) return false;
  std::vector<char> sa(16384), sb(16384);
  uint16_t la = 0, lb = 0;
  if (NxStat(fa.handle(), sa.data(), static_cast<uint16_t>(sa.size()), &la) != nx::kOk ||
      NxStat(fb.handle(), sb.data(), static_cast<uint16_t>(sb.size()), &lb) != nx::kOk || la != lb ||
      std::memcmp(sa.data(), sb.data(), la) != 0)
    return false;
  std::vector<char> ra(65536), rb(65536);
  char ka[nx::kMaxKeyLength + 1], kb[nx::kMaxKeyLength + 1];
  int16_t op = nx::kOpGetFirst;
  for (;;) {
    int16_t s1 = NxRead(op, fa.handle(), ka, ra.data(), static_cast<int32_t>(ra.size()));
    int16_t s2 = NxRead(op, fb.handle(), kb, rb.data(), static_cast<int32_t>(rb.size()));
    if (s1 != s2) return false;
    if (s1 == nx::kEndOfFile) return true;
    if (s1 != nx::kOk) return false;
    int32_t n = NxLastLength(fa.handle());
    if (n != NxLastLength(fb.handle()) || std::memcmp(ra.data(), rb.data(), static_cast<size_t>(n)) != 0)
      return false;
    op = nx::kOpGetNext;
  }
}

// The record-manager part; runs in a child process, whose connections to
// the folders' databases end with it.
int CopyFolders(const std::string& from, const std::string& to) {
  for (const char* sub : kBaseFolders) {
    std::string source = from + "/" + sub, target = to + "/" + sub;
    std::vector<std::string> names;
    int16_t s = ListFiles(source, &names);
    if (s != nx::kOk) {
      std::fprintf(stderr, "zorinst: the data files of %s cannot be listed (status %d)\n", source.c_str(), s);
      return 1;
    }
    for (const std::string& name : names) {
      std::string src = source + "/" + name, dst = target + "/" + name;
      bool there = NxExists(dst.c_str()) == nx::kOk;
      if (there && (UsersFile(name) || SameFile(src, dst))) {
        std::printf("-- Up-to-date: %s\n", dst.c_str());
        continue;
      }
      s = NxCopy(src.c_str(), dst.c_str(), 1);
      if (s != nx::kOk) {
        std::fprintf(stderr, "zorinst: %s cannot be installed (record manager status %d)%s\n", dst.c_str(), s,
                     s == nx::kFileLocked ? ": a running program has it open; end it and install again" : "");
        return 1;
      }
      std::printf("-- Installing: %s\n", dst.c_str());
    }
  }
  return 0;
}

// Help files, company templates and form files.
bool PlainBaseFile(const std::string& ext) {
  for (const char* e : {".HLP", ".ZIP", ".FMT"})
    if (strcasecmp(ext.c_str(), e) == 0) return true;
  return false;
}

// The plain files beside the data files: copied when missing or different.
bool CopyPlainFiles(const std::string& from, const std::string& to) {
  for (const char* sub : kBaseFolders) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(from + "/" + sub, ec)) {
      const std::string name = e.path().filename().string();
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || !PlainBaseFile(ext)) continue;
      const std::string dst = to + "/" + sub + "/" + name;
      std::error_code same;
      if (fs::exists(dst, same) && fs::file_size(dst, same) == e.file_size()) {
        std::ifstream a(e.path(), std::ios::binary), b(dst, std::ios::binary);
        if (std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b))) {
          std::printf("-- Up-to-date: %s\n", dst.c_str());
          continue;
        }
      }
      fs::copy_file(e.path(), dst, fs::copy_options::overwrite_existing, ec);
      if (ec) {
        std::fprintf(stderr, "zorinst: %s cannot be installed: %s\n", dst.c_str(), ec.message().c_str());
        return false;
      }
      std::printf("-- Installing: %s\n", dst.c_str());
    }
    if (ec) {
      std::fprintf(stderr, "zorinst: %s/%s cannot be read: %s\n", from.c_str(), sub, ec.message().c_str());
      return false;
    }
  }
  return true;
}

// Folds the log into the database; the last connection to close removes
// the log and the shared-memory file.
bool FoldLog(const std::string& folder) {
  std::string db = folder + "/" + nx::kFolderDatabase;
  sqlite3* c = nullptr;
  int rc = sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(c, 5000);
    rc = sqlite3_exec(c, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) std::fprintf(stderr, "zorinst: %s: %s\n", db.c_str(), c ? sqlite3_errmsg(c) : "cannot open");
  sqlite3_close(c);
  std::error_code ec;
  if (fs::exists(db + "-wal", ec)) {
    std::fprintf(stderr,
                 "zorinst: %s is open in a running program; its log stays until the program ends, and users\n"
                 "who cannot write the folder can start only after that.\n",
                 folder.c_str());
  }
  return rc == SQLITE_OK;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zorinst BUILT-PROGRAM-FOLDER INSTALLED-PROGRAM-FOLDER\n");
    return 2;
  }
  std::string from = argv[1], to = argv[2];
  for (const char* sub : kBaseFolders) {
    std::error_code ec;
    fs::create_directories(to + "/" + sub, ec);
    if (ec) {
      std::fprintf(stderr, "zorinst: %s/%s cannot be made: %s\n", to.c_str(), sub, ec.message().c_str());
      return 1;
    }
  }
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("zorinst: fork");
    return 1;
  }
  if (pid == 0) {
    int rc = CopyFolders(from, to);
    std::fflush(stdout);
    _exit(rc);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  bool ok = CopyPlainFiles(from, to);
  for (const char* sub : kBaseFolders) ok = FoldLog(to + "/" + sub) && ok;
  return ok ? 0 : 1;
}

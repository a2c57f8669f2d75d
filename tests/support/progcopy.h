// A program folder of a test's own: the build's program and its base
// folders copied (the company list and station file are written there), its
// libraries linked, so that a test may run the program as a station without
// touching the build's folder.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace progcopy {

// Files another process keeps beside a database while it has it open: they
// come and go under a copy, and a copy of them belongs to nobody.
inline bool Transient(const std::string& name) {
  auto ends = [&](const char* tail) {
    const std::string t = tail;
    return name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
  };
  return name == "nexdb.lock" || ends("-wal") || ends("-shm") || ends("-journal");
}

// A folder copied file by file, leaving out what other test processes open
// meanwhile (a file that vanishes during the copy is not an error).
inline void FolderCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
  namespace fs = std::filesystem;
  fs::create_directories(to);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(from, ec)) {
    const std::string name = entry.path().filename();
    if (Transient(name)) continue;
    if (entry.is_directory(ec))
      FolderCopy(entry.path(), to / name);
    else
      fs::copy_file(entry.path(), to / name, fs::copy_options::overwrite_existing, ec);
  }
}

// dir/prog, a copy of the build's program folder without its company folders.
inline std::string ProgramCopy(const std::string& dir) {
  namespace fs = std::filesystem;
  const std::string prog = dir + "/prog";
  fs::create_directories(prog);
  for (const auto& entry : fs::directory_iterator(VANTREL_PROG_DIR)) {
    const std::string name = entry.path().filename();
    if (name == "ZORFILES" || name == "zorrc" || Transient(name)) continue;
    if (entry.path().extension() == ".so")
      fs::create_symlink(entry.path(), prog + "/" + name);
    else if (entry.is_directory())
      FolderCopy(entry.path(), prog + "/" + name);
    else
      fs::copy(entry.path(), prog + "/" + name);
  }
  return prog;
}

// Another station for a test: the program copied into a temporary folder of
// its own (Prog() empty when the folder could not be made), removed after.
class Station {
 public:
  Station() {
    if (mkdtemp(dir_.data()) != nullptr) prog_ = ProgramCopy(dir_);
  }
  ~Station() {
    if (!prog_.empty()) std::filesystem::remove_all(dir_);
  }
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;
  // The program's folder; its vantrel runs the station.
  const std::string& Prog() const { return prog_; }

 private:
  std::string dir_ = "/tmp/vantrel-station-XXXXXX";
  std::string prog_;
};

}  // namespace progcopy

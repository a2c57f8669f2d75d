// A program folder of a test's own: the program and its base folders copied
// (the company list and station file are written there), the libraries
// linked; and companies made from its sample company.
#pragma once
#include <filesystem>
#include <string>

namespace hostprog {

inline void LocksRemove(const std::string& folder) {
  std::error_code ec;
  std::filesystem::remove(folder + "/nexdb.lock", ec);
}

// dir/prog, a copy of the build's program folder without its company folders.
inline std::string ProgramCopy(const std::string& dir) {
  namespace fs = std::filesystem;
  const std::string prog = dir + "/prog";
  fs::create_directories(prog);
  for (const auto& entry : fs::directory_iterator(VANTREL_PROG_DIR)) {
    const std::string name = entry.path().filename();
    if (name == "ZORFILES" || name == "zorrc") continue;
    if (entry.path().extension() == ".so")
      fs::create_symlink(entry.path(), prog + "/" + name);
    else
      fs::copy(entry.path(), prog + "/" + name, fs::copy_options::recursive);
  }
  for (const char* folder : {"/ZOR4BASE", "/ZORCDICT", "/SAMPDATA"}) LocksRemove(prog + folder);
  return prog;
}

// A complete company in folder: the sample company's files.
inline void CompanyMake(const std::string& prog, const std::string& folder) {
  std::filesystem::copy(prog + "/SAMPDATA", folder, std::filesystem::copy_options::recursive);
  LocksRemove(folder);
}

}  // namespace hostprog

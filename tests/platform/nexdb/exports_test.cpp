// The record manager's boundary: its shared library exports the calls of
// nexdb.h (and SQLite's) and nothing of its insides nor SQLite's, so no
// other library can come to depend on them, nor on the instances of
// standard-library templates it made for itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run.h"

namespace {

const std::set<std::string> kInterface = {
    "NxAbort",        "NxBegin",         "NxChangeStamp",    "NxClose",          "NxCollatingSequence", "NxCopy",
    "NxCreate",       "NxDamagedFiles",  "NxDelete",        "NxEnd",            "NxExists",            "NxFaultClear",
    "NxFaultSet",     "NxFileSize",      "NxFolderMark",     "NxFolderScratch",  "NxGetDefaults",       "NxGetPathBlock",
    "NxIdle",         "NxInWriteTransaction", "NxKeyDef",        "NxLastLength",     "NxListFiles",         "NxOpen",
    "NxPosition",     "NxRead",          "NxRecordClose",    "NxRecordCount",       "NxRecordCreate",
    "NxRecordData",   "NxRecordFree",    "NxRecordHandle",   "NxRecordInsert",      "NxRecordKey",
    "NxRecordOpen",   "NxRecordRead",    "NxRename",         "NxRetryWait",         "NxSavepoint",
    "NxSavepointRelease", "NxSavepointRollback", "NxServerCreateCompany", "NxServerMessage", "NxServerRoundTrips", "NxSetDefaults",
    "NxSetPathBlock", "NxStat",          "NxSupIndexCreate", "NxSupIndexDrop",      "NxTempIndexCreate",
    "NxTempIndexDrop", "NxUnlock",
    "NxVerify", "NxVerifyFolder",       "NxVersion",       "NxWrite",
};

std::string Library() {
  const char* env = std::getenv("VANTREL_PROG_DIR");
  return std::string(env && *env ? env : VANTREL_PROG_DIR) + "/libnexdb.so";
}

// Demangled names of the library's exported definitions, as nm lists them.
std::vector<std::string> Exported() {
  const std::string nm = testrun::FindInPath("nm");
  EXPECT_FALSE(nm.empty()) << "nm (binutils) is not on PATH";
  if (nm.empty()) return {};
  testrun::Result r = testrun::Run({nm, "-D", "--defined-only", "-C", Library()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> names;
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    // "<address> <type> <name>"; the name may hold blanks.
    const size_t type = line.find(' ');
    if (type != std::string::npos && type + 3 <= line.size()) names.push_back(line.substr(type + 3));
  }
  return names;
}

bool FromStandardLibrary(const std::string& name) {
  for (const char* ns : {"std::", "__gnu_cxx::"})
    if (name.rfind(ns, 0) == 0 || name.find(std::string(" for ") + ns) != std::string::npos) return true;
  return false;
}

// SQLite's own calls: the library carries the process's one copy of it, for
// the tools and libraries that reach a database directly.
bool SqliteCall(const std::string& name) {
  for (const char* p : {"sqlite3_", "sqlite3changegroup_", "sqlite3changeset_", "sqlite3rebaser_", "sqlite3session_"})
    if (name.rfind(p, 0) == 0) return true;
  return false;
}

TEST(NexdbExports, TheLibraryExportsItsCallsAndNoInternals) {
  std::set<std::string> calls;
  for (const std::string& name : Exported()) {
    if (SqliteCall(name)) continue;
    EXPECT_EQ(name.find("nx::"), std::string::npos) << "an internal leaves the library: " << name;
    EXPECT_FALSE(FromStandardLibrary(name)) << "a standard-library instance leaves the library: " << name;
    calls.insert(name.substr(0, name.find('(')));
  }
  EXPECT_EQ(calls, kInterface);
}

}  // namespace

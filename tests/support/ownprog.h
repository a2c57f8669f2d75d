// Program and base folders of a test's own, copies of the build's data
// files: a run over every file (a recovery, a conversion) also writes the
// program-wide files, which the tests share.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "nexdb/nexdb.h"

namespace ownprog {

inline void CopyDataFiles(std::string from, const std::string& to) {
  while (!from.empty() && from.back() == '/') from.pop_back();
  std::filesystem::create_directories(to);
  std::vector<char> names(1 << 16);
  int32_t count = 0;
  ASSERT_EQ(NxListFiles(from.c_str(), names.data(), int32_t(names.size()), &count), 0) << from;
  const char* name = names.data();
  for (int32_t i = 0; i < count; ++i, name += std::strlen(name) + 1)
    ASSERT_EQ(NxCopy((from + "/" + name).c_str(), (to + "/" + name).c_str()), 0) << name;
  // The plain files beside them (messages, forms).
  for (const auto& e : std::filesystem::directory_iterator(from)) {
    const std::string leaf = e.path().filename().string();
    if (e.is_regular_file() && leaf.rfind("nexdb.", 0) != 0)
      std::filesystem::copy_file(e.path(), to + "/" + leaf, std::filesystem::copy_options::overwrite_existing);
  }
}

// The data paths: the program folder dir + "/prog", the company folder dir.
inline void Use(const std::string& dir) {
  const std::string prog = dir + "/prog";
  CopyDataFiles(BasePath(), prog + "/ZOR4BASE");
  CopyDataFiles(std::string(ProgramPath()) + "/ZORCDICT", prog + "/ZORCDICT");
  ASSERT_EQ(PathsSet(prog.c_str(), (dir + "/").c_str(), (prog + "/ZOR4BASE").c_str()), 0);
}

}  // namespace ownprog

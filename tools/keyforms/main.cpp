// keyforms FOLDER: every key or code field of the company in FOLDER that is
// not in the form the program keeps it in, one line each (file, record,
// field, bytes). The column dictionary is read from the program folder this
// tool lies in. Exit code 0 when none is found, 1 when some are, 2 when the
// folder or the dictionary cannot be read.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/startup.h"
#include "core/storedforms.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(argc == 2 ? stdout : stderr, "usage: keyforms FOLDER\n");
    return argc == 2 ? 0 : 2;
  }
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    std::fprintf(stderr, "keyforms: cannot find the program folder: %s\n", ec.message().c_str());
    return 2;
  }
  ZORCSetExePath(self.parent_path().c_str());
  std::vector<StoredFormFinding> findings;
  if (int st = StoredFormCheck(argv[1], &findings)) {
    std::fprintf(stderr, "keyforms: %s cannot be read (status %d)\n", argv[1], st);
    return 2;
  }
  for (const StoredFormFinding& f : findings) std::printf("%s\n", StoredFormFindingText(f).c_str());
  std::printf("%zu field%s not in the stored form\n", findings.size(), findings.size() == 1 ? "" : "s");
  return findings.empty() ? 0 : 1;
}

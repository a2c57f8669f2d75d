// zorrc empty KEYDEFS OUTPUT...: creates each OUTPUT as an empty data file of
// the data-file table (record length and page size from the table, keys from
// the compiled key definitions). Base files that the users fill themselves
// (printers, form variables) start this way.
#include <strings.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "keyspecs.h"
#include "nexdb/nexdb.h"
#include "rc.h"

namespace {

int Compile(const std::vector<std::string>& args) {
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: zorrc empty KEYDEFS OUTPUT...\n");
    return 2;
  }
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& out = args[i];
    std::string name = out.substr(out.rfind('/') + 1);
    const DataFileEntry* entry = DataFileByName(name.c_str(), false);
    if (!entry || entry->pageSize == 0) {
      std::fprintf(stderr, "zorrc empty: %s is not a data file the program creates\n", name.c_str());
      return 1;
    }
    std::vector<nx::NxKeySpec> specs;
    int keyCount = 0;
    if (rc::ReadKeySpecs(args[0], entry->name, "zorrc empty", &specs, &keyCount)) return 1;
    nx::NxFileSpec file{};
    file.recordLength = static_cast<int16_t>(entry->recordLength);
    file.pageSize = static_cast<int16_t>(entry->pageSize);
    file.keyCount = static_cast<int16_t>(keyCount);
    // Replaces an older copy: the build's file starts empty every time.
    int16_t st = NxCreate(out.c_str(), &file, specs.data(), static_cast<int16_t>(specs.size() * sizeof(nx::NxKeySpec)), 1);
    if (st) {
      std::fprintf(stderr, "zorrc empty: creating %s failed (status %d)\n", out.c_str(), st);
      return 1;
    }
  }
  return 0;
}

const bool kRegistered = rc::Register({"empty", "KEYDEFS OUTPUT...   empty data files of the base folder", &Compile});

}  // namespace

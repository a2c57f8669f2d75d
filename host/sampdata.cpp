// zorsample: makes the sample company in PROGRAM-FOLDER/SAMPDATA when it is
// missing: the company files, the preference records every command reads,
// the company named "Sample Company" and the current data-files version.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "company.h"
#include "core/companyversion.h"
#include "core/datafiles.h"
#include "core/filesversion.h"
#include "core/startup.h"
#include "nexdb/nexdb.h"
#include "settings/prefrecords.h"

namespace {

// Puts record under its key, replacing one that is there.
int Replace(int16_t h, void* record, int size) {
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, record, kPrefKeySize);
  char old[4096];
  if (NxRead(nx::kOpGetEqual, h, key, old, sizeof old) == 0) return NxWrite(nx::kOpUpdate, h, key, record, size);
  return NxWrite(nx::kOpInsert, h, key, record, size);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zorsample PROGRAM-FOLDER\n");
    return 2;
  }
  const std::string program = argv[1];
  const std::string folder = program + "/SAMPDATA";
  ZORCSetExePath(program.c_str());
  if (std::filesystem::exists(folder) && CompanyVersionDetect(folder.c_str(), nullptr) == kVersionNewest) return 0;
  CompanyReady ready = CompanyPrepare(folder, [](const std::vector<std::string>&) { return true; });
  if (!ready.ok) {
    for (const std::string& line : ready.message) std::fprintf(stderr, "zorsample: %s\n", line.c_str());
    return 1;
  }
  int16_t h = 0;
  if (int st = NxOpen(&h, (folder + "/" + FileName(kFileGnrl)).c_str(), nx::kModeNormal)) {
    std::fprintf(stderr, "zorsample: the general file cannot be opened: %d\n", st);
    return 1;
  }
  CompanyRec company{};
  std::memcpy(company.key, kPrefKeyCompany, sizeof company.key);
  std::snprintf(company.address.name, sizeof company.address.name, "Sample Company");
  FilesVersionRecord version;
  FilesVersionInit(&version);
  int st = Replace(h, &company, sizeof company);
  if (st == 0) st = Replace(h, &version, sizeof version);
  NxClose(h);
  if (st != 0 || CompanyVersionDetect(folder.c_str(), nullptr) != kVersionNewest) {
    std::fprintf(stderr, "zorsample: the sample company could not be completed (%d)\n", st);
    return 1;
  }
  return 0;
}

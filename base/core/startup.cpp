/*
 * Records the program, base, dictionary and company folders in the shared state and passes them on
 * through PathsSet. Loading the library sets the program folders from its own location; callers
 * may replace them later.
 */
#include "core/startup.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiles.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "nexdb/nexdb.h"

namespace {

// Clearing the field first leaves nothing of a longer earlier path behind the new one. Text is cut
// to kFolderSize - 1 characters.
void FolderStore(char* field, const std::string& text) {
  std::memset(field, 0, kFolderSize);
  std::snprintf(field, kFolderSize, "%s", text.c_str());
}

// The library's own folder, from where the loader found it.
std::string OwnFolder() {
  // Looks up the address of this very function, so the path is that of the module containing it:
  // "/opt/app/lib.so" gives "/opt/app".
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&OwnFolder), &info) || !info.dli_fname) return {};
  std::string path = info.dli_fname;
  size_t cut = path.rfind('/');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

}  // namespace

int ZORCSetExePath(const char* folder) {
  if (!folder) return 0;
  SharedState* st = SharedStateGet();
  std::string program = folder;
  FolderStore(st->programFolder, program);
  FolderStore(st->baseFolder, program + "/ZOR4BASE");
  FolderStore(st->dictionaryFolder, program + "/ZORCDICT");
  // PathsSet replaces the folders it is given; keep the company folder it has.
  std::string company = DataPath();
  PathsSet(st->programFolder, company.c_str(), st->baseFolder);
  return 0;
}

int ZORCSetFilesPath(const char* folder) {
  if (!folder) return 0;
  SharedState* st = SharedStateGet();
  FolderStore(st->companyFolder, folder);
  // PathsSet takes three folders, so the current program and base are read and passed back.
  std::string program = ProgramPath();
  std::string base = BasePath();
  PathsSet(program.c_str(), st->companyFolder, base.c_str());
  return 0;
}

// Tests by really opening the file, with the open's own code left in status. An empty or null
// folder leaves the bare file name.
int FileCanOpenInFolder(int number, const char* folder, int* status) {
  std::string path = folder ? folder : "";
  if (!path.empty() && path.back() != '/') path += '/';
  path += FileName(number);
  FileHandle file;
  int st = file.OpenPath(path.c_str());
  if (status) *status = st;
  return st == nx::kOk ? 1 : 0;
}

__attribute__((constructor)) static void ZorBaseLoad() { ZORCSetExePath(OwnFolder().c_str()); }

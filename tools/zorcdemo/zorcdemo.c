/* zorcdemo PROGRAM-FOLDER COMPANY-FOLDER: loads libZorBase.so from its own
   folder, makes PROGRAM-FOLDER the program folder, starts a session on the company folder, prints the data-files
   version, whether the folder holds company files and the company list, and
   stops the session. Exit 0 when done, 1 on a bad call, 2 when the library or
   a function cannot be loaded, 3 when the session does not start. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>

#include "zorbase_load.h"
#include "zorc.h"

typedef int (*SetFn)(const char*);
typedef int32_t (*StartFn)(const char*, const char*);
typedef int32_t (*StopFn)(void);
typedef int32_t (*VersionFn)(const char*, int32_t*);
typedef int32_t (*FilesFn)(const char*, int32_t*);
typedef int32_t (*CidFn)(int32_t, char*, int32_t, char*, int32_t, int32_t*, char*);

static void* Find(void* lib, const char* name) { return ZorBaseFind(lib, "zorcdemo", name); }

int main(int argc, char** argv) {
  void* lib;
  SetFn setExe;
  StartFn start;
  StopFn stop;
  VersionFn version;
  FilesFn files;
  CidFn first, next;
  int32_t missing = 0, found = 0, number = 0, has, more;
  char name[19], folder[144], kind = 0;

  if (argc != 3) {
    fprintf(stderr, "usage: zorcdemo PROGRAM-FOLDER COMPANY-FOLDER\n");
    return 1;
  }
  /* The libraries stand beside the program. */
  lib = ZorBaseLoad("zorcdemo");
  if (!lib) return 2;
  *(void**)&setExe = Find(lib, "ZORCSetExePath");
  *(void**)&start = Find(lib, "ZORCStartSession");
  *(void**)&stop = Find(lib, "ZORCStopSession");
  *(void**)&version = Find(lib, "ZORCDataFilesVersion");
  *(void**)&files = Find(lib, "ZORCFilesInFolder");
  *(void**)&first = Find(lib, "ZORCGetFirstAppCID");
  *(void**)&next = Find(lib, "ZORCGetNextAppCID");
  if (!setExe || !start || !stop || !version || !files || !first || !next) {
    dlclose(lib);
    return 2;
  }
  setExe(argv[1]);
  if (!start(argv[1], argv[2])) {
    fprintf(stderr, "zorcdemo: the session did not start\n");
    dlclose(lib);
    return 3;
  }
  printf("version %d\n", (int)version(argv[2], &missing));
  has = files(argv[2], &found);
  printf("files %s %d\n", has ? "yes" : "no", (int)found);
  for (more = first(0, name, sizeof name, folder, sizeof folder, &number, &kind); more;
       more = next(0, name, sizeof name, folder, sizeof folder, &number, &kind))
    printf("company %c %s|%s|%d\n", kind, name, folder, (int)number);
  stop();
  dlclose(lib);
  return 0;
}

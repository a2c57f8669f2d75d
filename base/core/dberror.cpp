#include "core/dberror.h"

#include <cstdio>

#include "core/datafiles.h"

namespace {

void ReportToStderr(const DbErrorReport& report) { std::fprintf(stderr, "%s\n", report.text); }

DbErrorHook g_hook = &ReportToStderr;

}  // namespace

DbErrorHook DbErrorHookSet(DbErrorHook hook) {
  DbErrorHook previous = g_hook;
  g_hook = hook ? hook : &ReportToStderr;
  return previous;
}

int MsgDbErrorPath(int status, int flag, int operation, const char* path, int openMode) {
  if (!path) path = "";
  char text[kPathBufferSize + 96];
  int n = std::snprintf(text, sizeof text, "Btrieve Error # %3d on file %s.", status, path);
  if (n > 0 && size_t(n) < sizeof text) {
    if (operation == -100)
      std::snprintf(text + n, sizeof text - n, " (open, mode %d)", openMode);
    else
      std::snprintf(text + n, sizeof text - n, " (operation %d)", operation);
  }
  g_hook(DbErrorReport{status, operation, openMode, path, text, 0, 0});
  return 0;
}

int MsgDbError(int status, int flag, int operation, int fileNumber, int openMode) {
  return MsgDbErrorPath(status, flag, operation, FilePath(fileNumber), openMode);
}

#include "filemenu.h"

#include "core/sharedstate.h"

namespace {
SharedState* g_shared;
}

bool FileMenuRegister() {
  if (!MenuHandlerIsRegistered(&FileMenuDispatch, 0)) MenuHandlerRegister(&FileMenuDispatch, 0);
  return MenuHandlerIsRegistered(&FileMenuDispatch, 0);
}

// No File-menu command has a handler yet: every one is refused.
int FileMenuDispatch(const char*) { return -1; }

__attribute__((constructor)) static void FileMenuLoad() {
  FileMenuRegister();
  g_shared = SharedStateGet();
}

__attribute__((destructor)) static void FileMenuUnload() { g_shared = nullptr; }

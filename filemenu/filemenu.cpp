#include "filemenu.h"

#include "commandtable.h"
#include "core/sharedstate.h"

namespace {
SharedState* g_shared;
}

bool FileMenuRegister() {
  if (!MenuHandlerIsRegistered(&FileMenuDispatch, kMenuSlotFile))
    MenuHandlerRegister(&FileMenuDispatch, kMenuSlotFile);
  return MenuHandlerIsRegistered(&FileMenuDispatch, kMenuSlotFile);
}

__attribute__((constructor)) static void FileMenuLoad() {
  FileMenuRegister();
  g_shared = SharedStateGet();
}

__attribute__((destructor)) static void FileMenuUnload() { g_shared = nullptr; }

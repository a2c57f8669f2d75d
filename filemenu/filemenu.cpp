/*
 * Hooks the File-menu dispatcher into its menu slot when the library is loaded and tests at
 * start-up that the base files exist. The load constructor also keeps the shared-state pointer
 * that the check uses, and unloading drops it.
 */
#include "filemenu.h"

#include <cstdio>
#include <string>

#include "commandtable.h"
#include "core/datafiles.h"
#include "core/sharedstate.h"
#include "panelkit/boxes.h"
#include "settings/systemdate.h"

namespace {
SharedState* g_shared;
}

bool FileMenuRegister() {
  if (!MenuHandlerIsRegistered(&FileMenuDispatch, kMenuSlotFile))
    MenuHandlerRegister(&FileMenuDispatch, kMenuSlotFile);
  return MenuHandlerIsRegistered(&FileMenuDispatch, kMenuSlotFile);
}

bool StartupBaseFilesCheck() {
  SharedState* st = g_shared ? g_shared : SharedStateGet();
  // Set before the check, so a missing file leaves 27 behind; nothing here resets it on success.
  st->result = 27;
  SessionDatesToday();
  int missing = 0;
  if (BaseFilesExist(st->baseFolder, &missing)) return true;
  char text[160];
  std::snprintf(text, sizeof text, " A file is missing from the Vantrel BASE subdirectory : %s ", FileName(missing));
  PkMessageBox({text}, nullptr, 0, kPkBoxPlain, nullptr);
  return false;
}

__attribute__((constructor)) static void FileMenuLoad() {
  FileMenuRegister();
  g_shared = SharedStateGet();
}

__attribute__((destructor)) static void FileMenuUnload() { g_shared = nullptr; }

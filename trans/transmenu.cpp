#include "transmenu.h"

#include "commandtable.h"
#include "core/menunotice.h"
#include "core/sharedstate.h"

namespace {
SharedState* g_shared;
}

bool TransMenuRegister() {
  if (!MenuHandlerIsRegistered(&TransMenuDispatch, kMenuSlotTrans))
    MenuHandlerRegister(&TransMenuDispatch, kMenuSlotTrans);
  return MenuHandlerIsRegistered(&TransMenuDispatch, kMenuSlotTrans);
}

int TransBomPrintScreen() {
  // The print screen of the bills of materials is not built yet.
  ScreenNotAvailableShow("Print Bill of Materials");
  return -1;
}

__attribute__((constructor)) static void TransMenuLoad() {
  TransMenuRegister();
  g_shared = SharedStateGet();
}

__attribute__((destructor)) static void TransMenuUnload() { g_shared = nullptr; }

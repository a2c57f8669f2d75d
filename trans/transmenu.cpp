/*
 * Puts the menu dispatcher into its slot when the library is loaded and holds the shared state's
 * pointer until unload; registration looks first, so a repeated call adds no second handler.
 */
#include "transmenu.h"

#include "commandtable.h"
#include "core/menunotice.h"
#include "core/sharedstate.h"
#include "maint/bom/bomprint_screen.h"

namespace {
SharedState* g_shared;
}

bool TransMenuRegister() {
  if (!MenuHandlerIsRegistered(&TransMenuDispatch, kMenuSlotTrans))
    MenuHandlerRegister(&TransMenuDispatch, kMenuSlotTrans);
  return MenuHandlerIsRegistered(&TransMenuDispatch, kMenuSlotTrans);
}

int TransBomPrintScreen(const char* code) { return BomPrintScreen(code); }

__attribute__((constructor)) static void TransMenuLoad() {
  TransMenuRegister();
  g_shared = SharedStateGet();
}

__attribute__((destructor)) static void TransMenuUnload() { g_shared = nullptr; }

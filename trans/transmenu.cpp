#include "transmenu.h"

#include "core/sharedstate.h"

namespace {
SharedState* g_shared;
}

bool TransMenuRegister() {
  if (!MenuHandlerIsRegistered(&TransMenuDispatch, 1)) MenuHandlerRegister(&TransMenuDispatch, 1);
  return MenuHandlerIsRegistered(&TransMenuDispatch, 1);
}

// No Transactions-menu command has a controller yet: every one is refused.
int TransMenuDispatch(const char*) { return -1; }

__attribute__((constructor)) static void TransMenuLoad() {
  TransMenuRegister();
  g_shared = SharedStateGet();
}

__attribute__((destructor)) static void TransMenuUnload() { g_shared = nullptr; }

#include "core/sharedstate.h"

#include <cstring>

#include "zormenu.h"

namespace {
SharedState g_state;  // zero at load
MenuHandler g_handlers[kMenuSlots];
}  // namespace

SharedState* SharedStateGet() { return &g_state; }

void PathBlockBuild(PathBlock* block) {
  std::memset(block, 0, sizeof *block);
  std::memcpy(block->programFolder, g_state.programFolder, kFolderSize);
  std::memcpy(block->baseFolder, g_state.baseFolder, kFolderSize);
  std::memcpy(block->dictionaryFolder, g_state.dictionaryFolder, kFolderSize);
  std::memcpy(block->companyFolder, g_state.companyFolder, kFolderSize);
  block->flag1 = 1;
  block->flag2 = 1;
}

bool MenuHandlerIsRegistered(MenuHandler handler, int slot) {
  if (slot < 0 || slot >= kMenuSlots) return false;
  return g_handlers[slot] == handler;
}

bool MenuHandlerRegister(MenuHandler handler, int slot) {
  if (handler && slot >= 0 && slot < kMenuSlots && !g_handlers[slot]) g_handlers[slot] = handler;
  return MenuHandlerIsRegistered(handler, slot);
}

int MenuCommandRun(int32_t command, const char* params) {
  int slot = MenuCommandSlot(command);
  if (slot < 0 || !g_handlers[slot]) return -1;
  g_state.command = command;
  return g_handlers[slot](params);
}

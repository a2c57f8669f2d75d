/*
 * Owns the one state block and the menu handler table that the rest of the process shares. Modules
 * register a handler per slot; running a command finds the slot, records the command in the state
 * and calls the handler.
 */
#include "core/sharedstate.h"

#include <cstring>

#include "zormenu.h"

namespace {
SharedState g_state;  // zero at load
MenuHandler g_handlers[kMenuSlots];
}  // namespace

SharedState* SharedStateGet() { return &g_state; }

bool PathBlockBuild(PathBlock* block) {
  std::memset(block, 0, sizeof *block);
  // Each folder keeps its terminator: a folder that fills its field is cut
  // and reported, never copied unterminated.
  bool fits = true;
  auto copy = [&fits](char* to, const char* from) {
    const size_t n = strnlen(from, kFolderSize);
    if (n >= kFolderSize) fits = false;
    // The memset above supplies the terminator, since at most kFolderSize - 1 bytes are copied.
    std::memcpy(to, from, n < kFolderSize ? n : kFolderSize - 1);
  };
  copy(block->programFolder, g_state.programFolder);
  copy(block->baseFolder, g_state.baseFolder);
  copy(block->dictionaryFolder, g_state.dictionaryFolder);
  copy(block->companyFolder, g_state.companyFolder);
  block->flag1 = 1;
  block->flag2 = 1;
  return fits;
}

bool MenuHandlerIsRegistered(MenuHandler handler, int slot) {
  if (slot < 0 || slot >= kMenuSlots) return false;
  return g_handlers[slot] == handler;
}

// The first handler keeps its slot. Registering the same one again still returns true, while a
// different one gets false.
bool MenuHandlerRegister(MenuHandler handler, int slot) {
  if (handler && slot >= 0 && slot < kMenuSlots && !g_handlers[slot]) g_handlers[slot] = handler;
  return MenuHandlerIsRegistered(handler, slot);
}

// Borrows the slot of sibling, but the handler finds command in the shared state.
int MenuCommandRunAs(int32_t command, int32_t sibling, const char* params) {
  int slot = MenuCommandSlot(sibling);
  if (slot < 0 || !g_handlers[slot]) return -1;
  g_state.command = command;
  return g_handlers[slot](params);
}

int MenuCommandRun(int32_t command, const char* params) {
  int slot = MenuCommandSlot(command);
  if (slot < 0 || !g_handlers[slot]) return -1;
  // Set before the call so the handler can read it; an unhandled command leaves the old value.
  g_state.command = command;
  return g_handlers[slot](params);
}

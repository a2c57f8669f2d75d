// Key binding of the ledger screens with a list: whether a key first needs
// the field's exit check and the list row's leave to pass.
#pragma once
#include <cstdint>

#include "panelkit/panelkit.h"

inline void LedgerKeyBind(PkKeyTable* keys, int32_t key, PkRoutine routine, bool fieldCheck, bool rowLeave,
                          const char* caption) {
  const int i = PkKeyBind(keys, key, routine);
  if (i < 0) return;
  keys->entries[i].flags[1] = fieldCheck ? 1 : 0;
  keys->entries[i].flags[2] = rowLeave ? 1 : 0;
  if (caption) PkKeyCaption(keys, key, caption);
}

/*
 * Runs an entry screen from opening its window to closing it. EntryFormRun stops at once if the
 * window fails to open; otherwise it sets up keys and routines before EntryFormRunClose takes
 * control. The two helpers can also serve callers that bind the keys themselves.
 */
#include "core/entryform.h"

#include <cstdio>

#include "core/screenfields.h"
#include "core/screenkeys.h"

bool EntryWindowOpen(TagForm* form, const EntryWindow& window) {
  ScreenColorsGet(form->window.colors, window.colors);
  std::snprintf(form->window.resource, sizeof form->window.resource, "%s", window.resource);
  if (PkWindowOpen(&form->window, window.top, window.left, window.bottom, window.right, kPkFrameDouble, 1, 32,
                   nullptr) != 0)
    return false;
  PkWindowPrepare(&form->window);
  return true;
}

bool EntryFormRunClose(TagForm* form) {
  PkFormRun(form);
  const bool escaped = PkFormEscaped(form);
  PkWindowClose(&form->window);
  return escaped;
}

bool EntryFormRun(TagForm* form, const EntryWindow& window, std::initializer_list<EntryKey> keys, PkRoutine start,
                  PkRoutine leave) {
  if (!EntryWindowOpen(form, window)) return false;
  ScreenKeysInit(&form->keys, window.keys, 0);
  for (const EntryKey& k : keys) {
    PkKeyBind(&form->keys, k.key, k.routine);
    if (!k.enabled) PkKeyEnable(&form->keys, k.key, false);
  }
  PkKeyFinish(&form->keys);
  form->startRoutine = start;
  form->leaveRoutine = leave;
  // How the form ended is dropped here: true means the screen ran, even if Esc ended it.
  EntryFormRunClose(form);
  return true;
}


// The window, keys and run of an entry screen that edits its records in one
// form and saves them with F10.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "panelkit/panelkit.h"

struct EntryWindow {
  const char* resource;        // the screen layout
  int top, left, bottom, right;
  unsigned keys;               // the standard keys (ScreenKeysInit flags)
  int colors;                  // kColors...
};

// One of the screen's own keys, bound after the standard ones.
struct EntryKey {
  int32_t key;
  PkRoutine routine;
  bool enabled = true;
};

// Opens the form's window on the layout, in the colours of its kind, and
// prepares it (the keys are left to the caller). False when it cannot open.
bool EntryWindowOpen(TagForm* form, const EntryWindow& window);
// Runs the form and closes its window: true when it ended by Esc.
bool EntryFormRunClose(TagForm* form);

// Opens the window, binds the keys, runs the form with its start and leave
// routines and closes the window. False when the window cannot open.
bool EntryFormRun(TagForm* form, const EntryWindow& window, std::initializer_list<EntryKey> keys, PkRoutine start,
                  PkRoutine leave);


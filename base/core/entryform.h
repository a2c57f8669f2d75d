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

// Opens the window, binds the keys, runs the form with its start and leave
// routines and closes the window. False when the window cannot open.
bool EntryFormRun(TagForm* form, const EntryWindow& window, std::initializer_list<EntryKey> keys, PkRoutine start,
                  PkRoutine leave);

// Esc: a form whose first field is not blank asks before it closes.
int32_t EntryFormLeave(TagForm* form);

#pragma once
// The small window the generation screens share: a date form with an F5
// lookup and an F10 that generates.
#include <cstdint>

#include "panelkit/panelkit.h"

struct GenScreenSetup {
  int16_t top, left, bottom, right;
  const char* layout;  // the window's layout name
  PkRoutine lookup;    // F5
  PkRoutine generate;  // F10
  PkRoutine start;
  PkRoutine refuse;
};

// Opens the window, binds the keys, runs the form and closes the window.
// 1 when the window could not be opened, else 0.
int GenScreenRun(TagForm* form, const GenScreenSetup& setup);

// The screen run-time exports only what its headers mark with this; everything
// else stays inside the library.
#pragma once
#define PANELKIT_EXPORT __attribute__((visibility("default")))

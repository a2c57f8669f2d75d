// What the main program hands the run-time at start: the launch data block
// (a launch text and a station id), the launch flag, the folder of the open
// company, and the window context of a calling program.
#pragma once
#include <cstddef>
#include <cstdint>

#include "panelkit/export.h"

inline constexpr int kPkLaunchTextSize = 292;
inline constexpr int kPkLaunchStationSize = 15;

#pragma pack(push, 1)
struct PkLaunchData {
  int32_t reserved[2];
  char text[kPkLaunchTextSize];            // empty when the program was started plainly
  char stationId[kPkLaunchStationSize];    // 14 characters and NUL; empty when none was given
  uint8_t pad[1];
};
#pragma pack(pop)
static_assert(sizeof(PkLaunchData) == 316);
static_assert(offsetof(PkLaunchData, text) == 8);
static_assert(offsetof(PkLaunchData, stationId) == 300);

// The process's one block; all zero until the main program fills it.
PANELKIT_EXPORT PkLaunchData* PkLaunchDataGet();
// Texts are cut to fit; null clears them.
PANELKIT_EXPORT void PkLaunchTextSet(const char* text);
PANELKIT_EXPORT void PkLaunchStationSet(const char* stationId);
// Whether a launch text was given.
PANELKIT_EXPORT bool PkLaunchTextGiven();

// Set by the main program when it starts the session itself.
PANELKIT_EXPORT void PkLaunchFlagSet(bool on);
PANELKIT_EXPORT bool PkLaunchFlag();

// The open company's data folder, as the company opening hands it over
// ("" before any).
PANELKIT_EXPORT void PkOpenFolderSet(const char* folder);
PANELKIT_EXPORT const char* PkOpenFolder();

// Three window values of a program that calls into the libraries; the
// run-time's own context is all zero.
struct PkWindowContext {
  int32_t window = 0;
  int32_t owner = 0;
  int32_t instance = 0;
};
// Returns the context that was in force, for the caller to put back.
PANELKIT_EXPORT PkWindowContext PkWindowContextSet(const PkWindowContext& context);
PANELKIT_EXPORT PkWindowContext PkWindowContextGet();

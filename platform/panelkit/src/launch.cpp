/*
 * Keeps one shared launch record, created on first use, which the Set functions fill and their
 * counterparts read back. PkWindowContextSet also returns the context it replaces, so a caller can
 * put it back.
 */
#include "panelkit/launch.h"

#include <cstdio>
#include <string>

namespace {

struct Launch {
  PkLaunchData data{};
  bool flag = false;
  std::string folder;
  PkWindowContext context;
};

Launch& L() {
  static Launch l;
  return l;
}

// Text that does not fit is cut and still zero-terminated; null becomes empty, which
// PkLaunchTextGiven reports as not given.
void Put(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

}  // namespace

PkLaunchData* PkLaunchDataGet() { return &L().data; }

void PkLaunchTextSet(const char* text) { Put(L().data.text, sizeof L().data.text, text); }

void PkLaunchStationSet(const char* stationId) {
  Put(L().data.stationId, sizeof L().data.stationId, stationId);
}

bool PkLaunchTextGiven() { return L().data.text[0] != 0; }

void PkLaunchFlagSet(bool on) { L().flag = on; }

bool PkLaunchFlag() { return L().flag; }

void PkOpenFolderSet(const char* folder) { L().folder = folder ? folder : ""; }

// The pointer belongs to the stored string and holds until the next PkOpenFolderSet.
const char* PkOpenFolder() { return L().folder.c_str(); }

PkWindowContext PkWindowContextSet(const PkWindowContext& context) {
  PkWindowContext previous = L().context;
  L().context = context;
  return previous;
}

PkWindowContext PkWindowContextGet() { return L().context; }

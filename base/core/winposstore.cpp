/*
 * Keeps window places per station in a file in the user's folder. WinPosOpen makes the single
 * store, whose constructor registers it with CVorWinPosition, and opens the file, creating it if
 * absent. LoadOrSave then copies between State() and the record with the same key until
 * WinPosClose ends the store.
 */
#include "core/winposstore.h"

#include <cstring>
#include <string>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/sharedstate.h"
#include "core/userfolder.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"

namespace {

WinPosStore* g_store = nullptr;
std::string g_path;

void Report(int status, int operation) { MsgDbErrorPath(status, 1, operation, g_path.c_str(), 0); }

// A user who may not write the base folder keeps no places: the windows
// stand where they are placed, without a box at every start.
void ReportOpen(int status, int operation) {
  if (status != nx::kPermissionDenied) Report(status, operation);
}

}  // namespace

WinPosStore::WinPosStore() { CVorWinPosition::SetObject(this); }

WinPosStore::~WinPosStore() { CVorWinPosition::SetObject(nullptr); }

bool WinPosStore::LoadOrSave(bool save) {
  if (handle <= 0) return false;
  TagWinPos rec{};
  PkTextCopy(rec.station, sizeof rec.station, SharedStateGet()->stationId);
  // Needed for a load as well, because the state supplies the key parts after the station.
  std::memcpy(&rec.state, State(), sizeof rec.state);
  if (save) {
    int16_t st = NxWrite(nx::kOpInsert, handle, &rec, &rec, sizeof rec);
    // Status 5 means the key is already on file. The old record is read only to make it current
    // for the update; its contents are not used.
    if (st == 5) {
      TagWinPos old{};
      TagWinPos key = rec;
      st = NxRead(nx::kOpGetEqual, handle, &key, &old, sizeof old);
      if (st == 0) st = NxWrite(nx::kOpUpdate, handle, nullptr, &rec, sizeof rec);
    }
    if (st != 0) {
      Report(st, nx::kOpUpdate);
      return false;
    }
    return true;
  }
  TagWinPos found{};
  TagWinPos key = rec;
  int16_t st = NxRead(nx::kOpGetEqual, handle, &key, &found, sizeof found);
  if (st == 0) {
    std::memcpy(State(), &found.state, sizeof found.state);
    return true;
  }
  // Status 4, no place kept under this key yet, passes silently and leaves State() as it was.
  if (st != 4) Report(st, nx::kOpGetEqual);
  return false;
}

int WinPosOpen(const char* name) {
  if (g_store) return 0;
  g_store = new WinPosStore;
  g_path = UserFolder();
  if (!g_path.empty() && g_path.back() != '/') g_path += '/';
  g_path += name ? name : kWinPosFileName;
  if (NxExists(g_path.c_str()) != 0) {
    nx::NxFileSpec spec{};
    spec.recordLength = sizeof(TagWinPos);
    spec.pageSize = 4096;
    spec.keyCount = 1;
    nx::NxKeySpec keys[3]{};
    // Three segments form one key at the front of the record, so LoadOrSave can pass a whole
    // record as key buffer.
    keys[0] = {1, 15, nx::kKeySegmented, 0, 0, 0, 0, 0, 0};
    keys[1] = {16, kPkWinPosNameSize, nx::kKeySegmented, 0, 0, 0, 0, 0, 0};
    keys[2] = {66, 1, 0, 0, 0, 0, 0, 0, 0};
    int16_t st = NxCreate(g_path.c_str(), &spec, keys, sizeof keys);
    if (st != 0 && st != 59) {
      ReportOpen(st, 14);
      return 0;
    }
  }
  int16_t st = NxOpen(&g_store->handle, g_path.c_str(), nx::kModeNormal);
  if (st != 0) {
    // The store stays registered, but LoadOrSave now returns false at once, and WinPosOpen returns
    // 0 until WinPosClose has run.
    g_store->handle = -1;
    ReportOpen(st, -100);
    return 0;
  }
  return 1;
}

int WinPosClose() {
  if (!g_store) return 0;
  int result = 1;
  if (g_store->handle >= 0) {
    int16_t st = NxClose(g_store->handle);
    if (st != 0) {
      Report(st, 1);
      result = 0;
    }
  }
  // Done even when the close failed; the destructor also clears the pointer CVorWinPosition holds.
  delete g_store;
  g_store = nullptr;
  return result;
}

// The program's window-position store: the run-time's window states kept per
// station in ZORWPOS.DB in the user's folder (UserFolder). One store exists at most; the
// session start (or the program, once a company is open) opens it and the
// session stop (or the program's end) closes it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/export.h"
#include "panelkit/winpos.h"
#include "records/winpos_record.h"

inline constexpr const char* kWinPosFileName = "ZORWPOS.DB";

class WinPosStore final : public CVorWinPosition {
 public:
  WinPosStore();
  ~WinPosStore();  // not virtual: destroyed as itself by WinPosClose
  bool LoadOrSave(bool save) override;
  int16_t handle = -1;
};

extern "C" {
// 1 when the store's file is open, else 0 (also when a store exists already).
// name: the file in the user's folder (UserFolder).
ZORBASE_API int WinPosOpen(const char* name);
// 1 when the file was closed, else 0 (also when no store exists).
ZORBASE_API int WinPosClose();
}

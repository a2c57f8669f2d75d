// Preference records of the general file ZORGNRL: reads by key, the
// "0TransInfoExt" record, set-up step confirmation ("0Setup") and the links to
// sibling programs ("0System").
#pragma once
#include <cstdint>

#include "core/setupsteps.h"


// ---- Preference records ----------------------------------------------------
// Reads the record with the 15-character key into buffer (length bytes).
// lockBias 0, or 400 to lock the record for a following update on the same
// handle. handle 0: ZORGNRL is opened and closed here; a missing file gives
// 12 without a report. A failed read is reported (with the read's operation
// and status) and returned; the buffer is then left as it was. A company
// record comes back with its logo file in the company's images folder.
int GnrlRecordGet(int lockBias, int16_t handle, int16_t length, const char* key, void* buffer);
// Reads a record from ZORGNRL of the shared state's company folder; reports
// nothing. Returns the open or read status.
int GnrlRecordRead(int16_t length, const char* key, void* buffer);
// The 76-byte "0TransInfoExt  " record; created (every value 1) when missing.
// buffer receives the record, or zeros after a failure. Returns the failing
// status, else 0.
int TransInfoExtRead(int16_t handle, void* buffer);

// ---- Set-up steps and sibling programs ---------------------------------------
// The terminal program's menu-enable routine for commands of sibling
// programs. Returns the previous routine.
using MenuEnableRoutine = int (*)(int command);
MenuEnableRoutine MenuEnableRoutineSet(MenuEnableRoutine routine);
// Enables the menu commands 701 to 704 of sibling programs whose program file
// is in the folder the "0System" record names. Returns the read's failing
// status, else the result of the last file test or menu call.
int ModuleLinkMenusEnable();

// Conversion of the older release's import layouts (the "*.IPT" files of the
// company folder) into the current format, through the remap tables.
#pragma once
#include <cstdint>
#include <string>

#include "export.h"

inline constexpr char kOldLayoutExtension[] = "IPT";
inline constexpr char kOldLayoutTempExtension[] = "I60";
inline constexpr int kOldLayoutBufferSize = 4096;
inline constexpr int kOldLayoutReadMax = kOldLayoutBufferSize - 1;

inline constexpr int kMsgOldLayoutUnreadable = 379;
inline constexpr int kMsgOldLayoutFilesOpen = 12601;
inline constexpr int kMsgOldLayoutCannotOpen = 12602;
inline constexpr int kMsgOldLayoutNotConverted = 12603;
inline constexpr int kMsgOldLayoutNotReplaced = 12604;

// Converts every layout of the company folder: each is read (at most
// kOldLayoutReadMax bytes), written converted into "<name>.I60", and, after the
// last, every "*.I60" of the folder takes the place of its ".IPT". A layout
// that cannot be read or written is reported and left as it was; the others
// go on. Returns the number of layouts not converted (0 when all were).
ZOR1_API int ConvertImportLayouts();
// Creates the ".I60" copy beside the layout at path (its path into tempPath).
// The screen run-time's create status: 0 with *handle, or -1.
ZOR1_API int ImportLayoutTempCreate(const char* path, int* handle, std::string* tempPath);
// Writes the converted text of the older layout through the handle. 0, or
// the status of the write that failed.
ZOR1_API int ImportLayoutTextWrite(int handle, int oldType, const int16_t* fields, int count);
// Renames every "*.I60" of the company folder to its ".IPT", replacing it.
// Each rename that fails is reported (the copy is kept); returns their
// number, 0 when all were renamed.
ZOR1_API int ImportLayoutTempRename();

// Station ids and the station file ZORSTN.DB of the base folder: the file is
// made on first use and upgraded from its three older layouts, every opening
// guarantees the "DEFAULT       " station, and a session settles its station
// from the launch data or the station-id screen.
#pragma once
#include "core/screenfields.h"
#include <cstdint>

#include "export.h"
#include "records/station_record.h"

// Version codes of StationFileVersion.
inline constexpr int kStationNone = 0;
inline constexpr int kStationZor4 = 4;    // "ZOR4STN.DB", 420-byte records
inline constexpr int kStationOlder = 5;   // the older-version name, 420 bytes read
inline constexpr int kStationOlder714 = 7;
inline constexpr int kStationWide720 = 9;  // ZORSTN.DB of 720-byte records
inline constexpr int kStationCurrent = 16;

ZOR1_API int StationFileVersion(const char* folder);
// Opens folder's station file with mode into *handle, making or upgrading it
// first. An upgrade is built under ZORSTN.TMP and put in place only when
// whole: a failure removes the work file and keeps the old file. The
// record-manager status; 0 with the file open (*handle 0 otherwise).
ZOR1_API int StationFileOpen(int16_t* handle, const char* folder, int16_t mode);
// 0 when "DEFAULT       " is there or was inserted, else the insert status.
ZOR1_API int StationDefaultEnsure(int16_t handle);
// Copy the old file's records into the open new file; 0 at the end of the
// old file, else the first failing status.
ZOR1_API int StationConvert420(int16_t newHandle, const char* oldPath);
ZOR1_API int StationConvert714(int16_t newHandle, const char* oldPath);
ZOR1_API int StationConvert720(int16_t newHandle, const char* oldPath);
// Forwards to ConvertStationPrinterRec. Returns 0.
ZOR1_API int StationPrinterConvert(StationPrinter* to, const StationPrinterOld* from);

// "A:\" with the drive letter in place of A when it is set and not blank.
ZOR1_API void StationDrivePath(char drive, char* path, int size);

// The station-id screen "RSASKSTATIONID". 0, or the status of a failed open.
ZOR1_API int AskStationId();
// Settles the station from the launch id. False after "Unexpected error ...";
// *settled 1 when no screen needs to ask.
ZOR1_API bool StationDateValidate(int* settled);
// False only when a new station record could not be inserted.
ZOR1_API bool StationValidate(int* ask, const char* launchId, int* created);

// The fields of the station-id screen (tests check the layout with them).
const FieldBindings& StationFieldTable();

// One printer entry of the station file brought from the 117-byte layout of
// older station files into the current 119-byte one.
#pragma once
#include <string>

#include "core/export.h"
#include "records/station_record.h"

// The destination is cleared, the name copied up to its NUL (cut to 14
// characters when the source has none), flags and values at their places,
// the two blocks moved by two bytes. Returns 0.
ZORBASE_API int ConvertStationPrinterRec(StationPrinter* to, const StationPrinterOld* from);

// The printer of a station in the settings store: value "Name" of the key
// "Printers\<station id> - 1" (the id trimmed of its blanks). Missing: an
// empty name. out holds size bytes; at most kStationPrinterNameMax
// characters are taken. Returns the length.
inline constexpr int kStationPrinterNameMax = 144;
int StationPrinterNameGet(const char* stationId, char* out, int size);
// The key text for a station id: "Printers\<id> - 1".
std::string StationPrinterKey(const char* stationId);

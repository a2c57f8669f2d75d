// One printer entry of the station file brought from the 117-byte layout of
// older station files into the current 119-byte one.
#pragma once
#include "core/export.h"
#include "records/station_record.h"

// The destination is cleared, the name copied up to its NUL (cut to 14
// characters when the source has none), flags and values at their places,
// the two blocks moved by two bytes. Returns 0.
ZORBASE_API int ConvertStationPrinterRec(StationPrinter* to, const StationPrinterOld* from);

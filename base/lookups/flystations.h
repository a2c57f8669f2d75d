// The workstation list of the station file ZORSTN.DB (data file 88), each
// station shown with its printer from the settings store. F6 deletes a
// station other than the one in use and "DEFAULT".
#pragma once
#include <cstdint>

#include "lookups/lookup.h"

// startCode: null or blank starts on the first station, else on the first
// station whose id is not below it. handle 0 opens (and closes) the station
// file here. 1 with the chosen 1002-byte station record, its first printer
// name the one from the settings store, in record; 0 otherwise. The file
// stays where the list left it.
int FlyStations(const char* startCode, int16_t handle, void* record, int top, int left, int rows,
                            int width);

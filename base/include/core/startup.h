// ZorBase's start-up: the library finds its own folder, and the folder
// setters of the session interface fill the shared state and the data paths.
#pragma once
#include "core/export.h"

// By name in C too: other programs load them with the rest of inc/zorc.h.
extern "C" {
ZORBASE_API int ZORCSetExePath(const char* folder);
ZORBASE_API int ZORCSetFilesPath(const char* folder);
}

// Whether data file `number` opens in `folder` (1) or not (0); *status, when
// given, receives the record manager's status. Reports nothing.
int FileCanOpenInFolder(int number, const char* folder, int* status);

// Facts about the computer the program runs on, for the About box: the
// processor and operating system, memory and paging space, and the disk
// space of a folder's file system.
#pragma once
#include <cstdint>
#include <string>

#include "panelkit/export.h"

struct PkMemoryStatus {
  double physicalTotal = 0, physicalFree = 0;  // bytes
  double pagingTotal = 0, pagingFree = 0;      // swap space
};

// Machine name of the processor ("x86_64"); empty when unknown.
PANELKIT_EXPORT std::string PkProcessorName();
// Name and release of the operating system ("Linux 6.1.0"); empty when unknown.
PANELKIT_EXPORT std::string PkSystemName();
// 0, or -1 when the system does not tell.
PANELKIT_EXPORT int PkMemoryStatusGet(PkMemoryStatus* out);
// Tests: the free physical memory PkMemoryStatusGet answers from now on; a
// negative figure goes back to the system's.
PANELKIT_EXPORT void PkMemoryFreeSet(double bytes);
// Total and free bytes (free: what a user may take) of the file system that
// holds path. 0, or -1.
PANELKIT_EXPORT int PkDiskSpace(const char* path, double* total, double* available);

/*
 * Asks Linux for the machine and system names, memory and disk space, giving byte counts as
 * doubles and an empty string or -1 on failure.
 */
#include "panelkit/sysquery.h"

#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

std::string PkProcessorName() {
  utsname un{};
  return uname(&un) == 0 ? std::string(un.machine) : std::string();
}

std::string PkSystemName() {
  utsname un{};
  return uname(&un) == 0 ? std::string(un.sysname) + " " + un.release : std::string();
}

namespace {
// Below zero means no override; otherwise PkMemoryStatusGet reports this as the free physical
// memory.
double g_memoryFreeSeam = -1;
}

void PkMemoryFreeSet(double bytes) { g_memoryFreeSeam = bytes < 0 ? -1 : bytes; }

int PkMemoryStatusGet(PkMemoryStatus* out) {
  struct sysinfo si {};
  if (!out || sysinfo(&si) != 0) return -1;
  // The counts are in units of mem_unit bytes; zero is taken as one.
  double unit = si.mem_unit ? si.mem_unit : 1;
  out->physicalTotal = static_cast<double>(si.totalram) * unit;
  out->physicalFree = static_cast<double>(si.freeram) * unit;
  out->pagingTotal = static_cast<double>(si.totalswap) * unit;
  out->pagingFree = static_cast<double>(si.freeswap) * unit;
  if (g_memoryFreeSeam >= 0) out->physicalFree = g_memoryFreeSeam;
  return 0;
}

int PkDiskSpace(const char* path, double* total, double* available) {
  struct statvfs vfs {};
  if (!path || !*path || statvfs(path, &vfs) != 0) return -1;
  if (total) *total = static_cast<double>(vfs.f_blocks) * static_cast<double>(vfs.f_frsize);
  // f_bavail leaves out blocks reserved for privileged users, so this can be less than all free
  // space.
  if (available) *available = static_cast<double>(vfs.f_bavail) * static_cast<double>(vfs.f_frsize);
  return 0;
}

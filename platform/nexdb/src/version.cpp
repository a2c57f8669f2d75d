/*
 * Reports fixed version numbers and a kind, skipping null pointers.
 */
#include "nexdb/nexdb.h"

int16_t NxVersion(int16_t* major, int16_t* minor, char* kind) {
  if (major) *major = 1;
  if (minor) *minor = 0;
  if (kind) *kind = 'S';  // SQLite-backed
  return nx::kOk;
}

/*
 * Looks up one weight unit on a handle the caller keeps using, so LookScope guards that handle's
 * state for the length of the call.
 */
#include "maint/weightunit_table.h"

#include <cstring>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "nexdb/nexdb.h"

uint8_t GetWUnitRecord(const char* code, void* record, int16_t handle, int16_t* status) {
  LookScope keep(handle);
  NxSetDefaults(handle, kWeightUnitKeyCode, -1);

  char key[nx::kMaxKeyLength] = {};
  if (code) std::memcpy(key, code, strnlen(code, kWeightUnitCodeSize));
  TagWeightUnit unit{};
  const int16_t st = NxRead(nx::kOpGetGreaterOrEqual, handle, key, &unit, sizeof unit);
  // The read fills a local record first, so a failed read leaves the caller's buffer as it was.
  if (st == 0) std::memcpy(record, &unit, sizeof unit);
  if (status) *status = st;
  else if (st != 0) MsgDbError(st, 1, nx::kOpGetGreaterOrEqual, kWeightUnitFile, 0);
  return st == 0 ? 1 : 0;
}

// The default routines of a file list: reading through the data block.
#include <algorithm>
#include <cstring>

#include "findery/findery.h"
#include "nexdb/nexdb.h"

namespace {

// A record longer than the list's data length still gives its first bytes,
// which is all a list shows.
int16_t Read(int16_t op, LookupDataBlock* db, void* key) {
  int16_t st = NxRead(op, db->handle, key, db->record, db->dataLength);
  return st == nx::kDataBufferLength ? nx::kOk : st;
}

bool Usable(const TagLookUp* lookup) { return lookup && lookup->data && lookup->data->handle && lookup->data->record; }

}  // namespace

// Only the four stepping operations are accepted, and their numbers are passed to NxRead
// unchanged.
int FdReadRecord(TagLookUp* lookup) {
  if (!Usable(lookup)) return nx::kFileNotOpen;
  LookupDataBlock* db = lookup->data;
  switch (db->operation) {
    case kFdOpNext:
    case kFdOpPrevious:
    case kFdOpFirst:
    case kFdOpLast:
      return Read(static_cast<int16_t>(db->operation), db, db->keyBuffer);
    default:
      return nx::kInvalidOperation;
  }
}

int FdReadPos(TagLookUp* lookup) {
  if (!Usable(lookup)) return 0;
  LookupDataBlock* db = lookup->data;
  switch (db->operation) {
    case kFdOpSave1: return NxPosition(nx::kOpGetPosition, db->handle, &db->position1);
    case kFdOpSave2: return NxPosition(nx::kOpGetPosition, db->handle, &db->position2);
    case kFdOpGoto1:
    case kFdOpGoto2: {
      // A copy is passed as the key argument, so the saved token isn't exposed to the read.
      // Position 0 means nothing was saved and is refused.
      uint32_t position = db->operation == kFdOpGoto1 ? db->position1 : db->position2;
      if (position == 0) return nx::kInvalidRecordAddress;
      return Read(nx::kOpGetDirect, db, &position);
    }
    default: return 0;
  }
}

int FdReadSearch(TagLookUp* lookup) {
  if (!Usable(lookup)) return nx::kFileNotOpen;
  int16_t st = Read(nx::kOpGetGreaterOrEqual, lookup->data, lookup->data->keyBuffer);
  // No key at or above the one given is reported as the end of the file, which the dialog answers
  // with the last page.
  return st == nx::kKeyNotFound ? nx::kEndOfFile : st;
}

int FdGetDbRecords(TagLookUp* lookup) {
  if (!lookup || !lookup->data || !lookup->data->handle) return -1;
  return NxRecordCount(lookup->data->handle);
}

int FdSwitch(TagLookUp* lookup) {
  if (!lookup || !lookup->data || !lookup->data->handle) return -1;
  LookupDataBlock* db = lookup->data;
  int16_t path = 0, lock = 0;
  if (NxGetDefaults(db->handle, &path, &lock) != 0) return -1;
  uint8_t segments[24 * sizeof(nx::NxKeySpec)];
  int16_t count = 0;
  int16_t next = static_cast<int16_t>(path + 1);
  // Steps to the next key path and wraps to 0 when it isn't defined: with paths 0 to 2, path 2
  // leads to 0. A file with just path 0 comes back to itself and returns 0.
  if (NxKeyDef(db->handle, segments, next, &count) != 0 || count == 0) next = 0;
  if (next == path) return 0;
  if (NxSetDefaults(db->handle, next, -1) != 0) return -1;
  db->keyNumber = next;
  // Makes the dialog rebuild its page around the highlighted row, now in the new order.
  return kFdReloadHere;
}

namespace {

// Rows from the first one to the current one, the current one not counted;
// the file is put back on its row. -1 when there is none.
int RowsBefore(LookupDataBlock* db) {
  // The count is made by reading backwards one row at a time, so its cost grows with the distance
  // from the first row. It also overwrites the record buffer until the final read restores it.
  uint32_t here = 0;
  if (NxPosition(nx::kOpGetPosition, db->handle, &here) != 0) return -1;
  int before = 0;
  while (Read(nx::kOpGetPrevious, db, db->keyBuffer) == 0) ++before;
  uint32_t back = here;
  if (Read(nx::kOpGetDirect, db, &back) != 0) return -1;
  return before;
}

}  // namespace

int FdGetPercRelative(TagLookUp* lookup) {
  if (!Usable(lookup)) return -1;
  const int32_t count = NxRecordCount(lookup->data->handle);
  if (count <= 0) return -1;
  const int before = RowsBefore(lookup->data);
  if (before < 0) return -1;
  // A single row would make the divisor below 0.
  if (count == 1) return 0;
  // The first row gives 0 and the last 100: with 5 rows and 2 before, 200 / 4 is 50. The 64-bit
  // product can't overflow, and the cap holds if rows were added after the count.
  return static_cast<int>(std::min<int64_t>(100, int64_t(before) * 100 / (count - 1)));
}

int FdSeekPercRelative(TagLookUp* lookup) {
  if (!Usable(lookup)) return nx::kFileNotOpen;
  LookupDataBlock* db = lookup->data;
  const int32_t count = NxRecordCount(db->handle);
  if (count <= 0) return nx::kEndOfFile;
  // The wanted percentage arrives in the operation field.
  const int percent = std::clamp<int>(db->operation, 0, 100);
  // Rounds down: with 5 rows, 50 percent gives 2, so two steps from the first row reach the third.
  // A failed step ends the loop and its status is returned.
  const int64_t target = int64_t(count - 1) * percent / 100;
  int16_t st = Read(nx::kOpGetFirst, db, db->keyBuffer);
  for (int64_t i = 0; st == nx::kOk && i < target; ++i) st = Read(nx::kOpGetNext, db, db->keyBuffer);
  return st;
}

/*
 * Walks the rows that share a key prefix, and lets a list read through a temporary index that is
 * undone afterwards. LookupPrefixRead places the handle on the first or last such row and
 * LookupPrefixStep moves on from there, both leaving the row's key and record with the caller.
 * LookupTempIndex remembers the handle's defaults around the index, and LookupLeadSearchEdit fits
 * typed text to a key with leading bytes.
 */
#include "lookups/lookupkeys.h"

#include <cstring>

#include "nexdb/nexdb.h"

namespace {

// Counts a data buffer length status as success, so callers may pass a record buffer shorter than
// the row; the prefix tests look at the key only.
int16_t Read(int16_t op, int16_t handle, char* key, void* record, int length) {
  int16_t st = NxRead(op, handle, key, record, length);
  return st == nx::kDataBufferLength ? int16_t(0) : st;
}

bool Begins(const char* key, const void* prefix, int length) { return std::memcmp(key, prefix, length) == 0; }

}  // namespace

int LookupPrefixRead(int16_t handle, const void* prefix, int length, bool last, char* key, void* record,
                     int dataLength) {
  if (length <= 0 || length > nx::kMaxKeyLength) return nx::kInvalidKeyLength;
  // Zeros behind the prefix make the lowest key that can begin with it, which is where the
  // greater-or-equal read has to start. The whole buffer is cleared, so key must have
  // kMaxKeyLength bytes.
  std::memset(key, 0, nx::kMaxKeyLength);
  std::memcpy(key, prefix, length);
  int16_t st;
  if (!last) {
    st = Read(nx::kOpGetGreaterOrEqual, handle, key, record, dataLength);
  } else {
    // The smallest key past every key with the prefix: the prefix raised as
    // one number over its whole width, so that codes sharing the first bytes
    // with a longer one stay apart.
    int i = length - 1;
    // Carries like an addition: 41 FF becomes 42 00, and the read below it finds the last key that
    // begins with 41 FF. A prefix of nothing but FF has no higher key, so the file's last row is
    // tried.
    auto* bytes = reinterpret_cast<uint8_t*>(key);
    while (i >= 0 && bytes[i] == 0xFF) bytes[i--] = 0;
    if (i < 0) {
      st = Read(nx::kOpGetLast, handle, key, record, dataLength);
    } else {
      ++bytes[i];
      st = Read(nx::kOpGetLessThan, handle, key, record, dataLength);
    }
  }
  if (st == nx::kEndOfFile || st == nx::kKeyNotFound) return nx::kEndOfFile;
  if (st != 0) return st;
  return Begins(key, prefix, length) ? 0 : nx::kEndOfFile;
}

int LookupPrefixStep(int16_t handle, const void* prefix, int length, int operation, char* key, void* record,
                     int dataLength) {
  if (operation != nx::kOpGetNext && operation != nx::kOpGetPrevious) return nx::kInvalidOperation;
  int16_t st = Read(int16_t(operation), handle, key, record, dataLength);
  if (st != 0) return st;
  if (Begins(key, prefix, length)) return 0;
  // Going back restores the position, key and record of the last row inside the prefix, so a step
  // the other way continues from that row.
  const int16_t back = operation == nx::kOpGetNext ? nx::kOpGetPrevious : nx::kOpGetNext;
  st = Read(back, handle, key, record, dataLength);
  return st != 0 ? st : nx::kEndOfFile;
}

bool LookupTempIndex::Make(int16_t handle, int fieldOffset, int fieldLength) {
  // An index from an earlier Make goes first; otherwise the defaults saved next would be those of
  // the old index and the original key path would be lost.
  Drop();
  if (NxGetDefaults(handle, &path_, &lock_) != 0) return false;
  handle_ = handle;
  made_ = LookupTempIndexCreate(handle, fieldOffset, fieldLength);
  return made_;
}

void LookupTempIndex::Drop() {
  if (!made_) return;
  made_ = false;
  NxTempIndexDrop(handle_);
  NxSetDefaults(handle_, path_, lock_);
}

int32_t LookupLeadSearchEdit(TagLookUp* lookup) {
  if (!lookup || !lookup->data || !lookup->routineData) return 0;
  const auto* lead = static_cast<const LookupKeyLead*>(lookup->routineData);
  int16_t path = -1, lock = 0;
  if (lead->length <= 0 || NxGetDefaults(lead->handle, &path, &lock) != 0 || path != lead->keyPath) return 0;
  char* key = lookup->data->keyBuffer;
  // Text too long to fit behind the lead is cut at its end. With lead "A", typed "12" becomes
  // "A12" and the terminator lands at index 3.
  const int room = kFdKeyBufferSize - 1 - lead->length;
  const int n = int(strnlen(key, kFdKeyBufferSize));
  std::memmove(key + lead->length, key, n < room ? n : room);
  std::memcpy(key, lead->lead, lead->length);
  key[lead->length + (n < room ? n : room)] = 0;
  return 0;
}

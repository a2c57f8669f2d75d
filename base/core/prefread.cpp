#include "core/prefread.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/filehandle.h"

int PrefRecordRead(int16_t handle, const char* key, void* record, int size, const PrefReadMode& mode) {
  if (!key || !record || size <= 0) return nx::kInvalidOperation;
  FileHandle file;
  if (int st = file.Use(handle, kFileGnrl, nx::kModeNormal,
                        mode.report ? OpenReport::kAllButMissing : OpenReport::kNone))
    return st;
  const int16_t op = static_cast<int16_t>(nx::kOpGetEqual + mode.lockBias);
  std::vector<char> data(static_cast<size_t>(size));
  int16_t st = nx::kOk;
  for (int n = 0; n < std::max(mode.tries, 1); ++n) {
    // The record manager writes the record's key back into the key buffer.
    char keyBuf[nx::kMaxKeyLength + 1] = {};
    std::memcpy(keyBuf, key, strnlen(key, kPrefKeySize - 1));
    st = NxRead(op, file.get(), keyBuf, data.data(), size);
    if (st != nx::kRecordLocked && st != nx::kFileLocked) break;
    // Every locked read is followed by a pause: the holder may be about to let go.
    NxRetryWait(mode.retryWait);
  }
  // Password hashes are read here too: nothing of a record stays behind.
  struct Wiped {
    std::vector<char>& bytes;
    ~Wiped() {
      volatile char* v = bytes.data();
      for (size_t i = 0; i < bytes.size(); ++i) v[i] = 0;
    }
  } wiped{data};
  if (st != nx::kOk) {
    const bool missing = st == nx::kKeyNotFound || st == nx::kEndOfFile;
    if (mode.report && (mode.reportMissingRecord || !missing)) MsgDbError(st, 1, op, kFileGnrl, 0);
    return st;
  }
  std::memcpy(record, data.data(), data.size());
  return file.Close();
}

// The one reader of the records of ZORGNRL: a record type names its key
// (kPrefKeyOf in records/pref_record.h) and its size, the read mode the lock,
// the retries while another user holds the record and whether failures are
// reported.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "nexdb/nexdb.h"
#include "records/pref_record.h"

struct PrefReadMode {
  int16_t lockBias = 0;             // 0, or a lock bias for a following update on the handle
  int tries = 1;                    // reads while the record or file is locked elsewhere (84, 85)
  int16_t retryWait = 1;            // between them, in units of 100 ms
  bool report = true;               // failures shown through MsgDbError on file 29
  bool reportMissingRecord = true;  // false: 4 and 9 are the caller's to judge
};

// Reads the record with the 15-character key into record (size bytes), which
// is left as it was after a failure. handle 0: ZORGNRL is opened and closed
// here; a missing file gives 12 and is never reported. A failed read is
// reported with the read's operation (get-equal plus the lock bias).
ZORBASE_API int PrefRecordRead(int16_t handle, const char* key, void* record, int size, const PrefReadMode& mode = {});

template <class Record>
int PrefRead(int16_t handle, Record* record, const PrefReadMode& mode = {}) {
  // The key's first byte, not the pointer: with the sanitizers' null checks
  // GCC no longer takes an object's address for non-null at compile time.
  static_assert(*kPrefKeyOf<Record> != '\0', "a record read by several keys names its key");
  return PrefRecordRead(handle, kPrefKeyOf<Record>, record, sizeof(Record), mode);
}

template <class Record>
int PrefRead(int16_t handle, const char* key, Record* record, const PrefReadMode& mode = {}) {
  return PrefRecordRead(handle, key, record, sizeof(Record), mode);
}

// A record its reader keeps between reads on an open handle: read again only
// once the file's change stamp has moved (another station's commit, or this
// process's write of the file). Not for records read to be locked or wiped.
template <class Record>
struct PrefKept {
  int16_t handle = 0;
  uint64_t stamp = 0;  // 0: nothing kept
  Record record{};
};

template <class Record>
int PrefRead(int16_t handle, Record* record, PrefKept<Record>* kept, const PrefReadMode& mode = {}) {
  uint64_t stamp = 0;
  // Taken before the read: a commit after it moves the stamp.
  if (handle <= 0 || NxChangeStamp(handle, &stamp) != nx::kOk) stamp = 0;
  if (stamp != 0 && kept->stamp == stamp && kept->handle == handle) {
    *record = kept->record;
    return 0;
  }
  kept->stamp = 0;
  const int st = PrefRead(handle, record, mode);
  if (st == 0 && stamp != 0) {
    kept->handle = handle;
    kept->stamp = stamp;
    kept->record = *record;
  }
  return st;
}

#include "core/transnumber.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/prefread.h"
#include "nexdb/nexdb.h"
#include "records/doc_record.h"
#include "records/transinfopref_record.h"

namespace {

constexpr int16_t kRetryWaitUnits = 3;

// Reads "0TransInfo     ", locked when reserving; a lock held elsewhere is
// waited for up to `reads` reads.
int CounterRead(int16_t handle, bool reserve, int reads, TransInfoPref* record) {
  return PrefRead(handle, record,
                  {.lockBias = reserve ? nx::kLockMultipleNoWait : int16_t(0), .tries = reads,
                   .retryWait = kRetryWaitUnits});
}

// Stores the advanced counters and releases the handle's locks. A counter at
// its largest value cannot advance: it would start over and hand out numbers
// that were given already.
bool CounterStore(int16_t handle, TransInfoPref* record, const int* counters, int count) {
  bool ok = true;
  for (int i = 0; i < count; ++i)
    if (record->lastNumbers[counters[i]] == UINT32_MAX) ok = false;
  if (ok) {
    for (int i = 0; i < count; ++i) ++record->lastNumbers[counters[i]];
    int16_t st = NxWrite(nx::kOpUpdate, handle, nullptr, record, sizeof *record);
    if (st) {
      MsgDbError(st, 1, nx::kOpUpdate, kFileGnrl, 0);
      ok = false;
    }
  }
  int16_t st = NxUnlock(nx::kOpUnlockAll, handle, 0);
  if (st) {
    MsgDbError(st, 1, nx::kOpUnlockAll, kFileGnrl, 0);
    ok = false;
  }
  return ok;
}

bool KindValid(int kind) { return kind >= 0 && kind < kTransKinds; }

// The next number of a kind, reserved when asked. largest is the highest
// counter whose next number the caller can hold: above it nothing is given
// and nothing written.
bool NumberNext(int16_t kind, int16_t handle, int16_t reserve, uint32_t largest, uint32_t* last,
                TransInfoPref* record) {
  if (!KindValid(kind)) return false;
  FileHandle file;
  if (file.Use(handle, kFileGnrl, nx::kModeNormalAlt, OpenReport::kAll)) return false;
  if (CounterRead(file.get(), reserve != 0, kTransNumberReads, record)) return false;
  *last = record->lastNumbers[kind];
  if (*last > largest) {
    if (reserve) NxUnlock(nx::kOpUnlockAll, file.get(), 0);
    return false;
  }
  if (!reserve) return true;
  // Kinds 1 and 2 draw from one numbering.
  int counters[2] = {kind, 0};
  int count = 1;
  if (kind == 1 || kind == 2) {
    counters[0] = 1;
    counters[1] = 2;
    count = 2;
  }
  return CounterStore(file.get(), record, counters, count);
}

}  // namespace

bool TransNumberNext(int16_t kind, int16_t handle, int16_t reserve, char* text) {
  TransInfoPref record;
  uint32_t last = 0;
  bool ok = NumberNext(kind, handle, reserve, UINT32_MAX, &last, &record);
  if (!ok) return false;
  bool left = !(kind >= 7 && kind <= 12) && record.entries[kind].numberingFlag == 'Y';
  if (text) std::snprintf(text, kTransNumberTextSize, left ? "%-10.0f" : "%10.0f", static_cast<double>(last) + 1);
  return true;
}

bool DocNumberNext(int16_t kind, int16_t handle, int16_t reserve, char (&number)[11]) {
  char text[kTransNumberTextSize] = {};
  if (!TransNumberNext(kind, handle, reserve, text)) return false;
  DocNumberPut(number, text);
  return true;
}

bool TransNumberNextInt(int16_t kind, int16_t handle, int16_t reserve, int* number) {
  TransInfoPref record;
  uint32_t last = 0;
  // An int holds numbers up to INT_MAX: a larger one would come out negative or 0.
  if (!NumberNext(kind, handle, reserve, uint32_t(INT_MAX) - 1, &last, &record)) return false;
  if (number) *number = static_cast<int>(last + 1);
  return true;
}

bool TransInfoCounterNext(int16_t index, int16_t handle, int16_t reserve, char* text) {
  if (!KindValid(index)) return false;
  FileHandle file;
  if (file.Use(handle, kFileGnrl, nx::kModeNormal, OpenReport::kAll)) return false;
  TransInfoPref record;
  if (CounterRead(file.get(), reserve != 0, 1, &record)) return false;
  if (text) std::snprintf(text, kTransNumberTextSize, "%10.0f", static_cast<double>(record.lastNumbers[index]) + 1);
  if (!reserve) return true;
  int counter = index;
  return CounterStore(file.get(), &record, &counter, 1);
}

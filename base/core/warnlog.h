// The warnings log: outside programs record a warning once per pair of keys,
// with the computer, station and time it was first seen. ZORWARNM.DB lives in
// the company data folder and is not part of the data-file table.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/warnlog_record.h"

struct NxRecord;

inline constexpr const char* kWarnMFileName = "ZORWARNM.DB";

#pragma pack(push, 1)
// A point in local time, laid out as the system time of the outside programs.
struct WarnTime {
  uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};
#pragma pack(pop)
static_assert(sizeof(WarnTime) == 16);

extern "C" {
// 1 when the log exists or was created, 0 on failure (reported).
int KyWarnMCreateFile();
// An open record object on the log (open mode 256), or null. The caller frees
// it with NxRecordFree after NxRecordClose.
NxRecord* GetWarnMDbio();
// Reads the warning of the pair into the object's record: 0 (both key texts
// cleared when there is none), or the read status (reported).
int GetWarnMRecord(const char* key1, const char* key2, NxRecord* rec, int keyNumber);
// Records the warning once: 1 when it is in the log (new or already there), 0
// on failure. text is copied up to its NUL, at most 1024 bytes. rec null:
// the log is opened and closed for the call.
int InsertWarnMRecord(const char* key1, const char* key2, const char* text, NxRecord* rec,
                                  int keyNumber);
// "YYYYMMDD HH:MM:SS:mmm" of time (null: now) and date (0: today) into out
// (22 bytes); returns out.
char* GetDateTimeStamp(const WarnTime* time, int32_t date, char* out);
}

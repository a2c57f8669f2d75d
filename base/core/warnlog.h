// The warnings log: outside programs record a warning once per pair of keys,
// with the computer, station and time it was first seen. ZORWARNM.DB lives in
// the company data folder and is not part of the data-file table.
#pragma once
#include <cstddef>
#include <cstdint>

struct NxRecord;

inline constexpr const char* kWarnMFileName = "ZORWARNM.DB";
inline constexpr int kWarnMKeySize = 32;
inline constexpr int kWarnMTextSize = 1024;
inline constexpr int kWarnMStampSize = 22;

#pragma pack(push, 1)
struct TagWarnM {
  char key1[kWarnMKeySize];
  char key2[kWarnMKeySize];
  char computer[16];
  char station[15];  // 14 characters and NUL
  char stamp[kWarnMStampSize];
  char text[kWarnMTextSize];
};
// A point in local time, laid out as the system time of the outside programs.
struct WarnTime {
  uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};
#pragma pack(pop)
static_assert(sizeof(TagWarnM) == 1141);
static_assert(offsetof(TagWarnM, station) == 80 && offsetof(TagWarnM, stamp) == 95 &&
              offsetof(TagWarnM, text) == 117);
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

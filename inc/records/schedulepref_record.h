// The "0Schedule      " preference record of ZORGNRL: the two aging
// schedules.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/pref_record.h"

// Lays out one stored preference record, a blank-padded key followed by two schedules of labelled
// day ranges, and ties that key to the struct type.
inline constexpr char kPrefKeySchedule[] = "0Schedule      ";
static_assert(sizeof(kPrefKeySchedule) == kPrefKeySize);
inline constexpr int kSchedulePrefSize = 226;

#pragma pack(push, 1)
// Needs the 1-byte packing: default alignment would pad the 11-byte label and make an entry 16
// bytes, not 15.
struct ScheduleEntry {
  char label[11];
  int16_t fromDays;
  int16_t toDays;
};

struct SchedulePref {
  char key[16];
  ScheduleEntry schedules[2][7];  // two aging schedules of seven entries
};
#pragma pack(pop)

template <> inline constexpr const char* kPrefKeyOf<SchedulePref> = kPrefKeySchedule;

static_assert(sizeof(ScheduleEntry) == 15);
static_assert(offsetof(ScheduleEntry, fromDays) == 11);
static_assert(offsetof(ScheduleEntry, toDays) == 13);
static_assert(sizeof(SchedulePref) == kSchedulePrefSize);
static_assert(offsetof(SchedulePref, schedules) == 16);
// The second schedule follows the key and seven entries: 16 + 105 = 121, and its own 105 bytes end
// the record at 226.
static_assert(offsetof(SchedulePref, schedules) + 15 * 7 == 121);

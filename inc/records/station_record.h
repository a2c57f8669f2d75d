// The station file ZORSTN.DB (data file 88, base folder): one record per
// workstation with its screen colours and three printer entries, and the
// older layouts it is upgraded from.
#pragma once
#include <cstddef>
#include <cstdint>

// Fixes the byte layout of the current 1002-byte record and of three shorter ones, each named by
// its size. All four begin with the same 69 bytes (id, carried, colors); the printer entries and
// what follows them differ, so an upgrade has to place those parts separately. One-byte packing
// gives the sizes and offsets asserted at the end.
inline constexpr int kStationRecordSize = 1002;
inline constexpr int kStationIdSize = 15;  // 14 characters and NUL
// Blank-padded to 14 characters, so with its NUL it fills the 15-byte id exactly.
inline constexpr const char* kStationDefaultId = "DEFAULT       ";
inline constexpr const char* kStationDefaultPrinter = "IBM-Default   ";
inline constexpr int16_t kStationKeyId = 0;

#pragma pack(push, 1)
struct StationPrinter {
  char name[15];
  char flag1;
  char flag2;
  int16_t value1;
  int16_t value2;
  // Shifts both blocks: block1 starts at 23 here but at 21 in StationPrinterOld, so an old entry
  // cannot be copied whole.
  uint8_t added[2];  // zero after an upgrade
  uint8_t block1[48];
  uint8_t block2[48];
};

// The printer entry of older station files: no two bytes at 21.
struct StationPrinterOld {
  char name[15];
  char flag1;
  char flag2;
  int16_t value1;
  int16_t value2;
  uint8_t block1[48];
  uint8_t block2[48];
};

struct StationRecord {
  char id[kStationIdSize];
  uint8_t carried[4];
  uint8_t colors[50];
  StationPrinter printers[3];
  // Both paths together take bytes 426 to 713, which puts block at 714.
  char path1[144];
  char path2[144];
  uint8_t block[288];
};

// Ends with the printers (69 + 3 * 117 = 420), so it has no source for the paths or block.
struct StationRecord420 {
  char id[kStationIdSize];
  uint8_t carried[4];
  uint8_t colors[50];
  StationPrinterOld printers[3];
};

struct StationRecord714 {
  char id[kStationIdSize];
  uint8_t carried[4];
  uint8_t colors[50];
  StationPrinterOld printers[3];
  char drive1;
  char drive2;
  uint8_t unused[4];
  uint8_t block[288];
};

// The members of StationRecord714 with the current printer entry: 3 * 2 added bytes make it 720
// long and move block from 426 to 432.
struct StationRecord720 {
  char id[kStationIdSize];
  uint8_t carried[4];
  uint8_t colors[50];
  StationPrinter printers[3];
  char drive1;
  char drive2;
  uint8_t unused[4];
  uint8_t block[288];
};
#pragma pack(pop)

static_assert(sizeof(StationPrinter) == 119);
static_assert(offsetof(StationPrinter, added) == 21);
static_assert(offsetof(StationPrinter, block1) == 23);
static_assert(offsetof(StationPrinter, block2) == 71);
static_assert(sizeof(StationPrinterOld) == 117);
static_assert(offsetof(StationPrinterOld, block2) == 69);
static_assert(sizeof(StationRecord) == kStationRecordSize);
static_assert(offsetof(StationRecord, colors) == 19);
static_assert(offsetof(StationRecord, printers) == 69);
static_assert(offsetof(StationRecord, path1) == 426);
static_assert(offsetof(StationRecord, path2) == 570);
static_assert(offsetof(StationRecord, block) == 714);
static_assert(sizeof(StationRecord420) == 420);
static_assert(sizeof(StationRecord714) == 714);
static_assert(offsetof(StationRecord714, drive1) == 420);
static_assert(offsetof(StationRecord714, block) == 426);
static_assert(sizeof(StationRecord720) == 720);
static_assert(offsetof(StationRecord720, drive1) == 426);
static_assert(offsetof(StationRecord720, block) == 432);

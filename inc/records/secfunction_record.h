// The program-wide function table ZORGEN2.DB (data file 93): the right that
// guards each menu command.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kSecFunctionRecordSize = 65;
inline constexpr int16_t kSecFunctionKeyCommand = 1;  // by menu command

#pragma pack(push, 1)
struct SecFunctionRec {
  int16_t functionNumber;          // the right number; key 0
  char name[32];                   // blank-padded to 31 characters
  uint8_t reserved34[15];
  int16_t rightIndex;              // functionNumber - 1 (0 below 1): index into UserRec::rights
  int16_t menuCommand;             // command the function guards, 0 none; key 1
  int16_t extraNumbers[5];         // carried from the function list unchanged
  uint8_t reserved63[2];
};
#pragma pack(pop)

static_assert(sizeof(SecFunctionRec) == kSecFunctionRecordSize);
static_assert(offsetof(SecFunctionRec, functionNumber) == 0);
static_assert(offsetof(SecFunctionRec, name) == 2);
static_assert(offsetof(SecFunctionRec, reserved34) == 34);
static_assert(offsetof(SecFunctionRec, rightIndex) == 49);
static_assert(offsetof(SecFunctionRec, menuCommand) == 51);
static_assert(offsetof(SecFunctionRec, extraNumbers) == 53);
static_assert(offsetof(SecFunctionRec, reserved63) == 63);

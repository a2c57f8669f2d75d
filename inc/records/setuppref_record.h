// The "0Setup         " preference record of ZORGNRL: the steps of a new
// company's set-up confirmed finished.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/pref_record.h"

inline constexpr char kPrefKeySetup[] = "0Setup         ";
static_assert(sizeof(kPrefKeySetup) == kPrefKeySize);
inline constexpr int kSetupPrefSize = 34;

inline constexpr int kSetupSteps = 7;  // company, periods, accounts, customers, vendors,
                                       // products, services

#pragma pack(push, 1)
struct SetupPref {
  char key[16];
  int16_t stepDone[kSetupSteps];  // non-zero once the step is confirmed finished
  uint8_t reserved30[4];
};
#pragma pack(pop)

template <> inline constexpr const char* kPrefKeyOf<SetupPref> = kPrefKeySetup;

static_assert(sizeof(SetupPref) == kSetupPrefSize);
static_assert(offsetof(SetupPref, stepDone) == 16);
static_assert(offsetof(SetupPref, reserved30) == 30);

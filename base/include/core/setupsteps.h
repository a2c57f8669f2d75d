// The "0Setup" marks of a new company's set-up steps, as the set-up wizard
// and its steps keep them.
#pragma once
#include <cstdint>

#include "core/export.h"

// Asks whether set-up step 0..6 is finished and stores the answer in
// "0Setup         ". 0, or 32 when nothing could be stored.
ZORBASE_API int SetupStepConfirm(int16_t handle, unsigned step);

// Reading the weight units of ZORWUNI for the product screen, the billing
// calculations and the printed forms.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "records/weightunit_record.h"

// The unit at or after code (key 0, greater-or-equal) into record (47 bytes)
// through the caller's open ZORWUNI handle, whose key path and position are
// put back. 1 when found. A failed read stores its status in *status when
// given (0 on success), else it is reported.
ZORBASE_API uint8_t GetWUnitRecord(const char* code, void* record, int16_t handle, int16_t* status);

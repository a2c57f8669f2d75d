// The form-format record "0Format        ": the names of the company's form
// files, one slot per printed form, and the file name of a slot.
#pragma once
#include <cstdint>

#include "core/export.h"

inline constexpr int kFormSlotsDefined = 19;  // slots 0 to 18 carry names

// "PACKLIST.FMT" for slot 0: the slot's name trimmed of blanks and ".FMT".
// record is the 496-byte form-format record. 0.
ZORBASE_API int FormFileName(int slot, char* out, const void* record);
// ZORGNRL's handle, or 0 to open the company's file here. The record, made
// with the default names when the company has none. A missing ZORGNRL gives
// 12 without a message; other failures are reported on file 29 and returned.
ZORBASE_API int FormFormatsGet(int16_t handle, void* record);
// Zeroes the 496-byte buffer and sets the 19 default names (not the key). 0.
ZORBASE_API int FormFormatsInit(void* record);

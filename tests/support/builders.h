// Records as the program would file them, for tests to put on file.
#pragma once
#include <cstdint>

#include "records/account_record.h"

namespace build {

// An account of the chart as AcctInitRecord starts one: its number (also its
// description), its parent ("" at level 1), level, type with the type's
// name, class and active flag.
TagAccount Account(const char* number, const char* parent = "", char level = '1', uint8_t type = kAcctTypeAsset,
                   char accountClass = kAcctClassDetail, char active = kAcctActive);

}  // namespace build

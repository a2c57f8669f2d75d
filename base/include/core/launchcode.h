// The code a launch string names ("cdno='...'"), for the libraries above
// ZorBase that open a screen on one record.
#pragma once
#include "core/export.h"

// The value of "cdno" into out, blank-padded to size - 1 characters; false
// when the text is malformed. An empty text gives a blank code.
ZORBASE_API bool LaunchCodeGet(const char* params, char* out, int size);

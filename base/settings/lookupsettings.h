// The lookup settings screen "RSEditSystemLook": the order each pick list
// opens in, kept in the "0LookUps" record of ZORGNRL.
#pragma once

#include "core/export.h"

// Runs the screen. Returns 0.
ZORBASE_API int EditSystemLook();

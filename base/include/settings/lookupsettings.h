// The lookup settings screen "RSEditSystemLook": the order each pick list
// opens in, kept in the "0LookUps" record of ZORGNRL.
#pragma once

#include "core/export.h"
#include "core/screenfields.h"

// The screen's fields: one order a pick list, bound to its letter.
const FieldBindings& LookupSettingsFieldTable();
// Runs the screen. Returns 0.
ZORBASE_API int EditSystemLook();

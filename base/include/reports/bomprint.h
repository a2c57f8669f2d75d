// The print screen of the bills of materials.
#pragma once
#include "core/export.h"

// Runs the screen; -1 while it cannot run.
ZORBASE_API int BomPrintScreen();

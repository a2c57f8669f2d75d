// The fixed-asset depreciation screen "RSGenFixedAssets": the date, the code
// range and the choices of a run (posting/depreciation.h), which it starts.
#pragma once

#include "core/export.h"

// 0 after it ran, 1 when it could not start.
ZORBASE_API int DeprScreen();

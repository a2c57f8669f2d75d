// Memory blocks of the screen run-time. A block from PkMemGet is freed with
// PkMemFree, by whichever library holds it.
#pragma once
#include <cstddef>

#include "panelkit/export.h"

// count * size zeroed bytes, or null when the product overflows, is 0, or the
// memory is not there.
PANELKIT_EXPORT void* PkMemGet(size_t count, size_t size);
// Null is allowed.
PANELKIT_EXPORT void PkMemFree(void* block);

// Memory blocks of the screen run-time. A block from PkMemGet is freed with
// PkMemFree, by whichever library holds it.
#pragma once
#include <cstddef>

// count * size zeroed bytes, or null when the product overflows, is 0, or the
// memory is not there.
void* PkMemGet(size_t count, size_t size);
// Null is allowed.
void PkMemFree(void* block);

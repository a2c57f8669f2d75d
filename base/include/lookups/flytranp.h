// The product-history pick list.
#pragma once
#include <cstdint>

#include "core/export.h"

// The product-history pick list over ZORPRTD (handle open), in transaction
// number order. With a non-blank start text the list starts there. True
// when a row was chosen; its 175-byte record is then in record. The file is
// left on the chosen record, or with keepPosition on the record it stood on
// before; its key path is put back either way. False without a list when the
// dictionary columns cannot be read.
ZORBASE_API bool FlyTranP(const char* startText, int keepPosition, int16_t handle, void* record, int top, int left,
                          int rows, int width);

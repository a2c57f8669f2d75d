// The pick list of an order's receivings.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "posting/documents/purchase_util.h"

// Finds the receiving to work on: a key with a number and a sequence above 0
// reads that one; otherwise the order's receivings are listed (with an
// "Add New" row when offerNew and the order is on file) and one is chosen.
// kRecvChosen with the header filled, kRecvNoneOrNew, kRecvLeft,
// kRecvListFailed, or a record-manager status.
ZORBASE_API int PurchRecvDocSelect(int16_t receivingHandle, const PurchDocKey* key, TagBiPoHeader* header,
                                   int offerNew);

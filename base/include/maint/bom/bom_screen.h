// The bill of materials of an assembled product, edited as a list of
// component lines (ZORASSM).
#pragma once
#include <cstdint>

#include "records/product_record.h"

inline constexpr int kMsgBomTransactionOpen = 187;
inline constexpr int kMsgBomComponentBlank = 35;
inline constexpr int kMsgBomSelf = 183;
inline constexpr int kMsgBomItemNotFound = 1337;
inline constexpr int kMsgBomNonInventory = 565;
inline constexpr int kMsgBomProductTwice = 185;
inline constexpr int kMsgBomWhichList = 1077;
inline constexpr int kMsgBomLineNotStored = 269;
inline constexpr int kMsgBomQuantityInvalid = 1097;
inline constexpr int kMsgBomDeleteAll = 1079;

// Edits the bill of the caller's product on the caller's open handles. The
// product is locked while the screen runs; F10 (save) and F6 (delete the
// whole bill) write the lines and the product's assembly flag in one
// transaction, so a failure leaves the stored bill and flag as they were.
// However the screen ends, the caller's record gets its assembly flag as
// ZORASSM holds it and is written back. 32 when refused or ended; 2 when the
// product cannot be read back at the end; 0 when the window cannot open.
int32_t EditProdAssm(int16_t products, int16_t services, int16_t bills, TagProduct* product, void* unused);

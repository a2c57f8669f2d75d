// The sales and purchase history of one customer or vendor: the summaries
// (one row per invoice) and, on Shift+F7 or a chosen row, the details of the
// highlighted summary; and a transaction screen's work file of one
// customer's purchases, shown in eight fixed columns.
//
// Codes may be given with or without their trailing blanks. The lists
// borrow the caller's handles and put their key path, lock default and
// position back.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "findery/findery.h"

inline constexpr int kPurchaseHistoryRowSize = 107;

// Over the open ZORCUHS and ZORCUHD (customers) or ZORVEHS and ZORVEHD
// (vendors). Returns 0.
int FlyCustHistory(const char* code, int16_t summaryHandle, int16_t detailHandle, int top, int left,
                               int rows, int width);
int FlyVendHistory(const char* code, int16_t summaryHandle, int16_t detailHandle, int top, int left,
                               int rows, int width);

// The work file on handle, key 0; F10 takes the highlighted row. 1 when a
// row was chosen (then in row, 107 bytes), else 0.
ZORBASE_API int FlyCustPurchaseHistory(int16_t handle, void* row);

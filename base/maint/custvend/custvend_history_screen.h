// The history figures kept in a customer or vendor record (five slots of
// counts and amounts; slot 4, next year's, is posting's own), with the change
// of slot 3 against slot 2; and the customer history view.
#pragma once
#include <cstdint>

#include "core/screenfields.h"

// Fields of the history editor: slot s (0..3) holds 6s + 1 to 6s + 6.
inline constexpr int kCVHistInvoices = 1;
inline constexpr int kCVHistSeconds = 2;
inline constexpr int kCVHistPayments = 3;
inline constexpr int kCVHistSales = 4;
inline constexpr int kCVHistCosts = 5;
inline constexpr int kCVHistProfit = 6;
inline constexpr int kCVHistSlotFields = 6;
inline constexpr int kCVHistChange = 25;   // 25..30
inline constexpr int kCVHistPercent = 31;  // 31..36
inline constexpr int kCVHistCode = 37;
inline constexpr int kCVHistName = 38;

// For the record the caller has just read on handle (file 22 customers, 66
// vendors). Only the fields the user changed are written back: an amount
// shown without decimals keeps its cents unless typed over. 32 after the
// screen ran or when the record's position cannot be taken (shown); 0 when
// the form or window cannot be made.
int32_t EditCustVendHistory(int file, int16_t handle, void* record);
// The editor's fields and the record members they show; a vendor's costs and
// profits are hidden.
const FieldBindings& CustVendHistoryFieldTable(bool customers);

// The cash account on-line balance screen "RSCashOnLineBalance" over the
// balance that posting/cashbalance.h computes.
#pragma once

#include "core/export.h"
#include "core/screenfields.h"

inline constexpr char kCashBalanceScreenName[] = "RSCashOnLineBalance";
inline constexpr int kMsgCashBalanceNotBank = 571;

// Account blank for the interface cash account (slot 0); side 'D' a receipt,
// any other letter a disbursement, 0 none. 0 after it ran, 1 when it could
// not be shown.
ZORBASE_API int CashOnlineBalanceShow(const char* account, char side, double amount);
// The screen's fields and the account members they show.
const FieldBindings& CashBalanceFieldTable();

// Cash adjustments (command 212): amounts moved between the open invoices of
// one customer or vendor, no money through the bank. A kind 'A' cash
// transaction of amount 0 whose lines the cash lines engine applies; its
// lines net to zero. Leaving the reference writes and holds the header; F10
// saves it (header with its audit entry and the applied items' new date, one
// record-manager transaction), F6 deletes it.
#pragma once
#include <vector>

#include "panelkit/panelkit.h"

// The header's fields; their places come from the layout.
enum CashAdjField : int {
  kCashAdjNumber = 1,
  kCashAdjDate,
  kCashAdjPayeeType,
  kCashAdjCode,
  kCashAdjName,
  kCashAdjLineTotal,
  kCashAdjDifference,
  kCashAdjPosted,
  kCashAdjReference,
};

inline constexpr char kCashAdjLayout[] = "RSCashAdj";
inline constexpr int kCashAdjEntity = 24;

std::vector<FieldTableEntry> CashAdjHeaderTable();

// params may carry "cdno" (the adjustment to open). 0.
int CashAdjRun(const char* params);

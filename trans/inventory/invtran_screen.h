// Inventory transactions (menu command 205): one product transaction at a
// time, an increase or decrease of quantity or value against an offset
// account, or a transfer of a quantity between two products. A stored
// transaction is called up by its number and shown read-only.
#pragma once

#include "core/screenfields.h"

enum InvTranField : int {
  kInvTranNumber = 1,
  kInvTranDate,
  kInvTranStatus,
  kInvTranType,
  kInvTranItem,
  kInvTranToItem,
  kInvTranDescription,
  kInvTranReference,
  kInvTranQuantity,
  kInvTranUnitCost,
  kInvTranAmount,
  kInvTranAccount,
  kInvTranAccountName,
  kInvTranItemLabel,
  kInvTranToItemLabel,
  kInvTranAmountLabel,
};

inline constexpr char kInvTranLayout[] = "RSInvTran";
inline constexpr int kInvTranWindowTop = 1;
inline constexpr int kInvTranWindowLeft = 0;
inline constexpr int kInvTranWindowBottom = 18;
inline constexpr int kInvTranWindowRight = 79;

const FieldBindings& InvTranFieldTable();

// params may carry "cdno" (the transaction to open). 0.
int InvTranRun(const char* params);
// The screen, opening the transaction numbered launchCode when not empty. 0.
int InvTranScreen(const char* launchCode);

// The interface options screen "RSEditInterface" (Edit menu, command 143):
// the department mode and the fourteen interface accounts of "0Interface".
#pragma once
#include <cstdint>

#include "core/export.h"
#include "core/screenfields.h"

struct TagLookUp;

inline constexpr int kMsgIfaceCapitalNeeded = 93;
inline constexpr int kMsgIfaceSuspense = 133;
inline constexpr int kMsgIfaceDetailNeeded = 145;
inline constexpr int kMsgIfaceGroupNeeded = 147;
inline constexpr int kMsgIfaceProductsExist = 167;
inline constexpr int kMsgIfaceCustomersExist = 169;
inline constexpr int kMsgIfaceSameAsReceivables = 171;
inline constexpr int kMsgIfaceSameAsPayables = 173;
inline constexpr int kMsgIfaceSameAsInventory = 175;
inline constexpr int kMsgIfaceNotBank = 571;
inline constexpr int kMsgIfaceLeaveCustomers = 1089;
inline constexpr int kMsgIfaceLeaveProducts = 1091;
inline constexpr int kMsgIfaceLastMissing = 1753;


// The account screen that F8 of an account field opens, and the keys of its
// account list that edit an account: the account screens set it when the
// library loads (settings open no screen of a family themselves). Without
// one the keys do nothing. Returns the routine.
using InterfaceAccountRoutine = int32_t (*)(TagLookUp* caller);
InterfaceAccountRoutine InterfaceAccountEditorSet(InterfaceAccountRoutine routine);

// The screen's fields: the department mode and the accounts, slot by slot.
const FieldBindings& InterfaceFieldTable();
// Runs the screen. Returns 0.
ZORBASE_API int EditInterface();

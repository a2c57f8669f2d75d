// Command 231: back orders of one customer or one product listed, the
// quantities to ship now typed per back order, and F10 writing one invoice
// per customer of them. The back orders of posted invoices are made as the
// command starts.
#pragma once
#include <cstdint>

#include "core/screenfields.h"
#include "panelkit/panelkit.h"

inline constexpr int kMsgBackOrderNoneListed = 99;
inline constexpr int kMsgBackOrderQtyInvalid = 3453;
inline constexpr int kMsgBackOrderQtyNegative = 487;
inline constexpr int kMsgBackOrderNoStock = 2851;
inline constexpr int kMsgBackOrderQtyAbove = 649;
inline constexpr int kMsgBackOrderFirstNumber = 581;
inline constexpr int kMsgBackOrderListLeave = 1053;

// Always 0: refusals and failures are shown.
int BackOrderScreen();

// The list for the selected code: 0 when back orders were listed, 32 when
// none (message 99).
int32_t BackOrderListFill(TagForm* form);
// Field 5 of the current row into its entry: 0 accepted, 32 stay, 27 when
// the product cannot be read.
int32_t BackOrderQtyCheck(TagForm* form);

// The field tables of the selection part and of one list row.
const FieldBindings& BackOrderFieldTable();
const FieldBindings& BackOrderRowTable();

// Command 235: invoices generated from recurring invoices for one customer
// or every customer of a billing group, with the invoice generation report.
// Products and recurring invoices are held exclusively for the run.
#pragma once
#include <cstdint>

#include "core/screenfields.h"
#include "panelkit/panelkit.h"

inline constexpr int kMsgRecurGroupBlank = 229;
inline constexpr int kMsgRecurNumberMissing = 8503;
inline constexpr int kMsgRecurHasCustomer = 969;
inline constexpr int kMsgRecurOtherCustomer = 971;
inline constexpr int kMsgRecurCashCustomer = 507;
inline constexpr int kMsgRecurFirstNumber = 589;
inline constexpr int kMsgRecurServiceLayout = 1259;

// The form loop's result; 0 when a guard, a preference or the file set failed.
int GenRecurBillingScreen();

const FieldBindings& RecurBillFieldTable();

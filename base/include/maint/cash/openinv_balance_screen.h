// The open-invoice balance pop-up: one open invoice with the balance that
// would remain after the payment being entered (F9 on a line that applies a
// check, deposit or automatic payment to the invoice). Read only.
#pragma once

#include "core/export.h"
#include "core/screenfields.h"
#include "records/openinvoice_record.h"

inline constexpr char kOpenInvBalanceScreenName[] = "RSOpenInvBalance";

// Shows the invoice number, reference, original, discount and due dates and
// the amount of item until F10 or Esc. 0; nothing is written.
ZORBASE_API int OpenInvBalanceShow(const TagOpenInvoice* item);
const FieldBindings& OpenInvBalanceFieldTable();

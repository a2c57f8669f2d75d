// The open invoices a check, deposit or cash adjustment lists for its payee,
// each with the balance it had before the transaction's own lines.
#pragma once
#include <functional>

#include "core/export.h"
#include "posting/cash/cash_apply.h"

// The payee's open invoices, each handed to add with its balance before this
// transaction's lines; add answers false once the list it fills has no room
// left, which ends the load. 0, the status of the first read (9: the payee
// has none), or -1 when the list was filled.
ZORBASE_API int CashOpenInvoicesLoad(const CashApplyFiles& files, const TagCashHeader& header,
                                     const std::function<bool(const CashOpenInvoice&)>& add);

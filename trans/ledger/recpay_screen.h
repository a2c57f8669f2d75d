// Receivables (command 202) and payables (command 203) transactions: a header
// of customer or vendor, type, invoice number, dates and terms discount, then
// the ledger lines of the engine in its receivables or payables mode. In
// payables the lines may be taken from an order's receivings or a return.
#pragma once
#include <cstdint>

#include "core/screenfields.h"
#include "export.h"

// The command entry: receivables 1, payables 0; params may name the
// transaction to open ("cdno"). Returns 0.
ZOR2_API int RecPayTranRun(int receivables, const char* params);
// The controller; number: the transaction to open at once, or null.
ZOR2_API int RecPayTranEntry(int receivables, const char* number);
// The header page's fields of each ledger.
const FieldBindings& RecPayFieldTable(bool receivables);

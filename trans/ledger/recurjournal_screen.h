// Recurring journal entries (menu command 240): the model entries the
// generation turns into general journal entries, with flat amounts or
// percentages of a base account's balance, limited to a number of times or
// to an end date. The lines are those of the ledger engine in its
// recurring mode.
#pragma once

#include "core/screenfields.h"
#include "export.h"

// The controller of command 240. Returns 0.
ZOR2_API int GLRecurEntry();
// The header's fields: code, number, journal, kind, base account, limit,
// counts, dates, and the totals shown.
const FieldBindings& GLRecurFieldTable();

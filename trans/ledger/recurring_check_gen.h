// The screen of command 244, generating checks of the recurring checks, and
// the pop-up asking how each manual check was written.
#pragma once
#include <cstdint>

#include "core/screenfields.h"
#include "export.h"
#include "records/cash_record.h"

// The controller of command 244. Returns 0.
ZOR2_API int RecurCheckGenRun();
// The pop-up of one manual check: 1 with the account (11), check number (9)
// and date filled in, 0 when the user left it.
int RecurCheckNoAsk(int16_t accounts, char* bankAccount, char* checkNumber, int32_t* date,
                    const TagCashHeader& pattern);

// Field tables: date, code range, bank account, post now; and the pop-up's
// account, check number, date, payee and amount.
const FieldBindings& RecurCheckGenFieldTable();
const FieldBindings& RecurCheckNoFieldTable();

inline constexpr char kRecurCheckGenLayout[] = "RSGenRecurCH";
inline constexpr char kRecurCheckNoLayout[] = "RSGenRecurCheckNo";

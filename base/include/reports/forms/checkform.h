// Checks and receipts printed on a form of the company's own: a form file
// (field codes in braces) laid out like the printed check, with the check
// body, a stub listing the lines of the payment, and free text. The caller
// starts the report (ReportOutputStart), calls one of these with the cash
// transaction's header, and ends the report; nothing here starts or ends it.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "records/cash_record.h"

struct TagRepInfo;

// The box shown, after the specific message, when a form cannot be set up.
inline constexpr char kCheckFormSetupError[] = "Error Inicializando Formulario para Impresion de Cheques";

// Prints copies of the check on form `formName` (a form name, "DEFCHECK",
// in the company data folder, ".FMT" added). 1 when every copy printed; 0 on
// a set-up failure (reported, nothing printed), a copy given up by the user
// or a copy count below 1.
ZORBASE_API uint8_t PrintCustomCheck(TagRepInfo* report, const TagCashHeader* header, int copies, const char* formName);
// Prints a receipt (a header of kind 'R') on the form file `formFile`
// ("PLAINRCT.FMT", or a form name) of the company data folder. 0 without a
// message for a missing header, another kind or a blank form; 1 printed.
ZORBASE_API uint8_t PrintReceipt(TagRepInfo* report, const TagCashHeader* header, const char* formFile);

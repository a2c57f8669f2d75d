// The credit check of an invoice: at the header page, and again at the save
// when the header page found a problem or the amount grew past what was
// checked. By the company's two "0System" settings ('N' no check, 'W' a
// warning the user may pass, other letters an error).
#pragma once
#include <cstdint>

#include "core/export.h"
#include "records/systempref_record.h"

// What the header page and the save share of one invoice.
struct DocCreditState {
  int16_t customers = 0;   // the session's handles
  int16_t openItems = 0;
  char posted = 'N';
  const char* docNumber = "";
  double netToPay = 0;
  double storedBalance = 0;  // netToPay when the header page read the document
  int32_t creditRecheck = 0;  // set by the header page when its check found a problem
  int32_t pastDueRecheck = 0;
};

// True when the document may go on. A customer that cannot be read is not
// checked.
ZORBASE_API bool DocCreditCheck(const TagSystemPref* prefs, const char* customer, bool onSave,
                                DocCreditState* state);

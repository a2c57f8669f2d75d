// The receivables transaction's credit check: whether the customer stays in
// his credit limit and has no past-due invoices, by the company's two
// "0System" settings ('N' no check, 'W' a warning the user may pass, other
// letters an error). It fails closed: a customer that cannot be read is
// refused with the read error shown.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "records/custvend_record.h"
#include "records/systempref_record.h"

// What the check keeps between the header page and the save of one
// transaction.
struct RecPayCreditState {
  bool newTran = true;     // the header was never written
  bool limitOk = false;    // the credit limit passed when the header was accepted
  bool pastDueOk = false;  // the past-due check passed then
  double approved = 0;     // the open item's amount when the header was last written
};

// Whether the check is asked at all: an invoice, debit memo or finance
// charge of a customer not marked 'C', not posted, with either setting on.
ZORBASE_API bool RecPayCreditApplies(char type, const TagCustVend& customer, char posted, const TagSystemPref& sys);

// The check: at the header page (atSave false, amount 0) or at the save with
// the control line's amount. True to go on.
ZORBASE_API bool RecPayCreditCheck(const TagSystemPref& sys, int16_t customers, int16_t openItems, const char* code,
                                   const char* invoice, double amount, bool atSave, RecPayCreditState* state);

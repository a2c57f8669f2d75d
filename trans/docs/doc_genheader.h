// The header routines of documents made without the document window (quote
// conversion, back-order invoicing, recurring-invoice generation), shared
// with the header page: a header filled from a customer, its terms dates and
// text, and the open item of a finished invoice. They take handles and
// records, never a screen; the caller stores the header.
#pragma once
#include <cstdint>

#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/terms_record.h"

// Party, salesperson, tax, terms and department from the customer; bill-to
// from source when given (a converted quote keeps its own), else the
// customer's address; ship-to the customer's default address from ZORCUSA
// ('S'), or blank lines and 'N' when there is none (a failed read is
// reported and counts as none). Returns 1.
int DocHeaderSetCustomer(int16_t addressHandle, const TagCustVend* customer, const TagBiPoHeader* source,
                         TagBiPoHeader* header);
// Due and discount dates from the terms, the document date and the
// discountable total, and the terms' description. Returns 0.
int DocHeaderSetTerms(const TermsRec* terms, TagBiPoHeader* header);
// Inserts the invoice's open item (ZORAPOP for the purchase kinds, else
// ZORAROP) and keeps its record id in the header's openItemId. The discount
// available is left unrounded. True when inserted.
bool DocInsertOpenItem(int16_t gnrlHandle, int16_t openItemsHandle, int32_t docDate, int32_t discountDate,
                       int32_t dueDate, TagBiPoHeader* header, int kind, float discountPercent);

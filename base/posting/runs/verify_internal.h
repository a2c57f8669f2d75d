// The pieces of the verification that tests reach: the renumbering of a
// receivables or payables transaction's lines and the open items made again
// from their sources.
#pragma once
#include <cstdint>

#include "records/cash_record.h"
#include "records/doc_record.h"
#include "records/openinvoice_record.h"
#include "records/recpay_record.h"

// Walks the transaction's lines from its last one back: a line on the control
// account (11 bytes) becomes line 0, the others count down from the last
// line's number + 5, so that they sort after every line they had. One
// transaction; 0 or the failing status (shown).
int RecPayLinesRenumber(int16_t lineHandle, bool receivables, const char* number, const char* control);

// The item of a receivables or payables transaction (oiFile 5 or 2).
TagOpenInvoice OpenItemFromRecPay(const TagRecPayHeader& header, int oiFile);
// The item of a document: docKind 2 to 5 (4 invoice, 5 return in ZORINHD; 2
// receiving, 3 return in ZORPOHD and ZORPURH); part 0 the invoice, 1 the
// payment taken with it.
TagOpenInvoice OpenItemFromDocument(const TagBiPoHeader& header, int docKind, int part, int oiFile);
// The item of a cash line on the receivables or payables side.
TagOpenInvoice OpenItemFromCashLine(const TagCashHeader& header, const TagCashDetail& line, int oiFile);

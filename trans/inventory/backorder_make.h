// Back orders come from posted invoices: each line of a posted, undeleted
// invoice that still owes 0.001 or more becomes one back-order record, and
// the line is marked taken in the same record-manager transaction, so that
// its back order is made once and, once purged, never comes back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "records/backorder_record.h"
#include "records/doc_record.h"

// A text field of a record (size bytes, up to its NUL) without the blanks
// around it: codes are kept blank-padded and compared as typed.
std::string BackOrderText(const char* text, size_t size);

// Back orders below this are not owed.
inline constexpr double kBackOrderLeast = 0.001;

// The back order of an invoice line of header.
BackOrderRec BackOrderFromLine(const TagBiPoHeader& header, const TagBiPoDetail& line);

// Whether the line owes a back order not yet made.
bool BackOrderLineOwed(const TagBiPoDetail& line);

// Walks the posted invoices of the header file (ZORINHD) and makes the
// back orders their lines owe, one transaction per invoice. *made (may be
// null) receives the records written. 0, or the failing status (reported;
// the failing invoice's lines stay untaken, the invoices before it are done).
int BackOrdersMake(int16_t headers, int16_t lines, int16_t backOrders, int* made);

// What finishes an invoice written without the document window (back-order
// shipments, recurring invoices, converted quotes) once its header, lines
// and open item are on file: the ledger side of the invoice, its GL
// transaction, the customer's history and its salesperson's period totals.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"

inline constexpr int kMsgLedgerNotUpdated = 1809;

// The files the ledger side writes through, all open.
struct InvoiceLedgerFiles {
  int16_t gnrl = 0;          // ZORGNRL: "0Periods"
  int16_t openItems = 0;     // ZORAROP
  int16_t salesPersons = 0;  // ZORSPER
};

// Inside the caller's record-manager transaction, for the stored invoice
// *header of customer: its GL transaction (its key into header->glTranKey),
// then its open item (by openItemId) into the customer's history and the
// salesperson's period totals. Nothing is shown inside: failures wait for
// the transaction's end (message 1809 for the ledger). 0, or the first
// failing status (-1 for the ledger), for the caller to abort.
ZORBASE_API int InvoiceLedgerPost(const InvoiceLedgerFiles& files, const TagCustVend* customer,
                                  TagBiPoHeader* header);
// The same without the GL transaction: the open item into the customer's
// history and the salesperson's period totals. 0 or the failing status
// (reported).
ZORBASE_API int InvoiceHistoryPost(const InvoiceLedgerFiles& files, const TagCustVend* customer,
                                   const TagBiPoHeader* header);
// The invoice's GL transaction alone (its key into header->glTranKey).
// False after message 1809 (held to the end of a transaction around).
ZORBASE_API bool InvoiceGLPost(TagBiPoHeader* header);

// The lines of a check, deposit or cash adjustment that pay a customer's or
// vendor's open invoices. Each such line comes with an open item of the
// payee (and its history detail); the two are written, changed and removed
// together in one record-manager transaction, so that no invoice is lowered
// without a line that says why, and no line applies an item that is not
// there. Nothing here shows a box: record-manager failures are reported
// through MsgDbError, which holds them until the transaction has ended.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "records/cash_record.h"
#include "records/custvend_record.h"
#include "records/openinvoice_record.h"

inline constexpr char kCashAdvanceInvoice[] = "ADVANCE";

// One open invoice of the payee as the lines of a transaction list it: the
// balance as it was before this transaction's own applications, in cents.
struct CashOpenInvoice {
  char type = 0;                 // of the invoice's first item; 'P' for an advance made here
  char invoice[kOICodeSize] = {};
  char reference[kOICodeSize] = {};
  uint32_t linePosition = 0;     // this transaction's line applied to the invoice; 0 none
  uint32_t itemPosition = 0;     // the invoice's first item (advances are told apart by it)
  int32_t dueDate = 0;
  int32_t originalDate = 0;
  int32_t discountDate = 0;
  int64_t balanceCents = 0;
  int64_t discountCents = 0;
};

// The files a transaction's lines are written through, all open.
struct CashApplyFiles {
  int16_t gnrl = -1;       // ZORGNRL: the record-id counters
  int16_t openItems = -1;  // ZORAROP or ZORAPOP, on its record-id key
  int16_t lines = -1;      // ZORCHTD (or ZORCHRD)
  int openItemFile = 0;    // 5 or 2
  int lineFile = 0;        // 17 or 15
};

// The payee's open-item file: receivables for source 'R', payables otherwise.
ZORBASE_API int CashOpenItemFile(char source);

// The open item an application line stands for, as it is written: the
// payee, invoice and reference, the kind and sign by transaction kind and
// payee type, the transaction's date and number.
ZORBASE_API TagOpenInvoice CashApplicationItem(const TagCashHeader& header, const TagCashDetail& line,
                                               const CashOpenInvoice& listed, int openItemFile);

// Writes the line (inserted when *position is 0, else updated there) with
// its open item and the item's history in one transaction. The line's open
// item id and *position are set only when everything landed. 0, or the
// failing status (reported).
ZORBASE_API int CashApplicationWrite(const CashApplyFiles& files, const TagCashHeader& header,
                                     const TagCustVend& payee, const CashOpenInvoice& listed, TagCashDetail* line,
                                     uint32_t* position);

// An advance of `amount` (above 0): an "ADVANCE" item dated the
// transaction's date and its line, in one transaction. 0 or the status.
ZORBASE_API int CashAdvanceWrite(const CashApplyFiles& files, const TagCashHeader& header,
                                 const TagCustVend& payee, double amount, TagCashDetail* line, uint32_t* position);

// Removes the line at position with its open item, the item's history and
// the line's own register entry, in one transaction. *removed gets the line
// as it was. 0 or the status (reported).
ZORBASE_API int CashLineRemove(const CashApplyFiles& files, const TagCustVend* payee, uint32_t position,
                               TagCashDetail* removed);

// Inside the caller's transaction (the save of a transaction whose date
// changed): every applied item of the lines at positions takes the
// transaction's date as its original date. 0, or the first failing status
// (reported; the caller's rollback puts every date back).
ZORBASE_API int CashAppliedDatesMove(const CashApplyFiles& files, const TagCashHeader& header,
                                     const TagCustVend& payee, const uint32_t* positions, int count);

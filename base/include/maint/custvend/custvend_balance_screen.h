// Beginning balances of one customer or vendor: the invoices, debit notes
// and credit notes already owed are typed as lines and posted by F10 as open
// items with their headers and history, one "SU" entry of the control
// account against the difference account "D", and the record's balance and
// history totals. The posting is one record-manager transaction: a failure
// leaves nothing behind and keeps the lines on the screen.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/export.h"

#include "core/screenfields.h"
#include "records/custvend_record.h"
#include "records/terms_record.h"

inline constexpr int kCVBalSideVendor = 0;
inline constexpr int kCVBalSideCustomer = 1;

// One line of the screen as it keeps it.
#pragma pack(push, 1)
struct CVBalLine {
  char invoiceNumber[11];  // up to 10 characters
  char type;               // 'I' invoice, 'D' debit note, 'C' credit note
  int32_t invoiceDate;
  int32_t dueDate;
  int32_t discountDate;
  double amount;
  double discount;
};
#pragma pack(pop)
static_assert(sizeof(CVBalLine) == 40);
static_assert(offsetof(CVBalLine, type) == 11 && offsetof(CVBalLine, invoiceDate) == 12 &&
              offsetof(CVBalLine, dueDate) == 16 && offsetof(CVBalLine, discountDate) == 20 &&
              offsetof(CVBalLine, amount) == 24 && offsetof(CVBalLine, discount) == 32);

// The line columns of the customer or the vendor screen, bound to CVBalLine.
const FieldBindings& CustVendBalanceFieldTable(bool customers);

// The screen for the record the caller read with a lock (bias 400) on its
// handles: side (kCVBalSide...), the customer or vendor file, that side's
// open-item file, ZORACCT. The record is updated in place and on file when
// F10 posted. 32 after the screen ran or when it was refused or could not
// start; 0 when the header could not be loaded. The caller's handles stay
// open, the open-item handle on its former key path.
ZORBASE_API int32_t EditCVBal(int side, int16_t custVendHandle, int16_t openItemHandle, int16_t accountHandle,
                              const TermsRec* terms, TagCustVend* record);

// The discount a line earns: 0 when the invoice date is after the discount
// date, else the terms' percent of the amount, kept (as its absolute value)
// only when the amount's sign earns a discount for the type and side.
double CVBalDiscount(int receivables, char type, int32_t invoiceDate, int32_t discountDate, double amount,
                                 const TermsRec* terms);

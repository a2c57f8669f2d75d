// The open items of one customer or vendor (ZORAROP or ZORAPOP, read on key
// 1: code, invoice number): every item, or one row per invoice with the
// invoice's balance; the invoice navigation behind the second form (first,
// last, next and previous invoice of a code); and the overdue open-invoice
// headers of one customer for the credit check.
//
// Codes may be given with or without their trailing blanks. The lists
// borrow the caller's handle and give it its key path back (lock default
// -1).
#pragma once
#include <cstdint>

#include "core/export.h"

#include "records/openinvoice_record.h"

inline constexpr int kOpenItemsEvery = 0;       // every item a row
inline constexpr int kOpenItemsPerInvoice = 1;  // one row per invoice

// The open items of code on handle (data file 5 or 2), starting at start
// (null or blank: the first row) in mode (kOpenItems...); F9 switches the
// mode for the rest of the run. The chosen item goes to record (123 bytes).
// 1 when an item was chosen, 0 when the list was left or the dictionary
// failed.
ZORBASE_API uint8_t FlyOpenItems(const char* code, const char* start, int mode, int16_t handle,
                                 TagOpenInvoice* record, int file, int top, int left, int rows, int width);

// One invoice of code on handle (its key path must be key 1): operation 12
// the first, 13 the last, 6 the next and 7 the previous from the invoice
// whose first item stands at *position. The invoice's first item, totalled
// to date (OpenItemBalance), goes to record; *position becomes its first
// item's position and the handle stands on that item. An advance is an
// invoice of its own. 0, 9 when there is no such invoice (the handle back
// where it was for 6 and 7), or a record-manager status (shown).
int OpenItemReadInvoice(int operation, int file, int16_t handle, int32_t date, const char* code,
                                    char* keyBuffer, TagOpenInvoice* record, uint32_t* position);

// The customer's open-invoice headers (ZORAROH on handle) due before today
// with a balance less discounts above 0. keep: the handle stands on its
// record again afterwards. The chosen header goes to record (124 bytes) and
// is remembered (transaction list 12). 1 when chosen.
uint8_t FlyCustOpenInvoices(const char* customer, int keep, int16_t handle, TagOpenInvoiceHdr* record, int top,
                                        int left, int rows, int width, int file);

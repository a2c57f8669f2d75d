// Pick lists of transactions and documents: receivables and payables
// transactions, assembly, cash and recurring cash transactions, ledger and
// recurring ledger entries, billing and purchasing documents by kind, the
// document headers of a file, document lines, the transactions of one
// product, and the open checks of a bank account for voiding.
//
// Arguments as the master lists (lookups/flymaster.h): a start number (null
// or blank: the number remembered for the kind where the list remembers
// one, else the first row), the caller's open handle (borrowed: its key path
// is put back), the caller's record buffer, the window. True when a row was
// chosen; false when left, or at once when the dictionary has no columns.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "lookups/lookup.h"

// file: 7 receivables (ZORARTH), otherwise payables (ZORAPTH).
ZORBASE_API bool FlyRecPayTrans(const char* start, int16_t handle, void* record, int file, int top, int left,
                                int rows, int width);
// The handle stands on the choice; left, back on the caller's record with keep.
ZORBASE_API bool FlyAssemblyTrans(const char* start, int keep, int16_t handle, void* record, int top, int left,
                                  int rows, int width);
// Every header of a document file from its first row, on the handle's path.
ZORBASE_API bool FlyInvcHeaders(const char* unused, int16_t handle, int file, void* record, int top, int left,
                                int rows, int width);
// type 'P' checks, 'R' receipts (on keys 5 and 6, Shift+F9 between them), 0
// all (keys 9, then 0 and 1). The handle is back on the caller's record.
ZORBASE_API bool FlyCashTrans(const char* start, char type, int16_t handle, void* record, int top, int left, int rows,
                              int width);
ZORBASE_API bool FlyRecurringCash(const char* start, int16_t handle, void* record, int top, int left, int rows,
                                  int width);
ZORBASE_API bool FlyRecurringGL(const char* start, int16_t handle, void* record, int top, int left, int rows,
                                int width);
// Left: the caller's header is current again; chosen: the chosen one.
ZORBASE_API bool FlyGLTrans(const char* start, int unused, int16_t handle, void* record, int top, int left, int rows,
                            int width);
// Documents of one kind: 1 purchase orders, 2 receivings, 3 purchase
// returns, 4 invoices, 5 sales returns, 7 recurring invoices, 18 quotes. Kind
// 2 asks (message 1159) whether to list the receivings of the caller's file
// or the purchase orders, unless skipQuestion; *fromOrders is 1 when a
// purchase order was chosen, else 0.
ZORBASE_API bool FlyInvc(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows,
                         int width, int file, int kind, int* fromOrders, int skipQuestion);
// Document lines of file (31 invoice lines, or a purchase-line file).
bool FlyInvcDetail(const char* start, int keep, int16_t handle, void* record, int file, int top, int left,
                               int rows, int width, int unused);
// The transactions of product (null: every transaction).
bool FlyProductTrans(const char* product, int keep, int16_t handle, void* record, int top, int left,
                                 int rows, int width);
// Open checks of type 3 of bankAccount (as the register keeps it). F5 moves
// the list to another bank account; select, when given, is called on Enter
// and the list carries on. The handle is left on key 1.
bool FlyChecks(const char* bankAccount, const char* start, int16_t handle, void* record, int top, int left,
                           int rows, int width, LookupRoutine select);

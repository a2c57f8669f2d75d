// Record ids from the "0IndexValues" counters, inserting and deleting open
// items together with their headers, a handle's position kept over a look
// elsewhere, the open-item balance of one customer or vendor, and the first
// build of a company's open-invoice header files.
//
// Statuses are the record manager's; every failure is reported where it
// happens (4 and 9 only where they mean a failure).
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/export.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/indexvaluespref_record.h"
#include "records/openinvoice_record.h"

class KyOIHeader;

// The next id for data file 5, 2, 19, 59, 14 or 27 into *id: that file's
// counter plus one, 1 again after 2147483647. Other files change nothing.
// Always 0.
int IndexValuesNext(IndexValuesRec* rec, int32_t* id, int fileNumber);

// Reads the counters record on the ZORGNRL handle with operation (get-equal,
// usually with the multiple-record no-wait lock, 405). A record or file
// locked elsewhere is read again after a pause, ten reads in all; the lock
// status is then returned unreported. 4 and 9 are not reported.
int IndexValuesRead(IndexValuesRec* rec, int16_t operation, int16_t gnrlHandle);
// Inserts (2) or updates (3) the counters record; failures are reported.
int IndexValuesWrite(IndexValuesRec* rec, int16_t operation, int16_t gnrlHandle);
// Counters from the last records of the six files; 0, or the status of
// opening them (reported).
int IndexValuesRebuild(IndexValuesRec* rec);
// History details keep the ids of the items they copy: the item counters
// never stay below the history counters.
void IndexValuesAlign(IndexValuesRec* rec);

// Gives the item (file 5 or 2) the next record id. Operation 2 also inserts it
// and brings its invoice's header up to date (through header, or a header
// object of the call's own when null); any other operation only reserves the
// id. The counters stay locked from the read to their update, which happens
// even after a failed insert. Without a ZORGNRL handle: -1.
ZORBASE_API int OpenInvInsert(int16_t operation, int16_t gnrlHandle, int16_t dtlHandle, int fileNumber,
                              TagOpenInvoice* item, KyOIHeader* header);
// Reads the item with this record id into buffer (the handle is on key 3),
// deletes it and takes it out of its header. Record id 0: 0 at once.
int OpenInvDelete(int16_t dtlHandle, int fileNumber, int32_t recordId, TagOpenInvoice* buffer,
                              KyOIHeader* header);

// The invoice number a billing or purchasing document's open item carries:
// the reference it names, or its own number as a user types it,
// blank-padded to 10 as a typed invoice number is (out: 11 bytes).
ZORBASE_API int OpenItemRefFromHeader(int kind, char* out, const TagBiPoHeader* header);

inline constexpr int16_t kDbPosSave = 23;
inline constexpr int16_t kDbPosRestore = 0;
// 23 stores the handle's key path and position (0 when there is none) and
// returns the get-position status; 0 sets the key path again and makes the
// stored record current (a failure is reported on fileNumber). Other
// operations: 0.
int DbPosSaveRestore(int16_t handle, int fileNumber, int16_t operation, int* keyPath,
                                 uint32_t* position);

// The open items of one customer (ZORAROP) or vendor (ZORAPOP) split by
// invoice into past due (due before date and not overpaid) and current (less
// discounts taken); the latest invoice's amount and date; the party's balance
// raised by the unposted items. A status window shows the running count; a
// key pressed and a stop confirmed put the balance back. handle 0: the file is
// opened for the call; else its key path and position come back. 1 when the
// walk ended on a read status, 0 at another party's item, after a stop, or
// without a status window.
int CustOpenItemTotals(int16_t handle, TagCustVend* customer, double* current, double* pastDue,
                                   double* latestAmount, int32_t* latestDate, int32_t date);
int VendOpenItemTotals(int16_t handle, TagCustVend* vendor, double* current, double* pastDue,
                                   double* latestAmount, int32_t* latestDate, int32_t date);

// The path of data file N in folder (blank-trimmed, '/' added when missing),
// or its normal path without a folder.
char* OpenInvFolderPath(const char* folder, int fileNumber, char* out, size_t size);
// Creates header file 71 or 72 in folder (null: the company data folder) and
// builds its headers from the details already there. 0 or a status.
int OpenInvHeaderFileBuild(int headerFile, const char* folder);
// Both header files, payables first. 0 or the first failing status.
ZORBASE_API int OpenInvHeadersBuild(const char* folder);

// The precedence byte of an open item of detail file 2 or 5 with kind digit
// kind (KyOIHeader::GetPrecedence): the upgrades of older items set it.
ZORBASE_API char OpenItemPrecedence(int detailFile, char kind);

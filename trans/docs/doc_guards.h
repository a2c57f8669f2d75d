// Small services of the document and inventory commands: the guards that
// keep stock-changing entry closed while a physical count or an unposted
// assembly transaction is pending, the next number of a generated invoice,
// and reads of one record by its code that report a missing record with the
// caller's message.
#pragma once
#include <cstdint>

inline constexpr int kMsgPhysCountInProgress = 333;
inline constexpr int kMsgAssemblyPending = 505;

// True when entry must stay closed: ZORPHYS holds a record (message, 333
// unless the caller names its own), or it cannot be opened or read (the
// record-manager error box). Only an empty file lets entry open.
bool PhysCountInProgress(int message = kMsgPhysCountInProgress);
// True when entry must stay closed: ZORASTH holds a transaction neither
// deleted nor posted (message 505), or it cannot be opened or walked to its
// end (the error box).
bool AssemblyTranPending();
// True when entry must stay closed: the document header file holds a
// document that changes stock and is not posted (message), or it cannot be
// opened or walked to its end (the error box).
bool UnpostedDocumentPending(int file, int message);

// The next invoice number after the highest invoice ('I') of the header
// file, right-aligned in 10 characters with a NUL after (number holds 11
// bytes; wide changes nothing, the number field holds no more). 1 when there
// is no invoice, when the highest is 9999999999, or when the file cannot be
// read: the failure is reported and its status returned, else 0.
int DocNextInvoiceNo(int16_t headerHandle, bool wide, char* number);

// Get-equal (5 + lockBias) of data file fileNumber's record by the key text.
// Not found shows message notFoundMsg (0: none); any other failure the error
// box on the file. 1 when read, else 0.
int DbReadByKey(int lockBias, int16_t handle, int fileNumber, int notFoundMsg, const char* key, void* record);
// The same through the active-record tables: an inactive record is reported
// as one in the error box. customerOrVendorFile is ZORCUST or ZORVEND, the
// file of handle, named in the box.
bool CustVendReadActive(int lockBias, int16_t handle, int customerOrVendorFile, int notFoundMsg, const char* code,
                        void* record);
bool ProdReadActive(int lockBias, int16_t handle, int notFoundMsg, const char* code, void* record);

// A 5-character code (terms, department) and its NUL; the source ends at its
// own NUL. Returns 0.
int TermsCodeCopy(char* target, const char* source);

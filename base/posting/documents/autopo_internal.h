// Helpers the proposal and the order writing share; not exported.
#pragma once
#include "posting/documents/autopo.h"
#include "records/custvend_record.h"

namespace autopo {

// Zero-fills dst and copies src up to its NUL or srcWidth characters, at
// most dstSize - 1 of them.
void CopyText(char* dst, int dstSize, const char* src, int srcWidth);
// The same code once trailing blanks are set aside.
bool CodeEqual(const char* a, const char* b, int width);
// A failure on the work file, which has no data-file number.
int ReportWork(int status, int operation);
// The active vendor of the code on the session's vendor file; a blank code,
// a missing vendor and read failures are shown. The read's status.
int VendorRead(const AutoPoSession* s, const char* code, TagCustVend* vendor);
// VendorRead, and a vendor that may be ordered from.
bool VendorAccepted(const AutoPoSession* s, const char* code, TagCustVend* vendor);

}  // namespace autopo

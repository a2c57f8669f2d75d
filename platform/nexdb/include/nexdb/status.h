// Record-manager statuses. The numbers are the classic record manager's, because every caller
// tests them by value (4 and 9 end loops, 84/85 are retried, ...).
#pragma once
#include <cstdint>

namespace nx {

inline constexpr int16_t kOk = 0;
inline constexpr int16_t kInvalidOperation = 1;
inline constexpr int16_t kIoError = 2;
inline constexpr int16_t kFileNotOpen = 3;          // closed or unknown handle
inline constexpr int16_t kKeyNotFound = 4;
inline constexpr int16_t kDuplicateKey = 5;
inline constexpr int16_t kInvalidKeyNumber = 6;
inline constexpr int16_t kInvalidPositioning = 8;   // no current record
inline constexpr int16_t kEndOfFile = 9;
inline constexpr int16_t kKeyNotModifiable = 10;
inline constexpr int16_t kInvalidFileName = 11;
inline constexpr int16_t kFileNotFound = 12;
inline constexpr int16_t kDiskFull = 18;
inline constexpr int16_t kKeyBufferTooShort = 21;
inline constexpr int16_t kDataBufferLength = 22;   // caller's buffer shorter than the record
inline constexpr int16_t kPageSizeError = 24;
inline constexpr int16_t kCreateIoError = 25;
inline constexpr int16_t kNumberOfKeys = 26;
inline constexpr int16_t kInvalidKeyPosition = 27;
inline constexpr int16_t kInvalidRecordLength = 28;
inline constexpr int16_t kInvalidKeyLength = 29;
inline constexpr int16_t kNotRecordManagerFile = 30;  // foreign or empty file
inline constexpr int16_t kTransactionActive = 37;
inline constexpr int16_t kNoTransaction = 39;        // end or abort without begin
inline constexpr int16_t kInvalidRecordAddress = 43;
inline constexpr int16_t kInconsistentKeyFlags = 45;
inline constexpr int16_t kAccessDenied = 46;         // write on a read-only open
inline constexpr int16_t kInvalidCollatingSequence = 48;
inline constexpr int16_t kKeyTypeError = 49;
inline constexpr int16_t kFileExists = 59;
inline constexpr int16_t kConflict = 80;             // changed since this handle read it
inline constexpr int16_t kRecordLocked = 84;
inline constexpr int16_t kFileLocked = 85;
inline constexpr int16_t kFileTableFull = 86;      // the process may open no more files
inline constexpr int16_t kHandleTableFull = 87;
inline constexpr int16_t kIncompatibleMode = 88;
inline constexpr int16_t kPermissionDenied = 94;
inline constexpr int16_t kForeignEngine = 116;
// This system's own: the folder's database is damaged (cut short, or pages
// that fail its check). Distinct from 30, which is a file that is not ours.
inline constexpr int16_t kFileDamaged = 120;
// The folder's database was written by a newer build, in a form this one
// cannot read: refused whole, and nothing of it is written.
inline constexpr int16_t kNewerFormat = 121;

// Another process holds or has changed what the call needed: the same call
// can succeed when tried again.
inline constexpr bool IsContended(int status) {
  return status == kConflict || status == kRecordLocked || status == kFileLocked;
}

}  // namespace nx

// What every record converter shares: the read-fill-insert loop over the
// older file, and the moves of texts and values between records.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

#include "convert/oldrecords.h"

// What a filler may change about the record it fills: whether it goes into
// the new file (not when the filler wrote it elsewhere or skipped it) and
// with what length. olderLength is the length of the older record read.
struct ConvertRecord {
  bool insert = true;
  int32_t length = 0;
  int32_t olderLength = 0;
};

// Fills the cleared new record from the older record in hand. A non-zero
// result ends the conversion with it.
using ConvertFill = std::function<int(const uint8_t* older, uint8_t* record, ConvertRecord* out)>;

// Get-first on the older file; for each record its key text into field 1 of
// the status window, a cleared record of newLength bytes filled and inserted;
// get-next. End of file gives 0; any other status is returned. Older records
// are read into olderMax bytes; -1 after message 1 when the buffers cannot be
// had.
int ConvertFrame(int16_t newHandle, int16_t oldHandle, int newLength, const ConvertFill& fill,
                 int olderMax = kOldRecordMax);

// Copies a text of the older record into the new one: at most sourceWidth
// bytes up to a NUL, cut to targetWidth - 1 and terminated.
void ConvertText(char* target, size_t targetWidth, const char* source, size_t sourceWidth);
template <size_t N, size_t M>
void ConvertText(char (&target)[N], const char (&source)[M]) {
  ConvertText(target, N, source, M);
}
// The same, blank-padded to targetWidth - 1 characters (short codes are
// keyed that way).
void ConvertCode(char* target, size_t targetWidth, const char* source, size_t sourceWidth);
// The same in capitals.
void ConvertUpperCode(char* target, size_t targetWidth, const char* source, size_t sourceWidth);
template <size_t N, size_t M>
void ConvertCode(char (&target)[N], const char (&source)[M]) {
  ConvertCode(target, N, source, M);
}
// Whether the text (up to width bytes) is the name of a deleted record.
bool ConvertIsDeletedName(const char* text, size_t width);
template <size_t M>
bool ConvertIsDeletedName(const char (&text)[M]) {
  return ConvertIsDeletedName(text, M);
}
// A flag of an older record is off when 'N', 'n' or zero.
inline bool ConvertFlagOff(char flag) { return flag == 'N' || flag == 'n' || flag == 0; }
inline char ConvertYesNo(bool yes) { return yes ? 'Y' : 'N'; }


// The receivables (customers, file 22) or payables (vendors, 66) account of
// the company's interface accounts; left empty when the company has none on
// file. 0, or the status of the read.
int ConvertControlAccount(int fileNumber, char (&account)[11]);

// The older record in hand and the new record being filled, by layout.
template <class Old>
const Old& ConvertOlder(const uint8_t* older) {
  return *reinterpret_cast<const Old*>(older);
}
template <class New>
New& ConvertNew(uint8_t* record) {
  return *reinterpret_cast<New*>(record);
}

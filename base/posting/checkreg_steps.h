// Small steps the check-register updates and passes share.
#pragma once
#include <cstddef>
#include <cstdint>

namespace checkreg {

enum class Account { kMissing, kBank, kOther };

// A text field copied into another, zero-terminated within dstSize.
void FieldCopy(char* dst, size_t dstSize, const char* src, size_t srcSize);
// Comment lines carry text only: no account, no entry.
bool IsComment(const char* account);
// Blank or empty up to size bytes.
bool FieldBlank(const char* field, size_t size);
// "Account No. ... does not exist ..." in the run-time's message box.
void UnknownAccountBox(const char* format, const char* account, size_t size);
// Whether the account is on file and a bank account (flag not 'N').
Account Lookup(int16_t acctHandle, const char* account);

}  // namespace checkreg

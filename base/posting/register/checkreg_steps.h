// Small steps the check-register updates and passes share, and the sources
// of register entries.
#pragma once
#include <cstddef>
#include <cstdint>

#include "posting/register/checkreg.h"
#include "posting/trankind.h"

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

inline constexpr char kUnknownAccount[] = "Account No. %s does not exist in the Chart of Accounts";
inline constexpr char kUnknownAccountShort[] = "Account No. %s does not exist in Chart of Accounts";

// Which accounts the verification looks up: none (every unposted source
// gets its entry), those of the sources that get an entry, or all.
enum class AccountCheck { kNone, kEntries, kAll };

// A file whose records carry register entries: a kind's headers or lines.
struct RegisterSource {
  TranKind kind;
  bool lines;
  char letter;                // the entries' source letter
  int16_t keyField;           // the dictionary field of the entry's key
  AccountCheck check;
  bool blankSilent;           // a blank account is no unknown account
  const char* unknownFormat;
  // Beyond being unposted, which transactions the verification gives
  // entries; null all.
  bool (*wanted)(const void* header);
  // The entry of a source into the register's current entry.
  void (*populate)(CBaseCheckReg& reg, const void* header, const void* line);
  // The undo stops at a line whose entry is already gone.
  bool entryMustExist;

  const TranKindDesc& Kind() const { return TranKindOf(kind); }
  int File() const { return lines ? Kind().lineFile : Kind().headerFile; }
  int16_t Size() const { return lines ? Kind().lineSize : Kind().headerSize; }
  RecField Key() const { return lines ? Kind().lineRegKey : Kind().regKey; }
  RecField BankAccount() const { return lines ? Kind().lineAccount : Kind().bank; }
};

// In the order of the verification and the undo.
extern const RegisterSource kRegisterSources[6];

// The source of entries with this letter; null for none.
const RegisterSource* RegisterSourceByLetter(char letter);
const RegisterSource& RegisterSourceOf(TranKind kind, bool lines);

}  // namespace checkreg

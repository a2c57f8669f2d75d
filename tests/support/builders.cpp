#include "builders.h"

#include <cstring>

#include "panelkit/text.h"
#include "posting/ledger/acctutil.h"

namespace build {

TagAccount Account(const char* number, const char* parent, char level, uint8_t type, char accountClass,
                   char active) {
  TagAccount a;
  AcctInitRecord(&a);
  PkTextPadCopy(a.accountNumber, number, 10);
  if (*parent) PkTextPadCopy(a.parentNumber, parent, 10);
  std::strcpy(a.description, number);
  a.level = level;
  a.accountType = type;
  AcctTypeName(a.typeName, type);
  a.accountClass = accountClass;
  a.activeFlag = active;
  return a;
}

}  // namespace build

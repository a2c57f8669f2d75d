// Cash transactions (checks 'P', deposits 'R', cash adjustments 'A' and
// recurring checks 'r'): a 525-byte header and 112-byte lines, in ZORCHTH and
// ZORCHTD, the recurring checks in ZORCHRH and ZORCHRD. Screens, posting and
// the on-line updaters share these.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "records/custvend_record.h"
#include "records/recpay_record.h"

inline constexpr int kCashHeaderSize = 525;
inline constexpr int kCashDetailSize = 112;
// Key 0 of the cash headers, and the start of the lines' key 0: the
// recurring code (zero in ZORCHTH) and the transaction number.
inline constexpr int kCashKeySize = 18;

// Kind (offset 101).
inline constexpr char kCashKindCheck = 'P';
inline constexpr char kCashKindDeposit = 'R';
inline constexpr char kCashKindAdjustment = 'A';
inline constexpr char kCashKindRecurring = 'r';
// Check mode (offset 102): 'D' deposits debit the bank account; every other
// letter credits it.
inline constexpr char kCashModeDeposit = 'D';
inline constexpr char kCashModeManual = 'M';
inline constexpr char kCashModeComputer = 'C';
// Payee type (offset 103).
inline constexpr char kCashPayeeCustomer = 'C';
inline constexpr char kCashPayeeVendor = 'V';
inline constexpr char kCashPayeeGL = 'G';
// Distribution source (offset 104).
inline constexpr char kCashSourceReceivables = 'R';
inline constexpr char kCashSourcePayables = 'P';
inline constexpr char kCashSourceGL = 'G';

#pragma pack(push, 1)
struct TagCashHeader {
  char recurCode[7];            // key 0 with transNumber; zero in ZORCHTH
  char transNumber[11];         // 10 characters right-justified
  char bankAccount[11];
  char checkNumber[9];          // deposits: the deposit number
  char reference[11];           // "DELETED" once deleted
  char custVendCode[11];
  char memo[41];
  char kind;                    // kCashKind...
  char checkMode;               // kCashMode...
  char payeeType;               // kCashPayee...
  char source;                  // kCashSource...
  uint8_t reserved105;
  char posted;                  // 'Y' (or 'y', 1) posted
  char deleted;                 // 'Y' deleted or void
  int32_t transDate;
  int32_t reserved112;
  int32_t printDate;            // computer checks: 0 until printed
  int32_t periodDate;
  double amount;
  double discount;
  NameAddressBlock payee;
  char depositType;             // deposits: 'C' cash, 'K' check
  char depositCheckNo[8];
  uint8_t reserved506[11];
  int32_t glTranKey;            // the on-line GL transaction; 0 none
  int32_t regTranKey;           // the check-register entry; 0 none
};

struct TagCashDetail {
  char recurCode[7];            // key 0 begins with the header's 18 bytes
  char transNumber[11];
  int16_t lineNumber;           // 'G' lines 0, 1, 2 ...; application lines 0
  char description[25];         // application lines: the open item's reference
  char account[11];             // 'G' lines; "C..." a comment line
  char invoiceNumber[11];
  char custVendCode[11];
  char kind;
  char source;
  double amount;                // net amount
  double discount;
  double grossAmount;
  int32_t openItemId;           // 0 none
  int32_t regTranKey;           // the line's own check-register entry; 0 none
};

#pragma pack(pop)

static_assert(sizeof(TagCashHeader) == kCashHeaderSize);
static_assert(offsetof(TagCashHeader, transNumber) == 7);
static_assert(offsetof(TagCashHeader, bankAccount) == 18);
static_assert(offsetof(TagCashHeader, checkNumber) == 29);
static_assert(offsetof(TagCashHeader, reference) == 38);
static_assert(offsetof(TagCashHeader, custVendCode) == 49);
static_assert(offsetof(TagCashHeader, memo) == 60);
static_assert(offsetof(TagCashHeader, kind) == 101);
static_assert(offsetof(TagCashHeader, checkMode) == 102);
static_assert(offsetof(TagCashHeader, payeeType) == 103);
static_assert(offsetof(TagCashHeader, source) == 104);
static_assert(offsetof(TagCashHeader, reserved105) == 105);
static_assert(offsetof(TagCashHeader, posted) == 106);
static_assert(offsetof(TagCashHeader, deleted) == 107);
static_assert(offsetof(TagCashHeader, transDate) == 108);
static_assert(offsetof(TagCashHeader, reserved112) == 112);
static_assert(offsetof(TagCashHeader, printDate) == 116);
static_assert(offsetof(TagCashHeader, periodDate) == 120);
static_assert(offsetof(TagCashHeader, amount) == 124);
static_assert(offsetof(TagCashHeader, discount) == 132);
static_assert(offsetof(TagCashHeader, payee) == 140);
static_assert(offsetof(TagCashHeader, payee) + offsetof(NameAddressBlock, contact) == 181);
static_assert(offsetof(TagCashHeader, payee) + offsetof(NameAddressBlock, addressLine1) == 222);
static_assert(offsetof(TagCashHeader, payee) + offsetof(NameAddressBlock, addressLine2) == 263);
static_assert(offsetof(TagCashHeader, payee) + offsetof(NameAddressBlock, addressLine3) == 304);
static_assert(offsetof(TagCashHeader, payee) + offsetof(NameAddressBlock, city) == 345);
static_assert(offsetof(TagCashHeader, payee) + offsetof(NameAddressBlock, state) == 361);
static_assert(offsetof(TagCashHeader, payee) + offsetof(NameAddressBlock, zipCode) == 365);
static_assert(offsetof(TagCashHeader, payee) + offsetof(NameAddressBlock, phone) == 376);
static_assert(offsetof(TagCashHeader, depositType) == 497);
static_assert(offsetof(TagCashHeader, depositCheckNo) == 498);
static_assert(offsetof(TagCashHeader, reserved506) == 506);
static_assert(offsetof(TagCashHeader, glTranKey) == 517);
static_assert(offsetof(TagCashHeader, regTranKey) == 521);

static_assert(sizeof(TagCashDetail) == kCashDetailSize);
static_assert(offsetof(TagCashDetail, transNumber) == 7);
static_assert(offsetof(TagCashDetail, lineNumber) == 18);
static_assert(offsetof(TagCashDetail, description) == 20);
static_assert(offsetof(TagCashDetail, account) == 45);
static_assert(offsetof(TagCashDetail, invoiceNumber) == 56);
static_assert(offsetof(TagCashDetail, custVendCode) == 67);
static_assert(offsetof(TagCashDetail, kind) == 78);
static_assert(offsetof(TagCashDetail, source) == 79);
static_assert(offsetof(TagCashDetail, amount) == 80);
static_assert(offsetof(TagCashDetail, discount) == 88);
static_assert(offsetof(TagCashDetail, grossAmount) == 96);
static_assert(offsetof(TagCashDetail, openItemId) == 104);
static_assert(offsetof(TagCashDetail, regTranKey) == 108);

// ---- Keys ---------------------------------------------------------------------------

inline constexpr int kCashRecurCodeSize = 7;    // 6 characters, zero-filled
inline constexpr int kCashTransNumberSize = 11;  // 10 characters right-justified
inline constexpr int16_t kCashHeaderKeyTran = 0;  // recurring code, number (unique)
inline constexpr int16_t kCashLineKeyTran = 0;    // the same 18 bytes, line number (duplicates)
inline constexpr int16_t kCashLineKeyNumber = 1;
inline constexpr int16_t kCashHeaderKeyDate = 2;
inline constexpr int16_t kCashHeaderKeyPosted = 7;
// The cash screens open ZORAROP and ZORAPOP on their record-id key.
inline constexpr int16_t kCashOpenItemKeyPath = 3;
inline constexpr char kCashDeletedReference[] = "DELETED";

#pragma pack(push, 1)
// Key 0 of the headers, and the prefix that ties a line to its header.
struct CashTranKey {
  char recurCode[kCashRecurCodeSize];
  char transNumber[kCashTransNumberSize];
};
// Key 0 of the lines.
struct CashDetailKey {
  CashTranKey tran;
  int16_t lineNumber;
};
#pragma pack(pop)
static_assert(sizeof(CashTranKey) == kCashKeySize);
static_assert(offsetof(CashTranKey, transNumber) == offsetof(TagCashHeader, transNumber));
static_assert(sizeof(CashDetailKey) == kCashKeySize + 2);
static_assert(offsetof(CashDetailKey, lineNumber) == offsetof(TagCashDetail, lineNumber));

// A transaction or check number as stored: trimmed of blanks and
// right-justified in 10 characters; a longer text keeps its first 10.
inline void CashNumberAlign(char (&out)[kCashTransNumberSize], const char* number) {
  const char* p = number ? number : "";
  while (*p == ' ') ++p;
  size_t n = 0;
  while (p[n] && n < kCashTransNumberSize - 1) ++n;
  while (n > 0 && p[n - 1] == ' ') --n;
  const size_t pad = kCashTransNumberSize - 1 - n;
  for (size_t i = 0; i < pad; ++i) out[i] = ' ';
  for (size_t i = 0; i < n; ++i) out[pad + i] = p[i];
  out[kCashTransNumberSize - 1] = '\0';
}

// The key of a transaction: the recurring code (null or empty for ZORCHTH)
// zero-filled to 7 bytes, then the number right-justified.
inline CashTranKey CashTranKeyMake(const char* recurCode, const char* transNumber) {
  CashTranKey key{};
  for (int i = 0; recurCode && recurCode[i] && i < kCashRecurCodeSize - 1; ++i) key.recurCode[i] = recurCode[i];
  CashNumberAlign(key.transNumber, transNumber);
  return key;
}
// The key a header or line carries, as stored.
inline CashTranKey CashTranKeyOf(const void* headerOrLine) {
  CashTranKey key;
  std::memcpy(&key, headerOrLine, sizeof key);
  return key;
}
inline CashTranKey CashTranKeyOf(const TagCashHeader& header) { return CashTranKeyOf(static_cast<const void*>(&header)); }
inline CashTranKey CashTranKeyOf(const TagCashDetail& line) { return CashTranKeyOf(static_cast<const void*>(&line)); }
// Where get-greater-or-equal starts on the lines of the header.
inline CashDetailKey CashLinesStart(const TagCashHeader& header) { return CashDetailKey{CashTranKeyOf(header), 0}; }
// Whether the line belongs to the header (bytes 0 to 17 equal).
inline bool CashLineOfHeader(const TagCashDetail& line, const TagCashHeader& header) {
  return std::memcmp(&line, &header, kCashKeySize) == 0;
}

// ---- Rules between header and lines ---------------------------------------------------

// A new line of the header: all zero but the header's key, payee code, kind
// and source.
inline TagCashDetail CashLineNew(const TagCashHeader& header) {
  TagCashDetail line{};
  std::memcpy(line.recurCode, header.recurCode, sizeof line.recurCode);
  std::memcpy(line.transNumber, header.transNumber, sizeof line.transNumber);
  std::memcpy(line.custVendCode, header.custVendCode, sizeof line.custVendCode);
  line.kind = header.kind;
  line.source = header.source;
  return line;
}
// The distribution source of a payee: the ledger when the payee is the
// ledger or keeps its balance on the cash method (its record's byte 118),
// otherwise the customer's or vendor's open invoices.
inline char CashSourceFor(char payeeType, char balanceMethod) {
  if (payeeType == kCashPayeeGL || balanceMethod == kBalanceCash) return kCashSourceGL;
  return payeeType == kCashPayeeCustomer ? kCashSourceReceivables : kCashSourcePayables;
}
// Money that runs against the usual direction: back to a customer, or from
// a vendor. Its applications lower what the payee paid instead.
inline bool CashIsReversed(const TagCashHeader& header) {
  return (header.kind == kCashKindDeposit && header.payeeType == kCashPayeeVendor) ||
         (header.kind == kCashKindCheck && header.payeeType == kCashPayeeCustomer);
}
// Posting also takes 'y' and the byte 1 as posted.
inline bool CashIsPosted(const TagCashHeader& header) {
  return header.posted == 'Y' || header.posted == 'y' || header.posted == 1;
}
inline bool CashIsDeleted(const TagCashHeader& header) {
  return header.deleted == 'Y' || std::strncmp(header.reference, kCashDeletedReference, sizeof header.reference) == 0;
}
// The header a deletion keeps: reference "DELETED", flag 'Y', posted flag as it was.
inline void CashMarkDeleted(TagCashHeader* header) {
  std::memset(header->reference, 0, sizeof header->reference);
  std::memcpy(header->reference, kCashDeletedReference, sizeof kCashDeletedReference);
  header->deleted = 'Y';
}
// A 'G' line whose account text starts with C carries text only: no
// account, no amounts, never posted or registered.
inline bool CashLineIsComment(const TagCashDetail& line) { return line.account[0] == 'C'; }

// Cash transactions (checks 'P', deposits 'R', cash adjustments 'A' and
// recurring checks 'r'): a 525-byte header and 112-byte lines. Receivables and
// payables transactions: a 135-byte header whose lines are ledger lines
// (TagLedgerDetail). Screens, posting and the on-line updaters share these.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/custvend_record.h"

inline constexpr int kCashHeaderSize = 525;
inline constexpr int kCashDetailSize = 112;
inline constexpr int kRecPayHeaderSize = 135;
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

inline constexpr char kRecPayInvoice = 'I';
inline constexpr char kRecPayDebitMemo = 'D';
inline constexpr char kRecPayCreditMemo = 'C';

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

struct TagRecPayHeader {
  char transNumber[11];         // key 0
  char custVendCode[11];
  char invoiceNumber[11];
  char salesOrType[6];          // receivables: salesperson; payables: vendor type
  char reference[11];           // "DELETED" once deleted
  char transType;               // 'I', 'D', 'C' (receivables also 'F')
  char posted;                  // 'Y' posted; 'N', 'n' or 0 not
  char deleted;                 // 'Y' deleted
  int32_t transDate;
  int32_t reserved57;           // written 0
  int32_t originalDate;
  int32_t dueDate;
  int32_t discountDate;
  int32_t periodDate;
  int32_t openItemId;           // 0 none
  float discountRate;           // percent
  double invoiceAmount;
  double discountAvailable;
  double transTotal;
  char sourceDocNumber[22];     // payables: the receiving or return the lines came from
  int32_t glTranKey;            // the on-line GL transaction; 0 or below none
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

static_assert(sizeof(TagRecPayHeader) == kRecPayHeaderSize);
static_assert(offsetof(TagRecPayHeader, custVendCode) == 11);
static_assert(offsetof(TagRecPayHeader, invoiceNumber) == 22);
static_assert(offsetof(TagRecPayHeader, salesOrType) == 33);
static_assert(offsetof(TagRecPayHeader, reference) == 39);
static_assert(offsetof(TagRecPayHeader, transType) == 50);
static_assert(offsetof(TagRecPayHeader, posted) == 51);
static_assert(offsetof(TagRecPayHeader, deleted) == 52);
static_assert(offsetof(TagRecPayHeader, transDate) == 53);
static_assert(offsetof(TagRecPayHeader, reserved57) == 57);
static_assert(offsetof(TagRecPayHeader, originalDate) == 61);
static_assert(offsetof(TagRecPayHeader, dueDate) == 65);
static_assert(offsetof(TagRecPayHeader, discountDate) == 69);
static_assert(offsetof(TagRecPayHeader, periodDate) == 73);
static_assert(offsetof(TagRecPayHeader, openItemId) == 77);
static_assert(offsetof(TagRecPayHeader, discountRate) == 81);
static_assert(offsetof(TagRecPayHeader, invoiceAmount) == 85);
static_assert(offsetof(TagRecPayHeader, discountAvailable) == 93);
static_assert(offsetof(TagRecPayHeader, transTotal) == 101);
static_assert(offsetof(TagRecPayHeader, sourceDocNumber) == 109);
static_assert(offsetof(TagRecPayHeader, glTranKey) == 131);

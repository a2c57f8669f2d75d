// The check register ZORCHCK (data file 14): one entry per money movement
// through a bank account (checks, deposits, transfers, paid documents, ledger
// lines on bank accounts).
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kCheckRegSize = 120;

// Key paths of ZORCHCK.
inline constexpr int16_t kCheckRegKeyBankCheck = 0;
inline constexpr int16_t kCheckRegKeyBankStatus = 1;  // bank, status, type digit, check number
inline constexpr int16_t kCheckRegKeyTranKey = 2;     // autoincrement, unique
inline constexpr int16_t kCheckRegKeyBankPosted = 3;

inline constexpr char kCheckRegOutstanding = 'O';
inline constexpr char kCheckRegCleared = 'C';
inline constexpr char kCheckRegPosted = 'Y';

// Type letters: the direction of the amount.
inline constexpr char kCheckRegTypeComputer = 'C';  // computer-printed check
inline constexpr char kCheckRegTypeManual = 'M';    // manual check or other payment
inline constexpr char kCheckRegTypeDeposit = 'D';
inline constexpr char kCheckRegTypeVoid = 'V';      // always stored with amount 0
inline constexpr char kCheckRegTypeAdjustIn = 'b';  // counted with the deposits
inline constexpr char kCheckRegTypeAdjustOut = 'c'; // counted with the payments

// Source letters.
inline constexpr char kCheckRegSourceCashHeader = 'H';
inline constexpr char kCheckRegSourceCashLine = 'D';
inline constexpr char kCheckRegSourceDocument = 'B';
inline constexpr char kCheckRegSourceLedger = 'G';
inline constexpr char kCheckRegSourceReceivables = 'A';
inline constexpr char kCheckRegSourcePayables = 'P';

#pragma pack(push, 1)
struct TagCheckRegister {
  char bankAccount[11];   // the cash account the money moves through
  char checkNumber[9];    // up to 8 characters; empty without a check
  char tranReference[15]; // the source's number, or the writer's text
  char custVend[11];      // customer or vendor of the source; empty for ledger lines
  char payee[41];         // payee, bill-to name or ledger description
  char reference[11];     // the source's reference text; "VOID" once voided by the repair
  char status;            // 'O' outstanding, 'C' cleared
  char appliesTo;         // cash entries: 'G', 'R' or 'P'; 0 in all others
  char typeLetter;        // 'C', 'M', 'D', 'V', 'b', 'c'
  char typeDigit;         // '1' D, '2' b, '3' C and M, '4' c, '5' V
  int32_t date;
  double amount;          // as the source carries it; 0 in a 'V' entry
  int32_t tranKey;        // key 2: 0 on insert takes the next
  char sourceLetter;      // 'H', 'D', 'B', 'G', 'A', 'P'
  char postedFlag;        // 'Y' when the source is posted
};
#pragma pack(pop)

static_assert(sizeof(TagCheckRegister) == kCheckRegSize);
static_assert(offsetof(TagCheckRegister, checkNumber) == 11);
static_assert(offsetof(TagCheckRegister, tranReference) == 20);
static_assert(offsetof(TagCheckRegister, custVend) == 35);
static_assert(offsetof(TagCheckRegister, payee) == 46);
static_assert(offsetof(TagCheckRegister, reference) == 87);
static_assert(offsetof(TagCheckRegister, status) == 98);
static_assert(offsetof(TagCheckRegister, appliesTo) == 99);
static_assert(offsetof(TagCheckRegister, typeLetter) == 100);
static_assert(offsetof(TagCheckRegister, typeDigit) == 101);
static_assert(offsetof(TagCheckRegister, date) == 102);
static_assert(offsetof(TagCheckRegister, amount) == 106);
static_assert(offsetof(TagCheckRegister, tranKey) == 114);
static_assert(offsetof(TagCheckRegister, sourceLetter) == 118);
static_assert(offsetof(TagCheckRegister, postedFlag) == 119);

// General-ledger transactions: a header in ZORGLTH (data file 27) and its
// lines in ZORGLTD (data file 26). The line layout also serves the recurring
// lines (ZORGLRD) and the lines of receivables and payables transactions
// (ZORARTD, ZORAPTD). Every writer, poster and remover shares these layouts.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/datafiletable.h"

inline constexpr int kGLHeaderSize = 79;
inline constexpr int kLedgerDetailSize = 84;
inline constexpr int kJournalCodeSize = 7;       // 6 characters blank-padded, then NUL
inline constexpr int kJournalCodeChars = 6;
inline constexpr int kTransNumberSize = 11;      // 10 characters right-aligned, then NUL
inline constexpr int kTransNumberChars = 10;
// Key 0 of the header and the start of key 0 of the lines: journal code
// followed by transaction number.
inline constexpr int kGLTranKeySize = kJournalCodeSize + kTransNumberSize;

inline constexpr char kGLPosted = 'Y';
inline constexpr char kGLNotPosted = 'N';
inline constexpr char kGLSideDebit = 'D';
inline constexpr char kGLSideCredit = 'C';
inline constexpr char kGLDeletedReference[] = "DELETED";
// A line whose account text starts with this letter carries text only.
inline constexpr char kGLCommentLead = 'C';

// Key numbers the code relies on.
inline constexpr int16_t kGLHeaderKeyJournalNumber = 0;
inline constexpr int16_t kGLHeaderKeyDate = 1;
inline constexpr int16_t kGLHeaderKeyTranKey = 2;
inline constexpr int16_t kGLLineKeyJournalNumber = 0;

#pragma pack(push, 1)
struct TagGLHeader {
  char journalCode[kJournalCodeSize];    // key 0 with transNumber
  char transNumber[kTransNumberSize];
  int32_t transDate;
  char reference[11];                    // the source's number, or "DELETED" in a removal marker
  uint8_t reserved33[16];
  char postedFlag;                       // 'N' written, 'Y' posted to the accounts
  char deletedFlag;                      // 'Y' a header kept after its removal
  char reversingFlag;                    // 'Y' posting also makes and posts a reversing entry
  int32_t secondDate;                    // 0 unless a writer says otherwise
  double total;                          // the sum of the debit lines
  int32_t tranKey;                       // key 2, autoincrement: 0 on insert takes the next
  char sourceNumber[11];                 // the transaction or document it was made from
};

struct TagLedgerDetail {
  char journalCode[kJournalCodeSize];    // as in the header
  char transNumber[kTransNumberSize];
  int16_t lineNumber;
  char account[11];                      // 'C' first: a comment line, no account
  char description[25];
  char side;                             // 'D' or 'C'
  double amount;                         // never negative once stored
  int32_t date;
  int32_t registerKey;                   // check-register entry of the line, 0 none
  uint8_t reserved73[11];
};
#pragma pack(pop)

static_assert(sizeof(TagGLHeader) == kGLHeaderSize);
static_assert(offsetof(TagGLHeader, transNumber) == 7);
static_assert(offsetof(TagGLHeader, transDate) == 18);
static_assert(offsetof(TagGLHeader, reference) == 22);
static_assert(offsetof(TagGLHeader, reserved33) == 33);
static_assert(offsetof(TagGLHeader, postedFlag) == 49);
static_assert(offsetof(TagGLHeader, deletedFlag) == 50);
static_assert(offsetof(TagGLHeader, reversingFlag) == 51);
static_assert(offsetof(TagGLHeader, secondDate) == 52);
static_assert(offsetof(TagGLHeader, total) == 56);
static_assert(offsetof(TagGLHeader, tranKey) == 64);
static_assert(offsetof(TagGLHeader, sourceNumber) == 68);

static_assert(sizeof(TagLedgerDetail) == kLedgerDetailSize);
static_assert(offsetof(TagLedgerDetail, transNumber) == 7);
static_assert(offsetof(TagLedgerDetail, lineNumber) == 18);
static_assert(offsetof(TagLedgerDetail, account) == 20);
static_assert(offsetof(TagLedgerDetail, description) == 31);
static_assert(offsetof(TagLedgerDetail, side) == 56);
static_assert(offsetof(TagLedgerDetail, amount) == 57);
static_assert(offsetof(TagLedgerDetail, date) == 65);
static_assert(offsetof(TagLedgerDetail, registerKey) == 69);
static_assert(offsetof(TagLedgerDetail, reserved73) == 73);

// Key buffer of the lines' key 0 (journal code, transaction number, line
// number): large enough for what the record manager gives back.
#pragma pack(push, 1)
struct GLLineKey {
  char journalCode[kJournalCodeSize];
  char transNumber[kTransNumberSize];
  int16_t lineNumber;
};
#pragma pack(pop)
static_assert(sizeof(GLLineKey) == kGLTranKeySize + 2);

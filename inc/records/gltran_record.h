// General-ledger transactions: a header in ZORGLTH (data file 27) and its
// lines in ZORGLTD (data file 26). The line layout also serves the recurring
// lines (ZORGLRD) and the lines of receivables and payables transactions
// (ZORARTD, ZORAPTD). Every writer, poster and remover shares these layouts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "records/codeform.h"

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
inline constexpr int16_t kGLLineKeyAccount = 2;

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

// The header asks for a reversing entry: 'Y', 'y' or the byte 1, as every
// version stored it.
inline bool GLReverses(const TagGLHeader& h) {
  return h.reversingFlag == 'Y' || h.reversingFlag == 'y' || h.reversingFlag == 1;
}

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

// ---- Recurring journal entries (ZORGLRH, data file 25) ------------------------------------

inline constexpr int kGLRecurHeaderSize = 74;
inline constexpr int kGLRecurCodeChars = 4;   // zero after the code
inline constexpr int16_t kGLRecurHeaderKeyCodeNumber = 0;
inline constexpr char kGLRecurKindFlat = 'F';        // lines hold amounts
inline constexpr char kGLRecurKindPercent = 'P';     // lines hold percentages of the base account
inline constexpr char kGLRecurLimitTimes = 'T';
inline constexpr char kGLRecurLimitDate = 'D';

#pragma pack(push, 1)
struct TagGLRecurHeader {
  char recurCode[kJournalCodeSize];      // key 0 with recurNumber
  char recurNumber[kTransNumberSize];    // typed by the user, right-aligned
  char journalCode[kJournalCodeSize];    // of the generated entries, never a system journal
  char reference[11];                    // given to each generated entry; zero from the screen
  char baseAccount[11];                  // percentage kind only
  char alwaysN;                          // always 'N'
  char kind;                             // kGLRecurKind...
  char limitKind;                        // kGLRecurLimit...
  int32_t timesLimit;                    // limit kind 'T'
  int32_t timesGenerated;                // each generation adds 1
  int32_t lastDate;                      // date of the last generated entry
  int32_t endDate;                       // limit kind 'D'
  double total;                          // debit total of the lines (percentages for 'P')
};
#pragma pack(pop)

static_assert(sizeof(TagGLRecurHeader) == kGLRecurHeaderSize);
static_assert(offsetof(TagGLRecurHeader, recurNumber) == 7);
static_assert(offsetof(TagGLRecurHeader, journalCode) == 18);
static_assert(offsetof(TagGLRecurHeader, reference) == 25);
static_assert(offsetof(TagGLRecurHeader, baseAccount) == 36);
static_assert(offsetof(TagGLRecurHeader, alwaysN) == 47);
static_assert(offsetof(TagGLRecurHeader, kind) == 48);
static_assert(offsetof(TagGLRecurHeader, limitKind) == 49);
static_assert(offsetof(TagGLRecurHeader, timesLimit) == 50);
static_assert(offsetof(TagGLRecurHeader, timesGenerated) == 54);
static_assert(offsetof(TagGLRecurHeader, lastDate) == 58);
static_assert(offsetof(TagGLRecurHeader, endDate) == 62);
static_assert(offsetof(TagGLRecurHeader, total) == 66);

// ---- Keys ---------------------------------------------------------------------------------

// Key 0 of ZORGLTH and ZORGLRH, and the prefix of the lines' key 0.
#pragma pack(push, 1)
struct GLTranKey {
  char journalCode[kJournalCodeSize];
  char transNumber[kTransNumberSize];
};
#pragma pack(pop)
static_assert(sizeof(GLTranKey) == kGLTranKeySize);

// A number as stored: trimmed of blanks and right-aligned in 10 characters
// (the form the journal counters give); a longer text keeps its first 10.
inline void GLNumberAlign(char (&out)[kTransNumberSize], const char* number) {
  const char* p = number ? number : "";
  while (*p == ' ') ++p;
  size_t n = 0;
  while (p[n] && n < kTransNumberChars) ++n;
  while (n > 0 && p[n - 1] == ' ') --n;
  const size_t pad = kTransNumberChars - n;
  for (size_t i = 0; i < pad; ++i) out[i] = ' ';
  for (size_t i = 0; i < n; ++i) out[pad + i] = p[i];
  out[kTransNumberChars] = '\0';
}
// Journal code in its stored form (as for "AR" and "AP" lines), then the
// number right-aligned.
inline GLTranKey GLTranKeyMake(const char* journalCode, const char* transNumber) {
  GLTranKey key{};
  CodeFormPut(key.journalCode, journalCode ? std::string_view(journalCode, strnlen(journalCode, kJournalCodeChars))
                                           : std::string_view(),
              kJournalCodeChars);
  GLNumberAlign(key.transNumber, transNumber);
  return key;
}
// A recurring entry's key: the code zero-filled after its characters.
inline GLTranKey GLRecurKeyMake(const char* recurCode, const char* recurNumber) {
  GLTranKey key{};
  for (int i = 0; recurCode && recurCode[i] && i < kGLRecurCodeChars; ++i) key.journalCode[i] = recurCode[i];
  GLNumberAlign(key.transNumber, recurNumber);
  return key;
}
// The 18 bytes a header or line starts with.
inline GLTranKey GLTranKeyOf(const void* headerOrLine) {
  GLTranKey key;
  std::memcpy(&key, headerOrLine, sizeof key);
  return key;
}
// Where get-greater-or-equal starts on a transaction's lines.
inline GLLineKey GLLinesStart(const GLTranKey& tran) {
  GLLineKey key{};
  std::memcpy(&key, &tran, sizeof tran);
  return key;
}
// Whether the line belongs to the transaction (code and number equal).
inline bool GLLineOf(const TagLedgerDetail& line, const GLTranKey& tran) {
  return std::memcmp(&line, &tran, kGLTranKeySize) == 0;
}

// ---- Flags -------------------------------------------------------------------------------

// Only 'Y' is posted: 'N', 'n' and a zero byte are not.
inline bool GLIsPosted(const TagGLHeader& header) { return header.postedFlag == kGLPosted; }
// A reference "DELETED" marks a deleted entry even without its flag.
inline bool GLIsDeleted(const TagGLHeader& header) {
  return header.deletedFlag == 'Y' || std::strncmp(header.reference, kGLDeletedReference, sizeof header.reference) == 0;
}
inline void GLMarkDeleted(TagGLHeader* header) {
  std::memset(header->reference, 0, sizeof header->reference);
  std::memcpy(header->reference, kGLDeletedReference, sizeof kGLDeletedReference);
  header->deletedFlag = 'Y';
}
inline const char* GLPostedText(const TagGLHeader& header) { return GLIsPosted(header) ? "Posted" : "Not Posted"; }
inline bool GLLineIsComment(const TagLedgerDetail& line) { return line.account[0] == kGLCommentLead; }

// ---- Line numbers --------------------------------------------------------------------------

inline constexpr int kGLLineStep = 5;
inline constexpr int kGLLineFirstRenumbered = 10;
// The last line number a transaction without lines counts from.
inline constexpr int kGLLineNoneRead = 10;

// The number of the next new line after the last one loaded (or given).
inline int16_t GLLineNumberNext(int16_t last) { return static_cast<int16_t>(last + kGLLineStep); }
// The number of a line inserted between two others: halfway, truncating.
// When no number is left between them it takes its predecessor's and
// *renumber is set: the whole transaction is renumbered on save.
inline int16_t GLLineNumberBetween(int16_t before, int16_t after, bool* renumber) {
  const int half = (static_cast<int>(before) + after) / 2;
  if (half <= before || half >= after) {
    if (renumber) *renumber = true;
    return before;
  }
  return static_cast<int16_t>(half);
}
// The number of the line at index i (0 first) after renumbering: 10, 15, 20 ...
inline int16_t GLLineNumberRenumbered(int index) {
  return static_cast<int16_t>(kGLLineFirstRenumbered + kGLLineStep * index);
}

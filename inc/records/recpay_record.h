// Receivables and payables transactions (invoices, debit and credit memos
// entered against a customer or vendor): a 135-byte header in ZORARTH or
// ZORAPTH whose lines are ledger lines (TagLedgerDetail) in ZORARTD or
// ZORAPTD. Each saved, live transaction owns one open item.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kRecPayHeaderSize = 135;
inline constexpr int16_t kRecPayHeaderKeyNumber = 0;  // transaction number, unique
inline constexpr int16_t kRecPayLineKeyAccount = 1;

// Transaction type (offset 50).
inline constexpr char kRecPayInvoice = 'I';
inline constexpr char kRecPayDebitMemo = 'D';
inline constexpr char kRecPayCreditMemo = 'C';
inline constexpr char kRecPayFinanceCharge = 'F';  // receivables only, never written by the entry screen

// Line numbers of the lines a transaction is created with.
inline constexpr int16_t kRecPayControlLine = 0;
inline constexpr int16_t kRecPayDefaultLine = 5;

#pragma pack(push, 1)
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

inline constexpr char kRecPayDeletedReference[] = "DELETED";

// A new header: all zero but type 'I', posted 'N', deleted 'N', and the
// transaction, original, due and discount dates today.
inline TagRecPayHeader RecPayHeaderNew(int32_t today) {
  TagRecPayHeader h{};
  h.transType = kRecPayInvoice;
  h.posted = 'N';
  h.deleted = 'N';
  h.transDate = h.originalDate = h.dueDate = h.discountDate = today;
  return h;
}
// Only 'Y' is posted: 'N', 'n' and a zero byte are not.
inline bool RecPayIsPosted(const TagRecPayHeader& h) { return h.posted == 'Y'; }
inline bool RecPayIsDeleted(const TagRecPayHeader& h) {
  if (h.deleted == 'Y') return true;
  for (int i = 0; i < static_cast<int>(sizeof kRecPayDeletedReference); ++i)
    if (h.reference[i] != kRecPayDeletedReference[i]) return false;
  return true;
}
// What a deletion leaves: number, code and invoice number kept; reference
// "DELETED", flag 'Y', no open item and no ledger entry.
inline void RecPayMarkDeleted(TagRecPayHeader* h) {
  for (char& c : h->reference) c = 0;
  for (int i = 0; kRecPayDeletedReference[i]; ++i) h->reference[i] = kRecPayDeletedReference[i];
  h->deleted = 'Y';
  h->openItemId = 0;
  h->glTranKey = 0;
}

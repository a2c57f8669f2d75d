// Customer and vendor history: every open item of an open-item account with
// the journal and number of the transaction that made it (details, ZORCUHD
// and ZORVEHD), and per invoice a summary of its totals, main item and latest
// payment (ZORCUHS and ZORVEHS). Customer files serve receivables, vendor
// files payables.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/openinvoice_record.h"

inline constexpr int kHistDetailSize = 157;
inline constexpr int kHistSummarySize = 125;
inline constexpr int kHistJournalSize = 7;

// Detail keys.
inline constexpr int16_t kHistKeyInvoiceDate = 0;  // code, invoice number, document date
inline constexpr int16_t kHistKeyRecordId = 1;     // the open item's record id
inline constexpr int16_t kHistKeyPrecedence = 2;   // code, invoice number, precedence
// Summary keys.
inline constexpr int16_t kHistSumKeyInvoice = 0;   // code, invoice number (unique)

// Above every precedence: reading back from it reaches an invoice's payments.
inline constexpr char kHistPrecedenceAfterPayment = '5';

#pragma pack(push, 1)
struct TagHistDetail {
  TagOpenInvoice item;         // as written; source 'P' once posted
  char journal[kHistJournalSize];  // "AR", "AP", "CH", "BI", "PO" blank-padded to 6
  char tranNumber[11];
  double docAmount1;           // documents: the header's first tax amount
  double docAmount2;           // the second
};

struct TagHistSummary {
  char code[11];
  char invoiceNumber[11];
  char salesperson[6];
  char mainType;               // 0 while there is no main item
  int32_t mainId;
  int32_t lastPaymentId;
  int32_t mainDocDate;
  int32_t mainDiscountDate;
  int32_t mainDueDate;
  int32_t lastPaymentDate;
  double amount;               // charges less credits, finance charges included
  double payments;
  double discountsTaken;
  double balance;              // amount - payments - discounts taken, rounded
  double itemAmount3;          // sum of the items' third amounts
  double itemAmount2;          // sum of the items' second amounts
  double docAmount1;
  double docAmount2;
  double discountAvailable;
};
#pragma pack(pop)

static_assert(sizeof(TagHistDetail) == kHistDetailSize);
static_assert(offsetof(TagHistDetail, item) + offsetof(TagOpenInvoice, source) == 40);
static_assert(offsetof(TagHistDetail, item) + offsetof(TagOpenInvoice, recordId) == 42);
static_assert(offsetof(TagHistDetail, journal) == 123);
static_assert(offsetof(TagHistDetail, tranNumber) == 130);
static_assert(offsetof(TagHistDetail, docAmount1) == 141);
static_assert(offsetof(TagHistDetail, docAmount2) == 149);

static_assert(sizeof(TagHistSummary) == kHistSummarySize);
static_assert(offsetof(TagHistSummary, invoiceNumber) == 11);
static_assert(offsetof(TagHistSummary, salesperson) == 22);
static_assert(offsetof(TagHistSummary, mainType) == 28);
static_assert(offsetof(TagHistSummary, mainId) == 29);
static_assert(offsetof(TagHistSummary, lastPaymentId) == 33);
static_assert(offsetof(TagHistSummary, mainDocDate) == 37);
static_assert(offsetof(TagHistSummary, mainDiscountDate) == 41);
static_assert(offsetof(TagHistSummary, mainDueDate) == 45);
static_assert(offsetof(TagHistSummary, lastPaymentDate) == 49);
static_assert(offsetof(TagHistSummary, amount) == 53);
static_assert(offsetof(TagHistSummary, payments) == 61);
static_assert(offsetof(TagHistSummary, discountsTaken) == 69);
static_assert(offsetof(TagHistSummary, balance) == 77);
static_assert(offsetof(TagHistSummary, itemAmount3) == 85);
static_assert(offsetof(TagHistSummary, itemAmount2) == 93);
static_assert(offsetof(TagHistSummary, docAmount1) == 101);
static_assert(offsetof(TagHistSummary, docAmount2) == 109);
static_assert(offsetof(TagHistSummary, discountAvailable) == 117);

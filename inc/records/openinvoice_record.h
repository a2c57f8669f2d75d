// Open items and open-invoice headers of receivables and payables.
//
// Every invoice, memo, payment and finance charge on a customer's or
// vendor's account is one detail (TagOpenInvoice) in ZORAROP or ZORAPOP. The
// details with one code and invoice number form an invoice, whose header
// (TagOpenInvoiceHdr) in ZORAROH or ZORAPOH carries the descriptive data of
// its main detail and the running totals. The open-invoice header class of
// posting keeps the headers in step with the details.
//
// Codes and numbers are 10 characters, blank-padded, NUL in the 11th byte.
// Dates are int32 yyyymmdd; amounts doubles.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

inline constexpr int kOpenInvoiceSize = 123;
inline constexpr int kOpenInvoiceHdrSize = 124;
inline constexpr int kOICodeSize = 11;
// An invoice number as the open items keep a typed one: from the left, cut to
// 10 characters and blank-padded to 10, a NUL after (out: 11 bytes).
inline char* OIInvoiceNumberPut(char* out, std::string_view typed) {
  char form[kOICodeSize];
  const size_t n = typed.size() < size_t(kOICodeSize - 1) ? typed.size() : size_t(kOICodeSize - 1);
  std::memcpy(form, typed.data(), n);
  std::memset(form + n, ' ', size_t(kOICodeSize - 1) - n);
  form[kOICodeSize - 1] = '\0';
  std::memcpy(out, form, sizeof form);
  return out;
}

// Detail keys.
inline constexpr int16_t kOIKeyInvoice = 0;    // code, invoice number, precedence, document date
inline constexpr int16_t kOIKeyKind = 1;       // code, invoice number, kind digit
inline constexpr int16_t kOIKeyDueDate = 2;    // code, due date
inline constexpr int16_t kOIKeyRecordId = 3;   // record id, unique
inline constexpr int kOIKeyInvoiceLength = 27;  // code, invoice number and the five bytes after

// Header keys.
inline constexpr int16_t kOIHdrKeyInvoice = 0;      // code, invoice number (unique)
inline constexpr int16_t kOIHdrKeyByInvoice = 1;    // invoice number, code
inline constexpr int16_t kOIHdrKeyCodeBalance = 2;  // code, balance (8-byte float)
inline constexpr int16_t kOIHdrKeyBalance = 3;      // balance: credits order below 0.0

// Types (offset 39 of a detail, 24 of a header).
inline constexpr char kOITypeInvoice = 'I';
inline constexpr char kOITypeDebitMemo = 'D';
inline constexpr char kOITypeCreditMemo = 'C';
inline constexpr char kOITypePayment = 'P';
inline constexpr char kOITypeFinanceCharge = 'F';

// Kind digits (offset 41): the input of the precedence character.
inline constexpr char kOIKindInvoice = '1';
inline constexpr char kOIKindDebitMemo = '2';
inline constexpr char kOIKindCreditMemo = '3';
inline constexpr char kOIKindPayment = '4';

// Sources (offset 40): the writer while unposted; 'P' and 'F' are posted.
inline constexpr char kOISourceBilling = 'B';
inline constexpr char kOISourceArAp = 'A';
inline constexpr char kOISourceCash = 'C';
inline constexpr char kOISourcePosted = 'P';
inline constexpr char kOISourcePostedF = 'F';

// Origins (offset 117).
inline constexpr char kOIOriginDocument = 'I';
inline constexpr char kOIOriginCash = 'C';
inline constexpr char kOIOriginSetup = 'S';

#pragma pack(push, 1)
struct TagOpenInvoice {
  char code[11];            // customer or vendor
  char invoiceNumber[11];   // the invoice the item belongs to
  char salesperson[6];
  char reference2[11];      // second reference of the originating document
  char type;                // kOIType...
  char source;              // kOISource...
  char kind;                // kOIKind...
  int32_t recordId;         // unique in the file; key 3
  int32_t dueDate;
  int32_t discountDate;     // last day the terms discount may be taken
  int32_t documentDate;
  int32_t otherDate;        // carried from the originating transaction
  double amount2;           // second amount of the originating document
  double amount3;           // third amount of the originating document
  double amount;            // as entered; the type gives its effect
  double discountAvailable;
  double discountTaken;     // payments
  uint8_t reserved102[4];
  char reference[11];       // document number, or the cash transaction of a payment
  char origin;              // kOIOrigin...
  int32_t documentRecord;   // record number of the originating document, 0 from others
  char precedence;          // KyOIHeader::GetPrecedence(file, kind), set before every write
};

struct TagOpenInvoiceHdr {
  char code[11];
  char invoiceNumber[11];
  char precedence;          // of the main detail, as the rest up to otherDate
  char kind;
  char type;
  char origin;
  char reference[11];
  int32_t mainRecordId;     // record id of the main detail
  char reference2[11];
  int32_t dueDate;
  int32_t discountDate;
  int32_t documentDate;
  int32_t otherDate;
  double balance;           // charges less payments and credits; keys 2 and 3
  double discountAvailable;
  double discountsTaken;
  double charges;
  double balanceLessDiscounts;
  double payments;
  double credits;           // 'C' details in receivables, 'D' in payables
};
#pragma pack(pop)

static_assert(sizeof(TagOpenInvoice) == kOpenInvoiceSize);
static_assert(offsetof(TagOpenInvoice, invoiceNumber) == 11);
static_assert(offsetof(TagOpenInvoice, salesperson) == 22);
static_assert(offsetof(TagOpenInvoice, reference2) == 28);
static_assert(offsetof(TagOpenInvoice, type) == 39);
static_assert(offsetof(TagOpenInvoice, kind) == 41);
static_assert(offsetof(TagOpenInvoice, recordId) == 42);
static_assert(offsetof(TagOpenInvoice, dueDate) == 46);
static_assert(offsetof(TagOpenInvoice, documentDate) == 54);
static_assert(offsetof(TagOpenInvoice, otherDate) == 58);
static_assert(offsetof(TagOpenInvoice, amount2) == 62);
static_assert(offsetof(TagOpenInvoice, amount) == 78);
static_assert(offsetof(TagOpenInvoice, discountAvailable) == 86);
static_assert(offsetof(TagOpenInvoice, discountTaken) == 94);
static_assert(offsetof(TagOpenInvoice, reference) == 106);
static_assert(offsetof(TagOpenInvoice, origin) == 117);
static_assert(offsetof(TagOpenInvoice, documentRecord) == 118);
static_assert(offsetof(TagOpenInvoice, precedence) == 122);

static_assert(sizeof(TagOpenInvoiceHdr) == kOpenInvoiceHdrSize);
static_assert(offsetof(TagOpenInvoiceHdr, precedence) == 22);
static_assert(offsetof(TagOpenInvoiceHdr, type) == 24);
static_assert(offsetof(TagOpenInvoiceHdr, origin) == 25);
static_assert(offsetof(TagOpenInvoiceHdr, reference) == 26);
static_assert(offsetof(TagOpenInvoiceHdr, mainRecordId) == 37);
static_assert(offsetof(TagOpenInvoiceHdr, reference2) == 41);
static_assert(offsetof(TagOpenInvoiceHdr, dueDate) == 52);
static_assert(offsetof(TagOpenInvoiceHdr, documentDate) == 60);
static_assert(offsetof(TagOpenInvoiceHdr, otherDate) == 64);
static_assert(offsetof(TagOpenInvoiceHdr, balance) == 68);
static_assert(offsetof(TagOpenInvoiceHdr, discountAvailable) == 76);
static_assert(offsetof(TagOpenInvoiceHdr, discountsTaken) == 84);
static_assert(offsetof(TagOpenInvoiceHdr, charges) == 92);
static_assert(offsetof(TagOpenInvoiceHdr, balanceLessDiscounts) == 100);
static_assert(offsetof(TagOpenInvoiceHdr, payments) == 108);
static_assert(offsetof(TagOpenInvoiceHdr, credits) == 116);

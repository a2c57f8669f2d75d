// Promotional prices: the promotion header of ZORPPHD (data file 77), its
// product lines in ZORPPDD (78) and its customer list in ZORPPCU (79). Lines
// and customers belong to a header by the transaction number in their first
// 11 bytes and are numbered 0 to count - 1 without gaps.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kPromoHeaderRecordSize = 119;
inline constexpr int kPromoLineRecordSize = 62;
inline constexpr int kPromoCustomerRecordSize = 24;

inline constexpr int16_t kPromoHeaderKeyNumber = 0;       // transaction number
inline constexpr int16_t kPromoLineKeyNumber = 0;         // transaction number, line number
inline constexpr int16_t kPromoLineKeyProduct = 1;        // begins with the product code
inline constexpr int16_t kPromoCustomerKeyNumber = 0;     // transaction number, line number
inline constexpr int16_t kPromoCustomerKeyCustomer = 1;   // transaction number, customer code

// Dictionary fields of ZORPPDD that supplementary indexes are built over.
inline constexpr int kPromoLineFieldNumber = 1;
inline constexpr int kPromoLineFieldProduct = 3;
inline constexpr int kPromoLineFieldBegin = 4;
inline constexpr int kPromoLineFieldEnd = 5;

// The transaction-number counter of "0TransInfo     ".
inline constexpr int16_t kPromoCounter = 19;

// Product selection.
inline constexpr uint8_t kPromoProductsNone = 1;
inline constexpr uint8_t kPromoProductsByCode = 2;
inline constexpr uint8_t kPromoProductsByVendor = 3;
inline constexpr uint8_t kPromoProductsByDept = 4;
// Price kinds.
inline constexpr uint8_t kPromoKindPrice = 1;
inline constexpr uint8_t kPromoKindFlat = 2;
inline constexpr uint8_t kPromoKindPercent = 3;
// Customer selection.
inline constexpr uint8_t kPromoCustomersNone = 1;
inline constexpr uint8_t kPromoCustomersByCode = 2;
inline constexpr uint8_t kPromoCustomersByBillingGroup = 3;
inline constexpr uint8_t kPromoCustomersByDept = 4;
inline constexpr uint8_t kPromoCustomersByCity = 5;
inline constexpr uint8_t kPromoCustomersByState = 6;

#pragma pack(push, 1)
struct PromoHeaderRec {
  char number[11];        // key 0: 10 characters right-aligned, blank-filled
  int32_t beginDate;      // first day the promotion applies
  int32_t endDate;        // last day it applies
  uint8_t productSelection;  // kPromoProducts...
  char productFrom[15];   // empty: from the first
  char productTo[15];     // empty: to the last
  char description[26];
  uint8_t priceKind;      // kPromoKind...
  double amount;          // Flat: taken off the price; Percent: the percentage
  char lowest;            // 'Y' or 'N'
  char deleted;           // 'N' saved, 'Y' deleted (the header is kept)
  uint8_t customerSelection;  // kPromoCustomers...
  char customerFrom[15];
  char customerTo[15];
  char allCustomers;      // 'Y': every customer; 'N': the customers of the list
};

struct PromoLineRec {
  char number[11];        // the header's transaction number
  int16_t line;           // 0-based
  char product[15];       // ZORPROD key
  int32_t beginDate;      // the header's, rewritten on every save
  int32_t endDate;
  uint8_t priceKind;
  double regularPrice;    // the product's selling price when the line was made
  double amount;          // Flat amount or Percent percentage; 0 on a generated Price line
  double promoPrice;
  char lowest;
};

struct PromoCustomerRec {
  char number[11];
  int16_t line;
  char customer[11];      // ZORCUST key
};
#pragma pack(pop)

static_assert(sizeof(PromoHeaderRec) == kPromoHeaderRecordSize);
static_assert(offsetof(PromoHeaderRec, beginDate) == 11);
static_assert(offsetof(PromoHeaderRec, endDate) == 15);
static_assert(offsetof(PromoHeaderRec, productSelection) == 19);
static_assert(offsetof(PromoHeaderRec, productFrom) == 20);
static_assert(offsetof(PromoHeaderRec, productTo) == 35);
static_assert(offsetof(PromoHeaderRec, description) == 50);
static_assert(offsetof(PromoHeaderRec, priceKind) == 76);
static_assert(offsetof(PromoHeaderRec, amount) == 77);
static_assert(offsetof(PromoHeaderRec, lowest) == 85);
static_assert(offsetof(PromoHeaderRec, deleted) == 86);
static_assert(offsetof(PromoHeaderRec, customerSelection) == 87);
static_assert(offsetof(PromoHeaderRec, customerFrom) == 88);
static_assert(offsetof(PromoHeaderRec, customerTo) == 103);
static_assert(offsetof(PromoHeaderRec, allCustomers) == 118);

static_assert(sizeof(PromoLineRec) == kPromoLineRecordSize);
static_assert(offsetof(PromoLineRec, line) == 11);
static_assert(offsetof(PromoLineRec, product) == 13);
static_assert(offsetof(PromoLineRec, beginDate) == 28);
static_assert(offsetof(PromoLineRec, endDate) == 32);
static_assert(offsetof(PromoLineRec, priceKind) == 36);
static_assert(offsetof(PromoLineRec, regularPrice) == 37);
static_assert(offsetof(PromoLineRec, amount) == 45);
static_assert(offsetof(PromoLineRec, promoPrice) == 53);
static_assert(offsetof(PromoLineRec, lowest) == 61);

static_assert(sizeof(PromoCustomerRec) == kPromoCustomerRecordSize);
static_assert(offsetof(PromoCustomerRec, line) == 11);
static_assert(offsetof(PromoCustomerRec, customer) == 13);

// The all-customers flag as stored by every version: 'Y', 'y' or the byte 1.
inline bool PromoForAllCustomers(char flag) { return flag == 'Y' || flag == 'y' || flag == 1; }

// A back order: the part of an invoice line not shipped, owed to one customer
// at a fixed price (ZORBORD, data file 13). The back-order screens, their
// purge, the automatic purchase orders and the code changes share it.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kBackOrderSize = 145;

inline constexpr int16_t kBackOrderKeyCustomer = 0;     // customer, invoice number
inline constexpr int16_t kBackOrderKeyProduct = 1;      // product, invoice number
inline constexpr int16_t kBackOrderKeyInvoice = 2;      // invoice number, date
inline constexpr int16_t kBackOrderKeyProductQty = 4;   // product, quantity back-ordered

#pragma pack(push, 1)
struct BackOrderRec {
  char DocNumber[11];           // the invoice it belongs to
  char ProductCode[15];
  char Description[41];         // the product's, as the invoice line had it
  char CustomerCode[11];
  char SalesPerson[6];
  int16_t SellFraction;         // single units per selling measure
  uint8_t reserved86[2];
  int32_t BackOrderDate;
  uint8_t Discount[13];         // flag, float percent, double amount, as the invoice line's 175..187
  double QtyOrdered;            // of the invoice line, single units
  double QtyShipped;
  double QtyBackOrdered;        // single units; never stored below 0
  double UnitPrice;             // per selling measure
  uint8_t reserved137[8];
};
#pragma pack(pop)

static_assert(sizeof(BackOrderRec) == kBackOrderSize);
static_assert(offsetof(BackOrderRec, ProductCode) == 11);
static_assert(offsetof(BackOrderRec, Description) == 26);
static_assert(offsetof(BackOrderRec, CustomerCode) == 67);
static_assert(offsetof(BackOrderRec, SalesPerson) == 78);
static_assert(offsetof(BackOrderRec, SellFraction) == 84);
static_assert(offsetof(BackOrderRec, reserved86) == 86);
static_assert(offsetof(BackOrderRec, BackOrderDate) == 88);
static_assert(offsetof(BackOrderRec, Discount) == 92);
static_assert(offsetof(BackOrderRec, QtyOrdered) == 105);
static_assert(offsetof(BackOrderRec, QtyShipped) == 113);
static_assert(offsetof(BackOrderRec, QtyBackOrdered) == 121);
static_assert(offsetof(BackOrderRec, UnitPrice) == 129);
static_assert(offsetof(BackOrderRec, reserved137) == 137);

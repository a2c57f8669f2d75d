// The record of the projection's working product file ZORPROD.PST: the few
// product fields that billing and purchasing change from one document to the
// next, kept while a projection runs so that ZORPROD itself is never written.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/product_record.h"

inline constexpr int kProductTableRecordSize = 86;
inline constexpr const char* kProductTableFileName = "ZORPROD.PST";
inline constexpr int16_t kProductTablePageSize = 4096;

#pragma pack(push, 1)
struct ProductTableRec {
  char code[15];             // key 0 (position 1, length 15, unique)
  char departmentCode[6];
  uint8_t productType;
  int32_t buyFraction;       // the product's int16, widened
  int32_t sellFraction;      // the product's int16, widened
  double salesPrice;         // carried unchanged
  double lastCost;
  double standardCost;
  double averageCost;
  double inventoryValue;
  double quantityOnHand;
  double quantityCommitted;
};
#pragma pack(pop)

static_assert(sizeof(ProductTableRec) == kProductTableRecordSize);
static_assert(offsetof(ProductTableRec, code) == 0);
static_assert(offsetof(ProductTableRec, departmentCode) == 15);
static_assert(offsetof(ProductTableRec, productType) == 21);
static_assert(offsetof(ProductTableRec, buyFraction) == 22);
static_assert(offsetof(ProductTableRec, sellFraction) == 26);
static_assert(offsetof(ProductTableRec, salesPrice) == 30);
static_assert(offsetof(ProductTableRec, lastCost) == 38);
static_assert(offsetof(ProductTableRec, standardCost) == 46);
static_assert(offsetof(ProductTableRec, averageCost) == 54);
static_assert(offsetof(ProductTableRec, inventoryValue) == 62);
static_assert(offsetof(ProductTableRec, quantityOnHand) == 70);
static_assert(offsetof(ProductTableRec, quantityCommitted) == 78);
static_assert(sizeof(ProductTableRec::code) == sizeof(TagProduct::code));
static_assert(sizeof(ProductTableRec::departmentCode) == sizeof(TagProduct::departmentCode));

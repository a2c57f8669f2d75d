// ZORMITM (data file 84): a master item, the template of a family of
// products, one per warehouse. Each member below the description is copied
// into the product member of the same name when a product is made from it.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kMasterItemSize = 290;
inline constexpr int kMasterCodeSize = 11;  // 10 characters; key 0
inline constexpr int16_t kMasterItemKeyCode = 0;

#pragma pack(push, 1)
struct TagMasterItem {
  char code[kMasterCodeSize];     // product masterItemCode
  char description[27];           // the first part of each product's description
  char taxCode2[6];
  char taxCode1[6];
  char bin[9];
  char buyMeasure[9];
  char sellMeasure[9];
  char departmentCode[6];
  char extraText[11];
  char vendorCodes[3][11];
  char vendorProductCodes[3][15];
  char altProductCodes[2][15];
  char priceBreakCodes[6][6];
  uint8_t reserved238[16];
  char assemblyFlag;
  char taxableFlag;
  char secondTotalFlag;
  char spareFlag;
  char serialFlag;
  uint8_t reserved259;
  uint8_t productType;            // kProdType...
  char codePrinting;              // 'Y' our code, 'V' vendor's, 'B' both
  int16_t buyFraction;
  int16_t sellFraction;
  int32_t minimumStock;
  int32_t reorderLevel;
  double salesPrice;
  uint8_t reserved282[8];
};
#pragma pack(pop)

static_assert(sizeof(TagMasterItem) == kMasterItemSize);
static_assert(offsetof(TagMasterItem, description) == 11);
static_assert(offsetof(TagMasterItem, taxCode2) == 38);
static_assert(offsetof(TagMasterItem, taxCode1) == 44);
static_assert(offsetof(TagMasterItem, bin) == 50);
static_assert(offsetof(TagMasterItem, buyMeasure) == 59);
static_assert(offsetof(TagMasterItem, sellMeasure) == 68);
static_assert(offsetof(TagMasterItem, departmentCode) == 77);
static_assert(offsetof(TagMasterItem, extraText) == 83);
static_assert(offsetof(TagMasterItem, vendorCodes) == 94);
static_assert(offsetof(TagMasterItem, vendorProductCodes) == 127);
static_assert(offsetof(TagMasterItem, altProductCodes) == 172);
static_assert(offsetof(TagMasterItem, priceBreakCodes) == 202);
static_assert(offsetof(TagMasterItem, reserved238) == 238);
static_assert(offsetof(TagMasterItem, assemblyFlag) == 254);
static_assert(offsetof(TagMasterItem, taxableFlag) == 255);
static_assert(offsetof(TagMasterItem, secondTotalFlag) == 256);
static_assert(offsetof(TagMasterItem, spareFlag) == 257);
static_assert(offsetof(TagMasterItem, serialFlag) == 258);
static_assert(offsetof(TagMasterItem, productType) == 260);
static_assert(offsetof(TagMasterItem, codePrinting) == 261);
static_assert(offsetof(TagMasterItem, buyFraction) == 262);
static_assert(offsetof(TagMasterItem, sellFraction) == 264);
static_assert(offsetof(TagMasterItem, minimumStock) == 266);
static_assert(offsetof(TagMasterItem, reorderLevel) == 270);
static_assert(offsetof(TagMasterItem, salesPrice) == 274);
static_assert(offsetof(TagMasterItem, reserved282) == 282);

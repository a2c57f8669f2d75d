// The product record of ZORPROD (data file 43) and the service record of
// ZORSERV (data file 52). Documents handle a service in the product form, so
// every service field has a fixed place in the product record; the widths of
// those pairs are checked below.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kProductRecordSize = 668;
inline constexpr int kServiceRecordSize = 196;
inline constexpr int kItemCodeSize = 15;        // 14 characters and NUL
inline constexpr int kItemHistorySlots = 5;     // slot 2 this fiscal year, slot 4 next year
inline constexpr int kItemThisYearSlot = 2;
inline constexpr int kItemNextYearSlot = 4;

inline constexpr int16_t kProductKeyCode = 0;           // unique
inline constexpr int16_t kProductKeyDescription = 1;
inline constexpr int16_t kProductKeyVendorProduct = 2;  // the first vendor's product code
inline constexpr int16_t kProductKeyVendor = 3;         // the first vendor
inline constexpr int16_t kProductKeyDepartment = 4;
inline constexpr int16_t kProductKeyMasterItem = 5;
inline constexpr int16_t kProductKeyWarehouse = 6;
inline constexpr int16_t kProductKeyWeightUnit = 7;
inline constexpr int16_t kProductKeyBin = 8;
inline constexpr int16_t kServiceKeyCode = 0;

// Product types (productType).
inline constexpr uint8_t kProdTypeNormal = 1;
inline constexpr uint8_t kProdTypeNonInventory = 2;
inline constexpr uint8_t kProdTypeNegative = 3;  // stock may go below zero
inline constexpr uint8_t kProdTypeService = 6;   // a service turned into the product form

inline constexpr char kItemActive = 'A';
inline constexpr char kItemInactive = 'I';

#pragma pack(push, 1)
// Quantities are in stocking units; a quantity in buying or selling measures
// is the stored one divided by buyFraction or sellFraction (never 0).
struct TagProduct {
  char code[15];                  // key 0
  char description[31];
  char taxCode2[6];               // copied into billing lines as their second tax code
  char taxCode1[6];               // copied into billing lines as their first tax code
  char bin[9];                    // storage location; key 8
  char buyMeasure[9];             // unit name on purchasing documents
  char sellMeasure[9];            // unit name on billing documents
  char departmentCode[6];         // suffix that forms the department accounts
  char extraText[11];             // 10-character text carried to and from master items
  char vendorCodes[3][11];        // ZORVEND codes; the first non-blank is the product's vendor
  char vendorProductCodes[3][15]; // each vendor's code for the product; key 2 the first
  char altProductCodes[2][15];    // alternative (active) products
  char priceBreakCodes[6][6];     // ZORPRBK codes
  char noteFileName[16];
  char assemblyFlag;              // 'Y' when the product has a bill of materials
  char taxableFlag;
  char secondTotalFlag;           // copied into billing lines; such lines add to a second total
  char spareFlag;                 // no screen shows it; 'N' in new records
  char serialFlag;                // 'Y' every movement needs serial numbers
  char kitFlag;                   // assemblies only: 'Y' bills the components as lines
  uint8_t productType;            // kProdType...; 0 reads as Normal
  char codePrinting;              // on purchasing documents: 'Y' our code, 'V' vendor's, 'B' both
  int16_t buyFraction;            // stocking units per buying measure, at least 1
  int16_t sellFraction;           // stocking units per selling measure, at least 1
  int32_t minimumStock;
  int32_t reorderLevel;
  int32_t lastSaleDate;           // stored date, 0 none
  int32_t lastPurchaseDate;       // date of the last cost
  double salesPrice;              // retail price column
  double wholesalePrice;
  double lastCost;                // per buying measure
  double standardCost;
  double averageCost;             // per buying measure
  double inventoryValue;          // cost of the quantity on hand
  double quantityOnHand;
  double quantityCommitted;       // by unposted sales
  double quantityOnOrder;
  double quantityAvailable;       // on hand less committed; filled where lists show it
  double historyQtyPurchased[kItemHistorySlots];
  double historyQtySold[kItemHistorySlots];
  double historyPurchases[kItemHistorySlots];
  double historySales[kItemHistorySlots];
  double historyCostOfSales[kItemHistorySlots];
  double historyGrossProfit[kItemHistorySlots];
  double historyBaseQuantity;     // on hand when product-transaction history was switched on
  double historyBaseValue;        // inventory value at that moment
  char masterItemCode[11];        // of a product generated from a master item; key 5
  char warehouseCode[4];          // of a product generated from a master item; key 6
  uint8_t reserved641[11];
  char weightUnit[7];             // ZORWUNI code in lower case; key 7
  double weight;                  // of one stocking unit, never negative
  char activeFlag;                // kItemActive or kItemInactive; NUL and blank also count as active
};

struct ServiceRec {
  char code[15];                  // key 0
  char description[31];
  char departmentCode[6];
  char sellMeasure[9];
  char taxCode2[6];               // carried to and from the product form, not shown
  char taxCode1[6];
  char noteFileName[16];          // up to 8 characters of the code and ".SRV"
  char taxableFlag;
  char secondTotalFlag;
  char spareFlag;
  char serialFlag;
  int16_t unitsCount;             // quantity divisor, at least 1; both fractions in product form
  int32_t lastSaleDate;
  double retailPrice;
  double wholesalePrice;
  double historyAmounts[kItemHistorySlots];     // the product form's history sales
  double historyQuantities[kItemHistorySlots];  // no place in the product form
  char activeFlag;                // kItemActive or kItemInactive
};
#pragma pack(pop)

// A buy or sell fraction (or a service's units count) as a divisor: an old or
// imported record may hold 0 (or worse), which counts as 1.
constexpr int16_t ProductFraction(int16_t stored) { return stored < 1 ? int16_t(1) : stored; }

static_assert(sizeof(TagProduct) == kProductRecordSize);
static_assert(offsetof(TagProduct, code) == 0);
static_assert(offsetof(TagProduct, description) == 15);
static_assert(offsetof(TagProduct, taxCode2) == 46);
static_assert(offsetof(TagProduct, taxCode1) == 52);
static_assert(offsetof(TagProduct, bin) == 58);
static_assert(offsetof(TagProduct, buyMeasure) == 67);
static_assert(offsetof(TagProduct, sellMeasure) == 76);
static_assert(offsetof(TagProduct, departmentCode) == 85);
static_assert(offsetof(TagProduct, extraText) == 91);
static_assert(offsetof(TagProduct, vendorCodes) == 102);
static_assert(offsetof(TagProduct, vendorCodes) + 11 == 113);
static_assert(offsetof(TagProduct, vendorCodes) + 22 == 124);
static_assert(offsetof(TagProduct, vendorProductCodes) == 135);
static_assert(offsetof(TagProduct, vendorProductCodes) + 15 == 150);
static_assert(offsetof(TagProduct, vendorProductCodes) + 30 == 165);
static_assert(offsetof(TagProduct, altProductCodes) == 180);
static_assert(offsetof(TagProduct, altProductCodes) + 15 == 195);
static_assert(offsetof(TagProduct, priceBreakCodes) == 210);
static_assert(offsetof(TagProduct, priceBreakCodes) + 5 * 6 == 240);
static_assert(offsetof(TagProduct, noteFileName) == 246);
static_assert(offsetof(TagProduct, assemblyFlag) == 262);
static_assert(offsetof(TagProduct, taxableFlag) == 263);
static_assert(offsetof(TagProduct, secondTotalFlag) == 264);
static_assert(offsetof(TagProduct, spareFlag) == 265);
static_assert(offsetof(TagProduct, serialFlag) == 266);
static_assert(offsetof(TagProduct, kitFlag) == 267);
static_assert(offsetof(TagProduct, productType) == 268);
static_assert(offsetof(TagProduct, codePrinting) == 269);
static_assert(offsetof(TagProduct, buyFraction) == 270);
static_assert(offsetof(TagProduct, sellFraction) == 272);
static_assert(offsetof(TagProduct, minimumStock) == 274);
static_assert(offsetof(TagProduct, reorderLevel) == 278);
static_assert(offsetof(TagProduct, lastSaleDate) == 282);
static_assert(offsetof(TagProduct, lastPurchaseDate) == 286);
static_assert(offsetof(TagProduct, salesPrice) == 290);
static_assert(offsetof(TagProduct, wholesalePrice) == 298);
static_assert(offsetof(TagProduct, lastCost) == 306);
static_assert(offsetof(TagProduct, standardCost) == 314);
static_assert(offsetof(TagProduct, averageCost) == 322);
static_assert(offsetof(TagProduct, inventoryValue) == 330);
static_assert(offsetof(TagProduct, quantityOnHand) == 338);
static_assert(offsetof(TagProduct, quantityCommitted) == 346);
static_assert(offsetof(TagProduct, quantityOnOrder) == 354);
static_assert(offsetof(TagProduct, quantityAvailable) == 362);
static_assert(offsetof(TagProduct, historyQtyPurchased) == 370);
static_assert(offsetof(TagProduct, historyQtySold) == 410);
static_assert(offsetof(TagProduct, historyPurchases) == 450);
static_assert(offsetof(TagProduct, historySales) == 490);
static_assert(offsetof(TagProduct, historyCostOfSales) == 530);
static_assert(offsetof(TagProduct, historyGrossProfit) == 570);
static_assert(offsetof(TagProduct, historyBaseQuantity) == 610);
static_assert(offsetof(TagProduct, historyBaseValue) == 618);
static_assert(offsetof(TagProduct, masterItemCode) == 626);
static_assert(offsetof(TagProduct, warehouseCode) == 637);
static_assert(offsetof(TagProduct, reserved641) == 641);
static_assert(offsetof(TagProduct, weightUnit) == 652);
static_assert(offsetof(TagProduct, weight) == 659);
static_assert(offsetof(TagProduct, activeFlag) == 667);

static_assert(sizeof(ServiceRec) == kServiceRecordSize);
static_assert(offsetof(ServiceRec, code) == 0);
static_assert(offsetof(ServiceRec, description) == 15);
static_assert(offsetof(ServiceRec, departmentCode) == 46);
static_assert(offsetof(ServiceRec, sellMeasure) == 52);
static_assert(offsetof(ServiceRec, taxCode2) == 61);
static_assert(offsetof(ServiceRec, taxCode1) == 67);
static_assert(offsetof(ServiceRec, noteFileName) == 73);
static_assert(offsetof(ServiceRec, taxableFlag) == 89);
static_assert(offsetof(ServiceRec, secondTotalFlag) == 90);
static_assert(offsetof(ServiceRec, spareFlag) == 91);
static_assert(offsetof(ServiceRec, serialFlag) == 92);
static_assert(offsetof(ServiceRec, unitsCount) == 93);
static_assert(offsetof(ServiceRec, lastSaleDate) == 95);
static_assert(offsetof(ServiceRec, retailPrice) == 99);
static_assert(offsetof(ServiceRec, wholesalePrice) == 107);
static_assert(offsetof(ServiceRec, historyAmounts) == 115);
static_assert(offsetof(ServiceRec, historyQuantities) == 155);
static_assert(offsetof(ServiceRec, activeFlag) == 195);

// A service moves into the product form field by field; each pair must be
// the same width.
static_assert(sizeof(ServiceRec::code) == sizeof(TagProduct::code));
static_assert(sizeof(ServiceRec::description) == sizeof(TagProduct::description));
static_assert(sizeof(ServiceRec::departmentCode) == sizeof(TagProduct::departmentCode));
static_assert(sizeof(ServiceRec::sellMeasure) == sizeof(TagProduct::sellMeasure));
static_assert(sizeof(ServiceRec::taxCode2) == sizeof(TagProduct::taxCode2));
static_assert(sizeof(ServiceRec::taxCode1) == sizeof(TagProduct::taxCode1));
static_assert(sizeof(ServiceRec::unitsCount) == sizeof(TagProduct::buyFraction));
static_assert(sizeof(ServiceRec::lastSaleDate) == sizeof(TagProduct::lastSaleDate));
static_assert(sizeof(ServiceRec::historyAmounts) == sizeof(TagProduct::historySales));

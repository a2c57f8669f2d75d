// The "0TransInfo     " preference record of ZORGNRL: the last number given
// out and the form settings of each document kind.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/pref_record.h"

inline constexpr char kPrefKeyTransInfo[] = "0TransInfo     ";
static_assert(sizeof(kPrefKeyTransInfo) == kPrefKeySize);
inline constexpr int kTransInfoPrefSize = 526;

inline constexpr int kTransKinds = 30;  // document types 0 to 29; journal counters share them

// Document types: the index of a type's last-used number, settings entry and
// copies. Form types (packing list, statements, cash receipts, check list,
// bill of materials, checks) share the numbering with the documents.
enum DocType : int {
  kDocumentTypePackingList = 0,
  kDocumentTypePurchaseOrder = 1,
  kDocumentTypeMerchReceived = 2,
  kDocumentTypePurchaseReturn = 3,
  kDocumentTypeInvoice = 4,
  kDocumentTypeSalesReturn = 5,
  kDocumentTypeStatement = 6,
  kDocumentTypeRecurringInvoice = 7,
  kDocumentTypeCashReceipt = 12,
  kDocumentTypeCheckList = 13,
  kDocumentTypeBillOfMaterials = 14,
  kDocumentTypeCheck = 17,
  kDocumentTypeQuote = 18,
  kDocumentTypeLast = kTransKinds - 1,
};

#pragma pack(push, 1)
struct TransInfoEntry {
  char quantityMode;      // 'D' decimal, 'F' fraction
  char printMethod;       // 'N' none, 'C' outside laser forms; 'P', 'S', 'T' older methods
  char width;             // 'N' 80 columns, 'C' 136 columns
  char setupMark;         // 'N' after every save of the form set-up
  char compactAddress;    // 'Y' compacts the address blocks of the form
  char wideDescription;   // 'Y' widens code, description and message lines to 40 characters
  char numberingFlag;     // 'Y': left-aligned number text; purchase orders: numbers are typed
  int16_t firstPartLines; // lines of the form's first part; 6 in a new company's record
  int16_t linesPerItem;   // form lines per document line; 0 reads as 1
  char checkKind;         // 'N' normal, 'C' custom, 'O' OCR
  char checkOption;       // 'Y'/'N'
};

struct TransInfoPref {
  char key[16];
  uint32_t lastNumbers[kTransKinds];  // last number given out per kind
  TransInfoEntry entries[kTransKinds];
};
#pragma pack(pop)

template <> inline constexpr const char* kPrefKeyOf<TransInfoPref> = kPrefKeyTransInfo;

static_assert(sizeof(TransInfoEntry) == 13);
static_assert(offsetof(TransInfoEntry, printMethod) == 1);
static_assert(offsetof(TransInfoEntry, width) == 2);
static_assert(offsetof(TransInfoEntry, setupMark) == 3);
static_assert(offsetof(TransInfoEntry, compactAddress) == 4);
static_assert(offsetof(TransInfoEntry, wideDescription) == 5);
static_assert(offsetof(TransInfoEntry, numberingFlag) == 6);
static_assert(offsetof(TransInfoEntry, firstPartLines) == 7);
static_assert(offsetof(TransInfoEntry, linesPerItem) == 9);
static_assert(offsetof(TransInfoEntry, checkKind) == 11);
static_assert(offsetof(TransInfoEntry, checkOption) == 12);
static_assert(sizeof(TransInfoPref) == kTransInfoPrefSize);
static_assert(offsetof(TransInfoPref, lastNumbers) == 16);
static_assert(offsetof(TransInfoPref, entries) == 136);
static_assert(offsetof(TransInfoPref, entries) + 13 * 1 + 6 == 155);    // purchase-order numbering
static_assert(offsetof(TransInfoPref, entries) + 13 * 4 + 6 == 194);    // invoice numbering
static_assert(offsetof(TransInfoPref, entries) + 13 * 17 + 11 == 368);  // check kind
static_assert(offsetof(TransInfoPref, entries) + 13 * kDocumentTypeBillOfMaterials + 9 == 327);  // lines per component
static_assert(kDocumentTypeLast == 29);

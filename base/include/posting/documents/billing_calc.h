// Line amounts and document totals of the billing and purchasing documents,
// so that the document screens, the automatic purchase orders, the purchase
// utilities and the file utilities agree to the cent; and small document
// routines: the billing settings, services in the product form, document
// numbers and the tests for unposted documents in a range.
//
// Amounts round through the screen run-time (PkRound); a unit price divides
// safely (PkDivide: 0 for a price unit of 0).
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/export.h"
#include "core/utilities.h"  // DocNumberTrimZeros
#include "records/doc_record.h"
#include "records/product_record.h"
#include "records/transinfopref_record.h"

#pragma pack(push, 1)
// The discount of a line, and each line tax from its flag on: the flag
// counts as set when 'Y', 'y' or 1.
struct BillingPct {
  char flag;
  float percent;
  double amount;
};

// The totals block of a document header (offset 471).
struct BillingTotals {
  double cost;
  double subtotal;
  double taxable1;   // lines with flag 121
  double taxable2;   // lines with flag 120
  double discount;
};

struct BillingSettings {
  uint8_t reserved0[37];
  int32_t docKind;
  int32_t billingOption;  // option 13 of "0System": 1 yes, else 0
  uint8_t reserved45[36];
  TransInfoPref transInfo;
};
#pragma pack(pop)

static_assert(sizeof(BillingPct) == 13);
static_assert(offsetof(BillingPct, percent) == 1);
static_assert(offsetof(BillingPct, amount) == 5);
static_assert(sizeof(BillingTotals) == 40);
static_assert(offsetof(BillingSettings, docKind) == 37);
static_assert(offsetof(BillingSettings, billingOption) == 41);
static_assert(offsetof(BillingSettings, transInfo) == 81);
static_assert(sizeof(BillingSettings) == 81 + kTransInfoPrefSize);
static_assert(offsetof(TagBiPoDetail, DiscountFlag) + sizeof(BillingPct) == offsetof(TagBiPoDetail, CostAmount));
static_assert(offsetof(TagBiPoHeader, costTotal) + sizeof(BillingTotals) == offsetof(TagBiPoHeader, total));

// The line type of lines that take no part in totals.
inline constexpr uint8_t kLineNoTotals = 'D';

// Messages of the range check.
inline constexpr int kMsgInvoicesNotPrinted = 201;
inline constexpr int kMsgPurchasesNotPrinted = 203;
inline constexpr int kMsgDocsNotReady = 319;

// "0TransInfo" into the block with the kind and option 13. handle 0: ZORGNRL
// is opened (a failure reported) and closed here. True when read.
ZORBASE_API bool BillingSettingsRead(int32_t docKind, int16_t gnrlHandle, BillingSettings* settings);
// Quantities, discount, taxes, extended cost and amount, back order and
// weight of one line of a document of the kind. 0, or 1 for a line of an
// item type other than 1, 2, 3 and 6 (left as it was). products and units:
// handles the weight is read through, a products one whose place nothing
// else needs (0: opened for the call).
ZORBASE_API int BillingLineCompute(int32_t docKind, TagBiPoDetail* line, int16_t products = 0, int16_t units = 0);
// The same, weighing the line by held (when it is the line's product) instead
// of reading the product again: the caller holds it under its lock, so it is
// what the file holds.
ZORBASE_API int BillingLineCompute(int32_t docKind, TagBiPoDetail* line, const TagProduct* held, int16_t products,
                                   int16_t units);
// 1 when an unposted document (not void, not an order) is dated in the range
// on the header handle, also after a read error (reported). A date of 0 is an
// open end. The handle's key path and position are put back.
ZORBASE_API int DocUnpostedInRange(int16_t handle, int32_t fromDate, int32_t toDate);
// Walks the documents from fromDate; for each unposted one up to toDate sets
// *unpostedFound and refuses (message 201 or 203) one not printed while the
// journal asks for printing, or (flag) one whose byte 386 is 'N' (message
// 319). 1 when the walk reached the end, 0 refused, nothing in the range or a
// read error (reported). The handle's key path is put back.
int DocRangeCheck(int16_t handle, bool flag, bool invoices, int32_t* unpostedFound, int32_t fromDate,
                              int32_t toDate);
// A service in the product form (cleared first, item type 6), and back.
ZORBASE_API int ItemRecordFromService(TagProduct* item, const ServiceRec* service);
int ItemRecordToService(const TagProduct* item, ServiceRec* service);
// Replaces oldLine's share in the header's taxes, totals and weight by
// newLine's, then the document total. An added line comes with an empty old
// line, a deleted one with an empty new line. 1, or 0 for a new line of
// type 'D' (nothing changed).
ZORBASE_API int BillingTotalsUpdate(TagBiPoHeader* header, const TagBiPoDetail* newLine,
                                    const TagBiPoDetail* oldLine);
// amount x percent / 100 into the block with its flag set, else 0; rounded
// to the cent when asked. Returns 0.
ZORBASE_API int BillingPctApply(BillingPct* block, double amount, bool round);
// Takes one line out of (or adds it to) the totals block. Returns 0.
int BillingTotalsLine(bool takeOut, BillingTotals* totals, const TagBiPoDetail* line);
// Total = subtotal + both taxes + freight; balance = total - amount paid.
ZORBASE_API int BillingTotalCompute(TagBiPoHeader* header);
// The line tax from the line's extended amount when its flag is set (else
// the amount stays). Returns 0.
ZORBASE_API int BillingLineTaxCompute(const TagBiPoDetail* line, TagBiPoDetailTax* tax, bool round);
// The header tax from its taxable amount. Returns 0.
ZORBASE_API int BillingHdrTaxCompute(TagBiPoHeaderTax* tax, bool round);
// The line's extended amount out of (or into) the header tax's taxable
// amount, when the line tax's flag is not 'N', 'n' or 0. Returns 0.
int BillingTaxableUpdate(bool takeOut, TagBiPoHeaderTax* headerTax, const TagBiPoDetailTax* lineTax,
                                     const TagBiPoDetail* line);
// 1 when the header file (a data-file number) holds an unposted document
// (not void, not an order) dated up to the end of the date's period; also
// when the file cannot be opened (reported) or no period end is known.
ZORBASE_API int DocUnpostedToPeriodEnd(int32_t headerFile, int32_t date);

// The weight of one stocking unit of the product in its weight unit: weight
// x the unit's factor; 0 when the product or its unit cannot be read.
double ProdWeightPerItem(const char* itemCode, int16_t products = 0, int16_t units = 0);

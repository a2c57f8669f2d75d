/*
 * Works out the amounts, taxes and weight of document lines, carries them into the header's
 * totals, and tells whether unposted documents stand in a span of dates. BillingLineCompute comes
 * first, since it sets the extended amount, cost, discount and weight that BillingTotalsUpdate
 * then adds to the header; BillingLineTaxCompute may run between them to redo a line's tax from
 * the rounded amount. Header totals are kept by difference: the old form of a line goes out and
 * the new one comes in, so each must still carry the amounts it was counted with. The date checks
 * walk a header file by key and pass over void documents and orders.
 */
#include "posting/documents/billing_calc.h"

#include <cstring>

#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/filehandle.h"
#include "core/keypath.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "core/syspref.h"
#include "core/weightunit_table.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"

namespace {

// Serves costs and weights alike; the other amounts rounded here go to 2 decimals.
constexpr int kCostDecimals = 4;
constexpr int kBillingJournal = 4;
constexpr int kPurchasingJournal = 5;

// FlagSet and FlagNo are not opposites: a character such as a blank is neither, so choosing one
// test over the negation of the other matters. A zeroed record reads as no.
bool FlagSet(char c) { return c == 'Y' || c == 'y' || c == 1; }
bool FlagNo(char c) { return c == 'N' || c == 'n' || c == 0; }

// The discount of a line as one block (its three fields follow each other).
BillingPct DiscountOf(const TagBiPoDetail& line) {
  // The copy runs over sizeof(BillingPct) bytes from DiscountFlag on, so flag, percent and amount
  // must keep the same order, types and padding in both structs.
  BillingPct p;
  std::memcpy(&p, &line.DiscountFlag, sizeof p);
  return p;
}
void DiscountSet(TagBiPoDetail* line, const BillingPct& p) { std::memcpy(&line->DiscountFlag, &p, sizeof p); }

BillingPct TaxPct(const TagBiPoDetailTax& tax) { return BillingPct{tax.taxable, tax.rate, tax.amount}; }

BillingTotals TotalsOf(const TagBiPoHeader& h) {
  // Same block copy as for the discount: BillingTotals must mirror the header's fields from
  // costTotal on, or totals land in the wrong fields without any error.
  BillingTotals t;
  std::memcpy(&t, &h.costTotal, sizeof t);
  return t;
}
void TotalsSet(TagBiPoHeader* h, const BillingTotals& t) { std::memcpy(&h->costTotal, &t, sizeof t); }

bool IsSalesKind(int kind) { return DocKindIsBilling(kind); }

// The kinds that can carry a weight. Services are priced as well but are never weighed.
bool IsStockItem(uint8_t type) {
  return type == kLineProduct || type == kLineNonInventory || type == kLineNegativeStock;
}

bool IsVoid(const TagBiPoHeader& h) { return h.deleted == 'Y'; }

// The fields a service keeps in the product form: (service, product, width).
struct ServiceField {
  // Offsets in the two records and the number of bytes copied, the same in both directions, so a
  // field must be equally wide in each record.
  size_t service, product, width;
};
// Two entries span several neighbouring fields, the flags and the two prices; reordering those
// fields in either record breaks the copy.
constexpr ServiceField kServiceFields[] = {
    {offsetof(ServiceRec, code), offsetof(TagProduct, code), sizeof(ServiceRec::code)},
    {offsetof(ServiceRec, description), offsetof(TagProduct, description), sizeof(ServiceRec::description)},
    {offsetof(ServiceRec, departmentCode), offsetof(TagProduct, departmentCode), sizeof(ServiceRec::departmentCode)},
    {offsetof(ServiceRec, sellMeasure), offsetof(TagProduct, sellMeasure), sizeof(ServiceRec::sellMeasure)},
    {offsetof(ServiceRec, taxCode1), offsetof(TagProduct, taxCode1), sizeof(ServiceRec::taxCode1)},
    {offsetof(ServiceRec, taxCode2), offsetof(TagProduct, taxCode2), sizeof(ServiceRec::taxCode2)},
    {offsetof(ServiceRec, taxableFlag), offsetof(TagProduct, taxableFlag), 4},  // four flags in a row
    {offsetof(ServiceRec, unitsCount), offsetof(TagProduct, sellFraction), sizeof(int16_t)},
    {offsetof(ServiceRec, lastSaleDate), offsetof(TagProduct, lastSaleDate), sizeof(int32_t)},
    {offsetof(ServiceRec, retailPrice), offsetof(TagProduct, salesPrice), 2 * sizeof(double)},  // and wholesale
    {offsetof(ServiceRec, historyAmounts), offsetof(TagProduct, historySales), sizeof(ServiceRec::historyAmounts)},
};

// toItem: service fields of from into the product form to; else back.
void ServiceFieldsCopy(void* to, const void* from, bool toItem) {
  for (const ServiceField& f : kServiceFields) {
    const size_t at = toItem ? f.product : f.service, source = toItem ? f.service : f.product;
    std::memcpy(static_cast<char*>(to) + at, static_cast<const char*>(from) + source, f.width);
  }
}

}  // namespace

namespace {

// The weight of one item of the product: its weight in its unit's factor;
// none without a weight or unit, or when the unit cannot be read.
double WeightOfProduct(const TagProduct& product, int16_t unitsHandle) {
  // A product kept without a weight unit simply weighs nothing: no error.
  char unitCode[sizeof product.weightUnit + 1];
  PkTextFromField(unitCode, product.weightUnit, sizeof product.weightUnit);
  if (product.weight == 0 || PkTextIsBlank(unitCode)) return 0;

  FileHandle units;
  if (units.Use(unitsHandle, kWeightUnitFile, nx::kModeNormal, OpenReport::kAll) != 0) return 0;
  TagWeightUnit unit{};
  if (!GetWUnitRecord(product.weightUnit, &unit, units.get(), nullptr)) return 0;
  // A weight of 8 in a unit with factor 0.5 gives 4.
  return product.weight * unit.factor;
}

// Compares at most kItemCodeSize characters; a null code counts as an empty one.
bool SameCode(const char* a, const char* b) {
  char left[kItemCodeSize + 1], right[kItemCodeSize + 1];
  PkTextFromField(left, a ? a : "", kItemCodeSize);
  PkTextFromField(right, b ? b : "", kItemCodeSize);
  return std::strcmp(left, right) == 0;
}

}  // namespace

double ProdWeightPerItem(const char* itemCode, int16_t productsHandle, int16_t unitsHandle) {
  FileHandle products;
  if (products.Use(productsHandle, kProductFile, nx::kModeNormal, OpenReport::kAll) != 0) return 0;
  KeyPath byCode(products.get(), 0);
  char key[nx::kMaxKeyLength] = {};
  ItemCodeForm(key, CodeView(itemCode, kItemCodeSize));
  TagProduct product{};
  // Greater-or-equal lands on the following product when the code itself is absent, hence the
  // comparison of codes below. Only a read with nothing at or after the key, or a real failure, is
  // reported.
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, products.get(), key, &product, sizeof product);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetGreaterOrEqual, kProductFile, 0);
    return 0;
  }
  // The next product's weight is no weight for this one.
  if (!SameCode(itemCode, product.code)) return 0;
  return WeightOfProduct(product, unitsHandle);
}

// On false the settings are not complete: billingOption and docKind are set only after the
// preferences were read.
bool BillingSettingsRead(int32_t docKind, int16_t gnrlHandle, BillingSettings* settings) {
  FileHandle gnrl;
  if (gnrl.Use(gnrlHandle, kFileGnrl, nx::kModeNormal, OpenReport::kAll) != 0) return false;
  if (PrefRead(gnrl.get(), &settings->transInfo) != 0) return false;
  settings->billingOption = SysPrefIsYes(kSysOptBillingSettings) ? 1 : 0;
  settings->docKind = docKind;
  return true;
}

int BillingLineCompute(int32_t docKind, TagBiPoDetail* line, int16_t products, int16_t weightUnits) {
  return BillingLineCompute(docKind, line, nullptr, products, weightUnits);
}

// Returns 1 and leaves the line untouched when its kind is neither a stock item nor a service. A
// held product spares the read of the product file, but only if its code is the line's own.
int BillingLineCompute(int32_t docKind, TagBiPoDetail* line, const TagProduct* held, int16_t products,
                       int16_t weightUnits) {
  const bool sales = IsSalesKind(docKind);
  double weightPerItem = 0;
  if (sales && IsStockItem(line->LineKind))
    weightPerItem = held != nullptr && SameCode(line->ItemCode, held->code)
                        ? WeightOfProduct(*held, weightUnits)
                        : ProdWeightPerItem(line->ItemCode, products, weightUnits);
  if (!IsStockItem(line->LineKind) && line->LineKind != kLineService) return 1;

  const double units = sales ? line->SellFraction : line->BuyFraction;
  // Receivings and invoices are charged by what was shipped, other kinds by what was ordered.
  const double qty = docKind == kDocReceiving || docKind == kDocInvoice ? line->QtyShipped : line->QtyOrdered;
  // The unit price is for a whole measure: 24.00 with a fraction of 12 is 2.00 an item, and 30
  // items make 60.00.
  const double price = PkDivide(line->UnitPrice, units);
  // A receiving keeps the back-ordered quantity it came with. Elsewhere shipping 12 of 10 ordered
  // gives 0, not -2.
  if (docKind != kDocReceiving) {
    double back = line->QtyOrdered - line->QtyShipped;
    line->QtyBackOrdered = back < 0 ? 0 : back;
  }
  double amount = qty * price;
  BillingPct discount = DiscountOf(*line);
  BillingPctApply(&discount, amount, false);
  DiscountSet(line, discount);
  amount -= discount.amount;
  // Both taxes are taken on the discounted, still unrounded amount, and neither enters the other's
  // base. With 60.00 less 10 percent, an 8 percent tax is 4.32 on 54.00.
  for (TagBiPoDetailTax* tax : {&line->Tax2, &line->Tax1}) {
    BillingPct p = TaxPct(*tax);
    BillingPctApply(&p, amount, false);
    tax->amount = p.amount;
  }
  // UnitCost is already per item, so unlike the price it is not divided by the units, and the
  // discount does not lower it.
  line->CostAmount = PkRound(qty * line->UnitCost, kCostDecimals);
  line->ExtendedAmount = PkRound(amount, 2);
  // Stays 0 on purchasing documents and services, whose weight per item was never looked up.
  line->Weight = PkDivide(weightPerItem, units) * qty;
  return 0;
}

// A flag that is not set clears the amount, so a discount or tax switched off leaves no old figure
// behind.
int BillingPctApply(BillingPct* block, double amount, bool round) {
  block->amount = FlagSet(block->flag) ? amount * (block->percent / 100.0) : 0.0;
  if (round) block->amount = PkRound(block->amount, 2);
  return 0;
}

// Needs ExtendedAmount to be set already. An untaxed line keeps the amount it has, which
// BillingLineCompute has set to 0.
int BillingLineTaxCompute(const TagBiPoDetail* line, TagBiPoDetailTax* tax, bool round) {
  if (FlagSet(tax->taxable)) tax->amount = tax->rate / 100.0 * line->ExtendedAmount;
  if (round) tax->amount = PkRound(tax->amount, 2);
  return 0;
}

int BillingHdrTaxCompute(TagBiPoHeaderTax* tax, bool round) {
  tax->amount = tax->rate / 100.0 * tax->taxable;
  if (round) tax->amount = PkRound(tax->amount, 2);
  return 0;
}

// The flag 0 of a zeroed line counts as no, so such a line moves nothing.
int BillingTaxableUpdate(bool takeOut, TagBiPoHeaderTax* headerTax, const TagBiPoDetailTax* lineTax,
                         const TagBiPoDetail* line) {
  if (FlagNo(lineTax->taxable)) return 0;
  headerTax->taxable += takeOut ? -line->ExtendedAmount : line->ExtendedAmount;
  return 0;
}

// Taking a line out subtracts exactly what adding it put in, provided its flags and amounts have
// not changed since.
int BillingTotalsLine(bool takeOut, BillingTotals* t, const TagBiPoDetail* line) {
  const double sign = takeOut ? -1.0 : 1.0;
  t->subtotal += sign * line->ExtendedAmount;
  t->cost += sign * line->CostAmount;
  if (FlagSet(line->TaxableTotalFlag)) t->taxable1 += sign * line->ExtendedAmount;
  if (FlagSet(line->DiscountableFlag)) t->taxable2 += sign * line->ExtendedAmount;
  const BillingPct discount = DiscountOf(*line);
  if (FlagSet(discount.flag)) t->discount += sign * discount.amount;
  t->cost = PkRound(t->cost, 2);
  t->subtotal = PkRound(t->subtotal, 2);
  t->taxable1 = PkRound(t->taxable1, 2);
  return 0;
}

int BillingTotalCompute(TagBiPoHeader* h) {
  // Subtotal 54.00, tax 4.32 and freight 5.00 make 63.32; an advance of 20.00 leaves 43.32 to pay.
  // A larger advance makes the net negative.
  h->total = PkRound(h->subtotal + h->tax1.amount + h->tax2.amount + h->freight, 2);
  h->netToPay = PkRound(h->total - h->advPayment, 2);
  return 0;
}

// For a new line pass a zeroed oldLine, as WriteLine does. Returns 1 when the totals were updated,
// 0 when the new line's kind keeps out of them.
int BillingTotalsUpdate(TagBiPoHeader* header, const TagBiPoDetail* newLine, const TagBiPoDetail* oldLine) {
  if (newLine->LineKind == kLineNoTotals) return 0;
  BillingTaxableUpdate(true, &header->tax1, &oldLine->Tax1, oldLine);
  BillingTaxableUpdate(false, &header->tax1, &newLine->Tax1, newLine);
  // The tax is worked out again from the whole taxable sum instead of adding up line taxes: three
  // lines of 10.10 at 8 percent give 2.42 on 30.30, where rounded line taxes would give 2.43.
  BillingHdrTaxCompute(&header->tax1, true);
  BillingTaxableUpdate(true, &header->tax2, &oldLine->Tax2, oldLine);
  BillingTaxableUpdate(false, &header->tax2, &newLine->Tax2, newLine);
  BillingHdrTaxCompute(&header->tax2, true);
  BillingTotals totals = TotalsOf(*header);
  BillingTotalsLine(true, &totals, oldLine);
  BillingTotalsLine(false, &totals, newLine);
  TotalsSet(header, totals);
  header->totalWeight = PkRound(header->totalWeight - oldLine->Weight + newLine->Weight, kCostDecimals);
  // Has to come last, as it adds up the subtotal and both taxes set above.
  BillingTotalCompute(header);
  return 1;
}

int ItemRecordFromService(TagProduct* item, const ServiceRec* s) {
  std::memset(item, 0, sizeof *item);
  ServiceFieldsCopy(item, s, true);
  // The table fills only the selling fraction; a purchase line divides by the buying one, so it
  // gets the same count.
  item->buyFraction = s->unitsCount;
  item->productType = kProdTypeService;
  return 0;
}

// Fields of the service outside the table keep their values, so s should hold the record being
// changed.
int ItemRecordToService(const TagProduct* item, ServiceRec* s) {
  ServiceFieldsCopy(s, item, false);
  return 0;
}

// Returns 1 also when a read fails, so a caller never takes an unreadable file for a fully posted
// one. The file's position is saved before the walk and restored after it.
int DocUnpostedInRange(int16_t handle, int32_t fromDate, int32_t toDate) {
  LookState keep(handle);
  keep.Save(true);
  NxSetDefaults(handle, kBiPoHeaderKeyDate, -1);
  TagBiPoHeader h{};
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, &fromDate, sizeof fromDate);
  int found = 0;
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, handle, key, &h, sizeof h);
  while (st == 0) {
    // A to-date of 0 leaves the range open at its end, in the walk as in the test.
    if (toDate != 0 && h.docDate > toDate) break;
    const bool inRange = fromDate == 0 || toDate == 0 || (h.docDate >= fromDate && h.docDate <= toDate);
    if (!IsVoid(h) && h.docType != kDocTypeOrder && h.posted == 'N' && inRange) {
      found = 1;
      break;
    }
    st = NxRead(nx::kOpGetNext, handle, key, &h, sizeof h);
  }
  if (st != 0 && st != nx::kEndOfFile && st != nx::kKeyNotFound) {
    MsgDbError(st, 1, nx::kOpGetNext, kDocInvoiceHeaderFile, 0);
    found = 1;
  }
  int back = keep.Restore();
  if (back != 0) MsgDbError(back, 1, nx::kOpRestorePosition, kDocInvoiceHeaderFile, 0);
  return found;
}

// Returns 1 only when the walk reaches the end of the file with no document stopping it; 0 stands
// for no header dated in the range, a document that stopped it, or a failed read. unpostedFound is
// only ever set to 1, so the caller clears it first. A toDate of 0 is not an open end here.
int DocRangeCheck(int16_t handle, bool flag, bool invoices, int32_t* unpostedFound, int32_t fromDate, int32_t toDate) {
  const bool mustPrint = SysPrefJrnlFlag3(invoices ? kBillingJournal : kPurchasingJournal);
  const int file = invoices ? kDocInvoiceHeaderFile : kDocReceivingHeaderFile;
  LookScope keep(handle, false);
  NxSetDefaults(handle, kBiPoHeaderKeyDate, -1);
  TagBiPoHeader h{};
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, &fromDate, sizeof fromDate);
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, handle, key, &h, sizeof h);
  if (st == nx::kEndOfFile || st == nx::kKeyNotFound) return 0;
  // Headers come in date order, so if the first one from fromDate on is already past toDate, the
  // range is empty.
  if (st == 0 && h.docDate > toDate) return 0;
  while (st == 0) {
    if (h.docType != kDocTypeOrder && !IsVoid(h) && h.docDate >= fromDate && h.docDate <= toDate &&
        h.posted == 'N') {
      if (unpostedFound) *unpostedFound = 1;
      if (h.printed == 'N' && mustPrint) {
        MsgShow(invoices ? kMsgInvoicesNotPrinted : kMsgPurchasesNotPrinted, 1);
        return 0;
      }
      if (flag && h.flag386 == 'N') {
        MsgShow(kMsgDocsNotReady, 1);
        return 0;
      }
    }
    st = NxRead(nx::kOpGetNext, handle, key, &h, sizeof h);
  }
  if (st != nx::kEndOfFile) {
    MsgDbError(st, 1, nx::kOpGetNext, file, 0);
    return 0;
  }
  return 1;
}

// Returns 1 when the period or the file cannot be had, the same answer as for an unposted document
// found.
int DocUnpostedToPeriodEnd(int32_t headerFile, int32_t date) {
  PeriodInfo info{};
  PeriodInfoGet(0, date, &info);
  const int32_t last = info.end;
  // Without a period to end at, nothing can be said to be posted.
  if (last == 0) return 1;
  FileHandle file;
  if (file.Open(headerFile, nx::kModeNormal, OpenReport::kAll) != 0) return 1;
  NxSetDefaults(file.get(), kBiPoHeaderKeyAll, -1);
  TagBiPoHeader h{};
  char key[nx::kMaxKeyLength] = {};
  for (int16_t st = NxRead(nx::kOpGetFirst, file.get(), key, &h, sizeof h); st == 0;
       st = NxRead(nx::kOpGetNext, file.get(), key, &h, sizeof h)) {
    // Counts anything not marked 'Y' as unposted, and has no lower date: documents of earlier
    // periods count too.
    if (!IsVoid(h) && h.docType != kDocTypeOrder && h.posted != 'Y' && h.docDate <= last) return 1;
  }
  return 0;
}

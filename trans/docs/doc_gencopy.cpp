/*
 * Turns the lines of a stored document into lines of a new invoice. GenLinesCopy walks the source
 * lines in key order, and for a quantity line it reads the item, applies the quantity and price,
 * stores a stock product and computes the line. The line's amounts then go into the header's
 * totals and the line is inserted. Products and lines are written as the walk goes, while the
 * header changes only in memory. A failure therefore leaves earlier writes in place for the
 * caller's abort to undo.
 */
#include "docs/doc_gencopy.h"

#include <cstring>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "docs/doc_guards.h"
#include "docs/doc_line.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/documents/billing_calc.h"
#include "records/product_record.h"

namespace {

constexpr int kFirstLineNo = 5;

int Failed(int st, int op, int file) {
  MsgDbError(st, 1, op, file, 0);
  return kGenLinesFailed;
}

// The item of a quantity line in product form; false when it cannot be read.
bool ItemRead(const GenLinesFiles& files, int notFoundMsg, const TagBiPoDetail& line, TagProduct* item) {
  // A service is turned into product form so that the pricing below handles one record type.
  if (line.LineKind == kLineService) {
    ServiceRec s{};
    if (DbReadByKey(0, files.services, kServiceFile, notFoundMsg, line.ItemCode, &s) != 1) return false;
    ItemRecordFromService(item, &s);
    return true;
  }
  return DbReadByKey(0, files.products, kProductFile, notFoundMsg, line.ItemCode, item) == 1;
}

// The source's price goes in as the item's retail price, and no serial
// numbers are asked, for the price call only: both are put back before the
// product is stored, whatever the call answered.
class ItemPriceSwap {
 public:
  // The initialisers save the item's own price and serial flag before the body overwrites them.
  ItemPriceSwap(TagProduct* item, double price) : item_(item), price_(item->salesPrice), serial_(item->serialFlag) {
    item->salesPrice = price;
    item->serialFlag = 'N';
  }
  ~ItemPriceSwap() {
    item_->salesPrice = price_;
    item_->serialFlag = serial_;
  }
  // A copy would restore the item a second time from its own destructor, perhaps over later
  // changes.
  ItemPriceSwap(const ItemPriceSwap&) = delete;
  ItemPriceSwap& operator=(const ItemPriceSwap&) = delete;

 private:
  TagProduct* item_;
  double price_;
  char serial_;
};

}  // namespace

int GenLinesCopy(const GenLinesFiles& files, const GenLinesSource& source, const GenLinesOptions& options,
                 const TagCustVend& customer, const TagTax& tax, PriceCtx* price, TagBiPoHeader* h) {
  // Line number 0 makes the greater-or-equal read start at the document's first line. The read can
  // also land on another document, hence the belongs test.
  BiPoLineKey key = DocLineKeyBuild(source.kind, DocHeaderKeyOf(*source.header), 0);
  TagBiPoDetail src{};
  int st = NxRead(nx::kOpGetGreaterOrEqual, files.sourceLines, &key, &src, sizeof src);
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile || (st == 0 && !DocLineBelongs(src, key))) return kGenLinesNone;
  if (st != 0) return Failed(st, nx::kOpGetGreaterOrEqual, source.lineFile);
  int lineNo = kFirstLineNo;
  // Lives outside the loop: under 'I' a line without an item takes the department of the last
  // quantity line before it, or blanks if there was none.
  char department[6] = {};
  if (options.interfaceType == 'C') TermsCodeCopy(department, customer.departmentCode);
  else PkTextPadCopy(department, "", 5);
  DocLineServices services;
  services.price = price;
  while (st == 0 && DocLineBelongs(src, key)) {
    // The whole record is copied, so whatever is not reset below carries over. src itself must
    // stay unchanged, because its price and line number are used later.
    TagBiPoDetail l = src;
    std::memcpy(l.DocNumber, h->docNumber, sizeof l.DocNumber);
    l.DocType = kDocTypeInvoice;
    l.ReceiptNo = h->receiptNumber;
    std::memset(l.CustVendCode, 0, sizeof l.CustVendCode);
    std::memcpy(l.CustVendCode, customer.code, strnlen(customer.code, sizeof l.CustVendCode));
    l.PeriodDate = h->period;
    l.Tax1.rate = tax.billingRate;
    // The source's kind decides every branch below, since l.LineKind may be replaced by the item's
    // product type.
    const int kind = src.LineKind;
    if (LineKindHasQuantity(kind)) {
      TagProduct item{};
      if (!ItemRead(files, options.itemMissingMsg, src, &item)) return kGenLinesFailed;
      if (options.interfaceType == 'I') TermsCodeCopy(department, item.departmentCode);
      l.Tax1.taxable = item.taxableFlag;
      l.LineKind = item.productType == 0 ? kLineProduct : item.productType;
      if (kind == kLineService) l.LineKind = kLineService;
      {
        // The inner block ends the swap before the product is written. In a wider scope the
        // source's price would be stored as the item's retail price.
        ItemPriceSwap swap(&item, src.UnitPrice);
        // The ordered quantity stays from the source; what was shipped or back-ordered there must
        // not carry over.
        l.QtyShipped = l.QtyBackOrdered = 0;
        if (!DocLineApplyQty(services, false, kDocInvoice, &item, &l, nullptr, h)) return kGenLinesFailed;
      }
      if (options.serviceLayout) {
        l.QtyOrdered = 0;
        if (!PkIsZero(l.QtyBackOrdered, 4)) {
          // Called before the quantity is cleared, so the receiver still sees how much was
          // dropped.
          if (options.backOrderDropped) options.backOrderDropped(l);
          l.QtyBackOrdered = 0;
        }
      }
      if (LineKindIsStock(kind)) {
        st = NxWrite(nx::kOpUpdate, files.products, nullptr, &item, sizeof item);
        if (st != 0) return Failed(st, nx::kOpUpdate, kProductFile);
      }
      BillingLineCompute(kDocInvoice, &l);
    } else if (kind == kLineCode) {
      BillingLineCompute(kDocInvoice, &l);
    }
    if (LineKindHasQuantity(kind) || kind == kLineCode) {
      // The line is new on this invoice, so an empty record stands in for its earlier state.
      TagBiPoDetail none{};
      BillingTotalsUpdate(h, &l, &none);
    }
    if (kind == kLineCode) PkTextPadCopy(l.Department, "", 5);
    else TermsCodeCopy(l.Department, department);
    l.LineNo = static_cast<int16_t>(lineNo++);
    st = NxWrite(nx::kOpInsert, files.lines, nullptr, &l, sizeof l);
    if (st != 0) return Failed(st, nx::kOpInsert, kDocInvoiceLineFile);
    // Back to the source line after the product and invoice writes.
    BiPoLineKey at{key.header, src.LineNo};
    // Re-reading the line just copied restores the position for get-next. If that read fails, its
    // status ends the loop.
    st = NxRead(nx::kOpGetEqual, files.sourceLines, &at, &src, sizeof src);
    if (st == 0) st = NxRead(nx::kOpGetNext, files.sourceLines, &at, &src, sizeof src);
  }
  // Status 0 here means the walk reached another document's line, which is as normal an end as end
  // of file.
  if (st != 0 && st != nx::kEndOfFile) return Failed(st, nx::kOpGetNext, source.lineFile);
  return kGenLinesCopied;
}

// Converters that bring open items over with their transactions: receivables
// and payables headers, document headers and lines (with the purchase orders
// they carry), and cash lines.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "convert/convert.h"
#include "convert/convert_frame.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/periods.h"
#include "core/transnumber.h"
#include "nexdb/nexdb.h"
#include "records/cash_record.h"
#include "records/doc_record.h"
#include "records/openinvoice_record.h"
#include "records/recpay_record.h"

namespace {

// Purchase-order lines draw their record numbers from this counter.
inline constexpr int16_t kOrderLineNumberKind = 16;

// Reads the older open item at a record position and rebuilds it.
int OldOpenItemRead(int16_t oldItems, int32_t position, TagOpenInvoice* item) {
  // The direct read takes the 4-byte record position at the start of the key buffer. Positions
  // stored in older headers and lines refer to the older file as it stands, so oldItems must be
  // that very file and not a rebuilt copy whose records have moved.
  OldOpenItem old{};
  uint8_t key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, &position, sizeof position);
  int status = NxRead(nx::kOpGetDirect, oldItems, key, &old, sizeof old);
  if (status != 0) return status;
  return ConvertOpenItemBuild(item, &old, kConvertVariantMain);
}

// Rebuilds the older item at position into the new open items; *sequence
// gets its number.
int OpenItemCarry(int16_t oldItems, int16_t newItems, int openItemFile, int32_t position, int32_t* sequence) {
  // The number is read back from the item after the insert and handed out only on success; after a
  // failure *sequence keeps its earlier value.
  TagOpenInvoice item{};
  int status = OldOpenItemRead(oldItems, position, &item);
  if (status == 0) status = ConvertOpenItemInsert(newItems, openItemFile, &item);
  if (status == 0) *sequence = item.recordId;
  return status;
}

// Works in whole cents, with halves going away from zero: 3 pieces at 0.333 make 0.999, which is
// 99.9 cents, rounds to 100 and gives 1.00.
double RoundCents(double value) { return std::round(value * 100.0) / 100.0; }

// The older headers of document lines, read once per document.
class OldHeaderCache {
 public:
  // Keeps the handle without owning it; the caller must leave the older header file open while the
  // cache is in use.
  explicit OldHeaderCache(int16_t handle) : handle_(handle) {}
  // The header of the line's type letter and number, else of an order ('O')
  // with that number; header.docType stays 0 when neither exists.
  int Find(char type, const char (&number)[11], const OldDocHeader** header) {
    // Successive lines of one document share a single read. The comparison uses the type and
    // number asked for, not those of the header found, so a line answered by the order fallback
    // still hits the cache on the next call.
    if (!read_ || type != type_ || std::memcmp(number, number_, sizeof number_) != 0) {
      type_ = type;
      std::memcpy(number_, number, sizeof number_);
      read_ = true;
      header_ = OldDocHeader{};
      int status = Read(type);
      if (status == nx::kKeyNotFound && type != kDocTypeOrder) status = Read(kDocTypeOrder);
      // A document with no header is a valid answer: the header is blanked, since a failed read
      // may have left something in it, and the empty result is cached like any other.
      if (status == nx::kKeyNotFound) {
        header_ = OldDocHeader{};
        status = 0;
      }
      // A real read error drops the cache entry, so a repeated call reads again and does not
      // return a half-filled header as found.
      if (status != 0) {
        read_ = false;
        return status;
      }
    }
    *header = &header_;
    // The pointer leads into the cache itself and its contents change with the next document asked
    // for, so use the header before calling Find again.
    return 0;
  }

 private:
  // The key is the type letter followed by the full 11 bytes of the number, taken exactly as they
  // stand in the older record.
  int Read(char type) {
    char key[nx::kMaxKeyLength + 1] = {};
    key[0] = type;
    std::memcpy(key + 1, number_, sizeof number_);
    return NxRead(nx::kOpGetEqual, handle_, key, &header_, sizeof header_);
  }

  int16_t handle_;
  bool read_ = false;
  char type_ = 0;
  char number_[11] = {};
  OldDocHeader header_{};
};

// Whether a line of the document already in the file has a non-zero amount.
int DocHasAmount(int16_t lines, const TagBiPoHeader& header, bool* found) {
  *found = false;
  // The bytes after the document part of the key stay zero, so the greater-or-equal read starts at
  // the beginning of the document's lines.
  BiPoLineKey key{};
  std::memcpy(&key, &header, kBiPoHeaderKeySize);
  TagBiPoDetail line{};
  NxSetDefaults(lines, kBiPoHeaderKeyNumber, -1);
  int status = NxRead(nx::kOpGetGreaterOrEqual, lines, &key, &line, sizeof line);
  // Both the line and the header begin with the document key, so comparing those leading bytes
  // ends the walk at the first line of another document.
  while (status == 0 && std::memcmp(&line, &header, kBiPoHeaderKeySize) == 0) {
    if (line.ExtendedAmount != 0.0) {
      *found = true;
      return 0;
    }
    status = NxRead(nx::kOpGetNext, lines, &key, &line, sizeof line);
  }
  // Reaching the end of the file, or a line of another document, simply means that no amount was
  // found; other statuses are passed on as errors.
  return status == nx::kEndOfFile || status == 0 ? 0 : status;
}

}  // namespace

// Headers and their open items are converted together, because a header stores its item under an
// id that exists only after the insert. With oldOpenItems at 0 the item part is skipped, and
// without periods the period date is 0.
int ConvertRecPayHeaders(int16_t newHandle, int16_t oldHandle, int16_t newOpenItems, int16_t oldOpenItems,
                         int openItemFile, const PeriodsPref* periods) {
  return ConvertFrame(newHandle, oldHandle, kRecPayHeaderSize, [&](const uint8_t* older, uint8_t* record, ConvertRecord*) -> int {
    const auto& old = ConvertOlder<OldRecPayHeader>(older);
    auto& h = ConvertNew<TagRecPayHeader>(record);
    ConvertText(h.transNumber, old.transNumber);
    ConvertText(h.custVendCode, old.custVendCode);
    ConvertText(h.invoiceNumber, old.invoiceNumber);
    ConvertText(h.reference, old.reference);
    h.transType = old.transType;
    h.posted = old.posted;
    h.transDate = old.transDate;
    // A provisional value, replaced by the item's document date when the open item is read below.
    h.originalDate = old.transDate;
    h.reserved57 = old.value57;
    h.dueDate = old.dueDate;
    h.discountDate = old.discountDate;
    h.periodDate = periods ? PeriodDateOfDate(old.transDate, periods) : 0;
    h.discountRate = old.discountRate;
    std::memcpy(&h.transTotal, old.total, sizeof h.transTotal);
    const bool deleted = ConvertIsDeletedName(old.reference);
    h.deleted = ConvertYesNo(deleted);
    // Deleted transactions are recognised by their reference text and get no item lookup. For the
    // others the item is read even when the header is posted, since its salesperson, amount and
    // date are needed; a failing read stops the conversion.
    if (!deleted && oldOpenItems != 0) {
      TagOpenInvoice item{};
      int status = OldOpenItemRead(oldOpenItems, old.openItemPosition, &item);
      if (status != 0) return status;
      ConvertText(h.salesOrType, item.salesperson);
      h.invoiceAmount = item.amount;
      h.originalDate = item.documentDate;
      // Only an unposted header brings its item into the new file and gets the new id; for a
      // posted one the item has served just to fill in the header.
      if (ConvertFlagOff(old.posted)) {
        status = ConvertOpenItemInsert(newOpenItems, openItemFile, &item);
        if (status != 0) return status;
        h.openItemId = item.recordId;
      }
    }
    // Has to come after the item has supplied the invoice amount: a rate of 2 on 500.00 gives 2 *
    // 500 / 100 = 10.00.
    h.discountAvailable = h.discountRate * h.invoiceAmount / 100.0;
    return 0;
  });
}

// The second older layout brings no open items over.
int ConvertRecPayHeadersSecond(int16_t newHandle, int16_t oldHandle, const PeriodsPref* periods) {
  return ConvertRecPayHeaders(newHandle, oldHandle, 0, 0, 0, periods);
}

namespace {

// The 32-bit value the company's invoice extras (ZORINXT.DB) keep for an
// invoice or return of the third older layout; 0 when none is on file.
int InvoiceExtraRead(int16_t extras, const TagBiPoHeader& h, int32_t* value) {
  *value = 0;
  // An extras handle of 0 means the company has no such file, and other document types have no
  // extra; both give the value 0 with a good status.
  if (extras == 0 || (h.docType != kDocTypeInvoice && h.docType != kDocTypeReturn)) return 0;
  OldInvoiceExtra extra{};
  char key[nx::kMaxKeyLength + 1] = {};
  // The header starts with the type and number that form the key, so both must be filled in before
  // this function is called.
  std::memcpy(key, &h, sizeof extra.key);
  int status = NxRead(nx::kOpGetEqual, extras, key, &extra, sizeof extra);
  if (status == nx::kKeyNotFound) return 0;
  if (status == 0) *value = extra.value;
  return status;
}

// Common to the three older layouts, which differ here only in the extras handle. For receivings
// it also writes the purchase-order headers, and it looks at receiving lines already in the new
// file, so those lines must be converted before their headers.
int DocHeaders(int16_t newHandle, int16_t oldHandle, int16_t newOpenItems, int16_t oldOpenItems, int16_t oldTaxTable,
               int openItemFile, const PeriodsPref* periods, int fileNumber, int16_t extras) {
  const bool purchase = fileNumber == kDocReceivingHeaderFile;
  FileHandle orders, receivingLines;
  if (purchase) {
    int status = orders.Open(kDocOrderHeaderFile, nx::kModeNormal, OpenReport::kAll);
    if (status == 0) status = receivingLines.Open(kDocReceivingLineFile, nx::kModeNormal, OpenReport::kAll);
    if (status != 0) return status;
  }
  return ConvertFrame(newHandle, oldHandle, kBiPoHeaderSize, [&](const uint8_t* older, uint8_t* record, ConvertRecord* out) -> int {
    const auto& old = ConvertOlder<OldDocHeader>(older);
    auto& h = ConvertNew<TagBiPoHeader>(record);
    h.docType = old.docType;
    ConvertText(h.docNumber, old.docNumber);
    ConvertText(h.custVendCode, old.custVendCode);
    ConvertText(h.termsCode, old.termsCode);
    ConvertText(h.yourRef, old.yourRef);
    ConvertText(h.ourRef, old.ourRef);
    ConvertUpperCode(h.salesPerson, sizeof h.salesPerson, old.salesPerson, sizeof old.salesPerson);
    ConvertCode(h.tax1.code, old.taxCode);
    h.deleted = old.deleted;
    h.posted = old.posted;
    h.flag388 = old.posted2;
    h.docDate = old.docDate;
    h.discountDate = old.discountDate;
    h.dueDate = old.dueDate;
    h.period = periods ? PeriodDateOfDate(old.docDate, periods) : 0;
    h.subtotal = old.subtotal;
    h.taxableTotal1 = old.taxableTotal;
    h.tax1.taxable = old.taxableTotal;
    h.tax1.amount = old.taxAmount;
    h.total = old.total;
    h.netToPay = old.total;
    ConvertAddressBuild(&h.billTo, &old.billTo, kConvertVariantMain);
    ConvertAddressBuild(&h.shipTo, &old.shipTo, kConvertVariantMain);
    int32_t extra = 0;
    // The document type and number set above serve as the lookup key, so this call cannot move
    // ahead of them.
    if (int status = InvoiceExtraRead(extras, h, &extra); status != 0) return status;
    std::memcpy(h.reserved1249, &extra, sizeof h.reserved1249);

    if (oldTaxTable != 0) {
      OldTaxCode tax{};
      char key[nx::kMaxKeyLength + 1] = {};
      std::memcpy(key, old.taxCode, sizeof old.taxCode);
      int status = NxRead(nx::kOpGetEqual, oldTaxTable, key, &tax, sizeof tax);
      if (status == 0) {
        // The rate on file is preferred. Without one it is worked out from the amounts: a tax of
        // 12.00 on a taxable 150.00 gives 12 / 150 * 100 = 8 percent. The zero test there avoids a
        // division by zero.
        h.tax1.rate = tax.rate;
      } else if (status == nx::kKeyNotFound) {
        // No rate on file: the one the amounts show, none without a taxable total.
        h.tax1.rate = old.taxableTotal != 0.0 ? static_cast<float>(old.taxAmount / old.taxableTotal * 100.0) : 0.0f;
      } else {
        return status;
      }
    }

    // Items are carried over for documents that are unposted by both flags and are not orders, and
    // only when both item files are given. A position of 0 marks an unused slot among the two.
    if (newOpenItems != 0 && oldOpenItems != 0 && ConvertFlagOff(old.posted) && ConvertFlagOff(old.posted2) &&
        old.docType != kDocTypeOrder) {
      int32_t* sequences[2] = {&h.openItemId, &h.advOpenItemId};
      for (int i = 0; i < 2; ++i) {
        if (old.openItemPositions[i] == 0) continue;
        int status = OpenItemCarry(oldOpenItems, newOpenItems, openItemFile, old.openItemPositions[i], sequences[i]);
        if (status != 0) return status;
      }
    }

    if (!purchase) return 0;
    // Orders live in the purchase-order file; an invoiced order stays a
    // receiving and is also kept as an order once a line of it carries an amount.
    bool toOrders = h.docType == kDocTypeOrder;
    if (h.docType == kDocTypeInvoice) {
      int status = DocHasAmount(receivingLines.get(), h, &toOrders);
      if (status != 0) return status;
    } else if (h.docType == kDocTypeOrder) {
      // In the receiving file an order is not inserted at all; the copy written to the order file
      // below is its only home.
      out->insert = false;
    }
    if (!toOrders) return 0;
    // The copy is retyped as an order, marked posted in both flags and stripped of its open-item
    // ids, so the items stay tied to the receiving alone.
    TagBiPoHeader order = h;
    order.docType = kDocTypeOrder;
    order.posted = 'Y';
    order.flag388 = 'Y';
    order.openItemId = 0;
    order.advOpenItemId = 0;
    // The order is inserted from inside the callback, while the receiving depends on out->insert;
    // a failing status here becomes the result for the whole record.
    return NxWrite(nx::kOpInsert, orders.get(), nullptr, &order, sizeof order);
  });
}

}  // namespace

int ConvertDocHeaders(int16_t newHandle, int16_t oldHandle, int16_t newOpenItems, int16_t oldOpenItems,
                      int16_t oldTaxTable, int openItemFile, const PeriodsPref* periods, int fileNumber) {
  return DocHeaders(newHandle, oldHandle, newOpenItems, oldOpenItems, oldTaxTable, openItemFile, periods, fileNumber,
                    0);
}

int ConvertDocHeadersSecond(int16_t newHandle, int16_t oldHandle, int16_t newOpenItems, int16_t oldOpenItems,
                            int16_t oldTaxTable, int openItemFile, const PeriodsPref* periods, int fileNumber) {
  return DocHeaders(newHandle, oldHandle, newOpenItems, oldOpenItems, oldTaxTable, openItemFile, periods, fileNumber,
                    0);
}

int ConvertDocHeadersThird(int16_t newHandle, int16_t oldHandle, int16_t newOpenItems, int16_t oldOpenItems,
                           int16_t oldTaxTable, int openItemFile, const PeriodsPref* periods, int fileNumber) {
  // The invoice extras are read only where the company keeps them.
  FileHandle extras;
  // A missing extras file is accepted and every extra then counts as 0, while any other open
  // failure ends the conversion before a record is touched.
  std::string path = DataFolderFile(kInvoiceExtrasFileName);
  int status = extras.OpenPath(path.c_str());
  if (status != 0 && status != nx::kFileNotFound) return status;
  return DocHeaders(newHandle, oldHandle, newOpenItems, oldOpenItems, oldTaxTable, openItemFile, periods, fileNumber,
                    extras.get());
}

// Each line needs its older header for the document date and the real document type. Receivings
// accept either the header or the line file number and also produce purchase-order lines, each
// numbered from the transaction counter.
int ConvertDocLines(int16_t newHandle, int16_t oldHandle, int16_t oldHeaders, const PeriodsPref* periods,
                    int fileNumber) {
  const bool purchase = fileNumber == kDocReceivingHeaderFile || fileNumber == kDocReceivingLineFile;
  FileHandle orderLines;
  if (purchase) {
    int status = orderLines.Open(kDocOrderLineFile, nx::kModeNormal, OpenReport::kAll);
    if (status != 0) return status;
  }
  OldHeaderCache headers(oldHeaders);
  return ConvertFrame(newHandle, oldHandle, kBiPoDetailSize, [&](const uint8_t* older, uint8_t* record, ConvertRecord* out) -> int {
    const auto& old = ConvertOlder<OldDocLine>(older);
    auto& line = ConvertNew<TagBiPoDetail>(record);
    const OldDocHeader* header = nullptr;
    int status = headers.Find(old.docType, old.docNumber, &header);
    if (status != 0) return status;
    line.DocType = old.docType;
    ConvertText(line.DocNumber, old.docNumber);
    line.LineNo = old.lineNo;
    line.LineKind = old.lineKind;
    ConvertText(line.Measure, old.measure);
    ConvertCode(line.ItemCode, old.itemCode);
    ConvertText(line.Description, old.description);
    ConvertText(line.CustVendCode, old.custVendCode);
    line.SellFraction = old.sellFraction;
    line.BuyFraction = old.buyFraction;
    ConvertCode(line.Tax1.code, old.taxCode);
    auto taxable = [](char flag) { return ConvertYesNo(flag == 'Y' || flag == 'y' || flag == 1); };
    line.Tax1.taxable = taxable(old.taxable1);
    line.Tax2.taxable = taxable(old.taxable2);
    // The date comes from the header, so a line whose header was not found gets period 0, as it
    // does when no periods are passed.
    line.PeriodDate = periods && header->docType ? PeriodDateOfDate(header->docDate, periods) : 0;
    line.QtyOrdered = old.qtyOrdered;
    line.QtyShipped = old.qtyShipped;
    line.UnitPrice = old.unitPrice;
    line.UnitCost = old.unitCost;
    // The header's type decides, not the line's own letter, because Find may have answered with an
    // order.
    const bool order = header->docType == kDocTypeOrder;
    // Orders are valued by the quantity ordered, other documents by the quantity shipped. With 10
    // ordered, 4 shipped and a price of 2.50, an order line amounts to 25.00 and an invoice line
    // to 10.00.
    line.ExtendedAmount = RoundCents((order ? old.qtyOrdered : old.qtyShipped) * old.unitPrice);

    if (!purchase || (header->docType != kDocTypeOrder && header->docType != kDocTypeInvoice)) return 0;
    // Lines of orders go to the order lines; a receiving's line also stays
    // where it is.
    out->insert = !order;
    // A receiving line without an amount stays in the receiving file alone and uses up no
    // order-line number; order lines go on even when their amount is zero.
    if (!order && line.ExtendedAmount == 0.0) return 0;
    int number = 0;
    if (!TransNumberNextInt(kOrderLineNumberKind, 0, 1, &number)) return -1;
    // The id is set before the copy is taken, so a receiving line and its order line carry the
    // same number and can be matched.
    line.OrderLineId = number;
    TagBiPoDetail orderLine = line;
    orderLine.DocType = kDocTypeOrder;
    // With 10 ordered, an order line has 10 outstanding; a receiving line with 4 shipped has 6.
    // Shipping 12 would give -2, which is held at 0.
    orderLine.QtyBackOrdered = std::max(0.0, old.qtyOrdered - (order ? 0.0 : old.qtyShipped));
    return NxWrite(nx::kOpInsert, orderLines.get(), nullptr, &orderLine, sizeof orderLine);
  });
}

// The new cash headers must be converted first, since lines with an open item look theirs up in
// newHeaders, and a header that is not found stops the run.
int ConvertCashLines(int16_t newHeaders, int16_t newLines, int16_t oldLines, int16_t newArItems, int16_t oldArItems,
                     int16_t newApItems, int16_t oldApItems) {
  return ConvertFrame(newLines, oldLines, kCashDetailSize, [&](const uint8_t* older, uint8_t* record, ConvertRecord* out) -> int {
    const auto& old = ConvertOlder<OldCashLine>(older);
    if (ConvertIsDeletedName(old.description)) {
      // Lines of deleted transactions are dropped before anything is built, while the run
      // continues with the next one.
      out->insert = false;
      return 0;
    }
    auto& d = ConvertNew<TagCashDetail>(record);
    ConvertText(d.recurCode, old.recurCode);
    ConvertText(d.transNumber, old.transNumber);
    d.lineNumber = old.lineNumber;
    ConvertText(d.description, old.description);
    ConvertText(d.account, old.account);
    ConvertText(d.invoiceNumber, old.invoiceNumber);
    ConvertText(d.custVendCode, old.custVendCode);
    d.kind = old.kind;
    d.source = old.source;
    d.amount = old.amount;
    d.discount = old.discount;
    d.grossAmount = old.grossAmount;
    // General-ledger lines, lines already applied and lines without an item position are complete
    // at this point and need no header.
    if (old.source == kCashSourceGL || old.applied == 'Y' || old.openItemPosition == 0) return 0;

    TagCashHeader header{};
    CashTranKey key{};
    // The detail record begins with the same key as its header, so its first bytes are the lookup
    // key; the recurring code and transaction number must already be set.
    std::memcpy(&key, &d, sizeof key);
    NxSetDefaults(newHeaders, 0, -1);
    int status = NxRead(nx::kOpGetEqual, newHeaders, &key, &header, sizeof header);
    if (status != 0) return status;
    // The header's source chooses both item files and the file number together: receivables for a
    // receivables header, payables for any other source.
    const bool receipts = header.source == kCashSourceReceivables;
    return OpenItemCarry(receipts ? oldArItems : oldApItems, receipts ? newArItems : newApItems,
                         receipts ? kOIFileReceivables : kOIFilePayables, old.openItemPosition, &d.openItemId);
  });
}

// The further older layouts keep their lines as the first.
int ConvertDocLinesSecond(int16_t newHandle, int16_t oldHandle, int16_t oldHeaders, const PeriodsPref* periods,
                          int fileNumber) {
  return ConvertDocLines(newHandle, oldHandle, oldHeaders, periods, fileNumber);
}

int ConvertDocLinesThird(int16_t newHandle, int16_t oldHandle, int16_t oldHeaders, const PeriodsPref* periods,
                         int fileNumber) {
  return ConvertDocLines(newHandle, oldHandle, oldHeaders, periods, fileNumber);
}

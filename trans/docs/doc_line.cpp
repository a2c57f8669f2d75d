/*
 * Turns the item text of a document line into a product, service, code or text line, and carries
 * the line's quantities into the product's on-hand, committed and on-order figures.
 * DocLineItemResolve fills a product record, which DocLineApplyQty and DocLineApplyShipped then
 * change in memory only, working from the difference between the new line and its old copy.
 * DocLineStockUndo is the way back: it reads the product again, takes the effect out with
 * DocLineStockEffectRemove and writes it, with any purchase-order line, in one transaction.
 * Availability is judged by ProductStockShort, and serial numbers are asked for through the
 * callback in DocLineServices.
 */
#include "docs/doc_line.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/heldnotices.h"
#include "core/keypath.h"
#include "core/messages.h"
#include "core/txnscope.h"
#include "docs/doc_serial.h"
#include "maint/serial/serial_routines.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/util.h"
#include "posting/documents/billing_calc.h"
#include "posting/documents/purchase_util.h"
#include "records/bipocode_record.h"
#include "records/msgcode_record.h"

namespace {

// A box waits for a key: inside a write transaction (a document's deletion)
// it is shown once the transaction has ended.
void Notice(int message) {
  // The message number is captured by value because the lambda may run after this function has
  // returned.
  AfterTransaction([message] { MsgShow(message, kMsgOwnHelp); });
}

// Besides the letter in either case, a raw byte of 1 counts as set.
bool FlagSet(char flag) { return flag == 'Y' || flag == 'y' || flag == 1; }

// A product type of 0 reads as a normal product.
bool NormalProduct(const TagProduct& p) { return p.productType == kProdTypeNormal || p.productType == 0; }

bool Serialised(const TagProduct& p) { return p.serialFlag == 'Y' || p.serialFlag == 'y'; }

// True also means there was nothing to ask: the product carries no serial numbers, or the session
// supplied no entry routine. Callers return this result as their own.
bool SerialNumbers(const DocLineServices& s, const TagProduct& p, const TagBiPoHeader* header, TagBiPoDetail* line,
                   int kind) {
  if (!Serialised(p) || s.serialEntry == nullptr) return true;
  return s.serialEntry(s.serialOwner, header, line, kind);
}

// The key buffer of a read by a code.
// An item code's key in its stored form, from typed or stored text.
struct CodeKey {
  // Resolving one text reads several files with the same key, so callers keep one CodeKey and hand
  // each read its own copy; whatever a read leaves in the buffer then cannot spoil the next one.
  CodeKey(const char* text, size_t size) { ItemCodeForm(bytes, CodeView(text, size)); }
  char bytes[nx::kMaxKeyLength] = {};
};


// Looks at no more than 64 characters. The view points into the caller's text, so it is good only
// as long as that text is.
std::string_view Trimmed(const char* text) {
  std::string_view s(text, strnlen(text, 64));
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// An empty code is blank too; the scan ends at the first NUL or after size characters.
bool BlankCode(const char* code, size_t size) {
  for (size_t i = 0; i < size && code[i] != 0; ++i)
    if (code[i] != ' ') return false;
  return true;
}

// The products file's key path and current record: the path is put back on
// every way out, the record when Restore is called (or always).
class ProductPlace {
 public:
  ProductPlace(int16_t handle, bool always) : handle_(handle), always_(always), keys_(handle, kProductKeyCode) {
    // A position of 0 stands for "no current record", so a failed read of the position turns
    // Restore into a no-op.
    if (NxPosition(nx::kOpGetPosition, handle_, &position_) != 0) position_ = 0;
  }
  // The record goes back in the destructor's body, before the member keys_ is destroyed and puts
  // the key path back.
  ~ProductPlace() {
    if (always_) Restore();
  }
  void Restore() {
    if (position_ != 0) NxPosition(nx::kOpRestorePosition, handle_, &position_);
    // Cleared so that a Restore by hand followed by the destructor's moves the file only once.
    position_ = 0;
  }
  ProductPlace(const ProductPlace&) = delete;
  ProductPlace& operator=(const ProductPlace&) = delete;

 private:
  int16_t handle_;
  bool always_;
  KeyPath keys_;
  uint32_t position_ = 0;
};

// The receiving's effect on the quantity on order: o the order line's ordered
// quantity (the receiving line's own without one), u the receiving line's
// ordered quantity.
void OnOrderReceive(TagProduct* p, double o, double u, double oldShipped, double newShipped) {
  if (o == 0) return;
  // The order was already filled before the change and still is after it, so nothing on order is
  // left to move.
  if (oldShipped >= o && o <= newShipped) return;
  const double d = oldShipped - newShipped;
  // A change larger than the line's own ordered quantity counts only up to that quantity. With u =
  // 10, receiving 12 from 0 takes 10 off the quantity on order, and going back from 12 to 0 puts
  // 10 on again; receiving 4 from 0 takes the plain 4 off.
  if (std::fabs(d) - u > kStockTolerance) {
    if (d >= 0) p->quantityOnOrder += u - newShipped;
    else p->quantityOnOrder -= u - oldShipped;
  } else {
    p->quantityOnOrder += d;
  }
  if (p->quantityOnOrder < 0) p->quantityOnOrder = 0;
}

bool StockProduct(const TagProduct& p) { return NormalProduct(p) || p.productType == kProdTypeNegative; }

// The product by its own code on the handle's key path, read once under the
// no-wait lock a stock product needs. A lock taken on one found inactive or
// not stock is let go; one refused is read again without it, since a product
// that is not stock never needed the lock. 0 (*locked when it is held), the
// lock status for a stock product another station holds, or any other
// status for one not found or inactive.
int OwnCodeLockedRead(CDbTblActiveProd& table, CodeKey& key, TagProduct* p, bool* locked) {
  *locked = false;
  const int st = table.Read(nx::kOpGetEqual + nx::kLockMultipleNoWait, key.bytes, p, sizeof *p);
  if (st == nx::kRecordLocked || st == nx::kFileLocked) {
    const int plain = table.Read(nx::kOpGetEqual, key.bytes, p, sizeof *p);
    // The read without a lock decides what the refusal meant: a stock product gives the lock
    // status back, while a product that keeps no stock gives 0 with *locked still false.
    return plain == 0 && StockProduct(*p) ? st : plain;
  }
  if (st == 0 && StockProduct(*p)) {
    *locked = true;
    return 0;
  }
  if (st == 0 || st == kStatusInactiveRecord) {
    uint32_t position = 0;
    // The lock is released by record position, so the position has to be fetched while the
    // unwanted record is still current.
    if (table.Position(nx::kOpGetPosition, &position) == 0) table.Unlock(nx::kOpUnlockOne, &position);
  }
  return st;
}

}  // namespace

// With 6 committed, 5 on hand after the change is short by 1 and refused, while 5.9995 falls
// within the tolerance and passes. Negative-stock products are never short.
bool ProductStockShort(const TagProduct& p, double onHandAfter) {
  return NormalProduct(p) && onHandAfter - p.quantityCommitted < -kStockTolerance;
}

bool DocLineSerialEntry(void* owner, const TagBiPoHeader* header, TagBiPoDetail* line, int kind) {
  const auto* handles = static_cast<const DocSerialHandles*>(owner);
  if (SerialNumEntry(line, header, nullptr, kSerialSourceDocument, kind, handles->products, handles->services) != 1)
    return false;
  // A quantity that moves stock with no serial number named is refused: the
  // numbers on hand would no longer match the stock.
  return line->SerialLink != 0 || line->QtyShipped == 0;
}

// With 24 on hand, a ProductFraction of 12 and a stock value of 30 there are 2 buying measures, so
// the cost is 15. The finite checks keep an infinity or NaN from reaching the stored record.
double ProductAverageCost(const TagProduct& p) {
  const double units = p.quantityOnHand / ProductFraction(p.buyFraction);
  if (units == 0 || !std::isfinite(units)) return 0;
  const double cost = PkRound(p.inventoryValue / units, 4);
  return std::isfinite(cost) ? cost : 0;
}

// Repeated adding and subtracting leaves tiny remainders in doubles; they are cleared here before
// the record is written. The purchase history figures are not touched.
void ProductStockNormalise(TagProduct* p) {
  for (double* v : {&p->standardCost, &p->averageCost, &p->inventoryValue, &p->quantityOnHand,
                    &p->quantityCommitted, &p->quantityOnOrder})
    if (PkIsZero(*v)) *v = 0;
}

// The digits are read as a whole number of small units, not as a decimal part: with a fraction of
// 12, "2.11" is valid and "2.12" is not, and "2.5" means 5 units. Reading stops at the first
// character that is not a digit.
bool FractionDigitsValid(int fraction, const char* quantityText) {
  const char* point = std::strchr(quantityText, '.');
  if (point == nullptr) return true;
  std::string digits;
  for (const char* c = point + 1; *c >= '0' && *c <= '9'; ++c) digits += *c;
  if (digits.empty()) return true;
  return std::strtod(digits.c_str(), nullptr) < fraction;
}

void DocLineAmountsClear(TagBiPoHeader* header, TagBiPoDetail* line) {
  // The totals are updated from the difference between the two copies, so the old amounts must be
  // saved before they are zeroed. Without a header only the line is cleared.
  const TagBiPoDetail before = *line;
  line->UnitPrice = line->UnitCost = line->Weight = 0;
  line->CostAmount = line->ExtendedAmount = 0;
  line->Tax1.amount = line->Tax2.amount = 0;
  line->DiscountAmount = 0;
  line->QtyBackOrdered = line->QtyShipped = line->QtyOrdered = 0;
  if (header != nullptr) BillingTotalsUpdate(header, line, &before);
}

// The order of the lookups decides what an ambiguous text means: a product's own code, the
// vendor's code, a service, then the one-letter and prefixed forms. A product coded "D" therefore
// wins over the description line.
int DocLineItemResolve(const DocLineItemTargets& files, int kind, const char* text, TagProduct* item,
                       void* codeRecord, void* msgRecord, char mode) {
  if (text == nullptr) text = "";
  const CodeKey key(text, kItemCodeSize - 1);
  TagProduct product{};
  bool found = false;
  if (files.products != 0) {
    // The key path goes back on every exit, but the current record only on the two lock failures
    // that call Restore.
    ProductPlace place(files.products, false);
    CDbTblActiveProd table(files.products);
    const bool lockable = kind != kDocRecurringInvoice;
    bool locked = false;
    if (lockable && mode != 'V') {
      CodeKey k0 = key;
      const int st = OwnCodeLockedRead(table, k0, &product, &locked);
      if (st == nx::kRecordLocked || st == nx::kFileLocked) {
        MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
        place.Restore();
        // A busy product ends the search. Going on could match the same text to a vendor code or a
        // service and give the line the wrong item.
        return 0;
      }
      found = st == 0;
    } else {
      CodeKey k0 = key;
      found = table.Read(nx::kOpGetEqual, k0.bytes, &product, sizeof product) == 0 && mode != 'V';
    }
    if (!found) {
      // The vendor key path lasts for this one read; it is put back at the end of the block,
      // before the locked read by own code below.
      KeyPath vendorCode(files.products, kProductKeyVendorProduct);
      CodeKey k2 = key;
      found = table.Read(nx::kOpGetEqual, k2.bytes, &product, sizeof product) == 0 && mode != 'Y';
    }
    if (found) {
      const bool stock = StockProduct(product);
      if (stock && lockable && !locked) {
        // A stock product found by its vendor code was read without a lock. It is read again by
        // its own code under the lock, which also refills the record, so the quantities handed out
        // are those held under the lock.
        CodeKey own(product.code, sizeof product.code);
        const int st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, files.products, own.bytes, &product,
                              sizeof product);
        if (st != 0) {
          MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
          place.Restore();
          return 0;
        }
      }
      *item = product;
      if (NormalProduct(product)) return kLineProduct;
      return product.productType == kProdTypeNonInventory ? kLineNonInventory : kLineNegativeStock;
    }
  }
  if (files.services != 0) {
    ServiceRec service{};
    CDbTblActiveServ table(files.services);
    CodeKey k = key;
    if (table.Read(nx::kOpGetEqual, k.bytes, &service, sizeof service) == 0) {
      ItemRecordFromService(item, &service);
      return kLineService;
    }
  }
  const std::string_view t = Trimmed(text);
  // The cast to unsigned char is needed because std::toupper is undefined for negative values,
  // which accented characters can have where char is signed.
  const char letter = t.empty() ? 0 : static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
  if (t.size() == 1 && letter == 'D') return kLineDescription;
  if (t.size() == 1 && letter == 'H') return kLineHidden;
  // "c  FEE" looks up the code "FEE". The text is already trimmed, so a length over 2 guarantees
  // that something other than spaces follows the letter.
  if (t.size() > 2 && t[1] == ' ' && (letter == 'C' || letter == 'M')) {
    std::string_view code = t.substr(2);
    while (!code.empty() && code.front() == ' ') code.remove_prefix(1);
    const bool isCode = letter == 'C';
    const int16_t handle = isCode ? files.codes : files.messages;
    const uint16_t size = isCode ? sizeof(BiPoCodeRec) : sizeof(MessageCodeRec);
    if (handle != 0 && CodeRead(handle, code, sizeof(BiPoCodeRec::code) - 1, isCode ? codeRecord : msgRecord, size) == 0)
      return isCode ? kLineCode : kLineMessage;
  }
  Notice(kMsgItemNotFound);
  return 0;
}

bool DocLineApplyQty(const DocLineServices& services, bool existingLine, int kind, TagProduct* product,
                     TagBiPoDetail* line, const TagBiPoDetail* oldLine, const TagBiPoHeader* header) {
  const TagBiPoDetail none{};
  const TagBiPoDetail& old = oldLine != nullptr ? *oldLine : none;
  // A new line has no old copy and is compared with zeros, so its delta is the whole quantity. An
  // edit from 5 to 8 moves only 3.
  const double delta = line->QtyOrdered - old.QtyOrdered;
  // Services and non-inventory products keep no stock to change.
  const bool service = line->LineKind == kLineService || product->productType == kProdTypeNonInventory;
  switch (kind) {
    case kDocPurchaseOrder:
      if (!service) product->quantityOnOrder += delta;
      break;
    case kDocReceiving:
      // The ordered quantity of a receiving moves no stock; the received quantity does, in
      // DocLineApplyShipped.
      return SerialNumbers(services, *product, header, line, kind);
    case kDocPurchaseReturn: {
      // With 10 on hand and 4 committed, a new return of 6 leaves exactly the committed 4 and
      // passes; a return of 7 is refused.
      const double onHand = product->quantityOnHand - delta;
      if (!service && ProductStockShort(*product, onHand)) {
        line->QtyOrdered = old.QtyOrdered;
        line->QtyShipped = old.QtyShipped;
        Notice(kMsgShortStock);
        return false;
      }
      if (!service) product->quantityOnHand = onHand;
      ProductStockNormalise(product);
      return SerialNumbers(services, *product, header, line, kind);
    }
    case kDocInvoice:
    case kDocQuote: {
      if (kind == kDocQuote || service || line->LineKind != kLineProduct) {
        line->QtyShipped = line->QtyOrdered;
      } else {
        // What this line may take: what is free plus what it holds already,
        // never less than nothing and never more than ordered.
        const double avail = product->quantityOnHand - product->quantityCommitted + old.QtyShipped;
        line->QtyShipped = std::min(line->QtyOrdered, std::max(avail, 0.0));
      }
      if (kind == kDocInvoice && LineKindIsStock(line->LineKind))
        product->quantityCommitted += line->QtyShipped - old.QtyShipped;
      if (services.price != nullptr)
        line->UnitPrice = UnitPriceCompute(services.price, product, header, line, line->UnitPrice, line->QtyOrdered,
                                           line->SellFraction, !existingLine);
      line->QtyBackOrdered = std::max(line->QtyOrdered - line->QtyShipped, 0.0);
      ProductStockNormalise(product);
      // When everything is back-ordered, nothing leaves the stock and no serial numbers are asked
      // for.
      if (kind == kDocInvoice && line->QtyBackOrdered != line->QtyOrdered)
        return SerialNumbers(services, *product, header, line, kind);
      return true;
    }
    case kDocSalesReturn:
      if (!service && line->LineKind != kLineNonInventory) {
        const double committed = product->quantityCommitted;
        // A larger return lowers the committed quantity, so it is cutting a return back that can
        // run short. With 2 on hand and none committed, going from 5 to 2 commits 3 and is
        // refused, and the saved figure is put back.
        product->quantityCommitted -= delta;
        if (ProductStockShort(*product, product->quantityOnHand)) {
          Notice(kMsgShortStock);
          line->QtyOrdered = old.QtyOrdered;
          line->QtyShipped = old.QtyShipped;
          product->quantityCommitted = committed;
          return false;
        }
      }
      line->QtyShipped = line->QtyOrdered;
      ProductStockNormalise(product);
      return SerialNumbers(services, *product, header, line, kind);
    default:
      return true;
  }
  // Only the purchase order leaves the switch by break; the other kinds tidy the product in their
  // own branch.
  ProductStockNormalise(product);
  return true;
}

bool DocLineApplyShipped(const DocLineServices& services, int kind, TagProduct* product, TagBiPoDetail* line,
                         const TagBiPoDetail* oldLine, TagBiPoDetail* orderLine, const TagBiPoHeader* header) {
  const TagBiPoDetail none{};
  const TagBiPoDetail& old = oldLine != nullptr ? *oldLine : none;
  if (kind == kDocReceiving) {
    if (line->LineKind == kLineService || product->productType == kProdTypeNonInventory)
      return SerialNumbers(services, *product, header, line, kind);
    const double delta = line->QtyShipped - old.QtyShipped;
    const double onHand = product->quantityOnHand + delta;
    if (ProductStockShort(*product, onHand)) {
      line->QtyShipped = old.QtyShipped;
      Notice(kMsgShortStock);
      return false;
    }
    product->quantityOnHand = onHand;
    // An order line with a blank item code counts as no order line: it stays unchanged, and the
    // quantity on order follows the receiving line alone.
    const bool fromOrder = orderLine != nullptr && !BlankCode(orderLine->ItemCode, sizeof orderLine->ItemCode);
    if (fromOrder) {
      // The order line adds up all receipts against it, so only this line's change goes in. With
      // 10 ordered, 4 received earlier and 3 now, it stands at 7, leaving 3 back-ordered.
      orderLine->QtyShipped += delta;
      line->QtyBackOrdered = std::max(line->QtyOrdered - orderLine->QtyShipped, 0.0);
      orderLine->QtyBackOrdered = std::max(orderLine->QtyOrdered - orderLine->QtyShipped, 0.0);
    }
    OnOrderReceive(product, fromOrder ? orderLine->QtyOrdered : line->QtyOrdered, line->QtyOrdered, old.QtyShipped,
                   line->QtyShipped);
  } else if (kind == kDocInvoice) {
    if (line->LineKind == kLineService || line->LineKind == kLineNonInventory) return true;
    if (line->LineKind == kLineProduct) {
      // The line's earlier shipment is already part of the committed quantity, so it is added back
      // before the limit is taken. Too large a quantity is cut to the limit with a notice, not
      // refused.
      const double limit = std::max(product->quantityOnHand - product->quantityCommitted + old.QtyShipped, 0.0);
      if (line->QtyShipped > limit) {
        line->QtyShipped = limit;
        Notice(kMsgShipmentCut);
      }
    }
    if (LineKindIsStock(line->LineKind)) product->quantityCommitted += line->QtyShipped - old.QtyShipped;
  } else {
    return true;
  }
  ProductStockNormalise(product);
  return SerialNumbers(services, *product, header, line, kind);
}

void DocLineStockEffectRemove(int kind, int yearSlot, TagProduct* p, const TagBiPoDetail* line,
                              const TagBiPoDetail* orderLine) {
  if (p->productType == kProdTypeNonInventory) return;
  const bool byShipped = kind == kDocReceiving || kind == kDocInvoice;
  // Receivings and invoices are undone by subtracting what was shipped, the other kinds by adding
  // back what was ordered.
  const double s = byShipped ? -1.0 : 1.0;
  const double q = byShipped ? line->QtyShipped : line->QtyOrdered;
  if (kind == kDocReceiving || kind == kDocPurchaseReturn) {
    p->quantityOnHand += s * q;
    p->inventoryValue += s * line->ExtendedAmount;
    // Worked out only after both the quantity and the value have been reduced, since it divides
    // one by the other.
    p->averageCost = ProductAverageCost(*p);
    // A slot outside the history arrays leaves the purchase history as it is.
    if (yearSlot >= 0 && yearSlot < kItemHistorySlots) {
      p->historyQtyPurchased[yearSlot] += s * q;
      p->historyPurchases[yearSlot] += s * line->ExtendedAmount;
    }
    if (kind == kDocReceiving && orderLine != nullptr) {
      // Only what the order line still lacks goes back on order. If 12 were received against 10
      // ordered, removing the receipt leaves 10 open, so 10 and not 12 are added.
      const double open = std::max(orderLine->QtyOrdered - orderLine->QtyShipped, 0.0);
      p->quantityOnOrder = std::max(p->quantityOnOrder + std::min(q, open), 0.0);
    }
  } else if (kind >= kDocInvoice) {
    p->quantityCommitted += s * q;
  } else if (kind == kDocPurchaseOrder) {
    // Just the part not yet received is still on order: with 10 ordered and 4 received, 6 come
    // off.
    p->quantityOnOrder = std::max(p->quantityOnOrder - std::max(line->QtyOrdered - line->QtyShipped, 0.0), 0.0);
  }
  ProductStockNormalise(p);
}

namespace {

// A service line: its serial numbers go, its amounts come out of the totals.
bool ServiceLineUndo(int16_t services, TagBiPoHeader* header, TagBiPoDetail* line) {
  ServiceRec service{};
  CodeKey key(line->ItemCode, sizeof line->ItemCode);
  const int st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, services, key.bytes, &service, sizeof service);
  if (st == nx::kKeyNotFound) Notice(kMsgItemNotFound);
  else if (st != 0) MsgDbError(st, 1, nx::kOpGetEqual, kServiceFile, 0);
  if (st != 0) return false;
  // The service record itself is not changed, so its lock is let go at once.
  NxUnlock(nx::kOpUnlockAll, services, 0);
  if (FlagSet(service.serialFlag) && line->SerialLink != 0) {
    const int gone = SerialNumDeleteInfo(&line->SerialLink);
    // Finding no serial numbers to delete is not a failure; any other status stops the undo before
    // the amounts are cleared.
    if (gone != nx::kKeyNotFound && gone != nx::kEndOfFile && gone != 0) {
      MsgDbError(gone, 1, nx::kOpDelete, kSerialDetailFile, 0);
      return false;
    }
  }
  DocLineAmountsClear(header, line);
  return true;
}

}  // namespace

bool DocLineStockUndo(int kind, int16_t services, int16_t products, int yearSlot, int* reported,
                      TagBiPoHeader* header, TagBiPoDetail* line, TagBiPoDetail* replacement) {
  if (line->LineKind == kLineService && services != 0) return ServiceLineUndo(services, header, line);
  const bool quantityLine = line->LineKind == kLineProduct || line->LineKind == kLineNonInventory ||
                            line->LineKind == kLineNegativeStock;
  // Text and code lines, recurring invoices and quotes hold no stock, so only their amounts are
  // taken out and no product is read.
  if (!quantityLine || kind == kDocRecurringInvoice || kind == kDocQuote) {
    DocLineAmountsClear(header, line);
    return true;
  }
  // The stock quantities and the order line's number come from the replacement when there is one;
  // the item code, the serial link and the amounts are those of the line itself.
  TagBiPoDetail* target = replacement != nullptr ? replacement : line;

  ProductPlace place(products, true);
  // The refusal is asked before the transaction: no box may wait inside one.
  if (kind == kDocReceiving || kind == kDocSalesReturn) {
    TagProduct now{};
    CodeKey k(line->ItemCode, sizeof line->ItemCode);
    // Undoing a receiving lowers what is on hand, and undoing a sales return raises what is
    // committed. Both cut the free stock by q, so one test serves both. A failed read is passed
    // over here because the locked read below reports it.
    const double q = kind == kDocReceiving ? target->QtyShipped : target->QtyOrdered;
    if (NxRead(nx::kOpGetEqual, products, k.bytes, &now, sizeof now) == 0 &&
        ProductStockShort(now, now.quantityOnHand - q)) {
      Notice(kMsgShortStock);
      return false;
    }
  }
  // The product and the order line change together, or neither does.
  TxnScope txn(kProductFile);
  if (txn.Begin() != 0) return false;
  TagProduct product{};
  CodeKey key(line->ItemCode, sizeof line->ItemCode);
  int st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, products, key.bytes, &product, sizeof product);
  if (st == nx::kKeyNotFound) Notice(kMsgLineProductGone);
  else if (st != 0) MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
  if (st != 0) return false;
  if (FlagSet(product.kitFlag) && reported != nullptr) *reported = 1;
  uint32_t productPosition = 0;
  NxPosition(nx::kOpGetPosition, products, &productPosition);


  PurchLineCtx order{};
  const TagBiPoDetail* orderLine = nullptr;
  if (kind == kDocReceiving && target->OrderLineId != 0) {
    PurchOrderLineOpen(&order, &target->OrderLineId, 0, 0, 0);
    // An order line that no longer exists is accepted: the receiving is undone without it, and the
    // product's quantity on order stays as it is.
    if (order.status != 0 && order.status != nx::kKeyNotFound) {
      const int failed = order.status;
      PurchOrderLineClose(&order, 0, 0);
      MsgDbError(failed, 1, nx::kOpGetEqual, kDocOrderLineFile, 0);
      return false;
    }
    if (order.lineRead) {
      // The receipt comes off the order line first, because DocLineStockEffectRemove works out the
      // open quantity from the line as it then stands.
      order.line.QtyShipped -= target->QtyShipped;
      order.line.QtyBackOrdered = std::max(order.line.QtyOrdered - order.line.QtyShipped, 0.0);
      orderLine = &order.line;
    }
  }
  DocLineStockEffectRemove(kind, yearSlot, &product, target, orderLine);
  // Zeroed only now, since both the order line and the product needed these quantities above.
  target->QtyOrdered = target->QtyShipped = 0;

  if (Serialised(product) && line->SerialLink != 0) {
    const int gone = SerialNumDeleteInfo(&line->SerialLink);
    if (gone != nx::kKeyNotFound && gone != nx::kEndOfFile && gone != 0) {
      PurchOrderLineClose(&order, 0, 0);
      MsgDbError(gone, 1, nx::kOpDelete, kSerialDetailFile, 0);
      return false;
    }
  }

  st = NxWrite(nx::kOpUpdate, products, nullptr, &product, sizeof product);
  if (st != 0) {
    PurchOrderLineClose(&order, 0, 0);
    MsgDbError(st, 1, nx::kOpUpdate, kProductFile, 0);
    return false;
  }
  if (orderLine != nullptr) {
    // The status is cleared first so that what is tested afterwards comes from the closing write
    // alone.
    order.status = 0;
    PurchOrderLineClose(&order, 1, 1);
    if (order.status != 0) {
      MsgDbError(order.status, 1, nx::kOpUpdate, kDocOrderLineFile, 0);
      return false;
    }
  } else {
    PurchOrderLineClose(&order, 0, 0);
  }
  if (txn.Commit() != 0) return false;
  if (productPosition != 0) NxUnlock(nx::kOpUnlockOne, products, productPosition);
  // The header's totals change only after the commit, so a failed undo leaves them as they were.
  DocLineAmountsClear(header, line);
  return true;
}

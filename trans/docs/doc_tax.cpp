/*
 * Puts a tax code into a document header and carries a changed date or first tax code of a stored
 * document to its lines, products and serial records. DocHeaderChangeApply compares the header in
 * memory with the stored one, so it has to run before the new header is written. It then walks the
 * lines, shifting dates and period totals first, retaxing next and rewriting last. Failures met in
 * the walk gather in one DocWriteFailure, to be shown by Report afterwards, while the tax-code
 * lookup shows its own at once.
 */
#include "docs/doc_tax.h"

#include <cstring>
#include <string_view>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/periods.h"
#include "docs/doc_kinds.h"
#include "nexdb/nexdb.h"
#include "panelkit/busy.h"
#include "posting/documents/billing_calc.h"
#include "records/product_record.h"
#include "records/taxcode_record.h"

namespace {

constexpr int kCursorStays = 32;
constexpr int kBusyHeaderChange = 23;
constexpr int kSlotThisYear = 2;
constexpr int kSlotNextYear = 4;

// The number 1 counts as set, but the digit character '1' does not.
bool FlagSet(char flag) { return flag == 'Y' || flag == 'y' || flag == 1; }

// The result is a view into the caller's buffer, so it must not outlive it. Text without a
// terminator is read up to size bytes.
std::string_view Trimmed(const char* text, size_t size) {
  std::string_view s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// A date whose period lookup fails falls into this year's slot, the same as a date not in next
// year.
int PeriodSlotOf(int32_t date) {
  PeriodInfo info{};
  return PeriodInfoGet(0, date, &info) == 0 && info.nextYear ? kSlotNextYear : kSlotThisYear;
}

// The line's tax block as the billing routines' flag, percent and amount.
BillingPct* TaxPct(TagBiPoDetailTax* tax) { return reinterpret_cast<BillingPct*>(&tax->taxable); }
// The cast above relies on both structs having the same layout; this pins the distance from flag
// to amount.
static_assert(offsetof(TagBiPoDetailTax, amount) - offsetof(TagBiPoDetailTax, taxable) ==
              offsetof(BillingPct, amount));

}  // namespace

// Later failures often follow from the first, so only the first is kept. Passing st back lets
// callers note and return in one statement.
int DocWriteFailure::Note(int st, int op, int fileNumber) {
  if (st != 0 && status == 0) {
    status = st;
    operation = op;
    file = fileNumber;
  }
  return st;
}

int DocWriteFailure::Report() const {
  if (status != 0) MsgDbError(status, 1, operation, file, 0);
  return status;
}

int TaxCodeLookup(const char* code, int16_t taxHandle, int kind, TagBiPoHeader* header, DocTaxState* state) {
  TagTax tax{};
  const int st = CodeRead(taxHandle, Trimmed(code, 64), sizeof tax.code - 1, &tax, sizeof tax);
  if (st == nx::kKeyNotFound) MsgShow(kMsgUnknownTaxCode, 0);
  else if (st != 0) MsgDbError(st, 1, nx::kOpGetEqual, kTaxFile, 0);
  if (st != 0) return st;
  // The whole field is zeroed first because DocHeaderChangeApply compares it byte for byte;
  // leftovers of a longer code would look like a change.
  std::memset(header->tax1.code, 0, sizeof header->tax1.code);
  std::memcpy(header->tax1.code, tax.code, strnlen(tax.code, sizeof tax.code));
  header->tax1.rate = DocKindIsPurchase(kind) ? tax.purchaseRate : tax.billingRate;
  const int flag = FlagSet(tax.freightTaxable) ? 1 : 0;
  // Only a change of the flag moves the freight. With a base of 1000 and freight of 50, going from
  // 0 to 1 gives 1050; looking up the same code again leaves 1050.
  if (state->freightInBase == 0 && flag == 1) header->tax1.taxable += header->freight;
  if (state->freightInBase == 1 && flag == 0) header->tax1.taxable -= header->freight;
  state->freightInBase = flag;
  return 0;
}

int DocTaxCodeCheck(const char* text, int16_t taxHandle, int kind, TagBiPoHeader* header, DocTaxState* state) {
  if (kind == kDocRecurringInvoice) return 0;
  // A blank field is accepted without touching the header, so the tax code already there stays.
  if (Trimmed(text, 64).empty()) return 0;
  return TaxCodeLookup(text, taxHandle, kind, header, state) == 0 ? 0 : kCursorStays;
}

// The line's tax amount is not computed here; only code, flag and rate are set.
int LineTaxBlockFill(char itemTaxable, const TagBiPoHeaderTax& from, TagBiPoDetailTax* to) {
  std::memcpy(to->code, from.code, sizeof to->code);
  to->taxable = FlagSet(itemTaxable) ? 'Y' : 'N';
  to->rate = from.rate;
  return 0;
}

int ProductPeriodShift(int kind, int oldSlot, int newSlot, int16_t productHandle, const TagBiPoDetail& line,
                       DocWriteFailure* failure) {
  if (kind != kDocReceiving && kind != kDocPurchaseReturn) return 0;
  if (line.LineKind != kLineProduct && line.LineKind != kLineNegativeStock) return 0;
  if (oldSlot == newSlot) return 0;
  TagProduct product{};
  char key[sizeof line.ItemCode];
  std::memcpy(key, line.ItemCode, sizeof key);
  // The read locks the product record so that its totals can be changed and written back; the
  // unlock below runs even when the update fails.
  int st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, productHandle, key, &product, sizeof product);
  if (st != 0) return failure->Note(st, nx::kOpGetEqual, kProductFile);
  // A purchase return takes stock out, and its returned quantity is the ordered one.
  const double sign = kind == kDocReceiving ? 1.0 : -1.0;
  const double qty = kind == kDocReceiving ? line.QtyShipped : line.QtyOrdered;
  // A receiving of 10 pieces for 200 moved from slot 2 to 4 takes 200 and 10 off slot 2 and adds
  // them to slot 4; a purchase return does the reverse.
  product.historyPurchases[oldSlot] -= sign * line.ExtendedAmount;
  product.historyQtyPurchased[oldSlot] -= sign * qty;
  product.historyPurchases[newSlot] += sign * line.ExtendedAmount;
  product.historyQtyPurchased[newSlot] += sign * qty;
  st = NxWrite(nx::kOpUpdate, productHandle, nullptr, &product, sizeof product);
  failure->Note(st, nx::kOpUpdate, kProductFile);
  const int unlock = NxUnlock(nx::kOpUnlockAll, productHandle, 0);
  failure->Note(unlock, nx::kOpUnlockAll, kProductFile);
  return st != 0 ? st : unlock;
}

int SerialNumDateRaise(int16_t serialHandle, const SerialNumMove& move, DocWriteFailure* failure) {
  SerialNumRec serial{};
  char key[kSerialKeySize];
  // The serial key is the leading bytes of the movement, so the fields at the front of
  // SerialNumMove must keep their order and size.
  std::memcpy(key, &move, sizeof key);
  int st = NxRead(nx::kOpGetEqual, serialHandle, key, &serial, sizeof serial);
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile) return st;
  if (st != 0) return failure->Note(st, nx::kOpGetEqual, kSerialNumberFile);
  if (serial.lastDate >= move.date) return 0;
  serial.lastDate = move.date;
  st = NxWrite(nx::kOpUpdate, serialHandle, nullptr, &serial, sizeof serial);
  return failure->Note(st, nx::kOpUpdate, kSerialNumberFile);
}

int SerialMoveDatesUpdate(const TagBiPoDetail& line, const TagBiPoHeader& header, DocWriteFailure* failure) {
  FileHandle serials, moves;
  int st = serials.Open(kSerialNumberFile);
  if (st == 0) st = moves.Open(kSerialDetailFile);
  // Whether the first file is open tells which of the two opens failed.
  if (st != 0) return failure->Note(st, -100, serials.IsOpen() ? kSerialDetailFile : kSerialNumberFile), 0;
  NxSetDefaults(moves.get(), kSerialMoveKeyLink, -1);
  SerialNumMove move{};
  int32_t link = line.SerialLink;
  st = NxRead(nx::kOpGetEqual, moves.get(), &link, &move, sizeof move);
  // Reading on by link runs into the next line's movements, so a different link ends the walk with
  // status 0.
  while (st == 0 && move.link == line.SerialLink) {
    // The date is set before the call because SerialNumDateRaise takes it from the movement.
    move.date = header.docDate;
    SerialNumDateRaise(serials.get(), move, failure);
    st = NxWrite(nx::kOpUpdate, moves.get(), nullptr, &move, sizeof move);
    if (st != 0) break;
    st = NxRead(nx::kOpGetNext, moves.get(), &link, &move, sizeof move);
  }
  if (st != 0 && st != nx::kEndOfFile && st != nx::kKeyNotFound) failure->Note(st, nx::kOpGetNext, kSerialDetailFile);
  return st;
}

int DocHeaderChangeApply(int kind, const DocChangeFiles& files, TagBiPoHeader* header, DocWriteFailure* failure) {
  const DocKindInfo* info = DocKindInfoOf(kind);
  if (info == nullptr) return nx::kInvalidOperation;
  TagBiPoHeader stored{};
  BiPoHeaderKey key = DocHeaderKeyOf(*header);
  int st = NxRead(nx::kOpGetEqual, files.header, &key, &stored, sizeof stored);
  if (st != 0) return st;
  const bool taxChanged = std::memcmp(stored.tax1.code, header->tax1.code, sizeof stored.tax1.code) != 0;
  const bool dateChanged = stored.docDate != header->docDate;
  if (!taxChanged && !dateChanged) return 0;
  // Slots are looked up only for a changed date; a tax change alone never uses them.
  const int oldSlot = dateChanged ? PeriodSlotOf(stored.docDate) : kSlotThisYear;
  const int newSlot = dateChanged ? PeriodSlotOf(header->docDate) : kSlotThisYear;

  PkBusyShow(kBusyHeaderChange, 0);
  BiPoLineKey lineKey = DocLineKeyBuild(kind, key, 0);
  // The reads get lineKey as a writable buffer; this untouched copy decides whether a line still
  // belongs to the document.
  const BiPoLineKey walk = lineKey;
  TagBiPoDetail line{};
  int op = nx::kOpGetGreaterOrEqual;
  st = NxRead(op, files.lines, &lineKey, &line, sizeof line);
  while (st == 0 && DocLineBelongs(line, walk)) {
    bool write = false;
    // Text lines carry no stock or tax, so only their period date follows the header.
    if (LineKindIsText(line.LineKind)) {
      write = line.PeriodDate != header->period;
      line.PeriodDate = header->period;
    } else {
      if (dateChanged) {
        // The results of both calls are not tested and the walk goes on, so their failures are
        // found in *failure, not in the returned status.
        if (line.SerialLink != 0) SerialMoveDatesUpdate(line, *header, failure);
        ProductPeriodShift(kind, oldSlot, newSlot, files.products, line, failure);
        write = line.PeriodDate != header->period;
        line.PeriodDate = header->period;
      }
      if (taxChanged) {
        // The copy must be taken before the tax fields change, since the header's totals are
        // updated from the old and new line together.
        const TagBiPoDetail old = line;
        std::memcpy(line.Tax1.code, header->tax1.code, sizeof line.Tax1.code);
        line.Tax1.rate = header->tax1.rate;
        BillingPctApply(TaxPct(&line.Tax1), line.ExtendedAmount, false);
        BillingTotalsUpdate(header, &line, &old);
        write = true;
      }
    }
    if (write) {
      op = nx::kOpUpdate;
      st = NxWrite(op, files.lines, nullptr, &line, sizeof line);
      if (st != 0) break;
    }
    op = nx::kOpGetNext;
    st = NxRead(op, files.lines, &lineKey, &line, sizeof line);
  }
  // Reaching the end of the file is the normal finish for the last document's lines. For other
  // failures, op names the operation that was tried last.
  if (st == nx::kEndOfFile) st = 0;
  failure->Note(st, op, info->lineFile);
  PkBusyClose();
  return st;
}

/*
 * Lists a customer's or vendor's open invoices with the balance they had before the given cash
 * transaction was applied. A first pass reads the transaction's lines, fetches the open item
 * belonging to each and remembers both file positions. A second pass walks the invoices, pairs
 * them with those lines by invoice number, undoes the line's effect on the balance and hands the
 * result to the caller's callback. Both passes share the open item handle but need different key
 * paths, so the lines must be complete before the walk starts, and the caller's path is put back
 * on the way out.
 */
#include "lookups/cashopeninvoices.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "findery/findery.h"
#include "lookups/flyopenitems.h"
#include "nexdb/nexdb.h"
#include "posting/openitems/aging.h"

namespace {

constexpr int kMsgPostedItemMissing = 1797;

constexpr auto Fail = DbFailReported;

// The handle must already stand on the record id path, since the read itself names no key. The
// id's raw bytes go to the front of a zeroed key buffer.
int ReadItem(int16_t handle, int32_t id, TagOpenInvoice* out) {
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, &id, sizeof id);
  return NxRead(nx::kOpGetEqual, handle, key, out, sizeof *out);
}

// Rounds to the nearest cent instead of cutting off: 19.99 * 100.0 comes out slightly below 1999
// in binary, and a plain cast would give 1998.
int64_t Cents(double amount) { return static_cast<int64_t>(std::llround(amount * 100.0)); }

}  // namespace

int CashOpenInvoicesLoad(const CashApplyFiles& f, const TagCashHeader& header,
                         const std::function<bool(const CashOpenInvoice&)>& add) {
  // This transaction's application lines with the position of each line's
  // own item, read before the walk over the invoices moves the handle.
  struct Applied {
    TagCashDetail line;
    uint32_t position;
    // Tells apart advances that share an invoice number; other invoices pair by number alone.
    uint32_t itemPosition;
    TagOpenInvoice item;
    // A line is used up by the first invoice it pairs with, so its amount is not put back twice.
    bool matched;
  };
  std::vector<Applied> applied;
  int16_t keyPath = 0, lock = 0;
  NxGetDefaults(f.openItems, &keyPath, &lock);
  NxSetDefaults(f.openItems, kOIKeyRecordId, -1);
  {
    CashDetailKey key = CashLinesStart(header);
    TagCashDetail line{};
    int16_t linePath = 0, lineLock = 0;
    NxGetDefaults(f.lines, &linePath, &lineLock);
    NxSetDefaults(f.lines, kCashLineKeyTran, -1);
    int st = NxRead(nx::kOpGetGreaterOrEqual, f.lines, &key, &line, sizeof line);
    while (st == nx::kOk && CashLineOfHeader(line, header)) {
      Applied a{line, 0, 0, {}, false};
      NxPosition(nx::kOpGetPosition, f.lines, &a.position);
      if (line.openItemId != 0) {
        const int rs = ReadItem(f.openItems, line.openItemId, &a.item);
        if (rs == nx::kOk) {
          NxPosition(nx::kOpGetPosition, f.openItems, &a.itemPosition);
          applied.push_back(a);
        } else if (rs == nx::kKeyNotFound && CashIsPosted(header)) {
          MsgShow(kMsgPostedItemMissing, 0);
        } else if (rs != nx::kKeyNotFound) {
          Fail(rs, nx::kOpGetEqual, f.openItemFile);
        }
      }
      st = NxRead(nx::kOpGetNext, f.lines, &key, &line, sizeof line);
    }
    NxSetDefaults(f.lines, linePath, -1);
    // The walk ends normally on another header's line, where the status is still good, or at the
    // end of the file.
    if (st != nx::kOk && st != nx::kEndOfFile) {
      NxSetDefaults(f.openItems, keyPath, -1);
      return Fail(st, nx::kOpGetNext, f.lineFile);
    }
  }

  std::multimap<std::string, size_t> byInvoice;
  // The key is the whole fixed-width field, padding included, and must be built the same way for
  // the lookup below. Lines with equal numbers keep their file order.
  for (size_t i = 0; i < applied.size(); ++i)
    byInvoice.emplace(std::string(applied[i].line.invoiceNumber, sizeof applied[i].line.invoiceNumber), i);

  NxSetDefaults(f.openItems, kOIKeyKind, -1);
  char key[nx::kMaxKeyLength + 1] = {};
  TagOpenInvoice record{};
  uint32_t position = 0;
  int st = OpenItemReadInvoice(kFdOpFirst, f.openItemFile, f.openItems, header.transDate, header.custVendCode, key,
                               &record, &position);
  // If the very first read finds nothing or fails, its status is what the caller gets back. After
  // one invoice has been delivered the result becomes 0.
  int result = st;
  const bool receivables = f.openItemFile == kOIFileReceivables;
  while (st == nx::kOk) {
    CashOpenInvoice e;
    e.type = record.type;
    std::memcpy(e.invoice, record.invoiceNumber, sizeof e.invoice);
    std::memcpy(e.reference, record.reference2, sizeof e.reference);
    e.itemPosition = position;
    e.dueDate = record.dueDate;
    e.originalDate = record.documentDate;
    e.discountDate = record.discountDate;
    double balance = record.amount;
    const bool advance = OpenItemIsAdvance(&record);
    const auto lines = byInvoice.equal_range(std::string(record.invoiceNumber, sizeof record.invoiceNumber));
    for (auto it = lines.first; it != lines.second; ++it) {
      Applied& a = applied[it->second];
      if (a.matched) continue;
      if (advance && a.itemPosition != position) continue;
      a.matched = true;
      e.linePosition = a.position;
      // The balance as it was before this transaction's application.
      switch (a.item.type) {
        // With an item amount of 20, a credit memo turns a receivables balance of 100 into 120 and
        // a payables balance of 100 into 80. Debit memos go the opposite way.
        case kOITypeCreditMemo: balance += receivables ? a.item.amount : -a.item.amount; break;
        case kOITypeDebitMemo: balance += receivables ? -a.item.amount : a.item.amount; break;
        case kOITypePayment: {
          // The discount settled part of the invoice too: a line of 90 with a discount of 10 puts
          // 100 back, or takes 100 off when the transaction is a reversal.
          const double paid = a.line.amount + a.line.discount;
          balance += CashIsReversed(header) ? -paid : paid;
          break;
        }
        default: break;
      }
      // At most one line is paired with an invoice; a further line of the same number waits for
      // the next invoice record that carries it.
      break;
    }
    e.balanceCents = Cents(balance);
    e.discountCents = Cents(record.discountAvailable);
    // A callback that returns false stops the walk and makes the result -1.
    if (!add(e)) {
      result = -1;
      break;
    }
    st = OpenItemReadInvoice(kFdOpNext, f.openItemFile, f.openItems, header.transDate, header.custVendCode, key,
                             &record, &position);
    result = 0;
  }
  // Running out of invoices is the normal end; another status replaces the 0 even though some
  // invoices were already delivered.
  if (result == 0 && st != nx::kOk && st != nx::kKeyNotFound && st != nx::kEndOfFile) result = st;
  NxSetDefaults(f.openItems, keyPath, -1);
  return result;
}

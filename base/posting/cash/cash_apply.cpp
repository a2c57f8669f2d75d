/*
 * Keeps three records in step for each application of cash: the cash line, the open item it
 * created and that item's history detail. A write builds the item from header and line, stores it
 * with its history first, copies the item's record id into the line and stores the line last.
 * Writing an application, writing an advance and removing a line each run in one TxnScope, and the
 * caller's line and position change only after the commit. Moving the dates of applied items works
 * on stored lines by position and opens no scope of its own.
 */
#include "posting/cash/cash_apply.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"
#include "posting/openitems/history_post.h"
#include "posting/openitems/oiheader.h"
#include "posting/openitems/oihelpers.h"
#include "posting/register/checkreg.h"

namespace {

constexpr auto Fail = DbFailReported;
constexpr auto HistoryFail = PostResultFailReported;


// The id's bytes go to the front of a zeroed key, and the read uses whatever key path the handle
// has at the time. The status comes back even when report is false; only the message is left out.
int ReadById(int16_t handle, int file, int32_t id, TagOpenInvoice* out, bool report = true) {
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, &id, sizeof id);
  const int st = NxRead(nx::kOpGetEqual, handle, key, out, sizeof *out);
  if (st != nx::kOk && report) Fail(st, nx::kOpGetEqual, file);
  return st;
}

// The line at position, made the handle's current record.
int LineRead(const CashApplyFiles& f, uint32_t position, TagCashDetail* line) {
  uint32_t at = position;
  const int st = NxRead(nx::kOpGetDirect, f.lines, &at, line, sizeof *line);
  if (st != nx::kOk) return Fail(st, nx::kOpGetDirect, f.lineFile);
  return st;
}

// Inserts (position 0) or updates the line; the new position comes back.
int LineWrite(const CashApplyFiles& f, TagCashDetail* line, uint32_t* position) {
  if (*position) {
    // The update acts on the handle's current record, so the stored line is read first just to
    // make it current; its contents are not used.
    TagCashDetail stored{};
    if (int st = LineRead(f, *position, &stored); st != nx::kOk) return st;
    const int st = NxWrite(nx::kOpUpdate, f.lines, nullptr, line, sizeof *line);
    return st == nx::kOk ? st : Fail(st, nx::kOpUpdate, f.lineFile);
  }
  int st = NxWrite(nx::kOpInsert, f.lines, nullptr, line, sizeof *line);
  if (st != nx::kOk) return Fail(st, nx::kOpInsert, f.lineFile);
  st = NxPosition(nx::kOpGetPosition, f.lines, position);
  return st == nx::kOk ? st : Fail(st, nx::kOpGetPosition, f.lineFile);
}

// Writes the item: a new one through the counters, a stored one (same id)
// with its invoice's header brought along; then its history detail.
int ItemWrite(const CashApplyFiles& f, const TagCustVend& payee, const TagCashDetail& line, TagOpenInvoice* item) {
  PostResult r{};
  // A record id of 0 means the item was never stored. The insert puts the new id into the item,
  // and the callers copy it into the cash line afterwards.
  if (item->recordId == 0) {
    int st = OpenInvInsert(nx::kOpInsert, f.gnrl, f.openItems, f.openItemFile, item, nullptr);
    if (st != nx::kOk) return st;
    return HistWrite(nx::kOpInsert, 0, item, &payee, &line, &r) == 0 ? 0 : HistoryFail(r);
  }
  KyOIHeader oih(KyOIHeader::GetHdrFileId(f.openItemFile), -1, f.openItems);
  if (!oih.Init()) return Fail(oih.GetResultError(), 0, KyOIHeader::GetHdrFileId(f.openItemFile));
  TagOpenInvoice stored{};
  // This read gives the header object the item as it was, so that it can later work out the
  // change, and makes the item the handle's current record.
  if (int st = ReadById(f.openItems, f.openItemFile, item->recordId, &stored); st != nx::kOk) return st;
  if (!oih.SaveDtlBeforeModification(stored, false))
    return Fail(oih.GetResultError(), nx::kOpUpdate, KyOIHeader::GetHdrFileId(f.openItemFile));
  // A stored item keeps its own due and discount dates; the ones built from the listed invoice
  // count only for a new item.
  item->dueDate = stored.dueDate;
  item->discountDate = stored.discountDate;
  int st = NxWrite(nx::kOpUpdate, f.openItems, nullptr, item, sizeof *item);
  if (st != nx::kOk) return Fail(st, nx::kOpUpdate, f.openItemFile);
  if (!oih.UpdateDtlModification(*item))
    return Fail(oih.GetResultError(), nx::kOpUpdate, KyOIHeader::GetHdrFileId(f.openItemFile));
  return HistWrite(nx::kOpUpdate, 0, item, &payee, &line, &r) == 0 ? 0 : HistoryFail(r);
}

int ItemRemove(const CashApplyFiles& f, const TagCustVend* payee, const TagCashDetail& line) {
  // A line that never created an item has nothing to take back, which counts as success.
  if (line.openItemId == 0) return 0;
  TagOpenInvoice gone{};
  // The deleted item comes back in gone, because the history detail is written from it after the
  // record itself has left the file.
  int st = OpenInvDelete(f.openItems, f.openItemFile, line.openItemId, &gone, nullptr);
  if (st != nx::kOk) return st;
  PostResult r{};
  return HistWrite(nx::kOpDelete, 0, &gone, payee, &line, &r) == 0 ? 0 : HistoryFail(r);
}

// Cuts the text at size - 1 characters and fills the rest with zeros, so out is terminated. The
// size must be at least 1.
void TextCopy(char* out, size_t size, const char* text) {
  std::memset(out, 0, size);
  std::strncpy(out, text, size - 1);
}

}  // namespace

// Any source other than receivables, the ledger included, gives the payables file.
int CashOpenItemFile(char source) {
  return source == kCashSourceReceivables ? kOIFileReceivables : kOIFilePayables;
}

// Builds the item in memory only. Its record id is the line's, so 0 leads ItemWrite to an insert
// and any other value to an update.
TagOpenInvoice CashApplicationItem(const TagCashHeader& h, const TagCashDetail& line, const CashOpenInvoice& listed,
                                   int openItemFile) {
  TagOpenInvoice item{};
  std::memcpy(item.code, h.custVendCode, sizeof item.code);
  std::memcpy(item.invoiceNumber, line.invoiceNumber, sizeof item.invoiceNumber);
  std::memcpy(item.reference2, line.description, sizeof item.reference2 - 1);
  item.reference2[sizeof item.reference2 - 1] = 0;
  double amount = line.amount;
  double discount = line.discount;
  if (h.kind == kCashKindAdjustment) {
    // An adjustment raises or lowers the balance by its sign; stored positive.
    const bool customer = openItemFile == kOIFileReceivables;
    // A customer's +25.00 becomes a debit memo of 25.00 and -25.00 a credit memo of 25.00; for a
    // vendor the two are exchanged. Zero gives a debit memo on both sides.
    const bool debit = customer ? amount >= 0 : !(amount > 0);
    item.type = debit ? kOITypeDebitMemo : kOITypeCreditMemo;
    item.kind = debit ? kOIKindDebitMemo : kOIKindCreditMemo;
    amount = std::fabs(amount);
  } else {
    item.type = kOITypePayment;
    item.kind = kOIKindPayment;
    // A reversed payment of 100.00 with 2.00 discount is stored as -100.00 and -2.00, so it undoes
    // the payment while keeping the same type and kind.
    if (CashIsReversed(h)) {
      amount = -amount;
      discount = -discount;
    }
  }
  item.source = kOISourceCash;
  item.recordId = line.openItemId;
  item.dueDate = listed.dueDate;
  item.discountDate = listed.discountDate;
  item.documentDate = h.transDate;
  item.amount = amount;
  item.discountTaken = discount;
  std::memcpy(item.reference, h.transNumber, sizeof item.reference);
  item.origin = kOIOriginCash;
  item.precedence = KyOIHeader::GetPrecedence(openItemFile, item.kind);
  return item;
}

int CashApplicationWrite(const CashApplyFiles& f, const TagCashHeader& header, const TagCustVend& payee,
                         const CashOpenInvoice& listed, TagCashDetail* line, uint32_t* position) {
  if (!line || !position) return nx::kInvalidOperation;
  // The work is done on copies, so a failure at any step leaves the caller's line and position as
  // they were.
  TagCashDetail written = *line;
  uint32_t at = *position;
  TxnScope txn(f.lineFile);
  if (int st = txn.Begin(); st != nx::kOk) return st;
  TagOpenInvoice item = CashApplicationItem(header, written, listed, f.openItemFile);
  if (int st = ItemWrite(f, payee, written, &item); st != 0) return st;
  written.openItemId = item.recordId;
  if (int st = LineWrite(f, &written, &at); st != nx::kOk) return st;
  if (int st = txn.Commit(); st != nx::kOk) return st;
  *line = written;
  *position = at;
  return 0;
}

int CashAdvanceWrite(const CashApplyFiles& f, const TagCashHeader& header, const TagCustVend& payee, double amount,
                     TagCashDetail* line, uint32_t* position) {
  if (!line || !position) return nx::kInvalidOperation;
  TagCashDetail written = CashLineNew(header);
  // Builds a field of blanks with the advance marker at its front. The last byte stays zero, since
  // the blanks stop one short of the field's size.
  TextCopy(written.invoiceNumber, sizeof written.invoiceNumber, "");
  std::memset(written.invoiceNumber, ' ', sizeof written.invoiceNumber - 1);
  std::memcpy(written.invoiceNumber, kCashAdvanceInvoice, sizeof kCashAdvanceInvoice - 1);
  written.amount = PkRound(amount);
  written.grossAmount = written.amount;
  CashOpenInvoice listed;
  // An advance has no invoice behind it, so the transaction's own date stands for the due,
  // discount and original dates.
  listed.dueDate = listed.discountDate = listed.originalDate = header.transDate;
  uint32_t at = 0;
  TxnScope txn(f.lineFile);
  if (int st = txn.Begin(); st != nx::kOk) return st;
  TagOpenInvoice item = CashApplicationItem(header, written, listed, f.openItemFile);
  // An advance counts as a payment even under an adjustment header. The precedence depends on the
  // kind and has to be fetched again after the kind is set.
  item.type = kOITypePayment;
  item.kind = kOIKindPayment;
  item.precedence = KyOIHeader::GetPrecedence(f.openItemFile, item.kind);
  if (int st = ItemWrite(f, payee, written, &item); st != 0) return st;
  written.openItemId = item.recordId;
  if (int st = LineWrite(f, &written, &at); st != nx::kOk) return st;
  if (int st = txn.Commit(); st != nx::kOk) return st;
  *line = written;
  *position = at;
  return 0;
}

// A ledger line has no open item and goes straight to the delete. The removed pointer may be null,
// and it is filled only after the commit.
int CashLineRemove(const CashApplyFiles& f, const TagCustVend* payee, uint32_t position, TagCashDetail* removed) {
  TagCashDetail line{};
  TxnScope txn(f.lineFile);
  if (int st = txn.Begin(); st != nx::kOk) return st;
  if (int st = LineRead(f, position, &line); st != nx::kOk) return st;
  if (line.source != kCashSourceGL) {
    if (int st = ItemRemove(f, payee, line); st != 0) return st;
    // Removing the item may have changed the line or the handle's current record. The second read
    // makes the delete, and the register key used below, work on the line as stored now.
    if (int st = LineRead(f, position, &line); st != nx::kOk) return st;
  }
  if (int st = NxWrite(nx::kOpDelete, f.lines, nullptr, &line, sizeof line); st != nx::kOk)
    return Fail(st, nx::kOpDelete, f.lineFile);
  if (line.regTranKey != 0) {
    CBaseCheckReg reg;
    // Leaving here without a commit takes back the line and item removals too, so a register entry
    // cannot lose its line.
    if (!reg.Delete(line.regTranKey)) return -1;
  }
  if (int st = txn.Commit(); st != nx::kOk) return st;
  if (removed) *removed = line;
  return 0;
}

// Items moved before a failure stay moved unless the caller has a transaction open and backs it
// out. Lines without an item are passed over.
int CashAppliedDatesMove(const CashApplyFiles& f, const TagCashHeader& header, const TagCustVend& payee,
                         const uint32_t* positions, int count) {
  for (int i = 0; i < count; ++i) {
    TagCashDetail line{};
    if (int st = LineRead(f, positions[i], &line); st != nx::kOk) return st;
    if (line.openItemId == 0) continue;
    KyOIHeader oih(KyOIHeader::GetHdrFileId(f.openItemFile), -1, f.openItems);
    if (!oih.Init()) return -1;
    TagOpenInvoice item{};
    if (int st = ReadById(f.openItems, f.openItemFile, line.openItemId, &item); st != nx::kOk) return st;
    // The header object must see the item with its old date before the change and with its new
    // date after the write, or it cannot follow the move.
    if (!oih.SaveDtlBeforeModification(item, false)) return -1;
    item.documentDate = header.transDate;
    if (int st = NxWrite(nx::kOpUpdate, f.openItems, nullptr, &item, sizeof item); st != nx::kOk)
      return Fail(st, nx::kOpUpdate, f.openItemFile);
    // A header that does not follow stops the walk without a word of its own.
    if (!oih.UpdateDtlModification(item)) return -1;
    PostResult r{};
    if (HistWrite(nx::kOpUpdate, 0, &item, &payee, &line, &r) != 0) return HistoryFail(r);
  }
  return 0;
}

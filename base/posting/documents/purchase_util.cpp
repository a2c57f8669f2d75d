/*
 * Reads purchase documents, turns a purchase order into a new receiving document, and opens and
 * closes a single order line together with its header. Lookups go through a PurchDocKey, the
 * leading bytes that header and line records share, copied into a zeroed key buffer. The receiving
 * document is made inside one transaction: the order's receipt counter supplies its number, its
 * lines are inserted while the totals build up in memory, and its header goes in last.
 * PurchOrderLineOpen fills a PurchLineCtx that PurchOrderLineClose later uses to write back,
 * restore key paths and close, so the two calls belong together around the caller's edits.
 */
#include "posting/documents/purchase_util.h"

#include <cstdio>
#include <cstring>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/filehandle.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/sessiondates.h"
#include "core/syspref.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"
#include "posting/documents/billing_calc.h"

namespace {

void KeyOf(char* out, const PurchDocKey& key) { std::memcpy(out, &key, sizeof key); }

}  // namespace

int PurchOrderRead(int16_t orderHandle, const PurchDocKey* key, TagBiPoHeader* header) {
  FileHandle orders;
  if (int st = orders.Use(orderHandle, kDocOrderHeaderFile, nx::kModeNormal, OpenReport::kAll); st != 0) return st;
  PurchDocKey k = *key;
  // Receiving documents carry the invoice type while their order is filed under the order type, so
  // the type is swapped before the lookup. The swap is made in a copy, and the caller's key keeps
  // its type.
  if (k.type == kDocTypeInvoice) k.type = kDocTypeOrder;
  char buf[nx::kMaxKeyLength] = {};
  KeyOf(buf, k);
  return NxRead(nx::kOpGetEqual, orders.get(), buf, header, sizeof *header);
}

int PurchRecvDocRead(int16_t receivingHandle, const PurchDocKey* key, TagBiPoHeader* header) {
  char buf[nx::kMaxKeyLength] = {};
  KeyOf(buf, *key);
  int16_t st = NxRead(nx::kOpGetEqual, receivingHandle, buf, header, sizeof *header);
  // A missing document is an ordinary answer here: the caller gets kKeyNotFound without a message,
  // and other failures are reported first.
  if (st != 0 && st != nx::kKeyNotFound) MsgDbError(st, 1, nx::kOpGetEqual, kDocReceivingHeaderFile, 0);
  return st;
}

int PurchRecvCreateFromOrder(int16_t receivingHandle, int16_t receivingLineHandle, int /*unused*/,
                             int16_t vendorHandle, const PeriodsPref* periods, TagBiPoHeader* order) {
  FileSet files;
  if (int st = files.Open({kDocOrderHeaderFile, kDocOrderLineFile}); st != 0) return st;
  const int16_t orders = files[0], lines = files[1];
  NxSetDefaults(orders, kBiPoHeaderKeyNumber, -1);
  NxSetDefaults(lines, kBiPoHeaderKeyNumber, -1);

  TxnScope txn(kDocReceivingHeaderFile);
  if (int st = txn.Begin(); st != 0) return st;

  PurchDocKey key{};
  std::memcpy(&key, order, sizeof key);
  char buf[nx::kMaxKeyLength] = {};
  KeyOf(buf, key);
  TagBiPoHeader stored{};
  // The order is read with a lock because its receipt counter is raised below and written back;
  // without it two receipts of the same order could take the same number.
  int16_t st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, orders, buf, &stored, sizeof stored);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kDocOrderHeaderFile, 0);
    return st;
  }

  TagBiPoHeader recv = stored;
  // A deleted order does not pass on its name and reference. The name is taken afresh from the
  // vendor record and stays empty if that read fails, which does not stop the receipt.
  if (stored.deleted == 'Y') {
    TagCustVend vendor{};
    CDbTblActiveCustVend vendors(vendorHandle);
    char vkey[nx::kMaxKeyLength] = {};
    std::memcpy(vkey, stored.custVendCode, sizeof stored.custVendCode);
    std::memset(recv.billTo.name, 0, sizeof recv.billTo.name);
    if (vendors.Read(nx::kOpGetEqual, vkey, &vendor, sizeof vendor) == 0)
      std::memcpy(recv.billTo.name, vendor.address.name, sizeof recv.billTo.name);
    std::memset(recv.yourRef, 0, sizeof recv.yourRef);
  }
  // The counter gives the new receipt its number: an order with 2 receipts so far goes to 3, and
  // the new document is number 3. Lines take the same number below.
  stored.receiptCount += 1;
  recv.receiptNumber = stored.receiptCount;
  recv.receiptSource = 'P';
  recv.posted = 'N';
  recv.deleted = 'N';
  recv.docDate = SessionWorkingDate();
  // The period is derived from the working date just set, not from the order's date, and the
  // copied lines reuse it, so this has to come before the loop.
  recv.period = PeriodDateOfDate(recv.docDate, periods);
  recv.docType = kDocTypeInvoice;

  TagBiPoDetail line{};
  // The key buffer holds only type, number and sequence with zeros behind them, so the first read
  // lands on the order's first line. The loop then steps forward until one of those three parts
  // differs.
  int16_t op = nx::kOpGetGreaterOrEqual;
  st = NxRead(op, lines, buf, &line, sizeof line);
  while (st == 0 && line.DocType == key.type && std::memcmp(line.DocNumber, key.number, sizeof key.number) == 0 &&
         line.ReceiptNo == key.sequence) {
    TagBiPoDetail fresh = line;
    fresh.ReceiptNo = recv.receiptNumber;
    fresh.PeriodDate = recv.period;
    fresh.DocType = kDocTypeInvoice;
    fresh.QtyShipped = 0;
    // What is still to come becomes the back-ordered quantity: 10 ordered and 4 shipped leave 6,
    // while 12 shipped against 10 gives -2 and is stored as 0.
    const double open = line.QtyOrdered - line.QtyShipped;
    fresh.QtyBackOrdered = open > 0 ? open : 0;
    BillingLineCompute(kDocReceiving, &fresh);
    // The header totals are updated from the computed line, so BillingLineCompute must run first.
    // This is also why the receiving header is inserted only after the loop.
    BillingTotalsUpdate(&recv, &fresh, &line);
    int16_t ins = NxWrite(nx::kOpInsert, receivingLineHandle, nullptr, &fresh, sizeof fresh);
    if (ins != 0) {
      MsgDbError(ins, 1, nx::kOpInsert, kDocReceivingLineFile, 0);
      return ins;
    }
    op = nx::kOpGetNext;
    st = NxRead(op, lines, buf, &line, sizeof line);
  }
  // A status of 0 means that the loop stopped at a line of another document, and end of file that
  // the order's lines were the last ones. Anything else is a real read failure.
  if (st != 0 && st != nx::kEndOfFile) {
    MsgDbError(st, 1, op, kDocOrderLineFile, 0);
    return st;
  }

  // The update passes no key. It relies on the order having been the last record read through this
  // handle, which holds because the loop reads through the separate line handle.
  st = NxWrite(nx::kOpUpdate, orders, nullptr, &stored, sizeof stored);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpUpdate, kDocOrderHeaderFile, 0);
    return st;
  }
  recv.onAccount = SysPrefGetChar(kSysOptAnyAccountEntry);
  st = NxWrite(nx::kOpInsert, receivingHandle, nullptr, &recv, sizeof recv);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpInsert, kDocReceivingHeaderFile, 0);
    return st;
  }
  if (int c = txn.Commit(); c != 0) return c;
  NxUnlock(nx::kOpUnlockAll, orders, 0);
  // The caller's order learns the new count only after the commit, so a failed receipt leaves its
  // copy as it was.
  order->receiptCount = stored.receiptCount;
  return 0;
}

int PurchOrderLineOpen(PurchLineCtx* ctx, const int32_t* lineNumber, int16_t orderHandle, int16_t lineHandle,
                       int bias) {
  // Clearing the context first sets the opened and read flags to 0, which is what keeps
  // PurchOrderLineClose from writing or closing something that was never obtained.
  std::memset(ctx, 0, sizeof *ctx);
  auto take = [ctx](int16_t given, int file, int16_t keyPath, int16_t* handle, int32_t* opened, int32_t* path) {
    FileHandle h;
    if (h.Use(given, file, nx::kModeNormal, OpenReport::kAll) != 0) return false;
    *opened = h.Owns() ? 1 : 0;
    *handle = h.Release();
    // The current key path is saved before it is replaced, so that PurchOrderLineClose can put it
    // back.
    int16_t p = 0, b = 0;
    NxGetDefaults(*handle, &p, &b);
    *path = p;
    ctx->lockBias = b;
    NxSetDefaults(*handle, keyPath, -1);
    return true;
  };
  if (!take(orderHandle, kDocOrderHeaderFile, kBiPoHeaderKeyNumber, &ctx->orderHandle, &ctx->orderOpened,
            &ctx->orderKeyPath))
    return 0;
  if (!take(lineHandle, kDocOrderLineFile, kOrderLineKeyRecordNumber, &ctx->lineHandle, &ctx->lineOpened,
            &ctx->lineKeyPath)) {
    // The order file opened here goes with the failure.
    if (ctx->orderOpened) NxClose(ctx->orderHandle);
    ctx->orderHandle = 0;
    ctx->orderOpened = 0;
    return 0;
  }
  // Without a line number the call only prepares the files. Both read flags stay 0, so closing
  // writes nothing.
  if (!lineNumber || *lineNumber == 0) return 1;

  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, lineNumber, sizeof *lineNumber);
  // A bias of 1 or less reads the line without a lock; a larger one is added to the read
  // operation.
  const int16_t lock = bias > 1 ? static_cast<int16_t>(bias) : 0;
  int16_t st = NxRead(static_cast<int16_t>(nx::kOpGetEqual + lock), ctx->lineHandle, key, &ctx->line, sizeof ctx->line);
  ctx->status = st;
  // After a failed read the return is 0 but files opened here stay open, so PurchOrderLineClose is
  // still needed. ctx->status tells this case from a failed open, which leaves it 0.
  if (st != 0) {
    if (st != nx::kKeyNotFound) MsgDbError(st, 1, nx::kOpGetEqual, kDocOrderLineFile, 0);
    std::memset(&ctx->line, 0, sizeof ctx->line);
    return 0;
  }
  ctx->lineRead = 1;
  PurchDocKey hk{};
  // A line record begins with the same key fields as its header, so its first bytes are enough to
  // find the order.
  std::memcpy(&hk, &ctx->line, sizeof hk);
  char hbuf[nx::kMaxKeyLength] = {};
  KeyOf(hbuf, hk);
  st = NxRead(nx::kOpGetEqual, ctx->orderHandle, hbuf, &ctx->header, sizeof ctx->header);
  ctx->status = st;
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kDocOrderHeaderFile, 0);
    std::memset(&ctx->header, 0, sizeof ctx->header);
    std::memset(&ctx->line, 0, sizeof ctx->line);
    // A line without its order header is not written back.
    ctx->lineRead = 0;
    return 0;
  }
  ctx->headerRead = 1;
  return 1;
}

// Writes and closes only the files that PurchOrderLineOpen opened itself; handles supplied by the
// caller are neither written nor closed here. The return is 1 in every case, and a failed write
// shows in ctx->status.
int PurchOrderLineClose(PurchLineCtx* ctx, int writeHeader, int writeLine) {
  TxnScope txn(kDocOrderHeaderFile);
  // Header and line are tied into one transaction only when both files were opened here.
  const bool both = ctx->orderOpened && ctx->lineOpened;
  if (both) txn.Begin();
  bool failed = false;
  if (ctx->orderOpened) {
    if (ctx->headerRead && writeHeader) {
      int16_t st = NxWrite(nx::kOpUpdate, ctx->orderHandle, nullptr, &ctx->header, sizeof ctx->header);
      ctx->status = st;
      if (st != 0) {
        MsgDbError(st, 1, nx::kOpUpdate, kDocOrderHeaderFile, 0);
        failed = true;
      }
    }
  }
  if (ctx->lineOpened) {
    // The line is written only after the header went through, and a failure of either one skips
    // the commit.
    if (!failed && ctx->lineRead && ctx->headerRead && writeLine) {
      int16_t st = NxWrite(nx::kOpUpdate, ctx->lineHandle, nullptr, &ctx->line, sizeof ctx->line);
      ctx->status = st;
      if (st != 0) {
        MsgDbError(st, 1, nx::kOpUpdate, kDocOrderLineFile, 0);
        failed = true;
      }
    }
  }
  if (both && !failed) txn.Commit();
  if (ctx->orderOpened) {
    NxSetDefaults(ctx->orderHandle, static_cast<int16_t>(ctx->orderKeyPath), -1);
    NxClose(ctx->orderHandle);
    ctx->orderHandle = 0;
    ctx->orderOpened = 0;
  }
  if (ctx->lineOpened) {
    NxSetDefaults(ctx->lineHandle, static_cast<int16_t>(ctx->lineKeyPath), -1);
    NxClose(ctx->lineHandle);
    ctx->lineHandle = 0;
    ctx->lineOpened = 0;
  }
  return 1;
}

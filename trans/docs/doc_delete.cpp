/*
 * Deletes one document as a single unit: postings first, then the header, then the lines, then the
 * check of its period. DocDelete leads; it tests stock before the transaction starts, and the
 * products read there stay locked until it has committed or aborted. Inside, each step runs only
 * while the status is still 0, and the first failure aborts them together. A failing step shows
 * its own message, so callers pass the status up without showing it again. Quotes take a shorter
 * path that has no stock, postings or period. DocDeleteCurrent and DocUnsavedDrop feed the same
 * path from the session.
 */
#include "docs/doc_delete.h"

#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/keypath.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/progress.h"
#include "core/syspref.h"
#include "core/txnscope.h"
#include "docs/doc_kinds.h"
#include "docs/doc_line.h"
#include "docs/doc_session.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "posting/documents/billing_calc.h"
#include "posting/documents/doc_unpost.h"
#include "records/product_record.h"
#include "records/systempref_record.h"

namespace {

constexpr char kTextDeleting[] = "RSMsgDeletingInvoice";
constexpr char kTextCheckingPeriods[] = "RSMsgCheckingPeriods";
constexpr int kProgressSteps = 100;

// Both statuses mean that no further record follows the key, which ends a scan normally and is not
// an error.
bool Exhausted(int st) { return st == nx::kEndOfFile || st == nx::kKeyNotFound; }

template <size_t N>
void TextPut(char (&field)[N], const char* text) {
  // The whole field is zeroed first so that no tail of the old text stays in the record. At most N
  // - 1 bytes are copied: a 10 byte field takes 9 characters and keeps its closing zero.
  std::memset(field, 0, N);
  std::memcpy(field, text, std::min(N - 1, std::strlen(text)));
}

void TaxClear(TagBiPoHeaderTax* tax) {
  tax->rate = 0;
  tax->taxable = 0;
  tax->amount = 0;
}

// The progress window of a deletion, with the text it shows.
class DeleteProgress {
 public:
  DeleteProgress() : dlg_(0, kProgressSteps, 1, false, true, true, nullptr) { dlg_.SetTextRes(0, kTextDeleting); }
  ~DeleteProgress() { dlg_.Destroy(); }
  // The destructor destroys the dialog, so a copy would destroy it twice.
  DeleteProgress(const DeleteProgress&) = delete;
  DeleteProgress& operator=(const DeleteProgress&) = delete;
  void Step() {
    // The number of lines is not counted beforehand, so a long document can reach 100 steps; the
    // range is then set again before stepping on.
    if (dlg_.Position() >= kProgressSteps) dlg_.SetRange(0, kProgressSteps);
    dlg_.StepIt();
  }

 private:
  ProgDlg dlg_;
};

// Deletes every line of the document from the key on; 0 or the failing
// status (shown on lineFile). undo, when given, takes each line's effect
// out first and may refuse (already shown): nx::kInvalidOperation.
template <class Undo>
int LinesDelete(int kind, int16_t detail, int lineFile, const BiPoHeaderKey& key, DeleteProgress* progress,
                Undo undo) {
  // Line number 0 makes this the lowest key of the document, so a greater-or-equal read lands on
  // its first line. The same key tells DocLineBelongs where the next document starts.
  const BiPoLineKey first = DocLineKeyBuild(kind, key, 0);
  KeyPath byNumber(detail, 0);
  TagBiPoDetail line{};
  BiPoLineKey k = first;
  int op = nx::kOpGetGreaterOrEqual;
  int st = NxRead(op, detail, &k, &line, sizeof line);
  while (st == 0 && DocLineBelongs(line, first)) {
    if (progress != nullptr) progress->Step();
    // The undo runs while the line is still in the file. A refusal returns at once without a
    // message, because the undo has shown it; lines already deleted come back only through the
    // caller's abort.
    if (!undo(&line)) return nx::kInvalidOperation;
    op = nx::kOpDelete;
    // The delete passes no key and acts on the detail handle's current record, so an undo must not
    // move the position of that handle.
    st = NxWrite(op, detail, nullptr, &line, sizeof line);
    if (st != 0) break;
    // Each delete leaves no current record: start again from the key.
    k = first;
    op = nx::kOpGetGreaterOrEqual;
    st = NxRead(op, detail, &k, &line, sizeof line);
  }
  // Status 0 here means the scan stopped at another document's line. For a real failure, op still
  // holds the operation that failed, so the message names the read or the delete correctly.
  if (Exhausted(st) || st == 0) return 0;
  MsgDbError(st, 1, op, lineFile, 0);
  return st;
}

}  // namespace

// Changes the record in memory only; the caller writes it. Call it after the unposting steps,
// which need the keys and amounts cleared here. The document number is left alone, so the header
// can still be found by its key.
void DocHeaderMarkDeleted(TagBiPoHeader* h) {
  h->deleted = 'Y';
  TextPut(h->yourRef, kDocDeletedRef);
  TextPut(h->billTo.name, kDocDeletedRef);
  TaxClear(&h->tax1);
  TaxClear(&h->tax2);
  h->costTotal = h->subtotal = h->taxableTotal1 = h->taxableTotal2 = 0;
  h->total = h->advPayment = h->netToPay = 0;
  h->openItemId = h->advOpenItemId = 0;
  h->glTranKey = h->regTranKey = 0;
}

bool DocDeleteStockCheck(int kind, int16_t detail, int16_t products, const BiPoHeaderKey& key) {
  // A recurring invoice passes without its lines being read, and so without product locks.
  if (kind == kDocRecurringInvoice) return false;
  const DocKindInfo* info = DocKindInfoOf(kind);
  if (info == nullptr) return true;
  const BiPoLineKey first = DocLineKeyBuild(kind, key, 0);
  KeyPath byNumber(detail, 0);
  KeyPath byCode(products, kProductKeyCode);
  TagBiPoDetail line{};
  BiPoLineKey k = first;
  int op = nx::kOpGetGreaterOrEqual;
  int st = NxRead(op, detail, &k, &line, sizeof line);
  while (st == 0 && DocLineBelongs(line, first)) {
    if (LineKindIsStock(line.LineKind)) {
      // The code is copied into a zeroed buffer of the longest key size, since NxRead is given no
      // length for the key and the line's own field is shorter or not terminated.
      char code[nx::kMaxKeyLength] = {};
      std::memcpy(code, line.ItemCode, sizeof line.ItemCode);
      TagProduct p{};
      // Each product is locked in addition to those before it, without waiting. The read is done
      // for every stock line, even of kinds that cannot run short, so that the products are held
      // until DocDelete unlocks them.
      const int read = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, products, code, &p, sizeof p);
      if (read != 0) {
        MsgDbError(read, 1, nx::kOpGetEqual, kProductFile, 0);
        return true;
      }
      // Undoing a receiving or a sales return takes goods back out of stock, so only these can run
      // short. With 5 on hand and a receiving line of 8 shipped, ProductStockShort is asked about
      // -3.
      const bool takesStock = kind == kDocReceiving || kind == kDocSalesReturn;
      const double q = kind == kDocReceiving ? line.QtyShipped : line.QtyOrdered;
      if (takesStock && ProductStockShort(p, p.quantityOnHand - q)) {
        MsgShow(kMsgShortStock, kMsgOwnHelp);
        return true;
      }
    }
    op = nx::kOpGetNext;
    st = NxRead(op, detail, &k, &line, sizeof line);
  }
  if (st == 0 || Exhausted(st)) return false;
  MsgDbError(st, 1, op, info->lineFile, 0);
  return true;
}

int DocOpenItemsReverse(int kind, int16_t openItems, const TagBiPoHeader* hdr) {
  return DocOpenItemsUnpost(kind, openItems, hdr);
}

int DocHeaderRemove(const DocDeleteScope& scope, int16_t header, int16_t openItems, const BiPoHeaderKey& key,
                    TagBiPoHeader* kept) {
  const DocKindInfo* info = DocKindInfoOf(scope.kind);
  if (info == nullptr) return nx::kInvalidOperation;
  KeyPath byNumber(header, kBiPoHeaderKeyNumber);
  // The reads work on a copy of the key, set afresh before each use, so that key itself stays as
  // given.
  BiPoHeaderKey k = key;
  TagBiPoHeader stored{};
  int st = NxRead(nx::kOpGetEqual, header, &k, &stored, sizeof stored);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, info->headerFile, 0);
    return st;
  }
  // A recurring invoice is removed outright: nothing is unposted, no audit entry is written, and
  // the pending audit operation stays as it was.
  if (scope.kind == kDocRecurringInvoice) {
    st = NxWrite(nx::kOpDelete, header, nullptr, &stored, sizeof stored);
    if (st != 0) MsgDbError(st, 1, nx::kOpDelete, info->headerFile, 0);
    else *kept = stored;
    return st;
  }
  // The unposting works from the header as stored, not from the caller's copy, which may have been
  // edited since.
  st = DocOpenItemsReverse(scope.kind, openItems, &stored);
  if (st != 0) return st;
  // The header's own postings go before it is marked: their keys are read from it.
  st = DocRegisterLedgerUnpost(&stored);
  if (st != 0) return st;
  DocHeaderMarkDeleted(&stored);

  // The other files moved the header file's current record on: find it again.
  TagBiPoHeader again{};
  // This read only restores the position. It fills a second buffer because stored already holds
  // the marked header that is about to be written.
  k = key;
  st = NxRead(nx::kOpGetEqual, header, &k, &again, sizeof again);
  bool shown = false;
  if (st == 0) {
    if (scope.log != nullptr) {
      // The number may fill its field without a closing zero, so its length is bounded by the
      // field size.
      const std::string number(stored.docNumber, strnlen(stored.docNumber, sizeof stored.docNumber));
      k = key;
      // The record is updated in place, not removed, although kOpDelete is passed along as the
      // last argument.
      st = scope.log->ADbModify(scope.entity, number.c_str(), nx::kOpUpdate, header, &k, &stored, sizeof stored,
                                nx::kOpDelete);
      shown = st != 0 && scope.log->EntryFailureShown();
    } else {
      st = NxWrite(nx::kOpUpdate, header, nullptr, &stored, sizeof stored);
    }
  }
  if (st != 0) {
    // A refused audit entry was told naming the audit trail, not this file.
    if (!shown) MsgDbError(st, 1, nx::kOpUpdate, info->headerFile, 0);
    return st;
  }
  if (scope.pendingAuditOp != nullptr) *scope.pendingAuditOp = -1;
  *kept = stored;
  return 0;
}

int DocDeletePeriodCheck(int kind, int16_t header, int16_t general, int32_t periodStart, int32_t periodEnd) {
  // The range test relies on the four posting kinds having consecutive values. Other kinds, and
  // calls without both handles, return 0 so that the deletion goes on.
  if (kind < kDocReceiving || kind > kDocSalesReturn) return 0;
  if (header == 0 || general == 0) return 0;
  // The caller's header handle covers one side only. For a purchase kind the other side is the
  // invoice header file, otherwise the receiving one, and it is opened just for this check.
  const int otherFile = DocKindIsPurchase(kind) ? kDocInvoiceHeaderFile : kDocReceivingHeaderFile;
  FileHandle other;
  const int st = other.Open(otherFile, nx::kModeNormal, OpenReport::kAll);
  if (st != 0) return st;
  // Any nonzero answer from either side leaves the period active and still counts as success.
  if (DocUnpostedInRange(other.get(), periodStart, periodEnd) != 0) return 0;
  if (DocUnpostedInRange(header, periodStart, periodEnd) != 0) return 0;
  PeriodInfo period{};
  // A date outside the periods has no period to let go.
  if (PeriodInfoGet(0, periodStart, &period) != 0 || period.number <= 0) return 0;
  ProgDlg checking(0, 1, 1, false, true, true, nullptr);
  checking.SetTextRes(0, kTextCheckingPeriods);
  int number = period.number;
  const bool done = PeriodActiveUpdate(general, kPeriodOpDeactivate, &number);
  checking.Destroy();
  // A period that cannot be made inactive fails the step, and DocDelete then rolls the whole
  // deletion back.
  return done ? 0 : nx::kInvalidOperation;
}

int DocDelete(const DocDeleteScope& scope, const DocDeleteFiles& files, TagBiPoHeader* hdr) {
  const DocKindInfo* info = DocKindInfoOf(scope.kind);
  if (info == nullptr) return 1;
  if (scope.kind == kDocQuote) return DocQuoteDelete(files.header, files.detail, hdr);
  const BiPoHeaderKey key = DocHeaderKeyOf(*hdr);
  DeleteProgress progress;
  progress.Step();
  TagBiPoHeader kept{};
  // The stock check shows its refusal outside the transaction; the products
  // it read stay locked to the end.
  int st = DocDeleteStockCheck(scope.kind, files.detail, files.products, key) ? nx::kInvalidOperation : 0;
  if (st == 0) {
    // From the postings to the period check, everything or nothing.
    TxnScope txn(info->headerFile);
    st = txn.Begin();
    if (st == 0) st = DocHeaderRemove(scope, files.header, files.openItems, key, &kept);
    if (st == 0) {
      // The line undo gets a pointer to this copy, so whatever it changes there does not reach the
      // header handed back in *hdr.
      TagBiPoHeader cleared = kept;
      st = LinesDelete(scope.kind, files.detail, info->lineFile, key, &progress, [&](TagBiPoDetail* line) {
        int reported = 0;
        return DocLineStockUndo(scope.kind, files.services, files.products, scope.yearSlot, &reported, &cleared,
                                line, nullptr);
      });
    }
    if (st == 0) st = DocDeletePeriodCheck(scope.kind, files.header, files.general, scope.periodStart,
                                           scope.periodEnd);
    // The commit's own status is kept, so a failed commit also makes DocDelete return 1 and leaves
    // *hdr untouched.
    if (st == 0) st = txn.Commit();
    else txn.Abort();
  }
  // The stock check's locks are held to the end.
  const int unlocked = files.products != 0 ? NxUnlock(nx::kOpUnlockAll, files.products, 0) : 0;
  if (unlocked != 0) MsgDbError(unlocked, 1, nx::kOpUnlockAll, kProductFile, 0);
  if (st != 0 || unlocked != 0) return 1;
  *hdr = kept;
  return 0;
}

int DocQuoteDelete(int16_t header, int16_t detail, const TagBiPoHeader* hdr) {
  const BiPoHeaderKey key = DocHeaderKeyOf(*hdr);
  DeleteProgress progress;
  progress.Step();
  TxnScope txn(kDocQuoteHeaderFile);
  int st = txn.Begin();
  if (st == 0) {
    KeyPath byNumber(header, kBiPoHeaderKeyNumber);
    BiPoHeaderKey k = key;
    TagBiPoHeader stored{};
    int op = nx::kOpGetEqual;
    st = NxRead(op, header, &k, &stored, sizeof stored);
    if (st == 0) {
      op = nx::kOpDelete;
      st = NxWrite(op, header, nullptr, &stored, sizeof stored);
    }
    if (st != 0) MsgDbError(st, 1, op, kDocQuoteHeaderFile, 0);
  }
  // The undo here accepts every line and does nothing, so the quote's lines are deleted without
  // touching stock.
  if (st == 0)
    st = LinesDelete(kDocQuote, detail, kDocQuoteLineFile, key, &progress, [](TagBiPoDetail*) { return true; });
  if (st == 0) st = txn.Commit();
  else txn.Abort();
  return st == 0 ? 0 : 1;
}

int DocDeleteCurrent(DocSession* session) {
  DocSession& s = *session;
  DocDeleteScope scope;
  scope.kind = s.kind;
  scope.yearSlot = s.yearSlot;
  scope.periodStart = s.periodStart;
  scope.periodEnd = s.periodEnd;
  scope.log = s.log;
  scope.entity = s.auditEntity;
  // The scope wants a pointer to int while the session keeps a 16 bit value, so a local carries it
  // in and is copied back after the call.
  int pending = s.auditOp;
  scope.pendingAuditOp = &pending;
  // The slots are matched by position and must follow the member order of DocDeleteFiles: header,
  // detail, services, products, open items, general.
  DocDeleteFiles files{s.files[kDocSlotHeader],   s.files[kDocSlotDetail],    s.files[kDocSlotServices],
                       s.files[kDocSlotProducts], s.files[kDocSlotOpenItems], s.files[kDocSlotGnrl]};
  const int failed = DocDelete(scope, files, &s.header);
  s.auditOp = static_cast<int16_t>(pending);
  return failed ? 1 : 0;
}

void DocUnsavedDrop(DocSession* session, int32_t key) {
  const DocSession& s = *session;
  const bool posts = s.kind == kDocReceiving || s.kind == kDocPurchaseReturn || s.kind == kDocInvoice ||
                     s.kind == kDocSalesReturn;
  // The stored preference comes last, so it is read only when the key and the session's state
  // already call for deletion. A document opened from the file is never dropped here.
  if (key == kPkKeyEsc && posts && s.posted != 'Y' && s.docFlag1 && !s.openedStored &&
      SysPrefStoredIsYes(kSysOptGLOnLine))
    DocDeleteCurrent(session);
}

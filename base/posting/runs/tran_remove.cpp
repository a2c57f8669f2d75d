/*
 * Removes a transaction by deleting its lines and open items, undoing product and order
 * quantities, and then marking or deleting its header, with results reported through one
 * PostResult block. The remove functions hand TranRemove a lambda as its work. Inside it the lines
 * go first; open items go with each line for cash, and after the lines for receivables, payables
 * and documents. The work comes before the header is changed because it reads the header. Inner
 * steps begin their own Txn within the caller's. The check functions only look up a header or its
 * first line.
 */
#include "posting/runs/tran_remove.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <nexdb/nexdb.h>
#include <nexdb/status.h>
#include <panelkit/text.h>
#include <panelkit/util.h>

#include "core/datafiletable.h"
#include "core/keypath.h"
#include "core/periods.h"
#include "core/txnscope.h"
#include "posting/openitems/history_post.h"
#include "posting/openitems/oiheader.h"
#include "posting/openitems/oihelpers.h"
#include "posting/trankind.h"
#include "records/openinvoice_record.h"

namespace {

// Operation codes named in the block beside the record manager's.
constexpr int kOpTxnBegin = 19;
constexpr int kOpTxnEnd = 20;
constexpr int kOpOpen = -100;

// Line numbers run on past 32767 into negative ones: a walk starts below them all.
constexpr int16_t kFirstLine = INT16_MIN;

// A walk normally ends on kKeyNotFound or kEndOfFile, so both commit and let the caller carry on.
// A nonzero status is therefore not a failure by itself: ask here before giving up.
bool Done(int st) { return st == nx::kOk || st == nx::kKeyNotFound || st == nx::kEndOfFile; }

void Clear(PostResult* r) { std::memset(r, 0, sizeof *r); }

// Wipes the whole block, key text and ownError included, so KeyText has to come after it.
void Fill(PostResult* r, int file, int op) {
  Clear(r);
  r->fileId = file;
  r->operation = op;
}

// Copies raw bytes without stopping at a NUL, since keys can hold binary numbers. Anything longer
// than the block's field is cut so that its last byte stays zero.
void KeyText(PostResult* r, const void* text, size_t size) {
  std::memset(r->keyText, 0, sizeof r->keyText);
  std::memcpy(r->keyText, text, std::min(size, sizeof r->keyText - 1));
}

// Up to size bytes of a field, stopping at its NUL; the rest zero.
void KeyField(char* dst, const char* src, size_t size) {
  // Keys are compared byte for byte, so stray bytes behind the NUL would make equal numbers
  // differ. A null src gives an all-zero field, and a text that fills size exactly has no NUL.
  std::memset(dst, 0, size);
  if (src) std::memcpy(dst, src, strnlen(src, size));
}

// A fixed text field: text NUL-padded to the field's width.
void SetText(char* field, size_t size, const char* text) {
  std::memset(field, 0, size);
  std::memcpy(field, text, std::min(std::strlen(text), size - 1));
}

// A flag of 0, as in a record where it was never set, counts as not posted.
bool NotPosted(char flag) { return flag == 'N' || flag == 'n' || flag == 0; }

// The transaction of one removal, its begin and end failures put in the block.
class Txn {
 public:
  explicit Txn(int file) : scope_(file), file_(file) {}
  int Begin(PostResult* r) {
    int st = scope_.Begin();
    if (st != 0) {
      Fill(r, file_, kOpTxnBegin);
      r->status = st;
    }
    return st;
  }
  // The status st of the work: a failure rolls back here, success commits.
  int End(int st, PostResult* r) {
    // On a rollback the block is left as the failing step filled it, so the caller sees that
    // step's file and operation.
    if (!Done(st)) {
      scope_.Abort();
      return st;
    }
    int c = scope_.Commit();
    // Work that succeeded can still fail to commit. The commit's status then replaces the work's,
    // while any key text already in the block stays.
    if (c != 0) {
      r->fileId = file_;
      r->operation = kOpTxnEnd;
      r->status = c;
      return c;
    }
    return st;
  }

 private:
  TxnScope scope_;
  int file_;
};

// Writes the header of a removal (3 update, 4 delete the current record).
int WriteHeader(int16_t operation, int16_t handle, void* header, int size, int file, const void* key,
                size_t keySize, PostResult* r) {
  Fill(r, file, operation);
  KeyText(r, key, keySize);
  // The null key means the write acts on the record the handle stands on. TranRemove never reads
  // the header itself, so the caller must have positioned hdrHandle on it, and the work must not
  // move that position.
  int16_t st = NxWrite(operation == nx::kOpUpdate ? nx::kOpUpdate : nx::kOpDelete, handle, nullptr, header, size);
  r->status = st;
  return st;
}

// Runs before any transaction is begun, so a bad operation code returns with nothing to roll back.
bool ValidOperation(int16_t operation, PostResult* r, int file) {
  if (operation == nx::kOpUpdate || operation == nx::kOpDelete) return true;
  Fill(r, file, operation);
  r->status = kRemoveBadOperation;
  return false;
}

// A removal's frame: the operation checked, the transaction begun, work
// (the lines and open items) done, then the header marked deleted and
// written (3) or deleted (4). A failure gives the caller its header back
// as it was.
template <class Header, class Work>
int TranRemove(const TranKindDesc& k, int file, int16_t operation, int16_t handle, Header* header,
               const void* keyText, size_t keySize, PostResult* r, Work work) {
  if (!ValidOperation(operation, r, file)) return r->status;
  Txn txn(file);
  if (int st = txn.Begin(r); st != 0) return st;
  // The work reads the document number, posted flag and open-item ids from the header, so it must
  // finish before the marking below zeroes those ids. If it fails, the header has not been touched
  // yet.
  int st = work();
  if (!Done(st)) return txn.End(st, r);
  const Header before = *header;
  if (operation == nx::kOpUpdate) {
    // Only kinds with a deletedText get their reference overwritten. The deleted flag and both
    // open-item ids are set for every kind, so a kept header no longer points at items that are
    // gone.
    if (k.deletedText) SetText(k.reference.In(header), static_cast<size_t>(k.reference.size), k.deletedText);
    *k.deleted.In(header) = 'Y';
    k.openItem.SetInt(header, 0);
    k.openItem2.SetInt(header, 0);
  }
  st = WriteHeader(operation, handle, header, sizeof *header, file, keyText, keySize, r);
  st = txn.End(st, r);
  // Covers a failed commit as well as a failed write: the record on file was rolled back, so the
  // caller's copy must not keep the deleted mark and the zeroed ids.
  if (st != 0) *header = before;
  return st;
}

// Open-item removal shared by the three families: the detail with this id
// goes when its source letter is source, with its history entry and its
// header's totals. 0, 4 when there is no such detail, or a failure (the
// block names its file and operation).
int OpenItemRemove(int16_t handle, int file, int32_t id, char source, const void* transaction, PostResult* r,
                   KyOIHeader* given) {
  // Sets fields one by one without clearing the block, so callers run Clear or Fill first.
  r->fileId = file;
  r->operation = nx::kOpGetEqual;
  KeyPath kp(handle, kOIKeyRecordId);
  char kb[nx::kMaxKeyLength] = {};
  std::memcpy(kb, &id, sizeof id);
  TagOpenInvoice detail{};
  int16_t st = NxRead(nx::kOpGetEqual, handle, kb, &detail, sizeof detail);
  r->status = st;
  // A detail with another source letter belongs to some other kind of transaction. It is left
  // alone and kOk is returned, so the caller treats it as nothing to do.
  if (st != nx::kOk || detail.source != source) return st;

  r->operation = nx::kOpDelete;
  PostResult hist{};
  // History goes first, while the detail just read is still on file to describe it. Its failures
  // are reported in a block of their own and copied over, so r names the history file rather than
  // the open-item file.
  int h = HistDelete(&detail, transaction, &hist);
  if (h != 0 && h != 1) {  // 1: no history is kept for the side
    r->fileId = hist.fileId;
    r->operation = hist.operation;
    r->status = h;
    return h;
  }
  // The detail goes with its header's totals through the shared helper (it
  // finds the detail again by its id on key 3).
  r->fileId = file;
  r->operation = nx::kOpDelete;
  st = OpenInvDelete(handle, file, id, &detail, given);
  r->status = st;
  if (st != nx::kOk) return st;
  return 0;
}

// History keeping of one open-item removal, closed on every way out.
class HistRun {
 public:
  explicit HistRun(int kind) { HistOpen(kind); }
  ~HistRun() { HistClose(); }
  HistRun(const HistRun&) = delete;
  HistRun& operator=(const HistRun&) = delete;
};

// ---- keys

void GLKey(char* kb, const char* journal, const char* number) {
  std::memset(kb, 0, nx::kMaxKeyLength);
  KeyField(kb, journal, kJournalCodeSize);
  KeyField(kb + kJournalCodeSize, number, kTransNumberSize);
}

// The smallest line number after the journal and number makes a get-greater-or-equal land on the
// transaction's first line, whatever number that line has.
void LedgerLineKey(char* kb, const char* journal, const char* number) {
  GLKey(kb, journal, number);
  std::memcpy(kb + kGLTranKeySize, &kFirstLine, sizeof kFirstLine);
}

// Receivable and payable lines are keyed like ledger lines, with a fixed journal code padded by
// PkTextPadCopy. Any file other than kRecLineFile is taken as payables.
void RecPayLineKey(char* kb, int lineFile, const char* number) {
  char journal[kJournalCodeSize] = {};
  PkTextPadCopy(journal, lineFile == kRecLineFile ? "AR" : "AP", kJournalCodeChars);
  LedgerLineKey(kb, journal, number);
}

// The journal part in front of the number stays zero; the cash header key in CashTranHeaderCheck
// is laid out the same way.
void CashLineKey(char* kb, const char* number) {
  std::memset(kb, 0, nx::kMaxKeyLength);
  KeyField(kb + kJournalCodeSize, number, kTransNumberSize);
  std::memcpy(kb + kCashKeySize, &kFirstLine, sizeof kFirstLine);
}

// Layout: the type in byte 0, up to 11 bytes of number in 1 to 11, the sequence in 12 to 15. The
// walks compare these bytes with the start of a line record, so the two layouts must agree.
void DocKey(char* kb, char kind, const char* number, int32_t sequence) {
  std::memset(kb, 0, nx::kMaxKeyLength);
  kb[0] = kind;
  KeyField(kb + 1, number, 11);
  std::memcpy(kb + 12, &sequence, sizeof sequence);
}

void DocLineKey(char* kb, char kind, const char* number, int32_t sequence) {
  DocKey(kb, kind, number, sequence);
  std::memcpy(kb + kBiPoHeaderKeySize, &kFirstLine, sizeof kFirstLine);
}

void AssmKey(char* kb, const char* code) {
  std::memset(kb, 0, nx::kMaxKeyLength);
  KeyField(kb, code, kAssmTranNumberSize);
}

void AssmLineKey(char* kb, const char* code) {
  AssmKey(kb, code);
  std::memcpy(kb + kAssmTranNumberSize, &kFirstLine, sizeof kFirstLine);
}

// A check: get-equal on key 0 into buffer.
int HeaderCheck(int16_t handle, int file, char* kb, void* buffer, int size, PostResult* r) {
  Fill(r, file, nx::kOpGetEqual);
  KeyText(r, kb, 255);
  KeyPath kp(handle, 0);
  int16_t st = NxRead(nx::kOpGetEqual, handle, kb, buffer, size);
  r->status = st;
  return st;
}

// A line check: get-greater-or-equal; a line of another transaction is 4.
template <class Line, class Belongs>
int LineCheck(int16_t handle, int file, char* kb, Line* buffer, PostResult* r, Belongs belongs) {
  Fill(r, file, nx::kOpGetGreaterOrEqual);
  KeyPath kp(handle, 0);
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, handle, kb, buffer, sizeof *buffer);
  // Also turns the case of a transaction without lines into kKeyNotFound when other transactions
  // follow it. At the end of the file the read's own status is passed on.
  if (st == nx::kOk && !belongs(*buffer)) st = nx::kKeyNotFound;
  r->status = st;
  return st;
}

// The common line walk: delete each line that belongs; before each delete
// beforeDelete may stop the walk with a status. keySize bytes of the last
// line go to keyText when the walk ends on a status.
template <class Line, class Belongs, class Before>
int LinesDelete(int16_t handle, int file, char* kb, PostResult* r, size_t keySize, Belongs belongs,
                Before beforeDelete) {
  Fill(r, file, nx::kOpGetGreaterOrEqual);
  Txn txn(file);
  if (int st = txn.Begin(r); st != 0) return st;
  KeyPath kp(handle, 0);
  Line line{};
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, handle, kb, &line, sizeof line);
  while (st == nx::kOk && belongs(line)) {
    // A step that reports kKeyNotFound does not stop the walk: the line is still deleted. On a
    // real failure the block is left as the step filled it.
    int before = beforeDelete(line);
    if (!Done(before)) return txn.End(before, r);
    // The step may have written its own file and key into the block, so it is filled again before
    // the delete.
    Fill(r, file, nx::kOpDelete);
    st = NxWrite(nx::kOpDelete, handle, nullptr, &line, sizeof line);
    if (st != nx::kOk) break;
    r->operation = nx::kOpGetNext;
    st = NxRead(nx::kOpGetNext, handle, kb, &line, sizeof line);
  }
  // A walk that stops at another transaction's line ends with kOk and an empty key text. Running
  // off the file returns kEndOfFile instead, which Txn::End commits too.
  if (st == nx::kOk) r->operation = nx::kOpGetGreaterOrEqual;
  if (st != nx::kOk) KeyText(r, &line, keySize);
  r->status = st;
  return txn.End(st, r);
}

auto NoStep = [](const auto&) { return 0; };

// The bytes of the first line's key kb that name the transaction: a line
// belongs while it carries them.
struct SameTran {
  // Takes the bytes from the key at the field's offset in the line record, so the key must be laid
  // out like the start of the record. They are copied because the reads are given kb as a writable
  // buffer, and the comparison must not depend on what it holds later.
  SameTran(const TranKindDesc& k, const char* kb) : field(k.lineTran) {
    std::memcpy(tran, kb + field.offset, static_cast<size_t>(field.size));
  }
  template <class Line>
  bool operator()(const Line& l) const {
    return std::memcmp(field.In(&l), tran, static_cast<size_t>(field.size)) == 0;
  }
  RecField field;
  char tran[nx::kMaxKeyLength];
};

}  // namespace

// ---------------------------------------------------------------- GL

int32_t GLTranDetailsDelete(int16_t lineHandle, const char* journal, const char* number, PostResult* r) {
  char kb[nx::kMaxKeyLength];
  LedgerLineKey(kb, journal, number);
  return LinesDelete<TagLedgerDetail>(lineHandle, kGLLineFile, kb, r, kGLTranKeySize,
                                      SameTran(TranKindOf(TranKind::kGL), kb), NoStep);
}

// The header record begins with journal code and number, so its first kGLTranKeySize bytes serve
// as the key text.
int32_t GLTranRemove(int16_t operation, int16_t hdrHandle, int16_t lineHandle, TagGLHeader* header,
                     PostResult* r) {
  return TranRemove(TranKindOf(TranKind::kGL), kGLHeaderFile, operation, hdrHandle, header, header, kGLTranKeySize,
                    r, [&] { return GLTranDetailsDelete(lineHandle, header->journalCode, header->transNumber, r); });
}

int32_t GLTranHeaderCheck(int16_t hdrHandle, const char* journal, const char* number, TagGLHeader* buffer,
                          PostResult* r) {
  char kb[nx::kMaxKeyLength];
  GLKey(kb, journal, number);
  return HeaderCheck(hdrHandle, kGLHeaderFile, kb, buffer, sizeof *buffer, r);
}

int32_t GLTranDetailCheck(int16_t lineHandle, const char* journal, const char* number, TagLedgerDetail* buffer,
                          PostResult* r) {
  char kb[nx::kMaxKeyLength];
  LedgerLineKey(kb, journal, number);
  return LineCheck(lineHandle, kGLLineFile, kb, buffer, r, SameTran(TranKindOf(TranKind::kGL), kb));
}

// ---------------------------------------------------------------- receivables and payables

int32_t RecPayTranDetailsDelete(int16_t lineHandle, int32_t lineFile, const TagRecPayHeader* header,
                                PostResult* r) {
  char kb[nx::kMaxKeyLength];
  RecPayLineKey(kb, lineFile, header->transNumber);
  // Journal code and number: a line of another journal under the same number
  // is not this transaction's.
  char tran[kGLTranKeySize];
  std::memcpy(tran, kb, sizeof tran);
  return LinesDelete<TagLedgerDetail>(
      lineHandle, lineFile, kb, r, kTransNumberSize,
      [&](const TagLedgerDetail& l) { return std::memcmp(l.journalCode, tran, sizeof tran) == 0; }, NoStep);
}

int32_t RecPayTranOpenInvRemove(int16_t oiHandle, int32_t oiFile, const TagRecPayHeader* header, PostResult* r,
                                KyOIHeader* oiHeader) {
  Clear(r);
  // An id of 0 means the transaction made no open item. The block is already cleared and neither
  // history nor a transaction is started.
  if (header->openItemId == 0) return 0;
  HistRun hist(oiFile == kOIFileReceivables ? kHistKindReceivables : kHistKindPayables);
  Txn txn(oiFile);
  if (int st = txn.Begin(r); st != 0) return st;
  int st = OpenItemRemove(oiHandle, oiFile, header->openItemId, kOISourceArAp, header, r, oiHeader);
  if (st != 0) KeyText(r, header->invoiceNumber, sizeof header->invoiceNumber);
  return txn.End(st, r);
}

int32_t RecPayTranRemove(int16_t operation, int16_t hdrHandle, int16_t lineHandle, int16_t oiHandle,
                         int32_t hdrFile, TagRecPayHeader* header, PostResult* r, KyOIHeader* oiHeader) {
  // Any header file other than kPayHeaderFile is handled as receivables; the line and open-item
  // files then follow from the same descriptor.
  const TranKindDesc& k = TranKindOf(hdrFile == kPayHeaderFile ? TranKind::kPayables : TranKind::kReceivables);
  return TranRemove(k, hdrFile, operation, hdrHandle, header, header->transNumber, sizeof header->transNumber, r,
                    [&] {
                      int st = RecPayTranDetailsDelete(lineHandle, k.lineFile, header, r);
                      // Only an unposted transaction takes its open item with it. For a posted one
                      // the lines go and the open item stays.
                      if (!Done(st) || !NotPosted(header->posted)) return st;
                      return RecPayTranOpenInvRemove(oiHandle, k.oiFile, header, r, oiHeader);
                    });
}

int32_t RecPayTranHeaderCheck(int16_t hdrHandle, int32_t file, const char* key, TagRecPayHeader* buffer,
                              PostResult* r) {
  char kb[nx::kMaxKeyLength] = {};
  KeyField(kb, key, sizeof buffer->transNumber);
  return HeaderCheck(hdrHandle, file, kb, buffer, sizeof *buffer, r);
}

int32_t RecPayTranDetailCheck(int16_t lineHandle, int32_t lineFile, const char* number, TagLedgerDetail* buffer,
                              PostResult* r) {
  char kb[nx::kMaxKeyLength];
  RecPayLineKey(kb, lineFile, number);
  char tran[kGLTranKeySize];
  std::memcpy(tran, kb, sizeof tran);
  return LineCheck(lineHandle, lineFile, kb, buffer, r, [&](const TagLedgerDetail& l) {
    return std::memcmp(l.journalCode, tran, sizeof tran) == 0;
  });
}

// ---------------------------------------------------------------- cash

int32_t CashTranOpenInvRemove(int16_t arOiHandle, int16_t apOiHandle, const TagCashDetail* line, PostResult* r,
                              KyOIHeader* apOiHeader, KyOIHeader* arOiHeader) {
  // Called before each cash line is deleted. Lines without an open item and ledger lines return 0,
  // as does a side whose handle is not open (0 or less), so the line itself is still deleted. Mind
  // the argument order: handles come receivables first, headers payables first.
  Clear(r);
  if (line->openItemId == 0 || line->source == kCashSourceGL) return 0;
  const bool receivables = line->source == kCashSourceReceivables;
  const int16_t handle = receivables ? arOiHandle : apOiHandle;
  if (handle <= 0) return 0;
  const int file = receivables ? kOIFileReceivables : kOIFilePayables;
  HistRun hist(kHistKindCash);
  Txn txn(file);
  if (int st = txn.Begin(r); st != 0) return st;
  // kOISourceCash limits the removal to details that cash made. An invoice's own detail carries
  // another source letter and is left in place.
  int st = OpenItemRemove(handle, file, line->openItemId, kOISourceCash, line, r,
                          receivables ? arOiHeader : apOiHeader);
  if (st != 0) KeyText(r, line->invoiceNumber, sizeof line->invoiceNumber);
  return txn.End(st, r);
}

int32_t CashTranDetailsDelete(int16_t lineHandle, int16_t arOiHandle, int16_t apOiHandle, const char* number,
                              PostResult* r, KyOIHeader* apOiHeader, KyOIHeader* arOiHeader) {
  char kb[nx::kMaxKeyLength];
  CashLineKey(kb, number);
  return LinesDelete<TagCashDetail>(
      lineHandle, kCashLineFile, kb, r, kTransNumberSize, SameTran(TranKindOf(TranKind::kCash), kb),
      [&](const TagCashDetail& l) {
        // Runs inside the walk's transaction and shares its block, so a failing open item stops
        // the walk before its line is deleted.
        return CashTranOpenInvRemove(arOiHandle, apOiHandle, &l, r, apOiHeader, arOiHeader);
      });
}

int32_t CashTranRemove(int16_t operation, int16_t hdrHandle, int16_t lineHandle, int16_t arOiHandle,
                       int16_t apOiHandle, TagCashHeader* header, PostResult* r, KyOIHeader* apOiHeader,
                       KyOIHeader* arOiHeader) {
  return TranRemove(TranKindOf(TranKind::kCash), kCashHeaderFile, operation, hdrHandle, header, header->transNumber,
                    sizeof header->transNumber, r, [&] {
                      return CashTranDetailsDelete(lineHandle, arOiHandle, apOiHandle, header->transNumber, r,
                                                   apOiHeader, arOiHeader);
                    });
}

int32_t CashTranHeaderCheck(int16_t hdrHandle, const char* number, TagCashHeader* buffer, PostResult* r) {
  char kb[nx::kMaxKeyLength] = {};
  KeyField(kb + kJournalCodeSize, number, kTransNumberSize);
  return HeaderCheck(hdrHandle, kCashHeaderFile, kb, buffer, sizeof *buffer, r);
}

int32_t CashTranDetailCheck(int16_t lineHandle, const char* number, TagCashDetail* buffer, PostResult* r) {
  char kb[nx::kMaxKeyLength];
  CashLineKey(kb, number);
  return LineCheck(lineHandle, kCashLineFile, kb, buffer, r, SameTran(TranKindOf(TranKind::kCash), kb));
}

// ---------------------------------------------------------------- documents

int32_t DocKindFromType(int32_t lineFile, char kind) {
  if (kind == kDocTypeInvoice) return lineFile == kDocInvoiceLineFile ? kDocInvoice : kDocReceiving;
  if (kind == kDocTypeOrder) return kDocPurchaseOrder;
  return lineFile == kDocInvoiceLineFile ? kDocSalesReturn : kDocPurchaseReturn;
}

// Only two slots are in use: a date outside the next year, an older one too, counts as this year.
// So does a date of 0, without a period lookup.
int32_t DocYearIndex(int32_t date) {
  if (date == 0) return kItemThisYearSlot;
  PeriodInfo info{};
  PeriodInfoGet(0, date, &info);
  return info.nextYear ? kItemNextYearSlot : kItemThisYearSlot;
}

int DocOrderLineOpen(PurchLineCtx* ctx, const int32_t* lineNumber, int16_t orderHandle, int16_t lineHandle,
                     int bias) {
  return PurchOrderLineOpen(ctx, lineNumber, orderHandle, lineHandle, bias);
}

int DocOrderLineClose(PurchLineCtx* ctx, int writeHeader, int writeLine) {
  return PurchOrderLineClose(ctx, writeHeader, writeLine);
}

// Changes only the record in memory; DocLineProdUndo writes it. Receivings and invoices count by
// quantity shipped and are taken back with c = -1, the others by quantity ordered with c = 1.
// Undoing a receiving of 5 takes 20 on hand to 15; undoing a purchase return of 5 takes it to 25.
int32_t DocLineProdEffectUndo(int32_t docKind, int32_t yearSlot, TagProduct* p, const TagBiPoDetail* line,
                              const PurchLineCtx* orderLine) {
  const bool shipped = docKind == kDocReceiving || docKind == kDocInvoice;
  const double q = shipped ? line->QtyShipped : line->QtyOrdered;
  const double c = shipped ? -1.0 : 1.0;
  // A product type of 0 reads as a normal product.
  const bool normal = p->productType == kProdTypeNormal || p->productType == 0;
  // Tested before anything is changed, so a refusal leaves the product as it was. With 20 on hand,
  // 16 committed and a receiving of 5, 15 would be left for 16 and the removal is refused. For a
  // sales return the same test keeps committed plus q within the quantity on hand.
  if ((docKind == kDocReceiving || docKind == kDocSalesReturn) && normal &&
      p->quantityOnHand - q < p->quantityCommitted)
    return kRemoveErrShortStock;
  // A year slot out of range skips only the history figures; stock and value are still corrected.
  const bool slotValid = yearSlot >= 0 && yearSlot < kItemHistorySlots;

  if (docKind == kDocReceiving || docKind == kDocPurchaseReturn) {
    // For purchasing lines the extended amount is the line's cost.
    const double cost = line->ExtendedAmount;
    p->quantityOnHand += c * q;
    p->inventoryValue += c * cost;
    if (slotValid) {
      p->historyQtyPurchased[yearSlot] += c * q;
      p->historyPurchases[yearSlot] += c * cost;
    }
    if (docKind == kDocReceiving && orderLine && orderLine->lineRead) {
      // The order line has already had this receipt taken off by DocTranLineUndo. Say 10 were
      // ordered and 12 received, 5 of them here: shipped is now 7, open is 3, and only min(5, 3) =
      // 3 goes back on order, because the excess was never on order.
      const double open = orderLine->line.QtyOrdered - orderLine->line.QtyShipped;
      p->quantityOnOrder += std::min(q, open);
      if (p->quantityOnOrder < 0) p->quantityOnOrder = 0;
    }
  }
  // Undoing an invoice of 5 takes 12 committed down to 7; undoing a sales return puts its quantity
  // back.
  if (docKind == kDocInvoice || docKind == kDocSalesReturn) p->quantityCommitted += c * q;
  if (docKind == kDocPurchaseOrder) {
    // What its receipts took has already left the quantity on order.
    const double outstanding = line->QtyOrdered - line->QtyShipped;
    // An order of 10 with 4 received takes off the remaining 6. A line received in full or beyond
    // takes off nothing.
    if (outstanding > 0) p->quantityOnOrder -= outstanding;
    if (p->quantityOnOrder < 0) p->quantityOnOrder = 0;
  }
  // Repeated additions of fractions can leave a tiny remainder where the sum should be nothing; it
  // is snapped to exactly 0 before the record is written.
  for (double* v : {&p->inventoryValue, &p->quantityOnHand, &p->quantityCommitted, &p->quantityOnOrder})
    if (PkIsZero(*v)) *v = 0;
  return 0;
}

// Its parameters match DocLineCallback, so DocTranLineUndo can call it for each line. A missing
// product gives kKeyNotFound, which the caller accepts, so lines of products no longer on file can
// still be removed.
int16_t DocLineProdUndo(int16_t productHandle, int32_t docKind, int32_t yearSlot, TagBiPoDetail* line,
                        PostResult* r, PurchLineCtx* orderLine) {
  Fill(r, kProductFile, nx::kOpGetEqual);
  KeyText(r, line->ItemCode, sizeof line->ItemCode);
  int16_t st = 0;
  {
    KeyPath kp(productHandle, 0);
    char kb[nx::kMaxKeyLength] = {};
    std::memcpy(kb, line->ItemCode, sizeof line->ItemCode);
    TagProduct p{};
    // The record is read under a lock so that the quantities computed from it are still current
    // when it is written back.
    st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, productHandle, kb, &p, sizeof p);
    if (st == nx::kOk) {
      int e = DocLineProdEffectUndo(docKind, yearSlot, &p, line, orderLine);
      if (e != 0) {
        st = static_cast<int16_t>(e);
        // ownError tells a refusal by the stock rule apart from a status of the record manager.
        r->ownError = e;
      } else {
        r->operation = nx::kOpUpdate;
        st = NxWrite(nx::kOpUpdate, productHandle, nullptr, &p, sizeof p);
      }
    }
  }
  r->status = st;
  // Reached on every outcome, whether the product was missing, refused or updated, so no lock
  // outlives the call.
  NxUnlock(nx::kOpUnlockAll, productHandle, 0);
  return st;
}

int32_t DocTranLineUndo(int16_t productHandle, int32_t lineFile, int32_t docKind, int32_t yearSlot,
                        TagBiPoDetail* line, DocLineCallback callback, PostResult* r) {
  // Without a callback, as for posted documents, nothing below applies and the line is simply
  // deleted. The order is involved only for receiving lines of type invoice, not for purchase
  // returns.
  const bool receiving = callback && lineFile == kDocReceivingLineFile && line->DocType == kDocTypeInvoice;
  PurchLineCtx ctx{};
  if (receiving) {
    // The received quantity goes back to its order line.
    if (!PurchOrderLineOpen(&ctx, &line->OrderLineId, 0, 0, 0) && ctx.status != nx::kKeyNotFound) {
      // Taken before the context is closed. It decides whether the block reports a failed read of
      // the order line or a failed open of the order files.
      const bool opened = ctx.orderHandle != 0 && ctx.lineHandle != 0;
      PurchOrderLineClose(&ctx, 0, 0);
      Fill(r, opened ? kDocOrderLineFile : kDocOrderHeaderFile, opened ? nx::kOpGetEqual : kOpOpen);
      r->status = opened && ctx.status ? ctx.status : nx::kFileNotFound;
      KeyText(r, line, kBiPoHeaderKeySize);
      return r->status;
    }
    if (ctx.lineRead && ctx.headerRead) {
      // Must come before the callback, which works out the quantity on order from these figures.
      // Ordered 10, shipped 8 and a receipt of 3 give shipped 5 and back-ordered 5; an order still
      // over-received gets 0.
      ctx.line.QtyShipped -= line->QtyShipped;
      const double open = ctx.line.QtyOrdered - ctx.line.QtyShipped;
      ctx.line.QtyBackOrdered = open > 0 ? open : 0;
    }
  }
  if (callback && (line->LineKind == kLineProduct || line->LineKind == kLineNegativeStock)) {
    int cb = callback(productHandle, docKind, yearSlot, line, r, receiving ? &ctx : nullptr);
    if (!Done(cb)) {
      // Closes without writing either record, so the order quantities changed in memory are
      // dropped.
      if (receiving) PurchOrderLineClose(&ctx, 0, 0);
      return cb;
    }
  }
  if (receiving) {
    // A kKeyNotFound accepted at the open would otherwise look like a failed write after the
    // close.
    ctx.status = 0;
    PurchOrderLineClose(&ctx, 0, 1);
    if (ctx.status != 0) {
      Fill(r, kDocOrderLineFile, nx::kOpUpdate);
      r->status = ctx.status;
      KeyText(r, line, kBiPoHeaderKeySize);
      return r->status;
    }
  }
  return 0;
}

// A walk of its own instead of LinesDelete, because each line is undone before it is deleted. An
// undo that fails rolls back the lines already deleted along with their effects.
int32_t DocTranDetailsDelete(int16_t lineHandle, int16_t productHandle, int32_t lineFile, char kind,
                             const char* number, int32_t sequence, int32_t docDate, DocLineCallback callback,
                             PostResult* r) {
  const int32_t docKind = DocKindFromType(lineFile, kind);
  const int32_t slot = DocYearIndex(docDate);
  char doc[nx::kMaxKeyLength];
  // Kept apart from kb, which is rebuilt and handed to the reads on each round.
  DocKey(doc, kind, number, sequence);
  auto belongs = [&](const TagBiPoDetail& l) { return std::memcmp(&l, doc, kBiPoHeaderKeySize) == 0; };
  char kb[nx::kMaxKeyLength];
  DocLineKey(kb, kind, number, sequence);

  Fill(r, lineFile, nx::kOpGetGreaterOrEqual);
  Txn txn(lineFile);
  if (int st = txn.Begin(r); st != 0) return st;
  KeyPath kp(lineHandle, 0);
  TagBiPoDetail line{};
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, lineHandle, kb, &line, sizeof line);
  while (st == nx::kOk && belongs(line)) {
    if (int undo = DocTranLineUndo(productHandle, lineFile, docKind, slot, &line, callback, r); undo != 0)
      return txn.End(undo, r);
    Fill(r, lineFile, nx::kOpDelete);
    st = NxWrite(nx::kOpDelete, lineHandle, nullptr, &line, sizeof line);
    if (st != nx::kOk) break;
    // Seeks from the lowest line number again instead of asking for the next record. As the line
    // just handled is gone, the search lands on the next remaining one, wherever the undo left the
    // file's position.
    DocLineKey(kb, kind, number, sequence);
    r->operation = nx::kOpGetGreaterOrEqual;
    st = NxRead(nx::kOpGetGreaterOrEqual, lineHandle, kb, &line, sizeof line);
  }
  if (st != nx::kOk) KeyText(r, &line, kBiPoHeaderKeySize);
  r->status = st;
  return txn.End(st, r);
}

int32_t DocOpenInvRemove(int16_t oiHandle, int16_t oiFile, const TagBiPoHeader* header, PostResult* r,
                         KyOIHeader* oiHeader) {
  HistRun hist(oiFile == kOIFileReceivables ? kHistKindBilling : kHistKindPurchasing);
  Fill(r, oiFile, 0);
  Txn txn(oiFile);
  if (int st = txn.Begin(r); st != 0) return st;
  int st = 0;
  // A document can have two open items, its own and one for an advance; an id of 0 means there is
  // none.
  for (int32_t id : {header->openItemId, header->advOpenItemId}) {
    if (id == 0) continue;
    st = OpenItemRemove(oiHandle, oiFile, id, kOISourceBilling, header, r, oiHeader);
    if (st == nx::kKeyNotFound) continue;  // already gone: the other one still goes
    if (st != 0) {
      KeyText(r, header->docNumber, sizeof header->docNumber);
      break;
    }
  }
  // Needed when the last item looked for was already gone: that is no failure of the removal, and
  // the caller would otherwise get a nonzero status.
  if (st == nx::kKeyNotFound) st = 0;
  r->status = st;
  return txn.End(st, r);
}

int32_t DocTranRemove(int16_t operation, int16_t hdrHandle, int16_t lineHandle, int16_t oiHandle,
                      int16_t productHandle, int32_t hdrFile, DocLineCallback callback, TagBiPoHeader* header,
                      PostResult* r, KyOIHeader* oiHeader) {
  // A header file that is neither invoice nor receiving is treated as an order. Receivings share
  // the payables open-item file.
  const TranKindDesc& k = TranKindOf(hdrFile == kDocInvoiceHeaderFile     ? TranKind::kInvoice
                                    : hdrFile == kDocReceivingHeaderFile ? TranKind::kReceiving
                                                                         : TranKind::kOrder);
  const int16_t oiFile = hdrFile == kDocInvoiceHeaderFile ? kOIFileReceivables : kOIFilePayables;
  // The document type and number name it in a report.
  constexpr size_t kKeyText = offsetof(TagBiPoHeader, receiptNumber);
  return TranRemove(k, hdrFile, operation, hdrHandle, header, header, kKeyText, r, [&] {
    const bool unposted = NotPosted(header->posted);
    // Passing no callback for a posted document deletes its lines but leaves product and order
    // quantities alone.
    int st = DocTranDetailsDelete(lineHandle, productHandle, k.lineFile, header->docType, header->docNumber,
                                  header->receiptNumber, header->docDate, unposted ? callback : nullptr, r);
    // Orders stop here, as do posted documents: their open items are not touched.
    if (!Done(st) || !unposted || hdrFile == kDocOrderHeaderFile) return st;
    return DocOpenInvRemove(oiHandle, oiFile, header, r, oiHeader);
  });
}

int32_t DocHeaderCheck(int16_t hdrHandle, int16_t file, char kind, const char* number, int32_t sequence,
                       TagBiPoHeader* buffer, PostResult* r) {
  char kb[nx::kMaxKeyLength];
  DocKey(kb, kind, number, sequence);
  int st = HeaderCheck(hdrHandle, file, kb, buffer, sizeof *buffer, r);
  // Outside the invoice file, a number not found under its own type is tried again as an order. On
  // success buffer can therefore hold an order, so callers should look at its docType.
  if (st != nx::kKeyNotFound || file == kDocInvoiceHeaderFile) return st;
  DocKey(kb, kDocTypeOrder, number, sequence);
  if (file != kDocReceivingHeaderFile) return HeaderCheck(hdrHandle, file, kb, buffer, sizeof *buffer, r);
  // Receivings and their orders live in different files.
  PurchDocKey key{};
  // PurchDocKey takes the same bytes DocKey lays down. The block is filled for the order header
  // file, since that is where this second lookup happens.
  std::memcpy(&key, kb, sizeof key);
  Fill(r, kDocOrderHeaderFile, nx::kOpGetEqual);
  KeyText(r, kb, sizeof key);
  r->status = PurchOrderRead(0, &key, buffer);
  return r->status;
}

int32_t DocDetailCheck(int16_t lineHandle, int16_t lineFile, char kind, const char* number, int32_t sequence,
                       TagBiPoDetail* buffer, PostResult* r) {
  char kb[nx::kMaxKeyLength];
  DocLineKey(kb, kind, number, sequence);
  char doc[kBiPoHeaderKeySize];
  // Saved before the read for the same reason as in the walks: kb goes to NxRead as a writable
  // buffer.
  std::memcpy(doc, kb, sizeof doc);
  return LineCheck(lineHandle, lineFile, kb, buffer, r,
                   [&](const TagBiPoDetail& l) { return std::memcmp(&l, doc, sizeof doc) == 0; });
}

// ---------------------------------------------------------------- assembly

int32_t AssmTranDetailsDelete(int16_t lineHandle, const char* code, PostResult* r) {
  char kb[nx::kMaxKeyLength];
  AssmLineKey(kb, code);
  return LinesDelete<TagAssmDetail>(lineHandle, kAssemblyLineFile, kb, r, kAssmTranNumberSize,
                                    SameTran(TranKindOf(TranKind::kAssembly), kb), NoStep);
}

// Assembly has no open items, so the work is the line walk alone; product quantities are not
// changed here.
int32_t AssmTranRemove(int16_t operation, int16_t hdrHandle, int16_t lineHandle, TagAssmHeader* header,
                       PostResult* r) {
  return TranRemove(TranKindOf(TranKind::kAssembly), kAssemblyHeaderFile, operation, hdrHandle, header,
                    header->TranNumber, sizeof header->TranNumber, r,
                    [&] { return AssmTranDetailsDelete(lineHandle, header->TranNumber, r); });
}

int32_t AssmTranHeaderCheck(int16_t hdrHandle, const char* code, TagAssmHeader* buffer, PostResult* r) {
  char kb[nx::kMaxKeyLength];
  AssmKey(kb, code);
  return HeaderCheck(hdrHandle, kAssemblyHeaderFile, kb, buffer, sizeof *buffer, r);
}

int32_t AssmTranDetailCheck(int16_t lineHandle, const char* code, TagAssmDetail* buffer, PostResult* r) {
  char kb[nx::kMaxKeyLength];
  AssmLineKey(kb, code);
  return LineCheck(lineHandle, kAssemblyLineFile, kb, buffer, r, SameTran(TranKindOf(TranKind::kAssembly), kb));
}

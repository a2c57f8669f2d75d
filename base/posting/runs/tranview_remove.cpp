// A line and its header are deleted under one transaction: deleting the line
// first and stopping on a failed header delete would leave a header without
// lines behind.
#include "posting/runs/tranview_remove.h"

#include <cstring>

#include "core/datafiletable.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "posting/runs/tran_remove.h"
#include "records/recpay_record.h"

namespace {

// Not found and end of file pass as success, because the record a step was to remove or look for
// is simply not there. Any other nonzero status is a real failure.
bool Done(int st) { return st == 0 || st == nx::kKeyNotFound || st == nx::kEndOfFile; }
// A zero byte counts as unposted, like either case of the letter. Any other value counts as
// posted, and the removals below then leave product effects and open items alone.
bool Unposted(char flag) { return flag == 'N' || flag == 'n' || flag == 0; }

// Only these three fields are overwritten; key text left in the result by an earlier step stays as
// it was.
void Note(PostResult* r, int file, int operation, int status) {
  r->fileId = file;
  r->operation = operation;
  r->status = status;
}

// The record's position goes in where a key would. The read also makes the record current on the
// handle, which the delete that follows relies on.
template <class Line>
int LineRead(int16_t handle, int file, uint32_t position, Line* line, PostResult* r) {
  uint32_t at = position;
  const int st = NxRead(nx::kOpGetDirect, handle, &at, line, sizeof *line);
  if (st != 0) Note(r, file, nx::kOpGetDirect, st);
  return st;
}

// Takes no key: whatever record is current on the handle goes, so the caller must have read that
// very record last on this handle.
int Delete(int16_t handle, int file, void* record, int size, PostResult* r) {
  const int st = NxWrite(nx::kOpDelete, handle, nullptr, record, size);
  if (st != 0) Note(r, file, nx::kOpDelete, st);
  return st;
}

// Work under one transaction: a failure rolls back, success commits.
template <class Work>
int InOneTransaction(int file, PostResult* r, Work work) {
  *r = PostResult{};
  TxnScope txn(file);
  if (int st = txn.Begin(); st != 0) {
    // A failed begin is recorded as operation 19 and a failed commit as 20, both against the file
    // passed in. Failures inside the work are recorded by the step that failed.
    Note(r, file, 19, st);
    return st;
  }
  const int st = work();
  // Every nonzero status rolls back, 4 and 9 included, so the work must turn those into 0 itself
  // wherever they mean that nothing was left to do.
  if (st != 0) {
    txn.Abort();
    return st;
  }
  const int c = txn.Commit();
  if (c != 0) Note(r, file, 20, c);
  return c;
}

// What differs between the families when one line goes: before (what
// hangs on the line), other (0 while the transaction keeps a line), owner
// (the line's header made current on the header handle) and last (what
// hangs on the header before it goes with its last line).
template <class Line, class Header, class Before, class Other, class Owner, class Last>
int LineRemove(int16_t hdrHandle, int hdrFile, int16_t lineHandle, int lineFile, uint32_t position, PostResult* r,
               Before before, Other other, Owner owner, Last last) {
  return InOneTransaction(lineFile, r, [&]() -> int {
    Line line{};
    if (int st = LineRead(lineHandle, lineFile, position, &line, r); st != 0) return st;
    // What hangs on the line goes first, while the line is still on file. A refusal here, such as
    // short stock, ends the work before anything is deleted.
    int st = before(&line);
    if (!Done(st)) return st;
    // The line is made current again: what came before may have moved it.
    if (st = LineRead(lineHandle, lineFile, position, &line, r); st != 0) return st;
    if (st = Delete(lineHandle, lineFile, &line, sizeof line, r); st != 0) return st;
    // Asked after the delete, so the line just removed cannot be found as its own neighbour. The
    // copy in memory still supplies the key.
    st = other(line);
    // Another line remains, so the header stays. With three lines, the first two removals end here
    // and only the third goes on to the header.
    if (st == 0) return 0;
    if (!Done(st)) return st;
    Header header{};
    // This read leaves the header current on its handle for the delete at the end, so the last
    // step must not move that handle.
    st = owner(line, &header);
    // The result may still carry the 4 or 9 of this lookup although the removal succeeds; the
    // returned status is what tells success.
    if (Done(st) && st != 0) return 0;  // a line without a header: nothing more to go
    if (st != 0) return st;
    st = last(header);
    if (!Done(st)) return st;
    return Delete(hdrHandle, hdrFile, &header, sizeof header, r);
  });
}

// Takes a pointer or a reference alike, so it can stand for the step before the line goes as well
// as for the one before the header goes.
auto Nothing = [](const auto&) { return 0; };

// The committed quantity of a stocked product moved by delta; a product no
// longer on file, or one not stocked, is passed over.
int CommittedShift(int16_t productHandle, const char* code, size_t size, double delta, PostResult* r) {
  // The code is copied into a zero-filled buffer of the largest key size instead of handing the
  // record's own field over as the key.
  char kb[nx::kMaxKeyLength] = {};
  std::memcpy(kb, code, size);
  TagProduct p{};
  int st = NxRead(nx::kOpGetEqual, productHandle, kb, &p, sizeof p);
  if (st == nx::kKeyNotFound) return 0;
  if (st != 0) {
    Note(r, kProductFile, nx::kOpGetEqual, st);
    return st;
  }
  // A product type of 0 is treated as stocked, along with the normal and negative-stock types.
  const bool stocked = p.productType == kProdTypeNormal || p.productType == kProdTypeNegative || p.productType == 0;
  if (!stocked) return 0;
  p.quantityCommitted += delta;
  st = NxWrite(nx::kOpUpdate, productHandle, nullptr, &p, sizeof p);
  if (st != 0) Note(r, kProductFile, nx::kOpUpdate, st);
  return st;
}

// An assembly line's quantity back to its product: the short part was never
// taken, so only needed less short counts.
int AssmLineProdUndo(int16_t productHandle, char direction, const TagAssmDetail& line, PostResult* r) {
  const double q = line.Needed - line.ShortQty;
  return CommittedShift(productHandle, line.ComponentCode, sizeof line.ComponentCode,
                        direction == kAssmDirectionAssemble ? -q : q, r);
}

// A disassembly reserved only its assembled product (its units per buying
// measure times the quantity): that reservation goes back, the components
// were never reserved.
int AssmDisassemblyUndo(int16_t productHandle, const TagAssmHeader& header, PostResult* r) {
  return CommittedShift(productHandle, header.AssemblyCode, sizeof header.AssemblyCode,
                        -header.Quantity * (header.BuyFraction > 0 ? header.BuyFraction : 1), r);
}

// The refusal from the product undo reaches the caller unchanged through the line removal, so the
// view's name for it must keep the same value.
static_assert(kTranViewShortStock == kRemoveErrShortStock);

}  // namespace

// Journal code and number together name the transaction, so a line with the same number in another
// journal does not keep the header on file.
int32_t GLTranLineRemove(int16_t hdrHandle, int16_t lineHandle, uint32_t linePosition, PostResult* r) {
  return LineRemove<TagLedgerDetail, TagGLHeader>(
      hdrHandle, kGLHeaderFile, lineHandle, kGLLineFile, linePosition, r, Nothing,
      [&](const TagLedgerDetail& l) {
        TagLedgerDetail other{};
        return GLTranDetailCheck(lineHandle, l.journalCode, l.transNumber, &other, r);
      },
      [&](const TagLedgerDetail& l, TagGLHeader* h) {
        return GLTranHeaderCheck(hdrHandle, l.journalCode, l.transNumber, h, r);
      },
      Nothing);
}

// The handles come receivables first but the open-item headers payables first. Each pair shares
// one type, so a swap would compile unnoticed.
int32_t CashTranLineRemove(int16_t hdrHandle, int16_t lineHandle, int16_t arOiHandle, int16_t apOiHandle,
                           uint32_t linePosition, PostResult* r, KyOIHeader* apOiHeader, KyOIHeader* arOiHeader) {
  return LineRemove<TagCashDetail, TagCashHeader>(
      hdrHandle, kCashHeaderFile, lineHandle, kCashLineFile, linePosition, r,
      [&](const TagCashDetail* l) {
        // Cash open items belong to single lines, so they go with each line and not only with the
        // last one.
        return CashTranOpenInvRemove(arOiHandle, apOiHandle, l, r, apOiHeader, arOiHeader);
      },
      [&](const TagCashDetail& l) {
        TagCashDetail other{};
        return CashTranDetailCheck(lineHandle, l.transNumber, &other, r);
      },
      [&](const TagCashDetail& l, TagCashHeader* h) { return CashTranHeaderCheck(hdrHandle, l.transNumber, h, r); },
      Nothing);
}

int32_t RecPayTranLineRemove(int16_t hdrHandle, int16_t lineHandle, int16_t oiHandle, int32_t hdrFile,
                             uint32_t linePosition, PostResult* r, KyOIHeader* oiHeader) {
  // Any header file other than the payables one is handled as receivables, for the lines and the
  // open items alike.
  const bool payables = hdrFile == kPayHeaderFile;
  const int lineFile = payables ? kPayLineFile : kRecLineFile;
  const int oiFile = payables ? kOIFilePayables : kOIFileReceivables;
  return LineRemove<TagLedgerDetail, TagRecPayHeader>(
      hdrHandle, hdrFile, lineHandle, lineFile, linePosition, r, Nothing,
      [&](const TagLedgerDetail& l) {
        TagLedgerDetail other{};
        return RecPayTranDetailCheck(lineHandle, lineFile, l.transNumber, &other, r);
      },
      [&](const TagLedgerDetail& l, TagRecPayHeader* h) {
        return RecPayTranHeaderCheck(hdrHandle, hdrFile, l.transNumber, h, r);
      },
      [&](const TagRecPayHeader& h) {
        // The open item belongs to the header, so it goes only once the last line has gone. A
        // posted transaction keeps its item, and the 0 lets the header be deleted.
        return Unposted(h.posted) ? RecPayTranOpenInvRemove(oiHandle, oiFile, &h, r, oiHeader) : 0;
      });
}

int32_t DocTranLineRemove(int16_t hdrHandle, int16_t lineHandle, int16_t oiHandle, int16_t productHandle,
                          int32_t hdrFile, uint32_t linePosition, PostResult* r, KyOIHeader* oiHeader) {
  // A header file that is neither invoices nor orders is taken as receivings.
  const int lineFile = hdrFile == kDocInvoiceHeaderFile     ? kDocInvoiceLineFile
                       : hdrFile == kDocOrderHeaderFile     ? kDocOrderLineFile
                                                            : kDocReceivingLineFile;
  const int oiFile = hdrFile == kDocInvoiceHeaderFile ? kOIFileReceivables : kOIFilePayables;
  // The header of the line itself, never the order a receiving came from.
  auto header = [&](const TagBiPoDetail& l, TagBiPoHeader* h) {
    int st = DocHeaderCheck(hdrHandle, int16_t(hdrFile), l.DocType, l.DocNumber, l.ReceiptNo, h, r);
    // The lookup falls back to the purchase order when a receiving has no header. The order's kind
    // 'O' then differs from the line's, and answering not found keeps the order from being deleted
    // as if it were the receiving's header.
    if (st == 0 && h->docType != l.DocType) st = nx::kKeyNotFound;
    return st;
  };
  return LineRemove<TagBiPoDetail, TagBiPoHeader>(
      hdrHandle, hdrFile, lineHandle, lineFile, linePosition, r,
      [&](TagBiPoDetail* l) {
        TagBiPoHeader h{};
        int st = header(*l, &h);
        // A line without a header has no effects taken back, since kind, date and posted flag come
        // from the header, but the line itself is still deleted.
        if (st != 0) return Done(st) ? 0 : st;
        if (!Unposted(h.posted) || (l->LineKind != kLineProduct && l->LineKind != kLineNegativeStock)) return 0;
        return DocTranLineUndo(productHandle, lineFile, DocKindFromType(lineFile, h.docType),
                               DocYearIndex(h.docDate), l, &DocLineProdUndo, r);
      },
      [&](const TagBiPoDetail& l) {
        TagBiPoDetail other{};
        // The receipt number is part of the lookup, so lines of another receipt under the same
        // document number do not keep this header.
        return DocDetailCheck(lineHandle, int16_t(lineFile), l.DocType, l.DocNumber, l.ReceiptNo, &other, r);
      },
      header,
      [&](const TagBiPoHeader& h) {
        // Orders make no open item.
        if (!Unposted(h.posted) || hdrFile == kDocOrderHeaderFile) return 0;
        return DocOpenInvRemove(oiHandle, int16_t(oiFile), &h, r, oiHeader);
      });
}

int32_t AssmTranLineRemove(int16_t hdrHandle, int16_t lineHandle, uint32_t linePosition, PostResult* r) {
  return LineRemove<TagAssmDetail, TagAssmHeader>(
      hdrHandle, kAssemblyHeaderFile, lineHandle, kAssemblyLineFile, linePosition, r, Nothing,
      [&](const TagAssmDetail& l) {
        TagAssmDetail other{};
        return AssmTranDetailCheck(lineHandle, l.TranNumber, &other, r);
      },
      [&](const TagAssmDetail& l, TagAssmHeader* h) { return AssmTranHeaderCheck(hdrHandle, l.TranNumber, h, r); },
      Nothing);
}

int32_t GLTranWholeRemove(int16_t hdrHandle, int16_t lineHandle, TagGLHeader* header, PostResult* r) {
  // The delete operation also selects the form of removal: the header is deleted, not marked, and
  // must be current on its handle. Unlike the line removals, this may return 4 or 9 on success.
  return GLTranRemove(nx::kOpDelete, hdrHandle, lineHandle, header, r);
}

int32_t CashTranWholeRemove(int16_t hdrHandle, int16_t lineHandle, int16_t arOiHandle, int16_t apOiHandle,
                            TagCashHeader* header, PostResult* r) {
  return CashTranRemove(nx::kOpDelete, hdrHandle, lineHandle, arOiHandle, apOiHandle, header, r, nullptr, nullptr);
}

int32_t RecPayTranWholeRemove(int16_t hdrHandle, int16_t lineHandle, int16_t oiHandle, int32_t hdrFile,
                              TagRecPayHeader* header, PostResult* r) {
  return RecPayTranRemove(nx::kOpDelete, hdrHandle, lineHandle, oiHandle, hdrFile, header, r, nullptr);
}

int32_t DocTranWholeRemove(int16_t hdrHandle, int16_t lineHandle, int16_t oiHandle, int16_t productHandle,
                           int32_t hdrFile, TagBiPoHeader* header, PostResult* r) {
  return DocTranRemove(nx::kOpDelete, hdrHandle, lineHandle, oiHandle, productHandle, hdrFile, &DocLineProdUndo,
                       header, r, nullptr);
}

int32_t AssmTranWholeRemove(int16_t hdrHandle, int16_t lineHandle, int16_t productHandle, TagAssmHeader* header,
                            PostResult* r) {
  // The header's position: the line walk below reads the header file's
  // neighbours through the checks, and the delete needs it current.
  uint32_t at = 0;
  if (int st = NxPosition(nx::kOpGetPosition, hdrHandle, &at); st != 0) {
    *r = PostResult{};
    Note(r, kAssemblyHeaderFile, nx::kOpGetPosition, st);
    return st;
  }
  // The removal called at the end joins this transaction, so the product updates made first are
  // rolled back if it fails.
  return InOneTransaction(kAssemblyHeaderFile, r, [&]() -> int {
    if (header->PostedFlag == 'N' && header->Direction != kAssmDirectionAssemble) {
      if (int st = AssmDisassemblyUndo(productHandle, *header, r); st != 0) return st;
    } else if (header->PostedFlag == 'N') {
      TagAssmDetail line{};
      // Besides answering whether lines exist, this leaves the line handle on one of them, from
      // where the loop reads on.
      int st = AssmTranDetailCheck(lineHandle, header->TranNumber, &line, r);
      char kb[nx::kMaxKeyLength] = {};
      // The walk ends at the first line of another transaction, at the end of the file, or at once
      // when there are no lines.
      while (st == 0 && std::memcmp(line.TranNumber, header->TranNumber, sizeof line.TranNumber) == 0) {
        // The product is read and updated on its own handle, so the line handle keeps its place
        // for the next read.
        if (st = AssmLineProdUndo(productHandle, header->Direction, line, r); st != 0) return st;
        st = NxRead(nx::kOpGetNext, lineHandle, kb, &line, sizeof line);
      }
      if (!Done(st)) {
        Note(r, kAssemblyLineFile, nx::kOpGetNext, st);
        return st;
      }
    }
    TagAssmHeader current{};
    if (int st = LineRead(hdrHandle, kAssemblyHeaderFile, at, &current, r); st != 0) return st;
    const int st = AssmTranRemove(nx::kOpDelete, hdrHandle, lineHandle, header, r);
    // Turned into 0 because a 4 or 9 passed on would make the enclosing transaction roll back a
    // removal that succeeded.
    return Done(st) ? 0 : st;
  });
}

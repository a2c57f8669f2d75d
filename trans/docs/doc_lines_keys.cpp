// The row keys of the lines page that write: saving the row's line with the
// product and order line it changed, putting in a new kit's component lines
// and an item's message lines, deleting a line or the whole document,
// serial numbers and on-the-fly assemblies, and a line put in between two
// others (moving later lines up when no number is free between them).
#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/dberror.h"
#include "core/syspref.h"
#include "core/heldnotices.h"
#include "core/messages.h"
#include "core/progress.h"
#include "core/transnumber.h"
#include "core/txnscope.h"
#include "docs/doc_accept.h"
#include "docs/doc_delete.h"
#include "docs/doc_kinds.h"
#include "docs/doc_kitlines.h"
#include "docs/doc_line.h"
#include "docs/doc_linebuild.h"
#include "docs/doc_lineinsert.h"
#include "docs/doc_lines.h"
#include "docs/doc_serial.h"
#include "docs/doc_strip.h"
#include "inventory/assembly_fly_screen.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "posting/assembly/assembly_lines.h"
#include "posting/documents/billing_calc.h"
#include "posting/documents/itemmsg_lines.h"
#include "records/itemmsg_record.h"
#include "records/prodtran_record.h"
#include "records/systempref_record.h"

namespace {

constexpr int kOrderLineCounter = 16;
constexpr int kMsgLinesDeleteDocumentAsk = 12471;  // the footer's question
constexpr int kMsgLineNotSerialised = 1339;
constexpr int kMsgLineNotAssembly = 1435;
constexpr int kMsgLineUnpostedPurchases = 1419;

int DetailFile(const DocSession& s) { return DocKindInfoOf(s.kind)->lineFile; }

bool Flag(char c) { return c == 'Y' || c == 'y' || c == 1; }
bool ProductLine(int lk) { return lk == kLineProduct || lk == kLineNegativeStock; }
bool LeaveKey(int32_t key) {
  return key == kPkKeyEnter || key == kPkKeyF10 || key == kPkKeyUp || key == kPkKeyDown || key == kPkKeyShiftF7 ||
         key == kPkKeyHome || key == kPkKeyEnd;
}
bool MessagesKind(int kind) { return kind == kDocInvoice || kind == kDocQuote; }

// The item has message rows that become lines of their own (not pop-ups).
bool LineMessagesExist(DocSession& s, const char* item) {
  std::vector<ItemMsgLine> lines;
  if (ItemMsgLinesRead(s.ItemMsgsHandle(), s.files[kDocSlotMessages], item, false, &lines) != 0) return false;
  for (const ItemMsgLine& l : lines)
    if (l.kind != kItemMsgPopup) return true;
  return false;
}

void StripShow(DocWindow* w) {
  DocTotalsStripShow(w->session.kind, &w->session.header, &w->form.window, w->session.serviceLayout);
}

// The handle on the row's stored line, for an update. 0 or the status.
int LinePlace(DocSession& s, TagBiPoDetail* into) {
  uint32_t pos = s.lines.rowPos[s.lines.currentRow];
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, &pos, sizeof pos);
  return NxRead(nx::kOpGetDirect, s.files[kDocSlotDetail], key, into, sizeof *into);
}

// The rows after k lines were put in below the current row: the saved line
// stays in sight and the cursor goes to the row after the last put in.
void ScrollAfterInsert(DocWindow* w, int32_t savedLineNo, int32_t k) {
  DocSession& s = w->session;
  DocLinesState& L = s.lines;
  if (L.currentRow + k + 1 < L.visibleRows) {
    L.currentRow += k;
    DocLinesLoad(s);
    return;
  }
  // The first line after the put-in ones that is neither description nor
  // hidden, then back a page of rows from it.
  const int16_t detail = s.files[kDocSlotDetail];
  BiPoLineKey key = DocLineKeyBuild(s.kind, DocHeaderKeyOf(s.header), static_cast<int16_t>(savedLineNo + 1));
  const BiPoLineKey walk = key;
  TagBiPoDetail line{};
  int32_t from = 0;
  int32_t last = savedLineNo;
  int st = NxRead(nx::kOpGetGreaterOrEqual, detail, &key, &line, sizeof line);
  while (st == 0 && DocLineBelongs(line, walk)) {
    last = line.LineNo;
    if (line.LineKind != kLineDescription && line.LineKind != kLineHidden) {
      from = line.LineNo;
      break;
    }
    st = NxRead(nx::kOpGetNext, detail, &key, &line, sizeof line);
  }
  int steps = L.visibleRows;
  if (from == 0) {
    from = last;
    steps = L.visibleRows - 1;
  }
  int32_t first = from;
  for (int i = 0; i < steps; ++i) {
    const int32_t before = DocLinePrevious(s, first);
    if (before == first) break;
    first = before;
  }
  L.firstShown = first;
  DocLinesLoad(s);
  L.currentRow = L.visibleRows > 0 ? L.visibleRows - 1 : 0;
}

// Kit components or message lines after the saved line, inside the caller's
// transaction. 0, or the status that stopped it (shown).
int DependentsInsert(DocSession& s, DocRowEdit& r, bool kit, bool msgs, int32_t* count) {
  *count = 0;
  if (kit) {
    int32_t n = 0;
    int st = 0;
    if (s.lines.assemblyNo[0] != '\0') {
      st = DocInsertAssmTranLines(s.kind, s.files[kDocSlotProducts], s.files[kDocSlotServices],
                                  s.files[kDocSlotDetail], &n, s.lines.assemblyNo, &r.line, &s.header);
      std::memset(s.lines.assemblyNo, 0, sizeof s.lines.assemblyNo);
    } else {
      st = DocInsertKitLines(s.kind, s.files[kDocSlotProducts], s.files[kDocSlotServices], s.files[kDocSlotDetail],
                             &n, &r.line, &s.header);
    }
    if (st != 0 && st != 1) return st;
    *count += n;
  }
  if (msgs) {
    int32_t n = 0;
    const int st = DocItemMsgsInsert(s.kind, s.ItemMsgsHandle(), s.files[kDocSlotMessages], s.files[kDocSlotDetail], &n, &r.line,
                                     &s.header);
    if (st != 0) return st;
    *count += n;
  }
  return 0;
}

// After a commit that put k lines in: line numbers, rows and the grid.
void DependentsShow(DocWindow* w, int32_t savedLineNo, int32_t k) {
  DocSession& s = w->session;
  if (k <= 0) return;
  s.lines.nextLineNo += 5 * k;
  ScrollAfterInsert(w, savedLineNo, k);
  DocLinesDrawAll(w);
  s.lines.firstRow = 0;
}

// The product (and a receiving's order line) the row changed. 0, or the
// status of the failed write (reported).
int ProductWrite(DocSession& s, DocRowEdit& r) {
  const int16_t products = s.files[kDocSlotProducts];
  if (r.product.code[0] == '\0') {
    // Not checked in this visit of the row: read it now, under the lock the
    // write needs, so the line is not left unwritten.
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, r.line.ItemCode, sizeof r.line.ItemCode);
    const int st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, products, key, &r.product, sizeof r.product);
    if (st != 0) {
      r.product = TagProduct{};
      MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
      return st;
    }
  }
  int st = NxWrite(nx::kOpUpdate, products, nullptr, &r.product, sizeof r.product);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpUpdate, kProductFile, 0);
    return st;
  }
  if (s.kind == kDocReceiving && r.orderLine.ItemCode[0] != '\0') {
    st = NxWrite(nx::kOpUpdate, s.files[kDocSlotOrderLines], nullptr, &r.orderLine, sizeof r.orderLine);
    if (st != 0) {
      MsgDbError(st, 1, nx::kOpUpdate, kDocOrderLineFile, 0);
      return st;
    }
  }
  return 0;
}

// A purchase-order line's id, once.
int OrderLineIdTake(DocSession& s, TagBiPoDetail* line) {
  if (s.kind != kDocPurchaseOrder) return 0;
  line->DocType = 'O';
  if (line->OrderLineId != 0) return 0;
  int n = 0;
  if (!TransNumberNextInt(kOrderLineCounter, s.files[kDocSlotGnrl], 1, &n)) return nx::kInvalidOperation;
  line->OrderLineId = n;
  return 0;
}

// The row's line written: an update of the stored line (read again and
// tried once more when another station changed it) or a new line at the
// end. 0, or the failure's status (reported).
int LineWrite(DocSession& s, TagBiPoDetail* line) {
  const int16_t detail = s.files[kDocSlotDetail];
  line->ReceiptNo = s.header.receiptNumber;
  line->PostedFlag = s.header.posted;
  if (int st = OrderLineIdTake(s, line)) return st;
  if (DocRowStored(s)) {
    line->LineNo = s.line.LineNo;
    TagBiPoDetail onFile{};
    int st = LinePlace(s, &onFile);
    if (st == 0) st = NxWrite(nx::kOpUpdate, detail, nullptr, line, sizeof *line);
    if (st == nx::kConflict) {
      st = LinePlace(s, &onFile);
      if (st == 0) st = NxWrite(nx::kOpUpdate, detail, nullptr, line, sizeof *line);
    }
    if (st != 0) MsgDbError(st, 1, nx::kOpUpdate, DetailFile(s), 0);
    return st;
  }
  std::memcpy(line->CustVendCode, s.header.custVendCode, sizeof line->CustVendCode);
  line->LineNo = static_cast<int16_t>(s.lines.insertedLineNo != 0 ? s.lines.insertedLineNo : s.lines.nextLineNo);
  int st = NxWrite(nx::kOpInsert, detail, nullptr, line, sizeof *line);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpInsert, DetailFile(s), 0);
    return st;
  }
  uint32_t pos = 0;
  st = NxPosition(nx::kOpGetPosition, detail, &pos);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetPosition, DetailFile(s), 0);
    return st;
  }
  s.lines.rowPos[s.lines.currentRow] = pos;
  return 0;
}

}  // namespace

int32_t DocLineSave(TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  if (!w || !w->rowEdit) return kPkStay;
  DocSession& s = w->session;
  DocRowEdit& r = *w->rowEdit;
  if (s.posted == 'Y' || r.line.LineKind == 0) return kPkEnd;
  const int32_t key = form->lastKey;
  DocRowRead(w, &r.line);
  const int lk = r.line.LineKind;
  const bool stored = DocRowStored(s);
  const bool leaving = LeaveKey(key);
  const bool kitProduct = ProductLine(lk) && Flag(r.product.kitFlag) && !DocKindIsPurchase(s.kind);
  if (!stored && !leaving && kitProduct) s.lines.kitPending = 1;
  if (!stored && !leaving && ProductLine(lk) && MessagesKind(s.kind) && LineMessagesExist(s, r.line.ItemCode))
    s.lines.msgsPending = 1;

  const TagBiPoHeader headerBefore = s.header;
  const TagBiPoDetail lineBefore = r.line;
  const uint32_t rowPosBefore = s.lines.rowPos[s.lines.currentRow];
  const int32_t nextBefore = s.lines.nextLineNo;
  const TagBiPoDetail beforeTax = r.line;
  BillingLineTaxCompute(&r.line, &r.line.Tax1, false);
  BillingLineTaxCompute(&r.line, &r.line.Tax2, false);
  BillingTotalsUpdate(&s.header, &r.line, &beforeTax);
  StripShow(w);

  const bool itemChanged = std::strncmp(r.line.ItemCode, s.lines.rowItem, sizeof r.line.ItemCode) != 0;
  const bool unchanged = std::memcmp(&r.line, &s.line, sizeof r.line) == 0;
  bool kit = false, msgs = false;
  if (unchanged) {
    kit = leaving && s.lines.kitPending && kitProduct;
    msgs = leaving && s.lines.msgsPending && MessagesKind(s.kind) && ProductLine(lk);
  } else if (leaving && itemChanged) {
    kit = kitProduct;
    msgs = MessagesKind(s.kind) && ProductLine(lk);
  }
  const bool blank = std::string(r.line.ItemCode, strnlen(r.line.ItemCode, sizeof r.line.ItemCode))
                         .find_first_not_of(' ') == std::string::npos;
  const bool writeProduct = ProductLine(lk) && s.kind != kDocRecurringInvoice && !unchanged;
  const bool writeLine = !unchanged && !blank;
  if (!writeProduct && !writeLine && !kit && !msgs) {
    if (unchanged) return kPkEnd;
    s.line = r.line;
    return kPkEnd;
  }

  int32_t inserted = 0;
  const int32_t savedLineNo = stored ? s.line.LineNo : s.lines.nextLineNo;
  int failed = 0;
  {
    // The product, the order line, the line and what hangs on it land
    // together, or none does and the row stays as typed.
    TxnScope txn(DetailFile(s));
    failed = txn.Begin();
    if (failed == 0 && writeProduct) failed = ProductWrite(s, r);
    if (failed == 0 && writeLine) {
      failed = LineWrite(s, &r.line);
      if (failed == 0 && !stored && s.lines.insertedLineNo == 0) s.lines.nextLineNo += 5;
    }
    if (failed == 0 && (kit || msgs)) failed = DependentsInsert(s, r, kit, msgs, &inserted);
    if (failed == 0) failed = txn.Commit();
    if (failed != 0) txn.Abort();
  }
  if (failed != 0) {
    if (failed == nx::kConflict) {
      // Changed by another station since read: its locks are let go so the
      // row can be checked again.
      NxUnlock(nx::kOpUnlockAll, s.files[kDocSlotProducts], 0);
      r.held = TagProduct{};
      if (s.kind == kDocReceiving) NxUnlock(nx::kOpUnlockAll, s.files[kDocSlotOrderLines], 0);
    }
    s.header = headerBefore;
    r.line = lineBefore;
    s.lines.rowPos[s.lines.currentRow] = rowPosBefore;
    s.lines.nextLineNo = nextBefore;
    StripShow(w);
    return kPkStay;
  }
  if (!stored && writeLine && s.lines.currentRow == 0) s.lines.firstShown = r.line.LineNo;
  s.lines.kitPending = s.lines.msgsPending = 0;
  s.line = r.line;
  DependentsShow(w, savedLineNo, inserted);
  return kPkEnd;
}

namespace {

bool FieldOne(TagForm* form) { return PkFieldCurrent(form) == kLfItem; }

// The stored line of the current row with its stock effect and what hangs on
// it, in one transaction. 1 gone, 32 the row stays.
int32_t LineDelete(DocWindow* w) {
  DocSession& s = w->session;
  TagForm* form = &w->form;
  DocRowEdit& r = *w->rowEdit;
  // The field left takes its effect first (a quantity its stock, a price its
  // amount), so the stock the deletion gives back is what the line took.
  const int32_t finished = FieldOne(form) ? DocLineItemCheck(form) : DocRowFieldFinish(form);
  if (finished != kPkGoOn && finished != kPkAccepted && finished != kPkEnd) return finished;
  if (DocLineSave(form) != kPkEnd) return kPkStay;
  TagBiPoDetail line{};
  if (!DocRowLineRead(s, s.lines.currentRow, &line)) return kPkStay;
  const TagBiPoHeader headerBefore = s.header;
  const TagBiPoDetail storedCopy = s.line;
  int failed = 0;
  {
    TxnScope txn(DetailFile(s));
    failed = txn.Begin();
    int reported = 0;
    if (failed == 0 && !DocLineStockUndo(s.kind, s.files[kDocSlotServices], s.files[kDocSlotProducts], s.yearSlot,
                                         &reported, &s.header, &line, nullptr))
      failed = -1;
    TagBiPoDetail onFile{};
    if (failed == 0) failed = LinePlace(s, &onFile);
    if (failed == 0) {
      failed = NxWrite(nx::kOpDelete, s.files[kDocSlotDetail], nullptr, &onFile, sizeof onFile);
      if (failed != 0) MsgDbError(failed, 1, nx::kOpDelete, DetailFile(s), 0);
    }
    // Kit components and item messages are description lines right after
    // a billing line; they go with it.
    if (failed == 0 && !DocKindIsPurchase(s.kind) && ProductLine(line.LineKind) &&
        (reported || (MessagesKind(s.kind) && LineMessagesExist(s, line.ItemCode))))
      failed = DocDeleteKitLines(s.kind, s.files[kDocSlotDetail], &line);
    if (failed == 0) failed = txn.Commit();
    if (failed != 0) txn.Abort();
  }
  if (failed != 0) {
    s.header = headerBefore;
    s.line = storedCopy;
    StripShow(w);
    return kPkStay;
  }
  s.line = TagBiPoDetail{};
  r.line = r.before = TagBiPoDetail{};
  s.lines.rowPos[s.lines.currentRow] = 0;
  DocLinesLoad(s);
  DocLinesDrawAll(w);
  StripShow(w);
  return kPkEnd;
}

}  // namespace

int32_t DocLineDelete(TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  if (!w || !w->rowEdit || w->session.posted == 'Y') return kPkStay;
  DocSession& s = w->session;
  const std::string item = PkFieldText(w->rowEdit->fields.data(), kLfItem);
  if (!DocRowStored(s) && item.find_first_not_of(' ') == std::string::npos) return kPkStay;
  return LineDelete(w);
}

int32_t DocDocumentDeleteKey(TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  if (!w || !w->rowEdit || w->session.posted == 'Y') return kPkStay;
  DocSession& s = w->session;
  DocRowEdit& r = *w->rowEdit;
  int choice = 2;
  if (MsgAsk(kMsgLinesDeleteDocumentAsk, kMsgOwnHelp, &choice, "Yes,No") != 0 || choice != 1) return kPkStay;
  // Deleted only within the working period, before anything is touched.
  if (DocWorkingPeriodCheck(&s, s.header.docDate) != kPkGoOn) return kPkStay;
  // The row's unsaved changes live in memory only: the deletion undoes the
  // stored lines, and the row's product is read again from the file.
  PkFieldSet(r.fields.data(), kLfAmount, "");
  const int failed = s.kind == kDocQuote
                         ? DocQuoteDelete(s.files[kDocSlotHeader], s.files[kDocSlotDetail], &s.header)
                         : DocDeleteCurrent(&s);
  if (failed == 0) {
    form->lastKey = kPkKeyF6;
    return kPkEnd;
  }
  if (ProductLine(r.line.LineKind) && r.product.code[0] != '\0') {
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, r.product.code, sizeof r.product.code);
    const int st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, s.files[kDocSlotProducts], key, &r.product,
                          sizeof r.product);
    if (st != 0) MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
  }
  return kPkStay;
}

int32_t DocLineSerialKey(TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  if (!w || !w->rowEdit) return kPkStay;
  DocSession& s = w->session;
  DocRowEdit& r = *w->rowEdit;
  if (FieldOne(form)) {
    const int32_t checked = DocLineItemCheck(form);
    if (checked != kPkGoOn) return checked;
  }
  if (r.product.serialFlag != 'Y') {
    MsgShow(kMsgLineNotSerialised, kMsgOwnHelp);
    return kPkStay;
  }
  ProdTranRec work{};
  if (SerialNumEntry(&r.line, &s.header, &work, kSerialSourceDocument, s.kind, s.files[kDocSlotProducts],
                     s.files[kDocSlotServices]) == 0)
    return kPkStay;
  // The row stays, its line holding the serial numbers' link until saved.
  return kPkStay;
}

int32_t DocLineAssemblyKey(TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  if (!w || !w->rowEdit || w->session.kind != kDocInvoice) return kPkStay;
  DocSession& s = w->session;
  DocRowEdit& r = *w->rowEdit;
  // The mark is the product's: a row not checked in this visit is checked
  // first, so the product is the one typed.
  bool checked = false;
  if (FieldOne(form) && r.product.code[0] == '\0') {
    if (DocLineItemCheck(form) == kPkStay) return kPkStay;
    checked = true;
  }
  const char mark = r.product.assemblyFlag;
  if (!ProductLine(r.line.LineKind) || mark == 'N' || mark == 'n' || mark == 0) {
    MsgShow(kMsgLineNotAssembly, kMsgOwnHelp);
    return kPkStay;
  }
  if (DocUnpostedToPeriodEnd(kDocReceivingHeaderFile, s.header.docDate)) {
    int choice = 2;
    if (MsgAsk(kMsgLineUnpostedPurchases, kMsgOwnHelp, &choice, "Yes,No") != 0 || choice != 1) return kPkStay;
  }
  std::memset(s.lines.assemblyNo, 0, sizeof s.lines.assemblyNo);
  if (FieldOne(form) && !checked && DocLineItemCheck(form) == kPkStay) {
    PkFieldSet(r.fields.data(), kLfItem, std::string(r.line.ItemCode, strnlen(r.line.ItemCode, sizeof r.line.ItemCode)).c_str());
    DocRowShow(w, &r.line);
    return kPkStay;
  }
  const std::string typed = PkFieldText(r.fields.data(), kLfItem);
  char typedForm[sizeof r.product.code];
  ItemCodeForm(typedForm, typed);
  const bool same = std::memcmp(typedForm, r.product.code, sizeof typedForm) == 0;
  if (same) {
    if (const int32_t finished = DocRowFieldFinish(form); finished != kPkGoOn && finished != kPkAccepted)
      return finished;
    if (DocLineSave(form) != kPkEnd) return kPkStay;
  }
  r.held = TagProduct{};
  AssemblyFlyTranEntry(&r.product, s.files[kDocSlotProducts], s.files[kDocSlotServices], s.header.docDate,
                       s.lines.assemblyNo);
  // Only a posted assembly moves the product's cost; left with Esc or
  // deleted, the row keeps the cost it had.
  if (same && s.lines.assemblyNo[0] != '\0') {
    if (r.line.LineKind == kLineNonInventory) {
      r.line.CostAmount = r.line.UnitCost = 0;
    } else {
      const TagProduct& p = r.product;
      r.line.UnitCost = AssmProductCost(p, SysPrefGetChar(kSysOptCostingMethod)) /
                        (p.buyFraction > 0 ? p.buyFraction : 1);
    }
    DocRowShow(w, &r.line);
  }
  return kPkGoOn;
}

namespace {

constexpr int16_t kHighestLineNo = 32767;
constexpr char kTextRenumber[] = "RSRepRenumber";

// The document's last line, 0 found, 1 the document has none, else the
// status (reported).
int LastLineRead(DocSession& s, TagBiPoDetail* last) {
  const int16_t detail = s.files[kDocSlotDetail];
  BiPoLineKey k = DocLineKeyBuild(s.kind, DocHeaderKeyOf(s.header), kHighestLineNo);
  const BiPoLineKey walk = k;
  int st = NxRead(nx::kOpGetGreaterOrEqual, detail, &k, last, sizeof *last);
  if (st == 0 && !DocLineBelongs(*last, walk)) st = NxRead(nx::kOpGetPrevious, detail, &k, last, sizeof *last);
  else if (st == nx::kEndOfFile) st = NxRead(nx::kOpGetLast, detail, &k, last, sizeof *last);
  if (st == nx::kEndOfFile) return 1;
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetGreaterOrEqual, DetailFile(s), 0);
    return st;
  }
  return DocLineBelongs(*last, walk) ? 0 : 1;
}

}  // namespace

int DocLinesShiftUp(DocSession& s, int32_t current) {
  TagBiPoDetail line{};
  const int found = LastLineRead(s, &line);
  if (found == 1) return 0;
  if (found != 0) return found;
  if (line.LineNo < current) return 0;
  // Refused before anything moves: no line may pass the highest number.
  if (line.LineNo + 5 > kHighestLineNo) {
    MsgShow(kMsgLineNumbersUsedUp, kMsgOwnHelp);
    return nx::kInvalidOperation;
  }
  const int32_t next = line.LineNo + 10;
  const int16_t detail = s.files[kDocSlotDetail];
  const BiPoLineKey walk = DocLineKeyBuild(s.kind, DocHeaderKeyOf(s.header), 0);
  // The last line first, so no moved line takes a number still in use; the
  // whole move lands or none of it does.
  TxnScope txn(DetailFile(s));
  int st = txn.Begin();
  while (st == 0) {
    const int16_t was = line.LineNo;
    line.LineNo = static_cast<int16_t>(was + 5);
    st = NxWrite(nx::kOpUpdate, detail, nullptr, &line, sizeof line);
    if (st != 0) {
      MsgDbError(st, 1, nx::kOpUpdate, DetailFile(s), 0);
      break;
    }
    BiPoLineKey k = DocLineKeyBuild(s.kind, DocHeaderKeyOf(s.header), was);
    const int read = NxRead(nx::kOpGetLessThan, detail, &k, &line, sizeof line);
    if (read != 0 || !DocLineBelongs(line, walk) || line.LineNo < current) break;
  }
  if (st == 0) st = txn.Commit();
  if (st != 0) {
    txn.Abort();
    return st;
  }
  s.lines.nextLineNo = next;
  return 0;
}

int32_t DocLineNumberBetween(DocSession& s, int32_t previous, int32_t current) {
  const int32_t half = (current - previous) / 2;  // truncates toward zero
  if (half != 0 && (previous != -1 || current > 1)) return current - half;
  int st = 0;
  {
    ProgDlg progress(0, 100, 1, false, true, true, nullptr);
    progress.SetTextRes(0, kTextRenumber);
    st = DocLinesShiftUp(s, current);
    progress.Destroy();
  }
  return st == 0 ? current : 0;
}

int32_t DocLineInsertBefore(DocWindow* w) {
  DocSession& s = w->session;
  DocLinesState& L = s.lines;
  const int row = L.currentRow;
  TagBiPoDetail current{};
  // The empty row after the last line: typing there appends already.
  if (!DocRowLineRead(s, row, &current)) return 0;
  int32_t previous = -1;
  if (row > 0) {
    TagBiPoDetail above{};
    if (DocRowLineRead(s, row - 1, &above)) previous = above.LineNo;
  } else {
    const int32_t before = DocLinePrevious(s, current.LineNo);
    if (before != current.LineNo) previous = before;
  }
  const int32_t n = DocLineNumberBetween(s, previous, current.LineNo);
  // A refused or failed move changed no line: the grid stays as it is.
  if (n == 0) return 0;

  TagBiPoDetail line{};
  DocLineKeyFromHeader(&s.header, &line);
  line.LineNo = static_cast<int16_t>(n);
  line.ReceiptNo = s.header.receiptNumber;
  int failed = 0;
  {
    TxnScope txn(DetailFile(s));
    failed = txn.Begin();
    if (failed == 0) failed = OrderLineIdTake(s, &line);
    if (failed == 0) {
      failed = NxWrite(nx::kOpInsert, s.files[kDocSlotDetail], nullptr, &line, sizeof line);
      if (failed != 0) MsgDbError(failed, 1, nx::kOpInsert, DetailFile(s), 0);
    }
    if (failed == 0) failed = txn.Commit();
    if (failed != 0) txn.Abort();
  }
  if (failed == 0) {
    L.insertedLineNo = n;
    if (row == 0) L.firstShown = n;
  }
  DocLinesLoad(s);
  DocLinesDrawAll(w);
  return failed == 0 ? n : -1;
}

int32_t DocLineInsert(DocWindow* w) {
  if (DocLineInsertBefore(w) == 0) return kPkStay;
  // The row editor starts again on the row, now the empty inserted line
  // (or, after a failed write, the row as the file has it).
  w->form.lastKey = kDocKeyRowRestart;
  return kPkEnd;
}

int32_t DocLineInsertKey(TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  if (!w || !w->rowEdit || w->session.posted == 'Y') return kPkStay;
  DocSession& s = w->session;
  DocRowEdit& r = *w->rowEdit;
  const std::string item = PkFieldText(r.fields.data(), kLfItem);
  const bool emptyInserted = DocRowStored(s) && r.line.LineKind == 0 &&
                             item.find_first_not_of(' ') == std::string::npos;
  const bool stored = DocRowStored(s);
  if (!emptyInserted) {
    if (FieldOne(form) && DocLineItemCheck(form) == kPkStay) return kPkStay;
    if (DocLineSave(form) != kPkEnd) return kPkStay;
  }
  // The row after the last line: a typed line is appended, as Enter does.
  if (!stored) {
    if (!DocRowStored(s)) return kPkStay;
    form->lastKey = kPkKeyDown;
    return kPkEnd;
  }
  return DocLineInsert(w);
}


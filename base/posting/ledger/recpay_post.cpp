/*
 * Keeps receivable and payable transactions in step across their header, ledger lines, open item
 * and history, with optional links to the ledger, check register and slips. Creating one reserves
 * a number, inserts the open item and its history, then the header that points to the item, then
 * the lines. Rewriting or saving takes the amount from the control line, rewrites the open item
 * with it and updates the header last. Functions that change a header work on a copy and hand it
 * back only on success. Header and open item updates pass no key, so they rely on a preceding read
 * or insert on the same handle.
 */
#include "posting/ledger/recpay.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/auditlog.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/heldnotices.h"
#include "core/messages.h"
#include "core/sharedstate.h"
#include "core/transnumber.h"
#include "links/chrolink.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/documents/salesterms.h"
#include "posting/ledger/basegl.h"
#include "posting/openitems/history_post.h"
#include "posting/openitems/oiheader.h"
#include "posting/openitems/oihelpers.h"
#include "posting/register/checkreg.h"
#include "records/acctnumber.h"

namespace {

constexpr int kCounterReceivables = 8;
constexpr int kCounterPayables = 9;
constexpr int kMsgNoNumber = 271;
constexpr int kMsgNoDocument = 1785;
constexpr int kMsgLedgerKept = 1817;
constexpr int kEntityReceivables = 19;
constexpr int kEntityPayables = 20;
constexpr int kAuditDelete = 4;
// Document lines are numbered 5, 10, 15 and so on.
constexpr int kDocLineStep = 5;
constexpr int kSlipKind = 1;

// Both report the failure and yield a value the caller returns as its own result.
constexpr auto Fail = DbFailReported;
constexpr auto HistoryFail = PostResultFailReported;

// Takes a fixed-width field that may have no NUL. Only trailing blanks go; leading ones, as in
// right-aligned numbers, stay.
std::string Trimmed(const char* text, size_t width) {
  std::string s(text, strnlen(text, width));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The text blank-padded into a line's description.
void Describe(TagLedgerDetail* l, const char* text) {
  PkTextPadCopy(l->description, text, sizeof l->description - 1);
}

// The amount is rounded to money but keeps its sign, so a negative one stays negative on the side
// given.
TagLedgerDetail LineOf(const RecPayFiles& f, const TagRecPayHeader& h, int16_t number, const char* account,
                       char side, double amount) {
  TagLedgerDetail l{};
  RecPayJournalCode(f.receivables, l.journalCode);
  std::memcpy(l.transNumber, h.transNumber, sizeof l.transNumber);
  l.lineNumber = number;
  AcctNumberPut(l.account, account);
  l.side = side;
  l.amount = PkRound(amount);
  l.date = h.transDate;
  return l;
}

int LineInsert(const RecPayFiles& f, TagLedgerDetail* l) {
  const int st = NxWrite(nx::kOpInsert, f.lines, nullptr, l, sizeof *l);
  return st == nx::kOk ? st : Fail(st, nx::kOpInsert, f.lineFile);
}

// The key is the type letter followed by the number in its stored form, which is how the document
// file is searched.
void DocKey(char key[kBiPoHeaderKeySize], bool isReturn, const char* number) {
  std::memset(key, 0, kBiPoHeaderKeySize);
  key[0] = isReturn ? kDocTypeReturn : kDocTypeInvoice;
  char stored[sizeof TagBiPoHeader::docNumber];
  DocNumberPut(stored, number);
  std::memcpy(key + 1, stored, sizeof stored);
}

// A document qualifies when it is not on account and its yourRef does not carry the deleted mark.
bool Eligible(const TagBiPoHeader& d) {
  return d.onAccount == 'N' && Trimmed(d.yourRef, sizeof d.yourRef) != kDocDeletedRef;
}

// Walks the documents of the letter and number: fn gets each eligible one
// and returns false to stop. 0 at the end of them, or a failing status
// (reported with the operation of the caller's choosing).
template <class Fn>
int EachDocument(int16_t docs, bool isReturn, const char* number, int reportOp, Fn fn) {
  char key[nx::kMaxKeyLength + 1] = {};
  DocKey(key, isReturn, number);
  // The read hands back the found key in key: the letter is kept apart.
  const char type = key[0];
  char wanted[sizeof TagBiPoHeader::docNumber];
  DocNumberPut(wanted, number);
  TagBiPoHeader d{};
  int st = NxRead(nx::kOpGetGreaterOrEqual, docs, key, &d, sizeof d);
  while (st == nx::kOk && d.docType == type && std::memcmp(d.docNumber, wanted, sizeof wanted) == 0) {
    // A stop asked for by fn also returns 0, so fn must carry any failure of its own out in a
    // captured variable, as DocumentLines does with failed.
    if (Eligible(d) && !fn(d)) return 0;
    st = NxRead(nx::kOpGetNext, docs, key, &d, sizeof d);
  }
  // kOk here means the walk met a document of another letter or number, which ends it as normally
  // as the end of the file.
  if (st == nx::kOk || st == nx::kEndOfFile || st == nx::kKeyNotFound) return 0;
  return Fail(st, reportOp, kDocReceivingHeaderFile);
}

// The lines of the documents and their control line; false with nothing
// qualifying (message shown) or a failure (reported). *total gets the sum.
int DocumentLines(const RecPayFiles& f, const TagRecPayHeader& h, const RecPayLinesSource& src, double* total,
                  char* description) {
  const char* text = src.isReturn ? "PR" : "MR";
  const char side = src.isReturn ? kGLSideCredit : kGLSideDebit;
  int16_t number = 0;
  double sum = 0;
  int failed = 0;
  const int st = EachDocument(f.docs, src.isReturn, src.docNumber, nx::kOpGetNext, [&](const TagBiPoHeader& d) {
    number = int16_t(number + kDocLineStep);
    sum += d.total;
    TagLedgerDetail l = LineOf(f, h, number, d.payAccount, side, d.total);
    char desc[64];
    if (src.isReturn) {
      std::snprintf(desc, sizeof desc, "%2.2s %10.10s", text, d.docNumber);
    } else {
      char seq[16];
      std::snprintf(seq, sizeof seq, "%3ld", static_cast<long>(d.receiptNumber));
      std::snprintf(desc, sizeof desc, "%2.2s %10.10s-%3.3s", text, d.docNumber, seq);
    }
    Describe(&l, desc);
    failed = LineInsert(f, &l);
    return failed == 0;
  });
  if (st != 0) return st;
  if (failed != 0) return failed;
  // The line number moves only for an eligible document, so zero means that none was found and
  // nothing has been inserted yet.
  if (number == 0) {
    AfterTransaction([] { MsgShow(kMsgNoDocument, kMsgOwnHelp); });
    return kRecPayNoDocument;
  }
  TagLedgerDetail control =
      LineOf(f, h, kRecPayControlLine, src.controlAccount, src.isReturn ? kGLSideDebit : kGLSideCredit, sum);
  char desc[32];
  std::snprintf(desc, sizeof desc, "%2.2s %10.10s", text, src.docNumber);
  Describe(&control, desc);
  if (int r = LineInsert(f, &control); r != 0) return r;
  *total = control.amount;
  // Copies the whole description field, so the caller's buffer must be at least that large.
  std::memcpy(description, control.description, sizeof control.description);
  return 0;
}

// Reads the item with a lock and leaves it as the handle's current record, which the update in
// ItemRewrite depends on.
int ItemRead(const RecPayFiles& f, int32_t id, TagOpenInvoice* out) {
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, &id, sizeof id);
  const int st = NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, f.openItems, key, out, sizeof *out);
  return st == nx::kOk ? st : Fail(st, nx::kOpGetEqual, f.openItemFile);
}

// The amount of the transaction's first line in key order: its control line.
int ControlAmount(const RecPayFiles& f, const TagRecPayHeader& h, double* amount) {
  // The line number stays zero in the cleared key, so the read finds the first line numbered zero
  // or higher.
  GLLineKey key{};
  RecPayJournalCode(f.receivables, key.journalCode);
  std::memcpy(key.transNumber, h.transNumber, sizeof key.transNumber);
  TagLedgerDetail l{};
  const int st = NxRead(nx::kOpGetGreaterOrEqual, f.lines, &key, &l, sizeof l);
  *amount = 0;
  if (st == nx::kOk && std::memcmp(l.journalCode, key.journalCode, sizeof key.journalCode) == 0 &&
      std::memcmp(l.transNumber, h.transNumber, sizeof l.transNumber) == 0) {
    *amount = l.amount;
    return 0;
  }
  // A transaction without lines is no failure: the amount is simply zero.
  if (st == nx::kOk || st == nx::kEndOfFile || st == nx::kKeyNotFound) return 0;
  return Fail(st, nx::kOpGetGreaterOrEqual, f.lineFile);
}

// Rewrites the header's open item from it with amount, keeping its invoice
// header in step, and its history.
int ItemRewrite(const RecPayFiles& f, TagRecPayHeader* h, const TagCustVend& cv, double amount) {
  // The item as stored is needed twice: the read makes it current for the update, and its old
  // contents go to the invoice header before they are overwritten.
  TagOpenInvoice stored{};
  if (int st = ItemRead(f, h->openItemId, &stored); st != nx::kOk) return st;
  const int hdrFile = KyOIHeader::GetHdrFileId(f.openItemFile);
  KyOIHeader oih(hdrFile, -1, f.openItems);
  if (!oih.Init()) return Fail(oih.GetResultError(), 0, hdrFile);
  if (!oih.SaveDtlBeforeModification(stored, false)) return Fail(oih.GetResultError(), nx::kOpUpdate, hdrFile);
  // Built anew from the transaction header and not from the stored item. A field that
  // RecPayOpenItemOf does not fill is written as zero, so anything that must survive a rewrite has
  // to be copied there.
  TagOpenInvoice item = RecPayOpenItemOf(*h, f.openItemFile);
  item.recordId = h->openItemId;
  item.amount = amount;
  if (int st = NxWrite(nx::kOpUpdate, f.openItems, nullptr, &item, sizeof item); st != nx::kOk)
    return Fail(st, nx::kOpUpdate, f.openItemFile);
  if (!oih.UpdateDtlModification(item)) return Fail(oih.GetResultError(), nx::kOpUpdate, hdrFile);
  PostResult r{};
  if (HistWrite(nx::kOpUpdate, 0, &item, &cv, h, &r) != 0) return HistoryFail(r);
  // Set in memory only; the caller still has to write the header.
  h->invoiceAmount = item.amount;
  return 0;
}

// The header as on file made the handle's current record, locked; its
// ledger key and open item are the file's.
int HeaderOnFile(const RecPayFiles& f, TagRecPayHeader* h) {
  // Read into a separate record, so the caller's edits in h survive. Only the ledger key and the
  // open item id are taken over, as the caller's copy of them may be out of date.
  TagRecPayHeader onFile{};
  char key[sizeof h->transNumber];
  std::memcpy(key, h->transNumber, sizeof key);
  const int st = NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, f.header, key, &onFile, sizeof onFile);
  if (st != nx::kOk) return Fail(st, nx::kOpGetEqual, f.headerFile);
  h->glTranKey = onFile.glTranKey;
  h->openItemId = onFile.openItemId;
  return 0;
}

}  // namespace

void RecPayFileNumbers(bool receivables, int out[kRecPaySlotCount]) {
  // The order must follow the kRecPaySlot constants, because RecPayFilesOf picks both file numbers
  // and handles by slot.
  const int files[kRecPaySlotCount] = {receivables ? kRecHeaderFile : kPayHeaderFile,
                                       receivables ? kRecLineFile : kPayLineFile,
                                       kAcctFile,
                                       kJournalFile,
                                       receivables ? kOIFileReceivables : kOIFilePayables,
                                       receivables ? kCustomerFile : kVendorFile,
                                       kTermsFile,
                                       kSalesPersonFile,
                                       kFileGnrl,
                                       receivables ? kOIHdrFileReceivables : kOIHdrFilePayables,
                                       kDocReceivingHeaderFile};
  std::memcpy(out, files, sizeof files);
}

// handles must hold one open handle for each slot, in the order of RecPayFileNumbers.
RecPayFiles RecPayFilesOf(bool receivables, const int16_t* handles) {
  RecPayFiles f;
  int numbers[kRecPaySlotCount];
  RecPayFileNumbers(receivables, numbers);
  f.receivables = receivables;
  f.header = handles[kRecPaySlotHeader];
  f.lines = handles[kRecPaySlotLines];
  f.openItems = handles[kRecPaySlotOpenItems];
  f.custVend = handles[kRecPaySlotCustVend];
  f.gnrl = handles[kRecPaySlotGnrl];
  f.docs = handles[kRecPaySlotDocs];
  f.headerFile = numbers[kRecPaySlotHeader];
  f.lineFile = numbers[kRecPaySlotLines];
  f.openItemFile = numbers[kRecPaySlotOpenItems];
  return f;
}

void RecPayJournalCode(bool receivables, char out[kJournalCodeSize]) {
  std::memset(out, 0, kJournalCodeSize);
  PkTextPadCopy(out, receivables ? "AR" : "AP", kJournalCodeChars);
}

// Maps a transaction to its open item. The amount is left at zero for the caller to set, and any
// type other than a credit or debit memo becomes an invoice.
TagOpenInvoice RecPayOpenItemOf(const TagRecPayHeader& h, int openItemFile) {
  TagOpenInvoice item{};
  std::memcpy(item.code, h.custVendCode, sizeof item.code);
  std::memcpy(item.invoiceNumber, h.invoiceNumber, sizeof item.invoiceNumber);
  std::memcpy(item.salesperson, h.salesOrType, sizeof item.salesperson);
  std::memcpy(item.reference2, h.reference, sizeof item.reference2);
  switch (h.transType) {
    case kRecPayCreditMemo:
      item.type = kOITypeCreditMemo;
      item.kind = kOIKindCreditMemo;
      break;
    case kRecPayDebitMemo:
      item.type = kOITypeDebitMemo;
      item.kind = kOIKindDebitMemo;
      break;
    default:
      item.type = kOITypeInvoice;
      item.kind = kOIKindInvoice;
  }
  item.source = kOISourceArAp;
  item.recordId = h.openItemId;
  item.dueDate = h.dueDate;
  item.discountDate = h.discountDate;
  item.documentDate = h.originalDate;
  // The raw bytes of the rate are kept in this field, not a converted value. A reader must copy
  // them back the same way; plain assignment would change the number.
  std::memcpy(&item.otherDate, &h.discountRate, sizeof item.otherDate);
  item.discountAvailable = h.discountAvailable;
  std::memcpy(item.reference, h.transNumber, sizeof item.reference);
  item.origin = 'A';
  // Must come after the switch, since the precedence depends on the kind chosen there.
  item.precedence = KyOIHeader::GetPrecedence(openItemFile, item.kind);
  return item;
}

// With reserve false the number is only previewed. On failure number is left untouched.
bool RecPayNumberNext(bool receivables, int16_t gnrl, bool reserve, char number[kTransNumberSize]) {
  char text[kTransNumberTextSize] = {};
  if (!TransNumberNext(receivables ? kCounterReceivables : kCounterPayables, gnrl, reserve ? 1 : 0, text))
    return false;
  std::memcpy(number, text, kTransNumberSize);
  return true;
}

void RecPayControlAccount(bool receivables, const TagCustVend& cv, const char* interfaceAccount, char out[11]) {
  (void)receivables;
  std::memset(out, 0, 11);
  // The customer's or vendor's own control account wins; the interface account is used only when
  // that field is blank.
  const std::string own = Trimmed(cv.controlAccount, sizeof cv.controlAccount);
  AcctNumberPut(out, own.empty() ? interfaceAccount : own.c_str());
}

// Only the first eligible document is compared with the vendor. If it belongs to another vendor
// the result is kKeyNotFound, even when a later one would match. *doc is filled only on a match.
int RecPayDocumentFind(int16_t docs, bool isReturn, const char* number, const char* vendor, TagBiPoHeader* doc) {
  bool found = false;
  const int st = EachDocument(docs, isReturn, number, nx::kOpGetNext, [&](const TagBiPoHeader& d) {
    found = Trimmed(d.custVendCode, sizeof d.custVendCode) == Trimmed(vendor, 10);
    if (found) *doc = d;
    return false;  // the first eligible one decides
  });
  if (st != 0) return st;
  return found ? 0 : nx::kKeyNotFound;
}

// Creates the whole transaction in one database transaction. *h and description are filled only
// after the commit, so on failure the caller still has what was typed.
int RecPayHeaderCreate(const RecPayFiles& f, TagRecPayHeader* h, const TagCustVend& cv,
                       const RecPayLinesSource& src, char* description) {
  TagRecPayHeader w = *h;
  TxnScope txn(f.headerFile);
  if (int st = txn.Begin(); st != nx::kOk) return st;
  if (!RecPayNumberNext(f.receivables, f.gnrl, true, w.transNumber)) {
    // The transaction is ended before the message, so that it does not stay open while the user
    // reads.
    txn.Abort();
    MsgShow(kMsgNoNumber, kMsgOwnHelp);
    return kRecPayNoNumber;
  }
  w.reserved57 = 0;
  TagOpenInvoice item = RecPayOpenItemOf(w, f.openItemFile);
  // The item goes in before the header because the insert supplies the record id that the header
  // stores. The amount starts at zero, to be set from the control line by a later save or rewrite.
  item.recordId = 0;
  item.amount = 0;
  if (int st = OpenInvInsert(nx::kOpInsert, f.gnrl, f.openItems, f.openItemFile, &item, nullptr); st != nx::kOk)
    return st;
  PostResult r{};
  if (HistWrite(nx::kOpInsert, 0, &item, &cv, &w, &r) != 0) return HistoryFail(r);
  w.openItemId = item.recordId;
  w.invoiceAmount = 0;
  if (int st = NxWrite(nx::kOpInsert, f.header, nullptr, &w, sizeof w); st != nx::kOk)
    return Fail(st, nx::kOpInsert, f.headerFile);
  char text[25] = {};
  if (src.fromDocuments) {
    double total = 0;
    if (int st = DocumentLines(f, w, src, &total, text); st != 0) return st;
    // The total is known only once the lines are in, so the header is written a second time.
    // Nothing in DocumentLines uses the header's handle, so the record just inserted is still
    // current.
    w.transTotal = total;
    if (int st = NxWrite(nx::kOpUpdate, f.header, nullptr, &w, sizeof w); st != nx::kOk)
      return Fail(st, nx::kOpUpdate, f.headerFile);
  } else {
    char desc[64];
    // The name is cut or padded to 13 characters: "NORTH" and invoice "1001" give "NORTH", eight
    // blanks and "-1001". Describe then fits the text to the line.
    std::snprintf(desc, sizeof desc, "%-13.13s-%s", src.name ? src.name : "",
                  Trimmed(w.invoiceNumber, sizeof w.invoiceNumber).c_str());
    // Both lines start as debits of zero, to be given amounts later. The second is made only when
    // a default account is set.
    TagLedgerDetail control = LineOf(f, w, kRecPayControlLine, src.controlAccount, kGLSideDebit, 0);
    Describe(&control, desc);
    if (int st = LineInsert(f, &control); st != 0) return st;
    std::memcpy(text, control.description, sizeof control.description);
    if (src.defaultAccount && !PkTextIsBlank(Trimmed(src.defaultAccount, 10).c_str())) {
      TagLedgerDetail second = LineOf(f, w, kRecPayDefaultLine, src.defaultAccount, kGLSideDebit, 0);
      Describe(&second, desc);
      if (int st = LineInsert(f, &second); st != 0) return st;
    }
  }
  if (int st = txn.Commit(); st != nx::kOk) return st;
  *h = w;
  // The buffer handed in must hold 25 bytes.
  if (description) std::memcpy(description, text, 25);
  return 0;
}

// Brings an edited header and its open item to file in a transaction of its own; RecPayHeaderSave
// does the like without opening one.
int RecPayHeaderRewrite(const RecPayFiles& f, TagRecPayHeader* h, const TagCustVend& cv) {
  TagRecPayHeader w = *h;
  TxnScope txn(f.headerFile);
  if (int st = txn.Begin(); st != nx::kOk) return st;
  if (int st = HeaderOnFile(f, &w); st != 0) return st;
  w.reserved57 = 0;
  double amount = 0;
  if (int st = ControlAmount(f, w, &amount); st != 0) return st;
  if (w.openItemId != 0)
    if (int st = ItemRewrite(f, &w, cv, amount); st != 0) return st;
  // Read again so that the header is current and locked right before its update. Only the ledger
  // key and item id are refreshed, so the invoiceAmount set by ItemRewrite is kept.
  if (int st = HeaderOnFile(f, &w); st != 0) return st;
  if (int st = NxWrite(nx::kOpUpdate, f.header, nullptr, &w, sizeof w); st != nx::kOk)
    return Fail(st, nx::kOpUpdate, f.headerFile);
  if (int st = txn.Commit(); st != nx::kOk) return st;
  *h = w;
  return 0;
}

// Saves or deletes a transaction. It begins and commits nothing, so a caller that wants the steps
// to stand or fall together must open the transaction itself. A deleted header is not removed but
// marked and updated.
int RecPayHeaderSave(const RecPayFiles& f, TagRecPayHeader* h, const TagCustVend& cv, bool remove, AuditLog* audit,
                     int auditType) {
  TagRecPayHeader w = *h;
  if (int st = HeaderOnFile(f, &w); st != 0) return st;
  w.reserved57 = 0;
  if (remove) {
    if (w.openItemId != 0) {
      TagOpenInvoice gone{};
      // The deleted item comes back in gone, as the history still needs its contents.
      if (int st = OpenInvDelete(f.openItems, f.openItemFile, w.openItemId, &gone, nullptr); st != nx::kOk)
        return st;
      PostResult r{};
      if (HistWrite(nx::kOpDelete, 0, &gone, &cv, &w, &r) != 0) return HistoryFail(r);
    }
    if (w.glTranKey > 0) {
      // A ledger entry that stays would stand for a transaction that is gone.
      CBaseGL gl;
      if (!gl.DeleteTran(w.glTranKey)) {
        AfterTransaction([] { MsgShow(kMsgLedgerKept, kMsgOwnHelp); });
        return kRecPayLedgerKept;
      }
    }
    RecPayMarkDeleted(&w);
    // A deletion is audited as such, whatever type the caller passed.
    auditType = kAuditDelete;
  } else {
    double amount = 0;
    if (int st = ControlAmount(f, w, &amount); st != 0) return st;
    if (w.openItemId != 0)
      if (int st = ItemRewrite(f, &w, cv, amount); st != 0) return st;
  }
  if (int st = HeaderOnFile(f, &w); st != 0) return st;
  // Marked a second time because the read above has put the file's ledger key and open item id
  // back into w.
  if (remove) RecPayMarkDeleted(&w);
  const std::string keyText = Trimmed(w.transNumber, sizeof w.transNumber);
  char key[sizeof w.transNumber];
  std::memcpy(key, w.transNumber, sizeof key);
  // With an audit log the update goes through it, otherwise straight to the file; either way a
  // failure is reported below.
  const int16_t st =
      audit ? audit->ADbModify(f.receivables ? kEntityReceivables : kEntityPayables, keyText.c_str(), nx::kOpUpdate,
                               f.header, key, &w, sizeof w, int16_t(auditType))
            : NxWrite(nx::kOpUpdate, f.header, nullptr, &w, sizeof w);
  if (st != nx::kOk) return Fail(st, nx::kOpUpdate, f.headerFile);
  *h = w;
  return 0;
}

bool RecPayRegisterUpdate(TagRecPayHeader* h, bool receivables) {
  CBaseCheckReg reg;
  return reg.UpdateFromRPTran(*h, receivables ? kRecHeaderFile : kPayHeaderFile);
}

bool RecPayLedgerUpdate(TagRecPayHeader* h, bool receivables) {
  CBaseGL gl;
  return receivables ? gl.UpdateFromArTran(*h) : gl.UpdateFromApTran(*h);
}

int RecPayHistoryOpen(bool receivables) { return HistOpen(receivables ? kHistKindReceivables : kHistKindPayables); }
void RecPayHistoryClose() { HistClose(); }

void RecPayTermsDates(const TermsRec& terms, int32_t date, double amount, int32_t* due, int32_t* discountDate,
                      double* discount) {
  TermsDueDates(&terms, date, amount, due, discountDate, discount);
}

// True means the caller may go on, not that slips are in use: with no active link it returns true
// and leaves link->active false. False means that payables could not start the link, or that the
// connection failed.
bool RecPayLinkOpen(bool receivables, RecPaySlipLink* link) {
  *link = RecPaySlipLink{};
  ChrolinkReset();
  if (!receivables && ChrolinkInit() == 0) return false;
  if (ChrolinkActive() == 0) return true;
  const SharedState* st = SharedStateGet();
  if (!st || CLDbConnect(kSlipKind, st->companyFolder, st->baseFolder, 1) != 0) {
    // A failed connection is undone here, since link->active stays false and RecPayLinkClose would
    // do nothing.
    CLDbDisconnect(kSlipKind, 0);
    ChrolinkRelease();
    return false;
  }
  link->active = true;
  return true;
}

// Resetting the link at the end makes a second close harmless.
void RecPayLinkClose(RecPaySlipLink* link) {
  if (!link->active) return;
  CLDbDisconnect(kSlipKind, 0);
  ChrolinkRelease();
  *link = RecPaySlipLink{};
}

void RecPayLinkRead(RecPaySlipLink* link, const TagRecPayHeader& h) {
  // Notes whether the transaction already has a slip. RecPayLinkWrite needs this to choose between
  // update and insert, so read before writing.
  link->slip = link->active && CLDbReadSlip(kSlipKind, nx::kOpGetEqual, &h, nullptr) == 0;
}

void RecPayLinkWrite(RecPaySlipLink* link, TagRecPayHeader* h, bool create, bool remove) {
  if (!link->active) return;
  // Without create an existing slip is deleted, just as on removal. The slip flag changes only
  // when the call succeeds, so after a failed delete the next write still knows of the slip.
  if (remove || !create) {
    if (link->slip && CLDbModifySlip(kSlipKind, nx::kOpDelete, nullptr) == 0) link->slip = false;
    return;
  }
  if (CLDbModifySlip(kSlipKind, link->slip ? nx::kOpUpdate : nx::kOpInsert, h) == 0) link->slip = true;
}

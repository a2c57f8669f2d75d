/*
 * Posts a saved document to the open items, their history and the salesperson totals, and in a
 * separate call to the check register and the ledger. DocOpenItemsPost picks payables or
 * receivables, fills an item from the header and inserts, changes or deletes it as
 * DocReceivingDecision says; an invoice's advance payment gets an item of its own. Record numbers
 * and transaction keys go back into the header, which is how a later save finds what this one
 * made. A failing step ends the call, and the steps before it are not undone here.
 */
#include "posting/documents/doc_post.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include <nexdb/nexdb.h>
#include <nexdb/status.h>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "posting/documents/salesterms.h"
#include "posting/ledger/basegl.h"
#include "posting/openitems/aging.h"
#include "posting/openitems/history_post.h"
#include "posting/openitems/oihelpers.h"
#include "posting/openitems/oiheader.h"
#include "posting/register/checkreg.h"
#include "records/custvend_record.h"
#include "records/terms_record.h"

namespace {

bool IsReceivingSide(int kind) { return kind == kDocReceiving || kind == kDocPurchaseReturn; }

int OpenItemsFileOf(int kind) { return DocKindIsPurchase(kind) ? kOIFilePayables : kOIFileReceivables; }

// Rounds to two decimals, halves away from zero: 2.499 becomes 249.9, then 250, then 2.50.
double Cents(double v) { return std::round(v * 100.0) / 100.0; }

// Clears the field, then copies at most its own width. A source as wide as the field can fill it
// to the last byte, so the result need not end in a zero.
template <size_t N>
void Put(char (&field)[N], const char* text, size_t size) {
  std::memset(field, 0, N);
  std::memcpy(field, text, std::min(N, size));
}

// Stops at the first zero byte or at size, so an empty field counts as blank and an unterminated
// one is not read past its end.
bool Blank(const char* text, size_t size) {
  for (size_t i = 0; i < size && text[i]; ++i)
    if (text[i] != ' ') return false;
  return true;
}

// An item on file keeps the bytes its number was stored in while the number
// stays the same: the payments and memos applied to it carry those bytes.
// Older items hold a document's number right-aligned.
void KeepStoredNumber(const TagOpenInvoice& before, TagOpenInvoice* item) {
  constexpr size_t kWidth = sizeof before.invoiceNumber - 1;
  if (FieldTrimmedOf(before.invoiceNumber, kWidth) == FieldTrimmedOf(item->invoiceNumber, kWidth))
    std::memcpy(item->invoiceNumber, before.invoiceNumber, sizeof item->invoiceNumber);
}

// The item of this record number, read without a lock.
int16_t ItemRead(int16_t handle, int32_t id, TagOpenInvoice* item) {
  char key[nx::kMaxKeyLength] = {};
  // The key is the raw bytes of the record number. No key path is chosen here, so the handle must
  // already be on the one by record number.
  std::memcpy(key, &id, sizeof id);
  return NxRead(nx::kOpGetEqual, handle, key, item, sizeof *item);
}

// The item written over the stored one; a change made elsewhere since it was
// read is met by reading it again and writing once more.
int16_t ItemUpdate(int16_t handle, TagOpenInvoice* item) {
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, &item->recordId, sizeof item->recordId);
  int16_t st = NxWrite(nx::kOpUpdate, handle, key, item, sizeof *item);
  // The record read again is not merged into the item: the second write stores the caller's values
  // over the other change. A second conflict goes back to the caller as the status.
  if (st == nx::kConflict) {
    TagOpenInvoice stored{};
    st = ItemRead(handle, item->recordId, &stored);
    if (st == 0) st = NxWrite(nx::kOpUpdate, handle, key, item, sizeof *item);
  }
  return st;
}

// Gives the percentage, not an amount. No terms file, a blank code or a failed read all give 0, so
// the document posts without a discount instead of stopping.
float TermsDiscountOf(int16_t terms, const TagBiPoHeader& h) {
  if (terms <= 0 || Blank(h.termsCode, sizeof h.termsCode)) return 0;
  TermsRec rec{};
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, h.termsCode, sizeof h.termsCode);
  // The terms are keyed blank-padded; a code stored otherwise finds none.
  for (size_t i = std::strlen(key); i < sizeof h.termsCode - 1; ++i) key[i] = ' ';
  return NxRead(nx::kOpGetEqual, terms, key, &rec, sizeof rec) == 0 ? rec.discountPercent : 0.0f;
}

// One history entry of the item; its failure is shown and the save goes on.
// true when written.
bool History(const DocPostScope& s, int16_t op, const TagOpenInvoice& item, const TagBiPoHeader& h) {
  // The calls below pass 2 for a new item, 3 for a changed one and 4 for one taken away. The
  // account is looked up by the item's own code, so an entry for the old item goes to the old
  // account even when the header now names another.
  TagCustVend party{};
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, item.code, sizeof item.code);
  if (NxRead(nx::kOpGetEqual, s.parties, key, &party, sizeof party) != 0) return false;
  PostResult r{};
  const int st = HistWrite(op, 0, &item, &party, &h, &r);
  if (st != 0) PostResultFailReported(r);
  return st == 0;
}

void SalesPersonStep(const DocPostScope& s, int op, const TagOpenInvoice& item, const TagBiPoHeader& h) {
  if (!SalesPersonApplies(s.kind) || !s.periods) return;
  // A failure is shown where it happens; a date in no period adds nowhere.
  SalesPersonPeriodUpdate(s.salesPeople, op, s.periods, &item, &h);
}

// A new item: the fields kept from its insert, then the insert with its
// open-invoice header. 0 or the status (shown).
int ItemInsert(const DocPostScope& s, int oiFile, const TagBiPoHeader& h, int32_t documentRecord,
               TagOpenInvoice* item, KyOIHeader* oih) {
  Put(item->reference, h.docNumber, sizeof h.docNumber);
  item->origin = kOIOriginDocument;
  item->documentRecord = documentRecord;
  return OpenInvInsert(nx::kOpInsert, s.gnrl, s.openItems, oiFile, item, oih);
}

// The stored item brought up to the new one, with its open-invoice header.
int ItemChange(const DocPostScope& s, int oiFile, const TagOpenInvoice& before, TagOpenInvoice* item,
               KyOIHeader* oih) {
  // The filled item starts out zeroed, so the record number and the fields set at the insert are
  // carried over from the stored one; without this the update would wipe them.
  item->recordId = before.recordId;
  std::memcpy(item->reference, before.reference, sizeof item->reference);
  item->origin = before.origin;
  item->documentRecord = before.documentRecord;
  item->precedence = KyOIHeader::GetPrecedence(oiFile, item->kind);
  // The old item is handed over before the write and the new one after it, so the open-invoice
  // header can be moved from the one to the other. The order of these calls matters.
  oih->SaveDtlBeforeModification(before, false);
  const int16_t st = ItemUpdate(s.openItems, item);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpUpdate, oiFile, 0);
    return st;
  }
  if (!oih->UpdateDtlModification(*item)) {
    MsgDbError(oih->GetResultError(), 1, nx::kOpUpdate, oih->GetHdrFileId(), 0);
    return oih->GetResultError();
  }
  return 0;
}

// The document's own item (steps of every kind but orders and quotes).
int DocumentItemPost(const DocPostScope& s, int oiFile, TagBiPoHeader* h, TagOpenInvoice* item, KyOIHeader* oih) {
  std::memset(item, 0, sizeof *item);
  TagOpenInvoice before{};
  bool has = s.hasOpenItem;
  bool sourcePosted = false;
  const bool receiving = IsReceivingSide(s.kind);
  // A receiving or purchase return loaded as not on account skips the read: before stays zeroed
  // while has stays true, and DocReceivingDecision then answers 4 or 6, never 3 or 5.
  if (has && !(receiving && s.receivingMark == 'N')) {
    const int16_t st = ItemRead(s.openItems, h->openItemId, &before);
    // On the receiving side a failed read counts as having no item, so the decision becomes 1 or
    // 2. The other kinds show the status and stop.
    if (st != 0 && receiving) {
      has = false;
    } else if (st != 0) {
      MsgDbError(st, 1, nx::kOpGetEqual, oiFile, 0);
      return st;
    } else {
      sourcePosted = before.source == kOISourcePosted;
    }
  }
  // A receiving made from an order whose item is posted makes an item of its own.
  if (s.kind == kDocReceiving && s.fromOrder && sourcePosted) has = false;
  // The old figures leave the totals under the header as it is on file, since h may already carry
  // another salesperson or date. This has to run before the new header is stored; DocOpenItemsPost
  // adds the new figures at its end.
  if (has && SalesPersonApplies(s.kind)) {
    TagBiPoHeader stored{};
    char key[kBiPoHeaderKeySize];
    std::memcpy(key, h, sizeof key);
    if (NxRead(nx::kOpGetEqual, s.header, key, &stored, sizeof stored) == 0)
      SalesPersonStep(s, kSalesPersonTakeOut, before, stored);
  }
  DocOpenItemFill(s.kind, false, h, item, TermsDiscountOf(s.terms, *h));
  // The comparison further down is byte for byte, so a number that merely changed its alignment
  // would otherwise look like a new number and rewrite the history.
  if (has) KeepStoredNumber(before, item);
  const int decision = DocReceivingDecision(s.kind, s.receivingMark, h->onAccount, has);
  // Kinds without an on-account choice get decision 0 and insert only when they have no item.
  // Decisions 1 and 6 insert because the document is on account now and was not before.
  if ((decision == 0 && !has) || decision == 1 || decision == 6) {
    if (int st = ItemInsert(s, oiFile, *h, h->receiptNumber, item, oih); st != 0) return st;
    h->openItemId = item->recordId;
    History(s, 2, *item, *h);
  }
  // Without an item on file nothing is left to change or delete: the insert above was the whole
  // job, or decision 2 asked for none.
  if (!has) return 0;
  if (decision == 0 || decision == 3) {
    if (int st = ItemChange(s, oiFile, before, item, oih); st != 0) return st;
  }
  // The document was on account when loaded and is not any more, so its item goes. The second
  // history entry is written only if the first one was.
  if (decision == 5) {
    if (int st = DocOpenItemDelete(oiFile, s.openItems, before.recordId, oih); st != 0) return st;
    if (History(s, 4, before, *h)) History(s, 4, *item, *h);
  } else if (decision != 4) {
    if (Blank(before.invoiceNumber, sizeof before.invoiceNumber)) {
      History(s, 3, *item, *h);
    } else if (std::memcmp(before.invoiceNumber, item->invoiceNumber, sizeof item->invoiceNumber) != 0 ||
               std::memcmp(before.code, item->code, sizeof item->code) != 0) {
      // The number or the account changed, so the history entry moves: for 1001 renamed to 1002,
      // op 4 goes out with the old item and op 2 with the new one. If the first fails the second
      // is skipped, which avoids an entry under both numbers.
      if (History(s, 4, before, *h)) History(s, 2, *item, *h);
    } else {
      History(s, 3, *item, *h);
    }
  }
  return 0;
}

// An invoice's advance-payment item: made, changed or removed with the
// advance payment.
int AdvanceItemPost(const DocPostScope& s, int oiFile, TagBiPoHeader* h, KyOIHeader* oih) {
  // Filled by the read when the header names an advance item; the deletion below still needs it
  // for the history after the record is gone.
  TagOpenInvoice before{};
  if (h->advOpenItemId != 0) {
    const int16_t st = ItemRead(s.openItems, h->advOpenItemId, &before);
    // Only an item that is gone lets go of its number; a lock or a read
    // failure keeps it, so that no second item is made for the payment.
    if (st == nx::kKeyNotFound) {
      h->advOpenItemId = 0;
    } else if (st != 0) {
      MsgDbError(st, 1, nx::kOpGetEqual, oiFile, 0);
      return st;
    }
  }
  // Amounts under half a cent count as no payment, so 0.004 removes the item and 0.01 keeps it.
  if (std::fabs(h->advPayment) < 0.005 && h->advOpenItemId != 0) {
    if (int st = DocOpenItemDelete(oiFile, s.openItems, h->advOpenItemId, oih); st != 0) return st;
    h->advOpenItemId = 0;
    History(s, 4, before, *h);
    return 0;
  }
  if (std::fabs(h->advPayment) < 0.005) return 0;
  TagOpenInvoice item{};
  DocOpenItemFill(s.kind, true, h, &item);
  if (h->advOpenItemId == 0) {
    // Unlike the document's own item, this one is stored with 0 as its document record.
    if (int st = ItemInsert(s, oiFile, *h, 0, &item, oih); st != 0) return st;
    h->advOpenItemId = item.recordId;
    History(s, 2, item, *h);
  } else {
    KeepStoredNumber(before, &item);
    if (int st = ItemChange(s, oiFile, before, &item, oih); st != 0) return st;
    History(s, 3, item, *h);
  }
  return 0;
}

}  // namespace

// Answers with a step number: 0 for kinds without the choice, 1 insert, 2 nothing to do, 3 change,
// 4 leave alone, 5 delete, 6 insert for a document that was not on account when loaded. Loaded
// 'Y', now 'N', with an item gives 5; loaded 'N', now 'Y', with an item gives 6. Only a capital
// 'Y' counts as on account.
int DocReceivingDecision(int kind, char loadedChoice, char choiceNow, bool hasOpenItem) {
  if (!IsReceivingSide(kind)) return 0;
  const bool now = choiceNow == 'Y';
  if (!hasOpenItem) return now ? 1 : 2;
  if (loadedChoice == 'Y') return now ? 3 : 5;
  return now ? 6 : 4;
}

// Sets fields without clearing the rest, so the item should come in zeroed: an advance returns
// before the memo and discount amounts are touched. The result is 1 on both paths and tells
// nothing about failure.
int DocOpenItemFill(int kind, bool advance, const TagBiPoHeader* h, TagOpenInvoice* item, float termsDiscount) {
  const bool billing = kind == kDocInvoice || kind == kDocSalesReturn;
  Put(item->code, h->custVendCode, sizeof h->custVendCode);
  OpenItemRefFromHeader(kind, item->invoiceNumber, h);
  if (billing) Put(item->salesperson, h->salesPerson, sizeof h->salesPerson);
  item->source = kOISourceBilling;
  item->dueDate = h->dueDate;
  item->discountDate = h->discountDate;
  item->documentDate = h->docDate;
  const int oiFile = OpenItemsFileOf(kind);
  if (advance) {
    Put(item->reference2, h->advRef, sizeof h->advRef);
    item->type = kOITypePayment;
    item->kind = kOIKindPayment;
    item->amount = h->advPayment;
    item->precedence = KyOIHeader::GetPrecedence(oiFile, item->kind);
    return 1;
  }
  if (IsReceivingSide(kind)) Put(item->reference2, h->ourRef, sizeof h->ourRef);
  else if (billing) Put(item->reference2, h->yourRef, sizeof h->yourRef);
  else Put(item->reference2, "          ", 10);
  // A receiving and an invoice open a debt, and a purchase return becomes a debit memo. Whatever
  // else arrives here, a sales return included, becomes a credit memo.
  const bool invoiceLike = kind == kDocReceiving || kind == kDocInvoice;
  item->type = invoiceLike ? kOITypeInvoice : kind == kDocPurchaseReturn ? kOITypeDebitMemo : kOITypeCreditMemo;
  item->kind = invoiceLike ? kOIKindInvoice : kind == kDocPurchaseReturn ? kOIKindDebitMemo : kOIKindCreditMemo;
  item->otherDate = 0;
  item->amount2 = billing ? h->taxableTotal1 : 0;
  item->amount3 = billing ? h->costTotal : 0;
  item->amount = h->total;
  // Worked out on taxableTotal2, not on the document total: 2.5 percent of 199.99 is 4.99975,
  // stored as 5.00.
  item->discountAvailable = Cents(termsDiscount / 100.0 * h->taxableTotal2);
  item->discountTaken = 0;
  item->precedence = KyOIHeader::GetPrecedence(oiFile, item->kind);
  return 1;
}

// Record number 0 means there is no item, and counts as success.
int DocOpenItemDelete(int fileId, int16_t handle, int32_t recordNumber, KyOIHeader* oih) {
  if (recordNumber == 0) return 0;
  TagOpenInvoice item{};
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, &recordNumber, sizeof recordNumber);
  // The item is read before it is deleted because the open-invoice header needs its contents
  // afterwards to take it out.
  int16_t st = NxRead(nx::kOpGetEqual, handle, key, &item, sizeof item);
  if (st == 0) st = NxWrite(nx::kOpDelete, handle, key, nullptr, 0);
  if (st != 0) {
    MsgDbError(st, 1, st == nx::kKeyNotFound ? nx::kOpGetEqual : nx::kOpDelete, fileId, 0);
    return st;
  }
  if (!oih->UpdateDtlDeletion(item, false)) {
    MsgDbError(oih->GetResultError(), 1, nx::kOpUpdate, oih->GetHdrFileId(), 0);
    return oih->GetResultError();
  }
  return 0;
}

// Orders, quotes and recurring invoices return at once with the item zeroed and the header
// untouched.
int DocOpenItemsPost(const DocPostScope& s, TagBiPoHeader* h, TagOpenInvoice* item) {
  std::memset(item, 0, sizeof *item);
  if (s.kind == kDocPurchaseOrder || s.kind == kDocQuote || s.kind == kDocRecurringInvoice) return 0;
  const int oiFile = OpenItemsFileOf(s.kind);
  // One header object serves both the document item and the advance item of an invoice, so Init
  // runs once for the two.
  KyOIHeader oih(KyOIHeader::GetHdrFileId(oiFile), -1, s.openItems);
  if (!oih.Init()) {
    MsgDbError(oih.GetResultError(), 1, 0, KyOIHeader::GetHdrFileId(oiFile), 0);
    return oih.GetResultError();
  }
  if (int st = DocumentItemPost(s, oiFile, h, item, &oih); st != 0) return st;
  if (s.kind == kDocInvoice)
    if (int st = AdvanceItemPost(s, oiFile, h, &oih); st != 0) return st;
  // Only the document item counts towards the salesperson; the advance is left out. It comes last,
  // so a failed item adds nothing to the totals.
  SalesPersonStep(s, kSalesPersonAdd, *item, *h);
  // A receiving or return that is not on account drops its link to the item. Other documents get a
  // pay account of ten spaces instead.
  if (IsReceivingSide(s.kind) && h->onAccount == 'N') h->openItemId = 0;
  else Put(h->payAccount, "          ", 10);
  return 0;
}

// The ledger object together with the side it was opened for, so that For can tell whether it may
// be used again.
struct DocPostLedger::Kept {
  bool billing = false;
  CBaseGL gl;
};

DocPostLedger::DocPostLedger() = default;
DocPostLedger::~DocPostLedger() = default;

// The pointer stays owned by this object and is good only until a call for the other side replaces
// it. A ledger used again is restarted first, so the previous document's transaction does not
// carry over.
DocPostLedger::Kept* DocPostLedger::For(bool billing) {
  // The ledger opens the kind's own header and lines files: another side's
  // posting starts a ledger of its own.
  if (kept_ && kept_->billing != billing) kept_.reset();
  if (!kept_) {
    kept_ = std::make_unique<Kept>();
    kept_->billing = billing;
  } else {
    kept_->gl.Restart();
  }
  return kept_.get();
}

int DocRegisterLedgerPost(int kind, TagBiPoHeader* h, DocPostLedger* ledger) {
  if (kind == kDocInvoice) {
    const bool none = std::fabs(h->advPayment) < 0.005;
    // No advance and none before: the register has nothing to do.
    if (!none || h->regTranKey != 0) {
      bool ok = true;
      CBaseCheckReg reg;
      // The advance was taken away after an earlier save had registered it. The key is cleared
      // only once the delete succeeds, so a failed one can still be found and tried again.
      if (none) {
        ok = reg.Delete(h->regTranKey);
        if (ok) h->regTranKey = 0;
      } else {
        ok = reg.UpdateFromBiTran(*h);
        if (ok) h->regTranKey = reg.GetTranKey();
      }
      if (!ok) return kMsgDocRegisterFailed;
    }
  }
  // Both tests lean on the order of the kind constants: the range decides which kinds post to the
  // ledger, and those from kDocInvoice up post as billing. A kind added in between would be taken
  // in too.
  if (kind >= kDocReceiving && kind <= kDocSalesReturn) {
    std::unique_ptr<CBaseGL> own;
    CBaseGL* gl = nullptr;
    if (ledger) {
      gl = &ledger->For(kind >= kDocInvoice)->gl;
    } else {
      own = std::make_unique<CBaseGL>();
      gl = own.get();
    }
    const bool ok = kind >= kDocInvoice ? gl->UpdateFromBiTran(*h) : gl->UpdateFromPoTran(*h);
    // Comes before the result is tested, so a shared ledger is let go after a failed posting as
    // well.
    if (ledger) gl->LetGo();
    if (!ok) return kMsgDocLedgerFailed;
    h->glTranKey = gl->GetTranKey();
  }
  return 0;
}

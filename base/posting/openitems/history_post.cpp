/*
 * Keeps the history of customer and vendor invoices as one detail record per item and one summary
 * record per account code and invoice number. A shared state holds the kind of posting, the sides
 * whose history is kept, the open files and the side now selected; the selected side decides both
 * the file pair and which memo type is a charge. HistOpen must therefore come first, and a side
 * must be selected before any record is touched. A write changes the detail first and then adjusts
 * the summary from the old and new detail, both inside one transaction. Marking an item as posted
 * touches only its detail.
 */
#include "posting/openitems/history_post.h"

#include <cstring>

#include "core/datafiletable.h"
#include "core/dbtable.h"
#include "core/filesets.h"
#include "core/syspref.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"
#include "records/cash_record.h"
#include "records/doc_record.h"

namespace {

struct HistState {
  int kind = 0;
  bool open = false;  // between HistOpen and HistClose
  // Whether history is kept for customers; with this and vendors both false, the writing functions
  // do nothing.
  bool customers = false;
  bool vendors = false;
  FileSet files;  // ZORCUHD, ZORCUHS, ZORVEHD, ZORVEHS
  // The side last chosen by HistSelectSide; it stays in force until the next selection.
  bool vendorSide = false;
};

HistState& State() {
  static HistState state;
  return state;
}

// The index follows the order in which HistOpen lists the files: customer detail and summary, then
// vendor detail and summary.
int16_t DetailHandle() { return State().files[State().vendorSide ? 2 : 0]; }
int16_t SummaryHandle() { return State().files[State().vendorSide ? 3 : 1]; }
int DetailFile() { return State().vendorSide ? kVendHistoryFile : kCustHistoryFile; }
int SummaryFile() { return State().vendorSide ? kVendHistorySummaryFile : kCustHistorySummaryFile; }

const TagCashDetail* CashLine(const void* transaction) { return static_cast<const TagCashDetail*>(transaction); }

// The side of the item by the kind alone; false when the kind keeps none.
bool SideOf(const void* transaction, bool* vendor) {
  switch (State().kind) {
    case kHistKindReceivables:
    case kHistKindBilling:
      *vendor = false;
      return true;
    case kHistKindPayables:
    case kHistKindPurchasing:
      *vendor = true;
      return true;
    case kHistKindCash:
      // A cash line can belong to either side, so without the line there is no way to choose.
      if (!transaction) return false;
      if (CashLine(transaction)->source == kCashSourceReceivables) *vendor = false;
      else if (CashLine(transaction)->source == kCashSourcePayables) *vendor = true;
      else return false;
      return true;
    default:
      return false;
  }
}

// Answers without changing the selected side, so it can be asked before HistSelectSide.
bool SideKept(const void* transaction) {
  bool vendor = false;
  if (!SideOf(transaction, &vendor)) return false;
  return vendor ? State().vendors : State().customers;
}

// Filled in before an operation starts, so that on failure the result already names the file and
// operation concerned.
void ClearResult(PostResult* r, int file, int op) {
  std::memset(r, 0, sizeof *r);
  r->fileId = file;
  r->operation = op;
}

void KeyText(PostResult* r, const char* code, const char* invoice) {
  std::memcpy(r->keyText, code, kOICodeSize);
  std::memcpy(r->keyText + kOICodeSize, invoice, kOICodeSize);
}

// The stored detail with the item's record id, on key 1.
int16_t ReadDetail(int32_t recordId, TagHistDetail* out, PostResult* r) {
  ClearResult(r, DetailFile(), nx::kOpGetEqual);
  std::memcpy(r->keyText, &recordId, sizeof recordId);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, &recordId, sizeof recordId);
  // Sets the key path on each call, so the lookup does not depend on how the handle was last used.
  NxSetDefaults(DetailHandle(), kHistKeyRecordId, -1);
  r->status = NxRead(nx::kOpGetEqual, DetailHandle(), key, out, sizeof *out);
  return static_cast<int16_t>(r->status);
}

// Both statuses mean that the record is absent: a greater-or-equal read can also run past the last
// key.
bool Missing(int st) { return st == nx::kKeyNotFound || st == nx::kEndOfFile; }

bool SameInvoice(const char* code, const char* invoice, const char* otherCode, const char* otherInvoice) {
  return std::memcmp(code, otherCode, kOICodeSize) == 0 && std::memcmp(invoice, otherInvoice, kOICodeSize) == 0;
}

// The summary of (code, invoice) made current on the summary handle.
int16_t FindSummary(const char* code, const char* invoice, TagHistSummary* out) {
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, code, kOICodeSize);
  std::memcpy(key + kOICodeSize, invoice, kOICodeSize);
  NxSetDefaults(SummaryHandle(), kHistSumKeyInvoice, -1);
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, SummaryHandle(), key, out, sizeof *out);
  // The read lands on the next invoice when the wanted one has no summary; without this test that
  // other invoice's summary would be changed.
  if (st == 0 && !SameInvoice(code, invoice, out->code, out->invoiceNumber)) st = nx::kKeyNotFound;
  return st;
}

// The first detail on key 2 at or after (code, invoice, precedence); the
// detail handle stays on key 2.
int16_t ReadFromPrecedence(const char* code, const char* invoice, char precedence, TagHistDetail* out) {
  const int16_t h = DetailHandle();
  NxSetDefaults(h, kHistKeyPrecedence, -1);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, code, kOICodeSize);
  std::memcpy(key + kOICodeSize, invoice, kOICodeSize);
  // The precedence byte follows directly after code and invoice number, so 0 starts at the
  // invoice's first item.
  key[2 * kOICodeSize] = precedence;
  return NxRead(nx::kOpGetGreaterOrEqual, h, key, out, sizeof *out);
}

// The first detail of the invoice on key 2: its highest-ranking item. The
// detail handle's key path and position are kept.
bool FirstDetail(const char* code, const char* invoice, TagHistDetail* out) {
  LookScope keep(DetailHandle());
  int16_t st = ReadFromPrecedence(code, invoice, 0, out);
  return st == 0 && SameInvoice(code, invoice, out->item.code, out->item.invoiceNumber);
}

bool IsVendorSide() { return State().vendorSide; }

// Charges of the side: invoices, and debit memos of customers or credit
// memos of vendors.
bool IsCharge(char type) {
  return type == kOITypeInvoice || type == (IsVendorSide() ? kOITypeCreditMemo : kOITypeDebitMemo);
}
bool IsCredit(char type) { return type == (IsVendorSide() ? kOITypeDebitMemo : kOITypeCreditMemo); }

// Any sign other than '+' subtracts, so calling with the opposite sign and the same detail undoes
// an earlier call.
void HistSummaryAdd(char sign, TagHistSummary* s, const TagHistDetail* d) {
  const double f = sign == '+' ? 1.0 : -1.0;
  s->amount += f * d->item.amount;
  s->itemAmount3 += f * d->item.amount3;
  s->itemAmount2 += f * d->item.amount2;
  s->docAmount1 += f * d->docAmount1;
  s->docAmount2 += f * d->docAmount2;
  s->discountAvailable += f * d->item.discountAvailable;
}

void TakeMain(TagHistSummary* s, const TagHistDetail* d) {
  s->mainType = d->item.type;
  // The record id is kept so that a later update or delete can tell whether it concerns the main
  // item.
  s->mainId = d->item.recordId;
  s->mainDocDate = d->item.documentDate;
  s->mainDiscountDate = d->item.discountDate;
  s->mainDueDate = d->item.dueDate;
}

void TakeLastPayment(TagHistSummary* s, const TagHistDetail* d) {
  s->lastPaymentId = d->item.recordId;
  s->lastPaymentDate = d->item.documentDate;
}

// Pads with blanks up to a closing null: "AR" in a width of 4 becomes "AR", one blank and the
// null. Longer text is cut at width - 1.
void CopyField(char* out, const char* in, size_t width) {
  std::memset(out, ' ', width - 1);
  size_t n = strnlen(in, width - 1);
  std::memcpy(out, in, n);
  out[width - 1] = 0;
}

int16_t WriteSummary(int16_t op, TagHistSummary* s, PostResult* r) {
  r->operation = op;
  // No key is passed: an update or delete acts on the record FindSummary made current, so no other
  // read may use the summary handle in between.
  r->status = NxWrite(op, SummaryHandle(), nullptr, s, sizeof *s);
  return static_cast<int16_t>(r->status);
}

}  // namespace

int HistOpen(int kind) {
  HistState& s = State();
  // Closing first lets a second HistOpen switch the kind without a HistClose in between.
  s.files.Close();
  s.kind = kind;
  s.open = true;
  s.customers = SysPrefIsYes(kSysOptCustomerHistory);
  s.vendors = SysPrefIsYes(kSysOptVendorHistory);
  // With neither side kept no file is opened and this still counts as success; later calls find
  // their side not kept and return early.
  if (!s.customers && !s.vendors) return 0;
  int st = s.files.Open({kCustHistoryFile, kCustHistorySummaryFile, kVendHistoryFile, kVendHistorySummaryFile});
  if (st != 0) {
    // Clearing both flags keeps later calls from using handles that did not open.
    s.customers = s.vendors = false;
    return st;
  }
  NxSetDefaults(s.files[0], kHistKeyRecordId, -1);
  NxSetDefaults(s.files[2], kHistKeyRecordId, -1);
  return 0;
}

int HistClose() {
  HistState& s = State();
  s.files.Close();
  // kind keeps its old value here; HistKindScope reads it only while open is true.
  s.open = false;
  // Nothing is written through the closed files.
  s.customers = s.vendors = false;
  return 0;
}

// Opens history only when the wanted kind is not already open, so nested scopes of the same kind
// share the open files.
HistKindScope::HistKindScope(int kind)
    : outer_(State().open ? State().kind : 0), opened_(outer_ != kind) {
  if (opened_) HistOpen(kind);
}

HistKindScope::~HistKindScope() {
  // A scope that opened nothing must leave the files to whoever did.
  if (!opened_) return;
  HistClose();
  // Reopens the kind that was active before, so the outer code can go on writing its history.
  if (outer_) HistOpen(outer_);
}

// Only accounts kept by open item have history; a null account has none.
bool HistApplies(const TagCustVend* account, const void* transaction) {
  if (!account || account->balanceMethod != kBalanceOpenItem) return false;
  return SideKept(transaction);
}

// Must run before the detail or summary helpers, which take their files and handles from the
// selected side. When no side can be determined the previous selection stays.
bool HistSelectSide(const void* transaction) {
  bool vendor = false;
  if (!SideOf(transaction, &vendor)) return false;
  State().vendorSide = vendor;
  return true;
}

void HistBuildDetail(bool generic, TagHistDetail* out, const TagOpenInvoice* item, const void* transaction) {
  std::memset(out, 0, sizeof *out);
  out->item = *item;
  const char* t = static_cast<const char*>(transaction);
  auto journal = [out](const char* code) { CopyField(out->journal, code, kHistJournalSize); };
  auto number = [out](const char* text) { CopyField(out->tranNumber, text, sizeof out->tranNumber); };
  // In the generic form the transaction is plain bytes: the journal code, directly followed by the
  // transaction number.
  if (generic) {
    std::memcpy(out->journal, t, kHistJournalSize);
    std::memcpy(out->tranNumber, t + kHistJournalSize, sizeof out->tranNumber);
    return;
  }
  switch (State().kind) {
    case kHistKindReceivables:
    case kHistKindPayables: {
      journal(State().kind == kHistKindReceivables ? "AR" : "AP");
      // Receivables and payables transactions begin with their number, so it is copied from the
      // first byte.
      std::memcpy(out->tranNumber, t, sizeof out->tranNumber);
      break;
    }
    case kHistKindCash:
      journal("CH");
      std::memcpy(out->tranNumber, CashLine(transaction)->transNumber, sizeof out->tranNumber);
      break;
    case kHistKindBilling:
    case kHistKindPurchasing: {
      const auto* doc = static_cast<const TagBiPoHeader*>(transaction);
      journal(State().kind == kHistKindBilling ? "BI" : "PO");
      std::memcpy(out->tranNumber, doc->docNumber, sizeof out->tranNumber);
      // A billing payment does not carry the document's tax amounts; every item of a purchasing
      // document does.
      if (State().kind == kHistKindPurchasing || item->type != kOITypePayment) {
        out->docAmount1 = doc->tax1.amount;
        out->docAmount2 = doc->tax2.amount;
      }
      break;
    }
    default:
      number("");
      break;
  }
}

// On the customer side an invoice of 100 and a credit memo of 30 give amount 70; a payment of 50
// with 2 discount goes to payments and discountsTaken, leaving a balance of 18. The vendor side
// swaps the memo types. With add false the same detail is taken out again, so pass it exactly as
// it was added.
void HistSummaryAmounts(bool add, TagHistSummary* s, const TagHistDetail* d) {
  const char plus = add ? '+' : '-', minus = add ? '-' : '+';
  const double f = add ? 1.0 : -1.0;
  const char type = d->item.type;
  if (IsCharge(type)) HistSummaryAdd(plus, s, d);
  else if (IsCredit(type)) HistSummaryAdd(minus, s, d);
  else if (type == kOITypeFinanceCharge) s->amount += f * d->item.amount;
  else if (type == kOITypePayment) {
    s->payments += f * d->item.amount;
    s->discountsTaken += f * d->item.discountTaken;
  }
}

// The balance is derived and not adjusted by HistSummaryAmounts, so this must follow each change
// of the amounts. Rounding to 2 places removes leftover binary fractions.
void HistSummaryBalance(TagHistSummary* s) { s->balance = PkRound(s->amount - s->payments - s->discountsTaken, 2); }

// Chooses the item whose type and dates stand for the invoice. An invoice outranks anything else,
// and within the same rank the earlier due date wins.
void HistSummaryMain(TagHistSummary* s, const TagHistDetail* d) {
  const TagOpenInvoice& it = d->item;
  // A summary without a main item takes whatever comes. A rewritten main item is copied again, so
  // its changed dates reach the summary.
  if (s->mainType == 0 || it.recordId == s->mainId) {
    TakeMain(s, d);
    // A payment can be the first item of an invoice; it is then both the main item and the last
    // payment.
    if (it.type == kOITypePayment) TakeLastPayment(s, d);
    return;
  }
  const bool mainIsInvoice = s->mainType == kOITypeInvoice;
  if (it.type == kOITypeInvoice) {
    if (!mainIsInvoice || it.dueDate < s->mainDueDate) TakeMain(s, d);
  } else if (it.type == (IsVendorSide() ? kOITypeCreditMemo : kOITypeDebitMemo)) {
    // A charge memo never displaces an invoice, whatever its due date.
    if (!mainIsInvoice && it.dueDate < s->mainDueDate) TakeMain(s, d);
  } else if (it.type == kOITypePayment) {
    // Strictly later, so of two payments on the same day the one already recorded stays.
    if (it.documentDate > s->lastPaymentDate) TakeLastPayment(s, d);
  }
}

void HistSummaryText(TagHistSummary* s, const TagHistDetail* d) {
  if (std::memcmp(s->salesperson, d->item.salesperson, sizeof s->salesperson) == 0) return;
  const char type = d->item.type;
  bool take = false;
  switch (State().kind) {
    case kHistKindBilling:
    case kHistKindPurchasing:
      // Document postings pass on the salesperson of any item; receivables and payables do so only
      // for charges, and cash leaves it unchanged.
      take = true;
      break;
    case kHistKindReceivables:
      take = type == kOITypeInvoice || type == kOITypeDebitMemo;
      break;
    case kHistKindPayables:
      take = type == kOITypeInvoice || type == kOITypeCreditMemo;
      break;
    default:
      break;
  }
  if (take) std::memcpy(s->salesperson, d->item.salesperson, sizeof s->salesperson);
}

// Finds the payment by position: it seeks the first item ranking after payments and steps back one
// record. out is written only when a payment is found.
bool HistLastPayment(const char* code, const char* invoice, TagHistDetail* out) {
  const int16_t h = DetailHandle();
  LookScope keep(h);
  TagHistDetail d{};
  int16_t st = ReadFromPrecedence(code, invoice, kHistPrecedenceAfterPayment, &d);
  char key[nx::kMaxKeyLength] = {};
  // If nothing lies at or after the sought key, the file's last record is the candidate.
  st = st == 0 ? NxRead(nx::kOpGetPrevious, h, key, &d, sizeof d) : NxRead(nx::kOpGetLast, h, key, &d, sizeof d);
  // The step back may land on another invoice, or on an item that is no payment, when this invoice
  // has none.
  const bool found = st == 0 && SameInvoice(code, invoice, d.item.code, d.item.invoiceNumber) &&
                     d.item.type == kOITypePayment;
  if (found) *out = d;
  return found;
}

int HistSummaryUpdate(int16_t op, const TagHistDetail* oldDetail, const TagHistDetail* newDetail, PostResult* r) {
  const int kind = State().kind;
  // In receivables and payables an update may change the invoice number, so the summary is looked
  // up under the old one and renamed further down. A delete has only the old detail to go by.
  const bool keyFromOld =
      op == nx::kOpDelete || (op == nx::kOpUpdate && (kind == kHistKindReceivables || kind == kHistKindPayables));
  const TagOpenInvoice& keyItem = keyFromOld ? oldDetail->item : newDetail->item;
  ClearResult(r, SummaryFile(), nx::kOpGetGreaterOrEqual);
  KeyText(r, keyItem.code, keyItem.invoiceNumber);

  TagHistSummary s{};
  int16_t st = FindSummary(keyItem.code, keyItem.invoiceNumber, &s);
  if (Missing(st) && op == nx::kOpInsert) {
    // The invoice's first detail: its summary goes in whole, written once.
    s = TagHistSummary{};
    std::memcpy(s.code, keyItem.code, kOICodeSize);
    std::memcpy(s.invoiceNumber, keyItem.invoiceNumber, kOICodeSize);
    std::memcpy(s.salesperson, newDetail->item.salesperson, sizeof s.salesperson);
    HistSummaryAmounts(true, &s, newDetail);
    HistSummaryBalance(&s);
    HistSummaryMain(&s, newDetail);
    return WriteSummary(nx::kOpInsert, &s, r);
  }
  r->status = st;
  // On an update or delete a missing summary is an error too, and HistWrite then returns without
  // committing the detail.
  if (st != 0) return st;

  if (op == nx::kOpInsert) {
    HistSummaryAmounts(true, &s, newDetail);
    HistSummaryBalance(&s);
    HistSummaryMain(&s, newDetail);
  } else if (op == nx::kOpUpdate) {
    // Takes the old detail out before adding the new one: a charge changed from 100 to 120 raises
    // the amount by 20.
    HistSummaryAmounts(false, &s, oldDetail);
    HistSummaryAmounts(true, &s, newDetail);
    HistSummaryBalance(&s);
    HistSummaryMain(&s, newDetail);
    HistSummaryText(&s, newDetail);
    if (kind == kHistKindReceivables || kind == kHistKindPayables)
      std::memcpy(s.invoiceNumber, newDetail->item.invoiceNumber, kOICodeSize);
  } else {
    TagHistDetail first{};
    // The caller has already deleted the detail, so finding none here means it was the last one
    // and the summary goes as well. Deleting the detail afterwards would leave summaries without
    // items.
    if (!FirstDetail(keyItem.code, keyItem.invoiceNumber, &first)) return WriteSummary(nx::kOpDelete, &s, r);
    HistSummaryAmounts(false, &s, oldDetail);
    HistSummaryBalance(&s);
    // The first remaining item in precedence order takes over when the main item was deleted.
    if (oldDetail->item.recordId == s.mainId) TakeMain(&s, &first);
    if (oldDetail->item.recordId == s.lastPaymentId) {
      TagHistDetail payment{};
      if (HistLastPayment(keyItem.code, keyItem.invoiceNumber, &payment)) {
        TakeLastPayment(&s, &payment);
      } else {
        s.lastPaymentId = 0;
        s.lastPaymentDate = 0;
      }
    }
  }
  return WriteSummary(nx::kOpUpdate, &s, r);
}

int HistWrite(int16_t op, int16_t generic, const TagOpenInvoice* item, const TagCustVend* account,
              const void* transaction, PostResult* result) {
  // Returns success without touching result when the account or side keeps no history.
  if (!HistApplies(account, transaction)) return 0;
  HistSelectSide(transaction);
  ClearResult(result, DetailFile(), nx::kOpGetEqual);

  TxnScope txn(DetailFile());
  if (int st = txn.Begin(); st != 0) return result->status = st;

  TagHistDetail stored{};
  // The stored detail is needed in full, because the summary must give back exactly what it once
  // received. Reading it also positions the handle for the write.
  if (op == nx::kOpUpdate || op == nx::kOpDelete) {
    int16_t st = ReadDetail(item->recordId, &stored, result);
    if (Missing(st)) {
      // Nothing to delete counts as success, so the not-found status is cleared.
      if (op == nx::kOpDelete) {
        result->status = 0;
        return 0;
      }
      // An update of an item without history becomes an insert, and the summary step below then
      // follows the insert path as well.
      op = nx::kOpInsert;
    } else if (st != 0) {
      return st;
    }
  }
  TagHistDetail fresh{};
  if (op != nx::kOpDelete) HistBuildDetail(generic != 0, &fresh, item, transaction);
  TagHistDetail* written = op == nx::kOpDelete ? &stored : &fresh;
  result->operation = op;
  result->status = NxWrite(op, DetailHandle(), nullptr, written, sizeof *written);
  if (result->status != 0) return result->status;

  // Must follow the detail write: on a delete it looks for the details that remain.
  if (int st = HistSummaryUpdate(op, &stored, &fresh, result); st != 0) return st;
  if (int st = txn.Commit(); st != 0) return result->status = st;
  return 0;
}

// Moves an item's history from one account to another, or does just one half of that, as remove
// and insert say. It changes the caller's records: the old account's balance method and the item's
// code and salesperson.
int HistReplace(TagOpenInvoice* item, TagCustVend* oldAccount, TagCustVend* newAccount, const void* transaction,
                PostResult* result, bool insert, bool remove) {
  int st = 0;
  if (remove) {
    // Makes HistApplies accept the old account, so its history is removed even if the account is
    // not kept by open item.
    oldAccount->balanceMethod = kBalanceOpenItem;
    st = HistWrite(nx::kOpDelete, 0, item, oldAccount, transaction, result);
    // An item whose old history stays must not be written a second time.
    if (st != 0) return st;
  }
  if (insert) {
    std::memcpy(item->code, newAccount->code, sizeof item->code);
    std::memcpy(item->salesperson, newAccount->salesPersonCode, sizeof item->salesperson);
    st = HistWrite(nx::kOpInsert, 0, item, newAccount, transaction, result);
  }
  return st;
}

// Takes no account, so the balance method is not tested. It returns 1 when the side keeps no
// history, where HistWrite returns 0.
int HistDelete(const TagOpenInvoice* item, const void* transaction, PostResult* result) {
  if (!SideKept(transaction)) return 1;
  HistSelectSide(transaction);
  TxnScope txn(DetailFile());
  if (int st = txn.Begin(); st != 0) return st;
  TagHistDetail stored{};
  int16_t st = ReadDetail(item->recordId, &stored, result);
  if (Missing(st)) {
    result->status = 0;
    return 0;
  }
  if (st != 0) return st;
  result->operation = nx::kOpDelete;
  result->status = NxWrite(nx::kOpDelete, DetailHandle(), nullptr, &stored, sizeof stored);
  if (result->status != 0) return result->status;
  // Only fills the parameter; on a delete the summary update reads the old detail alone.
  TagHistDetail none{};
  if (int s2 = HistSummaryUpdate(nx::kOpDelete, &stored, &none, result); s2 != 0) return s2;
  if (int s3 = txn.Commit(); s3 != 0) return result->status = s3;
  return 0;
}

int HistMarkPosted(const TagOpenInvoice* item, const TagCustVend* account, const void* transaction,
                   PostResult* result) {
  if (!HistApplies(account, transaction)) return 0;
  HistSelectSide(transaction);
  TagHistDetail stored{};
  int16_t st = ReadDetail(item->recordId, &stored, result);
  if (Missing(st)) {
    result->status = 0;
    return 0;
  }
  if (st != 0) return st;
  // Changes only the source, which no summary field is built from, so the summary needs no update.
  stored.item.source = kOISourcePosted;
  result->operation = nx::kOpUpdate;
  result->status = NxWrite(nx::kOpUpdate, DetailHandle(), nullptr, &stored, sizeof stored);
  return result->status;
}

int HistMarkCashPosted(const TagOpenInvoice* item, const TagCashDetail* line, int16_t customers, int16_t vendors,
                       PostResult* result) {
  bool vendor = false;
  // Tests the side before reading the account, which saves the read when no history is kept.
  if (!SideOf(line, &vendor) || !(vendor ? State().vendors : State().customers)) return 0;
  TagCustVend account{};
  const int16_t handle = vendor ? vendors : customers;
  // The account is read for its balance method, which HistMarkPosted tests before it marks
  // anything.
  const int st = PostReadRecord(handle, vendor ? kVendorFile : kCustomerFile, item->code, &account, result);
  // A party no longer on file keeps no history to mark.
  if (st == nx::kKeyNotFound) return result->status = 0;
  if (st != 0) return st;
  return HistMarkPosted(item, &account, line, result);
}

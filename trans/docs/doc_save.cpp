// Saving a document from its footer: the credit check, the totals taken
// from the footer, then in one record-manager transaction its open items,
// history, salesperson totals, header, audit entry, check-register entry and
// GL transaction: a posting is one user action, so it lands whole or not at
// all.
#include <cmath>
#include <cstring>

#include "core/dberror.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/txnscope.h"
#include "docs/doc_kinds.h"
#include "docs/doc_lines.h"
#include "docs/doc_session.h"
#include "docs/doc_strip.h"
#include "maint/custvend/doc_credit.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/text.h"
#include "posting/documents/doc_post.h"
#include "records/systempref_record.h"

namespace {

double Cents(double v) { return std::round(v * 100.0) / 100.0; }

bool IsPosting(int32_t key) { return key == kPkKeyF10 || key == kPkKeyF7; }

// Whether the document has an open item to work on.
bool HasOpenItem(const DocSession& s) {
  if (s.kind == kDocReceiving || s.kind == kDocPurchaseReturn)
    return (s.receivingOpenItem == 'N' || s.receivingOpenItem == 'Y') && s.existingLoaded;
  return s.header.openItemId != 0;
}

// The save's credit check of an invoice; true to go on.
bool CreditAllows(DocSession& s) {
  if (s.kind != kDocInvoice || s.header.creditMark == 'C' || !(s.creditRecheck || s.pastDueRecheck)) return true;
  return DocSessionCreditCheck(&s, true) == 1;
}

// Steps that land together: open items, history, salesperson totals, the
// header, its audit entry, its register entry and its GL transaction. 0, or
// the status or message that ended it, shown once nothing is left open.
int DocumentWrite(DocSession& s) {
  const DocKindInfo* info = DocKindInfoOf(s.kind);
  TxnScope txn(info->headerFile);
  if (int st = txn.Begin(); st != 0) return st;
  DocPostScope scope;
  scope.kind = s.kind;
  scope.header = s.files[kDocSlotHeader];
  scope.openItems = s.files[kDocSlotOpenItems];
  scope.parties = s.files[kDocSlotCustVend];
  scope.salesPeople = s.files[kDocSlotSalesPerson];
  scope.gnrl = s.files[kDocSlotGnrl];
  scope.terms = s.files[kDocSlotTerms];
  scope.periods = &s.periods;
  scope.hasOpenItem = HasOpenItem(s);
  scope.fromOrder = s.fromOrder != 0;
  scope.receivingMark = s.receivingOpenItem;
  TagBiPoHeader h = s.header;
  if (int st = DocOpenItemsPost(scope, &h, &s.openItem); st != 0) {
    txn.Abort();
    return st;
  }
  int16_t st = DocHeaderWrite(s.files[kDocSlotHeader], &h);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpUpdate, info->headerFile, 0);
    txn.Abort();
    return st;
  }
  // With security off there is no entry to write.
  if (s.log && s.SecurityOn()) {
    char number[sizeof h.docNumber + 1] = {};
    std::memcpy(number, h.docNumber, sizeof h.docNumber);
    if (int16_t a = s.log->RegTransactionLog(s.auditEntity, s.auditOp, number); a != 0) {
      txn.Abort();
      return a;
    }
  }
  const int32_t registerKey = h.regTranKey;
  if (int msg = DocRegisterLedgerPost(s.kind, &h, &s.ledger); msg != 0) {
    txn.Abort();
    // The box waits for a key: shown after the rollback, with no station held.
    MsgShow(msg, 0);
    return msg;
  }
  // An advance taken back drops its register entry after the header was
  // written: the header must not keep the key of an entry that is gone.
  if (registerKey != 0 && h.regTranKey == 0) {
    if (int16_t rs = DocHeaderWrite(s.files[kDocSlotHeader], &h); rs != 0) {
      MsgDbError(rs, 1, nx::kOpUpdate, info->headerFile, 0);
      txn.Abort();
      return rs;
    }
  }
  if (int c = txn.Commit(); c != 0) return c;
  s.header = h;
  s.auditOp = -1;
  return 0;
}

}  // namespace

int DocSessionCreditCheck(DocSession* session, bool onSave) {
  DocSession& s = *session;
  TagSystemPref sys{};
  if (PrefRead(s.files[kDocSlotGnrl], &sys) != 0) return -1;
  if (sys.options[kSysOptCreditLimitCheck] == 'N' && sys.options[kSysOptPastDueCheck] == 'N') return 1;
  char customer[sizeof s.header.custVendCode + 1] = {};
  std::memcpy(customer, s.header.custVendCode, sizeof s.header.custVendCode);
  char number[sizeof s.header.docNumber + 1] = {};
  std::memcpy(number, s.header.docNumber, sizeof s.header.docNumber);
  DocCreditState state;
  state.customers = s.files[kDocSlotCustVend];
  state.openItems = s.files[kDocSlotOpenItems];
  state.posted = s.header.posted;
  state.docNumber = number;
  state.netToPay = s.header.netToPay;
  state.storedBalance = s.storedBalance;
  state.creditRecheck = s.creditRecheck;
  state.pastDueRecheck = s.pastDueRecheck;
  const bool allowed = DocCreditCheck(&sys, customer, onSave, &state);
  // The header page's findings decide whether the save checks again.
  if (!onSave) {
    s.creditRecheck = state.creditRecheck;
    s.pastDueRecheck = state.pastDueRecheck;
  }
  return allowed ? 1 : 0;
}

int16_t DocHeaderWrite(int16_t handle, TagBiPoHeader* header) {
  char key[kBiPoHeaderKeySize];
  std::memcpy(key, header, sizeof key);
  int16_t st = NxWrite(nx::kOpUpdate, handle, nullptr, header, sizeof *header);
  if (st == nx::kConflict || st == nx::kInvalidPositioning) {
    TagBiPoHeader scratch{};
    char kb[nx::kMaxKeyLength] = {};
    std::memcpy(kb, key, sizeof key);
    st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, handle, kb, &scratch, sizeof scratch);
    if (st == 0) st = NxWrite(nx::kOpUpdate, handle, nullptr, header, sizeof *header);
  }
  return st;
}

bool DocHeaderUpdate(int16_t handle, TagBiPoHeader* header, int headerFile) {
  const int16_t st = DocHeaderWrite(handle, header);
  if (st != 0) MsgDbError(st, 0, nx::kOpUpdate, headerFile, 0);
  return st == 0;
}

void DocFooterTotalsCompute(TagBiPoHeader* h) {
  h->total = Cents(h->subtotal + h->tax1.amount + h->tax2.amount + h->freight);
  h->netToPay = Cents(h->total - h->advPayment);
}

int32_t DocSavePost(TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  if (!w) return 32;
  DocSession& s = w->session;
  int32_t& key = s.footerKey;
  if (IsPosting(key) && !CreditAllows(s)) return 32;
  if (s.posted == 'Y') {
    if (Cents(s.footerTax) == Cents(s.header.tax1.amount)) return 1;
    MsgShow(kMsgPostedTaxChanged, 0);
    DocTotalsStripShow(s.kind, &s.header, &w->form.window, s.serviceLayout);
    return 32;
  }
  // No document on the screen (the last one saved and the page cleared):
  // nothing to store, and the handle still stands on that last one's header.
  char number[sizeof s.header.docNumber + 1] = {};
  std::memcpy(number, s.header.docNumber, sizeof s.header.docNumber);
  if (PkTextIsBlank(number)) {
    MsgShow(kMsgFirstRowEmpty, kMsgOwnHelp);
    return 32;
  }
  if (s.footerField == kFooterFieldTax) {
    s.header.tax1.amount = Cents(s.footerTax);
    if (key != kPkKeyF7 && IsPosting(key)) key = kPkKeyF10;
  }
  DocFooterTotalsCompute(&s.header);
  if (!IsPosting(key)) return 1;
  if (DocumentWrite(s) != 0) return 32;
  return 1;
}

// The document-number field of the header page.
#include "docs/doc_numbers.h"

#include <cstring>
#include <string>

#include "core/codekeys.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/sessiondates.h"
#include "core/transnumber.h"
#include "core/syspref.h"
#include "core/users.h"
#include "docs/doc_accept.h"
#include "docs/doc_guards.h"
#include "docs/doc_header.h"
#include "docs/doc_kinds.h"
#include "docs/doc_lines.h"
#include "docs/doc_session.h"
#include "docs/doc_strip.h"
#include "docs/doc_transfer.h"
#include "maint/purchase/purchase_lookup.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/product_record.h"
#include "records/taxcode_record.h"

namespace {

constexpr int16_t kStatusNotFound = 4;
constexpr int16_t kStatusLocked = 84;
// The lock bias is added to the operation code, so a single read both fetches and locks the
// header. A lock taken this way lasts until Release, which is why the refusals after a successful
// locked read call it first.
constexpr int16_t kReadLocked = nx::kOpGetEqual + nx::kLockMultipleNoWait;
constexpr int kSysOptOnAccount = 25;

constexpr int kProductFileNumber = 43;

using Page = DocHeaderRefs;
bool PageOf(TagForm* form, Page* p) { return DocHeaderRefsOf(form, p); }

// A flag byte counts as set as 'Y', 'y' or binary 1; anything else, a zero byte included, means
// not deleted.
bool Deleted(char c) { return c == 'Y' || c == 'y' || c == 1; }

// The on-account choice of the receiving or return as read: saving compares
// it with the choice then, to update, insert or remove its open item.
void OnAccountTake(const Page& p) {
  p.st->onAccountCopy = p.s->header.onAccount;
  p.s->receivingOpenItem = p.s->header.onAccount;
}

int16_t HeaderFile(const DocSession& s) { return static_cast<int16_t>(DocKindInfoOf(s.kind)->headerFile); }

// Drops every lock held on the header file, not just the current record's. A failure is only
// reported; callers carry on with their own result.
void Release(const DocSession& s) {
  const int16_t st = NxUnlock(nx::kOpUnlockAll, s.files[kDocSlotHeader], 0);
  if (st != 0) MsgDbError(st, 0, nx::kOpUnlockAll, HeaderFile(s), 0);
}

// Pass message 0 when nothing is to be shown, for instance because the error is already on screen.
// The number field is overwritten with ten blanks, so a caller that still needs the typed text
// must keep its own copy.
int32_t Refuse(const Page& p, int message) {
  if (message) MsgShow(message, 0);
  PkFieldSet(p.t, kHfNumber, std::string(10, ' ').c_str());
  PkFieldRedisplay(p.t, 0);
  return kPkStay;
}

// The read works on a copy of the key, so the caller's key stays good for a second read or for
// NewUnder. The record lands straight in the session's header and replaces what was there.
int16_t ReadHeader(const Page& p, const BiPoHeaderKey& key, int16_t op) {
  BiPoHeaderKey k = key;
  return NxRead(op, p.s->files[kDocSlotHeader], &k, &p.s->header, sizeof p.s->header);
}

void ShowAll(TagForm* form, const Page& p) {
  DocHeaderToScreen(form);
  DocTotalsStripShow(p.s->kind, &p.s->header, &p.w->form.window, p.s->serviceLayout);
  DocLinesShow(form);
}

// A refusal of the user limited to warehouses: 0 go on, else the status.
int32_t WarehouseCheck(const Page& p) {
  // The result has three forms: kPkGoOn, kPkStay when a product could not be read and the error is
  // already shown, or a message number for a forbidden warehouse. DocOpenStored tells them apart
  // before refusing.
  DocSession& s = *p.s;
  const std::string user = SignedOnUserId();
  if (!UserWarehouseRestricted(0, user.c_str(), 0)) return kPkGoOn;
  BiPoLineKey key{};
  // The header record starts with the same key bytes as its lines. With the rest of the line key
  // zero, the greater-or-equal read lands on the document's first line, and the walk ends once
  // those leading bytes differ.
  std::memcpy(&key, &s.header, kBiPoHeaderKeySize);
  TagBiPoDetail line{};
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, s.files[kDocSlotDetail], &key, &line, sizeof line);
  while (st == 0 && std::memcmp(&line, &s.header, kBiPoHeaderKeySize) == 0) {
    // Only line kinds in this range are looked up as products; the test relies on the numeric
    // order of the kinds.
    if (line.LineKind >= kLineProduct && line.LineKind <= kLineNegativeStock) {
      TagProduct product{};
      char code[sizeof product.code] = {};
      std::memcpy(code, line.ItemCode, sizeof code - 1);
      const int16_t rs = NxRead(nx::kOpGetEqual, s.files[kDocSlotProducts], code, &product, sizeof product);
      if (rs != 0) {
        MsgDbError(rs, 0, nx::kOpGetEqual, kProductFileNumber, 0);
        return kPkStay;
      }
      // The extra byte keeps the copied code terminated even when the warehouse code fills its
      // whole field.
      char whse[sizeof product.warehouseCode + 1] = {};
      std::memcpy(whse, product.warehouseCode, sizeof product.warehouseCode);
      if (!UserWarehouseAllowed(0, user.c_str(), whse, 0)) return kMsgWarehouseDocument;
    }
    st = NxRead(nx::kOpGetNext, s.files[kDocSlotDetail], &key, &line, sizeof line);
  }
  return kPkGoOn;
}

// The number to check: the launch block's once, else field 1's.
std::string NumberText(const Page& p) {
  return p.s->launch.tranNo[0] != '\0' ? std::string(p.s->launch.tranNo) : PkFieldText(p.t, kHfNumber);
}

// Once the lines were entered the number stays: the text on entry back.
int32_t NumberLocked(const Page& p) {
  PkFieldSet(p.t, kHfNumber, p.st->textOnEntry);
  PkFieldRedisplay(p.t, 0);
  MsgShow(kMsgNumberLocked, 0);
  return kPkGoOn;
}

// A new document under the number (11 bytes of a key): no open item yet,
// and no tax rate until a code is chosen.
int32_t NewUnder(const Page& p, const char* number) {
  std::memcpy(p.s->header.docNumber, number, sizeof p.s->header.docNumber);
  p.s->header.openItemId = 0;
  if (p.s->kind != kDocRecurringInvoice) PkFieldSet(p.t, kHfTaxRate, "");
  PkFieldRedisplay(p.t, 0);
  // A window launched for a customer or vendor starts its new document with it.
  if (PkTextIsBlank(p.s->launch.cvNo)) return kPkGoOn;
  // One byte longer than the launch field, so a customer or vendor number of full width still ends
  // in a zero byte.
  char party[sizeof p.s->launch.cvNo + 1] = {};
  std::memcpy(party, p.s->launch.cvNo, sizeof p.s->launch.cvNo);
  PkFieldSet(p.t, kHfParty, party);
  // The entry text still belongs to the number field. It is emptied before the party check so that
  // it cannot pass for the party's earlier text.
  p.st->textOnEntry[0] = '\0';
  const int32_t r = DocPartyCheck(&p.w->form);
  // These three results let the new document go on; any other goes back to the caller before the
  // cursor is moved.
  if (r != kPkGoOn && r != kPkAccepted && r != kPkCursorPlaced) return r;
  PkFieldCursor(p.t, p.s->kind == kDocRecurringInvoice ? kHfParty : kHfDate);
  PkFieldRedisplay(p.t, 0);
  return kPkCursorPlaced;
}

}  // namespace

static int32_t OpenShown(TagForm* form, const Page& p);

// Several kinds share a type letter, so a header found by key may belong to another page. The
// return letter fits the two return kinds, the invoice letter fits receiving, invoice, recurring
// invoice and quote, and any other letter is never foreign.
bool DocLetterForeign(int kind, char letter) {
  if (letter == kDocTypeReturn) return kind != kDocPurchaseReturn && kind != kDocSalesReturn;
  if (letter == kDocTypeInvoice)
    return kind != kDocReceiving && kind != kDocInvoice && kind != kDocRecurringInvoice && kind != kDocQuote;
  return false;
}

// Choice 1 is the first button, Yes. The choice starts at 0, so a question left without an answer
// counts as No.
bool DocNumberQuestion() {
  int choice = 0;
  MsgAsk(kMsgReceiveOrder, 0, &choice, "Yes,No");
  return choice == 1;
}

// Resets the session to an empty document and redraws the page from it. Callers that have a number
// to show set the number field after this call, not before.
void DocNumberNew(TagForm* form) {
  Page p;
  if (!PageOf(form, &p)) return;
  DocSession& s = *p.s;
  s.existingLoaded = s.creditRecheck = s.pastDueRecheck = s.openedStored = 0;
  s.docFlag4 = 0;
  std::memset(&s.header, 0, sizeof s.header);
  std::memset(&s.line, 0, sizeof s.line);
  TagBiPoHeader& h = s.header;
  h.deleted = h.printed = h.flag386 = h.posted = h.flag388 = 'N';
  // Receipts count from 1. ReceivingFind falls back on this header value when no order exists
  // under the number.
  if (s.kind == kDocReceiving) {
    h.receiptSource = 'M';
    h.receiptNumber = 1;
  }
  // For receivings and purchase returns the system option decides, and any value but 'Y' gives
  // 'N'. The other kinds always start on account.
  h.onAccount = s.kind == kDocReceiving || s.kind == kDocPurchaseReturn
                    ? (SysPrefGetChar(kSysOptOnAccount) == 'Y' ? 'Y' : 'N')
                    : 'Y';
  ShowAll(form, p);
}

// Expects the header just read in the session, normally still locked. It runs the refusals first,
// each giving up the lock, then prepares the session and leaves the display to OpenShown. With
// launchedForParty set, a stored document is refused, since such a launch is meant to start a new
// one.
int32_t DocOpenStored(TagForm* form, bool launchedForParty) {
  Page p;
  if (!PageOf(form, &p)) return kPkStay;
  DocSession& s = *p.s;
  DocHeaderState& st = *p.st;
  TagBiPoHeader& h = s.header;
  const int kind = s.kind;
  if (kind == kDocReceiving || kind == kDocPurchaseReturn) OnAccountTake(p);
  st.workingDate = h.docDate;
  if (h.posted == 'Y') Release(s);
  int refusal = 0;
  // This case must come first: DocLetterForeign also rejects the invoice letter for a purchase
  // order, but would give the general not-found message instead of saying that the order was
  // received.
  if (kind == kDocPurchaseOrder && h.docType == kDocTypeInvoice) refusal = kMsgOrderReceived;
  else if (DocLetterForeign(kind, h.docType)) refusal = kMsgNumberNotFound;
  else if (launchedForParty) refusal = s.numberingFlag == 'Y' ? kMsgLaunchNotFound : kMsgNumberNotFound;
  if (refusal) {
    Release(s);
    return Refuse(p, refusal);
  }
  // Pads the code to exactly ten characters: "C100" gets six blanks, and the zero byte goes to
  // index 10. An empty code becomes ten blanks, which the later blank tests still recognise.
  for (size_t i = strnlen(h.custVendCode, 10); i < 10; ++i) h.custVendCode[i] = ' ';
  h.custVendCode[10] = '\0';
  s.existingLoaded = s.openedStored = 1;
  // A receiving leaves here, so the credit and past-due rechecks, the freight tax flag, the stored
  // balance and the warehouse check below apply to the other kinds only.
  if (kind == kDocReceiving) return OpenShown(form, p);
  s.creditRecheck = s.pastDueRecheck = 1;
  // Cleared first, so a document without a tax code, or one whose code cannot be read, does not
  // inherit the flag of the document opened before.
  s.freightTaxable = 0;
  if ((kind == kDocInvoice || kind == kDocSalesReturn) && !PkTextIsBlank(h.tax1.code)) {
    TagTax tax{};
    char key[sizeof h.tax1.code] = {};
    std::memcpy(key, h.tax1.code, sizeof key);
    const int16_t rs = NxRead(nx::kOpGetEqual, s.files[kDocSlotTax], key, &tax, sizeof tax);
    if (rs != 0) MsgDbError(rs, 0, nx::kOpGetEqual, ::kTaxFile, 0);
    else s.freightTaxable = tax.freightTaxable == 'Y' || tax.freightTaxable == 'y' || tax.freightTaxable == 1;
  }
  // Taken before OpenShown retakes the totals, so it holds the balance as it was on file.
  s.storedBalance = h.netToPay;
  const int32_t wh = WarehouseCheck(p);
  if (wh != kPkGoOn) {
    Release(s);
    // kPkStay means WarehouseCheck already showed a read error, so no second message is given; any
    // other value is itself the message number.
    return Refuse(p, wh == kPkStay ? 0 : wh);
  }
  return OpenShown(form, p);
}

// The rest of opening a stored document: the posted one shown for viewing,
// the others shown for change with their customer or vendor and terms.
static int32_t OpenShown(TagForm* form, const Page& p) {
  DocSession& s = *p.s;
  DocHeaderState& st = *p.st;
  TagBiPoHeader& h = s.header;
  const int kind = s.kind;
  // A purchase order's posted flag does not make it view-only, so a posted order continues to the
  // part for changes below.
  if (kind != kDocPurchaseOrder) st.viewOnly = h.posted;
  s.posted = h.posted == 'Y' ? 'Y' : 'N';
  if (st.viewOnly == 'Y') {
    ShowAll(form, p);
    return kDocNumberViewOnly;
  }
  if (kind == kDocReceiving || kind == kDocPurchaseReturn) OnAccountTake(p);
  // Dates below 19000000 are stored without the century: 991231 becomes 19991231 and 1000115
  // becomes 20000115. Zero stays zero. Only the working date is widened; the header keeps its
  // stored form.
  st.workingDate = h.docDate < 19000000 && h.docDate > 0 ? h.docDate + 19000000 : h.docDate;
  // A receiving just made from its order is dated today; a date typed over
  // it is the document's from then on.
  if (kind == kDocReceiving && s.fromOrder && !s.docFlag1) h.docDate = SessionWorkingDate();
  // A run that ended amid the lines (they are written row by row, the header
  // only on saving) left the header's totals behind them.
  if (!s.fromOrder && h.posted != 'Y') DocStoredTotalsRetake(s);
  DocHeaderToScreen(form);
  // Kinds from kDocInvoice upward deal with customers, those below with vendors, so the order of
  // the kind constants matters here. A customer that cannot be read gets price level 'N'.
  if (kind >= kDocInvoice && !PkTextIsBlank(h.custVendCode)) {
    st.priceLevel = CustVendReadActive(0, s.files[kDocSlotCustVend], kCustomerFile, 0, h.custVendCode, &st.party)
                        ? st.party.priceLevel
                        : 'N';
  } else if (kind < kDocInvoice && !PkTextIsBlank(h.custVendCode)) {
    CustVendReadActive(0, s.files[kDocSlotCustVend], kVendorFile, 0, h.custVendCode, &st.party);
  }
  // A receiving just made from its order is dated today: its terms apply
  // again. Any other document keeps its dates; its terms are read for the page.
  if (kind == kDocReceiving && s.fromOrder) {
    DocTermsApply(form);
  } else if (kind != kDocRecurringInvoice && !PkTextIsBlank(h.termsCode)) {
    // The stored code may fill its field without a terminator and may be padded, so its length is
    // bounded and trailing blanks are dropped before the lookup. Unknown terms only bring a
    // message; the document still opens.
    std::string code(h.termsCode, strnlen(h.termsCode, sizeof h.termsCode));
    while (!code.empty() && code.back() == ' ') code.pop_back();
    const int rs = CodeRead(s.files[kDocSlotTerms], code, sizeof st.terms.code - 1, &st.terms, sizeof st.terms);
    if (rs == nx::kKeyNotFound) MsgShow(kMsgTermsUnknown, 0);
  }
  if (st.deleteRight) PkKeyEnable(&p.w->form.keys, kPkKeyF6, true);
  DocTotalsStripShow(kind, &h, &p.w->form.window, s.serviceLayout);
  DocLinesShow(form);
  return kPkGoOn;
}

// Remembers the field's text on entry. The number checks compare against it to tell an untouched
// field from a changed one, so this must run before them.
int32_t DocNumberEntry(TagForm* form) {
  Page p;
  if (!PageOf(form, &p)) return kPkGoOn;
  if (p.s->docFlag1 && p.st->firstEntry) {
    ShowAll(form, p);
    p.st->firstEntry = false;
  }
  PkFieldGet(p.t, PkFieldCurrent(form) ? PkFieldCurrent(form) : kHfNumber, p.st->textOnEntry,
             sizeof p.st->textOnEntry);
  // A receipt picked during an earlier visit to the field must not steer the next check.
  p.st->receiptChosen = false;
  return kPkGoOn;
}

// Used where numbers come from a counter: a blank field proposes the next number, while a typed
// number has to exist already and is refused otherwise.
int32_t DocNumberCheckAutomatic(TagForm* form) {
  Page p;
  if (!PageOf(form, &p)) return kPkStay;
  DocSession& s = *p.s;
  DocHeaderState& st = *p.st;
  const bool launched = s.launch.tranNo[0] != '\0';
  const std::string text = NumberText(p);
  const bool blank = PkTextIsBlank(text.c_str());
  // A blank field never counts as unchanged, because blank is the request for the next number.
  if (!PkTextIsBlank(st.textOnEntry) && text == st.textOnEntry) return kPkGoOn;
  if (s.docFlag1) return NumberLocked(p);
  BiPoHeaderKey key{};
  if (blank) {
    DocNumberNew(form);
    char next[sizeof s.header.docNumber] = {};
    const int counter = DocKindInfoOf(s.kind)->numberingEntry;
    if (!DocNumberNext(static_cast<int16_t>(counter), s.files[kDocSlotGnrl], 0, next)) return kPkStay;
    PkFieldSet(p.t, kHfNumber, next);
    DocKeyBuild(form, &key);
    // The test for a taken number reads into the session's header, so the fresh defaults from
    // DocNumberNew are kept aside and put back when the number is free.
    TagBiPoHeader kept = s.header;
    int16_t rs = ReadHeader(p, key, nx::kOpGetEqual);
    if (rs != 0) {
      s.header = kept;
      if (s.kind != kDocRecurringInvoice && PkFieldDate(p.t, kHfDate) == 0)
        PkFieldSetDate(p.t, kHfDate, SessionWorkingDate());
      return NewUnder(p, key.docNumber);
    }
    // The proposed number is on file already: open it as if typed.
    rs = ReadHeader(p, key, kReadLocked);
    if (rs != 0) {
      if (rs == kStatusNotFound) return Refuse(p, kMsgNumberNotFound);
      MsgDbError(rs, 0, nx::kOpGetEqual, HeaderFile(s), 0);
      return Refuse(p, 0);
    }
  } else {
    if (launched) PkFieldSet(p.t, kHfNumber, text.c_str());
    DocKeyBuild(form, &key);
    int16_t rs = ReadHeader(p, key, kReadLocked);
    // An order already received is filed under the invoice letter. The second read finds it, and
    // DocOpenStored can then say so instead of reporting an unknown number.
    if (rs == kStatusNotFound && s.kind == kDocPurchaseOrder) {
      key.docType = kDocTypeInvoice;
      rs = ReadHeader(p, key, kReadLocked);
    }
    if (rs == kStatusNotFound || (rs == 0 && Deleted(s.header.deleted))) {
      // A deleted record was read with a lock, so the lock has to go before the refusal; a plain
      // miss took none.
      if (rs == 0) Release(s);
      std::memset(&s.header, 0, sizeof s.header);
      return Refuse(p, kMsgNumberNotFound);
    }
    if (rs != 0) {
      MsgDbError(rs, 0, nx::kOpGetEqual, HeaderFile(s), 0);
      std::memset(&s.header, 0, sizeof s.header);
      return Refuse(p, 0);
    }
  }
  return DocOpenStored(form, !PkTextIsBlank(s.launch.cvNo));
}

// Used where the user chooses the numbers: an unknown number starts a new document, where
// DocNumberCheckAutomatic would refuse it.
int32_t DocNumberCheckFree(TagForm* form) {
  Page p;
  if (!PageOf(form, &p)) return kPkStay;
  DocSession& s = *p.s;
  DocHeaderState& st = *p.st;
  const bool launched = s.launch.tranNo[0] != '\0';
  const std::string text = NumberText(p);
  if (PkTextIsBlank(text.c_str())) {
    PkFieldSet(p.t, kHfNumber, st.textOnEntry);
    if (s.docFlag1) {
      MsgShow(kMsgNumberLocked, 0);
      return kPkGoOn;
    }
    MsgShow(kMsgNumberNeeded, 0);
    return kPkStay;
  }
  if (text == st.textOnEntry) return kPkGoOn;
  if (s.docFlag1) return NumberLocked(p);
  if (launched) PkFieldSet(p.t, kHfNumber, text.c_str());
  BiPoHeaderKey key{};
  DocKeyBuild(form, &key);
  const int16_t rs = ReadHeader(p, key, kReadLocked);
  // A header locked elsewhere does exist. Without this test it would fall into the branch below
  // and a new document would be started under its number.
  if (rs == kStatusLocked) {
    MsgDbError(rs, 0, nx::kOpGetEqual, HeaderFile(s), 0);
    std::memset(&s.header, 0, sizeof s.header);
    return Refuse(p, 0);
  }
  if (rs != 0) {
    DocNumberNew(form);
    PkFieldSet(p.t, kHfNumber, text.c_str());
    return NewUnder(p, key.docNumber);
  }
  // A deleted document's number is still taken: it is refused, neither reopened nor used for a new
  // document.
  if (Deleted(s.header.deleted)) {
    Release(s);
    std::memset(&s.header, 0, sizeof s.header);
    return Refuse(p, kMsgNumberNotFound);
  }
  return DocOpenStored(form, !PkTextIsBlank(s.launch.cvNo));
}

namespace {

// A receiving of the order number in key (receipt number as given), read
// with a lock: 0, 4 not there (339 shown), or a record-manager status (shown).
int ReceivingRead(const Page& p, PurchDocKey key) {
  DocSession& s = *p.s;
  key.type = kDocTypeInvoice;
  const int16_t rs = NxRead(kReadLocked, s.files[kDocSlotHeader], &key, &s.header, sizeof s.header);
  if (rs == kStatusNotFound || (rs == 0 && Deleted(s.header.deleted))) {
    if (rs == 0) Release(s);
    Refuse(p, kMsgNumberNotFound);
    return kStatusNotFound;
  }
  if (rs != 0) {
    MsgDbError(rs, 0, nx::kOpGetEqual, HeaderFile(s), 0);
    Refuse(p, 0);
    return rs;
  }
  OnAccountTake(p);
  p.st->workingDate = s.header.docDate;
  if (s.header.posted == 'Y') Release(s);
  return 0;
}

// Finds the receiving of an order number; with none, offers to receive the
// order. 0 found (in the session's header), -1 cancelled, else a status.
int ReceivingFind(const Page& p, PurchDocKey key) {
  DocSession& s = *p.s;
  TagBiPoHeader listed{};
  const int st = PurchRecvDocSelect(s.files[kDocSlotHeader], &key, &listed, 1);
  if (st == kRecvChosen) {
    key.sequence = listed.receiptNumber;
    return ReceivingRead(p, key);
  }
  // Any other result of the selection, such as kRecvLeft, goes back unchanged for the caller to
  // judge.
  if (st != kRecvNoneOrNew) return st;
  // The order itself is looked up under sequence 0, while its receivings carry their receipt
  // number there.
  key.sequence = 0;
  TagBiPoHeader order{};
  // With no order on file this number is tried instead. If that receiving is missing too,
  // ReceivingRead gives 4, which DocReceivingCheckFree takes as leave to start a new one.
  int32_t receipt = s.header.receiptNumber;
  if (PurchOrderRead(0, &key, &order) == 0) {
    if (Deleted(order.deleted)) {
      MsgShow(kMsgNumberNotFound, 0);
      return -1;
    }
    if (!DocNumberQuestion()) return -1;
    const int made = PurchRecvCreateFromOrder(s.files[kDocSlotHeader], s.files[kDocSlotDetail], 0,
                                              s.files[kDocSlotCustVend], &s.periods, &order);
    if (made != 0) return made;
    s.fromOrder = 1;
    if (p.st->deleteRight) PkKeyEnable(&p.w->form.keys, kPkKeyF6, true);
    // The order's receipt count names the receiving to open: a count of 3 opens receipt 3, and a
    // count of 0 opens receipt 1.
    receipt = order.receiptCount > 0 ? order.receiptCount : 1;
  }
  key.sequence = receipt;
  return ReceivingRead(p, key);
}

// Takes the leading bytes of the general header key as a purchase key, so both structures must
// agree on their layout over the length of PurchDocKey.
PurchDocKey KeyOfField(TagForm* form) {
  BiPoHeaderKey k{};
  DocKeyBuild(form, &k);
  PurchDocKey key{};
  std::memcpy(&key, &k, sizeof key);
  return key;
}

// A receiving found or made: refused when of another kind, else opened.
int32_t ReceivingOpen(TagForm* form, const Page& p) {
  if (DocLetterForeign(p.s->kind, p.s->header.docType)) {
    Release(*p.s);
    return Refuse(p, kMsgNumberNotFound);
  }
  // False even when the window was launched for a vendor: an existing receiving is opened, not
  // refused.
  return DocOpenStored(form, false);
}

}  // namespace

// The receiving's form of the automatic check. A number can lead to a stored receiving, to an
// order that may be received after a question, or, if it was just proposed and has neither, to a
// new receiving.
int32_t DocReceivingCheck(TagForm* form) {
  Page p;
  if (!PageOf(form, &p)) return kPkStay;
  DocSession& s = *p.s;
  DocHeaderState& st = *p.st;
  const bool launched = s.launch.tranNo[0] != '\0';
  const std::string text = NumberText(p);
  if (!PkTextIsBlank(st.textOnEntry) && text == st.textOnEntry) return kPkGoOn;
  if (s.docFlag1) return NumberLocked(p);
  // Set again only after a receiving was made from its order in this check. OpenShown relies on it
  // to date the document today and apply the terms afresh.
  s.fromOrder = 0;
  if (PkTextIsBlank(text.c_str())) {
    DocNumberNew(form);
    char next[sizeof s.header.docNumber] = {};
    if (!DocNumberNext(kDocReceiving, s.files[kDocSlotGnrl], 0, next)) return kPkStay;
    PkFieldSet(p.t, kHfNumber, next);
    PurchDocKey key = KeyOfField(form);
    TagBiPoHeader listed{};
    const int found = PurchRecvDocSelect(s.files[kDocSlotHeader], &key, &listed, 0);
    if (found == kRecvChosen) {
      key.sequence = listed.receiptNumber;
      return ReceivingRead(p, key) == 0 ? ReceivingOpen(form, p) : kPkStay;
    }
    if (found != kRecvNoneOrNew) return kPkStay;
    TagBiPoHeader order{};
    key.sequence = 0;
    // Neither a receiving nor an order has the proposed number, so the emptied header simply takes
    // it, and today's date if the field has none.
    if (PurchOrderRead(0, &key, &order) != 0) {
      std::memcpy(s.header.docNumber, key.number, sizeof key.number);
      if (PkFieldDate(p.t, kHfDate) == 0) PkFieldSetDate(p.t, kHfDate, SessionWorkingDate());
      PkFieldRedisplay(p.t, 0);
      return kPkGoOn;
    }
    if (!DocNumberQuestion()) return kPkStay;
    if (PurchRecvCreateFromOrder(s.files[kDocSlotHeader], s.files[kDocSlotDetail], 0, s.files[kDocSlotCustVend],
                                 &s.periods, &order) != 0)
      return kPkStay;
    s.fromOrder = 1;
    key.sequence = order.receiptCount > 0 ? order.receiptCount : 1;
    return ReceivingRead(p, key) == 0 ? ReceivingOpen(form, p) : kPkStay;
  }
  if (launched) PkFieldSet(p.t, kHfNumber, text.c_str());
  PurchDocKey key = KeyOfField(form);
  int result = 0;
  // The receipt was already picked and its number stands in the session's header, so it is read
  // directly, without offering the selection again.
  if (st.receiptChosen) {
    key.sequence = s.header.receiptNumber;
    st.receiptChosen = false;
    key.type = kDocTypeInvoice;
    result = PurchRecvDocRead(s.files[kDocSlotHeader], &key, &s.header);
    if (result == kStatusNotFound) MsgShow(kMsgNumberNotFound, 0);
  } else {
    result = ReceivingFind(p, key);
  }
  if (result != 0) return Refuse(p, 0);
  return ReceivingOpen(form, p);
}

int32_t DocReceivingCheckFree(TagForm* form) {
  Page p;
  if (!PageOf(form, &p)) return kPkStay;
  DocSession& s = *p.s;
  DocHeaderState& st = *p.st;
  const std::string text = PkFieldText(p.t, kHfNumber);
  if (PkTextIsBlank(text.c_str())) {
    PkFieldSet(p.t, kHfNumber, st.textOnEntry);
    PkFieldRedisplay(p.t, 0);
    if (s.docFlag1) {
      MsgShow(kMsgNumberLocked, 0);
      return kPkGoOn;
    }
    MsgShow(kMsgNumberNeeded, 0);
    return kPkStay;
  }
  const int32_t receipt = static_cast<int32_t>(PkFieldNumber(p.t, kHfReceipt));
  // Receipts of one order share its number, so the field counts as untouched only when the receipt
  // number is the same as well.
  if (text == st.textOnEntry && receipt == st.receiptOnEntry) return kPkGoOn;
  if (s.docFlag1) return NumberLocked(p);
  PurchDocKey key = KeyOfField(form);
  int result = 0;
  if (st.receiptChosen) {
    key.sequence = s.header.receiptNumber;
    st.receiptChosen = false;
    key.type = kDocTypeInvoice;
    const int16_t rs = NxRead(nx::kOpGetEqual, s.files[kDocSlotHeader], &key, &s.header, sizeof s.header);
    if (rs == kStatusNotFound) MsgShow(kMsgNumberNotFound, 0);
    else if (rs != 0) MsgDbError(rs, 0, nx::kOpGetEqual, HeaderFile(s), 0);
    result = rs;
  } else {
    result = ReceivingFind(p, key);
  }
  if (result == kStatusNotFound) {
    DocNumberNew(form);
    // A miss in ReceivingRead has blanked the field through Refuse, so the typed number is put
    // back from the copy made at the start.
    PkFieldSet(p.t, kHfNumber, text.c_str());
    return NewUnder(p, key.number);
  }
  // The user left the selection or declined to receive the order; the field is cleared without a
  // further message.
  if (result == kRecvLeft || result == -1) return Refuse(p, 0);
  if (result != 0) {
    MsgDbError(result, 0, nx::kOpGetEqual, HeaderFile(s), 0);
    return Refuse(p, 0);
  }
  return ReceivingOpen(form, p);
}

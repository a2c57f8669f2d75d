// The header page's checks of the customer or vendor, terms and tax code,
// the header filled from them, and the lines re-priced when the customer
// changes.
#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/txnscope.h"
#include "docs/doc_accept.h"
#include "docs/doc_genheader.h"
#include "docs/doc_guards.h"
#include "docs/doc_header.h"
#include "docs/doc_header_text.h"
#include "docs/doc_kinds.h"
#include "docs/doc_session.h"
#include "docs/doc_strip.h"
#include "docs/doc_tax.h"
#include "docs/doc_transfer.h"
#include "maint/custvend/doc_credit.h"
#include "nexdb/nexdb.h"
#include "panelkit/keys.h"
#include "panelkit/text.h"
#include "posting/documents/billing_calc.h"
#include "posting/ledger/acctutil.h"
#include "records/account_record.h"
#include "records/systempref_record.h"

namespace {

// Checks the party, terms and tax codes of the header page and carries what they bring into the
// session's header and the fields. A party code passes the file, account, recurring, status and
// credit tests in turn before its defaults are applied; terms and tax follow a shorter path of the
// same shape, and all three skip a code equal to the text on entry. Several steps read their input
// from the screen, so header and fields must be copied to each other in the order given. A new
// customer also re-prices the stored lines, and the session keeps the old ones so that they can be
// put back.
constexpr int kDelChar = 127;
constexpr char kHeadingAccount = 'G';

using Page = DocHeaderRefs;

bool LeavingUpward(int32_t key) { return key == kPkKeyUp || key == kPkKeyCtrlHome || key == kDelChar; }
// A blank code may be left upward, or with F10, whose check of the whole
// header names what is missing and places the cursor.
bool BlankMayLeave(int32_t key) { return LeavingUpward(key) || key == kPkKeyF10; }

bool CustomerSide(int kind) { return !DocKindIsPurchase(kind); }

// The first tax amount and the totals recomputed and the strip shown.
void TotalsShow(const Page& p) {
  TagBiPoHeader& h = p.s->header;
  BillingHdrTaxCompute(&h.tax1, true);
  BillingTotalCompute(&h);
  DocTotalsStripShow(p.s->kind, &h, &p.w->form.window, p.s->serviceLayout);
}

// The credit check of an invoice's customer; true to go on.
bool CreditAllows(const Page& p, const char* code) {
  // The check reads the customer from the session's header, so the new code is placed there for
  // the call and the former one put back whatever the answer. Kinds other than the invoice, and a
  // header with credit mark 'C', pass without a check.
  DocSession& s = *p.s;
  if (s.kind != kDocInvoice || s.header.creditMark == 'C') return true;
  const TagBiPoHeader kept = s.header;
  CustVendCodeForm(s.header.custVendCode, code);
  const int r = DocSessionCreditCheck(&s, false);
  std::memcpy(s.header.custVendCode, kept.custVendCode, sizeof kept.custVendCode);
  return r != 0;
}

// A customer holds at most one recurring invoice: another under a different
// number refuses this one.
bool RecurringFree(const Page& p, const TagCustVend& party) {
  // Searches by letter and party code on path 1, so the handle's default path is switched for one
  // read and restored at once for the other users of the handle. A failed read counts as free. The
  // typed number is first brought to its ten-byte stored form: if the customer's recurring invoice
  // is 12, a page numbered 12 passes and one numbered 13 is refused.
  const int16_t handle = p.s->files[kDocSlotHeader];
  int16_t path = 0, lock = 0;
  NxGetDefaults(handle, &path, &lock);
  NxSetDefaults(handle, 1, lock);
  char key[nx::kMaxKeyLength] = {};
  key[0] = kDocTypeInvoice;
  std::memcpy(key + 1, party.code, sizeof party.code);
  TagBiPoHeader other{};
  const int16_t st = NxRead(nx::kOpGetEqual, handle, key, &other, sizeof other);
  NxSetDefaults(handle, path, lock);
  char number[11] = {};
  DocNumberPut(number, PkFieldText(p.t, kHfNumber).c_str());
  return st != 0 || std::memcmp(other.docNumber, number, 10) == 0;
}

// What the customer or vendor gives the rest of the page once it is taken:
// defaults shown, tax and terms checked, totals. kPkGoOn or kPkStay.
int32_t DefaultsApply(TagForm* form, const Page& p) {
  DocSession& s = *p.s;
  std::memcpy(s.header.department, p.st->party.departmentCode, sizeof s.header.department);
  // What is typed so far goes into the header first, then the party's defaults, then all of it
  // back to the screen. Without the first copy, the last would overwrite typed entries with old
  // header values.
  DocHeaderFromScreen(form);
  DocPartyDefaults(form);
  DocHeaderToScreen(form);
  // Carries the freight flag into the check and out again; the session takes it back only when the
  // code was accepted.
  DocTaxState tax{s.freightTaxable};
  const std::string code = PkFieldText(p.t, kHfTaxCode);
  if (DocTaxCodeCheck(code.c_str(), s.files[kDocSlotTax], s.kind, &s.header, &tax) != 0) return kPkStay;
  s.freightTaxable = tax.freightInBase;
  // Reads the terms code from the field, so the header must have been put on the screen before.
  if (DocTermsApply(form) != 0) return kPkStay;
  DocTaxShow(form);
  TotalsShow(p);
  PkFieldRedisplay(p.t, 0);
  return kPkGoOn;
}

}  // namespace

// Passes only if the party names a control account that is on file and is not a heading. A given
// handle above 0 is borrowed; otherwise the accounts file is opened here.
bool DocPartyAccountCheck(const TagCustVend& record, bool customerSide, int16_t given) {
  const std::string code = TextTrimmed(MemberText(record.controlAccount));
  if (code.empty()) {
    MsgShow(customerSide ? kMsgCustomerNoAccount : kMsgVendorNoAccount, 0);
    return false;
  }
  FileHandle accounts = given > 0 ? FileHandle::Borrow(given) : FileHandle();
  if (const int st = given > 0 ? 0 : accounts.Open(kAcctFile); st != 0) {
    MsgDbError(st, 0, -100, kAcctFile, 0);
    return false;
  }
  TagAccount account{};
  const bool found = AcctRead(accounts.get(), code.c_str(), &account);
  // The account has been copied into a local record, so the file can be let go before the result
  // is judged and no return below has to see to it.
  accounts.Close();
  if (!found) {
    MsgShow(customerSide ? kMsgCustomerAccountUnknown : kMsgVendorAccountUnknown, 0);
    return false;
  }
  if (account.accountClass == kHeadingAccount) {
    MsgShow(customerSide ? kMsgCustomerAccountHeading : kMsgVendorAccountHeading, 0);
    return false;
  }
  return true;
}

bool DocPartyStatusCheck(TagForm* form) {
  Page p;
  if (!DocHeaderRefsOf(form, &p)) return false;
  // Works on the party in the page state, which must be loaded by now. A cash party is turned away
  // before its own messages are shown.
  if (p.st->party.balanceMethod == kBalanceCash) {
    MsgShow(CustomerSide(p.s->kind) ? kMsgCashCustomer : kMsgCashVendor, 0);
    return false;
  }
  CustVendMsgShow(&p.st->party, p.s->files[kDocSlotMessages]);
  return true;
}

// Returns kPkGoOn for a blank that may pass or an unchanged code, kPkStay for a refusal, and
// kPkCursorPlaced once it has chosen the next field itself. A blank party is allowed on a
// recurring invoice and moves the cursor to kRfYourRef.
int32_t DocPartyCheck(TagForm* form) {
  Page p;
  if (!DocHeaderRefsOf(form, &p)) return kPkStay;
  DocSession& s = *p.s;
  const bool recurring = s.kind == kDocRecurringInvoice;
  const std::string code = PkFieldText(p.t, kHfParty);
  if (PkTextIsBlank(code.c_str())) {
    if (recurring) {
      PkFieldCursor(p.t, kRfYourRef);
      return kPkCursorPlaced;
    }
    if (BlankMayLeave(form->lastKey)) return kPkGoOn;
    MsgShow(kMsgEntryNeeded, 0);
    return kPkStay;
  }
  // An unchanged code is not checked twice. DocPartyChosen empties the text on entry so that a
  // code picked from the list does not stop here.
  if (code == TextTrimmed(p.st->textOnEntry) && !PkTextIsBlank(p.st->textOnEntry)) return kPkGoOn;
  const bool customer = CustomerSide(s.kind);
  // Blanks the field as well as staying on it. Used when the party cannot be read or is a cash
  // one; the other refusals leave the typed code in view.
  const auto refuse = [&] {
    PkFieldSet(p.t, kHfParty, "          ");
    PkFieldRedisplay(p.t, kHfParty);
    return kPkStay;
  };
  char padded[sizeof p.st->party.code] = {};
  CustVendCodeForm(padded, TextTrimmed(code));
  if (!CustVendReadActive(0, s.files[kDocSlotCustVend], customer ? kCustomerFile : kVendorFile,
                          customer ? kMsgCustomerUnknown : kMsgVendorUnknown, padded, &p.st->party))
    return refuse();
  if (!DocPartyAccountCheck(p.st->party, customer, s.files[kDocSlotAccounts])) return kPkStay;
  if (recurring && !RecurringFree(p, p.st->party)) {
    MsgShow(kMsgRecurringTaken, 0);
    return kPkStay;
  }
  if (!DocPartyStatusCheck(form)) return refuse();
  if (!CreditAllows(p, TextTrimmed(code).c_str())) return kPkStay;
  if (DefaultsApply(form, p) != kPkGoOn) return kPkStay;
  // The price context has to hold the new customer's level before DocPromoRecalc runs below, as
  // the lines are priced from it.
  p.st->priceLevel = p.st->party.priceLevel;
  PriceCtxSetCustomer(&s.price, 'R', p.st->priceLevel);
  // Ship-to choice 1 skips the ship-to field: an invoice then goes on to kHfTaxCode, while a
  // purchase kind other than the purchase order goes to kHfOnAccount.
  int next = kHfShipToMode;
  if (recurring) next = kRfYourRef;
  else if (PkChoiceGet(p.t, kHfShipToMode) == 1) next = DocKindIsPurchase(s.kind) && s.kind != kDocPurchaseOrder
                                                            ? kHfOnAccount
                                                            : kHfTaxCode;
  PkFieldCursor(p.t, next);
  if (s.launch.cvNo[0] != '\0') PkFieldState(p.t, kHfParty, 1);
  if (s.kind == kDocInvoice || s.kind == kDocSalesReturn || s.kind == kDocQuote) DocPromoRecalc(form);
  // Set only after every test passed, so a refused code is checked again while an accepted one
  // takes the early exit.
  MemberPut(p.st->textOnEntry, code);
  return kPkCursorPlaced;
}

// Used for a party picked from the list, whose record the caller has already put into the page
// state. Its defaults are applied first, then the full check runs.
int32_t DocPartyChosen(TagForm* form) {
  Page p;
  if (!DocHeaderRefsOf(form, &p)) return kPkStay;
  p.st->priceLevel = p.st->party.priceLevel;
  if (DefaultsApply(form, p) != kPkGoOn) return kPkStay;
  // The check runs on the chosen code as on one typed.
  p.st->textOnEntry[0] = '\0';
  const int32_t r = DocPartyCheck(form);
  return r == kPkGoOn ? kPkAccepted : r;
}

int32_t DocTermsCheck(TagForm* form) {
  Page p;
  if (!DocHeaderRefsOf(form, &p)) return kPkStay;
  const std::string code = PkFieldText(p.t, kHfTerms);
  if (PkTextIsBlank(code.c_str())) {
    if (BlankMayLeave(form->lastKey)) return kPkGoOn;
    MsgShow(kMsgEntryNeeded, 0);
    return kPkStay;
  }
  // Passing through the field without a change must not apply the terms, so discount and due dates
  // typed by hand are kept.
  if (code == TextTrimmed(p.st->textOnEntry)) return kPkGoOn;
  if (DocTermsApply(form) != 0) return kPkStay;
  PkFieldRedisplay(p.t, 0);
  return kPkGoOn;
}

// Reads the terms named in the field into the page state and shows them. Success is 0 and callers
// test for anything else; a blank code or a recurring invoice also gives 0 with nothing changed.
int32_t DocTermsApply(TagForm* form) {
  Page p;
  if (!DocHeaderRefsOf(form, &p)) return kPkStay;
  DocSession& s = *p.s;
  if (s.kind == kDocRecurringInvoice) return 0;
  const std::string code = TextTrimmed(PkFieldText(p.t, kHfTerms));
  // Taken before DocTermsShow overwrites the field, because a stored document gets this text back
  // below.
  const std::string description = PkFieldText(p.t, kHfTermsDesc);
  if (code.empty()) return 0;
  TermsRec terms{};
  const int st = CodeRead(s.files[kDocSlotTerms], code, sizeof terms.code - 1, &terms, sizeof terms);
  if (st != 0) {
    if (st == nx::kKeyNotFound) MsgShow(kMsgTermsUnknown, 0);
    else MsgDbError(st, 1, nx::kOpGetEqual, kTermsFile, 0);
    return kPkStay;
  }
  p.st->terms = terms;
  DocTermsShow(form);
  // A stored document keeps the terms description stored with it.
  if (PkFieldCurrent(form) != kHfTerms && s.existingLoaded) {
    PkFieldSet(p.t, kHfTermsDesc, description.c_str());
    MemberPut(s.header.termsDesc, description);
    PkFieldRedisplay(p.t, kHfTermsDesc);
  }
  return 0;
}

void DocTermsShow(TagForm* form) {
  Page p;
  if (!DocHeaderRefsOf(form, &p)) return;
  TagBiPoHeader& h = p.s->header;
  const TermsRec& terms = p.st->terms;
  const std::string code = TextTrimmed(MemberText(terms.code));
  PkFieldSet(p.t, kHfTerms, code.c_str());
  PkFieldSet(p.t, kHfTermsDesc, MemberText(terms.description).c_str());
  const int32_t date = PkFieldDate(p.t, kHfDate);
  // The same date and terms leave dates typed by hand alone.
  if (date == h.docDate && code == TextTrimmed(p.st->textOnEntry) && code == TextTrimmed(MemberText(h.termsCode))) return;
  // Date and code go into the header before DocHeaderSetTerms, which is given only the terms and
  // the header to work the two dates out from.
  h.docDate = date;
  TermsCodeCopy(h.termsCode, code.c_str());
  DocHeaderSetTerms(&terms, &h);
  PkFieldSetDate(p.t, kHfDiscountDate, h.discountDate);
  PkFieldSetDate(p.t, kHfDueDate, h.dueDate);
  PkFieldRedisplay(p.t, 0);
}

int32_t DocTaxCheck(TagForm* form) {
  Page p;
  if (!DocHeaderRefsOf(form, &p)) return kPkStay;
  DocSession& s = *p.s;
  const std::string code = PkFieldText(p.t, kHfTaxCode);
  if (PkTextIsBlank(code.c_str())) {
    if (BlankMayLeave(form->lastKey)) return kPkGoOn;
    MsgShow(kMsgEntryNeeded, 0);
    return kPkStay;
  }
  if (code == TextTrimmed(p.st->textOnEntry)) return kPkGoOn;
  DocTaxState tax{s.freightTaxable};
  // The check works on the session's header itself; DocTaxShow and TotalsShow then read the
  // accepted tax from there.
  if (DocTaxCodeCheck(code.c_str(), s.files[kDocSlotTax], s.kind, &s.header, &tax) != 0) return kPkStay;
  s.freightTaxable = tax.freightInBase;
  DocTaxShow(form);
  PkFieldRedisplay(p.t, 0);
  TotalsShow(p);
  return kPkGoOn;
}

void DocTaxShow(TagForm* form) {
  Page p;
  if (!DocHeaderRefsOf(form, &p) || p.s->kind == kDocRecurringInvoice) return;
  PkFieldSet(p.t, kHfTaxCode, TextTrimmed(MemberText(p.s->header.tax1.code)).c_str());
  PkFieldSetNumber(p.t, kHfTaxRate, p.s->header.tax1.rate);
}

// Prices the document's product, negative stock and non-inventory lines again and returns how many
// changed, 0 for a kind without promotions, or -1 after a database error. Line writes share one
// transaction, and on failure the header copy taken before the walk comes back too, so totals and
// lines stay in step.
int DocPromoRecalc(TagForm* form) {
  Page p;
  if (!DocHeaderRefsOf(form, &p)) return 0;
  DocSession& s = *p.s;
  if (s.kind != kDocInvoice && s.kind != kDocSalesReturn && s.kind != kDocQuote) return 0;
  const DocKindInfo* info = DocKindInfoOf(s.kind);
  BiPoHeaderKey key = DocHeaderKeyOf(s.header);
  // Lines of a document with the order letter are looked up under the invoice letter, except for a
  // purchase order.
  if (key.docType == kDocTypeOrder && s.kind != kDocPurchaseOrder) key.docType = kDocTypeInvoice;
  const int16_t lines = s.files[kDocSlotDetail];
  const TagBiPoHeader before = s.header;
  std::vector<TagBiPoDetail> kept;
  int changed = 0;
  // Every line of the document, not only those the grid shows; all of them
  // or none.
  TxnScope txn(info->lineFile);
  int st = txn.Begin();
  int op = nx::kOpGetGreaterOrEqual;
  BiPoLineKey lineKey = DocLineKeyBuild(s.kind, key, 0);
  // The working key is handed to every read, so a copy of the first one is kept to tell when the
  // walk leaves the document.
  const BiPoLineKey walk = lineKey;
  TagBiPoDetail line{};
  if (st == 0) st = NxRead(op, lines, &lineKey, &line, sizeof line);
  while (st == 0 && DocLineBelongs(line, walk)) {
    if (line.LineKind == kLineProduct || line.LineKind == kLineNegativeStock || line.LineKind == kLineNonInventory) {
      char rule = 0;
      const double price = PromoPrice(&s.price, &line, &s.header, line.UnitPrice, &rule);
      if (price != line.UnitPrice) {
        const TagBiPoDetail old = line;
        kept.push_back(old);
        line.UnitPrice = price;
        BillingLineCompute(s.kind, &line, s.WeightProductsHandle(), s.files[kDocSlotWeightUnits]);
        BillingLineTaxCompute(&line, &line.Tax1, false);
        BillingLineTaxCompute(&line, &line.Tax2, false);
        // op follows the operation under way, so that the error message below names the one that
        // failed.
        op = nx::kOpUpdate;
        st = NxWrite(op, lines, nullptr, &line, sizeof line);
        if (st != 0) break;
        // The new line enters the totals and the old one leaves them; DocPromoTakeBack passes its
        // pair the other way round.
        BillingTotalsUpdate(&s.header, &line, &old);
        ++changed;
      }
    }
    op = nx::kOpGetNext;
    st = NxRead(op, lines, &lineKey, &line, sizeof line);
  }
  // Running out of records is the normal end of the walk, not an error.
  if (st == nx::kEndOfFile || st == nx::kKeyNotFound) st = 0;
  if (st == 0) st = txn.Commit();
  if (st != 0) {
    txn.Abort();
    s.header = before;
    MsgDbError(st, 1, op, info->lineFile, 0);
    return -1;
  }
  // The first price of a line is the one the stored header counts.
  for (const TagBiPoDetail& old : kept) {
    bool known = false;
    // Lines are matched by their key bytes. A price that goes from 10.00 to 9.00 and then to 8.00
    // over two customer changes keeps the 10.00 record here.
    for (const TagBiPoDetail& k : s.promoKept) known = known || std::memcmp(&k, &old, kBiPoDetailKeySize) == 0;
    if (!known) s.promoKept.push_back(old);
  }
  if (changed == 0) return 0;
  DocLinesShow(form);
  TotalsShow(p);
  // From now on PageLeave holds the page until this flag is cleared.
  s.docFlag1 = 1;
  const char* lines1[] = {kTextPromoRecalculated};
  MsgBoxShow(lines1, 1, 0, 0, 6);
  return changed;
}

// Writes the lines kept by DocPromoRecalc back as they were before their first new price and moves
// the header totals with them, all in one transaction. Returns 0 or the database error, in which
// case the header totals are restored as well.
int DocPromoTakeBack(DocSession* session) {
  DocSession& s = *session;
  if (s.promoKept.empty()) return 0;
  const DocKindInfo* info = DocKindInfoOf(s.kind);
  const int16_t lines = s.files[kDocSlotDetail];
  const TagBiPoHeader before = s.header;
  TxnScope txn(info->lineFile);
  int st = txn.Begin();
  int op = nx::kOpGetEqual;
  for (const TagBiPoDetail& old : s.promoKept) {
    if (st != 0) break;
    BiPoLineKey key{};
    std::memcpy(&key, &old, sizeof key);
    TagBiPoDetail now{};
    op = nx::kOpGetEqual;
    // The read supplies the present line for the totals and sets the handle on the record that the
    // update, which is given no key, then writes.
    st = NxRead(op, lines, &key, &now, sizeof now);
    // A line deleted in the meantime has nothing to put back, so it is skipped without failing the
    // rest.
    if (st == nx::kKeyNotFound) {
      st = 0;
      continue;
    }
    if (st != 0) break;
    TagBiPoDetail back = old;
    op = nx::kOpUpdate;
    st = NxWrite(op, lines, nullptr, &back, sizeof back);
    if (st == 0) BillingTotalsUpdate(&s.header, &old, &now);
  }
  if (st == 0) st = txn.Commit();
  // The list is used up by one call whatever its outcome; a second call finds it empty and returns
  // 0.
  s.promoKept.clear();
  if (st != 0) {
    txn.Abort();
    s.header = before;
    MsgDbError(st, 1, op, info->lineFile, 0);
  }
  return st;
}

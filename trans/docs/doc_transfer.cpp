// The header record and the header page's fields kept in step.
#include "docs/doc_transfer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/codekeys.h"
#include "core/dberror.h"
#include "core/periods.h"
#include "core/sessiondates.h"
#include "docs/doc_kinds.h"
#include "docs/doc_session.h"
#include "docs/doc_strip.h"
#include "docs/doc_tax.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "posting/documents/purchase_util.h"
#include "records/msgcode_record.h"

namespace {

constexpr int16_t kMsgKeyDefault = 2;
constexpr int kMsgFile = 35;
// A missing default message is an ordinary outcome in DocDefaultFooterLines, so this status is
// kept apart from real read errors.
constexpr int16_t kStatusNotFound = 4;

// N comes from the array type, so a 10-byte record field gets an 11-byte buffer. The extra zero
// byte ends the text even when the field is filled to its last byte.
template <size_t N>
void Put(FieldTableEntry* t, int n, const char (&text)[N]) {
  char buffer[N + 1] = {};
  std::memcpy(buffer, text, N);
  PkFieldSet(t, n, buffer);
}

// The whole field is cleared first, so a shorter new text leaves no tail of the old one in the
// record or in a key built from it.
template <size_t N>
void Take(const FieldTableEntry* t, int n, char (&out)[N]) {
  std::memset(out, 0, N);
  PkFieldGet(t, n, out, N);
}

// Stops at the first zero byte or after n bytes, so an empty field, one of spaces and one without
// a terminator can all be tested.
bool Blank(const char* text, size_t n) {
  for (size_t i = 0; i < n && text[i]; ++i)
    if (text[i] != ' ') return false;
  return true;
}

// Any choice but 1 and 2 becomes 'N', and any letter but 'S' and 'R' becomes choice 3, so the pair
// gives 'S', 'R' and 'N' back unchanged.
char ShipToModeOfChoice(int choice) { return choice == 1 ? 'S' : choice == 2 ? 'R' : 'N'; }
int ChoiceOfShipToMode(char mode) { return mode == 'S' ? 1 : mode == 'R' ? 2 : 3; }

}  // namespace

DocHeaderState* DocHeaderStateOf(const TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  return w ? w->headerPage : nullptr;
}

// On false only w and st have been set; s and t keep whatever the caller had in them and must not
// be used.
bool DocHeaderRefsOf(TagForm* form, DocHeaderRefs* p) {
  p->w = DocWindowOf(form);
  p->st = DocHeaderStateOf(form);
  if (!p->w || !p->st) return false;
  p->s = &p->w->session;
  p->t = p->st->fields;
  return true;
}

// Besides showing the record this settles two things in it: an unset ship-to mode and blank footer
// lines. A recurring invoice has its own field numbers for shipping and references, and no
// ship-to, terms, tax or date fields here.
void DocHeaderToScreen(TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  DocHeaderState* st = DocHeaderStateOf(form);
  if (!w || !st) return;
  DocSession& s = w->session;
  TagBiPoHeader& h = s.header;
  FieldTableEntry* t = st->fields;
  const int kind = s.kind;
  Put(t, kHfNumber, h.docNumber);
  if (kind == kDocReceiving) {
    char r[16];
    std::snprintf(r, sizeof r, "%3ld", static_cast<long>(h.receiptNumber));
    PkFieldSet(t, kHfReceipt, r);
  }
  // Choice 1 stands for 'Y'; every other letter shows as choice 2, and DocHeaderFromScreen turns
  // that back into 'N'.
  if (kind == kDocReceiving || kind == kDocPurchaseReturn) PkChoiceSet(t, kHfOnAccount, h.onAccount == 'Y' ? 1 : 2);
  Put(t, kHfParty, h.custVendCode);
  Put(t, kHfName, h.billTo.name);
  Put(t, kHfContact, h.billTo.contact);
  Put(t, kHfAddress1, h.billTo.addressLine1);
  Put(t, kHfAddress2, h.billTo.addressLine2);
  Put(t, kHfCity, h.billTo.city);
  Put(t, kHfState, h.billTo.state);
  Put(t, kHfZip, h.billTo.zipCode);
  Put(t, kHfCountry, h.billTo.country);
  if (kind == kDocRecurringInvoice) {
    Put(t, kRfShipVia, h.shipVia);
    Put(t, kRfFob, h.fob);
    Put(t, kRfYourRef, h.yourRef);
    Put(t, kRfOurRef, h.ourRef);
  } else {
    // In the service layout these two fields are neither filled here nor read back in
    // DocHeaderFromScreen, so the header keeps its stored values.
    if (!s.serviceLayout) {
      Put(t, kHfShipVia, h.shipVia);
      Put(t, kHfFob, h.fob);
    }
    Put(t, kHfYourRef, h.yourRef);
    Put(t, kHfOurRef, h.ourRef);
    if (kind >= kDocInvoice) Put(t, kHfSalesPerson, h.salesPerson);
    // Mode 0 means not decided yet. With name, contact and both address lines blank it becomes
    // 'N', otherwise 'S'; a city alone does not count. The result stays in the header, so it is
    // worked out once.
    if (h.shipToMode == 0) {
      const AddressBlock& a = h.shipTo;
      const bool none = Blank(a.name, sizeof a.name) && Blank(a.contact, sizeof a.contact) &&
                        Blank(a.addressLine1, sizeof a.addressLine1) && Blank(a.addressLine2, sizeof a.addressLine2);
      h.shipToMode = none ? 'N' : 'S';
    }
    PkChoiceSet(t, kHfShipToMode, ChoiceOfShipToMode(h.shipToMode));
    Put(t, kHfTerms, h.termsCode);
    Put(t, kHfTermsDesc, h.termsDesc);
    Put(t, kHfTaxCode, h.tax1.code);
    // Without a tax code the rate is left empty instead of showing a zero.
    if (h.tax1.code[0] != '\0') PkFieldSetNumber(t, kHfTaxRate, h.tax1.rate);
    else PkFieldSet(t, kHfTaxRate, "");
    PkFieldSetDate(t, kHfDate, h.docDate);
    PkFieldSetDate(t, kHfDiscountDate, h.discountDate);
    PkFieldSetDate(t, kHfDueDate, h.dueDate);
  }
  if (kind == kDocInvoice || kind == kDocSalesReturn || kind == kDocQuote) DocDefaultFooterLines(form);
  // The comparison leans on the order of the kind constants, so a kind inserted between these two
  // gets a status as well.
  if (kind >= kDocReceiving && kind <= kDocSalesReturn)
    PkFieldSet(t, kHfStatus, h.posted == 'N' ? "Not Posted" : " Posted");
  std::memcpy(s.header.department, h.department, sizeof h.department);
}

// Order matters here: city, state and zip are taken before the third address line is composed from
// them, and the date is set before the period is derived. In both branches the phone comes from
// the party held by the page, as it is not read from a field.
void DocHeaderFromScreen(TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  DocHeaderState* st = DocHeaderStateOf(form);
  if (!w || !st) return;
  DocSession& s = w->session;
  TagBiPoHeader& h = s.header;
  const FieldTableEntry* t = st->fields;
  const int kind = s.kind;
  h.docType = DocTypeLetter(kind);
  {
    char number[sizeof h.docNumber] = {};
    Take(t, kHfNumber, number);
    DocNumberPut(h.docNumber, number);
  }
  // The sales person field of the header serves two ends: sales kinds store the code typed on the
  // page, purchase kinds the vendor's type code. The latter is copied one byte short, so the last
  // byte stays zero.
  if (kind >= kDocInvoice && kind != kDocRecurringInvoice) {
    SalesPersonCodeForm(h.salesPerson, PkFieldText(t, kHfSalesPerson));
  } else if (DocKindIsPurchase(kind)) {
    std::memset(h.salesPerson, 0, sizeof h.salesPerson);
    std::memcpy(h.salesPerson, st->party.vendorTypeCode, sizeof h.salesPerson - 1);
  }
  CustVendCodeForm(h.custVendCode, PkFieldText(t, kHfParty));
  AddressBlock& b = h.billTo;
  Take(t, kHfName, b.name);
  Take(t, kHfContact, b.contact);
  Take(t, kHfAddress1, b.addressLine1);
  Take(t, kHfAddress2, b.addressLine2);
  Take(t, kHfCity, b.city);
  Take(t, kHfState, b.state);
  Take(t, kHfZip, b.zipCode);
  Take(t, kHfCountry, b.country);
  if (kind == kDocRecurringInvoice) {
    Take(t, kRfYourRef, h.yourRef);
    Take(t, kRfOurRef, h.ourRef);
    ShipViaCodeForm(h.shipVia, PkFieldText(t, kRfShipVia));
    Take(t, kRfFob, h.fob);
    // No date is read from the page for a recurring invoice, so the working date stands in and
    // decides the period below.
    h.docDate = SessionWorkingDate();
  } else {
    Take(t, kHfYourRef, h.yourRef);
    Take(t, kHfOurRef, h.ourRef);
    if (!s.serviceLayout) {
      ShipViaCodeForm(h.shipVia, PkFieldText(t, kHfShipVia));
      Take(t, kHfFob, h.fob);
    }
    // Composed from the values just taken: "Austin", "TX" and "78701" give "Austin TX 78701". A
    // longer result is cut to the field.
    std::snprintf(b.addressLine3, sizeof b.addressLine3, "%s %s %s", b.city, b.state, b.zipCode);
    std::memcpy(b.phone, st->party.address.phone, sizeof b.phone);
    TaxCodeForm(h.tax1.code, PkFieldText(t, kHfTaxCode));
    h.tax1.rate = static_cast<float>(PkFieldNumber(t, kHfTaxRate));
    TermsCodeForm(h.termsCode, PkFieldText(t, kHfTerms));
    Take(t, kHfTermsDesc, h.termsDesc);
    h.dueDate = PkFieldDate(t, kHfDueDate);
    h.discountDate = PkFieldDate(t, kHfDiscountDate);
    h.shipToMode = ShipToModeOfChoice(PkChoiceGet(t, kHfShipToMode));
    h.docDate = PkFieldDate(t, kHfDate);
  }
  if (kind == kDocRecurringInvoice) {
    std::snprintf(b.addressLine3, sizeof b.addressLine3, "%s %s %s", b.city, b.state, b.zipCode);
    std::memcpy(b.phone, st->party.address.phone, sizeof b.phone);
  }
  // Needs the new document date, so it has to follow both branches above.
  h.period = PeriodDateOfDate(h.docDate, &s.periods);
  h.printed = 'N';
  h.flag386 = 'N';
  // 'Y' holds for the kinds without the choice; the next line replaces it for receivings and
  // purchase returns.
  h.onAccount = 'Y';
  if (kind == kDocReceiving || kind == kDocPurchaseReturn) h.onAccount = PkChoiceGet(t, kHfOnAccount) == 1 ? 'Y' : 'N';
}

void DocKeyBuild(TagForm* form, BiPoHeaderKey* key) {
  DocWindow* w = DocWindowOf(form);
  DocHeaderState* st = DocHeaderStateOf(form);
  if (!w || !st) return;
  DocSession& s = w->session;
  // Ten characters and a terminator; the launch copy below fills at most the ten.
  char number[11] = {};
  // The launch number serves one call. It is cleared after use, so the next call reads the number
  // field and follows what the user has typed since.
  if (s.launch.tranNo[0] != '\0') {
    std::memcpy(number, s.launch.tranNo, sizeof number - 1);
    key->receiptNumber = s.launch.mrNo;
    std::memset(s.launch.tranNo, 0, sizeof s.launch.tranNo);
    s.launch.mrNo = 0;
  } else {
    Take(st->fields, kHfNumber, number);
  }
  DocNumberPut(key->docNumber, number);
  key->docType = DocTypeLetter(s.kind);
  if (s.kind != kDocReceiving) key->receiptNumber = 0;
}

// One footer line with text is enough to keep all three as they are; the default message never
// fills gaps between typed lines.
void DocDefaultFooterLines(TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  if (!w) return;
  TagBiPoHeader& h = w->session.header;
  for (int i = 0; i < 3; ++i)
    if (!Blank(h.footerLines[i], sizeof h.footerLines[i])) return;
  const int16_t handle = w->session.files[kDocSlotMessages];
  // The message handle is shared through the session, so its key path and lock setting are noted
  // here and put back at the end, whether or not the read succeeds.
  int16_t path = 0, lock = 0;
  NxGetDefaults(handle, &path, &lock);
  NxSetDefaults(handle, kMsgKeyDefault, lock);
  char key[64] = {'Y'};
  MessageCodeRec m{};
  const int16_t status = NxRead(nx::kOpGetEqual, handle, key, &m, sizeof m);
  if (status == 0) {
    for (int i = 0; i < 3; ++i) std::memcpy(h.footerLines[i], m.lines[i], sizeof m.lines[i]);
  } else if (status != kStatusNotFound) {
    MsgDbError(status, 0, nx::kOpGetEqual, kMsgFile, 0);
  }
  NxSetDefaults(handle, path, lock);
}

void DocLinesShow(TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  if (!w) return;
  DocSession& s = w->session;
  PkWindowBlock* window = &w->form.window;
  PkAreaClear(window, kDocGridArea);
  BiPoHeaderKey key{};
  key.docType = s.header.docType;
  // A header of order type shown under a kind other than purchase order has its lines looked up
  // under the invoice type.
  if (key.docType == kDocTypeOrder && s.kind != kDocPurchaseOrder) key.docType = kDocTypeInvoice;
  std::memcpy(key.docNumber, s.header.docNumber, sizeof key.docNumber);
  key.receiptNumber = s.header.receiptNumber;
  const int16_t lines = s.files[kDocSlotDetail];
  // Line part 0 makes the greater-or-equal read land on the document's first line.
  BiPoLineKey lineKey{key, 0};
  TagBiPoDetail line{};
  int row = 0;
  int16_t status = NxRead(nx::kOpGetGreaterOrEqual, lines, &lineKey, &line, sizeof line);
  // A line record begins with its document's key, so comparing the leading bytes ends the loop at
  // the next document. It also ends when the grid is full.
  while (status == 0 && std::memcmp(&line, &key, sizeof key) == 0 && row < s.visibleLines) {
    if (s.kind == kDocReceiving && s.existingLoaded && !s.docFlag1 && line.OrderLineId != 0) {
      PurchLineCtx ctx{};
      const int32_t id = line.OrderLineId;
      if (PurchOrderLineOpen(&ctx, &id, 0, s.files[kDocSlotOrderLines], 0) == 1 && ctx.lineRead) {
        // Ordered less shipped, never below zero: 10 ordered and 4 shipped leave 6, 10 and 12
        // leave 0. The line is written only when this differs from the stored figure.
        double open = ctx.line.QtyOrdered - ctx.line.QtyShipped;
        if (open < 0) open = 0;
        if (open != line.QtyBackOrdered) {
          line.QtyBackOrdered = open;
          // The update gets its own copy of the key, so lineKey stays as the last read left it for
          // the get-next below.
          BiPoLineKey k{};
          std::memcpy(&k, &line, sizeof k);
          const int16_t st = NxWrite(nx::kOpUpdate, lines, &k, &line, sizeof line);
          if (st != 0) MsgDbError(st, 0, nx::kOpUpdate, DocKindInfoOf(s.kind)->lineFile, 0);
        }
      }
      // Runs for a failed open too, so each pass ends with its context closed.
      PurchOrderLineClose(&ctx, 0, 0);
    }
    DocGridLineShow(s.kind, row++, s.serviceLayout, &line, window);
    status = NxRead(nx::kOpGetNext, lines, &lineKey, &line, sizeof line);
  }
  // The session's current line is emptied and then serves as the blank line for the remaining
  // rows; whatever it held is lost.
  std::memset(&s.line, 0, sizeof s.line);
  for (; row < s.visibleLines; ++row) DocGridLineShow(s.kind, row, s.serviceLayout, &s.line, window);
}

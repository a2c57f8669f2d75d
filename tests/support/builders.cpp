/*
 * Fills the fixed-layout records of the data files from small option structs and inserts them, so
 * a test names only the fields it cares about. Where a maker and a putter take the same struct,
 * the putter calls the maker, inserts the result and hands it back, even after a failed insert,
 * since the checks are EXPECTs. Lines of documents and ledger entries copy their leading key bytes
 * from the header, so the header's key fields must be complete before a line is made. Files are
 * opened anew in each call; no state is kept between calls.
 */
#include "builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "panelkit/text.h"
#include "records/acctnumber.h"
#include "posting/ledger/acctutil.h"
#include "posting/openitems/oiheader.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"

namespace build {

namespace {

// Rounds to two decimals, halves away from zero: 12.346 becomes 1234.6, then 1235, then 12.35;
// -12.346 gives -12.35.
double Cents(double v) { return std::round(v * 100) / 100; }

}  // namespace

int Insert(int file, const void* record, int size) {
  FileHandle h;
  int st = h.Open(file);
  // An open failure comes back through the same return value as an insert failure, and nothing has
  // been written.
  if (st != 0) return st;
  // The write takes a modifiable buffer, so it gets a copy and the caller's const record stays as
  // built. Exactly size bytes are read, so size must not exceed the object.
  std::vector<char> copy(static_cast<const char*>(record), static_cast<const char*>(record) + size);
  return NxWrite(nx::kOpInsert, h.get(), nullptr, copy.data(), size);
}

TagAccount Account(const char* number, const char* parent, char level, uint8_t type, char accountClass,
                   char active) {
  TagAccount a;
  // The record starts from this call; the fields below are laid over what it sets, and an empty
  // parent leaves the parent number as it was.
  AcctInitRecord(&a);
  AcctNumberPut(a.accountNumber, number);
  if (*parent) AcctNumberPut(a.parentNumber, parent);
  std::strcpy(a.description, number);
  a.level = level;
  a.accountType = type;
  AcctTypeName(a.typeName, type);
  a.accountClass = accountClass;
  a.activeFlag = active;
  return a;
}

TagProduct ProductRecord(const Product& p) {
  TagProduct r{};
  ItemCodeForm(r.code, p.code);
  std::snprintf(r.description, sizeof r.description, "Item %s", p.code);
  // Only the first vendor slot is ever filled; without a vendor it keeps its zero bytes.
  if (*p.vendor) CustVendCodeForm(r.vendorCodes[0], p.vendor);
  r.productType = p.type;
  r.salesPrice = p.price;
  // The three costs start equal, so a test sees the same figure whichever of them the tested code
  // reads.
  r.lastCost = r.averageCost = r.standardCost = p.cost;
  r.quantityOnHand = p.onHand;
  r.buyFraction = p.buy;
  r.sellFraction = p.sell;
  r.taxableFlag = p.taxable;
  r.secondTotalFlag = 'N';
  r.activeFlag = kItemActive;
  return r;
}

BomComponentRec BomLine(const char* assembly, int16_t number, const char* component, double quantity) {
  BomComponentRec l{};
  ItemCodeForm(l.assemblyCode, assembly);
  l.lineNumber = number;
  ItemCodeForm(l.componentCode, component);
  l.quantity = quantity;
  return l;
}

TagProduct PutProduct(const Product& p) {
  TagProduct r = ProductRecord(p);
  EXPECT_EQ(Insert(kProductFile, r), 0) << p.code;
  return r;
}

TagCustVend PartyRecord(const Party& p) {
  TagCustVend r{};
  CustVendCodeForm(r.code, p.code);
  // Accounts and the salesperson keep zero bytes when empty, while terms and tax go through their
  // form functions even when empty.
  if (*p.controlAccount) AcctNumberPut(r.controlAccount, p.controlAccount);
  if (*p.secondAccount) AcctNumberPut(r.secondAccount, p.secondAccount);
  TermsCodeForm(r.termsCode, p.terms);
  TaxCodeForm(r.taxCode, p.tax);
  if (*p.salesPerson) SalesPersonCodeForm(r.salesPersonCode, p.salesPerson);
  std::snprintf(r.address.name, sizeof r.address.name, "%s", p.name ? p.name : p.code);
  r.balanceMethod = p.balanceMethod;
  r.activeFlag = kCustVendActive;
  return r;
}

TagCustVend PutCustomer(const Party& p) {
  TagCustVend r = PartyRecord(p);
  EXPECT_EQ(Insert(kCustomerFile, r), 0) << p.code;
  return r;
}

TagCustVend PutVendor(const Party& p) {
  TagCustVend r = PartyRecord(p);
  EXPECT_EQ(Insert(kVendorFile, r), 0) << p.code;
  return r;
}

void PutNetTerms(const char* code, int16_t days) {
  TermsRec terms{};
  TermsCodeForm(terms.code, code);
  terms.kind = kTermsNetDays;
  terms.netDays = days;
  EXPECT_EQ(Insert(kTermsFile, terms), 0) << code;
}

void PutRatelessTax(const char* code, const char* account, char freightTaxable) {
  TagTax tax{};
  TaxCodeForm(tax.code, code);
  // One account serves both sides, the first billing slot and the purchase slot; the rates stay
  // zero from the initializer.
  if (*account) {
    AcctNumberPut(tax.billing[0].account, account);
    AcctNumberPut(tax.purchase.account, account);
  }
  tax.freightTaxable = freightTaxable;
  EXPECT_EQ(Insert(kTaxFile, tax), 0) << code;
}

int DocHeaderFile(int kind) {
  switch (kind) {
    case kDocPurchaseOrder: return kDocOrderHeaderFile;
    case kDocReceiving:
    case kDocPurchaseReturn: return kDocReceivingHeaderFile;
    case kDocRecurringInvoice: return kDocRecurringHeaderFile;
    case kDocQuote: return kDocQuoteHeaderFile;
    // Sales returns share the invoice files, and an unknown kind also lands here instead of
    // failing. Keep the cases in step with DocLineFile, or a document's header and lines part
    // ways.
    default: return kDocInvoiceHeaderFile;
  }
}

int DocLineFile(int kind) {
  switch (kind) {
    case kDocPurchaseOrder: return kDocOrderLineFile;
    case kDocReceiving:
    case kDocPurchaseReturn: return kDocReceivingLineFile;
    case kDocRecurringInvoice: return kDocRecurringLineFile;
    case kDocQuote: return kDocQuoteLineFile;
    default: return kDocInvoiceLineFile;
  }
}

// Builds the header's key and tax codes first, then the lines, adding each one to the header's
// bases, and works out taxes and total last.
Document DocumentRecords(const Doc& d) {
  Document out{};
  TagBiPoHeader& h = out.header;
  // Recurring invoices and quotes carry the invoice letter too; their files tell them apart.
  h.docType = d.kind == kDocPurchaseOrder                                     ? kDocTypeOrder
              : d.kind == kDocSalesReturn || d.kind == kDocPurchaseReturn ? kDocTypeReturn
                                                                              : kDocTypeInvoice;
  DocNumberPut(h.docNumber, d.number);
  if (d.kind == kDocReceiving || d.kind == kDocPurchaseReturn) h.receiptNumber = 1;
  CustVendCodeForm(h.custVendCode, d.party);
  h.posted = 'N';
  h.deleted = 'N';
  h.onAccount = d.onAccount ? 'Y' : 'N';
  h.docDate = d.date;
  TaxCodeForm(h.tax1.code, d.tax1.code);
  TaxCodeForm(h.tax2.code, d.tax2.code);
  h.tax1.rate = d.tax1.rate;
  h.tax2.rate = d.tax2.rate;
  int16_t n = 0;
  for (const DocLine& l : d.lines) {
    TagBiPoDetail r{};
    // Relies on both records beginning with the same key layout; it must precede the line's own
    // fields, which are written after it.
    std::memcpy(&r, &h, kBiPoHeaderKeySize);
    r.LineNo = ++n;
    r.LineKind = l.kind;
    ItemCodeForm(r.ItemCode, l.item);
    CustVendCodeForm(r.CustVendCode, d.party);
    r.SellFraction = r.BuyFraction = 1;
    r.QtyOrdered = r.QtyShipped = l.qty;
    r.UnitPrice = l.price;
    r.ExtendedAmount = Cents(l.qty * l.price);
    r.PostedFlag = 'N';
    const std::pair<bool, TagBiPoDetailTax*> lineTaxes[] = {{l.taxable1, &r.Tax1}, {l.taxable2, &r.Tax2}};
    const TagBiPoHeaderTax* headTaxes[] = {&h.tax1, &h.tax2};
    for (int t = 0; t < 2; ++t) {
      auto [taxable, tax] = lineTaxes[t];
      // The tax code is copied even to an untaxed line; only its flag, rate and amount show that
      // no tax applies.
      std::memcpy(tax->code, headTaxes[t]->code, sizeof tax->code);
      tax->taxable = taxable ? 'Y' : 'N';
      tax->rate = taxable ? headTaxes[t]->rate : 0;
      tax->amount = taxable ? Cents(r.ExtendedAmount * tax->rate / 100) : 0;
    }
    h.subtotal += r.ExtendedAmount;
    if (l.taxable1) h.tax1.taxable += r.ExtendedAmount;
    if (l.taxable2) h.tax2.taxable += r.ExtendedAmount;
    out.lines.push_back(r);
  }
  h.taxableTotal1 = h.tax1.taxable;
  h.taxableTotal2 = h.tax2.taxable;
  // Tax is taken on the summed base, not added up from the lines, so the two can differ by a cent:
  // two lines of 10.10 at 7 percent hold 0.71 each, but the header gets 1.41 on 20.20 and a total
  // of 21.61.
  h.tax1.amount = Cents(h.tax1.taxable * h.tax1.rate / 100);
  h.tax2.amount = Cents(h.tax2.taxable * h.tax2.rate / 100);
  h.total = h.netToPay = Cents(h.subtotal + h.tax1.amount + h.tax2.amount);
  return out;
}

TagBiPoHeader DocHeaderOf(char type, const char* number, int32_t sequence) {
  TagBiPoHeader h{};
  h.docType = type;
  DocNumberPut(h.docNumber, number);
  h.receiptNumber = sequence;
  CustVendCodeForm(h.custVendCode, "ACME");
  h.posted = 'N';
  return h;
}

TagBiPoDetail DocLineOf(const TagBiPoHeader& header, int16_t number, const char* item, double qty) {
  TagBiPoDetail l{};
  // The header's type, number and sequence must be set before this call; later changes to it do
  // not reach the line.
  std::memcpy(&l, &header, kBiPoHeaderKeySize);
  l.LineNo = number;
  l.LineKind = kLineProduct;
  ItemCodeForm(l.ItemCode, item);
  l.QtyOrdered = l.QtyShipped = qty;
  return l;
}

Document PutDocument(const Doc& d) {
  Document out = DocumentRecords(d);
  EXPECT_EQ(Insert(DocHeaderFile(d.kind), out.header), 0) << d.number;
  FileHandle lines;
  EXPECT_EQ(lines.Open(DocLineFile(d.kind)), 0) << d.number;
  // Each line is inserted from a copy, so the returned lines stay as built.
  for (TagBiPoDetail l : out.lines) EXPECT_EQ(NxWrite(nx::kOpInsert, lines.get(), nullptr, &l, sizeof l), 0);
  return out;
}

GLEntryRecords GLEntryRecordsOf(const GLEntry& e) {
  GLEntryRecords out{};
  TagGLHeader& h = out.header;
  PkTextPadCopy(h.journalCode, e.journal, kJournalCodeChars);
  PkTextPadCopy(h.transNumber, e.number, kTransNumberChars);
  // Moves the padded number to the right end of its field, so "1" ends in the last position. It
  // must run before the lines copy the key below, or they would not match their header.
  PkTextRightJustify(h.transNumber, kTransNumberChars);
  h.transDate = e.date;
  if (*e.reference) PkTextPadCopy(h.reference, e.reference, 10);
  h.postedFlag = e.posted;
  h.deletedFlag = 'N';
  h.reversingFlag = e.reversing;
  int16_t n = 0;
  for (const GLLine& l : e.lines) {
    TagLedgerDetail d{};
    std::memcpy(&d, &h, kGLTranKeySize);
    d.lineNumber = ++n;
    PkTextPadCopy(d.account, l.account, 10);
    std::snprintf(d.description, sizeof d.description, "%s", l.description);
    d.side = l.side;
    d.amount = l.amount;
    d.date = e.date;
    // Only debits count, and nothing here checks the balance: debits of 100 against credits of 90
    // still give a total of 100, so a test can build an unbalanced entry.
    if (l.side == kGLSideDebit) h.total += l.amount;
    out.lines.push_back(d);
  }
  return out;
}

GLEntryRecords PutGLEntry(const GLEntry& e) {
  GLEntryRecords out = GLEntryRecordsOf(e);
  FileHandle headers;
  EXPECT_EQ(headers.Open(kGLHeaderFile), 0);
  // The header goes in from the returned struct itself, so anything the insert changes in its
  // buffer reaches the caller; the lines below go in as copies.
  EXPECT_EQ(NxWrite(nx::kOpInsert, headers.get(), nullptr, &out.header, sizeof out.header), 0) << e.number;
  FileHandle lines;
  EXPECT_EQ(lines.Open(kGLLineFile), 0);
  for (TagLedgerDetail l : out.lines) EXPECT_EQ(NxWrite(nx::kOpInsert, lines.get(), nullptr, &l, sizeof l), 0);
  return out;
}

char OpenItemKind(char type) {
  switch (type) {
    case kOITypeDebitMemo: return kOIKindDebitMemo;
    case kOITypeCreditMemo: return kOIKindCreditMemo;
    case kOITypePayment: return kOIKindPayment;
    // Any type not listed above is taken as an invoice, without an error.
    default: return kOIKindInvoice;
  }
}

TagOpenInvoice OpenItemRecord(const OpenItem& it) {
  TagOpenInvoice d{};
  PkTextPadCopy(d.code, it.code, kOICodeSize - 1);
  PkTextPadCopy(d.invoiceNumber, it.invoice, kOICodeSize - 1);
  // No salesperson and no second reference: zeros, as the receivables and
  // payables writer leaves them from an empty header field.
  PkTextPadCopy(d.reference, it.reference, 10);
  d.type = it.type;
  d.source = kOISourceArAp;
  d.kind = OpenItemKind(it.type);
  d.recordId = it.id;
  d.dueDate = it.due ? it.due : it.date + 30;
  d.discountDate = it.date + 10;
  d.documentDate = it.date;
  d.otherDate = it.date;
  d.amount = it.amount;
  d.discountAvailable = it.discountAvailable;
  d.discountTaken = it.discountTaken;
  d.origin = kOIOriginCash;
  // Depends on the kind set above as well as the file, so it has to come after it.
  d.precedence = KyOIHeader::GetPrecedence(it.file, d.kind);
  return d;
}

TagOpenInvoice PutOpenItem(const OpenItem& it) {
  TagOpenInvoice d = OpenItemRecord(it);
  FileHandle details, headers;
  EXPECT_EQ(details.Open(it.file), 0);
  EXPECT_EQ(headers.Open(KyOIHeader::GetHdrFileId(it.file)), 0);
  EXPECT_EQ(NxWrite(nx::kOpInsert, details.get(), nullptr, &d, sizeof d), 0) << it.invoice;
  // Works on the two handles opened above; declared after them, it is destroyed before they are.
  KyOIHeader oih(KyOIHeader::GetHdrFileId(it.file), headers.get(), details.get());
  // The detail is already on file when its invoice header is updated. If Init fails, the update is
  // skipped and the check fails.
  EXPECT_TRUE(oih.Init() && oih.UpdateDtlInsertion(d)) << it.invoice;
  return d;
}

}  // namespace build

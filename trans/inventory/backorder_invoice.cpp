/*
 * Turns the picked back orders into invoices, one for each run of neighbouring picks with the same
 * customer. BackOrderInvoicesWrite reads the customer, tax code and terms, then runs InvoiceWrite
 * as one entry of a commit group; that inserts the header, adds the lines while lowering stock and
 * back orders, and posts the finished invoice. The pick index, the typed-number counter and the
 * next line number run on from invoice to invoice, and the two numbers are set back when an
 * invoice is not kept. Picks of one customer that are not next to each other end up on separate
 * invoices.
 */
#include "inventory/backorder_invoice.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/entrygroup.h"
#include "core/heldnotices.h"
#include "core/keypath.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/transnumber.h"
#include "docs/doc_genheader.h"
#include "docs/doc_guards.h"
#include "docs/doc_kitlines.h"
#include "inventory/backorder_make.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/documents/billing_calc.h"
#include "posting/documents/invoice_close.h"
#include "records/msgcode_record.h"
#include "records/terms_record.h"

namespace {

constexpr char kBackOrderRef[] = "BACK ORDER";
// Available stock below this ships nothing.
constexpr double kLeastAvailable = 0.0001;

// A message for once the transaction has ended.
void Notice(int message) {
  // The number is captured by value because the message may be shown after this call has returned.
  AfterTransaction([message] { MsgShow(message, kMsgOwnHelp); });
}

// Hands the status back unchanged, so a caller can report and return in one statement.
int Failed(int st, int op, int file) {
  MsgDbError(st, 1, op, file, 0);
  return st;
}

bool Flagged(char c) { return c == 'Y' || c == 'y' || c == 1; }

// Compares without outer spaces, so a space-padded "AB  " equals "AB".
bool SameCode(const char* a, const char* b, size_t size) { return BackOrderText(a, size) == BackOrderText(b, size); }

// No active product of the code (any other failure was reported).
bool ProductMissing(int16_t products, const char* code) {
  char key[nx::kMaxKeyLength] = {};
  ItemCodeForm(key, CodeView(code, sizeof BackOrderRec::ProductCode));
  TagProduct p{};
  return CDbTblActiveProd(products).Read(nx::kOpGetEqual, key, &p, sizeof p) == nx::kKeyNotFound;
}

// Besides filling *b, this makes the back order the current record of its file. InvoiceWrite's
// later update passes no key and rewrites that record, so no other read may use this handle in
// between.
int ReadPick(const int16_t* handles, const BackOrderPick& pick, BackOrderRec* b) {
  uint32_t pos = pick.position;
  const int st = NxRead(nx::kOpGetDirect, handles[kBoBackOrders], &pos, b, sizeof *b);
  return st == 0 ? 0 : Failed(st, nx::kOpGetDirect, kBackOrderFile);
}

// Cost of a single unit: a cost of 24.00 with a buyFraction of 12 gives 2.00. Any costing letter
// but 'A' and 'L' takes the standard cost, and non-inventory items cost 0.
double UnitCostOf(const TagProduct& p, char costing) {
  if (p.productType == kProdTypeNonInventory) return 0;
  const double cost = costing == 'A' ? p.averageCost : costing == 'L' ? p.lastCost : p.standardCost;
  return PkDivide(cost, p.buyFraction);
}

// Type 0 counts as normal stock here, just as BackOrderInvoiceLineInsert writes it as a product
// line.
bool NormalStock(const TagProduct& p) { return p.productType == kProdTypeNormal || p.productType == 0; }

// The customer, its tax code and terms: read before the invoice's
// transaction, so that what they report is shown at once.
struct Party {
  TagCustVend customer{};
  TagTax tax{};
  TermsRec terms{};
};

// quiet: a missing code shows nothing.
bool PartyRead(const int16_t* handles, const char* code, Party* p, bool quiet = false) {
  char key[16] = {};
  std::memcpy(key, code, strnlen(code, 10));
  const auto message = [quiet](int number) { return quiet ? 0 : number; };
  if (!CustVendReadActive(0, handles[kBoCustomers], kCustomerFile, message(kMsgBackOrderCustomerMissing), key,
                          &p->customer))
    return false;
  if (DbReadByKey(0, handles[kBoTax], kTaxFile, message(kMsgBackOrderTaxMissing), p->customer.taxCode, &p->tax) != 1)
    return false;
  return DbReadByKey(0, handles[kBoTerms], kTermsFile, message(kMsgBackOrderTermsMissing), p->customer.termsCode,
                     &p->terms) == 1;
}

void HeaderFill(const Party& p, const BackOrderRequest& r, int32_t periodDate, const BackOrderRec& first,
                int16_t addresses, TagBiPoHeader* h) {
  DocHeaderSetCustomer(addresses, &p.customer, nullptr, h);
  h->docDate = r.invoiceDate;
  DocHeaderSetTerms(&p.terms, h);
  h->deleted = h->printed = h->flag386 = h->posted = h->flag388 = 'N';
  std::memset(h->tax1.code, 0, sizeof h->tax1.code);
  std::memcpy(h->tax1.code, p.tax.code, strnlen(p.tax.code, sizeof p.tax.code));
  h->tax1.rate = p.tax.billingRate;
  // The salesperson comes from the first back order of the run, not from the customer, and holds
  // for the whole invoice even if later picks name another.
  std::memcpy(h->salesPerson, first.SalesPerson, sizeof h->salesPerson);
  h->period = periodDate;
}

// One invoice inside its transaction, from picks[*at] on while the customer
// stays the same; *at ends at the first pick of the next invoice. 0 written,
// 1 nothing to ship (no line), -1 stop (reported).
int InvoiceWrite(const int16_t* handles, const BackOrderRequest& r, const std::vector<BackOrderPick>& picks,
                 const Party& party, TagBiPoHeader* h, size_t* at, int32_t* nextLine) {
  // The header goes in before it is known whether anything ships. Any result but 0 from this
  // function relies on the caller's group to take it out again.
  if (!BackOrderInvoiceHeaderInsert(handles[kBoMessages], handles[kBoHeaders], h)) return -1;
  int lines = 0;
  for (; *at < picks.size(); ++*at) {
    const BackOrderPick& pick = picks[*at];
    BackOrderRec b{};
    if (ReadPick(handles, pick, &b) != 0) return -1;
    // *at stays on this pick, which the next invoice reads again as its first.
    if (!SameCode(b.CustomerCode, h->custVendCode, sizeof b.CustomerCode)) break;
    // Picks with nothing owed or nothing to ship are passed over for good, as *at moves on.
    if (PkIsZero(b.QtyBackOrdered, 4) || PkIsZero(pick.qtyToShip, 4)) continue;
    TagProduct product{};
    if (!ProdReadActive(0, handles[kBoProducts], 0, b.ProductCode, &product)) {
      // The product read is given 0 as its message number, so a missing code is announced here,
      // once the transaction has ended. Other failures were already reported.
      if (ProductMissing(handles[kBoProducts], b.ProductCode)) Notice(kMsgBackOrderProductMissing);
      return -1;
    }
    double quantity = pick.qtyToShip;
    if (NormalStock(product)) {
      // With 10 on hand and 7 committed, a pick of 5 ships 3. The update below raises committed to
      // 10, so a later pick of the same product finds 0 available and is skipped.
      const double available = product.quantityOnHand - product.quantityCommitted;
      // Nothing free now: the back order stays owed, no empty line is written.
      if (available < kLeastAvailable) continue;
      if (quantity > available) quantity = available;
    }
    char department[6] = {};
    TermsCodeCopy(department, r.interfaceType == 'C' ? party.customer.departmentCode : product.departmentCode);
    TagBiPoDetail line{};
    if (!BackOrderInvoiceLineInsert(handles[kBoLines], department, quantity, UnitCostOf(product, r.costing), *h,
                                    &line, product, party.customer, b, party.tax, nextLine))
      return -1;
    TagBiPoDetail none{};
    BillingTotalsUpdate(h, &line, &none);
    // Shipping raises the committed quantity and leaves the quantity on hand as it is. The record
    // must be written before the next pick is read, or that pick would see stock already given
    // away.
    if (product.productType != kProdTypeNonInventory) product.quantityCommitted += quantity;
    int st = NxWrite(nx::kOpUpdate, handles[kBoProducts], nullptr, &product, sizeof product);
    if (st != 0) return Failed(st, nx::kOpUpdate, kProductFile), -1;
    // The rest stays owed: 5 owed and 3 shipped leaves 2. Shipping more than is owed leaves 0,
    // never a negative quantity.
    b.QtyBackOrdered -= quantity;
    if (b.QtyBackOrdered < 0) b.QtyBackOrdered = 0;
    st = NxWrite(nx::kOpUpdate, handles[kBoBackOrders], nullptr, &b, sizeof b);
    if (st != 0) return Failed(st, nx::kOpUpdate, kBackOrderFile), -1;
    ++lines;
    if (Flagged(product.kitFlag)) {
      int32_t count = 0;
      // Kit lines follow the line just inserted. *nextLine is already one past that line, then
      // moves on by five for each kit line counted: from 12, three kit lines take it to 27.
      if (DocInsertKitLines(kDocInvoice, handles[kBoProducts], handles[kBoServices], handles[kBoLines], &count,
                            &line, h) > 1)
        return -1;
      *nextLine += 5 * count;
    }
  }
  // The inserted header has no lines at this point; the 1 makes the caller take it back.
  if (lines == 0) return 1;

  // Comes after the loop, as the totals in h are complete only then.
  if (!DocInsertOpenItem(handles[kBoGnrl], handles[kBoOpenItems], r.invoiceDate, h->discountDate, h->dueDate, h,
                         kDocInvoice, party.terms.discountPercent))
    return -1;
  {
    BiPoHeaderKey key = DocHeaderKeyOf(*h);
    TagBiPoHeader stored{};
    // The record on file still has the totals from before the lines. This read makes it the
    // current record for the update; what it returns is dropped and h is written in its place.
    int st = NxRead(nx::kOpGetEqual, handles[kBoHeaders], &key, &stored, sizeof stored);
    if (st == 0) st = NxWrite(nx::kOpUpdate, handles[kBoHeaders], nullptr, h, sizeof *h);
    if (st != 0) return Failed(st, nx::kOpUpdate, kDocInvoiceHeaderFile), -1;
  }
  InvoiceLedgerFiles files;
  files.gnrl = handles[kBoGnrl];
  files.openItems = handles[kBoOpenItems];
  files.salesPersons = handles[kBoSalesPersons];
  if (InvoiceLedgerPost(files, &party.customer, h) != 0) return -1;
  // A copy, since the call takes a pointer and the request is const.
  int period = r.periodNumber;
  if (!PeriodActiveUpdate(handles[kBoGnrl], kPeriodOpActivate, &period)) return -1;
  return 0;
}

}  // namespace

// Typed "1200" gives 1200 and leaves the counter at 1201, which the second invoice takes. Once the
// counter reaches 99999999 the number used is 1 and the counter goes to 2. The index is the number
// of invoices already written, so the typed number is offered again if the first invoice was not
// kept.
void BackOrderNumberTake(int index, const char* typed, int32_t* counter, char* number) {
  char text[16];
  if (index == 0) {
    std::snprintf(text, sizeof text, "%s", typed);
    *counter = static_cast<int32_t>(std::strtol(typed, nullptr, 10));
  } else {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(*counter));
  }
  if (*counter >= kBackOrderNumberWrap) {
    *counter = 1;
    std::snprintf(text, sizeof text, "1");
  }
  // All 11 bytes are copied, so number must have room for them.
  char out[11];
  DocNumberPut(out, text);
  std::memcpy(number, out, sizeof out);
  ++*counter;
}

int InvoiceDefaultMsgLines(int16_t messages, TagBiPoHeader* header) {
  for (int i = 0; i < 3; ++i) {
    // Zeroed and longer than the copied line, so a line that fills its field still ends properly
    // for the blank test.
    char text[42] = {};
    std::memcpy(text, header->footerLines[i], sizeof header->footerLines[i]);
    if (!PkTextIsBlank(text)) return 0;
  }
  KeyPath byDefault(messages, kMsgCodeKeyDefault);
  char key[nx::kMaxKeyLength] = {'Y'};
  MessageCodeRec m{};
  const int st = NxRead(nx::kOpGetEqual, messages, key, &m, sizeof m);
  // Having no default message is an ordinary case: the footer lines stay blank and the result is
  // 0.
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile) return 0;
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kMessageCodeFile, 0);
    return 1;
  }
  for (int i = 0; i < 3; ++i) std::memcpy(header->footerLines[i], m.lines[i], sizeof m.lines[i]);
  return 0;
}

bool BackOrderInvoiceHeaderInsert(int16_t messages, int16_t invoices, TagBiPoHeader* header) {
  // The type is set before the key is built, since the key is taken from the header.
  header->docType = kDocTypeInvoice;
  BiPoHeaderKey key = DocHeaderKeyOf(*header);
  TagBiPoHeader onFile{};
  if (NxRead(nx::kOpGetEqual, invoices, &key, &onFile, sizeof onFile) == 0) {
    Notice(kMsgInvoiceNumberUsed);
    return false;
  }
  std::memset(header->yourRef, 0, sizeof header->yourRef);
  std::memcpy(header->yourRef, kBackOrderRef, sizeof kBackOrderRef - 1);
  char date[24];
  std::snprintf(date, sizeof date, "%ld", static_cast<long>(header->docDate));
  std::memset(header->ourRef, 0, sizeof header->ourRef);
  // Copies at most one byte less than the field, so the date text keeps a closing zero.
  std::memcpy(header->ourRef, date, strnlen(date, sizeof header->ourRef - 1));
  std::memset(header->advRef, 0, sizeof header->advRef);
  std::memset(header->fob, 0, sizeof header->fob);
  std::memset(header->shipVia, 0, sizeof header->shipVia);
  InvoiceDefaultMsgLines(messages, header);
  int st = NxWrite(nx::kOpInsert, invoices, nullptr, header, sizeof *header);
  if (st != 0) return Failed(st, nx::kOpInsert, kDocInvoiceHeaderFile), false;
  // Read back inside the invoice's own transaction, which keeps other
  // stations off it: no record lock, which the ledger's own read would meet.
  st = NxRead(nx::kOpGetEqual, invoices, &key, header, sizeof *header);
  if (st != 0) return Failed(st, nx::kOpGetEqual, kDocInvoiceHeaderFile), false;
  return true;
}

bool BackOrderInvoiceLineInsert(int16_t lines, const char* department, double quantity, double unitCost,
                                const TagBiPoHeader& header, TagBiPoDetail* line, const TagProduct& product,
                                const TagCustVend& customer, const BackOrderRec& backOrder, const TagTax& tax,
                                int32_t* nextLine) {
  TagBiPoDetail& l = *line;
  l = TagBiPoDetail{};
  l.DocType = kDocTypeInvoice;
  std::memcpy(l.DocNumber, header.docNumber, sizeof l.DocNumber);
  l.ReceiptNo = header.receiptNumber;
  // The number is used up even if the insert fails; BackOrderInvoicesWrite sets it back when the
  // invoice is lost.
  l.LineNo = static_cast<int16_t>((*nextLine)++);
  l.LineKind = product.productType == 0 ? kLineProduct : product.productType;
  std::memcpy(l.ItemCode, product.code, sizeof l.ItemCode);
  std::memcpy(l.Description, product.description, sizeof product.description);
  TermsCodeCopy(l.Department, department);
  std::memcpy(l.CustVendCode, customer.code, sizeof l.CustVendCode);
  // Price, discount and sell fraction come from the back order, so the customer keeps the terms of
  // the first invoice; description, buy fraction and cost come from the product as it is now.
  l.SellFraction = backOrder.SellFraction;
  l.BuyFraction = product.buyFraction;
  l.DiscountableFlag = 'Y';
  l.TaxableTotalFlag = product.secondTotalFlag;
  l.PeriodDate = header.period;
  std::memcpy(l.Tax1.code, tax.code, strnlen(tax.code, sizeof tax.code));
  l.Tax1.taxable = product.taxableFlag;
  l.Tax1.rate = tax.billingRate;
  // One copy fills the flag, percentage and amount, which must stay next to each other in the
  // line. BackOrderFromLine packs them the same way.
  std::memcpy(&l.DiscountFlag, backOrder.Discount, sizeof backOrder.Discount);
  // Ordered equals shipped, because what is still owed stays on the back order and not on this
  // invoice.
  l.QtyOrdered = l.QtyShipped = quantity;
  l.UnitPrice = backOrder.UnitPrice;
  l.UnitCost = unitCost;
  // Must run after the fields above are set and before the insert, which stores the computed
  // amounts.
  BillingLineCompute(kDocInvoice, &l);
  const int st = NxWrite(nx::kOpInsert, lines, nullptr, &l, sizeof l);
  if (st != 0) return Failed(st, nx::kOpInsert, kDocInvoiceLineFile), false;
  return true;
}

BackOrderOutcome BackOrderInvoicesWrite(const int16_t* handles, const BackOrderRequest& request,
                                        const std::vector<BackOrderPick>& picks, int32_t* nextLine) {
  BackOrderOutcome out;
  const int32_t periodDate = PeriodDateOfDate(request.invoiceDate, nullptr);
  int32_t counter = 0;
  size_t at = 0;
  // Invoices committed together, each whole. A failed commit keeps none of
  // the group: the run's count and numbers go back to before it, and the run
  // stops.
  EntryGroup group(kDocInvoiceHeaderFile);
  while (at < picks.size()) {
    // Commits between invoices, so a group never ends with half an invoice in it.
    if (group.Full() && !group.Commit()) break;
    if (PkIsZero(picks[at].qtyToShip, 4)) {
      ++at;
      continue;
    }
    BackOrderRec first{};
    Party party;
    // A missing code is shown with the group ended.
    const bool quiet = group.IsOpen();
    bool read = ReadPick(handles, picks[at], &first) == 0 && PartyRead(handles, first.CustomerCode, &party, quiet);
    // The first try stays silent while a group is open. Committing ends the group, and the second
    // try can then show its message with no transaction waiting on the user.
    if (!read && quiet) read = group.Commit() && PartyRead(handles, first.CustomerCode, &party);
    if (!read) {
      out.stopped = true;
      break;
    }

    const size_t from = at;
    const int32_t counterBefore = counter;
    const int32_t lineBefore = *nextLine;
    // The group can be lost at a later commit, when this pass's locals are gone. The old values
    // are therefore copied, and the references go to variables declared before the group.
    auto lost = [&out, &counter, nextLine, invoices = out.invoices, counterBefore, lineBefore] {
      out.invoices = invoices;
      counter = counterBefore;
      *nextLine = lineBefore;
      out.stopped = true;
    };
    // Nothing to ship: taken back, and the run goes on.
    constexpr int kNothingShipped = -101;
    const int rc = group.Entry(
        [&] {
          TagBiPoHeader h{};
          DocHeaderInit(&h, kDocInvoice, 0, false);
          if (request.numbering == 'Y')
            BackOrderNumberTake(out.invoices, request.firstNumber, &counter, h.docNumber);
          else if (!DocNumberNext(kDocInvoice, handles[kBoGnrl], 1, h.docNumber))
            return -1;
          HeaderFill(party, request, periodDate, first, handles[kBoAddresses], &h);
          const int written = InvoiceWrite(handles, request, picks, party, &h, &at, nextLine);
          // A result of 1 becomes -101, so the code below can tell an empty invoice, which lets
          // the run go on, from a real failure at -1.
          return written > 0 ? kNothingShipped : written;
        },
        lost);
    if (rc == 0) {
      ++out.invoices;
      continue;
    }
    // Puts the numbers back, so the next invoice leaves no gap: if 1201 was taken and nothing
    // shipped, the next customer gets 1201.
    counter = counterBefore;
    *nextLine = lineBefore;
    if (rc != kNothingShipped) {
      out.stopped = true;
      break;
    }
    // Nothing of this customer could ship: on to the next customer.
    if (at == from) ++at;
  }
  // Also runs after a stop, so that whole invoices written before it are kept.
  if (!group.Commit()) out.stopped = true;
  return out;
}

/*
 * Turns a quote into an invoice. Open and a successful SetDate come first, and quote_ must already
 * hold the quote's header, because Convert reads both it and date_. Convert gathers the terms,
 * tax, settings and customer, has the stock checked, reserves a number and fills invoice_ in
 * memory. InvoiceWrite then stores header, lines, open item, ledger and history in one
 * transaction, so they are kept or dropped together. The steps pass their results through the
 * member records rather than through arguments, which makes their order matter.
 */
#include "docs/doc_quote.h"

#include <cstdio>
#include <cstring>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/heldnotices.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "core/syspref.h"
#include "core/transnumber.h"
#include "core/txnscope.h"
#include "docs/doc_gencopy.h"
#include "docs/doc_genheader.h"
#include "docs/doc_guards.h"
#include "docs/doc_kinds.h"
#include "docs/doc_price.h"
#include "docs/doc_session.h"
#include "inventory/backorder_invoice.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/util.h"
#include "posting/documents/invoice_close.h"
#include "records/product_record.h"

namespace {

constexpr int kMsgBadDate = 13;
constexpr int kSysOptServiceLayout = 12;

}  // namespace

// A second call while the files are open does nothing. After a failed open the status stays in
// openStatus_ and opened_ stays false, so a later call tries again.
bool QuoteConverter::Open() {
  if (opened_) return true;
  // The kQs slots index files_ by position, so an entry moved here must move in the slot list too.
  // The closing 0 ends the list.
  static constexpr int kFiles[] = {kTermsFile, kTaxFile, kDocInvoiceHeaderFile, kDocInvoiceLineFile,
                                   kDocQuoteHeaderFile, kDocQuoteLineFile, kServiceFile, kProductFile,
                                   kOIFileReceivables, kFileGnrl, kCustAddressFile, kCustomerFile,
                                   kSalesPersonFile, kPriceBreakFile, kMessageCodeFile, 0};
  // The extra one is the closing 0: 15 files make 16 entries. This catches a file added on one
  // side only, not two files swapped.
  static_assert(sizeof kFiles / sizeof kFiles[0] == kQsSlotCount + 1);
  openStatus_ = static_cast<int16_t>(files_.OpenList(kFiles));
  opened_ = openStatus_ == 0;
  return opened_;
}

void QuoteConverter::Close() {
  if (opened_) files_.Close();
  opened_ = false;
}

// date_ and periodNumber_ change only once both checks have passed, so a refused date leaves the
// earlier one in force.
bool QuoteConverter::SetDate(int32_t date) {
  if (!PkDateValid(date)) {
    MsgShow(kMsgBadDate, 0);
    return false;
  }
  PeriodInfo info{};
  if (PeriodInfoGet(kPeriodShowOutside, date, &info) != 0) return false;
  date_ = date;
  periodNumber_ = info.number;
  return true;
}

// Walks the quote's lines from line number 0 up to the first line of another document. It runs
// before a number is reserved and before the transaction begins, so its questions hold nothing
// open and a No costs no invoice number.
bool QuoteConverter::StockCheck() {
  BiPoLineKey key = DocLineKeyBuild(kDocQuote, DocHeaderKeyOf(quote_), 0);
  int st = NxRead(nx::kOpGetGreaterOrEqual, files_[kQsQuoteLines], &key, &quoteLine_, sizeof quoteLine_);
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile || (st == 0 && !DocLineBelongs(quoteLine_, key))) {
    MsgShow(kMsgQuoteNoLines, kMsgOwnHelp);
    return false;
  }
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetGreaterOrEqual, kDocQuoteLineFile, 0);
    return false;
  }
  while (st == 0 && DocLineBelongs(quoteLine_, key)) {
    const int kind = quoteLine_.LineKind;
    if (kind == kLineProduct || kind == kLineNonInventory || kind == kLineNegativeStock) {
      TagProduct item{};
      if (DbReadByKey(0, files_[kQsProducts], kProductFile, kMsgQuoteItemMissing, quoteLine_.ItemCode, &item) != 1)
        return false;
      // With 10 on hand and 4 committed, 6 are available: a line ordering 6 passes silently, one
      // ordering 7 asks. Only the answer Yes, choice 1, goes on.
      if (quoteLine_.QtyOrdered > item.quantityOnHand - item.quantityCommitted) {
        int choice = 1;
        MsgAsk(kMsgQuoteShortStock, kMsgOwnHelp, &choice, "Yes,No");
        if (choice != 1) return false;
      }
    }
    st = NxRead(nx::kOpGetNext, files_[kQsQuoteLines], &key, &quoteLine_, sizeof quoteLine_);
  }
  if (st != 0 && st != nx::kEndOfFile) {
    MsgDbError(st, 1, nx::kOpGetNext, kDocQuoteLineFile, 0);
    return false;
  }
  return true;
}

void QuoteConverter::DefaultMsgLines() { InvoiceDefaultMsgLines(files_[kQsMessages], &invoice_); }

bool QuoteConverter::HeaderInsert() {
  BiPoHeaderKey key = DocHeaderKeyOf(invoice_);
  TagBiPoHeader onFile{};
  // A number already on file ends the conversion here without a message. Any other status goes on
  // to the insert, which reports its own failure.
  if (NxRead(nx::kOpGetEqual, files_[kQsHeaders], &key, &onFile, sizeof onFile) == 0) return false;
  invoice_.docType = kDocTypeInvoice;
  // With printed at 'N' the new invoice qualifies for a run that prints new documents and not for
  // a reprint.
  invoice_.deleted = invoice_.printed = invoice_.flag386 = invoice_.posted = invoice_.flag388 = 'N';
  std::memcpy(invoice_.shipVia, quote_.shipVia, sizeof invoice_.shipVia);
  std::memcpy(invoice_.fob, quote_.fob, sizeof invoice_.fob);
  std::memcpy(invoice_.yourRef, quote_.yourRef, sizeof invoice_.yourRef);
  std::memcpy(invoice_.ourRef, quote_.ourRef, sizeof invoice_.ourRef);
  int st = NxWrite(nx::kOpInsert, files_[kQsHeaders], nullptr, &invoice_, sizeof invoice_);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpInsert, kDocInvoiceHeaderFile, 0);
    return false;
  }
  key = DocHeaderKeyOf(invoice_);
  st = NxRead(nx::kOpGetEqual, files_[kQsHeaders], &key, &invoice_, sizeof invoice_);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kDocInvoiceHeaderFile, 0);
    return false;
  }
  return true;
}

// Prices are worked out as for an invoice at the customer's price level. The result tells copied
// lines from a quote that has none.
int QuoteConverter::LinesCopy(bool serviceLayout, char interfaceType) {
  GenLinesFiles files;
  files.sourceLines = files_[kQsQuoteLines];
  files.lines = files_[kQsLines];
  files.products = files_[kQsProducts];
  files.services = files_[kQsServices];
  GenLinesOptions options;
  options.interfaceType = interfaceType;
  options.serviceLayout = serviceLayout;
  options.itemMissingMsg = kMsgQuoteItemMissing;
  PriceCtx price;
  PriceCtxInit(&price, kDocInvoice, files_[kQsTax], files_[kQsPriceBreaks]);
  PriceCtxSetCustomer(&price, 'R', customer_.priceLevel);
  const int copied =
      GenLinesCopy(files, {kDocQuote, kDocQuoteLineFile, &quote_}, options, customer_, tax_, &price, &invoice_);
  // Handed to AfterTransaction because this runs inside InvoiceWrite's transaction, which a
  // message waiting for a key would hold open.
  if (copied == kGenLinesNone) AfterTransaction([] { MsgShow(kMsgQuoteNoLines, kMsgOwnHelp); });
  return copied;
}

bool QuoteConverter::InvoiceWrite(bool serviceLayout) {
  TxnScope txn(kDocInvoiceHeaderFile);
  if (txn.Begin() != 0) return false;
  // The first step that fails skips the rest. The header goes in before the lines and the open
  // item that belong to it.
  bool ok = HeaderInsert() && LinesCopy(serviceLayout, interface_.departmentMode) == kGenLinesCopied &&
            DocInsertOpenItem(files_[kQsGnrl], files_[kQsOpenItems], date_, invoice_.discountDate, invoice_.dueDate,
                              &invoice_, kDocInvoice, terms_.discountPercent);
  if (ok) {
    // The header was inserted before these steps, which receive invoice_ by pointer, so it is
    // written again to store what they set.
    const int st = DocHeaderWrite(files_[kQsHeaders], &invoice_);
    if (st != 0) {
      MsgDbError(st, 1, nx::kOpUpdate, kDocInvoiceHeaderFile, 0);
      ok = false;
    }
  }
  // The ledger goes with the invoice: an invoice without its GL transaction
  // would leave the books short.
  if (ok) ok = InvoiceGLPost(&invoice_);
  if (ok) {
    InvoiceLedgerFiles files;
    files.gnrl = files_[kQsGnrl];
    files.openItems = files_[kQsOpenItems];
    files.salesPersons = files_[kQsSalesPersons];
    ok = InvoiceHistoryPost(files, &customer_, &invoice_) == 0;
  }
  // A failed step and a failed commit both end in the abort.
  if (ok && txn.Commit() == 0) return true;
  txn.Abort();
  return false;
}

bool QuoteConverter::Convert() {
  if (DbReadByKey(0, files_[kQsTerms], kTermsFile, kMsgQuoteTermsMissing, quote_.termsCode, &terms_) != 1)
    return false;
  if (DbReadByKey(0, files_[kQsTax], kTaxFile, kMsgQuoteTaxMissing, quote_.tax1.code, &tax_) != 1) return false;
  if (PrefRead(files_[kQsGnrl], &interface_) != 0 || PrefRead(files_[kQsGnrl], &periods_) != 0) return false;
  const int32_t periodDate = PeriodDateOfDate(date_, &periods_);
  DocHeaderInit(&invoice_, kDocInvoice, 0, false);
  {
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, quote_.custVendCode, sizeof quote_.custVendCode);
    const int st = NxRead(nx::kOpGetEqual, files_[kQsCustomers], key, &customer_, sizeof customer_);
    if (st != 0) {
      MsgDbError(st, 1, nx::kOpGetEqual, kCustomerFile, 0);
      return false;
    }
  }
  if (!StockCheck()) return false;
  // Reserved outside the invoice's transaction: a failed conversion leaves
  // the number used.
  if (!DocNumberNext(kDocInvoice, files_[kQsGnrl], 1, invoice_.docNumber)) return false;
  DocHeaderSetCustomer(files_[kQsAddresses], &customer_, &quote_, &invoice_);
  DefaultMsgLines();
  invoice_.docDate = date_;
  DocHeaderSetTerms(&terms_, &invoice_);
  // Cleared first so that nothing of a longer earlier code remains: a two-letter code is followed
  // by zeros only.
  std::memset(invoice_.tax1.code, 0, sizeof invoice_.tax1.code);
  std::memcpy(invoice_.tax1.code, tax_.code, strnlen(tax_.code, sizeof tax_.code));
  invoice_.tax1.rate = tax_.billingRate;
  invoice_.period = periodDate;
  if (!InvoiceWrite(SysPrefIsYes(kSysOptServiceLayout))) {
    const char number[11] = {};
    // The invoice was not stored, so its number is blanked in memory and invoice_ does not name a
    // document that is not on file.
    std::memcpy(invoice_.docNumber, number, sizeof number);
    return false;
  }
  return true;
}

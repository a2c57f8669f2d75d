// The document kinds in one table: the files a kind keeps its headers and
// lines in, the letter it writes and is read by, its entry screen and
// commands, its audit entity, open-items file and numbering entry. Entry,
// printing, the generators and deletion look a kind up here instead of
// switching on its number.
#pragma once
#include <cstdint>

#include "core/auditlog.h"
#include "core/datafiletable.h"
#include "records/doc_record.h"
#include "zormenu.h"

// Audit entities of the kinds that write the transaction log.
inline constexpr ENTITY_TYPE kEntityReceivings = 27;
inline constexpr ENTITY_TYPE kEntityPurchaseReturns = 28;
inline constexpr ENTITY_TYPE kEntityInvoices = 29;
inline constexpr ENTITY_TYPE kEntitySalesReturns = 30;

struct DocKindInfo {
  int32_t kind;
  int headerFile;
  int lineFile;
  char typeLetter;            // written into headers and lines, and read by
  const char* screen;         // the entry window's screen resource
  const char* serviceScreen;  // invoices under the service layout; null for other kinds
  ENTITY_TYPE auditEntity;    // kEntityNone: the kind writes no transaction log
  int entryCommand;
  int printCommand;           // 0: the kind's documents are not printed on their own
  int openItemsFile;          // ZORAPOP or ZORAROP
  int numberingEntry;         // the kind's entry of "0TransInfo": counter and numbering flag
};

inline constexpr DocKindInfo kDocKinds[] = {
    {kDocPurchaseOrder, kDocOrderHeaderFile, kDocOrderLineFile, DocTypeLetter(kDocPurchaseOrder), "RSPOEntry",
     nullptr, kEntityNone, MNU_PURCHASE_ORDERS, MNU_PRINT_PURCHASE_ORDERS, kOIFilePayables, kDocPurchaseOrder},
    {kDocReceiving, kDocReceivingHeaderFile, kDocReceivingLineFile, DocTypeLetter(kDocReceiving), "RSMREntry",
     nullptr, kEntityReceivings, MNU_MERCHANDISE_RECEIVING, MNU_PRINT_MERCHANDISE_RECEIVED, kOIFilePayables,
     kDocReceiving},
    {kDocPurchaseReturn, kDocReceivingHeaderFile, kDocReceivingLineFile, DocTypeLetter(kDocPurchaseReturn),
     "RSPREntry", nullptr, kEntityPurchaseReturns, MNU_PURCHASE_RETURNS, MNU_PRINT_PURCHASE_RETURNS,
     kOIFilePayables, kDocPurchaseReturn},
    {kDocInvoice, kDocInvoiceHeaderFile, kDocInvoiceLineFile, DocTypeLetter(kDocInvoice), "RSBIEntry",
     "RSServBIEntry", kEntityInvoices, MNU_INVOICES, MNU_PRINT_INVOICES, kOIFileReceivables, kDocInvoice},
    {kDocSalesReturn, kDocInvoiceHeaderFile, kDocInvoiceLineFile, DocTypeLetter(kDocSalesReturn), "RSSREntry",
     nullptr, kEntitySalesReturns, MNU_SALES_RETURNS, MNU_PRINT_SALES_RETURNS, kOIFileReceivables,
     kDocSalesReturn},
    // Recurring invoices draw their numbers from the invoices' counter.
    {kDocRecurringInvoice, kDocRecurringHeaderFile, kDocRecurringLineFile, DocTypeLetter(kDocRecurringInvoice),
     "RSBIRecurring", nullptr, kEntityNone, MNU_RECURRING_INVOICES, 0, kOIFileReceivables, kDocInvoice},
    {kDocQuote, kDocQuoteHeaderFile, kDocQuoteLineFile, DocTypeLetter(kDocQuote), "RSQuoteEntry", nullptr,
     kEntityNone, MNU_QUOTES, MNU_PRINT_QUOTES, kOIFileReceivables, kDocQuote},
};

// The kind's entry; null for a number that is no document kind.
constexpr const DocKindInfo* DocKindInfoOf(int kind) {
  for (const DocKindInfo& k : kDocKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

// The open-items file of every kind follows its side of the ledger.
static_assert([] {
  for (const DocKindInfo& k : kDocKinds)
    if ((k.openItemsFile == kOIFilePayables) != DocKindIsPurchase(k.kind) || k.typeLetter == '\0') return false;
  return true;
}());

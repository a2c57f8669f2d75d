/*
 * Posts an invoice to the ledger, writes its history entry and adds it to its salesperson's period
 * totals. InvoiceLedgerPost runs the ledger step first, because that puts the transaction key into
 * the header the history step receives. The open item must already be on file, since history and
 * totals are both built from it. The first failure ends the run, and nothing is undone here.
 */
#include "posting/documents/invoice_close.h"

#include <cstring>

#include <nexdb/nexdb.h>
#include <nexdb/status.h>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/heldnotices.h"
#include "core/keypath.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "posting/documents/salesterms.h"
#include "posting/ledger/basegl.h"
#include "posting/openitems/history_post.h"
#include "records/openinvoice_record.h"
#include "records/periodspref_record.h"

bool InvoiceGLPost(TagBiPoHeader* header) {
  CBaseGL gl;
  if (!gl.UpdateFromBiTran(*header)) {
    AfterTransaction([] { MsgShow(kMsgLedgerNotUpdated, kMsgOwnHelp); });
    return false;
  }
  header->glTranKey = gl.GetTranKey();
  return true;
}

int InvoiceLedgerPost(const InvoiceLedgerFiles& files, const TagCustVend* customer, TagBiPoHeader* header) {
  // The ledger step has arranged its own message, so -1 needs no further one.
  if (!InvoiceGLPost(header)) return -1;
  return InvoiceHistoryPost(files, customer, header);
}

int InvoiceHistoryPost(const InvoiceLedgerFiles& files, const TagCustVend* customer, const TagBiPoHeader* header) {
  TagOpenInvoice item{};
  {
    // The block limits the record-number key path to this one read.
    KeyPath byId(files.openItems, kOIKeyRecordId);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, &header->openItemId, sizeof header->openItemId);
    const int st = NxRead(nx::kOpGetEqual, files.openItems, key, &item, sizeof item);
    if (st != 0) {
      MsgDbError(st, 1, nx::kOpGetEqual, kOIFileReceivables, 0);
      return st;
    }
  }
  {
    HistKindScope history(kHistKindBilling);
    PostResult result{};
    const int st = HistWrite(nx::kOpInsert, 0, &item, customer, header, &result);
    if (st != 0) {
      PostResultFailReported(result);
      return st;
    }
  }
  PeriodsPref periods{};
  int st = PrefRead(files.gnrl, &periods);
  // Without periods no total is kept by period.
  if (st == nx::kKeyNotFound) return 0;
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kFileGnrl, 0);
    return st;
  }
  st = SalesPersonPeriodUpdate(files.salesPersons, kSalesPersonAdd, &periods, &item, header);
  // A date in no period has no total to add to and counts as success.
  return st == kSalesPersonNoPeriod ? 0 : st;
}

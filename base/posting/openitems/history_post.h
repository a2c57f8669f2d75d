// Customer and vendor history: with "0System" options 2 (customers) and 3
// (vendors), every open item of an open-item account is mirrored in a history
// detail with the journal and number of the transaction that made it, and
// each invoice keeps a summary of its totals, main item and latest payment.
// The writers of open items call this module next to KyOIHeader:
//   HistOpen(kind) when a screen or posting run starts,
//   HistWrite after each insert, change or deletion of an item,
//   HistReplace when an item moves to another customer or vendor,
//   HistDelete when unposted items are removed, HistMarkPosted when posted,
//   HistClose at the end.
// One kind is open at a time per process. Failures come back in the
// PostResult block (file, operation, status of the failing step); nothing is
// shown here. A detail and its summary change in one record-manager
// transaction (the caller's, when one runs).
//
// The transaction record is the originating record: TagRecPayHeader for
// kinds 1 and 2, the cash line TagCashDetail for 3, TagBiPoHeader for 4 and
// 5, or with the generic flag any record that begins with a 7-byte journal
// code and an 11-byte number.
#pragma once
#include <cstdint>

#include "posting/openitems/histkeeping.h"
#include "posting/postresult.h"
#include "records/cash_record.h"
#include "records/custvend_record.h"
#include "records/history_record.h"

// History open for kind over a scope, for a run that may be called from a
// screen that keeps it open already: the same kind open before is used as it
// is; another kind open before is opened again at the end.
class HistKindScope {
 public:
  explicit HistKindScope(int kind);
  ~HistKindScope();
  HistKindScope(const HistKindScope&) = delete;
  HistKindScope& operator=(const HistKindScope&) = delete;

 private:
  int outer_;
  bool opened_;
};
// op: 2 insert, 3 update, 4 delete. 0 when no history is kept for the item.
int HistWrite(int16_t op, int16_t generic, const TagOpenInvoice* item, const TagCustVend* account,
                          const void* transaction, PostResult* result);
// 1 when no history is kept for the item's side; 0 when the item has none.
int HistDelete(const TagOpenInvoice* item, const void* transaction, PostResult* result);
// Marks the item's detail posted (source 'P'). 0 when no history is kept.
int HistMarkPosted(const TagOpenInvoice* item, const TagCustVend* account, const void* transaction,
                               PostResult* result);
// HistMarkPosted for an item that a cash line pays (history open for cash):
// the item's customer (receivables line) or vendor (payables line) is read on
// the handle given for its side. 0 when no history is kept for the item.
int HistMarkCashPosted(const TagOpenInvoice* item, const TagCashDetail* line, int16_t customers, int16_t vendors,
                       PostResult* result);

// The steps, for the history screens and tests.
bool HistApplies(const TagCustVend* account, const void* transaction);
bool HistSelectSide(const void* transaction);
void HistBuildDetail(bool generic, TagHistDetail* out, const TagOpenInvoice* item, const void* transaction);
int HistSummaryUpdate(int16_t op, const TagHistDetail* oldDetail, const TagHistDetail* newDetail, PostResult* result);
void HistSummaryAmounts(bool add, TagHistSummary* summary, const TagHistDetail* detail);
void HistSummaryBalance(TagHistSummary* summary);
void HistSummaryMain(TagHistSummary* summary, const TagHistDetail* detail);
void HistSummaryText(TagHistSummary* summary, const TagHistDetail* detail);
// The latest payment of the invoice on the selected side's detail file.
bool HistLastPayment(const char* code, const char* invoice, TagHistDetail* out);

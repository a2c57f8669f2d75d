// Aging of open items: one invoice's items added up into a single total, and
// a customer's or vendor's items aged into current, past due and age periods.
// The file argument (ZORAROP 5 receivables, ZORAPOP 2 payables) decides the
// side of memos.
#pragma once
#include <cstddef>
#include <cstdint>

#include "posting/openitems/oihelpers.h"
#include "records/openinvoice_record.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/openinvoice_record.h"

inline constexpr int kAgingRecSize = 197;
inline constexpr int kAgingPeriods = 10;
// The last period's bound: every older amount lands there.
inline constexpr int32_t kAgingLastBound = 30000000;

#pragma pack(push, 1)
struct AgingPeriod {
  int32_t bound;   // upper bound in days past due
  double amount;
};

struct AgingRec {
  char invoiceNumber[11];    // the invoice being added up
  int16_t daysPastDue;       // of that invoice
  int32_t dueDate;           // of that invoice, 0 none yet
  int32_t agingDate;
  int32_t lastChargeDate;
  int32_t lastPaymentDate;
  double balance;
  double current;
  double pastDue;
  double creditLimit;
  double creditAvailable;
  double invoiceBalance;
  AgingPeriod periods[kAgingPeriods];
};
#pragma pack(pop)
static_assert(sizeof(AgingPeriod) == 12);
static_assert(sizeof(AgingRec) == kAgingRecSize);
static_assert(offsetof(AgingRec, daysPastDue) == 11 && offsetof(AgingRec, dueDate) == 13 &&
              offsetof(AgingRec, agingDate) == 17 && offsetof(AgingRec, lastChargeDate) == 21 &&
              offsetof(AgingRec, lastPaymentDate) == 25 && offsetof(AgingRec, balance) == 29 &&
              offsetof(AgingRec, current) == 37 && offsetof(AgingRec, pastDue) == 45 &&
              offsetof(AgingRec, creditLimit) == 53 && offsetof(AgingRec, creditAvailable) == 61 &&
              offsetof(AgingRec, invoiceBalance) == 69 && offsetof(AgingRec, periods) == 77);

// The invoice's total from its first item (read on a key ordered by code and
// invoice number); the handle stays on the invoice's last item. An advance
// stands alone (its amount negated where it lowers the balance).
int OpenItemBalance(int file, int16_t handle, int32_t date, void* key, TagOpenInvoice* item,
                                TagOpenInvoice* total);
// The same without the advance rule, leaving out items dated after date.
int OpenItemBalanceAsOf(int file, int16_t handle, int32_t date, void* key, TagOpenInvoice* item,
                                    TagOpenInvoice* total);
// Adds one item to a total; the discount follows the item's own discount date.
int OpenItemApply(int file, int32_t date, TagOpenInvoice* total, TagOpenInvoice* item);
// Takes the descriptive fields of an invoice or charge memo into the total.
int OpenItemTakeInfo(int* invoiceSeen, int* chargeSeen, int file, TagOpenInvoice* total,
                                 TagOpenInvoice* item);
bool OpenItemIsAdvance(const TagOpenInvoice* item);
// count above 10 is 10, below 1 is 1. Returns 1.
int AgingSetPeriods(AgingRec* rec, int32_t date, int length, int count);
// null item closes the current invoice. 1 when added or closed, 0 when left out.
int AgingAddItem(AgingRec* rec, TagOpenInvoice* item, int file);
int AgingDueDate(AgingRec* rec, TagOpenInvoice* item, int file);
// 1, or 0 for a zero invoice balance.
int AgingCloseInvoice(AgingRec* rec);
void AgingInit(AgingRec* rec, const TagCustVend* party);
bool OpenItemIsCredit(int file, const TagOpenInvoice* item);
// The first of the three texts that is not blank (out: 11 bytes); empty when all are.
int TextFirstNonBlank(char* out, const char* text1, const char* text2, const char* text3);

/*
 * Adds the open items of one invoice into a single total, and spreads a customer's or vendor's
 * items over current, past due and age periods. The total comes from walking a file handle forward
 * while code and invoice number stay the same, so the caller must already have read the first item
 * on that handle. Aging reads nothing itself: the periods are set and the record initialised,
 * items are then added grouped by invoice, and a final null item closes the last invoice. The file
 * argument decides throughout which memo type raises a balance and which lowers it.
 */
#include "posting/openitems/aging.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"

namespace {

constexpr char kAdvanceWord[] = "ADVANCE";
constexpr int kTextWidth = 11;

bool Receivables(int file) { return file == kOIFileReceivables; }

// An invoice, a debit memo in receivables or a credit memo in payables.
bool IsCharge(int file, char type) {
  return type == kOITypeInvoice || (Receivables(file) ? type == kOITypeDebitMemo : type == kOITypeCreditMemo);
}

// A credit memo in receivables or a debit memo in payables.
bool IsReducingMemo(int file, char type) {
  return Receivables(file) ? type == kOITypeCreditMemo : type == kOITypeDebitMemo;
}

// Compares the raw bytes of both fields, so the same number padded differently counts as another
// invoice.
bool SameInvoice(const TagOpenInvoice& a, const TagOpenInvoice& b) {
  return std::memcmp(a.code, b.code, sizeof a.code) == 0 &&
         std::memcmp(a.invoiceNumber, b.invoiceNumber, sizeof a.invoiceNumber) == 0;
}

bool Blank(const char* text) {
  // Stops at a null byte or after 11 bytes, so an empty text is blank and a field without a
  // terminator is not overrun.
  for (int i = 0; i < kTextWidth && text[i]; ++i)
    if (text[i] != ' ') return false;
  return true;
}

// Adds one item to the total; the discount counts while discountDate is not
// before date. memo is set for a memo.
void Apply(int file, int32_t date, int32_t discountDate, TagOpenInvoice* total, const TagOpenInvoice& item,
           bool* memo) {
  // The discount date itself still counts; a discount date of 0 gives no discount for a real date.
  bool discount = date <= discountDate;
  if (IsReducingMemo(file, item.type)) {
    total->amount -= item.amount;
    if (discount) total->discountAvailable -= item.discountAvailable;
    *memo = true;
  } else if (item.type == kOITypePayment) {
    // A payment settles its amount plus the discount taken with it: 98 paid with 2 discount lowers
    // the balance by 100.
    total->amount -= item.amount + item.discountTaken;
    total->discountTaken += item.discountTaken;
  } else {
    // Invoices, charge memos and any other type raise the balance.
    total->amount += item.amount;
    if (discount) total->discountAvailable += item.discountAvailable;
    if (item.type == kOITypeDebitMemo || item.type == kOITypeCreditMemo) *memo = true;
  }
}

int Balance(int file, int16_t handle, int32_t date, void* key, TagOpenInvoice* item, TagOpenInvoice* total,
            bool asOf) {
  // An advance is not combined with its neighbours, so the handle is not moved and the item itself
  // becomes the total.
  if (!asOf && OpenItemIsAdvance(item)) {
    *total = *item;
    if (OpenItemIsCredit(file, item)) total->amount = -total->amount;
    return 0;
  }
  std::memset(total, 0, sizeof *total);
  std::memcpy(total->code, item->code, sizeof total->code);
  std::memcpy(total->invoiceNumber, item->invoiceNumber, sizeof total->invoiceNumber);
  TagOpenInvoice walked = *item;
  int invoiceSeen = 0, chargeSeen = 0;
  bool memo = false;
  int st = 0;
  // Each round adds the item already in hand and then reads the next one, so the caller's first
  // item is counted without reading it again.
  for (;;) {
    if (!asOf || walked.documentDate <= date) {
      // Runs before Apply because Apply is given the total's discount date, which this call may
      // just have set. Once an invoice has been seen its details stay, and later items only change
      // amounts.
      if (!invoiceSeen) OpenItemTakeInfo(&invoiceSeen, &chargeSeen, file, total, &walked);
      Apply(file, date, total->discountDate, total, walked, &memo);
    }
    TagOpenInvoice next{};
    st = NxRead(nx::kOpGetNext, handle, key, &next, sizeof next);
    if (st == nx::kEndOfFile) {
      st = 0;
      break;
    }
    // The error is shown and its status returned; the total then holds just the items read so far.
    if (st != 0) {
      MsgDbError(st, 1, nx::kOpGetNext, file, 0);
      break;
    }
    if (!SameInvoice(next, *item)) {
      // The handle stays on the invoice's last item.
      NxRead(nx::kOpGetPrevious, handle, key, &next, sizeof next);
      break;
    }
    walked = next;
  }
  // The discount taken is subtracted once, after the walk: 20 available with 5 taken leaves 15,
  // and 5 with 8 taken leaves 0. Without an invoice or memo, for example with payments alone, no
  // discount is offered.
  if (invoiceSeen || memo) {
    total->discountAvailable -= total->discountTaken;
    if (total->discountAvailable < 0) total->discountAvailable = 0;
  } else {
    total->discountAvailable = 0;
  }
  return st;
}

}  // namespace

bool OpenItemIsCredit(int file, const TagOpenInvoice* item) {
  return item->type == kOITypePayment || IsReducingMemo(file, item->type);
}

// Skips leading blanks, ignores case and tests just the start of the number, so "  Advance1" is an
// advance too.
bool OpenItemIsAdvance(const TagOpenInvoice* item) {
  const char* p = item->invoiceNumber;
  const char* end = p + sizeof item->invoiceNumber;
  while (p < end && *p == ' ') ++p;
  size_t n = sizeof kAdvanceWord - 1;
  // Too few bytes left after the blanks to hold the word; comparing anyway would read past the
  // field.
  if (static_cast<size_t>(end - p) < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(p[i])) != kAdvanceWord[i]) return false;
  return true;
}

// An invoice overwrites whatever was taken before. A charge memo is taken if it is the first
// charge or falls due earlier than the total so far. Nothing here protects an invoice's details
// from a later memo; Balance does that by no longer calling once invoiceSeen is set.
int OpenItemTakeInfo(int* invoiceSeen, int* chargeSeen, int file, TagOpenInvoice* total, TagOpenInvoice* item) {
  bool take = false;
  if (item->type == kOITypeInvoice) {
    take = true;
    *invoiceSeen = 1;
    *chargeSeen = 1;
  } else if (IsCharge(file, item->type)) {
    if (!*chargeSeen || item->dueDate < total->dueDate) take = true;
    *chargeSeen = 1;
  }
  if (take) {
    std::memcpy(total->reference2, item->reference2, sizeof total->reference2);
    total->dueDate = item->dueDate;
    total->documentDate = item->documentDate;
    total->discountDate = item->discountDate;
    total->source = item->source;
    total->type = item->type;
  }
  return 0;
}

int OpenItemBalance(int file, int16_t handle, int32_t date, void* key, TagOpenInvoice* item, TagOpenInvoice* total) {
  return Balance(file, handle, date, key, item, total, false);
}

int OpenItemBalanceAsOf(int file, int16_t handle, int32_t date, void* key, TagOpenInvoice* item,
                        TagOpenInvoice* total) {
  return Balance(file, handle, date, key, item, total, true);
}

// Only accumulates: the caller starts the total, and the discount taken is not netted against the
// discount available as Balance does at its end.
int OpenItemApply(int file, int32_t date, TagOpenInvoice* total, TagOpenInvoice* item) {
  bool memo = false;
  Apply(file, date, item->discountDate, total, *item, &memo);
  return 0;
}

int AgingSetPeriods(AgingRec* rec, int32_t date, int length, int count) {
  // Fewer than one period would write before the table.
  count = std::clamp(count, 1, kAgingPeriods);
  rec->agingDate = date;
  // With length 30 and count 4 the bounds become 30, 60, 90 and the catch-all. Entries after count
  // keep their old bounds but are not reached, because the catch-all stops the search first.
  for (int i = 0; i < count - 1; ++i) rec->periods[i].bound = length * (i + 1);
  rec->periods[count - 1].bound = kAgingLastBound;
  rec->daysPastDue = 0;
  return 1;
}

// Leaves the aging date and the period bounds alone, so a record whose periods are set can be
// reused for the next party.
void AgingInit(AgingRec* rec, const TagCustVend* party) {
  std::memset(rec->invoiceNumber, 0, sizeof rec->invoiceNumber);
  rec->dueDate = 0;
  rec->lastChargeDate = 0;
  rec->lastPaymentDate = 0;
  rec->balance = 0;
  rec->current = 0;
  rec->pastDue = 0;
  rec->invoiceBalance = 0;
  for (AgingPeriod& p : rec->periods) p.amount = 0;
  rec->creditLimit = party->creditLimit;
  rec->creditAvailable = party->creditLimit;
}

int AgingDueDate(AgingRec* rec, TagOpenInvoice* item, int file) {
  bool set = false;
  if (IsCharge(file, item->type)) {
    // Keeps the earliest due date among the invoice's charges, since the whole invoice balance is
    // aged by one date. A finance charge supplies a date only while there is none.
    if (rec->dueDate == 0 || (item->dueDate != 0 && item->dueDate < rec->dueDate)) rec->dueDate = item->dueDate;
    set = true;
  } else if (item->type == kOITypeFinanceCharge) {
    if (rec->dueDate == 0) rec->dueDate = item->dueDate;
    set = true;
  }
  if (!set) return 0;
  int32_t days = 0;
  if (rec->dueDate != 0) days = PkDayNumber(rec->agingDate) - PkDayNumber(rec->dueDate);
  // Not yet due gives 0, and the upper limit keeps the count within the 16-bit field.
  rec->daysPastDue = static_cast<int16_t>(std::clamp<int32_t>(days, 0, INT16_MAX));
  return 0;
}

// Puts the invoice's whole balance into one place. It does not clear invoiceBalance, so a second
// close before a new invoice starts would add the amount again.
int AgingCloseInvoice(AgingRec* rec) {
  double balance = PkRound(rec->invoiceBalance);
  if (PkIsZero(balance)) return 0;
  // An invoice due on the aging date is still current, and so is a negative balance however old it
  // is.
  if (rec->dueDate != 0 && rec->dueDate < rec->agingDate && balance >= 0) {
    rec->pastDue += balance;
    for (AgingPeriod& p : rec->periods) {
      // Bounds are inclusive and ascending, so the first match is right: with bounds 30 and 60,
      // day 30 goes to the first period and day 31 to the second.
      if (p.bound >= rec->daysPastDue) {
        p.amount += balance;
        break;
      }
    }
  } else {
    rec->current += balance;
    rec->daysPastDue = 0;
  }
  return 1;
}

int AgingAddItem(AgingRec* rec, TagOpenInvoice* item, int file) {
  if (item == nullptr) {
    AgingCloseInvoice(rec);
    return 1;
  }
  if (item->documentDate > rec->agingDate || item->type == 'T') return 0;
  // A change of number ends the previous invoice, so items must arrive grouped by invoice. The
  // first item after AgingInit closes a zero balance, which adds nothing.
  if (std::memcmp(item->invoiceNumber, rec->invoiceNumber, sizeof rec->invoiceNumber) != 0) {
    AgingCloseInvoice(rec);
    std::memcpy(rec->invoiceNumber, item->invoiceNumber, sizeof rec->invoiceNumber);
    rec->invoiceBalance = 0;
    rec->dueDate = 0;
  }
  double x = OpenItemIsCredit(file, item) ? -item->amount : item->amount;
  if (item->type == kOITypePayment) x -= item->discountTaken;
  rec->balance += x;
  rec->invoiceBalance += x;
  AgingDueDate(rec, item, file);
  if (IsCharge(file, item->type) && item->documentDate > rec->lastChargeDate)
    rec->lastChargeDate = item->documentDate;
  if (item->type == kOITypePayment && item->documentDate > rec->lastPaymentDate)
    rec->lastPaymentDate = item->documentDate;
  // Goes negative when the balance exceeds the credit limit.
  rec->creditAvailable = rec->creditLimit - rec->balance;
  return 1;
}

int TextFirstNonBlank(char* out, const char* text1, const char* text2, const char* text3) {
  // out is cleared before the texts are read, so it must not be one of them. At most 10 bytes are
  // copied, which keeps the terminator.
  std::memset(out, 0, kTextWidth);
  for (const char* t : {text1, text2, text3}) {
    if (t == nullptr || Blank(t)) continue;
    std::memcpy(out, t, strnlen(t, kTextWidth - 1));
    break;
  }
  return 0;
}

int OpenItemRefFromHeader(int kind, char* out, const TagBiPoHeader* header) {
  if (kind >= 1 && kind <= 3)
    TextFirstNonBlank(out, header->yourRef, header->ourRef, nullptr);
  else if (kind == 5)
    TextFirstNonBlank(out, header->ourRef, header->yourRef, nullptr);
  else
    std::memset(out, 0, kTextWidth);
  // The document's own number without the leading blanks it is kept with,
  // as a user types it on a return's reference or a memo.
  if (Blank(out)) {
    // The length is bounded by the field size, so a number that fills its field without a
    // terminator is still read correctly.
    const char* number = header->docNumber;
    size_t n = strnlen(number, sizeof header->docNumber);
    while (n > 0 && *number == ' ') ++number, --n;
    std::memset(out, 0, kTextWidth);
    std::memcpy(out, number, std::min(n, size_t(kTextWidth - 1)));
  }
  // Blank-padded as the screens keep a typed invoice number, so that a memo
  // or a payment typed against the reference joins the document's invoice.
  OIInvoiceNumberPut(out, std::string_view(out, strnlen(out, kTextWidth - 1)));
  return 0;
}

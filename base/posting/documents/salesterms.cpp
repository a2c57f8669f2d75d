/*
 * Keeps sales totals per salesperson and period, and works out due dates and discounts from
 * payment terms. Salesperson codes are brought to one stored form before they are compared or used
 * as keys. A change of salesperson is handled as taking the document out and adding it again, both
 * through SalesPersonPeriodUpdate, which makes a missing record through SalesPersonCreate. The
 * terms functions work on dates and pass each day of the month through TermsDayOfMonth, so that
 * short months give valid dates.
 */
#include "posting/documents/salesterms.h"

#include <cstring>
#include <string_view>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/sessiondates.h"
#include "core/syspref.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"

namespace {

constexpr int kKeyBufferSize = 255;
constexpr int kKindInvoice = 4;
constexpr int kKindSalesReturn = 5;

// A code counts as blank when it is empty or holds only spaces. The scan stops at the field size,
// so a full field without a closing NUL is fine.
bool BlankCode(const char* code) {
  for (int i = 0; i < kSalesPersonCodeSize && code[i]; ++i)
    if (code[i] != ' ') return false;
  return true;
}

std::string_view CodeText(const char* code) { return {code, strnlen(code, kSalesPersonCodeSize)}; }

// Codes typed, stored or handed over compare in their stored form.
bool SameCode(const char* a, const char* b) {
  // Both buffers start zeroed, so the bytes behind a short code are equal and the whole field can
  // be compared.
  char formA[kSalesPersonCodeSize] = {}, formB[kSalesPersonCodeSize] = {};
  SalesPersonCodeForm(formA, CodeText(a));
  SalesPersonCodeForm(formB, CodeText(b));
  return std::memcmp(formA, formB, sizeof formA) == 0;
}

void CodeKey(char* key, const char* code) {
  std::memset(key, 0, kKeyBufferSize);
  SalesPersonCodeForm(key, CodeText(code));
}

bool TotalsKept() { return SysPrefIsYes(kSysOptSalesPersonTotals); }

// A month counted from the date's own: the day named there (see TermsDayOfMonth).
int32_t DayInMonth(int32_t date, int months, int day) {
  int y = 0, m = 0, d = 0;
  PkDateSplit(date, &y, &m, &d);
  // Months are added to the first of the month, because a day such as the 31st may not exist in
  // the target month. For 31 January, one month and day 30, this steps to 1 February and then
  // gives the last day of February.
  int32_t first = PkDateAddMonths(PkDateMake(y, m, 1), months);
  PkDateSplit(first, &y, &m, &d);
  return PkDateMake(y, m, TermsDayOfMonth(day, first));
}

int DayOf(int32_t date) {
  int y = 0, m = 0, d = 0;
  PkDateSplit(date, &y, &m, &d);
  return d;
}

}  // namespace

bool SalesPersonApplies(int kind) {
  return TotalsKept() && (kind == kKindInvoice || kind == kKindSalesReturn);
}

int SalesPersonRead(int16_t handle, const char* code, void* record) {
  std::memset(record, 0, sizeof(SalesPersonRec));
  // No handle or a blank code gives status 0 with a cleared record, so 0 alone does not prove that
  // a salesperson was found.
  if (handle == 0 || code == nullptr || BlankCode(code)) return 0;
  char key[kKeyBufferSize];
  CodeKey(key, code);
  NxSetDefaults(handle, kSalesPersonKeyCode, -1);
  int st = NxRead(nx::kOpGetEqual, handle, key, record, sizeof(SalesPersonRec));
  if (st == nx::kKeyNotFound)
    MsgShow(kMsgSalesPersonMissing, kMsgOwnHelp);
  else if (st != 0)
    MsgDbError(st, 1, nx::kOpGetEqual, kSalesPersonFile, 0);
  return st;
}

// The caller's code is changed to upper case in place, so it must be writable. The final read by
// key fetches the stored record and leaves the handle on it, which SalesPersonPeriodUpdate needs
// for its update without a key.
int SalesPersonCreate(int16_t handle, char* code, void* record) {
  PkTextUpper(code);
  auto* rec = static_cast<SalesPersonRec*>(record);
  std::memset(rec, 0, sizeof *rec);
  SalesPersonCodeForm(rec->code, CodeText(code));
  int st = NxWrite(nx::kOpInsert, handle, nullptr, rec, sizeof *rec);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpInsert, kSalesPersonFile, 0);
    return st;
  }
  char key[kKeyBufferSize];
  CodeKey(key, rec->code);
  NxSetDefaults(handle, kSalesPersonKeyCode, -1);
  st = NxRead(nx::kOpGetEqual, handle, key, rec, sizeof *rec);
  if (st != 0) MsgDbError(st, 1, nx::kOpGetEqual, kSalesPersonFile, 0);
  return st;
}

int SalesPersonPeriodUpdate(int16_t handle, int operation, const PeriodsPref* periods, const TagOpenInvoice* item,
                            const TagBiPoHeader* header) {
  if (handle == 0 || BlankCode(header->salesPerson) || !TotalsKept()) return 0;
  bool takeOut = operation == kSalesPersonTakeOut;
  // Taking out uses the open item's document date when there is an item, so the amount leaves the
  // period of that date; adding uses the header's date.
  int32_t date = takeOut && item ? item->documentDate : header->docDate;
  int index = -1, nextYear = 0;
  // Checked before anything is read or made: a date in no period changes nothing.
  if (!PeriodIndexOfDate(date, &index, &nextYear, periods)) return kSalesPersonNoPeriod;

  SalesPersonRec rec{};
  char key[kKeyBufferSize];
  CodeKey(key, header->salesPerson);
  NxSetDefaults(handle, kSalesPersonKeyCode, -1);
  int st = NxRead(nx::kOpGetEqual, handle, key, &rec, sizeof rec);
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile) {
    // The code is copied because SalesPersonCreate alters its argument and the header is const.
    char code[kSalesPersonCodeSize] = {};
    SalesPersonCodeForm(code, CodeText(header->salesPerson));
    st = SalesPersonCreate(handle, code, &rec);
    if (st != 0) return st;
  } else if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kSalesPersonFile, 0);
    return st;
  }

  // Invoices add and returns subtract, and taking out reverses both. Taking out a return with a
  // subtotal of 200 therefore raises sales by 200, and taking out an invoice of 200 lowers them by
  // 200.
  bool add = (header->docType == 'I' && !takeOut) || (header->docType == 'R' && takeOut);
  double sign = add ? 1.0 : -1.0;
  bool thisYear = index < kSalesPersonPeriods;
  // One running index covers two years: an index equal to kSalesPersonPeriods is slot 0 of the
  // next year's arrays.
  int slot = thisYear ? index : index - kSalesPersonPeriods;
  if (slot < 0 || slot >= kSalesPersonPeriods) return kSalesPersonNoPeriod;
  (thisYear ? rec.sales : rec.salesNextYear)[slot] += sign * header->subtotal;
  if (item) (thisYear ? rec.second : rec.secondNextYear)[slot] += sign * item->amount2;
  st = NxWrite(nx::kOpUpdate, handle, nullptr, &rec, sizeof rec);
  if (st != 0) MsgDbError(st, 1, nx::kOpUpdate, kSalesPersonFile, 0);
  return st;
}

int SalesPersonChange(int16_t handle, const char* newCode, const PeriodsPref* periods, const TagOpenInvoice* item,
                      const TagBiPoHeader* header) {
  if (handle == 0 || !TotalsKept() || SameCode(item->salesperson, newCode)) return 0;
  // A copy is used because the salesperson field is replaced for the second step while the
  // caller's header stays as it is.
  TagBiPoHeader copy = *header;
  int st = 0;
  if (!BlankCode(item->salesperson)) st = SalesPersonPeriodUpdate(handle, kSalesPersonTakeOut, periods, item, &copy);
  // The new salesperson is credited only if the take-out succeeded; otherwise the amount would
  // count for both.
  if (st == 0 && !BlankCode(newCode)) {
    SalesPersonCodeForm(copy.salesPerson, CodeText(newCode));
    st = SalesPersonPeriodUpdate(handle, kSalesPersonAdd, periods, item, &copy);
  }
  if (st > 0 && st != nx::kKeyNotFound && st != nx::kEndOfFile)
    MsgDbError(st, 1, nx::kOpGetEqual, kSalesPersonFile, 0);
  return st;
}

// Turns a day from the terms into a real day of the month that holds the date: 31 in April gives
// 30. A day of zero or less that is not the last-day mark gives 1.
int TermsDayOfMonth(int day, int32_t date) {
  int y = 0, m = 0, d = 0;
  PkDateSplit(date, &y, &m, &d);
  int last = PkDaysInMonth(y, m);
  // A day past the month's end (29 in a short February) is its last day.
  if (day == kTermsLastDay || day > last) return last;
  if (day <= 0) return 1;
  return day;
}

int TermsDueDates(const TermsRec* terms, int32_t date, double amount, int32_t* dueDate, int32_t* discountDate,
                  double* discount) {
  int32_t d = date != 0 ? date : SessionWorkingDate();
  int32_t due = 0, discDate = 0;
  // For this kind the two fields are numbers of days to add. In the other branch the same fields
  // are days of the month.
  if (terms->kind == kTermsNetDays) {
    due = PkDateAddDays(d, terms->netDays);
    discDate = PkDateAddDays(d, terms->discountDays);
  } else {
    int ref = 0;  // months after d's
    int cut = TermsDayOfMonth(terms->cutOffDay, d);
    bool withDiscount = terms->discountDays != 0;
    // Up to the cut-off the current month counts, unless the target day lies before the cut-off.
    // With cut-off 25, discount day 10 and due day 30, 12 March gives a discount date of 10 April
    // and a due date of 30 April.
    if (DayOf(d) <= cut) {
      if (withDiscount) {
        if (cut > DayOf(DayInMonth(d, 0, terms->discountDays))) ref = 1;
        discDate = DayInMonth(d, ref, terms->discountDays);
      } else if (cut > DayOf(DayInMonth(d, 0, terms->netDays))) {
        ref = 1;
      }
    } else {
      ref = 1;
      int32_t first = DayInMonth(d, ref, 1);
      // The cut-off is worked out again for the following month, whose length may differ. With the
      // days 25, 10 and 30, 28 March passes April because 25 is after 10, and gives 10 May and 30
      // May.
      cut = TermsDayOfMonth(terms->cutOffDay, first);
      int discDay = TermsDayOfMonth(terms->discountDays, first);
      int dueDay = TermsDayOfMonth(terms->netDays, first);
      discDate = DayInMonth(d, ref, terms->discountDays);
      if (withDiscount) {
        if (cut > discDay || (cut > dueDay && dueDay > discDay)) {
          ref = 2;
          discDate = DayInMonth(d, ref, terms->discountDays);
        }
      } else if (cut > dueDay) {
        ref = 2;
      }
    }
    // Without a discount day the discount date is the document date itself.
    if (!withDiscount) discDate = d;
    due = DayInMonth(d, ref, terms->netDays);
    // The due date may not fall before the discount date. Cut-off 5, discount day 20 and due day
    // 10 turn 3 March into a discount date of 20 March, so the due date moves from 10 March to 10
    // April.
    if (discDate > due) due = DayInMonth(d, ++ref, terms->netDays);
    if (terms->nextMonth == 'Y') due = DayInMonth(d, ++ref, terms->netDays);
  }
  *dueDate = due;
  *discountDate = discDate;
  *discount = discDate < d ? 0.0 : terms->discountPercent / 100.0 * amount;
  return 0;
}

// The sign decides whether the discount applies. Invoices need zero or more on both sides; debit
// memos need that for receivables but a negative amount for payables, and the remaining types are
// the reverse of debit memos.
bool TermsDiscountApplies(int receivables, char type, double amount) {
  if (type == kOITypeInvoice) return amount >= 0;
  if (type == kOITypeDebitMemo) return receivables ? amount >= 0 : amount < 0;
  return receivables ? amount < 0 : amount >= 0;
}

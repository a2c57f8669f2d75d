/*
 * Edits the history figures of one customer or vendor: four slots of counts and amounts, with
 * profits, changes and percents worked out on the screen. EditCustVendHistory notes the current
 * record's file position and runs the form; Load reads the record again from that position, fills
 * the fields and computes the derived ones. Leaving a figure recomputes what depends on it, and
 * F10 runs Save, which copies back just the fields whose text has changed. The calculations read
 * and write the fields themselves, not the record, and address them by fixed numbers.
 */
#include "maint/custvend/custvend_history_screen.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "maint/subform.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/custvend_record.h"

namespace {

constexpr int kFieldCount = 38;
constexpr int kSlots = 4;  // shown; slot 4 is never touched
constexpr int kThisYear = 2;
constexpr int kLastSlot = 3;

// Field numbers run slot by slot and count from 1. With six fields to a slot, the first field of
// slot 2 is 6 * 2 + 1 = 13, the number the calculations below use.
int F(int slot, int member) { return kCVHistSlotFields * slot + member; }

// Slot s of a history array member.
FieldMember Slot(FieldMember first, int slot) { return {uint16_t(first.offset + slot * first.size), first.size}; }

int32_t SlotOneZeroExit(TagForm* form);
int32_t CountsExit(TagForm* form);
int32_t SalesExit(TagForm* form);

// Four slots of counts and amounts (this year's with cents), then the change
// of this year against last and its percent, and the record's code and name.
// A vendor has no costs, so no profit either.
FieldBindings HistBindings(bool customers) {
  using K = FieldKind;
  using R = TagCustVend;
  const int16_t help = customers ? 63 : 615;
  // The vendor's cost and profit fields stay in the table, hidden and unbound, so that the numbers
  // after them do not shift.
  auto hidden = [customers](FieldBinding b) {
    if (!customers) b.kind = K::kNone, b.member = {}, b.dictField = 0, b.mode = kPkModeHidden;
    return b;
  };
  FieldBindings t;
  for (int s = 0; s < kSlots; ++s) {
    // Slot 2 shows cents and the other slots whole amounts, so the text of those fields may hold
    // less than the record; Save depends on knowing this.
    const char* amount = s == kThisYear ? "%12.2f" : "%9.0f";
    // Slots 0 and 1 show their profit; this year's and next change the totals.
    const PkRoutine counts = s < kThisYear ? nullptr : &CountsExit;
    const PkRoutine sales = s < kThisYear ? &SlotOneZeroExit : &SalesExit;
    t.push_back(FieldBind(F(s, kCVHistInvoices), K::kInt32, Slot(FIELD_AT(R, historyInvoiceCounts[0]), s), "%6ld", help)
                    .Dict(28 + s)
                    .OnExit(counts));
    t.push_back(FieldBind(F(s, kCVHistSeconds), K::kInt32, Slot(FIELD_AT(R, historySecondCounts[0]), s), "%6ld", help)
                    .Dict(33 + s)
                    .OnExit(counts));
    t.push_back(FieldBind(F(s, kCVHistPayments), K::kAmount, Slot(FIELD_AT(R, historyPayments[0]), s), amount, help)
                    .Dict(48 + s)
                    .OnExit(counts));
    t.push_back(FieldBind(F(s, kCVHistSales), K::kAmount, Slot(FIELD_AT(R, historySales[0]), s), amount, help)
                    .Dict(38 + s)
                    .OnExit(sales));
    t.push_back(hidden(FieldBind(F(s, kCVHistCosts), K::kAmount, Slot(FIELD_AT(R, historyCosts[0]), s), amount, help)
                           .Dict(43 + s)
                           .OnExit(sales)));
    t.push_back(hidden(FieldUnbound(F(s, kCVHistProfit), amount).Display()));
  }
  // The changes and percents of the costs and profits are the last two of each.
  auto change = [&](int n, int first, const char* format) {
    // The six entries are invoices, second counts, payments, sales, costs and profit. Entries 0 to
    // 3 are shown for both sides; 4 and 5 are hidden for vendors.
    const FieldBinding b = FieldUnbound(n, format).Display();
    return n - first < 4 ? b : hidden(b);
  };
  for (int n = kCVHistChange; n < kCVHistChange + 6; ++n)
    t.push_back(change(n, kCVHistChange, n < kCVHistChange + 2 ? "%6ld" : "%9.0f"));
  for (int n = kCVHistPercent; n < kCVHistPercent + 6; ++n) t.push_back(change(n, kCVHistPercent, "%7.2f"));
  t.push_back(FieldBind(kCVHistCode, K::kText, FIELD_AT(R, code), "%-10sC").Display().Dict(1));
  t.push_back(FieldBind(kCVHistName, K::kText, FIELD_AT(R, address.name), "%-40s").Display().Dict(53));
  return t;
}

// The state of one run. record is the caller's buffer, which Load refills and Save changes. shown
// is indexed by field number, so it has one element more than there are fields and element 0 stays
// unused.
struct HistScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields;
  bool customers = true;
  int file = 0;
  int16_t handle = 0;
  TagCustVend* record = nullptr;
  uint32_t position = 0;
  std::string shown[kFieldCount + 1];  // the texts the load put in

  const FieldBindings& Table() const { return CustVendHistoryFieldTable(customers); }
};

HistScreen* Of(TagForm* form) { return PkController<HistScreen>(form); }

double N(HistScreen* s, int field) { return PkFieldNumber(s->fields.data(), field); }
void Set(HistScreen* s, int field, double value) { PkFieldSetNumber(s->fields.data(), field, value); }
// A zero base gives 0 instead of a division by zero; a change of 50 on a base of 200 gives 25.
double Percent(double change, double base) { return PkIsZero(base) ? 0 : change / base * 100; }

// Profit of slots 0 and 1, sales less costs. Vendors have neither costs nor profit, so nothing is
// set for them.
void SlotOneZero(HistScreen* s) {
  if (!s->customers) return;
  Set(s, 6, N(s, 4) - N(s, 5));
  Set(s, 12, N(s, 10) - N(s, 11));
}

// Compares slot 3 with slot 2, with slot 2 as the base: 40 invoices in slot 2 and 50 in slot 3
// give a change of 10 and 25 percent. The changes are set first because the percents read them
// back from their fields.
void CountsAndPayments(HistScreen* s) {
  Set(s, 25, N(s, 19) - N(s, 13));
  Set(s, 26, N(s, 20) - N(s, 14));
  // The payment change is rounded to a whole amount, and its percent is taken from that rounded
  // figure.
  Set(s, 27, PkRound(N(s, 21) - N(s, 15), 0));
  // The count percentages are kept as 4-byte floats.
  Set(s, 31, static_cast<float>(Percent(N(s, 25), N(s, 13))));
  Set(s, 32, static_cast<float>(Percent(N(s, 26), N(s, 14))));
  Set(s, 33, Percent(N(s, 27), N(s, 15)));
}

void Sales(HistScreen* s) {
  // A vendor gets just the change and percent of sales.
  if (!s->customers) {
    Set(s, 28, PkRound(N(s, 22) - N(s, 16), 0));
    Set(s, 34, Percent(N(s, 28), N(s, 16)));
    return;
  }
  // Order matters: the profits of slots 2 and 3 feed the profit change in field 30, which in turn
  // feeds the percent in field 36.
  Set(s, 18, N(s, 16) - N(s, 17));
  Set(s, 24, N(s, 22) - N(s, 23));
  Set(s, 28, PkRound(N(s, 22) - N(s, 16), 0));
  Set(s, 29, PkRound(N(s, 23) - N(s, 17), 0));
  Set(s, 30, PkRound(N(s, 24) - N(s, 18), 0));
  Set(s, 34, Percent(N(s, 28), N(s, 16)));
  Set(s, 35, Percent(N(s, 29), N(s, 17)));
  Set(s, 36, Percent(N(s, 30), N(s, 18)));
}

int32_t SlotOneZeroExit(TagForm* form) {
  if (HistScreen* s = Of(form)) {
    SlotOneZero(s);
    PkFieldRedisplay(s->fields.data(), 0);
  }
  return kPkGoOn;
}
int32_t CountsExit(TagForm* form) {
  if (HistScreen* s = Of(form)) {
    CountsAndPayments(s);
    PkFieldRedisplay(s->fields.data(), 0);
  }
  return kPkGoOn;
}
int32_t SalesExit(TagForm* form) {
  if (HistScreen* s = Of(form)) {
    Sales(s);
    PkFieldRedisplay(s->fields.data(), 0);
  }
  return kPkGoOn;
}

int32_t Load(TagForm* form) {
  HistScreen* s = Of(form);
  if (!s) return kPkEnd;
  // The read is given a copy of the position, so the stored one stays as EditCustVendHistory noted
  // it.
  uint32_t at = s->position;
  const int16_t st = NxRead(nx::kOpGetDirect, s->handle, &at, s->record, sizeof(TagCustVend));
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetDirect, s->file, 0);
    return kPkEnd;
  }
  // The fields must be filled before the three calculations, which take their input from them.
  ShowFields(s->fields.data(), s->Table(), s->record);
  SlotOneZero(s);
  CountsAndPayments(s);
  Sales(s);
  // Taken after the calculations and before the user can type, so a later difference in an input
  // field means an edit.
  for (int n = 1; n <= kFieldCount; ++n) s->shown[n] = PkFieldText(s->fields.data(), n);
  PkFieldRedisplay(s->fields.data(), 0);
  return kPkGoOn;
}

int32_t Save(TagForm* form) {
  HistScreen* s = Of(form);
  if (!s) return kPkStay;
  // r is the caller's record, so accepted edits reach it before the write.
  TagCustVend& r = *s->record;
  // A field left as loaded keeps the record's value: amounts shown without
  // decimals would otherwise lose their cents.
  TagCustVend typed = r;
  CollectFields(s->fields.data(), s->Table(), &typed);
  for (const FieldBinding& b : s->Table()) {
    // Profits, changes, percents, code and name are not input fields and are never copied back.
    if (b.kind == FieldKind::kNone || b.mode != kPkModeInput) continue;
    // An amount of 1234.56 shown as 1235 and left alone keeps its 1234.56; if another amount is
    // typed, the typed value replaces it, cents included.
    if (PkFieldText(s->fields.data(), b.number) == s->shown[b.number]) continue;
    std::memcpy(reinterpret_cast<char*>(&r) + b.member.offset, reinterpret_cast<const char*>(&typed) + b.member.offset,
                b.member.size);
  }
  const int16_t st = NxWrite(nx::kOpUpdate, s->handle, nullptr, &r, sizeof r);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpUpdate, s->file, 0);
    return kPkStartOver;
  }
  return kPkEnd;
}

}  // namespace

const FieldBindings& CustVendHistoryFieldTable(bool customers) {
  static const FieldBindings customer = HistBindings(true), vendor = HistBindings(false);
  return customers ? customer : vendor;
}

// The handle must be positioned on the record to be edited, because its current position is what
// Load reads again. A file other than kVendorFile is treated as the customer's.
int32_t EditCustVendHistory(int file, int16_t handle, void* record) {
  if (!record) return kPkStay;
  HistScreen screen;
  screen.customers = file != kVendorFile;
  screen.file = file;
  screen.handle = handle;
  screen.record = static_cast<TagCustVend*>(record);
  const int16_t st = NxPosition(nx::kOpGetPosition, handle, &screen.position);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetPosition, file, 0);
    return kPkStay;
  }
  screen.fields = FieldTableOf(screen.Table());

  screen.form.controller = &screen;
  // The vendor's window is two rows shorter than the customer's.
  const HistoryWindow window{11, 1, int16_t(screen.customers ? 21 : 19), 79,
                             screen.customers ? "RSEditCustHist" : "RSEditVendHist",
                             [](PkKeyTable* k) { PkKeyBind(k, kPkKeyF10, &Save); }, &Load};
  if (!HistoryWindowRun(&screen.form, screen.fields.data(), window)) return 0;
  return kPkStay;
}

/*
 * Edits the history of one product in four slots of quantities and amounts, and shows how slot 3
 * differs from slot 2 in value and percent. EditProdHist notes where the file handle stands and
 * runs the window; Load rereads the record from that place, fills the fields and keeps their
 * texts. The field exits recompute profits and comparisons on the form, while Save copies into the
 * record just the fields whose text differs from the kept one. The record belongs to the caller
 * and is changed in place, and Save depends on the fractions and texts that Load has set.
 */
#include "maint/product/product_history_screen.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/screenkeys.h"
#include "core/users.h"
#include "maint/product/product_screen.h"
#include "maint/subform.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"

namespace {

constexpr int kSlots = 4;        // shown; slot 4 is never touched
constexpr int kLastYear = 2;
constexpr int kThisYear = 3;
constexpr int kChangeGroup = 4;
constexpr int kPercentGroup = 5;
constexpr int kMsgQuantityUnreadable = 345;
enum Row { kQtyBought = 0, kBought, kQtySold, kSold, kCost, kProfit };

// Numbers start at 1 and run six to a group: F(2, kSold) is 6 * 2 + 3 + 1 = 16. The highest, F(5,
// kProfit), is 36.
int F(int group, int row) { return 6 * group + row + 1; }

// Steps by whole elements from the first one: for an 8-byte member, slot 2 lies 16 bytes further
// on.
FieldMember Slot(FieldMember first, int slot) { return {uint16_t(first.offset + slot * first.size), first.size}; }

int32_t ProfitExit(TagForm* form);
int32_t CompareExit(TagForm* form);

// Four slots of quantities (through their fractions, so no member) and
// amounts, then the change of this year against last and its percent.
FieldBindings Bindings() {
  using K = FieldKind;
  using R = TagProduct;
  FieldBindings t;
  for (int s = 0; s < kSlots; ++s) {
    // Slot 2 alone is shown with decimals. Slots 0 and 1 feed no comparison, so their quantities
    // and purchases need no exit, and their sales and cost just renew the profit.
    const bool cents = s == kLastYear;
    const char* qty = cents ? "%11.4fF" : "%8.0fF";
    const char* amount = cents ? "%12.2f" : "%9.0f";
    const PkRoutine exit = s < kLastYear ? &ProfitExit : &CompareExit;
    const PkRoutine qtyExit = s < kLastYear ? nullptr : &CompareExit;
    t.push_back(FieldUnbound(F(s, kQtyBought), qty, 101, 0x90).OnExit(qtyExit));
    t.push_back(FieldBind(F(s, kBought), K::kAmount, Slot(FIELD_AT(R, historyPurchases[0]), s), amount, 101)
                    .OnExit(qtyExit));
    t.push_back(FieldUnbound(F(s, kQtySold), qty, 101, 0x90).OnExit(qtyExit));
    t.push_back(FieldBind(F(s, kSold), K::kAmount, Slot(FIELD_AT(R, historySales[0]), s), amount, 101).OnExit(exit));
    t.push_back(FieldBind(F(s, kCost), K::kAmount, Slot(FIELD_AT(R, historyCostOfSales[0]), s), amount, 101)
                    .OnExit(exit));
    t.push_back(FieldBind(F(s, kProfit), K::kAmount, Slot(FIELD_AT(R, historyGrossProfit[0]), s), amount).Display());
  }
  // The two quantity rows get a quantity format because Compare fills them through
  // PkFieldSetQuantity; the others take plain numbers.
  for (int r = kQtyBought; r <= kProfit; ++r)
    t.push_back(FieldUnbound(F(kChangeGroup, r), r == kQtyBought || r == kQtySold ? "%8.0fF" : "%9.0f").Display());
  for (int r = kQtyBought; r <= kProfit; ++r) t.push_back(FieldUnbound(F(kPercentGroup, r), "%7.2f").Display());
  return t;
}

struct HistScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(ProductHistoryFieldTable());
  int16_t handle = 0;
  // Owned by the caller: Load reads into it and Save edits it, so it must outlive the window.
  TagProduct* record = nullptr;
  uint32_t position = 0;
  std::vector<std::string> shown = std::vector<std::string>(6 * 6 + 1);  // the texts the load put in
  // Units per buying and selling measure. They stay 1 until Load takes the product's own, and
  // Measures divides by them.
  int buy = 1, sell = 1;
};

HistScreen* Of(TagForm* form) { return PkController<HistScreen>(form); }

double N(HistScreen* s, int field) { return PkFieldNumber(s->fields.data(), field); }
void Set(HistScreen* s, int field, double value) { PkFieldSetNumber(s->fields.data(), field, value); }
// A base of zero gives 0 instead of a division by zero; a change of 20 on a base of 80 gives 25.
double Percent(double change, double base) { return PkIsZero(base) ? 0 : PkRound(change / base * 100, 2); }

// Measures of a quantity field; false when it does not read.
bool Measures(HistScreen* s, int field, int fraction, double* out) {
  double units = 0;
  // On failure *out keeps its old value, so callers must test the result. With a fraction of 12,
  // 30 units come out as 2.5 measures.
  if (PkFieldQuantity(s->fields.data(), field, fraction, &units) != kPkQtyOk) return false;
  *out = units / fraction;
  return true;
}

// Covers slots 0 and 1; the profits of slots 2 and 3 are set in Comparisons, which needs them for
// its own row.
void Profits(HistScreen* s) {
  for (int slot = 0; slot < kLastYear; ++slot) Set(s, F(slot, kProfit), N(s, F(slot, kSold)) - N(s, F(slot, kCost)));
}

void Compare(HistScreen* s, int row, double base, double compared) {
  // The change is rounded to a whole number before the percent is taken from it: 200.40 against
  // 250.10 gives 50, hence 24.95 percent and not 24.80.
  const double change = PkRound(compared - base, 0);
  if (row == kQtyBought || row == kQtySold) {
    const int fraction = row == kQtyBought ? s->buy : s->sell;
    // The change is in measures but the field is set in units, so it is multiplied back: 3
    // measures at a fraction of 12 go in as 36.
    PkFieldSetQuantity(s->fields.data(), F(kChangeGroup, row), change * fraction, fraction);
  } else {
    Set(s, F(kChangeGroup, row), change);
  }
  Set(s, F(kPercentGroup, row), Percent(change, base));
}

// This year against last; false when a quantity does not read (shown).
bool Comparisons(HistScreen* s) {
  double base = 0, compared = 0;
  if (!Measures(s, F(kLastYear, kQtyBought), s->buy, &base) ||
      !Measures(s, F(kThisYear, kQtyBought), s->buy, &compared)) {
    MsgShow(kMsgQuantityUnreadable, kMsgOwnHelp);
    return false;
  }
  Compare(s, kQtyBought, base, compared);
  // The bought row is already set by now, so a sold quantity that does not read stops the rest but
  // leaves that row renewed.
  if (!Measures(s, F(kLastYear, kQtySold), s->sell, &base) || !Measures(s, F(kThisYear, kQtySold), s->sell, &compared)) {
    MsgShow(kMsgQuantityUnreadable, kMsgOwnHelp);
    return false;
  }
  Compare(s, kQtySold, base, compared);
  Compare(s, kBought, N(s, F(kLastYear, kBought)), N(s, F(kThisYear, kBought)));
  // Sales and cost are read once into locals, so the profit fields and the three comparisons below
  // rest on the same numbers.
  const double a = N(s, F(kLastYear, kSold)), b = N(s, F(kLastYear, kCost));
  const double c = N(s, F(kThisYear, kSold)), d = N(s, F(kThisYear, kCost));
  Set(s, F(kLastYear, kProfit), a - b);
  Set(s, F(kThisYear, kProfit), c - d);
  Compare(s, kSold, a, c);
  Compare(s, kCost, b, d);
  Compare(s, kProfit, a - b, c - d);
  return true;
}

int32_t ProfitExit(TagForm* form) {
  if (HistScreen* s = Of(form)) {
    Profits(s);
    PkFieldRedisplay(s->fields.data(), 0);
  }
  return kPkGoOn;
}

int32_t CompareExit(TagForm* form) {
  HistScreen* s = Of(form);
  if (!s) return kPkGoOn;
  // Comparisons has shown its message by now, so the exit just refuses and leaves out the
  // redisplay.
  if (!Comparisons(s)) return kPkStay;
  PkFieldRedisplay(s->fields.data(), 0);
  return kPkGoOn;
}

int32_t Load(TagForm* form) {
  HistScreen* s = Of(form);
  if (!s) return kPkEnd;
  // A copy goes into the call, so the position kept in the screen stays as EditProdHist noted it.
  uint32_t at = s->position;
  const int16_t st = NxRead(nx::kOpGetDirect, s->handle, &at, s->record, sizeof(TagProduct));
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetDirect, kProductFile, 0);
    return kPkEnd;
  }
  const TagProduct& r = *s->record;
  s->buy = ProductFraction(r.buyFraction);
  s->sell = ProductFraction(r.sellFraction);
  ShowFields(s->fields.data(), ProductHistoryFieldTable(), &r);
  // Quantities are unbound fields that ShowFields cannot fill from a member; they are set here
  // with the fractions just read.
  for (int slot = 0; slot < kSlots; ++slot) {
    PkFieldSetQuantity(s->fields.data(), F(slot, kQtyBought), r.historyQtyPurchased[slot], s->buy);
    PkFieldSetQuantity(s->fields.data(), F(slot, kQtySold), r.historyQtySold[slot], s->sell);
  }
  Profits(s);
  Comparisons(s);
  // Taken after the last calculation, in the form the fields give back, so that Save finds a
  // difference only where a text has changed since. Entry 0 stays empty because field numbers
  // start at 1.
  for (size_t n = 1; n < s->shown.size(); ++n) s->shown[n] = PkFieldText(s->fields.data(), int(n));
  PkFieldRedisplay(s->fields.data(), 0);
  return kPkGoOn;
}

int32_t Save(TagForm* form) {
  HistScreen* s = Of(form);
  if (!s) return kPkStay;
  TagProduct& r = *s->record;
  // A field left as loaded keeps the record's value: amounts shown without
  // decimals would otherwise lose their cents.
  TagProduct typed = r;
  CollectFields(s->fields.data(), ProductHistoryFieldTable(), &typed);
  // Compares texts, not values: a sale of 10.40 shown as 10 counts as unchanged while the field
  // still reads 10.
  auto changed = [&](int field) { return PkFieldText(s->fields.data(), field) != s->shown[field]; };
  for (const FieldBinding& b : ProductHistoryFieldTable()) {
    // Profits are display fields and drop out here; they are recomputed below. Unbound quantities
    // have no member to copy and get their own loop.
    if (b.kind == FieldKind::kNone || b.mode != kPkModeInput || !changed(b.number)) continue;
    std::memcpy(reinterpret_cast<char*>(&r) + b.member.offset, reinterpret_cast<const char*>(&typed) + b.member.offset,
                b.member.size);
  }
  for (int slot = 0; slot < kSlots; ++slot) {
    double units = 0;
    if (changed(F(slot, kQtyBought)) &&
        PkFieldQuantity(s->fields.data(), F(slot, kQtyBought), s->buy, &units) == kPkQtyOk)
      r.historyQtyPurchased[slot] = units;
    if (changed(F(slot, kQtySold)) && PkFieldQuantity(s->fields.data(), F(slot, kQtySold), s->sell, &units) == kPkQtyOk)
      r.historyQtySold[slot] = units;
    // The profit follows the amounts as kept, cents included.
    r.historyGrossProfit[slot] = r.historySales[slot] - r.historyCostOfSales[slot];
  }
  const int16_t st = NxWrite(nx::kOpUpdate, s->handle, nullptr, &r, sizeof r);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpUpdate, kProductFile, 0);
    return kPkStartOver;
  }
  return kPkEnd;
}

}  // namespace

const FieldBindings& ProductHistoryFieldTable() {
  static const FieldBindings table = Bindings();
  return table;
}

// The handle must stand on the product, since the screen finds it by position and not by code.
// Returns 0 when the window run reports a result other than zero, otherwise kPkStay.
int32_t EditProdHist(int16_t productHandle, TagProduct* product) {
  if (!product) return kPkStay;
  if (!UserHasRight(kRightChangeProduct, 0, SignedOnUserId().c_str(), kRightMessageChange)) return kPkStay;
  HistScreen screen;
  screen.handle = productHandle;
  screen.record = product;
  const int16_t st = NxPosition(nx::kOpGetPosition, productHandle, &screen.position);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetPosition, kProductFile, 0);
    return kPkStay;
  }
  // The exits, Load and Save get just the form and reach the screen through this pointer, so it
  // must be set before the window runs.
  screen.form.controller = &screen;
  auto keys = [](PkKeyTable* k) { ScreenKeyBind(k, kPkKeyF10, &Save); };
  if (!HistoryWindowRun(&screen.form, screen.fields.data(), {10, 1, 22, 79, "RSEditProdHist", keys, &Load})) return 0;
  return kPkStay;
}

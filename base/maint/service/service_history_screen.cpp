/*
 * Edits four quantity and amount pairs in the history of one service record and shows how the last
 * pair differs from the one before it. EditServiceHistory notes the record's position on the open
 * handle and runs the window; Load reads the record again by that position, fills the fields and
 * calls Compute. Compute runs again on leaving a field of the last two pairs, and F10 calls Save,
 * which updates through the same handle. The routines share one HistScreen, reached through the
 * form's controller.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "maint/service/service_screen.h"
#include "maint/subform.h"
#include "nexdb/nexdb.h"
#include "panelkit/keys.h"
#include "panelkit/panelkit.h"
#include "panelkit/util.h"

namespace {

constexpr int kSlots = 4;  // shown; slot 4 is never touched
constexpr int kQtyChange = 9, kAmountChange = 10, kQtyPercent = 11, kAmountPercent = 12;

// Quantities take the odd field numbers and amounts the even ones, from 1 to 8: slot 2 has fields
// 5 and 6. The computed fields start at 9, so a fifth slot would collide with them.
int QuantityField(int slot) { return 1 + 2 * slot; }
int AmountField(int slot) { return 2 + 2 * slot; }

struct HistScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields;
  int16_t handle = 0;
  ServiceRec* record = nullptr;
  uint32_t position = 0;

  int Units() const { return ProductFraction(record->unitsCount); }
};

HistScreen* Of(TagForm* form) { return PkController<HistScreen>(form); }

// A base of zero gives a zero percent.
double Percent(double change, double base) { return PkIsZero(base, 4) ? 0 : change / base * 100; }

// Compares slot 3 with slot 2, quantities in measures. If Units() is 12, then 24 and 36 units are
// 2 and 3 measures: a change of 1, or 50 percent.
int32_t Compute(TagForm* form) {
  HistScreen* s = Of(form);
  if (!s) return kPkGoOn;
  FieldTableEntry* f = s->fields.data();
  const int units = s->Units();
  double q2 = 0, q3 = 0;
  if (PkFieldQuantity(f, QuantityField(2), units, &q2) != kPkQtyOk) {
    MsgShow(kMsgServiceHistQuantity, 1);
    return kPkStay;
  }
  // A bad quantity in slot 3 counts as zero here, so the changes still show; Save is where it is
  // refused.
  if (PkFieldQuantity(f, QuantityField(3), units, &q3) != kPkQtyOk) q3 = 0;
  const double a2 = PkFieldNumber(f, AmountField(2)), a3 = PkFieldNumber(f, AmountField(3));
  const double d = PkRound(a3 - a2, 0);
  PkFieldSetNumber(f, kAmountChange, d);
  PkFieldSetNumber(f, kAmountPercent, Percent(d, a2));
  const double m2 = q2 / units, m3 = q3 / units;
  double e = m3 - m2;
  if (PkIsZero(e, 4)) e = 0;
  // Rounding comes before the percent, so both fields agree: from 2 to 2.4 measures shows a change
  // of 0 and 0 percent.
  e = PkRound(e, 0);
  // The change is in measures, shown whole.
  PkFieldSetNumber(f, kQtyChange, e);
  PkFieldSetNumber(f, kQtyPercent, Percent(e, m2));
  PkFieldRedisplay(f, 0);
  return kPkGoOn;
}

int32_t Load(TagForm* form) {
  HistScreen* s = Of(form);
  if (!s) return kPkEnd;
  // The read gets a local copy, so the stored position stays as it was noted.
  uint32_t at = s->position;
  const int16_t st = NxRead(nx::kOpGetDirect, s->handle, &at, s->record, sizeof(ServiceRec));
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetDirect, kServiceFile, 0);
    return kPkEnd;
  }
  FieldTableEntry* f = s->fields.data();
  for (int i = 0; i < kSlots; ++i) {
    PkFieldSetQuantity(f, QuantityField(i), s->record->historyQuantities[i], s->Units());
    PkFieldSetNumber(f, AmountField(i), s->record->historyAmounts[i]);
  }
  Compute(form);
  return kPkGoOn;
}

int32_t Save(TagForm* form) {
  HistScreen* s = Of(form);
  if (!s) return kPkStay;
  FieldTableEntry* f = s->fields.data();
  // The fields go into a copy first: a bad quantity in a later slot or a failed update leaves the
  // caller's record unchanged.
  ServiceRec r = *s->record;
  for (int i = 0; i < kSlots; ++i) {
    double units = 0;
    if (PkFieldQuantity(f, QuantityField(i), s->Units(), &units) != kPkQtyOk) {
      MsgShow(kMsgServiceHistQuantity, 1);
      PkFieldCursor(f, QuantityField(i));
      return kPkCursorPlaced;
    }
    r.historyQuantities[i] = units;
    r.historyAmounts[i] = PkFieldNumber(f, AmountField(i));
  }
  const int16_t st = NxWrite(nx::kOpUpdate, s->handle, nullptr, &r, sizeof r);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpUpdate, kServiceFile, 0);
    return kPkStartOver;
  }
  *s->record = r;
  return kPkEnd;
}

FieldBindings HistBindings() {
  FieldBindings t;
  const char* quantity[kSlots] = {"%8.0fF", "%8.0fF", "%11.4fF", "%8.0fF"};
  const char* amount[kSlots] = {"%9.0f", "%9.0f", "%12.2f", "%9.0f"};
  for (int i = 0; i < kSlots; ++i) {
    // The computed fields depend on slots 2 and 3 alone, so the first two slots need no exit
    // routine.
    const PkRoutine exit = i >= 2 ? &Compute : nullptr;
    t.push_back(FieldUnbound(QuantityField(i), quantity[i], 109, 0).OnExit(exit));
    t.push_back(FieldUnbound(AmountField(i), amount[i], 109, 0).OnExit(exit));
  }
  t.push_back(FieldUnbound(kQtyChange, "%8.0fF", 1, 0).Display());
  t.push_back(FieldUnbound(kAmountChange, "%9.0f", 1, 0).Display());
  t.push_back(FieldUnbound(kQtyPercent, "%7.2f", 1, 0).Display());
  t.push_back(FieldUnbound(kAmountPercent, "%7.2f", 1, 0).Display());
  return t;
}

}  // namespace

const FieldBindings& ServiceHistoryFieldTable() {
  static const FieldBindings table = HistBindings();
  return table;
}

int32_t EditServiceHistory(int16_t handle, ServiceRec* service) {
  if (!service) return kPkStay;
  HistScreen screen;
  screen.handle = handle;
  screen.record = service;
  const int16_t st = NxPosition(nx::kOpGetPosition, handle, &screen.position);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetPosition, kServiceFile, 0);
    return kPkStay;
  }
  screen.fields = FieldTableOf(ServiceHistoryFieldTable());
  // Of() finds the screen through this pointer, so the screen must stay in place until the window
  // has closed.
  screen.form.controller = &screen;
  auto keys = [](PkKeyTable* k) {
    PkKeyBind(k, kPkKeyF10, &Save);
    PkKeyUnbind(k, kPkKeyF2);
  };
  HistoryWindowRun(&screen.form, screen.fields.data(), {7, 0, 13, 79, "RSEditServHist", keys, &Load});
  return 0;
}

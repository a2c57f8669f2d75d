#include "maint/custvend/custvend_history_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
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

int F(int slot, int member) { return kCVHistSlotFields * slot + member; }

struct HistTable {
  FieldTableEntry fields[kFieldCount + 1]{};
  explicit HistTable(bool customers) {
    auto set = [&](int n, int row, int column, const char* format, int16_t help, uint8_t mode) {
      fields[n - 1] = FieldMake(n, row, column, format, help, 0, mode);
    };
    const int countColumn[kSlots] = {15, 26, 40, 51};
    const int amountColumn[kSlots] = {12, 23, 34, 48};
    const int16_t help = customers ? 63 : 615;
    for (int s = 0; s < kSlots; ++s) {
      const char* amount = s == kThisYear ? "%12.2f" : "%9.0f";
      set(F(s, kCVHistInvoices), 3, countColumn[s], "%6ld", help, 0);
      set(F(s, kCVHistSeconds), 4, countColumn[s], "%6ld", help, 0);
      set(F(s, kCVHistPayments), 6, amountColumn[s], amount, help, 0);
      set(F(s, kCVHistSales), 7, amountColumn[s], amount, help, 0);
      set(F(s, kCVHistCosts), 8, amountColumn[s], amount, help, 0);
      set(F(s, kCVHistProfit), 9, amountColumn[s], amount, 1, 1);
    }
    if (!customers) {
      fields[4].help = 1;   // field 5
      fields[10].help = 1;  // field 11
    }
    set(25, 3, 62, "%6ld", 1, 1);
    set(26, 4, 62, "%6ld", 1, 1);
    const int rows[6] = {3, 4, 6, 7, 8, 9};
    for (int i = 0; i < 4; ++i) set(27 + i, rows[i + 2], 59, "%9.0f", 1, 1);
    for (int i = 0; i < 6; ++i) set(kCVHistPercent + i, rows[i], 70, "%7.2f", 1, 1);
    set(kCVHistCode, 1, 7, "%-10sC", 1, 1);
    set(kCVHistName, 3, 10, "%-40s", 1, 1);
  }
};
const HistTable kCustTable(true);
const HistTable kVendTable(false);

constexpr int kVendorHidden[] = {5, 6, 11, 12, 17, 18, 23, 24, 29, 30, 35, 36};

struct HistScreen : PkFormController {
  TagForm form{};
  FieldTableEntry fields[kFieldCount + 1]{};
  bool customers = true;
  int file = 0;
  int16_t handle = 0;
  TagCustVend* record = nullptr;
  uint32_t position = 0;
  std::string shown[kFieldCount + 1];  // the texts the load put in
};

HistScreen* Of(TagForm* form) { return PkController<HistScreen>(form); }

double N(HistScreen* s, int field) { return PkFieldNumber(s->fields, field); }
void Set(HistScreen* s, int field, double value) { PkFieldSetNumber(s->fields, field, value); }
double Percent(double change, double base) { return PkIsZero(base) ? 0 : change / base * 100; }

void SlotOneZero(HistScreen* s) {
  if (!s->customers) return;
  Set(s, 6, N(s, 4) - N(s, 5));
  Set(s, 12, N(s, 10) - N(s, 11));
}

void CountsAndPayments(HistScreen* s) {
  Set(s, 25, N(s, 19) - N(s, 13));
  Set(s, 26, N(s, 20) - N(s, 14));
  Set(s, 27, PkRound(N(s, 21) - N(s, 15), 0));
  // The count percentages are kept as 4-byte floats.
  Set(s, 31, static_cast<float>(Percent(N(s, 25), N(s, 13))));
  Set(s, 32, static_cast<float>(Percent(N(s, 26), N(s, 14))));
  Set(s, 33, Percent(N(s, 27), N(s, 15)));
}

void Sales(HistScreen* s) {
  if (!s->customers) {
    Set(s, 28, PkRound(N(s, 22) - N(s, 16), 0));
    Set(s, 34, Percent(N(s, 28), N(s, 16)));
    return;
  }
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
    PkFieldRedisplay(s->fields, 0);
  }
  return kPkGoOn;
}
int32_t CountsExit(TagForm* form) {
  if (HistScreen* s = Of(form)) {
    CountsAndPayments(s);
    PkFieldRedisplay(s->fields, 0);
  }
  return kPkGoOn;
}
int32_t SalesExit(TagForm* form) {
  if (HistScreen* s = Of(form)) {
    Sales(s);
    PkFieldRedisplay(s->fields, 0);
  }
  return kPkGoOn;
}

int32_t Load(TagForm* form) {
  HistScreen* s = Of(form);
  if (!s) return kPkEnd;
  uint32_t at = s->position;
  const int16_t st = NxRead(nx::kOpGetDirect, s->handle, &at, s->record, sizeof(TagCustVend));
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetDirect, s->file, 0);
    return kPkEnd;
  }
  const TagCustVend& r = *s->record;
  PkFieldSet(s->fields, kCVHistCode, std::string(r.code, strnlen(r.code, sizeof r.code)).c_str());
  PkFieldSet(s->fields, kCVHistName,
             std::string(r.address.name, strnlen(r.address.name, sizeof r.address.name)).c_str());
  for (int slot = 0; slot < kSlots; ++slot) {
    Set(s, F(slot, kCVHistInvoices), r.historyInvoiceCounts[slot]);
    Set(s, F(slot, kCVHistSeconds), r.historySecondCounts[slot]);
    Set(s, F(slot, kCVHistPayments), r.historyPayments[slot]);
    Set(s, F(slot, kCVHistSales), r.historySales[slot]);
    if (s->customers) Set(s, F(slot, kCVHistCosts), r.historyCosts[slot]);
  }
  SlotOneZero(s);
  CountsAndPayments(s);
  Sales(s);
  for (int n = 1; n <= kFieldCount; ++n) s->shown[n] = PkFieldText(s->fields, n);
  PkFieldRedisplay(s->fields, 0);
  return kPkGoOn;
}

int32_t Save(TagForm* form) {
  HistScreen* s = Of(form);
  if (!s) return kPkStay;
  TagCustVend& r = *s->record;
  // A field left as loaded keeps the record's value: amounts shown without
  // decimals would otherwise lose their cents.
  auto changed = [&](int field) { return PkFieldText(s->fields, field) != s->shown[field]; };
  for (int slot = 0; slot < kSlots; ++slot) {
    if (changed(F(slot, kCVHistInvoices))) r.historyInvoiceCounts[slot] = int32_t(N(s, F(slot, kCVHistInvoices)));
    if (changed(F(slot, kCVHistSeconds))) r.historySecondCounts[slot] = int32_t(N(s, F(slot, kCVHistSeconds)));
    if (changed(F(slot, kCVHistPayments))) r.historyPayments[slot] = N(s, F(slot, kCVHistPayments));
    if (changed(F(slot, kCVHistSales))) r.historySales[slot] = N(s, F(slot, kCVHistSales));
    if (s->customers && changed(F(slot, kCVHistCosts))) r.historyCosts[slot] = N(s, F(slot, kCVHistCosts));
  }
  const int16_t st = NxWrite(nx::kOpUpdate, s->handle, nullptr, &r, sizeof r);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpUpdate, s->file, 0);
    return kPkStartOver;
  }
  return kPkEnd;
}

}  // namespace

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
  std::memcpy(screen.fields, (screen.customers ? kCustTable : kVendTable).fields, sizeof screen.fields);
  for (int n : {4, 5, 10, 11}) screen.fields[n - 1].exitRoutine = &SlotOneZeroExit;
  for (int n : {13, 14, 15, 19, 20, 21}) screen.fields[n - 1].exitRoutine = &CountsExit;
  for (int n : {16, 17, 22, 23}) screen.fields[n - 1].exitRoutine = &SalesExit;

  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen.fields, 1)) {
    PkSessionEnd(&form);
    return 0;
  }
  if (!screen.customers) {
    for (int n : kVendorHidden) PkFieldMode(screen.fields, n, kPkModeHidden);
  }
  ScreenColorsGet(form.window.colors, kColorsSubEntry);
  if (PkWindowOpen(&form.window, 11, 1, screen.customers ? 21 : 19, 79, kPkFrameSingle, 0, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s",
                screen.customers ? "RSEditCustHist" : "RSEditVendHist");
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, 0, 0);
  PkKeyBind(&form.keys, kPkKeyF10, &Save);
  PkKeyFinish(&form.keys);
  form.startRoutine = &Load;
  form.leaveRoutine = &ScreenConfirmLeave;
  PkFormRun(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return kPkStay;
}

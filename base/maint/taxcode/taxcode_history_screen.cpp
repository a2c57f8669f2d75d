// The sales or purchase tax history of one tax code: amounts A and B of this
// and next year by period, with the column totals kept up to date as
// amounts change. Periods beyond the year's count are shown, not edited.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "maint/taxcode/taxcode_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"

namespace {

constexpr int kFieldCount = 58;
constexpr int kRows = 13;
constexpr int kCodeField = 1;
constexpr int kNameField = 2;

struct HistoryTable {
  FieldTableEntry fields[kFieldCount + 1]{};
  HistoryTable() {
    auto set = [&](int n, int row, int column, const char* format, int16_t help, uint8_t flag) {
      fields[n - 1] = FieldMake(n, row, column, format, help, 0, flag);
    };
    set(kCodeField, 1, 7, "%-5sC", 1, 1);
    set(kNameField, 1, 13, "%-10s", 1, 1);
    const int columns[4] = {15, 31, 47, 63};
    for (int c = 0; c < 4; ++c) {
      for (int j = 0; j < kRows; ++j) set(kTaxHistFirstAmount + c * kRows + j, 3 + j, columns[c], "%12.2f", 136, 0);
      set(kTaxHistFirstTotal + c, 17, columns[c], "%12.2f", 1, 1);
    }
  }
};
const HistoryTable kHistory;

struct TaxHistoryScreen : PkFormController {
  TagForm form{};
  FieldTableEntry fields[kFieldCount + 1]{};
  int16_t handle = 0;
  TagTax* tax = nullptr;
  double* a = nullptr;  // 26 amounts: this year's 13, then next year's
  double* b = nullptr;
  double kept = 0;

  // Column c (0-3) of the amounts: A this year, B this year, A next, B next.
  double& Amount(int c, int row) {
    double* block = c == 0 || c == 2 ? a : b;
    return block[(c >= 2 ? kRows : 0) + row];
  }
};

TaxHistoryScreen* Of(TagForm* form) { return PkController<TaxHistoryScreen>(form); }

int ColumnOf(int field) { return (field - kTaxHistFirstAmount) / kRows; }

int32_t HistoryStart(TagForm* form) {
  TaxHistoryScreen* s = Of(form);
  if (!s) return kPkGoOn;
  FieldTableEntry* f = s->fields;
  PkFieldSet(f, kCodeField, std::string(s->tax->code, strnlen(s->tax->code, sizeof s->tax->code)).c_str());
  PkFieldSet(f, kNameField, std::string(s->tax->name, strnlen(s->tax->name, sizeof s->tax->name)).c_str());
  for (int c = 0; c < 4; ++c) {
    double total = 0;
    for (int j = 0; j < kRows; ++j) {
      PkFieldSetNumber(f, kTaxHistFirstAmount + c * kRows + j, s->Amount(c, j));
      total += s->Amount(c, j);
    }
    PkFieldSetNumber(f, kTaxHistFirstTotal + c, total);
  }
  PkFieldRedisplay(f, 0);
  return kPkGoOn;
}

int32_t AmountEntry(TagForm* form) {
  TaxHistoryScreen* s = Of(form);
  if (s) s->kept = PkFieldNumber(s->fields, PkFieldCurrent(form));
  return kPkGoOn;
}

int32_t AmountExit(TagForm* form) {
  TaxHistoryScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const int field = PkFieldCurrent(form);
  const double now = PkFieldNumber(s->fields, field);
  if (now == s->kept) return kPkGoOn;
  const int total = kTaxHistFirstTotal + ColumnOf(field);
  PkFieldSetNumber(s->fields, total, PkFieldNumber(s->fields, total) - s->kept + now);
  PkFieldRedisplay(s->fields, total);
  s->kept = now;
  return kPkGoOn;
}

int32_t HistorySave(TagForm* form) {
  TaxHistoryScreen* s = Of(form);
  if (!s) return kPkStay;
  for (int c = 0; c < 4; ++c)
    for (int j = 0; j < kRows; ++j) s->Amount(c, j) = PkFieldNumber(s->fields, kTaxHistFirstAmount + c * kRows + j);
  // The record is made current on its code first: the handle may stand
  // anywhere after the screen that called.
  int16_t path = 0, lock = -1;
  NxGetDefaults(s->handle, &path, &lock);
  NxSetDefaults(s->handle, 0, -1);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, s->tax->code, sizeof s->tax->code);
  TagTax onFile{};
  int16_t st = NxRead(nx::kOpGetEqual, s->handle, key, &onFile, sizeof onFile);
  if (st == nx::kOk) st = NxWrite(nx::kOpUpdate, s->handle, nullptr, s->tax, sizeof *s->tax);
  NxSetDefaults(s->handle, path, lock);
  if (st == nx::kOk) return kPkEnd;
  MsgDbError(st, 1, nx::kOpUpdate, kTaxFile, 0);
  return st == 80 || st == nx::kDuplicateKey ? kPkStartOver : kPkStay;
}

}  // namespace

int32_t EditTaxHistory(int16_t handle, int sales, TagTax* tax, const PeriodsRec* periods) {
  if (!tax) return 0;
  TaxHistoryScreen screen;
  screen.handle = handle;
  screen.tax = tax;
  screen.a = sales ? tax->salesHistoryA : tax->purchaseHistoryA;
  screen.b = sales ? tax->salesHistoryB : tax->purchaseHistoryB;
  std::memcpy(screen.fields, kHistory.fields, sizeof screen.fields);
  for (int n = kTaxHistFirstAmount; n <= kTaxHistLastAmount; ++n) {
    screen.fields[n - 1].entryRoutine = &AmountEntry;
    screen.fields[n - 1].exitRoutine = &AmountExit;
  }

  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen.fields, kTaxHistFirstAmount)) {
    PkSessionEnd(&form);
    return 0;
  }
  const int count = periods ? periods->periodCount : 0;
  for (int j = 0; j < kRows; ++j)
    if (j >= count)
      for (int c = 0; c < 4; ++c) PkFieldState(screen.fields, kTaxHistFirstAmount + c * kRows + j, kPkStateProtected);
  ScreenColorsGet(form.window.colors, kColorsSubEntry);
  if (PkWindowOpen(&form.window, 2, 1, 20, 78, kPkFrameDouble, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s",
                sales ? "RSEditSTaxHistory" : "RSEditPTaxHistory");
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, 0, 0);
  PkKeyBind(&form.keys, kPkKeyF10, &HistorySave);
  PkKeyFinish(&form.keys);
  form.startRoutine = &HistoryStart;
  form.leaveRoutine = &ScreenConfirmLeave;
  PkFormRun(&form);
  const bool escaped = PkFormEscaped(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return escaped ? kPkStay : kPkStartOver;
}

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
#include "maint/subform.h"
#include "maint/taxcode/taxcode_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"

namespace {

constexpr int kRows = 13;
constexpr int kCodeField = 1;
constexpr int kNameField = 2;

// The amounts are the sales or the purchase history, as the screen is
// opened: the screen fills them.
FieldBindings HistoryBindings() {
  using K = FieldKind;
  FieldBindings t = {
      FieldBind(kCodeField, K::kText, FIELD_AT(TagTax, code), "%-5sC").Display().Dict(1),
      FieldBind(kNameField, K::kText, FIELD_AT(TagTax, name), "%-10s").Display().Dict(2),
  };
  for (int n = kTaxHistFirstAmount; n <= kTaxHistLastAmount; ++n) t.push_back(FieldUnbound(n, "%12.2f", 136));
  for (int c = 0; c < 4; ++c) t.push_back(FieldUnbound(kTaxHistFirstTotal + c, "%12.2f").Display());
  return t;
}

class TaxHistoryScreen : public AmountColumnsForm {
 public:
  TaxHistoryScreen() : AmountColumnsForm(TaxHistoryFieldTable()) {}

  int16_t handle = 0;
  TagTax* tax = nullptr;
  double* a = nullptr;  // 26 amounts: this year's 13, then next year's
  double* b = nullptr;

  // Column c (0-3) of the amounts: A this year, B this year, A next, B next.
  double& Amount(int c, int row) {
    double* block = c == 0 || c == 2 ? a : b;
    return block[(c >= 2 ? kRows : 0) + row];
  }

 protected:
  int TotalFieldOf(int field) const override { return kTaxHistFirstTotal + (field - kTaxHistFirstAmount) / kRows; }
};

TaxHistoryScreen* Of(TagForm* form) { return PkController<TaxHistoryScreen>(form); }

int32_t HistoryStart(TagForm* form) {
  TaxHistoryScreen* s = Of(form);
  if (!s) return kPkGoOn;
  FieldTableEntry* f = s->Fields();
  ShowFields(f, TaxHistoryFieldTable(), s->tax);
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

int32_t HistorySave(TagForm* form) {
  TaxHistoryScreen* s = Of(form);
  if (!s) return kPkStay;
  for (int c = 0; c < 4; ++c)
    for (int j = 0; j < kRows; ++j) s->Amount(c, j) = PkFieldNumber(s->Fields(), kTaxHistFirstAmount + c * kRows + j);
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

const FieldBindings& TaxHistoryFieldTable() {
  static const FieldBindings table = HistoryBindings();
  return table;
}

int32_t EditTaxHistory(int16_t handle, int sales, TagTax* tax, const PeriodsRec* periods) {
  if (!tax) return 0;
  TaxHistoryScreen screen;
  screen.handle = handle;
  screen.tax = tax;
  screen.a = sales ? tax->salesHistoryA : tax->purchaseHistoryA;
  screen.b = sales ? tax->salesHistoryB : tax->purchaseHistoryB;
  screen.TrackAmounts(kTaxHistFirstAmount, kTaxHistLastAmount);
  if (!screen.Open(kTaxHistFirstAmount, kColorsSubEntry, 2, 1, 20, 78,
                   sales ? "RSEditSTaxHistory" : "RSEditPTaxHistory"))
    return 0;
  // Periods beyond the year's count are shown, not edited.
  const int count = periods ? periods->periodCount : 0;
  for (int j = count < 0 ? 0 : count; j < kRows; ++j)
    for (int c = 0; c < 4; ++c) PkFieldState(screen.Fields(), kTaxHistFirstAmount + c * kRows + j, kPkStateProtected);
  TagForm& form = screen.form;
  ScreenKeysInit(&form.keys, 0, 0);
  PkKeyBind(&form.keys, kPkKeyF10, &HistorySave);
  PkKeyFinish(&form.keys);
  form.startRoutine = &HistoryStart;
  form.leaveRoutine = &ScreenLeaveRoutine;
  return screen.RunAndClose() ? kPkStay : kPkStartOver;
}

/*
 * Shows the numbers, dates and amount of one open invoice that the caller hands in, and changes
 * nothing in it. OpenInvBalanceShow opens the window and runs the form, BalanceStart fills the
 * fields from the item, and F10 ends the form through BalanceDone.
 */
#include "maint/cash/openinv_balance_screen.h"

#include "core/entryform.h"
#include "core/screenkeys.h"
#include "maint/subform.h"
#include "panelkit/panelkit.h"

namespace {

constexpr int16_t kHelp = 989;

struct OpenInvBalanceScreen : SubForm {
  OpenInvBalanceScreen() : SubForm(OpenInvBalanceFieldTable()) {}
  // Borrowed from the caller; it must stay valid until RunAndClose returns.
  const TagOpenInvoice* item = nullptr;
};

int32_t BalanceStart(TagForm* form) {
  auto* s = PkController<OpenInvBalanceScreen>(form);
  // With no item there is nothing to show, so the form ends before it takes a key.
  if (!s || !s->item) return kPkEnd;
  ShowFields(s->Fields(), OpenInvBalanceFieldTable(), s->item);
  PkFieldRedisplay(s->Fields(), 0);
  return kPkGoOn;
}

int32_t BalanceDone(TagForm*) { return kPkEnd; }

FieldBindings OpenInvBalanceBindings() {
  using K = FieldKind;
  // Field 1 is the only one without Display(); the other five are for show.
  return {
      FieldBind(1, K::kText, FIELD_AT(TagOpenInvoice, invoiceNumber), "%-10sC", kHelp),
      FieldBind(2, K::kText, FIELD_AT(TagOpenInvoice, reference2), "%-10s", kHelp).Display(),
      FieldBind(3, K::kDate, FIELD_AT(TagOpenInvoice, documentDate), "nn/nn/nn", kHelp).Display(),
      FieldBind(4, K::kDate, FIELD_AT(TagOpenInvoice, discountDate), "nn/nn/nn", kHelp).Display(),
      FieldBind(5, K::kDate, FIELD_AT(TagOpenInvoice, dueDate), "nn/nn/nn", kHelp).Display(),
      FieldBind(6, K::kAmount, FIELD_AT(TagOpenInvoice, amount), "%12.2f", kHelp).Display(),
  };
}

}  // namespace

const FieldBindings& OpenInvBalanceFieldTable() {
  static const FieldBindings table = OpenInvBalanceBindings();
  return table;
}

int OpenInvBalanceShow(const TagOpenInvoice* item) {
  // A null item returns 0, the same as a window that fails to open or a finished run.
  if (!item) return 0;
  OpenInvBalanceScreen screen;
  screen.item = item;
  // Row 4, column 17, 15 rows by 63 columns.
  if (!screen.Open(1, kColorsSubEntry, 4, 17, 4 + 15 - 1, 17 + 63 - 1, kOpenInvBalanceScreenName)) return 0;
  ScreenKeysInit(&screen.form.keys, 0, 0);
  PkKeyBind(&screen.form.keys, kPkKeyF10, &BalanceDone);
  PkKeyFinish(&screen.form.keys);
  screen.form.startRoutine = &BalanceStart;
  screen.RunAndClose();
  return 0;
}

/*
 * Opens a small form over a screen, runs it, and closes its window and session again. A session
 * started here is ended on each path out, so RunAndClose belongs only after an Open that returned
 * true. Amount columns keep their totals by difference: the entry routine notes the amount and the
 * exit routine adds the change to the total. The user-defined fields window copies texts to and
 * from the form under it by field number.
 */
#include "maint/subform.h"

#include <cstdio>

#include "core/entryform.h"
#include "core/screenkeys.h"
#include "core/udflabels.h"
#include "panelkit/keys.h"
#include "panelkit/text.h"
#include "panelkit/util.h"

namespace {

// Copies nothing itself: it only ends the form, and UdfWindowRun takes the values over once the
// run reports that Esc did not end it.
int32_t UdfKeep(TagForm*) { return kPkEnd; }

}  // namespace

bool SubForm::Open(int firstField, int colorsKind, int top, int left, int bottom, int right, const char* resource) {
  // The static entry and exit routines get back to this object through the controller, so it is
  // set before the form can run.
  form.controller = this;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, Fields(), firstField)) {
    PkSessionEnd(&form);
    return false;
  }
  if (!EntryWindowOpen(&form, {resource, top, left, bottom, right, 0, colorsKind})) {
    PkSessionEnd(&form);
    return false;
  }
  return true;
}

bool SubForm::RunAndClose() {
  const bool escaped = EntryFormRunClose(&form);
  PkSessionEnd(&form);
  return escaped;
}

bool HistoryWindowRun(TagForm* form, FieldTableEntry* fields, const HistoryWindow& window) {
  PkSessionStart(form);
  if (!PkTemplateLoad(form, fields, 1)) {
    PkSessionEnd(form);
    return false;
  }
  ScreenColorsGet(form->window.colors, kColorsSubEntry);
  if (PkWindowOpen(&form->window, window.top, window.left, window.bottom, window.right, kPkFrameSingle, 0, 32,
                   nullptr) != 0) {
    PkSessionEnd(form);
    return false;
  }
  std::snprintf(form->window.resource, sizeof form->window.resource, "%s", window.layout);
  PkWindowPrepare(&form->window);
  ScreenKeysInit(&form->keys, 0, 0);
  window.keys(&form->keys);
  PkKeyFinish(&form->keys);
  form->startRoutine = window.load;
  form->leaveRoutine = &ScreenLeaveRoutine;
  PkFormRun(form);
  PkWindowClose(&form->window);
  PkSessionEnd(form);
  return true;
}

void AmountColumnsForm::TrackAmounts(int first, int last) {
  // The table ends at the entry numbered 0. TotalFieldOf must have an answer for each field in the
  // range.
  for (FieldTableEntry* f = Fields(); f->number; ++f) {
    if (f->number < first || f->number > last) continue;
    f->entryRoutine = &AmountEntry;
    f->exitRoutine = &AmountExit;
  }
}

int32_t AmountColumnsForm::AmountEntry(TagForm* form) {
  if (auto* s = PkController<AmountColumnsForm>(form)) s->entered_ = PkFieldNumber(s->Fields(), PkFieldCurrent(form));
  return kPkGoOn;
}

// Moves the total by the change rather than adding up the column: an amount going from 100 to 130
// takes a total of 500 to 530. The new amount then becomes entered_, so a second exit without a
// new entry adds nothing.
int32_t AmountColumnsForm::AmountExit(TagForm* form) {
  auto* s = PkController<AmountColumnsForm>(form);
  if (!s) return kPkGoOn;
  FieldTableEntry* f = s->Fields();
  const int field = PkFieldCurrent(form);
  const double change = PkFieldNumber(f, field) - s->entered_;
  if (PkIsZero(change)) return kPkGoOn;
  const int total = s->TotalFieldOf(field);
  PkFieldSetNumber(f, total, PkRound(PkFieldNumber(f, total) + change, 2));
  PkFieldRedisplay(f, total);
  s->entered_ = PkFieldNumber(f, field);
  return kPkGoOn;
}

// Keeps the form's field numbers, which the copying in UdfWindowRun depends on. With a span of 20,
// 32, 43, fields 20 to 31 are display only and 32 to 43 take input.
FieldBindings UdfWindowFields(const FieldBindings& form, UdfSpan span) {
  FieldBindings t;
  for (const FieldBinding& b : form)
    if (b.number >= span.firstLabel && b.number <= span.last) {
      t.push_back(b);
      t.back().mode = b.number < span.firstValue ? kPkModeDisplay : kPkModeInput;
    }
  return t;
}

int32_t UdfWindowRun(TagForm* form, const FieldBindings& window, UdfSpan span, const char* layout) {
  SubForm udf(window);
  if (!udf.Open(span.firstValue, kColorsSubEntry, 4, 1, 19, 78, layout)) return kPkStay;
  // Labels and values both go in, so the window's table must have been made from the same span.
  for (int n = span.firstLabel; n <= span.last; ++n)
    PkFieldSet(udf.Fields(), n, PkFieldText(form->fields, n).c_str());
  ScreenKeysInit(&udf.form.keys, kKeysF10Save, 0);
  PkKeyBind(&udf.form.keys, kPkKeyF10, &UdfKeep);
  PkKeyFinish(&udf.form.keys);
  // The values are read back before the session ends.
  if (!EntryFormRunClose(&udf.form))
    for (int n = span.firstValue; n <= span.last; ++n)
      PkFieldSet(form->fields, n, PkFieldText(udf.Fields(), n).c_str());
  PkSessionEnd(&udf.form);
  return kPkStay;
}

void UdfWindowKeyBind(PkKeyTable* keys, PkRoutine routine) {
  PkKeyEntry e{};
  e.code = e.code2 = kPkKeyPgDn;
  e.menuKey = kPkKeyF2;
  PkTextCopy(e.name, sizeof e.name, "PgDn");
  PkTextCopy(e.text1, sizeof e.text1, "User-Defined Fields");
  PkTextCopy(e.text2, sizeof e.text2, "User Fields");
  e.flags[0] = e.flags[1] = 1;
  PkKeyAdd(keys, e);
  PkKeyBind(keys, kPkKeyPgDn, routine);
}

void UdfLabels::Load() {
  Release();
  loaded_ = CKyUDFSMngr::InitializeOneEntity(entity_);
}

// Clearing loaded_ lets Release be called again, by Load or the destructor, without destroying the
// labels twice.
void UdfLabels::Release() {
  if (loaded_) CKyUDFSMngr::DestroyOneEntity(entity_, true);
  loaded_ = false;
}

void UdfLabels::Show(TagForm* form, int first) const {
  if (!loaded_) return;
  switch (entity_) {
    case kUDFCustomer: CKyUDFSMngr::CustStructToScreen(form, first); break;
    case kUDFVendor: CKyUDFSMngr::VendStructToScreen(form, first); break;
    case kUDFProduct: CKyUDFSMngr::ProdStructToScreen(form, first); break;
    default: CKyUDFSMngr::ServStructToScreen(form, first); break;
  }
}

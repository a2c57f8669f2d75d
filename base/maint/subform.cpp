#include "maint/subform.h"

#include "core/entryform.h"
#include "panelkit/util.h"

bool SubForm::Open(int firstField, int colorsKind, int top, int left, int bottom, int right, const char* resource) {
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

void AmountColumnsForm::TrackAmounts(int first, int last) {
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

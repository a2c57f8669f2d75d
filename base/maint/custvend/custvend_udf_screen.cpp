#include "maint/custvend/custvend_udf_screen.h"

#include "core/entryform.h"
#include "core/screenkeys.h"
#include "maint/custvend/custvend_screen.h"
#include "maint/subform.h"
#include "panelkit/keys.h"

namespace {

constexpr int kFirst = kCVFieldUdfLabels, kLast = kCVFieldStartBalance - 1;
constexpr char kLayout[] = "RSEditCustUDF";

FieldBindings UdfBindings(bool customer) {
  FieldBindings t;
  for (const FieldBinding& b : customer ? CustomerFieldTable() : VendorFieldTable())
    if (b.number >= kFirst && b.number <= kLast) {
      t.push_back(b);
      t.back().mode = b.number < kCVFieldUdfValues ? kPkModeDisplay : kPkModeInput;
    }
  return t;
}

int32_t Keep(TagForm*) { return kPkEnd; }

}  // namespace

const FieldBindings& CustVendUdfFieldTable(bool customer) {
  static const FieldBindings customers = UdfBindings(true), vendors = UdfBindings(false);
  return customer ? customers : vendors;
}

int32_t CustVendUdfKey(TagForm* form) {
  const bool customer = PkController<CustVendScreen>(form) && PkController<CustVendScreen>(form)->Customer();
  SubForm window(CustVendUdfFieldTable(customer));
  if (!window.Open(kCVFieldUdfValues, kColorsSubEntry, 4, 1, 19, 78, kLayout)) return kPkStay;
  for (int n = kFirst; n <= kLast; ++n) PkFieldSet(window.Fields(), n, PkFieldText(form->fields, n).c_str());
  ScreenKeysInit(&window.form.keys, kKeysF10Save, 0);
  PkKeyBind(&window.form.keys, kPkKeyF10, &Keep);
  PkKeyFinish(&window.form.keys);
  // The values are read back before the session ends.
  if (!EntryFormRunClose(&window.form))
    for (int n = kCVFieldUdfValues; n <= kLast; ++n)
      PkFieldSet(form->fields, n, PkFieldText(window.Fields(), n).c_str());
  PkSessionEnd(&window.form);
  return kPkStay;
}

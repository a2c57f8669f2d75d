/*
 * Cuts the user-defined fields out of the customer or vendor table and runs them in a shared
 * window.
 */
#include "maint/custvend/custvend_udf_screen.h"

#include "maint/custvend/custvend_screen.h"
#include "maint/subform.h"

namespace {

constexpr UdfSpan kSpan = {kCVFieldUdfLabels, kCVFieldUdfValues, kCVFieldStartBalance - 1};

}  // namespace

const FieldBindings& CustVendUdfFieldTable(bool customer) {
  // Both tables are built once, on the first call, so returned references stay valid.
  static const FieldBindings customers = UdfWindowFields(CustomerFieldTable(), kSpan),
                             vendors = UdfWindowFields(VendorFieldTable(), kSpan);
  return customer ? customers : vendors;
}

int32_t CustVendUdfKey(TagForm* form) {
  // A form with no CustVendScreen controller gets the vendor table.
  const bool customer = PkController<CustVendScreen>(form) && PkController<CustVendScreen>(form)->Customer();
  return UdfWindowRun(form, CustVendUdfFieldTable(customer), kSpan, "RSEditCustUDF");
}

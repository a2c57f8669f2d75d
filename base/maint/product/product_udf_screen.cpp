/*
 * Runs the UDF window over a product form, using a binding table narrowed from the product field
 * table on first use.
 */
#include "maint/product/product_screen.h"
#include "maint/subform.h"

namespace {

constexpr UdfSpan kSpan = {kProdFieldUdfLabels, kProdFieldUdfValues, kProdFieldUdfDate2};

}  // namespace

const FieldBindings& ProductUdfFieldTable() {
  static const FieldBindings table = UdfWindowFields(ProductFieldTable(), kSpan);
  return table;
}

int32_t ProductUdfKey(TagForm* form) { return UdfWindowRun(form, ProductUdfFieldTable(), kSpan, "RSEditProductUDF"); }

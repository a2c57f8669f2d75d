#include "maint/product/product_init.h"

int InitProductRec(TagProduct* record) {
  if (!record) return 0;
  record->assemblyFlag = 'N';
  record->taxableFlag = 'Y';
  record->secondTotalFlag = 'N';
  record->spareFlag = 'N';
  record->serialFlag = 'N';
  record->productType = kProdTypeNormal;
  record->buyFraction = 1;
  record->sellFraction = 1;
  record->activeFlag = kItemActive;
  return 0;
}

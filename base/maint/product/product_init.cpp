/*
 * Gives new product records their starting values, builds item code keys and tells whether a code
 * is already taken on the product or service file. Both lookups go through CodeExists and differ
 * in the file, the record length and the buffer they pass.
 */
#include "maint/product/product_init.h"

#include <cstring>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"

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

void ProductRecPreset(TagProduct* record, const TagProduct* templ) {
  if (!record) return;
  *record = TagProduct{};
  if (templ) {
    *record = *templ;
  } else {
    record->taxableFlag = 'Y';
    record->secondTotalFlag = 'N';
    record->spareFlag = 'N';
    record->serialFlag = 'N';
    record->codePrinting = 'Y';
    record->assemblyFlag = 'N';
    record->buyFraction = 1;
    record->sellFraction = 1;
  }
  // These are reset after the copy, so a template's weight, unit, base history or inactive status
  // does not pass to the new product.
  record->historyBaseQuantity = 0;
  record->historyBaseValue = 0;
  std::memset(record->weightUnit, 0, sizeof record->weightUnit);
  record->weight = 0;
  record->activeFlag = kItemActive;
}

void ItemCodeKey(char* key, const char* code) {
  ItemCodeForm(key, CodeView(code, kItemCodeChars));
}

namespace {

int CodeExists(int16_t handle, const char* code, void* buffer, uint16_t length, int file) {
  char key[nx::kMaxKeyLength] = {};
  ItemCodeKey(key, code);
  int16_t st = NxRead(nx::kOpGetEqual, handle, key, buffer, length);
  // A record that does not fit the buffer still proves that the code exists.
  if (st == nx::kDataBufferLength) st = nx::kOk;
  if (st == nx::kOk) {
    MsgShow(kMsgItemCodeTaken, 1);
    return 1;
  }
  if (st == nx::kKeyNotFound) return 0;
  MsgDbError(st, 1, nx::kOpGetEqual, file, 0);
  // Any other status comes back as it is, so the result is 0 for a free code, 1 for a taken one
  // and otherwise the error.
  return st;
}

}  // namespace

int ProductCodeExists(int16_t handle, const char* code, TagProduct* buffer) {
  TagProduct scratch{};
  return CodeExists(handle, code, buffer ? buffer : &scratch, sizeof(TagProduct), kProductFile);
}

int ServiceCodeExists(int16_t handle, const char* code, ServiceRec* buffer) {
  ServiceRec scratch{};
  return CodeExists(handle, code, buffer ? buffer : &scratch, sizeof(ServiceRec), kServiceFile);
}

/*
 * Holds one master item and derives its sub-item products from it. ReadItem or StructInit fills
 * item_, from which FormProductCode, MakeProduct and SubItemDescription build a sub-item's code,
 * fields and text. QueryMasterItems copies the active products in the code and warehouse ranges
 * into products_; GetFirstProd and GetNextProd step through them with cursor_, and
 * ConsolidateSubitems adds them up in prod_. TableOpen must come before the reads and writes of
 * the item itself, while the query opens the product file on its own.
 */
#include "maint/masteritem/masteritem.h"

#include <cstring>
#include <string>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "maint/product/product_defaults.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/documents/prodhist.h"
#include "records/warehouse_record.h"

namespace {

constexpr int kMsgNoMemory = 1;

// The text without its trailing blanks.
std::string Trimmed(const char* text, size_t width) {
  // Bounded by width because a record field can be full, with no terminator.
  std::string s(text, strnlen(text, width));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

template <size_t N>
void Take(char (&to)[N], const char* from) {
  PkTextCopy(to, N, from ? from : "");
}

// Copies the whole array, with whatever follows the text. Fields of different lengths do not
// compile, so a changed record layout shows up here.
template <size_t N, size_t M>
void Copy(char (&to)[N], const char (&from)[M]) {
  static_assert(N == M);
  std::memcpy(to, from, N);
}

// ZORGNRL on the caller's handle, or opened here (a failure reported), and
// the mask's key.
bool UseGnrl(FileHandle& gnrl, int16_t given, char (&key)[kPrefKeySize]) {
  if (const int st = gnrl.Use(given, kFileGnrl); st != 0) {
    MsgDbError(st, 0, -100, kFileGnrl, 0);
    return false;
  }
  // key is a reference to an array, so sizeof gives its full size. The caller gets its own copy,
  // which it can pass to reads and writes as a key buffer.
  std::memcpy(key, kPrefKeyProdMask, sizeof key);
  return true;
}

// Two blank limits mean no limit. The compare is by text and not by number: from 1 to 3 also takes
// in 10, and from 02 to 05 takes 03.
bool InWarehouseRange(const char* warehouse, const char* from, const char* to) {
  const std::string wh = Trimmed(warehouse, kWarehouseCodeSize);
  const std::string lo = Trimmed(from, 4), hi = Trimmed(to, 4);
  if (lo.empty() && hi.empty()) return true;
  return wh >= lo && wh <= hi;
}

}  // namespace

CMasterItem::CMasterItem() : defaults_(std::make_unique<ProductDefaults>()) {}

CMasterItem::CMasterItem(const TagMasterItem& item) : CMasterItem() { item_ = item; }

CMasterItem::~CMasterItem() = default;

int CMasterItem::TableOpen(int mode, int) {
  return handle_.Open(kMasterItemFile, static_cast<int16_t>(mode));
}

void CMasterItem::SetKey(const char* key) { Take(key_, key); }
void CMasterItem::SetFrom(const char* code) { Take(from_, code); }
void CMasterItem::SetTo(const char* code) { Take(to_, code); }
void CMasterItem::SetWhFrom(const char* code) { Take(whFrom_, code); }
void CMasterItem::SetWhTo(const char* code) { Take(whTo_, code); }

// Looks up the key given, or key_ when it is null, after putting it in the form the file uses. The
// row goes to a local first, so a failed read leaves item_ as it was. The status is returned
// without a message.
int CMasterItem::ReadItem(int op, const char* key) {
  char buffer[sizeof key_] = {};
  MasterItemCodeForm(buffer, CodeView(key ? key : key_, sizeof buffer - 1));
  TagMasterItem read{};
  const int st = NxRead(static_cast<int16_t>(op), handle_.get(), buffer, &read, sizeof read);
  if (st == 0) item_ = read;
  return st;
}

int CMasterItem::WriteItem() { return NxWrite(nx::kOpInsert, handle_.get(), key_, &item_, sizeof item_); }

int CMasterItem::UpdateItem() { return NxWrite(nx::kOpUpdate, handle_.get(), key_, &item_, sizeof item_); }

int CMasterItem::Unlock() { return NxUnlock(nx::kOpUnlockAll, handle_.get(), 0); }

void CMasterItem::ProdMaskInit() {
  mask_ = TagProductMask{};
  std::memcpy(mask_.key, kPrefKeyProdMask, sizeof mask_.key);
  // Master code first; FormProductCode tests for 2 to put the warehouse first.
  mask_.codeOrder = 1;
  mask_.createMark = 2;
  mask_.separator = '-';
}

// Loads mask_ from the preferences file. When the row does not exist (status 4) it is created with
// the defaults and read back, so the first use on a new data set succeeds as well. Other failures
// are reported and give false.
bool CMasterItem::ReadProdMask(int16_t gnrlHandle) {
  FileHandle gnrl;
  char key[kPrefKeySize];
  if (!UseGnrl(gnrl, gnrlHandle, key)) return false;
  TagProductMask read{};
  int st = NxRead(nx::kOpGetEqual, gnrl.get(), key, &read, sizeof read);
  if (st == 4) {
    ProdMaskInit();
    read = mask_;
    st = NxWrite(nx::kOpInsert, gnrl.get(), key, &read, sizeof read);
    if (st == 0) st = NxRead(nx::kOpGetEqual, gnrl.get(), key, &read, sizeof read);
  }
  if (st != 0) {
    MsgDbError(st, 0, nx::kOpGetEqual, kFileGnrl, 0);
    return false;
  }
  mask_ = read;
  return true;
}

bool CMasterItem::WriteProdMask(int16_t gnrlHandle) {
  FileHandle gnrl;
  char key[kPrefKeySize];
  if (!UseGnrl(gnrl, gnrlHandle, key)) return false;
  // The key inside the record must match the one used for the read, whatever the mask held before.
  std::memcpy(mask_.key, kPrefKeyProdMask, sizeof mask_.key);
  TagProductMask stored{};
  // This read just settles whether the row is updated or inserted; its contents are not used.
  int st = NxRead(nx::kOpGetEqual, gnrl.get(), key, &stored, sizeof stored);
  if (st == 0 || st == 4)
    st = NxWrite(st == 0 ? nx::kOpUpdate : nx::kOpInsert, gnrl.get(), key, &mask_, sizeof mask_);
  if (st != 0) {
    MsgDbError(st, 0, nx::kOpGetEqual, kFileGnrl, 0);
    return false;
  }
  return true;
}

// Starts a new item from the default product. When the defaults cannot be read, a plain
// initialized product takes their place, so item_ is filled either way and the returned status
// tells which source was used. Code, description and prices are not taken over.
int CMasterItem::StructInit() {
  item_ = TagMasterItem{};
  const int st = defaults_->Read();
  // A copy, so the corrections below do not reach the shared defaults.
  TagProduct source = *defaults_->product;
  if (st != 0) {
    ProdInitRecord(&source);
    ProdFlagsNormalize(&source);
  }
  // A fraction of 0 becomes 1. Sub-items made from the item inherit both fractions, and
  // ValidSubItem compares them.
  if (source.buyFraction == 0) source.buyFraction = 1;
  if (source.sellFraction == 0) source.sellFraction = 1;
  Copy(item_.taxCode2, source.taxCode2);
  Copy(item_.taxCode1, source.taxCode1);
  Copy(item_.bin, source.bin);
  Copy(item_.buyMeasure, source.buyMeasure);
  Copy(item_.sellMeasure, source.sellMeasure);
  Copy(item_.departmentCode, source.departmentCode);
  Copy(item_.extraText, source.extraText);
  std::memcpy(item_.priceBreakCodes, source.priceBreakCodes, sizeof item_.priceBreakCodes);
  item_.assemblyFlag = source.assemblyFlag;
  item_.taxableFlag = source.taxableFlag;
  item_.secondTotalFlag = source.secondTotalFlag;
  item_.spareFlag = source.spareFlag;
  item_.serialFlag = source.serialFlag;
  item_.productType = source.productType;
  item_.codePrinting = source.codePrinting;
  item_.buyFraction = source.buyFraction;
  item_.sellFraction = source.sellFraction;
  return st;
}

// Joins master code and warehouse by the mask, read afresh on each call. Master SHIRT and
// warehouse 01 with separator '-' give SHIRT-01 and the result 8; with code order 2 they give
// 01-SHIRT. A mask that cannot be read leaves the code empty and returns 0.
int CMasterItem::FormProductCode(const char* warehouse) {
  std::memset(productCode_, 0, sizeof productCode_);
  if (!ReadProdMask()) return 0;
  const std::string master = Trimmed(item_.code, sizeof item_.code);
  const std::string sub = warehouse ? Trimmed(warehouse, kWarehouseCodeSize) : std::string();
  const bool warehouseFirst = mask_.codeOrder == 2;
  std::string code = Trimmed((warehouseFirst ? sub : master).c_str(), sizeof productCode_);
  if (mask_.separator != ' ' && mask_.separator != '\0') code += mask_.separator;
  code += warehouseFirst ? master : sub;
  PkTextCopy(productCode_, sizeof productCode_, code.c_str());
  return static_cast<int>(std::strlen(productCode_));
}

// Fractions must agree because PlusProduct adds quantities as they stand and divides the total by
// a single fraction.
bool CMasterItem::ValidSubItem(const TagProduct& product) const {
  return product.buyFraction == item_.buyFraction && product.sellFraction == item_.sellFraction;
}

int CMasterItem::QueryMasterItems(const TagMasterItem* item, const char* from, const char* to) {
  if (item) item_ = *item;
  SetFrom(from);
  SetTo(to);
  return QueryMasterItems();
}

// Returns the number of products found. A failure is reported, leaves the list empty and returns
// 0, so a partial list is not mistaken for the full one.
int CMasterItem::QueryMasterItems() {
  products_.clear();
  cursor_ = 0;
  FileHandle prod;
  if (const int st = prod.Open(kProductFile); st != 0) {
    MsgDbError(st, 0, -100, kProductFile, 0);
    return 0;
  }
  const std::string to = Trimmed(to_, sizeof to_);
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, from_, strnlen(from_, sizeof from_));
  // The walk runs in master code order, which is what lets it stop at the first code past the
  // upper limit. A blank upper limit runs to the end of the file.
  NxSetDefaults(prod.get(), kProductKeyMasterItem, -1);
  TagProduct product{};
  int st = NxRead(nx::kOpGetGreaterOrEqual, prod.get(), key, &product, sizeof product);
  for (; st == 0; st = NxRead(nx::kOpGetNext, prod.get(), key, &product, sizeof product)) {
    const std::string master = Trimmed(product.masterItemCode, kMasterCodeSize);
    // Leaves st at 0, so the check after the loop sees a normal end.
    if (!to.empty() && master > to) break;
    if (product.activeFlag == kItemInactive) continue;
    if (!InWarehouseRange(product.warehouseCode, whFrom_, whTo_)) continue;
    // Worked out anew in the copy: 10 on hand with 3 committed gives 7, whatever the stored row
    // says.
    product.quantityAvailable = product.quantityOnHand - product.quantityCommitted;
    products_.push_back(product);
  }
  NxSetDefaults(prod.get(), kProductKeyCode, -1);
  // Status 9 is the end of the file, the normal end when no upper limit stopped the walk.
  if (st != 0 && st != 9) {
    MsgDbError(st, 0, nx::kOpGetNext, kProductFile, 0);
    products_.clear();
    return 0;
  }
  return QueryGetCount();
}

// Points into products_, so the pointer is good until the next query. An index outside the list
// gives null, which is also how the walk with GetNextProd ends.
TagProduct* CMasterItem::GetChildProd(int index) {
  return index >= 0 && index < QueryGetCount() ? &products_[static_cast<size_t>(index)] : nullptr;
}

TagProduct* CMasterItem::GetFirstProd() {
  cursor_ = 0;
  return GetChildProd(cursor_);
}

// Steps first, then reads: call GetFirstProd before it, or the product at index 0 is skipped.
TagProduct* CMasterItem::GetNextProd() { return GetChildProd(++cursor_); }

// Adds one product to the totals and works out the average from them again, so larger stocks weigh
// more. With a ProductFraction of 1, 10 units worth 20 and 30 worth 120 give 140 / 40 = 3.5, not
// the mean 3 of the two costs. The fractions are those of the last product added.
void CMasterItem::PlusProduct(const TagProduct* product) {
  prod_.inventoryValue += product->inventoryValue;
  prod_.quantityOnHand += product->quantityOnHand;
  prod_.quantityCommitted += product->quantityCommitted;
  prod_.quantityAvailable += product->quantityAvailable;
  prod_.buyFraction = product->buyFraction;
  prod_.sellFraction = product->sellFraction;
  // PkDivide gives 0 for a zero divisor: no stock, no average.
  const double units = PkDivide(prod_.quantityOnHand, ProductFraction(prod_.buyFraction));
  prod_.averageCost = PkRound(PkDivide(prod_.inventoryValue, units), 4);
}

int CMasterItem::ConsolidateSubitems() {
  // Starts over from an initialized record, so a second call does not count the products twice.
  ProdInitRecord(&prod_);
  int added = 0;
  for (const TagProduct& product : products_) {
    if (Trimmed(product.code, sizeof product.code).empty()) continue;
    PlusProduct(&product);
    ++added;
  }
  return added;
}

// Fills a product with what all sub-items of the item share. Product code, warehouse and
// description are left to the caller, who can get the code from FormProductCode and the text from
// SubItemDescription.
void CMasterItem::MakeProduct(TagProduct* product) const {
  ProdInitRecord(product);
  ProdFlagsNormalize(product);
  Copy(product->masterItemCode, item_.code);
  Copy(product->taxCode2, item_.taxCode2);
  Copy(product->taxCode1, item_.taxCode1);
  Copy(product->bin, item_.bin);
  Copy(product->buyMeasure, item_.buyMeasure);
  Copy(product->sellMeasure, item_.sellMeasure);
  Copy(product->departmentCode, item_.departmentCode);
  Copy(product->extraText, item_.extraText);
  // These block copies take their length from the item's arrays, so the product's must be at least
  // as long; Copy's compile-time check does not cover them.
  std::memcpy(product->vendorCodes, item_.vendorCodes, sizeof item_.vendorCodes);
  std::memcpy(product->vendorProductCodes, item_.vendorProductCodes, sizeof item_.vendorProductCodes);
  std::memcpy(product->altProductCodes, item_.altProductCodes, sizeof item_.altProductCodes);
  std::memcpy(product->priceBreakCodes, item_.priceBreakCodes, sizeof item_.priceBreakCodes);
  product->assemblyFlag = item_.assemblyFlag;
  product->taxableFlag = item_.taxableFlag;
  product->secondTotalFlag = item_.secondTotalFlag;
  product->spareFlag = item_.spareFlag;
  product->serialFlag = item_.serialFlag;
  product->productType = item_.productType;
  product->codePrinting = item_.codePrinting;
  product->buyFraction = item_.buyFraction;
  product->sellFraction = item_.sellFraction;
  product->minimumStock = item_.minimumStock;
  product->reorderLevel = item_.reorderLevel;
  product->salesPrice = item_.salesPrice;
}

// out needs kMasterItemDescriptionWidth + 1 bytes. The warehouse is added whole or left out: if
// the width were 30, 28 characters of text and separator plus 001 would make 31, and the warehouse
// would be dropped.
void CMasterItem::SubItemDescription(const char* warehouse, char* out) const {
  std::string text = Trimmed(item_.description, sizeof item_.description) + separator_;
  const std::string wh = warehouse ? Trimmed(warehouse, kWarehouseCodeSize) : std::string();
  if (text.size() + wh.size() <= kMasterItemDescriptionWidth) text += wh;
  // Pads a short text with blanks and cuts one that the separator made too long, so the copy below
  // has a fixed length.
  text.resize(kMasterItemDescriptionWidth, ' ');
  std::memcpy(out, text.c_str(), text.size() + 1);
}

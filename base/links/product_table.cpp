/*
 * Keeps a working copy of products in a keyed file inside a temporary folder, filled one product
 * at a time as they are asked for. Read looks in the working table first; on a miss it fetches the
 * product through the caller's product handle, inserts it and reads the row back. Modify writes to
 * the working table and leaves the product file alone. Create has to succeed before Read or Modify
 * can work, and Delete closes and removes it all. The exported functions at the end share one
 * table for the process.
 */
#include "links/product_table.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "nexdb/nexdb.h"

namespace {

constexpr int kKeyBufferSize = 256;
constexpr int kCodeChars = kItemCodeSize - 1;

void Report(int status, int operation) { MsgDbError(status, 1, operation, kProductFile, 0); }

// A new folder of this run's own under the system's temporary folder; empty
// when none can be made.
std::string MakeScratchFolder() {
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return {};
  // mkdtemp writes the chosen name over the X's in place, so pattern is the real folder path
  // afterwards.
  std::string pattern = (base / "vantrel-proj-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// The code in ZORPROD's stored form, from typed or stored text.
void CodeKey(char* key, const char* code) { ItemCodeForm(key, CodeView(code, kCodeChars)); }

}  // namespace

// A field added to this list must be added to ProductRecUnpack as well, or its value is lost on
// the way back to the caller.
void ProductRecPack(ProductTableRec* out, const TagProduct* product) {
  *out = ProductTableRec{};
  std::memcpy(out->code, product->code, sizeof out->code);
  std::memcpy(out->departmentCode, product->departmentCode, sizeof out->departmentCode);
  out->productType = product->productType;
  out->buyFraction = product->buyFraction;
  out->sellFraction = product->sellFraction;
  out->salesPrice = product->salesPrice;
  out->lastCost = product->lastCost;
  out->standardCost = product->standardCost;
  out->averageCost = product->averageCost;
  out->inventoryValue = product->inventoryValue;
  out->quantityOnHand = product->quantityOnHand;
  out->quantityCommitted = product->quantityCommitted;
}

// Whatever the table does not store comes back as zero. That holds even after a miss in Read,
// where out held the whole product for a moment.
void ProductRecUnpack(TagProduct* out, const ProductTableRec* record) {
  std::memset(out, 0, sizeof *out);
  std::memcpy(out->code, record->code, sizeof record->code);
  std::memcpy(out->departmentCode, record->departmentCode, sizeof record->departmentCode);
  out->productType = record->productType;
  out->buyFraction = static_cast<int16_t>(record->buyFraction);
  out->sellFraction = static_cast<int16_t>(record->sellFraction);
  out->salesPrice = record->salesPrice;
  out->lastCost = record->lastCost;
  out->standardCost = record->standardCost;
  out->averageCost = record->averageCost;
  out->inventoryValue = record->inventoryValue;
  out->quantityOnHand = record->quantityOnHand;
  out->quantityCommitted = record->quantityCommitted;
}

int ProductTable::Create(int16_t productHandle) {
  // Drops a table left from an earlier Create. It must come before products_ is set, because
  // Delete zeroes it.
  Delete();
  products_ = productHandle;
  std::string folder = MakeScratchFolder();
  if (folder.empty()) {
    Report(nx::kCreateIoError, 0);
    return nx::kCreateIoError;
  }
  // Stored before anything else can fail, so that Delete in the failure paths below finds the
  // folder to remove.
  folder_ = folder;
  // Its writes may then join a transaction of the company's folder.
  NxFolderScratch(folder_.c_str());
  path_ = folder_ + "/" + kProductTableFileName;

  nx::NxFileSpec spec{};
  spec.recordLength = kProductTableRecordSize;
  spec.pageSize = kProductTablePageSize;
  spec.keyCount = 1;
  nx::NxKeySpec key{};
  // One key of the code's full stored size, so a row is found by code alone.
  key.position = 1;
  key.length = kItemCodeSize;
  int status = NxCreate(path_.c_str(), &spec, &key, sizeof key, 1);
  if (status != nx::kOk) {
    Report(status, 0);
    Delete();
    return status;
  }
  status = file_.OpenPath(path_.c_str(), nx::kModeAccelerated);
  if (status != nx::kOk) {
    Report(status, -100);
    Delete();
    return status;
  }
  return nx::kOk;
}

// Closes the file before its folder goes. Without a folder nothing is removed, so a second call is
// harmless; errors in removing are dropped and the answer is 0.
int ProductTable::Delete() {
  file_.Close();
  if (!folder_.empty()) {
    NxDelete(path_.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  folder_.clear();
  path_.clear();
  products_ = 0;
  return 0;
}

int ProductTable::Read(const char* code, TagProduct* out) {
  char key[kKeyBufferSize] = {};
  CodeKey(key, code);
  ProductTableRec record;
  int status = NxRead(nx::kOpGetEqual, file_.get(), key, &record, sizeof record);
  // A miss is the normal first use of a product, so it is not reported. If the product file does
  // not have the code either, that status is reported and returned and nothing is inserted.
  if (status == nx::kKeyNotFound) {
    status = NxRead(nx::kOpGetEqual, products_, key, out, sizeof *out);
    if (status != nx::kOk) {
      Report(status, nx::kOpGetEqual);
      return status;
    }
    status = Modify(nx::kOpInsert, out);
    // Modify has already reported its failure; reporting here would show it twice.
    if (status != nx::kOk) return status;
    // The reads take the key as a writable buffer, so it is built afresh from the code.
    std::memset(key, 0, sizeof key);
    CodeKey(key, code);
    // Reading the new row back sends hit and miss through the same unpacking, so out holds the
    // same set of fields either way.
    status = NxRead(nx::kOpGetEqual, file_.get(), key, &record, sizeof record);
  }
  if (status != nx::kOk) {
    Report(status, nx::kOpGetEqual);
    return status;
  }
  ProductRecUnpack(out, &record);
  return nx::kOk;
}

int ProductTable::Modify(int operation, const TagProduct* product) {
  ProductTableRec record;
  ProductRecPack(&record, product);
  int status = nx::kOk;
  if (operation == nx::kOpUpdate) {
    // An update writes the current record: make it this product's.
    char key[kKeyBufferSize] = {};
    CodeKey(key, record.code);
    ProductTableRec current;
    // A product that is not in the table yet fails here; the write is then skipped and the status
    // is reported once, under the caller's operation.
    status = NxRead(nx::kOpGetEqual, file_.get(), key, &current, sizeof current);
  }
  if (status == nx::kOk) status = NxWrite(static_cast<int16_t>(operation), file_.get(), nullptr, &record, sizeof record);
  if (status != nx::kOk) Report(status, operation);
  return status;
}

// ---- The process's table and the exports -------------------------------------------

ProductTable& ProductTableOfProcess() {
  // Built on the first call and kept until the process ends. A second ProductTableCreate therefore
  // replaces the first caller's table.
  static ProductTable table;
  return table;
}

int ProductTableCreate(int16_t productHandle) { return ProductTableOfProcess().Create(productHandle); }
int ProductTableDelete() { return ProductTableOfProcess().Delete(); }
int ProductTableRead(const char* code, TagProduct* product) { return ProductTableOfProcess().Read(code, product); }
int ProductTableModify(int operation, const TagProduct* product) {
  return ProductTableOfProcess().Modify(operation, product);
}

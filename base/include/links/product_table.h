// The projection's working copy of the products: the fields billing and
// purchasing change (costs, quantities) kept in ZORPROD.PST while one
// projection runs, copied from ZORPROD the first time a product is read, so
// that ZORPROD itself is never written.
//
// The file lives in a scratch folder of its own, made for the run under the
// system's temporary folder: two stations projecting at once never meet, and
// the company's database takes no writes. The folder goes with the table, on
// every way out. Failures are reported once on data file 43 (ZORPROD) with
// the operation that failed.
#pragma once
#include <cstdint>
#include <string>

#include "core/export.h"
#include "core/filehandle.h"
#include "records/prodtable_record.h"
#include "records/product_record.h"

// The kept fields of a product record, and back into a product record whose
// other fields are all zero.
void ProductRecPack(ProductTableRec* out, const TagProduct* product);
void ProductRecUnpack(TagProduct* out, const ProductTableRec* record);

class ProductTable {
 public:
  ProductTable() = default;
  ~ProductTable() { Delete(); }
  ProductTable(const ProductTable&) = delete;
  ProductTable& operator=(const ProductTable&) = delete;

  // Makes an empty ZORPROD.PST in a new scratch folder and opens it; the
  // products are read from productHandle (an open ZORPROD). Any table held
  // before is deleted first. 0, or the status of the failing step (nothing
  // is left behind).
  int Create(int16_t productHandle);
  // Closes the file and removes it with its folder. 0.
  int Delete();
  // The product as the table holds it, copied from ZORPROD on its first
  // read: 0, or the failing read's or insert's status (4 for a product on
  // neither file).
  int Read(const char* code, TagProduct* out);
  // Writes the product's kept fields: operation 2 inserts, 3 updates.
  int Modify(int operation, const TagProduct* product);

  bool IsOpen() const { return file_.IsOpen(); }
  // The file's path, or an empty text when no table exists.
  const std::string& Path() const { return path_; }

 private:
  int16_t products_ = 0;
  FileHandle file_;
  std::string folder_;
  std::string path_;
};

// The table the exports work on.
ProductTable& ProductTableOfProcess();

// By name: outside programs load them from the library.
extern "C" {
ZORBASE_API int ProductTableCreate(int16_t productHandle);
ZORBASE_API int ProductTableDelete();
ZORBASE_API int ProductTableRead(const char* code, TagProduct* product);
ZORBASE_API int ProductTableModify(int operation, const TagProduct* product);
}

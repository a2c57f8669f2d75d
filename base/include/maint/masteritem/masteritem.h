// Master items (ZORMITM, data file 84) and the products made from them: the
// company's product-code mask ("0ProdMask" of ZORGNRL), the code of a
// master item's product for one warehouse, and the gathered products of a
// range of master items with their consolidated stock.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/filehandle.h"
#include "records/masteritem_record.h"
#include "records/prodmaskpref_record.h"
#include "records/product_record.h"

class ProductDefaults;

inline constexpr int kMasterItemProductCodeMax = kItemCodeSize - 1;
inline constexpr int kMasterItemDescriptionWidth = 30;

class CMasterItem {
 public:
  CMasterItem();
  explicit CMasterItem(const TagMasterItem& item);
  virtual ~CMasterItem();
  CMasterItem(const CMasterItem&) = delete;
  CMasterItem& operator=(const CMasterItem&) = delete;

  // Opens ZORMITM into the object, which closes it again. The open's status.
  int TableOpen(int mode = 0, int owner = 0);

  int16_t GetHandle() const { return handle_.get(); }
  TagMasterItem* pItem() { return &item_; }
  TagProduct* pProd() { return &prod_; }
  TagProductMask* GetProdMaskPtr() { return &mask_; }
  char* GetProductCode() { return productCode_; }
  char* GetCodeSeparator() { return separator_; }
  int QueryGetCount() const { return static_cast<int>(products_.size()); }

  void SetKey(const char* key);
  void SetFrom(const char* code);
  void SetTo(const char* code);
  void SetWhFrom(const char* code);
  void SetWhTo(const char* code);
  void SetItem(const TagMasterItem* item) { item_ = *item; }

  // Reads ZORMITM (op: a get, lock bias allowed) into the item on a copy of
  // key, or of the key buffer when null. The status; nothing is reported.
  int ReadItem(int op = 5, const char* key = nullptr);
  // Insert / update of the item with the key buffer. The status.
  int WriteItem();
  int UpdateItem();
  int Unlock();

  // The mask record into GetProdMaskPtr(); a missing one is made (order 1,
  // separator '-') and stored. Failures are reported on ZORGNRL; false then.
  // Handle 0: ZORGNRL is opened and closed here.
  bool ReadProdMask(int16_t gnrlHandle = 0);
  // Stores GetProdMaskPtr() (update, or insert when missing).
  bool WriteProdMask(int16_t gnrlHandle = 0);
  void ProdMaskInit();

  // The item preset from the product defaults (a fresh product's flags when
  // they cannot be read). The status of the defaults read.
  int StructInit();

  // The product code of the item and a warehouse by the mask, into
  // GetProductCode(): its length, 0 when the mask cannot be read. Callers
  // refuse codes longer than kMasterItemProductCodeMax.
  int FormProductCode(const char* warehouse);

  // A product may belong to the item only with the item's fractions.
  bool ValidSubItem(const TagProduct& product) const;

  // The active products whose master code is within From..To (blank To: no
  // end) and whose warehouse is within WhFrom..WhTo (both blank: any), with
  // their available quantity filled. The number gathered; 0 after a failure
  // (reported).
  int QueryMasterItems();
  int QueryMasterItems(const TagMasterItem* item, const char* from, const char* to);
  TagProduct* GetChildProd(int index);
  TagProduct* GetFirstProd();
  TagProduct* GetNextProd();

  // Sums into pProd(): value and quantities added, the fractions taken and
  // the average cost per buying measure worked out again (0 on no stock).
  void PlusProduct(const TagProduct* product);
  // pProd() made afresh and every gathered product with a code added: the
  // number added.
  int ConsolidateSubitems();
  double GetProductAvg() const { return prod_.averageCost; }
  double GetProductCurBal() const { return prod_.inventoryValue; }

  // A product made from the item: a fresh product with every shared member
  // and the master code copied. Code, warehouse and description are the
  // caller's (SubItemDescription).
  void MakeProduct(TagProduct* product) const;
  // "<description>-<warehouse>" (the warehouse only while it fits) padded to
  // the product description's width.
  void SubItemDescription(const char* warehouse, char* out) const;

 private:
  TagMasterItem item_{};
  TagProduct prod_{};
  TagProductMask mask_{};
  FileHandle handle_;
  char key_[255] = {};
  char productCode_[255] = {};
  std::unique_ptr<ProductDefaults> defaults_;
  char separator_[3] = "-";
  char whFrom_[4] = {};
  char whTo_[4] = {};
  char from_[kMasterCodeSize] = {};
  char to_[kMasterCodeSize] = {};
  std::vector<TagProduct> products_;
  int32_t cursor_ = 0;
};

// What the master-item tests share: warehouses on file and the master item
// "AB" ("Shirt").
#pragma once
#include <cstdio>
#include <initializer_list>
#include <string>

#include "core/codekeys.h"
#include "company.h"
#include "maint/masteritem/masteritem.h"
#include "memberbytes.h"
#include "records/warehouse_record.h"

namespace masteritemfixture {

inline void InsertWarehouses(std::initializer_list<const char*> codes) {
  for (const char* code : codes) {
    TagWarehouse wh{};
    WarehouseCodeForm(wh.code, code);
    company::CompanyFolder::Insert(kWarehouseFile, wh);
  }
}

inline void ShirtMaster(CMasterItem& item, int16_t buyFraction = 1) {
  MasterItemCodeForm(item.pItem()->code, "AB");
  std::snprintf(item.pItem()->description, sizeof item.pItem()->description, "Shirt");
  item.pItem()->buyFraction = buyFraction;
  item.pItem()->sellFraction = 1;
}

// The stored bytes of a master-item code in a product's member, and of a
// warehouse code.
inline std::string MasterCodeBytes(const char* code) {
  char member[sizeof TagProduct::masterItemCode];
  MasterItemCodeForm(member, code);
  return MemberBytes(member);
}
inline std::string WarehouseCodeBytes(const char* code) {
  char member[sizeof TagProduct::warehouseCode];
  WarehouseCodeForm(member, code);
  return MemberBytes(member);
}

}  // namespace masteritemfixture

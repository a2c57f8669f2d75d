// What the master-item tests share: warehouses on file and the master item
// "AB" ("Shirt").
#pragma once
#include <cstdio>
#include <initializer_list>

#include "company.h"
#include "maint/masteritem/masteritem.h"
#include "records/warehouse_record.h"

namespace masteritemfixture {

inline void InsertWarehouses(std::initializer_list<const char*> codes) {
  for (const char* code : codes) {
    TagWarehouse wh{};
    std::snprintf(wh.code, sizeof wh.code, "%s", code);
    company::CompanyFolder::Insert(kWarehouseFile, wh);
  }
}

inline void ShirtMaster(CMasterItem& item, int16_t buyFraction = 1) {
  std::snprintf(item.pItem()->code, kMasterCodeSize, "AB");
  std::snprintf(item.pItem()->description, sizeof item.pItem()->description, "Shirt");
  item.pItem()->buyFraction = buyFraction;
  item.pItem()->sellFraction = 1;
}

}  // namespace masteritemfixture

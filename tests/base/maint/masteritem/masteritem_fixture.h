// What the master-item tests share: warehouses typed and the master item
// "AB" ("Shirt").
#pragma once
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/codekeys.h"
#include "company.h"
#include "maint/masteritem/masteritem.h"
#include "maint/masteritem/masteritem_screen.h"
#include "maint/warehouse/warehouse_screen.h"
#include "memberbytes.h"
#include "records/warehouse_record.h"
#include "screens.h"

namespace masteritemfixture {

// Warehouses typed on their screen, each named "Warehouse <code>".
inline void Warehouses(std::initializer_list<const char*> codes) {
  std::string keys;
  for (const char* code : codes) keys += std::string("\"") + code + "\" Enter \"Warehouse " + code + "\" F10 ";
  const size_t before = company::CompanyFolder::All<TagWarehouse>(kWarehouseFile).size();
  ScreenRecorder typed(keys + "Esc");
  EXPECT_EQ(EditWarehouses(nullptr), 0);
  EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
  EXPECT_EQ(company::CompanyFolder::All<TagWarehouse>(kWarehouseFile).size(), before + codes.size()) << typed.All();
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

// A master item typed on its screen (its description when new), then rows
// of its product list, each a code, a warehouse and the description
// "<code> item", saved with F10.
inline void Master(const char* code, const char* description,
                   std::initializer_list<std::pair<const char*, const char*>> rows = {}) {
  std::string keys = std::string("\"") + code + "\" Enter ";
  if (*description) keys += std::string("\"") + description + "\" ";
  keys += rows.size() ? "Ctrl+End Enter " : "F10 ";
  for (const auto& [product, wh] : rows)
    keys += std::string("\"") + product + "\" Enter \"" + wh + "\" Enter \"" + product + " item\" Enter Enter Enter Enter ";
  if (rows.size()) keys += "F10 ";
  ScreenRecorder typed(keys + "Esc");
  EXPECT_EQ(EditMasterItems(nullptr), 0);
  EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
  for (const auto& [product, wh] : rows) {
    bool found = false;
    for (const TagProduct& p : company::CompanyFolder::All<TagProduct>(kProductFile))
      found = found || MemberBytes(p.code) == ItemCodeBytes(product);
    EXPECT_TRUE(found) << product << typed.All();
  }
}

// The master item on file read into item.
inline void Stored(CMasterItem& item, const char* code) {
  for (const TagMasterItem& m : company::CompanyFolder::All<TagMasterItem>(kMasterItemFile))
    if (MemberBytes(m.code) == MasterCodeBytes(code)) return item.SetItem(&m);
  ADD_FAILURE() << "no master item " << code;
}

}  // namespace masteritemfixture

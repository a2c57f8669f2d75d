// The products of one master item as its screen lists them: the rows of the
// active products that carry the master code (product key path 5), the
// checks of a row's code and warehouse, the row's save and the detaching of
// a row's product. Products are written under the product rights, each with
// its audit entry (entity 4) in one transaction.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "maint/masteritem/masteritem.h"
#include "maint/masteritem/masteritem_generate.h"

class AuditLog;

inline constexpr int kMsgSubItemCodeMissing = 35;
inline constexpr int kMsgSubItemWarehouseMissing = 1589;
inline constexpr int kMsgSubItemDepartmentMissing = 29;
inline constexpr int kMsgSubItemIsService = 1597;
inline constexpr int kMsgSubItemOtherMaster = 1599;
inline constexpr int kMsgSubItemWarehouseUnknown = 1601;
inline constexpr int kMsgSubItemFractions = 1603;
inline constexpr int kMsgSubItemCodeFixed = 1605;
inline constexpr int kMsgSubItemListed = 1609;
inline constexpr int kMsgSubItemOtherWarehouse = 1669;

struct SubItemRow {
  uint32_t position = 0;  // the product's record position; 0: a new row
  TagProduct product{};   // the row as it stands
  TagProduct stored{};    // the product as read when the row was filled
  bool Listed() const { return position != 0; }
};

class SubItemList {
 public:
  SubItemList(CMasterItem& item, const SubItemFiles& files, AuditLog& audit) : item_(item), files_(files),
                                                                               audit_(audit) {}

  // The rows of the active products carrying the master code, in code
  // order. 0, or the failing status (reported; the rows read so far stay).
  int Load();
  std::vector<SubItemRow>& Rows() { return rows_; }

  // A row not yet a product: a product made from the master item.
  SubItemRow NewRow() const;

  // The check of a code typed in the row: true when the row takes it (a
  // product found is shown in the row with its warehouse kept and the
  // master code; a code not on file starts a product made from the master
  // item). False after the refusal's message; a listed row keeps its code.
  bool TakeCode(SubItemRow& row, const std::string& code);
  // A warehouse typed in the row: blank, or one on file. False after its
  // message.
  bool TakeWarehouse(SubItemRow& row, const std::string& code);

  // Saves the row: a listed row is updated; a new one is inserted, or the
  // product on file with its code is attached (1669 asked when it names
  // another warehouse). A listed product another station changed meanwhile
  // is not written over: the conflict is reported and the row shows the
  // stored product. True when the row is saved (it then holds its
  // position).
  bool SaveRow(SubItemRow& row, bool departmentMode);

  // The row's product kept with no master item and no warehouse. True when
  // written; the row then leaves the list.
  bool Detach(size_t index);
  // The row's product deleted, when it may be (115, 117, 1141), with its
  // audit entry, item descriptions, values, picture and alternatives in one
  // transaction; its note file is offered for deletion after. True when
  // deleted; the row then leaves the list.
  bool Delete(size_t index);

 private:
  bool Write(int16_t op, SubItemRow& row);
  bool ReadAt(uint32_t position, TagProduct* product);
  bool HasRight(int right) const;

  CMasterItem& item_;
  SubItemFiles files_;
  AuditLog& audit_;
  std::vector<SubItemRow> rows_;
};

/*
 * Reads the products that carry one master item's code into rows, checks what is typed in a row
 * and writes it back. Load fills the rows; TakeCode and TakeWarehouse change a row in memory, and
 * SaveRow chooses between update, insert and attaching a product on file before Write stores it.
 * Each row keeps a second copy of the product as read, which is how another station's change is
 * noticed. The methods share one product handle: outside Load its default key path must be the
 * code, and an update lands on its current record.
 */
#include "maint/masteritem/masteritem_subitems.h"

#include <algorithm>
#include <cstring>

#include "core/codekeys.h"
#include "core/auditlog.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/productpicture.h"
#include "core/txnscope.h"
#include "core/udfvalues.h"
#include "core/users.h"
#include "maint/notes/notes.h"
#include "maint/product/product_init.h"
#include "maint/product/product_screen.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/text.h"

namespace {

constexpr ENTITY_TYPE kEntityProduct = 4;

bool Ok(int16_t st) { return st == nx::kOk || st == nx::kDataBufferLength; }

// Gives a fixed-width field without its padding; the field need not end in a null. For all blanks
// find_last_not_of gives npos, npos + 1 wraps to 0, and the whole string is erased.
std::string Text(const char* field, size_t size) {
  std::string s(field, strnlen(field, size));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}


}  // namespace

int SubItemList::Load() {
  rows_.clear();
  const std::string master = Text(item_.pItem()->code, kMasterCodeSize);
  // A blank master code would match the products that have no master item, so the list stays
  // empty.
  if (master.empty()) return 0;
  const int16_t h = files_.product;
  // On the master item path equal codes stand together, so the first product with another code
  // ends the walk below.
  NxSetDefaults(h, kProductKeyMasterItem, -1);
  char key[nx::kMaxKeyLength + 1] = {};
  MasterItemCodeForm(key, master);
  SubItemRow row;
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, h, key, &row.product, sizeof row.product);
  int16_t op = nx::kOpGetGreaterOrEqual;
  for (; Ok(st) && Text(row.product.masterItemCode, sizeof row.product.masterItemCode) == master;
       st = NxRead(op = nx::kOpGetNext, h, key, &row.product, sizeof row.product)) {
    if (row.product.activeFlag == kItemInactive) continue;
    if (const int16_t at = NxPosition(nx::kOpGetPosition, h, &row.position); at != nx::kOk) {
      st = at;
      op = nx::kOpGetPosition;
      break;
    }
    row.stored = row.product;
    rows_.push_back(row);
  }
  // TakeCode and SaveRow look products up by code without naming a path, so the handle goes back
  // to it, after a failed walk too.
  NxSetDefaults(h, kProductKeyCode, -1);
  if (Ok(st) || st == nx::kKeyNotFound || st == nx::kEndOfFile) return 0;
  MsgDbError(st, 1, op, kProductFile, 0);
  return st;
}

SubItemRow SubItemList::NewRow() const {
  SubItemRow row;
  item_.MakeProduct(&row.product);
  return row;
}

// Reads by record position, not by key. The record also becomes current on the handle, which an
// update through Write needs.
bool SubItemList::ReadAt(uint32_t position, TagProduct* product) {
  uint32_t at = position;
  const int16_t st = NxRead(nx::kOpGetDirect, files_.product, &at, product, sizeof *product);
  if (Ok(st)) return true;
  MsgDbError(st, 1, nx::kOpGetDirect, kProductFile, 0);
  return false;
}

bool SubItemList::HasRight(int right) const {
  const int mode = right == kRightAddProduct ? kRightMessageOpen : kRightMessageChange;
  return UserHasRight(right, 0, SignedOnUserId().c_str(), mode);
}

bool SubItemList::TakeCode(SubItemRow& row, const std::string& code) {
  if (code.empty()) {
    MsgShow(kMsgSubItemCodeMissing, 1);
    return false;
  }
  if (code == Text(row.product.code, sizeof row.product.code)) return true;
  if (row.Listed()) {
    MsgShow(kMsgSubItemCodeFixed, 1);
    return false;
  }
  char key[nx::kMaxKeyLength + 1] = {};
  ItemCodeKey(key, code.c_str());
  TagProduct found{};
  const int16_t st = NxRead(nx::kOpGetEqual, files_.product, key, &found, sizeof found);
  const std::string master = Text(item_.pItem()->code, kMasterCodeSize);
  // Both branches that go on replace the whole product, so the row's warehouse is set aside here
  // and put back at the end.
  char warehouse[sizeof row.product.warehouseCode];
  std::memcpy(warehouse, row.product.warehouseCode, sizeof warehouse);
  if (st == nx::kKeyNotFound || (Ok(st) && found.activeFlag == kItemInactive)) {
    // A code that starts a new product must not be a service's already.
    ServiceRec service{};
    ItemCodeKey(key, code.c_str());
    if (NxRead(nx::kOpGetEqual, files_.service, key, &service, sizeof service) == nx::kOk) {
      MsgShow(kMsgSubItemIsService, 1);
      return false;
    }
    item_.MakeProduct(&row.product);
    ItemCodeForm(row.product.code, code);
  } else if (!Ok(st)) {
    MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
    return false;
  } else {
    // For master M1, a product owned by M2 raises the question, one owned by M1 is refused as
    // listed, and one with no owner goes straight on to ValidSubItem.
    const std::string owner = Text(found.masterItemCode, sizeof found.masterItemCode);
    if (!owner.empty() && owner != master) {
      int choice = 1;
      if (MsgAsk(kMsgSubItemOtherMaster, 1, &choice, kButtonsYesNo) != 0 || choice == 1) return false;
    } else if (owner == master) {
      MsgShow(kMsgSubItemListed, 1);
      return false;
    }
    if (!item_.ValidSubItem(found)) {
      MsgShow(kMsgSubItemFractions, 1);
      return false;
    }
    row.product = found;
    MasterItemCodeForm(row.product.masterItemCode, master);
  }
  std::memcpy(row.product.warehouseCode, warehouse, sizeof warehouse);
  return true;
}

bool SubItemList::TakeWarehouse(SubItemRow& row, const std::string& code) {
  if (!code.empty()) {
    char key[nx::kMaxKeyLength + 1] = {};
    WarehouseCodeForm(key, code);
    // The read just proves that the code exists, so a buffer shorter than the record will do: Ok
    // accepts the length status.
    uint8_t wh[64] = {};
    const int16_t st = NxRead(nx::kOpGetEqual, files_.warehouse, key, wh, sizeof wh);
    if (st == nx::kKeyNotFound) {
      MsgShow(kMsgSubItemWarehouseUnknown, 1);
      return false;
    }
    if (!Ok(st)) {
      MsgDbError(st, 1, nx::kOpGetEqual, kWarehouseFile, 0);
      return false;
    }
  }
  WarehouseCodeForm(row.product.warehouseCode, code);
  return true;
}

// Writes the row's product on the product handle's current record (update)
// or as a new one (insert), with its audit entry, and takes its position.
bool SubItemList::Write(int16_t op, SubItemRow& row) {
  const std::string code = Text(row.product.code, sizeof row.product.code);
  char key[nx::kMaxKeyLength + 1] = {};
  ItemCodeKey(key, code.c_str());
  const int16_t st =
      audit_.ADbModify(kEntityProduct, code.c_str(), op, files_.product, key, &row.product, sizeof row.product, -1);
  if (st == nx::kConflict && row.Listed()) {
    // Another station's change stands: the row shows it.
    MsgDbError(st, 1, op, kProductFile, 0);
    // The stored copy is refreshed along with the row, so the next save compares with what is now
    // on file.
    if (ReadAt(row.position, &row.stored)) row.product = row.stored;
    return false;
  }
  if (st != nx::kOk) {
    if (!audit_.EntryFailureShown()) MsgDbError(st, 1, op, kProductFile, 0);
    return false;
  }
  uint32_t position = 0;
  if (const int16_t at = NxPosition(nx::kOpGetPosition, files_.product, &position); at != nx::kOk) {
    MsgDbError(at, 1, nx::kOpGetPosition, kProductFile, 0);
    return false;
  }
  row.position = position;
  row.stored = row.product;
  return true;
}

bool SubItemList::SaveRow(SubItemRow& row, bool departmentMode) {
  const std::string code = Text(row.product.code, sizeof row.product.code);
  if (code.empty()) {
    MsgShow(kMsgSubItemCodeMissing, 1);
    return false;
  }
  if (Text(row.product.warehouseCode, sizeof row.product.warehouseCode).empty()) {
    MsgShow(kMsgSubItemWarehouseMissing, 1);
    return false;
  }
  if (departmentMode && Text(row.product.departmentCode, sizeof row.product.departmentCode).empty()) {
    MsgShow(kMsgSubItemDepartmentMissing, 1);
    return false;
  }
  if (row.Listed()) {
    // Nothing changed: no read, right or audit entry is needed.
    if (std::memcmp(&row.product, &row.stored, sizeof row.product) == 0) return true;
    TagProduct now{};
    // This read serves twice: it gives the bytes to compare with the stored copy and makes the
    // record current for the update. A change made after it is left to the conflict status in
    // Write.
    if (!ReadAt(row.position, &now)) return false;
    if (std::memcmp(&now, &row.stored, sizeof now) != 0) {
      MsgDbError(nx::kConflict, 1, nx::kOpUpdate, kProductFile, 0);
      // Both copies take the file's state, so the typed changes are dropped and a second save
      // finds nothing to write until the row is edited again.
      row.product = row.stored = now;
      return false;
    }
    if (!HasRight(kRightChangeProduct)) return false;
    return Write(nx::kOpUpdate, row);
  }
  // Looked up again, since another station may have added the product after TakeCode.
  char key[nx::kMaxKeyLength + 1] = {};
  ItemCodeKey(key, code.c_str());
  TagProduct found{};
  const int16_t st = NxRead(nx::kOpGetEqual, files_.product, key, &found, sizeof found);
  if (st == nx::kKeyNotFound) {
    if (!HasRight(kRightAddProduct)) return false;
    return Write(nx::kOpInsert, row);
  }
  if (!Ok(st)) {
    MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
    return false;
  }
  const std::string wh = Text(found.warehouseCode, sizeof found.warehouseCode);
  // A stored warehouse 01 against 02 in the row is asked about; a blank or equal one is not.
  // Answer 1 goes on, while the preset 2 or a failed question refuses the save.
  if (!wh.empty() && wh != Text(row.product.warehouseCode, sizeof row.product.warehouseCode)) {
    int choice = 2;
    if (MsgAsk(kMsgSubItemOtherWarehouse, 1, &choice, kButtonsYesNo) != 0 || choice != 1) return false;
  }
  if (!HasRight(kRightChangeProduct)) return false;
  // The answer was asked with no record held: the product is read again.
  if (const int16_t again = NxRead(nx::kOpGetEqual, files_.product, key, &found, sizeof found); !Ok(again)) {
    MsgDbError(again, 1, nx::kOpGetEqual, kProductFile, 0);
    return false;
  }
  // Attaching writes the record just read with six fields taken from the row; the others, such as
  // the note file name, stay as they are on file.
  std::memcpy(found.masterItemCode, row.product.masterItemCode, sizeof found.masterItemCode);
  std::memcpy(found.warehouseCode, row.product.warehouseCode, sizeof found.warehouseCode);
  std::memcpy(found.description, row.product.description, sizeof found.description);
  std::memcpy(found.bin, row.product.bin, sizeof found.bin);
  std::memcpy(found.departmentCode, row.product.departmentCode, sizeof found.departmentCode);
  found.salesPrice = row.product.salesPrice;
  row.product = found;
  return Write(nx::kOpUpdate, row);
}

bool SubItemList::Detach(size_t index) {
  if (index >= rows_.size()) return false;
  SubItemRow& row = rows_[index];
  if (!HasRight(kRightChangeProduct)) return false;
  // Reading over the row drops its unsaved edits, so the update changes just the two codes cleared
  // below.
  if (!ReadAt(row.position, &row.product)) return false;
  row.stored = row.product;
  std::memset(row.product.masterItemCode, 0, sizeof row.product.masterItemCode);
  std::memset(row.product.warehouseCode, 0, sizeof row.product.warehouseCode);
  if (!Write(nx::kOpUpdate, row)) return false;
  // The reference row points into rows_, so it must not be used past this point.
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

// Questions and opens come first, then the deletes in one transaction. In it st carries the first
// failure: each later step runs just while it is 0, and shown tells whether that failure has had
// its message.
bool SubItemList::Delete(size_t index) {
  if (index >= rows_.size()) return false;
  SubItemRow& row = rows_[index];
  TagProduct product{};
  if (!ReadAt(row.position, &product)) return false;
  // Asked before the transaction: no question waits inside it.
  if (!ProductRemovable(product, files_.assembly)) return false;
  if (!UserHasRight(kRightDeleteProduct, 0, SignedOnUserId().c_str(), kRightMessageChange)) return false;
  CKyUDFDPS udf(kProductFile);
  CProductBitmapTbl picture;
  if (!udf.Open()) return false;
  if (!picture.Open()) {
    udf.Close();
    return false;
  }
  const std::string code = Text(product.code, sizeof product.code);
  char key[nx::kMaxKeyLength + 1] = {};
  ItemCodeKey(key, code.c_str());
  TxnScope txn(kProductFile);
  int16_t st = static_cast<int16_t>(txn.Begin());
  // The transaction's begin and end report their own failures.
  bool shown = st != 0;
  // Read again inside the transaction: the delete takes what is stored now.
  uint32_t at = row.position;
  if (st == 0) st = NxRead(nx::kOpGetDirect, files_.product, &at, &product, sizeof product);
  if (st == 0) {
    st = audit_.ADbModify(kEntityProduct, code.c_str(), nx::kOpDelete, files_.product, key, &product,
                          sizeof product, -1);
    shown = st != 0 && audit_.EntryFailureShown();
  }
  // Runs after the product's own delete but before the commit, so a failure here undoes both.
  if (st == 0) st = ProductRowsDelete(product, {files_.itemDetail, files_.alt, files_.history}, udf, picture, false);
  if (st == 0) shown = (st = static_cast<int16_t>(txn.Commit())) != 0;
  txn.Abort();
  udf.Close();
  picture.Close();
  if (st != 0) {
    if (!shown) MsgDbError(st, 1, nx::kOpDelete, kProductFile, 0);
    return false;
  }
  // One byte longer than the field, so the name is terminated even when it fills the field.
  char note[sizeof product.noteFileName + 1] = {};
  std::memcpy(note, product.noteFileName, sizeof product.noteFileName);
  // A deleted file cannot be rolled back, so this waits until the commit has succeeded.
  if (note[0] != '\0') NoteFileDeleteAsk(note);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

/*
 * Puts the warehouse records on an edit form run by MaintFrame. WarehouseSettings gives the frame
 * the file, record and code sizes, messages and form position, and WarehouseFieldTable ties each
 * form field to its place in TagWarehouse. The overrides adapt the frame's steps: some keys are
 * switched off, the code exit keeps typed changes, and a deletion first asks WarehouseInUse
 * whether a product still carries the warehouse. EditWarehouses runs one screen object that lives
 * only for that call.
 */
#include "maint/warehouse/warehouse_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "lookups/flymaster.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/product_record.h"

namespace {

constexpr ENTITY_TYPE kEntityWarehouses = 16;

MaintFrame::Settings WarehouseSettings() {
  MaintFrame::Settings s;
  s.file = kWarehouseFile;
  s.recordLength = kWarehouseRecordSize;
  s.codeLength = kWarehouseCodeSize;
  s.padCode = true;
  s.menuCommand = kEditWarehousesCommand;
  s.commandRightWithCaller = true;
  s.deleteQuestion = kMsgWarehouseDeleteQuestion;
  s.emptyCodeMessage = kMsgWarehouseCodeMissing;
  s.entity = kEntityWarehouses;
  s.top = 5;
  s.left = 4;
  s.bottom = 18;
  s.right = 77;
  s.resource = "RSEditWarehouses";
  s.bindings = &WarehouseFieldTable();
  return s;
}

// The offset is counted from the start of lines, so Line(2) begins two entry sizes further on. The
// index is not checked here; the binding loop passes 0 to 3.
FieldMember Line(int line) {
  return {uint16_t(offsetof(TagWarehouse, lines) + line * sizeof(TagWarehouse::lines[0])),
          uint16_t(sizeof(TagWarehouse::lines[0]))};
}

// The code, four name and address lines, city, state, zip, and the block's
// other members.
FieldBindings WarehouseBindings() {
  using K = FieldKind;
  FieldBindings t = {FieldBind(1, K::kCode, FIELD_AT(TagWarehouse, code), "%-3sC", 1, 128).Dict(1)};
  for (int line = 0; line < 4; ++line)
    t.push_back(FieldBind(2 + line, K::kText, Line(line), "%-30s", 1, 144).Dict(line < 2 ? 2 + line : 0));
  t.push_back(FieldBind(6, K::kText, FIELD_AT(TagWarehouse, city), "%-15s", 1, 144));
  t.push_back(FieldBind(7, K::kText, FIELD_AT(TagWarehouse, state), "%-3s", 1, 144));
  t.push_back(FieldBind(8, K::kText, FIELD_AT(TagWarehouse, zip), "%-10s", 1, 144));
  t.push_back(FieldBind(9, K::kText, FIELD_AT(TagWarehouse, country), "%-15s", 1, 144));
  t.push_back(FieldBind(10, K::kText, FIELD_AT(TagWarehouse, extra), "%-15s", 1, 144));
  t.push_back(FieldBind(11, K::kText, FIELD_AT(TagWarehouse, phone), "%-15s", 1, 144));
  t.push_back(FieldBind(12, K::kText, FIELD_AT(TagWarehouse, phone2), "%-15s", 1, 144));
  t.push_back(FieldBind(13, K::kText, FIELD_AT(TagWarehouse, fax), "%-15s", 1, 144));
  t.push_back(FieldBind(14, K::kText, FIELD_AT(TagWarehouse, email), "%-15s", 1, 144));
  return t;
}

}  // namespace

// True means the warehouse must stay. A product file that cannot be opened or read also gives
// true, so a deletion goes ahead only when the read has shown that no product has the key.
bool WarehouseInUse(const char* code) {
  FileHandle products;
  if (products.Open(kProductFile, nx::kModeNormal, OpenReport::kAll) != 0) return true;
  // The product file's own warehouse key: one read, however many products.
  NxSetDefaults(products.get(), kProductKeyWarehouse, -1);
  char key[nx::kMaxKeyLength] = {};
  WarehouseCodeForm(key, std::string_view(code, strnlen(code, kWarehouseCodeSize)));
  TagProduct product{};
  int16_t st = NxRead(nx::kOpGetEqual, products.get(), key, &product, sizeof product);
  // A product record longer than the buffer still proves that the key exists, so this status
  // counts as found.
  if (st == nx::kDataBufferLength) st = 0;
  if (st == nx::kKeyNotFound) return false;
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
    return true;
  }
  MsgShow(kMsgWarehouseInUse, 1);
  return true;
}

WarehouseScreen::WarehouseScreen() : MaintFrame(WarehouseSettings()) {}

int32_t WarehouseScreen::Start() {
  const int32_t r = MaintFrame::Start();
  PkKeyEnable(&form.keys, kPkKeyF8, false);
  PkKeyEnable(&form.keys, kPkKeyF9, false);
  return r;
}

bool WarehouseScreen::PickList(const char* text) {
  return FlyWarehouses(text, 0, FileHandle(), Record(), 5, 6, 13, 67, nullptr);
}

int32_t WarehouseScreen::Lookup() {
  const int32_t r = MaintFrame::Lookup();
  // A caller's one record is not deleted from a list it did not open.
  if (r == kPkAccepted && Caller()) PkKeyEnable(&form.keys, kPkKeyF6, false);
  return r;
}

int32_t WarehouseScreen::DeleteChecks() {
  // The buffer starts zeroed and one byte less than its size is copied, so the code stays
  // terminated even when the record's field is full.
  char code[kWarehouseCodeSize] = {};
  std::memcpy(code, Warehouse().code, sizeof code - 1);
  // WarehouseInUse has already shown its message or the file error, so staying needs no second one
  // here.
  return WarehouseInUse(code) ? kPkStay : 0;
}

// Back on the code of the record on the form (Enter past the last field
// wraps to it): what was typed stays.
int32_t WarehouseScreen::CodeExit() {
  const std::string typed = PkFieldText(Fields(), 1);
  // The base exit is skipped only when the code is unchanged and the form holds a new record or
  // one with a read position. An empty or different code takes the normal path.
  if (!typed.empty() && typed == FieldTextOf(Warehouse().code, sizeof Warehouse().code) && (NewRecord() || ReadPosition() != 0)) return kPkGoOn;
  return MaintFrame::CodeExit();
}

const FieldBindings& WarehouseFieldTable() {
  // Built on the first call and kept until the program ends, because the settings hold a pointer
  // to this table.
  static const FieldBindings table = WarehouseBindings();
  return table;
}

int32_t EditWarehouses(TagLookUp* caller) {
  WarehouseScreen screen;
  return screen.Run(caller);
}

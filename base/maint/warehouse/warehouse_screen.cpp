#include "maint/warehouse/warehouse_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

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
  s.fieldDefinition = kWarehouseFieldDefinition;
  s.fieldRoom = 22;
  return s;
}

struct Member {
  int field;
  char* text;
  size_t size;
};

}  // namespace

bool WarehouseInUse(const char* code) {
  FileHandle products;
  if (products.Open(kProductFile, nx::kModeNormal, OpenReport::kAll) != 0) return true;
  // The product file's own warehouse key: one read, however many products.
  NxSetDefaults(products.get(), kProductKeyWarehouse, -1);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, code, strnlen(code, kWarehouseCodeSize));
  TagProduct product{};
  int16_t st = NxRead(nx::kOpGetEqual, products.get(), key, &product, sizeof product);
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

void WarehouseScreen::Show() {
  TagWarehouse& w = Warehouse();
  FieldTableEntry* f = Fields();
  const Member members[] = {{1, w.code, sizeof w.code},         {2, w.lines[0], 41},
                            {3, w.lines[1], 41},                {4, w.lines[2], 41},
                            {5, w.lines[3], 41},                {6, w.city, sizeof w.city},
                            {7, w.state, sizeof w.state},       {8, w.zip, sizeof w.zip},
                            {9, w.country, sizeof w.country},   {10, w.extra, sizeof w.extra},
                            {11, w.phone, sizeof w.phone},      {12, w.phone2, sizeof w.phone2},
                            {13, w.fax, sizeof w.fax},          {14, w.email, sizeof w.email}};
  for (const Member& m : members) PkFieldSet(f, m.field, FieldTextOf(m.text, m.size).c_str());
  PkFieldRedisplay(f, 0);
}

int32_t WarehouseScreen::Collect() {
  TagWarehouse& w = Warehouse();
  const FieldTableEntry* f = Fields();
  FieldTake(w.code, f, 1);
  for (int line = 0; line < 4; ++line) FieldTake(w.lines[line], f, 2 + line);
  FieldTake(w.city, f, 6);
  FieldTake(w.state, f, 7);
  FieldTake(w.zip, f, 8);
  FieldTake(w.country, f, 9);
  FieldTake(w.extra, f, 10);
  FieldTake(w.phone, f, 11);
  FieldTake(w.phone2, f, 12);
  FieldTake(w.fax, f, 13);
  FieldTake(w.email, f, 14);
  return 0;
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
  char code[kWarehouseCodeSize] = {};
  std::memcpy(code, Warehouse().code, sizeof code - 1);
  return WarehouseInUse(code) ? kPkStay : 0;
}

// Back on the code of the record on the form (Enter past the last field
// wraps to it): what was typed stays.
int32_t WarehouseScreen::CodeExit() {
  const std::string typed = PkFieldText(Fields(), 1);
  if (!typed.empty() && typed == FieldTextOf(Warehouse().code, sizeof Warehouse().code) && (NewRecord() || ReadPosition() != 0)) return kPkGoOn;
  return MaintFrame::CodeExit();
}

int32_t EditWarehouses(TagLookUp* caller) {
  WarehouseScreen screen;
  return screen.Run(caller);
}

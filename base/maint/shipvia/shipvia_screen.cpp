#include "maint/shipvia/shipvia_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/screenfields.h"
#include "lookups/flymaster.h"
#include "maint/maintframe.h"
#include "panelkit/text.h"

namespace {

constexpr int kCommandShipVia = 136;

struct ShipViaTable {
  FieldTableEntry fields[5]{};
  ShipViaTable() {
    auto set = [&](int n, int row, int column, const char* format, int16_t help, int16_t options) {
      fields[n - 1] = FieldMake(n, row, column, format, help, options);
    };
    set(kShipViaFieldCode, 1, 7, "%-15sC", 1181, 128);
    set(kShipViaFieldName, 3, 14, "%-40s", 1182, 144);
    set(kShipViaFieldLine2, 4, 14, "%-40s", 1183, 144);
    set(kShipViaFieldPhone, 5, 14, "(nnn) nnn-nnnn", 1184, 144);
  }
};
const ShipViaTable kTable;

MaintFrame::Settings ShipViaSettings() {
  MaintFrame::Settings s;
  s.file = kShipViaFile;
  s.recordLength = kShipViaRecordSize;
  s.codeLength = sizeof(ShipViaRec::code);
  s.menuCommand = kCommandShipVia;
  s.commandRightWithCaller = true;
  s.deleteQuestion = kMsgShipViaDeleteQuestion;
  s.emptyCodeMessage = kMsgShipViaCodeMissing;
  s.conflictField = kShipViaFieldCode;
  s.entity = static_cast<ENTITY_TYPE>(kAuditEntityShipVia);
  s.colorsKind = 2;
  s.top = 3;
  s.left = 12;
  s.bottom = 10;
  s.right = 68;
  s.resource = "RSEditShipVia";
  s.fields = kTable.fields;
  return s;
}

std::string Text(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

void Put(char* out, size_t size, const std::string& text) {
  std::memset(out, 0, size);
  std::memcpy(out, text.data(), std::min(text.size(), size - 1));
}

// The ship-via screen's state: its record is its own, never the caller's.
class ShipViaEditor : public MaintFrame {
 public:
  ShipViaEditor() : MaintFrame(ShipViaSettings()) {}
  ShipViaRec& Rec() { return *reinterpret_cast<ShipViaRec*>(Record()); }

  void Defaults(uint8_t* record) override {
    std::memset(record, 0, kShipViaRecordSize);
    auto* r = reinterpret_cast<ShipViaRec*>(record);
    Put(r->phone, sizeof r->phone, kShipViaPhoneMask);
  }
  void Show() override {
    const ShipViaRec& r = Rec();
    PkFieldSet(Fields(), kShipViaFieldCode, Text(r.code, sizeof r.code).c_str());
    PkFieldSet(Fields(), kShipViaFieldName, Text(r.name, sizeof r.name).c_str());
    PkFieldSet(Fields(), kShipViaFieldLine2, Text(r.line2, sizeof r.line2).c_str());
    PkFieldSet(Fields(), kShipViaFieldPhone, Text(r.phone, sizeof r.phone).c_str());
    PkFieldRedisplay(Fields(), 0);
  }
  int32_t Collect() override {
    ShipViaRec& r = Rec();
    Put(r.code, sizeof r.code, PkFieldText(Fields(), kShipViaFieldCode));
    Put(r.name, sizeof r.name, PkFieldText(Fields(), kShipViaFieldName));
    Put(r.line2, sizeof r.line2, PkFieldText(Fields(), kShipViaFieldLine2));
    Put(r.phone, sizeof r.phone, PkFieldText(Fields(), kShipViaFieldPhone));
    return 0;
  }
  bool PickList(const char* text) override {
    return FlyShipVia(text, 0, FileHandle(), Record(), 5, 6, 13, 67, nullptr);
  }
  void MoreKeys() override { PkKeyUnbind(&form.keys, kPkKeyF8); }
};

}  // namespace

int32_t EditShipVia(TagLookUp* caller) {
  ShipViaEditor editor;
  if (!caller || !caller->data) {
    editor.Run(nullptr);
    return 0;
  }
  // The screen works on a copy: the caller's buffer is read once (F9) and
  // never written; a caller wanting the saved record reads it again.
  ShipViaRec own{};
  editor.Defaults(reinterpret_cast<uint8_t*>(&own));
  int32_t* cell = static_cast<int32_t*>(caller->work);
  if (cell && *cell == kPkKeyF9 && caller->data->record) std::memcpy(&own, caller->data->record, sizeof own);
  LookupDataBlock data = *caller->data;
  data.record = &own;
  TagLookUp block = *caller;
  block.data = &data;
  return editor.Run(&block);
}

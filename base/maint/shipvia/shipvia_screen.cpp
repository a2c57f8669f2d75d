/*
 * Maintains ship-via records with MaintFrame doing the work and ShipViaEditor supplying the
 * defaults, the pick list and the keys. EditShipVia runs the editor directly when there is no
 * caller data. For a caller it builds a private record and passes the frame copies of the lookup
 * blocks that point to it, so edits stay out of the caller's buffer.
 */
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

FieldBindings ShipViaBindings() {
  using K = FieldKind;
  return {
      FieldBind(kShipViaFieldCode, K::kCode, FIELD_AT(ShipViaRec, code), "%-15sC", 1181, 128).Dict(1),
      FieldBind(kShipViaFieldName, K::kText, FIELD_AT(ShipViaRec, name), "%-40s", 1182, 144).Dict(2),
      FieldBind(kShipViaFieldLine2, K::kText, FIELD_AT(ShipViaRec, line2), "%-40s", 1183, 144).Dict(3),
      FieldBind(kShipViaFieldPhone, K::kText, FIELD_AT(ShipViaRec, phone), "(nnn) nnn-nnnn", 1184, 144).Dict(4),
  };
}

}  // namespace

const FieldBindings& ShipViaFieldTable() {
  // Built on first use and kept for the whole run, so the pointer stored in the settings stays
  // valid.
  static const FieldBindings table = ShipViaBindings();
  return table;
}

namespace {

MaintFrame::Settings ShipViaSettings() {
  MaintFrame::Settings s;
  s.file = kShipViaFile;
  s.recordLength = kShipViaRecordSize;
  s.codeLength = sizeof(ShipViaRec::code);
  s.padCode = true;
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
  s.bindings = &ShipViaFieldTable();
  return s;
}

// The ship-via screen's state: its record is its own, never the caller's.
class ShipViaEditor : public MaintFrame {
 public:
  ShipViaEditor() : MaintFrame(ShipViaSettings()) {}
  ShipViaRec& Rec() { return *reinterpret_cast<ShipViaRec*>(Record()); }

  // Zeroes the whole record and puts the phone mask in place. EditShipVia also calls it on its own
  // record, so a caller's new entry starts from the same defaults.
  void Defaults(uint8_t* record) override {
    std::memset(record, 0, kShipViaRecordSize);
    auto* r = reinterpret_cast<ShipViaRec*>(record);
    PkTextCopy(r->phone, sizeof r->phone, kShipViaPhoneMask);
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
  // F9 in the caller's work cell brings the caller's record in; with another key, or no cell, the
  // defaults stay. The copy takes a full ShipViaRec, so the caller's buffer must be at least that
  // long.
  if (cell && *cell == kPkKeyF9 && caller->data->record) std::memcpy(&own, caller->data->record, sizeof own);
  // Both blocks are shallow copies and only the record pointer is replaced; the other pointers
  // still lead to the caller's data. The copies are locals, which is enough because Run uses them
  // before this function returns.
  LookupDataBlock data = *caller->data;
  data.record = &own;
  TagLookUp block = *caller;
  block.data = &data;
  return editor.Run(&block);
}

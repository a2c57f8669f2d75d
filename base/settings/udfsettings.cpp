#include "settings/udfsettings.h"

#include <vector>

#include "core/entryform.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/udflabels.h"
#include "panelkit/panelkit.h"

namespace {

struct UDFSettingsScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(UDFSettingsFieldTable());
};

// The label manager is a process-wide object: it goes when the screen ends,
// whichever way it ends.
struct ManagerScope {
  bool ok = CKyUDFSMngr::Initialize();
  ~ManagerScope() { CKyUDFSMngr::Destroy(); }
};

int32_t UDFSettingsInit(TagForm* form) {
  CKyUDFSMngr::CustStructToScreen(form, kUDFSettingsFirstCust);
  CKyUDFSMngr::VendStructToScreen(form, kUDFSettingsFirstVend);
  CKyUDFSMngr::ProdStructToScreen(form, kUDFSettingsFirstProd);
  CKyUDFSMngr::ServStructToScreen(form, kUDFSettingsFirstServ);
  return kPkGoOn;
}

// The records are written one after another; a failure keeps the form open
// with what was typed, the records before it staying written.
int32_t UDFSettingsSave(TagForm* form) {
  CKyUDFSMngr::CustScreenToStruct(form, kUDFSettingsFirstCust);
  CKyUDFSMngr::VendScreenToStruct(form, kUDFSettingsFirstVend);
  CKyUDFSMngr::ProdScreenToStruct(form, kUDFSettingsFirstProd);
  CKyUDFSMngr::ServScreenToStruct(form, kUDFSettingsFirstServ);
  if (CKyUDFSMngr::UpdateCust() && CKyUDFSMngr::UpdateVend() && CKyUDFSMngr::UpdateProd() &&
      CKyUDFSMngr::UpdateServ())
    return kPkEnd;
  return kPkStay;
}

}  // namespace

// The label manager fills and reads the fields; their places come from the
// screen layout.
const FieldBindings& UDFSettingsFieldTable() {
  static const FieldBindings table = [] {
    FieldBindings t;
    for (int i = 0; i < kUDFSettingsFields; ++i) t.push_back(FieldUnbound(i + 1, "%-30s", kUDFSettingsHelp));
    return t;
  }();
  return table;
}

int EditUDFSettings() {
  UDFSettingsScreen screen;
  screen.form.controller = &screen;
  TagForm& form = screen.form;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen.fields.data(), 1)) {
    PkSessionEnd(&form);
    return 0;
  }
  {
    ManagerScope manager;
    if (!manager.ok) {
      PkSessionEnd(&form);
      return 0;
    }
    EntryFormRun(&form, {"RSUDFSettings", 1, 1, 20, 70, kKeysF10Save, kColorsEntry}, {{kPkKeyF10, UDFSettingsSave}},
                 UDFSettingsInit, EntryFormLeave);
  }
  PkSessionEnd(&form);
  return 1;
}

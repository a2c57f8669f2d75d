#include "settings/udfsettings.h"

#include <cstdio>

#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/udflabels.h"
#include "panelkit/panelkit.h"

namespace {

struct UDFSettingsScreen : PkFormController {
  TagForm form{};
  FieldTableEntry fields[kUDFSettingsFields + 1]{};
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

int32_t UDFSettingsLeave(TagForm* form) { return ScreenConfirmLeave(form) ? kPkEnd : kPkStay; }

// Positions come from the screen resource.
void FieldTableBuild(FieldTableEntry* t) {
  for (int i = 0; i < kUDFSettingsFields; ++i) {
    t[i].number = static_cast<uint8_t>(i + 1);
    std::snprintf(t[i].format, sizeof t[i].format, "%s", "%-30s");
    t[i].help = kUDFSettingsHelp;
  }
}

}  // namespace

int EditUDFSettings() {
  UDFSettingsScreen screen;
  screen.form.controller = &screen;
  FieldTableBuild(screen.fields);
  TagForm& form = screen.form;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen.fields, 1)) {
    PkSessionEnd(&form);
    return 0;
  }
  {
    ManagerScope manager;
    if (!manager.ok) {
      PkSessionEnd(&form);
      return 0;
    }
    ScreenColorsGet(form.window.colors, kColorsEntry);
    std::snprintf(form.window.resource, sizeof form.window.resource, "RSUDFSettings");
    if (PkWindowOpen(&form.window, 1, 1, 20, 70, kPkFrameDouble, 1, 32, nullptr) == 0) {
      PkWindowPrepare(&form.window);
      ScreenKeysInit(&form.keys, kKeysF10Save, 0);
      PkKeyBind(&form.keys, kPkKeyF10, UDFSettingsSave);
      PkKeyFinish(&form.keys);
      form.startRoutine = UDFSettingsInit;
      form.leaveRoutine = UDFSettingsLeave;
      PkFormRun(&form);
      PkWindowClose(&form.window);
    }
  }
  PkSessionEnd(&form);
  return 1;
}

#include "settings/udfsettings.h"

#include <cstdio>
#include <vector>

#include "core/entryform.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/udflabels.h"
#include "panelkit/keys.h"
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

// Two pages on the same places: customers and vendors, then products and
// services. Moving on from the last field of a page, PgDn or PgUp turns it.
constexpr int kPageFields = 2 * 12;
constexpr const char* kPageHeads[2][2] = {{"Customers", "Vendors"}, {"Products", "Services"}};
constexpr int kHeadRow = 1, kHeadColumn[2] = {2, 36};

void PageShow(TagForm* form, int page) {
  for (int n = 1; n <= kUDFSettingsFields; ++n) PkFieldShow(form->fields, n, (n - 1) / kPageFields == page);
  for (int i = 0; i < 2; ++i) {
    char head[31];
    std::snprintf(head, sizeof head, "%-30s", kPageHeads[page][i]);
    PkWindowWrite(&form->window, kHeadRow, kHeadColumn[i], form->window.colors[kPkColorText], head);
  }
  PkFieldRedisplay(form->fields, 0);
  PkFieldCursor(form->fields, page * kPageFields + 1);
}

int32_t PageDown(TagForm* form) {
  PageShow(form, 1);
  return kPkCursorPlaced;
}

int32_t PageUp(TagForm* form) {
  PageShow(form, 0);
  return kPkCursorPlaced;
}

// The last field of a page leads on to the other page's first.
int32_t PageEndExit(TagForm* form) {
  const int32_t key = form->lastKey;
  if (key != kPkKeyEnter && key != kPkKeyTab && key != kPkKeyDown) return kPkGoOn;
  PageShow(form, PkFieldCurrent(form) == kPageFields ? 1 : 0);
  return kPkCursorPlaced;
}

int32_t UDFSettingsInit(TagForm* form) {
  PageShow(form, 0);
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
    for (int i = 0; i < kUDFSettingsFields; ++i) {
      t.push_back(FieldUnbound(i + 1, "%-30s", kUDFSettingsHelp));
      if ((i + 1) % kPageFields == 0) t.back().OnExit(&PageEndExit);
    }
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
    EntryFormRun(&form, {"RSUDFSettings", 1, 1, 20, 70, kKeysF10Save, kColorsEntry}, {{kPkKeyF10, UDFSettingsSave}, {kPkKeyPgDn, PageDown}, {kPkKeyPgUp, PageUp}},
                 UDFSettingsInit, ScreenLeaveRoutine);
  }
  PkSessionEnd(&form);
  return 1;
}

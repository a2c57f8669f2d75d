// The prompt for the cost-of-goods-sold account of a physical inventory.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/screenkeys.h"
#include "lookups/flymaster.h"
#include "maint/account/account_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/interfacepref_record.h"

namespace {

constexpr int kCgsDefinition = 46;
constexpr int kCgsRoom = 2;
constexpr int kAccountField = 1;

struct CgsScreen : PkFormController {
  TagForm form{};
  FieldTableEntry fields[kCgsRoom + 1]{};
  InterfacePref iface{};
};

CgsScreen* Of(TagForm* form) { return PkController<CgsScreen>(form); }

int32_t CgsCheck(TagForm* form) {
  CgsScreen* s = Of(form);
  if (!s) return kPkStay;
  const std::string text = PkFieldText(s->fields, kAccountField);
  if (text.empty()) {
    MsgShow(kMsgAcctNumberMissing, 1);
    return kPkStay;
  }
  char key[nx::kMaxKeyLength] = {};
  PkTextPadCopy(key, text.c_str(), kAccountNumberSize - 1);
  TagAccount a{};
  const int16_t h = form->handles[0];
  NxSetDefaults(h, kAcctKeyNumber, -1);
  const int16_t st = NxRead(nx::kOpGetEqual, h, key, &a, sizeof a);
  if (st == nx::kKeyNotFound) {
    MsgShow(kMsgAcctParentMissing, 1);
    return kPkStay;
  }
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
    return kPkStay;
  }
  if (a.accountClass == kAcctClassGroup) {
    MsgShow(kMsgAcctCgsGeneral, 1);
    return kPkStay;
  }
  if (AcctUsedByCustVend(a.accountNumber, &s->iface)) return kPkStay;
  if (AcctIsDifference(text.c_str())) {
    MsgShow(kMsgAcctCgsDifference, 1);
    return kPkStay;
  }
  return kPkEnd;
}

int32_t CgsLookup(TagForm* form) {
  CgsScreen* s = Of(form);
  if (!s) return kPkStay;
  TagAccount picked{};
  const std::string text = PkFieldText(s->fields, kAccountField);
  if (!FlyAccounts(text.c_str(), 0, form->handles[0], &picked, 4, 13, 13, 54, nullptr, 1)) return kPkStay;
  std::string number(picked.accountNumber, strnlen(picked.accountNumber, kAccountNumberSize - 1));
  while (!number.empty() && number.back() == ' ') number.pop_back();
  PkFieldSet(s->fields, kAccountField, number.c_str());
  PkFieldRedisplay(s->fields, kAccountField);
  return kPkAccepted;
}

int32_t CgsStart(TagForm*) { return kPkGoOn; }

}  // namespace

int32_t CGSEntryPrompt(char* buffer) {
  if (!buffer) return 0;
  CgsScreen screen;
  if (PrefRead(0, &screen.iface) != 0) return 0;
  int count = 0;
  if (PkFieldTableSetup(screen.fields, kCgsDefinition, int(sizeof screen.fields), &count) != 0) return 0;
  for (FieldTableEntry& f : screen.fields)
    if (f.number == kAccountField) f.exitRoutine = &CgsCheck;

  TagForm& form = screen.form;
  form.controller = &screen;
  if (FilesOpen(form.handles, kAcctFile, 0) != 0) return 0;
  PkSessionStart(&form);
  auto finish = [&](bool window) {
    if (window) PkWindowClose(&form.window);
    PkSessionEnd(&form);
    FilesClose(form.handles);
  };
  if (!PkTemplateLoad(&form, screen.fields, kAccountField)) {
    finish(false);
    return 0;
  }
  ScreenColorsGet(form.window.colors, kColorsEntry);
  if (PkWindowOpen(&form.window, 5, 14, 7, 66, kPkFrameDouble, 1, 32, nullptr) != 0) {
    finish(false);
    return 0;
  }
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSCGSEntryPrompt");
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, 1, 0);
  PkKeyBind(&form.keys, kPkKeyF5, &CgsLookup);
  PkKeyBind(&form.keys, kPkKeyF10, &CgsCheck);
  PkKeyFinish(&form.keys);
  form.startRoutine = &CgsStart;
  PkFormRun(&form);
  int32_t result = 0;
  if (!PkFormEscaped(&form)) {
    const std::string text = PkFieldText(screen.fields, kAccountField);
    std::memset(buffer, 0, kAccountNumberSize);
    PkTextPadCopy(buffer, text.c_str(), kAccountNumberSize - 1);
    result = 1;
  }
  finish(true);
  return result;
}

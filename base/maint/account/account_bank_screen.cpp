// Bank settings of a detail bank account: the next transaction number and
// the next printed check number.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "maint/account/account_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "posting/ledger/acctutil.h"

namespace {

enum BankField { kNumber = 1, kDescription = 2, kNextTrans = 3, kNextCheck = 4 };

FieldTableEntry Entry(uint8_t number, uint8_t row, uint8_t column, const char* format, int16_t help, uint8_t mode) {
  return FieldMake(number, row, column, format, help, 0, mode);
}

const FieldTableEntry kBankFields[] = {
    Entry(kNumber, 0, 0, "%-10sC", 1, 1),
    Entry(kDescription, 0, 0, "%-25s", 1, 1),
    Entry(kNextTrans, 4, 23, "nnnnnnnn", 44, 0),
    Entry(kNextCheck, 5, 23, "nnnnnnnn", 44, 0),
    FieldTableEntry{},
};

struct BankScreen : PkFormController {
  TagForm form{};
  FieldTableEntry fields[sizeof kBankFields / sizeof kBankFields[0]]{};
  int16_t handle = 0;
  TagAccount* account = nullptr;
};

BankScreen* Of(TagForm* form) { return PkController<BankScreen>(form); }

std::string Text(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

int32_t BankStart(TagForm* form) {
  BankScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const TagAccount& a = *s->account;
  PkFieldSet(s->fields, kNumber, Text(a.accountNumber, sizeof a.accountNumber).c_str());
  PkFieldSet(s->fields, kDescription, Text(a.description, sizeof a.description).c_str());
  PkFieldSet(s->fields, kNextTrans, std::to_string(a.nextTransNumber).c_str());
  PkFieldSet(s->fields, kNextCheck, std::to_string(a.nextCheckNumber).c_str());
  PkFieldRedisplay(s->fields, 0);
  return kPkGoOn;
}

int32_t BankSave(TagForm* form) {
  BankScreen* s = Of(form);
  if (!s) return kPkStay;
  TagAccount& a = *s->account;
  a.nextTransNumber = static_cast<int32_t>(std::strtol(PkFieldText(s->fields, kNextTrans).c_str(), nullptr, 10));
  a.nextCheckNumber = static_cast<int32_t>(std::strtol(PkFieldText(s->fields, kNextCheck).c_str(), nullptr, 10));
  const int16_t st = NxWrite(nx::kOpUpdate, s->handle, nullptr, &a, sizeof a);
  if (st == nx::kOk) return kPkEnd;
  MsgDbError(st, 1, nx::kOpUpdate, kAcctFile, 0);
  if (st != 80 && st != nx::kDuplicateKey) return kPkStay;
  // Changed at another station: show the account as it is now.
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, a.accountNumber, sizeof a.accountNumber);
  const int16_t path = [&] {
    int16_t p = 0, l = -1;
    NxGetDefaults(s->handle, &p, &l);
    NxSetDefaults(s->handle, kAcctKeyNumber, -1);
    return p;
  }();
  const int16_t rs = NxRead(nx::kOpGetEqual, s->handle, key, &a, sizeof a);
  NxSetDefaults(s->handle, path, -1);
  if (rs != nx::kOk) {
    MsgDbError(rs, 1, nx::kOpGetEqual, kAcctFile, 0);
    return kPkEnd;
  }
  return kPkStartOver;
}

}  // namespace

int32_t EditAcctBank(int16_t handle, TagAccount* account) {
  if (!account) return kPkStay;
  if (account->nextTransNumber == 0) account->nextTransNumber = 1;
  if (account->nextCheckNumber == 0) account->nextCheckNumber = 1;
  BankScreen screen;
  screen.handle = handle;
  screen.account = account;
  std::memcpy(screen.fields, kBankFields, sizeof kBankFields);
  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen.fields, kNextTrans)) {
    PkSessionEnd(&form);
    return kPkStay;
  }
  ScreenColorsGet(form.window.colors, kColorsSubEntry);
  if (PkWindowOpen(&form.window, 5, 20, 12, 65, kPkFrameDouble, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return kPkStay;
  }
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSEditAcctBank");
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, 0, 0);
  PkKeyBind(&form.keys, kPkKeyF10, &BankSave);
  PkKeyFinish(&form.keys);
  form.startRoutine = &BankStart;
  form.leaveRoutine = &ScreenConfirmLeave;
  PkFormRun(&form);
  const bool escaped = PkFormEscaped(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return escaped ? kPkStay : kPkStartOver;
}

// Bank settings of a detail bank account: the next transaction number and
// the next printed check number.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "maint/account/account_screen.h"
#include "maint/subform.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "posting/ledger/acctutil.h"

namespace {

// Shows two counters of the caller's account record and writes them back on F10. EditAcctBank
// prepares the record and runs a BankScreen, BankStart fills the fields from memory, and BankSave
// collects them into that same record and updates the file. When the update reports a conflicting
// change, the record is replaced by the copy on file and the form starts over.
enum BankField { kNumber = 1, kDescription = 2, kNextTrans = 3, kNextCheck = 4 };

FieldBindings BankBindings() {
  using K = FieldKind;
  return {
      FieldBind(kNumber, K::kCode, FIELD_AT(TagAccount, accountNumber), "%-10sC").Display().Dict(1),
      FieldBind(kDescription, K::kText, FIELD_AT(TagAccount, description), "%-25s").Display().Dict(3),
      FieldBind(kNextTrans, K::kInt32, FIELD_AT(TagAccount, nextTransNumber), "nnnnnnnn", 44).Dict(12),
      FieldBind(kNextCheck, K::kInt32, FIELD_AT(TagAccount, nextCheckNumber), "nnnnnnnn", 44).Dict(11),
  };
}

struct BankScreen : SubForm {
  BankScreen() : SubForm(AcctBankFieldTable()) {}
  int16_t handle = 0;
  // Points at the caller's record, so collected values are in it even when the update then fails.
  TagAccount* account = nullptr;
};

BankScreen* Of(TagForm* form) { return PkController<BankScreen>(form); }

int32_t BankStart(TagForm* form) {
  BankScreen* s = Of(form);
  if (!s) return kPkGoOn;
  ShowFields(s->Fields(), AcctBankFieldTable(), s->account);
  PkFieldRedisplay(s->Fields(), 0);
  return kPkGoOn;
}

int32_t BankSave(TagForm* form) {
  BankScreen* s = Of(form);
  if (!s) return kPkStay;
  TagAccount& a = *s->account;
  CollectFields(s->Fields(), AcctBankFieldTable(), &a);
  const int16_t st = NxWrite(nx::kOpUpdate, s->handle, nullptr, &a, sizeof a);
  if (st == nx::kOk) return kPkEnd;
  MsgDbError(st, 1, nx::kOpUpdate, kAcctFile, 0);
  // Any other failure keeps the form open with the typed values. These two statuses mean the copy
  // in memory can no longer be written as it is.
  if (st != 80 && st != nx::kDuplicateKey) return kPkStay;
  // Changed at another station: show the account as it is now.
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, a.accountNumber, sizeof a.accountNumber);
  // Hands back the key path in use while switching to the number key, which the read by account
  // number below needs.
  const int16_t path = [&] {
    int16_t p = 0, l = -1;
    NxGetDefaults(s->handle, &p, &l);
    NxSetDefaults(s->handle, kAcctKeyNumber, -1);
    return p;
  }();
  const int16_t rs = NxRead(nx::kOpGetEqual, s->handle, key, &a, sizeof a);
  NxSetDefaults(s->handle, path, -1);
  // Without a fresh copy there is nothing sound to edit, so the form ends instead of starting
  // over.
  if (rs != nx::kOk) {
    MsgDbError(rs, 1, nx::kOpGetEqual, kAcctFile, 0);
    return kPkEnd;
  }
  return kPkStartOver;
}

}  // namespace

const FieldBindings& AcctBankFieldTable() {
  static const FieldBindings table = BankBindings();
  return table;
}

int32_t EditAcctBank(int16_t handle, TagAccount* account) {
  if (!account) return kPkStay;
  // A counter of zero is offered as 1. This changes only the record in memory; the file gets it
  // when F10 saves.
  if (account->nextTransNumber == 0) account->nextTransNumber = 1;
  if (account->nextCheckNumber == 0) account->nextCheckNumber = 1;
  BankScreen screen;
  screen.handle = handle;
  screen.account = account;
  if (!screen.Open(kNextTrans, kColorsSubEntry, 5, 20, 12, 65, "RSEditAcctBank")) return kPkStay;
  TagForm& form = screen.form;
  ScreenKeysInit(&form.keys, 0, 0);
  PkKeyBind(&form.keys, kPkKeyF10, &BankSave);
  PkKeyFinish(&form.keys);
  form.startRoutine = &BankStart;
  form.leaveRoutine = &ScreenLeaveRoutine;
  return screen.RunAndClose() ? kPkStay : kPkStartOver;
}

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
#include "maint/subform.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/interfacepref_record.h"
#include "records/acctnumber.h"

namespace {

// Asks for one account number and accepts it only if it passes a chain of checks. CGSEntryPrompt
// reads the interface preferences and opens the account file, runs the form, and copies the answer
// to the caller's buffer unless the user escaped. CgsCheck serves both the field exit and F10, so
// both ways of finishing obey the same rules, while F5 fills the field from a list.
constexpr int kAccountField = 1;

int32_t CgsCheck(TagForm* form);

// The number is the answer, not a record's member.
FieldBindings CgsBindings() { return {FieldUnbound(kAccountField, "%-10sC", 34).OnExit(&CgsCheck)}; }

const FieldBindings& CgsFieldTable() {
  static const FieldBindings table = CgsBindings();
  return table;
}

struct CgsScreen : SubForm {
  CgsScreen() : SubForm(CgsFieldTable()) {}
  InterfacePref iface{};
};

CgsScreen* Of(TagForm* form) { return PkController<CgsScreen>(form); }

// Returns kPkEnd only for an existing account that is not a group, passes AcctUsedByCustVend and
// is not the difference account. Each refusal keeps the user on the form.
int32_t CgsCheck(TagForm* form) {
  CgsScreen* s = Of(form);
  if (!s) return kPkStay;
  const std::string text = PkFieldText(s->Fields(), kAccountField);
  if (text.empty()) {
    MsgShow(kMsgAcctNumberMissing, 1);
    return kPkStay;
  }
  char key[nx::kMaxKeyLength] = {};
  AcctNumberPut(key, text.c_str());
  TagAccount a{};
  const int16_t h = form->handles[0];
  // The handle belongs to this prompt alone, so its defaults need no restoring.
  NxSetDefaults(h, kAcctKeyNumber, -1);
  const int16_t st = NxRead(nx::kOpGetEqual, h, key, &a, sizeof a);
  // A number that is not on file is a typing matter and gets its own message; other statuses are
  // reported as database errors.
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
  const std::string text = PkFieldText(s->Fields(), kAccountField);
  if (!FlyAccounts(text.c_str(), 0, form->handles[0], &picked, 4, 13, 13, 54, nullptr, 1)) return kPkStay;
  // The bound allows for a number without a terminator, and the trailing blanks are dropped: "1200
  // " goes into the field as "1200".
  std::string number(picked.accountNumber, strnlen(picked.accountNumber, kAccountNumberSize - 1));
  while (!number.empty() && number.back() == ' ') number.pop_back();
  PkFieldSet(s->Fields(), kAccountField, number.c_str());
  PkFieldRedisplay(s->Fields(), kAccountField);
  return kPkAccepted;
}

int32_t CgsStart(TagForm*) { return kPkGoOn; }

}  // namespace

// Returns 1 with the number in the buffer, or 0 with the buffer untouched. The buffer must hold at
// least kAccountNumberSize bytes, since that many are cleared before the number is put in.
int32_t CGSEntryPrompt(char* buffer) {
  if (!buffer) return 0;
  CgsScreen screen;
  if (PrefRead(0, &screen.iface) != 0) return 0;
  TagForm& form = screen.form;
  if (FilesOpen(form.handles, kAcctFile, 0) != 0) return 0;
  // If the form does not open, only the file is left to close.
  if (!screen.Open(kAccountField, kColorsEntry, 5, 14, 7, 66, "RSCGSEntryPrompt")) {
    FilesClose(form.handles);
    return 0;
  }
  ScreenKeysInit(&form.keys, 1, 0);
  PkKeyBind(&form.keys, kPkKeyF5, &CgsLookup);
  PkKeyBind(&form.keys, kPkKeyF10, &CgsCheck);
  PkKeyFinish(&form.keys);
  form.startRoutine = &CgsStart;
  PkFormRun(&form);
  int32_t result = 0;
  if (!PkFormEscaped(&form)) {
    // The answer is taken from the field before the window and session are closed.
    const std::string text = PkFieldText(screen.Fields(), kAccountField);
    std::memset(buffer, 0, kAccountNumberSize);
    AcctNumberPut(buffer, text.c_str());
    result = 1;
  }
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  FilesClose(form.handles);
  return result;
}

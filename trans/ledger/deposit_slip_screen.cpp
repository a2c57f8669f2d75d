// The print-deposit-slips screen "RSPrintDepositSlip" (command 215).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/users.h"
#include "ledger/deposit_slip.h"
#include "lookups/flyrestricted.h"
#include "lookups/flytrans.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/interfacepref_record.h"
#include "settings/systemdate.h"

namespace {

// Collects a bank account, a date and a from/to number range on an entry form and hands them to
// the slip run. DepSlipScreen opens the files, loads the fields, opens the window and binds the
// keys, in that order; PkFormRun then drives the field exits, the lookup and the print key. The
// routines share one DepSlipForm, reached through the form's controller, whose selection carries
// account, date, range and file handles. Field exit, lookup, start and print all put the account
// through the same check.
enum Field { kFieldBank = 1, kFieldDate, kFieldFrom, kFieldTo };
constexpr int kMsgDateInvalid = 13;
constexpr int kMsgAccountMissing = 69;
constexpr int kMsgAccountGroup = 145;
constexpr int kMsgNotBank = 89;

// The selection fills in stages: the account at each check, the date at start and again at print,
// the range only at print.
struct DepSlipForm : PkFormController {
  DepSlipForm() : fields(FieldTableOf(DepSlipFieldTable())) {}
  std::vector<FieldTableEntry> fields;
  TagForm form{};
  DepSlipSel sel;
  InterfacePref iface{};
  FieldTableEntry* Fields() { return fields.data(); }
};

// On these keys the bank and date exits skip their checks, so a wrong value does not trap the user
// moving back. DepSlipPrint checks the account again.
bool GoingBack(const TagForm* form) {
  return form->lastKey == kPkKeyUp || form->lastKey == kPkKeyPgUp || form->lastKey == kPkKeyCtrlHome;
}

// Only trailing blanks go; leading ones stay, and a field of blanks gives an empty string.
std::string Typed(DepSlipForm* s, int field) {
  std::string t = PkFieldText(s->Fields(), field);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// Reads field 1's account: a detail account kept as a bank account.
bool AccountCheck(DepSlipForm* s) {
  s->sel.SetAccount(Typed(s, kFieldBank).c_str());
  char key[nx::kMaxKeyLength] = {};
  // The key comes from the selection after SetAccount, so the account read is the one the
  // selection names.
  std::memcpy(key, s->sel.Account(), 11);
  const int16_t accounts = s->sel.File(1);
  NxSetDefaults(accounts, 0, -1);
  TagAccount& a = s->sel.BankAccount();
  // Read straight into the selection's own record, which is therefore overwritten even when a test
  // below refuses the account.
  const int st = NxRead(nx::kOpGetEqual, accounts, key, &a, sizeof a);
  int message = 0;
  bool ok = false;
  if (st == nx::kKeyNotFound) {
    message = kMsgAccountMissing;
  } else if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
  } else if (a.accountClass != kAcctClassDetail) {
    MsgShow(kMsgAccountGroup, kMsgOwnHelp);
    return false;
  } else if (a.bankFlag != 'Y') {
    MsgShow(kMsgNotBank, kMsgOwnHelp);
    return false;
  } else {
    ok = true;
  }
  // A missing account or a file error empties the field; a group or non-bank account has returned
  // above and stays on screen as typed.
  if (!ok) {
    // After a file error message is still 0, as MsgDbError has reported it, so one failure shows
    // one message.
    if (message) MsgShow(message, kMsgOwnHelp);
    PkFieldSet(s->Fields(), kFieldBank, "");
    PkFieldRedisplay(s->Fields(), kFieldBank);
  }
  return ok;
}

int32_t BankExit(TagForm* form) {
  DepSlipForm* s = PkController<DepSlipForm>(form);
  if (!s || GoingBack(form)) return kPkGoOn;
  return AccountCheck(s) ? kPkGoOn : kPkStay;
}

int32_t DateExit(TagForm* form) {
  DepSlipForm* s = PkController<DepSlipForm>(form);
  if (!s || GoingBack(form)) return kPkGoOn;
  if (PkFieldDate(s->Fields(), kFieldDate) != 0) return kPkGoOn;
  MsgShow(kMsgDateInvalid, kMsgOwnHelp);
  return kPkStay;
}

// The range fields show a number as deposits store it, so that what is seen
// is what is compared.
int32_t NumberExit(TagForm* form) {
  // Nothing is refused here, so the direction of the move does not matter and GoingBack is not
  // asked.
  DepSlipForm* s = PkController<DepSlipForm>(form);
  if (!s) return kPkGoOn;
  const int field = PkFieldCurrent(form);
  char aligned[9];
  DepSlipNumberAlign(Typed(s, field).c_str(), aligned);
  PkFieldSet(s->Fields(), field, aligned);
  PkFieldRedisplay(s->Fields(), field);
  return kPkGoOn;
}

int32_t Lookup(TagForm* form) {
  DepSlipForm* s = PkController<DepSlipForm>(form);
  if (!s) return kPkStay;
  const int field = PkFieldCurrent(form);
  if (field == kFieldBank) {
    TagAccount chosen{};
    if (!FlyBankAccounts(Typed(s, kFieldBank).c_str(), s->sel.File(1), &chosen, 4, 31, 8, 45, nullptr))
      return kPkStay;
    // strnlen stops at 11 bytes, so a number that fills its field without a terminator is not read
    // past its end.
    PkFieldSet(s->Fields(), kFieldBank, std::string(chosen.accountNumber, strnlen(chosen.accountNumber, 11)).c_str());
    PkFieldRedisplay(s->Fields(), kFieldBank);
    // A picked account passes the same tests as a typed one before the lookup counts as accepted.
    return AccountCheck(s) ? kPkAccepted : kPkStay;
  }
  if (field == kFieldFrom || field == kFieldTo) {
    TagCashHeader chosen{};
    if (!FlyCashTrans(Typed(s, field).c_str(), kCashKindDeposit, s->sel.File(0), &chosen, 5, 1, 10, 76))
      return kPkStay;
    PkFieldSet(s->Fields(), field, std::string(chosen.checkNumber, strnlen(chosen.checkNumber, 8)).c_str());
    PkFieldRedisplay(s->Fields(), field);
    return kPkAccepted;
  }
  return kPkStay;
}

int32_t Start(TagForm* form) {
  DepSlipForm* s = PkController<DepSlipForm>(form);
  if (!s) return kPkEnd;
  s->sel.SetDate(SessionWorkingDate());
  PkFieldSetDate(s->Fields(), kFieldDate, s->sel.Date());
  PkFieldSet(s->Fields(), kFieldBank,
             std::string(s->iface.accounts[kIfaceCash], strnlen(s->iface.accounts[kIfaceCash], 11)).c_str());
  // A blank default is not checked, so the screen does not open with a missing-account message.
  // The result is ignored: a refused default still lets the form start.
  if (!PkTextIsBlank(PkFieldText(s->Fields(), kFieldBank).c_str())) AccountCheck(s);
  PkFieldRedisplay(s->Fields(), 0);
  return kPkGoOn;
}

// The slip's date and number range taken into the selection the report
// prints from.
void DepSlipReportBind(DepSlipForm* s, const char* from, const char* to) {
  s->sel.SetDate(PkFieldDate(s->Fields(), kFieldDate));
  s->sel.SetRange(from, to);
}

int32_t DepSlipPrint(TagForm* form) {
  DepSlipForm* s = PkController<DepSlipForm>(form);
  if (!s) return kPkEnd;
  // F10 can come before the bank field is left, so its exit check may not have run on what is
  // typed now.
  if (!AccountCheck(s)) return kPkStay;
  char from[9], to[9];
  DepSlipNumberAlign(Typed(s, kFieldFrom).c_str(), from);
  DepSlipNumberAlign(Typed(s, kFieldTo).c_str(), to);
  // Compared as text after both ends are aligned. An empty end skips the test, and equal ends
  // pass.
  if (from[0] && to[0] && std::strcmp(from, to) > 0) {
    MsgShow(kMsgDepSlipRangeReversed, kMsgOwnHelp);
    PkFieldCursor(s->Fields(), kFieldFrom);
    return kPkCursorPlaced;
  }
  DepSlipReportBind(s, from, to);
  DepSlipRun run;
  // The run borrows the selection by pointer, so the form must outlive it. Any result but 1 keeps
  // the screen open.
  run.sel = &s->sel;
  return DepSlipPrintRun(run) == 1 ? kPkEnd : kPkStay;
}

int32_t Leave(TagForm* form) { return ScreenConfirmLeave(form) ? kPkEnd : kPkStay; }

FieldBindings Bindings() {
  return {
      FieldUnbound(kFieldBank, "%-10sC", 1177).OnExit(&BankExit),
      FieldUnbound(kFieldDate, "nn/nn/nn", 1178, 0x10).OnExit(&DateExit),
      FieldUnbound(kFieldFrom, "%-8sC", 1179).OnExit(&NumberExit),
      FieldUnbound(kFieldTo, "%-8sC", 1179).OnExit(&NumberExit),
  };
}

}  // namespace

const FieldBindings& DepSlipFieldTable() {
  static const FieldBindings table = Bindings();
  return table;
}

int DepSlipScreen() {
  if (!UserCanRunCommand(kCmdPrintDepositSlipsRight, 1)) return 0;
  DepSlipForm screen;
  // After a failed read the zeroed preferences give an empty cash account, and Start leaves the
  // bank blank.
  if (PrefRead(0, &screen.iface) != 0) std::memset(&screen.iface, 0, sizeof screen.iface);
  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  if (screen.sel.FilesOpen() != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  // The size is that of the form's array, so Files() must supply at least as many bytes.
  std::memcpy(form.handles, screen.sel.Files(), sizeof form.handles);
  if (!PkTemplateLoad(&form, screen.Fields(), 1)) {
    PkSessionEnd(&form);
    return 0;
  }
  ScreenColorsGet(form.window.colors, kColorsEntry);
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", kDepSlipScreenName);
  if (PkWindowOpen(&form.window, kDepSlipWindowTop, kDepSlipWindowLeft, kDepSlipWindowBottom, kDepSlipWindowRight,
                   kPkFrameDouble, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, kKeysLookup, 0);
  ScreenKeyBind(&form.keys, kPkKeyF10, &DepSlipPrint);
  ScreenKeyBind(&form.keys, kPkKeyF5, &Lookup);
  // The slip has no options.
  PkKeyUnbind(&form.keys, kPkKeyF2);
  PkKeyFinish(&form.keys);
  form.startRoutine = &Start;
  form.leaveRoutine = &Leave;
  PkFormRun(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return 0;
}

// The print-checks screen "RSPrintCheck" (command 213) and the on-line
// check screen "RSOLPrintCheck" over the print runs of check_print.cpp.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/syspref.h"
#include "core/users.h"
#include "ledger/check_print.h"
#include "lookups/flyrestricted.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/acctnumber.h"
#include "records/interfacepref_record.h"
#include "settings/systemdate.h"

namespace {

// Runs two entry forms that collect the settings of a check run and pass them to the print
// functions as a CheckRun. CheckPrintScreen and CheckPrintOnline each build a CheckScreen, and
// RunScreen opens the files, loads the fields, binds the keys and runs the form. The form calls
// back into the start, exit and F10 routines, which find their CheckScreen through the form's
// controller. The account record in CheckScreen is shared state: the print-checks screen fills it
// through AccountCheck, the on-line screen gets it from its caller, and NumberExit compares
// against it.
enum Field { kFieldBank = 1, kFieldDate, kFieldOrder, kFieldReprint, kFieldFrom, kFieldTo, kFieldFirst, kFieldCopies };
enum OnlineField { kOnlineDate = 1, kOnlineNumber, kOnlineCopies };
// Indexes into form.handles, in the order in which RunScreen names the files to FilesOpen.
// Changing one list without the other would hand Files and AccountCheck the wrong file.
enum Slot { kSlotHeader, kSlotLines, kSlotRegister, kSlotAccount };
constexpr int kMsgDateInvalid = 13;
constexpr int kMsgAccountMissing = 69;
constexpr int kMsgAccountGroup = 145;
constexpr int kSysOptPrintOrder = 6;


// State of one screen run, reached from the callbacks through form.controller. Each run holds its
// own vector of field entries, built from the shared binding table.
struct CheckScreen : PkFormController {
  explicit CheckScreen(const FieldBindings& bindings) : fields(FieldTableOf(bindings)) {}
  std::vector<FieldTableEntry> fields;
  TagForm form{};
  TagAccount account{};
  bool accountValid = false;
  // The on-line screen's check.
  TagCashHeader* header = nullptr;
  int result = 0;

  FieldTableEntry* Fields() { return fields.data(); }
  // The handles are open only between FilesOpen and FilesClose in RunScreen, so call this from a
  // form routine.
  CheckFiles Files() {
    CheckFiles f;
    f.header = form.handles[kSlotHeader];
    f.lines = form.handles[kSlotLines];
    f.reg = form.handles[kSlotRegister];
    f.account = form.handles[kSlotAccount];
    return f;
  }
};

// True when the user moves backwards. The exits then skip their checks, so that a wrong or
// unfinished value does not trap the user in the field.
bool GoingBack(const TagForm* form) {
  return form->lastKey == kPkKeyUp || form->lastKey == kPkKeyPgUp || form->lastKey == kPkKeyCtrlHome;
}

// Brings a typed number to the eight-character, right-aligned form: "120" becomes five blanks and
// 120. Blanks typed around the number are dropped first, or they would shift its digits.
std::string Aligned8(const std::string& typed) {
  char text[16] = {};
  std::string t = typed;
  t.erase(0, t.find_first_not_of(' '));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  PkTextPadCopy(text, t.c_str(), 8);
  PkTextRightJustify(text, 8);
  return std::string(text, 8);
}

// Reads and checks the bank account of field 1; fill puts its next number
// into field 7.
bool AccountCheck(CheckScreen* s, bool fill) {
  char key[nx::kMaxKeyLength] = {};
  AcctNumberPut(key, PkFieldText(s->Fields(), kFieldBank).c_str());
  const int16_t accounts = s->form.handles[kSlotAccount];
  NxSetDefaults(accounts, 0, -1);
  // Cleared before the read, so each path that does not reach the last branch counts as refused.
  s->accountValid = false;
  const int st = NxRead(nx::kOpGetEqual, accounts, key, &s->account, sizeof s->account);
  int message = 0;
  if (st == nx::kKeyNotFound) {
    message = kMsgAccountMissing;
  } else if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
  } else if (s->account.accountClass != kAcctClassDetail) {
    message = kMsgAccountGroup;
  } else if (s->account.bankFlag == 'N') {
    message = kMsgCheckNotBank;
  } else {
    s->accountValid = true;
  }
  if (!s->accountValid) {
    // After a database error message is still 0, because MsgDbError has already reported it.
    if (message) MsgShow(message, kMsgOwnHelp);
    // A refused account is blanked in the field, so the user has to enter or look up another one.
    PkFieldSet(s->Fields(), kFieldBank, "");
    PkFieldRedisplay(s->Fields(), kFieldBank);
    return false;
  }
  if (fill) {
    PkFieldSet(s->Fields(), kFieldFirst, CheckNumberText(s->account.nextCheckNumber).c_str());
    PkFieldRedisplay(s->Fields(), kFieldFirst);
  }
  return true;
}

// Leaving the field forwards reads the account again and replaces the first check number with the
// account's next one, including a number typed earlier.
int32_t BankExit(TagForm* form) {
  CheckScreen* s = PkController<CheckScreen>(form);
  if (!s || GoingBack(form)) return kPkGoOn;
  return AccountCheck(s, true) ? kPkGoOn : kPkStay;
}

int32_t BankLookup(TagForm* form) {
  CheckScreen* s = PkController<CheckScreen>(form);
  // F5 is bound for the whole form, but the lookup applies to the bank field alone.
  if (!s || PkFieldCurrent(form) != kFieldBank) return kPkGoOn;
  TagAccount chosen{};
  const std::string start = PkFieldText(s->Fields(), kFieldBank);
  if (!FlyBankAccounts(start.c_str(), s->form.handles[kSlotAccount], &chosen, 5, 5, 10, 45, nullptr)) return kPkStay;
  PkFieldSet(s->Fields(), kFieldBank, std::string(chosen.accountNumber, strnlen(chosen.accountNumber, 11)).c_str());
  PkFieldRedisplay(s->Fields(), kFieldBank);
  // The chosen account goes through the same check as a typed one, since the list's result must
  // also be a detail account with its bank flag not 'N'.
  return AccountCheck(s, true) ? kPkAccepted : kPkStay;
}

// Serves both screens: it tests the field the cursor is in, not a fixed field number. A date of 0
// is refused.
int32_t DateExit(TagForm* form) {
  CheckScreen* s = PkController<CheckScreen>(form);
  if (!s || GoingBack(form)) return kPkGoOn;
  const int field = PkFieldCurrent(form);
  if (PkFieldDate(s->Fields(), field) != 0) return kPkGoOn;
  MsgShow(kMsgDateInvalid, kMsgOwnHelp);
  return kPkStay;
}

// Opens or closes the From and To fields together. Closing also blanks them, so bounds typed
// earlier cannot reach the run when reprint is switched back to No.
void RangeOpen(CheckScreen* s, bool open) {
  for (int f : {kFieldFrom, kFieldTo}) {
    if (!open) PkFieldSet(s->Fields(), f, "");
    PkFieldState(s->Fields(), f, open ? 0 : 1);
    PkFieldRedisplay(s->Fields(), f);
  }
}

int32_t ReprintExit(TagForm* form) {
  CheckScreen* s = PkController<CheckScreen>(form);
  if (!s) return kPkGoOn;
  // Choice 2 is Yes. There is no test for going back, so the range fields follow the choice
  // whichever way the user leaves.
  RangeOpen(s, PkChoiceGet(s->Fields(), kFieldReprint) == 2);
  return kPkGoOn;
}

int32_t RangeExit(TagForm* form) {
  CheckScreen* s = PkController<CheckScreen>(form);
  if (!s || form->lastKey == kPkKeyUp) return kPkGoOn;
  const int field = PkFieldCurrent(form);
  const std::string typed = PkFieldText(s->Fields(), field);
  // A blank bound is accepted and means that PrintF10 passes no number for it.
  if (PkTextIsBlank(typed.c_str())) return kPkGoOn;
  PkFieldSet(s->Fields(), field, Aligned8(typed).c_str());
  PkFieldRedisplay(s->Fields(), field);
  const std::string from = PkFieldText(s->Fields(), kFieldFrom), to = PkFieldText(s->Fields(), kFieldTo);
  // The order is tested when To is left, and only if From is filled. From 120 and To 95 is
  // refused; equal numbers pass and select a single check.
  if (field == kFieldTo && !PkTextIsBlank(from.c_str()) && std::atol(to.c_str()) < std::atol(from.c_str())) {
    MsgShow(kMsgCheckRangeReversed, kMsgOwnHelp);
    return kPkStay;
  }
  return kPkGoOn;
}

// A number below the account's next one is a warning only.
int32_t NumberExit(TagForm* form) {
  CheckScreen* s = PkController<CheckScreen>(form);
  if (!s || GoingBack(form)) return kPkGoOn;
  const int field = PkFieldCurrent(form);
  const std::string typed = Aligned8(PkFieldText(s->Fields(), field));
  PkFieldSet(s->Fields(), field, typed.c_str());
  PkFieldRedisplay(s->Fields(), field);
  if (std::atol(typed.c_str()) < s->account.nextCheckNumber) {
    int choice = 0;
    // The answer is not looked at; control goes on to the next field whatever the user presses.
    MsgAsk(kMsgCheckNumberBelowNext, kMsgOwnHelp, &choice, "\x01 Continue");
  }
  return kPkGoOn;
}

int32_t PrintStart(TagForm* form) {
  CheckScreen* s = PkController<CheckScreen>(form);
  if (!s) return kPkEnd;
  InterfacePref iface{};
  // If the preferences cannot be read, the zeroed record yields a blank default bank and the form
  // still opens.
  if (PrefRead(0, &iface) != 0) std::memset(&iface, 0, sizeof iface);
  PkFieldSetDate(s->Fields(), kFieldDate, SessionWorkingDate());
  PkFieldSet(s->Fields(), kFieldCopies, "1");
  PkFieldSet(s->Fields(), kFieldBank,
             std::string(iface.accounts[kIfaceCash], strnlen(iface.accounts[kIfaceCash], 11)).c_str());
  // 'C' selects choice 1 and 'T' choice 2. The next test turns a preference that is neither of
  // them back to choice 1.
  PkChoiceSet(s->Fields(), kFieldOrder, SysPrefGetChar(kSysOptPrintOrder) == 'C' ? 1 : 2);
  if (SysPrefGetChar(kSysOptPrintOrder) != 'C' && SysPrefGetChar(kSysOptPrintOrder) != 'T')
    PkChoiceSet(s->Fields(), kFieldOrder, 1);
  PkChoiceSet(s->Fields(), kFieldReprint, 1);
  // Matches the default of No set just before: the range stays closed until ReprintExit sees Yes.
  RangeOpen(s, false);
  // A default bank is checked like a typed one, which also fills in the first check number. A
  // refused default leaves the field blank.
  if (!PkTextIsBlank(PkFieldText(s->Fields(), kFieldBank).c_str())) AccountCheck(s, true);
  PkFieldRedisplay(s->Fields(), 0);
  return kPkGoOn;
}

int32_t PrintF10(TagForm* form) {
  CheckScreen* s = PkController<CheckScreen>(form);
  if (!s) return kPkEnd;
  // F10 can come before the bank field was left, so the account is read afresh here. With fill
  // false the first check number the user typed is kept.
  if (!AccountCheck(s, false)) return kPkStay;
  CheckRun run;
  run.files = s->Files();
  std::memcpy(run.bankAccount, s->account.accountNumber, sizeof run.bankAccount);
  run.checkDate = PkFieldDate(s->Fields(), kFieldDate);
  run.copies = static_cast<int>(PkFieldNumber(s->Fields(), kFieldCopies));
  run.order = PkChoiceGet(s->Fields(), kFieldOrder) == 1 ? 'C' : 'T';
  run.reprint = PkChoiceGet(s->Fields(), kFieldReprint) == 2;
  const std::string from = PkFieldText(s->Fields(), kFieldFrom), to = PkFieldText(s->Fields(), kFieldTo);
  // A blank bound leaves the CheckRun default untouched. Exactly eight characters are copied, with
  // no terminator.
  if (!PkTextIsBlank(from.c_str())) std::memcpy(run.fromNumber, Aligned8(from).data(), 8);
  if (!PkTextIsBlank(to.c_str())) std::memcpy(run.toNumber, Aligned8(to).data(), 8);
  run.nextNumber = static_cast<int32_t>(std::atol(PkFieldText(s->Fields(), kFieldFirst).c_str()));
  CheckFormChoose(&run);
  const int rc = CheckPrintRun(&run);
  // Only a result of 1 ends the form; otherwise it stays open with its entries.
  return rc == 1 ? kPkEnd : kPkStay;
}

int32_t Leave(TagForm* form) { return ScreenConfirmLeave(form) ? kPkEnd : kPkStay; }

// In the choice lists "\x01" is a literal of its own, because the C of "Code" is a hex digit and
// would be taken into the escape.
FieldBindings PrintBindings() {
  return {
      FieldUnbound(kFieldBank, "%-10sC", 216).OnExit(&BankExit),
      FieldUnbound(kFieldDate, "nn/nn/nn", 217).OnExit(&DateExit),
      FieldUnbound(kFieldOrder, "%-11sm", 218).Choices("\x01" "Code,Transaction"),
      FieldUnbound(kFieldReprint, "%-3sm", 219).Choices("\x01" "No,Yes").OnExit(&ReprintExit),
      FieldUnbound(kFieldFrom, "nnnnnnnn", 220).OnExit(&RangeExit),
      FieldUnbound(kFieldTo, "nnnnnnnn", 220).OnExit(&RangeExit),
      FieldUnbound(kFieldFirst, "nnnnnnnn", 221).OnExit(&NumberExit),
      FieldUnbound(kFieldCopies, "%2u", 993),
  };
}

// ---- The on-line screen ---------------------------------------------------------------

int32_t OnlineF10(TagForm* form) {
  CheckScreen* s = PkController<CheckScreen>(form);
  if (!s) return kPkEnd;
  // The date field itself: F10 may come from any field.
  if (PkFieldDate(s->Fields(), kOnlineDate) == 0) {
    MsgShow(kMsgDateInvalid, kMsgOwnHelp);
    return kPkStay;
  }
  CheckRun run;
  run.files = s->Files();
  // The account comes from the caller's record; this screen has no bank field and does not read
  // the account file here.
  std::memcpy(run.bankAccount, s->account.accountNumber, sizeof run.bankAccount);
  run.checkDate = PkFieldDate(s->Fields(), kOnlineDate);
  run.copies = static_cast<int>(PkFieldNumber(s->Fields(), kOnlineCopies));
  run.nextNumber = static_cast<int32_t>(std::atol(PkFieldText(s->Fields(), kOnlineNumber).c_str()));
  CheckFormChoose(&run);
  CheckPrintOnlineRun(&run, s->header);
  return kPkEnd;
}

FieldBindings OnlineBindings() {
  return {
      FieldUnbound(kOnlineDate, "nn/nn/nn", 217).OnExit(&DateExit),
      FieldUnbound(kOnlineNumber, "nnnnnnnn", 221).OnExit(&NumberExit),
      FieldUnbound(kOnlineCopies, "%2u", 423),
  };
}

// Opens the file set, runs the form and closes everything again.
bool RunScreen(CheckScreen* screen, const char* resource, int bottom, PkRoutine f10, PkRoutine start, bool lookup) {
  TagForm& form = screen->form;
  form.controller = screen;
  if (FilesOpen(form.handles, kCashHeaderFile, kCashLineFile, kCheckRegFile, kAcctFile, 0) != 0) return false;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen->Fields(), 1)) {
    PkSessionEnd(&form);
    FilesClose(form.handles);
    return false;
  }
  ScreenColorsGet(form.window.colors, kColorsEntry);
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", resource);
  if (PkWindowOpen(&form.window, kCheckWindowTop, kCheckWindowLeft, bottom, kCheckWindowRight, kPkFrameDouble, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    FilesClose(form.handles);
    return false;
  }
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, lookup ? kKeysLookup : 0, 0);
  ScreenKeyBind(&form.keys, kPkKeyF10, f10);
  // F5 is bound only for the screen with a bank field, since BankLookup works on that field's
  // number.
  if (lookup) ScreenKeyBind(&form.keys, kPkKeyF5, &BankLookup);
  PkKeyFinish(&form.keys);
  form.startRoutine = start;
  form.leaveRoutine = &Leave;
  PkFormRun(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  FilesClose(form.handles);
  return true;
}

int32_t OnlineStart(TagForm* form) {
  CheckScreen* s = PkController<CheckScreen>(form);
  if (!s) return kPkEnd;
  // A date already in the header wins; 0 means none, and the session's working date is offered
  // instead.
  PkFieldSetDate(s->Fields(), kOnlineDate, s->header->printDate ? s->header->printDate : SessionWorkingDate());
  PkFieldSet(s->Fields(), kOnlineCopies, "1");
  PkFieldSet(s->Fields(), kOnlineNumber, CheckNumberText(s->account.nextCheckNumber).c_str());
  PkFieldRedisplay(s->Fields(), 0);
  return kPkGoOn;
}

}  // namespace

// Built once on first use and then shared; the reference stays valid for the life of the program.
const FieldBindings& CheckPrintFieldTable() {
  static const FieldBindings table = PrintBindings();
  return table;
}
const FieldBindings& CheckOnlineFieldTable() {
  static const FieldBindings table = OnlineBindings();
  return table;
}

int CheckPrintScreen() {
  if (!UserCanRunCommand(kCmdPrintChecksRight, 1)) return 0;
  CheckScreen screen(CheckPrintFieldTable());
  RunScreen(&screen, kCheckPrintScreenName, kCheckPrintWindowBottom, &PrintF10, &PrintStart, true);
  return 0;
}

// Works on a copy of the account but on the caller's own header, which must outlive the call.
// Returns 27 when the form was left with Esc, otherwise 0, also for a missing right or a null
// argument.
int CheckPrintOnline(TagAccount* account, TagCashHeader* header, int32_t* checkDate) {
  if (!UserCanRunCommand(kCmdPrintChecksRight, 1) || !account || !header) return 0;
  CheckScreen screen(CheckOnlineFieldTable());
  screen.account = *account;
  screen.header = header;
  // Must come before RunScreen, because OnlineStart takes its default date from the header.
  if (checkDate) header->printDate = *checkDate;
  // Stays 0 if the form cannot be opened, so that case is not reported as Esc.
  screen.form.lastKey = 0;
  RunScreen(&screen, kCheckOnlineScreenName, kCheckOnlineWindowBottom, &OnlineF10, &OnlineStart, false);
  return screen.form.lastKey == kPkKeyEsc ? 27 : 0;
}

// Command 214: the check lookup over the cash account's outstanding posted
// checks, and the screen "RSVoidCheck" that voids the chosen one with F10.
#include "maint/cash/voidcheck_screen.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/auditlog.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/msglog.h"
#include "core/msgscreens.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "core/statuswin.h"
#include "findery/findery.h"
#include "lookups/flytrans.h"
#include "lookups/lookup.h"
#include "maint/subform.h"
#include "nexdb/nexdb.h"
#include "panelkit/busy.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/openitems/history_post.h"
#include "posting/ledger/interfaceaccts.h"
#include "posting/openitems/oiheader.h"
#include "posting/cash/cash_post.h"
#include "posting/cash/voidcheck.h"
#include "posting/ledger/basegl.h"
#include "records/account_record.h"
#include "records/interfacepref_record.h"
#include "records/openinvoice_record.h"
#include "reports/msglog_report.h"
#include "settings/systemdate.h"

namespace {

constexpr int kFieldCheck = 1;
constexpr int kFieldDate = 2;
constexpr int kFieldPayee = 3;
constexpr int kFieldAmount = 4;
constexpr int kFieldBank = 5;
constexpr int kFieldBankName = 6;
constexpr int kFieldVoidDate = 7;
constexpr int kFieldPeriod = 8;
constexpr int kFieldText = 9;
constexpr int kFieldCount = 12;
constexpr int kMsgDateInvalid = 13;
// The start routine and the date check both pass this same set, so a date is judged by the same
// three period rules in either place.
constexpr int kPeriodAllMessages = kPeriodShowOutside | kPeriodRefuseClosed | kPeriodRefuseNotCurrent;
constexpr int kSummaryStatus = 511;
constexpr int kPartyErrorTable = 287;

// Slots of the screen's file set, in the order they are opened.
enum Slot {
  // FileSet is indexed by these numbers, so the list given to files.Open in VoidCheckScreen must
  // keep this very order. For example, kSlotAPOpen is 8 and its entry, kOIFilePayables, is the
  // ninth in that list. A slot added here needs its entry at the same place there.
  kSlotAccount, kSlotGnrl, kSlotHeader, kSlotLines, kSlotGLHeader, kSlotGLLines, kSlotJournal,
  kSlotAROpen, kSlotAPOpen, kSlotCustomer, kSlotVendor, kSlotAPHeaders, kSlotARHeaders,
};

// Lives on VoidCheckScreen's stack for one run of the form. form.controller points at it, and the
// form's routines get it back through PkController.
struct VoidCheckState : SubForm {
  VoidCheckState() : SubForm(VoidCheckFieldTable()) {}
  FileSet files;
  // Both open item objects are built on handles out of files, so they must be released before that
  // set is closed.
  std::unique_ptr<KyOIHeader> apOI;
  std::unique_ptr<KyOIHeader> arOI;
  TagCheckRegister entry{};
  InterfacePref iface{};
  // Belongs to the void date on the screen: VoidStart sets it from the working date, VoidDateCheck
  // replaces it when another date is accepted, and VoidCheckExecute hands it to the job.
  PeriodInfo period{};
  std::string user;
  // Either borrowed from the check list or taken from ownRegister; zero means that no handle has
  // been found yet.
  int16_t registerHandle = 0;
  FileHandle ownRegister;  // when called without the command's handle
  int result = 0;  // 1 once the check is voided
};

int32_t VoidDateCheck(TagForm* form);

// The check as the register holds it; the bank's name, the void date, its
// period and the void text are the screen's.
FieldBindings VoidCheckBindings() {
  using K = FieldKind;
  // Bound fields name an offset in TagCheckRegister, so ShowFields can fill them from the entry.
  // Unbound ones have no place in the record and are set one by one in VoidStart. The void date is
  // the one field not marked Display, and leaving it runs VoidDateCheck.
  return {
      FieldBind(kFieldCheck, K::kText, FIELD_AT(TagCheckRegister, checkNumber), "%-8s").Display().Dict(2),
      FieldBind(kFieldDate, K::kDate, FIELD_AT(TagCheckRegister, date), "nn/nn/nn").Display().Dict(11),
      FieldBind(kFieldPayee, K::kText, FIELD_AT(TagCheckRegister, payee), "%-40s").Display().Dict(5),
      FieldBind(kFieldAmount, K::kAmount, FIELD_AT(TagCheckRegister, amount), "%12.2f").Display().Dict(12),
      FieldBind(kFieldBank, K::kText, FIELD_AT(TagCheckRegister, bankAccount), "%-10s").Display().Dict(1),
      FieldUnbound(kFieldBankName, "%-30s").Display(),
      FieldUnbound(kFieldVoidDate, "nn/nn/nn").OnExit(&VoidDateCheck),
      FieldUnbound(kFieldPeriod, "%2u").Display(),
      FieldUnbound(kFieldText, "%-24s").Display(),
  };
}

// A record's character field may fill its whole width with no NUL at the end, so the length is
// bounded by the array size, which the template takes from the field itself.
template <size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Fills the screen before the user gets it. The period of the working date is asked first: if it
// is refused, the routine returns before any field is set.
int32_t VoidStart(TagForm* form) {
  VoidCheckState* s = PkController<VoidCheckState>(form);
  if (!s) return kPkEnd;
  PeriodInfo today{};
  if (PeriodInfoGet(kPeriodAllMessages, SessionWorkingDate(), &today) != 0) return kPkStay;
  s->period = today;
  PkFieldSetNumber(s->Fields(), kFieldPeriod, today.number);
  const TagCheckRegister& e = s->entry;
  ShowFields(s->Fields(), VoidCheckFieldTable(), &e);
  TagAccount account{};
  char key[nx::kMaxKeyLength] = {};
  // The key was zeroed beforehand, so the bytes after the account code are NULs and not leftovers
  // from the stack.
  std::memcpy(key, e.bankAccount, sizeof e.bankAccount);
  int16_t acct = s->files[kSlotAccount];
  NxSetDefaults(acct, 0, -1);
  // A failed read is reported but does not stop the screen; only the bank's name stays unfilled.
  int st = NxRead(nx::kOpGetEqual, acct, key, &account, sizeof account);
  if (st != 0)
    MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
  else
    PkFieldSet(s->Fields(), kFieldBankName, Text(account.description).c_str());
  // The working date is proposed, the same date whose period was stored above, so the two agree
  // from the start.
  PkFieldSetDate(s->Fields(), kFieldVoidDate, SessionWorkingDate());
  // Room for the 24 characters of the field's format and the closing NUL.
  char text[25];
  VoidCheckText(&e, text);
  PkFieldSet(s->Fields(), kFieldText, text);
  PkFieldRedisplay(s->Fields(), 0);
  return kPkGoOn;
}

// Runs when the cursor leaves the void date and once more from VoidCheckExecute. A zero date or a
// refused period returns kPkStay and leaves s->period as it was; only an accepted date replaces
// it.
int32_t VoidDateCheck(TagForm* form) {
  VoidCheckState* s = PkController<VoidCheckState>(form);
  if (!s) return kPkGoOn;
  const int32_t date = PkFieldDate(s->Fields(), kFieldVoidDate);
  if (date == 0) {
    MsgShow(kMsgDateInvalid, kMsgOwnHelp);
    return kPkStay;
  }
  PeriodInfo info{};
  if (PeriodInfoGet(kPeriodAllMessages, date, &info) != 0) return kPkStay;
  s->period = info;
  PkFieldSetNumber(s->Fields(), kFieldPeriod, info.number);
  PkFieldRedisplay(s->Fields(), kFieldPeriod);
  return kPkGoOn;
}

int32_t VoidRefuse(TagForm* form) { return ScreenRefuse(form); }

}  // namespace

const FieldBindings& VoidCheckFieldTable() {
  // Built on the first call and kept, so each VoidCheckState is constructed over the same table.
  static const FieldBindings table = VoidCheckBindings();
  return table;
}

// Bound to F10. It returns 1 on every path, voided or not; success is told by s->result, which
// VoidCheckScreen reads after the form has ended.
int32_t VoidCheckExecute(TagForm* form) {
  VoidCheckState* s = PkController<VoidCheckState>(form);
  if (!s) return 1;
  // Checked again because the date is read afresh below: this makes s->period match the date that
  // is posted.
  if (VoidDateCheck(form) != kPkGoOn) return 1;
  VoidCheckJob job;
  // Translates the job's handle order into the screen's slots. The last entry, -1, stands for the
  // check register, which is not in the file set. The two header files are not in the map either;
  // they reach the job inside apOI and arOI.
  const int map[kVoidHandleCount] = {kSlotAccount, kSlotGnrl,    kSlotHeader,   kSlotLines,
                                     kSlotGLHeader, kSlotGLLines, kSlotJournal,  kSlotAROpen,
                                     kSlotAPOpen,   kSlotCustomer, kSlotVendor,  -1};
  for (int i = 0; i < kVoidHandleCount; ++i) job.handles[i] = map[i] < 0 ? s->registerHandle : s->files[map[i]];
  job.apOI = s->apOI.get();
  job.arOI = s->arOI.get();
  job.entry = s->entry;
  job.voidDate = PkFieldDate(s->Fields(), kFieldVoidDate);
  job.period = s->period;
  PkFieldGet(s->Fields(), kFieldText, job.description, sizeof job.description);
  job.iface = s->iface;
  // Only a pointer is passed, so s->user must stay unchanged until VoidCheckApply has returned.
  job.user = s->user.c_str();
  // The error screens open the Message Log with what they show; a void that
  // goes through leaves nothing in it, so no empty page is printed.
  MsgLogReportScope reportLog;
  // Remembered so that the end of this routine closes the log only if it was not open on entry.
  const bool logWasOpen = MsgLogIsOpen();
  PkBusyShow(0, 1);
  char boxText[81] = {};
  if (PkResourceTextGet(kVoidCheckBoxText, boxText, sizeof boxText) == 0) PkBusyText(boxText);
  const int rc = VoidCheckApply(&job);
  PkBusyClose();
  // The refusals that have a screen of their own are tested before the general one, which would
  // otherwise catch them and show only the bare message.
  if (rc == kVoidRefused && (job.message == kMsgVoidCustMissing || job.message == kMsgVoidVendMissing)) {
    // The party's error screen names the code, the kind and the transaction.
    std::string number = Text(job.entry.tranReference);
    // Drops the leading blanks, so "    1042" is shown as "1042". A reference of blanks only gives
    // npos here, and erase then empties the string.
    number.erase(0, number.find_first_not_of(' '));
    MsgErrorScreen(job.message, kPartyErrorTable, kButtonContinue, kLogCopy, Text(job.entry.custVend).c_str(),
                   "Payment", number.c_str(), nullptr);
  } else if (rc == kVoidRefused && job.message == kVoidPartyAccountBlank) {
    CBaseGL::ShowBlankPartyAccount(job.result.fileId == kCustomerFile, job.result.keyText, kCashPostJournal,
                                   Text(job.entry.tranReference).c_str());
  } else if (rc == kVoidRefused) {
    MsgShow(job.message, kMsgOwnHelp);
  } else if (rc == kVoidFailed) {
    // When the posting has already shown its report, nothing more is shown, so one failure does
    // not bring up two screens.
    if (job.result.reportState == kPostReportShown)
      ;
    else if (job.result.ownError)
      PostResultReport(job.debitTotal, job.creditTotal, &job.glHeader, &job.result);
    else
      MsgDbErrorScreen(kButtonContinue, kLogCopy, job.result.status, job.result.operation, job.result.fileId,
                       nullptr);
  } else {
    PostSummaryShow(kSummaryStatus, 0, 1, job.debitTotal, job.creditTotal);
    // Takes over the register record as the job left it.
    s->entry = job.entry;
    s->result = 1;
  }
  StatusWindowClose();
  if (!logWasOpen) MsgLogClose();
  return 1;
}

// Takes the check chosen in the lookup and returns 1 if it was voided, otherwise 0. The cheap
// refusals come first; then the session, the files, the window and the history are opened in turn,
// and the form runs until the user leaves it.
int32_t VoidCheckScreen(TagLookUp* lookup) {
  if (!lookup || !lookup->data || !lookup->data->record) return 0;
  VoidCheckState screen;
  // The screen works on its own copy, so nothing it does changes the lookup's record buffer.
  std::memcpy(&screen.entry, lookup->data->record, sizeof screen.entry);
  // The check list's own handle on the register, when it is that list.
  screen.registerHandle = lookup->data->fileNumber == kCheckRegFile ? lookup->data->handle : int16_t(0);
  if (!screen.registerHandle) {
    if (int st = screen.ownRegister.Open(kCheckRegFile, nx::kModeNormal); st != 0) {
      MsgDbError(st, 1, -100, kCheckRegFile, 0);
      return 0;
    }
    screen.registerHandle = screen.ownRegister.get();
  }
  if (screen.entry.typeLetter == kCheckRegTypeVoid) {
    MsgShow(kMsgVoidAlready, kMsgOwnHelp);
    return 0;
  }
  // If the preferences cannot be read, the record is cleared so that no half-filled accounts are
  // used, and the screen goes on.
  if (PrefRead(0, &screen.iface) != 0) std::memset(&screen.iface, 0, sizeof screen.iface);
  screen.form.controller = &screen;
  // Asked before the session starts, so a refusal here has no window or file set to undo.
  if (!InterfaceAcctsSet(1, kIfaceReceivables, kIfacePayables, kIfaceReceiptDiscounts, kIfacePaymentDiscounts, 0))
    return 0;
  TagForm& form = screen.form;
  PkSessionStart(&form);
  const int shared = nx::kModeNormal;
  const int opened = screen.files.Open(
      {FileSetEntry(kAcctFile, 1024), FileSetEntry(kFileGnrl, shared), FileSetEntry(kCashHeaderFile, 1024),
       FileSetEntry(kCashLineFile, 1024), FileSetEntry(kGLHeaderFile, shared), FileSetEntry(kGLLineFile, shared),
       FileSetEntry(kJournalFile, shared), FileSetEntry(kOIFileReceivables, shared),
       FileSetEntry(kOIFilePayables, shared), FileSetEntry(kCustomerFile, shared),
       FileSetEntry(kVendorFile, shared), FileSetEntry(kOIHdrFilePayables, shared),
       FileSetEntry(kOIHdrFileReceivables, shared)});
  // From here on, each early return must undo what has been opened so far: first only the session,
  // then the files too, and after HistOpen also the window and the history.
  if (opened != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  if (!PkTemplateLoad(&form, screen.Fields(), kFieldVoidDate)) {
    PkSessionEnd(&form);
    screen.files.Close();
    return 0;
  }
  ScreenColorsGet(form.window.colors, kColorsEntry);
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", kVoidCheckScreenName);
  if (PkWindowOpen(&form.window, 4, 2, 21, 77, kPkFrameDouble, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    screen.files.Close();
    return 0;
  }
  HistOpen(kHistKindCash);
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, kKeysLookup | kKeysDelete | kKeysAdd, 0);
  // Key changes belong between ScreenKeysInit, which sets up the standard keys, and PkKeyFinish.
  // F5, F6 and F8 are taken out again here.
  PkKeyBind(&form.keys, kPkKeyF10, VoidCheckExecute);
  PkKeyUnbind(&form.keys, kPkKeyF5);
  PkKeyUnbind(&form.keys, kPkKeyF6);
  PkKeyUnbind(&form.keys, kPkKeyF8);
  PkKeyFinish(&form.keys);
  form.startRoutine = VoidStart;
  form.leaveRoutine = ScreenLeaveRoutine;
  form.refuseRoutine = VoidRefuse;
  // Both open item files are put on the record id path before the KyOIHeader objects are built on
  // their handles.
  NxSetDefaults(screen.files[kSlotAPOpen], kOIKeyRecordId, -1);
  NxSetDefaults(screen.files[kSlotAROpen], kOIKeyRecordId, -1);
  screen.apOI = std::make_unique<KyOIHeader>(kOIHdrFilePayables, screen.files[kSlotAPHeaders],
                                             screen.files[kSlotAPOpen]);
  screen.arOI = std::make_unique<KyOIHeader>(kOIHdrFileReceivables, screen.files[kSlotARHeaders],
                                             screen.files[kSlotAROpen]);
  if (!screen.apOI->Init() || !screen.arOI->Init()) {
    PkWindowClose(&form.window);
    screen.files.Close();
    HistClose();
    PkSessionEnd(&form);
    return 0;
  }
  const SharedState* state = SharedStateGet();
  // Access level 5 posts under a fixed name. Other users post under their id, read up to 14 bytes
  // because it may lack a closing NUL.
  screen.user = state->accessLevel == 5 ? "MASTERUSER" : std::string(state->userId, strnlen(state->userId, 14));
  PkFormRun(&form);
  PkWindowClose(&form.window);
  // Released before files.Close, since both work through handles of that set.
  screen.apOI.reset();
  screen.arOI.reset();
  screen.files.Close();
  HistClose();
  PkSessionEnd(&form);
  // The voided check is no longer open: the list drops it.
  if (screen.result) LookupSendMsg(lookup, kFdMsgRowsChanged);
  return screen.result;
}

// Opens the register, takes the cash account from the preferences and runs the check list over it,
// with VoidCheckScreen as the routine for a chosen check. reg stays open until the list returns.
// The result is 0 on every path.
int VoidCheckRun() {
  FileHandle reg;
  int st = reg.Open(kCheckRegFile, nx::kModeNormal);
  if (st != 0) {
    MsgDbError(st, 1, -100, kCheckRegFile, 0);
    return 0;
  }
  InterfacePref iface{};
  if (PrefRead(0, &iface) != 0) std::memset(&iface, 0, sizeof iface);
  TagCheckRegister entry{};
  FlyChecks(iface.accounts[kIfaceCash], nullptr, reg.get(), &entry, 2, 1, 10, 'L', &VoidCheckScreen);
  return 0;
}

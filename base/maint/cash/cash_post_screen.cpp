// The cash-posting screen "RSCashPost": a date, its period, a GL description
// and the purge choice; F10 posts, F9 hands the date over to command 602.
#include "maint/cash/cash_post_screen.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/filesets.h"
#include "core/messages.h"
#include "core/msglog.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "core/syspref.h"
#include "links/chrolink.h"
#include "links/chrolink_load.h"
#include "maint/subform.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "posting/ledger/basegl.h"
#include "posting/cash/cash_post.h"
#include "posting/ledger/interfaceaccts.h"
#include "posting/openitems/oiheader.h"
#include "records/interfacepref_record.h"
#include "reports/companystatus.h"
#include "settings/systemdate.h"

namespace {

constexpr int kFieldDate = 1;
constexpr int kFieldPeriod = 2;
constexpr int kFieldDescription = 3;
constexpr int kFieldPurge = 4;
// Choices count from 1: No is 1 and Yes is 2, which is how CashPostStart sets the purge field and
// CashPostF10 tests it.
constexpr const char* kChoicesNoYes = "\x01No,Yes";
constexpr int kHelpPurge = 297;
constexpr int kCashGroup = 3;
constexpr int kSysOptAccelerated = 0;

// Slots of the screen's file set, in the order they are opened.
enum Slot {
  // Each name is an index into the list CashPostScreen passes to Open. A slot added or moved here
  // needs the same change there, or the later names point at the wrong files.
  kSlotHeader, kSlotLines, kSlotCustomer, kSlotAROpen, kSlotVendor, kSlotAPOpen, kSlotGLHeader, kSlotGLLines,
  kSlotJournal, kSlotRegister, kSlotAccount, kSlotAPHeaders, kSlotARHeaders,
};

const FieldBindings& CashPostFieldTable();

struct CashPostState : SubForm {
  CashPostState() : SubForm(CashPostFieldTable()) {}
  FileSet files;
  // Both are built from handles in the file set, so they can be made only after Open has
  // succeeded. CashPostF10 lends them to the job as raw pointers; ownership stays here.
  std::unique_ptr<KyOIHeader> apOI;
  std::unique_ptr<KyOIHeader> arOI;
};

// Serves as the exit check of the date field and as the first step of F10. Besides judging the
// date it fills the period field, which the user cannot type in.
int32_t CashPostDateCheck(TagForm* form) {
  CashPostState* s = PkController<CashPostState>(form);
  if (!s) return kPkGoOn;
  // Moving backwards off the field is let through unchecked, so a half-typed date does not trap
  // the cursor. The period shown is then still the earlier one.
  if (form->lastKey == kPkKeyUp || form->lastKey == kPkKeyPgUp || form->lastKey == kPkKeyCtrlHome) return kPkGoOn;
  const int32_t date = PkFieldDate(s->Fields(), kFieldDate);
  if (date == 0) {
    MsgShow(kMsgDateInvalid, kMsgOwnHelp);
    return kPkStay;
  }
  PeriodInfo info{};
  // A nonzero result refuses the date and leaves the old period on the screen.
  if (PeriodInfoGet(kPeriodShowOutside | kPeriodRefuseClosed, date, &info) != 0) return kPkStay;
  PkFieldSetNumber(s->Fields(), kFieldPeriod, info.number);
  PkFieldRedisplay(s->Fields(), kFieldPeriod);
  return kPkGoOn;
}

int32_t CashPostF10(TagForm* form) {
  CashPostState* s = PkController<CashPostState>(form);
  if (!s) return kPkStay;
  if (CashPostDateCheck(form) != kPkGoOn) return kPkStay;
  CashPostJob job;
  // Translates the job's handle order into slots of this screen. For example handles[0] comes from
  // kSlotJournal, which is 8, and handles[1] from kSlotAROpen, which is 3. The order must follow
  // what CashPostRun expects of job.handles. The two open-item header files are not in the map;
  // they go into fields of their own below.
  const int map[kCashHandleCount] = {kSlotJournal, kSlotAROpen, kSlotAPOpen,  kSlotHeader,  kSlotLines, kSlotRegister,
                                     kSlotGLHeader, kSlotGLLines, kSlotCustomer, kSlotVendor, kSlotAccount};
  for (int i = 0; i < kCashHandleCount; ++i) job.handles[i] = s->files[map[i]];
  job.apOIHeaders = s->files[kSlotAPHeaders];
  job.arOIHeaders = s->files[kSlotARHeaders];
  job.apOI = s->apOI.get();
  job.arOI = s->arOI.get();
  job.date = PkFieldDate(s->Fields(), kFieldDate);
  // Sized like the job's field, so the memcpy below fills that field exactly and cannot run past
  // either buffer.
  char description[sizeof job.description] = {};
  PkFieldGet(s->Fields(), kFieldDescription, description, sizeof description);
  PkTextTrimRight(description);
  std::memcpy(job.description, description, sizeof job.description);
  job.purge = PkChoiceGet(s->Fields(), kFieldPurge) == 2;
  CashPostRun(&job);
  // The form stays up after a run, so another date can be posted without opening the screen again.
  return kPkStay;
}

// Ends this screen and leaves the next command and the date in the shared state. The date is
// carried in carriedDate, the same field CashPostStart takes its own starting date from.
int32_t CashPostHandOver(TagForm* form) {
  CashPostState* s = PkController<CashPostState>(form);
  if (!s) return kPkEnd;
  const int32_t date = PkFieldDate(s->Fields(), kFieldDate);
  s->files.Close();
  SharedState* state = SharedStateGet();
  CommandAllowed(0, state->command);
  // The running command has to be saved before the next line overwrites it.
  state->previousCommand = state->command;
  state->command = kCashHandOverCommand;
  state->carriedDate = date;
  return kPkEnd;
}

int32_t CashPostStart(TagForm* form) {
  CashPostState* s = PkController<CashPostState>(form);
  if (!s) return kPkEnd;
  SharedState* state = SharedStateGet();
  // A date handed back by F9 is used once.
  int32_t date = state->carriedDate ? state->carriedDate : SessionWorkingDate();
  // Cleared as soon as it is taken, so the next opening starts from the working date again.
  state->carriedDate = 0;
  PkFieldSetDate(s->Fields(), kFieldDate, date);
  PeriodInfo info{};
  // The result is not tested, since this only fills the display; whether the date may be posted is
  // decided by CashPostDateCheck. As info starts zeroed, a lookup that fills nothing shows period
  // 0.
  PeriodInfoGet(0, date, &info);
  PkFieldSetNumber(s->Fields(), kFieldPeriod, info.number);
  PkFieldSet(s->Fields(), kFieldDescription, "");
  // The preference flag only presets the choice; the user can still change it before F10.
  PkChoiceSet(s->Fields(), kFieldPurge, SysPrefJrnlFlag1(kCashGroup) ? 2 : 1);
  PkFieldRedisplay(s->Fields(), 0);
  return kPkGoOn;
}

// The run's date, description and purge choice: nothing of a record.
FieldBindings CashPostBindings() {
  return {
      FieldUnbound(kFieldDate, "nn/nn/nn").OnExit(&CashPostDateCheck),
      FieldUnbound(kFieldPeriod, "%2u").Display(),
      FieldUnbound(kFieldDescription, "%-10s"),
      FieldUnbound(kFieldPurge, "%-7sm", kHelpPurge).Choices(kChoicesNoYes),
  };
}

const FieldBindings& CashPostFieldTable() {
  static const FieldBindings table = CashPostBindings();
  return table;
}

// Closes the link and does nothing when none was connected, so each way out can call it without a
// test. The flag goes to CLDbDisconnect: 0 when the screen failed to open, 1 after the form has
// run. The library is released last, after the calls that close the databases.
void LinkEnd(bool active, int flag) {
  if (!active) return;
  CLDbDisconnect(2, flag);
  CTDbPostClose();
  ChrolinkRelease();
}

}  // namespace

// Builds up in a fixed order: link, files, open-item headers, session, window. A failure undoes
// what is open by then, the session before the files and the files before the link. Each way out
// returns 0, so the caller cannot tell a refused start from a finished run.
int CashPostScreen() {
  // Posting without a link the company may have on would leave its slips
  // unposted: a library that cannot be loaded is named and nothing posted.
  if (ChrolinkLoadFailureShown()) return 0;
  ChrolinkReset();
  if (ChrolinkInit() == 0) return 0;
  if (!InterfaceAcctsSet(1, kIfaceReceivables, kIfacePayables, kIfaceReceiptDiscounts, kIfacePaymentDiscounts, 0))
    return 0;
  InterfacePref iface{};
  if (PrefRead(0, &iface) != 0) return 0;
  // This mode applies to the cash headers and lines, the GL lines and the accounts. The GL
  // headers, the check register and both open-item header files are exclusive whatever the option
  // says.
  const int mode = SysPrefIsYes(kSysOptAccelerated) ? nx::kModeAccelerated : nx::kModeExclusive;

  // From here on this means that there is a connection to close, which is what LinkEnd is told.
  bool link = ChrolinkActive() != 0;
  if (link) {
    const SharedState* state = SharedStateGet();
    if (CLDbConnect(2, state->companyFolder, state->baseFolder, 1) != 0) {
      CashTimeBillingError();
      return 0;
    }
    // When no active CID can be read the screen is not refused: it goes on without the link, and
    // clearing the variable keeps LinkEnd from closing it a second time.
    if (CLDbReadActiveCID() != 0) {
      CLDbDisconnect(2, 0);
      link = false;
    } else if (CTDbOpen(CLDbGetCIDPath(), nullptr) == 0 || CTDbPostInit() != 0) {
      // The two calls report failure in opposite ways: CTDbOpen with 0, CTDbPostInit with a
      // nonzero value. CTDbPostInit runs only once the open has succeeded.
      CashTimeBillingError();
      CLDbDisconnect(2, 0);
      ChrolinkRelease();
      return 0;
    } else if (!ChrolinkTestPostSecurity()) {
      MsgShow(kMsgCashLinkSecurity, kMsgOwnHelp);
      CLDbDisconnect(2, 0);
      ChrolinkRelease();
      return 0;
    }
  }

  CashPostState screen;
  screen.form.controller = &screen;
  TagForm& form = screen.form;
  const int opened = screen.files.Open(
      {FileSetEntry(kCashHeaderFile, mode), FileSetEntry(kCashLineFile, mode), FileSetEntry(kCustomerFile, 0),
       FileSetEntry(kOIFileReceivables, 0), FileSetEntry(kVendorFile, 0), FileSetEntry(kOIFilePayables, 0),
       FileSetEntry(kGLHeaderFile, nx::kModeExclusive), FileSetEntry(kGLLineFile, mode),
       FileSetEntry(kJournalFile, 0), FileSetEntry(kCheckRegFile, nx::kModeExclusive),
       FileSetEntry(kAcctFile, mode), FileSetEntry(kOIHdrFilePayables, nx::kModeExclusive),
       FileSetEntry(kOIHdrFileReceivables, nx::kModeExclusive)});
  if (opened != 0) {
    LinkEnd(link, 0);
    return 0;
  }
  screen.apOI = std::make_unique<KyOIHeader>(kOIHdrFilePayables, screen.files[kSlotAPHeaders],
                                             screen.files[kSlotAPOpen]);
  screen.arOI = std::make_unique<KyOIHeader>(kOIHdrFileReceivables, screen.files[kSlotARHeaders],
                                             screen.files[kSlotAROpen]);
  if (!screen.apOI->Init() || !screen.arOI->Init()) {
    screen.files.Close();
    LinkEnd(link, 0);
    return 0;
  }
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen.Fields(), kFieldDate)) {
    PkSessionEnd(&form);
    screen.files.Close();
    LinkEnd(link, 0);
    return 0;
  }
  ScreenColorsGet(form.window.colors, kColorsEntry);
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", kCashPostScreenName);
  // 17 rows by 66 columns from row 5, column 12.
  if (PkWindowOpen(&form.window, 5, 12, 21, 77, kPkFrameDouble, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    screen.files.Close();
    LinkEnd(link, 0);
    return 0;
  }
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, 0, 0);
  PkKeyBind(&form.keys, kPkKeyF10, CashPostF10);
  PkKeyBind(&form.keys, kPkKeyF9, CashPostHandOver);
  PkKeyFinish(&form.keys);
  form.startRoutine = CashPostStart;
  PkFormRun(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  screen.apOI.reset();
  screen.arOI.reset();
  screen.files.Close();
  LinkEnd(link, 1);
  return 0;
}

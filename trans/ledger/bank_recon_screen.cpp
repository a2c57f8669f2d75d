/*
 * Runs the interactive bank reconciliation: a header for account, date and statement balance, a
 * grid of register entries and adjustments, and a sub-screen for entering an adjustment.
 * BankReconRun opens the files, binds the handlers and runs the form, and the handlers find the
 * shared ReconScreen through the form's controller. Leaving the balance field locks the account
 * and loads the list, whose rows the grid refers to by address. Status changes and adjustments go
 * through the Reconciliation, after which the totals are shown again. F10 is held back until the
 * difference is zero, and UpdateKey then hands the list to ReconUpdate.
 */
#include "ledger/bank_recon_screen.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/auditlog.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "core/users.h"
#include "ledger/bank_recon.h"
#include "ledger/bank_recon_report.h"
#include "ledger/ledger_engine.h"
#include "lookups/autolookup.h"
#include "lookups/flymaster.h"
#include "lookups/flyrestricted.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/interfacepref_record.h"
#include "records/acctnumber.h"

namespace {

// The order is that of the file list given to FilesOpen in BankReconRun, since a slot is the index
// of the opened handle. Change both together.
enum Slot { kSlotRegister, kSlotAccounts, kSlotGLHeaders, kSlotGLLines, kSlotJournals };
// Field numbers start at 1 but the tables are filled from 0, so field f stands at entry f - 1. The
// run from kBook to kAdjusted must match the amounts listed in TotalsShow.
enum HeaderField { kAccount = 1, kDescription, kDate, kBalance, kBook, kOutDebits, kOutCredits, kDebitAdj,
                   kCreditAdj, kAdjusted };
enum GridField { kGridPosted = 1, kGridReference, kGridPayee, kGridDate, kGridDebit, kGridCredit, kGridOut,
                 kGridStatus };
enum AdjustField { kAdjDescription = 1, kAdjDate, kAdjDebit, kAdjCredit, kAdjAccount };

constexpr int kMsgDateInvalid = 13;
constexpr int kMsgAmountNone = 67;
constexpr int kMsgAmountBoth = 65;
constexpr int kMsgAccountMissing = 69;
constexpr int kMsgGroupAccount = 145;
constexpr int kMsgStatusInvalid = 241;
constexpr int kMsgNotAdjustment = 243;
constexpr int kMsgListFull = 371;
constexpr int kMsgDifferenceAccount = 607;
constexpr int kMsgUpdated = 1243;
constexpr int kMsgLeaveAsk = 1245;
constexpr int kMsgListMemory = 1247;
constexpr int kMsgNothingToReconcile = 1249;
constexpr int kMsgNotBalanced = 1251;
constexpr int kMsgAdjustmentTooLarge = 1253;
constexpr int kMsgEntriesLeftOut = 1255;
constexpr unsigned kPeriodChecks = kPeriodShowOutside | kPeriodRefuseClosed | kPeriodRefuseNotCurrent;
constexpr char kLayout[] = "RSCashReconcile";
constexpr char kAdjustLayout[] = "RSCashAdjustments";
constexpr char kOutText[] = "         OUT";

// Keys that move backwards skip the exit checks, so the user can return to an earlier field while
// the present one is still empty or wrong.
bool GoingBack(const TagForm* form) {
  return form->lastKey == kPkKeyUp || form->lastKey == kPkKeyPgUp || form->lastKey == kPkKeyCtrlHome;
}

// Everything the handlers share for one run. It lives in BankReconRun's frame and the form points
// to it as controller, so it must outlast PkFormRun.
struct ReconScreen : PkFormController {
  TagForm form{};
  FieldTableEntry header[kAdjusted + 1]{};
  FieldTableEntry grid[kGridStatus + 1]{};
  int16_t files[kFileSetSize] = {};
  ReconWorkFiles work;
  Reconciliation recon;
  InterfacePref iface{};
  AuditLog audit;
  // Whether the account record is held by Lock. LoadStep looks at it to avoid taking the lock a
  // second time.
  bool locked = false;

  int16_t H(int slot) const { return files[slot]; }
  ReconRow* Current() { return static_cast<ReconRow*>(PkGridRowPayload(grid)); }
  // Indexes count from 0: with five rows the last index is 4.
  bool OnLastRow() const { return PkGridCurrentIndex(grid) >= PkGridRowCount(grid) - 1; }

  // Switches the keys that need a loaded list. Start and leaving the grid at the top turn them
  // off, LoadStep turns them on, and RowEnter then refines three of them for each row.
  void KeysLoaded(bool on) {
    for (int32_t key : {kPkKeyF3, kPkKeyF7, kPkKeyF10, kPkKeyShiftF6}) PkKeyEnable(&form.keys, key, on);
  }
  void Unlock() {
    if (locked) NxUnlock(nx::kOpUnlockAll, H(kSlotAccounts), 0);
    locked = false;
  }
  // Locks the account for the length of the reconciliation. The lock does not wait: an account
  // held elsewhere is reported at once and the caller stays on its field.
  int Lock() {
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, recon.state.account, sizeof recon.state.account);
    TagAccount a{};
    NxSetDefaults(H(kSlotAccounts), 0, -1);
    const int st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, H(kSlotAccounts), key, &a, sizeof a);
    if (st != 0) {
      MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
      return st;
    }
    locked = true;
    return 0;
  }
  void TotalsShow() {
    const ReconState& s = recon.state;
    // Listed in the order of the header fields from kBook to kAdjusted, because the loop picks
    // each amount by f - kBook.
    const Cents shown[] = {s.book, s.outDebits, s.outCredits, s.debitAdjustments, s.creditAdjustments, s.Adjusted()};
    for (int f = kBook; f <= kAdjusted; ++f) {
      PkFieldSetNumber(header, f, ReconAmount(shown[f - kBook]));
      PkFieldRedisplay(header, f);
    }
  }
  void GridFill() {
    PkGridClear(grid);
    // The grid row keeps the address of the ReconRow, not a copy. The rows must therefore stay
    // where they are in memory while they are attached.
    for (ReconRow& row : recon.rows) PkGridRowAttach(grid, PkGridRowCreate(row.position, &row), kPkAttachEnd);
    // Entering the grid draws only its first row; the rest are drawn here.
    PkGridRedraw(grid);
  }
  // A new reconciliation, as the header starts.
  void Abandon() {
    Unlock();
    recon.Free();
    recon.state.loaded = false;
    // With the date at zero and loaded off, the next LoadStep sees a different date and reads the
    // list afresh.
    recon.state.date = 0;
  }
};

ReconScreen* Of(TagForm* form) { return PkController<ReconScreen>(form); }

// ---- The adjustment sub-screen ---------------------------------------------------

struct AdjustScreen : PkFormController {
  TagForm form{};
  FieldTableEntry fields[kAdjAccount + 1]{};
  // Belongs to the caller and must outlive the sub-screen. AdjustStart reads its proposals from
  // it, and AdjustAccept writes to it only after all checks have passed.
  ReconAdjustment* record = nullptr;
  int16_t accounts = 0;
  const InterfacePref* iface = nullptr;
  bool accepted = false;
};

AdjustScreen* AdjOf(TagForm* form) { return PkController<AdjustScreen>(form); }

// Used on leaving the date field and once more on F10, since moving backwards passes over the exit
// check.
bool AdjustDateOk(AdjustScreen* s) {
  const int32_t date = PkFieldDate(s->fields, kAdjDate);
  if (date == 0) {
    MsgShow(kMsgDateInvalid, kMsgOwnHelp);
    return false;
  }
  PeriodInfo p{};
  return PeriodInfoGet(kPeriodChecks, date, &p) == 0;
}

// An account is refused when it is missing, is a group account, is used for customers or vendors,
// or is the difference account. A refusal empties the field, while a database error leaves what
// was typed.
bool AdjustAccountOk(AdjustScreen* s) {
  const std::string typed = PkFieldText(s->fields, kAdjAccount);
  char key[nx::kMaxKeyLength] = {};
  AcctNumberPut(key, typed.c_str());
  TagAccount a{};
  NxSetDefaults(s->accounts, 0, -1);
  const int st = NxRead(nx::kOpGetEqual, s->accounts, key, &a, sizeof a);
  int message = 0;
  bool refused = true;
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile) {
    message = kMsgAccountMissing;
  } else if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
    return false;
  } else if (a.accountClass == kAcctClassGroup) {
    message = kMsgGroupAccount;
  } else if (AcctUsedByCustVend(key, s->iface)) {
    message = 0;  // shown there
  } else if (AcctIsDifference(key)) {
    message = kMsgDifferenceAccount;
  } else {
    refused = false;
  }
  if (!refused) return true;
  if (message) MsgShow(message, kMsgOwnHelp);
  PkFieldSet(s->fields, kAdjAccount, "");
  PkFieldRedisplay(s->fields, 0);
  return false;
}

int32_t AdjustDateExit(TagForm* form) {
  AdjustScreen* s = AdjOf(form);
  if (!s || GoingBack(form)) return kPkGoOn;
  return AdjustDateOk(s) ? kPkGoOn : kPkStay;
}

int32_t AdjustAccountExit(TagForm* form) {
  AdjustScreen* s = AdjOf(form);
  if (!s || GoingBack(form)) return kPkGoOn;
  return AdjustAccountOk(s) ? kPkGoOn : kPkStay;
}

int32_t AdjustLookup(TagForm* form) {
  AdjustScreen* s = AdjOf(form);
  if (!s || PkFieldCurrent(form) != kAdjAccount) return kPkStay;
  TagAccount chosen{};
  const std::string start = PkFieldText(s->fields, kAdjAccount);
  if (!FlyAccounts(start.c_str(), 0, s->accounts, &chosen, 4, 31, 8, 45, nullptr, 1)) return kPkStay;
  PkFieldSet(s->fields, kAdjAccount, FieldTrimmedOf(chosen.accountNumber, 11).c_str());
  PkFieldRedisplay(s->fields, 0);
  // The account was put in by code, not typed, so the section is marked as changed here.
  form->sections[0].fieldChanged = 1;
  return AdjustAccountOk(s) ? kPkAccepted : kPkStay;
}

// Checks the whole record again before taking it, since F10 can come from a field whose own exit
// check was never reached. On a bad date or account the cursor is put on that field, and
// kPkCursorPlaced tells the form so.
int32_t AdjustAccept(TagForm* form) {
  AdjustScreen* s = AdjOf(form);
  if (!s) return kPkStay;
  if (!AdjustDateOk(s)) {
    PkFieldCursor(s->fields, kAdjDate);
    return kPkCursorPlaced;
  }
  if (!AdjustAccountOk(s)) {
    PkFieldCursor(s->fields, kAdjAccount);
    return kPkCursorPlaced;
  }
  // Exactly one of the two amounts may be set; they are compared in cents, the unit in which the
  // list is kept.
  const Cents debit = ReconCents(PkFieldNumber(s->fields, kAdjDebit));
  const Cents credit = ReconCents(PkFieldNumber(s->fields, kAdjCredit));
  if (debit == 0 && credit == 0) {
    MsgShow(kMsgAmountNone, kMsgOwnHelp);
    return kPkStay;
  }
  if (debit != 0 && credit != 0) {
    MsgShow(kMsgAmountBoth, kMsgOwnHelp);
    return kPkStay;
  }
  const Cents amount = debit != 0 ? debit : credit;
  // The work file keeps hundredths in 32 bits; a negative amount turns the side.
  if (amount > kReconAdjustmentLimit || amount < -kReconAdjustmentLimit) {
    MsgShow(kMsgAdjustmentTooLarge, kMsgOwnHelp);
    return kPkStay;
  }
  ReconAdjustment& r = *s->record;
  r.date = PkFieldDate(s->fields, kAdjDate);
  PkTextCopy(r.description, sizeof r.description, PkFieldText(s->fields, kAdjDescription).c_str());
  AcctNumberPut(r.account, PkFieldText(s->fields, kAdjAccount).c_str());
  // A negative amount is turned into a positive one on the other side. A debit of -25.00 is stored
  // as side C with 2500, and a credit of -25.00 as side D with 2500.
  const bool debitSide = (debit != 0) == (amount > 0);
  r.side = debitSide ? 'D' : 'C';
  // The limit check above must come first, as it is what makes the amount fit into 32 bits.
  r.amount = static_cast<int32_t>(amount < 0 ? -amount : amount);
  s->accepted = true;
  return kPkEnd;
}

// Proposes the description and the working date only; the amounts and the account are left for the
// user.
int32_t AdjustStart(TagForm* form) {
  AdjustScreen* s = AdjOf(form);
  if (!s) return kPkEnd;
  PkFieldSet(s->fields, kAdjDescription, FieldTrimmedOf(s->record->description, sizeof s->record->description).c_str());
  PkFieldSetDate(s->fields, kAdjDate, s->record->date);
  return kPkGoOn;
}

// Also fills the table that ReconAdjustFieldTable gives out, so both show the same fields.
void AdjustFieldsFill(FieldTableEntry* f) {
  f[0] = FieldMake(kAdjDescription, 0, 0, "%-18s", 1, 0x10);
  f[1] = FieldMake(kAdjDate, 0, 0, "nn/nn/nn", 1, 0x10);
  f[1].exitRoutine = &AdjustDateExit;
  f[2] = FieldMake(kAdjDebit, 0, 0, "%12.2f", 1, 0x10);
  f[3] = FieldMake(kAdjCredit, 0, 0, "%12.2f", 1, 0x10);
  f[4] = FieldMake(kAdjAccount, 0, 0, "%-10sC", 1, 0);
  f[4].exitRoutine = &AdjustAccountExit;
}

// Runs the sub-screen over the record; true when accepted with F10.
bool AdjustScreenRun(ReconScreen* owner, ReconAdjustment* record) {
  // The sub-screen's state lives in this frame and the form reaches it through its controller.
  // Each way out ends the session, and once the window is open it is closed first. Anything but an
  // accepted F10 returns false, which tells the caller to drop the record.
  AdjustScreen s;
  s.record = record;
  s.accounts = owner->H(kSlotAccounts);
  s.iface = &owner->iface;
  FieldTableEntry* f = s.fields;
  AdjustFieldsFill(f);
  TagForm& form = s.form;
  form.controller = &s;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, f, kAdjDescription)) {
    PkSessionEnd(&form);
    return false;
  }
  ScreenColorsGet(form.window.colors, kColorsSubEntry);
  if (PkWindowOpen(&form.window, kReconAdjustTop, kReconAdjustLeft, kReconAdjustBottom, kReconAdjustRight,
                   kPkFrameSingle, 1, 32, " Adjustment ") != 0) {
    PkSessionEnd(&form);
    return false;
  }
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", kAdjustLayout);
  if (PkWindowPrepare(&form.window) == 0) {
    ScreenKeysInit(&form.keys, kKeysLookup | kKeysF10Continue, 0);
    LedgerKeyBind(&form.keys, kPkKeyF5, &AdjustLookup, false, false, nullptr);
    LedgerKeyBind(&form.keys, kPkKeyF10, &AdjustAccept, false, false, "Accept");
    PkKeyFinish(&form.keys);
    form.startRoutine = &AdjustStart;
    PkFormRun(&form);
  }
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return s.accepted;
}

// ---- Adding and deleting adjustments ---------------------------------------------

// kPkGridRedraw when an adjustment joined the list, else kPkStay.
int32_t AdjustmentAdd(ReconScreen* s, bool hasRow) {
  // The proposed description is the adjustment reference followed by the current row's type letter
  // and reference, with manual checks shown under the letter of computer checks. Without a row
  // only a blank follows the reference.
  std::string proposed = " ";
  if (hasRow) {
    if (const ReconRow* row = s->Current()) {
      proposed = std::string(1, row->kind == kCheckRegTypeManual ? kCheckRegTypeComputer : row->kind) +
                 PkFieldText(s->grid, kGridReference);
    }
  }
  // Asked before the sub-screen opens, so that nobody fills in an adjustment the list has no room
  // for.
  if (s->recon.Full()) {
    MsgShow(kMsgListFull, kMsgOwnHelp);
    return kPkStay;
  }
  // Owned here until the row takes it over; when the sub-screen is left without accepting, it is
  // freed on return.
  auto adj = std::make_unique<ReconAdjustment>();
  PkTextCopy(adj->description, sizeof adj->description, (kReconAdjustReference + proposed).c_str());
  adj->date = SessionWorkingDate();
  PkTextCopy(adj->reference, sizeof adj->reference, kReconAdjustReference);
  if (!AdjustScreenRun(s, adj.get())) return kPkStay;
  ReconRow row;
  row.status = kReconAdjustmentRow;
  row.kind = adj->side == 'D' ? kReconAdjustDebit : kReconAdjustCredit;
  row.amount = adj->amount;
  // Moved last, because the kind and the amount above are still read through adj.
  row.adjustment = std::move(adj);
  // The grid must hold the address of the row inside the list, which Append returns; the local row
  // is only its source.
  ReconRow* added = s->recon.Append(std::move(row));
  PkGridRowAttach(s->grid, PkGridRowCreate(0, added), kPkAttachEnd);
  s->TotalsShow();
  return kPkGridRedraw;
}

int32_t AdjustKey(TagForm* form) {
  ReconScreen* s = Of(form);
  if (!s || !s->recon.state.loaded) return kPkStay;
  return AdjustmentAdd(s, true);
}

int32_t PrintKey(TagForm* form) {
  ReconScreen* s = Of(form);
  if (!s) return kPkStay;
  // The report run keeps bare pointers to these texts, so the strings must live until
  // ReconReportPrint returns.
  const std::string account = PkFieldText(s->header, kAccount), description = PkFieldText(s->header, kDescription);
  ReconReportRun run;
  run.recon = &s->recon;
  run.reg = s->H(kSlotRegister);
  run.account = account.c_str();
  run.description = description.c_str();
  return ReconReportPrint(run);
}

int32_t DeleteKey(TagForm* form) {
  ReconScreen* s = Of(form);
  if (!s) return kPkStay;
  ReconRow* row = s->Current();
  if (!row || !row->IsAdjustment()) {
    MsgShow(kMsgNotAdjustment, kMsgOwnHelp);
    return kPkStay;
  }
  // The grid row goes first because it points to the list's row, which Remove then takes away.
  // After that, row must not be used.
  PkGridRowRemove(s->grid);
  s->recon.Remove(row);
  s->TotalsShow();
  // When the last row is deleted there is nothing left to reconcile: the lock and the list are
  // given up and the screen starts over.
  if (!s->recon.rows.empty()) return kPkGridRedraw;
  s->Abandon();
  return kPkGridEmptyStartOver;
}

// ---- The header ------------------------------------------------------------------

int AccountCheck(ReconScreen* s) {
  const std::string typed = PkFieldText(s->header, kAccount);
  const int rc = ReconAccountCheck(s->H(kSlotAccounts), s->H(kSlotRegister), typed.c_str(), &s->recon, nullptr);
  if (rc != 0) {
    // A positive result is a message number and is shown here; a negative one only refuses the
    // account.
    if (rc > 0) MsgShow(rc, kMsgOwnHelp);
    return rc;
  }
  TagAccount a{};
  char key[nx::kMaxKeyLength] = {};
  // The key comes from the account that the check has stored in the state, not from the typed
  // text.
  std::memcpy(key, s->recon.state.account, 11);
  NxRead(nx::kOpGetEqual, s->H(kSlotAccounts), key, &a, sizeof a);
  PkFieldSet(s->header, kDescription, FieldTrimmedOf(a.description, sizeof a.description).c_str());
  PkFieldRedisplay(s->header, kDescription);
  s->TotalsShow();
  return 0;
}

int32_t AccountExit(TagForm* form) {
  ReconScreen* s = Of(form);
  if (!s || GoingBack(form)) return kPkGoOn;
  return AccountCheck(s) == 0 ? kPkGoOn : kPkStay;
}

int32_t AccountLookup(TagForm* form) {
  ReconScreen* s = Of(form);
  if (!s || form->mode == 2 || PkFieldCurrent(form) != kAccount) return kPkStay;
  TagAccount chosen{};
  const std::string start = PkFieldText(s->header, kAccount);
  if (!FlyBankAccounts(start.c_str(), s->H(kSlotAccounts), &chosen, 4, 31, 8, 45, nullptr)) return kPkStay;
  PkFieldSet(s->header, kAccount, FieldTrimmedOf(chosen.accountNumber, 11).c_str());
  PkFieldRedisplay(s->header, kAccount);
  return AccountCheck(s) == 0 ? kPkAccepted : kPkStay;
}

int32_t DateExit(TagForm* form) {
  ReconScreen* s = Of(form);
  if (!s || GoingBack(form)) return kPkGoOn;
  if (PkFieldDate(s->header, kDate) != 0) return kPkGoOn;
  MsgShow(kMsgDateInvalid, kMsgOwnHelp);
  return kPkStay;
}

// The statement balance accepted: the list is loaded, or judged again.
int32_t LoadStep(TagForm* form) {
  ReconScreen* s = Of(form);
  if (!s || GoingBack(form)) return kPkGoOn;
  // There are three ways through. A first date loads the list, a changed date on a loaded list
  // goes to ReconDateChange, and an unchanged date only takes the new statement balance. All of
  // them end by refilling the grid and showing the totals.
  ReconState& st = s->recon.state;
  // The lock comes before any reading, so that the list is built on an account already held. On
  // later passes it is still held and not taken again.
  if (!s->locked && s->Lock() != 0) return kPkStay;
  const int32_t date = PkFieldDate(s->header, kDate);
  st.statement = ReconCents(PkFieldNumber(s->header, kBalance));
  if (date != st.date && st.loaded) {
    if (ReconDateChange(&s->recon, s->H(kSlotRegister), date) != 0) return kPkStay;
  } else if (date != st.date) {
    st.date = date;
    if (s->recon.Reserve() != 0) {
      MsgShow(kMsgListMemory, kMsgOwnHelp);
      return kPkStay;
    }
    const int box = PkWorkingOpen("RSReadingReconciliation");
    const int rc = ReconLoad(&s->recon, s->H(kSlotRegister), &s->work);
    PkWorkingClose(box);
    if (rc == nx::kEndOfFile) {
      // An account without entries can still be reconciled by adjustments alone. The list then
      // starts with the adjustment entered here; answering no or leaving the sub-screen gives
      // everything up.
      int choice = 1;
      MsgAsk(kMsgNothingToReconcile, kMsgOwnHelp, &choice, kButtonsYesNo);
      if (choice != 1 || AdjustmentAdd(s, false) != kPkGridRedraw) {
        s->Abandon();
        s->TotalsShow();
        return kPkStay;
      }
    } else if (rc != 0) {
      s->Abandon();
      return kPkStay;
    }
    st.loaded = true;
    if (s->recon.LeftOut()) MsgShow(kMsgListFull, kMsgOwnHelp);
  }
  s->GridFill();
  s->TotalsShow();
  s->KeysLoaded(true);
  // From here on the account is fixed, because the list and the lock belong to it. Only Start
  // opens the field again.
  PkFieldState(s->header, kAccount, kPkStateProtected);
  return kPkGridEnter;
}

int32_t Start(TagForm* form) {
  ReconScreen* s = Of(form);
  if (!s) return kPkEnd;
  // Runs at each new start of the form, so it must undo all that an earlier reconciliation left:
  // lock, rows, keys, and the protected account field. It then proposes the cash account and the
  // working date.
  s->Abandon();
  s->recon.Clear();
  s->KeysLoaded(false);
  PkGridClear(s->grid);
  PkFieldState(s->header, kAccount, kPkStateOpen);
  PkFieldState(s->header, kBalance, kPkStateOpen);
  PkFieldSet(s->header, kAccount, FieldTrimmedOf(s->iface.accounts[kIfaceCash], 11).c_str());
  PkFieldSetDate(s->header, kDate, SessionWorkingDate());
  PkFieldSet(s->header, kBalance, "");
  PkFieldSet(s->header, kDescription, "");
  if (!PkTextIsBlank(PkFieldText(s->header, kAccount).c_str())) AccountCheck(s);
  s->TotalsShow();
  PkFieldRedisplay(s->header, 0);
  return kPkGoOn;
}

// ---- The grid ---------------------------------------------------------------------

int32_t RowShow(TagForm* form) {
  // Fills the grid fields for one row. The row holds only kind, status, amount and position, so
  // for a register entry the number, payee and date are read from the file each time it is shown.
  ReconScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const ReconRow* row = static_cast<const ReconRow*>(PkGridRowPayload(s->grid));
  if (!row) return kPkGoOn;
  std::string posted = " ", reference, payee, amount = ReconAmountText(row->amount);
  int32_t date = 0;
  if (row->IsAdjustment()) {
    reference = FieldTrimmedOf(row->adjustment->reference, sizeof row->adjustment->reference);
    payee = FieldTrimmedOf(row->adjustment->description, sizeof row->adjustment->description);
    date = row->adjustment->date;
  } else {
    TagCheckRegister e{};
    if (int st = ReconEntryRead(s->H(kSlotRegister), row->position, &e); st != 0) {
      MsgDbError(st, 1, nx::kOpGetDirect, kCheckRegFile, 0);
      return kPkStay;
    }
    if (ReconNotPosted(e.postedFlag)) posted = "*";
    reference = FieldTrimmedOf(e.checkNumber, sizeof e.checkNumber);
    // Void is asked first, so a void entry shows VOID even if it is marked as a multiple deposit.
    payee = row->kind == kCheckRegTypeVoid ? "VOID" : row->multiDeposit ? "Multi-Deposit" : FieldTrimmedOf(e.payee, 40);
    date = e.date;
  }
  const bool debitColumn = row->kind == kCheckRegTypeDeposit || row->kind == kReconAdjustDebit;
  PkFieldSet(s->grid, kGridPosted, posted.c_str());
  PkFieldSet(s->grid, kGridReference, reference.c_str());
  PkFieldSet(s->grid, kGridPayee, payee.c_str());
  PkFieldSetDate(s->grid, kGridDate, date);
  PkFieldSet(s->grid, kGridDebit, debitColumn ? amount.c_str() : "");
  // A void entry leaves both amount columns empty; any other row fills exactly one of them.
  PkFieldSet(s->grid, kGridCredit, debitColumn || row->kind == kCheckRegTypeVoid ? "" : amount.c_str());
  PkFieldSet(s->grid, kGridOut, row->status == kReconOutstanding ? kOutText : amount.c_str());
  PkFieldSet(s->grid, kGridStatus, std::string(1, row->status).c_str());
  return kPkGoOn;
}

int32_t RowEnter(TagForm* form) {
  ReconScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const ReconRow* row = s->Current();
  // Deleting is offered on adjustments only, toggling and adding on the other rows. This has to be
  // set again for each row entered.
  const bool adjustment = row && row->IsAdjustment();
  PkKeyEnable(&form->keys, kPkKeyShiftF6, adjustment);
  PkKeyEnable(&form->keys, kPkKeyF3, !adjustment);
  PkKeyEnable(&form->keys, kPkKeyF7, !adjustment);
  return RowShow(form);
}

void StatusApply(ReconScreen* s, ReconRow* row, char status) {
  // The status must change before RowShow, which reads it from the row to choose between OUT and
  // the amount.
  s->recon.SetStatus(row, status);
  RowShow(&s->form);
  PkFieldRedisplay(s->grid, 0);
  s->TotalsShow();
}

int32_t ToggleKey(TagForm* form) {
  ReconScreen* s = Of(form);
  ReconRow* row = s ? s->Current() : nullptr;
  if (!row || row->IsAdjustment()) return kPkStay;
  StatusApply(s, row, row->status == kReconOutstanding ? kReconCleared : kReconOutstanding);
  // Moves on by itself so that pressing F3 repeatedly works down the list. On the last row it
  // stays put.
  if (!s->OnLastRow()) PkKeyQueue(kPkKeyDown);
  return kPkGoOn;
}

int32_t StatusExit(TagForm* form) {
  ReconScreen* s = Of(form);
  ReconRow* row = s ? s->Current() : nullptr;
  if (!row) return kPkGoOn;
  const std::string typed = PkFieldText(s->grid, kGridStatus);
  // An empty field counts as a blank, and small letters are accepted. The cast to unsigned char is
  // needed because toupper is undefined for negative char values.
  const char c = typed.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(typed[0])));
  // An unchanged status passes before the checks below, so an adjustment row can be left without a
  // message as long as its status is not touched.
  if (c == row->status) return kPkGoOn;
  if (row->IsAdjustment() || (c != kReconOutstanding && c != kReconCleared)) {
    MsgShow(row->IsAdjustment() ? kMsgNotAdjustment : kMsgStatusInvalid, kMsgOwnHelp);
    PkFieldSet(s->grid, kGridStatus, std::string(1, row->status).c_str());
    PkFieldRedisplay(s->grid, kGridStatus);
    return kPkStay;
  }
  StatusApply(s, row, c);
  return kPkGoOn;
}

int32_t RowLeave(TagForm* form) {
  ReconScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const int32_t key = form->lastKey;
  if (key == kPkKeyF10) {
    // A list that does not hold every entry of the account cannot balance it.
    if (s->recon.LeftOut()) {
      MsgShow(kMsgEntriesLeftOut, kMsgOwnHelp);
      return kPkStay;
    }
    // The difference is in whole cents and must be exactly zero; one cent is enough to keep the
    // user on the row.
    if (s->recon.state.Difference() != 0) {
      MsgShow(kMsgNotBalanced, kMsgOwnHelp);
      return kPkStay;
    }
    return kPkStartOver;
  }
  // Going up from the first row returns to the header. The list keys go off until LoadStep brings
  // the user back, while the list itself stays loaded.
  if (key == kPkKeyUp && PkGridCurrentIndex(s->grid) == 0) {
    s->KeysLoaded(false);
    PkFieldState(s->header, kAccount, kPkStateProtected);
    return kPkGoOn;
  }
  // There is no row below the last one, so the keys that would move further down are held.
  if ((key == kPkKeyEnter || key == kPkKeyDown || key == kPkKeyPgDn) && s->OnLastRow()) return kPkStay;
  return kPkGoOn;
}

int32_t UpdateKey(TagForm* form) {
  ReconScreen* s = Of(form);
  if (!s || !s->recon.state.loaded) return kPkStay;
  ReconFiles f;
  f.reg = s->H(kSlotRegister);
  f.accounts = s->H(kSlotAccounts);
  f.glHeaders = s->H(kSlotGLHeaders);
  f.glLines = s->H(kSlotGLLines);
  f.journals = s->H(kSlotJournals);
  const int box = PkWorkingOpen("RSMsgUpdatingRecon");
  const int rc = ReconUpdate(&s->recon, f, &s->audit);
  PkWorkingClose(box);
  if (rc != kReconUpdated) {
    // Posting gives back every lock of the accounts file: take the account again.
    s->locked = false;
    s->Lock();
    return kPkStay;
  }
  int choice = 1;
  MsgAsk(kMsgUpdated, kMsgOwnHelp, &choice, "\x01 Continue");
  // Cleared before the form ends, so that Leave does not offer to save a reconciliation that has
  // just been posted.
  s->recon.state.loaded = false;
  return kPkEnd;
}

int32_t Leave(TagForm* form) {
  ReconScreen* s = Of(form);
  if (!s || !s->recon.state.loaded) return kPkGoOn;
  // Choice 1 saves the work and leaves, 2 leaves without saving, and any other answer stays.
  // Nothing is asked when no list is loaded.
  int choice = 1;
  MsgAsk(kMsgLeaveAsk, kMsgOwnHelp, &choice);
  if (choice == 1) {
    const int box = PkWorkingOpen("RSMsgSerializeRecon");
    s->work.Save(s->recon, s->H(kSlotRegister));
    PkWorkingClose(box);
    return kPkGoOn;
  }
  return choice == 2 ? kPkGoOn : kPkStay;
}

void HeaderFieldsFill(FieldTableEntry* h) {
  h[0] = FieldMake(kAccount, 0, 0, "%-10sC", 207, 0);
  h[0].exitRoutine = &AccountExit;
  h[1] = FieldMake(kDescription, 0, 0, "%-25s", 1, 0, kPkModeDisplay);
  h[2] = FieldMake(kDate, 0, 0, "nn/nn/nn", 208, 0x10);
  h[2].exitRoutine = &DateExit;
  h[3] = FieldMake(kBalance, 0, 0, "%12.2f", 209, 0x10);
  // The balance is the last field that takes input, so its exit is where the list gets loaded. The
  // fields after it are for display only.
  h[3].exitRoutine = &LoadStep;
  for (int f = kBook; f <= kAdjusted; ++f) h[f - 1] = FieldMake(f, 0, 0, "%12.2f", 1, 0, kPkModeDisplay);
}

}  // namespace

// Gives the field definitions without running the screen. The table has one entry more than there
// are fields, which stays as default-made.
std::vector<FieldTableEntry> ReconHeaderFieldTable() {
  std::vector<FieldTableEntry> t(kAdjusted + 1);
  HeaderFieldsFill(t.data());
  return t;
}

std::vector<FieldTableEntry> ReconAdjustFieldTable() {
  std::vector<FieldTableEntry> t(kAdjAccount + 1);
  AdjustFieldsFill(t.data());
  return t;
}

// Returns 0 on each path, so a caller cannot tell a refused start from a finished run.
int BankReconRun() {
  // The cash account must be set (message 9 when it is not).
  if (!InterfaceAcctsSet(1, 0)) return 0;
  ReconScreen screen;
  if (PrefRead(0, &screen.iface) != 0) return 0;
  FieldTableEntry* h = screen.header;
  HeaderFieldsFill(h);
  FieldTableEntry* g = screen.grid;
  // Entry f - 1 describes grid field f. The positions leave a blank between columns: the debits
  // fill 37 to 48 and the credits start at 50.
  const struct {
    int column;
    const char* format;
  } columns[] = {{0, "%-1s"}, {2, "%-9s"}, {12, "%-15s"}, {28, "nn/nn/nn"},
                 {37, "%12s"}, {50, "%12s"}, {63, "%12s"}, {76, "C"}};
  for (int f = kGridPosted; f <= kGridStatus; ++f)
    g[f - 1] = FieldMake(f, 0, columns[f - 1].column, columns[f - 1].format, f == kGridStatus ? 210 : 0,
                         f == kGridStatus ? 0x10 : 0, f == kGridStatus ? kPkModeInput : kPkModeDisplay);
  for (int f : {kGridPosted, kGridDebit, kGridCredit}) g[f - 1].runtime[kPkRuntimeAmountColumn] = 1;
  g[kGridStatus - 1].exitRoutine = &StatusExit;

  TagForm& form = screen.form;
  form.controller = &screen;
  if (FilesOpen(screen.files, kCheckRegFile, kAcctFile, kGLHeaderFile, kGLLineFile, kJournalFile, 0) != 0) return 0;
  for (int slot = kSlotRegister; slot <= kSlotJournals; ++slot) form.handles[slot] = screen.files[slot];
  if (screen.work.Open() != 0) {
    FilesClose(screen.files);
    return 0;
  }
  PkSessionStart(&form);
  // The one cleanup for a refused window and for the normal end. The window is closed only if it
  // was opened, and the files go last because the unlocking still needs their handles.
  auto finish = [&](bool window) {
    screen.Unlock();
    // Unlock acts only when the flag is set; this gives back whatever is still held on the
    // accounts file regardless of it.
    NxUnlock(nx::kOpUnlockAll, screen.H(kSlotAccounts), 0);
    screen.recon.Free();
    if (window) PkWindowClose(&form.window);
    PkSessionEnd(&form);
    screen.work.Close();
    FilesClose(screen.files);
    return 0;
  };
  if (const int refused = EntryGridWindowOpen(&form, {h, kAccount, g, 5, 1, 12, 77, 1, kReconWindowTop, 0,
                                                      kPkLastWindowRow, 79, " Bank Reconciliation ", kLayout}))
    return finish(refused == 2);

  ScreenKeysInit(&form.keys, kKeysLookup, 0);
  LedgerKeyBind(&form.keys, kPkKeyF5, &AccountLookup, false, false, nullptr);
  LedgerKeyBind(&form.keys, kPkKeyF3, &ToggleKey, false, false, "Clear/Out");
  LedgerKeyBind(&form.keys, kPkKeyF7, &AdjustKey, false, false, "Adjust");
  LedgerKeyBind(&form.keys, kPkKeyShiftF6, &DeleteKey, false, false, "Del Adj");
  LedgerKeyBind(&form.keys, kPkKeyShiftF7, &PrintKey, false, false, "Print");
  LedgerKeyBind(&form.keys, kPkKeyF10, &UpdateKey, true, true, "Update");
  PkKeyFinish(&form.keys);

  // Must be set before the form runs, since ReconUpdate writes its audit entry through this
  // object.
  screen.audit.SetUser(SignedOnUserId().c_str());
  form.startRoutine = &Start;
  form.leaveRoutine = &Leave;
  // The same question is bound to the form and to both of its sections, so it is asked from the
  // header as well as from the grid.
  form.sections[0].leaveCheck = &Leave;
  form.sections[1].rowEnter = &RowEnter;
  form.sections[1].rowShow = &RowShow;
  form.sections[1].rowLeave = &RowLeave;
  form.sections[1].leaveCheck = &Leave;

  std::unique_ptr<AutoFill> banks(new AutoLookupBankAcct(screen.H(kSlotAccounts)));
  h[0].lookup = banks.get();
  PkFormRun(&form);
  // The field holds a bare pointer to the lookup, which banks owns and frees on return, so it is
  // taken out once the form is done.
  h[0].lookup = nullptr;
  return finish(true);
}

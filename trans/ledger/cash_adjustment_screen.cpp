/*
 * Runs the entry screen for cash adjustments, in which a customer's or vendor's open invoices are
 * applied while the adjustment's own amount stays zero. CashAdjRun passes a launch number to
 * CashAdjEntry, which opens the files and window, binds the keys and runs the form. Leaving the
 * header checks the party, loads its open items and stores and locks the header; F10 or F6 then
 * finishes the work through Write, in one transaction. The routines share the record in cash, the
 * working values in state, and the flags existing, written and begun, which decide whether a
 * header is inserted or updated and whether Esc may leave.
 */
#include "ledger/cash_adjustment_screen.h"

#include <cstring>
#include <string>

#include "core/auditlog.h"
#include "core/codekeys.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/filesets.h"
#include "core/heldnotices.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "core/syspref.h"
#include "core/txnscope.h"
#include "core/users.h"
#include "ledger/cash_lines.h"
#include "ledger/cash_tran_screen.h"
#include "ledger/ledger_engine.h"
#include "lookups/flycustvend.h"
#include "lookups/flyframe.h"
#include "lookups/flyopenitems.h"
#include "lookups/flytrans.h"
#include "maint/custvend/custvend_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/cash/cash_tran.h"
#include "posting/ledger/interfaceaccts.h"
#include "posting/openitems/histkeeping.h"
#include "records/systempref_record.h"

namespace {

constexpr int kMsgNoMemory = 1;
constexpr int kMsgCustomerRequired = 31;
constexpr int kMsgVendorRequired = 33;
constexpr int kMsgNumberUnavailable = 271;
constexpr int kMsgLinesEsc = 275;
constexpr int kMsgCashPayee = 425;
constexpr int kMsgNoInvoices = 429;
constexpr int kMsgCashPayeeOnFile = 493;
constexpr int kMsgLeaveAsk = 1053;
constexpr int kMsgDeleteAsk = 1229;
constexpr int kMsgNotSaved = 6801;
constexpr int kMsgKeys = 338;
// Choice 1 is Customer and choice 2 is Vendor. The literal is split because the C of Customer
// would otherwise be read as another hex digit of the escape.
constexpr char kPayeeChoices[] = "\x01" "Customer,Vendor";

// Fills the field with zeros first and copies at most size - 1 characters, so the last byte stays
// zero: an 11-byte field keeps 10 characters of a longer text.
void Put(char* out, size_t size, const std::string& text) {
  std::memset(out, 0, size);
  std::memcpy(out, text.data(), std::min(text.size(), size - 1));
}

bool Backwards(int32_t key) { return CashKeyGoesBack(key); }

class CashAdjScreen : public CashScreen {
 public:
  std::vector<FieldTableEntry> headerFields;
  std::vector<FieldTableEntry> gridFields;
  bool existing = false;  // the header shown is on file
  bool written = false;   // held on file since leaving the header
  bool begun = false;     // inserted by this screen and never saved
  // What the audit log is told about the next header write. It differs from the file operation,
  // which is an update even for a new adjustment, since leaving the header has already inserted
  // it.
  int auditOp = kAuditInsert;
  AuditLog audit;

  void TotalsRecompute() override { CashAdjTotalsShow(); }
  void CashAdjTotalsShow();
  int32_t Save() override;
  void FormStart() override;

  int16_t HeaderHandle() const { return form.handles[kCashSlotHeader]; }
  bool Posted() const { return CashIsPosted(cash); }
  // Every payee type except vendor counts as a customer here.
  bool Customer() const { return state.payeeType != kCashPayeeVendor; }
  void HeaderShow();
  void ScreenToHeader();
  int32_t LeaveHeader() override;
};

CashAdjScreen* Of(TagForm* form) { return PkController<CashAdjScreen>(form); }

void CashAdjScreen::CashAdjTotalsShow() {
  // Replaces the edited line's old amount in the running total by its new one. With a total of
  // 100.00, an old amount of 20.00 and a new one of 35.00, the total becomes 115.00.
  state.lineTotal = PkRound(PkRound(state.lineTotal - PkRound(state.editOld)) + PkRound(state.editNew));
  // The new amount becomes the old one, so calling this again without an edit leaves the total as
  // it is.
  state.editOld = state.editNew;
  state.amount = 0;
  PkFieldSetNumber(header, kCashAdjLineTotal, state.lineTotal);
  // The amount is zero on this screen, so the difference is the line total with its sign turned:
  // 115.00 applied shows -115.00.
  PkFieldSetNumber(header, kCashAdjDifference, PkRound(state.amount - state.lineTotal));
  PkFieldRedisplay(header, kCashAdjLineTotal);
  PkFieldRedisplay(header, kCashAdjDifference);
}

void CashAdjScreen::HeaderShow() {
  PkFieldSet(header, kCashAdjNumber, FieldTrimmedOf(cash.transNumber, sizeof cash.transNumber).c_str());
  PkFieldSetDate(header, kCashAdjDate, cash.transDate);
  PkChoiceSet(header, kCashAdjPayeeType, cash.payeeType == kCashPayeeVendor ? 2 : 1);
  PkFieldSet(header, kCashAdjCode, FieldTrimmedOf(cash.custVendCode, sizeof cash.custVendCode).c_str());
  PkFieldSet(header, kCashAdjName, FieldTrimmedOf(cash.payee.name, sizeof cash.payee.name).c_str());
  PkFieldSet(header, kCashAdjReference, FieldTrimmedOf(cash.reference, sizeof cash.reference).c_str());
  PkFieldRedisplay(header, 0);
}

void CashAdjScreen::ScreenToHeader() {
  CashNumberAlign(cash.transNumber, PkFieldText(header, kCashAdjNumber).c_str());
  const int32_t date = PkFieldDate(header, kCashAdjDate);
  if (date != cash.transDate) {
    // Write reads this flag to carry a new date over to the items already applied, which a new
    // adjustment does not have yet. A later pass with the same date leaves the flag alone.
    state.dateChanged = existing ? 1 : 0;
    cash.periodDate = CashTranPeriodDate(date);
  }
  cash.transDate = date;
  cash.kind = kCashKindAdjustment;
  cash.payeeType = PkChoiceGet(header, kCashAdjPayeeType) == 2 ? kCashPayeeVendor : kCashPayeeCustomer;
  // The source follows from the payee type, and both are copied to state because the line routines
  // and lookups work from there.
  cash.source = cash.payeeType == kCashPayeeVendor ? kCashSourcePayables : kCashSourceReceivables;
  state.payeeType = cash.payeeType;
  state.source = cash.source;
  Put(cash.reference, sizeof cash.reference, PkFieldText(header, kCashAdjReference));
  CustVendCodeForm(cash.custVendCode, PkFieldText(header, kCashAdjCode));
  Put(cash.payee.name, sizeof cash.payee.name, PkFieldText(header, kCashAdjName));
  cash.amount = 0;
  cash.reserved112 = 0;
}

// The party of a stored adjustment still keeps open invoices. True when it
// may be opened.
bool CashAdjCustVendCheck(CashAdjScreen* s, const TagCashHeader& h) {
  if (h.payeeType == kCashPayeeGL) return true;
  TagCustVend p{};
  if (CashPayeeRead(s, h.source == kCashSourceReceivables,
                    FieldTrimmedOf(h.custVendCode, sizeof h.custVendCode).c_str(), &p) != 0)
    return false;
  // A party kept on a cash basis has no open invoices to apply to, so its adjustment is refused
  // even though it is on file.
  if (p.balanceMethod == kBalanceCash) {
    MsgShow(kMsgCashPayeeOnFile, kMsgOwnHelp);
    return false;
  }
  // The party is remembered only once it has passed, so a refusal leaves the earlier one in place.
  s->payee = p;
  return true;
}

int32_t Refused(CashAdjScreen* s, int message) { return CashNumberRefuse(s, kCashAdjNumber, message); }

// These keys act on the lines or on a stored adjustment. FormStart turns them off, and LeaveHeader
// turns them on once the lines are loaded.
void KeysForLines(CashAdjScreen* s, bool on) {
  for (int32_t key : {kPkKeyShiftF6, kPkKeyF6, kPkKeyF10, kPkKeyF7, kPkKeyF3, kPkKeyShiftF8, kPkKeyF9})
    PkKeyEnable(&s->form.keys, key, on);
}

void FieldsOpen(CashAdjScreen* s, bool open) {
  for (int f : {kCashAdjNumber, kCashAdjDate, kCashAdjPayeeType, kCashAdjCode, kCashAdjName, kCashAdjReference})
    PkFieldState(s->header, f, open ? kPkStateOpen : kPkStateProtected);
}

void Opened(CashAdjScreen* s, const TagCashHeader& found) {
  s->cash = found;
  s->existing = true;
  s->state.payeeType = found.payeeType;
  s->state.source = found.source;
  s->state.checkMode = found.checkMode;
  s->state.postedFlag = found.posted;
  s->state.date = found.transDate;
  // The total starts at zero here; LeaveHeader adds the lines already applied when it loads them.
  s->state.lineTotal = 0;
  s->state.editOld = s->state.editNew = 0;
  s->state.discountTotal = found.discount;
  s->HeaderShow();
  s->TotalsRecompute();
  PkFieldSet(s->header, kCashAdjPosted, CashIsPosted(found) ? " Posted" : "Not Posted");
  FieldsOpen(s, !CashIsPosted(found));
  // These two come after FieldsOpen, which has just opened them for an unposted adjustment. The
  // party stays fixed because the applied items belong to it.
  PkFieldState(s->header, kCashAdjPayeeType, kPkStateProtected);
  PkFieldState(s->header, kCashAdjCode, kPkStateProtected);
  PkFieldRedisplay(s->header, 0);
}

// ---- the header's writes ----

// The header as on file, under the screen's lock. 0 or the status (reported).
int HeaderHold(CashAdjScreen* s) {
  CashTranKey key = CashTranKeyOf(s->cash);
  // The record read goes into a local and is dropped: the read is made for its lock, and the
  // header on screen must not be overwritten by it.
  TagCashHeader onFile{};
  const int st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, s->HeaderHandle(), &key, &onFile, sizeof onFile);
  if (st != nx::kOk) MsgDbError(st, 1, nx::kOpGetEqual, kCashHeaderFile, 0);
  return st;
}

// Leaving the header: a stored adjustment updated, a new one takes its
// number for good and is inserted; then held. 0 or the status (reported).
int CashAdjHeaderStore(CashAdjScreen* s) {
  int op = nx::kOpUpdate;
  s->cash.periodDate = CashTranPeriodDate(s->cash.transDate);
  if (s->existing) {
    s->auditOp = kAuditUpdate;
  } else {
    char number[kCashTransNumberSize] = {};
    if (!CashTranNumberNext(s->form.handles[kCashSlotGnrl], true, number)) {
      MsgShow(kMsgNumberUnavailable, kMsgOwnHelp);
      return -1;
    }
    CashNumberAlign(s->cash.transNumber, number);
    PkFieldSet(s->header, kCashAdjNumber, FieldTrimmedOf(number, sizeof number).c_str());
    PkFieldRedisplay(s->header, kCashAdjNumber);
    op = nx::kOpInsert;
    s->auditOp = kAuditInsert;
  }
  // This write stands on its own, outside the transaction and the audit log; F10 or F6 makes the
  // audited one later.
  const int st = NxWrite(op, s->HeaderHandle(), nullptr, &s->cash, sizeof s->cash);
  if (st != nx::kOk) {
    MsgDbError(st, 1, op, kCashHeaderFile, 0);
    return st;
  }
  // On file from here: a later pass through the header updates this one.
  s->existing = true;
  // Set by the insert alone and kept through later passes, so UnsavedDrop can tell an adjustment
  // started here from one that was already on file.
  if (op == nx::kOpInsert) s->begun = true;
  if (int held = HeaderHold(s)) return held;
  s->written = !s->Posted();
  return 0;
}

// The writer of F10 and F6: the header through the audit log, inside the
// caller's transaction. 0 or the status (reported).
int CashAdjHeaderWrite(CashAdjScreen* s, bool deleting) {
  if (deleting) {
    // A deleted header stays on file, marked, and is written as an update; Write removes its lines
    // separately.
    CashMarkDeleted(&s->cash);
    s->auditOp = kAuditDelete;
  } else {
    s->cash.amount = 0;
    s->cash.discount = s->state.discountTotal;
  }
  s->cash.periodDate = CashTranPeriodDate(s->cash.transDate);
  CashTranKey key = CashTranKeyOf(s->cash);
  const std::string keyText = FieldTrimmedOf(s->cash.transNumber, sizeof s->cash.transNumber);
  const int st = s->audit.ADbModify(kCashAdjEntity, keyText.c_str(), nx::kOpUpdate, s->HeaderHandle(), &key, &s->cash,
                                    sizeof s->cash, static_cast<int16_t>(s->auditOp));
  if (st != nx::kOk) {
    // The audit log may already have shown its own failure, and a second message for the same one
    // is avoided.
    if (!s->audit.EntryFailureShown()) MsgDbError(st, 1, nx::kOpUpdate, kCashHeaderFile, 0);
    return st;
  }
  // A failed unlock is reported but does not undo the write, so the result is still 0.
  const int unlocked = NxUnlock(nx::kOpUnlockAll, s->HeaderHandle(), 0);
  if (unlocked != nx::kOk) MsgDbError(unlocked, 1, -2, kCashHeaderFile, 0);
  s->auditOp = kAuditInsert;
  return 0;
}

// F10 and F6 share this: the writes in one transaction; a failure takes all
// back, holds the header again and keeps the adjustment on screen.
int32_t Write(CashAdjScreen* s, bool deleting) {
  // The header write changes both the record and auditOp, so they are copied first and put back if
  // a later step fails.
  const TagCashHeader kept = s->cash;
  const int keptOp = s->auditOp;
  HeldNotices held;
  TxnScope txn(kCashHeaderFile);
  int st = txn.Begin();
  // The order matters: the header goes first, then the dates or the lines, and a step runs only
  // while the status is still 0. Commit is reached only if all of them succeeded.
  if (st == 0) st = CashAdjHeaderWrite(s, deleting);
  if (st == 0 && !deleting && s->state.dateChanged) st = CashAppliedDatesChange(s);
  if (st == 0 && deleting) {
    const int box = PkWorkingOpen("RSDeletingLedger");
    st = CashLinesDelete(s);
    PkWorkingClose(box);
  }
  if (st == 0) st = txn.Commit();
  if (st != 0) {
    txn.Abort();
    s->cash = kept;
    s->auditOp = keptOp;
    // The header write may already have released the lock before a later step failed, and the
    // adjustment stays open for editing, so the lock is taken again.
    HeaderHold(s);
    // Notices from the writes are shown here, after the transaction has been taken back, so none
    // of them keeps it open while waiting for the user.
    held.Show();
    MsgShow(kMsgNotSaved, kMsgOwnHelp);
    return kPkStay;
  }
  held.Show();
  // With both flags down, Esc may leave again and UnsavedDrop finds nothing to remove.
  s->written = s->begun = false;
  return 0;
}

// The input ended (a hang-up) inside a new adjustment: with the ledger on
// line it goes whole, as a new check or deposit does, and the items it
// applied are owed again.
void UnsavedDrop(CashAdjScreen* s) {
  // After F10 or F6 begun is false, so on the ordinary way out of the form this returns at once.
  if (!s->begun || s->Posted() || !SysPrefStoredIsYes(kSysOptGLOnLine)) return;
  HeldNotices held;
  if (CashBegunRemove(s, kCashHeaderFile, s->HeaderHandle()) == 0) s->written = s->begun = false;
  held.Show();
}

// Posting at once when the company asks for it. True when done or not asked.
bool PostNow(CashAdjScreen* s) {
  if (s->Posted() || SysPrefGetChar(kSysOptCashPostAtOnce) != 'Y') return true;
  // Only an answer of 1 counts as posted; anything else keeps the adjustment on screen.
  return CashTranPostNow(CashPostFilesOf(s->form.handles), PkFieldDate(s->header, kCashAdjDate), s->cash) == 1;
}

int32_t Restart(CashAdjScreen* s) {
  s->list.Free();
  CashScreenReset(s);
  return kPkGridEmptyLeave;
}

int32_t SaveKey(TagForm* form) {
  CashAdjScreen* s = Of(form);
  if (!s) return kPkStay;
  // A posted adjustment is not written again, so F10 on one just clears the screen. If posting
  // fails after the write, the save stands and the screen keeps the adjustment.
  if (!s->Posted() && Write(s, false) != 0) return kPkStay;
  if (!PostNow(s)) return kPkStay;
  return Restart(s);
}

int32_t DeleteKey(TagForm* form) {
  CashAdjScreen* s = Of(form);
  // The lines are locked when the adjustment is posted, so a posted one cannot be deleted here.
  if (!s || s->state.linesLocked) return kPkStay;
  int choice = 1;
  if (MsgAsk(kMsgDeleteAsk, kMsgOwnHelp, &choice, kButtonsYesNo) != 0 || choice != 1) return kPkStay;
  if (Write(s, true) != 0) return kPkStay;
  return Restart(s);
}

// ---- the header's routines ----

int32_t NumberCheck(TagForm* form) {
  CashAdjScreen* s = Of(form);
  if (!s || Backwards(form->lastKey)) return kPkGoOn;
  char number[kCashTransNumberSize] = {};
  const int taken = CashNumberTake(s, kCashAdjNumber, number);
  // Below zero the number was refused and the cursor stays; 1 means a new adjustment; any other
  // answer is a number to open from file.
  if (taken < 0) return kPkStay;
  if (taken == 1) {
    s->existing = false;
    std::memcpy(s->cash.transNumber, number, sizeof number);
    return kPkGoOn;
  }
  // Passing through the field again with the same number must not reload the record, which would
  // drop changes made on screen since.
  if (s->existing && std::memcmp(number, s->cash.transNumber, sizeof number) == 0) return kPkGoOn;
  TagCashHeader found{};
  if (!CashNumberOpen(s, kCashAdjNumber, number, &found)) return kPkStay;
  if (!CashAdjCustVendCheck(s, found)) return Refused(s, 0);
  // Read before the number is cleared. It has to be cleared because FormStart keeps it, and the
  // same adjustment would otherwise open again after each restart.
  const bool launched = s->state.launchNumber[0] != 0;
  std::memset(s->state.launchNumber, 0, sizeof s->state.launchNumber);
  Opened(s, found);
  // A posted adjustment has nothing to edit in the header, and a launched one was asked for by
  // number, so both go straight to the lines.
  if (CashIsPosted(found) || launched) return s->LeaveHeader();
  return kPkGoOn;
}

int32_t DateCheck(TagForm* form) {
  CashAdjScreen* s = Of(form);
  return CashDateFieldCheck(s, kCashAdjDate, form->lastKey);
}

int32_t PayeeTypeCheck(TagForm* form) {
  CashAdjScreen* s = Of(form);
  if (!s) return kPkGoOn;
  // The code check and the lookups ask Customer(), which reads state, so the choice is copied
  // there as soon as the field is left.
  s->state.payeeType = PkChoiceGet(s->header, kCashAdjPayeeType) == 2 ? kCashPayeeVendor : kCashPayeeCustomer;
  return kPkGoOn;
}

int32_t CodeCheck(TagForm* form) {
  CashAdjScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const bool customer = s->Customer();
  const std::string code = PkFieldText(s->header, kCashAdjCode);
  if (PkTextIsBlank(code.c_str())) {
    // Moving backwards out of an empty code is allowed, so the user can return to the payee type;
    // going forward needs a code.
    if (Backwards(form->lastKey)) return kPkGoOn;
    MsgShow(customer ? kMsgCustomerRequired : kMsgVendorRequired, kMsgOwnHelp);
    return kPkStay;
  }
  TagCustVend p{};
  if (CashPayeeRead(s, customer, code.c_str(), &p) != 0) return kPkStay;
  if (p.balanceMethod == kBalanceCash) {
    MsgShow(kMsgCashPayee, kMsgOwnHelp);
    PkFieldSet(s->header, kCashAdjCode, "");
    PkFieldRedisplay(s->header, kCashAdjCode);
    return kPkStay;
  }
  s->payee = p;
  // The code is shown again as it stands on file, together with the name, so what is typed and
  // what is stored agree.
  PkFieldSet(s->header, kCashAdjCode, FieldTrimmedOf(p.code, sizeof p.code).c_str());
  PkFieldSet(s->header, kCashAdjName, FieldTrimmedOf(p.address.name, sizeof p.address.name).c_str());
  PkFieldRedisplay(s->header, 0);
  std::memcpy(s->cash.custVendCode, p.code, sizeof s->cash.custVendCode);
  s->state.source = customer ? kCashSourceReceivables : kCashSourcePayables;
  CashDateHeadingSet(s);
  // Enter or Down on a new adjustment skips the name, which has just been filled in, and lands on
  // the reference. Other keys move as usual.
  if (!s->existing && (form->lastKey == kPkKeyEnter || form->lastKey == kPkKeyDown)) {
    PkFieldCursor(s->header, kCashAdjReference);
    return kPkCursorPlaced;
  }
  return kPkGoOn;
}

}  // namespace

int32_t CashAdjScreen::LeaveHeader() {
  if (!Posted()) {
    // A jump past the code, or a launch number, never checked it.
    const int32_t key = form.lastKey;
    // The check runs as if Enter had been pressed, because with a backward key it would let an
    // empty code pass. The real key is put back afterwards, and only a refusal stops the header
    // from being left.
    form.lastKey = kPkKeyEnter;
    const int32_t r = CodeCheck(&form);
    form.lastKey = key;
    if (r == kPkStay) {
      PkFieldCursor(header, kCashAdjCode);
      return kPkCursorPlaced;
    }
    ScreenToHeader();
  }
  state.lineFile = kCashLineFile;
  state.linesLocked = Posted() ? 1 : 0;
  state.lineTotal = 0;
  state.editOld = state.editNew = 0;
  CashLinesLayoutSet(this);
  // The open items are loaded before the header is stored, so a party without invoices neither
  // uses up a number nor leaves a header on file.
  const int st = CashOpenListLoad(this);
  if (st == 1) return kPkStay;
  // The grid's rows point into the list: they go with it, before the
  // header is left again and the grid drawn.
  if (st != 0) {
    if (st == nx::kEndOfFile || st == nx::kKeyNotFound) MsgShow(kMsgNoInvoices, kMsgOwnHelp);
    PkGridClear(grid);
    list.Free();
    return kPkStay;
  }
  // A posted adjustment is neither written nor locked here; its lines are opened for viewing.
  if (!Posted() && CashAdjHeaderStore(this) != 0) {
    PkGridClear(grid);
    list.Free();
    PkFieldCursor(header, kCashAdjNumber);
    return kPkCursorPlaced;
  }
  // The items applied belong to this adjustment and its party: back in the
  // header neither can change until F10 or F6 ends it.
  for (int f : {kCashAdjNumber, kCashAdjPayeeType, kCashAdjCode}) PkFieldState(header, f, kPkStateProtected);
  // The lines already applied count in the totals.
  state.editNew = CashAppliedLinesTotal(this);
  TotalsRecompute();
  state.lineCount = CashLinesCount(this);
  KeysForLines(this, true);
  // F8 adds a customer or vendor from the code field, which is now protected.
  PkKeyEnable(&form.keys, kPkKeyF8, false);
  for (int f : {kCashReference, kCashPaid, kCashDiscountTaken})
    PkFieldState(grid, f, state.linesLocked ? kPkStateProtected : kPkStateOpen);
  // Runs after KeysForLines, which has just turned these keys on. Without them a posted adjustment
  // can be looked at but not changed or deleted.
  if (state.linesLocked)
    for (int32_t k : {kPkKeyF6, kPkKeyShiftF6, kPkKeyF7, kPkKeyF10}) PkKeyEnable(&form.keys, k, false);
  // The key that left the header is replaced, so the grid is entered as if Home had been pressed.
  form.lastKey = kPkKeyHome;
  return kPkGridEnter;
}

int32_t CashAdjScreen::Save() { return SaveKey(&form); }

void CashAdjScreen::FormStart() {
  PkGridClear(grid);
  // Frees the lock that HeaderHold took on the previous adjustment before its record is forgotten.
  NxUnlock(nx::kOpUnlockAll, HeaderHandle(), 0);
  // Everything in state starts afresh except the launch number, which has still to be opened at
  // the first start.
  const CashEntryState kept = state;
  state = CashEntryState{};
  std::memcpy(state.launchNumber, kept.launchNumber, sizeof state.launchNumber);
  // One byte less than the field is copied, so the zero that ends the text survives.
  std::memcpy(state.cashAccount, iface.accounts[kIfaceCash], sizeof state.cashAccount - 1);
  state.lineFile = kCashLineFile;
  existing = false;
  written = begun = false;
  auditOp = kAuditInsert;
  payee = TagCustVend{};
  cash = TagCashHeader{};
  cash.transDate = SessionWorkingDate();
  cash.periodDate = CashTranPeriodDate(cash.transDate);
  std::memcpy(cash.bankAccount, state.cashAccount, sizeof cash.bankAccount);
  cash.kind = kCashKindAdjustment;
  cash.checkMode = 'c';
  cash.payeeType = kCashPayeeCustomer;
  cash.source = kCashSourceReceivables;
  cash.posted = 'N';
  cash.deleted = 'N';
  state.checkMode = cash.checkMode;
  state.payeeType = cash.payeeType;
  state.source = cash.source;
  state.date = cash.transDate;
  FieldsOpen(this, true);
  HeaderShow();
  // HeaderShow has filled the fields from the blank record; the number is then emptied so that
  // NumberCheck sees a field with nothing typed.
  PkFieldSet(header, kCashAdjNumber, "");
  TotalsRecompute();
  PkFieldSet(header, kCashAdjPosted, "");
  KeysForLines(this, false);
  PkKeyEnable(&form.keys, kPkKeyF8, true);
  // The launch number is put in the field and an Enter queued, so it is opened by NumberCheck as
  // if the user had typed it.
  if (state.launchNumber[0]) {
    PkFieldSet(header, kCashAdjNumber, FieldTrimmedOf(state.launchNumber, sizeof state.launchNumber).c_str());
    PkKeyQueue(kPkKeyEnter);
  }
  PkFieldRedisplay(header, 0);
}

namespace {

// A code chosen from a list or added: into field 4, checked as typed; a
// valid one goes on to the reference.
int32_t CodeChosen(TagForm* form, CashAdjScreen* s, const TagCustVend& p) {
  PkFieldSet(s->header, kCashAdjCode, FieldTrimmedOf(p.code, sizeof p.code).c_str());
  // Text set by the program is marked as a change, as typing would have done.
  form->sections[0].fieldChanged = 1;
  const int32_t key = form->lastKey;
  // Enter stands in for the lookup key so that CodeCheck treats the code as entered going forward;
  // the real key is restored whatever the result.
  form->lastKey = kPkKeyEnter;
  const int32_t r = CodeCheck(form);
  form->lastKey = key;
  if (r == kPkStay) return kPkStay;
  PkFieldCursor(s->header, kCashAdjReference);
  return kPkCursorPlaced;
}

int32_t LookupKey(TagForm* form) {
  CashAdjScreen* s = Of(form);
  if (!s || form->mode == 2) return kPkStay;
  const int field = PkFieldCurrent(form);
  const bool customer = s->Customer();
  if (field == kCashAdjNumber) {
    char start[kCashTransNumberSize] = {};
    CashNumberAlign(start, PkFieldText(s->header, kCashAdjNumber).c_str());
    TagCashHeader picked{};
    if (!FlyCashTrans(start, 0, s->HeaderHandle(), &picked, 4, 1, 14, 76)) return kPkStay;
    PkFieldSet(s->header, kCashAdjNumber, FieldTrimmedOf(picked.transNumber, sizeof picked.transNumber).c_str());
    form->sections[0].fieldChanged = 1;
    const int32_t r = NumberCheck(form);
    // NumberCheck answers as a field's exit routine. From a key its go-on is turned into accepted,
    // while a refusal or a move into the lines passes through unchanged.
    return r == kPkGoOn ? kPkAccepted : r;
  }
  if (field == kCashAdjCode) {
    TagCustVend picked{};
    const std::string text = PkFieldText(s->header, kCashAdjCode);
    const int16_t h = form->handles[customer ? kCashSlotCustomers : kCashSlotVendors];
    const bool chosen = customer ? FlyCustomers(text.c_str(), 0, h, &picked, 4, 5, 13, 68, nullptr, 1)
                                 : FlyVendors(text.c_str(), 0, h, &picked, 4, 5, 13, 68, nullptr, 1);
    if (!chosen) return kPkStay;
    return CodeChosen(form, s, picked);
  }
  // On the reference the open items are shown for information: the item picked is not used, and
  // the field stays as it was.
  if (field == kCashAdjReference) {
    char code[sizeof(TagCustVend::code)] = {};
    CustVendCodeForm(code, PkFieldText(s->header, kCashAdjCode));
    TagOpenInvoice item{};
    FlyOpenItems(code, nullptr, kOpenItemsEvery, form->handles[customer ? kCashSlotReceivables : kCashSlotPayables],
                 &item, customer ? kOIFileReceivables : kOIFilePayables, 4, 1, 14, 76);
  }
  return kPkStay;
}

int32_t NewKey(TagForm* form) {
  CashAdjScreen* s = Of(form);
  // A party can be added only from the code field of an adjustment not yet on file, since a stored
  // one keeps its party.
  if (!s || form->mode == 2 || PkFieldCurrent(form) != kCashAdjCode || s->existing) return kPkStay;
  const bool customer = s->Customer();
  TagCustVend p{};
  CustVendCodeForm(p.code, PkFieldText(s->header, kCashAdjCode));
  // An open-item party: the bytes a new one starts with there.
  std::memcpy(reinterpret_cast<char*>(&p) + 117, "NOYN", 4);
  const int file = customer ? kCustomerFile : kVendorFile;
  const int16_t h = form->handles[customer ? kCashSlotCustomers : kCashSlotVendors];
  // Leaving the editor with anything but F10 means nothing was added. After F10 the code goes
  // through CodeChosen, which reads the new party back and checks it like any other.
  if (FlyEditRow(customer ? &EditCustomer : &EditVendor, file, sizeof p, h, &p) != kPkKeyF10) return kPkStay;
  return CodeChosen(form, s, p);
}

int32_t HeaderLeave(TagForm* form) {
  CashAdjScreen* s = Of(form);
  if (!s) return kPkEnd;
  // Once the header is held on file, Esc is refused until F10 or F6 has finished the adjustment.
  if (s->written) {
    MsgShow(kMsgLinesEsc, kMsgOwnHelp);
    return kPkStay;
  }
  // Without a number nothing has been entered that could be lost, so the screen closes without
  // asking.
  if (PkTextIsBlank(PkFieldText(s->header, kCashAdjNumber).c_str()) && !s->Posted()) return kPkEnd;
  // The question starts on No. If it ends without an answer the form closes, so an ended input
  // cannot loop here.
  int choice = 2;
  if (MsgAsk(kMsgLeaveAsk, kMsgOwnHelp, &choice, kButtonsYesNo) != 0) return kPkEnd;
  return choice == 2 ? kPkStay : kPkEnd;
}

// Esc in the lines: a stored adjustment ends with F10 or F6.
int32_t LinesLeave(TagForm* form) {
  CashAdjScreen* s = Of(form);
  if (!s) return kPkEnd;
  if (s->written) {
    MsgShow(kMsgLinesEsc, kMsgOwnHelp);
    return kPkStay;
  }
  // Reached when nothing is held, as with a posted adjustment: the screen is cleared for the next
  // number.
  return Restart(s);
}

int32_t FormStartRoutine(TagForm* form) {
  if (CashAdjScreen* s = Of(form)) s->FormStart();
  return kPkGoOn;
}

// The column positions start again at 2 with kCashAccount, so the two groups of fields overlap and
// are not meant to stand side by side. The empty entry marks the end of the table.
std::vector<FieldTableEntry> GridTable() {
  return {
      FieldMake(kCashInvoice, 0, 2, "%-10sC", 1, 0x90, kPkModeDisplay),
      FieldMake(kCashDate, 0, 13, "nn/nn/nn", 1, 0x90, kPkModeDisplay),
      FieldMake(kCashReference, 0, 23, "%-10s", 204, 0x90),
      FieldMake(kCashBalance, 0, 33, "%13.2f", 1, 0x90, kPkModeDisplay),
      FieldMake(kCashDiscountAvailable, 0, 47, "%7.2f", 1, 0x90, kPkModeDisplay),
      FieldMake(kCashPaid, 0, 57, "%13.2f", 205, 0x90),
      FieldMake(kCashDiscountTaken, 0, 71, "%7.2f", 206, 0x90, kPkModeDisplay),
      FieldMake(kCashAccount, 0, 2, "%-10sC", 1, 0x100, kPkModeDisplay),
      FieldMake(kCashDescription, 0, 13, "%-24s", 1, 0x190, kPkModeDisplay),
      FieldMake(kCashLineAmount, 0, 39, "%12.2f", 1, 0x190, kPkModeDisplay),
      FieldMake(kCashStubInvoice, 0, 52, "%-10sC", 1, 0x190, kPkModeDisplay),
      FieldMake(kCashStubAmount, 0, 63, "%12.2f", 1, 0x190, kPkModeDisplay),
      FieldTableEntry{},
  };
}

int CashAdjEntry(const CashEntryState& launch) {
  CashAdjScreen screen;
  screen.kind = kCashKindAdjustment;
  screen.state = launch;
  // The settings are read before the session starts, so a failure up to this point can return with
  // nothing to undo.
  if (!InterfaceAcctsSet(1, 1, 2, 8, 9, 0)) return 0;
  if (PrefRead(0, &screen.iface) != 0) return 0;
  PeriodsRec periods{};
  if (PrefRead(0, &periods) != 0) return 0;
  screen.headerFields = CashAdjHeaderTable();
  screen.gridFields = GridTable();
  // The screen keeps plain pointers into the two vectors, so neither may grow or be reassigned
  // after this.
  screen.header = screen.headerFields.data();
  screen.grid = screen.gridFields.data();
  CashGridFieldsSetUp(&screen);
  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  if (FilesOpen(form.handles, kCashHeaderFile, kCashLineFile, kCustomerFile, kVendorFile, kAcctFile, kFileGnrl,
                kOIFileReceivables, kOIFilePayables, kCheckRegFile, kGLHeaderFile, kGLLineFile, kJournalFile, 0) !=
      0) {
    PkSessionEnd(&form);
    return 0;
  }
  // Both open-item files are set to the same key path before any list reads them.
  NxSetDefaults(form.handles[kCashSlotReceivables], kCashOpenItemKeyPath, -1);
  NxSetDefaults(form.handles[kCashSlotPayables], kCashOpenItemKeyPath, -1);
  // The shared way out once the files are open: the lock is released while its handle is still
  // valid, and the window is closed only if it was opened.
  auto finish = [&](bool window) {
    NxUnlock(nx::kOpUnlockAll, screen.HeaderHandle(), 0);
    if (window) PkWindowClose(&form.window);
    PkSessionEnd(&form);
    FilesClose(form.handles);
    HistClose();
    screen.list.Free();
    return 0;
  };
  // A result of 2 means the window is already open and has to be closed again; other refusals
  // leave no window behind.
  if (const int refused = EntryGridWindowOpen(&form, {screen.header, kCashAdjNumber, screen.grid, 13, 0, 8, 78, 1, 1, 0,
                                                      kPkLastWindowRow, 79, " Cash Adjustments ", kCashAdjLayout}))
    return finish(refused == 2);
  // Each application's open item is mirrored in the party's history as it is written.
  HistOpen(kHistKindCash);

  ScreenKeysInit(&form.keys, kKeysLookup | kKeysDelete | 0x20, kMsgKeys);
  ScreenKeyBindChecked(&form.keys, kPkKeyF5, &LookupKey, false, false, nullptr);
  ScreenKeyBindChecked(&form.keys, kPkKeyF6, &DeleteKey, true, true, "Delete");
  ScreenKeyBindChecked(&form.keys, kPkKeyF7, &CashApplyKey, false, false, "Apply");
  ScreenKeyBindChecked(&form.keys, kPkKeyF8, &NewKey, false, false, "Add");
  ScreenKeyBindChecked(&form.keys, kPkKeyShiftF8, &CashResortKey, false, false, "Order");
  ScreenKeyBindChecked(&form.keys, kPkKeyF9, &CashBalanceKey, false, false, "Balance");
  ScreenKeyBindChecked(&form.keys, kPkKeyF10, &SaveKey, true, true, "Save");
  ScreenKeyBindChecked(&form.keys, kPkKeyIns, &CashInsertRequest, false, false, nullptr);
  PkKeyFinish(&form.keys);

  screen.audit.SetUser(SignedOnUserId().c_str());
  CashFormRoutinesSet(&screen, &FormStartRoutine, &HeaderLeave, &LinesLeave);
  PkFormRun(&form);
  // Has to come before finish, which releases the header's lock and closes the files this still
  // writes to.
  UnsavedDrop(&screen);
  return finish(true);
}

}  // namespace

std::vector<FieldTableEntry> CashAdjHeaderTable() {
  std::vector<FieldTableEntry> t;
  // Binds the exit routine that runs when a field is left; a field added without one keeps a null
  // routine and is not checked.
  auto add = [&t](FieldTableEntry e, PkRoutine exit = nullptr) {
    e.exitRoutine = exit;
    t.push_back(e);
  };
  add(FieldMake(kCashAdjNumber, 0, 0, "%-10sC", 198, 0x180), &NumberCheck);
  add(FieldMake(kCashAdjDate, 0, 0, "nn/nn/nn", 199, 0x190), &DateCheck);
  add(FieldMake(kCashAdjPayeeType, 0, 0, "%-8sm", 200, 0x190, kPkModeInput, kPayeeChoices), &PayeeTypeCheck);
  add(FieldMake(kCashAdjCode, 0, 0, "%-10sC", 201, 0x100), &CodeCheck);
  add(FieldMake(kCashAdjName, 0, 0, "%-40s", 202, 0x190));
  add(FieldMake(kCashAdjLineTotal, 0, 0, "%13.2f", 1, 0x180, kPkModeDisplay));
  add(FieldMake(kCashAdjDifference, 0, 0, "%13.2f", 1, 0x180, kPkModeDisplay));
  add(FieldMake(kCashAdjPosted, 0, 0, "%-12s", 1, 0x190, kPkModeDisplay));
  add(FieldMake(kCashAdjReference, 0, 0, "%-10s", 203, 0x180), &CashReferenceCheck);
  t.push_back(FieldTableEntry{});
  return t;
}

int CashAdjRun(const char* params) {
  CashEntryState state{};
  // If no number is found the first byte stays zero and the form starts empty; otherwise FormStart
  // opens that adjustment.
  CashTranLaunchNumber(params, state.launchNumber);
  return CashAdjEntry(state);
}

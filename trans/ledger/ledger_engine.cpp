/*
 * Runs the grid of ledger lines shared by the general, recurring, receivables and payables entry
 * screens. Lines live in the screen's rows map under the grid row's id, each with its file
 * position and a copy as read, so the files change only at a save or deletion. Entering a row
 * fills the fields from that map, the field routines check input and move the header totals, and
 * leaving the row puts the line back. A save then checks for stale lines, renumbers, writes lines
 * and header, and updates register and ledger, all in one transaction that NotSaved can take back.
 */
#include "ledger/ledger_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "core/syspref.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/heldnotices.h"
#include "core/menunotice.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/txnscope.h"
#include "core/users.h"
#include "core/utilities.h"
#include "lookups/flyframe.h"
#include "lookups/flymaster.h"
#include "lookups/lookup.h"
#include "maint/account/account_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/acctutil.h"
#include "posting/register/checkreg.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/acctnumber.h"

namespace {

constexpr int kMsgAccountMissing = 69;
constexpr int kMsgGroupAccount = 145;
constexpr int kMsgViewOnlyPosted = 257;
constexpr int kMsgViewOnly = 1833;
constexpr int kMsgAmountThere = 259;
constexpr int kMsgBalanced = 261;
constexpr int kMsgLineStored = 263;
constexpr int kMsgNoDifference = 265;
constexpr int kMsgNewRowDelete = 269;
constexpr int kMsgUnbalanced = 273;
constexpr int kMsgGridEsc = 275;
constexpr int kMsgNoLines = 489;
constexpr int kMsgDifferenceAccount = 607;
constexpr int kMsgDeleteAsk = 1229;
constexpr int kMsgRegisterFailed = 1803;
constexpr int kMsgLedgerFailed = 1809;
constexpr int kMsgLineChanged = 1891;
constexpr int kMsgNotSaved = 1893;
constexpr int kMsgVoucherUnsaved = 6811;
constexpr char kDifferenceText[] = "Reconcile Trans. Differ.";

// Routines get only the form from the panel kit; this finds the screen behind it, and the callers
// test the result for null.
LedgerScreen* Of(TagForm* form) { return PkController<LedgerScreen>(form); }

int16_t Lines(LedgerScreen* s) { return s->form.handles[kLedgerSlotLines]; }
int16_t Accounts(LedgerScreen* s) { return s->form.handles[kLedgerSlotAccounts]; }

// Record fields have a fixed width and may fill it with no closing zero, so the read stops at the
// width.
std::string Field(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

// The lead character counts only in the first place of the account. Such a line carries text and
// stays out of the header totals.
bool IsComment(const std::string& account) { return !account.empty() && account[0] == kGLCommentLead; }

bool Blank(const std::string& text) { return PkTextIsBlank(text.c_str()); }

bool Editable(LedgerScreen* s) { return s->state.viewOnly != 'Y'; }

void ReportLine(LedgerScreen* s, int status, int operation) { s->Report(status, operation, s->state.lineFile); }

// Reads the line at position into out.
int ReadAt(LedgerScreen* s, uint32_t position, TagLedgerDetail* out) {
  return NxRead(nx::kOpGetDirect, Lines(s), &position, out, sizeof *out);
}

void ShowAmount(LedgerScreen* s, int field, double amount) {
  char text[32];
  PkNumberFormat(amount, s->state.decimals, 0, text, sizeof text);
  PkFieldSet(s->grid, field, text);
}

// A save or deletion taken back whole: the files are as they were and the
// entry stays on the screen. The transaction ends before anything waits on
// the user: the failures met in it are shown after. message: shown next
// (0: none).
int32_t NotSaved(LedgerScreen* s, TxnScope* txn, int message = 0) {
  txn->Abort();
  s->linesPending.clear();
  s->SaveUndo();
  // The held failures can be shown now because the abort has ended the write transaction. They
  // come before the caller's message and the general one, so the cause is read first.
  s->ReportsRelease();
  if (message) MsgShow(message, kMsgOwnHelp);
  MsgShow(kMsgNotSaved, kMsgOwnHelp);
  return kPkStay;
}

// The screen's reports held while a transaction is open, and those of the
// postings it calls. Made before the transaction's scope, so it lets go only
// after the rollback.
class ReportsHeld {
 public:
  // The screen points into this object, so the destructor has to clear the pointer and copying is
  // barred. A pointer left behind would lead to a dead list of notices.
  explicit ReportsHeld(LedgerScreen* s) : s_(s) { s_->held = &held_; }
  ~ReportsHeld() { s_->held = nullptr; }
  ReportsHeld(const ReportsHeld&) = delete;
  ReportsHeld& operator=(const ReportsHeld&) = delete;

 private:
  LedgerScreen* s_;
  HeldNotices held_;
};

// Shows a working box for as long as the object lives, so an early return from a failed write
// closes it too.
class StatusBox {
 public:
  explicit StatusBox(const char* name) : handle_(PkWorkingOpen(name)) {}
  ~StatusBox() { PkWorkingClose(handle_); }

 private:
  int handle_;
};

// The account's name shown in field 2.
void ShowName(LedgerScreen* s, const TagAccount& a) {
  // The name is cut to the width shown, and the extra zeroed byte closes the text even when the
  // description fills that width.
  char name[kLedgerNameShown + 1] = {};
  std::memcpy(name, a.description, strnlen(a.description, kLedgerNameShown));
  PkFieldSet(s->grid, kLedgerFieldName, name);
}

// The row's line kept in memory: 0, or 32 when no grid row could be made.
int32_t KeepRow(LedgerScreen* s) {
  // A row already kept changes only its line. Its position and its copy as read stay, and by these
  // the save tells an update from an insert.
  if (LedgerRow* r = s->RowCurrent()) {
    r->line = s->line;
    return 0;
  }
  // The grid row is made with the next id before the counter moves, so a failure uses up no id and
  // leaves no entry in the map.
  PkGridRow* row = PkGridRowCreate(s->lastRowId + 1);
  if (!row) return kPkStay;
  const uint32_t id = ++s->lastRowId;
  // A provisional number in the order of typing; LedgerLinesRenumber gives the final one by the
  // order in the grid.
  s->line.lineNumber = s->state.nextLine;
  s->state.nextLine = int16_t(s->state.nextLine + kLineNumberStep);
  s->rows[id].line = s->line;
  PkGridRowAttach(s->grid, row, kPkAttachHere);
  return 0;
}

// The row at a grid index; the cursor comes back where it was.
LedgerRow* RowAt(LedgerScreen* s, int index) {
  // RowCurrent knows only the row under the cursor, so the cursor goes to the index, the row is
  // looked up, and both row and field are put back.
  const int back = PkGridCurrentIndex(s->grid);
  const int field = PkFieldCurrent(&s->form);
  PkGridCursorMove(s->grid, index, 0);
  LedgerRow* r = s->RowCurrent();
  PkGridCursorMove(s->grid, back, field);
  return r;
}

// A register entry already gone counts as deleted.
bool DeleteRegister(int32_t key) {
  // A key of zero or below means that the line has no register entry, so there is nothing to
  // delete and the caller goes on.
  if (key <= 0) return true;
  CBaseCheckReg reg;
  return reg.Delete(key) || reg.GetResult() == nx::kKeyNotFound;
}

// Puts an amount on one side of the row and empties and closes the other side. The total is raised
// from an old amount of 0, so the row must have no amount counted before the call.
void SideColumns(LedgerScreen* s, bool debit, double amount) {
  const int own = debit ? s->state.debitColumn : s->state.creditColumn;
  const int other = debit ? s->state.creditColumn : s->state.debitColumn;
  PkFieldSet(s->grid, other, "");
  PkFieldState(s->grid, other, kPkStateProtected);
  PkFieldState(s->grid, own, kPkStateOpen);
  ShowAmount(s, own, amount);
  PkFieldCursor(s->grid, own);
  LedgerTotalsAdjust(&s->form, debit ? kGLSideDebit : kGLSideCredit, 0, amount);
}

// F7 steps 3 and 4.
int32_t Balance(LedgerScreen* s, double debits, double credits) {
  // The row is marked as changed because code, not the user, fills it, and LedgerRowLeave keeps
  // only changed rows.
  s->form.sections[s->form.currentSlot].sectionChanged = 1;
  // The smaller side gets the difference. With debits of 100.00 and credits of 60.00, debit is
  // false and 40.00 goes into the credit column.
  const bool debit = credits > debits;
  SideColumns(s, debit, PkRound(debit ? credits - debits : debits - credits));
  PkFieldRedisplay(s->grid, 0);
  return kPkCursorPlaced;
}

bool AmountShown(LedgerScreen* s) {
  return !Blank(PkFieldText(s->grid, s->state.debitColumn)) || !Blank(PkFieldText(s->grid, s->state.creditColumn));
}

// The comment line's amount leaves the totals and its columns empty.
void CommentClear(LedgerScreen* s, double amount, char side) {
  // Going from the amount to 0 takes it out of that side's total. This has to use the amount
  // passed in, as the columns are emptied below.
  if (amount != 0) LedgerTotalsAdjust(&s->form, side, amount, 0);
  PkFieldSet(s->grid, kLedgerFieldName, "");
  // Only a new row loses its description; a stored line that becomes a comment keeps its text.
  if (!PkGridRowStored(s->grid)) PkFieldSet(s->grid, kLedgerFieldDescription, "");
  PkFieldSet(s->grid, s->state.debitColumn, "");
  PkFieldSet(s->grid, s->state.creditColumn, "");
}

}  // namespace

// ---- rows ----

int16_t LedgerScreen::Preferences() {
  // The table is opened at the first call and stays open for later ones; -1 says that it could not
  // be opened.
  if (!preferences.IsOpen() && preferences.Open(kFileGnrl) != 0) return -1;
  return preferences.get();
}

LedgerRow* LedgerScreen::RowCurrent() {
  // The grid row's position is the id under which the line is kept in rows. A row not yet stored
  // has no line, so the result is null and callers must test it.
  if (!PkGridRowStored(grid)) return nullptr;
  auto it = rows.find(PkGridRowPosition(grid));
  return it == rows.end() ? nullptr : &it->second;
}

void LedgerScreen::RowsClear() {
  // The lists of deletions go with the rows. Left behind, they would be carried out by the save of
  // the next entry.
  rows.clear();
  dropped.clear();
  registerDrops.clear();
  linesPending.clear();
  linesOrder.clear();
}

void LedgerScreen::Report(int status, int operation, int file) {
  // The lambda copies its values, so the report can still be shown after the routine that met the
  // failure has returned.
  AfterTransaction([=] { MsgDbError(status, 1, operation, file, 0); });
}

void LedgerScreen::ReportMessage(int message) {
  AfterTransaction([=] { MsgShow(message, kMsgOwnHelp); });
}

void LedgerScreen::ReportsRelease() {
  // Nothing is shown while a write transaction is open, since a message waits for the user.
  // Outside a save held is null and there is nothing to let go.
  if (held && NxInWriteTransaction() == 0) held->Show();
}

// ---- lines ----

void LedgerLineInit(LedgerScreen* s, TagLedgerDetail* blank) {
  *blank = TagLedgerDetail{};
  // An empty line counts as a debit until an amount says otherwise. LineStart then fills in what
  // belongs to the entry, and LedgerLinesDelete relies on this to build the key of the
  // transaction.
  blank->side = kGLSideDebit;
  s->LineStart(blank);
}

void LedgerLineFromScreen(LedgerScreen* s) {
  // Works on the line already in memory, so what the screen does not show, such as the line number
  // and register key, is kept.
  TagLedgerDetail& l = s->line;
  AcctNumberPut(l.account, PkFieldText(s->grid, kLedgerFieldAccount).c_str());
  PkTextPadCopy(l.description, PkFieldText(s->grid, kLedgerFieldDescription).c_str(), sizeof l.description - 1);
  // The credit column decides the side. A credit of 25.00 gives amount 25.00 on the credit side; a
  // credit that is zero at the screen's decimals makes the line a debit, so a row with both
  // columns empty becomes a debit of 0.
  const double credit = PkRound(PkFieldNumber(s->grid, s->state.creditColumn), s->state.decimals);
  if (PkIsZero(credit, s->state.decimals)) {
    l.amount = PkRound(PkFieldNumber(s->grid, s->state.debitColumn), s->state.decimals);
    l.side = kGLSideDebit;
  } else {
    l.amount = credit;
    l.side = kGLSideCredit;
  }
}

void LedgerCommentFormat(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s) return;
  // The account on the screen decides, not the stored line, so the columns follow what was just
  // typed.
  const bool comment = IsComment(PkFieldText(s->grid, kLedgerFieldAccount));
  // Percentages of the recurring entries take three decimals.
  // Set at every row a user enters: the usual places written without printf.
  char picture[16] = "%12.2f";
  // Place 4 of the picture is the digit after the point, so 3 decimals turn "%12.2f" into
  // "%12.3f". Only a value of one digit fits this short way.
  if (s->state.decimals >= 0 && s->state.decimals <= 9) picture[4] = char('0' + s->state.decimals);
  else std::snprintf(picture, sizeof picture, "%%12.%df", s->state.decimals);
  for (int f : {s->state.debitColumn, s->state.creditColumn}) {
    // A comment row takes a text picture and closed columns. Any other row gets both columns
    // opened, so a caller that wants one side closed must close it after this call.
    PkFieldFormatSet(s->grid, f, comment ? "%12s" : picture);
    PkFieldState(s->grid, f, comment ? kPkStateProtected : kPkStateOpen);
  }
}

int32_t LedgerRowShow(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const LedgerRow* row = s->RowCurrent();
  const bool read = row != nullptr;
  // The current line is replaced by the kept one, which throws away unsaved typing. LedgerRowLeave
  // uses this to undo changes in a view-only entry.
  if (row) s->line = row->line;
  else LedgerLineInit(s, &s->line);
  const std::string account = Field(s->line.account, sizeof s->line.account);
  PkFieldSet(s->grid, kLedgerFieldAccount, PkTextIsBlank(account.c_str()) ? "" : account.c_str());
  PkFieldSet(s->grid, kLedgerFieldName, "");
  if (!Blank(account) && !IsComment(account)) {
    TagAccount a{};
    char key[sizeof a.accountNumber] = {};
    AcctNumberPut(key, account.c_str());
    // The name is not part of the line, so it is read afresh for each row shown. A failed read
    // just leaves it empty, with no message.
    if (NxRead(nx::kOpGetEqual, Accounts(s), key, &a, sizeof a) == nx::kOk) ShowName(s, a);
  }
  PkFieldSet(s->grid, kLedgerFieldDescription, Field(s->line.description, sizeof s->line.description).c_str());
  PkFieldSet(s->grid, s->state.debitColumn, "");
  PkFieldSet(s->grid, s->state.creditColumn, "");
  // A line without an amount yet (the control line before the lines are
  // typed) shows none, in neither column.
  if (read && !IsComment(account) && !PkIsZero(s->line.amount, s->state.decimals))
    ShowAmount(s, s->line.side == kGLSideDebit ? s->state.debitColumn : s->state.creditColumn, s->line.amount);
  return kPkGoOn;
}

int32_t LedgerRowEnter(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s) return kPkGoOn;
  // The row is shown first because LedgerCommentFormat judges it by the account in the field. The
  // column states come after both, as the format call opens the columns of an ordinary line.
  LedgerRowShow(form);
  LedgerCommentFormat(form);
  const bool stored = PkGridRowStored(s->grid);
  if (IsComment(PkFieldText(s->grid, kLedgerFieldAccount))) {
    // A comment line's amount never counts (the loaded totals leave it out).
    PkFieldSet(s->grid, kLedgerFieldName, "");
    if (!stored) PkFieldSet(s->grid, kLedgerFieldDescription, "");
  } else {
    PkFieldState(s->grid, s->state.debitColumn, kPkStateOpen);
    PkFieldState(s->grid, s->state.creditColumn, kPkStateOpen);
    // A stored line with an amount keeps the opposite column closed, so it cannot hold a debit and
    // a credit at once. Clearing the amount opens that column again in LedgerAmountLeave.
    if (stored && !PkIsZero(s->line.amount))
      PkFieldState(s->grid, s->line.side == kGLSideDebit ? s->state.creditColumn : s->state.debitColumn,
                   kPkStateProtected);
  }
  // The modes that go on from here have a control line in the first row, which needs its own
  // rules.
  if (s->state.mode == kLedgerGeneral || s->state.mode == kLedgerRecurring) return kPkGoOn;
  const bool first = PkGridCurrentIndex(s->grid) == 0;
  if (first) {
    // The control line has to stay and stay first, so deleting it and inserting a line before it
    // are both switched off.
    PkKeyEnable(&form->keys, kPkKeyShiftF6, false);
    PkKeyEnable(&form->keys, kPkKeyShiftF7, false);
    if (!IsComment(PkFieldText(s->grid, kLedgerFieldAccount))) {
      const char type = s->HeaderType();
      const bool receivables = s->state.mode == kLedgerReceivables;
      const bool debit = type == 'D' || (type == 'I' && receivables);
      const bool credit = type == 'C' || (type == 'I' && !receivables);
      if (debit) {
        PkFieldState(s->grid, s->state.debitColumn, kPkStateOpen);
        PkFieldState(s->grid, s->state.creditColumn, kPkStateProtected);
      } else if (credit) {
        PkFieldState(s->grid, s->state.debitColumn, kPkStateProtected);
        PkFieldState(s->grid, s->state.creditColumn, kPkStateOpen);
      }
      // The account of the control line is not open to typing, which is why the cursor goes to the
      // description below.
      PkFieldState(s->grid, kLedgerFieldAccount, kPkStateProtected);
    }
    form->sections[form->currentSlot].rowLock = 1;
    PkFieldCursor(s->grid, kLedgerFieldDescription);
    return kPkCursorPlaced;
  }
  // The key table outlives the row, so the keys switched off in the first row must be switched on
  // again for the later ones, though not in a view-only entry.
  if (Editable(s)) {
    PkKeyEnable(&form->keys, kPkKeyShiftF6, true);
    PkKeyEnable(&form->keys, kPkKeyShiftF7, true);
  }
  PkFieldState(s->grid, kLedgerFieldAccount, kPkStateOpen);
  PkFieldCursor(s->grid, kLedgerFieldAccount);
  return kPkCursorPlaced;
}

int32_t LedgerAccountCheck(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const int32_t key = form->lastKey;
  // Voucher and notes may be asked for while an account is half typed, so these keys pass without
  // a check.
  if (key == kKeyAltP || key == kKeyAltN) return kPkGoOn;
  const bool stored = PkGridRowStored(s->grid);
  if (key == kPkKeyUp && PkGridCurrentIndex(s->grid) == 0) {
    PkBeep();
    return kPkStay;
  }
  std::string text = PkFieldText(s->grid, kLedgerFieldAccount);
  PkSection& sec = form->sections[form->currentSlot];
  if (!Editable(s)) {
    // In a view-only entry a changed account is put back from the kept line. Text typed into a new
    // row is cleared and refused with the message that fits the reason.
    if (stored || Blank(text)) {
      if (sec.fieldChanged) {
        const std::string account = Field(s->line.account, sizeof s->line.account);
        PkFieldSet(s->grid, kLedgerFieldAccount, account.c_str());
      }
      return kPkGoOn;
    }
    PkFieldSet(s->grid, kLedgerFieldAccount, "");
    MsgShow(s->Posted() ? kMsgViewOnlyPosted : kMsgViewOnly, kMsgOwnHelp);
    return kPkStay;
  }
  if (Blank(text)) {
    // The delete keys pass with no account, since the row or the whole entry is about to go.
    if (key == kPkKeyF6 || key == kPkKeyShiftF6) return kPkGoOn;
    if (!stored) {
      // An empty new row cannot be left downwards, which would leave a gap in the list, but the
      // user can go back up or save from it.
      if (key == kPkKeyDown) return kPkStay;
      if (key == kPkKeyUp || key == kPkKeyPgUp || key == kPkKeyCtrlHome || key == kPkKeyF10) return kPkGoOn;
    }
  }
  // Has to follow the account before the checks, as it switches the amount columns between a
  // comment and an ordinary line.
  LedgerCommentFormat(form);
  if (IsComment(text)) {
    const int column = s->line.side == kGLSideDebit ? s->state.debitColumn : s->state.creditColumn;
    const double shown = PkFieldNumber(s->grid, column);
    CommentClear(s, shown, s->line.side);
    PkFieldRedisplay(s->grid, 0);
    return kPkGoOn;
  }
  TagAccount a{};
  char number[sizeof a.accountNumber] = {};
  AcctNumberPut(number, text.c_str());
  CDbTblActiveAcct table(Accounts(s));
  const int st = table.Read(nx::kOpGetEqual, number, &a, sizeof a);
  // An unknown number is cleared from the field, while any other read error leaves it there so
  // that the user can try again.
  if (st == nx::kKeyNotFound) {
    MsgShow(kMsgAccountMissing, kMsgOwnHelp);
    PkFieldSet(s->grid, kLedgerFieldAccount, "");
    return kPkStay;
  }
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
    return kPkStay;
  }
  // A group account takes no ledger lines.
  if (a.accountClass == kAcctClassGroup) {
    PkFieldSet(s->grid, kLedgerFieldAccount, "");
    MsgShow(kMsgGroupAccount, kMsgOwnHelp);
    return kPkStay;
  }
  // A failed open is left to the check itself, which opens and reports it.
  for (auto [file, fileNumber] : {std::pair{&s->customers, kCustomerFile}, std::pair{&s->vendors, kVendorFile}})
    if (!file->IsOpen()) file->Open(fileNumber, nx::kModeNormal);
  if (AcctUsedByCustVend(number, &s->iface, s->customers.get(), s->vendors.get())) {
    PkFieldSet(s->grid, kLedgerFieldAccount, "");
    return kPkStay;
  }
  // Only receivables and payables entries refuse the difference account; the other modes let it
  // through.
  if ((s->state.mode == kLedgerReceivables || s->state.mode == kLedgerPayables) && AcctIsDifference(number)) {
    MsgShow(kMsgDifferenceAccount, kMsgOwnHelp);
    PkFieldSet(s->grid, kLedgerFieldAccount, "");
    return kPkStay;
  }
  s->account = a;
  ShowName(s, a);
  // A new row starts with the description of the line left before it, as LedgerRowLeave noted it.
  if (!stored) PkFieldSet(s->grid, kLedgerFieldDescription, s->defaultDescription);
  // The line leaves its bank account: its register entry goes at the save.
  if (s->line.registerKey != 0 &&
      std::memcmp(s->line.account, number, sizeof s->line.account - 1) != 0) {
    // The key is only noted here. LedgerLinesWrite deletes the register entry inside the save's
    // transaction, so an entry that is given up loses nothing.
    s->registerDrops.push_back(s->line.registerKey);
    s->line.registerKey = 0;
  }
  PkFieldRedisplay(s->grid, 0);
  return kPkGoOn;
}

int32_t LedgerAmountEnter(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s || !Editable(s)) return kPkGoOn;
  // The amounts on entry are noted so that LedgerAmountLeave can move the totals by the change
  // alone.
  s->shownDebit = PkFieldNumber(s->grid, s->state.debitColumn);
  s->shownCredit = PkFieldNumber(s->grid, s->state.creditColumn);
  return kPkGoOn;
}

int32_t LedgerAmountLeave(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s || !Editable(s)) return kPkGoOn;
  const int field = PkFieldCurrent(form);
  const bool debit = field == s->state.debitColumn;
  const int other = debit ? s->state.creditColumn : s->state.debitColumn;
  const double value = PkRound(PkFieldNumber(s->grid, field), s->state.decimals);
  // The first row of a receivables or payables entry has its side fixed by LedgerRowEnter, so its
  // column states are left alone below.
  const bool control = (s->state.mode == kLedgerReceivables || s->state.mode == kLedgerPayables) &&
                       PkGridCurrentIndex(s->grid) == 0;
  if (!control) {
    // An amount on one side empties and closes the other; a zero opens the other again, which is
    // how a line changes sides.
    if (!PkIsZero(value, s->state.decimals)) {
      PkFieldSet(s->grid, other, "");
      PkFieldState(s->grid, other, kPkStateProtected);
    } else {
      PkFieldState(s->grid, other, kPkStateOpen);
    }
  }
  // If the debit was 100.00 on entry and is now 120.00, the total rises by 20.00.
  LedgerTotalsAdjust(form, debit ? kGLSideDebit : kGLSideCredit, debit ? s->shownDebit : s->shownCredit, value);
  // The new value becomes the old one for the next time. Without this, leaving the field twice
  // would count the change twice.
  if (debit) s->shownDebit = value;
  else s->shownCredit = value;
  PkFieldRedisplay(s->grid, 0);
  return kPkGoOn;
}

namespace {

// A total field of the header shown with the amount.
void TotalSet(LedgerScreen* s, int field, double total) {
  char text[32];
  PkNumberFormat(total, s->state.decimals, 0, text, sizeof text);
  PkFieldSet(s->header, field, text);
  PkFieldRedisplay(s->header, field);
}

}  // namespace

void LedgerTotalsAdjust(TagForm* form, char side, double oldAmount, double newAmount) {
  // Callers pass an old amount of 0 for an amount that comes in and a new amount of 0 for one that
  // goes out.
  LedgerScreen* s = Of(form);
  if (!s) return;
  const double change = s->state.mode == kLedgerRecurring ? AmountDeltaRaw(oldAmount, newAmount)
                                                          : AmountDelta(oldAmount, newAmount);
  if (change == 0) return;
  const int field = side == kGLSideDebit ? s->state.debitTotalField : s->state.creditTotalField;
  // The total is moved by the change, not summed from the rows, so every path that alters an
  // amount must call this exactly once.
  TotalSet(s, field, PkFieldNumber(s->header, field) + change);
}

bool LedgerTotalsGet(TagForm* form, double* debits, double* credits) {
  // True means balanced at the screen's decimals. Without a screen the result is false and the two
  // amounts are not set, so callers start them at 0.
  LedgerScreen* s = Of(form);
  if (!s) return false;
  *debits = PkFieldNumber(s->header, s->state.debitTotalField);
  *credits = PkFieldNumber(s->header, s->state.creditTotalField);
  return PkEqual(*debits, *credits, s->state.decimals);
}

int32_t LedgerRowLeave(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s) return kPkStartOver;
  PkSection& sec = form->sections[form->currentSlot];
  const int32_t key = form->lastKey;
  const bool stored = PkGridRowStored(s->grid);
  if (!Editable(s)) {
    // Whatever was typed into a view-only row is replaced by the kept line.
    if (sec.sectionChanged) LedgerRowShow(form);
    return kPkStartOver;
  }
  // F10 saves from here, so the entry must balance and have at least one line before the row may
  // be left.
  if (key == kPkKeyF10) {
    double d = 0, c = 0;
    if (!LedgerTotalsGet(form, &d, &c)) {
      sec.accept = 0;
      MsgShow(kMsgUnbalanced, kMsgOwnHelp);
      return kPkStay;
    }
    // A line just typed is not in the grid yet but counts as one, so an entry with a single new
    // line is not refused as empty.
    const bool newLine = sec.sectionChanged && !stored && !Blank(PkFieldText(s->grid, kLedgerFieldAccount));
    if (PkGridRowCount(s->grid) == 0 && !newLine) {
      sec.accept = 0;
      MsgShow(kMsgNoLines, kMsgOwnHelp);
      return kPkStay;
    }
  }
  // LedgerLineDelete works on a kept row only, so the key is stopped here with a message.
  if (key == kPkKeyShiftF6 && !stored) {
    sec.accept = 0;
    MsgShow(kMsgNewRowDelete, kMsgOwnHelp);
    return kPkStay;
  }
  // F6 deletes the whole entry, so there is no point in keeping the row first.
  if (key == kPkKeyF6) return kPkStartOver;
  if (sec.sectionChanged) {
    LedgerLineFromScreen(s);
    const std::string account = Field(s->line.account, sizeof s->line.account);
    // A new row without an account is not kept. LedgerAmountLeave has already counted its amount,
    // so that comes out of the totals before the row is emptied.
    if (!stored && Blank(account)) {
      if (PkIsZero(s->line.amount, s->state.decimals)) return kPkStartOver;
      LedgerTotalsAdjust(form, s->line.side, s->line.amount, 0);
      PkFieldSet(s->grid, kLedgerFieldName, "");
      PkFieldSet(s->grid, kLedgerFieldDescription, "");
      PkFieldSet(s->grid, s->line.side == kGLSideDebit ? s->state.debitColumn : s->state.creditColumn, "");
      LedgerLineInit(s, &s->line);
      return kPkStartOver;
    }
    // The description is carried to the next new line, but the text of a comment is not, so a
    // comment empties it.
    if (IsComment(account)) {
      std::memset(s->defaultDescription, 0, sizeof s->defaultDescription);
    } else {
      PkTextFromField(s->defaultDescription, s->line.description, kLedgerDescriptionSize - 1);
    }
    // Taken before KeepRow, which may attach a grid row for a new line.
    const bool first = PkGridCurrentIndex(s->grid) == 0;
    const int32_t r = KeepRow(s);
    if (r != 0) return r;
    // The hook runs after KeepRow, so it finds the control line in rows with its new values.
    if ((s->state.mode == kLedgerReceivables || s->state.mode == kLedgerPayables) && first) s->ControlLineHook();
    sec.sectionChanged = 0;
  }
  return kPkStartOver;
}

int16_t LedgerInsertNumber(int16_t current, int16_t previous, bool* pending) {
  // Takes the middle of the gap: between 10 and 20 half is 5 and the result 15. Between 14 and 15
  // half is 0, so the result repeats 14 and pending says that the lines need new numbers.
  const int half = (current - previous) / 2;
  if (half != 0) return int16_t(current - half);
  if (pending) *pending = true;
  return previous;
}

int32_t LedgerLineInsert(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s || !Editable(s)) return kPkStay;
  const LedgerRow* current = s->RowCurrent();
  // Nothing goes in front of a row that is not kept or has no account yet.
  if (!current || PkTextIsBlank(Field(current->line.account, sizeof current->line.account).c_str())) return kPkStay;
  const int index = PkGridCurrentIndex(s->grid);
  const LedgerRow* before = index > 0 ? RowAt(s, index - 1) : nullptr;
  const int16_t previous = before ? before->line.lineNumber : int16_t(0);
  PkGridRow* row = PkGridRowCreate(s->lastRowId + 1);
  if (!row) return kPkStay;
  LedgerRow& added = s->rows[++s->lastRowId];
  LedgerLineInit(s, &added.line);
  // The number keeps the new line between its neighbours until the save.
  added.line.lineNumber = LedgerInsertNumber(current->line.lineNumber, previous, &s->state.renumberPending);
  // Saving puts the lines back on the regular steps.
  s->state.renumberPending = true;
  PkTextPadCopy(added.line.description, s->defaultDescription, sizeof added.line.description - 1);
  PkGridRowAttach(s->grid, row, kPkAttachBefore);
  return kPkGridRedraw;
}

int32_t LedgerLineDelete(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s || !Editable(s)) return kPkStay;
  const LedgerRow* r = s->RowCurrent();
  if (!r) return kPkStay;
  // A copy, because the row is erased below while its account, side and amount are still needed
  // for the totals.
  const TagLedgerDetail l = r->line;
  // A line on file goes at the save, with its register entry.
  if (r->position) s->dropped.push_back(*r);
  // Must come before the grid row is removed: the id is read from the row under the cursor, which
  // would then be another one.
  s->rows.erase(PkGridRowPosition(s->grid));
  // Comment lines were not counted, so taking them out would upset the total.
  if (!IsComment(Field(l.account, sizeof l.account))) LedgerTotalsAdjust(form, l.side, l.amount, 0);
  PkGridRowRemove(s->grid);
  return kPkGridRedraw;
}

int32_t LedgerBalanceLine(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s) return kPkStay;
  // Refused until proved possible; the flag goes back to 1 just before the amount is placed.
  form->sections[form->currentSlot].accept = 0;
  if (!Editable(s)) return kPkStay;
  if (AmountShown(s)) {
    MsgShow(kMsgAmountThere, kMsgOwnHelp);
    return kPkStay;
  }
  double d = 0, c = 0;
  if (LedgerTotalsGet(form, &d, &c)) {
    MsgShow(kMsgBalanced, kMsgOwnHelp);
    return kPkStay;
  }
  form->sections[form->currentSlot].accept = 1;
  return Balance(s, d, c);
}

int32_t LedgerDifferenceLine(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s || !Editable(s)) return kPkStay;
  // The difference account needs a row of its own, so a kept line or a row with an amount is
  // refused rather than overwritten.
  if (PkGridRowStored(s->grid)) {
    MsgShow(kMsgLineStored, kMsgOwnHelp);
    return kPkStay;
  }
  if (AmountShown(s)) {
    MsgShow(kMsgAmountThere, kMsgOwnHelp);
    return kPkStay;
  }
  double d = 0, c = 0;
  if (LedgerTotalsGet(form, &d, &c)) {
    MsgShow(kMsgBalanced, kMsgOwnHelp);
    return kPkStay;
  }
  TagAccount a{};
  if (!AcctDifferenceGet(Accounts(s), 0, &a)) {
    MsgShow(kMsgNoDifference, kMsgOwnHelp);
    return kPkStay;
  }
  PkFieldSet(s->grid, kLedgerFieldAccount, Field(a.accountNumber, sizeof a.accountNumber - 1).c_str());
  ShowName(s, a);
  PkFieldSet(s->grid, kLedgerFieldDescription, kDifferenceText);
  Balance(s, d, c);
  // Balance leaves the cursor in the amount; here it goes to the description, so that the proposed
  // text can be changed at once.
  PkFieldCursor(s->grid, kLedgerFieldDescription);
  return kPkCursorPlaced;
}

int32_t LedgerNewAccount(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s || !Editable(s)) return kPkStay;
  TagAccount a{};
  AcctInitRecord(&a);
  // The number typed into the row is handed to the account editor as the start of the new record.
  AcctNumberPut(a.accountNumber, PkFieldText(s->grid, kLedgerFieldAccount).c_str());
  // Any way out of the editor but F10 leaves the row as it was.
  if (FlyEditRow(&EditAccount, kAcctFile, kAccountRecordSize, Accounts(s), &a) != kPkKeyF10) return kPkStay;
  PkFieldSet(s->grid, kLedgerFieldAccount, Field(a.accountNumber, sizeof a.accountNumber - 1).c_str());
  // The account is set by code, so both change flags are raised by hand. It then passes the same
  // check as a typed one, which also shows the name.
  form->sections[form->currentSlot].sectionChanged = 1;
  form->sections[form->currentSlot].fieldChanged = 1;
  return LedgerAccountCheck(form) == kPkGoOn ? kPkAccepted : kPkStay;
}

int32_t LedgerGridExitCheck(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s) return kPkGoOn;
  if (!Editable(s)) {
    // A view-only entry may be left at once, giving up its locks and its rows. An open entry
    // refuses, so typed lines cannot be lost by leaving the grid.
    NxUnlock(nx::kOpUnlockAll, form->handles[kLedgerSlotHeader], 0);
    s->RowsClear();
    return kPkGridEmptyLeave;
  }
  MsgShow(kMsgGridEsc, kMsgOwnHelp);
  return kPkStay;
}

void LedgerGridFields(FieldTableEntry* g, int16_t accountHelp, int16_t descriptionHelp, int16_t amountHelp) {
  // Fills five entries, so the caller's table must have room for them.
  g[0] = FieldMake(kLedgerFieldAccount, 0, 2, "%-10sC", accountHelp, 0x80);
  g[0].exitRoutine = &LedgerAccountCheck;
  g[1] = FieldMake(kLedgerFieldName, 0, 13, "%-14s", 0, 0, kPkModeDisplay);
  // Fields 4 and 5 are the amount columns. Their two decimals are only a start;
  // LedgerCommentFormat sets the picture of the screen at every row entered.
  g[2] = FieldMake(kLedgerFieldDescription, 0, 28, "%-24s", descriptionHelp, 0x90);
  g[3] = FieldMake(4, 0, 53, "%12.2f", amountHelp, 0x90);
  g[4] = FieldMake(5, 0, 66, "%12.2f", amountHelp, 0x90);
  for (FieldTableEntry* amount : {&g[3], &g[4]}) {
    amount->entryRoutine = &LedgerAmountEnter;
    amount->exitRoutine = &LedgerAmountLeave;
    amount->runtime[kPkRuntimeAmountColumn] = 1;
  }
}

int32_t LedgerSlotRefuse(TagForm*) { return kPkStay; }
int32_t LedgerFormSlotRefuse(TagForm*) { return kPkStay; }

namespace {

// The sums are not rounded here; both callers compare them at the screen's decimals, so the small
// remainders of adding doubles do not matter.
void RowSums(const LedgerScreen* s, double* debits, double* credits) {
  *debits = *credits = 0;
  for (const auto& [id, row] : s->rows) (row.line.side == kGLSideDebit ? *debits : *credits) += row.line.amount;
}

}  // namespace

void LedgerTotalsFromRows(LedgerScreen* s) {
  double sums[2];
  RowSums(s, &sums[0], &sums[1]);
  const int fields[2] = {s->state.debitTotalField, s->state.creditTotalField};
  for (int i = 0; i < 2; ++i)
    if (!PkEqual(PkFieldNumber(s->header, fields[i]), sums[i], s->state.decimals)) TotalSet(s, fields[i], sums[i]);
}

// The whole entry in one short record-manager transaction: stale lines
// checked, lines written, header saved (and posted), register and ledger
// updated. Any failure takes all of it back and the entry stays on screen.
int32_t LedgerSaveKey(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s) return kPkStay;
  if (!Editable(s)) {
    // A view-only entry writes no lines: only the header's own save runs before the grid is
    // emptied and left.
    s->HeaderSave(false);
    s->RowsClear();
    return kPkGridEmptyLeave;
  }
  if (!s->HeaderIsTheRows()) return kPkStay;
  const bool recurring = s->state.mode == kLedgerRecurring;
  // F10 may come from the header, past the rows' own check, and a header
  // shown again may have set the totals back: the rows themselves count.
  double debits = 0, credits = 0;
  RowSums(s, &debits, &credits);
  if (!PkEqual(debits, credits, s->state.decimals)) {
    MsgShow(kMsgUnbalanced, kMsgOwnHelp);
    return kPkStay;
  }
  // HeaderSave follows later, so the header's totals are put right from the rows before it runs.
  if (s->state.mode == kLedgerGeneral || s->state.mode == kLedgerRecurring) LedgerTotalsFromRows(s);
  if (!recurring && !s->CreditCheck()) return kPkStay;
  s->SaveBegin();
  ReportsHeld hold(s);
  TxnScope txn(s->state.lineFile);
  if (txn.Begin() != 0) return NotSaved(s, &txn);
  // LedgerLinesStale has already put the other station's values into the rows. The save stops so
  // that the user sees them first, and pressing F10 again saves on that basis.
  const int stale = LedgerLinesStale(form);
  if (stale != 0) {
    if (stale < 0) return NotSaved(s, &txn);
    txn.Abort();
    s->SaveUndo();
    MsgShow(kMsgLineChanged, kMsgOwnHelp);
    return kPkGridRedraw;
  }
  // Date and numbers must be set before LedgerLinesWrite, which compares each line with its copy
  // as read and writes only those that differ.
  if (!recurring) LedgerLinesDateSet(form, s->HeaderDate());
  if (!LedgerLinesRenumber(form)) return NotSaved(s, &txn);
  bool ok;
  {
    StatusBox box("RSUpdatingLedger");
    ok = LedgerLinesWrite(form);
  }
  // Lines the header save left pending go in before anything reads them.
  if (!ok || s->HeaderSave(false) != 0 || !LedgerLinesPendingWrite(form, nullptr, false)) return NotSaved(s, &txn);
  // A recurring entry is only a pattern for later ones, so neither the register nor the ledger is
  // touched.
  if (!recurring) {
    if (!s->RegisterUpdate()) return NotSaved(s, &txn, kMsgRegisterFailed);
    if (!s->LedgerUpdate()) return NotSaved(s, &txn, kMsgLedgerFailed);
  }
  if (txn.Commit() != 0) return NotSaved(s, &txn);
  // The hold is still in force here, but the commit has closed the transaction, so notices from
  // the postings can be shown.
  s->ReportsRelease();
  NxUnlock(nx::kOpUnlockAll, form->handles[kLedgerSlotHeader], 0);
  s->RowsClear();
  // Printing comes after the commit, so it neither keeps the transaction open nor can undo the
  // save.
  if (!recurring && s->VoucherAfterSave()) LedgerVoucherPrint(form);
  return kPkGridEmptyLeave;
}

int32_t LedgerDeleteTran(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s || !s->HeaderIsTheRows()) return kPkStay;
  int choice = 1;
  // A closed question counts as No: both a failed ask and any other choice leave the entry as it
  // is.
  if (MsgAsk(kMsgDeleteAsk, kMsgOwnHelp, &choice, kButtonsYesNo) != 0 || choice != 1) {
    form->sections[form->currentSlot].accept = 0;
    return kPkStay;
  }
  return LedgerTranRemove(form);
}

int32_t LedgerTranRemove(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s) return kPkStay;
  // A header that cannot be marked keeps its lines: the failure is shown
  // and the entry stays as it was.
  s->SaveBegin();
  ReportsHeld hold(s);
  TxnScope txn(s->state.lineFile);
  if (txn.Begin() != 0) return NotSaved(s, &txn);
  // The order is header, lines, commit, and the first failure skips the rest, so the rollback
  // covers every step already done.
  if (s->HeaderSave(true) != 0 || !LedgerLinesDelete(form) || txn.Commit() != 0) return NotSaved(s, &txn);
  NxUnlock(nx::kOpUnlockAll, form->handles[kLedgerSlotHeader], 0);
  s->RowsClear();
  return kPkGridEmptyLeave;
}

bool VoucherWanted(int ledger, int16_t prefs) {
  // A handle above zero is a table already open and is used as it stands; otherwise the object
  // opens its own.
  ns_BASESYSP::CGnrlPreferences p;
  return (prefs > 0 ? p.UseTable(prefs) : p.OpenTable()) && p.PrintLedgerVoucher(ledger);
}

bool VoucherPerPage(int ledger) {
  ns_BASESYSP::CGnrlPreferences prefs;
  return prefs.OpenTable() && prefs.PerPageLedgerVoucher(ledger);
}

int32_t LedgerVoucherPrint(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s || s->state.mode == kLedgerRecurring) return kPkStay;
  // These checks are for the key pressed on the entry. The call after a save comes from F10 with
  // the rows already cleared, and must not be stopped by them.
  if (form->lastKey == kKeyAltP && !PkGridRowStored(s->grid) &&
      (PkFieldCurrent(form) > kLedgerFieldAccount || !Blank(PkFieldText(s->grid, kLedgerFieldAccount)))) {
    MsgShow(1869, kMsgOwnHelp);
    return kPkStay;
  }
  if (form->lastKey == kKeyAltP && !s->Saved()) {
    MsgShow(kMsgVoucherUnsaved, kMsgOwnHelp);
    return kPkStay;
  }
  // The print object is made for the first voucher and used again for later ones.
  if (!s->vouchers) s->vouchers = std::make_unique<ns_LEDGERS_PRINT::CLedgersPrint>();
  s->VoucherPrint(*s->vouchers);
  return kPkStay;
}

// ---- whole-entry steps ----

bool LedgerLinesLoad(TagForm* form, const char* code, const char* number, double* debits, double* credits) {
  LedgerScreen* s = Of(form);
  if (!s) return false;
  *debits = 0;
  *credits = 0;
  s->state.nextLine = 10;
  s->RowsClear();
  // The rest of the key stays zero, so the first read lands on the entry's first line.
  GLLineKey key{};
  std::memcpy(key.journalCode, code, kJournalCodeSize);
  std::memcpy(key.transNumber, number, kTransNumberSize);
  TagLedgerDetail l{};
  int16_t last = 0;
  int st = NxRead(nx::kOpGetGreaterOrEqual, Lines(s), &key, &l, sizeof l);
  int op = nx::kOpGetGreaterOrEqual;
  // Lines of one entry lie together in key order, so the first one with another code or number
  // ends the walk.
  while (st == nx::kOk && std::memcmp(l.journalCode, code, kJournalCodeSize) == 0 &&
         std::memcmp(l.transNumber, number, kTransNumberSize) == 0) {
    if (!IsComment(Field(l.account, sizeof l.account))) {
      if (l.side == kGLSideDebit) *debits += l.amount;
      else *credits += l.amount;
    }
    last = l.lineNumber;
    uint32_t position = 0;
    // The position leads back to this very record: the stale check, updates and deletions all read
    // by it. Zero means a line not on file, so a line whose position cannot be had ends the load.
    const int pst = NxPosition(nx::kOpGetPosition, Lines(s), &position);
    if (pst != nx::kOk) {
      ReportLine(s, pst, nx::kOpGetPosition);
      return false;
    }
    PkGridRow* row = PkGridRowCreate(s->lastRowId + 1);
    if (!row) return false;
    LedgerRow& r = s->rows[++s->lastRowId];
    // Two copies: line takes the user's changes, read stays as the file had it. Comparing them
    // shows whether the line needs writing.
    r.line = r.read = l;
    r.position = position;
    PkGridRowAttach(s->grid, row, kPkAttachEnd);
    st = NxRead(nx::kOpGetNext, Lines(s), &key, &l, sizeof l);
    op = nx::kOpGetNext;
  }
  // Running out of records is the normal end, so an entry without lines loads as empty with totals
  // of 0.
  if (st != nx::kOk && st != nx::kKeyNotFound && st != nx::kEndOfFile) {
    ReportLine(s, st, op);
    return false;
  }
  // New lines go on one step after the last number read, or start at one step when there was none.
  s->state.nextLine = last ? int16_t(last + kLineNumberStep) : int16_t(kLineNumberStep);
  *debits = PkRound(*debits, s->state.decimals);
  *credits = PkRound(*credits, s->state.decimals);
  return true;
}

namespace {

// Walks the rows in grid order from index `from`; fn gets each row and
// returns false to stop. The cursor comes back where it was.
template <class Fn>
bool EachRow(LedgerScreen* s, int from, Fn fn) {
  // Each step moves the cursor because RowCurrent looks only there. Grid rows without a kept line
  // are passed over, and an early stop by fn becomes the result.
  const int count = PkGridRowCount(s->grid);
  const int back = PkGridCurrentIndex(s->grid);
  const int field = PkFieldCurrent(&s->form);
  bool ok = true;
  for (int i = from; i < count && ok; ++i) {
    PkGridCursorMove(s->grid, i, 0);
    if (LedgerRow* r = s->RowCurrent()) ok = fn(*r);
  }
  PkGridCursorMove(s->grid, back, field);
  return ok;
}

bool Counts(const TagLedgerDetail& l) { return !IsComment(Field(l.account, sizeof l.account)); }

}  // namespace

void LedgerLinesDateSet(TagForm* form, int32_t date) {
  LedgerScreen* s = Of(form);
  if (!s) return;
  for (auto& [id, r] : s->rows) r.line.date = date;
}

bool LedgerLinesDelete(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s) return false;
  // Every line of the entry on file goes, whatever the grid shows of it.
  TagLedgerDetail blank{};
  // LineStart puts the entry's own code and number into the blank line, from which the key is
  // made.
  LedgerLineInit(s, &blank);
  const GLTranKey tran = GLTranKeyOf(&blank);
  StatusBox box("RSDeletingLedger");
  TagLedgerDetail l{};
  GLLineKey key = GLLinesStart(tran);
  int st = NxRead(nx::kOpGetGreaterOrEqual, Lines(s), &key, &l, sizeof l);
  while (st == nx::kOk && GLLineOf(l, tran)) {
    // The register entry goes first, as its key is known only from the line that is deleted next.
    if (!DeleteRegister(l.registerKey)) return false;
    st = NxWrite(nx::kOpDelete, Lines(s), nullptr, &l, sizeof l);
    if (st != nx::kOk) {
      ReportLine(s, st, nx::kOpDelete);
      return false;
    }
    // Each round starts again from the entry's first key instead of stepping on from a deleted
    // record, so it finds whatever is left until nothing is.
    key = GLLinesStart(tran);
    st = NxRead(nx::kOpGetGreaterOrEqual, Lines(s), &key, &l, sizeof l);
  }
  if (st != nx::kOk && st != nx::kKeyNotFound && st != nx::kEndOfFile) {
    ReportLine(s, st, nx::kOpGetGreaterOrEqual);
    return false;
  }
  return true;
}

bool LedgerLinesRenumber(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s) return false;
  // The control line has to reach the top before the numbers are given, since these follow the
  // grid order.
  if (s->state.mode == kLedgerReceivables || s->state.mode == kLedgerPayables) {
    if (LedgerControlLineFirst(form) > 0) return false;
  }
  s->state.renumberPending = false;
  s->state.nextLine = 10;
  return EachRow(s, 0, [&](LedgerRow& r) {
    // After this the order of the lines' key is the order on the screen, with the first line at
    // 10.
    r.line.lineNumber = s->state.nextLine;
    s->state.nextLine = int16_t(s->state.nextLine + kLineNumberStep);
    return true;
  });
}

int LedgerLinesStale(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s) return -1;
  int stale = 0;
  bool failed = false;
  EachRow(s, 0, [&](LedgerRow& r) {
    // A row without a position was never on file, so nobody else can have changed it.
    if (!r.position) return true;
    TagLedgerDetail onFile{};
    const int st = ReadAt(s, r.position, &onFile);
    if (st == nx::kInvalidRecordAddress) {
      // Deleted at another station: the row becomes a new line.
      r.position = 0;
      r.read = TagLedgerDetail{};
      ++stale;
      return true;
    }
    if (st != nx::kOk) {
      ReportLine(s, st, nx::kOpGetDirect);
      failed = true;
      return false;
    }
    // The whole record is compared byte by byte, so a change to any of its fields makes the row
    // stale.
    if (std::memcmp(&onFile, &r.read, sizeof onFile) == 0) return true;
    // The row's amount goes out of the totals and the file's comes in: with 80.00 here and 100.00
    // on file, both debits, the total rises by 20.00.
    if (Counts(r.line)) LedgerTotalsAdjust(form, r.line.side, r.line.amount, 0);
    if (Counts(onFile)) LedgerTotalsAdjust(form, onFile.side, 0, onFile.amount);
    // Both copies take the file's state, so the next save no longer finds this row stale.
    r.line = r.read = onFile;
    ++stale;
    return true;
  });
  return failed ? -1 : stale;
}

bool LedgerLinesWrite(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s) return false;
  s->linesInserted.clear();
  s->linesInsertedAt.clear();
  s->linesPending.clear();
  s->linesOrder.clear();
  // Says whether linesInserted holds the complete entry. A dropped line, a row already on file or
  // a missing position makes it false, and the lists are then emptied.
  s->linesInsertedWhole = s->dropped.empty();
  bool later = s->linesInsertedWhole && s->registerDrops.empty() && s->LinesLater();
  // Holding the lines back is possible only if every row is new; the first row with a position
  // stops the walk and turns it off.
  if (later) EachRow(s, 0, [&](LedgerRow& r) { return later = r.position == 0; });
  // A set, because a line whose account was changed and which was then deleted gives the same key
  // twice: once from registerDrops and once from the record on file.
  std::set<int32_t> registers(s->registerDrops.begin(), s->registerDrops.end());
  for (const LedgerRow& r : s->dropped) {
    TagLedgerDetail l{};
    int op = nx::kOpGetDirect;
    int st = ReadAt(s, r.position, &l);
    if (st == nx::kInvalidRecordAddress) continue;  // gone already
    if (st == nx::kOk) {
      registers.insert(l.registerKey);
      op = nx::kOpDelete;
      // The read just before makes this the current record, which is the one the deletion takes.
      st = NxWrite(nx::kOpDelete, Lines(s), nullptr, &l, sizeof l);
    }
    if (st != nx::kOk) {
      ReportLine(s, st, op);
      return false;
    }
  }
  for (int32_t key : registers)
    if (!DeleteRegister(key)) return false;
  const bool written = EachRow(s, 0, [&](LedgerRow& r) {
    int st = nx::kOk;
    int op = nx::kOpInsert;
    if (r.position) s->linesInsertedWhole = false;
    if (!r.position) {
      // A line that never got an account is no line.
      if (Blank(Field(r.line.account, sizeof r.line.account))) return true;
      TagLedgerDetail l = r.line;
      if (later) {
        // The line is only queued; LedgerLinesPendingWrite inserts it, so a register key can still
        // be added first. Position 0 holds its place in the list.
        s->linesPending.push_back(l);
        s->linesInserted.push_back(l);
        s->linesInsertedAt.push_back(0);
        return true;
      }
      st = NxWrite(nx::kOpInsert, Lines(s), nullptr, &l, sizeof l);
      uint32_t at = 0;
      if (st == nx::kOk && s->linesInsertedWhole) {
        if (NxPosition(nx::kOpGetPosition, Lines(s), &at) == nx::kOk && at != 0) {
          s->linesInserted.push_back(l);
          s->linesInsertedAt.push_back(at);
        } else {
          // The line itself is written, so this is no failure; only the list of positions can no
          // longer be offered.
          s->linesInsertedWhole = false;
        }
      }
    } else if (std::memcmp(&r.line, &r.read, sizeof r.line) != 0) {
      TagLedgerDetail l{};
      op = nx::kOpGetDirect;
      // Read again by position so that the update has this record as its current one; the content
      // read is then replaced by the row's line.
      st = ReadAt(s, r.position, &l);
      if (st == nx::kOk) {
        op = nx::kOpUpdate;
        l = r.line;
        st = NxWrite(nx::kOpUpdate, Lines(s), nullptr, &l, sizeof l);
      }
    }
    if (st != nx::kOk) ReportLine(s, st, op);
    return st == nx::kOk;
  });
  // The lists are all or nothing: a partial one would pass for the whole entry.
  if (!written || !s->linesInsertedWhole) {
    s->linesInsertedWhole = false;
    s->linesInserted.clear();
    s->linesInsertedAt.clear();
    if (!written) s->linesPending.clear();
    return written;
  }
  // In the order of the lines' key, as a read of them would give them.
  std::vector<size_t> order(s->linesInserted.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts indexes, not lines: numbers 20 and 10 give the order 1, 0. Equal numbers keep their grid
  // order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return s->linesInserted[a].lineNumber < s->linesInserted[b].lineNumber;
  });
  std::vector<TagLedgerDetail> lines;
  std::vector<uint32_t> at;
  for (size_t i : order) {
    lines.push_back(s->linesInserted[i]);
    at.push_back(s->linesInsertedAt[i]);
  }
  s->linesInserted = std::move(lines);
  s->linesInsertedAt = std::move(at);
  // The pending lines stay in grid order, so this order is kept to match a place in the sorted
  // list with its pending line.
  if (!s->linesPending.empty()) s->linesOrder = std::move(order);
  return true;
}

bool LedgerLinesPendingWrite(TagForm* form, const std::vector<int32_t>* registerKeys, bool positions) {
  LedgerScreen* s = Of(form);
  // Nothing pending is a success, so LedgerSaveKey can call this whether or not the lines were
  // held back.
  if (!s || s->linesPending.empty()) return true;
  // The queue is emptied before the inserts, so a second call in the same save cannot insert the
  // lines again.
  std::vector<TagLedgerDetail> pending = std::move(s->linesPending);
  s->linesPending.clear();
  if (registerKeys && registerKeys->size() == s->linesOrder.size()) {
    for (size_t i = 0; i < registerKeys->size(); ++i) {
      const size_t row = s->linesOrder[i];
      if ((*registerKeys)[i] > 0 && row < pending.size()) {
        pending[row].registerKey = (*registerKeys)[i];
        if (i < s->linesInserted.size()) s->linesInserted[i].registerKey = (*registerKeys)[i];
      }
    }
  }
  std::vector<uint32_t> at(pending.size(), 0);
  for (size_t row = 0; row < pending.size(); ++row) {
    const int st = NxWrite(nx::kOpInsert, Lines(s), nullptr, &pending[row], sizeof pending[row]);
    if (st != nx::kOk) {
      ReportLine(s, st, nx::kOpInsert);
      s->linesInsertedWhole = false;
      return false;
    }
    // A position that cannot be had spoils only the list; the line is on file and the save goes
    // on.
    if (positions && (NxPosition(nx::kOpGetPosition, Lines(s), &at[row]) != nx::kOk || at[row] == 0))
      s->linesInsertedWhole = false;
  }
  if (positions && s->linesInsertedWhole && s->linesOrder.size() == s->linesInsertedAt.size()) {
    // The positions were gathered in grid order and go back in the sorted order of linesInserted.
    for (size_t i = 0; i < s->linesOrder.size(); ++i) s->linesInsertedAt[i] = at[s->linesOrder[i]];
  }
  return true;
}

int LedgerControlLineFirst(TagForm* form) {
  LedgerScreen* s = Of(form);
  // The swap is made only for Shift-F3 and needs two rows to work on.
  if (!s || PkGridRowCount(s->grid) < 2 || form->lastKey != kPkKeyShiftF3) return 0;
  const char* control = s->ControlAccount();
  if (!control) return 0;
  auto isControl = [&](const TagLedgerDetail& l) {
    return std::memcmp(l.account, control, sizeof l.account - 1) == 0;
  };
  const int back = PkGridCurrentIndex(s->grid);
  const int field = PkFieldCurrent(form);
  uint32_t ids[2]{};
  for (int i = 0; i < 2; ++i) {
    PkGridCursorMove(s->grid, i, 0);
    ids[i] = PkGridRowPosition(s->grid);
  }
  auto first = s->rows.find(ids[0]);
  auto second = s->rows.find(ids[1]);
  int moved = 0;
  // Acts only when the control account stands in the second row and not in the first, so a list
  // already in order is left alone.
  if (first != s->rows.end() && second != s->rows.end() && !isControl(first->second.line) &&
      isControl(second->second.line)) {
    second->second.line.lineNumber = 10;
    first->second.line.lineNumber = 15;
    // The control line goes first in the list too.
    PkGridCursorMove(s->grid, 0, 0);
    // The two grid rows exchange their ids rather than their places; the lines in rows stay under
    // the ids they had.
    PkGridRowSetPosition(s->grid, ids[1]);
    PkGridCursorMove(s->grid, 1, 0);
    PkGridRowSetPosition(s->grid, ids[0]);
    // A move gives -1 and no move 0. LedgerLinesRenumber stops only above zero, so it goes on in
    // both cases.
    moved = -1;
  }
  PkGridCursorMove(s->grid, back, field);
  return moved;
}

double LedgerControlAmount(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s || PkGridRowCount(s->grid) == 0) return 0;
  // The control line is the first row; with no row there, or none kept, the amount is 0.
  const LedgerRow* r = RowAt(s, 0);
  return r ? r->line.amount : 0;
}

bool LedgerCreditCheck(TagForm* form) {
  LedgerScreen* s = Of(form);
  return s ? s->CreditCheck() : true;
}

void LedgerKeyBind(PkKeyTable* keys, int32_t key, PkRoutine routine, bool fieldCheck, bool rowLeave,
                   const char* caption) {
  // A negative index means that the key could not be bound, so there is no entry whose flags could
  // be set.
  const int i = PkKeyBind(keys, key, routine);
  if (i < 0) return;
  keys->entries[i].flags[1] = fieldCheck ? 1 : 0;
  keys->entries[i].flags[2] = rowLeave ? 1 : 0;
  if (caption) PkKeyCaption(keys, key, caption);
}

int EntryGridWindowOpen(TagForm* form, const EntryGridWindow& w) {
  // Returns 0 when all is ready, 1 for a failure up to the opening of the window, and 2 when the
  // window is open but could not be prepared, so the caller can tell whether there is one to
  // close.
  if (!PkTemplateLoad(form, w.header, w.firstField)) return 1;
  if (PkGridDefine(form, 1, w.grid, w.gridTop, w.gridLeft, w.gridRows, w.gridWidth, w.gridRowLines) != 0) return 1;
  ScreenColorsGet(form->window.colors, kColorsEntry);
  if (PkWindowOpen(&form->window, w.top, w.left, w.bottom, w.right, kPkFrameSingle, 0, 32, w.title) != 0) return 1;
  std::snprintf(form->window.resource, sizeof form->window.resource, "%s", w.layout);
  return PkWindowPrepare(&form->window) != 0 ? 2 : 0;
}

void LedgerLineKeysBind(PkKeyTable* keys, PkRoutine deleteTran, PkRoutine notes, int voucherRight) {
  LedgerKeyBind(keys, kPkKeyF6, deleteTran, true, true, "Delete");
  // Both delete keys ask for the row-leave step, where LedgerRowLeave refuses Shift-F6 on a new
  // row and lets F6 through without keeping the line.
  LedgerKeyBind(keys, kPkKeyShiftF6, &LedgerLineDelete, true, true, nullptr);
  LedgerKeyBind(keys, kPkKeyF8, &LedgerNewAccount, false, false, "New Acct");
  LedgerKeyBind(keys, kPkKeyShiftF7, &LedgerLineInsert, false, false, nullptr);
  // Without the right the key is not bound at all, and the check itself shows no message.
  if (UserHasRight(voucherRight, 0, SignedOnUserId().c_str(), kRightNoMessage))
    LedgerKeyBind(keys, kKeyAltP, &LedgerVoucherPrint, false, false, "Voucher");
  LedgerKeyBind(keys, kKeyAltN, notes, false, false, "Notes");
  PkKeyFinish(keys);
}

void LedgerGridRoutines(TagForm* form) {
  form->refuseRoutine = &LedgerFormSlotRefuse;
  // Section 1 is the grid that EntryGridWindowOpen defines.
  form->sections[1].rowEnter = &LedgerRowEnter;
  form->sections[1].rowLeave = &LedgerRowLeave;
  form->sections[1].rowShow = &LedgerRowShow;
  form->sections[1].leaveCheck = &LedgerGridExitCheck;
  form->sections[1].refuse = &LedgerSlotRefuse;
}

namespace {
int32_t AccountListEdit(TagLookUp* lookup) { return EditAccount(lookup); }
}  // namespace

int32_t LedgerAccountPick(TagForm* form, int16_t accounts, int top, int left, int rows, int width) {
  LedgerScreen* s = Of(form);
  if (!s || s->state.viewOnly == 'Y') return kPkStay;
  TagAccount picked{};
  const std::string text = PkFieldText(s->grid, kLedgerFieldAccount);
  // The list starts from what is typed in the account field; leaving it without a choice changes
  // nothing.
  if (!FlyAccounts(text.c_str(), 0, accounts, &picked, top, left, rows, width, &AccountListEdit, 1)) return kPkStay;
  char number[sizeof picked.accountNumber] = {};
  PkTextFromField(number, picked.accountNumber, int(sizeof picked.accountNumber - 1));
  PkFieldSet(s->grid, kLedgerFieldAccount, number);
  // As in LedgerNewAccount, the flags are raised by hand and the picked number passes the same
  // check as a typed one, so a group account is refused here too.
  form->sections[form->currentSlot].fieldChanged = 1;
  form->sections[form->currentSlot].sectionChanged = 1;
  PkFieldCursor(s->grid, kLedgerFieldAccount);
  return LedgerAccountCheck(form) == kPkGoOn ? kPkAccepted : kPkStay;
}

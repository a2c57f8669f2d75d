#include "ledger/ledger_engine.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/menunotice.h"
#include "core/messages.h"
#include "core/screenkeys.h"
#include "core/utilities.h"
#include "lookups/lookup.h"
#include "maint/account/account_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/acctutil.h"
#include "posting/checkreg.h"
#include "posting/interfaceaccts.h"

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
constexpr char kDifferenceText[] = "Reconcile Trans. Differ.";

LedgerScreen* Of(TagForm* form) { return PkController<LedgerScreen>(form); }

int16_t Lines(LedgerScreen* s) { return s->form.handles[kLedgerSlotLines]; }
int16_t Accounts(LedgerScreen* s) { return s->form.handles[kLedgerSlotAccounts]; }

std::string Field(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

bool IsComment(const std::string& account) { return !account.empty() && account[0] == kGLCommentLead; }

bool Blank(const std::string& text) { return PkTextIsBlank(text.c_str()); }

bool Editable(LedgerScreen* s) { return s->state.viewOnly != 'Y'; }

void ReportLine(LedgerScreen* s, int status, int operation) {
  MsgDbError(status, 1, operation, s->state.lineFile, 0);
}

// Reads the line at position into out.
int ReadAt(LedgerScreen* s, uint32_t position, TagLedgerDetail* out) {
  return NxRead(nx::kOpGetDirect, Lines(s), &position, out, sizeof *out);
}

void ShowAmount(LedgerScreen* s, int field, double amount) {
  char text[32];
  PkNumberFormat(amount, s->state.decimals, 0, text, sizeof text);
  PkFieldSet(s->grid, field, text);
}

// A failure after some of the entry is written: nothing of it stays, and
// the form starts again on a fresh header.
int32_t Abandon(LedgerScreen* s) {
  s->WritesAbandon();
  MsgShow(kMsgNotSaved, kMsgOwnHelp);
  return kPkGridEmptyLeave;
}

// The account's name shown in field 2.
void ShowName(LedgerScreen* s, const TagAccount& a) {
  char name[kLedgerNameShown + 1] = {};
  std::memcpy(name, a.description, strnlen(a.description, kLedgerNameShown));
  PkFieldSet(s->grid, kLedgerFieldName, name);
}

// The row's line written: 0, 32 (stay), or a start over after a failure.
int32_t WriteRow(LedgerScreen* s) {
  TagLedgerDetail& l = s->line;
  if (PkGridRowStored(s->grid)) {
    uint32_t position = PkGridRowPosition(s->grid);
    TagLedgerDetail stored{};
    int st = ReadAt(s, position, &stored);
    // A line that another station changed since the row was shown is not
    // written over.
    if (st == nx::kOk && std::memcmp(&stored, &s->lineRead, sizeof stored) != 0) st = nx::kConflict;
    if (st == nx::kOk) st = NxWrite(nx::kOpUpdate, Lines(s), nullptr, &l, sizeof l);
    if (st == nx::kConflict) {
      // Changed by another station since it was shown: its line is shown
      // and the user types the change again over it.
      MsgShow(kMsgLineChanged, kMsgOwnHelp);
      LedgerRowShow(&s->form);
      return kPkStay;
    }
    if (st != nx::kOk) {
      ReportLine(s, st, nx::kOpUpdate);
      return Abandon(s);
    }
    return 0;
  }
  l.lineNumber = s->state.nextLine;
  int st = NxWrite(nx::kOpInsert, Lines(s), nullptr, &l, sizeof l);
  if (st != nx::kOk) {
    ReportLine(s, st, nx::kOpInsert);
    return Abandon(s);
  }
  s->state.nextLine = int16_t(s->state.nextLine + kLineNumberStep);
  uint32_t position = 0;
  st = NxPosition(nx::kOpGetPosition, Lines(s), &position);
  if (st != nx::kOk) {
    ReportLine(s, st, nx::kOpGetPosition);
    return Abandon(s);
  }
  PkGridRow* row = PkGridRowCreate(position);
  if (!row) return Abandon(s);
  PkGridRowAttach(s->grid, row, kPkAttachHere);
  return 0;
}

bool DeleteRegister(int32_t key) {
  if (key <= 0) return true;
  CBaseCheckReg reg;
  return reg.Delete(key);
}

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
  s->form.sections[s->form.currentSlot].sectionChanged = 1;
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
  if (amount != 0) LedgerTotalsAdjust(&s->form, side, amount, 0);
  PkFieldSet(s->grid, kLedgerFieldName, "");
  if (!PkGridRowStored(s->grid)) PkFieldSet(s->grid, kLedgerFieldDescription, "");
  PkFieldSet(s->grid, s->state.debitColumn, "");
  PkFieldSet(s->grid, s->state.creditColumn, "");
}

}  // namespace

// ---- the entry's transaction ----

int LedgerScreen::WritesBegin() {
  if (txn) return 0;
  auto scope = std::make_unique<TxnScope>(state.lineFile);
  const int st = scope->Begin();
  if (st != 0) return st;
  txn = std::move(scope);
  return 0;
}

int LedgerScreen::WritesCommit() {
  if (!txn) return 0;
  const int st = txn->Commit();
  txn.reset();
  return st;
}

void LedgerScreen::WritesAbandon() {
  if (txn) txn->Abort();
  txn.reset();
  NxUnlock(nx::kOpUnlockAll, form.handles[kLedgerSlotHeader], 0);
}

// ---- lines ----

void LedgerLineInit(LedgerScreen* s, TagLedgerDetail* blank) {
  *blank = TagLedgerDetail{};
  blank->side = kGLSideDebit;
  s->LineStart(blank);
}

void LedgerLineFromScreen(LedgerScreen* s) {
  TagLedgerDetail& l = s->line;
  PkTextPadCopy(l.account, PkFieldText(s->grid, kLedgerFieldAccount).c_str(), sizeof l.account - 1);
  PkTextPadCopy(l.description, PkFieldText(s->grid, kLedgerFieldDescription).c_str(), sizeof l.description - 1);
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
  const bool comment = IsComment(PkFieldText(s->grid, kLedgerFieldAccount));
  for (int f : {s->state.debitColumn, s->state.creditColumn}) {
    PkFieldFormatSet(s->grid, f, comment ? "%12s" : "%12.2f");
    PkFieldState(s->grid, f, comment ? kPkStateProtected : kPkStateOpen);
  }
}

int32_t LedgerRowShow(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const bool stored = PkGridRowStored(s->grid);
  bool read = false;
  if (stored) {
    const int st = ReadAt(s, PkGridRowPosition(s->grid), &s->line);
    if (st != nx::kOk) ReportLine(s, st, nx::kOpGetDirect);
    else read = true;
  }
  if (read) s->lineRead = s->line;
  if (!read) LedgerLineInit(s, &s->line);
  const std::string account = Field(s->line.account, sizeof s->line.account);
  PkFieldSet(s->grid, kLedgerFieldAccount, PkTextIsBlank(account.c_str()) ? "" : account.c_str());
  PkFieldSet(s->grid, kLedgerFieldName, "");
  if (!Blank(account) && !IsComment(account)) {
    TagAccount a{};
    char key[sizeof a.accountNumber] = {};
    PkTextPadCopy(key, account.c_str(), sizeof key - 1);
    if (NxRead(nx::kOpGetEqual, Accounts(s), key, &a, sizeof a) == nx::kOk) ShowName(s, a);
  }
  PkFieldSet(s->grid, kLedgerFieldDescription, Field(s->line.description, sizeof s->line.description).c_str());
  PkFieldSet(s->grid, s->state.debitColumn, "");
  PkFieldSet(s->grid, s->state.creditColumn, "");
  if (read && !IsComment(account))
    ShowAmount(s, s->line.side == kGLSideDebit ? s->state.debitColumn : s->state.creditColumn, s->line.amount);
  return kPkGoOn;
}

int32_t LedgerRowEnter(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s) return kPkGoOn;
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
    if (stored && !PkIsZero(s->line.amount))
      PkFieldState(s->grid, s->line.side == kGLSideDebit ? s->state.creditColumn : s->state.debitColumn,
                   kPkStateProtected);
  }
  if (s->state.mode == kLedgerGeneral || s->state.mode == kLedgerRecurring) return kPkGoOn;
  const bool first = PkGridCurrentIndex(s->grid) == 0;
  if (first) {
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
      PkFieldState(s->grid, kLedgerFieldAccount, kPkStateProtected);
    }
    form->sections[form->currentSlot].rowLock = 1;
    PkFieldCursor(s->grid, kLedgerFieldDescription);
    return kPkCursorPlaced;
  }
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
  if (key == kKeyAltP || key == kKeyAltN) return kPkGoOn;
  const bool stored = PkGridRowStored(s->grid);
  if (key == kPkKeyUp && PkGridCurrentIndex(s->grid) == 0) {
    PkBeep();
    return kPkStay;
  }
  std::string text = PkFieldText(s->grid, kLedgerFieldAccount);
  PkSection& sec = form->sections[form->currentSlot];
  if (!Editable(s)) {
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
    if (key == kPkKeyF6 || key == kPkKeyShiftF6) return kPkGoOn;
    if (!stored) {
      if (key == kPkKeyDown) return kPkStay;
      if (key == kPkKeyUp || key == kPkKeyPgUp || key == kPkKeyCtrlHome || key == kPkKeyF10) return kPkGoOn;
    }
  }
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
  PkTextPadCopy(number, text.c_str(), sizeof number - 1);
  CDbTblActiveAcct table(Accounts(s));
  const int st = table.Read(nx::kOpGetEqual, number, &a, sizeof a);
  if (st == nx::kKeyNotFound) {
    MsgShow(kMsgAccountMissing, kMsgOwnHelp);
    PkFieldSet(s->grid, kLedgerFieldAccount, "");
    return kPkStay;
  }
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
    return kPkStay;
  }
  if (a.accountClass == kAcctClassGroup) {
    PkFieldSet(s->grid, kLedgerFieldAccount, "");
    MsgShow(kMsgGroupAccount, kMsgOwnHelp);
    return kPkStay;
  }
  if (AcctUsedByCustVend(number, &s->iface)) {
    PkFieldSet(s->grid, kLedgerFieldAccount, "");
    return kPkStay;
  }
  if ((s->state.mode == kLedgerReceivables || s->state.mode == kLedgerPayables) && AcctIsDifference(number)) {
    MsgShow(kMsgDifferenceAccount, kMsgOwnHelp);
    PkFieldSet(s->grid, kLedgerFieldAccount, "");
    return kPkStay;
  }
  s->account = a;
  ShowName(s, a);
  if (!stored) PkFieldSet(s->grid, kLedgerFieldDescription, s->defaultDescription);
  if (s->line.registerKey != 0 &&
      std::memcmp(s->line.account, number, sizeof s->line.account - 1) != 0) {
    DeleteRegister(s->line.registerKey);
    s->line.registerKey = 0;
  }
  PkFieldRedisplay(s->grid, 0);
  return kPkGoOn;
}

int32_t LedgerAmountEnter(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s || !Editable(s)) return kPkGoOn;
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
  const bool control = (s->state.mode == kLedgerReceivables || s->state.mode == kLedgerPayables) &&
                       PkGridCurrentIndex(s->grid) == 0;
  if (!control) {
    if (!PkIsZero(value, s->state.decimals)) {
      PkFieldSet(s->grid, other, "");
      PkFieldState(s->grid, other, kPkStateProtected);
    } else {
      PkFieldState(s->grid, other, kPkStateOpen);
    }
  }
  LedgerTotalsAdjust(form, debit ? kGLSideDebit : kGLSideCredit, debit ? s->shownDebit : s->shownCredit, value);
  if (debit) s->shownDebit = value;
  else s->shownCredit = value;
  PkFieldRedisplay(s->grid, 0);
  return kPkGoOn;
}

void LedgerTotalsAdjust(TagForm* form, char side, double oldAmount, double newAmount) {
  LedgerScreen* s = Of(form);
  if (!s) return;
  const double change = s->state.mode == kLedgerRecurring ? AmountDeltaRaw(oldAmount, newAmount)
                                                          : AmountDelta(oldAmount, newAmount);
  if (change == 0) return;
  const int field = side == kGLSideDebit ? s->state.debitTotalField : s->state.creditTotalField;
  const double total = PkFieldNumber(s->header, field) + change;
  char text[32];
  PkNumberFormat(total, s->state.decimals, 0, text, sizeof text);
  PkFieldSet(s->header, field, text);
  PkFieldRedisplay(s->header, field);
}

bool LedgerTotalsGet(TagForm* form, double* debits, double* credits) {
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
    if (sec.sectionChanged) LedgerRowShow(form);
    return kPkStartOver;
  }
  if (key == kPkKeyF10) {
    double d = 0, c = 0;
    if (!LedgerTotalsGet(form, &d, &c)) {
      sec.accept = 0;
      MsgShow(kMsgUnbalanced, kMsgOwnHelp);
      return kPkStay;
    }
    const bool newLine = sec.sectionChanged && !stored && !Blank(PkFieldText(s->grid, kLedgerFieldAccount));
    if (PkGridRowCount(s->grid) == 0 && !newLine) {
      sec.accept = 0;
      MsgShow(kMsgNoLines, kMsgOwnHelp);
      return kPkStay;
    }
  }
  if (key == kPkKeyShiftF6 && !stored) {
    sec.accept = 0;
    MsgShow(kMsgNewRowDelete, kMsgOwnHelp);
    return kPkStay;
  }
  if (key == kPkKeyF6) return kPkStartOver;
  if (sec.sectionChanged) {
    LedgerLineFromScreen(s);
    const std::string account = Field(s->line.account, sizeof s->line.account);
    if (!stored && Blank(account)) {
      if (PkIsZero(s->line.amount, s->state.decimals)) return kPkStartOver;
      LedgerTotalsAdjust(form, s->line.side, s->line.amount, 0);
      PkFieldSet(s->grid, kLedgerFieldName, "");
      PkFieldSet(s->grid, kLedgerFieldDescription, "");
      PkFieldSet(s->grid, s->line.side == kGLSideDebit ? s->state.debitColumn : s->state.creditColumn, "");
      LedgerLineInit(s, &s->line);
      return kPkStartOver;
    }
    if (IsComment(account)) {
      std::memset(s->defaultDescription, 0, sizeof s->defaultDescription);
    } else {
      PkTextFromField(s->defaultDescription, s->line.description, kLedgerDescriptionSize - 1);
    }
    const bool first = PkGridCurrentIndex(s->grid) == 0;
    const int32_t r = WriteRow(s);
    if (r != 0) return r;
    if ((s->state.mode == kLedgerReceivables || s->state.mode == kLedgerPayables) && first) s->ControlLineHook();
    sec.sectionChanged = 0;
  }
  if (key == kPkKeyF10 && s->state.renumberPending && !LedgerLinesRenumber(form)) return Abandon(s);
  return kPkStartOver;
}

int16_t LedgerInsertNumber(int16_t current, int16_t previous, bool* pending) {
  const int half = (current - previous) / 2;
  if (half != 0) return int16_t(current - half);
  if (pending) *pending = true;
  return previous;
}

int32_t LedgerLineInsert(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s || !Editable(s)) return kPkStay;
  if (!PkGridRowStored(s->grid) || PkTextIsBlank(Field(s->line.account, sizeof s->line.account).c_str()))
    return kPkStay;
  const int16_t current = s->line.lineNumber;
  GLLineKey key{};
  std::memcpy(&key, &s->line, sizeof key);
  TagLedgerDetail before{};
  uint32_t here = PkGridRowPosition(s->grid);
  TagLedgerDetail again{};
  int st = ReadAt(s, here, &again);  // the current line becomes the handle's record
  if (st == nx::kOk) st = NxRead(nx::kOpGetPrevious, Lines(s), &key, &before, sizeof before);
  if (st != nx::kOk && st != nx::kEndOfFile) {
    ReportLine(s, st, nx::kOpGetPrevious);
    return kPkStay;
  }
  const int16_t previous =
      st == nx::kOk && std::memcmp(&before, &s->line, kGLTranKeySize) == 0 ? before.lineNumber : int16_t(0);
  TagLedgerDetail blank{};
  LedgerLineInit(s, &blank);
  blank.lineNumber = LedgerInsertNumber(current, previous, &s->state.renumberPending);
  // Saving puts the lines back on the regular steps.
  s->state.renumberPending = true;
  PkTextPadCopy(blank.description, s->defaultDescription, sizeof blank.description - 1);
  st = NxWrite(nx::kOpInsert, Lines(s), nullptr, &blank, sizeof blank);
  if (st != nx::kOk) {
    ReportLine(s, st, nx::kOpInsert);
    return Abandon(s);
  }
  uint32_t position = 0;
  st = NxPosition(nx::kOpGetPosition, Lines(s), &position);
  if (st != nx::kOk) {
    ReportLine(s, st, nx::kOpGetPosition);
    return Abandon(s);
  }
  PkGridRow* row = PkGridRowCreate(position);
  if (!row) return kPkStay;
  PkGridRowAttach(s->grid, row, kPkAttachBefore);
  return kPkGridRedraw;
}

int32_t LedgerLineDelete(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s || !Editable(s) || !PkGridRowStored(s->grid)) return kPkStay;
  TagLedgerDetail l{};
  int st = ReadAt(s, PkGridRowPosition(s->grid), &l);
  if (st != nx::kOk) {
    ReportLine(s, st, nx::kOpGetDirect);
    return kPkStay;
  }
  st = NxWrite(nx::kOpDelete, Lines(s), nullptr, &l, sizeof l);
  if (st != nx::kOk) {
    ReportLine(s, st, nx::kOpDelete);
    return st == nx::kConflict ? kPkStay : Abandon(s);
  }
  if (!DeleteRegister(l.registerKey)) return Abandon(s);
  if (!IsComment(Field(l.account, sizeof l.account))) LedgerTotalsAdjust(form, l.side, l.amount, 0);
  PkGridRowRemove(s->grid);
  return kPkGridRedraw;
}

int32_t LedgerBalanceLine(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s) return kPkStay;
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
  PkFieldCursor(s->grid, kLedgerFieldDescription);
  return kPkCursorPlaced;
}

int32_t LedgerNewAccount(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s || !Editable(s)) return kPkStay;
  TagAccount a{};
  AcctInitRecord(&a);
  PkTextPadCopy(a.accountNumber, PkFieldText(s->grid, kLedgerFieldAccount).c_str(), sizeof a.accountNumber - 1);
  LookupDataBlock data{};
  data.keyNumber = 0;
  data.fileNumber = kAcctFile;
  data.dataLength = kAccountRecordSize;
  data.handle = Accounts(s);
  data.record = &a;
  uint8_t work[kFdWorkSize] = {};
  const int32_t change = kPkKeyF9;
  std::memcpy(work, &change, sizeof change);
  TagLookUp block{};
  block.data = &data;
  block.work = work;
  if (EditAccount(&block) != kPkKeyF10) return kPkStay;
  PkFieldSet(s->grid, kLedgerFieldAccount, Field(a.accountNumber, sizeof a.accountNumber - 1).c_str());
  form->sections[form->currentSlot].sectionChanged = 1;
  form->sections[form->currentSlot].fieldChanged = 1;
  return LedgerAccountCheck(form) == kPkGoOn ? kPkAccepted : kPkStay;
}

int32_t LedgerGridExitCheck(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s) return kPkGoOn;
  if (!Editable(s)) {
    NxUnlock(nx::kOpUnlockAll, form->handles[kLedgerSlotHeader], 0);
    return kPkGridEmptyLeave;
  }
  MsgShow(kMsgGridEsc, kMsgOwnHelp);
  return kPkStay;
}

int32_t LedgerSlotRefuse(TagForm*) { return kPkStay; }
int32_t LedgerFormSlotRefuse(TagForm*) { return kPkStay; }

int32_t LedgerSaveKey(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s) return kPkStay;
  if (!Editable(s)) {
    s->HeaderSave(false);
    return kPkGridEmptyLeave;
  }
  if (s->state.mode == kLedgerRecurring) {
    if (s->HeaderSave(false) != 0) return Abandon(s);
    if (s->WritesCommit() != 0) return Abandon(s);
    return kPkGridEmptyLeave;
  }
  if (!s->CreditCheck()) return kPkStay;
  if (s->HeaderSave(false) != 0) return Abandon(s);
  LedgerLinesDateSet(form, s->HeaderDate());
  if (!s->RegisterUpdate()) {
    MsgShow(kMsgRegisterFailed, kMsgOwnHelp);
    return Abandon(s);
  }
  if (!s->LedgerUpdate()) {
    MsgShow(kMsgLedgerFailed, kMsgOwnHelp);
    return Abandon(s);
  }
  if (s->WritesCommit() != 0) return Abandon(s);
  NxUnlock(nx::kOpUnlockAll, form->handles[kLedgerSlotHeader], 0);
  if (s->VoucherAfterSave()) LedgerVoucherPrint(form);
  return kPkGridEmptyLeave;
}

int32_t LedgerDeleteTran(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s) return kPkStay;
  int choice = 1;
  if (MsgAsk(kMsgDeleteAsk, kMsgOwnHelp, &choice, kButtonsYesNo) != 0 || choice != 1) {
    form->sections[form->currentSlot].accept = 0;
    return kPkStay;
  }
  // A header that cannot be marked keeps its lines: the failure is shown
  // and the entry stays as it was.
  if (s->HeaderSave(true) != 0) return Abandon(s);
  if (!LedgerLinesDelete(form)) return Abandon(s);
  if (s->WritesCommit() != 0) return Abandon(s);
  NxUnlock(nx::kOpUnlockAll, form->handles[kLedgerSlotHeader], 0);
  return kPkGridEmptyLeave;
}

int32_t LedgerVoucherPrint(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s || s->state.mode == kLedgerRecurring) return kPkStay;
  if (form->lastKey == kKeyAltP && !PkGridRowStored(s->grid) &&
      (PkFieldCurrent(form) > kLedgerFieldAccount || !Blank(PkFieldText(s->grid, kLedgerFieldAccount)))) {
    MsgShow(1869, kMsgOwnHelp);
    return kPkStay;
  }
  // The printed voucher is not built yet.
  ScreenNotAvailableShow("Voucher printing");
  return kPkStay;
}

// ---- whole-entry steps ----

bool LedgerLinesLoad(TagForm* form, const char* code, const char* number, double* debits, double* credits) {
  LedgerScreen* s = Of(form);
  if (!s) return false;
  *debits = 0;
  *credits = 0;
  s->state.nextLine = 10;
  GLLineKey key{};
  std::memcpy(key.journalCode, code, kJournalCodeSize);
  std::memcpy(key.transNumber, number, kTransNumberSize);
  TagLedgerDetail l{};
  int16_t last = 0;
  int st = NxRead(nx::kOpGetGreaterOrEqual, Lines(s), &key, &l, sizeof l);
  int op = nx::kOpGetGreaterOrEqual;
  while (st == nx::kOk && std::memcmp(l.journalCode, code, kJournalCodeSize) == 0 &&
         std::memcmp(l.transNumber, number, kTransNumberSize) == 0) {
    if (!IsComment(Field(l.account, sizeof l.account))) {
      if (l.side == kGLSideDebit) *debits += l.amount;
      else *credits += l.amount;
    }
    last = l.lineNumber;
    uint32_t position = 0;
    const int pst = NxPosition(nx::kOpGetPosition, Lines(s), &position);
    if (pst != nx::kOk) {
      ReportLine(s, pst, nx::kOpGetPosition);
      return false;
    }
    PkGridRow* row = PkGridRowCreate(position);
    if (!row) return false;
    PkGridRowAttach(s->grid, row, kPkAttachEnd);
    st = NxRead(nx::kOpGetNext, Lines(s), &key, &l, sizeof l);
    op = nx::kOpGetNext;
  }
  if (st != nx::kOk && st != nx::kKeyNotFound && st != nx::kEndOfFile) {
    ReportLine(s, st, op);
    return false;
  }
  s->state.nextLine = last ? int16_t(last + kLineNumberStep) : int16_t(kLineNumberStep);
  *debits = PkRound(*debits, s->state.decimals);
  *credits = PkRound(*credits, s->state.decimals);
  return true;
}

namespace {

// Walks the rows in grid order, first row first; fn gets the line read and
// its position and returns false to stop.
template <class Fn>
bool EachRow(LedgerScreen* s, int from, Fn fn) {
  const int count = PkGridRowCount(s->grid);
  const int back = PkGridCurrentIndex(s->grid);
  bool ok = true;
  for (int i = from; i < count && ok; ++i) {
    PkGridCursorMove(s->grid, i, 0);
    const uint32_t position = PkGridRowPosition(s->grid);
    TagLedgerDetail l{};
    const int st = ReadAt(s, position, &l);
    if (st != nx::kOk) {
      ReportLine(s, st, nx::kOpGetDirect);
      ok = false;
      break;
    }
    ok = fn(l);
  }
  PkGridCursorMove(s->grid, back, 0);
  return ok;
}

class StatusBox {
 public:
  explicit StatusBox(const char* name) : handle_(PkWorkingOpen(name)) {}
  ~StatusBox() { PkWorkingClose(handle_); }

 private:
  int handle_;
};

}  // namespace

void LedgerLinesDateSet(TagForm* form, int32_t date) {
  LedgerScreen* s = Of(form);
  if (!s || PkGridRowCount(s->grid) == 0) return;
  TagLedgerDetail first{};
  uint32_t position = 0;
  {
    const int back = PkGridCurrentIndex(s->grid);
    PkGridCursorMove(s->grid, 0, 0);
    position = PkGridRowPosition(s->grid);
    PkGridCursorMove(s->grid, back, 0);
  }
  if (ReadAt(s, position, &first) == nx::kOk && first.date == date) return;
  StatusBox box("RSUpdatingLedger");
  EachRow(s, 0, [&](TagLedgerDetail& l) {
    l.date = date;
    const int st = NxWrite(nx::kOpUpdate, Lines(s), nullptr, &l, sizeof l);
    if (st != nx::kOk) ReportLine(s, st, nx::kOpUpdate);
    return st == nx::kOk;
  });
}

bool LedgerLinesDelete(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s) return false;
  if (PkGridRowCount(s->grid) == 0) return true;
  StatusBox box("RSDeletingLedger");
  char prefix[kGLTranKeySize] = {};
  bool first = true;
  return EachRow(s, 0, [&](TagLedgerDetail& l) {
    if (first) std::memcpy(prefix, &l, sizeof prefix);
    first = false;
    if (std::memcmp(prefix, &l, sizeof prefix) != 0) return false;
    if (l.registerKey > 0 && !DeleteRegister(l.registerKey)) return false;
    const int st = NxWrite(nx::kOpDelete, Lines(s), nullptr, &l, sizeof l);
    if (st != nx::kOk) ReportLine(s, st, nx::kOpDelete);
    return st == nx::kOk;
  });
}

bool LedgerLinesRenumber(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s) return false;
  s->state.nextLine = 10;
  StatusBox box("RSRepRenumber");
  s->state.renumberPending = false;
  int from = 0;
  if (s->state.mode == kLedgerReceivables || s->state.mode == kLedgerPayables) {
    const int r = LedgerControlLineFirst(form);
    if (r == -1) {
      from = 2;
      s->state.nextLine = 20;
    } else if (r != 0) {
      return false;
    }
  }
  return EachRow(s, from, [&](TagLedgerDetail& l) {
    l.lineNumber = s->state.nextLine;
    const int st = NxWrite(nx::kOpUpdate, Lines(s), nullptr, &l, sizeof l);
    if (st != nx::kOk) {
      ReportLine(s, st, nx::kOpUpdate);
      return false;
    }
    s->state.nextLine = int16_t(s->state.nextLine + kLineNumberStep);
    return true;
  });
}

int LedgerControlLineFirst(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s || PkGridRowCount(s->grid) < 2 || form->lastKey != kPkKeyShiftF3) return 0;
  const char* control = s->ControlAccount();
  if (!control) return 0;
  TagLedgerDetail rows[2]{};
  uint32_t positions[2]{};
  const int back = PkGridCurrentIndex(s->grid);
  for (int i = 0; i < 2; ++i) {
    PkGridCursorMove(s->grid, i, 0);
    positions[i] = PkGridRowPosition(s->grid);
    const int st = ReadAt(s, positions[i], &rows[i]);
    if (st != nx::kOk) {
      PkGridCursorMove(s->grid, back, 0);
      ReportLine(s, st, nx::kOpGetDirect);
      return st;
    }
  }
  auto isControl = [&](const TagLedgerDetail& l) {
    return std::memcmp(l.account, control, sizeof l.account - 1) == 0;
  };
  if (isControl(rows[0]) || !isControl(rows[1])) {
    PkGridCursorMove(s->grid, back, 0);
    return 0;
  }
  const int16_t numbers[2] = {15, 10};
  for (int i = 0; i < 2; ++i) {
    TagLedgerDetail l{};
    int st = ReadAt(s, positions[i], &l);
    if (st == nx::kOk) {
      l.lineNumber = numbers[i];
      st = NxWrite(nx::kOpUpdate, Lines(s), nullptr, &l, sizeof l);
    }
    if (st != nx::kOk) {
      PkGridCursorMove(s->grid, back, 0);
      ReportLine(s, st, nx::kOpUpdate);
      return st;
    }
  }
  // The control line goes first in the list too.
  PkGridCursorMove(s->grid, 0, 0);
  PkGridRowSetPosition(s->grid, positions[1]);
  PkGridCursorMove(s->grid, 1, 0);
  PkGridRowSetPosition(s->grid, positions[0]);
  PkGridCursorMove(s->grid, back, 0);
  return -1;
}

double LedgerControlAmount(TagForm* form) {
  LedgerScreen* s = Of(form);
  if (!s || PkGridRowCount(s->grid) == 0) return 0;
  uint32_t saved = 0;
  NxPosition(nx::kOpGetPosition, Lines(s), &saved);
  const int back = PkGridCurrentIndex(s->grid);
  PkGridCursorMove(s->grid, 0, 0);
  TagLedgerDetail l{};
  const int st = ReadAt(s, PkGridRowPosition(s->grid), &l);
  PkGridCursorMove(s->grid, back, 0);
  if (saved) NxPosition(nx::kOpRestorePosition, Lines(s), &saved);
  return st == nx::kOk ? l.amount : 0;
}

bool LedgerCreditCheck(TagForm* form) {
  LedgerScreen* s = Of(form);
  return s ? s->CreditCheck() : true;
}

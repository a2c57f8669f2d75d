/*
 * Drives the lines grid that the cash screens share, in one of two modes: distribution rows post
 * to accounts, application rows pay listed open invoices. Showing a row reads its line into
 * s->line, the amount fields report each change to the running totals, and leaving the row writes,
 * updates or deletes the line on file. A distribution row keeps its line's position in the grid;
 * an application row keeps it in its entry of s->list, so the rows must be cleared before that
 * list is freed. The routines at the end load the rows, set the layout and handle the header's
 * number, date and payee.
 */
#include "ledger/cash_lines.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/syspref.h"
#include "lookups/cashopeninvoices.h"
#include "maint/cash/openinv_balance_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/cash/cash_tran.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/interfaceaccts.h"
#include "posting/register/checkreg.h"
#include "records/acctnumber.h"
#include "records/systempref_record.h"

namespace {

constexpr int kMsgNoMemory = 1;
constexpr int kMsgAccountRequired = 27;
constexpr int kMsgAccountMissing = 69;
constexpr int kMsgCustomerMissing = 71;
constexpr int kMsgVendorMissing = 73;
constexpr int kMsgGroupAccount = 145;
constexpr int kMsgCashAccountItself = 227;
constexpr int kMsgNotWritten = 269;
constexpr int kMsgNoLines = 489;
constexpr int kMsgDifferenceAccount = 607;
// Texts of the cash lines' own: the numbers the other screens use say
// other things.
constexpr int kMsgOutOfBalance = 2731;
constexpr int kMsgNoInsert = 2751;
constexpr int kMsgStubFull = 3151;
constexpr int kMsgBalanced = 311;
constexpr int kMsgListFull = 373;
constexpr int kMsgApplyNewRowOnly = 497;
constexpr int kMsgApplyInReference = 499;
constexpr int kMsgNothingLeft = 503;
constexpr int kMsgApplyInDescription = 511;
constexpr int kMsgNotAboveZero = 583;
constexpr char kLoading[] = "RSMsgLoadingOpen";
constexpr char kUpdating[] = "RSMsgUpdatingOpen";

CashScreen* Of(TagForm* form) { return PkController<CashScreen>(form); }

// Keeps the working box open for the life of a scope, so each way out closes it. Copying is barred
// because two owners would close the same handle twice.
class WorkingBox {
 public:
  explicit WorkingBox(const char* name) : handle_(PkWorkingOpen(name)) {}
  ~WorkingBox() { PkWorkingClose(handle_); }
  WorkingBox(const WorkingBox&) = delete;
  WorkingBox& operator=(const WorkingBox&) = delete;

 private:
  int handle_;
};

// A field filled to its last byte has no NUL; strnlen stops at the size and keeps the read inside
// it.
std::string Field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// Blank-padded to width, NUL after it: the form codes and numbers take on file.
void PadInto(char* out, size_t size, const std::string& text) {
  std::memset(out, 0, size);
  PkTextPadCopy(out, text.c_str(), static_cast<int>(size - 1));
}

// Cuts the text to size - 1 and leaves zeros after it, where PadInto leaves blanks. Ten bytes hold
// at most nine characters.
void TextInto(char* out, size_t size, const std::string& text) {
  std::memset(out, 0, size);
  std::memcpy(out, text.data(), std::min(text.size(), size - 1));
}

// Both sides are rounded before they are compared, so leftovers of binary fractions do not make
// equal amounts differ.
bool Same(double a, double b) { return PkIsZero(PkRound(a) - PkRound(b)); }

// An account that starts with a capital 'C' marks a comment line, which carries no amounts.
bool IsComment(const std::string& account) { return !account.empty() && account[0] == 'C'; }

void Show(FieldTableEntry* table, int field, double amount) { PkFieldSetNumber(table, field, PkRound(amount)); }

// Reports a failed read itself, so callers only have to stop or fall back. The position goes
// through a local copy because the read takes a pointer it may write to.
int32_t LineRead(CashScreen* s, uint32_t position, TagCashDetail* out) {
  uint32_t at = position;
  const int st = NxRead(nx::kOpGetDirect, s->form.handles[kCashSlotLines], &at, out, sizeof *out);
  if (st != nx::kOk) MsgDbError(st, 1, nx::kOpGetDirect, s->LineFile(), 0);
  return st;
}

// The entry belongs to s->list; the row only points at it. Callers test the result for null.
CashOpenInvoice* Listed(CashScreen* s) { return static_cast<CashOpenInvoice*>(PkGridRowPayload(s->grid)); }

// The row's line position: an application row keeps it in its list entry.
uint32_t RowPosition(CashScreen* s) {
  // In both modes position 0 means that the row has no line on file.
  if (s->Applying()) {
    const CashOpenInvoice* e = Listed(s);
    return e ? e->linePosition : 0;
  }
  return PkGridRowPosition(s->grid);
}

// Sets the position in the grid row and in the list entry alike: RowPosition reads the entry while
// applying, and RowsFromList rebuilds the rows from it.
void RowPositionSet(CashScreen* s, uint32_t position) {
  if (CashOpenInvoice* e = s->Applying() ? Listed(s) : nullptr) e->linePosition = position;
  PkGridRowSetPosition(s->grid, position);
}

// An empty grid counts as being on its last row, since count - 1 is then -1.
bool LastRow(CashScreen* s) {
  const int count = PkGridRowCount(s->grid);
  return PkGridCurrentIndex(s->grid) >= count - 1;
}

bool MovingDown(int32_t key) { return key == kPkKeyEnter || key == kPkKeyDown; }

bool SaveKey(int32_t key) { return key == kPkKeyF10 || key == kPkKeyShiftF7; }

// The amount of the transaction and the rest its lines leave.
double Amount(CashScreen* s) { return PkRound(PkFieldNumber(s->header, kCashFieldAmount)); }

// Swaps one row's old amount for its new one in the line total. With a total of 100.00, a change
// from 30.00 to 45.00 gives 115.00.
void AmountChanged(CashScreen* s, double before, double after) {
  s->state.editOld = before;
  s->state.editNew = after;
  s->TotalsRecompute();
}

// Discounts have a total of their own and do not enter the line total, which has to match the
// transaction's amount.
void DiscountChanged(CashScreen* s, double before, double after) {
  s->state.discountTotal = PkRound(PkRound(s->state.discountTotal - before) + after);
}

// Builds the rows anew in the list's present order, each pointing at its entry. The entries keep
// their line positions, so nothing on file changes.
void RowsFromList(CashScreen* s) {
  PkGridClear(s->grid);
  for (int i = 0; i < s->list.Used(); ++i) {
    CashOpenInvoice* e = s->list.At(i);
    PkGridRowAttach(s->grid, PkGridRowCreate(e->linePosition, e), kPkAttachEnd);
  }
}

// Removes the row's line with whatever hangs on it. Distribution rows leave
// the grid; application rows stay listed without a line.
int32_t LineDelete(CashScreen* s) {
  const uint32_t position = RowPosition(s);
  // A row with no line on file has nothing to delete, which is not an error.
  if (!position) return kPkGoOn;
  TagCashDetail removed{};
  // The record is read first because the removal needs its contents, and a distribution row takes
  // its amount off the total afterwards.
  if (LineRead(s, position, &removed) != nx::kOk) return kPkStay;
  if (CashLineRemove(s->Files(), &s->payee, position, &removed) != 0) return kPkStay;
  RowPositionSet(s, 0);
  --s->state.lineCount;
  s->line = CashLineNew(s->cash);
  // An application row comes here only with payment and discount at zero, and CashAmountLeave has
  // already taken its old amounts off the totals. Subtracting again would count them twice.
  if (s->Applying()) return kPkGoOn;
  AmountChanged(s, removed.amount, 0);
  PkGridRowRemove(s->grid);
  return kPkGridRedraw;
}

void DistributionFromScreen(CashScreen* s, TagCashDetail* l) {
  const std::string account = PkFieldText(s->grid, kCashAccount);
  PadInto(l->account, sizeof l->account, account);
  TextInto(l->description, sizeof l->description, PkFieldText(s->grid, kCashDescription));
  // A comment line drops whatever amounts and stub invoice the fields still hold, so it cannot add
  // to the transaction.
  if (IsComment(account)) {
    l->amount = l->grossAmount = 0;
    std::memset(l->invoiceNumber, 0, sizeof l->invoiceNumber);
    return;
  }
  PadInto(l->invoiceNumber, sizeof l->invoiceNumber, PkFieldText(s->grid, kCashStubInvoice));
  l->amount = PkRound(PkFieldNumber(s->grid, kCashLineAmount));
  l->grossAmount = PkRound(PkFieldNumber(s->grid, kCashStubAmount));
}

// Writes a changed distribution row. kPkStartOver lets the cursor leave; kPkStay holds it on the
// row after a refusal or a failed write, with the change flag still set so that the next try
// writes again.
int32_t DistributionLeave(CashScreen* s, TagForm* form) {
  const int32_t key = form->lastKey;
  const bool stored = PkGridRowStored(s->grid);
  // F6 gives up the row, so nothing is written, changed or not.
  if (key == kPkKeyF6) return kPkStartOver;
  if (key == kPkKeyShiftF6 && !stored) {
    MsgShow(kMsgNotWritten, kMsgOwnHelp);
    return kPkStay;
  }
  if (form->sections[1].sectionChanged) {
    // A stored row starts from s->line, so fields the screen does not show keep their values when
    // the line is rewritten.
    TagCashDetail l = stored ? s->line : CashLineNew(s->cash);
    DistributionFromScreen(s, &l);
    // A new row left without an account is dropped before it uses up a line number.
    if (!stored && PkTextIsBlank(PkFieldText(s->grid, kCashAccount).c_str())) return kPkStartOver;
    const int16_t h = s->form.handles[kCashSlotLines];
    if (!stored) {
      // The number is used even if the insert fails, which leaves a gap in the sequence but never
      // gives the same number twice.
      l.lineNumber = static_cast<int16_t>(s->state.nextLine++);
      int st = NxWrite(nx::kOpInsert, h, nullptr, &l, sizeof l);
      uint32_t position = 0;
      // The position must be asked for straight after the insert, while the new record is still
      // the current one. The grid row is made only once it is known.
      if (st == nx::kOk) st = NxPosition(nx::kOpGetPosition, h, &position);
      if (st != nx::kOk) {
        MsgDbError(st, 1, nx::kOpInsert, s->LineFile(), 0);
        return kPkStay;
      }
      PkGridRowAttach(s->grid, PkGridRowCreate(position), kPkAttachHere);
      ++s->state.lineCount;
    } else {
      TagCashDetail onFile{};
      // The contents read here are not used. The read makes this record the current one, and the
      // update below, which is given neither key nor position, applies to it.
      if (LineRead(s, PkGridRowPosition(s->grid), &onFile) != nx::kOk) return kPkStay;
      const int st = NxWrite(nx::kOpUpdate, h, nullptr, &l, sizeof l);
      if (st != nx::kOk) {
        MsgDbError(st, 1, nx::kOpUpdate, s->LineFile(), 0);
        return kPkStay;
      }
    }
    s->line = l;
    form->sections[1].sectionChanged = 0;
  } else if (SaveKey(key) && s->state.lineCount == 0) {
    // A save from an unchanged row must not go through while the transaction has no line at all.
    MsgShow(kMsgNoLines, kMsgOwnHelp);
    return kPkStay;
  }
  // The stub of a computer check has room for kCashStubLines lines, so moving down from the last
  // row may not open another one.
  if (s->ComputerCheck() && s->state.lineCount >= kCashStubLines && MovingDown(key) && LastRow(s)) {
    MsgShow(kMsgStubFull, kMsgOwnHelp);
    return kPkStay;
  }
  return kPkStartOver;
}

// Turns the payment and discount of a listed invoice into its line: a new line when the entry has
// none, a rewrite when it has one, a deletion when both amounts are zero.
int32_t ApplicationLeave(CashScreen* s, TagForm* form) {
  const int32_t key = form->lastKey;
  CashOpenInvoice* e = Listed(s);
  if (form->sections[1].sectionChanged && e) {
    TagCashDetail l = e->linePosition ? s->line : CashLineNew(s->cash);
    // The listed invoice's own bytes: what the screen shows is trimmed, and a
    // line padded anew would not join an invoice stored in another form.
    static_assert(sizeof l.invoiceNumber == sizeof e->invoice);
    std::memcpy(l.invoiceNumber, e->invoice, sizeof l.invoiceNumber);
    TextInto(l.description, sizeof l.description, PkFieldText(s->grid, kCashReference));
    l.amount = PkRound(PkFieldNumber(s->grid, kCashPaid));
    l.discount = PkRound(PkFieldNumber(s->grid, kCashDiscountTaken));
    // The gross amount is what the invoice is relieved of: a payment of 98.00 with a discount of
    // 2.00 gives 100.00.
    l.grossAmount = PkRound(l.amount + l.discount);
    if (PkIsZero(l.amount) && PkIsZero(l.discount)) {
      // Clearing both amounts is how an application is taken back. If the row never had a line,
      // LineDelete does nothing and the row may still be left.
      if (LineDelete(s) == kPkStay) return kPkStay;
    } else {
      // Only a new line can overrun the stub; one already on file may be changed even when the
      // stub is full.
      if (!e->linePosition && s->ComputerCheck() && s->state.lineCount >= kCashStubLines) {
        MsgShow(kMsgStubFull, kMsgOwnHelp);
        return kPkStay;
      }
      uint32_t position = e->linePosition;
      // Noted before the write, because the write fills in the position and would make a new line
      // look like an old one in the count.
      const bool added = position == 0;
      if (CashApplicationWrite(s->Files(), s->cash, s->payee, *e, &l, &position) != 0)
        return key == kPkKeyF6 ? kPkStartOver : kPkStay;
      // The position is stored only after a successful write, so a failed application still counts
      // as having no line.
      RowPositionSet(s, position);
      if (added) ++s->state.lineCount;
      s->line = l;
    }
    form->sections[1].sectionChanged = 0;
  } else if (SaveKey(key) && s->state.lineCount == 0) {
    MsgShow(kMsgNoLines, kMsgOwnHelp);
    return kPkStay;
  }
  // The list ends with its last invoice, so there is no blank row to move down to. The test comes
  // after the write, so staying here still saves the row.
  if (MovingDown(key) && LastRow(s)) return kPkStay;
  return kPkStartOver;
}

}  // namespace

// ---- the screen context ---------------------------------------------------------------

void CashScreen::TotalsRecompute() {
  // Takes editOld out of the line total and puts editNew in. Each step is rounded, so fractions of
  // a cent do not build up over many edits.
  state.lineTotal = PkRound(PkRound(state.lineTotal - PkRound(state.editOld)) + PkRound(state.editNew));
  // With both values equal, a second call leaves the total as it is.
  state.editOld = state.editNew;
  // A computer check is written for whatever its lines add up to, so its amount follows the total
  // and the difference is zero. Otherwise the typed amount stands and the difference shows what is
  // still to be assigned.
  state.amount = ComputerCheck() ? state.lineTotal : PkRound(PkFieldNumber(header, kCashFieldAmount));
  Show(header, kCashFieldAmount, state.amount);
  Show(header, kCashFieldLineTotal, state.lineTotal);
  Show(header, kCashFieldDifference, state.amount - state.lineTotal);
  PkFieldRedisplay(header, kCashFieldAmount);
  PkFieldRedisplay(header, kCashFieldLineTotal);
  PkFieldRedisplay(header, kCashFieldDifference);
}

int CashScreen::OpenItemFile() const { return CashOpenItemFile(state.source); }

int16_t CashScreen::OpenItemHandle() const {
  // Every source other than receivables takes the payables handle.
  return form.handles[state.source == kCashSourceReceivables ? kCashSlotReceivables : kCashSlotPayables];
}

CashApplyFiles CashScreen::Files() const {
  // Put together afresh on each call, so the open item file and handle follow the source the
  // transaction has at that moment.
  CashApplyFiles f;
  f.gnrl = form.handles[kCashSlotGnrl];
  f.openItems = OpenItemHandle();
  f.lines = form.handles[kCashSlotLines];
  f.openItemFile = OpenItemFile();
  f.lineFile = LineFile();
  return f;
}

// ---- rows -----------------------------------------------------------------------------

int32_t CashRowEnter(TagForm* form) {
  CashScreen* s = Of(form);
  if (!s) return kPkGoOn;
  s->rowEntered = true;
  return CashRowShow(form);
}

// Fills the row's fields from its line on file and keeps that line in s->line, where the leave
// routines and the account check expect it.
int32_t CashRowShow(TagForm* form) {
  CashScreen* s = Of(form);
  if (!s) return kPkGoOn;
  FieldTableEntry* g = s->grid;
  CashOpenInvoice* e = s->Applying() ? Listed(s) : nullptr;
  const bool listed = e != nullptr;
  // A listed invoice has something to show even without a line, so only an unstored distribution
  // row is blanked.
  if (!PkGridRowStored(g) && !listed) {
    for (int f = 1; f <= kCashGridFields; ++f) PkFieldSet(g, f, "");
    s->line = CashLineNew(s->cash);
    return kPkGoOn;
  }
  const uint32_t position = RowPosition(s);
  TagCashDetail l = CashLineNew(s->cash);
  // LineRead has already reported the failure; a fresh line replaces whatever the failed read left
  // behind.
  if (position && LineRead(s, position, &l) != nx::kOk) l = CashLineNew(s->cash);
  s->line = l;
  if (!s->Applying()) {
    const std::string account = Field(l.account, sizeof l.account);
    PkFieldSet(g, kCashAccount, account.c_str());
    PkFieldSet(g, kCashDescription, Field(l.description, sizeof l.description).c_str());
    PkFieldSet(g, kCashStubInvoice, Field(l.invoiceNumber, sizeof l.invoiceNumber).c_str());
    if (IsComment(account)) {
      PkFieldSet(g, kCashLineAmount, "");
      PkFieldSet(g, kCashStubAmount, "");
    } else {
      Show(g, kCashLineAmount, l.amount);
      Show(g, kCashStubAmount, l.grossAmount);
    }
    return kPkGoOn;
  }
  PkFieldSet(g, kCashInvoice, Field(e->invoice, sizeof e->invoice).c_str());
  const bool byInvoice = SysPrefGetChar(kSysOptOpenListOrder) == kOpenListByInvoice;
  PkFieldSetDate(g, kCashDate, byInvoice ? e->originalDate : e->dueDate);
  // A filed line shows its own description, cut to the length of the reference; an invoice without
  // a line shows the reference from the list.
  const std::string reference =
      position ? Field(l.description, sizeof e->reference - 1) : Field(e->reference, sizeof e->reference);
  PkFieldSet(g, kCashReference, reference.c_str());
  // The list keeps amounts in whole cents, so 12345 shows as 123.45.
  Show(g, kCashBalance, static_cast<double>(e->balanceCents) / 100.0);
  Show(g, kCashDiscountAvailable, static_cast<double>(e->discountCents) / 100.0);
  // Blank fields, not zeros, mark an invoice that has no application yet.
  if (position) {
    Show(g, kCashPaid, l.amount);
    Show(g, kCashDiscountTaken, l.discount);
  } else {
    PkFieldSet(g, kCashPaid, "");
    PkFieldSet(g, kCashDiscountTaken, "");
  }
  return kPkGoOn;
}

// Tells whether the lines allow a save. Locked lines pass untested. Otherwise the total must match
// the amount, and must be above zero except on an adjustment, whose lines may net to zero.
bool CashLinesAgree(CashScreen* s) {
  if (s->state.linesLocked) return true;
  if (!Same(Amount(s), s->state.lineTotal)) {
    MsgShow(kMsgOutOfBalance, kMsgOwnHelp);
    return false;
  }
  if (!s->Adjustment() && !PkIsPositive(s->state.lineTotal)) {
    MsgShow(kMsgNotAboveZero, kMsgOwnHelp);
    return false;
  }
  return true;
}

int32_t CashRowLeave(TagForm* form) {
  CashScreen* s = Of(form);
  if (!s) return kPkStartOver;
  const int32_t key = form->lastKey;
  // Locked lines can be looked through but not written, so only the end of the list holds the
  // cursor.
  if (s->state.linesLocked) return MovingDown(key) && LastRow(s) ? kPkStay : kPkStartOver;
  // The balance is tested before the row is written. The total already has this row's amount,
  // because leaving the amount field reported it.
  if (SaveKey(key) && !CashLinesAgree(s)) return kPkStay;
  return s->Applying() ? ApplicationLeave(s, form) : DistributionLeave(s, form);
}

// ---- amounts and the account -----------------------------------------------------------

int32_t CashAmountEnter(TagForm* form) {
  CashScreen* s = Of(form);
  if (!s) return kPkGoOn;
  // Keeps the value the field had on entry, which CashAmountLeave takes out of the total when the
  // new one goes in.
  s->state.editOld = PkRound(PkFieldNumber(s->grid, PkFieldCurrent(form)));
  s->state.editNew = s->state.editOld;
  return kPkGoOn;
}

// Reports the change of an amount field to the right total: the discount to the discount total,
// the payment or line amount to the line total.
int32_t CashAmountLeave(TagForm* form) {
  CashScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const int field = PkFieldCurrent(form);
  const double before = s->state.editOld;
  const double after = PkRound(PkFieldNumber(s->grid, field));
  s->state.editNew = after;
  if (s->state.linesLocked) {
    // Showing the row again from file undoes a change typed into a locked line.
    if (!Same(before, after)) CashRowShow(form);
    return kPkGoOn;
  }
  if (field == kCashDiscountTaken) {
    DiscountChanged(s, before, after);
    // DiscountChanged leaves editOld alone, whereas TotalsRecompute moves it on for the other
    // amounts. Without this step, leaving the field twice would count the change twice.
    s->state.editOld = after;
  } else {
    AmountChanged(s, before, after);
  }
  return kPkGoOn;
}

// Decides whether the cursor may leave the account field. A blank account, a comment line and a
// real account take separate paths, and only a real account is looked up.
int32_t CashAccountCheck(TagForm* form) {
  CashScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const int32_t key = form->lastKey;
  if (key == kPkKeyShiftF3) return kPkGoOn;
  const bool stored = PkGridRowStored(s->grid);
  if (key == kPkKeyUp && PkGridCurrentIndex(s->grid) == 0) {
    PkBeep();
    return kPkStay;
  }
  const std::string text = PkFieldText(s->grid, kCashAccount);
  if (PkTextIsBlank(text.c_str())) {
    // An amount without an account is refused before any key is considered, so even F6 does not
    // get past it.
    if (!PkIsZero(PkFieldNumber(s->grid, kCashLineAmount))) {
      MsgShow(kMsgAccountRequired, kMsgOwnHelp);
      return kPkStay;
    }
    if (key == kPkKeyF6 || key == kPkKeyShiftF6) return kPkGoOn;
    if (!stored) {
      // An empty new row cannot be moved down from, but the keys below may leave it to go back or
      // to save.
      if (key == kPkKeyDown) return kPkStay;
      if (key == kPkKeyUp || key == kPkKeyPgUp || key == kPkKeyCtrlHome || key == kPkKeyF10 ||
          key == kPkKeyShiftF7)
        return kPkGoOn;
    }
    MsgShow(kMsgAccountMissing, kMsgOwnHelp);
    return kPkStay;
  }
  if (IsComment(text)) {
    // A comment line takes no amounts or stub invoice, so the cursor is kept out of those fields.
    for (int f : {kCashLineAmount, kCashStubInvoice, kCashStubAmount}) PkFieldState(s->grid, f, kPkStateProtected);
    if (!stored) PkFieldSet(s->grid, kCashDescription, "");
    return kPkGoOn;
  }
  // Opens the fields again, since an earlier comment line may have left them protected.
  for (int f : {kCashLineAmount, kCashStubInvoice, kCashStubAmount}) PkFieldState(s->grid, f, kPkStateOpen);
  char number[kAccountNumberSize] = {};
  AcctNumberPut(number, text.c_str());
  TagAccount a{};
  CDbTblActiveAcct table(s->form.handles[kCashSlotAccounts]);
  const int st = table.Read(nx::kOpGetEqual, number, &a, sizeof a);
  if (st == nx::kKeyNotFound) {
    MsgShow(kMsgAccountMissing, kMsgOwnHelp);
    return kPkStay;
  }
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, 1, 0);
    return kPkStay;
  }
  // A group account takes no postings. The field is emptied so that the number cannot stay behind.
  if (a.accountClass == kAcctClassGroup) {
    PkFieldSet(s->grid, kCashAccount, "");
    MsgShow(kMsgGroupAccount, kMsgOwnHelp);
    return kPkStay;
  }
  if (AcctUsedByCustVend(number, &s->iface)) return kPkStay;
  if (AcctIsDifference(number)) {
    MsgShow(kMsgDifferenceAccount, kMsgOwnHelp);
    return kPkStay;
  }
  // A line on the transaction's own bank account would book the money against itself. The
  // comparison leaves out the last byte of the number's buffer.
  if (std::memcmp(number, s->cash.bankAccount, kAccountNumberSize - 1) == 0) {
    MsgShow(kMsgCashAccountItself, kMsgOwnHelp);
    return kPkStay;
  }
  s->account = a;
  PkFieldSet(s->grid, kCashDescription, Field(a.description, sizeof a.description).c_str());
  PkFieldRedisplay(s->grid, kCashDescription);
  // A line moved off a bank account loses its own register entry.
  if (stored && s->line.regTranKey != 0 && std::memcmp(s->line.account, number, kAccountNumberSize - 1) != 0) {
    CBaseCheckReg reg;
    // The key is dropped only when the register entry is really gone; after a failed delete the
    // line still points at it.
    if (reg.Delete(s->line.regTranKey)) s->line.regTranKey = 0;
  }
  return kPkGoOn;
}

// ---- keys -----------------------------------------------------------------------------

int32_t CashApplyKey(TagForm* form) {
  CashScreen* s = Of(form);
  if (!s || s->state.linesLocked) return kPkStay;
  const double amount = Amount(s);
  // A computer check's amount equals its line total by design, so being balanced does not stop it
  // from taking more.
  if (Same(amount, s->state.lineTotal) && !s->ComputerCheck()) {
    MsgShow(kMsgBalanced, kMsgOwnHelp);
    return kPkStay;
  }
  const int field = PkFieldCurrent(form);
  if (!s->Applying()) {
    if (PkGridRowStored(s->grid)) {
      MsgShow(kMsgApplyNewRowOnly, kMsgOwnHelp);
      return kPkStay;
    }
    if (field != kCashDescription) {
      MsgShow(kMsgApplyInDescription, kMsgOwnHelp);
      return kPkStay;
    }
    // The line total already holds this row's amount, so it comes out before the rest is worked
    // out. With an amount of 500.00, a total of 450.00 and 30.00 in this row, the rest is 500.00 -
    // 420.00 = 80.00.
    const double before = PkRound(PkFieldNumber(s->grid, kCashLineAmount));
    const double rest = PkRound(amount - (s->state.lineTotal - before));
    Show(s->grid, kCashLineAmount, rest);
    AmountChanged(s, before, rest);
    // The fields were filled by the program and not typed, so the change has to be flagged or
    // leaving the row would not write it.
    form->sections[1].sectionChanged = 1;
    PkFieldRedisplay(s->grid, 0);
    return kPkFilled;
  }
  const CashOpenInvoice* e = Listed(s);
  if (!e) return kPkStay;
  if (field != kCashReference) {
    MsgShow(kMsgApplyInReference, kMsgOwnHelp);
    return kPkStay;
  }
  const double paidBefore = PkRound(PkFieldNumber(s->grid, kCashPaid));
  const double discountBefore = PkRound(PkFieldNumber(s->grid, kCashDiscountTaken));
  const double rest = PkRound(amount - (s->state.lineTotal - paidBefore));
  // An adjustment's rest may be negative, so only zero stops it. A payment needs a rest above
  // zero, except on a computer check, which has no fixed amount to use up.
  const bool refused = s->Adjustment() ? PkIsZero(rest) : !PkIsPositive(rest) && !s->ComputerCheck();
  if (refused) {
    MsgShow(kMsgNothingLeft, kMsgOwnHelp);
    return kPkStay;
  }
  const double balance = static_cast<double>(e->balanceCents) / 100.0;
  const double available = static_cast<double>(e->discountCents) / 100.0;
  // The payment proposed is the balance less the discount on offer: 100.00 with 2.00 available
  // gives 98.00.
  double payment = PkRound(balance - available);
  if (s->Adjustment()) {
    // An adjustment follows the balance's sign, no more than the rest.
    const double most = std::fabs(rest);
    // With a balance of -80.00, no discount and a rest of 50.00, the smaller size is 50.00 and the
    // result -50.00.
    payment = std::copysign(std::min(std::fabs(payment), most), balance);
  } else if (!s->ComputerCheck() && payment > rest) {
    // A payment of fixed amount cannot give an invoice more than what is left of it.
    payment = rest;
  }
  Show(s->grid, kCashPaid, payment);
  Show(s->grid, kCashDiscountTaken, available);
  AmountChanged(s, paidBefore, payment);
  DiscountChanged(s, discountBefore, available);
  form->sections[1].sectionChanged = 1;
  PkFieldRedisplay(s->grid, 0);
  return kPkFilled;
}

// Lists a row for an advance and, if the transaction has a rest, writes its line for that rest at
// once. Returns 0, -1 when the list is full, or the status of the failed write.
int CashAdvanceAdd(CashScreen* s) {
  CashOpenInvoice* e = s->list.Next();
  if (!e) {
    MsgShow(kMsgListFull, kMsgOwnHelp);
    return -1;
  }
  const double rest = PkRound(Amount(s) - s->state.lineTotal);
  e->type = kOITypePayment;
  std::memset(e->invoice, ' ', sizeof e->invoice - 1);
  std::memcpy(e->invoice, kCashAdvanceInvoice, sizeof kCashAdvanceInvoice - 1);
  e->dueDate = e->originalDate = e->discountDate = s->cash.transDate;
  // Without a positive rest the row is listed with no line, and one is written when the row is
  // left with an amount. This is the usual case for a computer check, whose amount equals its
  // lines.
  if (PkIsPositive(rest)) {
    TagCashDetail l{};
    uint32_t position = 0;
    if (int st = CashAdvanceWrite(s->Files(), s->cash, s->payee, rest, &l, &position); st != 0) {
      // The entry was taken from the list before the write, so it goes back, or an advance without
      // a row would stay listed.
      s->list.GiveBack();
      return st;
    }
    e->linePosition = position;
    ++s->state.lineCount;
    // No amount field was left here, so the total has to be told directly.
    AmountChanged(s, 0, rest);
  }
  PkGridRowAttach(s->grid, PkGridRowCreate(e->linePosition, e), kPkAttachEnd);
  PkGridCursorMove(s->grid, PkGridRowCount(s->grid) - 1, kCashPaid);
  return 0;
}

int32_t CashAdvanceKey(TagForm* form) {
  CashScreen* s = Of(form);
  if (!s || !s->Applying() || s->state.linesLocked) return kPkStay;
  if (s->ComputerCheck() && s->state.lineCount == kCashStubLines) {
    MsgShow(kMsgStubFull, kMsgOwnHelp);
    return kPkStay;
  }
  return CashAdvanceAdd(s) == 0 ? kPkGridRedraw : kPkStay;
}

// Shows what the invoice would look like with the amounts now in the row. The item is a local
// copy, so nothing on file changes.
int32_t CashBalanceKey(TagForm* form) {
  CashScreen* s = Of(form);
  const CashOpenInvoice* e = s && s->Applying() ? Listed(s) : nullptr;
  if (!e) return kPkStay;
  TagOpenInvoice item{};
  std::memcpy(item.invoiceNumber, e->invoice, sizeof item.invoiceNumber);
  PadInto(item.reference2, sizeof item.reference2, PkFieldText(s->grid, kCashReference));
  item.dueDate = e->dueDate;
  item.documentDate = e->originalDate;
  item.discountDate = e->discountDate;
  const double balance = static_cast<double>(e->balanceCents) / 100.0;
  const double paid = PkFieldNumber(s->grid, kCashPaid);
  const double discount = PkFieldNumber(s->grid, kCashDiscountTaken);
  if (CashIsReversed(s->cash) || s->Adjustment()) {
    // Here the entered amounts may carry either sign, so their size moves the balance towards
    // zero: -100.00 with -40.00 paid shows -60.00.
    const double taken = std::fabs(paid) + std::fabs(discount);
    item.amount = PkRound(balance >= 0 ? balance - taken : balance + taken);
  } else {
    item.amount = PkRound(balance - paid - discount);
  }
  OpenInvBalanceShow(&item);
  return kPkStay;
}

int32_t CashLineDeleteKey(TagForm* form) {
  CashScreen* s = Of(form);
  // Application lines are not deleted by key; clearing both amounts and leaving the row does it.
  if (!s || s->Applying() || s->state.linesLocked) return kPkStay;
  return LineDelete(s);
}

int32_t CashInsertRequest(TagForm* form) {
  CashScreen* s = Of(form);
  if (!s) return kPkStay;
  // Lines that can still be edited take no inserted rows; once they are locked, the same request
  // saves the transaction.
  if (!s->state.linesLocked) {
    MsgShow(kMsgNoInsert, kMsgOwnHelp);
    return kPkStay;
  }
  return s->Save();
}

// Switches the open list between invoice and due date order and keeps the choice as a preference,
// so the next list loaded has the same order.
int32_t CashResortKey(TagForm* form) {
  CashScreen* s = Of(form);
  if (!s || !s->Applying() || !s->list.Held()) {
    PkBeep();
    return kPkStay;
  }
  const bool byDue = SysPrefGetChar(kSysOptOpenListOrder) != kOpenListByDueDate;
  s->list.Order(byDue);
  // Must come before the heading and the redraw, because both read the preference to choose
  // between the due date and the invoice date.
  SysPrefSetChar(kSysOptOpenListOrder, byDue ? kOpenListByDueDate : kOpenListByInvoice);
  RowsFromList(s);
  CashDateHeadingSet(s);
  PkGridCursorMove(s->grid, 0, kCashReference);
  return kPkGridRedraw;
}

int32_t CashGridRedraw(TagForm* form) {
  CashScreen* s = Of(form);
  if (s) PkGridRedraw(s->grid);
  return kPkGoOn;
}

// ---- set-up, loading and the save's walk ------------------------------------------------

void CashGridFieldsSetUp(CashScreen* s) {
  // Help ids of the editable columns by screen: checks, deposits, recurring.
  static const int16_t kHelp[3][kCashGridFields] = {
      {1, 1, 907, 1, 1, 908, 909, 892, 893, 894, 895, 896},
      {1, 1, 911, 1, 1, 912, 913, 897, 898, 899, 900, 901},
      {1, 1, 1, 1, 1, 1, 1, 902, 903, 904, 905, 906},
  };
  // Every kind but deposits and recurring uses the row for checks.
  const int row = s->kind == kCashKindDeposit ? 1 : s->kind == kCashKindRecurring ? 2 : 0;
  for (FieldTableEntry* f = s->grid; f->number; ++f) {
    // Skips entries beyond the grid's own fields, whose numbers would index past the help table.
    if (f->number > kCashGridFields) continue;
    f->help = kHelp[row][f->number - 1];
    switch (f->number) {
      case kCashPaid:
      case kCashDiscountTaken:
      case kCashLineAmount:
        // Both routines are needed as a pair: the entry routine keeps the old value that the exit
        // routine subtracts. The stub amount has neither, as it does not count towards the total.
        f->entryRoutine = &CashAmountEnter;
        f->exitRoutine = &CashAmountLeave;
        f->runtime[kPkRuntimeAmountColumn] = 1;
        break;
      case kCashAccount:
        f->exitRoutine = &CashAccountCheck;
        break;
      default:
        break;
    }
  }
}

namespace {

// Writes blanks over each heading at the place and width kept for it, so it must run before the
// headings of another layout are written.
void HeadingsClear(CashScreen* s) {
  for (const CashHeading& h : s->headings)
    PkWindowWrite(&s->form.window, h.row, h.col, -1, std::string(static_cast<size_t>(h.width), ' ').c_str());
  s->headings.clear();
}

void HeadingWrite(CashScreen* s, int row, int col, const std::string& text) {
  PkWindowWrite(&s->form.window, row, col, -1, text.c_str());
  s->headings.push_back({row, col, static_cast<int>(text.size())});
}

const char* LayoutOf(const CashScreen* s) {
  const bool deposit = s->kind == kCashKindDeposit;
  // Recurring transactions take the account layout whatever their source.
  if (s->state.source == kCashSourceGL || s->kind == kCashKindRecurring)
    return deposit ? kCashDepositGLLayout : kCashCheckGLLayout;
  return deposit ? kCashDepositLayout : kCashCheckLayout;
}

}  // namespace

void CashDateHeadingSet(CashScreen* s) {
  // The heading takes the two screen rows directly above the lines section.
  const int top = s->form.sections[1].top;
  const int col = 13;
  const bool byDue = SysPrefGetChar(kSysOptOpenListOrder) == kOpenListByDueDate;
  const std::string first = byDue ? "Due" : "Invoice";
  // Two lines, each centred over the eight columns of the date.
  auto centred = [](const std::string& text) {
    const size_t width = 8;
    // "Due" gets (8 - 3) / 2 = 2 blanks before it and "Invoice" none. The result always fills
    // eight columns, so a shorter word fully covers a longer one written before.
    const size_t left = text.size() < width ? (width - text.size()) / 2 : 0;
    std::string out(width, ' ');
    out.replace(left, std::min(text.size(), width), text.substr(0, width));
    return out;
  };
  // Kept with the layout's headings, so a switch to distribution lines
  // clears them too.
  HeadingWrite(s, top - 2, col, centred(first));
  HeadingWrite(s, top - 1, col, centred("Date"));
}

// Shows the columns and headings that fit the source and kind. Returns whether the layout differs
// from the last one, which CashScreenReset uses to decide on a second start.
bool CashLinesLayoutSet(CashScreen* s) {
  const std::string layout = LayoutOf(s);
  const bool changed = layout != s->layout;
  s->layout = layout;
  for (int f = 1; f <= kCashGridFields; ++f) PkFieldShow(s->grid, f, true);
  const bool distribution = s->state.source == kCashSourceGL || s->kind == kCashKindRecurring;
  for (int f = 1; f <= kCashGridFields; ++f) {
    // The field numbers fall into two runs: up to kCashDiscountTaken for applications, from
    // kCashAccount on for distributions.
    const bool own = distribution ? f >= kCashAccount : f <= kCashDiscountTaken;
    if (!own) PkFieldShow(s->grid, f, false);
  }
  HeadingsClear(s);
  PkLayout l;
  if (PkLayoutGet(layout.c_str(), &l))
    for (const PkLayoutText& t : l.texts) HeadingWrite(s, t.row, t.col, t.text);
  if (!distribution) CashDateHeadingSet(s);
  if (s->timeBillingActive) PkFieldState(s->header, kCashFieldTimeBilling, kPkStateProtected);
  PkGridRedraw(s->grid);
  return changed;
}

// Loads the transaction's distribution lines into the grid. If it has none and the payee has a
// default account, a first line for the whole rest is written there and then loaded like any
// other.
bool CashDistLinesRead(CashScreen* s) {
  s->state.nextLine = 0;
  s->line = CashLineNew(s->cash);
  PkGridClear(s->grid);
  s->state.lineCount = 0;
  const int16_t h = s->form.handles[kCashSlotLines];
  CashDetailKey key = CashLinesStart(s->cash);
  TagCashDetail l{};
  NxSetDefaults(h, kCashLineKeyTran, -1);
  int st = NxRead(nx::kOpGetGreaterOrEqual, h, &key, &l, sizeof l);
  // The read finds the first line at or after the key, which may belong to another transaction, so
  // the header is compared too.
  const bool none = st != nx::kOk || !CashLineOfHeader(l, s->cash);
  if (none && s->cash.payeeType != kCashPayeeGL && !PkTextIsBlank(Field(s->payee.defaultAccount, 10).c_str())) {
    TagCashDetail first = CashLineNew(s->cash);
    std::memcpy(first.account, s->payee.defaultAccount, sizeof first.account);
    TagAccount a{};
    CDbTblActiveAcct table(s->form.handles[kCashSlotAccounts]);
    if (table.Read(nx::kOpGetEqual, first.account, &a, sizeof a) == nx::kOk)
      TextInto(first.description, sizeof first.description, Field(a.description, sizeof a.description));
    // With an amount of 250.00 and a line total of 0.00, the first line gets 250.00.
    const double rest = PkRound(Amount(s) - PkFieldNumber(s->header, kCashFieldLineTotal));
    first.amount = rest;
    first.lineNumber = 0;
    AmountChanged(s, 0, rest);
    const int ws = NxWrite(nx::kOpInsert, h, nullptr, &first, sizeof first);
    if (ws != nx::kOk) {
      MsgDbError(ws, 1, nx::kOpInsert, s->LineFile(), 0);
      return false;
    }
    // The first search has already moved the key on, so it is rebuilt and the search repeated to
    // find the new line.
    key = CashLinesStart(s->cash);
    st = NxRead(nx::kOpGetGreaterOrEqual, h, &key, &l, sizeof l);
  }
  while (st == nx::kOk && CashLineOfHeader(l, s->cash)) {
    uint32_t position = 0;
    NxPosition(nx::kOpGetPosition, h, &position);
    PkGridRow* row = PkGridRowCreate(position);
    if (!row) {
      MsgShow(kMsgNoMemory, kMsgOwnHelp);
      return false;
    }
    PkGridRowAttach(s->grid, row, kPkAttachEnd);
    s->state.nextLine = l.lineNumber + 1;
    ++s->state.lineCount;
    st = NxRead(nx::kOpGetNext, h, &key, &l, sizeof l);
  }
  // Running into the end of the file is normal when this transaction's lines are the last ones in
  // it.
  if (st != nx::kOk && st != nx::kEndOfFile) {
    MsgDbError(st, 1, nx::kOpGetNext, s->LineFile(), 0);
    return false;
  }
  // Entering the grid draws only the row under the cursor.
  PkGridRedraw(s->grid);
  return true;
}

// Fills the list and the grid with the payee's open invoices. Returns 0, 1 when there is no
// memory, -1 when the list is full, or the status of the failed load.
int CashOpenListLoad(CashScreen* s) {
  // The rows point into the list the set-up lets go.
  PkGridClear(s->grid);
  if (s->list.SetUp() != 0) {
    MsgShow(kMsgNoMemory, kMsgOwnHelp);
    return 1;
  }
  int st;
  {
    // The inner scope takes the box down before any message below is shown.
    WorkingBox box(kLoading);
    st = CashOpenInvoicesLoad(s->Files(), s->cash, [s](const CashOpenInvoice& invoice) {
      CashOpenInvoice* e = s->list.Next();
      if (!e) return false;
      *e = invoice;
      PkGridRowAttach(s->grid, PkGridRowCreate(e->linePosition, e), kPkAttachEnd);
      // Returning false stops the load as soon as the list has no room left.
      return !s->list.Full();
    });
  }
  if (st == -1) {
    MsgShow(kMsgListFull, kMsgOwnHelp);
    // A partial list is thrown away whole, rows first because they point into it.
    PkGridClear(s->grid);
    s->list.Free();
    return -1;
  }
  if (st != 0) return st;
  if (SysPrefGetChar(kSysOptOpenListOrder) == kOpenListByDueDate) {
    s->list.Order(true);
    RowsFromList(s);
  }
  CashDateHeadingSet(s);
  // Counted only now, since the rows carry the positions of lines already on file.
  s->state.lineCount = CashLinesCount(s);
  // Entering the grid draws only the row under the cursor.
  PkGridRedraw(s->grid);
  return 0;
}

int CashLinesCount(CashScreen* s) {
  int count = 0;
  uint32_t position = 0;
  void* payload = nullptr;
  for (int i = 0; PkGridRowAt(s->grid, i, &position, &payload) == 0; ++i) {
    const CashOpenInvoice* e = static_cast<const CashOpenInvoice*>(payload);
    // An application row counts only if its invoice has a line; merely being listed is not enough.
    if (s->Applying() ? e && e->linePosition : position != 0) ++count;
  }
  return count;
}

void CashFormRoutinesSet(CashScreen* s, PkRoutine start, PkRoutine headerLeave, PkRoutine linesLeave) {
  TagForm& form = s->form;
  // The same routine guards leaving the form and leaving the header, which is section 0; the lines
  // are section 1.
  form.startRoutine = start;
  form.leaveRoutine = headerLeave;
  form.redrawRoutine = &CashGridRedraw;
  form.sections[0].leaveCheck = headerLeave;
  form.sections[1].rowEnter = &CashRowEnter;
  form.sections[1].rowLeave = &CashRowLeave;
  form.sections[1].rowShow = &CashRowShow;
  form.sections[1].leaveCheck = linesLeave;
  // One of the two column sets of the lines shows from the start.
  CashLinesLayoutSet(s);
}

// Adds up the amounts as they stand on file, independent of the screen fields and the running
// total. Discounts are not included.
double CashAppliedLinesTotal(CashScreen* s) {
  double total = 0;
  for (int i = 0; i < s->list.Used(); ++i) {
    const CashOpenInvoice* e = s->list.At(i);
    if (!e || !e->linePosition) continue;
    TagCashDetail l{};
    uint32_t at = e->linePosition;
    if (NxRead(nx::kOpGetDirect, s->form.handles[kCashSlotLines], &at, &l, sizeof l) == nx::kOk)
      total = PkRound(total + l.amount);
  }
  return total;
}

// Collects the positions of the invoices that have a line and passes them on together, so the new
// date reaches all of them in one call.
int CashAppliedDatesChange(CashScreen* s) {
  std::vector<uint32_t> positions;
  uint32_t position = 0;
  void* payload = nullptr;
  for (int i = 0; PkGridRowAt(s->grid, i, &position, &payload) == 0; ++i) {
    const CashOpenInvoice* e = static_cast<const CashOpenInvoice*>(payload);
    if (e && e->linePosition) positions.push_back(e->linePosition);
  }
  WorkingBox box(kUpdating);
  return CashAppliedDatesMove(s->Files(), s->cash, s->payee, positions.data(), static_cast<int>(positions.size()));
}

void CashScreenReset(CashScreen* s) {
  // The rows point into the list, so they go before it is freed.
  PkGridClear(s->grid);
  s->list.Free();
  for (int f = 1; f <= kCashGridFields; ++f) PkFieldSet(s->grid, f, "");
  s->FormStart();
  // Starting the form may change what the layout depends on; if another layout results, the form
  // is started again on top of it.
  if (CashLinesLayoutSet(s)) s->FormStart();
}

// Message 0 means that the error has already been shown. The result is kPkStay, so a field check
// can return it as it is.
int32_t CashNumberRefuse(CashScreen* s, int field, int message) {
  if (message) MsgShow(message, kMsgOwnHelp);
  PkFieldSet(s->header, field, "");
  PkFieldRedisplay(s->header, field);
  return kPkStay;
}

// Returns 0 for a typed number, or for one from the counter that a transaction already uses; 1 for
// a number from the counter under which no header was read; -1 when there is none to be had.
int CashNumberTake(CashScreen* s, int field, char* number) {
  constexpr int kMsgNumberUnavailable = 271;
  const std::string text = PkFieldText(s->header, field);
  char aligned[kCashTransNumberSize] = {};
  if (!PkTextIsBlank(text.c_str())) {
    CashNumberAlign(aligned, text.c_str());
    std::memcpy(number, aligned, sizeof aligned);
    return 0;
  }
  const int16_t gnrl = s->form.handles[kCashSlotGnrl];
  char next[kCashTransNumberSize] = {};
  // This call only looks at the next number. The later one with true moves the counter, so a
  // number that is merely proposed is not used up.
  if (!CashTranNumberNext(gnrl, false, next)) {
    CashNumberRefuse(s, field, kMsgNumberUnavailable);
    return -1;
  }
  CashNumberAlign(aligned, next);
  std::memcpy(number, aligned, sizeof aligned);
  CashTranKey key = CashTranKeyMake(nullptr, number);
  TagCashHeader found{};
  char shown[kCashTransNumberSize + 1] = {};
  PkTextFromField(shown, aligned, kCashTransNumberSize);
  PkFieldSet(s->header, field, shown);
  PkFieldRedisplay(s->header, field);
  if (NxRead(nx::kOpGetEqual, s->form.handles[kCashSlotHeader], &key, &found, sizeof found) != nx::kOk) return 1;
  // Taken outside this counter: the counter moves past it.
  if (!CashTranNumberNext(gnrl, true, next)) {
    CashNumberRefuse(s, field, kMsgNumberUnavailable);
    return -1;
  }
  return 0;
}

// Returns true only for a transaction that exists, is not deleted and is of this screen's kind.
// Anything else empties the field.
bool CashNumberOpen(CashScreen* s, int field, const char* number, TagCashHeader* found) {
  constexpr int kMsgDeleted = 255;
  constexpr int kMsgOtherKind = 313;
  constexpr int kMsgNumberUnknown = 6803;
  CashTranKey key = CashTranKeyMake(nullptr, number);
  const int st = NxRead(nx::kOpGetEqual, s->form.handles[kCashSlotHeader], &key, found, sizeof *found);
  // Stays 0 after a database error, which MsgDbError has already shown, so no second message
  // follows.
  int message = 0;
  if (st == nx::kKeyNotFound) message = kMsgNumberUnknown;
  else if (st != nx::kOk) MsgDbError(st, 1, nx::kOpGetEqual, kCashHeaderFile, 0);
  else if (CashIsDeleted(*found)) message = kMsgDeleted;
  else if (found->kind != s->kind) message = kMsgOtherKind;
  else return true;
  CashNumberRefuse(s, field, message);
  return false;
}

int32_t CashReferenceCheck(TagForm* form) {
  CashScreen* s = PkController<CashScreen>(form);
  if (!s) return kPkGoOn;
  const int32_t key = form->lastKey;
  // Only the keys that go forward leave the header; with the others the user can move about
  // without writing it.
  if (key == kPkKeyEnter || key == kPkKeyDown || key == kPkKeyTab) return s->LeaveHeader();
  return kPkGoOn;
}

bool CashKeyGoesBack(int32_t key) { return key == kPkKeyUp || key == kPkKeyPgUp || key == kPkKeyCtrlHome; }

int32_t CashDateFieldCheck(CashScreen* s, int field, int32_t key) {
  // Going back skips the check, so a wrong date does not trap the cursor in the field.
  if (!s || CashKeyGoesBack(key)) return kPkGoOn;
  int32_t date = 0;
  if (!PostingDateFieldCheck(s->header, field, &date)) return kPkStay;
  // Set only after the check has passed, so a refused date leaves the earlier one in force.
  s->state.date = date;
  return kPkGoOn;
}

// Returns 0 when the payee was read, the message number when the code is unknown, or the database
// status. In each failing case the message has already been shown.
int CashPayeeRead(CashScreen* s, bool customer, const char* code, TagCustVend* out) {
  char key[nx::kMaxKeyLength + 1] = {};
  // The typed code has to be brought into its stored form first, or the exact key search would
  // miss it.
  CodeStoredForm(key, code, kCustVendCodeChars);
  CDbTblActiveCustVend table(s->form.handles[customer ? kCashSlotCustomers : kCashSlotVendors]);
  const int st = table.Read(nx::kOpGetEqual, key, out, sizeof *out);
  if (st == nx::kOk) return 0;
  if (st == nx::kKeyNotFound) {
    MsgShow(customer ? kMsgCustomerMissing : kMsgVendorMissing, kMsgOwnHelp);
    return customer ? kMsgCustomerMissing : kMsgVendorMissing;
  }
  MsgDbError(st, 1, nx::kOpGetEqual, customer ? kCustomerFile : kVendorFile, 0);
  return st;
}

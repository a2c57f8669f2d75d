/*
 * Runs the entry screen for checks, deposits and recurring checks: a header of fields above a grid
 * of lines. CashTranRun leads to CashTranEntry, which builds the screen object, opens files and
 * window, binds the keys and runs the form. Exit routines test the header fields one by one and
 * keep results in state, payee and account, while cash holds the record itself. LeaveHeader then
 * rechecks, gathers the fields into cash, writes the header and fills the grid with ledger lines
 * or open invoices. FormStart clears all this for the next transaction, keeping a few values such
 * as the cash account.
 */
#include "ledger/cash_screen.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/codekeys.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "core/syspref.h"
#include "core/users.h"
#include "ledger/cash_tran_screen.h"
#include "ledger/ledger_engine.h"
#include "links/chrolink_load.h"
#include "lookups/flycustvend.h"
#include "lookups/flyframe.h"
#include "lookups/flymaster.h"
#include "lookups/flyopenitems.h"
#include "lookups/flyrestricted.h"
#include "lookups/flytrans.h"
#include "maint/account/account_screen.h"
#include "maint/cash/cashbalance_screen.h"
#include "maint/custvend/custvend_screen.h"
#include "maint/notes/notes.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/cash/cash_tran.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/interfaceaccts.h"
#include "posting/openitems/histkeeping.h"
#include "records/systempref_record.h"
#include "records/acctnumber.h"

namespace {

constexpr int kMsgNumberRequired = 21;
constexpr int kMsgAccountRequired = 27;
constexpr int kMsgCustomerRequired = 31;
constexpr int kMsgVendorRequired = 33;
constexpr int kMsgAccountMissing = 69;
constexpr int kMsgGroupAccount = 145;
constexpr int kMsgLinesEsc = 275;
constexpr int kMsgMethodMismatch = 493;
constexpr int kMsgRecurNeedsCashMethod = 495;
constexpr int kMsgRecurSequenceRequired = 49;
constexpr int kMsgRecurCodeRequired = 55;
constexpr int kMsgNotBank = 571;
constexpr int kMsgLeaveAsk = 1053;
constexpr int kMsgAdvanceAsk = 1237;
constexpr int kMsgPrintedCheck = 1447;
// The numbers the other screens give other texts.
constexpr int kMsgAmountRequired = 6802;
constexpr int kMsgPostedNoInvoices = 6804;
constexpr int kMsgWhichList = 1235;
constexpr int kMsgNoteNoNumber = 6805;
constexpr int kMsgNoteFailed = 6806;
constexpr int kMsgKeys = 339;
constexpr int kMsgSlipPostAtOnce = 6807;
constexpr int kHelpSlipChoice = 1030;
constexpr int32_t kKeyAltN = 0x3100;

// A choice is known by its position counted from 1, so ModeCheck reads Manual as 1 and Computer as
// 2; reordering the words changes what is stored.
constexpr char kModeChoices[] = "\x01Manual,Computer";
// Here 1 is Vendor, 2 is GL and 3 is Customer, while deposits swap 1 and 3. PayeeOfChoice and
// ChoiceOfPayee rely on both orders.
constexpr char kCheckPayeeChoices[] = "\x01Vendor,GL,Customer";
// The literal is split because a hex escape takes in each hex digit that follows: written in one
// piece, the C of Customer would become part of the \x01.
constexpr char kDepositPayeeChoices[] = "\x01" "Customer,GL,Vendor";
constexpr char kDepositFormChoices[] = "\x01" "Cash,Check";
constexpr char kSlipChoices[] = "\x01" "Ignore,Create";

// Text is cut to size - 1 bytes and the rest stays zero, so the field ends in a null: with size 4,
// "ABCDE" is stored as "ABC". The size must be at least 1, or size - 1 wraps round.
void Put(char* out, size_t size, const std::string& text) {
  std::memset(out, 0, size);
  std::memcpy(out, text.data(), std::min(text.size(), size - 1));
}

// For account and payee codes, which go through PkTextPadCopy over size - 1 places where Put would
// leave zeros after the text.
void PutCode(char* out, size_t size, const std::string& text) {
  std::memset(out, 0, size);
  PkTextPadCopy(out, text.c_str(), static_cast<int>(size - 1));
}

// A check number of digits stands right-aligned in its 8 places, as the
// register and the printed check sort and show it; any other stays as typed.
std::string CheckNumberForm(const std::string& text) {
  // Blanks pass the test too, so a number already aligned is handled as digits and not as free
  // text. An all-blank text would also pass; both callers test for that first.
  for (char c : text)
    if (c != ' ' && (c < '0' || c > '9')) return text;
  char aligned[9] = {};
  PkTextPadCopy(aligned, text.c_str(), 8);
  PkTextRightJustify(aligned, 8);
  return aligned;
}

// Most checks let a backward key through, so the user can go back to an earlier field without
// completing the present one.
bool Backwards(int32_t key) { return CashKeyGoesBack(key); }

// Choice 2 is GL on both screens, and 1 is the usual party of the kind: choice 1 gives a vendor on
// a check and a customer on a deposit, choice 3 the reverse. A value other than 2 or 3 counts as
// the first choice.
char PayeeOfChoice(const CashTranScreen* s, int choice) {
  if (choice == 2) return kCashPayeeGL;
  const bool first = choice != 3;
  if (s->Deposit()) return first ? kCashPayeeCustomer : kCashPayeeVendor;
  return first ? kCashPayeeVendor : kCashPayeeCustomer;
}

// The inverse of PayeeOfChoice, and the two must change together. A vendor on a deposit is neither
// GL nor the first party, so it gives 3, which PayeeOfChoice turns back into a vendor.
int ChoiceOfPayee(const CashTranScreen* s, char payee) {
  if (payee == kCashPayeeGL) return 2;
  const char first = s->Deposit() ? kCashPayeeCustomer : kCashPayeeVendor;
  return payee == first ? 1 : 3;
}

// Starts a blank record with the defaults of the screen's kind. The bank account is copied from
// state.cashAccount, so that must be set before the call; FormStart restores it first for this
// reason.
void NewHeader(CashTranScreen* s) {
  TagCashHeader& h = s->cash;
  h = TagCashHeader{};
  h.transDate = SessionWorkingDate();
  std::memcpy(h.bankAccount, s->state.cashAccount, sizeof h.bankAccount);
  h.kind = s->kind;
  h.posted = 'N';
  h.deleted = 'N';
  // A pattern starts as a computer check to a GL payee with ledger lines, whatever the preferences
  // say.
  if (s->Recurring()) {
    h.checkMode = kCashModeComputer;
    h.payeeType = kCashPayeeGL;
    h.source = kCashSourceGL;
  } else if (s->Deposit()) {
    h.checkMode = kCashModeDeposit;
    h.payeeType = kCashPayeeCustomer;
    h.source = kCashSourceReceivables;
    // Any preference other than 'K' falls back to cash, so an unset option still gives a valid
    // form.
    h.depositType = SysPrefGetChar(kSysOptCashOrCheck) == 'K' ? 'K' : 'C';
  } else {
    h.checkMode = SysPrefGetChar(kSysOptCheckMode) == kCashModeComputer ? kCashModeComputer : kCashModeManual;
    h.payeeType = kCashPayeeVendor;
    h.source = kCashSourcePayables;
  }
  // The field routines work on state while cash is what gets written, so both have to start from
  // the same values.
  s->state.checkMode = h.checkMode;
  s->state.payeeType = h.payeeType;
  s->state.source = h.source;
  s->state.postedFlag = h.posted;
  s->state.depositForm = h.depositType;
}

// Opened protects fields according to the transaction it shows; this undoes that when a new one
// follows. Totals and the posted text are never typed, and the slip choice is left to
// SlipChoiceRefresh.
void Editable(CashTranScreen* s) {
  // The table ends at the entry whose field number is 0.
  for (FieldTableEntry* f = s->header; f->number; ++f) {
    const int n = f->number;
    const bool shown = n != kCashFieldLineTotal && n != kCashFieldDifference && n != kCashFieldPosted &&
                       n != kCashFieldLinkChoice;
    if (shown) PkFieldState(s->header, n, kPkStateOpen);
  }
}

// The slip choice of a check: only ledger-distributed checks make a slip.
void SlipChoiceRefresh(CashTranScreen* s) {
  // Without the link the slip fields are hidden by FormStart, so there is nothing to open or
  // protect.
  if (!s->linkActive) return;
  if (s->state.source == kCashSourceGL && !s->Posted()) {
    PkFieldState(s->header, kCashFieldLinkChoice, kPkStateOpen);
    return;
  }
  // A check that may not make a slip goes back to Ignore, unless it already has one: then Create
  // stays on view, though protected.
  if (PkChoiceGet(s->header, kCashFieldLinkChoice) == 2 && !s->slip) {
    PkChoiceSet(s->header, kCashFieldLinkChoice, 1);
    PkFieldRedisplay(s->header, kCashFieldLinkChoice);
  }
  PkFieldState(s->header, kCashFieldLinkChoice, kPkStateProtected);
}

// Opens the header read: shown, its lines' layout, the fields it fixes.
void Opened(CashTranScreen* s, const TagCashHeader& found) {
  // The record has to be in place first, since HeaderShow fills the fields from cash.
  s->cash = found;
  s->existing = true;
  s->shownExisting = true;
  s->state.checkMode = found.checkMode;
  s->state.payeeType = found.payeeType;
  s->state.source = found.source;
  s->state.postedFlag = found.posted;
  s->state.date = found.transDate;
  s->state.lineTotal = 0;
  s->state.discountTotal = found.discount;
  std::memcpy(s->state.cashAccount, found.bankAccount, sizeof s->state.cashAccount);
  s->HeaderShow();
  // The amount as stored on file. BalanceKey subtracts it so that an opened transaction is not
  // counted twice.
  s->amountRead = found.amount;
  if (s->Recurring()) {
    // A pattern keeps its payee; its mode and payee type are set once.
    const bool computer = found.checkMode == kCashModeComputer;
    CashLinesLayoutSet(s);
    PkFieldState(s->header, kCashFieldMode, kPkStateProtected);
    PkFieldState(s->header, kCashFieldPayeeType, kPkStateProtected);
    // A computer check's amount comes from its lines, so it is typed only for a manual one.
    PkFieldState(s->header, kCashFieldAmount, computer ? kPkStateProtected : kPkStateOpen);
    PkFieldRedisplay(s->header, 0);
    return;
  }
  // The slip already made decides the starting choice, before SlipChoiceRefresh settles whether
  // the field may still be changed.
  s->slip = CashSlipExists(found);
  s->slipCreate = s->slip;
  if (s->linkActive) PkChoiceSet(s->header, kCashFieldLinkChoice, s->slip ? 2 : 1);
  PkFieldSet(s->header, kCashFieldPosted, CashIsPosted(found) ? " Posted" : "Not Posted");
  CashLinesLayoutSet(s);
  const bool computer = found.checkMode == kCashModeComputer;
  PkFieldState(s->header, kCashFieldCheckNumber, computer ? kPkStateProtected : kPkStateOpen);
  if (!computer) PkFieldState(s->header, kCashFieldAccount, kPkStateOpen);
  // The payee of a stored transaction is fixed, because its lines were entered for that payee's
  // invoices or ledger distribution.
  PkFieldState(s->header, kCashFieldPayeeType, kPkStateProtected);
  PkFieldState(s->header, kCashFieldPayee, kPkStateProtected);
  if (!s->Deposit()) {
    PkFieldState(s->header, kCashFieldMode, kPkStateProtected);
    if (computer) PkFieldState(s->header, kCashFieldAmount, kPkStateProtected);
  }
  SlipChoiceRefresh(s);
  PkFieldRedisplay(s->header, 0);
}

// The payee of an opened transaction agrees with its source. False refused.
bool PayeeAgrees(CashTranScreen* s, const TagCashHeader& h) {
  // A GL payee need not be on file, so there is no balance method to compare.
  if (h.payeeType == kCashPayeeGL) return true;
  TagCustVend p{};
  const std::string code = FieldTrimmedOf(h.custVendCode, sizeof h.custVendCode);
  if (CashPayeeRead(s, h.payeeType == kCashPayeeCustomer, code.c_str(), &p) != 0) return false;
  const bool cash = p.balanceMethod == kBalanceCash;
  // A payee on the cash method goes with ledger lines, any other with open invoices. For example,
  // a vendor that keeps open invoices on a transaction with source GL gives false against true,
  // and the transaction is refused.
  if (cash != (h.source == kCashSourceGL)) {
    MsgShow(kMsgMethodMismatch, kMsgOwnHelp);
    return false;
  }
  // Stored only after the test, so a refusal leaves the payee of the transaction on screen
  // untouched.
  s->payee = p;
  return true;
}

int32_t Refused(CashTranScreen* s, int message) { return CashNumberRefuse(s, kCashFieldNumber, message); }

// ---- header routines ----

// A new transaction this screen wrote and never saved, left for another
// number: with the ledger on line it goes first, as when the input ends;
// off, it stays to be finished later. False when it could not go (shown).
bool BegunLeft(CashTranScreen* s) {
  if (!s->begun) return true;
  // Worked out before the drop, with the same conditions under which the comment above expects the
  // transaction to go.
  const bool drops = !s->Recurring() && !s->Posted() && SysPrefStoredIsYes(kSysOptGLOnLine);
  CashUnsavedDrop(s);
  // The flag still set after a drop that was due means the drop failed, and the caller must stay
  // on the number. Where no drop was due, the flag is cleared below and the transaction remains on
  // file.
  if (s->begun && drops) return false;
  s->begun = false;
  return true;
}

// Settles which transaction the screen holds. CashNumberTake either refuses (below 0), hands out a
// number for a new transaction (1), or leaves a typed number to be opened from file by
// CashNumberOpen.
int32_t NumberCheck(TagForm* form) {
  CashTranScreen* s = CashTranOf(form);
  if (!s) return kPkGoOn;
  if (Backwards(form->lastKey)) return kPkGoOn;
  char number[kCashTransNumberSize] = {};
  const int taken = CashNumberTake(s, kCashFieldNumber, number);
  if (taken < 0) return kPkStay;
  if (taken == 1) {
    if (!BegunLeft(s)) return kPkStay;
    // Remembers the number given to the new transaction, so that passing the field again with the
    // same number is recognized below.
    std::memcpy(s->peeked, number, sizeof s->peeked);
    std::memcpy(s->cash.transNumber, number, sizeof number);
    Editable(s);
    s->amountRead = 0;
    s->HeaderShow();
    return kPkGoOn;
  }
  // The same number again, for a new transaction or an opened one, changes nothing. Without these
  // two tests, going back through the field would read the file again and lose what was typed
  // since.
  if (!s->existing && std::memcmp(number, s->peeked, sizeof number) == 0 && s->peeked[0]) return kPkGoOn;
  if (s->existing && std::memcmp(number, s->cash.transNumber, sizeof number) == 0) return kPkGoOn;
  TagCashHeader found{};
  if (!CashNumberOpen(s, kCashFieldNumber, number, &found)) return kPkStay;
  // Tested before BegunLeft, so a refused transaction does not cost the user the one already
  // begun. The 0 stands in place of a message, as a mismatch has been shown by PayeeAgrees.
  if (!PayeeAgrees(s, found)) return Refused(s, 0);
  if (!BegunLeft(s)) return kPkStay;
  const bool launched = s->state.launchNumber[0] != 0;
  // Used up here: FormStart keeps the launch number across resets and would otherwise open the
  // same transaction again.
  std::memset(s->state.launchNumber, 0, sizeof s->state.launchNumber);
  Opened(s, found);
  // A posted transaction has no header input to make, and a launched one was chosen beforehand, so
  // both go straight on to the lines.
  if (CashIsPosted(found) || launched) return s->LeaveHeader();
  return kPkGoOn;
}

// The pattern's key as fields 1 and 2 hold it.
CashTranKey RecurKeyOnScreen(CashTranScreen* s) {
  return CashTranKeyMake(PkFieldText(s->header, kCashFieldRecurCode).c_str(),
                         PkFieldText(s->header, kCashFieldRecurSequence).c_str());
}

// Only notes the code; the file is read when the sequence completes the key.
int32_t RecurCodeCheck(TagForm* form) {
  CashTranScreen* s = CashTranOf(form);
  if (!s) return kPkGoOn;
  const CashTranKey key = RecurKeyOnScreen(s);
  if (!key.recurCode[0]) {
    MsgShow(kMsgRecurCodeRequired, kMsgOwnHelp);
    return kPkStay;
  }
  if (std::memcmp(key.recurCode, s->state.recurCode, sizeof key.recurCode) != 0) {
    // The code is copied into state at once, so RecurSequenceCheck would find it equal to the one
    // on screen. Going from code A, sequence 1 to code B, sequence 1, this flag alone tells it
    // that another pattern is meant.
    s->state.recurCodeChanged = 1;
    std::memcpy(s->state.recurCode, key.recurCode, sizeof key.recurCode);
  }
  return kPkGoOn;
}

// The sequence (field 2) completes the pattern's key: the pattern on file
// opens, another key starts a new one.
int32_t RecurSequenceCheck(TagForm* form) {
  CashTranScreen* s = CashTranOf(form);
  if (!s || Backwards(form->lastKey)) return kPkGoOn;
  if (PkTextIsBlank(PkFieldText(s->header, kCashFieldRecurSequence).c_str())) {
    MsgShow(kMsgRecurSequenceRequired, kMsgOwnHelp);
    return kPkStay;
  }
  const CashTranKey key = RecurKeyOnScreen(s);
  // Shows the sequence as the key holds it, so screen and file agree on its form.
  PkFieldSet(s->header, kCashFieldRecurSequence, FieldTrimmedOf(key.transNumber, sizeof key.transNumber).c_str());
  PkFieldRedisplay(s->header, kCashFieldRecurSequence);
  // The key is the one already handled: reading again would overwrite changes made to the pattern
  // since.
  if (!s->state.recurCodeChanged && std::memcmp(key.recurCode, s->state.recurCode, sizeof key.recurCode) == 0 &&
      std::memcmp(key.transNumber, s->state.recurSequence, sizeof key.transNumber) == 0)
    return kPkGoOn;
  TagCashHeader found{};
  // The read gets its own copy of the key, and the typed key stays available for the record and
  // for state below.
  CashTranKey read = key;
  const int st = NxRead(nx::kOpGetEqual, s->HeaderHandle(), &read, &found, sizeof found);
  if (st == nx::kOk) {
    Opened(s, found);
  } else if (st == nx::kKeyNotFound) {
    // After a pattern on file the screen starts afresh; else what was typed stays.
    const bool afresh = s->existing;
    if (afresh) {
      NewHeader(s);
      s->existing = false;
      s->amountRead = 0;
      Editable(s);
    }
    // The key goes in after NewHeader, which blanks the whole record, and before HeaderShow, which
    // would otherwise show empty key fields.
    std::memcpy(s->cash.recurCode, key.recurCode, sizeof key.recurCode);
    std::memcpy(s->cash.transNumber, key.transNumber, sizeof key.transNumber);
    if (afresh) s->HeaderShow();
  } else {
    // On any other status state keeps the old key and flag, so the next exit from the field tries
    // the read again.
    MsgDbError(st, 1, nx::kOpGetEqual, kRecurCashHeaderFile, 0);
    return kPkStay;
  }
  // Remembered only once the pattern is opened or begun, for the unchanged-key test above.
  std::memcpy(s->state.recurCode, key.recurCode, sizeof key.recurCode);
  std::memcpy(s->state.recurSequence, key.transNumber, sizeof key.transNumber);
  s->state.recurCodeChanged = 0;
  return kPkGoOn;
}

int32_t DateCheck(TagForm* form) {
  CashTranScreen* s = CashTranOf(form);
  return CashDateFieldCheck(s, kCashFieldDate, form->lastKey);
}

// Manual opens the account, check number and amount for typing. Computer protects the number and
// amount, because the amount follows from the lines.
int32_t ModeCheck(TagForm* form) {
  CashTranScreen* s = CashTranOf(form);
  if (!s) return kPkGoOn;
  if (PkChoiceGet(s->header, kCashFieldMode) == 1) {
    s->state.checkMode = kCashModeManual;
    // Puts back the last account accepted, in case the field was left with something else.
    PkFieldSet(s->header, kCashFieldAccount, FieldTrimmedOf(s->state.cashAccount, sizeof s->state.cashAccount).c_str());
    PkFieldState(s->header, kCashFieldAccount, kPkStateOpen);
    PkFieldState(s->header, kCashFieldCheckNumber, kPkStateOpen);
    PkFieldState(s->header, kCashFieldAmount, kPkStateOpen);
  } else {
    s->state.checkMode = kCashModeComputer;
    // A transaction from file keeps its amount and number here; a new one must not carry over
    // values typed while the mode was manual.
    if (!s->existing) {
      s->state.amount = 0;
      PkFieldSet(s->header, kCashFieldCheckNumber, "");
    }
    s->state.editOld = s->state.editNew = 0;
    s->TotalsRecompute();
    PkFieldState(s->header, kCashFieldCheckNumber, kPkStateProtected);
    PkFieldState(s->header, kCashFieldAmount, kPkStateProtected);
  }
  s->cash.checkMode = s->state.checkMode;
  PkFieldRedisplay(s->header, 0);
  return kPkGoOn;
}

// Accepts a cash account that is on file, a detail account, not kept for customers or vendors, and
// not marked as a non-bank account. Its record stays in s->account, from which deposits take their
// next number.
int32_t AccountCheck(TagForm* form) {
  CashTranScreen* s = CashTranOf(form);
  if (!s || Backwards(form->lastKey)) return kPkGoOn;
  const std::string text = PkFieldText(s->header, kCashFieldAccount);
  if (PkTextIsBlank(text.c_str())) {
    MsgShow(kMsgAccountRequired, kMsgOwnHelp);
    return kPkStay;
  }
  char number[kAccountNumberSize] = {};
  AcctNumberPut(number, text.c_str());
  // The refusal puts back state.cashAccount, which changes only when an account passes all the
  // tests, so it holds the last good one.
  if (AcctUsedByCustVend(number, &s->iface)) {
    PkFieldSet(s->header, kCashFieldAccount, FieldTrimmedOf(s->state.cashAccount, sizeof s->state.cashAccount).c_str());
    PkFieldRedisplay(s->header, kCashFieldAccount);
    return kPkStay;
  }
  TagAccount a{};
  CDbTblActiveAcct table(form->handles[kCashSlotAccounts]);
  const int st = table.Read(nx::kOpGetEqual, number, &a, sizeof a);
  if (st == nx::kKeyNotFound) {
    MsgShow(kMsgAccountMissing, kMsgOwnHelp);
    return kPkStay;
  }
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
    return kPkStay;
  }
  if (a.accountClass != kAcctClassDetail) {
    MsgShow(kMsgGroupAccount, kMsgOwnHelp);
    return kPkStay;
  }
  // Only 'N' is refused; any other value of the flag counts as a bank account.
  if (a.bankFlag == 'N') {
    MsgShow(kMsgNotBank, kMsgOwnHelp);
    return kPkStay;
  }
  s->account = a;
  std::memcpy(s->state.cashAccount, number, sizeof s->state.cashAccount);
  if (!s->Deposit()) return kPkGoOn;
  // The first pass on a new deposit proposes the account's next number, right-aligned in 8 places:
  // 57 becomes six blanks and "57". Later passes fill the field only if it is blank, so a number
  // the user typed is kept.
  if (!s->state.numberFromAccount) {
    if (!s->existing) {
      char next[16];
      std::snprintf(next, sizeof next, "%8d", a.nextTransNumber);
      PkFieldSet(s->header, kCashFieldCheckNumber, next);
      Put(s->state.checkNumber, sizeof s->state.checkNumber, next);
    }
    s->state.numberFromAccount = 1;
  } else if (PkTextIsBlank(PkFieldText(s->header, kCashFieldCheckNumber).c_str())) {
    PkFieldSet(s->header, kCashFieldCheckNumber,
               FieldTrimmedOf(s->state.checkNumber, sizeof s->state.checkNumber).c_str());
  }
  PkFieldRedisplay(s->header, kCashFieldCheckNumber);
  return kPkGoOn;
}

// Shift-F3 passes unchecked, as the balance may be asked for before a number is typed.
int32_t CheckNumberCheck(TagForm* form) {
  CashTranScreen* s = CashTranOf(form);
  if (!s || Backwards(form->lastKey) || form->lastKey == kPkKeyShiftF3) return kPkGoOn;
  std::string text = PkFieldText(s->header, kCashFieldCheckNumber);
  if (PkTextIsBlank(text.c_str())) {
    // The account's next number is put back for a new deposit, yet the cursor still stays, so the
    // user sees the number before accepting it.
    if (s->Deposit() && !s->existing) {
      char next[16];
      std::snprintf(next, sizeof next, "%8d", s->account.nextTransNumber);
      PkFieldSet(s->header, kCashFieldCheckNumber, next);
      PkFieldRedisplay(s->header, kCashFieldCheckNumber);
    }
    MsgShow(kMsgNumberRequired, kMsgOwnHelp);
    return kPkStay;
  }
  text = CheckNumberForm(text);
  PkFieldSet(s->header, kCashFieldCheckNumber, text.c_str());
  PkFieldRedisplay(s->header, kCashFieldCheckNumber);
  // FormStart carries this copy over into the next transaction's state, and AccountCheck refills a
  // blank deposit number from it.
  Put(s->state.checkNumber, sizeof s->state.checkNumber, text);
  return kPkGoOn;
}

// A GL payee settles the source at once. For a customer or vendor it depends on the balance
// method, which is known only when PayeeCheck has read the record.
int32_t PayeeTypeCheck(TagForm* form) {
  CashTranScreen* s = CashTranOf(form);
  if (!s) return kPkGoOn;
  s->state.payeeType = PayeeOfChoice(s, PkChoiceGet(s->header, kCashFieldPayeeType));
  if (s->state.payeeType == kCashPayeeGL) s->state.source = kCashSourceGL;
  SlipChoiceRefresh(s);
  return kPkGoOn;
}

// Reads the payee and derives from it the source, the line layout and whether a slip may be made.
// HeaderFromScreen later uses the balance method left in s->payee, so the header must not be
// written before this has run.
int32_t PayeeCheck(TagForm* form) {
  CashTranScreen* s = CashTranOf(form);
  if (!s || form->lastKey == kPkKeyShiftF3) return kPkGoOn;
  const char type = s->state.payeeType;
  const std::string code = PkFieldText(s->header, kCashFieldPayee);
  // A ledger payee needs no code. The party record is emptied so that no balance method of an
  // earlier payee remains.
  if (type == kCashPayeeGL) {
    s->state.source = kCashSourceGL;
    s->payee = TagCustVend{};
    CashLinesLayoutSet(s);
    SlipChoiceRefresh(s);
    return kPkGoOn;
  }
  if (PkTextIsBlank(code.c_str())) {
    // Only a blank field may be left backwards; a code that was typed is read in either direction.
    if (Backwards(form->lastKey)) return kPkGoOn;
    MsgShow(type == kCashPayeeCustomer ? kMsgCustomerRequired : kMsgVendorRequired, kMsgOwnHelp);
    return kPkStay;
  }
  TagCustVend p{};
  if (CashPayeeRead(s, type == kCashPayeeCustomer, code.c_str(), &p) != 0) return kPkStay;
  // A pattern's lines are ledger lines: its payee keeps no open invoices.
  if (s->Recurring() && p.balanceMethod != kBalanceCash) {
    MsgShow(kMsgRecurNeedsCashMethod, kMsgOwnHelp);
    return kPkStay;
  }
  // The payee block follows another payee; what the user typed for this one stays.
  const bool other = std::memcmp(s->payee.code, p.code, sizeof p.code) != 0;
  s->payee = p;
  s->state.source = CashSourceFor(type, p.balanceMethod);
  CashLinesLayoutSet(s);
  SlipChoiceRefresh(s);
  if (other || PkTextIsBlank(PkFieldText(s->header, kCashFieldName).c_str())) s->PayeeShow(p);
  return kPkGoOn;
}

// Field 23: a slip is made when the check is posted, which posting at once
// would pass by.
int32_t SlipChoiceCheck(TagForm* form) {
  CashTranScreen* s = CashTranOf(form);
  if (!s || !s->linkActive) return kPkGoOn;
  if (PkChoiceGet(s->header, kCashFieldLinkChoice) == 2 && SysPrefGetChar(kSysOptCashPostAtOnce) == 'Y') {
    PkChoiceSet(s->header, kCashFieldLinkChoice, 1);
    PkFieldRedisplay(s->header, kCashFieldLinkChoice);
    // Cleared together with the choice on screen, so no slip is made from an earlier Create.
    s->slipCreate = false;
    MsgShow(kMsgSlipPostAtOnce, kMsgOwnHelp);
  }
  return kPkGoOn;
}

// A computer check is skipped, its amount being the sum of its lines.
int32_t AmountCheck(TagForm* form) {
  CashTranScreen* s = CashTranOf(form);
  if (!s || s->ComputerCheck()) return kPkGoOn;
  // Rounded before the test, so an amount that rounds to zero is refused like zero itself. Moving
  // back skips the test but still recomputes the totals below.
  if (!Backwards(form->lastKey) && !PkIsPositive(PkRound(PkFieldNumber(s->header, kCashFieldAmount)))) {
    MsgShow(kMsgAmountRequired, kMsgOwnHelp);
    return kPkStay;
  }
  s->state.editOld = s->state.editNew = 0;
  s->TotalsRecompute();
  return kPkGoOn;
}

// Leaving the header: the fields a jump past them or a launch number never
// checked are checked again, payee first. False with the cursor on the
// refused field.
bool HeaderRecheck(CashTranScreen* s) {
  TagForm* form = &s->form;
  struct Check {
    int field;
    PkRoutine routine;
  };
  // Patterns have no account or check number fields, and a computer check does not need them
  // typed; for these the routines are left out as null.
  const bool accountToo = !s->Recurring() && (s->Deposit() || !s->ComputerCheck());
  // The order counts: the payee settles the source, and the account loads the record from which
  // the check number routine takes a deposit's next number.
  const Check checks[] = {{kCashFieldPayee, &PayeeCheck},
                          {kCashFieldAmount, &AmountCheck},
                          {kCashFieldAccount, accountToo ? &AccountCheck : nullptr},
                          {kCashFieldCheckNumber, accountToo ? &CheckNumberCheck : nullptr}};
  const int32_t key = form->lastKey;
  // The routines look at lastKey and would skip their tests for a backward key or Shift-F3. Enter
  // makes them test in full, and the true key is put back on both ways out.
  form->lastKey = kPkKeyEnter;
  for (const Check& c : checks) {
    if (!c.routine || c.routine(form) == kPkGoOn) continue;
    form->lastKey = key;
    PkFieldCursor(s->header, c.field);
    return false;
  }
  form->lastKey = key;
  return true;
}

// ---- keys ----

// A ledger payee's list: customers (1), vendors (2) or none (3).
int PayeeListAsk() {
  // A question left without an answer counts as none, so callers need to test only for 3.
  int choice = 1;
  if (MsgAsk(kMsgWhichList, kMsgOwnHelp, &choice) != 0) return 3;
  return choice;
}

// Field 9 after a list or the new-payee screen chose p from the customers
// (or vendors): the code and the payee block, then the field's check.
int32_t PayeeChosen(TagForm* form, CashTranScreen* s, const TagCustVend& p) {
  PkFieldSet(s->header, kCashFieldPayee, FieldTrimmedOf(p.code, sizeof p.code).c_str());
  s->PayeeShow(p);
  form->sections[0].fieldChanged = 1;
  // For a GL payee the list merely supplies a code and an address. The type stays GL and no
  // balance method is taken over, so PayeeCheck is not needed.
  if (s->state.payeeType == kCashPayeeGL) return kPkAccepted;
  const int32_t r = PayeeCheck(form);
  // A key routine answers kPkAccepted where a field check answers kPkGoOn; any refusal is passed
  // on as it is.
  return r == kPkGoOn ? kPkAccepted : r;
}

int32_t AccountListKey(TagLookUp* lookup) { return EditAccount(lookup); }

// Marks the row as changed and runs the check a typed account gets, so a chosen account follows
// the same rules.
int32_t LinesAccountChosen(TagForm* form, CashTranScreen* s, const TagAccount& a) {
  PkFieldSet(s->grid, kCashAccount, FieldTrimmedOf(a.accountNumber, sizeof a.accountNumber - 1).c_str());
  form->sections[form->currentSlot].fieldChanged = 1;
  form->sections[form->currentSlot].sectionChanged = 1;
  PkFieldCursor(s->grid, kCashAccount);
  return CashAccountCheck(form) == kPkGoOn ? kPkAccepted : kPkStay;
}

// Accounts can be looked up or created in ledger lines only, not among invoices being applied, nor
// when the lines are locked, and only from the account column.
bool LinesEditable(CashTranScreen* s) {
  return !s->Applying() && !s->state.linesLocked && PkFieldCurrent(&s->form) == kCashAccount;
}

// F5 shows the list that suits the field under the cursor. A chosen record is put into the field,
// marked as changed and sent through the field's own check; leaving the list without a choice
// changes nothing.
int32_t LookupKey(TagForm* form) {
  CashTranScreen* s = CashTranOf(form);
  if (!s) return kPkStay;
  if (form->mode == 2) {
    if (!LinesEditable(s)) return kPkStay;
    TagAccount picked{};
    const std::string text = PkFieldText(s->grid, kCashAccount);
    if (!FlyAccounts(text.c_str(), 0, form->handles[kCashSlotAccounts], &picked, 6, 1, 12, 65, &AccountListKey, 1))
      return kPkStay;
    return LinesAccountChosen(form, s, picked);
  }
  const int field = PkFieldCurrent(form);
  if (field == kCashFieldAccount) {
    TagAccount picked{};
    const std::string text = PkFieldText(s->header, kCashFieldAccount);
    if (!FlyBankAccounts(text.c_str(), form->handles[kCashSlotAccounts], &picked, 4, 31, 8, 45, nullptr))
      return kPkStay;
    PkFieldSet(s->header, kCashFieldAccount,
               FieldTrimmedOf(picked.accountNumber, sizeof picked.accountNumber - 1).c_str());
    form->sections[0].fieldChanged = 1;
    const int32_t r = AccountCheck(form);
    return r == kPkGoOn ? kPkAccepted : r;
  }
  if (field == kCashFieldPayee) {
    bool customers = s->state.payeeType == kCashPayeeCustomer;
    if (s->state.payeeType == kCashPayeeGL) {
      const int which = PayeeListAsk();
      if (which == 3) return kPkStay;
      customers = which == 1;
    }
    TagCustVend picked{};
    const std::string text = PkFieldText(s->header, kCashFieldPayee);
    const int16_t h = form->handles[customers ? kCashSlotCustomers : kCashSlotVendors];
    const bool chosen = customers ? FlyCustomers(text.c_str(), 0, h, &picked, 4, 5, 13, 68, nullptr, 1)
                                  : FlyVendors(text.c_str(), 0, h, &picked, 4, 5, 13, 68, nullptr, 1);
    if (!chosen) return kPkStay;
    return PayeeChosen(form, s, picked);
  }
  if (field == kCashFieldAmount || field == kCashFieldReference) {
    // The payee's open items, to look at: the cursor stays.
    if (s->state.source == kCashSourceGL || s->state.payeeType == kCashPayeeGL) {
      PkBeep();
      return kPkStay;
    }
    const bool customer = s->state.payeeType == kCashPayeeCustomer;
    char code[sizeof(TagCustVend::code)] = {};
    CustVendCodeForm(code, PkFieldText(s->header, kCashFieldPayee));
    TagOpenInvoice item{};
    FlyOpenItems(code, nullptr, kOpenItemsEvery, form->handles[customer ? kCashSlotReceivables : kCashSlotPayables],
                 &item, customer ? kOIFileReceivables : kOIFilePayables, 4, 1, 14, 76);
    return kPkStay;
  }
  if (field == kCashFieldRecurCode || field == kCashFieldRecurSequence) {
    // One byte longer than the key and zeroed, so the text still ends in a null when the key fills
    // all its places.
    char start[kCashKeySize + 1] = {};
    const CashTranKey typed = RecurKeyOnScreen(s);
    std::memcpy(start, &typed, sizeof typed);
    TagCashHeader picked{};
    if (!FlyRecurringCash(start, s->HeaderHandle(), &picked, 4, 1, 14, 76)) return kPkStay;
    PkFieldSet(s->header, kCashFieldRecurCode, FieldTrimmedOf(picked.recurCode, sizeof picked.recurCode).c_str());
    PkFieldSet(s->header, kCashFieldRecurSequence,
               FieldTrimmedOf(picked.transNumber, sizeof picked.transNumber).c_str());
    form->sections[0].fieldChanged = 1;
    // Code first, then sequence, as when typed: the code's check sets the flag that makes the
    // sequence's check read the file.
    int32_t r = RecurCodeCheck(form);
    if (r == kPkGoOn) r = RecurSequenceCheck(form);
    return r == kPkGoOn ? kPkAccepted : r;
  }
  // The number is the last field with a list; on other fields the key does nothing.
  if (field != kCashFieldNumber) return kPkStay;
  char start[kCashTransNumberSize] = {};
  CashNumberAlign(start, PkFieldText(s->header, kCashFieldNumber).c_str());
  TagCashHeader picked{};
  if (!FlyCashTrans(start, s->kind, s->HeaderHandle(), &picked, 4, 1, 14, 76)) return kPkStay;
  PkFieldSet(s->header, kCashFieldNumber, FieldTrimmedOf(picked.transNumber, sizeof picked.transNumber).c_str());
  form->sections[0].fieldChanged = 1;
  const int32_t r = NumberCheck(form);
  return r == kPkGoOn ? kPkAccepted : r;
}

// F8: in the header a new customer or vendor for field 9; in ledger lines a
// new account for the row.
int32_t NewKey(TagForm* form) {
  CashTranScreen* s = CashTranOf(form);
  if (!s) return kPkStay;
  if (form->mode == 2) {
    if (!LinesEditable(s)) return kPkStay;
    TagAccount a{};
    AcctInitRecord(&a);
    AcctNumberPut(a.accountNumber, PkFieldText(s->grid, kCashAccount).c_str());
    // Only F10 means the new record was saved; leaving the edit screen by another key drops it and
    // the row stays as it was.
    if (FlyEditRow(&EditAccount, kAcctFile, kAccountRecordSize, form->handles[kCashSlotAccounts], &a) != kPkKeyF10)
      return kPkStay;
    return LinesAccountChosen(form, s, a);
  }
  // A transaction from file keeps its payee, so no new one can be created for it here.
  if (PkFieldCurrent(form) != kCashFieldPayee || s->existing) return kPkStay;
  bool customers = s->state.payeeType == kCashPayeeCustomer;
  if (s->state.payeeType == kCashPayeeGL) {
    const int which = PayeeListAsk();
    if (which == 3) return kPkStay;
    customers = which == 1;
  }
  TagCustVend p{};
  // What was typed in the field becomes the code of the new record, sparing the user from typing
  // it twice.
  CustVendCodeForm(p.code, PkFieldText(s->header, kCashFieldPayee));
  const int file = customers ? kCustomerFile : kVendorFile;
  const int16_t h = form->handles[customers ? kCashSlotCustomers : kCashSlotVendors];
  if (FlyEditRow(customers ? &EditCustomer : &EditVendor, file, sizeof p, h, &p) != kPkKeyF10) return kPkStay;
  return PayeeChosen(form, s, p);
}

// Shift-F3: the cash account's balance, with this transaction's amount when
// the header is being entered or the check's amount follows its lines.
int32_t BalanceKey(TagForm* form) {
  CashTranScreen* s = CashTranOf(form);
  if (!s) return kPkStay;
  if (s->Recurring()) {
    // A pattern draws on no account until it is generated.
    CashOnlineBalanceShow(FieldTrimmedOf(s->iface.accounts[kIfaceCash], sizeof s->iface.accounts[kIfaceCash]).c_str(),
                          0, 0);
    return kPkStay;
  }
  const std::string account = PkFieldText(s->header, kCashFieldAccount);
  char side = 0;
  double amount = 0;
  // In the lines of a manual check or a deposit the side and amount stay 0, and the plain balance
  // is shown.
  if (form->mode != 2 || s->ComputerCheck()) {
    side = s->Deposit() ? 'D' : 'C';
    amount = PkRound(PkFieldNumber(s->header, kCashFieldAmount));
    char number[kAccountNumberSize] = {};
    AcctNumberPut(number, account.c_str());
    // The amount on file already counts in the balance of its own account, so only the change is
    // added: opened at 100.00 and now 120.00 gives 20.00. If the account was changed, the new one
    // gets the full 120.00.
    if (s->existing && std::memcmp(number, s->cash.bankAccount, sizeof number - 1) == 0)
      amount = PkRound(amount - s->amountRead);
  }
  CashOnlineBalanceShow(account.c_str(), side, amount);
  return kPkStay;
}

// Alt+N: the note of the transaction on screen.
int32_t NotesKey(TagForm* form) {
  CashTranScreen* s = CashTranOf(form);
  if (!s) return kPkStay;
  const std::string text = PkFieldText(s->header, kCashFieldNumber);
  if (PkTextIsBlank(text.c_str())) {
    MsgShow(kMsgNoteNoNumber, kMsgOwnHelp);
    return kPkStay;
  }
  char number[kCashTransNumberSize] = {};
  // Aligned as the stored number is, so the note's name does not depend on how the number was
  // typed.
  CashNumberAlign(number, text.c_str());
  ns_BASETRANCOMMENTS::CBaseCashTranComments note;
  if (!note.FormCashNoteName(number) || !note.NoteEdit()) MsgShow(kMsgNoteFailed, kMsgOwnHelp);
  return kPkStay;
}

// Esc in the header: a number on screen asks first.
int32_t HeaderLeave(TagForm* form) {
  CashTranScreen* s = CashTranOf(form);
  if (!s) return kPkEnd;
  if (s->written) {
    MsgShow(kMsgLinesEsc, kMsgOwnHelp);
    return kPkStay;
  }
  if (PkTextIsBlank(PkFieldText(s->header, s->KeyField()).c_str())) return kPkEnd;
  // Starts at 2, which means stay; the form ends on the other answer or when the question itself
  // is left.
  int choice = 2;
  if (MsgAsk(kMsgLeaveAsk, kMsgOwnHelp, &choice, kButtonsYesNo) != 0) return kPkEnd;
  return choice == 2 ? kPkStay : kPkEnd;
}

// Esc in the lines: a transaction this screen holds ends with F10 or F6.
int32_t LinesLeave(TagForm* form) {
  CashTranScreen* s = CashTranOf(form);
  if (!s) return kPkEnd;
  if (s->written) {
    MsgShow(kMsgLinesEsc, kMsgOwnHelp);
    return kPkStay;
  }
  // With nothing written the record locks and the invoice list can go, and the screen returns to
  // an empty transaction.
  NxUnlock(nx::kOpUnlockAll, s->HeaderHandle(), 0);
  s->list.Free();
  CashScreenReset(s);
  return kPkGridEmptyLeave;
}

int32_t FormStartRoutine(TagForm* form) {
  if (CashTranScreen* s = CashTranOf(form)) s->FormStart();
  return kPkGoOn;
}

// FormStart turns these off because they act on lines, which exist only after LeaveHeader. That
// method turns them on again, with Shift-F7 handled apart, as it depends on the kind of
// transaction.
void LinesKeysEnable(CashTranScreen* s, bool on) {
  for (int32_t key : {kPkKeyShiftF6, kPkKeyF6, kPkKeyF10, kPkKeyF7, kPkKeyShiftF7, kPkKeyF3, kPkKeyF9,
                      kPkKeyShiftF9})
    PkKeyEnable(&s->form.keys, key, on);
}

}  // namespace

// Builds the header fields for one kind of screen, in the order of entry, each with the routine
// run on leaving it. The caller must keep the vector alive and unchanged in size while the form
// points into it.
std::vector<FieldTableEntry> CashTranHeaderTable(char kind) {
  const bool deposit = kind == kCashKindDeposit;
  const bool recurring = kind == kCashKindRecurring;
  // The recurring screen's help topics follow the check screen's, 85 on.
  auto id = [deposit, recurring](int16_t check, int16_t forDeposit) -> int16_t {
    // For the payee type, a check gets topic 761, a deposit 747, and a recurring check 761 + 85 =
    // 846. Where deposits have no such field, 0 is passed.
    return recurring ? static_cast<int16_t>(check + 85) : deposit ? forDeposit : check;
  };
  const char* amount = recurring ? "%12.2f" : "%13.2f";
  std::vector<FieldTableEntry> t;
  // Attaches the exit routine to a copy of the entry; fields without one are not tested when left.
  auto add = [&t](FieldTableEntry e, PkRoutine exit = nullptr) {
    e.exitRoutine = exit;
    t.push_back(e);
  };
  if (recurring) {
    add(FieldMake(kCashFieldRecurCode, 0, 0, "%-4sC", 279, 0x180), &RecurCodeCheck);
    add(FieldMake(kCashFieldRecurSequence, 0, 0, "%-10sC", 280, 0x180), &RecurSequenceCheck);
  } else {
    add(FieldMake(kCashFieldNumber, 0, 0, "%-10sC", id(756, 742), 0x180), &NumberCheck);
    add(FieldMake(kCashFieldDate, 0, 0, "nn/nn/nn", id(757, 743), 0x190), &DateCheck);
  }
  if (!deposit)
    add(FieldMake(kCashFieldMode, 0, 0, "%-19sm", id(758, 0), 0x190, kPkModeInput, kModeChoices), &ModeCheck);
  if (!recurring) {
    add(FieldMake(kCashFieldAccount, 0, 0, "%-10sC", id(759, 745), 0x180), &AccountCheck);
    add(FieldMake(kCashFieldCheckNumber, 0, 0, "%-8sC", id(760, 746), 0x190), &CheckNumberCheck);
  }
  add(FieldMake(kCashFieldPayeeType, 0, 0, "%-21sm", id(761, 747), 0x190, kPkModeInput,
                deposit ? kDepositPayeeChoices : kCheckPayeeChoices),
      &PayeeTypeCheck);
  add(FieldMake(kCashFieldPayee, 0, 0, "%-10sC", id(762, 748), 0x100), &PayeeCheck);
  add(FieldMake(kCashFieldName, 0, 0, "%-40s", id(763, 749), 0x190));
  add(FieldMake(kCashFieldAddress1, 0, 0, "%-40s", id(764, 750), 0x190));
  add(FieldMake(kCashFieldAddress2, 0, 0, "%-40s", id(764, 750), 0x190));
  add(FieldMake(kCashFieldCity, 0, 0, "%-15s", id(764, 750), 0x190));
  add(FieldMake(kCashFieldState, 0, 0, "%-3sC", id(764, 750), 0x190));
  add(FieldMake(kCashFieldZip, 0, 0, "ccccc-cccc", id(764, 750), 0x190));
  if (!deposit) add(FieldMake(kCashFieldMemo, 0, 0, "%-40s", id(765, 0), 0x190));
  if (deposit) {
    add(FieldMake(kCashFieldDepositForm, 0, 0, "%-11sm", 1188, 0x190, kPkModeInput, kDepositFormChoices));
    add(FieldMake(kCashFieldDepositCheck, 0, 0, "%-7sC", 1189, 0x190));
  }
  add(FieldMake(kCashFieldAmount, 0, 0, amount, id(766, 752), 0x180), &AmountCheck);
  add(FieldMake(kCashFieldLineTotal, 0, 0, amount, 1, 0x180, kPkModeDisplay));
  add(FieldMake(kCashFieldDifference, 0, 0, amount, 1, 0x180, kPkModeDisplay));
  if (!deposit && !recurring) {
    add(FieldMake(kCashFieldLinkLabel, 0, 0, "%-15s", 1, 0, kPkModeDisplay));
    add(FieldMake(kCashFieldLinkChoice, 0, 0, "%-15sm", kHelpSlipChoice, 0x190, kPkModeInput, kSlipChoices),
        &SlipChoiceCheck);
  }
  if (!recurring) add(FieldMake(kCashFieldPosted, 0, 0, "%-12s", 1, 0x190, kPkModeDisplay));
  add(FieldMake(kCashFieldReference, 0, 0, "%-10s", id(767, 753), 0x180), &CashReferenceCheck);
  // The empty entry has number 0, which ends loops over the table such as the one in Editable.
  t.push_back(FieldTableEntry{});
  return t;
}

namespace {

// One table holds two sets of columns, for invoices being applied and for ledger lines. Both begin
// at columns 2 and 13, so only one set can be on view at a time; CashLinesLayoutSet is called
// whenever the source may have changed.
std::vector<FieldTableEntry> GridTable() {
  std::vector<FieldTableEntry> g = {
      FieldMake(kCashInvoice, 0, 2, "%-10sC", 1, 0x90, kPkModeDisplay),
      FieldMake(kCashDate, 0, 13, "nn/nn/nn", 1, 0x90, kPkModeDisplay),
      FieldMake(kCashReference, 0, 23, "%-10s", 1, 0x90),
      FieldMake(kCashBalance, 0, 33, "%13.2f", 1, 0x90, kPkModeDisplay),
      FieldMake(kCashDiscountAvailable, 0, 47, "%7.2f", 1, 0x90, kPkModeDisplay),
      FieldMake(kCashPaid, 0, 57, "%13.2f", 1, 0x90),
      FieldMake(kCashDiscountTaken, 0, 71, "%7.2f", 1, 0x90),
      FieldMake(kCashAccount, 0, 2, "%-10sC", 1, 0x100),
      FieldMake(kCashDescription, 0, 13, "%-24s", 1, 0x190),
      FieldMake(kCashLineAmount, 0, 39, "%12.2f", 1, 0x190),
      FieldMake(kCashStubInvoice, 0, 52, "%-10sC", 1, 0x190),
      FieldMake(kCashStubAmount, 0, 63, "%12.2f", 1, 0x190),
      FieldTableEntry{},
  };
  return g;
}

void AddressShow(FieldTableEntry* header, const NameAddressBlock& a) {
  PkFieldSet(header, kCashFieldName, FieldTrimmedOf(a.name, sizeof a.name).c_str());
  PkFieldSet(header, kCashFieldAddress1, FieldTrimmedOf(a.addressLine1, sizeof a.addressLine1).c_str());
  PkFieldSet(header, kCashFieldAddress2, FieldTrimmedOf(a.addressLine2, sizeof a.addressLine2).c_str());
  PkFieldSet(header, kCashFieldCity, FieldTrimmedOf(a.city, sizeof a.city).c_str());
  PkFieldSet(header, kCashFieldState, FieldTrimmedOf(a.state, sizeof a.state).c_str());
  PkFieldSet(header, kCashFieldZip, FieldTrimmedOf(a.zipCode, sizeof a.zipCode).c_str());
}

}  // namespace

CashTranScreen* CashTranOf(TagForm* form) { return PkController<CashTranScreen>(form); }

// Changes the fields only. The record takes the name and address from the screen in
// HeaderFromScreen, so the user's edits to them count.
void CashTranScreen::PayeeShow(const TagCustVend& p) {
  AddressShow(header, p.address);
  PkFieldRedisplay(header, 0);
}

// Copies the record to the fields and is the counterpart of HeaderFromScreen; a field added to one
// belongs in the other. The transaction number goes to both the number and the sequence field, as
// each kind of screen has one of them.
void CashTranScreen::HeaderShow() {
  const TagCashHeader& h = cash;
  PkFieldSet(header, kCashFieldRecurCode, FieldTrimmedOf(h.recurCode, sizeof h.recurCode).c_str());
  PkFieldSet(header, kCashFieldRecurSequence, FieldTrimmedOf(h.transNumber, sizeof h.transNumber).c_str());
  PkFieldSet(header, kCashFieldNumber, FieldTrimmedOf(h.transNumber, sizeof h.transNumber).c_str());
  PkFieldSetDate(header, kCashFieldDate, h.transDate);
  if (!Deposit()) PkChoiceSet(header, kCashFieldMode, h.checkMode == kCashModeComputer ? 2 : 1);
  PkFieldSet(header, kCashFieldAccount, FieldTrimmedOf(h.bankAccount, sizeof h.bankAccount).c_str());
  PkFieldSet(header, kCashFieldCheckNumber, FieldTrimmedOf(h.checkNumber, sizeof h.checkNumber).c_str());
  PkChoiceSet(header, kCashFieldPayeeType, ChoiceOfPayee(this, h.payeeType));
  PkFieldSet(header, kCashFieldPayee, FieldTrimmedOf(h.custVendCode, sizeof h.custVendCode).c_str());
  AddressShow(header, h.payee);
  if (Deposit()) {
    PkChoiceSet(header, kCashFieldDepositForm, h.depositType == 'K' ? 2 : 1);
    PkFieldSet(header, kCashFieldDepositCheck, FieldTrimmedOf(h.depositCheckNo, sizeof h.depositCheckNo).c_str());
  } else {
    PkFieldSet(header, kCashFieldMemo, FieldTrimmedOf(h.memo, sizeof h.memo).c_str());
  }
  PkFieldSetNumber(header, kCashFieldAmount, h.amount);
  PkFieldSet(header, kCashFieldReference, FieldTrimmedOf(h.reference, sizeof h.reference).c_str());
  PkFieldRedisplay(header, 0);
}

// Gathers the fields into cash just before the header is written. Members with no field here, such
// as the posted flag, keep the value they were opened or begun with.
void CashTranScreen::HeaderFromScreen() {
  TagCashHeader& h = cash;
  if (Recurring()) {
    // A pattern has no date, account or check number until it is generated.
    const CashTranKey key = RecurKeyOnScreen(this);
    std::memcpy(h.recurCode, key.recurCode, sizeof h.recurCode);
    std::memcpy(h.transNumber, key.transNumber, sizeof h.transNumber);
  } else {
    CashNumberAlign(h.transNumber, PkFieldText(header, kCashFieldNumber).c_str());
    h.transDate = PkFieldDate(header, kCashFieldDate);
    // Derived from the date just taken, so it has to follow that line.
    h.periodDate = CashTranPeriodDate(h.transDate);
    PutCode(h.bankAccount, sizeof h.bankAccount, PkFieldText(header, kCashFieldAccount));
    // Shown without its leading blanks: stored as the check number field stores it.
    const std::string check = PkFieldText(header, kCashFieldCheckNumber);
    Put(h.checkNumber, sizeof h.checkNumber, PkTextIsBlank(check.c_str()) ? std::string() : CheckNumberForm(check));
  }
  h.checkMode = Deposit() ? kCashModeDeposit : state.checkMode;
  h.payeeType = PayeeOfChoice(this, PkChoiceGet(header, kCashFieldPayeeType));
  // A GL payee without a code is stored as zeros and does not go through the padded copy.
  if (h.payeeType == kCashPayeeGL && PkTextIsBlank(PkFieldText(header, kCashFieldPayee).c_str()))
    std::memset(h.custVendCode, 0, sizeof h.custVendCode);
  else
    PutCode(h.custVendCode, sizeof h.custVendCode, PkFieldText(header, kCashFieldPayee));
  // Worked out again from the payee record, which HeaderRecheck has just refreshed through
  // PayeeCheck.
  h.source = CashSourceFor(h.payeeType, payee.balanceMethod);
  state.source = h.source;
  NameAddressBlock& a = h.payee;
  Put(a.name, sizeof a.name, PkFieldText(header, kCashFieldName));
  Put(a.addressLine1, sizeof a.addressLine1, PkFieldText(header, kCashFieldAddress1));
  Put(a.addressLine2, sizeof a.addressLine2, PkFieldText(header, kCashFieldAddress2));
  Put(a.city, sizeof a.city, PkFieldText(header, kCashFieldCity));
  Put(a.state, sizeof a.state, PkFieldText(header, kCashFieldState));
  Put(a.zipCode, sizeof a.zipCode, PkFieldText(header, kCashFieldZip));
  if (Deposit()) {
    h.depositType = PkChoiceGet(header, kCashFieldDepositForm) == 2 ? 'K' : 'C';
    Put(h.depositCheckNo, sizeof h.depositCheckNo, PkFieldText(header, kCashFieldDepositCheck));
  } else {
    Put(h.memo, sizeof h.memo, PkFieldText(header, kCashFieldMemo));
  }
  h.amount = PkRound(PkFieldNumber(header, kCashFieldAmount));
  Put(h.reference, sizeof h.reference, PkFieldText(header, kCashFieldReference));
  h.reserved112 = 0;
  // A computer check that can still be changed counts as not printed. A locked one keeps its date,
  // which LeaveHeader tests to ask about a printed check.
  if (ComputerCheck() && !state.linesLocked) h.printDate = 0;
  // Create counts only with ledger distribution, even if the choice on screen says otherwise.
  if (linkActive) slipCreate = PkChoiceGet(header, kCashFieldLinkChoice) == 2 && h.source == kCashSourceGL;
}

// Takes the user from the header into the lines. It answers kPkGridEnter when they are ready,
// kPkCursorPlaced when a field was refused and holds the cursor, and kPkStay when the header stays
// as it is. A posted transaction is shown only: it is neither rechecked, read from the screen nor
// written.
int32_t CashTranScreen::LeaveHeader() {
  const int32_t key = form.lastKey;
  (void)key;
  if (!Recurring() && (Deposit() || ComputerCheck())) PkKeyEnable(&form.keys, kPkKeyShiftF7, true);
  // Settled before HeaderFromScreen, which uses the lock to decide whether the print date is
  // cleared.
  state.linesLocked = Posted() ? 1 : 0;
  if (!Posted() && !Deposit() && cash.printDate != 0) {
    int choice = 2;
    MsgAsk(kMsgPrintedCheck, kMsgOwnHelp, &choice, kButtonsYesNo);
    // Yes means the printed check is to be processed again, and CashReprocessVoid runs once the
    // header is written. Any other answer opens the lines for viewing only.
    if (choice == 1) {
      reprocess = true;
    } else {
      state.linesLocked = 1;
    }
  }
  if (!Posted() && !HeaderRecheck(this)) return kPkCursorPlaced;
  // Kept aside because HeaderFromScreen overwrites the date; the comparison below tells whether an
  // existing transaction was moved to another day.
  const int32_t dateBefore = cash.transDate;
  if (!Posted()) HeaderFromScreen();
  state.lineFile = CashLineFile(kind);
  state.dateChanged = existing && cash.transDate != dateBefore ? 1 : 0;
  state.lineTotal = 0;
  state.editOld = state.editNew = 0;
  CashLinesLayoutSet(this);
  if (state.source == kCashSourceGL) {
    if (!Posted()) {
      // The header goes on file before its lines are read, and the lines are not entered if it
      // could not be written.
      const int st = CashHeaderWrite(this);
      // Another pattern has this key by now, so the sequence is emptied for the user to give a new
      // one.
      if (st == kCashRecurTaken) {
        PkFieldSet(header, kCashFieldRecurSequence, "");
        PkFieldRedisplay(header, kCashFieldRecurSequence);
      }
      if (st != 0) {
        PkFieldCursor(header, KeyField());
        return kPkCursorPlaced;
      }
    }
    if (!CashDistLinesRead(this)) return kPkStay;
    // The lines' total from their rows.
    uint32_t position = 0;
    void* payload = nullptr;
    double total = 0;
    for (int i = 0; PkGridRowAt(grid, i, &position, &payload) == 0; ++i) {
      TagCashDetail l{};
      uint32_t at = position;
      // A position of 0 is a row without a record, and it adds nothing; nor does a row that cannot
      // be read. Rounding after each addition keeps binary remainders from building up: 100.00 and
      // 25.50 give 125.50.
      if (position && NxRead(nx::kOpGetDirect, form.handles[kCashSlotLines], &at, &l, sizeof l) == nx::kOk)
        total = PkRound(total + l.amount);
    }
    state.editNew = total;
    TotalsRecompute();
  } else {
    const int st = CashOpenListLoad(this);
    bool advance = false;
    // The payee has no open invoices. A posted transaction then has nothing to show, while on an
    // unposted one the user may enter the amount as an advance instead.
    if (st == nx::kEndOfFile || st == nx::kKeyNotFound) {
      if (Posted()) {
        MsgShow(kMsgPostedNoInvoices, kMsgOwnHelp);
        list.Free();
        return kPkStay;
      }
      int choice = 2;
      if (MsgAsk(kMsgAdvanceAsk, kMsgOwnHelp, &choice, kButtonsYesNo) != 0 || choice != 1) {
        list.Free();
        return kPkStay;
      }
      advance = true;
    } else if (st != 0) {
      return kPkStay;
    }
    // Written only after the advance question, so declining it leaves no header behind. On failure
    // the list is freed, as the lines are not entered.
    if (!Posted() && CashHeaderWrite(this) != 0) {
      list.Free();
      PkFieldCursor(header, kCashFieldNumber);
      return kPkCursorPlaced;
    }
    // The lines already applied count in the totals.
    state.editNew = CashAppliedLinesTotal(this);
    TotalsRecompute();
    // The advance is added last, when the header is on file and the totals are set.
    if (advance && CashAdvanceAdd(this) != 0) return kPkStay;
  }
  if (reprocess && CashReprocessVoid(this) != 0) {
    list.Free();
    return kPkStay;
  }
  // Lines applied belong to this payee: back in the header it stays, as on
  // a transaction opened by its number.
  if (!Recurring()) {
    PkFieldState(header, kCashFieldPayeeType, kPkStateProtected);
    PkFieldState(header, kCashFieldPayee, kPkStateProtected);
  }
  state.lineCount = CashLinesCount(this);
  // All line keys are turned on first, and a locked transaction then loses those that delete or
  // apply. F10 stays on in both cases.
  for (int32_t k : {kPkKeyF6, kPkKeyF10, kPkKeyF7, kPkKeyShiftF9, kPkKeyF3, kPkKeyF9, kPkKeyShiftF6})
    PkKeyEnable(&form.keys, k, true);
  if (state.linesLocked) {
    for (int32_t k : {kPkKeyF6, kPkKeyShiftF6, kPkKeyF7}) PkKeyEnable(&form.keys, k, false);
    for (int f : {kCashReference, kCashPaid, kCashDiscountTaken, kCashAccount, kCashDescription, kCashLineAmount,
                  kCashStubInvoice, kCashStubAmount})
      PkFieldState(grid, f, kPkStateProtected);
  } else {
    // The columns must be opened explicitly, since an earlier locked transaction may have left
    // them protected.
    for (int f : {kCashReference, kCashPaid, kCashDiscountTaken, kCashAccount, kCashDescription, kCashLineAmount,
                  kCashStubInvoice, kCashStubAmount})
      PkFieldState(grid, f, kPkStateOpen);
  }
  // The grid starts as if Home had been pressed, not with the key that left the header.
  form.lastKey = kPkKeyHome;
  return kPkGridEnter;
}

// Resets the screen for the next transaction. The order matters, as later steps read values set by
// earlier ones.
void CashTranScreen::FormStart() {
  PkGridClear(grid);
  NxUnlock(nx::kOpUnlockAll, HeaderHandle(), 0);
  // The default cash account is taken at the first start and after a transaction from file. After
  // a new one the user's last account carries on, which helps when entering a batch. shownExisting
  // is cleared further down, so it has to be tested here.
  if (!Recurring() && (!started || shownExisting)) {
    std::memset(state.cashAccount, 0, sizeof state.cashAccount);
    std::memcpy(state.cashAccount, iface.accounts[kIfaceCash], sizeof state.cashAccount - 1);
  }
  started = true;
  // State is emptied as a whole and three values are put back, so a member added to it later
  // starts at zero unless it is restored here too.
  const CashEntryState kept = state;
  state = CashEntryState{};
  std::memcpy(state.launchNumber, kept.launchNumber, sizeof state.launchNumber);
  std::memcpy(state.cashAccount, kept.cashAccount, sizeof state.cashAccount);
  std::memcpy(state.checkNumber, kept.checkNumber, sizeof state.checkNumber);
  state.lineFile = CashLineFile(kind);
  existing = false;
  written = begun = false;
  reprocess = false;
  shownExisting = false;
  slip = false;
  slipCreate = false;
  depositNumberTaken = depositNumberTaken;
  amountRead = 0;
  auditOp = kAuditInsert;
  std::memset(peeked, 0, sizeof peeked);
  account = TagAccount{};
  payee = TagCustVend{};
  // Needs the cash account restored above, which becomes the bank account of the new record.
  NewHeader(this);
  Editable(this);
  HeaderShow();
  PkFieldSet(header, kCashFieldNumber, "");
  TotalsRecompute();
  LinesKeysEnable(this, false);
  PkFieldSet(header, kCashFieldPosted, "");
  // The slip fields are in the check screen's table alone.
  if (!Deposit() && !Recurring()) {
    PkFieldShow(header, kCashFieldLinkLabel, linkActive);
    PkFieldShow(header, kCashFieldLinkChoice, linkActive);
    if (linkActive) {
      PkFieldSet(header, kCashFieldLinkLabel, "Chronotab Link:");
      PkChoiceSet(header, kCashFieldLinkChoice, 1);
      PkFieldState(header, kCashFieldLinkChoice, kPkStateProtected);
    }
  }
  // The number from the command line is put in the field and Enter is queued, so NumberCheck opens
  // it just as if it had been typed.
  if (state.launchNumber[0] && !Recurring()) {
    PkFieldSet(header, kCashFieldNumber, FieldTrimmedOf(state.launchNumber, sizeof state.launchNumber).c_str());
    PkKeyQueue(kPkKeyEnter);
  }
  PkFieldRedisplay(header, 0);
}

namespace {

// The time-billing link's session while the screen runs.
class SlipSession {
 public:
  // False: the link is on but cannot be reached (the command ends).
  bool Open(bool checks) {
    // A library that cannot be loaded is named; the checks go on without it.
    if (checks) ChrolinkLoadFailureShown();
    return CashSlipLinkOpen(checks, &connected_);
  }
  bool Connected() const { return connected_; }
  ~SlipSession() { CashSlipLinkClose(connected_); }

 private:
  // Stays false until CashSlipLinkOpen sets it. The recurring screen never opens the link, so its
  // destructor passes false.
  bool connected_ = false;
};

// Sets up the screen, runs it and cleans up. The result is 0 on every path, so a caller cannot
// tell a refused start from a normal end.
int CashTranEntry(char kind, const CashEntryState& launch) {
  CashTranScreen screen;
  screen.kind = kind;
  screen.state = launch;
  if (!InterfaceAcctsSet(1, 1, 2, 8, 9, 0)) return 0;
  if (PrefRead(0, &screen.iface) != 0) return 0;
  screen.headerFields = CashTranHeaderTable(kind);
  screen.gridFields = GridTable();
  // The form works through these pointers, so the vectors must not grow or be replaced after this.
  screen.header = screen.headerFields.data();
  screen.grid = screen.gridFields.data();
  CashGridFieldsSetUp(&screen);
  const bool deposit = kind == kCashKindDeposit;
  const bool recurring = kind == kCashKindRecurring;
  SlipSession link;
  if (!recurring && !link.Open(!deposit)) return 0;
  // Deposits open the link as well, but slips are offered on checks only.
  screen.linkActive = link.Connected() && !deposit;
  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  // Patterns are never posted: their screen needs no open items, register or ledger.
  const int opened = recurring ? FilesOpen(form.handles, kRecurCashHeaderFile, kRecurCashLineFile, kCustomerFile,
                                           kVendorFile, kAcctFile, kFileGnrl, 0)
                               : FilesOpen(form.handles, kCashHeaderFile, kCashLineFile, kCustomerFile, kVendorFile,
                                           kAcctFile, kFileGnrl, kOIFileReceivables, kOIFilePayables, kCheckRegFile,
                                           kGLHeaderFile, kGLLineFile, kJournalFile, 0);
  if (opened != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  if (!recurring) {
    NxSetDefaults(form.handles[kCashSlotReceivables], kCashOpenItemKeyPath, -1);
    NxSetDefaults(form.handles[kCashSlotPayables], kCashOpenItemKeyPath, -1);
  }
  // Common way out once the files are open. Locks are released while the files still are, and the
  // window is closed only if there is one.
  auto finish = [&](bool window) {
    NxUnlock(nx::kOpUnlockAll, screen.HeaderHandle(), 0);
    if (window) PkWindowClose(&form.window);
    PkSessionEnd(&form);
    FilesClose(form.handles);
    HistClose();
    screen.list.Free();
    return 0;
  };
  const char* title = recurring ? " Recurring Checks " : deposit ? " Deposits " : " Checks ";
  const char* layout = recurring ? "RSCashRecurCheck" : deposit ? "RSCashDepositEntry" : "RSCashCheckEntry";
  // Any result but 0 ends the command; with 2 there is a window that still has to be closed.
  if (const int refused = EntryGridWindowOpen(&form, {screen.header, screen.KeyField(), screen.grid, 13, 0, 8, 78, 1,
                                                      1, 0, kPkLastWindowRow, 79, title, layout}))
    return finish(refused == 2);
  // Each application's open item is mirrored in the party's history as it is written.
  HistOpen(kHistKindCash);

  ScreenKeysInit(&form.keys, 0x27, kMsgKeys);
  LedgerKeyBind(&form.keys, kPkKeyF5, &LookupKey, false, false, nullptr);
  LedgerKeyBind(&form.keys, kPkKeyF8, &NewKey, false, false, deposit ? "New Cust" : "New Vend");
  LedgerKeyBind(&form.keys, kPkKeyShiftF3, &BalanceKey, false, false, "Balance");
  LedgerKeyBind(&form.keys, kKeyAltN, &NotesKey, false, false, "Notes");
  LedgerKeyBind(&form.keys, kPkKeyF10, &CashSaveKey, true, true, "Save");
  LedgerKeyBind(&form.keys, kPkKeyShiftF7, &CashSavePrintKey, true, true, deposit ? "Print Receipt" : "Print Check");
  LedgerKeyBind(&form.keys, kPkKeyF6, &CashDeleteKey, true, true, "Delete");
  LedgerKeyBind(&form.keys, kPkKeyF7, &CashApplyKey, false, false, "Apply");
  LedgerKeyBind(&form.keys, kPkKeyF3, &CashAdvanceKey, false, false, "Advance");
  LedgerKeyBind(&form.keys, kPkKeyF9, &CashBalanceKey, false, false, "Balance");
  LedgerKeyBind(&form.keys, kPkKeyShiftF6, &CashLineDeleteKey, true, true, "Del Line");
  LedgerKeyBind(&form.keys, kPkKeyShiftF9, &CashResortKey, false, false, "Re-sort");
  LedgerKeyBind(&form.keys, kPkKeyIns, &CashInsertRequest, false, false, nullptr);
  // The shared keys are bound for all kinds above and taken away again here, which keeps one list
  // of bindings.
  if (recurring) {
    // A pattern is neither printed nor applied to invoices.
    PkKeyUnbind(&form.keys, kPkKeyShiftF7);
    PkKeyUnbind(&form.keys, kPkKeyF9);
  }
  PkKeyFinish(&form.keys);

  screen.audit.SetUser(SignedOnUserId().c_str());
  CashFormRoutinesSet(&screen, &FormStartRoutine, &HeaderLeave, &LinesLeave);
  PkFormRun(&form);
  // Both calls come before finish, which closes the files: first a transaction begun but never
  // saved is dealt with, then the deposit number.
  CashUnsavedDrop(&screen);
  CashDepositNumberAdvance(&screen);
  return finish(true);
}

}  // namespace

// The launch number is taken from params and travels in an otherwise empty state to FormStart,
// which opens that transaction first.
int CashTranRun(int kind, const char* params) {
  CashEntryState state{};
  CashTranLaunchNumber(params, state.launchNumber);
  return CashTranEntry(static_cast<char>(kind), state);
}

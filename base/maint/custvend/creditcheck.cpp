/*
 * Decides whether a sale to a customer may go on, by the credit limit and by invoices past their
 * due date. SetCustNo comes first: it reads the customer, and without one both checks return
 * false. A check's return value says that it ran; the outcome is in problem_ and action_. A broken
 * rule goes to Decide, which answers from the mode or runs a screen whose Override button asks for
 * a password. Files are read through the caller's handles where given and opened on first need
 * otherwise, and positions are saved and restored around the reads.
 */
#include "maint/custvend/creditcheck.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/msgscreens.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "core/users.h"
#include "maint/subform.h"
#include "lookups/flyopenitems.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/basegl.h"
#include "records/custvend_record.h"
#include "records/openinvoice_record.h"

namespace {

constexpr int kKeyBufferSize = 256;
// Compares leave out the byte that ends the text.
constexpr int kCodeChars = kOICodeSize - 1;
constexpr double kPastDueMinimumBalance = 0.001;

// The window of every credit screen.
constexpr int kWindowTop = 4, kWindowLeft = 7, kWindowRows = 15, kWindowColumns = 72;
constexpr int kColorKindCredit = 3;

// Trimmed copies compare equal: the invoice of the sale against an open item's.
bool SameNumber(const char* stored, size_t width, const char* given) {
  if (!given) return false;
  // The stored text is copied by its width into a zeroed buffer, so it need not end in a zero
  // itself.
  char a[64] = {}, b[64] = {};
  std::memcpy(a, stored, std::min(width, sizeof a - 1));
  std::snprintf(b, sizeof b, "%s", given);
  PkTextTrim(a);
  PkTextTrim(b);
  // The test of b[0] keeps a blank number from matching an item whose own number is blank: no
  // invoice given means none is passed over.
  return b[0] && std::strcmp(a, b) == 0;
}

int32_t TodayDate() { return SessionWorkingDate(); }

// ---- Screens -------------------------------------------------------------------------

// The texts the display fields show stand in their choices; the buttons
// are one-choice fields, so Enter on one ends the screen with its text.
FieldBinding Shown(int number, const char* picture) {
  return FieldUnbound(number, picture, 0, kPkOptNoLookup).Display();
}
FieldBinding Button(int number, const char* picture, const char* text) {
  return FieldUnbound(number, picture, 0, kPkOptNoLookup).Choices(text);
}
// Batch runs only: the answer holds for the rest of the batch.
FieldBinding Sticks(int number) {
  FieldBinding b = FieldUnbound(number, "%-3s", 0, kPkOptNoLookup).Choices("\x01No,Yes");
  // Hidden until CreditScreen::Buttons opens it for a batch.
  b.mode = kPkModeHidden;
  return b;
}

// The literal is in two parts because a hex escape takes in all hex digits that follow: "\x01C"
// would be the single character 0x1C. The other texts begin with letters that are not hex digits
// and need no split.
constexpr char kGoOnWarn[] = "\x01" "Continue";
constexpr char kGoOnError[] = "\x01Override";

FieldBindings CreditLimitBindings() {
  return {
      Shown(kCreditFieldLimit, "%-13s"),
      Shown(kCreditFieldBalance, "%-12s"),
      Shown(kCreditFieldAvailable, "%-12s"),
      Shown(kCreditFieldCustomer, "%-10s"),
      Button(kCreditFieldGoOn, "%-9sm", kGoOnWarn),
      Button(kCreditFieldStop, "%-5sm", "\x01Stop"),
      Button(kCreditFieldView, "%-5sm", "\x01View"),
      Button(kCreditFieldHelp, "%-5sm", "\x01Help"),
      Sticks(kCreditFieldSticks),
  };
}

FieldBindings PastDueBindings() {
  return {
      Shown(kPastDueFieldCustomer, "%-10s"),
      Button(kPastDueFieldStop, "%-5sm", "\x01Stop"),
      Button(kPastDueFieldView, "%-5sm", "\x01View"),
      Button(kPastDueFieldHelp, "%-5sm", "\x01Help"),
      Button(kPastDueFieldGoOn, "%-9sm", kGoOnWarn),
      Sticks(kPastDueFieldSticks),
  };
}

// Declared ahead because the field's binding names it.
int32_t PasswordFieldExit(TagForm* form);

FieldBindings PasswordBindings() {
  return {FieldUnbound(kCreditPasswordField, "%-14sP", 0, kPkOptNoLookup).OnExit(PasswordFieldExit)};
}

// Serves both rules. CreditLimitScreen and PastDueScreen fill it in, RunCreditScreen runs it, and
// CreditScreenChoice leaves the answer in chosen and sticks.
struct CreditScreen : SubForm {
  using SubForm::SubForm;
  std::vector<int> buttons;     // field numbers of the choices
  int chosen = 0;               // the choice that ended the screen, 0 after Esc
  int sticksField = 0;
  bool sticks = false;          // the batch field's Yes when a choice ended the screen
  int help = 0;
  int16_t headerHandle = 0;     // ZORAROH of the past-due check; 0: View opens it
  char customer[kOICodeSize] = {};

  // Searches by number up to the entry numbered 0, so the order of the bindings does not matter.
  // Callers use most results without a null test: the number has to be in the screen's bindings.
  FieldTableEntry* Field(int number) {
    for (FieldTableEntry* f = Fields(); f->number; ++f)
      if (f->number == number) return f;
    return nullptr;
  }
  // The go-on button as the check needs it: Override on an error, shown
  // only when no override is allowed; in a batch the buttons that answer
  // for the batch take its help, and the batch field shows.
  void Buttons(int goOn, int stop, int view, int sticks, bool error, bool noOverride, bool batch) {
    // The bindings start out as the warning screen, so a warning outside a batch needs no change
    // here.
    FieldTableEntry* f = Field(goOn);
    if (error) f->choices = kGoOnError;
    // RunCreditScreen looks at this mode too and then does not start on the button.
    if (error && noOverride) f->mode = kPkModeDisplay;
    if (batch) {
      for (int n : {goOn, stop, view}) Field(n)->help = static_cast<int16_t>(help);
      Field(sticks)->mode = kPkModeInput;
    }
  }
};

// The form's outcome: accepted stays false unless PasswordCheck found the password right.
struct PasswordScreen : SubForm {
  PasswordScreen() : SubForm(PasswordBindings()) {}
  bool accepted = false;
};

// The customer's overdue open invoices; the credit-limit screens have no
// header file open and open ZORAROH here.
void ViewOpenInvoices(int16_t headerHandle, const char* customer) {
  // A handle of 0 makes Use open the file; a nonzero result means there is no file to list.
  FileHandle headers;
  if (headers.Use(headerHandle > 0 ? headerHandle : 0, kOIHdrFileReceivables, nx::kModeNormal, OpenReport::kAll))
    return;
  // The lookup needs somewhere to put a choice, but the list is for viewing and the choice is
  // dropped.
  TagOpenInvoiceHdr chosen{};
  FlyCustOpenInvoices(customer, 1, headers.get(), &chosen, 5, 5, 12, 70, kOIHdrFileReceivables);
}

// Reached by F10 and by leaving the field. Either result empties the field; a wrong password also
// puts the cursor back in it, and the return value tells the form that the cursor is already
// placed.
int32_t PasswordCheck(TagForm* form) {
  PasswordScreen* s = PkController<PasswordScreen>(form);
  if (!s) return kPkStay;
  char typed[64] = {};
  PkFieldGet(s->Fields(), kCreditPasswordField, typed, sizeof typed);
  const bool ok = OverridePasswordCheck(typed);
  std::memset(typed, 0, sizeof typed);
  if (ok) {
    s->accepted = true;
    PkFieldSet(s->Fields(), kCreditPasswordField, "");
    return kPkEnd;
  }
  MsgShow(kMsgCreditPasswordWrong, kMsgOwnHelp);
  PkFieldSet(s->Fields(), kCreditPasswordField, "");
  PkFieldCursor(s->Fields(), kCreditPasswordField);
  return kPkCursorPlaced;
}

// Leaving the field checks too, unless F10 (which checks itself), Up or Down.
int32_t PasswordFieldExit(TagForm* form) {
  const int32_t key = form->lastKey;
  // F10 is bound to PasswordCheck, so checking here as well would test one entry twice.
  if (key == kPkKeyF10 || key == kPkKeyUp || key == kPkKeyDown) return kPkGoOn;
  return PasswordCheck(form);
}

int32_t PasswordLeave(TagForm* form) {
  if (PasswordScreen* s = PkController<PasswordScreen>(form)) PkFieldSet(s->Fields(), kCreditPasswordField, "");
  return kPkEnd;
}

// Runs on Enter and goes by the button's text, so "Help", "View" and "Override" here must match
// the texts in the bindings. "Continue" and "Stop" need no case of their own: they fall through
// and end the screen, and the field number tells them apart.
int32_t CreditScreenChoice(TagForm* form) {
  CreditScreen* s = PkController<CreditScreen>(form);
  if (!s) return kPkGoOn;
  const int current = PkFieldCurrent(form);
  bool isChoice = false;
  for (int b : s->buttons) isChoice = isChoice || b == current;
  if (!isChoice) return kPkAccepted;
  const std::string text = PkFieldText(form->fields, current);
  if (text == "Help") {
    HelpShowOnForm(form, s->help);
    // Help and View are side trips: the screen stays up and still waits for an answer.
    return kPkStay;
  }
  if (text == "View") {
    ViewOpenInvoices(s->headerHandle, s->customer);
    return kPkStay;
  }
  // Without the right password the user is back on the buttons and can still choose Stop.
  if (text == "Override" && !CreditOverridePassword()) return kPkStay;
  s->chosen = current;
  s->sticks = FieldGetYN(s->Fields(), s->sticksField) == 'Y';
  return kPkEnd;
}

// Runs one credit screen; true when it ended on the go-on choice. *sticks
// receives the batch yes/no field.
bool RunCreditScreen(const char* name, CreditScreen* s, int goOnField, int sticksField, bool batch, bool* sticks) {
  const FieldTableEntry* goOn = s->Field(goOnField);
  // The cursor starts on the go-on button if it can be used. On an error with no override it is
  // display only, and first is 0.
  const int first = goOn && goOn->mode == kPkModeInput ? goOnField : 0;
  // A screen that cannot be shown counts as a stop, and that answer does not stick.
  if (!s->Open(first, kColorKindCredit, kWindowTop, kWindowLeft, kWindowTop + kWindowRows - 1,
               kWindowLeft + kWindowColumns - 1, name)) {
    if (sticks) *sticks = false;
    return false;
  }
  TagForm& form = s->form;
  ScreenKeysInit(&form.keys, 0, 0);
  // F10 must not end the screen, since it would leave no choice; Enter on a button does that.
  PkKeyUnbind(&form.keys, kPkKeyF10);
  int k = PkKeyBind(&form.keys, kPkKeyEnter, CreditScreenChoice);
  if (k >= 0) form.keys.entries[k].flags[0] = 0;
  PkKeyFinish(&form.keys);
  s->sticksField = sticksField;
  const bool escaped = s->RunAndClose();
  // Esc answers for the one customer at most, whatever the yes/no field holds.
  if (sticks) *sticks = batch && !escaped && s->sticks;
  return !escaped && s->chosen == goOnField;
}

// Picks by rule, batch and kind, where kind is 0 for a warning, 1 for an error and 2 for an error
// without override. A credit-limit error in a batch with no override is kNames[1][1][2],
// "RSERRCREDITLIMITB2". A warning ignores noOverride, as its go-on button needs no password.
const char* ScreenName(bool creditLimit, int mode, bool batch, bool noOverride) {
  static const char* const kNames[2][2][3] = {
      {{"RSWARNOVERDUE", "RSERROVERDUE", "RSERROVERDUE2"}, {"RSWARNOVERDUEB", "RSERROVERDUEB", "RSERROVERDUEB2"}},
      {{"RSWARNCREDITLIMIT", "RSERRCREDITLIMIT", "RSERRCREDITLIMIT2"},
       {"RSWARNCREDITLIMITB", "RSERRCREDITLIMITB", "RSERRCREDITLIMITB2"}}};
  const int kind = mode == kCreditModeWarn ? 0 : (noOverride ? 2 : 1);
  return kNames[creditLimit ? 1 : 0][batch ? 1 : 0][kind];
}

}  // namespace

// ---- The object ----------------------------------------------------------------------

CBaseCreditCheck::CBaseCreditCheck() = default;

CBaseCreditCheck::CBaseCreditCheck(short customerHandle, short openItemHandle, short headerHandle) {
  SetCustHdl(customerHandle);
  SetOInvHdl(openItemHandle);
  SetOIHdHdl(headerHandle);
}

CBaseCreditCheck::~CBaseCreditCheck() = default;

// A handle of 0 or less is stored as 0, which leaves the file to be opened when it is first
// needed.
void CBaseCreditCheck::SetCustHdl(short handle) { cust_ = FileHandle::Borrow(handle > 0 ? handle : 0); }
void CBaseCreditCheck::SetOInvHdl(short handle) { openItems_ = FileHandle::Borrow(handle > 0 ? handle : 0); }
void CBaseCreditCheck::SetOIHdHdl(short handle) { headers_ = FileHandle::Borrow(handle > 0 ? handle : 0); }

void CBaseCreditCheck::SetSysPref(const TagSystemPref* sys) {
  // Copied, so later changes to the caller's preferences have no effect here; null keeps the
  // present ones.
  if (sys) std::memcpy(&sys_, sys, sizeof sys_);
}

// Brings the code into its stored form and reads the record. A null or blank code leaves no
// customer set, and the result is false.
bool CBaseCreditCheck::SetCustNo(const char* customer) {
  std::memset(custNo_, 0, sizeof custNo_);
  if (customer && !PkTextIsBlank(customer)) {
    char trimmed[64] = {};
    std::snprintf(trimmed, sizeof trimmed, "%s", customer);
    PkTextTrimRight(trimmed);
    CodeStoredForm(custNo_, trimmed, kCustVendCodeChars);
  }
  return ReadCust();
}

// True means open here, whereas the two functions below return a status, with 0 for open.
bool CBaseCreditCheck::OpenCustomerTable() {
  if (cust_.IsOpen()) return true;
  return cust_.Open(kCustomerFile, nx::kModeNormal, OpenReport::kAll) == nx::kOk;
}

int CBaseCreditCheck::OpenOInvoiceTable() {
  if (openItems_.IsOpen()) return 0;
  return openItems_.Open(kOIFileReceivables, nx::kModeNormal, OpenReport::kAll);
}

int CBaseCreditCheck::OpenOInvoHdrTable() {
  if (headers_.IsOpen()) return 0;
  return headers_.Open(kOIHdrFileReceivables, nx::kModeNormal, OpenReport::kAll);
}

bool CBaseCreditCheck::ReadCust() {
  std::memset(&customer_, 0, sizeof customer_);
  if (!custNo_[0]) return false;
  if (!OpenCustomerTable()) return false;
  // The handle may be the caller's, who must find it on the same record afterwards.
  CBtrPos pos(cust_.get());
  pos.Save(kCustVendKeyCode);
  char key[kKeyBufferSize] = {};
  std::memcpy(key, custNo_, sizeof custNo_);
  int st = NxRead(nx::kOpGetEqual, cust_.get(), key, &customer_, sizeof customer_);
  pos.Restore();
  if (st != nx::kOk) {
    MsgDbError(st, 0, nx::kOpGetEqual, kCustomerFile, 0);
    // Clearing the code as well makes both checks return false from here on, so they do not judge
    // an empty record.
    std::memset(custNo_, 0, sizeof custNo_);
    std::memset(&customer_, 0, sizeof customer_);
    return false;
  }
  return true;
}

int CBaseCreditCheck::CalcOpenInvNoPosted(double* total, const char* invoice, int32_t date) {
  *total = 0;
  CBtrPos pos(openItems_.get());
  pos.Save(kOIKeyKind);
  char key[kKeyBufferSize] = {};
  std::memcpy(key, custNo_, sizeof custNo_);
  TagOpenInvoice item{};
  char current[kOICodeSize] = {};
  bool have = false, passOver = false;
  double amount = 0, discount = 0;
  int32_t due = 0;
  const int32_t since = PkDayNumber(date);
  // Adds the finished invoice to the total. The date test uses the due date of the invoice's first
  // item, as due is set just when a new invoice begins.
  auto close = [&] {
    if (have && !passOver && PkDayNumber(due) >= since) *total += amount - discount;
  };
  // With zeros after the code, the key lands on the customer's first item.
  int st = NxRead(nx::kOpGetGreaterOrEqual, openItems_.get(), key, &item, sizeof item);
  while (st == nx::kOk && std::memcmp(item.code, custNo_, kCodeChars) == 0) {
    // Items of one invoice must come one after another, since a change of number closes the sum.
    if (!have || std::memcmp(item.invoiceNumber, current, kCodeChars) != 0) {
      close();
      std::memcpy(current, item.invoiceNumber, sizeof current);
      have = true;
      passOver = SameNumber(item.invoiceNumber, sizeof item.invoiceNumber, invoice);
      amount = discount = 0;
      due = item.dueDate;
    }
    // Posted items are left out because the caller adds this total to customer_.balance.
    if (item.source != kOISourcePosted && item.source != kOISourcePostedF) {
      if (item.type == kOITypeInvoice || item.type == kOITypeDebitMemo || item.type == kOITypeFinanceCharge) {
        amount += item.amount;
      } else {
        amount -= item.amount;
        discount += item.discountTaken;
      }
    }
    st = NxRead(nx::kOpGetNext, openItems_.get(), key, &item, sizeof item);
  }
  // No change of number follows the last invoice, so it is closed here. If there were no items,
  // have is false and nothing is added.
  close();
  pos.Restore();
  return 0;
}

// Settles a broken rule. keptMode and sticks belong to that rule alone, so an answer for the
// credit limit does not answer for past-due invoices. Until an answer sticks, the caller's mode is
// taken anew at each call.
void CBaseCreditCheck::Decide(int mode, int32_t* keptMode, bool* sticks,
                              bool (CBaseCreditCheck::*screen)(int, bool*)) {
  problem_ = kCreditRuleBroken;
  if (!*sticks) *keptMode = mode;
  // These modes need no screen. Once Override has been chosen with Yes in a batch, the kept mode
  // is kCreditModeGoOn, and the next customer who breaks the rule passes here unasked.
  if (*keptMode <= kCreditModeGoOn) {
    action_ = *keptMode == kCreditModeGoOn ? kCreditGoOn : kCreditStop;
    return;
  }
  bool stick = false;
  const bool goOn = (this->*screen)(*keptMode, &stick);
  action_ = goOn ? kCreditGoOn : kCreditStop;
  // Outside a batch an answer holds for this one check.
  if (stick && batch_) {
    *sticks = true;
    *keptMode = goOn ? kCreditModeGoOn : kCreditModeStop;
  }
}

bool CBaseCreditCheck::CustAvailableCreditOk(double amount, const char* invoice, int mode) {
  // Stays so on the early returns, which leave action_ from an earlier check: read action_ after a
  // true result.
  problem_ = kCreditNotChecked;
  if (!custNo_[0]) return false;
  if (OpenOInvoiceTable() != 0) return false;
  double unposted = 0;
  CalcOpenInvNoPosted(&unposted, invoice, 0);
  const double balance = customer_.balance + unposted;
  // Kept for CreditLimitScreen, which Decide calls without these figures.
  shownLimit_ = customer_.creditLimit;
  shownBalance_ = balance;
  // Using up the limit exactly is allowed. With a limit of 1000.00, a balance of 700.00 and 200.00
  // unposted, 100.00 is left: a sale of 100.00 passes, one of 100.01 breaks the rule.
  if (PkCompare(customer_.creditLimit - balance, amount) >= 0) {
    problem_ = kCreditWithinRule;
    action_ = kCreditGoOn;
    return true;
  }
  Decide(mode, &creditMode_, &creditSticks_, &CBaseCreditCheck::CreditLimitScreen);
  return true;
}

bool CBaseCreditCheck::CustPastDueInvoicesOk(const char* invoice, int mode) {
  problem_ = kCreditNotChecked;
  if (!custNo_[0]) return false;
  const int32_t today = PkDayNumber(TodayDate());
  if (OpenOInvoHdrTable() != 0) return false;
  CBtrPos pos(headers_.get());
  pos.Save(kOIHdrKeyCodeBalance);
  char key[kKeyBufferSize] = {};
  std::memcpy(key, custNo_, sizeof custNo_);
  // The key holds the balance after the code, so starting at 0.001 skips the customer's headers
  // with a zero or negative balance: one at 0.00 is passed over, one at 0.01 is read.
  std::memcpy(key + sizeof custNo_, &kPastDueMinimumBalance, sizeof kPastDueMinimumBalance);
  TagOpenInvoiceHdr header{};
  bool pastDue = false;
  int st = NxRead(nx::kOpGetGreaterOrEqual, headers_.get(), key, &header, sizeof header);
  while (st == nx::kOk && std::memcmp(header.code, custNo_, kCodeChars) == 0) {
    // The balance key counts discounts taken as owed: an invoice settled by a
    // payment and its discount owes nothing. A header without a due date is
    // never late.
    const bool owes = PkIsPositive(PkRound(header.balance - header.discountsTaken));
    // One late invoice is enough. An invoice due today is not late yet, and the invoice of the
    // sale itself does not count against it.
    if (owes && !SameNumber(header.invoiceNumber, sizeof header.invoiceNumber, invoice) && header.dueDate != 0 &&
        PkDayNumber(header.dueDate) < today) {
      pastDue = true;
      break;
    }
    st = NxRead(nx::kOpGetNext, headers_.get(), key, &header, sizeof header);
  }
  // Running out of headers is the normal end. Another status is shown and treated as past due, so
  // a failed read does not let the customer through unasked.
  if (st != nx::kOk && st != nx::kKeyNotFound && st != nx::kEndOfFile) {
    MsgDbError(st, 0, nx::kOpGetGreaterOrEqual, kOIHdrFileReceivables, 0);
    pastDue = true;
  }
  if (!pastDue) {
    problem_ = kCreditWithinRule;
    action_ = kCreditGoOn;
  } else {
    Decide(mode, &pastDueMode_, &pastDueSticks_, &CBaseCreditCheck::PastDueScreen);
  }
  // Comes after Decide because View on the past-due screen lists through this same handle and may
  // move it.
  pos.Restore();
  return true;
}

bool CBaseCreditCheck::CreditLimitScreen(int mode, bool* sticks) {
  const bool error = mode != kCreditModeWarn;
  const bool noOverride = sys_.options[kSysOptCreditOverride] == 'N';
  CreditScreen s(CreditLimitBindings());
  // Must be set before Buttons, which copies it into the fields in a batch.
  s.help = error ? kMsgCreditLimitErrorBatch : kMsgCreditLimitWarnBatch;
  std::memcpy(s.customer, custNo_, sizeof s.customer);
  // Declared here so that the texts last until RunCreditScreen has returned.
  char limit[32], balance[32], available[32];
  std::snprintf(limit, sizeof limit, "$%12.2f", shownLimit_);
  std::snprintf(balance, sizeof balance, "%12.2f", std::fabs(shownBalance_));
  std::snprintf(available, sizeof available, "%12.2f", std::fabs(shownLimit_ - shownBalance_));
  s.buttons = {kCreditFieldGoOn, kCreditFieldStop, kCreditFieldView, kCreditFieldHelp};
  s.Buttons(kCreditFieldGoOn, kCreditFieldStop, kCreditFieldView, kCreditFieldSticks, error, noOverride, batch_);
  s.Field(kCreditFieldLimit)->choices = limit;
  s.Field(kCreditFieldBalance)->choices = balance;
  s.Field(kCreditFieldAvailable)->choices = available;
  s.Field(kCreditFieldCustomer)->choices = custNo_;
  return RunCreditScreen(ScreenName(true, mode, batch_, noOverride), &s, kCreditFieldGoOn, kCreditFieldSticks, batch_,
                         sticks);
}

bool CBaseCreditCheck::PastDueScreen(int mode, bool* sticks) {
  const bool error = mode != kCreditModeWarn;
  const bool noOverride = sys_.options[kSysOptCreditOverride] == 'N';
  CreditScreen s(PastDueBindings());
  s.help = error ? kMsgPastDueErrorBatch : kMsgPastDueWarnBatch;
  // View reuses the file this check has open; the credit-limit screen leaves the handle at 0.
  s.headerHandle = headers_.get();
  std::memcpy(s.customer, custNo_, sizeof s.customer);
  s.Field(kPastDueFieldCustomer)->choices = custNo_;
  s.buttons = {kPastDueFieldGoOn, kPastDueFieldStop, kPastDueFieldView, kPastDueFieldHelp};
  s.Buttons(kPastDueFieldGoOn, kPastDueFieldStop, kPastDueFieldView, kPastDueFieldSticks, error, noOverride, batch_);
  return RunCreditScreen(ScreenName(false, mode, batch_, noOverride), &s, kPastDueFieldGoOn, kPastDueFieldSticks,
                         batch_, sticks);
}

// True just when the right password was typed; Esc or a window that does not open gives false, and
// the caller then stays on its screen.
bool CreditOverridePassword() {
  PasswordScreen s;
  if (!s.Open(kCreditPasswordField, kColorKindCredit, kWindowTop, kWindowLeft, kWindowTop + kWindowRows - 1,
              kWindowLeft + kWindowColumns - 1, "RSCRCHKPASSWORD"))
    return false;
  TagForm& form = s.form;
  ScreenKeysInit(&form.keys, kKeysF10Continue, 0);
  PkKeyBind(&form.keys, kPkKeyF10, PasswordCheck);
  PkKeyFinish(&form.keys);
  // The typed password is wiped before the form ends.
  form.leaveRoutine = PasswordLeave;
  s.RunAndClose();
  return s.accepted;
}

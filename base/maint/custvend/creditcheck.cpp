#include "maint/custvend/creditcheck.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/msgscreens.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/users.h"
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
constexpr int kCodeChars = kOICodeSize - 1;
constexpr double kPastDueMinimumBalance = 0.001;

// The window of every credit screen.
constexpr int kWindowTop = 4, kWindowLeft = 7, kWindowRows = 15, kWindowColumns = 72;
constexpr int kColorKindCredit = 3;

// Trimmed copies compare equal: the invoice of the sale against an open item's.
bool SameNumber(const char* stored, size_t width, const char* given) {
  if (!given) return false;
  char a[64] = {}, b[64] = {};
  std::memcpy(a, stored, std::min(width, sizeof a - 1));
  std::snprintf(b, sizeof b, "%s", given);
  PkTextTrim(a);
  PkTextTrim(b);
  return b[0] && std::strcmp(a, b) == 0;
}

int32_t TodayDate() {
  int32_t d = PkProgramDate();
  return d ? d : PkToday();
}

// ---- Screens -------------------------------------------------------------------------

struct CreditScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields;
  std::vector<int> buttons;     // field numbers of the choices
  int chosen = 0;               // the choice that ended the screen, 0 after Esc
  int help = 0;
  int16_t headerHandle = 0;     // ZORAROH of the past-due check; 0: View opens it
  char customer[kOICodeSize] = {};
};

struct PasswordScreen : PkFormController {
  TagForm form{};
  FieldTableEntry fields[2]{};
  bool accepted = false;
};

FieldTableEntry DisplayField(uint8_t number, uint8_t row, uint8_t column, const char* picture) {
  FieldTableEntry e{};
  e.number = number;
  e.row = row;
  e.column = column;
  std::snprintf(e.format, sizeof e.format, "%s", picture);
  e.mode = kPkModeDisplay;
  e.options = kPkOptNoLookup;
  return e;
}

FieldTableEntry ChoiceField(uint8_t number, uint8_t row, uint8_t column, const char* choice) {
  FieldTableEntry e{};
  e.number = number;
  e.row = row;
  e.column = column;
  std::snprintf(e.format, sizeof e.format, "%%-%dsm", static_cast<int>(std::strlen(choice)) - 1 + 1);
  e.choices = choice;
  e.options = kPkOptNoLookup;
  return e;
}

FieldTableEntry YesNoField(uint8_t number, uint8_t row, uint8_t column, bool shown) {
  FieldTableEntry e{};
  e.number = number;
  e.row = row;
  e.column = column;
  std::snprintf(e.format, sizeof e.format, "%%-3s");
  e.choices = "\x01No,Yes";
  e.options = kPkOptNoLookup;
  e.mode = shown ? kPkModeInput : kPkModeHidden;
  return e;
}

// The customer's overdue open invoices; the credit-limit screens have no
// header file open and open ZORAROH here.
void ViewOpenInvoices(int16_t headerHandle, const char* customer) {
  FileHandle headers;
  if (headers.Use(headerHandle > 0 ? headerHandle : 0, kOIHdrFileReceivables, nx::kModeNormal, OpenReport::kAll))
    return;
  TagOpenInvoiceHdr chosen{};
  FlyCustOpenInvoices(customer, 1, headers.get(), &chosen, 5, 5, 12, 70, kOIHdrFileReceivables);
}

int32_t PasswordCheck(TagForm* form) {
  PasswordScreen* s = PkController<PasswordScreen>(form);
  if (!s) return kPkStay;
  char typed[64] = {};
  PkFieldGet(s->fields, kCreditPasswordField, typed, sizeof typed);
  const bool ok = OverridePasswordCheck(typed);
  std::memset(typed, 0, sizeof typed);
  if (ok) {
    s->accepted = true;
    return kPkEnd;
  }
  MsgShow(kMsgCreditPasswordWrong, kMsgOwnHelp);
  PkFieldSet(s->fields, kCreditPasswordField, "");
  PkFieldCursor(s->fields, kCreditPasswordField);
  return kPkCursorPlaced;
}

// Leaving the field checks too, unless F10 (which checks itself), Up or Down.
int32_t PasswordFieldExit(TagForm* form) {
  const int32_t key = form->lastKey;
  if (key == kPkKeyF10 || key == kPkKeyUp || key == kPkKeyDown) return kPkGoOn;
  return PasswordCheck(form);
}

int32_t CreditScreenChoice(TagForm* form) {
  CreditScreen* s = PkController<CreditScreen>(form);
  if (!s) return kPkGoOn;
  const int current = PkFieldCurrent(form);
  bool isChoice = false;
  for (int b : s->buttons) isChoice = isChoice || b == current;
  if (!isChoice) return kPkAccepted;
  const std::string text = PkFieldText(form->fields, current);
  if (text == "Help") {
    HelpShowContext(s->help);
    return kPkStay;
  }
  if (text == "View") {
    ViewOpenInvoices(s->headerHandle, s->customer);
    return kPkStay;
  }
  if (text == "Override" && !CreditOverridePassword()) return kPkStay;
  s->chosen = current;
  return kPkEnd;
}

// Runs one credit screen; true when it ended on the go-on choice. *sticks
// receives the batch yes/no field.
bool RunCreditScreen(const char* name, CreditScreen* s, int goOnField, int sticksField, bool batch, bool* sticks) {
  s->fields.push_back(FieldTableEntry{});
  TagForm& form = s->form;
  form.controller = s;
  PkSessionStart(&form);
  ScreenColorsGet(form.window.colors, kColorKindCredit);
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", name);
  PkWindowOpen(&form.window, kWindowTop, kWindowLeft, kWindowTop + kWindowRows - 1,
               kWindowLeft + kWindowColumns - 1, kPkFrameDouble, 1, 32, nullptr);
  PkWindowPrepare(&form.window);
  int first = 0;
  for (const auto& f : s->fields)
    if (f.number == goOnField && f.mode == kPkModeInput) first = goOnField;
  PkTemplateLoad(&form, s->fields.data(), first);
  ScreenKeysInit(&form.keys, 0, 0);
  PkKeyUnbind(&form.keys, kPkKeyF10);
  int k = PkKeyBind(&form.keys, kPkKeyEnter, CreditScreenChoice);
  if (k >= 0) form.keys.entries[k].flags[0] = 0;
  PkKeyFinish(&form.keys);
  PkFormRun(&form);
  const bool goOn = !PkFormEscaped(&form) && s->chosen == goOnField;
  if (sticks) *sticks = batch && !PkFormEscaped(&form) && FieldGetYN(s->fields.data(), sticksField) == 'Y';
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return goOn;
}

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

void CBaseCreditCheck::SetCustHdl(short handle) { cust_ = FileHandle::Borrow(handle > 0 ? handle : 0); }
void CBaseCreditCheck::SetOInvHdl(short handle) { openItems_ = FileHandle::Borrow(handle > 0 ? handle : 0); }
void CBaseCreditCheck::SetOIHdHdl(short handle) { headers_ = FileHandle::Borrow(handle > 0 ? handle : 0); }

void CBaseCreditCheck::SetSysPref(const TagSystemPref* sys) {
  if (sys) std::memcpy(&sys_, sys, sizeof sys_);
}

bool CBaseCreditCheck::SetCustNo(const char* customer) {
  std::memset(custNo_, 0, sizeof custNo_);
  if (customer && !PkTextIsBlank(customer)) {
    char trimmed[64] = {};
    std::snprintf(trimmed, sizeof trimmed, "%s", customer);
    PkTextTrimRight(trimmed);
    PkTextPadCopy(custNo_, trimmed, kCodeChars);
    custNo_[kCodeChars] = '\0';
  }
  return ReadCust();
}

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
  CBtrPos pos(cust_.get());
  pos.Save(kCustVendKeyCode);
  char key[kKeyBufferSize] = {};
  std::memcpy(key, custNo_, sizeof custNo_);
  int st = NxRead(nx::kOpGetEqual, cust_.get(), key, &customer_, sizeof customer_);
  pos.Restore();
  if (st != nx::kOk) {
    MsgDbError(st, 0, nx::kOpGetEqual, kCustomerFile, 0);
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
  auto close = [&] {
    if (have && !passOver && PkDayNumber(due) >= since) *total += amount - discount;
  };
  int st = NxRead(nx::kOpGetGreaterOrEqual, openItems_.get(), key, &item, sizeof item);
  while (st == nx::kOk && std::memcmp(item.code, custNo_, kCodeChars) == 0) {
    if (!have || std::memcmp(item.invoiceNumber, current, kCodeChars) != 0) {
      close();
      std::memcpy(current, item.invoiceNumber, sizeof current);
      have = true;
      passOver = SameNumber(item.invoiceNumber, sizeof item.invoiceNumber, invoice);
      amount = discount = 0;
      due = item.dueDate;
    }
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
  close();
  pos.Restore();
  return 0;
}

void CBaseCreditCheck::Decide(int mode, int32_t* keptMode, bool* sticks,
                              bool (CBaseCreditCheck::*screen)(int, bool*)) {
  problem_ = kCreditRuleBroken;
  if (!*sticks) *keptMode = mode;
  if (*keptMode <= kCreditModeGoOn) {
    action_ = *keptMode == kCreditModeGoOn ? kCreditGoOn : kCreditStop;
    return;
  }
  bool stick = false;
  const bool goOn = (this->*screen)(*keptMode, &stick);
  action_ = goOn ? kCreditGoOn : kCreditStop;
  if (stick && batch_) {
    *sticks = true;
    *keptMode = goOn ? kCreditModeGoOn : kCreditModeStop;
  }
}

bool CBaseCreditCheck::CustAvailableCreditOk(double amount, const char* invoice, int mode) {
  problem_ = kCreditNotChecked;
  if (!custNo_[0]) return false;
  if (OpenOInvoiceTable() != 0) return false;
  double unposted = 0;
  CalcOpenInvNoPosted(&unposted, invoice, 0);
  const double balance = customer_.balance + unposted;
  shownLimit_ = customer_.creditLimit;
  shownBalance_ = balance;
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
  std::memcpy(key + sizeof custNo_, &kPastDueMinimumBalance, sizeof kPastDueMinimumBalance);
  TagOpenInvoiceHdr header{};
  bool pastDue = false;
  int st = NxRead(nx::kOpGetGreaterOrEqual, headers_.get(), key, &header, sizeof header);
  while (st == nx::kOk && std::memcmp(header.code, custNo_, kCodeChars) == 0) {
    // A header without a due date is never late.
    if (!SameNumber(header.invoiceNumber, sizeof header.invoiceNumber, invoice) && header.dueDate != 0 &&
        PkDayNumber(header.dueDate) < today) {
      pastDue = true;
      break;
    }
    st = NxRead(nx::kOpGetNext, headers_.get(), key, &header, sizeof header);
  }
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
  pos.Restore();
  return true;
}

bool CBaseCreditCheck::CreditLimitScreen(int mode, bool* sticks) {
  const bool error = mode != kCreditModeWarn;
  const bool noOverride = sys_.options[kSysOptCreditOverride] == 'N';
  CreditScreen s;
  s.help = error ? kMsgCreditLimitErrorBatch : kMsgCreditLimitWarnBatch;
  std::memcpy(s.customer, custNo_, sizeof s.customer);
  char limit[32], balance[32], available[32];
  std::snprintf(limit, sizeof limit, "$%12.2f", shownLimit_);
  std::snprintf(balance, sizeof balance, "%12.2f", std::fabs(shownBalance_));
  std::snprintf(available, sizeof available, "%12.2f", std::fabs(shownLimit_ - shownBalance_));
  s.fields.push_back(DisplayField(kCreditFieldLimit, 3, 30, "%-13s"));
  s.fields.push_back(DisplayField(kCreditFieldBalance, 4, 31, "%-12s"));
  s.fields.push_back(DisplayField(kCreditFieldAvailable, 5, 31, "%-12s"));
  s.fields.push_back(DisplayField(kCreditFieldCustomer, 1, 30, "%-10s"));
  s.fields.push_back(ChoiceField(kCreditFieldGoOn, 11, 4, error ? "\x01Override" : "\x01" "Continue"));
  s.fields.push_back(ChoiceField(kCreditFieldStop, 11, 18, "\x01Stop"));
  s.fields.push_back(ChoiceField(kCreditFieldView, 11, 28, "\x01View"));
  s.fields.push_back(ChoiceField(kCreditFieldHelp, 11, 38, "\x01Help"));
  s.fields.push_back(YesNoField(kCreditFieldSticks, 9, 50, batch_));
  s.buttons = {kCreditFieldGoOn, kCreditFieldStop, kCreditFieldView, kCreditFieldHelp};
  for (auto& f : s.fields)
    if (batch_ && (f.number == kCreditFieldGoOn || f.number == kCreditFieldStop || f.number == kCreditFieldView))
      f.help = static_cast<int16_t>(s.help);
  for (auto& f : s.fields) {
    if (f.number == kCreditFieldLimit) f.choices = limit;
    if (f.number == kCreditFieldBalance) f.choices = balance;
    if (f.number == kCreditFieldAvailable) f.choices = available;
    if (f.number == kCreditFieldCustomer) f.choices = custNo_;
  }
  const char* name = ScreenName(true, mode, batch_, noOverride);
  if (error && noOverride) {
    for (auto& f : s.fields)
      if (f.number == kCreditFieldGoOn) f.mode = kPkModeDisplay;
  }
  return RunCreditScreen(name, &s, kCreditFieldGoOn, kCreditFieldSticks, batch_, sticks);
}

bool CBaseCreditCheck::PastDueScreen(int mode, bool* sticks) {
  const bool error = mode != kCreditModeWarn;
  const bool noOverride = sys_.options[kSysOptCreditOverride] == 'N';
  CreditScreen s;
  s.help = error ? kMsgPastDueErrorBatch : kMsgPastDueWarnBatch;
  s.headerHandle = headers_.get();
  std::memcpy(s.customer, custNo_, sizeof s.customer);
  s.fields.push_back(DisplayField(kPastDueFieldCustomer, 1, 30, "%-10s"));
  s.fields.back().choices = custNo_;
  s.fields.push_back(ChoiceField(kPastDueFieldStop, 11, 18, "\x01Stop"));
  s.fields.push_back(ChoiceField(kPastDueFieldView, 11, 28, "\x01View"));
  s.fields.push_back(ChoiceField(kPastDueFieldHelp, 11, 38, "\x01Help"));
  s.fields.push_back(ChoiceField(kPastDueFieldGoOn, 11, 4, error ? "\x01Override" : "\x01" "Continue"));
  s.fields.push_back(YesNoField(kPastDueFieldSticks, 9, 50, batch_));
  s.buttons = {kPastDueFieldGoOn, kPastDueFieldStop, kPastDueFieldView, kPastDueFieldHelp};
  for (auto& f : s.fields)
    if (batch_ && (f.number == kPastDueFieldGoOn || f.number == kPastDueFieldStop || f.number == kPastDueFieldView))
      f.help = static_cast<int16_t>(s.help);
  if (error && noOverride) {
    for (auto& f : s.fields)
      if (f.number == kPastDueFieldGoOn) f.mode = kPkModeDisplay;
  }
  const char* name = ScreenName(false, mode, batch_, noOverride);
  return RunCreditScreen(name, &s, kPastDueFieldGoOn, kPastDueFieldSticks, batch_, sticks);
}

bool CreditOverridePassword() {
  PasswordScreen s;
  TagForm& form = s.form;
  form.controller = &s;
  FieldTableEntry& f = s.fields[0];
  f.number = kCreditPasswordField;
  f.row = 2;
  f.column = 20;
  std::snprintf(f.format, sizeof f.format, "%%-14sP");
  f.options = kPkOptNoLookup;
  f.exitRoutine = PasswordFieldExit;
  PkSessionStart(&form);
  ScreenColorsGet(form.window.colors, kColorKindCredit);
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSCRCHKPASSWORD");
  PkWindowOpen(&form.window, kWindowTop, kWindowLeft, kWindowTop + kWindowRows - 1,
               kWindowLeft + kWindowColumns - 1, kPkFrameDouble, 1, 32, nullptr);
  PkWindowPrepare(&form.window);
  PkTemplateLoad(&form, s.fields, kCreditPasswordField);
  ScreenKeysInit(&form.keys, kKeysF10Continue, 0);
  PkKeyBind(&form.keys, kPkKeyF10, PasswordCheck);
  PkKeyFinish(&form.keys);
  PkFormRun(&form);
  PkFieldSet(s.fields, kCreditPasswordField, "");
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return s.accepted;
}

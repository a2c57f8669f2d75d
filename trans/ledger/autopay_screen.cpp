/*
 * Runs the automatic payments screen: open invoices are selected, listed for changes to discount,
 * payment and choice, and turned into payments. AutoPayRun opens the session and AutoPayScreen
 * runs the form, whose callbacks reach AutoPayScreenState through the form's controller. The grid
 * works on copies of the engine's lines, and each change is written back, so the list can be
 * rebuilt from the session at any time. The selection screen edits the settings inside the same
 * session, and AutoPayReselect puts them back when it is left with Esc. Generating first verifies
 * the payments, then asks for check numbers when checks are manual, and only then creates the
 * payments.
 */
#include "ledger/autopay_screen.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "core/auditlog.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/users.h"
#include "ledger/ledger_engine.h"
#include "ledger/op_status_hook.h"
#include "lookups/flycustvend.h"
#include "lookups/flyrestricted.h"
#include "maint/cash/openinv_balance_screen.h"
#include "panelkit/boxes.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/account_record.h"
#include "records/custvend_record.h"

namespace {

// Field numbers start at 1 and table entries at 0, so field n is entry n - 1: kHCaption, 7, stands
// in header[6]. The tables are declared with one entry more than they have fields, and that last
// one stays as initialized.
enum HeaderField { kHDate = 1, kHBank, kHOrder, kHCash, kHTotal, kHLeft, kHCaption };
enum LineField { kLVendor = 1, kLDate, kLInvoice, kLBalance, kLAvailable, kLDiscount, kLPayment, kLChosen };
enum SelectField { kSBy = 1, kSThrough, kSRank, kSFrom, kSTo, kSPayDate, kSChecks, kSBank, kSMode, kSAmount,
                   kSNotApplicable, kSPartial, kSCredits };
enum CheckField { kCCount = 1 };
enum CheckLine { kCVendor = 1, kCName, kCAmount, kCNumber };

// The limit itself is still accepted; only a larger amount is refused.
constexpr double kAmountLimit = 999999999999.0;
constexpr int kMsgDateInvalid = 13;
constexpr char kPositiveRefused[] = "Current field cannot contain a positive value.";

// One choice of an option field: its code, its text and the value the
// session keeps.
struct Option {
  char code;
  const char* text;
  int32_t value;
};
struct OptionTable {
  const Option* items;
  int count;
  std::string choices;  // the field's choice list
};

template <int N>
OptionTable Options(const Option (&items)[N]) {
  // The choice list is the byte 1 and then the texts joined by commas; kYesNo gives "Yes,No" after
  // that byte. The order of the items is thus the order of the field's choices.
  OptionTable t{items, N, "\x01"};
  for (int i = 0; i < N; ++i) t.choices += std::string(i ? "," : "") + items[i].text;
  return t;
}

constexpr Option kSelectBy[] = {{'D', "Due Date", kAutoPayByDueDate}, {'S', "Discount Date", kAutoPayByDiscountDate}};
// The values index the three rank tables below, so an entry added or moved here needs the same
// change there.
constexpr Option kRankBy[] = {{'C', "Vendor Code", 0}, {'N', "Vendor Name", 1}, {'T', "Territory", 2},
                              {'V', "Vendor Type", 3}, {'Z', "Zip Code", 4},    {'A', "Account", 5}};
constexpr Option kChecks[] = {{'M', "Manual", kAutoPayManual}, {'C', "Computer", kAutoPayPrinted}};
constexpr Option kModes[] = {{'A', "Account balance", kAutoPayAccountBalance},
                             {'F', "Fixed limit", kAutoPayFixedLimit},
                             {'N', "No limit", kAutoPayNoLimit}};
constexpr Option kYesNo[] = {{'Y', "Yes", 1}, {'N', "No", 0}};
constexpr Option kOrders[] = {{'D', "Due Date", kAutoPaySortDueDate},
                              {'S', "Discount Date", kAutoPaySortDiscountDate},
                              {'V', "Vendor Code", kAutoPaySortVendor}};

// Each table is built on first use and then kept to the end of the program, because the field
// tables are given a pointer into its choice text.
const OptionTable& SelectByTable() { static const OptionTable t = Options(kSelectBy); return t; }
const OptionTable& RankTable() { static const OptionTable t = Options(kRankBy); return t; }
const OptionTable& ChecksTable() { static const OptionTable t = Options(kChecks); return t; }
const OptionTable& ModeTable() { static const OptionTable t = Options(kModes); return t; }
const OptionTable& YesNoTable() { static const OptionTable t = Options(kYesNo); return t; }
const OptionTable& OrderTable() { static const OptionTable t = Options(kOrders); return t; }

// Choices count from 1: choice 2 of the yes/no table gives items[1], value 0. A choice outside the
// table counts as the first item.
int32_t OptionValue(const OptionTable& t, const FieldTableEntry* table, int field) {
  const int choice = PkChoiceGet(table, field);
  return choice >= 1 && choice <= t.count ? t.items[choice - 1].value : t.items[0].value;
}
// A value the table does not hold leaves the field as it was.
void OptionSet(const OptionTable& t, FieldTableEntry* table, int field, int32_t value) {
  for (int i = 0; i < t.count; ++i)
    if (t.items[i].value == value) PkChoiceSet(table, field, i + 1);
}

// The range pictures by rank kind, and where a vendor record keeps each.
constexpr const char* kRankPictures[] = {"%-10sC", "%-40s", "%-5s", "%-5sC", "ccccc-cccc", "%-10sC"};
// Places and lengths within TagCustVend by rank value: rank 2, the territory, is 5 characters at
// byte 52. They must follow any change to that record's layout.
constexpr int kRankOffsets[] = {0, 350, 52, 58, 575, 707};
constexpr int kRankWidths[] = {10, 40, 5, 5, 10, 10};

// Moves backwards skip the checks of the exit routines, so that a wrong entry does not keep the
// user from going back to an earlier field.
bool GoingBack(const TagForm* form) {
  return form->lastKey == kPkKeyUp || form->lastKey == kPkKeyShiftTab || form->lastKey == kPkKeyPgUp;
}

// ---- The screen state -------------------------------------------------------------

struct AutoPayScreenState : PkFormController {
  AutoPaySession* session = nullptr;
  // Cleared by PayStart, which then does not select again when the form starts over after F7.
  bool first = true;
  bool selectFirst = false;
  int order = kAutoPaySortDueDate;
  // The sum of the payments on the selected lines. AutoPayListFill builds it and TotalChange
  // carries it on; left is always worked out from it.
  double total = 0;
  double left = 0;

  TagForm form{};
  FieldTableEntry header[kHCaption + 1]{};
  FieldTableEntry grid[kLChosen + 1]{};
  // A deque, because the grid rows point at its elements and adding at the end does not move the
  // ones already there.
  std::deque<AutoPayLine> lines;  // the rows' own copies
  AuditLog audit;
  bool generated = false;

  AutoPayLine* Current() { return static_cast<AutoPayLine*>(PkGridRowPayload(grid)); }
  // In vendor order the lines show the date the invoices were selected by.
  bool DiscountDates() const {
    return order == kAutoPaySortDiscountDate ||
           (order == kAutoPaySortVendor && session->selectBy == kAutoPayByDiscountDate);
  }
  // Works out what is left from the session's cash and allows F10 only while the total is not zero
  // after rounding.
  void TotalsShow() {
    left = session->cashAvailable - total;
    PkFieldSetNumber(header, kHCash, session->cashAvailable);
    PkFieldSetNumber(header, kHTotal, total);
    PkFieldSetNumber(header, kHLeft, left);
    PkKeyEnable(&form.keys, kPkKeyF10, PkRound(total) != 0);
    PkFieldRedisplay(header, 0);
  }
  void TotalChange(double by) {
    // Rounded at each step, so that small errors of the doubles do not add up over many changes.
    total = PkRound(total + by);
    TotalsShow();
  }
};

AutoPayScreenState* Of(TagForm* form) { return PkController<AutoPayScreenState>(form); }

// ---- The selection screen ---------------------------------------------------------

struct SelectScreen : PkFormController {
  AutoPayScreenState* owner = nullptr;
  TagForm form{};
  FieldTableEntry fields[kSCredits + 1]{};
  std::string from, to;  // the range texts as typed
  bool accepted = false;

  AutoPaySession* S() { return owner->session; }
  int32_t Rank() { return OptionValue(RankTable(), fields, kSRank); }
  // Brings the amount fields in line with the mode: the amount or "N/A" is shown, the amount can
  // be typed only for a fixed limit, and partial payments are closed without a limit. For the
  // account balance the amount is filled from the session, which is why BankExit calls this after
  // a new account.
  void ModeShow() {
    const int32_t mode = OptionValue(ModeTable(), fields, kSMode);
    PkFieldShow(fields, kSAmount, mode != kAutoPayNoLimit);
    PkFieldShow(fields, kSNotApplicable, mode == kAutoPayNoLimit);
    PkFieldState(fields, kSAmount, mode == kAutoPayFixedLimit ? kPkStateOpen : kPkStateProtected);
    PkFieldState(fields, kSPartial, mode == kAutoPayNoLimit ? kPkStateProtected : kPkStateOpen);
    if (mode == kAutoPayAccountBalance) PkFieldSetNumber(fields, kSAmount, S()->accountBalance);
    PkFieldRedisplay(fields, 0);
  }
  void RangePictures() {
    const int32_t rank = Rank();
    // A rank outside 0 to 5 uses the vendor code's picture.
    const char* picture = kRankPictures[rank >= 0 && rank <= 5 ? rank : 0];
    PkFieldFormatSet(fields, kSFrom, picture);
    PkFieldFormatSet(fields, kSTo, picture);
  }
};

SelectScreen* SelOf(TagForm* form) { return PkController<SelectScreen>(form); }

// Fills the fields from the session. The rank comes before the range pictures, which depend on it,
// and those before the range texts. ModeShow runs last, since it reads the mode field and may
// replace the amount.
int32_t SelectStart(TagForm* form) {
  SelectScreen* s = SelOf(form);
  if (!s) return kPkEnd;
  const AutoPaySession* a = s->S();
  FieldTableEntry* f = s->fields;
  OptionSet(SelectByTable(), f, kSBy, a->selectBy);
  PkFieldSetDate(f, kSThrough, a->throughDate);
  OptionSet(RankTable(), f, kSRank, a->rankBy);
  s->RangePictures();
  PkFieldSet(f, kSFrom, a->rankFrom);
  PkFieldSet(f, kSTo, a->rankTo);
  PkFieldSetDate(f, kSPayDate, a->paymentDate);
  OptionSet(ChecksTable(), f, kSChecks, a->checkKind);
  PkFieldSet(f, kSBank, a->bankAccount);
  OptionSet(ModeTable(), f, kSMode, a->amountMode);
  PkFieldSetNumber(f, kSAmount, a->cashAvailable);
  PkFieldSet(f, kSNotApplicable, "N/A");
  OptionSet(YesNoTable(), f, kSPartial, a->partialPayments ? 1 : 0);
  OptionSet(YesNoTable(), f, kSCredits, a->includeCredits ? 1 : 0);
  s->ModeShow();
  return kPkGoOn;
}

int32_t ThroughExit(TagForm* form) {
  SelectScreen* s = SelOf(form);
  if (!s || GoingBack(form)) return kPkGoOn;
  if (PkFieldDate(s->fields, kSThrough) != 0) return kPkGoOn;
  MsgShow(kMsgDateInvalid, kMsgOwnHelp);
  return kPkStay;
}

int32_t RankExit(TagForm* form) {
  SelectScreen* s = SelOf(form);
  if (!s) return kPkGoOn;
  // A rank field marked as changed clears the range even when the rank ends up the same. The new
  // rank goes into the session at once, so the next exit compares against it; leaving the screen
  // with Esc puts the old one back.
  if (s->Rank() != s->S()->rankBy || form->sections[0].fieldChanged) {
    // Another kind of range: what was typed for the old one means nothing now.
    PkFieldSet(s->fields, kSFrom, "");
    PkFieldSet(s->fields, kSTo, "");
    s->RangePictures();
    s->S()->rankBy = s->Rank();
    PkFieldRedisplay(s->fields, 0);
  }
  return kPkGoOn;
}

// Refuses an empty date and one whose period is closed or not current. Both the field's exit and
// F10 ask this, as F10 can be pressed without passing through the field.
bool PayDateOk(SelectScreen* s) {
  const int32_t date = PkFieldDate(s->fields, kSPayDate);
  if (date == 0) {
    MsgShow(kMsgDateInvalid, kMsgOwnHelp);
    return false;
  }
  PeriodInfo p{};
  return PeriodInfoGet(kPeriodShowOutside | kPeriodRefuseClosed | kPeriodRefuseNotCurrent, date, &p) == 0;
}

int32_t PayDateExit(TagForm* form) {
  SelectScreen* s = SelOf(form);
  if (!s || GoingBack(form)) return kPkGoOn;
  return PayDateOk(s) ? kPkGoOn : kPkStay;
}

// The account goes into the session here, before F10. One the engine refuses keeps the cursor in
// the field.
int32_t BankExit(TagForm* form) {
  SelectScreen* s = SelOf(form);
  if (!s || GoingBack(form)) return kPkGoOn;
  if (AutoPaySetCheckAcct(s->S(), PkFieldText(s->fields, kSBank).c_str()) != 0) return kPkStay;
  s->ModeShow();
  return kPkGoOn;
}

int32_t ModeExit(TagForm* form) {
  SelectScreen* s = SelOf(form);
  if (s) s->ModeShow();
  return kPkGoOn;
}

int32_t SelectLookup(TagForm* form) {
  SelectScreen* s = SelOf(form);
  if (!s) return kPkStay;
  const int field = PkFieldCurrent(form);
  const std::string start = PkFieldText(s->fields, field);
  if (field == kSBank) {
    TagAccount chosen{};
    if (!FlyBankAccounts(start.c_str(), s->S()->handles[kAutoPayAccount], &chosen, 4, 31, 8, 45, nullptr))
      return kPkStay;
    PkFieldSet(s->fields, kSBank, FieldTrimmedOf(chosen.accountNumber, 11).c_str());
    PkFieldRedisplay(s->fields, kSBank);
    // A picked account goes through the same check as a typed one, and the lookup counts as
    // accepted only if it passes.
    return BankExit(form) == kPkGoOn ? kPkAccepted : kPkStay;
  }
  if (field != kSFrom && field != kSTo) return kPkStay;
  TagCustVend v{};
  if (!FlyVendors(start.c_str(), 0, s->S()->handles[kAutoPayVendor], &v, 4, 20, 10, 58, nullptr, 1)) return kPkStay;
  const int rank = s->Rank() >= 0 && s->Rank() <= 5 ? s->Rank() : 0;
  // The vendor list serves every kind of range; what goes into the field is the part of the chosen
  // vendor that the rank stands for, for rank 4 the 10 characters at byte 575.
  const char* value = reinterpret_cast<const char*>(&v) + kRankOffsets[rank];
  PkFieldSet(s->fields, field, FieldTrimmedOf(value, kRankWidths[rank] + 1).c_str());
  PkFieldRedisplay(s->fields, field);
  return kPkAccepted;
}

// Does all checks before the settings are copied from the fields; a failing one puts the cursor on
// its field and leaves the screen open.
int32_t SelectAccept(TagForm* form) {
  SelectScreen* s = SelOf(form);
  if (!s) return kPkStay;
  FieldTableEntry* f = s->fields;
  const std::string from = PkFieldText(f, kSFrom), to = PkFieldText(f, kSTo);
  // Only a range with both ends filled is compared, as plain text: from "SMITH" to "JONES" is
  // refused.
  if (!from.empty() && !to.empty() && from > to) {
    MsgShow(kMsgAutoPayRange, kMsgOwnHelp);
    PkFieldCursor(f, kSFrom);
    return kPkCursorPlaced;
  }
  if (!PayDateOk(s)) {
    PkFieldCursor(f, kSPayDate);
    return kPkCursorPlaced;
  }
  AutoPaySession* a = s->S();
  // Set again from the field, because F10 may come while a newly typed account has not been left
  // yet.
  if (AutoPaySetCheckAcct(a, PkFieldText(f, kSBank).c_str()) != 0) {
    PkFieldCursor(f, kSBank);
    return kPkCursorPlaced;
  }
  a->selectBy = OptionValue(SelectByTable(), f, kSBy);
  a->throughDate = PkFieldDate(f, kSThrough);
  a->rankBy = s->Rank();
  PkTextCopy(a->rankFrom, sizeof a->rankFrom, from.c_str());
  PkTextCopy(a->rankTo, sizeof a->rankTo, to.c_str());
  a->paymentDate = PkFieldDate(f, kSPayDate);
  a->checkKind = OptionValue(ChecksTable(), f, kSChecks);
  a->amountMode = OptionValue(ModeTable(), f, kSMode);
  // Without a limit the engine pays regardless of the cash; the header still
  // shows what the account holds.
  a->cashAvailable = a->amountMode == kAutoPayFixedLimit ? PkRound(PkFieldNumber(f, kSAmount)) : a->accountBalance;
  a->partialPayments = OptionValue(YesNoTable(), f, kSPartial) == 1 ? 1 : 0;
  a->includeCredits = OptionValue(YesNoTable(), f, kSCredits) == 1 ? 1 : 0;
  // A selection made on this screen replaces a preselection; SelectionChanged sees the cleared
  // text as a change when there was one.
  std::memset(a->preselect, 0, sizeof a->preselect);
  s->accepted = true;
  return kPkEnd;
}

FieldTableEntry OptionField(int number, const OptionTable& t, int16_t help) {
  return FieldMake(number, 0, 0, "%-15s", help, kPkOptNoLookup, kPkModeInput, t.choices.c_str());
}

void SelectTable(FieldTableEntry* f) {
  f[0] = OptionField(kSBy, SelectByTable(), 1195);
  f[1] = FieldMake(kSThrough, 0, 0, "nn/nn/nnnn", 1196, kPkOptNoLookup);
  f[1].exitRoutine = &ThroughExit;
  f[2] = OptionField(kSRank, RankTable(), 1197);
  f[2].exitRoutine = &RankExit;
  f[3] = FieldMake(kSFrom, 0, 0, "%-40s", 1198);
  f[4] = FieldMake(kSTo, 0, 0, "%-40s", 1199);
  f[5] = FieldMake(kSPayDate, 0, 0, "nn/nn/nnnn", 1201, kPkOptNoLookup);
  f[5].exitRoutine = &PayDateExit;
  f[6] = OptionField(kSChecks, ChecksTable(), 1200);
  f[7] = FieldMake(kSBank, 0, 0, "%-10sC", 1202);
  f[7].exitRoutine = &BankExit;
  f[8] = OptionField(kSMode, ModeTable(), 1203);
  f[8].exitRoutine = &ModeExit;
  f[9] = FieldMake(kSAmount, 0, 0, "%12.2f", 1204, kPkOptNoLookup);
  f[10] = FieldMake(kSNotApplicable, 0, 0, "%-3s", 1, 0, kPkModeDisplay);
  f[11] = OptionField(kSPartial, YesNoTable(), 1205);
  f[12] = OptionField(kSCredits, YesNoTable(), 1251);
}

// True when accepted with F10.
bool AutoPaySelectScreen(AutoPayScreenState* owner) {
  SelectScreen s;
  s.owner = owner;
  SelectTable(s.fields);
  TagForm& form = s.form;
  form.controller = &s;
  PkSessionStart(&form);
  // Tells the end of the routine whether a window has to be closed. Every failing step falls
  // through to that same end, and the session is ended in each case.
  bool shown = false;
  if (PkTemplateLoad(&form, s.fields, kSBy)) {
    ScreenColorsGet(form.window.colors, kColorsSubEntry);
    const int* w = kAutoPaySelectWindow;
    if (PkWindowOpen(&form.window, w[0], w[1], w[2], w[3], kPkFrameDouble, 1, 32, " Automatic Payments Selection ") ==
        0) {
      shown = true;
      std::snprintf(form.window.resource, sizeof form.window.resource, "%s", kAutoPaySelectLayout);
      if (PkWindowPrepare(&form.window) == 0) {
        ScreenKeysInit(&form.keys, kKeysLookup | kKeysF10Continue, 0);
        PkKeyUnbind(&form.keys, kPkKeyF4);
        ScreenKeyBindChecked(&form.keys, kPkKeyF5, &SelectLookup, false, false, nullptr);
        ScreenKeyBindChecked(&form.keys, kPkKeyF10, &SelectAccept, true, false, "Accept");
        PkKeyFinish(&form.keys);
        form.startRoutine = &SelectStart;
        PkFormRun(&form);
      }
    }
  }
  if (shown) PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return s.accepted;
}

// ---- Selecting again --------------------------------------------------------------

bool SelectionChanged(const AutoPaySession& a, const AutoPaySession& b) {
  // The cash available is compared as SelectAccept set it, so a new limit counts as a change, and
  // so does an account with another balance.
  return a.paymentDate != b.paymentDate || a.selectBy != b.selectBy || a.throughDate != b.throughDate ||
         a.rankBy != b.rankBy || std::strcmp(a.rankFrom, b.rankFrom) != 0 || std::strcmp(a.rankTo, b.rankTo) != 0 ||
         a.cashAvailable != b.cashAvailable || a.partialPayments != b.partialPayments ||
         a.includeCredits != b.includeCredits || std::strcmp(a.preselect, b.preselect) != 0;
}

// -1 the selection screen was left with Esc, 1 a new selection was made, 0
// nothing changed.
int AutoPayReselect(AutoPayScreenState* st, bool show, bool confirm) {
  AutoPaySession* a = st->session;
  AutoPaySession kept;
  // Only the first kAutoPaySelectionSize bytes are kept and put back. The settings compared by
  // SelectionChanged must therefore stay within that front part of the session; the rest of kept
  // is not a copy of anything.
  std::memcpy(&kept, a, kAutoPaySelectionSize);
  if (show && !AutoPaySelectScreen(st)) {
    // Needed although nothing was accepted, since the exit routines already write to the session
    // while the screen is open.
    std::memcpy(a, &kept, kAutoPaySelectionSize);
    return -1;
  }
  bool changed = SelectionChanged(*a, kept);
  if (changed && confirm) {
    int choice = 1;
    MsgAsk(kMsgAutoPayReselect, kMsgOwnHelp, &choice);  // its last line names the buttons
    // Any answer but the first brings the old settings back and counts as no change, so the lines
    // and their payments stay.
    if (choice != 1) {
      std::memcpy(a, &kept, kAutoPaySelectionSize);
      changed = false;
    }
  }
  // Without confirm the invoices are selected even when no setting changed; the first start
  // depends on this, as no lines exist yet.
  if (!changed && confirm) return 0;
  {
    // The block ends the hook before a question can come up.
    OpStatusHook hook;
    AutoPaySelectInvoices(a, hook.GetHook());
  }
  if (AutoPayCountInvoices(a) <= 0) {
    int choice = 1;
    MsgAsk(kMsgAutoPayNoneSelected, kMsgOwnHelp, &choice, kButtonsYesNo);
    if (choice == 1) {
      // The inner call shows the screen, selects and applies by itself, so nothing is left to do
      // here. Its result is not used: 1 makes the caller build the list anew. With a "no" the run
      // goes on with an empty selection.
      AutoPayReselect(st, true, false);
      return 1;
    }
  }
  {
    OpStatusHook hook;
    AutoPayApplyPayments(a, hook.GetHook());
  }
  // A new selection also resets the order to the date it was made by, even if the lines stood in
  // vendor order.
  st->order = a->selectBy == kAutoPayByDiscountDate ? kAutoPaySortDiscountDate : kAutoPaySortDueDate;
  return changed ? 1 : 0;
}

// ---- The payment screen -----------------------------------------------------------

void AutoPayListFill(AutoPayScreenState* st) {
  // The rows go first, as they point into the lines cleared next.
  PkGridClear(st->grid);
  st->lines.clear();
  st->total = 0;
  AutoPaySortInvoices(st->session, st->order);
  AutoPayLine line{};
  for (int rc = AutoPayGetFirstInvoice(st->session, &line); rc == 0;
       rc = AutoPayGetNextInvoice(st->session, &line)) {
    st->lines.push_back(line);
    // The row gets the copy in the deque; line itself is overwritten by the next invoice.
    PkGridRow* row = PkGridRowCreate(static_cast<uint32_t>(line.lineNumber), &st->lines.back());
    if (!row) {
      MsgShow(kMsgAutoPayNoMemory, kMsgOwnHelp);
      break;
    }
    PkGridRowAttach(st->grid, row, kPkAttachEnd);
    // Lines not selected are listed but do not count in the total.
    if (line.selected) st->total += line.payment;
  }
  st->total = PkRound(st->total);
  st->TotalsShow();
  PkGridRedraw(st->grid);
}

void HeaderShow(AutoPayScreenState* st) {
  const AutoPaySession* a = st->session;
  PkFieldSetDate(st->header, kHDate, a->paymentDate);
  PkFieldSet(st->header, kHBank, a->bankAccount);
  OptionSet(OrderTable(), st->header, kHOrder, st->order);
  // The heading is written straight into the window; "Due Date" is padded to the 10 characters of
  // "Disc. Date" so that nothing of the longer text remains.
  PkWindowWrite(&st->form.window, 3, 13, -1, st->DiscountDates() ? "Disc. Date" : "Due Date  ");
  PkFieldSet(st->header, kHCaption, a->amountMode == kAutoPayFixedLimit ? "Maximum payment:" : "Account balance:");
  st->TotalsShow();
}

int32_t PayStart(TagForm* form) {
  AutoPayScreenState* st = Of(form);
  if (!st) return kPkEnd;
  if (st->first) {
    st->first = false;
    // Leaving the first selection with Esc ends the whole form. When selectFirst is false, the
    // session's settings are used without showing the selection screen.
    if (AutoPayReselect(st, st->selectFirst, false) == -1) return kPkEnd;
  }
  HeaderShow(st);
  AutoPayListFill(st);
  return kPkGoOn;
}

// After the account is set, the totals are worked out again from the session's cash.
int32_t PayBankExit(TagForm* form) {
  AutoPayScreenState* st = Of(form);
  if (!st || GoingBack(form)) return kPkGoOn;
  if (AutoPaySetCheckAcct(st->session, PkFieldText(st->header, kHBank).c_str()) != 0) return kPkStay;
  st->TotalsShow();
  return kPkGoOn;
}

int32_t PayOrderExit(TagForm* form) {
  AutoPayScreenState* st = Of(form);
  if (!st) return kPkGoOn;
  const int order = OptionValue(OrderTable(), st->header, kHOrder);
  // The list is rebuilt from the session in the new order. Amounts already changed survive this,
  // because LineStore has written them to the engine.
  if (order != st->order) {
    st->order = order;
    HeaderShow(st);
    AutoPayListFill(st);
  }
  const int32_t key = form->lastKey;
  // Only a forward key enters the grid, and only when it has rows.
  if ((key == kPkKeyEnter || key == kPkKeyDown || key == kPkKeyTab) && PkGridRowCount(st->grid) > 0)
    return kPkGridEnter;
  return kPkGoOn;
}

int32_t PayLookup(TagForm* form) {
  AutoPayScreenState* st = Of(form);
  // Mode 2 is the grid; the lookup serves nothing but the bank account of the header.
  if (!st || form->mode == 2 || PkFieldCurrent(form) != kHBank) return kPkStay;
  TagAccount chosen{};
  const std::string start = PkFieldText(st->header, kHBank);
  if (!FlyBankAccounts(start.c_str(), st->session->handles[kAutoPayAccount], &chosen, 4, 31, 8, 45, nullptr))
    return kPkStay;
  PkFieldSet(st->header, kHBank, FieldTrimmedOf(chosen.accountNumber, 11).c_str());
  PkFieldRedisplay(st->header, kHBank);
  return PayBankExit(form) == kPkGoOn ? kPkAccepted : kPkStay;
}

// Fills the row's fields from the line it points to. The grid calls it for its rows, and LineStore
// calls it after a change.
int32_t RowShow(TagForm* form) {
  AutoPayScreenState* st = Of(form);
  const AutoPayLine* l = st ? static_cast<const AutoPayLine*>(PkGridRowPayload(st->grid)) : nullptr;
  if (!l) return kPkGoOn;
  FieldTableEntry* g = st->grid;
  PkFieldSet(g, kLVendor, FieldTrimmedOf(l->vendorCode, sizeof l->vendorCode).c_str());
  PkFieldSetDate(g, kLDate, st->DiscountDates() ? l->discountDate : l->dueDate);
  PkFieldSet(g, kLInvoice, FieldTrimmedOf(l->invoiceNumber, sizeof l->invoiceNumber).c_str());
  PkFieldSetNumber(g, kLBalance, l->balance);
  PkFieldSetNumber(g, kLAvailable, l->discountAvailable);
  PkFieldSetNumber(g, kLDiscount, l->discount);
  PkFieldSetNumber(g, kLPayment, l->payment);
  // Choice 1 is "Yes" and 2 is "No", as the field's list orders them.
  PkChoiceSet(g, kLChosen, l->selected ? 1 : 2);
  return kPkGoOn;
}

// The line's new amounts are kept at once, shown and counted.
void LineStore(AutoPayScreenState* st, AutoPayLine* l, double oldPayment) {
  // oldPayment is the payment before the change: going from 100.00 to 80.00 moves the total by
  // -20.00. DiscountExit passes the current payment, so there the total moves only if the update
  // itself alters the payment.
  AutoPayUpdateInvoice(st->session, l);
  RowShow(&st->form);
  PkFieldRedisplay(st->grid, 0);
  if (PkRound(l->payment - oldPayment) != 0) st->TotalChange(l->payment - oldPayment);
}

}  // namespace

// Shows the message itself and gives true when the amount cannot stand. With a credit of -50.00 a
// payment of -50.00 passes and one of 50.00 is refused; for other invoices a negative amount is
// refused. Zero passes in both cases.
bool AutoPayAmountRefused(double value, bool credit, bool payment) {
  if (value > kAmountLimit) {
    MsgShow(kMsgAutoPayTooLarge, kMsgOwnHelp);
    return true;
  }
  if (credit && payment && value > 0) {
    PkMessageBox({kPositiveRefused}, nullptr, 1, kPkBoxPlain, nullptr);
    return true;
  }
  if (!credit && value < 0) {
    MsgShow(kMsgAutoPayNegative, kMsgOwnHelp);
    return true;
  }
  return false;
}

namespace {

int32_t DiscountExit(TagForm* form) {
  AutoPayScreenState* st = Of(form);
  AutoPayLine* l = st ? st->Current() : nullptr;
  if (!l) return kPkGoOn;
  // A credit takes no discount: whatever was typed becomes 0.
  const double value = l->balance < 0 ? 0 : PkRound(PkFieldNumber(st->grid, kLDiscount));
  // Asked as for an ordinary invoice, since the value of a credit is already 0 here.
  if (AutoPayAmountRefused(value, false, false)) return kPkStay;
  if (value != l->discount) {
    l->discount = value;
    LineStore(st, l, l->payment);
  } else {
    // Sets the fields from the line again, which replaces an amount typed on a credit with the 0
    // it keeps.
    RowShow(form);
  }
  return kPkGoOn;
}

// Any amount but zero also chooses the line, so typing a payment is enough. Zero goes through the
// engine's clearing, and an unchanged amount leaves the line and its mark alone.
int32_t PaymentExit(TagForm* form) {
  AutoPayScreenState* st = Of(form);
  AutoPayLine* l = st ? st->Current() : nullptr;
  if (!l) return kPkGoOn;
  const double value = PkRound(PkFieldNumber(st->grid, kLPayment));
  if (AutoPayAmountRefused(value, l->balance < 0, true)) return kPkStay;
  if (value == l->payment) return kPkGoOn;
  // Taken before the line changes; LineStore needs it for the total.
  const double old = l->payment;
  if (value == 0) {
    AutoPayClearPayment(st->session, l);
  } else {
    l->payment = value;
    l->selected = 1;
  }
  LineStore(st, l, old);
  return kPkGoOn;
}

int32_t ChosenExit(TagForm* form) {
  AutoPayScreenState* st = Of(form);
  AutoPayLine* l = st ? st->Current() : nullptr;
  if (!l) return kPkGoOn;
  const bool yes = PkChoiceGet(st->grid, kLChosen) == 1;
  // Passing through the field without a change must not apply the payment again, or a partial
  // amount typed by hand could be lost.
  if (yes == (l->selected != 0)) return kPkGoOn;
  const double old = l->payment;
  if (yes)
    AutoPayApplyPayment(st->session, l, kAutoPayUnlimited);
  else
    AutoPayClearPayment(st->session, l);
  LineStore(st, l, old);
  return kPkGoOn;
}

int32_t RowLeave(TagForm* form) {
  AutoPayScreenState* st = Of(form);
  if (!st) return kPkGoOn;
  if (AutoPayLine* l = st->Current()) AutoPayUpdateInvoice(st->session, l);
  const int32_t key = form->lastKey;
  const int index = PkGridCurrentIndex(st->grid);
  // Up on the first row leads to the header, and a forward key on the last row stays there: with 5
  // rows the last index is 4.
  if ((key == kPkKeyUp || key == kPkKeyShiftTab) && index == 0) return kPkToHeader;
  if ((key == kPkKeyEnter || key == kPkKeyDown || key == kPkKeyTab || key == kPkKeyPgDn) &&
      index >= PkGridRowCount(st->grid) - 1)
    return kPkStay;
  return kPkGoOn;
}

// Works only on a grid row and changes nothing; the cursor stays where it was.
int32_t BalanceKey(TagForm* form) {
  AutoPayScreenState* st = Of(form);
  const AutoPayLine* l = st && form->mode == 2 ? st->Current() : nullptr;
  if (!l) return kPkStay;
  // A temporary invoice built from the line, only to feed the balance screen. Its document date is
  // the payment date.
  TagOpenInvoice item{};
  std::memcpy(item.invoiceNumber, l->invoiceNumber, sizeof item.invoiceNumber);
  item.documentDate = st->session->paymentDate;
  item.discountDate = l->discountDate;
  item.dueDate = l->dueDate;
  item.amount = PkRound(l->balance - std::fabs(l->payment) - std::fabs(l->discount));
  OpenInvBalanceShow(&item);
  return kPkStay;
}

int32_t SelectKey(TagForm* form) {
  AutoPayScreenState* st = Of(form);
  if (!st) return kPkStay;
  // Only a new selection empties the grid and starts the form over, which fills the list again in
  // PayStart. Otherwise the header alone is shown again.
  if (AutoPayReselect(st, true, true) == 1) return kPkGridEmptyStartOver;
  HeaderShow(st);
  return kPkStay;
}

// ---- The manual check numbers -------------------------------------------------------

struct CheckScreen : PkFormController {
  AutoPayScreenState* owner = nullptr;
  TagForm form{};
  FieldTableEntry header[kCCount + 1]{};
  FieldTableEntry grid[kCNumber + 1]{};
  // As with the invoice lines, the grid rows point at these elements, so they must not move.
  std::deque<AutoPayPayment> payments;
  bool accepted = false;

  AutoPayPayment* Current() { return static_cast<AutoPayPayment*>(PkGridRowPayload(grid)); }
};

CheckScreen* ChkOf(TagForm* form) { return PkController<CheckScreen>(form); }

int32_t CheckRowShow(TagForm* form) {
  CheckScreen* s = ChkOf(form);
  const AutoPayPayment* p = s ? static_cast<const AutoPayPayment*>(PkGridRowPayload(s->grid)) : nullptr;
  if (!p) return kPkGoOn;
  PkFieldSet(s->grid, kCVendor, FieldTrimmedOf(p->vendorCode, sizeof p->vendorCode).c_str());
  PkFieldSet(s->grid, kCName, FieldTrimmedOf(p->vendorName, sizeof p->vendorName).c_str());
  PkFieldSetNumber(s->grid, kCAmount, p->paymentTotal);
  PkFieldSet(s->grid, kCNumber, FieldTrimmedOf(p->checkNumber, sizeof p->checkNumber).c_str());
  return kPkGoOn;
}

// Stores the row's number; a number of digits only stands right-aligned.
void CheckStore(CheckScreen* s, AutoPayPayment* p) {
  // Leading blanks go first, so a number already padded is not padded twice. "1234" is then stored
  // as four blanks and 1234, 8 characters in all, while "A12" stays as typed.
  std::string number = PkFieldText(s->grid, kCNumber);
  while (!number.empty() && number.front() == ' ') number.erase(0, 1);
  const bool digits = !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
  char text[16];
  std::snprintf(text, sizeof text, digits ? "%8s" : "%s", number.c_str());
  PkTextCopy(p->checkNumber, sizeof p->checkNumber, text);
  AutoPayUpdatePayment(s->owner->session, p);
}

int32_t CheckRowLeave(TagForm* form) {
  CheckScreen* s = ChkOf(form);
  if (!s) return kPkGoOn;
  if (AutoPayPayment* p = s->Current()) CheckStore(s, p);
  const int32_t key = form->lastKey;
  const int index = PkGridCurrentIndex(s->grid);
  // The header has no field to type in, so Up on the first row stays in the grid.
  if ((key == kPkKeyUp || key == kPkKeyShiftTab) && index == 0) return kPkStay;
  if ((key == kPkKeyEnter || key == kPkKeyDown || key == kPkKeyTab || key == kPkKeyPgDn) &&
      index >= PkGridRowCount(s->grid) - 1)
    return kPkStay;
  return kPkGoOn;
}

// The header's only field is for display; its entry routine passes the cursor on to the grid as
// long as there are rows.
int32_t CheckEnterGrid(TagForm* form) {
  CheckScreen* s = ChkOf(form);
  return s && PkGridRowCount(s->grid) > 0 ? kPkGridEnter : kPkGoOn;
}

int32_t CheckAccept(TagForm* form) {
  CheckScreen* s = ChkOf(form);
  if (!s) return kPkStay;
  // F10 can come before the row is left, so the number being typed is stored first.
  if (AutoPayPayment* p = s->Current()) CheckStore(s, p);
  for (int i = 0; i < static_cast<int>(s->payments.size()); ++i) {
    if (!PkTextIsBlank(s->payments[i].checkNumber)) continue;
    MsgShow(kMsgAutoPayCheckNumber, kMsgOwnHelp);
    // The payment's index is also its row, since the rows were attached in the order of the
    // payments. The first blank number gets the cursor, and the screen stays open until none is
    // left.
    PkGridCursorMove(s->grid, i, kCNumber);
    return kPkGridRedraw;
  }
  s->accepted = true;
  return kPkEnd;
}

void CheckTables(FieldTableEntry* h, FieldTableEntry* g) {
  h[0] = FieldMake(kCCount, 0, 0, "%-40s", 1, 0, kPkModeDisplay);
  h[0].entryRoutine = &CheckEnterGrid;
  g[0] = FieldMake(kCVendor, 0, 1, "%-10sC", 1, 0, kPkModeDisplay);
  g[1] = FieldMake(kCName, 0, 12, "%-40s", 1, 0, kPkModeDisplay);
  g[2] = FieldMake(kCAmount, 0, 53, "%12.2f", 1, 0, kPkModeDisplay);
  g[3] = FieldMake(kCNumber, 0, 66, "%-8sC", 1211, kPkOptNoLookup);
}

bool AutoPayCheckNumbersScreen(AutoPayScreenState* owner) {
  CheckScreen s;
  s.owner = owner;
  CheckTables(s.header, s.grid);
  // One work record goes through the whole loop and is released once after it; the copies for the
  // grid do not own its list.
  AutoPayPayment work{};
  for (int rc = AutoPayGetFirstPayment(owner->session, &work); rc == 0;
       rc = AutoPayGetNextPayment(owner->session, &work)) {
    // A vendor whose payments cancel out to zero needs no check.
    if (PkRound(work.paymentTotal) == 0) continue;
    s.payments.push_back(work);
    s.payments.back().lineList = 0;  // the engine's list stays with work
  }
  AutoPayReleasePayment(&work);
  TagForm& form = s.form;
  form.controller = &s;
  PkSessionStart(&form);
  bool shown = false;
  const int* w = kAutoPayCheckWindow;
  // The number of grid rows follows the window: one from row 4 to row 20 would get 13.
  if (PkTemplateLoad(&form, s.header, kCCount) && PkGridDefine(&form, 1, s.grid, 3, 1, w[2] - w[0] - 3, 74, 1) == 0) {
    ScreenColorsGet(form.window.colors, kColorsSubEntry);
    if (PkWindowOpen(&form.window, w[0], w[1], w[2], w[3], kPkFrameDouble, 1, 32, " Manual Check Numbers ") == 0) {
      shown = true;
      std::snprintf(form.window.resource, sizeof form.window.resource, "%s", kAutoPayCheckLayout);
      if (PkWindowPrepare(&form.window) == 0) {
        PkFieldSet(s.header, kCCount, (std::to_string(s.payments.size()) + " checks to number").c_str());
        for (AutoPayPayment& p : s.payments)
          PkGridRowAttach(s.grid, PkGridRowCreate(p.firstPosition, &p), kPkAttachEnd);
        PkGridRedraw(s.grid);
        ScreenKeysInit(&form.keys, 0, 0);
        PkKeyUnbind(&form.keys, kPkKeyF4);
        ScreenKeyBindChecked(&form.keys, kPkKeyF10, &CheckAccept, true, true, "Accept");
        PkKeyFinish(&form.keys);
        form.sections[1].rowShow = &CheckRowShow;
        form.sections[1].rowLeave = &CheckRowLeave;
        PkFormRun(&form);
      }
    }
  }
  // Runs after every outcome; accepted is true only when CheckAccept found no blank number.
  if (shown) PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return s.accepted;
}

// ---- Generating and leaving -------------------------------------------------------

int32_t GenerateKey(TagForm* form) {
  AutoPayScreenState* st = Of(form);
  if (!st || PkRound(st->total) == 0) return kPkStay;
  AutoPaySession* a = st->session;
  // Asks only when the total is above the cash: 1,050.00 against 1,000.00 does, an equal amount
  // does not. Without a limit the question is skipped.
  if (a->amountMode != kAutoPayNoLimit && PkRound(st->total - a->cashAvailable) > 0) {
    int choice = 1;
    MsgAsk(kMsgAutoPayOverCash, kMsgOwnHelp, &choice);  // its last line names the buttons
    if (choice != 1) return kPkStay;
  }
  {
    AutoPayPayment work{};
    OpStatusHook hook;
    // Verified before the check numbers are asked for, so nobody types numbers for payments that
    // cannot be made. The work record is released whether or not the check passed.
    const int rc = AutoPayVerifyPayments(a, &work, hook.GetHook());
    AutoPayReleasePayment(&work);
    if (rc != 0) return kPkStay;
  }
  // Leaving the number screen with Esc returns to the lines with nothing generated.
  if (a->checkKind == kAutoPayManual && !AutoPayCheckNumbersScreen(st)) return kPkStay;
  {
    OpStatusHook hook;
    AutoPayGeneratePayments(a, hook.GetHook(), &st->audit);
  }
  st->generated = true;
  // With the total at zero, PayLeave asks nothing when the form ends now.
  st->total = 0;
  return kPkGridEmptyEnd;
}

// Asks before leaving only while payments stand in the total; an answer other than yes keeps the
// form open.
int32_t PayLeave(TagForm* form) {
  AutoPayScreenState* st = Of(form);
  if (!st || PkRound(st->total) == 0) return kPkGoOn;
  int choice = 1;
  MsgAsk(kMsgAutoPayLeave, kMsgOwnHelp, &choice, kButtonsYesNo);
  return choice == 1 ? kPkGoOn : kPkStay;
}

void HeaderTable(FieldTableEntry* h) {
  h[0] = FieldMake(kHDate, 0, 0, "nn/nn/nnnn", 1, 0, kPkModeDisplay);
  h[1] = FieldMake(kHBank, 0, 0, "%-10sC", 1206);
  h[1].exitRoutine = &PayBankExit;
  h[2] = FieldMake(kHOrder, 0, 0, "%-13s", 1207, kPkOptNoLookup, kPkModeInput, OrderTable().choices.c_str());
  h[2].exitRoutine = &PayOrderExit;
  // Filled by field number, so f - 1 finds the entry of each.
  for (int f : {kHCash, kHTotal, kHLeft}) h[f - 1] = FieldMake(f, 0, 0, "%13.2f", 1, 0, kPkModeDisplay);
  h[kHCaption - 1] = FieldMake(kHCaption, 0, 0, "%-31s", 1, 0, kPkModeDisplay);
}

// One invoice takes two screen rows: what it is above, what is paid below.
void LineTable(FieldTableEntry* g) {
  g[0] = FieldMake(kLVendor, 0, 1, "%-10s", 1, 0, kPkModeDisplay);
  g[1] = FieldMake(kLDate, 0, 12, "nn/nn/nnnn", 1, 0, kPkModeDisplay);
  g[2] = FieldMake(kLInvoice, 0, 23, "%-10s", 1, 0, kPkModeDisplay);
  g[3] = FieldMake(kLBalance, 0, 34, "%13.2f", 1, 0, kPkModeDisplay);
  g[4] = FieldMake(kLAvailable, 0, 48, "%12.2f", 1, 0, kPkModeDisplay);
  // The discount stands on the second row in the same column as the discount available above it.
  g[5] = FieldMake(kLDiscount, 1, 48, "%12.2f", 1208, kPkOptNoLookup);
  g[5].exitRoutine = &DiscountExit;
  g[6] = FieldMake(kLPayment, 1, 61, "%13.2f", 1209, kPkOptNoLookup);
  g[6].exitRoutine = &PaymentExit;
  g[7] = FieldMake(kLChosen, 1, 75, "%-3s", 1210, kPkOptNoLookup, kPkModeInput, "\x01Yes,No");
  g[7].exitRoutine = &ChosenExit;
  // Marks the balance, the discount available, the discount and the payment, entries 3 to 6, as
  // amount columns.
  for (int f = kLBalance; f <= kLPayment; ++f) g[f - 1].runtime[kPkRuntimeAmountColumn] = 1;
}

}  // namespace

// Gives the header's fields without opening a screen. The vector has room for one entry beyond the
// last field, like the tables of the form itself.
std::vector<FieldTableEntry> AutoPayHeaderFields() {
  std::vector<FieldTableEntry> t(kHCaption + 1);
  HeaderTable(t.data());
  return t;
}

std::vector<FieldTableEntry> AutoPaySelectFields() {
  std::vector<FieldTableEntry> t(kSCredits + 1);
  SelectTable(t.data());
  return t;
}

std::vector<FieldTableEntry> AutoPayCheckFields() {
  // CheckTables fills both tables, so the grid's needs its room as well, but only the header's is
  // returned.
  std::vector<FieldTableEntry> t(kCCount + 1), g(kCNumber + 1);
  CheckTables(t.data(), g.data());
  return t;
}

int AutoPayScreen(AutoPaySession* session, bool selectFirst) {
  AutoPayScreenState st;
  st.session = session;
  st.selectFirst = selectFirst;
  HeaderTable(st.header);
  LineTable(st.grid);
  TagForm& form = st.form;
  form.controller = &st;
  PkSessionStart(&form);
  const int* w = kAutoPayWindow;
  // The common end of the form: it closes the window if there is one and ends the session. The
  // result is 1 when payments were generated, even if the form was then left with Esc.
  auto finish = [&](bool window) {
    if (window) PkWindowClose(&form.window);
    PkSessionEnd(&form);
    return st.generated || !PkFormEscaped(&form) ? 1 : 0;
  };
  // A refusal of 2 means the window was already open, so finish has to close it; with the other
  // refusals there is no window.
  if (const int refused = EntryGridWindowOpen(&form, {st.header, kHBank, st.grid, 5, 1, 14, 77, 2, w[0], w[1], w[2],
                                                      w[3], " Automatic Payments ", kAutoPayLayout}))
    return finish(refused == 2);

  ScreenKeysInit(&form.keys, kKeysLookup, 0);
  PkKeyUnbind(&form.keys, kPkKeyF4);
  ScreenKeyBindChecked(&form.keys, kPkKeyF5, &PayLookup, false, false, nullptr);
  ScreenKeyBindChecked(&form.keys, kPkKeyF7, &SelectKey, true, true, "Select");
  ScreenKeyBindChecked(&form.keys, kPkKeyF9, &BalanceKey, false, false, "Balance");
  ScreenKeyBindChecked(&form.keys, kPkKeyF10, &GenerateKey, true, true, "Generate");
  PkKeyFinish(&form.keys);
  // The audit log needs its user before the form runs, as GenerateKey hands it to the engine.
  st.audit.SetUser(SignedOnUserId().c_str());
  form.startRoutine = &PayStart;
  form.leaveRoutine = &PayLeave;
  form.sections[0].leaveCheck = &PayLeave;
  form.sections[1].rowShow = &RowShow;
  form.sections[1].rowLeave = &RowLeave;
  form.sections[1].leaveCheck = &PayLeave;
  PkFormRun(&form);
  return finish(true);
}

// Gives 0 however the run ends; the result of the screen is not passed on. When the session cannot
// be initialized, the run stops without finalizing it.
int AutoPayRun(const char* settings) {
  AutoPaySession session{};
  if (AutoPayInitialize(&session, kAutoPayKeepFiles, settings) != 0) return 0;
  // Null or blank settings open the selection screen first; otherwise the invoices are selected at
  // once by what the settings gave.
  const bool selectFirst = !settings || PkTextIsBlank(settings);
  AutoPayScreen(&session, selectFirst);
  AutoPayFinalize(&session);
  return 0;
}

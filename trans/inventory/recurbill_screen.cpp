/*
 * Runs the form that generates invoices from recurring invoices, either for a billing group or for
 * one customer. GenRecurBillingScreen loads the preferences, opens the files and window, and hands
 * control to the form loop; the exit routines check fields as they are left, and F10 runs
 * RecurringInvoicesGenerate. RecurBillState carries the mode, date, period and numbering between
 * these routines. Generation repeats the date and blank checks, builds a request, passes it to the
 * engine with callbacks for credit, numbering and progress, and then prints the report.
 */
#include "inventory/recurbill_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "core/syspref.h"
#include "docs/doc_guards.h"
#include "inventory/recurbill_engine.h"
#include "inventory/recurbill_report.h"
#include "lookups/flycustvend.h"
#include "maint/custvend/creditbatch.h"
#include "lookups/flytrans.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/boxes.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/openitems/histkeeping.h"
#include "records/interfacepref_record.h"
#include "records/openinvoice_record.h"
#include "records/periodspref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"

namespace {

enum FormField { kDate = 1, kMode, kGroup, kGroupNumber, kCustomer, kCustomerNumber, kFirstNumber };

// The literal is split after \x01 because B is a hexadecimal digit and would otherwise be read as
// part of the escape. Choice 1 is the billing group and choice 2 the customer, as ModeExit
// expects.
constexpr char kModeChoices[] = "\x01" "Billing Group,Customer";
constexpr char kButtonsContinue[] = " Continue,Cancel,F1 Help";
constexpr char kProgress[] = "RSMsgGenBIRecurring";
constexpr int kSysOptServiceLayout = 12;

int32_t Refuse(int message) {
  MsgShow(message, kMsgOwnHelp);
  return kPkStay;
}

std::string Trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return s.substr(a, b - a);
}

// The form's working state. StartRefused fills numbering and interfaceType before the form runs,
// DateCheck sets invoiceDate and periodNumber together, and ModeExit keeps customerMode in step
// with the choice field.
struct RecurBillState : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(RecurBillFieldTable());
  bool customerMode = false;
  int32_t periodNumber = 0;
  int32_t invoiceDate = 0;
  char numbering = 'N';
  char interfaceType = 0;
  TagCustVend customer{};

  FieldTableEntry* F() { return fields.data(); }
  int16_t H(int slot) const { return form.handles[slot]; }
  // Exactly one pair of fields is open at a time: group and its number, or customer and its
  // number. It changes field states only, so callers redisplay afterwards.
  void ModeShow() {
    PkFieldState(F(), kGroup, customerMode ? kPkStateProtected : kPkStateOpen);
    PkFieldState(F(), kGroupNumber, customerMode ? kPkStateProtected : kPkStateOpen);
    PkFieldState(F(), kCustomer, customerMode ? kPkStateOpen : kPkStateProtected);
    PkFieldState(F(), kCustomerNumber, customerMode ? kPkStateOpen : kPkStateProtected);
  }
};

RecurBillState* Of(TagForm* form) { return PkController<RecurBillState>(form); }

int32_t FormStart(TagForm* form) {
  RecurBillState* s = Of(form);
  if (!s) return kPkEnd;
  // The mode is not reset here; ModeShow below applies whichever mode customerMode still holds.
  for (int f : {kGroup, kGroupNumber, kCustomer, kCustomerNumber, kFirstNumber}) PkFieldSet(s->F(), f, "");
  PkFieldSetDate(s->F(), kDate, SessionWorkingDate());
  // Only numbering 'Y' shows a first number, prefilled with the next invoice number and open to
  // change. Otherwise the field is hidden and protected, and it stays blank.
  if (s->numbering == 'Y') {
    char number[11] = {};
    DocNextInvoiceNo(s->H(kRbHeaders), false, number);
    PkFieldShow(s->F(), kFirstNumber, true);
    PkFieldState(s->F(), kFirstNumber, kPkStateOpen);
    PkFieldSet(s->F(), kFirstNumber, Trimmed(std::string(number, strnlen(number, 10))).c_str());
  } else {
    PkFieldShow(s->F(), kFirstNumber, false);
    PkFieldState(s->F(), kFirstNumber, kPkStateProtected);
  }
  s->ModeShow();
  PkFieldRedisplay(s->F(), 0);
  return kPkGoOn;
}

// Stores the date and its period only when the check passes, so the two always belong together.
// Both the date field's exit and F10 call it, which means generation does not depend on the field
// having been left.
int32_t DateCheck(RecurBillState* s) {
  int32_t date = 0;
  PeriodInfo info{};
  if (!PostingDateFieldCheck(s->F(), kDate, &date, &info)) return kPkStay;
  s->invoiceDate = date;
  s->periodNumber = info.number;
  return kPkGoOn;
}

int32_t DateExit(TagForm* form) {
  RecurBillState* s = Of(form);
  // Moving up leaves the field without checking the date.
  if (!s || form->lastKey == kPkKeyUp) return kPkGoOn;
  return DateCheck(s);
}

int32_t ModeExit(TagForm* form) {
  RecurBillState* s = Of(form);
  if (!s) return kPkGoOn;
  const bool customer = PkChoiceGet(s->F(), kMode) == 2;
  // Clearing happens only on a real change, so passing through the field keeps what was typed.
  // Switching to customer blanks the group and group number, and switching back blanks the
  // customer and customer number; the request therefore never carries values from the other mode.
  if (customer != s->customerMode) {
    s->customerMode = customer;
    PkFieldSet(s->F(), customer ? kGroup : kCustomer, "");
    PkFieldSet(s->F(), customer ? kGroupNumber : kCustomerNumber, "");
  }
  s->ModeShow();
  PkFieldRedisplay(s->F(), 0);
  return kPkGoOn;
}

int32_t GroupExit(TagForm* form) {
  RecurBillState* s = Of(form);
  if (!s || form->lastKey == kPkKeyUp) return kPkGoOn;
  if (Trimmed(PkFieldText(s->F(), kGroup)).empty()) return Refuse(kMsgRecurGroupBlank);
  return kPkGoOn;
}

// A typed recurring invoice number: read and checked against the mode.
int32_t NumberExit(TagForm* form) {
  RecurBillState* s = Of(form);
  if (!s) return kPkGoOn;
  const int field = s->customerMode ? kCustomerNumber : kGroupNumber;
  const std::string typed = Trimmed(PkFieldText(s->F(), field));
  // The number is optional; a blank one goes into the request as an empty string.
  if (typed.empty()) return kPkGoOn;
  BiPoHeaderKey key = DocHeaderKeyBuild(kDocRecurringInvoice, typed.c_str(), 0);
  TagBiPoHeader r{};
  const int st = NxRead(nx::kOpGetEqual, s->H(kRbRecurHeaders), &key, &r, sizeof r);
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile) {
    PkFieldSet(s->F(), field, "");
    return Refuse(kMsgRecurNumberMissing);
  }
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kDocRecurringHeaderFile, 0);
    return kPkStay;
  }
  const std::string owner = Trimmed(std::string(r.custVendCode, strnlen(r.custVendCode, 11)));
  // Group mode accepts only a recurring invoice without a customer. Customer mode accepts one
  // without a customer or one owned by the customer typed: with C200 on the form, an invoice owned
  // by C100 is refused, while one with a blank owner passes in either mode.
  if (!s->customerMode && !owner.empty()) return Refuse(kMsgRecurHasCustomer);
  if (s->customerMode && !owner.empty() && owner != Trimmed(PkFieldText(s->F(), kCustomer)))
    return Refuse(kMsgRecurOtherCustomer);
  PkFieldSet(s->F(), field, typed.c_str());
  PkFieldRedisplay(s->F(), field);
  return kPkGoOn;
}

int32_t CustomerExit(TagForm* form) {
  RecurBillState* s = Of(form);
  if (!s) return kPkGoOn;
  const std::string typed = Trimmed(PkFieldText(s->F(), kCustomer));
  // Only a blank code can be left upward unchecked; a typed code is read even then.
  if (typed.empty() && form->lastKey == kPkKeyUp) return kPkGoOn;
  char key[nx::kMaxKeyLength] = {};
  // The code is padded to the full 10 characters of the key, so a short code such as C100 is
  // searched for with its trailing padding.
  PkTextPadCopy(key, typed.c_str(), 10);
  const int st = NxRead(nx::kOpGetEqual, s->H(kRbCustomers), key, &s->customer, sizeof s->customer);
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile) return Refuse(kMsgRecurCustomerMissing);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kCustomerFile, 0);
    return kPkStay;
  }
  // Customers on the cash balance method are refused here, and the field is cleared.
  if (s->customer.balanceMethod == kBalanceCash) {
    PkFieldSet(s->F(), kCustomer, "");
    return Refuse(kMsgRecurCashCustomer);
  }
  return kPkGoOn;
}

// F5 depends on the field: the customer field looks up customers, the two number fields look up
// recurring invoices, and other fields open the list of ordinary invoices just for viewing. It
// returns kPkStay in each case, so a picked value is still checked by the field's own exit.
int32_t LookupKey(TagForm* form) {
  RecurBillState* s = Of(form);
  if (!s || form->mode != 1) return kPkStay;
  const int field = PkFieldCurrent(form);
  if (field == kCustomer) {
    TagCustVend c{};
    if (!FlyCustomers(PkFieldText(s->F(), kCustomer).c_str(), 1, s->H(kRbCustomers), &c, 4, 9, 13, 60, nullptr, 1))
      return kPkStay;
    PkFieldSet(s->F(), kCustomer, Trimmed(std::string(c.code, strnlen(c.code, 10))).c_str());
    PkFieldRedisplay(s->F(), kCustomer);
    return kPkStay;
  }
  TagBiPoHeader h{};
  int fromOrders = 0;
  const bool number = field == kGroupNumber || field == kCustomerNumber;
  const int16_t handle = number ? s->H(kRbRecurHeaders) : s->H(kRbHeaders);
  const int file = number ? kDocRecurringHeaderFile : kDocInvoiceHeaderFile;
  // FlyInvc is evaluated first, so the list opens in either case; number then decides whether the
  // pick is copied into the field.
  if (FlyInvc("", 0, handle, &h, 4, 10, 14, 60, file, number ? kDocRecurringInvoice : kDocInvoice, &fromOrders, 1) &&
      number) {
    PkFieldSet(s->F(), field, Trimmed(std::string(h.docNumber, strnlen(h.docNumber, 10))).c_str());
    PkFieldRedisplay(s->F(), field);
  }
  return kPkStay;
}

// The customer's credit limit and past-due checks for a recurring invoice
// of the amount.
RecurCreditVerdict RecurringCreditCheck(CreditBatch* check, const TagCustVend& c, double amount) {
  const CreditBatchVerdict v = check->Check(c, amount);
  return RecurCreditVerdict{v.limitProblem, v.limitGoOn, v.pastDueProblem, v.pastDueGoOn};
}

// F10. The checks that can refuse come before the engine is called, so a refusal leaves the form
// as typed and creates nothing. Once the engine has run, the routine always returns kPkStartOver,
// also when the run was ended early.
int32_t RecurringInvoicesGenerate(TagForm* form) {
  RecurBillState* s = Of(form);
  if (!s) return kPkStay;
  if (DateCheck(s) != kPkGoOn) return kPkStay;
  if (!s->customerMode && Trimmed(PkFieldText(s->F(), kGroup)).empty()) return Refuse(kMsgRecurGroupBlank);
  if (s->customerMode && Trimmed(PkFieldText(s->F(), kCustomer)).empty()) return Refuse(kMsgRecurCustomerMissing);
  RecurBillRequest r;
  r.serviceLayout = SysPrefIsYes(kSysOptServiceLayout);
  if (r.serviceLayout) {
    // Continue is preselected; any answer other than the first button returns to the form.
    int choice = 1;
    MsgAsk(kMsgRecurServiceLayout, kMsgOwnHelp, &choice, kButtonsContinue);
    if (choice != 1) return kPkStay;
  }
  const std::string first = Trimmed(PkFieldText(s->F(), kFirstNumber));
  // With numbering 'Y' the engine needs a number to start from, and the user may have blanked the
  // suggested one.
  if (s->numbering == 'Y' && first.empty()) return Refuse(kMsgRecurFirstNumber);
  r.invoiceDate = s->invoiceDate;
  r.periodNumber = s->periodNumber;
  r.groupMode = !s->customerMode;
  std::snprintf(r.group, sizeof r.group, "%s", Trimmed(PkFieldText(s->F(), kGroup)).c_str());
  std::snprintf(r.customer, sizeof r.customer, "%s", Trimmed(PkFieldText(s->F(), kCustomer)).c_str());
  const std::string number = Trimmed(PkFieldText(s->F(), s->customerMode ? kCustomerNumber : kGroupNumber));
  std::snprintf(r.number, sizeof r.number, "%s", number.c_str());
  r.numbering = s->numbering;
  std::snprintf(r.firstNumber, sizeof r.firstNumber, "%s", first.c_str());
  r.interfaceType = s->interfaceType;
  const std::vector<std::string> texts = RecurReportTextsLoad();
  // The report texts are loaded before generation, so a failed load stops the run while nothing
  // has been written.
  if (texts.empty()) return kPkStay;
  TagSystemPref sys{};
  if (PrefRead(0, &sys) != 0) return kPkStay;
  // The credit callback captures this object by reference, so it must be declared before the
  // callback and outlive the engine call.
  CreditBatch check(s->H(kRbCustomers), s->H(kRbOpenItems), sys);
  // With both checks off nothing is checked, and the invoices go in groups.
  RecurCreditFn credit;
  if (sys.options[kSysOptCreditLimitCheck] != 'N' || sys.options[kSysOptPastDueCheck] != 'N')
    credit = [&check](const TagCustVend& c, double amount) { return RecurringCreditCheck(&check, c, amount); };
  RecurBillOutcome out;
  {
    // Each customer read counts, so the total is the customer file's.
    const int32_t customers = NxRecordCount(s->H(kRbCustomers));
    // The total is raised to at least 1 so that an empty customer file still gives the counter a
    // usable range. Stepping and closing are both skipped when no box was opened.
    const int box = PkCountOpen(kProgress, customers > 0 ? customers : 1);
    int32_t read = 0;
    // The first callback shows the number the engine reports in the first-number field. The second
    // is the stop test: it advances the counter and returns true only for a confirmed Esc.
    out = RecurringInvoicesRun(form->handles, r, texts, credit, [s](const char* n) {
      PkFieldSet(s->F(), kFirstNumber, Trimmed(std::string(n, strnlen(n, 10))).c_str());
      PkFieldRedisplay(s->F(), kFirstNumber);
    }, [form, box, &read] {
      if (box > 0) PkCountStep(box, ++read);
      // Esc between customers, confirmed, ends the run; other keys wait.
      if (!PkKeyPending()) return false;
      const int32_t key = PkKeyRead();
      if (key != kPkKeyEsc) {
        // A key other than Esc goes back into the queue, so typing ahead is not lost to this poll.
        PkKeyQueue(key);
        return false;
      }
      return ScreenConfirmLeave(form) == 1;
    });
    if (box > 0) PkCountClose(box);
  }
  // Releases the product locks still held after the run, whether it finished or was stopped.
  if (const int st = NxUnlock(nx::kOpUnlockAll, s->H(kRbProducts), 0); st != 0)
    MsgDbError(st, 1, nx::kOpUnlockAll, kProductFile, 0);
  // A number already in use explains an empty run by itself, so the message about no customers is
  // held back in that case.
  if (out.counted == 0 && !out.numberTaken) MsgShow(kMsgRecurNoCustomer, kMsgOwnHelp);
  if (out.numberTaken) MsgShow(kMsgRecurNumberUsed, kMsgOwnHelp);
  // Written whatever the outcome, because the lines also name customers for whom no invoice was
  // made.
  RecurBillReportWrite(out.lines);
  if (out.invoices > 0) {
    int choice = 1;
    MsgAsk(kMsgRecurGenerated, kMsgOwnHelp, &choice, "\x01" " Continue");
  }
  return kPkStartOver;
}

FieldBindings FormBindings() {
  return {
      FieldUnbound(kDate, "nn/nn/nn", 289, kPkOptNoLookup).OnExit(&DateExit),
      FieldUnbound(kMode, "%24sm", 478, kPkOptNoLookup).Choices(kModeChoices).OnExit(&ModeExit),
      FieldUnbound(kGroup, "%-5sC", 291).OnExit(&GroupExit),
      FieldUnbound(kGroupNumber, "nnnnnnnnnn", 288).OnExit(&NumberExit),
      FieldUnbound(kCustomer, "%-10sC", 290).OnExit(&CustomerExit),
      FieldUnbound(kCustomerNumber, "nnnnnnnnnn", 861).OnExit(&NumberExit),
      FieldUnbound(kFirstNumber, "nnnnnnnnnn", 292),
  };
}

// Returns true when the screen must not open: a preference could not be read, a physical count is
// in progress, or an assembly transaction is pending. The preferences are read first because
// numbering and interfaceType are taken from them.
bool StartRefused(RecurBillState* s) {
  InterfacePref iface{};
  PeriodsPref periods{};
  TransInfoPref info{};
  if (PrefRead(0, &iface) != 0 || PrefRead(0, &periods) != 0 || PrefRead(0, &info) != 0) return true;
  s->interfaceType = iface.departmentMode;
  s->numbering = info.entries[kDocInvoice].numberingFlag;
  return PhysCountInProgress() || AssemblyTranPending();
}

}  // namespace

const FieldBindings& RecurBillFieldTable() {
  static const FieldBindings table = FormBindings();
  return table;
}

int GenRecurBillingScreen() {
  RecurBillState screen;
  if (StartRefused(&screen)) return 0;
  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  // Products and recurring invoices stay the run's alone while it runs.
  if (FilesOpen(form.handles, kCustomerFile, FileSetEntry(kProductFile, nx::kModeExclusive), kServiceFile,
                kTermsFile, kTaxFile, kMessageCodeFile, kAltAddressFile,
                FileSetEntry(kDocRecurringHeaderFile, nx::kModeExclusive), kDocRecurringLineFile,
                kDocInvoiceHeaderFile, kDocInvoiceLineFile, kOIFileReceivables, kPriceBreakFile, kFileGnrl,
                kSalesPersonFile, 0) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  NxSetDefaults(form.handles[kRbOpenItems], kOIKeyRecordId, -1);
  bool window = false;
  bool history = false;
  int32_t result = 0;
  // Undoes the setup in reverse order, guided by the flags, and works from any later point. If the
  // template fails to load, only the files and session are closed. It captures result by
  // reference, so early failures return 0 and the last call returns the form's result.
  auto finish = [&]() {
    if (history) HistClose();
    if (window) PkWindowClose(&form.window);
    FilesClose(form.handles);
    PkSessionEnd(&form);
    return static_cast<int>(result);
  };
  if (!PkTemplateLoad(&form, screen.F(), kDate)) return finish();
  HistOpen(kHistKindBilling);
  history = true;
  ScreenColorsGet(form.window.colors, kColorsEntry);
  if (PkWindowOpen(&form.window, 8, 5, 16, 75, kPkFrameSingle, 0, 32, " Generate Recurring Invoices ") != 0)
    return finish();
  // Set before the window is prepared, so that a failure there still closes it.
  window = true;
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSGenRecurBI");
  if (PkWindowPrepare(&form.window) != 0) return finish();
  ScreenKeysInit(&form.keys, kKeysLookup, 0);
  // These three keys are taken out of the standard set that ScreenKeysInit sets up; F5 and F10
  // then get this screen's routines, and PkKeyFinish comes after all bindings.
  PkKeyUnbind(&form.keys, kPkKeyF6);
  PkKeyUnbind(&form.keys, kPkKeyF8);
  PkKeyUnbind(&form.keys, kPkKeyF9);
  ScreenKeyBind(&form.keys, kPkKeyF5, &LookupKey);
  ScreenKeyBind(&form.keys, kPkKeyF10, &RecurringInvoicesGenerate);
  PkKeyCaption(&form.keys, kPkKeyF10, "Generate");
  PkKeyFinish(&form.keys);
  form.startRoutine = &FormStart;
  result = PkFormRun(&form);
  return finish();
}

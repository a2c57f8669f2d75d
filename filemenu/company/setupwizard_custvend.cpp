// Steps 3 and 4 of the set-up wizard, "RSSetupCust" and "RSSetupVend": the
// essential fields of one customer (or vendor) after another, each new one
// starting from the side's defaults; F10 saves and clears the form.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "company/setupwizard.h"
#include "core/auditlog.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/setupsteps.h"
#include "core/users.h"
#include "findery/findery.h"
#include "lookups/flycustvend.h"
#include "lookups/flymaster.h"
#include "maint/account/account_screen.h"
#include "maint/custvend/custvend_balance_screen.h"
#include "maint/custvend/custvend_defaults.h"
#include "maint/custvend/custvend_screen.h"
#include "maint/taxcode/taxcode_screen.h"
#include "maint/terms/terms_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/defaultspref_record.h"
#include "records/interfacepref_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"
#include "records/acctnumber.h"

namespace {

// Enters customers or vendors one by one on a shared form, with the side chosen by one flag.
// Leaving the code field either loads the record on file or begins a new one from the defaults;
// F10 checks the form and inserts or updates. The other keys pick codes from lists, add missing
// ones, change the defaults or open the beginning balances. The callbacks share one CustVendStep,
// where rec is the record on the form and isNew tells how it will be saved. The tax and terms
// records beside it must follow rec's codes, since the rate and the terms name shown come from
// them.
constexpr int kEntityCustomer = 2, kEntityVendor = 3;
constexpr unsigned kStepCustomers = 3, kStepVendors = 4;

enum Field : int {
  // The numbers start at 1 and follow the order of the table in CustVendBindings, which is indexed
  // with them; a new field must be added in both places.
  kCode = 1, kName, kContact, kAddress1, kAddress2, kCityLine, kCity, kState, kZip, kPhone, kFax, kCountry,
  kControl, kTax, kTaxRate, kTerms, kTermsName,
  kDepartment = 18, kCustBalance = 19,
  // Vendors have no department field, so their balance takes the number the department has on the
  // customer side.
  kVendBalance = 18,
};

// Follows the order of the files in RunStep's FilesOpen call. The open-item slot holds the
// receivables or the payables file, depending on the side.
enum Slot : int { kSlotCV = 0, kSlotTax, kSlotTerms, kSlotOpen, kSlotAcct, kSlotGnrl };

struct CustVendStep : PkFormController {
  explicit CustVendStep(bool c) : customer(c) {}
  // Must stay declared before fields: members are initialised in this order, and the field table
  // is chosen by this flag.
  bool customer;
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(SetupCustVendFieldTable(customer));
  TagCustVend rec{};
  DefaultsPref defaults{};
  TagTax tax{};
  TermsRec terms{};
  // Decides between insert and update, and which right SaveKey asks for.
  bool isNew = true;
  std::string user;
  AuditLog* audit = nullptr;  // the step's, open while it runs

  int16_t H(int slot) const { return form.handles[slot]; }
  int File() const { return customer ? kCustomerFile : kVendorFile; }
  // Returns the member itself, not a copy, so what ControlPreset writes there reaches the records
  // begun later.
  TagCustVend& Defaults() { return customer ? defaults.customer : defaults.vendor; }
  FieldTableEntry* F() { return fields.data(); }
};

CustVendStep* Of(TagForm* form) { return PkController<CustVendStep>(form); }

// A cash record may leave tax and terms empty and has no beginning balances.
bool Cash(const CustVendStep* s) { return s->rec.balanceMethod == kBalanceCash; }

// Fills the bound fields from rec and the others by hand. It does not read the tax or terms file,
// so those records must be loaded before their texts can be right.
void Show(CustVendStep* s) {
  ShowFields(s->F(), SetupCustVendFieldTable(s->customer), &s->rec);
  // A first byte of zero or a space means no code. The rate is then blanked, because s->tax may
  // still hold the code used before.
  const bool hasTax = s->rec.taxCode[0] != 0 && s->rec.taxCode[0] != ' ';
  if (hasTax) PkFieldSetNumber(s->F(), kTaxRate, s->customer ? s->tax.billingRate : s->tax.purchaseRate);
  else PkFieldSet(s->F(), kTaxRate, "");
  PkFieldSet(s->F(), kTermsName,
             s->rec.termsCode[0] && s->rec.termsCode[0] != ' '
                 ? FieldTextOf(s->terms.description, sizeof s->terms.description).c_str()
                 : "");
  PkFieldSetNumber(s->F(), s->customer ? kCustBalance : kVendBalance, s->rec.balance);
  PkFieldRedisplay(s->F(), 0);
}

void Collect(CustVendStep* s) { CollectFields(s->F(), SetupCustVendFieldTable(s->customer), &s->rec); }

// A code looked up in its file: 0 found, else the message shown.
int32_t CodeCheck(CustVendStep* s, int field, int16_t handle, int file, int width, void* out, int size, int empty,
                  int missing) {
  const std::string code = PkFieldText(s->F(), field);
  if (code.empty()) {
    // An empty code passes here without a read and leaves the output record as it was. That is why
    // the callers test the field for empty again before they show anything from that record.
    if (Cash(s)) return kPkGoOn;
    MsgShow(empty, kMsgOwnHelp);
    return kPkStay;
  }
  const int st = CodeRead(handle, code, width, out, size);
  if (st == nx::kOk) return kPkGoOn;
  if (st == nx::kKeyNotFound) MsgShow(missing, kMsgOwnHelp);
  else MsgDbError(int16_t(st), 1, nx::kOpGetEqual, file, 0);
  return kPkStay;
}

// Checks the code in the field, not the one in rec, and loads s->tax on the way. Customers are
// shown the billing rate, vendors the purchase rate.
int32_t TaxCheck(CustVendStep* s) {
  const int32_t r = CodeCheck(s, kTax, s->H(kSlotTax), kTaxFile, sizeof s->tax.code - 1, &s->tax, sizeof s->tax,
                              kMsgCVTaxMissing, kMsgCVTaxNotOnFile);
  if (r != kPkGoOn) return r;
  if (PkFieldText(s->F(), kTax).empty()) PkFieldSet(s->F(), kTaxRate, "");
  else PkFieldSetNumber(s->F(), kTaxRate, s->customer ? s->tax.billingRate : s->tax.purchaseRate);
  PkFieldRedisplay(s->F(), kTaxRate);
  return kPkGoOn;
}

int32_t TermsCheck(CustVendStep* s) {
  const int32_t r = CodeCheck(s, kTerms, s->H(kSlotTerms), kTermsFile, sizeof s->terms.code - 1, &s->terms,
                              sizeof s->terms, kMsgCVTermsMissing, kMsgCVTermsNotOnFile);
  if (r != kPkGoOn) return r;
  PkFieldSet(s->F(), kTermsName,
             PkFieldText(s->F(), kTerms).empty()
                 ? ""
                 : FieldTextOf(s->terms.description, sizeof s->terms.description).c_str());
  PkFieldRedisplay(s->F(), kTermsName);
  return kPkGoOn;
}

int32_t TaxExit(TagForm* form) {
  CustVendStep* s = Of(form);
  return s ? TaxCheck(s) : kPkStay;
}
int32_t TermsExit(TagForm* form) {
  CustVendStep* s = Of(form);
  return s ? TermsCheck(s) : kPkStay;
}

// Tax and terms of the record shown; the cursor goes to the first that fails.
int32_t CodesCheck(CustVendStep* s) {
  // The message has been shown by the check itself; this only moves the cursor and returns a value
  // other than kPkGoOn, which stops the caller.
  if (TaxCheck(s) != kPkGoOn) {
    PkFieldCursor(s->F(), kTax);
    return kPkCursorPlaced;
  }
  if (TermsCheck(s) != kPkGoOn) {
    PkFieldCursor(s->F(), kTerms);
    return kPkCursorPlaced;
  }
  return kPkGoOn;
}

// Replaces the whole record on the form, its code included, so a caller that wants to keep the
// code must put it back afterwards.
void LoadDefaults(CustVendStep* s) {
  s->rec = s->Defaults();
  // A price level of zero is taken as defaults that were not filled in, and the four flags get
  // usable starting values. Defaults with a price level are used as they are.
  if (s->rec.priceLevel == 0) {
    s->rec.priceLevel = 'N';
    s->rec.balanceMethod = kBalanceOpenItem;
    s->rec.extraFlag = 'Y';
    s->rec.vendor1099 = 'N';
  }
  s->rec.activeFlag = 'A';
  // Emptied before the form is shown, so that the rate and terms name of the previous record do
  // not appear beside the new one.
  s->tax = TagTax{};
  s->terms = TermsRec{};
  Show(s);
  // Tested first because TaxCheck answers an empty code with a message unless the record is a cash
  // one, and a form just begun should not open with that.
  if (s->rec.taxCode[0] && s->rec.taxCode[0] != ' ') TaxCheck(s);
  if (s->rec.termsCode[0] && s->rec.termsCode[0] != ' ') TermsCheck(s);
}

bool DefaultsRead(CustVendStep* s) {
  const int st = PrefRead(s->H(kSlotGnrl), &s->defaults, {.report = false});
  // A failed read is not reported here. It leaves empty defaults, and the caller may use the
  // result to fill them another way.
  if (st != nx::kOk) s->defaults = DefaultsPref{};
  return st == nx::kOk;
}

// The control account of a new record is the side's "0Interface" account;
// the change stays in memory.
void ControlPreset(CustVendStep* s) {
  InterfacePref iface{};
  // If the preferences cannot be read, the defaults keep the control account they already have.
  if (PrefRead(s->H(kSlotGnrl), &iface) != nx::kOk) return;
  TagCustVend& d = s->Defaults();
  std::memcpy(d.controlAccount, iface.accounts[s->customer ? kIfaceReceivables : kIfacePayables],
              sizeof d.controlAccount);
}

int32_t StepStart(TagForm* form) {
  CustVendStep* s = Of(form);
  if (!s) return kPkEnd;
  // SaveKey's kPkStartOver brings the form back to a new record, so the flag that SaveKey cleared
  // is set again here.
  s->isNew = true;
  LoadDefaults(s);
  return kPkGoOn;
}

// Only "not on file" begins a new record: a record another station holds,
// or a read that fails, is reported and the code stays to be typed again.
int32_t CodeExit(TagForm* form) {
  CustVendStep* s = Of(form);
  if (!s) return kPkStay;
  // This key leaves the field without any check, so it works on an empty or unknown code too.
  if (form->lastKey == kPkKeyShiftF6) return kPkGoOn;
  const std::string code = PkFieldText(s->F(), kCode);
  if (code.empty()) {
    MsgShow(s->customer ? kMsgCVCodeMissing : kMsgCVCodeMissing + 2, kMsgOwnHelp);
    return kPkStay;
  }
  // Coming back to the code of the record on the form keeps what is typed.
  char key[sizeof s->rec.code] = {};
  // The typed text is brought into the form the record uses, so the comparison covers the whole
  // code field. An equal code returns before the read that would replace the typed fields.
  CodeKeyForm(key, code);
  if (std::memcmp(key, s->rec.code, sizeof key) == 0) return kPkGoOn;
  TagCustVend found{};
  const int st = CodeRead(s->H(kSlotCV), code, sizeof found.code - 1, &found, sizeof found);
  if (st == nx::kOk) {
    // A code on file turns the form into an update of that record, and the fields typed so far
    // give way to what was read.
    s->isNew = false;
    s->rec = found;
    Show(s);
    return CodesCheck(s);
  }
  if (st != nx::kKeyNotFound) {
    MsgDbError(int16_t(st), 1, nx::kOpGetEqual, s->File(), 0);
    return kPkStay;
  }
  // LoadDefaults clears the code, so it must run before the typed code is put into the record; the
  // second Show then brings the code back on the form.
  LoadDefaults(s);
  CodeKeyForm(s->rec.code, code);
  s->isNew = true;
  Show(s);
  return kPkGoOn;
}

bool Empty(const std::string& s) { return s.empty(); }

int32_t Place(CustVendStep* s, int field) {
  PkFieldCursor(s->F(), field);
  return kPkCursorPlaced;
}

// Runs the checks first and writes last, so a refusal leaves the file as it was. It returns
// kPkStartOver only after a successful write, and BalanceKey reads that as saved.
int32_t SaveKey(TagForm* form) {
  CustVendStep* s = Of(form);
  if (!s) return kPkStay;
  InterfacePref iface{};
  if (PrefRead(s->H(kSlotGnrl), &iface) != nx::kOk) return kPkStay;
  // The balance method decides whether tax and terms may stay empty.
  Collect(s);
  if (const int32_t r = CodesCheck(s); r != kPkGoOn) return r;
  // Only customers need a department, and only in this mode. An empty one puts the cursor on the
  // field, while one that fails the account check just keeps the form open.
  if (s->customer && iface.departmentMode == 'C') {
    const std::string dept = PkFieldText(s->F(), kDepartment);
    if (Empty(dept)) {
      MsgShow(kMsgCVDepartmentMissing, kMsgOwnHelp);
      return Place(s, kDepartment);
    }
    TagAccount a{};
    if (!DeptAcctCheck(s->H(kSlotAcct), dept.c_str(), &a)) return kPkStay;
  }
  const std::string control = PkFieldText(s->F(), kControl);
  if (Empty(control)) {
    MsgShow(kMsgCVAccountMissing, kMsgOwnHelp);
    return Place(s, kControl);
  }
  TagAccount a{};
  if (!AcctRead(s->H(kSlotAcct), control.c_str(), &a)) {
    MsgShow(kMsgCVAccountNotOnFile, kMsgOwnHelp);
    return Place(s, kControl);
  }
  // A group account cannot serve as the control account, even when it is on file.
  if (a.accountClass == kAcctClassGroup) {
    MsgShow(kMsgCVGroupAccount, kMsgOwnHelp);
    return Place(s, kControl);
  }
  // The typed number is put into the record's fixed-size form before it is compared with the
  // interface accounts.
  char padded[kAccountNumberSize] = {};
  AcctNumberPut(padded, control.c_str());
  // A customer's control account must not be the payables or inventory account, and a vendor's not
  // the receivables or inventory account. The side's own interface account is left out of the
  // test, since ControlPreset offers it.
  const bool free = s->customer ? InterfaceAcctNotUsed(padded, 0, kIfacePayables, kIfaceInventory, 0)
                                : InterfaceAcctNotUsed(padded, 0, kIfaceReceivables, kIfaceInventory, 0);
  if (!free) return Place(s, kControl);
  const int right = s->isNew ? (s->customer ? kRightAddCustomer : kRightAddVendor)
                             : (s->customer ? kRightChangeCustomer : kRightChangeVendor);
  if (!UserHasRight(right, 0, s->user.c_str(), s->isNew ? kRightMessageOpen : kRightMessageChange)) return kPkStay;
  const int16_t op = s->isNew ? nx::kOpInsert : nx::kOpUpdate;
  // A pick list puts the handle back where it was: an update stands on the
  // record again first.
  if (!s->isNew) {
    TagCustVend onFile{};
    // The record read here is not used further. If it cannot be read any more, the save stops
    // before the write.
    const int16_t st = CodeRead(s->H(kSlotCV), FieldTextOf(s->rec.code, sizeof s->rec.code), sizeof s->rec.code - 1,
                                &onFile, sizeof onFile);
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpGetEqual, s->File(), 0);
      return kPkStay;
    }
  }
  const std::string code = FieldTextOf(s->rec.code, sizeof s->rec.code);
  const int16_t st = s->audit->ADbModify(s->customer ? kEntityCustomer : kEntityVendor, code.c_str(), op,
                                         s->H(kSlotCV), nullptr, &s->rec, sizeof s->rec, -1);
  if (st != nx::kOk) {
    if (!s->audit->EntryFailureShown()) MsgDbError(st, 1, op, s->File(), 0);
    return kPkStay;
  }
  // Matters when BalanceKey did the saving: the record then stays on the form, and a later F10 has
  // to update it instead of inserting it a second time.
  s->isNew = false;
  return kPkStartOver;
}

// The beginning balances of the record just saved.
int32_t BalanceKey(TagForm* form) {
  CustVendStep* s = Of(form);
  if (!s) return kPkStay;
  const int32_t saved = SaveKey(form);
  // Any other result is handed on unchanged, so a cursor that SaveKey placed on a faulty field
  // stays there.
  if (saved != kPkEnd && saved != kPkStartOver) return saved;
  // Tested after the save, so a cash record is on file even though its balances are refused.
  if (Cash(s)) {
    MsgShow(kMsgCVCashBalance, kMsgOwnHelp);
    return kPkStay;
  }
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, s->rec.code, sizeof s->rec.code);
  TagCustVend locked{};
  const int16_t h = s->H(kSlotCV);
  // The lock is added to the operation code and does not wait, so a record held elsewhere gives an
  // error at once instead of stopping the screen.
  int16_t st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, h, key, &locked, sizeof locked);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, s->File(), 0);
    return kPkStay;
  }
  // The balance screen gets the record as just read under the lock, not the one typed on the form.
  s->rec = locked;
  EditCVBal(s->customer ? kCVBalSideCustomer : kCVBalSideVendor, h, s->H(kSlotOpen), s->H(kSlotAcct), &s->terms,
            &s->rec);
  // The lock is held while the balance screen is open and released before the form is shown again
  // with the new balance.
  NxUnlock(nx::kOpUnlockAll, h, 0);
  Show(s);
  return kPkStay;
}

// Changed defaults reach a record still being begun, not one on file.
int32_t DefaultsKey(TagForm* form) {
  CustVendStep* s = Of(form);
  if (!s) return kPkStay;
  const int32_t r = EditCustVendDefaults(nullptr, s->customer ? 1 : 0);
  // Takes the typed texts into rec before Show rewrites the fields; otherwise they would be lost.
  Collect(s);
  if (!DefaultsRead(s)) InitCustVendRec(&s->Defaults());
  // Has to follow the read, which replaces the whole defaults and with them the control account
  // set earlier.
  ControlPreset(s);
  if (!s->isNew) return r;
  CustVendTakeDefaults(&s->rec, s->Defaults());
  Show(s);
  return r;
}

// The text already in the field is where the list starts. Leaving a list without a choice keeps
// the field as it was.
int32_t PickKey(TagForm* form) {
  CustVendStep* s = Of(form);
  if (!s) return kPkStay;
  const int field = PkFieldCurrent(form);
  const std::string start = PkFieldText(s->F(), field);
  switch (field) {
    case kCode: {
      TagCustVend chosen{};
      const bool picked = s->customer ? FlyCustomers(start.c_str(), 4, s->H(kSlotCV), &chosen, 5, 13, 68, 0, nullptr, 1)
                                      : FlyVendors(start.c_str(), 4, s->H(kSlotCV), &chosen, 5, 13, 68, 0, nullptr, 1);
      if (!picked) return kPkStay;
      // Choosing a code loads the full record as an update, just as typing it would. The key
      // counts as accepted only when its tax and terms codes pass as well.
      s->rec = chosen;
      s->isNew = false;
      Show(s);
      const int32_t r = CodesCheck(s);
      return r == kPkGoOn ? kPkAccepted : r;
    }
    case kControl: {
      TagAccount chosen{};
      if (FlyAccounts(start.c_str(), 4, s->H(kSlotAcct), &chosen, 13, 13, 54, 0, nullptr, 1) == 0) return kPkStay;
      PkFieldSet(s->F(), kControl, FieldTextOf(chosen.accountNumber, sizeof chosen.accountNumber).c_str());
      return kPkAccepted;
    }
    case kTax: {
      TagTax chosen{};
      if (!FlyTaxCodes(start.c_str(), 4, s->H(kSlotTax), &chosen, 28, 13, 24, 0, nullptr)) return kPkStay;
      PkFieldSet(s->F(), kTax, FieldTextOf(chosen.code, sizeof chosen.code).c_str());
      // The check reads the chosen code again through the field, which loads s->tax and the rate
      // shown; the local record is used only for its code.
      return TaxCheck(s) == kPkGoOn ? kPkAccepted : kPkStay;
    }
    case kTerms: {
      TermsRec chosen{};
      if (!FlyTerms(start.c_str(), 4, s->H(kSlotTerms), &chosen, 27, 13, 26, 0, nullptr)) return kPkStay;
      PkFieldSet(s->F(), kTerms, FieldTextOf(chosen.code, sizeof chosen.code).c_str());
      return TermsCheck(s) == kPkGoOn ? kPkAccepted : kPkStay;
    }
    case kDepartment:
      // On the vendor form this number belongs to the balance, hence the test of the side.
      return s->customer ? SetupDepartmentPick(s->F(), kDepartment, s->H(kSlotAcct)) : kPkStay;
    default:
      return kPkStay;
  }
}

// A missing account, tax code or terms made on its own screen with the
// typed code.
int32_t AddKey(TagForm* form) {
  CustVendStep* s = Of(form);
  if (!s) return kPkStay;
  const int field = PkFieldCurrent(form);
  const std::string text = PkFieldText(s->F(), field);
  switch (field) {
    case kControl: {
      TagAccount a{};
      // The record is initialised before the typed number goes in, so the account screen opens on
      // a usable new account.
      AcctInitRecord(&a);
      AcctNumberPut(a.accountNumber, text.c_str());
      if (SetupAddThroughScreen(&EditAccount, kAcctFile, s->H(kSlotAcct), &a, sizeof a) != kPkKeyF10) return kPkStay;
      // The number is taken from the saved record, not from the typed text, so the field shows
      // what was put on file.
      PkFieldSet(s->F(), kControl, FieldTextOf(a.accountNumber, sizeof a.accountNumber).c_str());
      return kPkAccepted;
    }
    case kTax: {
      TagTax t{};
      CodeKeyForm(t.code, text);
      if (SetupAddThroughScreen(&EditTaxCode, kTaxFile, s->H(kSlotTax), &t, sizeof t) == kPkKeyF10) {
        PkFieldSet(s->F(), kTax, FieldTextOf(t.code, sizeof t.code).c_str());
        // Loads the new code into s->tax and shows its rate. The cursor stays on the field whether
        // or not the code was saved.
        TaxCheck(s);
      }
      return kPkStay;
    }
    case kTerms: {
      TermsRec t{};
      // Starting values for new terms: net days, and not counted from the next month.
      t.kind = kTermsNetDays;
      t.nextMonth = 'N';
      CodeKeyForm(t.code, text);
      if (SetupAddThroughScreen(&EditTermsCode, kTermsFile, s->H(kSlotTerms), &t, sizeof t) == kPkKeyF10) {
        PkFieldSet(s->F(), kTerms, FieldTextOf(t.code, sizeof t.code).c_str());
        TermsCheck(s);
      }
      return kPkStay;
    }
    default:
      return kPkStay;
  }
}

FieldBindings CustVendBindings(bool customer) {
  using K = FieldKind;
  using R = TagCustVend;
  // Picks the help number for the side: help(672, 684) gives 672 on the customer form and 684 on
  // the vendor form.
  auto help = [customer](int16_t c, int16_t v) { return int16_t(customer ? c : v); };
  FieldBindings t = {
      FieldBind(kCode, K::kCode, FIELD_AT(R, code), "%-10sC", help(672, 684), 128).OnExit(&CodeExit),
      FieldBind(kName, K::kText, FIELD_AT(R, address.name), "%-40s", help(673, 685), 144),
      FieldBind(kContact, K::kText, FIELD_AT(R, address.contact), "%-40s", help(674, 686), 144),
      FieldBind(kAddress1, K::kText, FIELD_AT(R, address.addressLine1), "%-40s", help(675, 687), 144),
      FieldBind(kAddress2, K::kText, FIELD_AT(R, address.addressLine2), "%-40s", help(675, 687), 144),
      // City, state and zip are typed apart; the joined line is not shown.
      FieldUnbound(kCityLine, "%-40s", help(675, 687), 144),
      FieldBind(kCity, K::kText, FIELD_AT(R, address.city), "%-15s", help(676, 688), 144),
      FieldBind(kState, K::kText, FIELD_AT(R, address.state), "%-3sC", help(677, 689), 144),
      FieldBind(kZip, K::kText, FIELD_AT(R, address.zipCode), "ccccc-cccc", help(678, 690), 144),
      FieldBind(kPhone, K::kText, FIELD_AT(R, address.phone), "(nnn) nnn-nnnn", help(679, 691), 144),
      FieldBind(kFax, K::kText, FIELD_AT(R, address.fax), "(nnn) nnn-nnnn", help(679, 691), 144),
      FieldBind(kCountry, K::kText, FIELD_AT(R, address.country), "%-13s", help(680, 630), 144),
      FieldBind(kControl, K::kCode, FIELD_AT(R, controlAccount), "%-10sC", help(1147, 1148)),
      FieldBind(kTax, K::kCode, FIELD_AT(R, taxCode), "%-5sC", help(681, 692)).OnExit(&TaxExit),
      FieldUnbound(kTaxRate, "%7.4fu", 1, 144).Display(),
      FieldBind(kTerms, K::kCode, FIELD_AT(R, termsCode), "%-5sC", help(682, 693)).OnExit(&TermsExit),
      FieldUnbound(kTermsName, "%-17s", 1, 144).Display(),
  };
  // The enum counts from 1 and the vector from 0, so field 6 is entry 5.
  t[kCityLine - 1].mode = kPkModeHidden;
  if (customer) {
    // The last entries must be added in number order: 18 and 19 for customers, 18 alone for
    // vendors.
    t.push_back(FieldBind(kDepartment, K::kCode, FIELD_AT(R, departmentCode), "%-5s", 683, 128));
    t.push_back(FieldUnbound(kCustBalance, "%12.2f", 1, 144).Display());
  } else {
    t.push_back(FieldUnbound(kVendBalance, "%12.2f", 1, 144).Display());
  }
  return t;
}

int RunStep(bool customer) {
  CustVendStep s(customer);
  s.user = SignedOnUserId();
  // The rights that open the Edit menu's screen open the step.
  if (!UserMenuAllowed(customer ? kCmdEditCustomers : kCmdEditVendors, s.user.c_str(), 1)) return 0;
  TagForm& form = s.form;
  form.controller = &s;
  // The order of the files is the order of Slot; a file added here needs its place there too.
  if (FilesOpen(form.handles, s.File(), kTaxFile, kTermsFile, customer ? kOIFileReceivables : kOIFilePayables,
                kAcctFile, kFileGnrl, 0) != 0)
    return 0;
  AuditLog audit;
  audit.SetUser(s.user.c_str());
  s.audit = &audit;
  // The defaults come first and the control account second, because the read would overwrite it.
  // Both are needed before StepStart begins the first record.
  DefaultsRead(&s);
  ControlPreset(&s);
  if (!SetupStepOpen(&form, s.F(), kCode, customer ? "RSSetupCust" : "RSSetupVend", 10,
                     kKeysDelete | kKeysAdd)) {
    // A failed open leaves no window or session behind, but the files were opened before it and
    // still have to be closed.
    FilesClose(form.handles);
    return 0;
  }
  ScreenKeyBind(&form.keys, kPkKeyF10, &SaveKey);
  ScreenKeyBind(&form.keys, kPkKeyF5, &PickKey);
  ScreenKeyBind(&form.keys, kPkKeyF7, &BalanceKey);
  ScreenKeyBind(&form.keys, kPkKeyF8, &AddKey);
  ScreenKeyBind(&form.keys, kPkKeyShiftF9, &DefaultsKey);
  PkKeyEnable(&form.keys, kPkKeyF3, false);
  PkKeyEnable(&form.keys, kPkKeyF6, false);
  PkKeyFinish(&form.keys);
  form.startRoutine = &StepStart;
  PkFormRun(&form);
  SetupStepConfirm(0, customer ? kStepCustomers : kStepVendors);
  SetupStepClose(&form);
  FilesClose(form.handles);
  return 0;
}

}  // namespace

const FieldBindings& SetupCustVendFieldTable(bool customers) {
  // Both tables are built on the first call, whichever side asks, and last until the program ends,
  // so the returned reference stays valid.
  static const FieldBindings customer = CustVendBindings(true);
  static const FieldBindings vendor = CustVendBindings(false);
  return customers ? customer : vendor;
}

int SetupCustomersStep() { return RunStep(true); }
int SetupVendorsStep() { return RunStep(false); }

/*
 * Edits one tax code: its name and freight flag, a billing distribution of accounts with percents,
 * and a purchase account with its own percent. The settings and field table go to MaintFrame, and
 * the methods here add the account names, the billing total, the checks and the extra keys. Show
 * fills the fields from the record; Collect takes them back and refuses a distribution that
 * DistributionCheck turns down. The checks, F5 and F8 share account_, so what it holds lasts only
 * until the next of them. The history keys save first and then work on the same record.
 */
#include "maint/taxcode/taxcode_screen.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dbtable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "lookups/flyframe.h"
#include "lookups/flymaster.h"
#include "maint/account/account_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/acctnumber.h"

namespace {

constexpr int kEntityTax = 15;
constexpr int kNumberChars = kAccountNumberSize - 1;
constexpr char kYesNo[] = "\x01Yes,No";

// Routines in the field and key tables are plain functions, so each one finds its screen through
// the form's controller and stays put when there is none.
TaxCodeScreen* Of(TagForm* form) { return PkController<TaxCodeScreen>(form); }
int32_t AccountExitRoutine(TagForm* form) { return Of(form) ? Of(form)->AccountExit() : kPkStay; }
int32_t TotalExitRoutine(TagForm* form) { return Of(form) ? Of(form)->TotalExit() : kPkStay; }
int32_t NewAccountRoutine(TagForm* form) { return Of(form) ? Of(form)->NewAccountKey() : kPkStay; }
int32_t HistoryRoutine(TagForm* form) { return Of(form) ? Of(form)->HistoryKey() : kPkStay; }
int32_t AccountHandler(TagLookUp* lookup) { return EditAccount(lookup); }

// Places a member of one billing entry within the whole record: the start of the array, plus the
// entries before it, plus the member's offset in its entry. For entry 2 that is two full entries
// past the start.
FieldMember Billing(int entry, FieldMember part) {
  return {uint16_t(offsetof(TagTax, billing) + entry * sizeof(TaxDistEntry) + part.offset), part.size};
}

FieldBindings TaxBindings() {
  using K = FieldKind;
  const FieldMember account = FIELD_AT(TaxDistEntry, account), rate = FIELD_AT(TaxDistEntry, rate);
  FieldBindings t = {
      FieldBind(kTaxFieldCode, K::kCode, FIELD_AT(TagTax, code), "%-5sC", 132, 128).Dict(1),
      FieldBind(kTaxFieldName, K::kText, FIELD_AT(TagTax, name), "%-10s", 133, 144).Dict(2),
      FieldBind(kTaxFieldFlag, K::kYesNo, FIELD_AT(TagTax, freightTaxable), "%-10sm", 1231, 144).Choices(kYesNo),
  };
  for (int i = 0; i < kTaxBillingEntries; ++i) {
    // Each entry takes an account, its name and a percent. The name must be the field right after
    // the account, because the lookups write it to the account's number plus 1. Dictionary numbers
    // go in pairs: 5 and 6 for entry 0, 7 and 8 for entry 1.
    t.push_back(FieldBind(TaxAccountField(i), K::kCode, Billing(i, account), "%-10sC", 134)
                    .Dict(5 + 2 * i)
                    .OnExit(&AccountExitRoutine));
    t.push_back(FieldUnbound(TaxAccountField(i) + 1, "%-25s", 1, 144).Display());
    t.push_back(FieldBind(TaxPercentField(i), K::kFloat, Billing(i, rate), "%6.3fu", 134, 144)
                    .Dict(6 + 2 * i)
                    .OnExit(&TotalExitRoutine));
  }
  t.push_back(FieldBind(kTaxFieldBillingTotal, K::kFloat, FIELD_AT(TagTax, billingRate), "%6.3fu", 1, 144)
                  .Display()
                  .Dict(3));
  t.push_back(FieldBind(kTaxFieldPurchaseAccount, K::kCode, FIELD_AT(TagTax, purchase.account), "%-10sC", 135)
                  .OnExit(&AccountExitRoutine));
  t.push_back(FieldUnbound(kTaxFieldPurchaseName, "%-25s", 1, 144).Display());
  t.push_back(FieldBind(kTaxFieldPurchasePercent, K::kFloat, FIELD_AT(TagTax, purchase.rate), "%6.3fu", 135, 144));
  return t;
}

const int kTaxFiles[] = {kTaxFile, kAcctFile, 0};


MaintFrame::Settings TaxSettings() {
  MaintFrame::Settings s;
  s.file = kTaxFile;
  s.fileList = kTaxFiles;
  s.recordLength = kTaxRecordSize;
  s.codeLength = sizeof(TagTax::code);
  s.padCode = true;
  s.menuCommand = 134;
  s.menuRight = true;
  s.deleteRight = kRightDeleteTax;
  s.addRight = kRightAddTax;
  s.changeRight = kRightChangeTax;
  s.deleteQuestion = kMsgTaxDeleteQuestion;
  s.emptyCodeMessage = kMsgTaxCodeMissing;
  s.entity = kEntityTax;
  s.keyMessage = kMsgTaxKeys;
  s.colorsKind = 2;
  s.top = 3;
  s.left = 15;
  s.bottom = 20;
  s.right = 66;
  s.resource = "RSEditTaxCode";
  // The table is a static that outlives the screen, so keeping its address is enough.
  s.bindings = &TaxCodeFieldTable();
  return s;
}

bool InTransactionCommand() {
  const SharedState* st = SharedStateGet();
  return st && st->inTransactionCommand != 0;
}

// The 4 and the 3 must agree with the numbering of TaxAccountField. Field 7 passes, since 7 - 4
// divides by 3; field 8, the name beside it, leaves 1 and does not.
bool IsAccountField(int field) {
  return field == kTaxFieldPurchaseAccount ||
         (field >= TaxAccountField(0) && field <= TaxAccountField(kTaxBillingEntries - 1) && (field - 4) % 3 == 0);
}

}  // namespace

TaxCodeScreen::TaxCodeScreen() : MaintFrame(TaxSettings()) {}

// The interface settings are required, as DistributionCheck compares accounts with them. The
// periods are read without a report and may fail: with a period count of 0, EditTaxHistory
// protects all its amounts.
bool TaxCodeScreen::Prepare() {
  interface_ = InterfacePref{};
  periods_ = PeriodsRec{};
  if (PrefRead(0, &interface_) != 0) return false;
  PrefReadMode quiet;
  quiet.report = false;
  PrefRead(0, &periods_, quiet);
  return true;
}

void TaxCodeScreen::Defaults(uint8_t* record) {
  // The frame's defaults go first, so nothing they write can replace the flag set below.
  MaintFrame::Defaults(record);
  reinterpret_cast<TagTax*>(record)->freightTaxable = 'N';
}

void TaxCodeScreen::InitKeys() { ScreenKeysInit(&form.keys, 35, InTransactionCommand() ? 0 : kMsgTaxKeys); }

// Both history keys share one routine, and HistoryKey tells them apart by the last key. Inside a
// transaction command they are taken away, and F8 is not bound here.
void TaxCodeScreen::MoreKeys() {
  PkKeyTable* keys = &form.keys;
  if (InTransactionCommand()) {
    for (int32_t key : {kPkKeyShiftF3, kPkKeyShiftF4}) PkKeyUnbind(keys, key);
  } else {
    PkKeyBind(keys, kPkKeyShiftF3, &HistoryRoutine);
    PkKeyBind(keys, kPkKeyShiftF4, &HistoryRoutine);
    PkKeyBind(keys, kPkKeyF8, &NewAccountRoutine);
    for (int32_t key : {kPkKeyShiftF3, kPkKeyShiftF4, kPkKeyF8}) PkKeyEnable(keys, key, true);
  }
  // A caller hands over one record: no delete then.
  if (Caller()) PkKeyUnbind(keys, kPkKeyF6);
}

// Writes the name into the field after accountField but does not redraw it; Show redraws once at
// the end. When the read fails the error is shown and the name field stays as it was.
bool TaxCodeScreen::ShowAccountName(int accountField, const char* account) {
  char key[nx::kMaxKeyLength] = {};
  AcctNumberPut(key, account);
  TagAccount found{};
  CDbTblActiveAcct table(AccountHandle());
  const int st = table.Read(nx::kOpGetEqual, key, &found, sizeof found);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
    return false;
  }
  PkFieldSet(Fields(), accountField + 1, FieldTextOf(found.description, sizeof found.description).c_str());
  return true;
}

// The bound fields, then each account's name beside it; an entry without an
// account shows no percent either.
void TaxCodeScreen::Show() {
  const TagTax& t = Tax();
  FieldTableEntry* f = Fields();
  ShowFields(f, TaxCodeFieldTable(), &t);
  for (int i = 0; i < kTaxBillingEntries; ++i) {
    const std::string account = FieldTextOf(t.billing[i].account, sizeof t.billing[i].account);
    if (account.empty()) {
      // Account, name and percent are numbered in a row, so one loop blanks all three, including
      // the percent ShowFields has just put there.
      for (int n = TaxAccountField(i); n <= TaxPercentField(i); ++n) PkFieldSet(f, n, "");
      continue;
    }
    ShowAccountName(TaxAccountField(i), account.c_str());
  }
  const std::string purchase = FieldTextOf(t.purchase.account, sizeof t.purchase.account);
  if (purchase.empty())
    PkFieldSet(f, kTaxFieldPurchaseName, "");
  else
    ShowAccountName(kTaxFieldPurchaseAccount, purchase.c_str());
  PkFieldRedisplay(f, 0);
}

// An empty account may be left, and only its name is cleared; whether the entry can do without one
// is decided in Collect. An account that is not found or cannot be read keeps the cursor in the
// field.
int32_t TaxCodeScreen::AccountExit() {
  const int field = PkFieldCurrent(&form);
  FieldTableEntry* f = Fields();
  const std::string text = PkFieldText(f, field);
  if (text.empty()) {
    PkFieldSet(f, field + 1, "");
    PkFieldRedisplay(f, field + 1);
    return kPkGoOn;
  }
  char key[nx::kMaxKeyLength] = {};
  AcctNumberPut(key, text.c_str());
  TagAccount found{};
  CDbTblActiveAcct table(AccountHandle());
  const int st = table.Read(nx::kOpGetEqual, key, &found, sizeof found);
  if (st == nx::kKeyNotFound) {
    MsgShow(kMsgTaxAccountNotFound, 1);
    return kPkStay;
  }
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
    return kPkStay;
  }
  PkFieldSet(f, field + 1, FieldTextOf(found.description, sizeof found.description).c_str());
  PkFieldRedisplay(f, field + 1);
  return kPkGoOn;
}

// Adds up all the percents again on each exit, so the total does not depend on which one changed:
// 4 and 2.5 give 6.5. A percent of zero is shown as blank.
int32_t TaxCodeScreen::TotalExit() {
  FieldTableEntry* f = Fields();
  double total = 0;
  for (int i = 0; i < kTaxBillingEntries; ++i) {
    const double value = PkFieldNumber(f, TaxPercentField(i));
    if (value == 0) {
      PkFieldSet(f, TaxPercentField(i), "");
      PkFieldRedisplay(f, TaxPercentField(i));
    }
    total += value;
  }
  PkFieldSetNumber(f, kTaxFieldBillingTotal, total);
  PkFieldRedisplay(f, kTaxFieldBillingTotal);
  return kPkGoOn;
}

// Gives 0 for an unused entry, 1 for a usable account and -1 for a refusal. A blank account with a
// percent of 5 is refused, while an account with a percent of 0 passes.
int TaxCodeScreen::DistributionCheck(const char* account, double percent) {
  if (PkTextIsBlank(account)) {
    if (percent == 0) return 0;
    MsgShow(kMsgTaxAccountMissing, 1);
    return -1;
  }
  int status = 0;
  if (!AcctReadActive(AccountHandle(), account, &account_, &status)) {
    // A failed read that still reports kOk is treated as not found, so the user gets a message in
    // that case too.
    if (status == nx::kKeyNotFound || status == nx::kOk) {
      MsgShow(kMsgTaxAccountNotFound, 1);
    } else if (status == nx::kEndOfFile) {
      MsgDbError(status, 1, nx::kOpGetGreaterOrEqual, kAcctFile, 0);
    }
    // Any other status was shown by the read; an account that could not be
    // read is not taken on trust.
    return -1;
  }
  if (account_.accountClass == kAcctClassGroup) {
    MsgShow(kMsgTaxGroupAccount, 1);
    return -1;
  }
  if (AcctUsedByCustVend(account, &interface_)) return -1;
  if (AcctIsDifference(account)) {
    MsgShow(kMsgTaxDifference, 1);
    return -1;
  }
  return 1;
}

// The record is filled before the checks, which read from it, so a refusal leaves the typed values
// in the record. The cursor goes to the account field of the first entry refused.
int32_t TaxCodeScreen::Collect() {
  FieldTableEntry* f = Fields();
  TagTax& t = Tax();
  CollectFields(f, TaxCodeFieldTable(), &t);
  // Only purchase.rate has a field on the screen; the record's second copy of the rate is kept
  // equal to it here.
  t.purchaseRate = t.purchase.rate;

  auto refuse = [&](int field) {
    PkFieldCursor(f, field);
    return kPkCursorPlaced;
  };
  bool anyAccount = false;
  for (int i = 0; i < kTaxBillingEntries; ++i) {
    const int r = DistributionCheck(t.billing[i].account, t.billing[i].rate);
    if (r < 0) return refuse(TaxAccountField(i));
    // Unused entries may stand anywhere, but one entry must have an account: results of 0, 1, 0
    // pass, and all zeros are refused below.
    anyAccount = anyAccount || r > 0;
  }
  if (!anyAccount) {
    MsgShow(kMsgTaxNoAccount, 1);
    return refuse(TaxAccountField(0));
  }
  const int r = DistributionCheck(t.purchase.account, t.purchase.rate);
  if (r < 0) return refuse(kTaxFieldPurchaseAccount);
  // Unlike a single billing entry, the purchase account may not be left out, so 0 is refused here
  // as well.
  if (r == 0) {
    MsgShow(kMsgTaxNoAccount, 1);
    return refuse(kTaxFieldPurchaseAccount);
  }
  return 0;
}

bool TaxCodeScreen::PickList(const char* text) {
  return FlyTaxCodes(text, 0, FileHandle(), Record(), 5, 12, 10, 54, nullptr);
}

// F5 on an account field: the account list, with the chart-of-accounts
// screen behind its F8 and F9.
int32_t TaxCodeScreen::FieldLookup(int field) {
  if (!IsAccountField(field)) return kPkStay;
  FieldTableEntry* f = Fields();
  const std::string text = PkFieldText(f, field);
  if (!FlyAccounts(text.c_str(), 0, AccountHandle(), &account_, 5, 12, 13, 54, &AccountHandler, 1)) return kPkStay;
  PkFieldSet(f, field, FieldTextOf(account_.accountNumber, sizeof account_.accountNumber).c_str());
  PkFieldSet(f, field + 1, FieldTextOf(account_.description, sizeof account_.description).c_str());
  PkFieldRedisplay(f, 0);
  return kPkAccepted;
}

// Starts a blank account with the number already typed in the field. The fields take the account
// over only when its screen ends with F10; another nonzero result is accepted with the fields
// unchanged, and 0 stays.
int32_t TaxCodeScreen::NewAccountKey() {
  const int field = PkFieldCurrent(&form);
  if (!IsAccountField(field)) return kPkStay;
  FieldTableEntry* f = Fields();
  AcctInitRecord(&account_);
  AcctNumberPut(account_.accountNumber, PkFieldText(f, field).c_str());
  const int32_t result = FlyEditRow(&EditAccount, kAcctFile, kAccountRecordSize, AccountHandle(), &account_);
  if (result == kPkKeyF10) {
    PkFieldSet(f, field, FieldTextOf(account_.accountNumber, sizeof account_.accountNumber).c_str());
    PkFieldSet(f, field + 1, FieldTextOf(account_.description, sizeof account_.description).c_str());
    PkFieldRedisplay(f, 0);
  }
  return result != 0 ? kPkAccepted : kPkStay;
}

int32_t TaxCodeScreen::HistoryKey() {
  // Noted before Save, so nothing done while saving can change which history opens.
  const bool sales = form.lastKey == kPkKeyShiftF3;
  // The history screen finds the record on file by its code and then rewrites it whole, so a new
  // code has to be saved first. A result other than these two goes back to the form and no history
  // opens.
  const int32_t r = Save();
  if (r != kPkEnd && r != kPkStartOver) return r;
  return EditTaxHistory(FileHandle(), sales ? 1 : 0, &Tax(), &periods_);
}

const FieldBindings& TaxCodeFieldTable() {
  static const FieldBindings table = TaxBindings();
  return table;
}

// A caller that brought data gets the result of the run; otherwise the last key pressed is
// returned.
int32_t EditTaxCode(TagLookUp* caller) {
  TaxCodeScreen screen;
  const int32_t result = screen.Run(caller);
  return caller && caller->data ? result : screen.form.lastKey;
}

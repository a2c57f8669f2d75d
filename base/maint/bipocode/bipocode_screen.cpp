/*
 * Maintains billing codes and purchase codes with one screen class, told apart by a flag taken
 * from the file number. That flag picks the settings and the field table handed to MaintFrame,
 * whose Run or RunLaunch then drives the screen. Prepare reads the interface preferences first,
 * because AccountRefused depends on them. An account number can be typed, picked from a list or
 * created with F8, and Collect checks whatever stands in the field once more before the record is
 * filled.
 */
#include "maint/bipocode/bipocode_screen.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dbtable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/screenkeys.h"
#include "lookups/autolookup.h"
#include "lookups/flyframe.h"
#include "lookups/flymaster.h"
#include "maint/account/account_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/keys.h"
#include "panelkit/text.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/interfaceaccts.h"
#include "zormenu.h"
#include "records/acctnumber.h"

namespace {

constexpr ENTITY_TYPE kEntityPurchaseCodes = 8, kEntityBillingCodes = 9;
constexpr int kNumberChars = kAccountNumberSize - 1;
// The choice listed first matches the default in BiPoCodeInit: taxableFlag starts as 'Y' and uses
// this list, while flag71 and flag72 start as 'N' and use the next one.
constexpr char kYesNo[] = "\x01Yes,No";
constexpr char kNoYes[] = "\x01No,Yes";

// Field and key tables hold plain function pointers, so these routines go from the form to its
// screen object. Without a controller the account exit and F8 stay put, and field entry lets the
// cursor go on.
BiPoCodeScreen* Of(TagForm* form) { return PkController<BiPoCodeScreen>(form); }
int32_t AccountExitRoutine(TagForm* form) { return Of(form) ? Of(form)->AccountCheck() : kPkStay; }
int32_t FieldEntryRoutine(TagForm* form) { return Of(form) ? Of(form)->FieldEntry() : kPkGoOn; }
int32_t NewAccountRoutine(TagForm* form) { return Of(form) ? Of(form)->NewAccountKey() : kPkStay; }
int32_t AccountHandler(TagLookUp* lookup) { return EditAccount(lookup); }

// The two tables differ in their help numbers and in field 7, which purchase
// codes never show.
FieldBindings BiPoBindings(bool billing) {
  using K = FieldKind;
  using R = BiPoCodeRec;
  // Billing number first, purchase number second: the code field gets 110 on the billing screen
  // and 624 on the purchase screen.
  auto help = [billing](int16_t b, int16_t p) { return billing ? b : p; };
  // Built ahead of the table because its mode still has to change for purchase codes. The field
  // keeps its place in both tables, so field numbers mean the same on either screen.
  FieldBinding flag72 = FieldBind(kBiPoFieldFlag72, K::kYesNo, FIELD_AT(R, flag72), "%-10sm", 1149, 144)
                            .Choices(kNoYes)
                            .Dict(8);
  if (!billing) flag72.mode = kPkModeHidden;
  FieldBindings t = {
      FieldBind(kBiPoFieldCode, K::kCode, FIELD_AT(R, code), "%-5sC", help(110, 624), 128).Dict(1),
      FieldBind(kBiPoFieldDescription, K::kText, FIELD_AT(R, description), "%-40s", help(111, 625), 144).Dict(2),
      FieldBind(kBiPoFieldAccount, K::kCode, FIELD_AT(R, account), "%-10sC", help(112, 626))
          .Dict(3)
          .OnExit(&AccountExitRoutine),
      FieldUnbound(kBiPoFieldAccountName, "%-25s", 1, 144).Display(),
      FieldBind(kBiPoFieldTaxable, K::kYesNo, FIELD_AT(R, taxableFlag), "%-10sm", help(113, 627), 144)
          .Choices(kYesNo)
          .Dict(6),
      FieldBind(kBiPoFieldFlag71, K::kYesNo, FIELD_AT(R, flag71), "%-10sm", help(114, 628), 144)
          .Choices(kNoYes)
          .Dict(7),
      flag72,
      FieldBind(kBiPoFieldAmount, K::kAmount, FIELD_AT(R, amount), "%12.2f", help(115, 629), 144).Dict(9),
  };
  // Bound to every field, not just the account, since F8 must also be switched off when the cursor
  // arrives somewhere else.
  for (FieldBinding& b : t) b.OnEntry(&FieldEntryRoutine);
  return t;
}

const int kBillFiles[] = {kBillingCodeFile, kAcctFile, 0};
const int kPOFiles[] = {kPurchaseCodeFile, kAcctFile, 0};

// Runs inside the base class initializer, before billing_ has a value, which is why the flag comes
// in as a parameter.
MaintFrame::Settings BiPoSettings(bool billing) {
  MaintFrame::Settings s;
  s.file = billing ? kBillingCodeFile : kPurchaseCodeFile;
  s.fileList = billing ? kBillFiles : kPOFiles;
  s.recordLength = kBiPoCodeRecordSize;
  s.codeLength = sizeof(BiPoCodeRec::code);
  s.padCode = true;
  s.menuCommand = billing ? kCmdBillingCodes : kCmdPurchaseCodes;
  s.menuRight = true;
  s.commandRightWithCaller = true;
  s.deleteRight = billing ? kRightDeleteBillCode : kRightDeletePOCode;
  s.addRight = billing ? kRightAddBillCode : kRightAddPOCode;
  s.changeRight = billing ? kRightChangeBillCode : kRightChangePOCode;
  s.deleteQuestion = kMsgBiPoDeleteQuestion;
  s.emptyCodeMessage = kMsgBiPoCodeMissing;
  s.entity = billing ? kEntityBillingCodes : kEntityPurchaseCodes;
  s.colorsKind = 2;
  s.top = 3;
  s.left = 10;
  s.bottom = 12;
  s.right = 69;
  s.resource = billing ? "RSEditBillCode" : "RSEditPOCode";
  // These tables are function statics, so the address stays good for as long as any screen uses
  // it.
  s.bindings = billing ? &BillCodeFieldTable() : &POCodeFieldTable();
  return s;
}

}  // namespace

void BiPoCodeInit(BiPoCodeRec* record) {
  *record = BiPoCodeRec{};
  record->taxableFlag = 'Y';
  record->flag71 = 'N';
  record->flag72 = 'N';
}

// Any file number other than kBillingCodeFile gives the purchase code screen.
BiPoCodeScreen::BiPoCodeScreen(int file)
    : MaintFrame(BiPoSettings(file == kBillingCodeFile)), billing_(file == kBillingCodeFile) {}

// A failed read does not stop the screen from opening. It is only remembered in interfaceRead_,
// and AccountRefused then turns down every account that is entered.
bool BiPoCodeScreen::Prepare() {
  interface_ = InterfacePref{};
  PrefReadMode quiet;
  quiet.report = false;
  quiet.reportMissingRecord = false;
  interfaceRead_ = PrefRead(0, &interface_, quiet) == nx::kOk;
  return true;
}

void BiPoCodeScreen::Defaults(uint8_t* record) { BiPoCodeInit(reinterpret_cast<BiPoCodeRec*>(record)); }

// The account's name beside it; an account that cannot be read shows none.
void BiPoCodeScreen::Show() {
  FieldTableEntry* f = Fields();
  const BiPoCodeRec& r = Code();
  ShowFields(f, billing_ ? BillCodeFieldTable() : POCodeFieldTable(), &r);
  // Cleared before the lookup, so the name of the record shown earlier cannot remain when the
  // account is empty or its read fails.
  PkFieldSet(f, kBiPoFieldAccountName, "");
  const std::string account = FieldTextOf(r.account, sizeof r.account);
  if (!account.empty()) {
    char key[nx::kMaxKeyLength] = {};
    AcctNumberPut(key, account.c_str());
    // Read into a local record, leaving account_ to the checks and lookups that work on it.
    TagAccount found{};
    CDbTblActiveAcct table(AccountHandle());
    if (table.Read(nx::kOpGetEqual, key, &found, sizeof found) == nx::kOk)
      PkFieldSet(f, kBiPoFieldAccountName, FieldTextOf(found.description, sizeof found.description).c_str());
  }
  PkFieldRedisplay(f, 0);
}

// Expects the number in the form AcctNumberPut produces, and returns true to refuse. The
// preference test comes first because interface_ means nothing until it has been read.
bool BiPoCodeScreen::AccountRefused(const char* account) {
  // Without "0Interface" no account can be shown to be free.
  if (!interfaceRead_) return true;
  if (AcctUsedByCustVend(account, &interface_)) return true;
  if (AcctIsDifference(account)) {
    MsgShow(kMsgBiPoDifference, 1);
    return true;
  }
  return false;
}

// Accepts with kPkGoOn, and Collect relies on that being zero. A refusal returns kPkStay, or
// kPkCursorPlaced when the cursor has already been set. An empty field passes and clears the name;
// Collect is stricter.
int32_t BiPoCodeScreen::AccountCheck() {
  FieldTableEntry* f = Fields();
  const std::string text = PkFieldText(f, kBiPoFieldAccount);
  if (text.empty()) {
    PkFieldSet(f, kBiPoFieldAccountName, "");
    PkFieldRedisplay(f, kBiPoFieldAccountName);
    return kPkGoOn;
  }
  char key[nx::kMaxKeyLength] = {};
  AcctNumberPut(key, text.c_str());
  CDbTblActiveAcct table(AccountHandle());
  const int st = table.Read(nx::kOpGetEqual, key, &account_, sizeof account_);
  if (st == nx::kKeyNotFound) {
    MsgShow(kMsgBiPoAccountMissing, 1);
    return kPkStay;
  }
  // Kept apart from the not-found case so that a file error is not reported as a missing account.
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
    return kPkStay;
  }
  if (account_.accountClass == kAcctClassGroup) {
    MsgShow(kMsgBiPoGroupAccount, 1);
    return kPkStay;
  }
  if (AccountRefused(key)) {
    PkFieldCursor(f, kBiPoFieldAccount);
    return kPkCursorPlaced;
  }
  PkFieldSet(f, kBiPoFieldAccountName, FieldTextOf(account_.description, sizeof account_.description).c_str());
  PkFieldRedisplay(f, kBiPoFieldAccountName);
  return kPkGoOn;
}

// The account may be left empty while moving through the fields, not on save.
int32_t BiPoCodeScreen::Collect() {
  FieldTableEntry* f = Fields();
  if (PkFieldText(f, kBiPoFieldAccount).empty()) {
    MsgShow(kMsgBiPoAccountMissing, 1);
    PkFieldCursor(f, kBiPoFieldAccount);
    return kPkCursorPlaced;
  }
  if (const int32_t r = AccountCheck()) {
    // AccountCheck has already placed the cursor if it returned kPkCursorPlaced; after a plain
    // kPkStay it still has to be done here.
    if (r != kPkCursorPlaced) PkFieldCursor(f, kBiPoFieldAccount);
    return kPkCursorPlaced;
  }
  // The record is touched only after the account has passed, so a refused save leaves it as it
  // was.
  BiPoCodeRec& r = Code();
  CollectFields(f, billing_ ? BillCodeFieldTable() : POCodeFieldTable(), &r);
  // The field is hidden on purchase codes, so the stored value is forced instead of taken from the
  // form.
  if (!billing_) r.flag72 = 'N';
  return 0;
}

bool BiPoCodeScreen::PickList(const char* text) {
  return FlyBiPoCodes(text, s_.file, 0, FileHandle(), Record(), 5, 21, 10, 53, nullptr);
}

// Applies the same group and refusal tests as AccountCheck to the picked account. Both fields are
// set only after those tests, so a refused pick leaves the typed text in place.
int32_t BiPoCodeScreen::FieldLookup(int field) {
  if (field != kBiPoFieldAccount) return kPkStay;
  FieldTableEntry* f = Fields();
  const std::string text = PkFieldText(f, field);
  if (!FlyAccounts(text.c_str(), 0, AccountHandle(), &account_, 6, 1, 10, 65, &AccountHandler, 1)) return kPkStay;
  if (account_.accountClass == kAcctClassGroup) {
    MsgShow(kMsgBiPoGroupAccount, 1);
    return kPkStay;
  }
  const std::string number = FieldTextOf(account_.accountNumber, sizeof account_.accountNumber);
  char key[nx::kMaxKeyLength] = {};
  AcctNumberPut(key, number.c_str());
  const std::string name = FieldTextOf(account_.description, sizeof account_.description);
  if (AccountRefused(key)) {
    PkFieldCursor(f, field);
    return kPkCursorPlaced;
  }
  PkFieldSet(f, field, number.c_str());
  PkFieldSet(f, kBiPoFieldAccountName, name.c_str());
  PkFieldRedisplay(f, 0);
  return kPkAccepted;
}

// F8 is bound but starts disabled, and FieldEntry enables it on the account field. F9 is disabled
// here and nothing in this class turns it on again.
void BiPoCodeScreen::MoreKeys() {
  PkKeyTable* keys = &form.keys;
  // A new account from the account field alone: FieldEntry turns it on there.
  ScreenKeyBind(keys, kPkKeyF8, &NewAccountRoutine);
  PkKeyEnable(keys, kPkKeyF8, false);
  PkKeyEnable(keys, kPkKeyF9, false);
}

int32_t BiPoCodeScreen::FieldEntry() {
  PkKeyEnable(&form.keys, kPkKeyF8, PkFieldCurrent(&form) == kBiPoFieldAccount);
  return kPkGoOn;
}

int32_t BiPoCodeScreen::NewAccountKey() {
  if (PkFieldCurrent(&form) != kBiPoFieldAccount) return kPkStay;
  FieldTableEntry* f = Fields();
  // The new account starts from initial values plus whatever number was typed, so the operator
  // need not enter it twice.
  AcctInitRecord(&account_);
  AcctNumberPut(account_.accountNumber, PkFieldText(f, kBiPoFieldAccount).c_str());
  const int32_t result = FlyEditRow(&EditAccount, kAcctFile, kAccountRecordSize, AccountHandle(), &account_);
  // Only F10 brings the number and name back to the form. Any other nonzero result still returns
  // kPkAccepted, but with the fields unchanged.
  if (result == kPkKeyF10) {
    PkFieldSet(f, kBiPoFieldAccount, FieldTextOf(account_.accountNumber, sizeof account_.accountNumber).c_str());
    PkFieldSet(f, kBiPoFieldAccountName, FieldTextOf(account_.description, sizeof account_.description).c_str());
    PkFieldRedisplay(f, 0);
  }
  return result != 0 ? kPkAccepted : kPkStay;
}

// Built on the first call and shared by all later screens, so callers must treat it as read-only.
const FieldBindings& BillCodeFieldTable() {
  static const FieldBindings table = BiPoBindings(true);
  return table;
}

const FieldBindings& POCodeFieldTable() {
  static const FieldBindings table = BiPoBindings(false);
  return table;
}

namespace {

int32_t RunCodes(int file, TagLookUp* caller) {
  BiPoCodeScreen screen(file);
  const int32_t result = screen.Run(caller);
  // The inner result matters only to a caller that carries data; a plain menu start gets 0.
  return caller && caller->data ? result : 0;
}

}  // namespace

int32_t EditBillCode(TagLookUp* caller) { return RunCodes(kBillingCodeFile, caller); }
int32_t EditPOCode(TagLookUp* caller) { return RunCodes(kPurchaseCodeFile, caller); }

int32_t EditBillCodeByParams(const char* params) {
  BiPoCodeScreen screen(kBillingCodeFile);
  return screen.RunLaunch(params);
}

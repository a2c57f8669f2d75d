/*
 * Runs the screen where the default customer or vendor record is edited, and holds the routines
 * that create and preset the stored defaults. EditCustVendDefaults opens the files, binds the keys
 * and runs the form, whose callbacks reach the DefaultsScreen through the form's controller. Load
 * takes the customer or vendor part out of DefaultsPref and Show puts it in the fields; the exit
 * checks and F5 then work on the fields, and F10 collects them with Take and writes them back.
 * Both sides share one class and one table builder, told apart by the customers flag.
 */
#include "maint/custvend/custvend_defaults.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "lookups/flymaster.h"
#include "lookups/flyrestricted.h"
#include "maint/account/account_screen.h"
#include "maint/product/product_init.h"
#include "maint/taxcode/taxcode_screen.h"
#include "maint/terms/terms_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/defaultspref_record.h"
#include "records/interfacepref_record.h"
#include "records/acctnumber.h"

namespace {

// Indexes into form.handles. They must follow the order of the file list given to files.Open in
// EditCustVendDefaults, or a check would read the wrong file.
constexpr int kSlotCustVend = 0, kSlotTax = 1, kSlotTerms = 2, kSlotAcct = 3, kSlotGnrl = 4;
constexpr char kPhoneTemplate[] = "(   )    -    ";
// The area code covers the template's first six characters: two brackets, three digits and the
// space after them.
constexpr int kAreaCodeChars = 6;
constexpr int kTaxNameSize = 11;
constexpr int kTermsNameSize = 18;
// Item n of a list goes with character n of its code string below, so the two must change
// together: "Balance Forward" is second and is stored as kBalanceForward, "None" is first in
// kLevels and is stored as 'N'.
constexpr char kMethods[] = "\x01Open Item,Balance Forward,Cash";
constexpr char kLevels[] = "\x01None,A,B,C,D,E,F";
// A brace list adds no terminator of its own, so the closing 0 is what makes this a C string.
constexpr char kMethodCodes[] = {kBalanceOpenItem, kBalanceForward, kBalanceCash, 0};
constexpr char kLevelCodes[] = "NABCDEF";

// The working state of one run of the screen. record sits between the file and the fields: Load
// and Take fill it, Show and Save read it. taxName and termsName hold descriptions that are
// displayed beside the codes but are not part of the record. iface is read once before the form
// runs and serves the account check in Save.
struct DefaultsScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields;
  bool customers = true;
  TagCustVend record{};
  char taxName[kTaxNameSize] = {};
  char termsName[kTermsNameSize] = {};
  InterfacePref iface{};
  TagAccount account{};

  int16_t Handle(int slot) const { return form.handles[slot]; }
  const FieldBindings& Table() const { return CustVendDefaultsFieldTable(customers); }
  int32_t Load();
  void Show();
  void Take();
  int32_t AccountCheck();
  int32_t CodeCheck(int field, int slot, int message, int nameField, char* name, size_t nameSize);
  int32_t AmountCheck();
  int32_t Lookup();
  int32_t Save();
};

DefaultsScreen* Of(TagForm* form) { return PkController<DefaultsScreen>(form); }

// Without a controller the start routine lets the form go on, while the exits and keys answer
// kPkStay.
int32_t DefaultsStart(TagForm* form) { return Of(form) ? Of(form)->Load() : kPkGoOn; }
int32_t AccountExit(TagForm* form) { return Of(form) ? Of(form)->AccountCheck() : kPkStay; }
int32_t TaxExit(TagForm* form) {
  DefaultsScreen* s = Of(form);
  return s ? s->CodeCheck(kDefFieldTaxCode, kSlotTax, kMsgDefaultsTaxMissing, kDefFieldTaxName, s->taxName,
                          sizeof s->taxName)
           : kPkStay;
}
int32_t TermsExit(TagForm* form) {
  DefaultsScreen* s = Of(form);
  return s ? s->CodeCheck(kDefFieldTerms, kSlotTerms, kMsgDefaultsTermsMissing, kDefFieldTermsName, s->termsName,
                          sizeof s->termsName)
           : kPkStay;
}
int32_t AmountExit(TagForm* form) { return Of(form) ? Of(form)->AmountCheck() : kPkStay; }
int32_t LookupKey(TagForm* form) { return Of(form) ? Of(form)->Lookup() : kPkStay; }
int32_t SaveKey(TagForm* form) { return Of(form) ? Of(form)->Save() : kPkStay; }
int32_t AccountHandler(TagLookUp* lookup) { return EditAccount(lookup); }
int32_t TaxHandler(TagLookUp* lookup) { return EditTaxCode(lookup); }
int32_t TermsHandler(TagLookUp* lookup) { return EditTermsCode(lookup); }

// Fills record from the side being edited, looks up the descriptions of its tax and terms codes,
// then shows the whole.
int32_t DefaultsScreen::Load() {
  record = TagCustVend{};
  TagTax tax{};
  TermsRec terms{};
  DefaultsPref defaults{};
  const bool failed = DefaultsReadOrCreate(Handle(kSlotGnrl), &defaults) != nx::kOk;
  record = customers ? defaults.customer : defaults.vendor;
  // Returning here skips Show, so after a failure the fields keep what the template gave them.
  if (failed) return kPkGoOn;

  std::memset(taxName, 0, sizeof taxName);
  std::memset(termsName, 0, sizeof termsName);
  // A blank code is not looked up and its description stays empty. A code that cannot be read is
  // reported, and the zeroed record then gives an empty description; the code itself stays in
  // record and the screen still opens.
  if (!PkTextIsBlank(FieldTextOf(record.taxCode, sizeof record.taxCode).c_str())) {
    const int st = CodeRead(Handle(kSlotTax), FieldTextOf(record.taxCode, sizeof record.taxCode), sizeof tax.code - 1, &tax,
                  sizeof tax);
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpGetEqual, kTaxFile, 0);
      tax = TagTax{};
    }
    std::snprintf(taxName, sizeof taxName, "%s", FieldTextOf(tax.name, sizeof tax.name).c_str());
  }
  if (!PkTextIsBlank(FieldTextOf(record.termsCode, sizeof record.termsCode).c_str())) {
    const int st = CodeRead(Handle(kSlotTerms), FieldTextOf(record.termsCode, sizeof record.termsCode), sizeof terms.code - 1,
                  &terms, sizeof terms);
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpGetEqual, kTermsFile, 0);
      terms = TermsRec{};
    }
    std::snprintf(termsName, sizeof termsName, "%s", FieldTextOf(terms.description, sizeof terms.description).c_str());
  }
  Show();
  PkFieldRedisplay(fields.data(), 0);
  return kPkGoOn;
}

// The area code is the first characters of the phone number.
void DefaultsScreen::Show() {
  FieldTableEntry* f = fields.data();
  ShowFields(f, Table(), &record);
  // strnlen ends at the terminator or after six characters, so a phone of "(212) 555-0100" shows
  // "(212) " and an empty phone shows nothing.
  const char* phone = record.address.phone;
  PkFieldSet(f, kDefFieldAreaCode, std::string(phone, strnlen(phone, kAreaCodeChars)).c_str());
  PkFieldSet(f, kDefFieldTaxName, taxName);
  PkFieldSet(f, kDefFieldTermsName, termsName);
}

// The reverse of Show: the bound fields go into record through the table, and the area code, which
// has no binding, is worked into the three phone numbers.
void DefaultsScreen::Take() {
  FieldTableEntry* f = fields.data();
  CollectFields(f, Table(), &record);
  // Every number starts from the template with the area code typed.
  std::string area = PkFieldText(f, kDefFieldAreaCode);
  // Padding or cutting to exactly six characters keeps the template's length when it is replaced:
  // "(212)" becomes "(212) " and the number "(212)    -    ".
  area.resize(kAreaCodeChars, ' ');
  std::string phone = kPhoneTemplate;
  phone.replace(0, kAreaCodeChars, area);
  NameAddressBlock& a = record.address;
  // The size of phone is used for all three members, so phone2 and fax must not be made shorter
  // than it. Whatever digits the numbers held before are overwritten.
  for (char* number : {a.phone, a.phone2, a.fax}) {
    std::memset(number, 0, sizeof a.phone);
    PkTextCopy(number, sizeof a.phone, phone.c_str());
  }
}

// Accepts a blank account or one on file that is not of the group class. A missing account gets
// its own message; other failures are shown as database errors.
int32_t DefaultsScreen::AccountCheck() {
  const std::string text = PkFieldText(fields.data(), kDefFieldAccount);
  if (text.empty()) return kPkGoOn;
  char key[nx::kMaxKeyLength] = {};
  AcctNumberPut(key, text.c_str());
  TagAccount found{};
  const int16_t st = NxRead(nx::kOpGetEqual, Handle(kSlotAcct), key, &found, sizeof found);
  if (st == nx::kOk) {
    if (found.accountClass != kAcctClassGroup) return kPkGoOn;
    MsgShow(kMsgAcctCgsGeneral, 1);
    return kPkStay;
  }
  if (st == nx::kKeyNotFound)
    MsgShow(kMsgAcctParentMissing, 1);
  else
    MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
  return kPkStay;
}

// The tax code (ZORTXTB) or terms code (ZORTERM) check: a blank code is
// accepted and empties the description; one not on file is refused.
int32_t DefaultsScreen::CodeCheck(int field, int slot, int message, int nameField, char* name, size_t nameSize) {
  const std::string text = PkFieldText(fields.data(), field);
  if (text.empty()) {
    std::memset(name, 0, nameSize);
    PkFieldSet(fields.data(), nameField, "");
    PkFieldRedisplay(fields.data(), nameField);
    return kPkGoOn;
  }
  // Both records start with the code (6) and the description (at 6).
  uint8_t found[kTaxRecordSize] = {};
  // The buffer above is sized for the tax record and also receives the terms record, so TermsRec
  // must not outgrow kTaxRecordSize.
  const uint16_t length = slot == kSlotTax ? kTaxRecordSize : sizeof(TermsRec);
  const int16_t st = CodeRead(Handle(slot), text, sizeof(TermsRec::code) - 1, found, length);
  if (st != nx::kOk) {
    MsgShow(message, 1);
    // Staying is enough when the cursor is already on the code. If the check runs while another
    // field is current, the cursor has to be moved and the form told so with kPkCursorPlaced.
    if (PkFieldCurrent(&form) == field) return kPkStay;
    PkFieldCursor(fields.data(), field);
    return kPkCursorPlaced;
  }
  const char* code = reinterpret_cast<const char*>(found);
  const char* description = code + 6;
  const size_t descriptionSize = slot == kSlotTax ? sizeof(TagTax::name) : sizeof(TermsRec::description);
  // The field takes the code as it stands in the record read, which replaces what was typed.
  PkFieldSet(fields.data(), field, FieldTextOf(code, 6).c_str());
  std::memset(name, 0, nameSize);
  std::snprintf(name, nameSize, "%s", FieldTextOf(description, descriptionSize).c_str());
  PkFieldSet(fields.data(), nameField, name);
  PkFieldRedisplay(fields.data(), 0);
  return kPkGoOn;
}

// A blank amount counts as zero. An amount equal to kDefaultsAmountLimit still passes; a larger
// one is refused.
int32_t DefaultsScreen::AmountCheck() {
  const std::string text = PkFieldText(fields.data(), kDefFieldAmount);
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // otherwise refuse a good number.
  errno = 0;
  const double value = text.empty() ? 0 : std::strtod(text.c_str(), &end);
  // The text must be consumed to its end: "12x" stops at the x and is refused, and text with no
  // number at all leaves end at its start.
  if (!text.empty() && (end == text.c_str() || *end != 0 || errno == ERANGE)) {
    MsgShow(kMsgDefaultsNotNumber, 1);
    return kPkStay;
  }
  if (value > kDefaultsAmountLimit) {
    MsgShow(kMsgDefaultsAmountTooLarge, 1);
    return kPkStay;
  }
  return kPkGoOn;
}

// F5 opens the list that belongs to the current field, starting from the text typed there. Fields
// without a list, and lists left without a choice, answer kPkStay and leave the fields unchanged.
int32_t DefaultsScreen::Lookup() {
  const int field = PkFieldCurrent(&form);
  FieldTableEntry* f = fields.data();
  const std::string text = PkFieldText(f, field);
  switch (field) {
    case kDefFieldAccount: {
      if (!FlyAccounts(text.c_str(), 0, Handle(kSlotAcct), &account, 5, 10, 10, 58, &AccountHandler, 1))
        return kPkStay;
      // The list can return a group account, so the rule of AccountCheck is repeated here before
      // the field is filled.
      if (account.accountClass == kAcctClassGroup) {
        MsgShow(kMsgAcctCgsGeneral, 1);
        return kPkStay;
      }
      PkFieldSet(f, field, FieldTextOf(account.accountNumber, sizeof account.accountNumber).c_str());
      break;
    }
    case kDefFieldDepartment: {
      if (!customers) return kPkStay;
      // Five characters and a terminator, the width of the department field. FlyAccountMask gets
      // this buffer, and the choice is read back from it.
      char dept[6] = {};
      std::snprintf(dept, sizeof dept, "%s", text.c_str());
      const uint8_t r = FlyAccountMask(dept, 0, Handle(kSlotAcct), &account, 5, 10, 10, 58, &AccountHandler);
      if (r == 0 || r == kPkStay || PkTextIsBlank(dept)) return kPkStay;
      PkFieldSet(f, field, FieldTextOf(dept, sizeof dept).c_str());
      break;
    }
    case kDefFieldTaxCode: {
      TagTax tax{};
      if (!FlyTaxCodes(text.c_str(), 0, Handle(kSlotTax), &tax, 5, 10, 10, 58, &TaxHandler)) return kPkStay;
      // The description goes to both the member and its field, because Show later fills the field
      // from the member.
      std::snprintf(taxName, sizeof taxName, "%s", FieldTextOf(tax.name, sizeof tax.name).c_str());
      PkFieldSet(f, field, FieldTextOf(tax.code, sizeof tax.code).c_str());
      PkFieldSet(f, kDefFieldTaxName, taxName);
      break;
    }
    case kDefFieldTerms: {
      TermsRec terms{};
      if (!FlyTerms(text.c_str(), 0, Handle(kSlotTerms), &terms, 5, 10, 10, 58, &TermsHandler)) return kPkStay;
      const std::string name = FieldTextOf(terms.description, sizeof terms.description);
      std::snprintf(termsName, sizeof termsName, "%s", name.c_str());
      PkFieldSet(f, field, FieldTextOf(terms.code, sizeof terms.code).c_str());
      PkFieldSet(f, kDefFieldTermsName, termsName);
      break;
    }
    default:
      return kPkStay;
  }
  PkFieldRedisplay(f, 0);
  return kPkAccepted;
}

// Checks first, then writes; a refused check puts the cursor on its field and leaves the file
// unchanged.
int32_t DefaultsScreen::Save() {
  FieldTableEntry* f = fields.data();
  // The department is checked against the accounts just for customers and just in interface mode
  // 'C'; a blank one passes.
  if (customers && InterfaceModeGet() == 'C') {
    const std::string dept = PkFieldText(f, kDefFieldDepartment);
    if (!dept.empty()) {
      TagAccount scratch{};
      if (!DeptAcctCheck(Handle(kSlotAcct), dept.c_str(), &scratch)) {
        PkFieldCursor(f, kDefFieldDepartment);
        return kPkCursorPlaced;
      }
    }
  }
  // From here on record holds what was typed, even if the account check below sends the user back
  // to the form.
  Take();
  if (!PkTextIsBlank(FieldTextOf(record.defaultAccount, sizeof record.defaultAccount).c_str())) {
    // The account is put into its padded key form before it is compared with the interface
    // accounts read when the screen was opened.
    char padded[kAccountNumberSize] = {};
    AcctNumberPut(padded, record.defaultAccount);
    if (AcctUsedByCustVend(padded, &iface)) {
      PkFieldCursor(f, kDefFieldAccount);
      return kPkCursorPlaced;
    }
  }
  // The other two parts go back as this read finds them.
  DefaultsPref defaults{};
  PrefReadMode mode;
  mode.reportMissingRecord = true;
  int st = PrefRead(Handle(kSlotGnrl), &defaults, mode);
  if (st != nx::kOk) {
    // Reported by the read; what was typed stays on the form.
    return kPkStay;
  }
  (customers ? defaults.customer : defaults.vendor) = record;
  st = NxWrite(nx::kOpUpdate, Handle(kSlotGnrl), nullptr, &defaults, sizeof defaults);
  if (st == nx::kOk) return kPkEnd;
  MsgDbError(st, 1, nx::kOpUpdate, kFileGnrl, 0);
  return kPkStartOver;
}

}  // namespace

// The vendor's screen hides the department, price level, rate and amount.
const FieldBindings& CustVendDefaultsFieldTable(bool customers) {
  // Both tables are built from one list so that their field numbers agree.
  auto build = [](bool customer) {
    using K = FieldKind;
    using R = TagCustVend;
    auto own = [customer](FieldBinding b) {
      // A customer field stays in the vendor's table as a hidden entry bound to no member, so its
      // number keeps its place and the vendor record's value is not tied to a field.
      if (!customer) b.kind = K::kNone, b.member = {}, b.dictField = 0, b.mode = kPkModeHidden;
      return b;
    };
    return FieldBindings{
        FieldBind(kDefFieldCity, K::kText, FIELD_AT(R, address.city), "%-15s", 1, 0).Dict(58),
        FieldBind(kDefFieldState, K::kText, FIELD_AT(R, address.state), "%-3sC", 1, 0).Dict(59),
        FieldBind(kDefFieldZip, K::kText, FIELD_AT(R, address.zipCode), "%-10s", 1, 0).Dict(60),
        FieldUnbound(kDefFieldAreaCode, "%-6s", 1, 0),
        FieldBind(kDefFieldCountry, K::kText, FIELD_AT(R, address.country), "%-13s", 1, 0).Dict(65),
        own(FieldBind(kDefFieldDepartment, K::kCode, FIELD_AT(R, departmentCode), "%-5sC", 1, 0).Dict(6)),
        FieldBind(kDefFieldBalanceMethod, K::kOption, FIELD_AT(R, balanceMethod), "%-15sm", 1, 0)
            .Choices(kMethods, kMethodCodes, 1)
            .Dict(14),
        own(FieldBind(kDefFieldPriceLevel, K::kOption, FIELD_AT(R, priceLevel), "%-4sm", 1, 0)
                .Choices(kLevels, kLevelCodes, 1)
                .Dict(13)),
        FieldBind(kDefFieldAccount, K::kCode, FIELD_AT(R, defaultAccount), "%-10sC", 1, 0).Dict(5).OnExit(&AccountExit),
        FieldBind(kDefFieldTaxCode, K::kCode, FIELD_AT(R, taxCode), "%-5sC", 1, 0).Dict(2).OnExit(&TaxExit),
        FieldUnbound(kDefFieldTaxName, "%-10s", 1, 0).Display(),
        FieldBind(kDefFieldTerms, K::kCode, FIELD_AT(R, termsCode), "%-5sC", 1, 0).Dict(3).OnExit(&TermsExit),
        FieldUnbound(kDefFieldTermsName, "%-17s", 1, 0).Display(),
        own(FieldBind(kDefFieldRate, K::kFloat, FIELD_AT(R, customerRate), "%8.3f", 1, 0).Dict(18)),
        own(FieldBind(kDefFieldAmount, K::kAmount, FIELD_AT(R, customerAmount), "%16.2f", 1, 0)
                .Dict(72)
                .OnExit(&AmountExit)),
        FieldBind(kDefFieldCreditLimit, K::kAmount, FIELD_AT(R, creditLimit), "%12.2f", 1, 0).Dict(21),
    };
  };
  // Built on the first call and kept for the life of the program, so callers may hold the
  // reference.
  static const FieldBindings customer = build(true), vendor = build(false);
  return customers ? customer : vendor;
}

// The record is zeroed first because InitCustVendRec sets just a few flags and leaves the rest as
// it finds them. kPrefKeyDefaults must be at least as long as the key member, whose size decides
// how much is copied.
void PresetDefaults(DefaultsPref* d) {
  std::memset(d, 0, sizeof *d);
  std::memcpy(d->key, kPrefKeyDefaults, sizeof d->key);
  InitCustVendRec(&d->customer);
  InitCustVendRec(&d->vendor);
  InitProductRec(&d->product);
}

int DefaultsReadOrCreate(int16_t gnrlHandle, DefaultsPref* defaults) {
  PrefReadMode mode;
  // A missing record is expected here and is created below, so the read is told not to report it.
  mode.reportMissingRecord = false;
  int st = PrefRead(gnrlHandle, defaults, mode);
  // An empty file may answer with end of file instead of key not found; both lead to the preset
  // record being inserted. The status returned is then that of the insert.
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile) {
    PresetDefaults(defaults);
    st = NxWrite(nx::kOpInsert, gnrlHandle, nullptr, defaults, sizeof *defaults);
    if (st != nx::kOk) MsgDbError(st, 1, nx::kOpInsert, kFileGnrl, 0);
  }
  // Any other failure was reported by the read.
  return st;
}

// Sets five flags and touches nothing else, so the caller must clear the record beforehand. Null
// comes straight back.
TagCustVend* InitCustVendRec(TagCustVend* record) {
  if (!record) return record;
  record->priceLevel = 'N';
  record->balanceMethod = kBalanceOpenItem;
  record->extraFlag = 'Y';
  record->vendor1099 = 'N';
  record->activeFlag = kCustVendActive;
  return record;
}

int32_t EditCustVendDefaults(TagForm*, int side) {
  DefaultsScreen screen;
  screen.customers = side != 0;
  {
    // The interface accounts are optional here: a failed read is kept quiet and replaced by an
    // empty record.
    PrefReadMode quiet;
    quiet.report = false;
    if (PrefRead(0, &screen.iface, quiet) != 0) screen.iface = InterfacePref{};
  }
  screen.fields = FieldTableOf(screen.Table());

  TagForm& form = screen.form;
  // The callbacks find the screen through this pointer, so it is set before the form runs; screen
  // is a local and outlives PkFormRun.
  form.controller = &screen;
  PkSessionStart(&form);
  FileSet files;
  // The order here gives the slot numbers: the customer or vendor file is 0, the defaults file 4.
  // From this point each early return must end the session first.
  if (files.Open({screen.customers ? kCustomerFile : kVendorFile, kTaxFile, kTermsFile, kAcctFile, kFileGnrl}) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  // Copies as many bytes as form.handles holds, so the file set's array must be at least that
  // long.
  std::memcpy(form.handles, files.Handles(), sizeof form.handles);
  if (!PkTemplateLoad(&form, screen.fields.data(), kDefFieldCity)) {
    PkSessionEnd(&form);
    return 0;
  }
  ScreenColorsGet(form.window.colors, kColorsEntry);
  ScreenKeysInit(&form.keys, 1, 0);
  PkKeyBind(&form.keys, kPkKeyF5, &LookupKey);
  PkKeyBind(&form.keys, kPkKeyF10, &SaveKey);
  PkKeyFinish(&form.keys);
  if (PkWindowOpen(&form.window, 6, 1, 17, 78, kPkFrameDouble, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s",
                screen.customers ? "RSCustomerDefaults" : "RSVendorDefaults");
  PkWindowPrepare(&form.window);
  form.startRoutine = &DefaultsStart;
  PkFormRun(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return 0;
}

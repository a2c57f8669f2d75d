#include "maint/custvend/custvend_defaults.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/prefread.h"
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

namespace {

constexpr int kFieldRoom = 17;
constexpr int kSlotCustVend = 0, kSlotTax = 1, kSlotTerms = 2, kSlotAcct = 3, kSlotGnrl = 4;
constexpr char kPhoneTemplate[] = "(   )    -    ";
constexpr int kAreaCodeChars = 6;
constexpr int kTaxNameSize = 11;
constexpr int kTermsNameSize = 18;
constexpr int kChoiceOpenItem = 1, kChoiceForward = 2, kChoiceCash = 3;
constexpr int kChoiceNoLevel = 1;

struct DefaultsScreen : PkFormController {
  TagForm form{};
  FieldTableEntry fields[kFieldRoom + 1]{};
  bool customers = true;
  TagCustVend record{};
  char taxName[kTaxNameSize] = {};
  char termsName[kTermsNameSize] = {};
  InterfacePref iface{};
  TagAccount account{};

  int16_t Handle(int slot) const { return form.handles[slot]; }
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

std::string Text(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

template <size_t N>
void Put(char (&out)[N], const std::string& text) {
  std::memset(out, 0, N);
  std::memcpy(out, text.data(), std::min(text.size(), N - 1));
}

// A code as its file keys it: as typed, NUL-filled.
template <size_t N>
void CodeKey(char* key, const char (&code)[N]) {
  const std::string text = Text(code, N);
  std::memcpy(key, text.data(), text.size());
}

void PresetDefaults(DefaultsPref* d) {
  std::memset(d, 0, sizeof *d);
  std::memcpy(d->key, kPrefKeyDefaults, sizeof d->key);
  InitCustVendRec(&d->customer);
  InitCustVendRec(&d->vendor);
  InitProductRec(&d->product);
}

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

int32_t DefaultsScreen::Load() {
  record = TagCustVend{};
  TagTax tax{};
  TermsRec terms{};
  DefaultsPref defaults{};
  PrefReadMode mode;
  mode.reportMissingRecord = false;
  int st = PrefRead(Handle(kSlotGnrl), &defaults, mode);
  bool failed = false;
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile) {
    PresetDefaults(&defaults);
    st = NxWrite(nx::kOpInsert, Handle(kSlotGnrl), nullptr, &defaults, sizeof defaults);
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpInsert, kFileGnrl, 0);
      failed = true;
    }
  } else if (st != nx::kOk) {
    // Reported by the read.
    failed = true;
  }
  record = customers ? defaults.customer : defaults.vendor;
  if (failed) return kPkGoOn;

  std::memset(taxName, 0, sizeof taxName);
  std::memset(termsName, 0, sizeof termsName);
  if (!PkTextIsBlank(Text(record.taxCode, sizeof record.taxCode).c_str())) {
    char key[nx::kMaxKeyLength] = {};
    CodeKey(key, record.taxCode);
    st = NxRead(nx::kOpGetEqual, Handle(kSlotTax), key, &tax, sizeof tax);
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpGetEqual, kTaxFile, 0);
      tax = TagTax{};
    }
    std::snprintf(taxName, sizeof taxName, "%s", Text(tax.name, sizeof tax.name).c_str());
  }
  if (!PkTextIsBlank(Text(record.termsCode, sizeof record.termsCode).c_str())) {
    char key[nx::kMaxKeyLength] = {};
    CodeKey(key, record.termsCode);
    st = NxRead(nx::kOpGetEqual, Handle(kSlotTerms), key, &terms, sizeof terms);
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpGetEqual, kTermsFile, 0);
      terms = TermsRec{};
    }
    std::snprintf(termsName, sizeof termsName, "%s", Text(terms.description, sizeof terms.description).c_str());
  }
  Show();
  PkFieldRedisplay(fields, 0);
  return kPkGoOn;
}

void DefaultsScreen::Show() {
  FieldTableEntry* f = fields;
  const NameAddressBlock& a = record.address;
  PkFieldSet(f, kDefFieldCity, Text(a.city, sizeof a.city).c_str());
  PkFieldSet(f, kDefFieldState, Text(a.state, sizeof a.state).c_str());
  PkFieldSet(f, kDefFieldZip, Text(a.zipCode, sizeof a.zipCode).c_str());
  PkFieldSet(f, kDefFieldAreaCode, std::string(a.phone, strnlen(a.phone, kAreaCodeChars)).c_str());
  PkFieldSet(f, kDefFieldCountry, Text(a.country, sizeof a.country).c_str());
  PkFieldSet(f, kDefFieldAccount, Text(record.defaultAccount, sizeof record.defaultAccount).c_str());
  PkFieldSet(f, kDefFieldTaxCode, Text(record.taxCode, sizeof record.taxCode).c_str());
  PkFieldSet(f, kDefFieldTerms, Text(record.termsCode, sizeof record.termsCode).c_str());
  const char method = record.balanceMethod;
  PkChoiceSet(f, kDefFieldBalanceMethod,
              method == kBalanceForward ? kChoiceForward : method == kBalanceCash ? kChoiceCash : kChoiceOpenItem);
  PkFieldSet(f, kDefFieldTaxName, taxName);
  PkFieldSet(f, kDefFieldTermsName, termsName);
  PkFieldSetNumber(f, kDefFieldCreditLimit, record.creditLimit);
  if (customers) {
    PkFieldSetNumber(f, kDefFieldRate, record.customerRate);
    PkFieldSetNumber(f, kDefFieldAmount, record.customerAmount);
    PkFieldSet(f, kDefFieldDepartment, Text(record.departmentCode, sizeof record.departmentCode).c_str());
    const char level = record.priceLevel;
    PkChoiceSet(f, kDefFieldPriceLevel, level >= 'A' && level <= 'F' ? level - 'A' + 2 : kChoiceNoLevel);
  }
}

void DefaultsScreen::Take() {
  FieldTableEntry* f = fields;
  NameAddressBlock& a = record.address;
  Put(a.city, PkFieldText(f, kDefFieldCity));
  Put(a.state, PkFieldText(f, kDefFieldState));
  Put(a.zipCode, PkFieldText(f, kDefFieldZip));
  Put(a.country, PkFieldText(f, kDefFieldCountry));
  Put(record.defaultAccount, PkFieldText(f, kDefFieldAccount));
  Put(record.taxCode, PkFieldText(f, kDefFieldTaxCode));
  Put(record.termsCode, PkFieldText(f, kDefFieldTerms));
  // Every number starts from the template with the area code typed.
  std::string area = PkFieldText(f, kDefFieldAreaCode);
  area.resize(kAreaCodeChars, ' ');
  std::string phone = kPhoneTemplate;
  phone.replace(0, kAreaCodeChars, area);
  Put(a.phone, phone);
  Put(a.phone2, phone);
  Put(a.fax, phone);
  const int method = PkChoiceGet(f, kDefFieldBalanceMethod);
  record.balanceMethod = method == kChoiceForward ? kBalanceForward : method == kChoiceCash ? kBalanceCash : kBalanceOpenItem;
  record.creditLimit = PkFieldNumber(f, kDefFieldCreditLimit);
  if (customers) {
    record.customerRate = static_cast<float>(PkFieldNumber(f, kDefFieldRate));
    record.customerAmount = PkFieldNumber(f, kDefFieldAmount);
    Put(record.departmentCode, PkFieldText(f, kDefFieldDepartment));
    const int level = PkChoiceGet(f, kDefFieldPriceLevel);
    record.priceLevel = level >= 2 && level <= 7 ? static_cast<char>('A' + level - 2) : 'N';
  }
}

int32_t DefaultsScreen::AccountCheck() {
  const std::string text = PkFieldText(fields, kDefFieldAccount);
  if (text.empty()) return kPkGoOn;
  char key[nx::kMaxKeyLength] = {};
  PkTextPadCopy(key, text.c_str(), kAccountNumberSize - 1);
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
  const std::string text = PkFieldText(fields, field);
  if (text.empty()) {
    std::memset(name, 0, nameSize);
    PkFieldSet(fields, nameField, "");
    PkFieldRedisplay(fields, nameField);
    return kPkGoOn;
  }
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, text.data(), std::min<size_t>(text.size(), 5));
  // Both records start with the code (6) and the description (at 6).
  uint8_t found[kTaxRecordSize] = {};
  const uint16_t length = slot == kSlotTax ? kTaxRecordSize : sizeof(TermsRec);
  const int16_t st = NxRead(nx::kOpGetEqual, Handle(slot), key, found, length);
  if (st != nx::kOk) {
    MsgShow(message, 1);
    if (PkFieldCurrent(&form) == field) return kPkStay;
    PkFieldCursor(fields, field);
    return kPkCursorPlaced;
  }
  const char* code = reinterpret_cast<const char*>(found);
  const char* description = code + 6;
  const size_t descriptionSize = slot == kSlotTax ? sizeof(TagTax::name) : sizeof(TermsRec::description);
  PkFieldSet(fields, field, Text(code, 6).c_str());
  std::memset(name, 0, nameSize);
  std::snprintf(name, nameSize, "%s", Text(description, descriptionSize).c_str());
  PkFieldSet(fields, nameField, name);
  PkFieldRedisplay(fields, 0);
  return kPkGoOn;
}

int32_t DefaultsScreen::AmountCheck() {
  const std::string text = PkFieldText(fields, kDefFieldAmount);
  char* end = nullptr;
  errno = 0;
  const double value = text.empty() ? 0 : std::strtod(text.c_str(), &end);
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

int32_t DefaultsScreen::Lookup() {
  const int field = PkFieldCurrent(&form);
  FieldTableEntry* f = fields;
  const std::string text = PkFieldText(f, field);
  switch (field) {
    case kDefFieldAccount: {
      if (!FlyAccounts(text.c_str(), 0, Handle(kSlotAcct), &account, 5, 10, 10, 58, &AccountHandler, 1))
        return kPkStay;
      if (account.accountClass == kAcctClassGroup) {
        MsgShow(kMsgAcctCgsGeneral, 1);
        return kPkStay;
      }
      PkFieldSet(f, field, Text(account.accountNumber, sizeof account.accountNumber).c_str());
      break;
    }
    case kDefFieldDepartment: {
      if (!customers) return kPkStay;
      char dept[6] = {};
      std::snprintf(dept, sizeof dept, "%s", text.c_str());
      const uint8_t r = FlyAccountMask(dept, 0, Handle(kSlotAcct), &account, 5, 10, 10, 58, &AccountHandler);
      if (r == 0 || r == kPkStay || PkTextIsBlank(dept)) return kPkStay;
      PkFieldSet(f, field, Text(dept, sizeof dept).c_str());
      break;
    }
    case kDefFieldTaxCode: {
      TagTax tax{};
      if (!FlyTaxCodes(text.c_str(), 0, Handle(kSlotTax), &tax, 5, 10, 10, 58, &TaxHandler)) return kPkStay;
      std::snprintf(taxName, sizeof taxName, "%s", Text(tax.name, sizeof tax.name).c_str());
      PkFieldSet(f, field, Text(tax.code, sizeof tax.code).c_str());
      PkFieldSet(f, kDefFieldTaxName, taxName);
      break;
    }
    case kDefFieldTerms: {
      TermsRec terms{};
      if (!FlyTerms(text.c_str(), 0, Handle(kSlotTerms), &terms, 5, 10, 10, 58, &TermsHandler)) return kPkStay;
      std::snprintf(termsName, sizeof termsName, "%s", Text(terms.description, sizeof terms.description).c_str());
      PkFieldSet(f, field, Text(terms.code, sizeof terms.code).c_str());
      PkFieldSet(f, kDefFieldTermsName, termsName);
      break;
    }
    default:
      return kPkStay;
  }
  PkFieldRedisplay(f, 0);
  return kPkAccepted;
}

int32_t DefaultsScreen::Save() {
  FieldTableEntry* f = fields;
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
  Take();
  if (!PkTextIsBlank(Text(record.defaultAccount, sizeof record.defaultAccount).c_str())) {
    char padded[kAccountNumberSize] = {};
    PkTextPadCopy(padded, record.defaultAccount, kAccountNumberSize - 1);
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
    PrefReadMode quiet;
    quiet.report = false;
    if (PrefRead(0, &screen.iface, quiet) != 0) screen.iface = InterfacePref{};
  }
  const int definition = screen.customers ? kCustDefaultsDefinition : kVendDefaultsDefinition;
  int count = 0;
  if (PkFieldTableSetup(screen.fields, definition, int(sizeof screen.fields), &count) != 0) return 0;
  for (FieldTableEntry& f : screen.fields) {
    if (f.number == kDefFieldAccount) f.exitRoutine = &AccountExit;
    if (f.number == kDefFieldTaxCode) f.exitRoutine = &TaxExit;
    if (f.number == kDefFieldTerms) f.exitRoutine = &TermsExit;
    if (f.number == kDefFieldAmount) f.exitRoutine = &AmountExit;
  }

  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  FileSet files;
  if (files.Open({screen.customers ? kCustomerFile : kVendorFile, kTaxFile, kTermsFile, kAcctFile, kFileGnrl}) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  std::memcpy(form.handles, files.Handles(), sizeof form.handles);
  if (!PkTemplateLoad(&form, screen.fields, kDefFieldCity)) {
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
  for (int n : {kDefFieldDepartment, kDefFieldPriceLevel, kDefFieldRate, kDefFieldAmount})
    PkFieldMode(screen.fields, n, screen.customers ? kPkModeInput : kPkModeHidden);
  PkFormRun(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return 0;
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "maint/custvend/custvend_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/defaultspref_record.h"
#include "records/interfacepref_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"

namespace {

constexpr char kYesNo[] = "\x01Yes,No";
constexpr char kMethods[] = "\x01Open,Balance Forward,Cash";
constexpr char kLevels[] = "\x01None,A,B,C,D,E,F";
constexpr int kChoiceYes = 1, kChoiceNo = 2;
constexpr int kChoiceOpen = 1, kChoiceForward = 2, kChoiceCash = 3;
constexpr int kAreaCodeChars = 5;
constexpr int kInterfaceSecondVendorSlot = 13;
constexpr int kInterfaceReceivablesSlot = 1;
constexpr int kInterfacePayablesSlot = 2;

// One row of the table both kinds are built from: help and mode differ.
struct Row {
  uint8_t number, row, column;
  const char* format;
  const char* choices;
  int16_t customerHelp, vendorHelp, options;
  uint8_t customerMode, vendorMode;
};

// Fields at 0, 0 are placed by the layout; the ship-via fields and the
// second vendor account are too, as their table places would cover the
// code and the payables account.
constexpr Row kRows[] = {
    {1, 1, 7, "%-10sC", nullptr, 45, 604, 0x80, 0, 0},
    {2, 3, 10, "%-40s", nullptr, 46, 605, 0x90, 0, 0},
    // An input field: the run-time shows a field of mode 1 only; the right
    // to change it protects it instead.
    {3, 4, 28, "%-10sm", kYesNo, 1274, 1275, 0x10, 0, 0},
    {4, 4, 10, "%-40s", nullptr, 47, 606, 0x90, 0, 0},
    {5, 5, 10, "%-40s", nullptr, 48, 607, 0x90, 0, 0},
    {6, 6, 10, "%-40s", nullptr, 48, 607, 0x90, 0, 0},
    {7, 7, 10, "%-40s", nullptr, 571, 623, 0x90, 0, 0},
    {8, 8, 10, "%-15s", nullptr, 1156, 1099, 0x90, 0, 0},
    {9, 8, 32, "%-3sC", nullptr, 1156, 1099, 0x90, 0, 0},
    {10, 8, 40, "ccccc-cccc", nullptr, 1156, 1099, 0x90, 0, 0},
    {11, 4, 61, "%-13s", nullptr, 49, 608, 0x90, 0, 0},
    {12, 5, 61, "(nnn) nnn-nnnn", nullptr, 50, 609, 0x90, 0, 0},
    {13, 6, 61, "(nnn) nnn-nnnn", nullptr, 50, 609, 0x90, 0, 0},
    {14, 7, 61, "(nnn) nnn-nnnn", nullptr, 50, 609, 0x90, 0, 0},
    {15, 8, 61, "%-13s", nullptr, 1157, 1100, 0x90, 0, 0},
    {16, 10, 16, "%-28sm", kMethods, 51, 610, 0x90, 0, 0},
    {17, 11, 21, "%-5s", nullptr, 491, 631, 0, 0, 0},
    {18, 12, 21, "%-10sC", nullptr, 453, 621, 0, 0, 0},
    {19, 13, 21, "%-10sC", nullptr, 1041, 1042, 0, 0, 0},
    {20, 14, 21, "%-5sC", nullptr, 52, 611, 0, 0, 0},
    {21, 14, 27, "%-10s", nullptr, 1, 1, 0, 1, 1},
    {22, 15, 21, "%-5sC", nullptr, 53, 612, 0, 0, 0},
    {23, 15, 27, "%-17s", nullptr, 1, 1, 0, 1, 1},
    {24, 16, 21, "%-5sC", nullptr, 54, 613, 0, 0, 0},
    {25, 10, 59, "%-19sm", kLevels, 55, 632, 0x90, 0, 0},
    {26, 11, 61, "%-5sC", nullptr, 56, 56, 0, 0, 0},
    {27, 12, 61, "%-5sC", nullptr, 57, 57, 0x90, 0, 0},
    {28, 13, 61, "%12.2f", nullptr, 58, 614, 0x90, 0, 0},
    {29, 14, 61, "%6.3fu", nullptr, 59, 1, 0x90, 0, 1},
    {30, 0, 0, "%12.2f", nullptr, 1253, 1, 0x90, 0, 1},
    {31, 15, 61, "%-5s", nullptr, 591, 591, 0x90, 0, 0},
    {32, 0, 0, "%-15sC", nullptr, 1190, 1, 0x80, 0, 0},
    {33, 11, 21, "%-10sC", nullptr, 453, 621, 0, 0, 0},
    {34, 12, 21, "%-10sC", nullptr, 1042, 1042, 0, 0, 0},
    {35, 0, 0, "%-10sC", nullptr, 1218, 1218, 0, 0, 0},
    {36, 13, 21, "%-5sC", nullptr, 52, 611, 0, 0, 0},
    {37, 13, 27, "%-10s", nullptr, 1, 1, 0, 1, 1},
    {38, 14, 21, "%-5sC", nullptr, 53, 612, 0, 0, 0},
    {39, 14, 27, "%-17s", nullptr, 1, 1, 0, 1, 1},
    {40, 0, 0, "%-40s", nullptr, 1243, 1243, 0x90, 0, 0},
    {41, 12, 61, "%-10sm", kYesNo, 62, 62, 0x90, 0, 0},
    {42, 15, 21, "%-5sC", nullptr, 54, 613, 0, 0, 0},
    {43, 10, 61, "%-5s", nullptr, 60, 60, 0x90, 0, 0},
    {44, 0, 0, "%-15sC", nullptr, 1191, 1191, 0x80, 0, 0},
    {45, 11, 61, "%-5sC", nullptr, 61, 61, 0x90, 0, 0},
    {46, 13, 61, "%12.2f", nullptr, 58, 614, 0x90, 0, 0},
};

FieldTableEntry Make(const Row& r, bool customer) {
  return FieldMake(r.number, r.row, r.column, r.format, customer ? r.customerHelp : r.vendorHelp, r.options,
                   customer ? r.customerMode : r.vendorMode, r.choices);
}

void Build(FieldTableEntry* out, bool customer) {
  int n = 0;
  auto rowOf = [](int number) -> const Row& { return kRows[number - 1]; };
  for (int number = 1; number <= 46; ++number) {
    if (!customer && number == 32) continue;
    out[n++] = Make(rowOf(number), customer);
    if (!customer && number == 19) out[n++] = Make(rowOf(32), customer);
  }
  const int16_t udfHelp = customer ? 1172 : 1173;
  // The user-defined fields have no place on this window: they carry the
  // values between the record and the value file.
  for (uint8_t number = 47; number <= 58; ++number) out[n++] = FieldMake(number, 0, 0, "%-30s", 1, 0x90, kPkModeHidden);
  for (uint8_t number = 59; number <= 64; ++number)
    out[n++] = FieldMake(number, 0, 0, "%-40s", udfHelp, 0x90, kPkModeHidden);
  for (uint8_t number = 65; number <= 68; ++number)
    out[n++] = FieldMake(number, 0, 0, "%10.2f", udfHelp, 0x90, kPkModeHidden);
  for (uint8_t number = 69; number <= 70; ++number)
    out[n++] = FieldMake(number, 0, 0, "nn/nn/nnnn", udfHelp, 0x90, kPkModeHidden);
  out[n++] = FieldMake(71, 17, 20, "%12.2f", 1, 0, 1);
  out[n++] = FieldMake(72, 18, 20, "%12.2f", 1, 0, 1);
  out[n++] = FieldMake(73, 19, 20, "%12.2f", 1, 0, 1);
  out[n++] = FieldMake(74, 20, 20, "%12.2f", 1, 0, 1);
  out[n++] = FieldMake(75, 17, 63, "nn/nn/nn", 1, 0, 1);
  out[n++] = FieldMake(76, 18, 58, "%12.2f", 1, 0, 1);
  out[n++] = FieldMake(77, 19, 63, "nn/nn/nn", 1, 0, 1);
  out[n++] = FieldMake(78, 20, 58, "%12.2f", 1, 0, 1);
  out[n] = FieldTableEntry{};
}

struct Tables {
  FieldTableEntry customer[kCustVendFieldCount + 1];
  FieldTableEntry vendor[kCustVendFieldCount + 1];
  Tables() {
    Build(customer, true);
    Build(vendor, false);
  }
};

const Tables& TheTables() {
  static const Tables tables;
  return tables;
}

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

template <size_t N>
void ShowText(FieldTableEntry* f, int field, const char (&text)[N]) {
  PkFieldSet(f, field, Text(text, N).c_str());
}

}  // namespace

// Filled at load from the one table.
FieldTableEntry CustomerFieldTable[kCustVendFieldCount + 1];
FieldTableEntry VendorFieldTable[kCustVendFieldCount + 1];

namespace {
struct TableInit {
  TableInit() {
    std::memcpy(CustomerFieldTable, TheTables().customer, sizeof CustomerFieldTable);
    std::memcpy(VendorFieldTable, TheTables().vendor, sizeof VendorFieldTable);
  }
} tableInit;
}  // namespace

void CustVendRec::Clear() { record_ = TagCustVend{}; }

int CustVendPreset(TagCustVend* record, const TagCustVend* defaults, const InterfacePref* iface, bool customer) {
  std::memset(record, 0, sizeof *record);
  record->priceLevel = 'N';
  record->balanceMethod = kBalanceOpenItem;
  record->extraFlag = 'Y';
  record->vendor1099 = 'N';
  if (!customer && iface) std::memcpy(record->secondAccount, iface->accounts[kInterfaceSecondVendorSlot], 11);
  if (!defaults) return 0;
  TagCustVend& r = *record;
  const TagCustVend& d = *defaults;
  CustVendTakeDefaults(&r, d);
  std::memcpy(r.address.fax, d.address.fax, kAreaCodeChars);
  r.customerAmount = d.customerAmount;
  r.activeFlag = d.activeFlag;
  return 0;
}

void CustVendTakeDefaults(TagCustVend* record, const TagCustVend& d) {
  TagCustVend& r = *record;
  std::memcpy(r.address.city, d.address.city, sizeof r.address.city);
  std::memcpy(r.address.state, d.address.state, sizeof r.address.state);
  std::memcpy(r.address.zipCode, d.address.zipCode, sizeof r.address.zipCode);
  std::memcpy(r.address.country, d.address.country, sizeof r.address.country);
  std::memcpy(r.address.phone, d.address.phone, kAreaCodeChars);
  std::memcpy(r.address.phone2, d.address.phone2, kAreaCodeChars);
  std::memcpy(r.territoryCode, d.territoryCode, sizeof r.territoryCode);
  std::memcpy(r.vendorTypeCode, d.vendorTypeCode, sizeof r.vendorTypeCode);
  std::memcpy(r.departmentCode, d.departmentCode, sizeof r.departmentCode);
  r.balanceMethod = d.balanceMethod;
  r.priceLevel = d.priceLevel;
  std::memcpy(r.defaultAccount, d.defaultAccount, sizeof r.defaultAccount);
  std::memcpy(r.controlAccount, d.controlAccount, sizeof r.controlAccount);
  r.customerRate = d.customerRate;
  std::memcpy(r.termsCode, d.termsCode, sizeof r.termsCode);
  std::memcpy(r.taxCode, d.taxCode, sizeof r.taxCode);
  std::memcpy(r.messageCode, d.messageCode, sizeof r.messageCode);
  r.creditLimit = d.creditLimit;
}

int CustVendDefaultsRead(int16_t gnrlHandle, TagCustVend* buffer, bool customer) {
  DefaultsPref d{};
  PrefReadMode mode;
  mode.report = false;
  mode.reportMissingRecord = false;
  const int st = PrefRead(gnrlHandle, &d, mode);
  if (st == nx::kOk) *buffer = customer ? d.customer : d.vendor;
  return st;
}

void CustVendScreen::ToScreen() {
  FieldTableEntry* f = Fields();
  const TagCustVend& r = Rec();
  const NameAddressBlock& a = r.address;
  ShowText(f, kCVFieldCode, r.code);
  ShowText(f, kCVFieldName, a.name);
  PkChoiceSet(f, kCVFieldInactive, r.activeFlag == kCustVendInactive ? kChoiceYes : kChoiceNo);
  ShowText(f, kCVFieldContact, a.contact);
  ShowText(f, kCVFieldAddress1, a.addressLine1);
  ShowText(f, kCVFieldAddress2, a.addressLine2);
  ShowText(f, kCVFieldEmail, a.email);
  ShowText(f, kCVFieldCity, a.city);
  ShowText(f, kCVFieldState, a.state);
  ShowText(f, kCVFieldZip, a.zipCode);
  ShowText(f, kCVFieldTaxId, r.taxId);
  ShowText(f, kCVFieldPhone, a.phone);
  ShowText(f, kCVFieldPhone2, a.phone2);
  ShowText(f, kCVFieldFax, a.fax);
  ShowText(f, kCVFieldCountry, a.country);
  PkChoiceSet(f, kCVFieldMethod,
              r.balanceMethod == kBalanceForward ? kChoiceForward
              : r.balanceMethod == kBalanceCash  ? kChoiceCash
                                                 : kChoiceOpen);
  if (Customer()) {
    ShowText(f, kCFieldText, a.customerText);
    PkChoiceSet(f, kCFieldPriceLevel, r.priceLevel >= 'A' && r.priceLevel <= 'F' ? r.priceLevel - 'A' + 2 : 1);
    ShowText(f, kCFieldDepartment, r.departmentCode);
    ShowText(f, kCFieldDefaultAcct, r.defaultAccount);
    ShowText(f, kCFieldControlAcct, r.controlAccount);
    ShowText(f, kCFieldSalesPerson, r.salesPersonCode);
    ShowText(f, kCFieldTerms, r.termsCode);
    ShowText(f, kCFieldTax, r.taxCode);
    ShowText(f, kCFieldMessage, r.messageCode);
    ShowText(f, kCFieldShortCode, r.billingGroupCode);
    PkFieldSetNumber(f, kCFieldCreditLimit, r.creditLimit);
    PkFieldSetNumber(f, kCFieldAmount, r.customerAmount);
    PkFieldSetNumber(f, kCFieldRate, r.customerRate);
    ShowText(f, kCFieldShipVia, r.shipViaCode);
  } else {
    ShowText(f, kVFieldShortCode1, r.territoryCode);
    ShowText(f, kVFieldDefaultAcct, r.defaultAccount);
    ShowText(f, kVFieldControlAcct, r.controlAccount);
    ShowText(f, kVFieldSecondAcct, r.secondAccount);
    ShowText(f, kVFieldShortCode2, r.vendorTypeCode);
    ShowText(f, kVFieldTerms, r.termsCode);
    ShowText(f, kVFieldCheckName, r.checkName);
    ShowText(f, kVFieldTax, r.taxCode);
    ShowText(f, kVFieldMessage, r.messageCode);
    PkChoiceSet(f, kVField1099, r.vendor1099 == 'Y' ? kChoiceYes : kChoiceNo);
    PkFieldSetNumber(f, kVFieldCreditLimit, r.creditLimit);
    ShowText(f, kVFieldShipVia, r.shipViaCode);
  }
  PkFieldSetNumber(f, kCVFieldStartBalance, r.periodStartBalance);
  PkFieldSetNumber(f, kCVFieldNetChange,
                   Customer() ? r.periodDebits - r.periodCredits : r.periodCredits - r.periodDebits);
  PkFieldSetNumber(f, kCVFieldBalance, r.balance);
  if (r.lastInvoiceDate) PkFieldSetDate(f, kCVFieldLastInvoiceDate, r.lastInvoiceDate);
  else PkFieldSet(f, kCVFieldLastInvoiceDate, "");
  PkFieldSetNumber(f, kCVFieldLastInvoiceAmount, r.lastInvoiceAmount);
  if (r.lastPaymentDate) PkFieldSetDate(f, kCVFieldLastPaymentDate, r.lastPaymentDate);
  else PkFieldSet(f, kCVFieldLastPaymentDate, "");
  PkFieldSetNumber(f, kCVFieldLastPaymentAmount, r.lastPaymentAmount);
  ShowName(F(kCFieldTermsName, kVFieldTermsName), 1, r.termsCode);
  ShowName(F(kCFieldTaxName, kVFieldTaxName), 3, r.taxCode);
  Udf().StructToScreen(&form, kCVFieldUdfValues);
  CreditShow();
  EnableKeys();
  PkFieldRedisplay(f, 0);
}

void CustVendScreen::FromScreen() {
  FieldTableEntry* f = Fields();
  TagCustVend& r = Rec();
  NameAddressBlock& a = r.address;
  auto text = [&](int field) { return PkFieldText(f, field); };
  Put(r.code, text(kCVFieldCode));
  // Codes are keys: blank-padded to their width.
  PkTextPadCopy(r.code, text(kCVFieldCode).c_str(), sizeof r.code - 1);
  Put(a.name, text(kCVFieldName));
  r.activeFlag = PkChoiceGet(f, kCVFieldInactive) == kChoiceYes ? kCustVendInactive : kCustVendActive;
  Put(a.contact, text(kCVFieldContact));
  Put(a.addressLine1, text(kCVFieldAddress1));
  Put(a.addressLine2, text(kCVFieldAddress2));
  Put(a.email, text(kCVFieldEmail));
  Put(a.city, text(kCVFieldCity));
  Put(a.state, text(kCVFieldState));
  Put(a.zipCode, text(kCVFieldZip));
  Put(r.taxId, text(kCVFieldTaxId));
  Put(a.phone, text(kCVFieldPhone));
  Put(a.phone2, text(kCVFieldPhone2));
  Put(a.fax, text(kCVFieldFax));
  Put(a.country, text(kCVFieldCountry));
  const int method = PkChoiceGet(f, kCVFieldMethod);
  r.balanceMethod = method == kChoiceForward ? kBalanceForward : method == kChoiceCash ? kBalanceCash : kBalanceOpenItem;
  if (Customer()) {
    Put(a.customerText, text(kCFieldText));
    const int level = PkChoiceGet(f, kCFieldPriceLevel);
    r.priceLevel = level >= 2 && level <= 7 ? char('A' + level - 2) : 'N';
    Put(r.departmentCode, text(kCFieldDepartment));
    Put(r.defaultAccount, text(kCFieldDefaultAcct));
    Put(r.controlAccount, text(kCFieldControlAcct));
    Put(r.salesPersonCode, text(kCFieldSalesPerson));
    Put(r.termsCode, text(kCFieldTerms));
    Put(r.taxCode, text(kCFieldTax));
    Put(r.messageCode, text(kCFieldMessage));
    Put(r.billingGroupCode, text(kCFieldShortCode));
    r.creditLimit = PkFieldNumber(f, kCFieldCreditLimit);
    r.customerRate = static_cast<float>(PkFieldNumber(f, kCFieldRate));
    r.customerAmount = PkFieldNumber(f, kCFieldAmount);
    Put(r.shipViaCode, text(kCFieldShipVia));
  } else {
    Put(r.territoryCode, text(kVFieldShortCode1));
    Put(r.defaultAccount, text(kVFieldDefaultAcct));
    Put(r.controlAccount, text(kVFieldControlAcct));
    Put(r.secondAccount, text(kVFieldSecondAcct));
    Put(r.vendorTypeCode, text(kVFieldShortCode2));
    Put(r.termsCode, text(kVFieldTerms));
    Put(r.checkName, text(kVFieldCheckName));
    Put(r.taxCode, text(kVFieldTax));
    Put(r.messageCode, text(kVFieldMessage));
    Put(r.shipViaCode, text(kVFieldShipVia));
    r.vendor1099 = PkChoiceGet(f, kVField1099) == kChoiceYes ? 'Y' : 'N';
    r.creditLimit = PkFieldNumber(f, kVFieldCreditLimit);
  }
  Udf().ScreenToStruct(&form, kCVFieldUdfValues);
}

void CustVendScreen::ShowName(int nameField, int slot, const char* code) {
  std::string name;
  const std::string c = Text(code, 6);
  if (!c.empty()) {
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, c.data(), c.size());
    if (slot == 1) {
      TermsRec t{};
      if (NxRead(nx::kOpGetEqual, Handle(slot), key, &t, sizeof t) == nx::kOk)
        name = Text(t.description, sizeof t.description);
    } else {
      TagTax t{};
      if (NxRead(nx::kOpGetEqual, Handle(slot), key, &t, sizeof t) == nx::kOk) name = Text(t.name, sizeof t.name);
    }
  }
  PkFieldSet(Fields(), nameField, name.c_str());
}

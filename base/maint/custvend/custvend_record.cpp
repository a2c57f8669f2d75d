/*
 * Moves a customer or vendor record between its stored form, the fields of the form and the
 * defaults a new record starts from. Fixed presets are laid down first and the stored defaults
 * copied over them, so the later step wins. ToScreen fills the bound fields from the record, then
 * the computed balances, the names and the user-defined values; FromScreen collects the bound and
 * user-defined fields back. Both take the field table by the screen's kind.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "maint/custvend/custvend_screen.h"
#include "maint/subform.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/defaultspref_record.h"
#include "records/interfacepref_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"

namespace {

constexpr int kAreaCodeChars = 5;
constexpr int kInterfaceSecondVendorSlot = 13;

}  // namespace

void CustVendRec::Clear() { record_ = TagCustVend{}; }

// defaults and iface may be null: without defaults the record keeps the fixed values below, and
// without iface a vendor's second account stays empty.
int CustVendPreset(TagCustVend* record, const TagCustVend* defaults, const InterfacePref* iface, bool customer) {
  std::memset(record, 0, sizeof *record);
  record->priceLevel = 'N';
  record->balanceMethod = kBalanceOpenItem;
  record->extraFlag = 'Y';
  record->vendor1099 = 'N';
  // Set before the early return and not among the members CustVendTakeDefaults copies, so stored
  // defaults leave it as it is.
  if (!customer && iface) std::memcpy(record->secondAccount, iface->accounts[kInterfaceSecondVendorSlot], 11);
  if (!defaults) return 0;
  TagCustVend& r = *record;
  const TagCustVend& d = *defaults;
  CustVendTakeDefaults(&r, d);
  // Just the first five characters of the fax, as for both phones, so a new record starts with the
  // area code and not a whole number.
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

// Reads without showing errors. The buffer is written on success alone, so after a failure the
// caller still has what it held before.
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
  ShowFields(f, Customer() ? CustomerFieldTable() : VendorFieldTable(), &r);
  PkFieldSetNumber(f, kCVFieldStartBalance, r.periodStartBalance);
  // Debits of 500 and credits of 200 are a change of 300 for a customer and -300 for a vendor,
  // whose side counts the credits as the increase.
  PkFieldSetNumber(f, kCVFieldNetChange,
                   Customer() ? r.periodDebits - r.periodCredits : r.periodCredits - r.periodDebits);
  PkFieldSetNumber(f, kCVFieldBalance, r.balance);
  PkFieldSetDate(f, kCVFieldLastInvoiceDate, r.lastInvoiceDate);
  PkFieldSetNumber(f, kCVFieldLastInvoiceAmount, r.lastInvoiceAmount);
  PkFieldSetDate(f, kCVFieldLastPaymentDate, r.lastPaymentDate);
  PkFieldSetNumber(f, kCVFieldLastPaymentAmount, r.lastPaymentAmount);
  ShowName(F(kCFieldTermsName, kVFieldTermsName), 1, r.termsCode);
  ShowName(F(kCFieldTaxName, kVFieldTaxName), 3, r.taxCode);
  labels_->Show(&form, kCVFieldUdfLabels);
  Udf().StructToScreen(&form, kCVFieldUdfValues);
  // Reads the limit and the balance back from the fields, so it has to follow their setting above.
  CreditShow();
  EnableKeys();
  PkFieldRedisplay(f, 0);
}

void CustVendScreen::FromScreen() {
  CollectFields(Fields(), Customer() ? CustomerFieldTable() : VendorFieldTable(), &Rec());
  Udf().ScreenToStruct(&form, kCVFieldUdfValues);
}

// An empty code or a failed read clears the name, so no earlier code's name stays beside it.
void CustVendScreen::ShowName(int nameField, int slot, const char* code) {
  std::string name;
  const std::string c = FieldTextOf(code, 6);
  if (!c.empty()) {
    if (slot == 1) {
      TermsRec t{};
      if (CodeRead(Handle(slot), c, sizeof t.code - 1, &t, sizeof t) == nx::kOk)
        name = FieldTextOf(t.description, sizeof t.description);
    } else {
      TagTax t{};
      if (CodeRead(Handle(slot), c, sizeof t.code - 1, &t, sizeof t) == nx::kOk)
        name = FieldTextOf(t.name, sizeof t.name);
    }
  }
  PkFieldSet(Fields(), nameField, name.c_str());
}

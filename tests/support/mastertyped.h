// Master records typed on their maintenance screens and saved with F10, as
// a user adds them: the screen's own checks and save write the record.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "company.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "maint/account/account_screen.h"
#include "maint/custvend/custvend_screen.h"
#include "maint/maintframe.h"
#include "maint/msgcode/msgcode_screen.h"
#include "maint/product/product_screen.h"
#include "maint/service/service_screen.h"
#include "maint/shipvia/shipvia_screen.h"
#include "maint/taxcode/taxcode_screen.h"
#include "maint/terms/terms_screen.h"
#include "records/account_record.h"
#include "records/acctnumber.h"
#include "records/altaddress_record.h"
#include "records/custvend_record.h"
#include "records/msgcode_record.h"
#include "records/product_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"
#include "screens.h"

namespace mastertyped {

// A field of the screen and the text typed into it.
struct Typed {
  int field;
  std::string text;
};

// The screen run on the keys, then F10 and Esc: the record its save stored
// under the key.
template <typename Record, size_t N>
Record SavedBy(MaintFrame& screen, const std::string& keys, int file, const char (&key)[N]) {
  HookRecorder typed(keys + " F10 Esc");
  screen.Run(nullptr);
  EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
  return company::CompanyFolder::ReadBack<Record>(file, key, N);
}

// The customer or vendor screen's input fields in the order Enter takes them.
inline std::vector<int> PartyInputOrder(bool customer) {
  std::vector<int> order;
  for (int n = kCVFieldCode; n <= kCVFieldMethod; ++n) order.push_back(n);
  const int first = customer ? kCFieldDepartment : kVFieldDefaultAcct;
  const int last = customer ? kCFieldShipVia : kVFieldCreditLimit;
  for (int n = first; n <= last; ++n)
    if (n != kCFieldTaxName && n != kCFieldTermsName && n != kVFieldTaxName && n != kVFieldTermsName)
      order.push_back(n);
  return order;
}

// A customer or vendor: its code (one on file opens), then each field's
// text in the cursor's order, typed over what it shows. The record as
// stored.
inline TagCustVend Party(bool customer, const char* code, std::vector<Typed> fields) {
  const std::vector<int> order = PartyInputOrder(customer);
  auto at = [&](int field) { return std::find(order.begin(), order.end(), field) - order.begin(); };
  std::sort(fields.begin(), fields.end(), [&](const Typed& a, const Typed& b) { return at(a.field) < at(b.field); });
  std::string keys = std::string("\"") + code + "\"";
  auto cursor = at(kCVFieldCode);
  for (const Typed& f : fields) {
    for (; cursor < at(f.field); ++cursor) keys += " Enter";
    keys += " \"" + f.text + "\"";
  }
  char key[sizeof(TagCustVend::code)] = {};
  CustVendCodeForm(key, code);
  CustVendScreen screen(customer);
  return SavedBy<TagCustVend>(screen, keys, customer ? kCustomerFile : kVendorFile, key);
}
inline TagCustVend Customer(const char* code, std::vector<Typed> fields) { return Party(true, code, fields); }
inline TagCustVend Vendor(const char* code, std::vector<Typed> fields) { return Party(false, code, fields); }

// New terms of net days: the code, its description, Enter past the kind
// (net days) and the discount percent, the discount days when given, then
// the net days. The record as stored.
inline TermsRec Terms(const char* code, const char* description, int netDays, int discountDays = 0) {
  std::string keys = std::string("\"") + code + "\" Enter";
  if (*description) keys += std::string(" \"") + description + "\"";
  keys += " Enter Enter Enter";
  if (discountDays) keys += " \"" + std::to_string(discountDays) + "\"";
  char key[sizeof(TermsRec::code)] = {};
  TermsCodeForm(key, code);
  TermsScreen screen;
  return SavedBy<TermsRec>(screen, keys + " Enter \"" + std::to_string(netDays) + "\"", kTermsFile, key);
}

// A new tax code: the code, then the first billing entry's account and
// percent, and the purchasing account and percent (the last two fields).
// The record as stored.
inline TagTax Tax(const char* code, const char* account, const char* billingPercent,
                  const char* purchasePercent = "") {
  std::string keys = std::string("\"") + code + "\" Enter Enter Enter \"" + account + "\" Enter \"" +
                     billingPercent + "\" Enter Ctrl+End Up \"" + account + "\" Enter";
  if (*purchasePercent) keys += std::string(" \"") + purchasePercent + "\"";
  char key[sizeof(TagTax::code)] = {};
  TaxCodeForm(key, code);
  TaxCodeScreen screen;
  return SavedBy<TagTax>(screen, keys, kTaxFile, key);
}

// A new message code: its code, the first line, Enter past the others, and
// whether it is the default ('Y' or 'N'). The record as stored.
inline MessageCodeRec Message(const char* code, const char* line, char defaultFlag) {
  char key[sizeof(MessageCodeRec::code)] = {};
  CodeStoredForm(key, code, sizeof key - 1);
  MsgCodeScreen screen;
  return SavedBy<MessageCodeRec>(
      screen, std::string("\"") + code + "\" Enter \"" + line + "\" Enter Enter Enter \"" + defaultFlag + "\"",
      kMessageCodeFile, key);
}

// A new shipping method: its code and name.
inline void ShipVia(const char* code, const char* name) {
  ScreenRecorder typed(std::string("\"") + code + "\" Enter \"" + name + "\" F10 Esc");
  EditShipVia(nullptr);
  EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
}

// ---- Items, ship-to addresses and bank accounts ----

// Types as a user who watches the cursor: the code, then Enter until the
// cursor stands on each field in turn (in the table's order; the screen
// skips the ones it protects) and its text there, then the tail's keys.
class CursorTypist : public ScreenRecorder {
 public:
  CursorTypist(const FieldBindings& table, const char* code, std::vector<Typed> fields, std::string tail)
      : code_(code), fields_(std::move(fields)), tail_(std::move(tail)) {
    auto at = [&](int field) {
      return std::find_if(table.begin(), table.end(), [&](const FieldBinding& b) { return b.number == field; }) -
             table.begin();
    };
    std::stable_sort(fields_.begin(), fields_.end(),
                     [&](const Typed& a, const Typed& b) { return at(a.field) < at(b.field); });
  }
  int32_t ReadKey() override {
    if (KeysLeft() == 0) Next();
    return ScreenRecorder::ReadKey();
  }
  // The fields the cursor never reached.
  std::string Missed() const {
    std::string names;
    for (size_t i = next_; i < fields_.size(); ++i) names += " " + std::to_string(fields_[i].field);
    return names;
  }

 private:
  void Next() {
    if (!codeTyped_) {
      codeTyped_ = true;
      Feed("\"" + code_ + "\" Enter");
      return;
    }
    TagForm* form = PkFormCurrent();
    // A field the cursor does not reach within a round of Enter is missed.
    if (next_ < fields_.size() && form && enters_ < 200) {
      if (PkFieldCurrent(form) == fields_[next_].field) {
        Feed("\"" + fields_[next_++].text + "\" Enter");
        enters_ = 0;
      } else {
        Feed("Enter");
        ++enters_;
      }
      return;
    }
    if (!tailTyped_) {
      tailTyped_ = true;
      Feed(tail_);
    }
  }

  std::string code_;
  std::vector<Typed> fields_;
  std::string tail_;
  size_t next_ = 0;
  int enters_ = 0;
  bool codeTyped_ = false, tailTyped_ = false;
};

// A new record of the screen typed by a CursorTypist, saved with F10: the
// record its save stored under the key.
template <typename Record, size_t N>
Record TypedOn(MaintFrame& screen, const FieldBindings& table, const char* code, std::vector<Typed> fields, int file,
               const char (&key)[N]) {
  CursorTypist typed(table, code, std::move(fields), "F10 Esc");
  screen.Run(nullptr);
  EXPECT_EQ(typed.Missed(), "") << typed.All();
  EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
  return company::CompanyFolder::ReadBack<Record>(file, key, N);
}

// A new product from the template: its code, then each field's text where
// the cursor reaches it. The record as stored.
inline TagProduct Product(const char* code, std::vector<Typed> fields) {
  char key[sizeof(TagProduct::code)] = {};
  ItemCodeForm(key, code);
  ProductScreen screen;
  return TypedOn<TagProduct>(screen, ProductFieldTable(), code, fields, kProductFile, key);
}

// A new service, as Product.
inline ServiceRec Service(const char* code, std::vector<Typed> fields) {
  char key[sizeof(ServiceRec::code)] = {};
  ItemCodeForm(key, code);
  ServiceScreen screen;
  return TypedOn<ServiceRec>(screen, ServiceFieldTable(), code, fields, kServiceFile, key);
}

// An address of the customer (or vendor) on file added from its screen
// (Shift+F5, F8): the name, and the default flag fourteen fields on when it
// is the default. The address as stored.
inline AltAddressRec ShipTo(bool customer, const char* owner, const char* name, bool isDefault) {
  std::string keys = std::string("\"") + owner + "\" Enter Shift+F5 F8 \"" + name + "\"";
  if (isDefault) keys += " Enter*14 \"Y\"";
  HookRecorder typed(keys + " F10 Esc Esc");
  CustVendScreen screen(customer);
  screen.Run(nullptr);
  EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
  char code[sizeof(AltAddressRec::ownerCode)] = {};
  CustVendCodeForm(code, owner);
  for (const AltAddressRec& a : company::CompanyFolder::All<AltAddressRec>(customer ? kCustAddressFile : kVendAddressFile))
    if (std::memcmp(a.ownerCode, code, sizeof code) == 0 && std::string(a.address.name) == name) return a;
  ADD_FAILURE() << "no address " << name << " of " << owner << "\n" << typed.All();
  return {};
}

// A detail account on file made a bank account: the bank field (the one
// above the last), then its next check number on the bank screen
// (Shift+F5). The account as stored.
inline TagAccount BankAccount(const char* number, int32_t nextCheck) {
  char key[sizeof(TagAccount::accountNumber)] = {};
  AcctNumberPut(key, number);
  AccountScreen screen;
  return SavedBy<TagAccount>(screen,
                             std::string("\"") + number + "\" Enter Ctrl+End Up \"Y\" Shift+F5 Enter \"" +
                                 std::to_string(nextCheck) + "\" F10",
                             kAcctFile, key);
}

}  // namespace mastertyped

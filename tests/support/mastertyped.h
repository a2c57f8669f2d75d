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
// percent, and the purchasing account and percent (the last two fields);
// freightTaxed 'Y' or 'N' typed on the freight flag (its default kept when
// 0). The record as stored.
inline TagTax Tax(const char* code, const char* account, const char* billingPercent,
                  const char* purchasePercent = "", char freightTaxed = 0) {
  const std::string flag = freightTaxed ? std::string("\"") + freightTaxed + "\" Enter" : "Enter";
  std::string keys = std::string("\"") + code + "\" Enter Enter " + flag + " \"" + account + "\" Enter \"" +
                     billingPercent + "\" Enter Ctrl+End Up \"" + account + "\" Enter";
  if (*purchasePercent) keys += std::string(" \"") + purchasePercent + "\"";
  char key[sizeof(TagTax::code)] = {};
  TaxCodeForm(key, code);
  TaxCodeScreen screen;
  return SavedBy<TagTax>(screen, keys, kTaxFile, key);
}

// A tax code's entry: an account and its percent as typed.
struct TaxEntry {
  const char* account;
  const char* percent;
};

// A new tax code: the billing entries typed from the first on ({"", ""}
// passed over), then the purchasing account and percent. The record as stored.
inline TagTax TaxEntries(const char* code, const std::vector<TaxEntry>& billing, TaxEntry purchase) {
  std::string keys = std::string("\"") + code + "\" Enter Enter Enter ";
  for (const TaxEntry& e : billing)
    keys += *e.account ? std::string("\"") + e.account + "\" Enter \"" + e.percent + "\" Enter " : "Enter Enter ";
  keys += std::string("Ctrl+End Up \"") + purchase.account + "\" Enter \"" + purchase.percent + "\"";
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
// Several records are typed one after another in one run, each but the
// last ended by the keys between.
class CursorTypist : public ScreenRecorder {
 public:
  struct Record {
    std::string code;
    std::vector<Typed> fields;
  };
  CursorTypist(const FieldBindings& table, const char* code, std::vector<Typed> fields, std::string tail)
      : CursorTypist(table, {{code, std::move(fields)}}, "", std::move(tail)) {}
  CursorTypist(const FieldBindings& table, std::vector<Record> records, std::string between, std::string tail)
      : records_(std::move(records)), between_(std::move(between)), tail_(std::move(tail)) {
    auto at = [&](int field) {
      return std::find_if(table.begin(), table.end(), [&](const FieldBinding& b) { return b.number == field; }) -
             table.begin();
    };
    for (Record& r : records_)
      std::stable_sort(r.fields.begin(), r.fields.end(),
                       [&](const Typed& a, const Typed& b) { return at(a.field) < at(b.field); });
  }
  int32_t ReadKey() override {
    if (KeysLeft() == 0) Next();
    return ScreenRecorder::ReadKey();
  }
  // The fields the cursor never reached.
  std::string Missed() const {
    std::string names = missed_;
    if (record_ < records_.size()) names += MissedOf(records_[record_]);
    return names;
  }

 private:
  std::string MissedOf(const Record& r) const {
    std::string names;
    for (size_t i = next_; i < r.fields.size(); ++i) names += " " + r.code + ":" + std::to_string(r.fields[i].field);
    return names;
  }
  void Next() {
    if (record_ >= records_.size()) return;
    const Record& r = records_[record_];
    if (!codeTyped_) {
      codeTyped_ = true;
      Feed("\"" + r.code + "\" Enter");
      return;
    }
    TagForm* form = PkFormCurrent();
    // A field the cursor does not reach within a round of Enter is missed.
    if (next_ < r.fields.size() && form && enters_ < 200) {
      if (PkFieldCurrent(form) == r.fields[next_].field) {
        Feed("\"" + r.fields[next_++].text + "\" Enter");
        enters_ = 0;
      } else {
        Feed("Enter");
        ++enters_;
      }
      return;
    }
    missed_ += MissedOf(r);
    if (record_ + 1 < records_.size()) {
      ++record_;
      next_ = 0;
      enters_ = 0;
      codeTyped_ = false;
      Feed(between_);
      return;
    }
    ++record_;
    Feed(tail_);
  }

  std::vector<Record> records_;
  std::string between_;
  std::string tail_;
  std::string missed_;
  size_t record_ = 0;
  size_t next_ = 0;
  int enters_ = 0;
  bool codeTyped_ = false;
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

// The beginning balance of the product on file entered with F7 on its
// screen: the quantity at the unit cost. The product as stored.
inline TagProduct Stock(const char* code, const char* quantity, const char* unitCost) {
  char key[sizeof(TagProduct::code)] = {};
  ItemCodeForm(key, code);
  ProductScreen screen;
  return SavedBy<TagProduct>(screen,
                             std::string("\"") + code + "\" Enter F7 \"OPENING\" Enter \"" + quantity + "\" Enter \"" +
                                 unitCost + "\" Enter Enter F10",
                             kProductFile, key);
}

// A component of a bill of materials and its quantity, as typed.
struct Component {
  const char* code;
  const char* quantity;
};

// Lines added to the bill of the product on file on its screen's Shift+F5,
// saved with F10.
inline void Bill(const char* assembly, const std::vector<Component>& lines) {
  std::string keys = std::string("\"") + assembly + "\" Enter Shift+F5";
  for (const Component& c : lines) keys += std::string(" \"") + c.code + "\" Enter \"" + c.quantity + "\" Enter";
  HookRecorder typed(keys + " F10 Esc");
  ProductScreen screen;
  screen.Run(nullptr);
  EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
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

// A detail account of level 1: its number, description and type as typed
// on its field (the first letter of Asset, Liability, Capital, Revenue or
// Expense).
struct DetailAccount {
  const char* number;
  const char* description;
  const char* type;
};

// An account as typed on the account screen: one of level 1 takes its type's
// letter, one with a parent (level 2 unless given) the parent's type.
struct ChartRow {
  const char* number;
  const char* type = "A";            // A, L, C, R or E
  std::string description = "";      // the number when blank; as typed (\" for a quote)
  const char* cls = "D";             // D detail or G general
  const char* consolidation = "";
  const char* parent = "";
  char level = 0;                    // '1', or '2' under a parent, when 0
  bool bank = false;
};

// Accounts typed in one run of the account screen, each saved with F10. The
// accounts as stored.
inline std::vector<TagAccount> Chart(const std::vector<ChartRow>& rows) {
  std::vector<CursorTypist::Record> records;
  for (const ChartRow& r : rows) {
    std::vector<Typed> fields = {{kAcctFieldDescription, r.description.empty() ? r.number : r.description},
                                 {kAcctFieldClass, r.cls},
                                 {kAcctFieldLevel, std::string(1, r.level ? r.level : (*r.parent ? '2' : '1'))}};
    if (*r.parent)
      fields.push_back({kAcctFieldParent, r.parent});
    else
      fields.push_back({kAcctFieldType, r.type});
    if (*r.consolidation) fields.push_back({kAcctFieldConsolidation, r.consolidation});
    if (r.bank) fields.push_back({kAcctFieldBank, "Y"});
    records.push_back({r.number, std::move(fields)});
  }
  CursorTypist typed(AccountFieldTable(), std::move(records), "F10", "F10 Esc");
  AccountScreen screen;
  screen.Run(nullptr);
  EXPECT_EQ(typed.Missed(), "") << typed.All();
  EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
  std::vector<TagAccount> stored;
  for (const ChartRow& r : rows) {
    char key[sizeof(TagAccount::accountNumber)] = {};
    AcctNumberPut(key, r.number);
    stored.push_back(company::CompanyFolder::ReadBack<TagAccount>(kAcctFile, key, sizeof key));
    EXPECT_EQ(stored.back().accountClass, *r.cls) << r.number << "\n" << typed.All();
  }
  return stored;
}

// New detail accounts of level 1, described as given.
inline std::vector<TagAccount> Accounts(const std::vector<DetailAccount>& accounts) {
  std::vector<ChartRow> rows;
  for (const DetailAccount& a : accounts) rows.push_back({.number = a.number, .type = a.type, .description = a.description});
  return Chart(rows);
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

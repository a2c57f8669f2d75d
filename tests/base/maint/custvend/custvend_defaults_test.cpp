// The customer and vendor defaults run headless: the record created when
// missing, the vendor's hidden members, the telephone template, the field
// checks, the department check and a save whose re-read fails.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/codekeys.h"
#include "builders.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "maint/custvend/custvend_defaults.h"
#include "maint/product/product_init.h"
#include "panelkit/text.h"
#include "records/defaultspref_record.h"
#include "records/interfacepref_record.h"
#include "records/taxcode_record.h"
#include "screens.h"
#include "usersfolder.h"
#include "maint/taxcode/taxcode_screen.h"
#include "mastertyped.h"

namespace custvenddefaultstest {

constexpr int kCustomers = 1, kVendors = 0;

class DefaultsTest : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    if (HasFatalFailure()) return;
    Interface('N');
    mastertyped::Chart({{.number = "2000", .type = "L", .cls = "G"}});
  }
  void Interface(char mode) {
    auto iface = Keyed<InterfacePref>(kPrefKeyInterface);
    iface.departmentMode = mode;
    Put(iface);
  }
  DefaultsPref Stored() {
    DefaultsPref d{};
    EXPECT_TRUE(gnrlfile::Stored(kPrefKeyDefaults, &d));
    return d;
  }
  void Run(const std::string& script, int side) {
    keys_ = std::make_unique<HookRecorder>(script);
    EXPECT_EQ(EditCustVendDefaults(nullptr, side), 0);
  }
  std::unique_ptr<HookRecorder> keys_;
};

TEST_F(DefaultsTest, AMissingRecordIsCreatedWithThePresets) {
  Run("Esc", kCustomers);
  const DefaultsPref d = Stored();
  EXPECT_EQ(std::memcmp(d.key, kPrefKeyDefaults, sizeof d.key), 0);
  for (const TagCustVend* part : {&d.customer, &d.vendor}) {
    const char* bytes = reinterpret_cast<const char*>(part);
    EXPECT_EQ(std::string(bytes + 117, 4), "NOYN");
    EXPECT_EQ(bytes[734], 'A');
    EXPECT_EQ(part->code[0], 0);
  }
  TagProduct product{};
  InitProductRec(&product);
  EXPECT_EQ(std::memcmp(&d.product, &product, sizeof product), 0);
  EXPECT_EQ(d.product.codePrinting, 0) << "the product preset leaves code printing alone";
  EXPECT_TRUE(keys_->Saw("Open Item")) << keys_->All();
  EXPECT_TRUE(keys_->Saw("None"));
}

// The vendor screen shows no department, price level, rate or amount, and a
// save leaves those members as they were; every telephone number becomes
// the template with the area code typed.
TEST_F(DefaultsTest, VendorSaveKeepsTheHiddenMembersAndSetsThePhones) {
  DefaultsPref d = Keyed<DefaultsPref>(kPrefKeyDefaults);
  InitCustVendRec(&d.customer);
  InitCustVendRec(&d.vendor);
  DepartmentCodeForm(d.vendor.departmentCode, "DEPX");
  d.vendor.priceLevel = 'C';
  d.vendor.customerRate = 2.5f;
  d.vendor.customerAmount = 4321.5;
  std::snprintf(d.vendor.address.phone, sizeof d.vendor.address.phone, "(999) 111-2222");
  std::snprintf(d.vendor.address.fax, sizeof d.vendor.address.fax, "(999) 111-3333");
  std::snprintf(d.customer.address.city, sizeof d.customer.address.city, "Dallas");
  Put(d);
  Run("\"Austin\" Enter Enter Enter \"(512) \" F10", kVendors);
  const DefaultsPref now = Stored();
  const TagCustVend& v = now.vendor;
  EXPECT_STREQ(v.address.city, "Austin") << keys_->All();
  EXPECT_STREQ(v.departmentCode, d.vendor.departmentCode);
  EXPECT_EQ(v.priceLevel, 'C');
  EXPECT_FLOAT_EQ(v.customerRate, 2.5f);
  EXPECT_DOUBLE_EQ(v.customerAmount, 4321.5);
  for (const char* phone : {v.address.phone, v.address.phone2, v.address.fax}) EXPECT_STREQ(phone, "(512)    -    ");
  EXPECT_EQ(std::memcmp(&now.customer, &d.customer, sizeof d.customer), 0) << "the customer part stays";
  EXPECT_FALSE(keys_->Saw("DEPX")) << keys_->All();
  EXPECT_FALSE(keys_->Saw("4321.50"));
  EXPECT_FALSE(keys_->Saw("Price level"));
}

struct CheckCase {
  const char* name;
  const char* script;
  int message;
};

TEST_F(DefaultsTest, FieldChecksRefuseWithTheirMessages) {
  const CheckCase cases[] = {
      // Field 10, the tax code, after nine fields.
      {"a tax code not on file", "Enter Enter Enter Enter Enter Enter Enter Enter Enter \"NOPE\" Enter Enter Esc",
       kMsgDefaultsTaxMissing},
      {"terms not on file", "Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter \"NOPE\" Enter Enter Esc",
       kMsgDefaultsTermsMissing},
      {"a group account", "Enter Enter Enter Enter Enter Enter Enter Enter \"2000\" Enter Enter Esc", 145},
      // The amount is the field before the last.
      {"an amount above twelve digits", "Ctrl+End Up \"1000000000000\" Enter Enter Esc", kMsgDefaultsAmountTooLarge},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    Run(c.script, kCustomers);
    EXPECT_TRUE(keys_->SawMessage(c.message)) << keys_->All();
    const DefaultsPref d = Stored();
    EXPECT_EQ(d.customer.taxCode[0], 0);
    EXPECT_EQ(d.customer.termsCode[0], 0);
    EXPECT_EQ(d.customer.defaultAccount[0], 0);
    EXPECT_DOUBLE_EQ(d.customer.customerAmount, 0);
  }
}

// F5 on the tax code takes the code chosen and its name; on the ledger
// account a heading account is refused as the field check refuses it.
TEST_F(DefaultsTest, LookupsFillTheFieldsAndRefuseAHeadingAccount) {
  mastertyped::Chart({{.number = "2100", .type = "L"}});
  {
    ScreenRecorder typed("\"ST\" Enter \"State tax\" Enter Enter \"2100\" Enter \"0\" Enter Ctrl+End Up \"2100\" Enter F10 Esc");
    EditTaxCode(nullptr);
    ASSERT_EQ(All<TagTax>(kTaxFile).size(), 1u) << typed.All();
  }
  const std::string toAccount = "Enter Enter Enter Enter Enter Enter Enter Enter ";
  Run(toAccount + "F5 Enter Enter Esc", kCustomers);
  EXPECT_TRUE(keys_->SawMessage(145)) << keys_->All();
  Run(toAccount + "Enter F5 Enter F10", kCustomers);
  EXPECT_TRUE(keys_->Saw("State tax")) << keys_->All();
  const DefaultsPref d = Stored();
  char st[sizeof d.customer.taxCode];
  TaxCodeForm(st, "ST");
  EXPECT_STREQ(d.customer.taxCode, st);
  EXPECT_EQ(d.customer.defaultAccount[0], 0);
}

// With departments on customers and vendors a department whose accounts do
// not exist sends the cursor to it; without, it is not checked.
TEST_F(DefaultsTest, TheDepartmentIsCheckedInModeC) {
  Interface('C');
  // Refused: the cursor is on the department, which is then emptied.
  Run("Enter Enter Enter Enter Enter \"BAD\" F10 Enter End Backspace Backspace Backspace F10", kCustomers);
  EXPECT_STREQ(Stored().customer.departmentCode, "") << keys_->All();
  Interface('N');
  Run("Enter Enter Enter Enter Enter \"BAD\" F10", kCustomers);
  EXPECT_STREQ(Stored().customer.departmentCode, "BAD  ") << keys_->All();
}

// The record gone between the load and the save: the failure is shown and
// what was typed stays on the form; nothing is written.
TEST_F(DefaultsTest, AFailedReReadIsReportedAndKeepsWhatWasTyped) {
  keys_ = std::make_unique<HookRecorder>("\"Austin\" F10 Enter Esc");
  keys_->hookAt = 7;  // F10
  keys_->hook = [] { gnrlfile::Delete(kPrefKeyDefaults); };
  corefiles::Reports().clear();
  EditCustVendDefaults(nullptr, kCustomers);
  EXPECT_TRUE(ReportedOn(nx::kKeyNotFound, "ZORGNRL")) << keys_->All();
  ASSERT_FALSE(keys_->Seen().empty());
  EXPECT_NE(keys_->Seen().back().find("Austin"), std::string::npos) << keys_->All();
  DefaultsPref d{};
  EXPECT_FALSE(gnrlfile::Stored(kPrefKeyDefaults, &d)) << "neither written nor made again";
}

}  // namespace custvenddefaultstest

// Screens' field tables against the column dictionary: every bound member
// that names a dictionary field lies where that entry says, as wide, and of
// a type its kind can hold. A wrong entry is caught by name.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/datafiletable.h"
#include "core/screenfields.h"
#include "dictfolder.h"
#include "maint/account/account_screen.h"
#include "maint/taxcode/taxcode_screen.h"
#include "maint/cash/cashbalance_screen.h"
#include "maint/cash/voidcheck_screen.h"
#include "maint/fixedasset/fixedasset_screen.h"
#include "maint/masteritem/masteritem_screen.h"
#include "maint/altaddress/altaddress_screen.h"
#include "maint/changecode/changecode_screen.h"
#include "maint/custvend/custvend_balance_screen.h"
#include "maint/custvend/custvend_defaults.h"
#include "maint/custvend/custvend_dialer.h"
#include "maint/custvend/custvend_history_screen.h"
#include "maint/custvend/custvend_screen.h"
#include "maint/custvend/custvend_view_screen.h"
#include "maint/journal/journal_screen.h"
#include "maint/msgcode/msgcode_screen.h"
#include "maint/pricebreak/pricebreak_screen.h"
#include "maint/product/product_defaults.h"
#include "maint/product/product_screen.h"
#include "maint/salesperson/salesperson_screen.h"
#include "maint/bipocode/bipocode_screen.h"
#include "maint/service/service_screen.h"
#include "maint/shipvia/shipvia_screen.h"
#include "maint/terms/terms_screen.h"
#include "maint/warehouse/warehouse_screen.h"
#include "maint/weightunit/weightunit_screen.h"
#include "records/companypref_record.h"
#include "records/interfacepref_record.h"
#include "records/lookuppref_record.h"
#include "records/systempref_record.h"
#include "settings/companyinfo.h"
#include "settings/interface_screen.h"
#include "settings/lookupsettings.h"
#include "settings/syspref_screen.h"
#include "settings/useraccess.h"

using dicttest::DictFolder;

namespace {

// Checks screens' field tables without opening a screen. Tables whose record has a column
// dictionary are listed with their data file, and FieldBindingsCheck compares them with that
// file's entries, returning the number of faults and describing them in a string. Another test
// feeds it tables made wrong on purpose, to prove that faults are counted and named. Tables for
// records without a dictionary are held against the record's size instead, byte by byte.
struct ScreenTable {
  const char* screen;
  int file;
  const FieldBindings& (*table)();
};

// A table is checked because it is listed here, so a new screen needs its own row. Tables that
// take a customer or vendor flag are wrapped in lambdas without captures, which convert to the
// plain function pointer the struct holds; each side gets a row because each belongs to a
// different file.
const ScreenTable kScreens[] = {
    {"tax codes", kTaxFile, &TaxCodeFieldTable},
    {"price breaks", kPriceBreakFile, &PriceBreakFieldTable},
    {"product defaults", kProductFile, &ProductDefaultsFieldTable},
    {"products", kProductFile, &ProductFieldTable},
    {"terms", kTermsFile, &TermsFieldTable},
    {"warehouses", kWarehouseFile, &WarehouseFieldTable},
    {"sales persons", kSalesPersonFile, &SalesPersonFieldTable},
    {"messages", kMessageCodeFile, &MsgCodeFieldTable},
    {"journals", kJournalFile, &JournalFieldTable},
    {"ship via", kShipViaFile, &ShipViaFieldTable},
    {"accounts", kAcctFile, &AccountFieldTable},
    {"account bank settings", kAcctFile, &AcctBankFieldTable},
    {"account beginning balance", kAcctFile, &AcctBalanceFieldTable},
    {"account history", kAcctFile, &AcctHistoryFieldTable},
    {"tax history", kTaxFile, &TaxHistoryFieldTable},
    {"weight units", kWeightUnitFile, &WeightUnitFieldTable},
    {"fixed assets", kFixedAssetFile, &FixedAssetFieldTable},
    {"cash balance", kAcctFile, &CashBalanceFieldTable},
    {"void check", kCheckRegFile, &VoidCheckFieldTable},
    {"customers", kCustomerFile, &CustomerFieldTable},
    {"vendors", kVendorFile, &VendorFieldTable},
    {"customer history", kCustomerFile, []() -> const FieldBindings& { return CustVendHistoryFieldTable(true); }},
    {"vendor history", kVendorFile, []() -> const FieldBindings& { return CustVendHistoryFieldTable(false); }},
    {"customer defaults", kCustomerFile, []() -> const FieldBindings& { return CustVendDefaultsFieldTable(true); }},
    {"vendor defaults", kVendorFile, []() -> const FieldBindings& { return CustVendDefaultsFieldTable(false); }},
    {"customer view", kCustomerFile, &CustViewFieldTable},
    {"alternate addresses", kCustAddressFile, &AltAddressFieldTable},
    {"change code, customers", kCustomerFile, &ChangeCodeCustVendFieldTable},
    {"change code, products", kProductFile, &ChangeCodeProductFieldTable},
    {"dialer", kCustomerFile, &DialerFieldTable},
    {"user access", kUserFile, &UserAccessFieldTable},
    {"services", kServiceFile, &ServiceFieldTable},
    {"billing codes", kBillingCodeFile, &BillCodeFieldTable},
    {"purchase codes", kPurchaseCodeFile, &POCodeFieldTable},
    {"master item products", kProductFile, &SubItemFieldTable},
};

TEST_F(DictFolder, ScreenFieldTablesAgreeWithTheDictionary) {
  for (const ScreenTable& s : kScreens) {
    // Declared inside the loop, so the text printed for one screen holds no faults from the screen
    // before.
    std::string faults;
    int named = 0;
    // The comparison adds 1 for each field that names a dictionary entry.
    for (const FieldBinding& b : s.table()) named += b.dictField != 0;
    // A table that names no entries would leave nothing to compare and could pass the check below
    // without proving anything.
    EXPECT_GT(named, 0) << s.screen;
    EXPECT_EQ(FieldBindingsCheck(s.file, s.table(), &faults), 0) << s.screen << "\n" << faults;
  }
}

TEST_F(DictFolder, AFieldTableThatDisagreesIsNamed) {
  // A copy, so the edits below do not reach the table that the tax code screen uses.
  FieldBindings table = TaxCodeFieldTable();
  table[1].dictField = 3;                // the name against the billing percent
  table[0].kind = FieldKind::kAmount;    // a text code as an amount
  std::string faults;
  // The exact count matters: three faults come from the second entry, whose place, width and type
  // all differ, and one from the first, where only the kind was changed.
  EXPECT_EQ(FieldBindingsCheck(kTaxFile, table, &faults), 4) << faults;  // offset, width, type; type
  // Faults give the field's own number, not its index, so table[1] is reported as field 2.
  EXPECT_NE(faults.find("field 2 (dictionary 3): offset"), std::string::npos) << faults;
  EXPECT_NE(faults.find("field 1 (dictionary 1): dictionary type"), std::string::npos) << faults;
  // A new copy drops both earlier edits, leaving the bad dictionary number as the one thing wrong.
  table = TaxCodeFieldTable();
  table[0].dictField = 400;
  faults.clear();
  // One fault, not four: with no entry to compare against, offset, width and type are not reported
  // as well.
  EXPECT_EQ(FieldBindingsCheck(kTaxFile, table, &faults), 1);
  EXPECT_NE(faults.find("no entry"), std::string::npos) << faults;
}

// Preference records and a screen's own line records have no dictionary:
// their screens' bound members must lie inside the record, each byte edited
// by one field only, and each field number stand once.
struct PrefScreenTable {
  const char* screen;
  // Sets the size of the byte map in the test below, so it must be that of the record the table
  // binds.
  size_t recordSize;
  const FieldBindings& (*table)();
};

// The two balance tables share one record type but are checked separately, so a customer field and
// a vendor field may cover the same bytes.
const PrefScreenTable kPrefScreens[] = {
    {"company information", sizeof(CompanyRec), &CompanyInfoFieldTable},
    {"interface options", sizeof(InterfacePref), &InterfaceFieldTable},
    {"lookup settings", sizeof(LookupPrefs), &LookupSettingsFieldTable},
    {"system preferences", sizeof(TagSystemPref), &SysPrefFieldTable},
    {"dial options", sizeof(TagDialerPrefs), &DialerPrefsFieldTable},
    {"customer balance lines", sizeof(CVBalLine),
     []() -> const FieldBindings& { return CustVendBalanceFieldTable(true); }},
    {"vendor balance lines", sizeof(CVBalLine),
     []() -> const FieldBindings& { return CustVendBalanceFieldTable(false); }},
};

TEST(PrefScreenFields, BoundMembersLieInsideTheRecordAndApart) {
  for (const PrefScreenTable& s : kPrefScreens) {
    std::set<int> numbers;
    // One slot per byte of the record, holding the number of the field that claimed it, or 0 while
    // free. A field 3 at offset 4 with size 2 sets slots 4 and 5 to 3. This works as long as bound
    // fields have numbers other than 0.
    std::vector<int> owner(s.recordSize, 0);
    int bound = 0;
    for (const FieldBinding& b : s.table()) {
      // Done before unbound fields are skipped, so their numbers must be unique too. The insert
      // reports false when the number is already in the set.
      EXPECT_TRUE(numbers.insert(b.number).second) << s.screen << ": field " << b.number << " twice";
      // An unbound field edits no member, so it has no bytes to claim.
      if (b.kind == FieldKind::kNone) continue;
      ++bound;
      // Must be an assertion that stops the test, because the loop below would otherwise write
      // past the end of owner. A member that ends exactly at the end of the record is allowed.
      ASSERT_LE(size_t(b.member.offset) + b.member.size, s.recordSize) << s.screen << ": field " << b.number;
      for (size_t i = b.member.offset; i < size_t(b.member.offset) + b.member.size; ++i) {
        EXPECT_EQ(owner[i], 0) << s.screen << ": byte " << i << " of fields " << owner[i] << " and " << b.number;
        // Set even after a clash, so a third field on the same byte is reported against the
        // second.
        owner[i] = b.number;
      }
    }
    // Without a bound field the loops above would check nothing and the table would pass.
    EXPECT_GT(bound, 0) << s.screen;
  }
}

}  // namespace

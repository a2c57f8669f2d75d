// Type-ahead lookups over real master files: customers, products, purchase
// codes and bank accounts typed on their screens in a company made by
// File > New.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "fieldtypist.h"
#include "lookupfolder.h"
#include "lookups/autolookup.h"
#include "maint/account/account_screen.h"
#include "maint/bipocode/bipocode_screen.h"
#include "mastertest.h"

namespace autolookuptest {

// Types master records on their own screens in a new company and reads them back through the
// type-ahead lookups. Rows does a whole round: it opens a lookup on a text, steps through
// FindFirst and FindNext, and closes it, giving one string a row to compare. Some tests lend the
// lookup an open handle and check what it leaves there, with StandOn to place the record and
// Current to read it back; others let the lookup open the file itself.
class AutoLookupTest : public lookuptest::NewCompany {
 protected:
  // A customer typed on its screen, inactive when the status is 'I'.
  static void Customer(const char* code, const char* name, char status = 'A') {
    std::vector<mastertyped::Typed> fields = {
        {kCVFieldName, name}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "STAX"}, {kCFieldTerms, "N30"}};
    if (status == 'I') fields.push_back({kCVFieldInactive, "Y"});
    // The record returned must carry the status asked for, which shows that the Y typed in the
    // inactive field became an I.
    EXPECT_EQ(mastertyped::Customer(code, fields).activeFlag, status) << code;
  }
  static void Product(const char* code, const char* description, char status = 'A') {
    std::vector<mastertyped::Typed> fields = {{kProdFieldDescription, description}};
    if (status == 'I') fields.push_back({kProdFieldInactive, "Y"});
    EXPECT_EQ(mastertyped::Product(code, fields).activeFlag, status) << code;
  }
  // A purchase code typed on its screen, on the expense account 6000.
  static void PurchaseCode(const char* code, const char* description) {
    // The Typist has to exist before the screen runs, since EditPOCode takes its keys from it.
    fieldtypist::Typist typed(std::string("\"") + code + "\" Enter",
                              {{kBiPoFieldDescription, std::string("\"") + description + "\" Enter"},
                               {kBiPoFieldAccount, "\"6000\" Enter"}},
                              "F10 Esc");
    EditPOCode(nullptr);
    EXPECT_EQ(typed.Missed(), "") << typed.All();
  }
  // A detail account typed on the account screen, described "Bank".
  static void Account(const char* number, char status, char bank) {
    std::vector<mastertyped::Typed> fields = {
        {kAcctFieldDescription, "Bank"}, {kAcctFieldClass, "D"}, {kAcctFieldLevel, "1"}, {kAcctFieldType, "A"}};
    if (status == 'I') fields.push_back({kAcctFieldInactive, "Y"});
    if (bank == 'Y') fields.push_back({kAcctFieldBank, "Y"});
    char key[sizeof(TagAccount::accountNumber)] = {};
    AcctNumberPut(key, number);
    AccountScreen screen;
    mastertyped::TypedOn<TagAccount>(screen, AccountFieldTable(), number, fields, kAcctFile, key);
  }
  void StandOn(const char* code) {
    char key[nx::kMaxKeyLength] = {};
    CustVendCodeForm(key, code);
    TagCustVend r{};
    // Key path 0 is set first because the code in key form is looked up on it. A test that wants
    // another path has to set it after this call.
    NxSetDefaults(Open(kCustomerFile), 0, -1);
    ASSERT_EQ(NxRead(nx::kOpGetEqual, Open(kCustomerFile), key, &r, sizeof r), 0) << code;
  }
  std::string Current() {
    uint32_t at = 0;
    TagCustVend r{};
    // Goes by the saved position and not by a key value, so the answer does not depend on which
    // code was searched last.
    if (NxPosition(nx::kOpGetPosition, Open(kCustomerFile), &at) != 0 ||
        NxRead(nx::kOpGetDirect, Open(kCustomerFile), &at, &r, sizeof r) != 0)
      return "<none>";
    std::string code(r.code);
    // For a code of blanks alone the search gives npos, and npos + 1 wraps to 0, so the result is
    // an empty string.
    return code.substr(0, code.find_last_not_of(' ') + 1);
  }
  // Every row the lookup gives for the text, as "text1|text2".
  static std::vector<std::string> Rows(AutoFill& a, const char* text) {
    std::vector<std::string> out;
    if (!a.FindOpen(text)) return {"<not open>"};
    AutoFill::Item item{};
    // The limit of 50 rows ends the loop if a lookup does not come to an end by itself.
    for (bool ok = a.FindFirst(item); ok && out.size() < 50; ok = a.FindNext(item))
      out.push_back(std::string(item.text1 ? item.text1 : "<null>") + "|" + (item.text2 ? item.text2 : "<null>"));
    a.FindClose();
    return out;
  }
  void Customers() {
    Customer("ABC", "Abc Supplies");
    Customer("abd", "Abd Trading");
    Customer("ACE", "Ace Hardware");
    Customer("ZED", "Zed Gone", 'I');
  }
};

using Texts = std::vector<std::string>;

TEST_F(AutoLookupTest, CustomerMatchesWithoutCaseAndStopsAtTheFirstOtherRow) {
  Customers();
  const int16_t h = Open(kCustomerFile);
  StandOn("ZED");
  // StandOn left path 0, so path 1 set here is what the lookup has to put back.
  NxSetDefaults(h, 1, -1);

  AutoLookupCustomer lookup(h);
  AutoFill::Columns cols{};
  ASSERT_TRUE(lookup.DefineColumns(cols));
  EXPECT_STREQ(cols.heading1, "Code");
  EXPECT_STREQ(cols.heading2, "Name");
  EXPECT_EQ(cols.width1, 10);
  // The screen keeps codes in capitals; the text typed matches without case.
  EXPECT_EQ(Rows(lookup, "ab"), (Texts{"ABC|Abc Supplies", "ABD|Abd Trading"}));
  EXPECT_EQ(Rows(lookup, "").size(), 4u) << "an empty text lists the file from its first record";
  EXPECT_EQ(Path(kCustomerFile), 1) << "the handle's key path is put back";
  EXPECT_EQ(Current(), "ZED") << "and its record";

  AutoLookupJournalCode journal(0);
  ASSERT_TRUE(journal.DefineColumns(cols));
  // cols still holds Name from the customer lookup, so the null shows that DefineColumns clears
  // the second heading.
  EXPECT_EQ(cols.heading2, nullptr) << "one column only";
}

TEST_F(AutoLookupTest, LookupWithoutHandleOpensAndClosesTheFile) {
  Customers();
  AutoLookupCustomer lookup;
  EXPECT_EQ(Rows(lookup, "AC"), (Texts{"ACE|Ace Hardware"}));
  EXPECT_EQ(lookup.Handle(), 0);
}

TEST_F(AutoLookupTest, ActiveLookupsNeverGiveAnInactiveRowAndAddNoKey) {
  Customers();
  Customer("AAA", "Old One", 'I');
  // Counted before the lookups and again after they have closed; a key added for the filter and
  // left in the file would raise the number.
  const int keys = mastertest::KeyCount(kCustomerFile);
  AutoLookupActiveCust active(Open(kCustomerFile));
  EXPECT_TRUE(Rows(active, "Z").empty()) << "only an inactive ZED";
  EXPECT_EQ(Rows(active, "A"), (Texts{"ABC|Abc Supplies", "ABD|Abd Trading", "ACE|Ace Hardware"}))
      << "the inactive first row is not shown";
  AutoLookupActiveCust opensItself;
  EXPECT_EQ(Rows(opensItself, "").size(), 3u);
  EXPECT_EQ(mastertest::KeyCount(kCustomerFile), keys);
}

TEST_F(AutoLookupTest, FilterLookupHoldsTheFirstRowToTheFilterToo) {
  Customers();
  char marker = 'A';
  // Filter on the status byte over key 0: ABC would be the first row for "".
  Customer("AAA", "Old One", 'I');
  AutoFilterLookup filtered(Open(kCustomerFile), kCustomerFile, 1, 53, 0, 69, &marker);
  AutoFill::Columns cols{};
  ASSERT_TRUE(filtered.DefineColumns(cols));
  // AAA is the first record for AA, and it is inactive. A lookup that tested just the rows after
  // the first would give it.
  EXPECT_TRUE(Rows(filtered, "AA").empty());
}

TEST_F(AutoLookupTest, CopiesOwnTheirFilterValueAndInnerLookup) {
  Customers();
  auto source = std::make_unique<AutoLookupActiveCust>(Open(kCustomerFile));
  AutoLookupActiveCust copy(*source);
  // The source is deleted before the copy is used, so the copy cannot lean on the source's filter
  // value.
  source.reset();
  EXPECT_TRUE(Rows(copy, "Z").empty());
  EXPECT_EQ(Rows(copy, "AB").size(), 2u);

  PurchaseCode("12A", "Freight");
  auto item = std::make_unique<AutoLookupPurchaseItem>();
  // The copy below is taken while this lookup is open, so it needs its own place in the file to go
  // on reading once the original is gone.
  ASSERT_TRUE(item->FindOpen("C 12"));
  AutoLookupPurchaseItem itemCopy(*item);
  item.reset();  // closes and deletes its own inner lookup only
  AutoFill::Item row{};
  ASSERT_TRUE(itemCopy.FindFirst(row)) << "the copy reads on a file of its own";
  EXPECT_STREQ(row.text1, "C 12A");
  EXPECT_TRUE(itemCopy.FindClose());
}

TEST_F(AutoLookupTest, PurchaseItemChoosesTheFileByItsPrefix) {
  PurchaseCode("12A", "Freight");
  PurchaseCode("12B", "Handling");
  PurchaseCode("13", "Other");
  Product("c 12 bolt", "Bolt");
  Product("C 12 NUT", "Nut", 'I');
  Product("WIDGET", "Widget");

  AutoLookupPurchaseItem item;
  // A capital C and a blank choose the purchase codes, so the product C 12 BOLT is left out
  // although it begins the same way. Code 13 does not match the 12.
  EXPECT_EQ(Rows(item, "C 12"), (Texts{"C 12A|Freight", "C 12B|Handling"}));
  // Product codes are kept in capitals.
  EXPECT_EQ(Rows(item, "c 12"), (Texts{"C 12 BOLT|Bolt"})) << "a small c: active products";
  EXPECT_EQ(Rows(item, "W"), (Texts{"WIDGET|Widget"}));

  ASSERT_TRUE(item.FindOpen("C 1"));
  // The refused open leaves the first one standing, so the close after it still succeeds, and the
  // next close has nothing left to close.
  EXPECT_FALSE(item.FindOpen("C 1")) << "a second open without a close";
  EXPECT_TRUE(item.FindClose());
  EXPECT_FALSE(item.FindClose());

  AutoLookupBillingItem services(true);
  // A new company has a service file, none of them a W.
  EXPECT_EQ(Rows(services, "W"), (Texts{})) << "services, not products";
}

TEST_F(AutoLookupTest, BankAccountsActiveOnly) {
  struct Acct {
    const char* number;
    char bank;
    char status;
  };
  for (const Acct& a : {Acct{"1100", 'Y', 'A'}, Acct{"1110", 'Y', 'I'}, Acct{"1120", 'N', 'A'}, Acct{"1130", 'Y', 'A'}})
    Account(a.number, a.status, a.bank);
  AutoLookupBankAcct bank(Open(kAcctFile));
  // 1110 is inactive and 1120 is no bank account; the lookup passes over both and goes on to 1130.
  EXPECT_EQ(Rows(bank, "11"), (Texts{"1100|Bank", "1130|Bank"}));
  EXPECT_EQ(Rows(bank, "111"), (Texts{})) << "an inactive bank account is no row";
}

}  // namespace autolookuptest

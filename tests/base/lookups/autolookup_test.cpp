// Type-ahead lookups over real master files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "lookups/autolookup.h"
#include "mastertest.h"

namespace autolookuptest {

constexpr int kCustLength = 795, kCustName = 350, kCustStatus = 734;
constexpr int kProdLength = 668, kProdDesc = 15, kProdStatus = 667;
constexpr int kPoLength = 89, kPoDesc = 6;

class AutoLookupTest : public mastertest::Masters {
 protected:
  // Every row the lookup gives for the text, as "text1|text2".
  static std::vector<std::string> Rows(AutoFill& a, const char* text) {
    std::vector<std::string> out;
    if (!a.FindOpen(text)) return {"<not open>"};
    AutoFill::Item item{};
    for (bool ok = a.FindFirst(item); ok && out.size() < 50; ok = a.FindNext(item))
      out.push_back(std::string(item.text1 ? item.text1 : "<null>") + "|" + (item.text2 ? item.text2 : "<null>"));
    a.FindClose();
    return out;
  }
  void Customers() {
    Put(kCustomerFile, kCustLength, "ABC", kCustName, "Abc Supplies", kCustStatus, 'A');
    Put(kCustomerFile, kCustLength, "abd", kCustName, "Abd Trading", kCustStatus, 'A');
    Put(kCustomerFile, kCustLength, "ACE", kCustName, "Ace Hardware", kCustStatus, 'A');
    Put(kCustomerFile, kCustLength, "ZED", kCustName, "Zed Gone", kCustStatus, 'I');
  }
};

using Texts = std::vector<std::string>;

TEST_F(AutoLookupTest, CustomerMatchesWithoutCaseAndStopsAtTheFirstOtherRow) {
  Customers();
  const int16_t h = Open(kCustomerFile);
  StandOn(kCustomerFile, kCustLength, "ZED");
  NxSetDefaults(h, 1, -1);

  AutoLookupCustomer lookup(h);
  AutoFill::Columns cols{};
  ASSERT_TRUE(lookup.DefineColumns(cols));
  EXPECT_STREQ(cols.heading1, "Code");
  EXPECT_STREQ(cols.heading2, "Name");
  EXPECT_EQ(cols.width1, 10);
  EXPECT_EQ(Rows(lookup, "ab"), (Texts{"ABC|Abc Supplies", "abd|Abd Trading"}));
  EXPECT_EQ(Rows(lookup, "").size(), 4u) << "an empty text lists the file from its first record";
  EXPECT_EQ(Path(kCustomerFile), 1) << "the handle's key path is put back";
  EXPECT_EQ(Current(kCustomerFile, kCustLength), "ZED") << "and its record";

  AutoLookupJournalCode journal(0);
  ASSERT_TRUE(journal.DefineColumns(cols));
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
  Put(kCustomerFile, kCustLength, "AAA", kCustName, "Old One", kCustStatus, 'I');
  const int keys = mastertest::KeyCount(kCustomerFile);
  AutoLookupActiveCust active(Open(kCustomerFile));
  EXPECT_TRUE(Rows(active, "Z").empty()) << "only an inactive ZED";
  EXPECT_EQ(Rows(active, "A"), (Texts{"ABC|Abc Supplies", "abd|Abd Trading", "ACE|Ace Hardware"}))
      << "the inactive first row is not shown";
  AutoLookupActiveCust opensItself;
  EXPECT_EQ(Rows(opensItself, "").size(), 3u);
  EXPECT_EQ(mastertest::KeyCount(kCustomerFile), keys);
}

TEST_F(AutoLookupTest, FilterLookupHoldsTheFirstRowToTheFilterToo) {
  Customers();
  char marker = 'A';
  // Filter on the status byte over key 0: ABC would be the first row for "".
  Put(kCustomerFile, kCustLength, "AAA", kCustName, "Old One", kCustStatus, 'I');
  AutoFilterLookup filtered(Open(kCustomerFile), kCustomerFile, 1, 53, 0, 69, &marker);
  AutoFill::Columns cols{};
  ASSERT_TRUE(filtered.DefineColumns(cols));
  EXPECT_TRUE(Rows(filtered, "AA").empty());
}

TEST_F(AutoLookupTest, CopiesOwnTheirFilterValueAndInnerLookup) {
  Customers();
  auto source = std::make_unique<AutoLookupActiveCust>(Open(kCustomerFile));
  AutoLookupActiveCust copy(*source);
  source.reset();
  EXPECT_TRUE(Rows(copy, "Z").empty());
  EXPECT_EQ(Rows(copy, "AB").size(), 2u);

  Put(kPurchaseCodeFile, kPoLength, "12A", kPoDesc, "Freight");
  auto item = std::make_unique<AutoLookupPurchaseItem>();
  ASSERT_TRUE(item->FindOpen("C 12"));
  AutoLookupPurchaseItem itemCopy(*item);
  item.reset();  // closes and deletes its own inner lookup only
  AutoFill::Item row{};
  ASSERT_TRUE(itemCopy.FindFirst(row)) << "the copy reads on a file of its own";
  EXPECT_STREQ(row.text1, "C 12A");
  EXPECT_TRUE(itemCopy.FindClose());
}

TEST_F(AutoLookupTest, PurchaseItemChoosesTheFileByItsPrefix) {
  Put(kPurchaseCodeFile, kPoLength, "12A", kPoDesc, "Freight");
  Put(kPurchaseCodeFile, kPoLength, "12B", kPoDesc, "Handling");
  Put(kPurchaseCodeFile, kPoLength, "13", kPoDesc, "Other");
  Put(kProductFile, kProdLength, "c 12 bolt", kProdDesc, "Bolt", kProdStatus, 'A');
  Put(kProductFile, kProdLength, "C 12 NUT", kProdDesc, "Nut", kProdStatus, 'I');
  Put(kProductFile, kProdLength, "WIDGET", kProdDesc, "Widget", kProdStatus, 'A');
  Open(kMessageCodeFile);

  AutoLookupPurchaseItem item;
  EXPECT_EQ(Rows(item, "C 12"), (Texts{"C 12A|Freight", "C 12B|Handling"}));
  EXPECT_EQ(Rows(item, "c 12"), (Texts{"c 12 bolt|Bolt"})) << "a small c: active products";
  EXPECT_EQ(Rows(item, "W"), (Texts{"WIDGET|Widget"}));

  ASSERT_TRUE(item.FindOpen("C 1"));
  EXPECT_FALSE(item.FindOpen("C 1")) << "a second open without a close";
  EXPECT_TRUE(item.FindClose());
  EXPECT_FALSE(item.FindClose());

  AutoLookupBillingItem services(true);
  EXPECT_EQ(Rows(services, "W"), (Texts{"<not open>"})) << "services, not products";
}

TEST_F(AutoLookupTest, BankAccountsActiveOnly) {
  struct Acct {
    const char* number;
    char bank;
    char status;
  };
  for (const Acct& a : {Acct{"1000", 'Y', 'A'}, Acct{"1010", 'Y', 'I'}, Acct{"1020", 'N', 'A'}, Acct{"1030", 'Y', 'A'}})
    Account(a.number, a.status, a.bank, 'D', "Bank");
  AutoLookupBankAcct bank(Open(kAcctFile));
  EXPECT_EQ(Rows(bank, "10"), (Texts{"1000|Bank", "1030|Bank"}));
  EXPECT_EQ(Rows(bank, "101"), (Texts{})) << "an inactive bank account is no row";
}

}  // namespace autolookuptest

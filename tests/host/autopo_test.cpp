// Documents > Automatic Purchase Orders of vantrel, from the menus as a new
// user would, with the on-line ledger and register on: the products below
// their minimum are selected, F10 writes their purchase order and the
// generated-orders report shows it in the preview, a second run orders
// nothing more; the order is received on Merchandise Receiving, saved twice,
// and the books agree.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "hostprog.h"
#include "memberbytes.h"
#include "records/doc_record.h"
#include "records/openinvoice_record.h"
#include "records/product_record.h"
#include "run.h"

namespace autopohost {

using hostprog::Trim;

class AutoPoMenu : public hostprog::CompanyTest {
 protected:
  AutoPoMenu() : CompanyTest("autopo") {}
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }
  // A product of vendor ZV1 on Edit > Products: minimum 10, reorder 6, its
  // last cost; the cursor goes by Enter from the description to them.
  static std::string Product(const char* code, const char* lastCost) {
    return std::string("\"") + code + "\" Enter \"Item " + code + "\" Enter*6 \"10\" Enter \"6\" Enter Enter*4 \"" +
           lastCost + "\" Enter Enter Enter \"ZV1\" F10 ";
  }
};

TEST_F(AutoPoMenu, TheProductsBelowTheirMinimumAreOrderedAndTheOrderReceived) {
  // Vendor ZV1 with the shipped STAX and N30; ZP1 and ZP2 with none in
  // stock, ZP3 with 40 received on Inventory Transactions.
  ASSERT_TRUE(LedgerOnLine());
  for (const std::string& script :
       {std::string("Alt+E \"v\" \"ZV1\" Enter \"Zenith Supply\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc"),
        "Alt+E \"p\" " + Product("ZP1", "1.5") + Product("ZP2", "2") + Product("ZP3", "2") + "Esc",
        std::string("Alt+T Down*4 Enter Enter Enter Enter \"ZP3\" Enter Enter \"R1\" Enter \"40\" Enter \"2.00\" "
                    "Enter \"6100\" F10")}) {
    const testrun::Result r = Keys(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  ASSERT_EQ(All<TagProduct>("ZORPROD.DB").size(), 3u);

  // Alt+D "A" opens the command; F10 in the selection selects, F10 on the
  // list writes the orders, F10 takes the layout dialog's preview, whose
  // wide page is scrolled to its amounts.
  const testrun::Result r = Keys("Alt+D \"A\" F10 F10 F10 Right*60");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Generated Purchase Orders"), std::string::npos) << r.out;
  // 10 of each at 1.50 and 2.00: one order of 35.00.
  EXPECT_NE(r.out.find("35.00"), std::string::npos) << r.out;
  const auto orders = All<TagBiPoHeader>("ZORPURH.DB");
  ASSERT_EQ(orders.size(), 1u) << r.out;
  EXPECT_EQ(Trim(orders[0].custVendCode, sizeof orders[0].custVendCode), "ZV1");
  std::set<std::string> products;
  for (const TagBiPoDetail& d : All<TagBiPoDetail>("ZORPURD.DB")) products.insert(MemberBytes(d.ItemCode));
  EXPECT_EQ(products, (std::set<std::string>{ItemCodeBytes("ZP1"), ItemCodeBytes("ZP2")})) << r.out;
  EXPECT_BOOKS_AGREE(company_);

  // Run again: what is on order now covers the minimum, so nothing more is
  // ordered.
  const testrun::Result again = Keys("Alt+D \"A\" F10 F10 F10");
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(All<TagBiPoHeader>("ZORPURH.DB").size(), 1u) << again.out;
  EXPECT_EQ(All<TagBiPoDetail>("ZORPURD.DB").size(), 2u) << again.out;
  for (const TagProduct& p : All<TagProduct>("ZORPROD.DB"))
    EXPECT_DOUBLE_EQ(p.quantityOnOrder, MemberBytes(p.code) == ItemCodeBytes("ZP3") ? 0 : 10) << p.code;
  EXPECT_BOOKS_AGREE(company_);

  // The order's number on Merchandise Receiving: Enter says yes to
  // receiving it; the new receiving's lines come with nothing shipped, so
  // the 10 of each line is typed in its Shipped column (Enter from the code
  // by the description; four more from there to the next line's code); F10
  // on the lines and on the footer saves. Then the receiving is picked from
  // the order's list and saved again as it stands.
  const std::string number = Trim(orders[0].docNumber, sizeof orders[0].docNumber);
  for (const std::string& script :
       {"Alt+D \"m\" \"" + number + "\" Enter Enter F10 Enter Enter \"10\" Enter*6 \"10\" Enter F10 F10 " +
            "Esc Esc Esc Esc Esc Esc",
        "Alt+D \"m\" \"" + number + "\" Enter Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc"}) {
    const testrun::Result received = Keys(script);
    ASSERT_EQ(received.exitCode, 0) << received.err;
    const auto receivings = All<TagBiPoHeader>("ZORPOHD.DB");
    ASSERT_EQ(receivings.size(), 1u) << received.out;
    EXPECT_GT(receivings[0].glTranKey, 0) << received.out;
    EXPECT_EQ(All<TagOpenInvoice>("ZORAPOP.DB").size(), 1u) << received.out;
    for (const TagProduct& p : All<TagProduct>("ZORPROD.DB"))
      if (MemberBytes(p.code) != ItemCodeBytes("ZP3")) {
        EXPECT_DOUBLE_EQ(p.quantityOnHand, 10) << p.code;
        EXPECT_DOUBLE_EQ(p.quantityOnOrder, 0) << p.code;
      }
    EXPECT_BOOKS_AGREE(company_);
  }
}

}  // namespace autopohost

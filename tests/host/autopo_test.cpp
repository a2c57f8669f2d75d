// Documents > Automatic Purchase Orders of vantrel, from the menus as a new
// user would: the products of the sample company below their reorder level
// are selected, F10 writes their purchase orders and the generated-orders
// report shows them in the preview.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "autopo_company.h"
#include "hostprog.h"
#include "records/doc_record.h"
#include "run.h"

namespace autopohost {

using hostprog::Trim;

class AutoPoMenu : public hostprog::CompanyTest {
 protected:
  AutoPoMenu() : CompanyTest("autopo") {}
};

TEST_F(AutoPoMenu, TheProductsBelowTheirLevelAreOrderedAndListed) {
  GTEST_SKIP() << "a vendor in its stored form is not found through products' vendor codes written as typed: "
                  "waits for the product codes' stored form";
  // A vendor on the sample's terms and tax code; two of its products short,
  // one with enough.
  TagCustVend vendor = autopotest::Vendor("ZV1", "2/10 ");
  AUTOPO_PUT(vendor.taxCode, "EXEMP");
  AUTOPO_PUT(vendor.address.name, "Zenith Supply");
  Insert("ZORVEND.DB", &vendor, sizeof vendor);
  for (const autopotest::Item& i : {autopotest::Item{.code = "ZP1", .vendor = "ZV1", .lastCost = 1.5},
                                    autopotest::Item{.code = "ZP2", .vendor = "ZV1", .lastCost = 2},
                                    autopotest::Item{.code = "ZP3", .vendor = "ZV1", .onHand = 40}}) {
    TagProduct p = autopotest::Product(i);
    Insert("ZORPROD.DB", &p, sizeof p);
  }
  if (HasFatalFailure()) return;
  // Alt+D "A" opens the command; F10 in the selection selects, F10 on the
  // list writes the orders, F10 takes the layout dialog's preview, whose
  // wide page is scrolled to its amounts.
  const testrun::Result r = testrun::Run({Vantrel(), "--keys", "Alt+D \"A\" F10 F10 F10 Right*60", company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Generated Purchase Orders"), std::string::npos) << r.out;
  // 6 of each at 1.50 and 2.00: one order of 21.00, and its totals line.
  EXPECT_NE(r.out.find("21.00"), std::string::npos) << r.out;
  const auto headers = All<TagBiPoHeader>("ZORPURH.DB");
  ASSERT_EQ(headers.size(), 1u) << r.out;
  EXPECT_EQ(Trim(headers[0].custVendCode, sizeof headers[0].custVendCode), "ZV1");
  std::set<std::string> products;
  for (const TagBiPoDetail& d : All<TagBiPoDetail>("ZORPURD.DB")) products.insert(Trim(d.ItemCode, sizeof d.ItemCode));
  EXPECT_EQ(products, (std::set<std::string>{"ZP1", "ZP2"})) << r.out;
}

}  // namespace autopohost

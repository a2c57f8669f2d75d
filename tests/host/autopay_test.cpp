// Transactions > Automatic Payments of vantrel: two vendors' invoices due
// today in the sample company, selected by vendor range, paid with F10 on
// numbered manual checks, and the payment transactions found on file.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "hostprog.h"
#include "records/cash_record.h"
#include "records/interfacepref_record.h"
#include "run.h"
#include "vendorinvoice.h"

namespace autopayhost {

using hostprog::Trim;

class AutoPayMenu : public hostprog::CompanyTest {
 protected:
  AutoPayMenu() : CompanyTest("autopay") {}
};

TEST_F(AutoPayMenu, TheDueInvoicesOfARangeArePaidOnNumberedChecks) {
  InterfacePref iface{};
  ASSERT_TRUE(Interface(&iface));
  hostprog::PutVendorInvoice(company_, iface, {"ZV1", "Zenith Paper", "ZINV1", 100, 0, 9001});
  hostprog::PutVendorInvoice(company_, iface, {"ZV2", "Zephyr Tools", "ZINV2", 40, 0, 9002});
  if (HasFatalFailure()) return;
  const size_t before = All<TagCashHeader>("ZORCHTH.DB").size();
  // Automatic Payments is the twelfth entry. The selection: vendor codes
  // ZV1 to ZV2, manual checks, no limit on the cash; F10 there selects and
  // F10 on the list generates; the two checks get their numbers.
  const testrun::Result r = testrun::Run(
      {Vantrel(), "--keys",
       "Alt+T Down*11 Enter Enter Enter Enter \"ZV1\" Enter \"ZV2\" Enter Enter \"M\" Enter Enter \"N\" F10 "
       "F10 \"5001\" Down \"5002\" F10",
       company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Generating ends the screen: the program waits at its menus.
  EXPECT_EQ(r.out.find("Automatic Payments"), std::string::npos) << r.out;
  const std::vector<TagCashHeader> headers = All<TagCashHeader>("ZORCHTH.DB");
  ASSERT_EQ(headers.size(), before + 2) << r.out;
  std::set<std::string> paid;  // vendor, check number, amount in cents
  for (const TagCashHeader& h : headers) {
    const std::string vendor = Trim(h.custVendCode, sizeof h.custVendCode);
    if (vendor == "ZV1" || vendor == "ZV2")
      paid.insert(vendor + " " + Trim(h.checkNumber, sizeof h.checkNumber) + " " +
                  std::to_string(static_cast<int>(h.amount * 100)));
  }
  EXPECT_EQ(paid, (std::set<std::string>{"ZV1 5001 10000", "ZV2 5002 4000"})) << r.out;
  std::set<std::string> applied;
  for (const TagCashDetail& l : All<TagCashDetail>("ZORCHTD.DB"))
    applied.insert(Trim(l.invoiceNumber, sizeof l.invoiceNumber));
  EXPECT_TRUE(applied.count("ZINV1") && applied.count("ZINV2")) << "each check applies its vendor's invoice";
}

}  // namespace autopayhost

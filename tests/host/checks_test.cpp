// Transactions > Checks of vantrel: a check paying a vendor's invoice in the
// sample company, saved with F10 and found again with F5.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostprog.h"
#include "records/cash_record.h"
#include "records/interfacepref_record.h"
#include "run.h"
#include "vendorinvoice.h"

namespace checkshost {

class ChecksMenu : public hostprog::CompanyTest {
 protected:
  ChecksMenu() : CompanyTest("cashchecks") {}

  // A vendor on the company's payables account with one invoice of 100.00
  // offering 2.00 discount.
  void VendorWithInvoice() {
    InterfacePref iface{};
    ASSERT_TRUE(Interface(&iface));
    hostprog::PutVendorInvoice(company_, iface, {"ZV1", "Zenith Paper", "ZINV1", 100, 2});
  }
};

TEST_F(ChecksMenu, AVendorsInvoicePaidSavedAndFoundAgain) {
  VendorWithInvoice();
  if (HasFatalFailure()) return;
  // Checks is the seventh entry. A manual check numbered 1044 to ZV1; F7
  // pays the invoice less its discount; F10 saves; F5 on the number lists
  // the check and Enter opens it again.
  const testrun::Result r = testrun::Run(
      {Vantrel(), "--keys",
       "Alt+T Down*6 Enter Enter Enter \"M\" Enter Enter \"1044\" Enter Enter \"ZV1\" Enter Enter Enter Enter Enter "
       "Enter Enter Enter \"98\" Enter \"R1\" Enter F7 F10 F5 Enter",
       company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::vector<TagCashHeader> headers = All<TagCashHeader>("ZORCHTH.DB");
  ASSERT_EQ(headers.size(), 1u) << r.out;
  EXPECT_DOUBLE_EQ(headers[0].amount, 98);
  EXPECT_DOUBLE_EQ(headers[0].discount, 2) << "saved with F10";
  const std::vector<TagCashDetail> lines = All<TagCashDetail>("ZORCHTD.DB");
  ASSERT_EQ(lines.size(), 1u) << r.out;
  EXPECT_EQ(std::string(lines[0].invoiceNumber, 5), "ZINV1");
  // Found again: the screen shows it with its payee.
  EXPECT_NE(r.out.find("Zenith Paper"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1044"), std::string::npos) << r.out;
}

}  // namespace checkshost

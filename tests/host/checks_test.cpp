// Transactions > Checks of vantrel: a check paying a vendor's invoice in the
// sample company, saved with F10 and found again with F5.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "builders.h"
#include "core/filehandle.h"
#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"
#include "posting/openitems/oiheader.h"
#include "records/cash_record.h"
#include "records/interfacepref_record.h"
#include "run.h"

namespace checkshost {

class ChecksMenu : public hostprog::CompanyTest {
 protected:
  ChecksMenu() : CompanyTest("cashchecks") {}

  // A vendor on the company's payables account with one invoice of 100.00
  // offering 2.00 discount.
  void VendorWithInvoice() {
    InterfacePref iface{};
    ASSERT_TRUE(Interface(&iface));
    const std::string payables(iface.accounts[kIfacePayables], strnlen(iface.accounts[kIfacePayables], 10));
    TagCustVend v = build::PartyRecord({.code = "ZV1", .controlAccount = payables.c_str(), .name = "Zenith Paper"});
    Insert("ZORVEND.DB", &v, sizeof v);
    build::OpenItem it;
    it.file = kOIFilePayables;
    it.code = "ZV1";
    it.invoice = "ZINV1";
    it.amount = 100;
    it.discountAvailable = 2;
    it.date = PkToday();
    it.due = PkToday();
    it.id = 9001;
    TagOpenInvoice item = build::OpenItemRecord(it);
    item.discountDate = PkToday();
    FileHandle details, headers;
    ASSERT_EQ(details.OpenPath((company_ + "/ZORAPOP.DB").c_str()), 0);
    ASSERT_EQ(headers.OpenPath((company_ + "/ZORAPOH.DB").c_str()), 0);
    ASSERT_EQ(NxWrite(nx::kOpInsert, details.get(), nullptr, &item, sizeof item), 0);
    KyOIHeader oih(KyOIHeader::GetHdrFileId(kOIFilePayables), headers.get(), details.get());
    ASSERT_TRUE(oih.Init() && oih.UpdateDtlInsertion(item));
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

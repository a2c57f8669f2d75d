// Documents > Generate Recurring Invoices of vantrel, from the menus as a new
// user would: a billing group's customers are billed from a recurring
// invoice and the invoice generation report shows them in the preview.
#include <gtest/gtest.h>

#include <string>

#include "autopo_company.h"
#include "hostprog.h"
#include "panelkit/text.h"
#include "records/doc_record.h"
#include "records/weightunit_record.h"
#include "run.h"

namespace recurbillhost {

using hostprog::Trim;

class RecurBillMenu : public hostprog::CompanyTest {
 protected:
  RecurBillMenu() : CompanyTest("recurbill") {}
};

TEST_F(RecurBillMenu, AGroupIsBilledAndTheReportPreviewed) {
  InterfacePref iface{};
  ASSERT_TRUE(Interface(&iface));
  for (const char* code : {"ZC1", "ZC2"}) {
    TagCustVend c = autopotest::Vendor(code, "2/10 ");
    AUTOPO_PUT(c.taxCode, "EXEMP");
    AUTOPO_PUT(c.address.name, "Zephyr Retail");
    PkTextPadCopy(c.code, code, 10);
    PkTextPadCopy(c.billingGroupCode, "ZG", 5);
    std::memcpy(c.controlAccount, iface.accounts[kIfaceReceivables], sizeof c.controlAccount);
    Insert("ZORCUST.DB", &c, sizeof c);
  }
  TagProduct p = autopotest::Product({.code = "ZRP1", .onHand = 10});
  PkTextPadCopy(p.code, "ZRP1", 14);
  TagWeightUnit unit{};
  std::memcpy(unit.code, "zu    ", 6);  // blank-padded
  std::memcpy(unit.description, "Unit", 4);
  unit.factor = 1;
  unit.defaultFlag = 'N';
  Insert("ZORWUNI.DB", &unit, sizeof unit);
  std::memcpy(p.weightUnit, "zu    ", 6);
  Insert("ZORPROD.DB", &p, sizeof p);
  TagBiPoHeader h{};
  h.docType = kDocTypeInvoice;
  DocNumberPut(h.docNumber, "7001");
  h.deleted = 'N';
  Insert("ZORINRH.DB", &h, sizeof h);
  TagBiPoDetail l{};
  std::memcpy(&l, &h, kBiPoHeaderKeySize);
  l.LineNo = 1;
  l.LineKind = kLineProduct;
  PkTextPadCopy(l.ItemCode, "ZRP1", 14);
  l.SellFraction = l.BuyFraction = 1;
  l.QtyOrdered = 2;
  l.UnitPrice = 3;
  Insert("ZORINRD.DB", &l, sizeof l);
  if (HasFatalFailure()) return;

  // Alt+D "C": today's date, Billing Group, group ZG, recurring invoice
  // 7001; F10 generates, F10 takes the layout dialog's preview.
  const testrun::Result r = testrun::Run(
      {Vantrel(), "--keys", "Alt+D \"C\" Enter Enter \"ZG\" Enter \"7001\" Enter F10 F10", company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Invoice Generation Report"), std::string::npos) << r.out;
  int billed = 0;
  for (const TagBiPoHeader& inv : All<TagBiPoHeader>("ZORINHD.DB")) {
    const std::string code = Trim(inv.custVendCode, sizeof inv.custVendCode);
    if (code != "ZC1" && code != "ZC2") continue;
    ++billed;
    EXPECT_NE(inv.openItemId, 0);
    EXPECT_NEAR(inv.netToPay, 6, 1e-9);
  }
  EXPECT_EQ(billed, 2) << r.out;
}

}  // namespace recurbillhost

// Documents > Back Orders and Purge Back Orders of vantrel, from the menus as
// a new user would: the back order of a posted invoice is shipped on a new
// invoice, and the back orders of a product range dated in the current
// period are purged.
#include <gtest/gtest.h>

#include <string>

#include "autopo_company.h"
#include "hostprog.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/backorder_record.h"
#include "records/doc_record.h"
#include "records/transinfopref_record.h"
#include "run.h"

namespace backorderhost {

using hostprog::Trim;

class BackOrderMenu : public hostprog::CompanyTest {
 protected:
  BackOrderMenu() : CompanyTest("backorder") {}

  // Whether invoice numbers are typed in this company.
  bool NumbersTyped() {
    FileHandle g;
    if (g.OpenPath((company_ + "/ZORGNRL.DB").c_str()) != 0) return false;
    char key[256] = {};
    std::memcpy(key, kPrefKeyTransInfo, sizeof kPrefKeyTransInfo);
    TransInfoPref info{};
    if (NxRead(nx::kOpGetEqual, g.get(), key, &info, sizeof info) != 0) return false;
    return info.entries[kDocInvoice].numberingFlag == 'Y';
  }
  void BackOrder(const char* invoice, const char* product, int32_t date) {
    BackOrderRec b{};
    DocNumberPut(b.DocNumber, invoice);
    PkTextPadCopy(b.ProductCode, product, 14);
    PkTextPadCopy(b.CustomerCode, "ZC1", 10);
    b.SellFraction = 1;
    b.BackOrderDate = date;
    b.QtyBackOrdered = 2;
    Insert("ZORBORD.DB", &b, sizeof b);
  }
};

TEST_F(BackOrderMenu, ThePostedInvoicesBackOrderShipsOnANewInvoice) {
  // A customer on the sample's terms and tax code, its receivables account
  // the interface one; a product with stock; a posted invoice owing 6.
  TagCustVend customer = autopotest::Vendor("ZC1", "2/10 ");
  AUTOPO_PUT(customer.taxCode, "EXEMP");
  AUTOPO_PUT(customer.address.name, "Zephyr Retail");
  PkTextPadCopy(customer.code, "ZC1", 10);  // codes are kept blank-padded
  InterfacePref iface{};
  ASSERT_TRUE(Interface(&iface));
  std::memcpy(customer.controlAccount, iface.accounts[kIfaceReceivables], sizeof customer.controlAccount);
  Insert("ZORCUST.DB", &customer, sizeof customer);
  TagProduct p = autopotest::Product({.code = "ZBP1", .onHand = 10});
  PkTextPadCopy(p.code, "ZBP1", 14);
  Insert("ZORPROD.DB", &p, sizeof p);
  TagBiPoHeader h{};
  h.docType = kDocTypeInvoice;
  DocNumberPut(h.docNumber, "ZB100");
  PkTextPadCopy(h.custVendCode, "ZC1", 10);
  h.docDate = PkToday();
  h.posted = 'Y';
  h.deleted = 'N';
  Insert("ZORINHD.DB", &h, sizeof h);
  TagBiPoDetail l{};
  std::memcpy(&l, &h, kBiPoHeaderKeySize);
  l.LineNo = 1;
  l.LineKind = kLineProduct;
  PkTextPadCopy(l.ItemCode, "ZBP1", 14);
  PkTextPadCopy(l.CustVendCode, "ZC1", 10);
  l.SellFraction = l.BuyFraction = 1;
  l.QtyOrdered = 10;
  l.QtyShipped = 4;
  l.QtyBackOrdered = 6;
  l.UnitPrice = 3;
  l.PostedFlag = 'Y';
  Insert("ZORINDT.DB", &l, sizeof l);
  if (HasFatalFailure()) return;

  // Documents > Back Orders: customer ZC1, today's date (and the first
  // number as offered), 6 to ship, F10; the screen stays open for the check.
  const std::string number = NumbersTyped() ? " Enter" : "";
  const testrun::Result r = testrun::Run(
      {Vantrel(), "--keys", "Alt+D \"B\" Enter \"ZC1\" Enter Enter" + number + " \"6\" Enter F10", company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Back Orders"), std::string::npos) << r.out;
  const auto backOrders = All<BackOrderRec>("ZORBORD.DB");
  ASSERT_EQ(backOrders.size(), 1u) << r.out;
  EXPECT_EQ(Trim(backOrders[0].DocNumber, sizeof backOrders[0].DocNumber), "ZB100");
  EXPECT_NEAR(backOrders[0].QtyBackOrdered, 0, 1e-9) << r.out;
  int shipped = 0;
  for (const TagBiPoHeader& inv : All<TagBiPoHeader>("ZORINHD.DB")) {
    if (Trim(inv.yourRef, sizeof inv.yourRef) != "BACK ORDER") continue;
    ++shipped;
    EXPECT_EQ(Trim(inv.custVendCode, sizeof inv.custVendCode), "ZC1");
    EXPECT_NE(inv.openItemId, 0);
  }
  EXPECT_EQ(shipped, 1) << r.out;
  double committed = -1;
  for (const TagProduct& q : All<TagProduct>("ZORPROD.DB"))
    if (Trim(q.code, sizeof q.code) == "ZBP1") committed = q.quantityCommitted;
  EXPECT_NEAR(committed, 6, 1e-9);
}

TEST_F(BackOrderMenu, PurgeRemovesAProductRangeDatedInTheCurrentPeriod) {
  const int32_t today = PkToday();
  BackOrder("1", "ZA1", today);
  BackOrder("2", "ZA2", today);
  BackOrder("3", "ZA2", PkDateAddMonths(today, -14));  // another period
  BackOrder("4", "ZZ9", today);                          // after the range
  if (HasFatalFailure()) return;
  // Documents > Purge Back Orders: products ZA to ZA9, the dates offered, F10.
  const testrun::Result r =
      testrun::Run({Vantrel(), "--keys", "Alt+D \"G\" Enter \"ZA\" Enter \"ZA9\" Enter F10", company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> left;
  for (const BackOrderRec& b : All<BackOrderRec>("ZORBORD.DB")) left.push_back(Trim(b.DocNumber, sizeof b.DocNumber));
  EXPECT_EQ(left, (std::vector<std::string>{"3", "4"})) << r.out;
}

}  // namespace backorderhost

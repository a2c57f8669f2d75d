// Documents > Print Invoices of vantrel from the menus as a new user meets
// it: the invoices not printed yet reach the preview on the form a new
// company gets and are marked printed; a second run finds nothing to print.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/filehandle.h"
#include "nexdb/nexdb.h"
#include "records/doc_record.h"

#include "hostprog.h"
#include "run.h"

namespace printinvoiceshost {

class PrintInvoicesMenu : public hostprog::CompanyTest {
 protected:
  PrintInvoicesMenu() : CompanyTest("prtinv") {}
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }
  // Invoice number of ACME with one line of the item, not printed.
  void StoreInvoice(const char* number, const char* item) {
    FileHandle h, d;
    ASSERT_EQ(h.OpenPath((company_ + "/ZORINHD.DB").c_str()), 0);
    ASSERT_EQ(d.OpenPath((company_ + "/ZORINDT.DB").c_str()), 0);
    TagBiPoHeader inv{};
    inv.docType = 'I';
    DocNumberPut(inv.docNumber, number);
    inv.deleted = inv.printed = inv.posted = 'N';
    inv.shipToMode = 'N';
    inv.docDate = 20261210;
    std::snprintf(inv.custVendCode, sizeof inv.custVendCode, "%-10s", "ACME");
    std::snprintf(inv.billTo.name, sizeof inv.billTo.name, "Acme Supply Company");
    inv.subtotal = inv.total = inv.netToPay = 42.5;
    ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, &inv, sizeof inv), 0);
    TagBiPoDetail line{};
    std::memcpy(&line, &inv, kBiPoHeaderKeySize);
    line.LineNo = 1;
    line.LineKind = kLineProduct;
    std::snprintf(line.ItemCode, sizeof line.ItemCode, "%-14s", item);
    std::snprintf(line.Description, sizeof line.Description, "%-40s", "Blue widget");
    line.SellFraction = line.BuyFraction = 1;
    line.QtyShipped = 1;
    line.UnitPrice = line.ExtendedAmount = 42.5;
    ASSERT_EQ(NxWrite(nx::kOpInsert, d.get(), nullptr, &line, sizeof line), 0);
  }
  char Printed(const char* number) {
    FileHandle h;
    EXPECT_EQ(h.OpenPath((company_ + "/ZORINHD.DB").c_str()), 0);
    TagBiPoHeader key{}, inv{};
    key.docType = 'I';
    DocNumberPut(key.docNumber, number);
    EXPECT_EQ(NxRead(nx::kOpGetEqual, h.get(), &key, &inv, sizeof inv), 0);
    return inv.printed;
  }
};

TEST_F(PrintInvoicesMenu, ARangeReachesThePreviewMarkedAndASecondRunPrintsNothing) {
  StoreInvoice("500", "ZWIDGET");
  StoreInvoice("501", "ZGADGET");
  StoreInvoice("502", "ZSPROCKET");
  if (HasFailure()) return;
  // Range 1 on the invoice number, 500 to 501; F10 there, F10 in the layout dialog.
  const testrun::Result r = Keys("Alt+D \"v\" Enter Enter \"500\" Enter \"501\" Enter F10 F10");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("ZWIDGET"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Page 1 of 2"), std::string::npos) << "one page an invoice: 502 lies outside the range\n"
                                                           << r.out;
  EXPECT_EQ(r.out.find("rror"), std::string::npos) << r.out;
  EXPECT_EQ(Printed("500"), 'Y');
  EXPECT_EQ(Printed("501"), 'Y');
  EXPECT_EQ(Printed("502"), 'N');

  const testrun::Result again = Keys("Alt+D \"v\" Enter Enter \"500\" Enter \"501\" Enter F10 F10");
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find("No document of the range was printed."), std::string::npos) << again.out;
  EXPECT_EQ(again.out.find("ZWIDGET"), std::string::npos) << again.out;
}

}  // namespace printinvoiceshost

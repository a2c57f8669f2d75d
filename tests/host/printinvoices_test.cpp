// Documents > Print Invoices of vantrel from the menus as a new user meets
// it: invoices typed with the ledger on and not printed yet reach the
// preview on the form a new company gets and are marked printed; a second
// run finds nothing to print, and the books agree.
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

class PrintInvoicesMenu : public hostprog::TypedInvoices {
 protected:
  PrintInvoicesMenu() : TypedInvoices("prtinv") {}
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }
  char Printed(const std::string& number) {
    FileHandle h;
    EXPECT_EQ(h.OpenPath((company_ + "/ZORINHD.DB").c_str()), 0);
    TagBiPoHeader key{}, inv{};
    key.docType = 'I';
    DocNumberPut(key.docNumber, number.c_str());
    EXPECT_EQ(NxRead(nx::kOpGetEqual, h.get(), &key, &inv, sizeof inv), 0) << number;
    return inv.printed;
  }
};

TEST_F(PrintInvoicesMenu, ARangeReachesThePreviewMarkedAndASecondRunPrintsNothing) {
  ASSERT_TRUE(LedgerOnLine());
  PartyAndProducts();
  const std::string first = InvoiceTyped("121026", {{"ZWIDGET", "1", "42.50"}});
  const std::string second = InvoiceTyped("121026", {{"ZBOLT", "2", "3.00"}});
  const std::string third = InvoiceTyped("121126", {{"ZBOLT", "1", "3.00"}});
  if (HasFailure()) return;
  ASSERT_LT(std::stoi(first), std::stoi(second));
  ASSERT_LT(std::stoi(second), std::stoi(third));
  // Range 1 on the invoice number, the first two; F10 there, F10 in the layout dialog.
  const std::string script =
      "Alt+D \"v\" Enter Enter \"" + first + "\" Enter \"" + second + "\" Enter F10 F10";
  const testrun::Result r = Keys(script);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("ZWIDGET"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Page 1 of 2"), std::string::npos) << "one page an invoice: the third lies outside the range\n"
                                                           << r.out;
  EXPECT_EQ(r.out.find("rror"), std::string::npos) << r.out;
  EXPECT_EQ(Printed(first), 'Y');
  EXPECT_EQ(Printed(second), 'Y');
  EXPECT_EQ(Printed(third), 'N');

  const testrun::Result again = Keys(script);
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find("No document of the range was printed."), std::string::npos) << again.out;
  EXPECT_EQ(again.out.find("ZWIDGET"), std::string::npos) << again.out;
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace printinvoiceshost

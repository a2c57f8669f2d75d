// Documents > Generate Recurring Invoices of vantrel, from the menus as a new
// user would, with the on-line ledger on: a billing group's customers are
// billed from a recurring invoice (completed on its header after its line,
// and again when saved a second time), the invoice generation report shows them
// in the preview, one of the invoices is saved again, and the books agree.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostprog.h"
#include "panelkit/text.h"
#include "records/doc_record.h"
#include "records/custvend_record.h"
#include "records/openinvoice_record.h"
#include "records/product_record.h"
#include "run.h"

namespace recurbillhost {

using hostprog::Trim;

class RecurBillMenu : public hostprog::CompanyTest {
 protected:
  RecurBillMenu() : CompanyTest("recurbill") {}
};

TEST_F(RecurBillMenu, AGroupIsBilledAndTheReportPreviewed) {
  // The ledger on line; customers ZC1 and ZC2 of billing group ZG (their
  // short code) with the shipped STAX and N30, and product ZRP1 made on
  // their screens, 10 of it stocked.
  ASSERT_TRUE(LedgerOnLine());
  for (const char* script :
       {"Alt+E \"c\" \"ZC1\" Enter \"Zephyr Retail\" F10 Enter \"STAX\" Enter \"N30\" Enter*4 \"ZG\" F10 Esc",
        "Alt+E \"c\" \"ZC2\" Enter \"Zenith Stores\" F10 Enter \"STAX\" Enter \"N30\" Enter*4 \"ZG\" F10 Esc",
        "Alt+E \"p\" \"ZRP1\" Enter \"Blue widget\" F10 Esc",
        "Alt+T Down*4 Enter Enter Enter Enter \"ZRP1\" Enter Enter \"R1\" Enter \"10\" Enter \"2.00\" Enter "
        "\"6100\" F10"}) {
    const testrun::Result r = testrun::Run({Vantrel(), "--keys", script, company_});
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  ASSERT_EQ(All<TagProduct>("ZORPROD.DB").size(), 1u);
  ASSERT_EQ(All<TagCustVend>("ZORCUST.DB").size(), 2u);
  // Documents > Recurring Invoices (the twelfth entry): a new number, no
  // customer, F10 to the lines; 2 of ZRP1 at 3.00; Up from the next row to
  // the line and again to the header (on its last field), where the
  // reference and ship-via are typed; F10 back to the lines, F10 keeps it.
  const testrun::Result typed = testrun::Run(
      {Vantrel(), "--keys",
       "Alt+D Down*11 Enter Enter Enter F10 \"ZRP1\" Enter Enter \"2\" Enter \"3\" Enter Enter Up Up Up*3 \"PO-9\" "
       "Enter \"TRUCK\" F10 F10 Esc",
       company_});
  ASSERT_EQ(typed.exitCode, 0) << typed.err;
  auto patterns = All<TagBiPoHeader>("ZORINRH.DB");
  ASSERT_EQ(patterns.size(), 1u) << typed.out;
  EXPECT_EQ(Trim(patterns[0].yourRef, sizeof patterns[0].yourRef), "PO-9") << typed.out;
  EXPECT_EQ(Trim(patterns[0].shipVia, sizeof patterns[0].shipVia), "TRUCK") << typed.out;
  const std::string pattern = Trim(patterns[0].docNumber, sizeof patterns[0].docNumber);
  const auto lines = All<TagBiPoDetail>("ZORINRD.DB");
  ASSERT_EQ(lines.size(), 1u) << "the line typed on the pattern is kept\n" << typed.out;
  EXPECT_EQ(Trim(lines[0].ItemCode, sizeof lines[0].ItemCode), "ZRP1");
  EXPECT_DOUBLE_EQ(lines[0].QtyOrdered, 2);
  EXPECT_DOUBLE_EQ(lines[0].UnitPrice, 3);
  // Opened by its number (F10 on the blank customer goes on to the
  // reference, F10 there to the lines, which open below the last one), Up to
  // the line and again to the header's last field to change both, and saved
  // again.
  const testrun::Result resaved = testrun::Run(
      {Vantrel(), "--keys",
       "Alt+D Down*11 Enter \"" + pattern + "\" Enter F10 F10 Up Up Up*2 \"UPS\" Up \"PO-10\" F10 F10 Esc", company_});
  ASSERT_EQ(resaved.exitCode, 0) << resaved.err;
  EXPECT_EQ(All<TagBiPoDetail>("ZORINRD.DB").size(), 1u) << resaved.out;
  patterns = All<TagBiPoHeader>("ZORINRH.DB");
  ASSERT_EQ(patterns.size(), 1u) << resaved.out;
  EXPECT_EQ(Trim(patterns[0].yourRef, sizeof patterns[0].yourRef), "PO-10") << resaved.out;
  EXPECT_EQ(Trim(patterns[0].shipVia, sizeof patterns[0].shipVia), "UPS") << resaved.out;
  EXPECT_BOOKS_AGREE(company_);

  // Alt+D "C": today's date, Billing Group, group ZG, the recurring invoice
  // typed above; F10 generates, F10 takes the layout dialog's preview.
  const testrun::Result r = testrun::Run(
      {Vantrel(), "--keys", "Alt+D \"C\" Enter Enter \"ZG\" Enter \"" + pattern + "\" Enter F10 F10", company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Invoice Generation Report"), std::string::npos) << r.out;
  std::vector<std::string> billed;
  for (const TagBiPoHeader& inv : All<TagBiPoHeader>("ZORINHD.DB")) {
    const std::string code = Trim(inv.custVendCode, sizeof inv.custVendCode);
    if (code != "ZC1" && code != "ZC2") continue;
    billed.push_back(Trim(inv.docNumber, sizeof inv.docNumber));
    EXPECT_NE(inv.openItemId, 0);
    EXPECT_GT(inv.glTranKey, 0) << code;
    EXPECT_NEAR(inv.netToPay, 6.36, 1e-9) << "6.00 and 6% STAX";
  }
  ASSERT_EQ(billed.size(), 2u) << r.out;
  EXPECT_BOOKS_AGREE(company_);

  // The first opened on Invoices, through its header, lines and footer,
  // and saved again.
  const testrun::Result again = testrun::Run(
      {Vantrel(), "--keys", "Alt+D \"i\" \"" + billed[0] + "\" Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc", company_});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(All<TagOpenInvoice>("ZORAROP.DB").size(), 2u) << again.out;
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace recurbillhost

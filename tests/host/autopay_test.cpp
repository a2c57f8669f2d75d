// Transactions > Automatic Payments of vantrel with the on-line ledger and
// register on: two vendors' invoices due today, typed on the payables
// screen, selected by vendor range, paid with F10 on numbered manual checks;
// the payments are found on file and the books agree; one of the checks is
// opened on Checks and saved again.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cashwalk.h"
#include "records/cash_record.h"
#include "run.h"
#include "vendorinvoice.h"

namespace autopayhost {

using hostprog::Trim;

class AutoPayMenu : public hostprog::CashWalk {
 protected:
  AutoPayMenu() : CashWalk("autopay") {}
};

TEST_F(AutoPayMenu, TheDueInvoicesOfARangeArePaidOnNumberedChecks) {
  ASSERT_TRUE(LedgerOnLine());
  hostprog::VendorInvoiceTyped(Vantrel(), company_, {"ZV1", "Zenith Paper", "ZINV1", 100});
  hostprog::VendorInvoiceTyped(Vantrel(), company_, {"ZV2", "Zephyr Tools", "ZINV2", 40});
  if (HasFatalFailure()) return;
  EXPECT_BOOKS_AGREE(company_);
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
  // Each check has its ledger transaction, and the vendors owe nothing more.
  for (const TagCashHeader& h : headers) EXPECT_GT(h.glTranKey, 0) << Trim(h.checkNumber, sizeof h.checkNumber);
  EXPECT_BOOKS_AGREE(company_);

  // ZV1's check opened on Checks by its number, through every field of its
  // header to its line, and saved again: still one check paying ZINV1 once,
  // one GL transaction and one register entry each.
  std::string number;
  for (const TagCashHeader& h : headers)
    if (Trim(h.custVendCode, sizeof h.custVendCode) == "ZV1") number = Trim(h.transNumber, sizeof h.transNumber);
  ASSERT_FALSE(number.empty());
  const size_t ledger = LiveLedger();
  const size_t entries = All<TagCheckRegister>("ZORCHCK.DB").size();
  const testrun::Result again = Keys("Alt+T Down*6 Enter \"" + number + "\" Enter Enter*12 F10 Esc");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  const std::vector<TagCashHeader> after = All<TagCashHeader>("ZORCHTH.DB");
  ASSERT_EQ(after.size(), headers.size()) << again.out;
  for (const TagCashHeader& h : after)
    if (Trim(h.custVendCode, sizeof h.custVendCode) == "ZV1") {
      EXPECT_EQ(Trim(h.checkNumber, sizeof h.checkNumber), "5001") << again.out;
      EXPECT_DOUBLE_EQ(h.amount, 100);
      EXPECT_GT(h.glTranKey, 0);
    }
  size_t lines = 0;
  for (const TagCashDetail& l : All<TagCashDetail>("ZORCHTD.DB")) lines += Trim(l.invoiceNumber, sizeof l.invoiceNumber) == "ZINV1";
  EXPECT_EQ(lines, 1u) << again.out;
  EXPECT_NEAR(Owed("ZORAPOP.DB"), 0, 0.005) << again.out;
  EXPECT_EQ(LiveLedger(), ledger) << again.out;
  EXPECT_EQ(All<TagCheckRegister>("ZORCHCK.DB").size(), entries) << again.out;
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace autopayhost

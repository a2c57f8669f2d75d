// Documents > Back Orders and Purge Back Orders of vantrel, from the menus as
// a new user would: with the on-line ledger on, the back order of a posted
// invoice is shipped on a new invoice, saved again, and the books agree;
// the back orders of a product range dated in the current period are
// purged.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/codekeys.h"
#include "hostprog.h"
#include "panelkit/util.h"
#include "records/backorder_record.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/openinvoice_record.h"
#include "records/product_record.h"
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
  // Written in place: back orders of products and a customer (ZC1) not on
  // file, dated over a year back, come only from an outside posting.
  void BackOrder(const char* invoice, const char* product, int32_t date) {
    BackOrderRec b{};
    DocNumberPut(b.DocNumber, invoice);
    ItemCodeForm(b.ProductCode, product);
    CustVendCodeForm(b.CustomerCode, "ZC1");
    b.SellFraction = 1;
    b.BackOrderDate = date;
    b.QtyBackOrdered = 2;
    Insert("ZORBORD.DB", &b, sizeof b);
  }

  // Marks the invoice and its lines posted, in place: only a posting
  // program outside this system marks an invoice posted.
  void MarkedPosted(const char (&number)[sizeof TagBiPoHeader::docNumber]) {
    FileHandle headers, lines;
    ASSERT_EQ(headers.OpenPath((company_ + "/ZORINHD.DB").c_str()), 0);
    ASSERT_EQ(lines.OpenPath((company_ + "/ZORINDT.DB").c_str()), 0);
    char key[nx::kMaxKeyLength + 1] = {};
    TagBiPoHeader h{};
    for (int st = NxRead(nx::kOpGetFirst, headers.get(), key, &h, sizeof h); st == 0;
         st = NxRead(nx::kOpGetNext, headers.get(), key, &h, sizeof h))
      if (std::memcmp(h.docNumber, number, sizeof number) == 0) {
        h.posted = 'Y';
        ASSERT_EQ(NxWrite(nx::kOpUpdate, headers.get(), nullptr, &h, sizeof h), 0);
        break;
      }
    TagBiPoDetail l{};
    for (int st = NxRead(nx::kOpGetFirst, lines.get(), key, &l, sizeof l); st == 0;
         st = NxRead(nx::kOpGetNext, lines.get(), key, &l, sizeof l))
      if (std::memcmp(l.DocNumber, number, sizeof number) == 0) {
        l.PostedFlag = 'Y';
        ASSERT_EQ(NxWrite(nx::kOpUpdate, lines.get(), nullptr, &l, sizeof l), 0);
      }
  }
};

TEST_F(BackOrderMenu, ThePostedInvoicesBackOrderShipsOnANewInvoice) {
  // The ledger on line; customer SMITH with the shipped STAX and N30 and
  // product ZBP1 made on their screens; an invoice of 6 typed while none is
  // in stock, so that it ships nothing and owes 6; then 10 stocked by an
  // inventory transaction.
  ASSERT_TRUE(LedgerOnLine());
  for (const char* script :
       {"Alt+E \"c\" \"SMITH\" Enter \"Smith Hardware\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
        "Alt+E \"p\" \"ZBP1\" Enter \"Blue widget\" F10 Esc",
        "Alt+D \"i\" Enter Enter \"SMITH\" Enter F10 \"ZBP1\" Enter Enter \"6\" Enter Enter Enter Enter F10 F10 "
        "Esc Esc Esc Esc Esc Esc",
        "Alt+T Down*4 Enter Enter Enter Enter \"ZBP1\" Enter Enter \"R1\" Enter \"10\" Enter \"2.00\" Enter "
        "\"6100\" F10"}) {
    const testrun::Result r = testrun::Run({Vantrel(), "--keys", script, company_});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("rror"), std::string::npos) << script << "\n" << r.out;
  }
  const auto typed = All<TagBiPoHeader>("ZORINHD.DB");
  const auto typedLines = All<TagBiPoDetail>("ZORINDT.DB");
  ASSERT_EQ(typed.size(), 1u);
  ASSERT_EQ(typedLines.size(), 1u);
  ASSERT_NEAR(typedLines[0].QtyShipped, 0, 1e-9);
  ASSERT_NEAR(typedLines[0].QtyBackOrdered, 6, 1e-9);
  const std::string first = Trim(typed[0].docNumber, sizeof typed[0].docNumber);
  const size_t itemsBefore = All<TagOpenInvoice>("ZORAROP.DB").size();
  MarkedPosted(typed[0].docNumber);
  if (HasFatalFailure()) return;
  EXPECT_BOOKS_AGREE(company_);

  // Documents > Back Orders: customer SMITH, today's date (and the first
  // number as offered), 6 to ship, F10; the screen stays open for the check.
  const std::string number = NumbersTyped() ? " Enter" : "";
  const testrun::Result r = testrun::Run(
      {Vantrel(), "--keys", "Alt+D \"B\" Enter \"SMITH\" Enter Enter" + number + " \"6\" Enter F10", company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Back Orders"), std::string::npos) << r.out;
  const auto backOrders = All<BackOrderRec>("ZORBORD.DB");
  ASSERT_EQ(backOrders.size(), 1u) << r.out;
  EXPECT_EQ(Trim(backOrders[0].DocNumber, sizeof backOrders[0].DocNumber), first) << "made by the run from the posted invoice";
  EXPECT_NEAR(backOrders[0].QtyBackOrdered, 0, 1e-9) << r.out;
  std::string shipped;
  for (const TagBiPoHeader& inv : All<TagBiPoHeader>("ZORINHD.DB")) {
    if (Trim(inv.yourRef, sizeof inv.yourRef) != "BACK ORDER") continue;
    EXPECT_TRUE(shipped.empty()) << "one invoice\n" << r.out;
    shipped = Trim(inv.docNumber, sizeof inv.docNumber);
    EXPECT_EQ(Trim(inv.custVendCode, sizeof inv.custVendCode), "SMITH");
    EXPECT_NE(inv.openItemId, 0);
    EXPECT_GT(inv.glTranKey, 0) << r.out;
  }
  ASSERT_FALSE(shipped.empty()) << r.out;
  auto committed = [&] {
    for (const TagProduct& q : All<TagProduct>("ZORPROD.DB"))
      if (Trim(q.code, sizeof q.code) == "ZBP1") return q.quantityCommitted;
    return -1.0;
  };
  EXPECT_NEAR(committed(), 6, 1e-9);
  EXPECT_BOOKS_AGREE(company_);

  // The new invoice opened on Invoices, through its header and lines, and
  // saved again.
  const testrun::Result again = testrun::Run(
      {Vantrel(), "--keys", "Alt+D \"i\" \"" + shipped + "\" Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc", company_});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(All<TagOpenInvoice>("ZORAROP.DB").size(), itemsBefore + 1) << "the new invoice's one\n" << again.out;
  EXPECT_NEAR(committed(), 6, 1e-9);
  EXPECT_BOOKS_AGREE(company_);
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
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace backorderhost

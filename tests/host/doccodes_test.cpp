// Documents of a party that names the sample company's own codes (tax STAX,
// terms N30), typed as a new user types them, reach the ledger with the
// on-line ledger on: the receiving and the invoice post their entry, a code
// line posts to its code's account, a second save keeps the one entry, and
// the books stay balanced.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "core/codekeys.h"
#include "core/filehandle.h"
#include "hostprog.h"
#include "memberbytes.h"
#include "nexdb/nexdb.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"
#include "records/interfacepref_record.h"
#include "records/product_record.h"
#include "records/systempref_record.h"
#include "run.h"

namespace doccodeshost {

// A receiving of 10 ZNUT from MAKER at 1.00, typed and saved.
constexpr const char* kZnutReceived =
    "Alt+D \"m\" Enter Enter \"MAKER\" Enter F10 \"ZNUT\" Enter Enter \"10\" Enter \"1.00\" Enter Enter Enter F10 F10 Esc Esc "
    "Esc Esc Esc Esc";

class DocCodes : public hostprog::CompanyTest {
 protected:
  DocCodes() : CompanyTest("doccodes") {}

  void SetUp() override {
    CompanyTest::SetUp();
    ASSERT_TRUE(LedgerOnLine());
    // Each made on its own screen: ZBOLT sold without stock of its own
    // (Non-Inventory, set once it is on file), ZNUT bought into stock from
    // nothing.
    ASSERT_TRUE(CustomerTyped("WALK", "Walk Stores Inc"));
    ASSERT_TRUE(ProductsTyped({{"ZBOLT", "Steel bolt", 3}, {"ZNUT", "Steel nut", 3}}));
    for (const char* script : {"Alt+E \"v\" \"MAKER\" Enter \"Maker Supply\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
                               "Alt+E \"p\" \"ZBOLT\" Enter Enter Enter Enter \"I\" F10 Esc"}) {
      const testrun::Result r = Keys(script);
      ASSERT_EQ(r.exitCode, 0) << script << "\n" << r.err;
    }
    std::map<std::string, TagProduct> products;
    for (const TagProduct& p : All<TagProduct>("ZORPROD.DB")) products[hostprog::Trim(p.code, sizeof p.code)] = p;
    ASSERT_EQ(products["ZBOLT"].productType, kProdTypeNonInventory);
    ASSERT_EQ(products["ZNUT"].productType, kProdTypeNormal);
  }

  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }

  // The ledger lines of the journal by account (debits less credits), and
  // the sum of all of them.
  std::map<std::string, double> Posted(const char* journal, double* sum) {
    std::map<std::string, double> out;
    *sum = 0;
    for (const TagLedgerDetail& l : All<TagLedgerDetail>("ZORGLTD.DB")) {
      if (GLLineIsComment(l)) continue;
      const double signedAmount = l.side == 'D' ? l.amount : -l.amount;
      *sum += signedAmount;
      if (hostprog::Trim(l.journalCode, sizeof l.journalCode) == journal)
        out[hostprog::Trim(l.account, sizeof l.account)] += signedAmount;
    }
    return out;
  }
};

TEST_F(DocCodes, AnInvoiceWithTheSampleTaxAndTermsPostsItsEntryAndItsCodeLine) {
  const testrun::Result r = Keys(
      "Alt+D \"i\" Enter Enter \"WALK\" Enter F10 \"ZBOLT\" Enter Enter \"4\" Enter Enter Enter Enter "
      "\"C SERV\" Enter Enter \"50\" Enter F10 F10 Esc Esc Esc Esc Esc Esc");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.find("rror"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("could not be updated"), std::string::npos) << r.out;
  const std::vector<TagBiPoHeader> headers = All<TagBiPoHeader>("ZORINHD.DB");
  ASSERT_EQ(headers.size(), 1u) << r.out;
  EXPECT_EQ(MemberBytes(headers[0].tax1.code), MemberBytes("STAX \0", 7));
  EXPECT_EQ(MemberBytes(headers[0].termsCode), MemberBytes("N30  ", 6));
  EXPECT_EQ(MemberBytes(headers[0].custVendCode), MemberBytes("WALK      ", 11));
  std::vector<TagBiPoDetail> lines = All<TagBiPoDetail>("ZORINDT.DB");
  ASSERT_EQ(lines.size(), 2u) << r.out;
  EXPECT_EQ(MemberBytes(lines[1].ItemCode), MemberBytes("C SERV        ", 15));
  double sum = 0;
  std::map<std::string, double> bi = Posted("BI", &sum);
  ASSERT_FALSE(bi.empty()) << "the invoice reached the ledger\n" << r.out;
  EXPECT_NEAR(bi["4101"], -(12 + 50), 0.005) << "the sale and the code line on SERV's account";
  EXPECT_NEAR(bi["2200"], -12 * 0.06, 0.005) << "STAX's 6 percent of the taxable sale on its account";
  EXPECT_NEAR(sum, 0, 0.005) << "the books balance";
  EXPECT_BOOKS_AGREE(company_);
  // Opened again by its number, with no box about its tax code, and saved
  // through its lines and footer: the same entry, not a second one.
  const std::string open =
      "Alt+D \"i\" \"" + hostprog::Trim(headers[0].docNumber, sizeof headers[0].docNumber) + "\" Enter";
  const testrun::Result again = Keys(open);
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find("Walk Stores Inc"), std::string::npos) << again.out;
  EXPECT_EQ(again.out.find("rror"), std::string::npos) << again.out;
  const testrun::Result resaved = Keys(open + " F10 F10 F10 Esc Esc Esc Esc Esc Esc");
  EXPECT_EQ(resaved.exitCode, 0) << resaved.err;
  EXPECT_EQ(resaved.out.find("rror"), std::string::npos) << resaved.out;
  bi = Posted("BI", &sum);
  EXPECT_NEAR(bi["4101"], -(12 + 50), 0.005) << resaved.out;
  EXPECT_NEAR(bi["2200"], -12 * 0.06, 0.005) << resaved.out;
  EXPECT_BOOKS_AGREE(company_);
}

TEST_F(DocCodes, AReceivingWithTheSampleTaxAndTermsPostsItsEntry) {
  const testrun::Result r = Keys(kZnutReceived);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.find("rror"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("could not be updated"), std::string::npos) << r.out;
  const std::vector<TagBiPoHeader> headers = All<TagBiPoHeader>("ZORPOHD.DB");
  ASSERT_EQ(headers.size(), 1u) << r.out;
  EXPECT_EQ(MemberBytes(headers[0].tax1.code), MemberBytes("STAX \0", 7));
  double sum = 0;
  std::map<std::string, double> po = Posted("PO", &sum);
  EXPECT_FALSE(po.empty()) << "the receiving reached the ledger\n" << r.out;
  EXPECT_NEAR(sum, 0, 0.005) << "the books balance";
  EXPECT_BOOKS_AGREE(company_);
  // Opened again by its number and saved: the same entry, not a second one.
  const testrun::Result again = Keys("Alt+D \"m\" \"" + hostprog::Trim(headers[0].docNumber, sizeof headers[0].docNumber) +
                                     "\" Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc");
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.out.find("rror"), std::string::npos) << again.out;
  EXPECT_EQ(Posted("PO", &sum), po) << again.out;
  EXPECT_EQ(All<TagBiPoHeader>("ZORPOHD.DB").size(), 1u) << again.out;
  EXPECT_BOOKS_AGREE(company_);
}

// A blank typed before a code is not kept: the customer is found by its code
// as it is typed everywhere else, and the invoice names it so.
TEST_F(DocCodes, ACodeTypedWithABlankFirstIsKeptWithoutIt) {
  const testrun::Result made = Keys("Alt+E \"c \" \"HILL\" Enter \"Hill Farm\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc");
  ASSERT_EQ(made.exitCode, 0) << made.err;
  bool found = false;
  for (const TagCustVend& c : All<TagCustVend>("ZORCUST.DB"))
    if (hostprog::Trim(c.address.name, sizeof c.address.name) == "Hill Farm") {
      found = true;
      EXPECT_EQ(MemberBytes(c.code), MemberBytes("HILL      ", 11));
    }
  ASSERT_TRUE(found) << made.out;
  const testrun::Result r =
      Keys("Alt+D \"i\" Enter Enter \"HILL\" Enter F10 \"ZBOLT\" Enter Enter \"2\" Enter Enter Enter Enter F10 F10 "
           "Esc Esc Esc Esc Esc Esc");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::vector<TagBiPoHeader> headers = All<TagBiPoHeader>("ZORINHD.DB");
  ASSERT_EQ(headers.size(), 1u) << r.out;
  EXPECT_EQ(MemberBytes(headers[0].custVendCode), MemberBytes("HILL      ", 11));
  EXPECT_BOOKS_AGREE(company_);
}

// Goods returned at no price move stock and book nothing (a purchase books
// its amounts alone, never a cost of its own): no ledger transaction, and
// the books agree.
TEST_F(DocCodes, APurchaseReturnAtNoPriceBooksNothing) {
  const testrun::Result bought = Keys(kZnutReceived);
  ASSERT_EQ(bought.exitCode, 0) << bought.err;
  double sum = 0;
  const std::map<std::string, double> before = Posted("PO", &sum);
  ASSERT_FALSE(before.empty()) << bought.out;
  const testrun::Result r =
      Keys("Alt+D \"t\" Enter Enter \"MAKER\" Enter F10 \"ZNUT\" Enter Enter \"2\" Enter \"\" Enter Enter Enter F10 F10 "
           "Esc Esc Esc Esc Esc Esc");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<TagBiPoHeader> returns;
  for (const TagBiPoHeader& h : All<TagBiPoHeader>("ZORPOHD.DB"))
    if (h.docType == kDocTypeReturn) returns.push_back(h);
  ASSERT_EQ(returns.size(), 1u) << r.out;
  EXPECT_NEAR(returns[0].total, 0, 0.005);
  EXPECT_EQ(returns[0].glTranKey, 0);
  EXPECT_EQ(Posted("PO", &sum), before) << r.out;
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace doccodeshost

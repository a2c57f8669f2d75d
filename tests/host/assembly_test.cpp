// Transactions > Assembly Transactions of vantrel from its menus, headless,
// with the on-line ledger and register on: the kit and its part made on the
// product screen, the part stocked by an inventory transaction; a build of 3
// saved, opened again through its header and saved, then deleted. And a kit
// assembled on the fly from an invoice's line, posted, and the invoice saved
// twice and deleted. The books agree after each step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostprog.h"
#include "memberbytes.h"
#include "records/assembly_record.h"
#include "records/bom_record.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"
#include "records/openinvoice_record.h"
#include "records/product_record.h"
#include "run.h"

namespace assemblyhosttest {

using hostprog::Trim;

class AssemblyMenu : public hostprog::CompanyTest {
 protected:
  AssemblyMenu() : CompanyTest("assembly") {}

  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }

  // The ledger on line; ZPART with 10 on hand at 2.00 from an inventory
  // transaction; ZKIT an assembly of 3 ZPART made with Shift+F5 on its
  // product screen.
  void KitAndPart() {
    ASSERT_TRUE(LedgerOnLine());
    for (const char* script :
         {"Alt+E \"p\" \"ZPART\" Enter \"Test part\" F10 \"ZKIT\" Enter \"Test kit\" Shift+F5 \"ZPART\" Enter \"3\" "
          "Enter F10 Esc Esc",
          "Alt+T Down*4 Enter Enter Enter Enter \"ZPART\" Enter Enter \"R1\" Enter \"10\" Enter \"2.00\" Enter "
          "\"6100\" F10"}) {
      const testrun::Result r = Keys(script);
      ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    ASSERT_EQ(All<BomComponentRec>("ZORASSM.DB").size(), 1u);
    ASSERT_DOUBLE_EQ(Product("ZPART").quantityOnHand, 10);
    EXPECT_BOOKS_AGREE(company_);
  }
  TagProduct Product(const char* code) {
    for (const TagProduct& p : All<TagProduct>("ZORPROD.DB"))
      if (MemberBytes(p.code) == ItemCodeBytes(code)) return p;
    ADD_FAILURE() << code << " not on file";
    return {};
  }
  std::vector<TagAssmHeader> Ours() {
    std::vector<TagAssmHeader> out;
    for (const TagAssmHeader& h : All<TagAssmHeader>("ZORASTH.DB"))
      if (MemberBytes(h.AssemblyCode) == ItemCodeBytes("ZKIT")) out.push_back(h);
    return out;
  }
  testrun::Result Assembly(const std::string& script) {
    // Assembly Transactions is the fourth entry of the Transactions menu.
    return Keys("Alt+T Down*3 Enter " + script);
  }
};

TEST_F(AssemblyMenu, ABuildOfThreeSavedOpenedAgainAndDeleted) {
  KitAndPart();
  if (HasFatalFailure()) return;
  testrun::Result r = Assembly("Enter \"BUILD\" Enter Enter Enter \"ZKIT\" Enter \"3\" Enter F10 Esc");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<TagAssmHeader> saved = Ours();
  ASSERT_EQ(saved.size(), 1u) << r.out;
  EXPECT_STREQ(saved[0].Reference, "BUILD");
  EXPECT_DOUBLE_EQ(saved[0].Quantity, 3);
  EXPECT_DOUBLE_EQ(saved[0].Amount, 18.00);
  EXPECT_EQ(saved[0].PostedFlag, 'N');
  EXPECT_DOUBLE_EQ(Product("ZPART").quantityCommitted, 9);
  EXPECT_BOOKS_AGREE(company_);

  // Through the header again and saved: nothing reserved twice.
  const std::string number = Trim(saved[0].TranNumber, sizeof saved[0].TranNumber);
  r = Assembly("\"" + number + "\" Enter Enter Enter Enter F10 Esc");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_DOUBLE_EQ(Product("ZPART").quantityCommitted, 9);
  ASSERT_EQ(Ours().size(), 1u);
  EXPECT_DOUBLE_EQ(Ours()[0].Amount, 18.00);
  EXPECT_BOOKS_AGREE(company_);

  r = Assembly("\"" + number + "\" Enter Enter Enter Enter F6 Enter Esc");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<TagAssmHeader> deleted = Ours();
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_STREQ(deleted[0].Reference, "DELETED") << r.out;
  EXPECT_EQ(deleted[0].DeletedFlag, 'Y');
  EXPECT_DOUBLE_EQ(Product("ZPART").quantityCommitted, 0);
  EXPECT_DOUBLE_EQ(Product("ZPART").quantityOnHand, 10);
  for (const TagAssmDetail& d : All<TagAssmDetail>("ZORASTD.DB")) EXPECT_STRNE(d.TranNumber, saved[0].TranNumber);
  EXPECT_BOOKS_AGREE(company_);
}

// Shift+F5 on an invoice's kit line, none on hand, assembles 2 on the fly
// and F10 posts them (journal AS); Esc closes the summary, the 2 are
// shipped; the invoice is saved, opened again and saved, and deleted.
TEST_F(AssemblyMenu, AKitAssembledOnTheFlyFromAnInvoiceLineIsPostedAndSold) {
  KitAndPart();
  if (HasFatalFailure()) return;
  const testrun::Result c =
      Keys("Alt+E \"c\" \"SMITH\" Enter \"Smith Hardware\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc");
  ASSERT_EQ(c.exitCode, 0) << c.err;
  const struct {
    const char* script;
    bool live;  // the invoice; deleted, it holds the kits no longer
  } steps[] = {
      {"Alt+D \"i\" Enter Enter \"SMITH\" Enter F10 \"ZKIT\" Enter Enter \"2\" Enter Shift+F5 Enter \"FLY\" Enter \"2\" "
       "Enter F10 Esc \"2\" Enter \"15\" Enter Enter F10 F10 Esc Esc Esc Esc Esc Esc",
       true},
      {"Alt+D \"i\" \"1\" Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc", true},
      {"Alt+D \"i\" \"1\" Enter F10 F10 F6 \"Y\" Esc", false},
  };
  for (const auto& [script, live] : steps) {
    const testrun::Result r = Keys(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<TagAssmHeader> built = Ours();
    ASSERT_EQ(built.size(), 1u) << script << "\n" << r.out;
    EXPECT_EQ(built[0].PostedFlag, 'Y') << r.out;
    EXPECT_DOUBLE_EQ(built[0].Amount, 12.00);
    EXPECT_DOUBLE_EQ(Product("ZPART").quantityOnHand, 4) << r.out;
    EXPECT_DOUBLE_EQ(Product("ZPART").quantityCommitted, 0) << r.out;
    // Made 2, and the invoice holds them until it is posted; the assembly
    // stays when the invoice goes.
    EXPECT_DOUBLE_EQ(Product("ZKIT").quantityOnHand, 2) << r.out;
    EXPECT_DOUBLE_EQ(Product("ZKIT").quantityCommitted, live ? 2 : 0) << r.out;
    int assembled = 0;
    for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB"))
      assembled += std::strncmp(h.journalCode, "AS", 2) == 0 && !GLIsDeleted(h);
    EXPECT_EQ(assembled, 1) << r.out;
    const auto invoices = All<TagBiPoHeader>("ZORINHD.DB");
    ASSERT_EQ(invoices.size(), 1u) << script << "\n" << r.out;
    EXPECT_EQ(invoices[0].deleted == 'Y', !live) << r.out;
    EXPECT_EQ(invoices[0].glTranKey > 0, live) << r.out;
    EXPECT_EQ(All<TagOpenInvoice>("ZORAROP.DB").size(), live ? 1u : 0u);
    EXPECT_BOOKS_AGREE(company_);
  }
}

}  // namespace assemblyhosttest

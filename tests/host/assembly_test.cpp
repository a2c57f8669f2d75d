// Transactions > Assembly Transactions of vantrel from its menus, headless,
// as a new user meets it: a build of 3 saved, opened again and saved, then
// deleted, each from the main window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostprog.h"
#include "records/assembly_record.h"
#include "records/bom_record.h"
#include "records/product_record.h"
#include "run.h"

namespace assemblyhosttest {

class AssemblyMenu : public hostprog::CompanyTest {
 protected:
  AssemblyMenu() : CompanyTest("assembly") {}

  void SetUp() override {
    CompanyTest::SetUp();
    if (HasFatalFailure()) return;
    Product("ZKIT", 0, 0, true);
    Product("ZPART", 10, 4, false);
    BomComponentRec b{};
    std::strcpy(b.assemblyCode, "ZKIT");
    std::strcpy(b.componentCode, "ZPART");
    b.quantity = 3;
    Insert("ZORASSM.DB", &b, sizeof b);
  }
  void Product(const char* code, double onHand, double committed, bool assembly) {
    TagProduct p{};
    std::strcpy(p.code, code);
    std::snprintf(p.description, sizeof p.description, "Test %s", code);
    p.productType = kProdTypeNormal;
    p.activeFlag = kItemActive;
    p.assemblyFlag = assembly ? 'Y' : 'N';
    p.buyFraction = 1;
    p.quantityOnHand = onHand;
    p.quantityCommitted = committed;
    p.averageCost = 2.00;
    Insert("ZORPROD.DB", &p, sizeof p);
  }
  double Committed(const char* code) {
    for (const TagProduct& p : All<TagProduct>("ZORPROD.DB"))
      if (std::strcmp(p.code, code) == 0) return p.quantityCommitted;
    return -1;
  }
  std::vector<TagAssmHeader> Ours() {
    std::vector<TagAssmHeader> out;
    for (const TagAssmHeader& h : All<TagAssmHeader>("ZORASTH.DB"))
      if (std::strcmp(h.AssemblyCode, "ZKIT") == 0) out.push_back(h);
    return out;
  }
  testrun::Result Keys(const std::string& script) {
    // Assembly Transactions is the fourth entry of the Transactions menu.
    return testrun::Run({Vantrel(), "--keys", "Alt+T Down*3 Enter " + script, company_});
  }
};

TEST_F(AssemblyMenu, ABuildOfThreeSavedOpenedAgainAndDeleted) {
  testrun::Result r = Keys("Enter \"BUILD\" Enter Enter Enter \"ZKIT\" Enter \"3\" Enter F10 Esc");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<TagAssmHeader> saved = Ours();
  ASSERT_EQ(saved.size(), 1u) << r.out;
  EXPECT_STREQ(saved[0].Reference, "BUILD");
  EXPECT_DOUBLE_EQ(saved[0].Quantity, 3);
  EXPECT_DOUBLE_EQ(saved[0].Amount, 12.00);
  EXPECT_EQ(saved[0].PostedFlag, 'N');
  EXPECT_DOUBLE_EQ(Committed("ZPART"), 10);

  std::string number(saved[0].TranNumber, strnlen(saved[0].TranNumber, sizeof saved[0].TranNumber));
  number.erase(0, number.find_first_not_of(' '));
  r = Keys("\"" + number + "\" Enter Enter Enter Enter F10 Esc");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_DOUBLE_EQ(Committed("ZPART"), 10);
  ASSERT_EQ(Ours().size(), 1u);
  EXPECT_DOUBLE_EQ(Ours()[0].Amount, 12.00);

  r = Keys("\"" + number + "\" Enter Enter Enter Enter F6 Enter Esc");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<TagAssmHeader> deleted = Ours();
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_STREQ(deleted[0].Reference, "DELETED") << r.out;
  EXPECT_EQ(deleted[0].DeletedFlag, 'Y');
  EXPECT_DOUBLE_EQ(Committed("ZPART"), 4);
  for (const TagAssmDetail& d : All<TagAssmDetail>("ZORASTD.DB"))
    EXPECT_STRNE(d.TranNumber, saved[0].TranNumber);
}

}  // namespace assemblyhosttest

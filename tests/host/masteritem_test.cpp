// Edit > Master Items of vantrel as a new user meets it, headless: a master
// item typed, its products made for two warehouses with F7 and listed to the
// preview, then found in Edit > Products.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostprog.h"
#include "records/product_record.h"
#include "records/warehouse_record.h"
#include "run.h"

namespace masteritemhosttest {

class MasterItems : public hostprog::CompanyTest {
 protected:
  MasterItems() : CompanyTest("masteritem") {}
  void SetUp() override {
    CompanyTest::SetUp();
    if (HasFatalFailure()) return;
    // Two warehouses typed on Edit > Warehouses.
    const testrun::Result r = testrun::Run(
        {Vantrel(), "--keys", "Alt+E \"w\" \"W1\" Enter \"Store W1\" F10 \"W2\" Enter \"Store W2\" F10 Esc", company_});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> stored;
    for (const TagWarehouse& wh : All<TagWarehouse>("ZORWHSE.DB"))
      stored.push_back(hostprog::Trim(wh.code, sizeof wh.code) + " " + hostprog::Trim(wh.lines[0], sizeof wh.lines[0]));
    ASSERT_EQ(stored, (std::vector<std::string>{"W1 Store W1", "W2 Store W2"})) << r.out;
  }
  // The product of that code, trimmed; code empty when there is none.
  TagProduct Product(const std::string& code) {
    for (const TagProduct& p : All<TagProduct>("ZORPROD.DB"))
      if (hostprog::Trim(p.code, sizeof p.code) == code) return p;
    return TagProduct{};
  }
};

TEST_F(MasterItems, F7MakesAProductForEachWarehouseThatTheProductScreenFinds) {
  // Master Items is the fifth entry of Edit. A new code, a description, F7
  // and Yes to its question, then F10 takes the layout dialog's preview.
  const testrun::Result made =
      testrun::Run({Vantrel(), "--keys", "Alt+E Down*4 Enter \"AB\" Enter \"Shirt\" F7 Enter F10", company_});
  EXPECT_EQ(made.exitCode, 0) << made.err;
  for (const char* wh : {"W1", "W2"}) {
    const std::string code = std::string("AB-") + wh;
    const TagProduct p = Product(code);
    ASSERT_EQ(hostprog::Trim(p.code, sizeof p.code), code) << made.out;
    EXPECT_EQ(hostprog::Trim(p.masterItemCode, sizeof p.masterItemCode), "AB");
    EXPECT_EQ(hostprog::Trim(p.warehouseCode, sizeof p.warehouseCode), wh);
    EXPECT_EQ(hostprog::Trim(p.description, sizeof p.description), "Shirt-" + std::string(wh));
    EXPECT_NE(made.out.find(code), std::string::npos) << "listed\n" << made.out;
  }

  // Products is the fourth entry: the code typed shows the made product.
  const testrun::Result found = testrun::Run({Vantrel(), "--keys", "Alt+E Down*3 Enter \"AB-W2\" Enter", company_});
  EXPECT_EQ(found.exitCode, 0) << found.err;
  EXPECT_NE(found.out.find("Shirt-W2"), std::string::npos) << found.out;

  // Back on the master item, its list shows both products below the form.
  const testrun::Result listed = testrun::Run({Vantrel(), "--keys", "Alt+E Down*4 Enter \"AB\" Enter", company_});
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_NE(listed.out.find("AB-W1"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("AB-W2"), std::string::npos) << listed.out;
}

}  // namespace masteritemhosttest

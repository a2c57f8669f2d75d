// Setup > Assembly Adjustment of vantrel, headless: one component replaced
// by another in every assembly that holds it, the bills made on the product
// screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostprog.h"
#include "records/bom_record.h"
#include "records/product_record.h"
#include "run.h"

namespace assmadjhosttest {

class AssemblyAdjustment : public hostprog::CompanyTest {
 protected:
  AssemblyAdjustment() : CompanyTest("assmadj") {}
};

TEST_F(AssemblyAdjustment, AComponentIsReplacedInEveryAssemblyHoldingIt) {
  // With the ledger on line, the parts and the two kits made on the product
  // screen, each bill typed after Shift+F5 on its kit.
  ASSERT_TRUE(LedgerOnLine());
  const testrun::Result made = testrun::Run(
      {Vantrel(), "--keys",
       "Alt+E \"p\" \"OLDPART\" Enter \"OLDPART item\" F10 \"NEWPART\" Enter \"NEWPART item\" F10 \"SCREW\" Enter "
       "\"SCREW item\" F10 \"KIT-A\" Enter \"KIT-A item\" Shift+F5 \"SCREW\" Enter \"4\" Enter \"OLDPART\" Enter \"1\" "
       "Enter F10 F10 \"KIT-B\" Enter \"KIT-B item\" Shift+F5 \"OLDPART\" Enter \"2\" Enter F10 F10 Esc",
       company_});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  ASSERT_EQ(All<BomComponentRec>("ZORASSM.DB").size(), 3u) << made.out;
  // "a" runs the Setup menu's Assembly Adjustment; then the component, Replace,
  // the whole range, the replacement and its quantity.
  const testrun::Result r =
      testrun::Run({Vantrel(), "--keys",
                    "Alt+S \"a\" \"OLDPART\" Enter \"R\" Enter Enter Enter \"NEWPART\" Enter \"3\" F10", company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> lines;
  for (const BomComponentRec& l : All<BomComponentRec>("ZORASSM.DB"))
    lines.push_back(hostprog::Trim(l.assemblyCode, sizeof l.assemblyCode) + ":" + std::to_string(l.lineNumber) + ":" +
                    hostprog::Trim(l.componentCode, sizeof l.componentCode) + "=" + std::to_string(int(l.quantity)));
  EXPECT_EQ(lines, (std::vector<std::string>{"KIT-A:0:SCREW=4", "KIT-A:1:NEWPART=3", "KIT-B:0:NEWPART=3"})) << r.out;
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace assmadjhosttest

// Setup > Assembly Adjustment of vantrel, headless: one component replaced
// by another in every assembly that holds it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "builders.h"
#include "hostprog.h"
#include "records/bom_record.h"
#include "records/product_record.h"
#include "run.h"

namespace assmadjhosttest {

class AssemblyAdjustment : public hostprog::CompanyTest {
 protected:
  AssemblyAdjustment() : CompanyTest("assmadj") {}
  void Product(const char* code, char assembly) {
    TagProduct p{};
    std::snprintf(p.code, sizeof p.code, "%s", code);
    std::snprintf(p.description, sizeof p.description, "%s item", code);
    p.productType = kProdTypeNormal;
    p.assemblyFlag = assembly;
    p.kitFlag = 'N';
    p.buyFraction = 1;
    p.sellFraction = 1;
    p.activeFlag = kItemActive;
    Insert("ZORPROD.DB", &p, sizeof p);
  }
  void Line(const char* assembly, int16_t number, const char* component, double quantity) {
    BomComponentRec l = build::BomLine(assembly, number, component, quantity);
    Insert("ZORASSM.DB", &l, sizeof l);
  }
};

TEST_F(AssemblyAdjustment, AComponentIsReplacedInEveryAssemblyHoldingIt) {
  Product("KIT-A", 'Y');
  Product("KIT-B", 'Y');
  Product("OLDPART", 'N');
  Product("NEWPART", 'N');
  Product("SCREW", 'N');
  Line("KIT-A", 0, "SCREW", 4);
  Line("KIT-A", 1, "OLDPART", 1);
  Line("KIT-B", 0, "OLDPART", 2);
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
}

}  // namespace assmadjhosttest

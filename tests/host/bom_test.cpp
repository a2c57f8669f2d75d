// The bill of materials from the menus, headless: Edit > Products, three
// parts and an assembly added, Shift+F5 on the assembly, a bill of three
// lines saved and opened again; Shift+F7 prints it to the preview.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostprog.h"
#include "records/bom_record.h"
#include "records/product_record.h"
#include "run.h"

namespace bomhosttest {

class BillOfMaterials : public hostprog::CompanyTest {
 protected:
  BillOfMaterials() : CompanyTest("bom") {}
};

TEST_F(BillOfMaterials, ABillOfThreeLinesIsSavedAndOpenedAgain) {
  // Products is the fourth entry of the Edit menu; each product is saved
  // with F10 and the form starts over on the code. Shift+F5 saves the
  // assembly and opens its bill: a code and a quantity a line, F10 keeps
  // it. The second Shift+F5 shows the bill as stored when the keys run out.
  const testrun::Result r = testrun::Run(
      {Vantrel(), "--keys",
       "Alt+E Down*3 Enter "
       "\"PA\" Enter \"Part A\" F10 \"PB\" Enter \"Part B\" F10 \"PC\" Enter \"Part C\" F10 "
       "\"KIT\" Enter \"Assembled kit\" Shift+F5 "
       "\"PA\" Enter \"2\" Enter \"PB\" Enter \"1\" Enter \"PC\" Enter \"3\" Enter F10 "
       "Shift+F5",
       company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;

  std::vector<std::string> lines;
  for (const BomComponentRec& l : All<BomComponentRec>("ZORASSM.DB"))
    lines.push_back(std::to_string(l.lineNumber) + " " + hostprog::Trim(l.assemblyCode, sizeof l.assemblyCode) +
                    ">" + hostprog::Trim(l.componentCode, sizeof l.componentCode) + " " +
                    std::to_string(int(l.quantity)));
  EXPECT_EQ(lines, (std::vector<std::string>{"0 KIT>PA 2", "1 KIT>PB 1", "2 KIT>PC 3"})) << r.out;
  char flag = 0;
  for (const TagProduct& p : All<TagProduct>("ZORPROD.DB"))
    if (hostprog::Trim(p.code, sizeof p.code) == "KIT") flag = p.assemblyFlag;
  EXPECT_EQ(flag, 'Y') << "the product is an assembly now";
  // The bill opened again lists the three parts.
  for (const char* shown : {"Part A", "Part B", "Part C"})
    EXPECT_NE(r.out.find(shown), std::string::npos) << shown << "\n" << r.out;
}

// Shift+F7 on the assembly opens the print screen with its code; F10 prints
// the bill on the company's form, F10 takes the layout dialog's preview.
TEST_F(BillOfMaterials, ShiftF7PrintsTheBillToThePreview) {
  const testrun::Result r = testrun::Run(
      {Vantrel(), "--keys",
       "Alt+E Down*3 Enter "
       "\"PA\" Enter \"Part A\" F10 \"PB\" Enter \"Part B\" F10 "
       "\"KIT\" Enter \"Assembled kit\" Shift+F5 "
       "\"PA\" Enter \"2\" Enter \"PB\" Enter \"3\" Enter F10 "
       "Shift+F7 F10 F10",
       company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("MATERIALS"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("KIT"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("PB"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("3.0000"), std::string::npos) << r.out;
}

}  // namespace bomhosttest

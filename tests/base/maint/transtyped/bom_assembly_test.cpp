// The bill of materials of an assembly that an unposted assembly transaction
// holds: the build typed on the assembly transactions screen, then a line
// added to the bill on the product screen's Shift+F5 is refused and the bill
// stays as the build took it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bookscheck.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "transmenu.h"  // the Transactions library's export macro, before its screens
#include "inventory/assembly_screen.h"
#include "itemcompany.h"
#include "maint/product/product_screen.h"
#include "mastertyped.h"
#include "memberbytes.h"
#include "panelkit/util.h"
#include "records/assembly_record.h"
#include "records/bom_record.h"
#include "records/product_record.h"
#include "screens.h"
#include "usersfolder.h"

namespace bomassemblytest {

// A company made by File > New on 15 March 2024, with the accounts the
// product screen asks for; KIT built of one P1 (five in stock), and P2.
class BomAssembly : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    PkProgramDateSet(20240315);
    itemcompany::Made(dir_, "Bill Assembly Company");
    if (HasFatalFailure()) return;
    users::Opened();
    for (const char* code : {"KIT", "P1", "P2"})
      mastertyped::Product(code, {{kProdFieldDescription, std::string(code) + " item"}});
    mastertyped::Stock("P1", "5", "2");
    mastertyped::Bill("KIT", {{"P1", "1"}});
  }
  void TearDown() override {
    if (!HasFatalFailure()) EXPECT_BOOKS_AGREE(dir_);
    PkProgramDateSet(0);
    CompanyFolder::TearDown();
  }
  std::vector<std::string> Bill() {
    std::vector<std::string> out;
    for (const BomComponentRec& l : All<BomComponentRec>(kAssemblyFile))
      if (MemberBytes(l.assemblyCode) == ItemCodeBytes("KIT"))
        out.push_back(std::to_string(l.lineNumber) + ":" + ItemCodeShown(l.componentCode) + "=" +
                      std::to_string(int(l.quantity)));
    return out;
  }
};

TEST_F(BomAssembly, AnUnpostedBuildRefusesAChangeToItsBill) {
  {
    // The next number, a reference, today, a build, the assembly and one.
    ScreenRecorder keys("Enter \"BUILD\" Enter Enter Enter \"KIT\" Enter \"1\" Enter F10 Esc");
    EXPECT_EQ(AssemblyTranEntry(), 0);
    EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
  }
  const std::vector<TagAssmHeader> builds = All<TagAssmHeader>(kAssemblyHeaderFile);
  ASSERT_EQ(builds.size(), 1u);
  ASSERT_EQ(builds[0].PostedFlag, 'N');

  HookRecorder keys("\"KIT\" Enter Shift+F5 Down \"P2\" Enter \"1\" Enter F10 Esc Esc Enter");
  ProductScreen screen;
  screen.Run(nullptr);
  EXPECT_TRUE(keys.Saw("assembly transaction that is not posted")) << keys.All();
  EXPECT_EQ(Bill(), (std::vector<std::string>{"0:P1=1"}));
}

}  // namespace bomassemblytest

// Setup > Assembly Adjustment through the command runner: a component added
// to an assembly by key script.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "memberbytes.h"
#include "core/codekeys.h"
#include "commandtable.h"
#include "core/datafiletable.h"
#include "filemenu.h"
#include "itemcompany.h"
#include "mastertyped.h"
#include "usersfolder.h"
#include "records/bom_record.h"
#include "records/product_record.h"

namespace assmadjcommandtest {

// A company made by File > New with the accounts a product asks for; KIT
// made an assembly of one NUT by its bill on the product screen, BOLT and
// NUT plain products.
class AssmAdjCommand : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Assembly Company");
    if (HasFatalFailure()) return;
    users::Opened();
    SignedOnAs(kAccessSupervisor, nullptr);
    ASSERT_TRUE(FileMenuRegister());
    for (const char* code : {"KIT", "BOLT", "NUT"}) mastertyped::Product(code, {{kProdFieldDescription, code}});
    mastertyped::Bill("KIT", {{"NUT", "1"}});
    ASSERT_EQ(All<BomComponentRec>(kAssemblyFile).size(), 1u);
  }
};

TEST_F(AssmAdjCommand, AComponentIsInsertedByKeyScript) {
  users::Screens screens("\"BOLT\" Enter Enter Enter Enter \"6\" F10 Esc");
  EXPECT_EQ(MenuCommandRun(kCmdAssemblyAdjustment, ""), 0);
  EXPECT_TRUE(screens.Saw("Assembly Adjustment")) << screens.All();
  // Beside the NUT its bill was made with.
  const auto lines = All<BomComponentRec>(kAssemblyFile);
  ASSERT_EQ(lines.size(), 2u) << screens.All();
  const BomComponentRec* bolt = nullptr;
  for (const BomComponentRec& l : lines)
    if (MemberBytes(l.componentCode) == ItemCodeBytes("BOLT")) bolt = &l;
  ASSERT_NE(bolt, nullptr) << screens.All();
  EXPECT_EQ(MemberBytes(bolt->assemblyCode), ItemCodeBytes("KIT"));
  EXPECT_EQ(bolt->quantity, 6);
}

}  // namespace assmadjcommandtest

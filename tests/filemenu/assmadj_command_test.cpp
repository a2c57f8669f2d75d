// Setup > Assembly Adjustment through the command runner: a component added
// to an assembly by key script.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "memberbytes.h"
#include "core/codekeys.h"
#include "commandtable.h"
#include "core/datafiletable.h"
#include "menucompany.h"
#include "records/bom_record.h"
#include "records/product_record.h"

namespace assmadjcommandtest {

class AssmAdjCommand : public MenuCompany {
 protected:
  void SetUp() override {
    SetUpWith({kAssemblyFile, kAssemblyHeaderFile, kAssemblyLineFile, kProductFile, kServiceFile});
    if (HasFatalFailure()) return;
    for (const char* code : {"KIT", "BOLT"}) {
      TagProduct p{};
      ItemCodeForm(p.code, code);
      p.assemblyFlag = code[0] == 'K' ? 'Y' : 'N';
      p.buyFraction = 1;
      p.activeFlag = kItemActive;
      Insert(kProductFile, p);
    }
  }
};

TEST_F(AssmAdjCommand, AComponentIsInsertedByKeyScript) {
  users::Screens screens("\"BOLT\" Enter Enter Enter Enter \"6\" F10 Esc");
  EXPECT_EQ(MenuCommandRun(kCmdAssemblyAdjustment, ""), 0);
  EXPECT_TRUE(screens.Saw("Assembly Adjustment")) << screens.All();
  const auto lines = All<BomComponentRec>(kAssemblyFile);
  ASSERT_EQ(lines.size(), 1u) << screens.All();
  EXPECT_EQ(MemberBytes(lines[0].assemblyCode), ItemCodeBytes("KIT"));
  EXPECT_EQ(MemberBytes(lines[0].componentCode), ItemCodeBytes("BOLT"));
  EXPECT_EQ(lines[0].quantity, 6);
}

}  // namespace assmadjcommandtest

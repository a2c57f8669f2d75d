// The bill of materials run headless through the product screen's Shift+F5:
// lines saved in order, the component checks, Esc and a failed save leaving
// the stored bill and the assembly flag alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/udflabels.h"
#include "core/udfvalues.h"
#include "maint/bom/bom_screen.h"
#include "maint/product/product_init.h"
#include "maint/product/product_screen.h"
#include "memberbytes.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/bom_record.h"
#include "records/interfacepref_record.h"
#include "screens.h"
#include "usersfolder.h"
#include "itemcompany.h"
#include "mastertyped.h"
#include "records/acctnumber.h"

namespace bomscreentest {

// Builds a company holding products KIT, P1, P2 and NI and a service S1, then drives KIT's bill by
// key script and compares what the files hold afterwards. Run types at the product screen, while
// Bill and Flag read the stored records back, so a check rests on the files and not on what the
// screen showed. Lines stores a starting bill and has to come before Run. What the screens showed
// stays in keys_ until the next script replaces it.
class BomTest : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    // A fatal failure inside the base SetUp returns from that call alone, so it has to be asked
    // about here before more is built on a missing company.
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Bill Test Company");
    if (HasFatalFailure()) return;
    users::Opened();
    for (const char* code : {"KIT", "P1", "P2"}) Product(code);
    // Type "I" is the one refused as Non-Inventory; the default "N" makes a product the bill
    // accepts.
    Product("NI", "I");
    mastertyped::Service("S1", {{kServFieldDescription, "Labour"}});
  }
  void TearDown() override {
    // A test stopped by a failed ASSERT may leave its write fault armed, so it is cleared here
    // before anything else is torn down.
    NxFaultClear();
    CKyUDFSMngr::ResetForTests();
    CompanyFolder::TearDown();
  }
  // A product typed on its screen, of the type its letter gives.
  static void Product(const char* code, const char* type = "N") {
    mastertyped::Product(code, {{kProdFieldDescription, std::string(code) + " item"}, {kProdFieldType, type}});
  }
  // Lines of the assembly's bill typed on its screen, numbered from 0.
  static void Lines(const char* assembly, const std::vector<mastertyped::Component>& lines) {
    mastertyped::Bill(assembly, lines);
  }
  std::vector<std::string> Bill(const char* assembly) {
    std::vector<std::string> out;
    for (const BomComponentRec& l : All<BomComponentRec>(kAssemblyFile))
      if (MemberBytes(l.assemblyCode) == ItemCodeBytes(assembly))
        out.push_back(std::to_string(l.lineNumber) + ":" + ItemCodeShown(l.componentCode) + "=" +
                      std::to_string(int(l.quantity)));
    return out;
  }
  // '?' means no product has the code, which keeps a missing product apart from a flag of 'N'.
  char Flag(const char* code) {
    for (const TagProduct& p : All<TagProduct>(kProductFile))
      if (MemberBytes(p.code) == ItemCodeBytes(code)) return p.assemblyFlag;
    return '?';
  }
  void Run(const std::string& bill) {
    // The closing Esc Esc Enter leaves the screens, so a test passes just the keys meant for the
    // bill.
    keys_ = std::make_unique<HookRecorder>("\"KIT\" Enter Shift+F5 " + bill + " Esc Esc Enter");
    ProductScreen screen;
    screen.Run(nullptr);
  }
  std::unique_ptr<HookRecorder> keys_;
};

TEST_F(BomTest, ThreeLinesSaveInOrderReplacingTheOldBill) {
  Product("OLD");
  Lines("KIT", {{"OLD", "1"}, {"P2", "9"}});
  Run("\"P1\" Enter \"2\" Enter \"S1\" Enter \"1\" Enter \"S1\" Enter \"4\" Enter F10");
  // The typed lines follow the stored ones, taking numbers 2 to 4 after 0 and 1. S1 stands twice:
  // a service may repeat, where a product may not.
  EXPECT_EQ(Bill("KIT"), (std::vector<std::string>{"0:OLD=1", "1:P2=9", "2:P1=2", "3:S1=1", "4:S1=4"}));
  EXPECT_EQ(Flag("KIT"), 'Y');
}

TEST_F(BomTest, NewBillOfThreeLinesNumbersFromZero) {
  Run("\"P1\" Enter \"2\" Enter \"S1\" Enter \"1\" Enter \"P2\" Enter \"3\" Enter F10");
  EXPECT_EQ(Bill("KIT"), (std::vector<std::string>{"0:P1=2", "1:S1=1", "2:P2=3"}));
  EXPECT_EQ(Flag("KIT"), 'Y');
  // The components read while typing stay what they were.
  EXPECT_EQ(Flag("P1"), 'N');
  EXPECT_EQ(Flag("P2"), 'N');
}

TEST_F(BomTest, ComponentsRefusedWithTheirMessages) {
  const struct {
    const char* typed;
    const char* message;
  } cases[] = {
      {"KIT", "cannot be a component of itself"},
      {"NI", "Non-Inventory product cannot be a component"},
      {"NOPE", "not on file as an active product or service"},
  };
  for (const auto& c : cases) {
    Run(std::string("\"") + c.typed + "\" Enter Enter F10");
    EXPECT_TRUE(keys_->Saw(c.message)) << c.typed;
    EXPECT_TRUE(Bill("KIT").empty()) << c.typed;
  }
  // The first P1 is accepted and the second refused, so F10 saves the one good line.
  Run("\"P1\" Enter \"1\" Enter \"P1\" Enter Enter F10");
  EXPECT_TRUE(keys_->Saw("already a component"));
  EXPECT_EQ(Bill("KIT"), (std::vector<std::string>{"0:P1=1"}));
}

// Called from elsewhere than the product screen, the bill still asks for
// the right to change products.
TEST_F(BomTest, WithoutTheProductChangeRightTheBillDoesNotOpen) {
  // The bill is stored before security goes on and CLERK, who is given no rights, signs on.
  Lines("KIT", {{"P1", "2"}});
  users::SecurityOn();
  AddUser("CLERK", "pw", {});
  SignedOnAs(0, "CLERK");
  keys_ = std::make_unique<HookRecorder>("\"P2\" Enter \"1\" Enter F10");
  FileHandle products = company::Opened(kProductFile);
  FileHandle services = company::Opened(kServiceFile);
  FileHandle bills = company::Opened(kAssemblyFile);
  TagProduct kit{};
  char key[nx::kMaxKeyLength] = {};
  ItemCodeForm(key, "KIT");
  ASSERT_EQ(NxRead(nx::kOpGetEqual, products.get(), key, &kit, sizeof kit), 0);
  // Had the bill opened, the waiting keys would have added P2 and the stored lines would differ.
  EXPECT_EQ(EditProdAssm(products.get(), services.get(), bills.get(), &kit, nullptr), kPkStay);
  EXPECT_FALSE(keys_->Saw("Bill of Materials")) << keys_->All();
  EXPECT_EQ(Bill("KIT"), (std::vector<std::string>{"0:P1=2"}));
}

TEST_F(BomTest, TheStoredBillIsShownAsItOpens) {
  Lines("KIT", {{"P1", "2"}, {"S1", "3"}});
  Run("");
  EXPECT_TRUE(keys_->Saw("P1 item")) << keys_->All();
  EXPECT_TRUE(keys_->Saw("Labour")) << keys_->All();
}

TEST_F(BomTest, MissingComponentLoadsBlankAndOthersFollow) {
  Product("GONE");
  Lines("KIT", {{"GONE", "1"}, {"P1", "2"}});
  // No screen deletes a component; an older file's bill may name one gone.
  {
    FileHandle h;
    ASSERT_EQ(h.Open(kProductFile), 0);
    char key[nx::kMaxKeyLength] = {};
    ItemCodeForm(key, "GONE");
    TagProduct p{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &p, sizeof p), 0);
    // No key is passed: the delete goes by the record just read through the same handle.
    ASSERT_EQ(NxWrite(nx::kOpDelete, h.get(), nullptr, &p, sizeof p), 0);
  }
  Run("F10");
  EXPECT_EQ(Bill("KIT"), (std::vector<std::string>{"0:GONE=1", "1:P1=2"}));
}

TEST_F(BomTest, EscAfterEditsChangesNothing) {
  Lines("KIT", {{"P1", "2"}});
  Run("\"P2\" Enter \"5\" Enter Esc Enter");
  EXPECT_EQ(Bill("KIT"), (std::vector<std::string>{"0:P1=2"}));
  EXPECT_EQ(Flag("KIT"), 'Y');
}

TEST_F(BomTest, FailedInsertLeavesTheOldBillAndFlag) {
  Lines("KIT", {{"P1", "2"}});
  // The old line goes, then the third insert fails.
  ASSERT_EQ(NxFaultSet("ZORASSM.DB", nx::kFaultWrite, 4, nx::kDiskFull), 0);
  Run("\"P2\" Enter \"1\" Enter \"S1\" Enter \"1\" Enter F10 Esc Enter");
  NxFaultClear();
  EXPECT_EQ(Bill("KIT"), (std::vector<std::string>{"0:P1=2"}));
  EXPECT_EQ(Flag("KIT"), 'Y');
}

TEST_F(BomTest, DeletingTheBillLeavesFlagsN) {
  Lines("KIT", {{"P1", "2"}});
  Run("F6 Left Enter");
  EXPECT_TRUE(Bill("KIT").empty());
  // Typing the bill had set the flag to 'Y', so 'N' shows that the deletion reset it.
  EXPECT_EQ(Flag("KIT"), 'N');
  for (const TagProduct& p : All<TagProduct>(kProductFile))
    if (std::string(p.code) == "KIT") {
      EXPECT_EQ(p.kitFlag, 'N');
    }
}

}  // namespace bomscreentest

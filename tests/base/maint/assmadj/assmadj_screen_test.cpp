// The assembly adjustment run headless over four bills: A holds X twice and
// W, B and D hold Y, C holds X but is no assembly. Insert, Delete and Replace
// with their questions, the range, the refusals, and a failed write stopping
// the walk with the assembly it hit left whole.
#include "core/codekeys.h"
#include "maint/assmadj/assmadj_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "builders.h"
#include "core/datafiletable.h"
#include "memberbytes.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "records/assembly_record.h"
#include "bookscheck.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "core/sessiondates.h"
#include "posting/assembly/assembly_fly.h"
#include "records/bom_record.h"
#include "records/product_record.h"
#include "screens.h"
#include "usersfolder.h"
#include "core/filehandle.h"
#include "itemcompany.h"
#include "mastertyped.h"

namespace assmadjtest {

using Bill = std::vector<std::string>;

class AssmAdj : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Assembly Test Company");
    if (HasFatalFailure()) return;
    users::Opened();
    for (const char* code : {"A", "B", "C", "D", "W", "X", "Y", "Z"}) Product(code);
    Product("NI", "I");
    mastertyped::Bill("A", {{"X", "1"}, {"W", "1"}});
    // A component twice in one bill (the bill screen merges them), as an
    // older file may hold it.
    Insert(kAssemblyFile, build::BomLine("A", 2, "X", 3));
    mastertyped::Bill("B", {{"Y", "1"}});
    mastertyped::Bill("C", {{"X", "1"}});
    mastertyped::Bill("D", {{"Y", "4"}});
    // A bill whose product is not marked an assembly, as an older file may
    // hold it: the adjustment passes it by.
    TagProduct c = Stored("C");
    c.assemblyFlag = 'N';
    FileHandle h;
    ASSERT_EQ(h.Open(kProductFile), 0);
    TagProduct now{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), c.code, &now, sizeof now), 0);
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &c, sizeof c), 0);
  }
  void TearDown() override {
    NxFaultClear();
    CompanyFolder::TearDown();
  }
  // A product typed on its screen, of the type its letter gives.
  static void Product(const char* code, const char* type = "N") {
    mastertyped::Product(code, {{kProdFieldDescription, std::string(code) + " item"}, {kProdFieldType, type}});
  }
  // An assembly of one A built through the routines the assembly screens
  // call (those screens are not linked into this program): its number
  // reserved and its lines written, then posted or deleted when so given.
  static void Built(const char* reference, bool post, bool remove) {
    company::OpenedFiles f({kAssemblyFile, kAssemblyHeaderFile, kAssemblyLineFile, kFileGnrl, kAcctFile,
                            kGLHeaderFile, kGLLineFile, kJournalFile, kProductFile, kServiceFile});
    const AssmFlyFiles files{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9]};
    PeriodsPref periods{};
    ASSERT_EQ(PrefRead(f[3], &periods), 0);
    TagAssmHeader h{};
    ASSERT_TRUE(AssmTranNumberNext(files.gnrl, true, h.TranNumber));
    ItemCodeForm(h.AssemblyCode, "A");
    std::snprintf(h.Reference, sizeof h.Reference, "%s", reference);
    h.TranDate = SessionWorkingDate();
    h.PeriodDate = PeriodDateOfDate(h.TranDate, &periods);
    h.Quantity = 1;
    h.BuyFraction = 1;
    h.Direction = kAssmDirectionAssemble;
    std::vector<uint32_t> positions;
    int16_t next = 0;
    ASSERT_EQ(AssmFlyBuild(files, &h, &positions, &next), 0);
    NxUnlock(nx::kOpUnlockAll, files.products, 0);
    if (post) {
      ASSERT_EQ(AssmFlyPost(files, &h), kAssmFlyPosted);
    }
    if (remove) {
      ASSERT_EQ(AssmFlyDelete(files, &h), 0);
    }
    NxUnlock(nx::kOpUnlockAll, files.products, 0);
  }
  Bill Of(const char* assembly) {
    Bill out;
    for (const BomComponentRec& l : All<BomComponentRec>(kAssemblyFile))
      if (MemberBytes(l.assemblyCode) == ItemCodeBytes(assembly))
        out.push_back(std::to_string(l.lineNumber) + ":" + ItemCodeShown(l.componentCode) + "=" +
                      std::to_string(int(l.quantity)));
    return out;
  }
  TagProduct Stored(const char* code) {
    for (const TagProduct& p : All<TagProduct>(kProductFile))
      if (MemberBytes(p.code) == ItemCodeBytes(code)) return p;
    return TagProduct{};
  }
  void Run(const std::string& keys) {
    keys_ = std::make_unique<ScreenRecorder>(keys);
    EXPECT_EQ(EditAssmAdj(), 0);
  }
  const Bill kA{"0:X=1", "1:W=1", "2:X=3"};
  const Bill kC{"0:X=1"};
  std::unique_ptr<ScreenRecorder> keys_;
};

// Component, Insert, a blank range, the quantity.
std::string InsertKeys(const char* component, const char* quantity) {
  return std::string("\"") + component + "\" Enter Enter Enter Enter \"" + quantity + "\" F10";
}

TEST_F(AssmAdj, InsertAsksWhereTheComponentIsAndAddsItAfterTheLastLineElsewhere) {
  Run(InsertKeys("X", "2") + " \"N\" F10");
  EXPECT_TRUE(keys_->Saw("Component on File")) << keys_->All();
  EXPECT_EQ(Of("A"), kA);
  EXPECT_EQ(Of("B"), (Bill{"0:Y=1", "1:X=2"}));
  EXPECT_EQ(Of("C"), kC);
  EXPECT_EQ(Of("D"), (Bill{"0:Y=4", "1:X=2"}));

  // A, B and D hold X now: three questions, Yes, No, Yes.
  Run(InsertKeys("X", "5") + " F10 \"N\" F10 F10");
  EXPECT_EQ(Of("A"), (Bill{"0:X=5", "1:W=1", "2:X=3"}));
  EXPECT_EQ(Of("B"), (Bill{"0:Y=1", "1:X=2"}));
  EXPECT_EQ(Of("C"), kC);
  EXPECT_EQ(Of("D"), (Bill{"0:Y=4", "1:X=5"}));
}

TEST_F(AssmAdj, AnAssemblyIsNeverInsertedIntoItsOwnBill) {
  Run(InsertKeys("B", "1"));
  EXPECT_EQ(Of("A"), (Bill{"0:X=1", "1:W=1", "2:X=3", "3:B=1"}));
  EXPECT_EQ(Of("B"), (Bill{"0:Y=1"}));
  EXPECT_EQ(Of("C"), kC);
}

TEST_F(AssmAdj, DeleteRemovesOnlyTheFirstLineOfTheComponent) {
  Run("\"X\" Enter \"D\" Enter Enter Enter F10");
  EXPECT_EQ(Of("A"), (Bill{"1:W=1", "2:X=3"})) << keys_->All();
  EXPECT_EQ(Of("C"), kC);
  EXPECT_EQ(Stored("A").assemblyFlag, 'Y');
}

TEST_F(AssmAdj, DeletingTheOnlyLineLeavesNoAssembly) {
  Run("\"Y\" Enter \"D\" Enter \"B\" Enter \"B\" Enter F10");
  EXPECT_TRUE(Of("B").empty()) << keys_->All();
  EXPECT_EQ(Stored("B").assemblyFlag, 'N');
  EXPECT_EQ(Stored("B").kitFlag, 'N');
  EXPECT_EQ(Of("D"), (Bill{"0:Y=4"})) << "outside the range";
  EXPECT_EQ(Stored("D").assemblyFlag, 'Y');
}

TEST_F(AssmAdj, ReplaceKeepsTheLineNumberOrMergesIntoTheReplacement) {
  Run("\"Y\" Enter \"R\" Enter Enter Enter \"Z\" Enter \"6\" F10");
  EXPECT_EQ(Of("B"), (Bill{"0:Z=6"})) << keys_->All();
  EXPECT_EQ(Of("D"), (Bill{"0:Z=6"}));
  EXPECT_EQ(Of("A"), kA);

  // A holds W already: Yes leaves W's line with the new quantity and the
  // first X line gone.
  Run("\"X\" Enter \"R\" Enter Enter Enter \"W\" Enter \"7\" F10 F10");
  EXPECT_EQ(Of("A"), (Bill{"1:W=7", "2:X=3"})) << keys_->All();
  EXPECT_EQ(Of("C"), kC);
  Run("\"X\" Enter \"R\" Enter Enter Enter \"W\" Enter \"8\" F10 \"N\" F10");
  EXPECT_EQ(Of("A"), (Bill{"1:W=7", "2:X=3"})) << "No leaves it";
}

TEST_F(AssmAdj, RefusalsWriteNothing) {
  const struct {
    const char* keys;
    int message;
  } cases[] = {
      {"\"X\" Enter Enter \"X\" Enter \"Z\" Enter \"1\" F10", kMsgAssmAdjNoAssembly},  // no assembly from X to Z
      {"\"X\" Enter Enter Enter Enter F10", kMsgAssmAdjQuantityZero},
      {"\"NOPE\" Enter", kMsgAssmAdjNotOnFile},
      {"\"NI\" Enter", kMsgAssmAdjNonInventory},
      {"Enter", kMsgAssmAdjCodeBlank},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Run(c.keys);
    EXPECT_TRUE(keys_->SawMessage(c.message)) << keys_->All();
    EXPECT_EQ(Of("A"), kA);
    EXPECT_EQ(Of("B"), (Bill{"0:Y=1"}));
  }
}

TEST_F(AssmAdj, AnUnpostedAssemblyTransactionKeepsTheScreenShut) {
  // Enough of A's components for the posting.
  mastertyped::Stock("X", "4", "1");
  mastertyped::Stock("W", "1", "1");
  Built("R1", true, false);
  Built("R2", false, true);
  Run(InsertKeys("Z", "1"));
  EXPECT_FALSE(keys_->SawMessage(kMsgAssmAdjPending));
  EXPECT_EQ(Of("B"), (Bill{"0:Y=1", "1:Z=1"})) << "posted and deleted ones do not count";

  Built("R3", false, false);
  Run(InsertKeys("W", "1"));
  EXPECT_TRUE(keys_->SawMessage(kMsgAssmAdjPending)) << keys_->All();
  EXPECT_FALSE(keys_->Saw("Assembly Adjustment")) << keys_->All();
  EXPECT_EQ(Of("B"), (Bill{"0:Y=1", "1:Z=1"}));
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(AssmAdj, AFailedWriteStopsTheWalkAndLeavesThatAssemblyWhole) {
  // A's update is the first write, B's insert the second.
  ASSERT_EQ(NxFaultSet("ZORASSM.DB", nx::kFaultWrite, 2, nx::kDiskFull), 0);
  Run(InsertKeys("X", "2") + " F10");
  NxFaultClear();
  EXPECT_EQ(Of("A"), (Bill{"0:X=2", "1:W=1", "2:X=3"})) << keys_->All();
  EXPECT_EQ(Of("B"), (Bill{"0:Y=1"}));
  EXPECT_EQ(Of("D"), (Bill{"0:Y=4"})) << "the walk stopped";

  // The bill and the product's flags go together.
  ASSERT_EQ(NxFaultSet("ZORPROD.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  Run("\"Y\" Enter \"D\" Enter \"B\" Enter \"B\" Enter F10");
  NxFaultClear();
  EXPECT_EQ(Of("B"), (Bill{"0:Y=1"})) << keys_->All();
  EXPECT_EQ(Stored("B").assemblyFlag, 'Y');
}

TEST_F(AssmAdj, RefusedWithoutTheRightToItsCommand) {
  users::SecurityOn();
  AddUser("CLERK", "pw", {});
  SignedOnAs(0, "CLERK");
  Run(InsertKeys("Z", "1"));
  EXPECT_FALSE(keys_->Saw("Assembly Adjustment")) << keys_->All();
  EXPECT_EQ(Of("B"), (Bill{"0:Y=1"}));
}

}  // namespace assmadjtest

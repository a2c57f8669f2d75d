// Transaction Viewing: the journal lines listed and one removed from the
// list with its header, No changing nothing, the file-status counts after
// the list, and the function reached from the utilities screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "builders.h"
#include "commandtable.h"
#include "core/datafiletable.h"
#include "core/filestatus.h"
#include "gnrlfile.h"
#include "menucompany.h"
#include "nexdb/nexdb.h"
#include "peer.h"
#include "records/gltran_record.h"
#include "utilities/tranview.h"
#include "utilities/utility_screen.h"

namespace tranviewscreentest {

class TranView : public MenuCompany {
 protected:
  void SetUp() override {
    SetUpWith({kGLHeaderFile, kGLLineFile, kCashHeaderFile, kCashLineFile, kOIFileReceivables, kOIFilePayables});
    if (HasFatalFailure()) return;
    Put(gnrlfile::TwelvePeriods(2024));
    TagGLHeader h{};
    std::memcpy(h.journalCode, "GJ    ", 6);
    std::memcpy(h.transNumber, "         1", 10);
    std::memcpy(h.reference, "RENT-MAR", 8);
    Insert(kGLHeaderFile, h);
    TagLedgerDetail d{};
    std::memcpy(d.journalCode, h.journalCode, sizeof d.journalCode);
    std::memcpy(d.transNumber, h.transNumber, sizeof d.transNumber);
    std::memcpy(d.account, "6100", 4);
    d.amount = 1200;
    Insert(kGLLineFile, d);
    ASSERT_EQ(FileStatusCheck(nullptr), 1);
  }
  void TearDown() override {
    FileStatusRelease();
    MenuCompany::TearDown();
  }
  static int32_t Count(int file) {
    FileStatusEntry e{};
    return FileStatusGet(file, &e) ? e.records : -2;
  }
};

TEST_F(TranView, NoKeepsTheLineAndYesTakesItWithItsHeader) {
  {
    users::Screens screens("F6 \"n\" Esc");
    EXPECT_EQ(TranViewFileDispatch(kGLLineFile), 0);
    EXPECT_TRUE(screens.SawMessage(kMsgViewRemoveLine)) << screens.All();
    EXPECT_TRUE(screens.Saw("6100")) << screens.All();
  }
  EXPECT_EQ(All<TagLedgerDetail>(kGLLineFile).size(), 1u);
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 1u);
  users::Screens screens("F6 Enter Esc");
  EXPECT_EQ(TranViewFileDispatch(kGLLineFile), 0);
  EXPECT_TRUE(All<TagLedgerDetail>(kGLLineFile).empty()) << screens.All();
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
  EXPECT_EQ(Count(kGLLineFile), 0);
  EXPECT_EQ(Count(kGLHeaderFile), 0);
}

TEST_F(TranView, FunctionFourOfTheUtilitiesListsTheJournalEntries) {
  users::Screens screens("\"" + std::to_string(int(kGLHeaderFile)) + "\" Tab \"T\" F10 F6 Enter Esc Esc");
  EXPECT_EQ(MenuCommandRun(kCmdFileUtilities, ""), 0);
  EXPECT_TRUE(screens.Saw("RENT-MAR")) << screens.All();
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty()) << screens.All();
  EXPECT_TRUE(All<TagLedgerDetail>(kGLLineFile).empty());
  users::Screens other("\"22\" Tab \"T\" F10 Enter Esc");
  EXPECT_EQ(MenuCommandRun(kCmdFileUtilities, ""), 0);
  EXPECT_TRUE(other.SawMessage(kMsgViewNotListed)) << other.All();
}

// Without the system's flag 0 the family's files open exclusive: another
// process holding the header file gets its status and no list.
TEST_F(TranView, AHeaderFileOpenElsewhereIsReportedAndNothingListed) {
  const std::string path = FilePath(kGLHeaderFile);
  NxIdle();
  Peer peer([path](Peer& self) {
    int16_t h = 0;
    PEER_CHECK(NxOpen(&h, path.c_str(), nx::kModeNormal) == 0);
    self.Send('o');
    self.Recv(30000);
    return 0;
  });
  ASSERT_EQ(peer.Recv(), 'o');
  corefiles::Reports().clear();
  users::Screens screens("Enter Esc");
  EXPECT_EQ(TranViewFileDispatch(kGLLineFile), 0);
  bool locked = false;
  for (const auto& r : corefiles::Reports()) locked = locked || r.status == nx::kFileLocked;
  EXPECT_TRUE(locked) << screens.All();
  EXPECT_FALSE(screens.Saw("6100")) << screens.All();
  peer.Send('x');
  EXPECT_EQ(peer.Join(), 0);
  EXPECT_EQ(All<TagLedgerDetail>(kGLLineFile).size(), 1u);
}

}  // namespace tranviewscreentest

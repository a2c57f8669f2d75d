// The time-billing company links over the substitute link libraries: the
// first link added is active, the list's choosing, adding and deleting with
// their refusals, and the start without the list.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "company.h"
#include "filenew.h"
#include "inventory/timebill_link.h"
#include "links/chrolink.h"
#include "nexdb/nexdb.h"
#include "run.h"
#include "screens.h"

namespace timebilllinktest {

namespace fs = std::filesystem;

// A company made by File > New linked through the substitute libraries
// (session 3), with a time-billing folder made by their tool.
class LinkTest : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Time Billing Test Company");
    if (HasFatalFailure()) return;
    ChrolinkFolderSet(VANTREL_TIMELINK_DIR);
    ASSERT_EQ(ChrolinkLoad(0, 0), 0) << ChrolinkLoadError();
    tb_ = dir_ + "/TB";
    const testrun::Result r = testrun::Run({VANTREL_PROG_DIR "/ctfolder", tb_});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ChrolinkReset();
    ASSERT_EQ(CLDbConnect(3, dir_.c_str(), dir_.c_str(), 0), 0);
  }
  void TearDown() override {
    ChrolinkRelease();
    ChrolinkReset();
    ChrolinkUnload();
    ChrolinkFolderSet(nullptr);
    CompanyFolder::TearDown();
  }
  int16_t Links() { return CLDbGetHandle(0); }
  // The links on file, in name order.
  std::vector<CtCompanyLink> OnFile() {
    std::vector<CtCompanyLink> out;
    char key[64] = {};
    CtCompanyLink link{};
    for (int st = NxRead(nx::kOpGetFirst, Links(), key, &link, sizeof link); st == 0;
         st = NxRead(nx::kOpGetNext, Links(), key, &link, sizeof link))
      out.push_back(link);
    return out;
  }
  // A link as the add screen stores it once its checks pass: the first one
  // active, the others not.
  void Add(const char* name, const std::string& folder) {
    ASSERT_EQ(CtCompanyLinkInsert(Links(), name, folder.c_str()), 0);
  }
  // A link written as it stands, for a state no screen leaves.
  void Put(const char* name, char status, const std::string& folder) {
    CtCompanyLink link{};
    link.status = status;
    std::strncpy(link.name, name, sizeof link.name - 1);
    std::memcpy(link.folder, folder.data(), folder.size());
    ASSERT_EQ(CLDbModifyCID(nx::kOpInsert, &link), 0);
  }
  std::string tb_;
};

std::string Name(const CtCompanyLink& l) { return l.name; }
std::string Folder(const CtCompanyLink& l) { return std::string(l.folder, strnlen(l.folder, sizeof l.folder)); }

TEST_F(LinkTest, TheFirstLinkAddedIsActiveTheNextNotAndAFolderTooLongIsRefused) {
  EXPECT_EQ(CtCompanyLinkInsert(Links(), "First", (tb_ + "   ").c_str()), 0);
  EXPECT_EQ(CtCompanyLinkInsert(Links(), "Second", tb_.c_str()), 0);
  EXPECT_NE(CtCompanyLinkInsert(Links(), "Third", std::string(41, 'x').c_str()), 0);
  const std::vector<CtCompanyLink> links = OnFile();
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(Name(links[0]), "First");
  EXPECT_EQ(links[0].status, 'A');
  EXPECT_EQ(Folder(links[0]), tb_) << "trailing blanks cut";
  EXPECT_EQ(links[1].status, 'N');
}

TEST_F(LinkTest, TheAddScreenRefusesABlankOrEmptyFolderAndAddsAGoodOne) {
  {
    ScreenRecorder keys("\"Acme\" Enter F10 Enter \"" + dir_ + "\" F10 Enter Esc Enter");
    EXPECT_EQ(CtCompanyLinkCreate(Links(), nullptr, nullptr), 27);
    EXPECT_TRUE(keys.SawMessage(kMsgCtFolderBlank)) << keys.All();
    EXPECT_TRUE(keys.SawMessage(kMsgCtNoDatabase)) << keys.All();
    EXPECT_TRUE(OnFile().empty());
  }
  char name[20] = {}, folder[41] = {};
  ScreenRecorder keys("\"Acme\" Enter \"" + tb_ + "\" F10");
  EXPECT_EQ(CtCompanyLinkCreate(Links(), name, folder), 0) << keys.All();
  EXPECT_STREQ(name, "Acme");
  EXPECT_EQ(std::string(folder), tb_);
  ASSERT_EQ(OnFile().size(), 1u);
  EXPECT_EQ(OnFile()[0].status, 'A');
}

TEST_F(LinkTest, AFolderChosenLongerThanTheFieldIsRefusedNotCut) {
  const std::string longer = dir_ + "/ZZ" + std::string(30, 'z');
  fs::create_directories(longer);
  // The choice starts in the company folder: the take line, "..", TB, ZZ...
  ScreenRecorder keys("\"Acme\" Enter F5 Down Down Down Enter Enter Enter F10 Enter Esc Enter");
  EXPECT_EQ(CtCompanyLinkCreate(Links(), nullptr, nullptr), 27);
  EXPECT_TRUE(keys.SawMessage(kMsgCtFolderTooLong)) << keys.All();
  EXPECT_TRUE(keys.SawMessage(kMsgCtFolderBlank)) << "the field kept nothing of it\n" << keys.All();
  EXPECT_TRUE(OnFile().empty());
}

TEST_F(LinkTest, FromStartAnActiveLinkWithItsDatabaseIsTakenWithoutTheList) {
  Add("Acme", tb_);
  ScreenRecorder keys("Esc");
  EXPECT_EQ(CtCompanySelect(1), 1);
  EXPECT_EQ(keys.Waits(), 0u) << keys.All();
  EXPECT_EQ(std::string(CLDbGetCIDPath()), tb_);
}

TEST_F(LinkTest, FromStartWithoutLinksTheListAddsOneAtOnceAndItIsChosen) {
  ScreenRecorder keys("\"Acme\" Enter \"" + tb_ + "\" F10 Enter");
  EXPECT_EQ(CtCompanySelect(1), 1) << keys.All();
  EXPECT_TRUE(keys.Saw("Add Company Link")) << keys.All();
  EXPECT_TRUE(keys.Saw("Active")) << keys.All();
  ASSERT_EQ(OnFile().size(), 1u);
  EXPECT_EQ(OnFile()[0].status, 'A');
  EXPECT_EQ(std::string(CLDbGetCIDPath()), tb_);
}

TEST_F(LinkTest, AnActiveLinkWhoseFolderLostItsDatabaseCannotBeChosen) {
  Add("Gone", tb_);
  fs::remove_all(tb_);
  ScreenRecorder keys("Esc");
  EXPECT_EQ(CtCompanySelect(1), 0);
  EXPECT_TRUE(keys.SawMessage(kMsgCtNoDatabase)) << keys.All();
}

TEST_F(LinkTest, TheActiveLinkStaysDeletingTheLastSwitchesF6Off) {
  Add("Acme", tb_);
  Add("Barton", tb_);
  ASSERT_EQ(CLDbReadActiveCID(), 0);
  {
    ScreenRecorder keys("F6 Enter Down F6 Enter Esc");
    EXPECT_EQ(CtCompanySelect(0), 0);
    EXPECT_TRUE(keys.SawMessage(kMsgCtActiveLink)) << keys.All();
  }
  ASSERT_EQ(OnFile().size(), 1u);
  EXPECT_EQ(Name(OnFile()[0]), "Acme");
  // A lone link not active can go; F6 leaves the key bar with it. The screen
  // never deletes the active link, so only the link's own files hold one.
  ASSERT_EQ(CLDbModifyCID(nx::kOpDelete, &OnFile()[0]), 0);
  Put("Corvid", 'N', tb_);
  ScreenRecorder keys("F6 Enter Esc");
  EXPECT_EQ(CtCompanySelect(0), 0);
  EXPECT_TRUE(OnFile().empty());
  ASSERT_FALSE(keys.Seen().empty());
  EXPECT_NE(keys.Seen().front().find("F6"), std::string::npos) << keys.Seen().front();
  EXPECT_EQ(keys.Seen().back().find("F6"), std::string::npos) << keys.Seen().back();
}

TEST_F(LinkTest, WhileDetailsAreStoredOnlyTheCurrentLinkMayBeChosen) {
  Add("Acme", tb_);
  Add("Barton", tb_);
  ASSERT_EQ(CLDbReadActiveCID(), 0);
  char header[324] = {};
  CLDbCreatePrimaryIndex(header, "AP", "100");
  CLDbSetSlipHeader(header);
  // A detail the time-billing program left behind: none of this program's screens writes one.
  char detail[249] = {};
  ASSERT_EQ(CLDbModifySlipDetail(2, CLDbGetSlipHeader(), detail), 0);
  ASSERT_NE(CLDbSlipDetailsExist(), 0);
  ScreenRecorder keys("Down Enter Enter Up Enter");
  EXPECT_EQ(CtCompanySelect(0), 1) << keys.All();
  EXPECT_TRUE(keys.SawMessage(kMsgCtDetailsStored)) << keys.All();
  EXPECT_EQ(OnFile()[0].status, 'A');
  EXPECT_EQ(OnFile()[1].status, 'N');
}

}  // namespace timebilllinktest

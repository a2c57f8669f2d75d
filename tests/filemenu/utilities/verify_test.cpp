// Verify in the file utilities: which files it takes, the dispatch to each
// family, and the screen's run over a group through command 116.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "commandtable.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filestatus.h"
#include "core/statuswin.h"
#include "filemenu.h"
#include "filenew.h"
#include "usersfolder.h"
#include "nexdb/nexdb.h"
#include "records/gltran_record.h"
#include "utilities/utility_screen.h"
#include "utilities/verify.h"

namespace verifyscreentest {

// A test points this at a vector of its own before it sets the hook; while it is null Row keeps
// nothing. TearDown clears it, because that vector is gone once the test body returns.
std::vector<std::string>* g_rows = nullptr;

// Only texts of row 1 are kept, and a text equal to the last one kept is dropped, so redrawing the
// same file adds one entry: A, A, B, A is stored as A, B, A.
void Row(int row, const char* text) {
  if (g_rows && row == 1 && text && *text && (g_rows->empty() || g_rows->back() != text)) g_rows->push_back(text);
}

// A company made by File > New, a supervisor signed on.
class VerifyScreen : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    // A failed ASSERT in a called function returns from that function only, so each step that can
    // fail this way is followed by this check before the next one builds on it.
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Verify Company");
    if (HasFatalFailure()) return;
    users::Opened();
    SignedOnAs(kAccessSupervisor, nullptr);
    ASSERT_TRUE(FileMenuRegister());
    ASSERT_EQ(FileStatusCheck(nullptr), 1);
    FileStatusCopyLoad();
    FileStatusCopy(const_cast<FileStatusEntry*>(FileStatusCopyEntries()));
  }
  void TearDown() override {
    // The hook goes before the vector and the folder, so nothing shown during the rest of the
    // teardown reaches Row.
    StatusWindowSetHook(nullptr);
    g_rows = nullptr;
    FileStatusRelease();
    CompanyFolder::TearDown();
  }
  // Planted: a ledger header whose lines are gone, the fault verified.
  static void JournalHeaderWithoutLines() {
    TagGLHeader h{};
    // Both copies fill their key fields to the last byte without a terminator; the number is
    // right-justified, nine blanks and a 7.
    std::memcpy(h.journalCode, "GJ    ", 6);
    std::memcpy(h.transNumber, "         7", 10);
    Insert(kGLHeaderFile, h);
  }
};

TEST_F(VerifyScreen, OnlyHeaderAndOpenItemFilesAreVerified) {
  const struct {
    int file;
    int supported;
    int message;  // 0: none
  } cases[] = {
      {kOIFilePayables, 1, 0},         {kPayHeaderFile, 1, 0},      {kOIFileReceivables, 1, 0},
      {kRecHeaderFile, 1, 0},          {kAssemblyHeaderFile, 1, 0}, {kCashHeaderFile, 1, 0},
      {kGLHeaderFile, 1, 0},           {kDocInvoiceHeaderFile, 1, 0}, {kDocOrderHeaderFile, 1, 0},
      {kDocReceivingHeaderFile, 1, 0}, {kPayLineFile, 0, 595},      {kRecLineFile, 0, 595},
      {kAssemblyLineFile, 0, 595},     {kCashLineFile, 0, 595},     {kGLLineFile, 0, 595},
      {kDocInvoiceLineFile, 0, 595},   {kDocOrderLineFile, 0, 595}, {kDocReceivingLineFile, 0, 595},
      {kCustomerFile, 0, 593},         {kFileGnrl, 0, 593},
  };
  for (const auto& c : cases) {
    // A new recorder for each case, so a 595 left by an earlier file cannot satisfy this one.
    users::Screens screens("Enter");
    EXPECT_EQ(VerifyFileSupported(c.file, 1), c.supported) << c.file;
    if (c.message) {
      EXPECT_TRUE(screens.SawMessage(c.message)) << c.file << "\n" << screens.All();
    }
    // With 0 as the second argument the answer has to be the same; only the result is checked
    // here, not what was shown.
    EXPECT_EQ(VerifyFileSupported(c.file, 0), c.supported) << c.file;
  }
  users::Screens screens("Enter");
  int cancel = 0;
  EXPECT_EQ(VerifyFileDispatch(nullptr, kGLLineFile, &cancel), -1);
  EXPECT_TRUE(screens.SawMessage(595)) << screens.All();
}

TEST_F(VerifyScreen, ALineFileOnTheScreenShowsItsMessageAndNothingRuns) {
  JournalHeaderWithoutLines();
  users::Screens screens("\"26\" Tab \"V\" F10 Enter Esc");
  EXPECT_EQ(MenuCommandRun(kCmdFileUtilities, ""), 0);
  EXPECT_TRUE(screens.SawMessage(595)) << screens.All();
  EXPECT_FALSE(screens.SawMessage(kMsgVerifyComplete)) << screens.All();
  // The planted header is the proof that nothing ran: the group run below removes the same header.
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 1u);
}

TEST_F(VerifyScreen, AGroupRunsEveryFamilyInOrderAndEndsWithItsMessage) {
  JournalHeaderWithoutLines();
  // Each family shows its line file after its header file; the rebuilds end
  // on their open-item files.
  std::vector<std::string> order;
  for (int file : {kGLLineFile, kDocInvoiceLineFile, kDocReceivingLineFile, kDocOrderLineFile, kCashLineFile,
                   kAssemblyLineFile, kRecLineFile, kPayLineFile, kOIFileReceivables, kOIFilePayables})
    order.push_back(UtilityFileDescription(file));
  std::vector<std::string> rows;
  g_rows = &rows;
  StatusWindowSetHook(&Row);
  // Esc closes the journal's Message Log preview, Enter the end message.
  users::Screens screens("\"A\" Tab \"V\" F10 Esc Enter Esc");
  EXPECT_EQ(MenuCommandRun(kCmdFileUtilities, ""), 0);
  EXPECT_TRUE(screens.SawMessage(kMsgVerifyComplete)) << screens.All();
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
  // Trailing blanks are cut so the rows compare equal to the plain descriptions. A row of blanks
  // only becomes empty, since npos + 1 is 0.
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  auto at = rows.begin();
  for (const std::string& want : order) {
    // Each search starts where the last one matched, so other rows may stand between the wanted
    // ones, but a family shown too early is not found and fails the test.
    at = std::find(at, rows.end(), want);
    ASSERT_NE(at, rows.end()) << "[" << want << "] " << ::testing::PrintToString(rows);
  }
}

}  // namespace verifyscreentest

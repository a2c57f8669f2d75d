// vantrel with the substitute time-billing link libraries in its program
// folder: it binds them at start, frees them at exit, and the menus reach
// the work that asks the link.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "buildpaths.h"
#include "hostprog.h"
#include "links/chrolink.h"
#include "records/recpay_record.h"
#include "run.h"

namespace timelinktest {

namespace fs = std::filesystem;

class TimeLink : public hostprog::CompanyTest {
 protected:
  TimeLink() : CompanyTest("tlink") {}
  void Lay(const char* library) {
    fs::remove(prog_ + "/" + library);  // a build that lays them links them in already
    fs::copy_file(std::string(VANTREL_BUILD_DIR "/timelink/") + library, prog_ + "/" + library);
  }
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }
};

TEST_F(TimeLink, StartsAndEndsWithTheLibrariesAndReachesTheLinkFromTheMenus) {
  Lay("KYCTLINK.so");
  Lay("CTDBAP32.so");
  const struct {
    const char* script;
    const char* shown;
  } cases[] = {
      {"Alt+F", "File"},
      {"Alt+T End Up Up Enter", "Post Cash Transactions"},
      {"Alt+T End Enter", "There are no transactions in Vantrel Accounting"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const testrun::Result r = Keys(c.script);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("time-billing link"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
  }
}

TEST_F(TimeLink, AnUnusableLibraryIsNamedAndTheProgramRunsWithoutTheLink) {
  fs::remove(prog_ + "/KYCTLINK.so");
  fs::copy_file(VANTREL_SOURCE_DIR "/inc/chrolink.h", prog_ + "/KYCTLINK.so");
  const testrun::Result r = Keys("Alt+F");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("time-billing link: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("KYCTLINK.so"), std::string::npos) << r.err;
  // A link command names the library on the screen, not "nothing to allocate".
  const testrun::Result alloc = Keys("Alt+T End Enter");
  EXPECT_EQ(alloc.exitCode, 0) << alloc.err;
  EXPECT_NE(alloc.out.find("The time-billing link cannot be used"), std::string::npos) << alloc.out;
  EXPECT_NE(alloc.out.find("KYCTLINK.so"), std::string::npos) << alloc.out;
  EXPECT_EQ(alloc.out.find("There are no transactions"), std::string::npos) << alloc.out;
  // So do the other screens that reach the link: the entry screens go on
  // without it once the box is closed.
  const struct {
    const char* script;
    const char* after;  // shown once the box is closed, or null
  } entries[] = {
      {"Alt+T Down Down Enter", " Payables Transactions "},
      {"Alt+T Down*6 Enter", " Checks "},
      {"Alt+T End Up Up Enter", nullptr},
  };
  for (const auto& e : entries) {
    SCOPED_TRACE(e.script);
    const testrun::Result named = Keys(e.script);
    EXPECT_EQ(named.exitCode, 0) << named.err;
    EXPECT_NE(named.out.find("The time-billing link cannot be used"), std::string::npos) << named.out;
    EXPECT_NE(named.out.find("KYCTLINK.so"), std::string::npos) << named.out;
    if (!e.after) continue;
    const testrun::Result after = Keys(std::string(e.script) + " Enter");
    EXPECT_NE(after.out.find(e.after), std::string::npos) << after.out;
  }
}

// The allocation from the menus, on the slip of a payables invoice typed on
// its screen with the ledger on line; the libraries are reached in-process
// to read the details back.
class TimeBillingWalk : public TimeLink {
 protected:
  void SetUp() override {
    TimeLink::SetUp();
    if (HasFatalFailure()) return;
    Lay("KYCTLINK.so");
    Lay("CTDBAP32.so");
    tb_ = dir_ + "/TB";
    ASSERT_TRUE(LedgerOnLine());
    // The vendor on its own screen, with the shipped tax code and terms.
    const testrun::Result vendor =
        Keys("Alt+E \"v\" \"ACE\" Enter \"Ace Supply\" F10 Enter \"STAX\" Enter \"DUE\" F10 Esc");
    ASSERT_EQ(vendor.exitCode, 0) << vendor.err;
    ChrolinkFolderSet(prog_.c_str());
    ASSERT_EQ(ChrolinkLoad(0, 0), 0) << ChrolinkLoadError();
  }
  void TearDown() override {
    CLDbDisconnect(3, 0);
    ChrolinkRelease();
    ChrolinkUnload();
    ChrolinkFolderSet(nullptr);
    TimeLink::TearDown();
  }
  void Folder(bool linked) {
    std::vector<std::string> args = {VANTREL_BUILD_DIR "/prog/ctfolder", tb_};
    if (linked) args.push_back(company_);
    const testrun::Result r = testrun::Run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  // A payables invoice of 100.00 of vendor ACE typed on Transactions >
  // Payables Transactions and saved; with the link on, Create chosen on its
  // slip choice makes its slip. Its number is kept.
  void Payable(bool linked) {
    const std::string header = linked ? "Enter*4 \"C\" Enter Enter*5" : "Enter*9";
    const size_t before = All<TagRecPayHeader>("ZORAPTH.DB").size();
    const testrun::Result r = Keys("Alt+T \"p\" Enter \"ACE\" Enter Enter \"TB100\" " + header +
                                   " Enter \"100\" Enter \"5201\" Enter Enter \"100\" F10");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<TagRecPayHeader> headers = All<TagRecPayHeader>("ZORAPTH.DB");
    ASSERT_EQ(headers.size(), before + 1) << r.out;
    payable_ = headers.back();
    std::memcpy(number_, payable_.transNumber, sizeof number_ - 1);
    typed_ = hostprog::Trim(number_, sizeof number_);
    typed_.erase(0, typed_.find_first_not_of(' '));
  }
  // The invoice's slip while no company link is active: no screen writes
  // one then, so it is handed to the link as the payables screen hands it
  // when Create is chosen.
  void UnlinkedSlip() {
    ASSERT_NO_FATAL_FAILURE(Payable(false));
    ASSERT_EQ(CLDbConnect(1, company_.c_str(), company_.c_str(), 1), 0);
    ASSERT_EQ(CLDbModifySlip(1, 2, &payable_), 0);
    CLDbDisconnect(1, 0);
  }
  // The slip's details as stored: (client, amount) each.
  std::vector<std::pair<std::string, double>> Details(char* allocated) {
    std::vector<std::pair<std::string, double>> out;
    EXPECT_EQ(CLDbConnect(3, company_.c_str(), company_.c_str(), 0), 0);
    char key[324] = {};
    CLDbCreatePrimaryIndex(key, "AP", number_);
    if (CLDbReadSlip(3, 5, nullptr, key) != 0) return out;
    char* slip = static_cast<char*>(CLDbGetSlipHeader());
    *allocated = slip[301];
    char detail[249];
    for (int st = CLDbReadSlipDetail(12, slip, detail); st == 0; st = CLDbReadSlipDetail(6, slip, detail)) {
      double amount = 0;
      std::memcpy(&amount, detail + 118, sizeof amount);
      out.emplace_back(std::string(detail + 21), amount);
    }
    CLDbDisconnect(3, 0);
    return out;
  }
  std::string tb_;
  TagRecPayHeader payable_{};
  char number_[11] = {};  // as stored
  std::string typed_;     // as typed
};

TEST_F(TimeBillingWalk, AnAllocationIsSavedFromTheMenusAndReadBack) {
  Folder(true);
  ASSERT_NO_FATAL_FAILURE(Payable(true));
  const testrun::Result r = Keys("Alt+T End Enter Enter \"" + typed_ + "\" Enter Enter \"BARTON\" Enter \"FILING\" Enter "
                                 "\"JLEE\" Enter Enter \"100\" Enter F10 Esc Enter");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  char allocated = 0;
  const auto details = Details(&allocated);
  ASSERT_EQ(details.size(), 1u) << r.out;
  EXPECT_EQ(details[0].first, "BARTON");
  EXPECT_DOUBLE_EQ(details[0].second, 100);
  EXPECT_EQ(allocated, 'Y');
  EXPECT_BOOKS_AGREE(company_);
}

TEST_F(TimeBillingWalk, WithoutAnActiveLinkTheCompanyListOpensAddingOneAndF3OpensItAgain) {
  Folder(false);
  ASSERT_NO_FATAL_FAILURE(UnlinkedSlip());
  // The screen shown when the keys run out: the link screen, then the list
  // F3 opens over the allocation.
  const testrun::Result adding = Keys("Alt+T End Enter \"Main office\"");
  EXPECT_EQ(adding.exitCode, 0) << adding.err;
  EXPECT_NE(adding.out.find("Add Company Link"), std::string::npos) << adding.out;
  const testrun::Result r = Keys("Alt+T End Enter \"Main office\" Enter \"" + tb_ + "\" F10 Enter F3");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find(" Open Company "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Main office"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Time-Billing Allocation"), std::string::npos) << r.out;
  ASSERT_EQ(CLDbConnect(3, company_.c_str(), company_.c_str(), 0), 0);
  ASSERT_EQ(CLDbReadActiveCID(), 0);
  EXPECT_EQ(std::string(CLDbGetCIDPath()), tb_);
  EXPECT_BOOKS_AGREE(company_);
}

// As a new user meets it in a terminal: no company linked yet, a folder
// made by the libraries' tool; the link is added from the list the
// allocation opens, and a line is allocated and saved.
TEST_F(TimeBillingWalk, InATerminalALinkIsAddedAndALineAllocated) {
  testrun::Tmux tmux;
  if (!tmux.Available()) GTEST_SKIP() << "tmux is not installed";
  Folder(false);
  ASSERT_NO_FATAL_FAILURE(UnlinkedSlip());
  ASSERT_TRUE(tmux.Start(80, 25, Vantrel() + " '" + company_ + "'; echo EXIT=$?; exec sleep 30"));
  ASSERT_TRUE(tmux.WaitFor("Company: " + company_)) << tmux.Pane();
  tmux.Send("M-t");
  ASSERT_TRUE(tmux.WaitFor("Checks...")) << tmux.Pane();
  tmux.Send("End");
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("Add Company Link")) << tmux.Pane();
  tmux.Send("Main office");
  tmux.Send("Enter");
  tmux.Send(tb_);
  tmux.Send("F10");
  ASSERT_TRUE(tmux.WaitFor("Main office")) << tmux.Pane();
  ASSERT_TRUE(tmux.WaitFor("Open Company")) << tmux.Pane();
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitGone("Open Company")) << tmux.Pane();
  ASSERT_TRUE(tmux.WaitFor("Transaction:")) << tmux.Pane();
  tmux.Send("Enter");
  tmux.Send(typed_);
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("F7 Fill")) << tmux.Pane();
  for (const char* k : {"Enter", "ACME", "Enter", "TRAVEL", "Enter", "ADMIN", "Enter", "F7"}) tmux.Send(k);
  ASSERT_TRUE(tmux.WaitFor("Remaining:" + std::string(9, ' ') + "0.00")) << tmux.Pane();
  tmux.Send("Enter");
  tmux.Send("Enter");
  tmux.Send("F10");
  ASSERT_TRUE(tmux.WaitGone("F7 Fill")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave this screen without saving?")) << tmux.Pane();
  tmux.Send("y");
  ASSERT_TRUE(tmux.WaitGone("Time-Billing Allocation")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave Vantrel?")) << tmux.Pane();
  tmux.Send("y");
  EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Pane();
  char allocated = 0;
  const auto details = Details(&allocated);
  ASSERT_EQ(details.size(), 1u);
  EXPECT_EQ(details[0].first, "ACME");
  EXPECT_DOUBLE_EQ(details[0].second, 100);
  EXPECT_EQ(allocated, 'Y');
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace timelinktest

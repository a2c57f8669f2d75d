// Mail merge from Edit > Customers as a new user meets it: Shift+F8 on a
// customer saves what was typed, writes the merge file into the company
// folder, runs the merge program named in the settings store, and leaves
// the customer on the screen as it is on file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "hostprog.h"
#include "panelkit/text.h"
#include "records/custvend_record.h"
#include "records/taxcode_record.h"
#include "recorder.h"
#include "run.h"

namespace mailmergehosttest {

class MailMerge : public hostprog::CompanyTest {
 protected:
  MailMerge() : CompanyTest("merge") {}
  void SetUp() override {
    CompanyTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(CustomerTyped("C100", "Acme Ltd", "Austin"));
  }
};

TEST_F(MailMerge, ShiftF8OnACustomerSavesMergesAndStays) {
  const std::string program = recorder::Write(dir_);
  std::ofstream(prog_ + "/VANTREL.SET") << "[MailMerge]\nProgram=" << program << "\n";
  // Edit > Customers, C100, a new name typed, Shift+F8.
  const testrun::Result r =
      testrun::Run({Vantrel(), "--keys", "Alt+E Down Enter \"C100\" Enter \"Smith, J\" Shift+F8", company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;

  const std::vector<TagCustVend> customers = All<TagCustVend>("ZORCUST.DB");
  ASSERT_EQ(customers.size(), 1u);
  EXPECT_STREQ(customers[0].address.name, "Smith, J") << "saved before the merge";
  const std::string args = recorder::Read(dir_ + "/args");
  EXPECT_EQ(args.rfind(program + "|" + company_ + "/MERGE-CUST-", 0), 0u) << args;
  EXPECT_NE(args.find(".csv|customer|C100|"), std::string::npos) << args;
  const std::string file = args.substr(program.size() + 1, args.find(".csv|") + 4 - program.size() - 1);
  const std::string merged = recorder::Read(file);
  EXPECT_EQ(merged.rfind("Code,Name,", 0), 0u) << merged;
  EXPECT_NE(merged.find("\r\nC100,\"Smith, J\",,,,,Austin,"), std::string::npos) << merged;
  // The screen stays on the customer as on file, and no box came up.
  EXPECT_NE(r.out.find("Code: C100"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Smith, J"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Austin"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("failed"), std::string::npos) << r.out;
}

TEST_F(MailMerge, WithoutAProgramTheBoxNamesTheFile) {
  const testrun::Result r = testrun::Run({Vantrel(), "--keys", "Alt+E Down Enter \"C100\" Enter Shift+F8", company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("No mail-merge program is named"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("MERGE-CUST-"), std::string::npos) << r.out;
}

TEST_F(MailMerge, InATerminal) {
  testrun::Tmux tmux;
  if (!tmux.Available()) GTEST_SKIP() << "tmux is not installed";
  const std::string program = recorder::Write(dir_);
  std::ofstream(prog_ + "/VANTREL.SET") << "[MailMerge]\nProgram=" << program << "\n";
  ASSERT_TRUE(tmux.Start(80, 25, Vantrel() + " '" + company_ + "'; echo EXIT=$?; exec sleep 30"));
  ASSERT_TRUE(tmux.WaitFor("Company: " + company_)) << tmux.Pane();
  tmux.Send("M-e");
  ASSERT_TRUE(tmux.WaitFor("Customers...")) << tmux.Pane();
  tmux.Send("Down");
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("Receivables acct:")) << tmux.Pane();
  tmux.Send("C100");
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("Acme Ltd")) << tmux.Pane();
  tmux.Send("S-F8");
  for (int i = 0; i < 100 && recorder::Read(dir_ + "/args").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_NE(recorder::Read(dir_ + "/args").find("|customer|C100|"), std::string::npos) << tmux.Pane();
  EXPECT_TRUE(tmux.WaitFor("Acme Ltd")) << tmux.Pane();
  // The screen asks before leaving a record it shows; it is on file already.
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave this screen without saving?")) << tmux.Pane();
  tmux.Send("y");
  ASSERT_TRUE(tmux.WaitGone("Receivables acct:")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave Vantrel?")) << tmux.Pane();
  tmux.Send("y");
  EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Pane();
}

}  // namespace mailmergehosttest

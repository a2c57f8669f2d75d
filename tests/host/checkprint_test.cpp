// Transactions > Print Checks of vantrel: three unprinted computer checks of
// the company's cash account typed on the Checks screen with the ledger and
// register on line, the run started with F10 and shown in
// the report writer's preview; the account's next check number and the
// register entries then carry the numbers the run used.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "hostprog.h"
#include "records/account_record.h"
#include "records/cash_record.h"
#include "records/checkreg_record.h"
#include "run.h"

namespace checkprinthost {

using hostprog::Trim;

class CheckPrintMenu : public hostprog::CompanyTest {
 protected:
  CheckPrintMenu() : CompanyTest("checks") {}

  void SetUp() override {
    CompanyTest::SetUp();
    if (HasFatalFailure()) return;
    bank_ = CashAccount();
    ASSERT_FALSE(bank_.empty());
    ASSERT_TRUE(LedgerOnLine());
  }

  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }

  // The bank account's next check number, typed on its bank screen
  // (Shift+F5 on the chart of accounts).
  void NextNumber(int32_t next) {
    const testrun::Result r =
        Keys("Alt+E \"a\" \"" + bank_ + "\" Enter Shift+F5 Enter \"" + std::to_string(next) + "\" F10");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(NextOf(), next) << r.out;
  }
  int32_t NextOf() {
    for (const TagAccount& a : All<TagAccount>("ZORACCT.DB"))
      if (Trim(a.accountNumber, sizeof a.accountNumber) == bank_) return a.nextCheckNumber;
    ADD_FAILURE() << "no account " << bank_;
    return 0;
  }

  // Unprinted computer checks to ledger payees, typed on the Checks screen
  // and saved with F10 one after the other: one line on Utilities with the
  // stub invoice INV-1, so that its stub heads the page.
  void Checks(std::initializer_list<std::pair<const char*, const char*>> payeeAmounts) {
    std::string script = "Alt+T Down*6 Enter ";
    for (const auto& [payee, amount] : payeeAmounts)
      script += std::string("Enter Enter \"C\" Enter Enter \"G\" Enter Enter \"") + payee + "\" Enter*6 \"" + amount +
                "\" Enter \"R1\" Enter \"6300\" Enter Enter \"" + amount + "\" Enter \"INV-1\" Enter Enter F10 ";
    const testrun::Result r = Keys(script + "Esc");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(All<TagCashHeader>("ZORCHTH.DB").size(), payeeAmounts.size()) << r.out;
    ASSERT_EQ(All<TagCheckRegister>("ZORCHCK.DB").size(), payeeAmounts.size()) << r.out;
  }

  std::string bank_;
};

TEST_F(CheckPrintMenu, TheRunPrintsTheUnprintedChecksToThePreviewAndNumbersThem) {
  NextNumber(1001);
  Checks({{"Harbour Cleaning", "80"}, {"Lakeside Paper", "125.5"}, {"Northgate Water", "40"}});
  if (HasFatalFailure()) return;
  // Print Checks is the ninth entry; the bank account and the first number
  // come from the company, F10 runs, F10 takes the preview of the layout
  // dialog; the keys end with the first check's stub in the preview (a key
  // typed ahead would ask to stop the run).
  const testrun::Result r = testrun::Run({Vantrel(), "--keys", "Alt+T Down*8 Enter F10 F10", company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Page 1 of 3"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("First check number"), std::string::npos) << "the preview covers the screen\n" << r.out;
  EXPECT_NE(r.out.find("INV-1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("    1001"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("$      80.00"), std::string::npos) << r.out;

  EXPECT_EQ(NextOf(), 1004) << r.out;
  std::vector<std::string> numbers;
  for (const TagCashHeader& h : All<TagCashHeader>("ZORCHTH.DB")) numbers.push_back(std::string(h.checkNumber, 8));
  EXPECT_EQ(numbers, (std::vector<std::string>{"    1001", "    1002", "    1003"}));
  std::vector<std::string> registered;
  for (const TagCheckRegister& e : All<TagCheckRegister>("ZORCHCK.DB"))
    registered.push_back(std::string(e.checkNumber, 8));
  EXPECT_EQ(registered, numbers);
  EXPECT_BOOKS_AGREE(company_);

  // The same run again finds nothing left to print: no number is used and
  // the checks keep theirs.
  const testrun::Result again = testrun::Run({Vantrel(), "--keys", "Alt+T Down*8 Enter F10 F10", company_});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find("No checks were found to print for this bank account."), std::string::npos) << again.out;
  EXPECT_EQ(again.out.find("Page 1 of"), std::string::npos) << again.out;
  EXPECT_EQ(NextOf(), 1004) << again.out;
  std::vector<std::string> kept;
  for (const TagCashHeader& h : All<TagCashHeader>("ZORCHTH.DB")) kept.push_back(std::string(h.checkNumber, 8));
  EXPECT_EQ(kept, numbers);
  EXPECT_EQ(All<TagCheckRegister>("ZORCHCK.DB").size(), 3u);
  EXPECT_BOOKS_AGREE(company_);
}

// As a new user would, in a terminal: the preview scrolled down to the
// first check's body, then back to the menus.
TEST_F(CheckPrintMenu, InATerminal) {
  testrun::Tmux tmux;
  if (!tmux.Available()) GTEST_SKIP() << "tmux is not installed";
  NextNumber(1001);
  Checks({{"Harbour Cleaning", "80"}});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(tmux.Start(80, 25, Vantrel() + " '" + company_ + "'; echo EXIT=$?; exec sleep 30"));
  ASSERT_TRUE(tmux.WaitFor("Company: " + company_)) << tmux.Pane();
  tmux.Send("M-t");
  ASSERT_TRUE(tmux.WaitFor("General Journal...")) << tmux.Pane();
  for (int i = 0; i < 8; ++i) tmux.Send("Down");
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("First check number:    1001")) << tmux.Pane();
  tmux.Send("F10");
  ASSERT_TRUE(tmux.WaitFor("Report Layout")) << tmux.Pane();
  tmux.Send("F10");
  ASSERT_TRUE(tmux.WaitFor("Page 1 of 1")) << tmux.Pane();
  for (int i = 0; i < 12; ++i) tmux.Send("Down");
  ASSERT_TRUE(tmux.WaitFor("** EIGHTY DOLLARS AND 00 CENTS **")) << tmux.Pane();
  EXPECT_TRUE(tmux.WaitFor("Harbour Cleaning")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Sample Company")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave Vantrel?")) << tmux.Pane();
  tmux.Send("y");
  EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Pane();
  EXPECT_EQ(NextOf(), 1002);
  const std::vector<TagCheckRegister> reg = All<TagCheckRegister>("ZORCHCK.DB");
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(std::string(reg[0].checkNumber, 8), "    1001");
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace checkprinthost

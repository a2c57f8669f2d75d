// Transactions > Post Cash Transactions of vantrel: a deposit typed on its
// screen with the ledger off line, the date typed, F10 and the summary; the
// deposit comes back posted with its "CH" entry and the books agree. F9
// hands over to command 602, which vantrel does not have.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hostprog.h"
#include "panelkit/util.h"
#include "records/cash_record.h"
#include "records/gltran_record.h"
#include "run.h"

namespace cashposthost {

class CashPostMenu : public hostprog::CompanyTest {
 protected:
  CashPostMenu() : CompanyTest("cash") {}

  // A deposit of 125.00 from a ledger payer on Service Sales, typed on the
  // Deposits screen with the ledger off line and saved with F10; opened again
  // by its number, its reference changed to R2 on the way to its line, and
  // saved once more. Its transaction number as stored.
  std::string Deposit() {
    std::vector<TagCashHeader> headers;
    for (const char* script :
         {"Alt+T Down*5 Enter Enter Enter Enter \"77\" Enter \"G\" Enter Enter \"Walk-in\" Enter*8 \"125\" Enter "
          "\"MENU\" Enter \"4101\" Enter Enter \"125\" Enter F10 Esc",
          "Alt+T Down*5 Enter \"1\" Enter Enter*12 \"R2\" Enter F10 Esc"}) {
      const testrun::Result r = testrun::Run({Vantrel(), "--keys", script, company_});
      EXPECT_EQ(r.exitCode, 0) << r.err;
      headers = All<TagCashHeader>("ZORCHTH.DB");
      EXPECT_EQ(headers.size(), 1u) << r.out;
      if (headers.size() != 1u) return {};
      EXPECT_DOUBLE_EQ(headers[0].amount, 125) << r.out;
      EXPECT_EQ(All<TagCashDetail>("ZORCHTD.DB").size(), 1u) << r.out;
      EXPECT_BOOKS_AGREE(company_);
    }
    EXPECT_EQ(hostprog::Trim(headers[0].reference, sizeof headers[0].reference), "R2");
    return std::string(headers[0].transNumber, sizeof headers[0].transNumber - 1);
  }

  static std::string Typed(int32_t date) {
    int year = 0, month = 0, day = 0;
    PkDateSplit(date, &year, &month, &day);
    char typed[16];
    std::snprintf(typed, sizeof typed, "%02d%02d%02d", month, day, year % 100);
    return typed;
  }
};

TEST_F(CashPostMenu, TheRunFromTheTransactionsMenuPostsTheDeposit) {
  const int32_t today = PkToday();
  const std::string number = Deposit();
  ASSERT_FALSE(number.empty());
  // Two above the last entry; date, description, F10, the summary.
  const std::string script =
      "Alt+T End Up Up Enter \"" + Typed(today) + "\" Enter \"MENURUN\" Enter F10 Enter Esc";
  const testrun::Result r = testrun::Run({prog_ + "/vantrel", "--keys", script, company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;

  bool posted = false;
  for (const TagCashHeader& h : All<TagCashHeader>("ZORCHTH.DB"))
    if (std::strncmp(h.transNumber, number.c_str(), 10) == 0) posted = h.posted == 'Y';
  EXPECT_TRUE(posted) << r.out;
  int ch = 0;
  for (const TagGLHeader& g : All<TagGLHeader>("ZORGLTH.DB"))
    if (std::strncmp(g.journalCode, "CH    ", 6) == 0 && std::string(g.reference) == "MENURUN") {
      ++ch;
      EXPECT_EQ(g.postedFlag, 'Y');
      EXPECT_DOUBLE_EQ(g.total, 125);
    }
  EXPECT_EQ(ch, 1) << r.out;
  EXPECT_BOOKS_AGREE(company_);
}

// A company made by File > New keeps the cash journal's option that holds
// back a transaction saved on the screens: the run names the deposit and
// posts nothing; with the option switched off in System Preferences
// (journal Cash, its fourth option) the same run posts it.
TEST_F(CashPostMenu, InANewCompanyTheDepositIsHeldBackUntilTheCashJournalOptionIsOff) {
  const std::string folder = dir_ + "/NEWBOOKS";
  const testrun::Result made = testrun::Run(
      {Vantrel(), "--keys", "Alt+F Enter F8 \"New Books\" Enter \"" + folder + "\" Enter F10 Enter", company_});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  company_ = folder;
  const std::string number = Deposit();
  ASSERT_FALSE(number.empty());
  const std::string post = "Alt+T End Up Up Enter F10";
  const testrun::Result held = testrun::Run({Vantrel(), "--keys", post, company_});
  EXPECT_EQ(held.exitCode, 0) << held.err;
  EXPECT_NE(held.out.find("An option of the cash journal holds the transaction back."), std::string::npos) << held.out;
  EXPECT_NE(held.out.find("Kind:"), std::string::npos) << held.out;
  EXPECT_NE(held.out.find("Receipt"), std::string::npos) << held.out;
  ASSERT_EQ(All<TagCashHeader>("ZORCHTH.DB")[0].posted, 'N');
  EXPECT_BOOKS_AGREE(company_);

  const testrun::Result off =
      testrun::Run({Vantrel(), "--keys", "Alt+S \"s\" Enter*26 \"C\" Enter Enter Enter Enter \"N\" F10", company_});
  ASSERT_EQ(off.exitCode, 0) << off.err;
  const testrun::Result posted = testrun::Run({Vantrel(), "--keys", post + " Enter Esc", company_});
  EXPECT_EQ(posted.exitCode, 0) << posted.err;
  EXPECT_EQ(All<TagCashHeader>("ZORCHTH.DB")[0].posted, 'Y') << posted.out;
  EXPECT_BOOKS_AGREE(company_);
}

TEST_F(CashPostMenu, F9HandsOverToACommandVantrelDoesNotHave) {
  const testrun::Result r = testrun::Run({prog_ + "/vantrel", "--keys", "Alt+T End Up Up Enter F9", company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Command 602"), std::string::npos) << r.out;
}

TEST_F(CashPostMenu, InATerminal) {
  testrun::Tmux tmux;
  if (!tmux.Available()) GTEST_SKIP() << "tmux is not installed";
  const std::string number = Deposit();
  ASSERT_FALSE(number.empty());
  ASSERT_TRUE(tmux.Start(80, 25, prog_ + "/vantrel '" + company_ + "'; echo EXIT=$?; exec sleep 30"));
  ASSERT_TRUE(tmux.WaitFor("Company: " + company_)) << tmux.Pane();
  tmux.Send("M-t");
  ASSERT_TRUE(tmux.WaitFor("General Journal...")) << tmux.Pane();
  tmux.Send("End");
  tmux.Send("Up");
  tmux.Send("Up");
  ASSERT_TRUE(tmux.WaitFor("Post Cash Transactions...")) << tmux.Pane();
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("Post through:")) << tmux.Pane();
  tmux.Send("F10");
  ASSERT_TRUE(tmux.WaitFor("125.00")) << tmux.Pane();
  tmux.Send("Enter");
  // The run's log in the report writer's preview.
  ASSERT_TRUE(tmux.WaitFor("Cash transactions posted: 1")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Post through:")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Sample Company")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave Vantrel?")) << tmux.Pane();
  tmux.Send("y");
  EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Pane();
  bool posted = false;
  for (const TagCashHeader& h : All<TagCashHeader>("ZORCHTH.DB"))
    if (std::strncmp(h.transNumber, number.c_str(), 10) == 0) posted = h.posted == 'Y';
  EXPECT_TRUE(posted);
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace cashposthost

// Edit > Chart of Accounts in a terminal: a new account is added, found
// again through the pick list, changed and saved; the file holds the change
// and the audit trail one entry for each write; a refused sign-on at a
// hang-up ends the program.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/auditlog.h"
#include "core/filehandle.h"
#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "records/account_record.h"
#include "records/acctnumber.h"
#include "records/systempref_record.h"
#include "run.h"

namespace hostaccounttest {

class ChartOfAccounts : public hostprog::CompanyTest {
 protected:
  ChartOfAccounts() : CompanyTest("accounts") {}
  void SetUp() override {
    CompanyTest::SetUp();
    if (HasFatalFailure()) return;
    // Audit entries are written while user security is on. The supervisor
    // password is set first (security is refused without one), then security
    // switched on, the password asked for again.
    ASSERT_TRUE(LedgerOnLine());
    for (const char* script : {"Alt+S \"w\" \"Boss1\" Enter \"Boss1\" F10",
                               "Alt+S \"s\" Enter*5 \"Y\" F10 \"Boss1\" Enter"}) {
      const testrun::Result r = testrun::Run({Vantrel(), "--keys", script, company_});
      ASSERT_EQ(r.exitCode, 0) << script << "\n" << r.err;
    }
    FileHandle h;
    ASSERT_EQ(h.OpenPath((company_ + "/ZORGNRL.DB").c_str(), nx::kModeReadOnly), 0);
    TagSystemPref sys{};
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, kPrefKeySystem, sizeof kPrefKeySystem);
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &sys, sizeof sys), 0);
    ASSERT_EQ(sys.options[kSysOptUserSecurity], 'Y');
  }
};

TEST_F(ChartOfAccounts, AddFindChangeAndSaveInATerminal) {
  testrun::Tmux tmux;
  if (!tmux.Available()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(tmux.Start(80, 25, prog_ + "/vantrel '" + company_ + "'; echo EXIT=$?; exec sleep 30"));
  ASSERT_TRUE(tmux.WaitFor("Sign On")) << tmux.Pane();
  tmux.Send("MASTERUSER");
  tmux.Send("Enter");
  tmux.Send("Boss1");
  tmux.Send("F10");
  ASSERT_TRUE(tmux.WaitFor("Company: " + company_)) << tmux.Pane();
  tmux.Send("M-e");
  ASSERT_TRUE(tmux.WaitFor("Chart of Accounts...")) << tmux.Pane();
  tmux.Send("a");
  ASSERT_TRUE(tmux.WaitFor("Cash flow:")) << tmux.Pane();
  // 1010, Petty cash: a detail account on level 2 under 1000.
  for (const char* k : {"1010", "Enter", "Petty cash", "Enter", "Enter", "D", "Enter", "2", "Enter", "1000", "Enter"})
    tmux.Send(k);
  tmux.Send("F10");
  ASSERT_TRUE(tmux.WaitFor("Cash flow:")) << tmux.Pane();
  tmux.Send("1010");
  tmux.Send("F5");
  ASSERT_TRUE(tmux.WaitFor("Petty cash")) << "the new account in the list\n" << tmux.Pane();
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("Petty cash")) << tmux.Pane();
  tmux.Send("Petty cash box");
  tmux.Send("F10");
  ASSERT_TRUE(tmux.WaitFor("Cash flow:")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("File   Edit   Setup   Transactions")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave Vantrel?")) << tmux.Pane();
  tmux.Send("y");
  ASSERT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Pane();

  char number[kAccountNumberSize] = {}, parent[kAccountNumberSize] = {};
  AcctNumberPut(number, "1010");
  AcctNumberPut(parent, "1000");
  TagAccount found{};
  for (const TagAccount& a : All<TagAccount>("ZORACCT.DB"))
    if (std::memcmp(a.accountNumber, number, sizeof number) == 0) found = a;
  EXPECT_STREQ(found.description, "Petty cash box");
  EXPECT_EQ(found.level, '2');
  EXPECT_EQ(found.accountClass, 'D');
  EXPECT_EQ(std::memcmp(found.parentNumber, parent, sizeof parent), 0) << found.parentNumber;
  const auto entries = All<AuditEntry>("ZORAULG.DB");
  ASSERT_EQ(entries.size(), 2u) << "one entry for each write";
  EXPECT_EQ(entries[0].changeType, nx::kOpInsert);
  EXPECT_EQ(entries[1].changeType, nx::kOpUpdate);
  EXPECT_BOOKS_AGREE(company_);
}

// The keys end on a refused sign-on (a terminal that hangs up there): the
// program ends with no company opened, never asking again for ever.
TEST_F(ChartOfAccounts, AHangUpAtARefusedSignOnEndsTheProgram) {
  const testrun::Result r =
      testrun::Run({"/usr/bin/timeout", "30", Vantrel(), "--keys", "\"NOBODY\" Enter \"wrong\" F10", company_});
  EXPECT_EQ(r.exitCode, 27) << r.out << r.err;
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace hostaccounttest

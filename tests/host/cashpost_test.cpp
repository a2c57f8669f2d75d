// Transactions > Post Cash Transactions of vantrel: a deposit on file, the
// date typed, F10 and the summary; the deposit comes back posted with its
// "CH" entry. F9 hands over to command 602, which vantrel does not have.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/filehandle.h"
#include "core/periods.h"
#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/cash_record.h"
#include "records/gltran_record.h"
#include "records/interfacepref_record.h"
#include "records/systempref_record.h"
#include "run.h"

namespace cashposthost {

class CashPostMenu : public hostprog::CompanyTest {
 protected:
  CashPostMenu() : CompanyTest("cash") {}

  // A deposit of 125.00 on the company's cash account, dated date.
  void Deposit(const char* number, int32_t date) {
    InterfacePref iface{};
    ASSERT_TRUE(Interface(&iface));
    TagCashHeader h{};
    PkTextPadCopy(h.transNumber, number, 10);
    PkTextRightJustify(h.transNumber, 10);
    std::memcpy(h.bankAccount, iface.accounts[kIfaceCash], sizeof h.bankAccount);
    std::strcpy(h.checkNumber, "77");
    std::strcpy(h.reference, "MENU");
    h.kind = kCashKindDeposit;
    h.checkMode = kCashModeDeposit;
    h.payeeType = kCashPayeeGL;
    h.source = kCashSourceReceivables;
    h.posted = 'N';
    h.deleted = 'N';
    h.transDate = date;
    h.reserved112 = 1;
    h.amount = 125;
    std::strcpy(h.payee.name, "Walk-in");
    FileHandle c;
    ASSERT_EQ(c.OpenPath((company_ + "/ZORCHTH.DB").c_str()), 0);
    ASSERT_EQ(NxWrite(nx::kOpInsert, c.get(), nullptr, &h, sizeof h), 0);
  }

  // The posting flags of the Cash journal that this test does not exercise.
  void CashJournalPlain() {
    FileHandle g;
    ASSERT_EQ(g.OpenPath((company_ + "/ZORGNRL.DB").c_str()), 0);
    char key[256] = {};
    std::memcpy(key, kPrefKeySystem, sizeof kPrefKeySystem);
    TagSystemPref pref{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, g.get(), key, &pref, sizeof pref), 0);
    pref.options[kSysOptGLOnLine] = 'N';
    pref.journalFlags[3][0] = 'N';
    pref.journalFlags[3][2] = 'N';
    pref.journalFlags[3][6] = 'N';
    ASSERT_EQ(NxWrite(nx::kOpUpdate, g.get(), nullptr, &pref, sizeof pref), 0);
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
  CashJournalPlain();
  Deposit("900001", today);
  // Two above the last entry; date, description, F10, the summary.
  const std::string script =
      "Alt+T End Up Up Enter \"" + Typed(today) + "\" Enter \"MENURUN\" Enter F10 Enter Esc";
  const testrun::Result r = testrun::Run({prog_ + "/vantrel", "--keys", script, company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;

  bool posted = false;
  for (const TagCashHeader& h : All<TagCashHeader>("ZORCHTH.DB"))
    if (std::strncmp(h.transNumber, "    900001", 10) == 0) posted = h.posted == 'Y';
  EXPECT_TRUE(posted) << r.out;
  int ch = 0;
  for (const TagGLHeader& g : All<TagGLHeader>("ZORGLTH.DB"))
    if (std::strncmp(g.journalCode, "CH    ", 6) == 0 && std::string(g.reference) == "MENURUN") {
      ++ch;
      EXPECT_EQ(g.postedFlag, 'Y');
      EXPECT_DOUBLE_EQ(g.total, 125);
    }
  EXPECT_EQ(ch, 1) << r.out;
}

TEST_F(CashPostMenu, F9HandsOverToACommandVantrelDoesNotHave) {
  const testrun::Result r = testrun::Run({prog_ + "/vantrel", "--keys", "Alt+T End Up Up Enter F9", company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Command 602"), std::string::npos) << r.out;
}

TEST_F(CashPostMenu, InATerminal) {
  testrun::Tmux tmux;
  if (!tmux.Available()) GTEST_SKIP() << "tmux is not installed";
  const int32_t today = PkToday();
  CashJournalPlain();
  Deposit("900002", today);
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
    if (std::strncmp(h.transNumber, "    900002", 10) == 0) posted = h.posted == 'Y';
  EXPECT_TRUE(posted);
}

}  // namespace cashposthost

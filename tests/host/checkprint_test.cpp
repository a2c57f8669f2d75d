// Transactions > Print Checks of vantrel: three unprinted computer checks of
// the company's cash account on file, the run started with F10 and shown in
// the report writer's preview; the account's next check number and the
// register entries then carry the numbers the run used.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/filehandle.h"
#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/account_record.h"
#include "records/cash_record.h"
#include "records/checkreg_record.h"
#include "records/interfacepref_record.h"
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
  }

  // The bank account's next check number.
  void NextNumber(int32_t next) {
    FileHandle h;
    ASSERT_EQ(h.OpenPath((company_ + "/ZORACCT.DB").c_str()), 0);
    char key[256] = {};
    PkTextPadCopy(key, bank_.c_str(), 10);
    TagAccount a{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &a, sizeof a), 0);
    a.nextCheckNumber = next;
    a.bankFlag = 'Y';
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &a, sizeof a), 0);
  }
  int32_t NextOf() {
    for (const TagAccount& a : All<TagAccount>("ZORACCT.DB"))
      if (Trim(a.accountNumber, sizeof a.accountNumber) == bank_) return a.nextCheckNumber;
    ADD_FAILURE() << "no account " << bank_;
    return 0;
  }

  // An unprinted computer check of the bank account with its register entry
  // and one line, so that its stub heads the page.
  void Check(const char* number, const char* payee, double amount) {
    TagCheckRegister e{};
    PkTextPadCopy(e.bankAccount, bank_.c_str(), 10);
    e.typeLetter = kCheckRegTypeComputer;
    e.typeDigit = '3';
    e.status = kCheckRegOutstanding;
    e.amount = amount;
    e.sourceLetter = kCheckRegSourceCashHeader;
    {
      FileHandle r;
      ASSERT_EQ(r.OpenPath((company_ + "/ZORCHCK.DB").c_str()), 0);
      ASSERT_EQ(NxWrite(nx::kOpInsert, r.get(), nullptr, &e, sizeof e), 0);
    }
    TagCashHeader h{};
    PkTextPadCopy(h.transNumber, number, 10);
    PkTextRightJustify(h.transNumber, 10);
    PkTextPadCopy(h.bankAccount, bank_.c_str(), 10);
    h.kind = kCashKindCheck;
    h.checkMode = kCashModeComputer;
    h.payeeType = kCashPayeeGL;
    h.source = kCashSourceGL;
    h.posted = 'N';
    h.deleted = 'N';
    h.transDate = PkToday();
    h.reserved112 = 1;
    h.amount = amount;
    h.regTranKey = e.tranKey;
    std::strcpy(h.payee.name, payee);
    Insert("ZORCHTH.DB", &h, sizeof h);
    TagCashDetail d{};
    std::memcpy(&d, &h, kCashKeySize);
    PkTextPadCopy(d.invoiceNumber, "INV-1", 10);
    PkTextPadCopy(d.account, "6000", 10);
    d.kind = h.kind;
    d.source = h.source;
    d.amount = d.grossAmount = amount;
    Insert("ZORCHTD.DB", &d, sizeof d);
  }

  std::string bank_;
};

TEST_F(CheckPrintMenu, TheRunPrintsTheUnprintedChecksToThePreviewAndNumbersThem) {
  NextNumber(1001);
  Check("900001", "Harbour Cleaning", 80);
  Check("900002", "Lakeside Paper", 125.5);
  Check("900003", "Northgate Water", 40);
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
}

// As a new user would, in a terminal: the preview scrolled down to the
// first check's body, then back to the menus.
TEST_F(CheckPrintMenu, InATerminal) {
  testrun::Tmux tmux;
  if (!tmux.Available()) GTEST_SKIP() << "tmux is not installed";
  NextNumber(1001);
  Check("900001", "Harbour Cleaning", 80);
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
}

}  // namespace checkprinthost

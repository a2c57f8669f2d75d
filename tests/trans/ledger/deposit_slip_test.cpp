// Deposit slips: what a run selects (range, kinds that never count), the
// slip grid, count line and summary as they reach a text file, and the work
// file every run leaves behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "check_print_fixture.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "records/acctnumber.h"
#include "ledger/deposit_slip.h"

namespace {

// Deposit makes the data through the screens. PrintSlips then selects and prints, while Selected
// stops after the selection, so a test can check what is chosen without a report.
class DepSlipTest : public checkprinttest::CheckRunTest {
 protected:
  // A deposit of account 1010 typed on the Deposits screen, form 'K' a
  // check or 'C' cash, deleted with F6 when asked.
  void Deposit(const char* number, double amount, char form = 'K', const char* check = "501", bool deleted = false) {
    // TypedDeposit looks the saved transaction up by this number, so the count must keep step with
    // the company's counter. A test that adds a transaction another way has to raise it before the
    // next Deposit.
    const std::string tran = std::to_string(++transactions_);
    TypedDeposit(tran.c_str(), "1010", number, amount, form, check);
    if (deleted) TypedDelete(kCmdDeposits, tran.c_str());
  }

  // An empty bound leaves that end of the range open. The result is 1 even when nothing is
  // selected, so that case is told apart by the message, kept in toldNothing_.
  int PrintSlips(const char* from = "", const char* to = "", DepSlipStarter starter = &StartOnFile) {
    Close();
    DepSlipSel sel;
    EXPECT_EQ(sel.FilesOpen(), 0);
    sel.SetAccount("1010");
    sel.SetDate(PkDateMake(2024, 3, 20));
    sel.SetRange(from, to);
    DepSlipRun run;
    run.sel = &sel;
    run.starter = starter;
    run.starterArgument = this;
    ScreenRecorder screens{kPkKeyEnter, kPkKeyEnter};
    const int rc = DepSlipPrintRun(run);
    toldNothing_ = screens.SawMessage(kMsgDepSlipNothing);
    return rc;
  }

  // The deposit numbers a selection puts in the work file, in its order.
  std::vector<std::string> Selected(const char* from, const char* to, double* cash = nullptr) {
    Close();
    DepSlipSel sel;
    EXPECT_EQ(sel.FilesOpen(), 0);
    sel.SetAccount("1010");
    sel.SetRange(from, to);
    const int st = sel.Select();
    EXPECT_TRUE(st == 0 || st == nx::kEndOfFile) << st;
    std::vector<std::string> out;
    // PageNext brings in a group of entries until it returns non-zero, and PageItemRead puts one
    // slot's entry into Work.
    while (sel.PageNext() == 0)
      for (int slot = 0; slot < sel.PageCount(); ++slot)
        if (sel.PageItemRead(slot) == 0) {
          std::string n = cashposttest::Trim(sel.Work().depositNumber, 9);
          // Deposit numbers are stored right-aligned, so the leading blanks come off before they
          // are compared.
          out.push_back(n.substr(n.find_first_not_of(' ')));
        }
    if (cash) *cash = sel.CashTotal();
    return out;
  }

  // Stands for a report set-up the user leaves: a starter that returns 0 has started no report.
  static int Cancelled(TagRepInfo*, void*) { return 0; }

  // The line of a page that holds the text, or -1.
  static int LineWith(const std::vector<std::string>& page, const std::string& text, size_t from = 0) {
    for (size_t i = from; i < page.size(); ++i)
      if (page[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
  }

  bool toldNothing_ = false;
  int transactions_ = 0;
};

TEST_F(DepSlipTest, CashAndThreeChecksFillOneSlipAndItsSummary) {
  Deposit("100", 100, 'C', "");
  Deposit("101", 50, 'K', "301");
  Deposit("102", 50, 'K', "302");
  Deposit("103", 50, 'K', "303");
  EXPECT_EQ(PrintSlips(), 1);
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  const auto& p = pages[0];
  // The grid has three cells to a row, and cash takes the first. Checks 301 and 302 fill the rest
  // of row 0, and 303 opens row 1.
  EXPECT_EQ(At(p, 0, 30, 11), "     100.00") << "row 0, cell 0: the cash";
  EXPECT_EQ(At(p, 0, 42, 7), "    301") << "one column left, clear of the amount at 49";
  EXPECT_EQ(At(p, 0, 49, 11), "      50.00");
  EXPECT_EQ(At(p, 0, 62, 7), "    302");
  EXPECT_EQ(At(p, 1, 23, 7), "    303");
  EXPECT_EQ(At(p, 1, 30, 11), "      50.00");
  EXPECT_EQ(At(p, 1, 43, 7), "       ") << "cells without a check stay empty";
  EXPECT_EQ(At(p, 4, 4, 8), "03/20/24") << "the date on row 4 only";
  EXPECT_EQ(At(p, 0, 4, 8), "        ");
  EXPECT_EQ(At(p, 5, 69, 11), "     250.00");
  EXPECT_EQ(At(p, 6, 69, 11), "       0.00");
  // The search starts below the grid because row 5 already shows 250.00. The count of 4 is three
  // checks plus the cash as one item.
  const int count = LineWith(p, "      250.00", 7);
  ASSERT_GE(count, 7);
  EXPECT_EQ(At(p, count, 54, 3), "4  ");
  EXPECT_EQ(At(p, count, 68, 12), "      250.00");
  const int checks = LineWith(p, "Checks:");
  ASSERT_GT(checks, count);
  EXPECT_EQ(At(p, checks, 69, 6), "150.00");
  EXPECT_EQ(At(p, checks + 1, 58, 5), "Cash:");
  EXPECT_EQ(At(p, checks + 1, 69, 6), "100.00");
  const int deposit = LineWith(p, "Deposit:");
  EXPECT_EQ(At(p, deposit, 16, 32), "Total number of deposited items:");
  EXPECT_EQ(At(p, deposit, 49, 1), "4");
  EXPECT_EQ(At(p, deposit, 69, 6), "250.00");
  EXPECT_NE(LineWith(p, "Deposit Slip Summary"), -1);
  // The summary lists the three checks with the depositor of a ledger deposit.
  int listed = 0;
  for (const std::string& line : p)
    if (line.find("** G/L Trans. **") != std::string::npos) ++listed;
  EXPECT_EQ(listed, 3);
}

TEST_F(DepSlipTest, TwentyChecksMakeTwoSlipsAndOnlyTheFirstCarriesCash) {
  // A slip holds 18 checks: seven rows of three cells make 21, less the cash cell and the third
  // cell of rows 5 and 6, where totals stand. Of checks 200 to 219, the last two go to the second
  // slip.
  for (int i = 0; i < 20; ++i) {
    const std::string n = std::to_string(200 + i);
    Deposit(n.c_str(), 10, 'K', n.c_str());
  }
  EXPECT_EQ(PrintSlips(), 1);
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(At(pages[0], 6, 49, 11), "      10.00") << "the 18th check in row 6, cell 1";
  EXPECT_EQ(At(pages[0], 5, 69, 11), "     180.00");
  EXPECT_EQ(At(pages[1], 0, 30, 11), "       0.00") << "a second slip's cash cell";
  EXPECT_EQ(At(pages[1], 0, 62, 7), "    219");
  EXPECT_EQ(At(pages[1], 5, 69, 11), "      20.00");
  EXPECT_EQ(LineWith(pages[1], "Checks:"), -1);
  EXPECT_EQ(LineWith(pages[1], "Cash:"), -1);
  EXPECT_EQ(At(pages[1], LineWith(pages[1], "Deposit:"), 49, 2), "2 ");
  // A cash cell of 0.00 is not an item, so the count is 18 and not 19.
  EXPECT_EQ(At(pages[0], LineWith(pages[0], "Deposit:"), 49, 2), "18");
}

TEST_F(DepSlipTest, DeletedEmptyAndOtherModeDepositsAreNeverListed) {
  // Only deposit 100 may be selected. Each of the others has one reason to be left out: 101 and
  // 104 are deleted, 102 has an amount of 0 and 103 is a check.
  Deposit("100", 25, 'K', "401");
  Deposit("101", 30, 'K', "402", true);
  Deposit("104", 70, 'C', "", true);
  // A check of the account numbered among the deposits.
  Check("4", "1010", 40, kCashModeManual, 1, {}, "103");
  // The check above took transaction 4. The deposit of 0 below takes 5 without being counted, so a
  // Deposit added after it would need the count raised again.
  ++transactions_;
  // The screen saves no deposit of 0.
  {
    TagCashHeader h = Receipt("5", "", 0, 0);
    AcctNumberPut(h.bankAccount, "1010");
    char aligned[9];
    // A deposit keeps its own number in the header's checkNumber, in aligned form; the number of
    // the check paid in goes into depositCheckNo.
    DepSlipNumberAlign("102", aligned);
    std::memcpy(h.checkNumber, aligned, sizeof h.checkNumber);
    h.depositType = 'K';
    std::memcpy(h.depositCheckNo, "403", 3);
    DrawNumber("5");
    Put(h, {});
  }
  double cash = -1;
  EXPECT_EQ(Selected("", "", &cash), (std::vector<std::string>{"100"}));
  EXPECT_EQ(cash, 0) << "a deleted cash deposit adds nothing";
}

TEST_F(DepSlipTest, CashAloneGivesOneSlipWithTheCashCellOnly) {
  Deposit("100", 60, 'C', "");
  Deposit("101", 15, 'C', "");
  EXPECT_EQ(PrintSlips(), 1);
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  // The two cash deposits, 60 and 15, are summed in one cell and count as one item.
  EXPECT_EQ(At(pages[0], 0, 30, 11), "      75.00");
  EXPECT_EQ(At(pages[0], 0, 43, 7), "       ");
  EXPECT_EQ(At(pages[0], LineWith(pages[0], "Deposit:"), 49, 1), "1");
}

TEST_F(DepSlipTest, TheRangeComparesNumbersAsDepositsStoreThem) {
  // Right-aligned numbers compare in the order of their values, so 1000 comes after 120; compared
  // as typed, it would fall between 100 and 110. Both bounds are part of the range.
  for (const char* n : {"99", "100", "110", "120", "1000"}) Deposit(n, 10, 'K', n);
  const struct {
    const char* from;
    const char* to;
    std::vector<std::string> want;
  } cases[] = {
      {"100", "120", {"100", "110", "120"}},
      {"", "110", {"99", "100", "110"}},
      {"120", "", {"120", "1000"}},
      {"", "", {"99", "100", "110", "120", "1000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ".." + c.to);
    EXPECT_EQ(Selected(c.from, c.to), c.want);
  }
  char aligned[9];
  DepSlipNumberAlign("A12", aligned);
  EXPECT_STREQ(aligned, "A12") << "a number with letters stays as typed";
}

TEST_F(DepSlipTest, NothingSelectedIsToldAndACancelledRunLeavesNoWorkFile) {
  EXPECT_EQ(PrintSlips(), 1);
  EXPECT_TRUE(toldNothing_);
  Deposit("100", 10, 'K', "1");
  EXPECT_EQ(PrintSlips("", "", &Cancelled), 0) << "the form stays after a cancelled set-up";
  EXPECT_EQ(PrintSlips(), 1);
  // The folder is searched after all three runs, the empty, the cancelled and the printed one, so
  // a work file left by any of them is found. With position 0, rfind matches only the start of a
  // name.
  for (const auto& e : std::filesystem::directory_iterator(Path()))
    EXPECT_EQ(e.path().filename().string().rfind("DEPINDX", 0), std::string::npos) << e.path();
}

TEST_F(DepSlipTest, TheSlipsReachThePreview) {
  Deposit("100", 10, 'K', "777");
  EXPECT_EQ(PrintSlips("", "", &StartOnPreview), 1);
  bool saw = false;
  for (const wt::Sent& s : wt::Rec().sent)
    if (s.Text().find("777") != std::string::npos) saw = true;
  EXPECT_TRUE(saw);
}

TEST_F(DepSlipTest, TheAlignmentTestFillsTheLayoutWithX) {
  // No deposit is typed, since the layout is filled with X; eleven of them match the width of an
  // amount cell.
  TagRepInfo chosen = wt::Direct(kRepPreview);
  EXPECT_EQ(DepSlipAlignmentPrint(chosen), 1);
  bool saw = false;
  for (const wt::Sent& s : wt::Rec().sent)
    if (s.Text().find("XXXXXXXXXXX") != std::string::npos) saw = true;
  EXPECT_TRUE(saw);
}

}  // namespace

namespace {

// The slip screen has no options: its key line offers no F2.
TEST_F(DepSlipTest, TheScreenOffersNoOptionsKey) {
  Close();
  // With supervisor access, a missing Options key cannot be put down to the user's level.
  SharedStateGet()->accessLevel = kAccessSupervisor;
  ScreenRecorder keys("Esc Enter");
  DepSlipScreen();
  // Seeing Print first proves that the key line was drawn, without which the check for Options
  // would pass on an empty screen.
  ASSERT_TRUE(keys.Saw("Print")) << keys.All();
  EXPECT_FALSE(keys.Saw("Options")) << keys.All();
}

}  // namespace

// Cash posting under stress: a poster killed at random moments, and two
// stations posting at once, over deposits typed on the Deposits screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "bookscheck.h"
#include "cash_keys.h"
#include "cash_screen_company.h"
#include "core/filehandle.h"
#include "core/filesets.h"
#include "corefiles.h"
#include "maint/cash/cash_post_screen.h"
#include "processes.h"

namespace cashposttest {

class CashPostStress : public CashScreenCompany {
 protected:
  CashPostStress() : CashScreenCompany({.ledgerOnLine = false, .registerOnLine = false}) {}

  // n deposits numbered from 1 of ledger payees on 4000, amounts 1 to 97,
  // all in March 2024, typed on one Deposits screen after another.
  void Receipts(int n) {
    const size_t before = Headers().size();
    for (int first = 1; first <= n; first += kTypedAtOnce) {
      std::string script;
      for (int i = first; i < first + kTypedAtOnce && i <= n; ++i) {
        const std::string amount = std::to_string(1 + i % 97);
        char date[8];
        std::snprintf(date, sizeof date, "03%02d24", 1 + i % 28);
        std::string one =
            cashkeys::LedgerPayee(kCashKindDeposit, "1000", amount.c_str(), {{"4000", amount.c_str()}}, "Walk-in",
                                  nullptr, date);
        // After F10 the screen waits on the next new deposit.
        one.resize(one.size() - std::string(" Esc").size());
        script += one + " ";
      }
      ScreenRecorder keys(script + "Esc");
      Run(kCmdDeposits);
      ASSERT_EQ(Headers().size(), before + std::min(n, first + kTypedAtOnce - 1))
          << "the screen last shown:\n" << (keys.Seen().empty() ? "" : keys.Seen().back());
    }
  }
  // The screens each key waited on are kept: a few hundred at a time.
  static constexpr int kTypedAtOnce = 250;

  // Each transaction fully posted or untouched: the bank, its other side,
  // the register and the runs' GL entries all hold exactly the posted ones.
  int Check(const std::string& when) {
    SCOPED_TRACE(when);
    int posted = 0;
    double sum = 0;
    for (const TagCashHeader& h : All<TagCashHeader>(kCashHeaderFile))
      if (h.posted == 'Y') ++posted, sum += h.amount;
    EXPECT_DOUBLE_EQ(Balance("1000"), PkRound(sum));
    EXPECT_DOUBLE_EQ(Balance("4000"), -PkRound(sum));
    EXPECT_EQ(All<TagCheckRegister>(kCheckRegFile).size(), static_cast<size_t>(posted));
    EXPECT_TRUE(GLMatchesPosted());
    double totals = 0;
    for (const TagGLHeader& g : RunGLHeaders()) {
      EXPECT_EQ(g.postedFlag, 'Y');
      totals += g.total;
    }
    EXPECT_DOUBLE_EQ(PkRound(totals), PkRound(sum));
    EXPECT_DOUBLE_EQ(TrialBalance(), 0);
    return posted;
  }
};

TEST_F(CashPostStress, APosterKilledAtRandomMomentsLeavesEachTransactionWholeOrUntouched) {
  const int kTransactions = 10000;
  Receipts(kTransactions);
  ASSERT_FALSE(HasFailure());
  int last = 0;
  for (uint32_t seed : {7u, 19u, 42u}) {
    std::mt19937 rng(seed);
    // Half the seeds die at a write in the middle of a transaction, half anywhere in time.
    const int32_t nth = 200 + int32_t(rng() % 2000);
    pid_t pid = testproc::ForkStarted([&] {
      if (seed % 2) NxFaultSet(nullptr, nx::kFaultWrite, nth, nx::kFaultKill);
      return RunPost();
    });
    ASSERT_GT(pid, 0) << "the poster did not start within a minute";
    if (seed % 2 == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200 + rng() % 800));
      kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the poster ended by itself with " << WEXITSTATUS(status);
    int posted = Check("seed " + std::to_string(seed));
    EXPECT_GE(posted, last);
    last = posted;
  }
  EXPECT_LT(last, kTransactions);
  // A rerun posts the rest.
  pid_t pid = fork();
  if (pid == 0) _exit(RunPost());
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Check("after the rerun"), kTransactions);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(CashPostStress, TwoStationsPostingThroughTheExportsKeepBoth) {
  const int kEach = 150;
  Receipts(2 * kEach);
  Close();
  ASSERT_TRUE(testproc::InProcesses(2, [&](int station) {
    int failed = 0;
    for (int i = 1 + station; i <= 2 * kEach; i += 2)
      if (PostOne(std::to_string(i).c_str()) != 1) ++failed;
    return failed;
  }));
  EXPECT_EQ(Check("two stations"), 2 * kEach);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(CashPostStress, WhileARunHoldsItsFilesASecondStationCannotStart) {
  Close();
  // The run's files as the screen holds them.
  FileSet held;
  ASSERT_EQ(held.Open({FileSetEntry(kCashHeaderFile, nx::kModeExclusive)}), 0);
  pid_t pid = fork();
  if (pid == 0) {
    corefiles::Reports().clear();
    CashPostScreen();
    for (const auto& r : corefiles::Reports())
      if (r.status == 85 || r.status == 88) _exit(0);
    _exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "no open error shown";
}

}  // namespace cashposttest

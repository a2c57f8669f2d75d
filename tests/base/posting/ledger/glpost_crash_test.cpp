// Posting under stress: a station posting thousands of GL transactions is
// killed at random moments and every account still agrees with the
// transactions posted; two stations posting to the same accounts at once
// lose nothing of each other's.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "core/filehandle.h"
#include "core/txnscope.h"
#include "glpost_company.h"
#include "posting/ledger/journal.h"
#include "powercut.h"
#include "processes.h"

namespace glpostcrash {

using glposttest::GLPostFolder;
using glposttest::Line;

// Three tops (Asset, Revenue, Expense), two middles each, two leaves per middle.
struct Chart {
  struct Leaf {
    std::string number, mid, top;
    uint8_t type;
  };
  std::vector<Leaf> leaves;
};

Chart MakeChart() {
  Chart c;
  const std::pair<char, uint8_t> tops[] = {{'1', kAcctTypeAsset}, {'4', kAcctTypeRevenue}, {'5', kAcctTypeExpense}};
  for (auto [lead, type] : tops)
    for (int m = 1; m <= 2; ++m)
      for (int l = 1; l <= 2; ++l) {
        std::string top = std::string(1, lead) + "000", mid = std::string(1, lead) + char('0' + m) + "00";
        c.leaves.push_back({std::string(1, lead) + char('0' + m) + char('0' + l) + "0", mid, top, type});
      }
  return c;
}

class PostingStress : public GLPostFolder {
 protected:
  void SetUp() override {
    GLPostFolder::SetUp();
    if (HasFatalFailure()) return;
    chart_ = MakeChart();
    std::map<std::string, bool> made;
    for (const Chart::Leaf& l : chart_.leaves) {
      if (!made[l.top]) Add(l.top.c_str(), "", '1', l.type, 'G');
      if (!made[l.mid]) Add(l.mid.c_str(), l.top.c_str(), '2', l.type, 'G');
      made[l.top] = made[l.mid] = true;
      Add(l.number.c_str(), l.mid.c_str(), '3', l.type, 'D');
    }
  }

  // count balanced transactions of 2 to 4 lines in March, all in one go.
  void Write(const char* journal, int count, uint32_t seed, int reverseEvery) {
    std::mt19937 rng(seed);
    TxnScope txn;
    ASSERT_EQ(txn.Begin(), 0);
    for (int n = 1; n <= count; ++n) {
      int lines = 2 + int(rng() % 3);
      std::vector<Line> ls;
      double total = 0;
      for (int i = 0; i < lines - 1; ++i) {
        double amount = double(1 + rng() % 100000) / 100.0;
        total += amount;
        ls.push_back({chart_.leaves[rng() % chart_.leaves.size()].number, 'D', amount});
      }
      ls.push_back({chart_.leaves[rng() % chart_.leaves.size()].number, 'C', total});
      char rev = reverseEvery && n % reverseEvery == 0 ? 'Y' : 'N';
      Entry(journal, n, 20240301 + int32_t(rng() % 31), ls, rev);
      if (HasFailure()) return;
    }
    ASSERT_EQ(txn.Commit(), 0);
  }

  // Every account against the lines of the posted transactions; the trial
  // balance; parents against their children. The number of posted headers.
  int Check(const std::string& when) {
    std::map<std::string, uint8_t> typeOf;
    for (const Chart::Leaf& l : chart_.leaves) typeOf[l.number] = l.type;
    std::map<std::string, bool> posted;
    int count = 0;
    for (const TagGLHeader& h : All<TagGLHeader>(kGLHeaderFile)) {
      posted[std::string(h.journalCode, kGLTranKeySize)] = h.postedFlag == 'Y';
      if (h.postedFlag == 'Y') ++count;
    }
    std::map<std::string, double> expect;
    for (const TagLedgerDetail& d : All<TagLedgerDetail>(kGLLineFile)) {
      if (!posted[std::string(d.journalCode, kGLTranKeySize)]) continue;
      std::string a(d.account, strnlen(d.account, sizeof d.account));
      a = a.substr(0, a.find(' '));
      bool debitNormal = typeOf[a] != kAcctTypeRevenue;
      expect[a] += (d.side == 'D') == debitNormal ? d.amount : -d.amount;
    }
    double debits = 0, credits = 0;
    std::map<std::string, double> mids, tops;
    for (const Chart::Leaf& l : chart_.leaves) {
      TagAccount a = Get(l.number.c_str());
      EXPECT_NEAR(a.balance, expect[l.number], 0.005) << when << " " << l.number;
      debits += a.yearDebits;
      credits += a.yearCredits;
      mids[l.mid] += a.balance;
      tops[l.top] += a.balance;
    }
    EXPECT_NEAR(debits, credits, 0.005) << when;
    for (const auto& [n, sum] : mids) EXPECT_NEAR(Get(n.c_str()).balance, sum, 0.005) << when << " " << n;
    for (const auto& [n, sum] : tops) EXPECT_NEAR(Get(n.c_str()).balance, sum, 0.005) << when << " " << n;
    return count;
  }

  // Posts every unposted March transaction, walking the headers by date.
  // Returns 0 when all went through.
  int PostAll() {
    FileHandle acct, jrnl, lines, headers;
    if (acct.Open(kAcctFile) || jrnl.Open(kJournalFile) ||
        lines.Open(kGLLineFile) || headers.Open(kGLHeaderFile))
      return 2;
    PeriodInfo march{};
    march.start = 20240301;
    march.end = 20240331;
    march.index = 2;
    NxSetDefaults(headers.get(), kGLHeaderKeyDate, -1);
    char key[256] = {};
    TagGLHeader h{};
    PostResult r{};
    int st = PostGetNextUnposted('N', nx::kOpGetGreaterOrEqual, headers.get(), kGLHeaderFile, key, &h, &march, &r);
    while (st == 0) {
      if (PostGLTransaction(headers.get(), lines.get(), acct.get(), jrnl.get(), &h) != 1) return 3;
      st = PostGetNextUnposted('N', nx::kOpGetNext, headers.get(), kGLHeaderFile, key, &h, &march, &r);
    }
    acct.Close();
    jrnl.Close();
    lines.Close();
    headers.Close();
    return st == nx::kEndOfFile ? 0 : 4;
  }

  // The same through the batch form: the unposted March headers gathered
  // first, then posted a slice at a time.
  int PostAllBatched() {
    FileHandle acct, jrnl, lines, headers;
    if (acct.Open(kAcctFile) || jrnl.Open(kJournalFile) ||
        lines.Open(kGLLineFile) || headers.Open(kGLHeaderFile))
      return 2;
    PeriodInfo march{};
    march.start = 20240301;
    march.end = 20240331;
    march.index = 2;
    NxSetDefaults(headers.get(), kGLHeaderKeyDate, -1);
    char key[256] = {};
    TagGLHeader h{};
    PostResult r{};
    std::vector<TagGLHeader> all;
    int st = PostGetNextUnposted('N', nx::kOpGetGreaterOrEqual, headers.get(), kGLHeaderFile, key, &h, &march, &r);
    for (; st == 0; st = PostGetNextUnposted('N', nx::kOpGetNext, headers.get(), kGLHeaderFile, key, &h, &march, &r))
      all.push_back(h);
    if (st != nx::kEndOfFile) return 4;
    constexpr size_t kSlice = 300;
    for (size_t i = 0; i < all.size(); i += kSlice) {
      int32_t n = int32_t(std::min(kSlice, all.size() - i));
      if (PostGLTransaction(headers.get(), lines.get(), acct.get(), jrnl.get(), all.data() + i, n, nullptr) != n) return 3;
    }
    acct.Close();
    jrnl.Close();
    lines.Close();
    headers.Close();
    return 0;
  }

  // Posts the journal's transactions 1..count by number.
  int PostJournal(const char* journal, int count) {
    // The folder's header handle, which Stored reads through.
    FileHandle acct, jrnl, lines;
    if (acct.Open(kAcctFile) || jrnl.Open(kJournalFile) || lines.Open(kGLLineFile) || headers_.Open(kGLHeaderFile))
      return 2;
    for (int n = 1; n <= count; ++n) {
      TagGLHeader h{};
      if (!Stored(journal, n, &h)) return 5;
      if (PostGLTransaction(headers_.get(), lines.get(), acct.get(), jrnl.get(), &h) != 1) return 3;
    }
    return 0;
  }

  // The same through the batch form, all in one call.
  int PostJournalBatched(const char* journal, int count) {
    // The folder's header handle, which Stored reads through.
    FileHandle acct, jrnl, lines;
    if (acct.Open(kAcctFile) || jrnl.Open(kJournalFile) || lines.Open(kGLLineFile) || headers_.Open(kGLHeaderFile))
      return 2;
    std::vector<TagGLHeader> hs(static_cast<size_t>(count));
    for (int n = 1; n <= count; ++n)
      if (!Stored(journal, n, &hs[size_t(n - 1)])) return 5;
    return PostGLTransaction(headers_.get(), lines.get(), acct.get(), jrnl.get(), hs.data(), count, nullptr) == count
               ? 0
               : 3;
  }

  Chart chart_;
};

}  // namespace glpostcrash

namespace {

using glpostcrash::PostingStress;

TEST_F(PostingStress, KilledPosterLeavesNoTransactionHalfPosted) {
  const int kTransactions = 10000;
  Write("GJ", kTransactions, 7, 97);
  ASSERT_FALSE(HasFailure());
  CloseAll();
  int last = 0;
  for (uint32_t seed : {11u, 23u, 37u, 51u}) {
    std::mt19937 rng(seed);
    pid_t pid = testproc::ForkStarted([&] { return PostAll(); });
    ASSERT_GT(pid, 0) << "the poster did not start within a minute";
    std::this_thread::sleep_for(std::chrono::milliseconds(100 + rng() % 600));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the poster ended by itself with " << WEXITSTATUS(status);
    OpenAll();
    int posted = Check("seed " + std::to_string(seed));
    EXPECT_GE(posted, last) << seed;
    last = posted;
    CloseAll();
  }
  EXPECT_LT(last, kTransactions);  // killed before the end
  // A rerun posts the rest.
  pid_t pid = fork();
  if (pid == 0) _exit(PostAll());
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  OpenAll();
  int posted = Check("after the rerun");
  // Every March transaction and the reversing entries of those that asked for one.
  EXPECT_EQ(posted, kTransactions + kTransactions / 97);
}

// A power cut while posting, one transaction at a time and then in a batch:
// the posting is recorded once under SQLite and cut at seeded points; what
// the files keep after each cut has every account in step with the
// transactions marked posted, and what was posted before the last sync stays.
TEST_F(PostingStress, APowerCutWhilePostingLeavesNoTransactionHalfPosted) {
  // The cut is made of SQLite's own writes; a server keeps its files itself.
  if (std::getenv("VANTREL_TEST_ON_SERVER")) GTEST_SKIP() << "the company is on the server";
  Write("GJ", 40, 7, 0);
  ASSERT_FALSE(HasFailure());
  CloseAll();
  NxIdle();
  const std::string company = DataPath(), program = ProgramPath(), base = BasePath();
  // Posted in a copy of the company, opened after the recording began, so
  // that its database goes through the recording.
  char work[] = "/tmp/vantrel-powercut-XXXXXX";
  ASSERT_NE(mkdtemp(work), nullptr);
  for (const auto& e : std::filesystem::directory_iterator(company))
    if (e.path().string().find("-shm") == std::string::npos)
      std::filesystem::copy(e.path(), std::string(work) + "/" + e.path().filename().string());
  powercut::Start(work);
  PathsSet(program.c_str(), work, base.c_str());
  ASSERT_EQ(PostJournal("GJ", 20), 0);
  headers_.Close();
  const size_t singles = powercut::Events();
  ASSERT_EQ(PostAllBatched(), 0);
  powercut::Stop();
  ASSERT_GT(singles, 0u);
  ASSERT_GT(powercut::Events(), singles);
  std::mt19937 rng(136);
  std::set<int> postedCounts;  // the cuts fall at different points of the posting
  for (int round = 0; round < 60; ++round) {
    const size_t cut = rng() % (powercut::Events() + 1);
    char tmpl[] = "/tmp/vantrel-powercut-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    powercut::Materialize(cut, rng, tmpl);
    PathsSet(program.c_str(), tmpl, base.c_str());
    OpenAll();
    const std::string when = "cut at " + std::to_string(cut) + " of " + std::to_string(powercut::Events());
    for (int file : {kAcctFile, kJournalFile, kGLLineFile, kGLHeaderFile})
      EXPECT_EQ(NxVerify(FilePath(file)), 0) << when << " file " << file;
    const int posted = Check(when);
    postedCounts.insert(posted);
    // Everything written before the last sync was committed there.
    if (powercut::SyncedUpTo(cut) >= singles) {
      EXPECT_GE(posted, 20) << when;
    }
    CloseAll();
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    if (HasFailure()) break;
  }
  PathsSet(program.c_str(), company.c_str(), base.c_str());
  std::error_code ec;
  std::filesystem::remove_all(work, ec);
  EXPECT_GT(postedCounts.size(), 2u);
}

// The batch form writes the accounts once for many transactions: a kill in
// the middle of a batch's posted marks, of its account writes or at its
// commit still leaves every transaction whole or absent.
TEST_F(PostingStress, KilledBatchPosterLeavesNoTransactionHalfPosted) {
  const int kTransactions = 2000;
  Write("GJ", kTransactions, 13, 89);
  ASSERT_FALSE(HasFailure());
  CloseAll();
  struct Kill {
    const char* file;
    int16_t kind;
    int32_t nth;
  };
  const Kill kills[] = {{"ZORGLTH.DB", nx::kFaultWrite, 40},
                        {"ZORACCT.DB", nx::kFaultWrite, 30},
                        {"ZORACCT.DB", nx::kFaultCommit, 2},
                        {"ZORGLTH.DB", nx::kFaultWrite, 300}};
  int last = 0;
  for (const Kill& k : kills) {
    std::string when = std::string(k.file) + " " + std::to_string(k.kind) + " " + std::to_string(k.nth);
    pid_t pid = fork();
    if (pid == 0) {
      NxFaultSet(k.file, k.kind, k.nth, nx::kFaultKill);
      _exit(PostAllBatched());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << when << ": the poster ended by itself with " << WEXITSTATUS(status);
    OpenAll();
    int posted = Check(when);
    EXPECT_GE(posted, last) << when;
    last = posted;
    CloseAll();
  }
  EXPECT_GT(last, 0);
  EXPECT_LT(last, kTransactions);
  pid_t pid = fork();
  if (pid == 0) _exit(PostAllBatched());
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  OpenAll();
  EXPECT_EQ(Check("after the rerun"), kTransactions + kTransactions / 89);
}

TEST_F(PostingStress, TwoStationsPostingTogetherLoseNothing) {
  Write("J1", 200, 101, 0);
  Write("J2", 200, 202, 0);
  ASSERT_FALSE(HasFailure());
  CloseAll();
  const char* journals[] = {"J1", "J2"};
  ASSERT_TRUE(testproc::InProcesses(2, [&](int i) { return PostJournal(journals[i], 200); }));
  OpenAll();
  EXPECT_EQ(Check("both posted"), 400);
}

// Each batch holds its accounts until its commit and meets the other's locks
// without waiting while it holds the write lock.
TEST_F(PostingStress, TwoBatchStationsPostingTogetherLoseNothing) {
  Write("J1", 2000, 303, 0);
  Write("J2", 2000, 404, 0);
  ASSERT_FALSE(HasFailure());
  CloseAll();
  const char* journals[] = {"J1", "J2"};
  ASSERT_TRUE(testproc::InProcesses(2, [&](int i) { return PostJournalBatched(journals[i], 2000); }));
  OpenAll();
  EXPECT_EQ(Check("both posted"), 4000);
}

}  // namespace

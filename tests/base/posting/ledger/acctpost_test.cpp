// Posting amounts up the parent chain: the sign rules on every account type,
// all or nothing when any account of the chain fails, and no lost update
// between stations posting under one parent.
#include "core/filehandle.h"
#include "records/acctnumber.h"
#include "typedledger.h"



// A namespace of its own: test sources may be compiled together.
namespace acctposttest {
using ledgertest::LedgerFolder;

struct Totals {
  double balance, period, debits, credits;
};

Totals Of(const TagAccount& a, bool nextYear, int index) {
  return {a.balance, a.periodAmounts[index], nextYear ? a.nextYearDebits : a.yearDebits,
          nextYear ? a.nextYearCredits : a.yearCredits};
}

// Accounts typed on the account screen of a company made as File > New
// makes it.
class AcctPost : public ledgertest::TypedLedgerFolder {};

// Account number read through another handle of this process, then written
// through it by change(handle, record): as a second window of ours would.
template <typename Change>
void ThroughAnotherHandle(const char* number, Change change) {
  FileHandle other;
  ASSERT_EQ(other.Open(kAcctFile), 0);
  char key[256] = {};
  AcctNumberPut(key, number);
  TagAccount rec{};
  ASSERT_EQ(NxRead(nx::kOpGetEqual, other.get(), key, &rec, sizeof rec), 0);
  change(other.get(), rec);
}

TEST_F(AcctPost, WorkedCasesMoveTheAccountAndEveryParentAlike) {
  struct Case {
    uint8_t type;
    char side;
    double amount;
    double balance, debits, credits;  // expected changes
  };
  // Pinned by hand: a debit raises a debit-side account, a negative amount
  // is booked on the other side.
  const Case cases[] = {
      {kAcctTypeAsset, 'D', -50.0, -50.0, 0.0, 50.0},    {kAcctTypeRevenue, 'C', 100.0, 100.0, 0.0, 100.0},
      {kAcctTypeAsset, 'D', 25.5, 25.5, 25.5, 0.0},      {kAcctTypeAsset, 'C', 10.0, -10.0, 0.0, 10.0},
      {kAcctTypeLiability, 'D', -30.0, 30.0, 0.0, 30.0}, {kAcctTypeLiability, 'D', 30.0, -30.0, 30.0, 0.0},
      {kAcctTypeCapital, 'C', -5.0, -5.0, 5.0, 0.0},     {kAcctTypeExpense, 'C', -7.25, 7.25, 7.25, 0.0},
      {kAcctTypeOtherCr, 'C', 12.0, 12.0, 0.0, 12.0},    {kAcctTypeOtherDr, 'C', 12.0, -12.0, 0.0, 12.0},
      {kAcctTypeRevenue, 'D', 0.0, 0.0, 0.0, 0.0},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string top = "A" + std::to_string(n), mid = "B" + std::to_string(n), leaf = "C" + std::to_string(n);
    ++n;
    Chain(c.type, top.c_str(), mid.c_str(), leaf.c_str());
    ASSERT_EQ(AcctPostAmount(acct_.get(), ledgertest::Pad(leaf.c_str()).c_str(), c.side, false, 3, c.amount), 0);
    for (const std::string& number : {leaf, mid, top}) {
      Totals t = Of(Get(number.c_str()), false, 3);
      SCOPED_TRACE(number + " type " + std::to_string(c.type) + " " + c.side + " " + std::to_string(c.amount));
      EXPECT_DOUBLE_EQ(t.balance, c.balance);
      EXPECT_DOUBLE_EQ(t.period, c.balance);
      EXPECT_DOUBLE_EQ(t.debits, c.debits);
      EXPECT_DOUBLE_EQ(t.credits, c.credits);
    }
  }
}

TEST_F(AcctPost, EveryTypeSideSignAndYearOverAThreeLevelChain) {
  for (uint8_t type = kAcctTypeAsset; type <= kAcctTypeOtherDr; ++type) {
    std::string t = std::to_string(type);
    Chain(type, ("T" + t).c_str(), ("M" + t).c_str(), ("L" + t).c_str());
    bool debitSide = type == kAcctTypeAsset || type == kAcctTypeExpense || type == kAcctTypeOtherDr;
    for (char side : {'D', 'C'}) {
      for (double amount : {40.0, -15.5}) {
        for (bool nextYear : {false, true}) {
          int index = nextYear ? 15 : 2;
          std::vector<Totals> before;
          for (const char* p : {"L", "M", "T"}) before.push_back(Of(Get((p + t).c_str()), nextYear, index));
          ASSERT_EQ(AcctPostAmount(acct_.get(), ("L" + t).c_str(), side, nextYear, index, amount), 0);
          bool asDebit = (side == 'D') == (amount > 0);
          double magnitude = amount < 0 ? -amount : amount;
          double change = asDebit == debitSide ? magnitude : -magnitude;
          int i = 0;
          for (const char* p : {"L", "M", "T"}) {
            SCOPED_TRACE(std::string(p) + t + " " + side + " " + std::to_string(amount) + (nextYear ? " next" : ""));
            Totals now = Of(Get((p + t).c_str()), nextYear, index);
            EXPECT_NEAR(now.balance - before[i].balance, change, 1e-9);
            EXPECT_NEAR(now.period - before[i].period, change, 1e-9);
            EXPECT_NEAR(now.debits - before[i].debits, asDebit ? magnitude : 0.0, 1e-9);
            EXPECT_NEAR(now.credits - before[i].credits, asDebit ? 0.0 : magnitude, 1e-9);
            ++i;
          }
        }
      }
    }
    // Next year's postings left this year's totals alone and the reverse.
    TagAccount leaf = Get(("L" + t).c_str());
    EXPECT_NEAR(leaf.yearDebits + leaf.yearCredits, 2 * (40.0 + 15.5), 1e-9);
    EXPECT_NEAR(leaf.nextYearDebits + leaf.nextYearCredits, 2 * (40.0 + 15.5), 1e-9);
  }
}

TEST_F(AcctPost, MissingAccountShowsMessage69AndWritesNothing) {
  Chain(kAcctTypeAsset);
  EXPECT_EQ(AcctPostAmount(acct_.get(), "9999", 'D', false, 0, 10.0), nx::kKeyNotFound);
  EXPECT_TRUE(recorder_.Saw("was not found"));
  EXPECT_DOUBLE_EQ(Get("1000").balance, 0.0);
}

TEST_F(AcctPost, AFailureHighInTheChainLeavesEveryAccountAsItWas) {
  // The grandparent is missing, then inactive, then held by another
  // station: each time neither the account nor its parent may move. The
  // screen refuses a parent not on file and retires no account with
  // sub-accounts: the chart is an older file's.
  LedgerFolder::Add("1100", "1000", '2', kAcctTypeAsset, 'G');
  LedgerFolder::Add("1110", "1100", '3', kAcctTypeAsset);
  EXPECT_EQ(AcctPostAmount(acct_.get(), "1110", 'D', false, 1, 10.0), nx::kKeyNotFound);
  EXPECT_TRUE(recorder_.Saw("was not found"));
  EXPECT_DOUBLE_EQ(Get("1110").balance, 0.0);
  EXPECT_DOUBLE_EQ(Get("1100").balance, 0.0);

  LedgerFolder::Add("1000", "", '1', kAcctTypeAsset, 'G', 'I');
  EXPECT_EQ(AcctPostAmount(acct_.get(), "1110", 'D', false, 1, 10.0), kAcctStatusInactive);
  EXPECT_DOUBLE_EQ(Get("1110").balance, 0.0);
  EXPECT_DOUBLE_EQ(Get("1100").yearDebits, 0.0);
  ASSERT_FALSE(corefiles::Reports().empty());
  EXPECT_EQ(corefiles::Reports().back().status, kAcctStatusInactive);
}

TEST_F(AcctPost, AFailedWriteRollsBackTheAccountsAlreadyWritten) {
  // The top account disappears between locking the chain and writing it (a
  // handle of this same process is not kept off by our locks): the leaf and
  // its parent were written first and must come back.
  Chain(kAcctTypeAsset);
  AcctPostBatch batch(acct_.get());
  ASSERT_EQ(batch.Add("1110", 'D', false, 0, 10.0), 0);
  ThroughAnotherHandle("1000", [](int16_t other, TagAccount& top) {
    ASSERT_EQ(NxWrite(nx::kOpDelete, other, nullptr, &top, sizeof top), 0);  // another station's delete
  });
  EXPECT_EQ(batch.Apply(), nx::kKeyNotFound);
  batch.Release();
  for (const char* n : {"1110", "1100"}) {
    TagAccount a = Get(n);
    EXPECT_DOUBLE_EQ(a.balance, 0.0) << n;
    EXPECT_DOUBLE_EQ(a.yearDebits, 0.0) << n;
  }
}

TEST_F(AcctPost, WritingReadsEachAccountAgainUnderItsLock) {
  Chain(kAcctTypeAsset);
  AcctPostBatch batch(acct_.get());
  ASSERT_EQ(batch.Add("1110", 'D', false, 0, 10.0), 0);
  ThroughAnotherHandle("1000", [](int16_t other, TagAccount& top) {
    top.beginningBalance = 1.0;
    ASSERT_EQ(NxWrite(nx::kOpUpdate, other, nullptr, &top, sizeof top), 0);  // another station's change
  });
  ASSERT_EQ(batch.Apply(), 0);
  EXPECT_DOUBLE_EQ(Get("1000").beginningBalance, 1.0);
  for (const char* n : {"1110", "1100", "1000"}) EXPECT_DOUBLE_EQ(Get(n).balance, 10.0) << n;
}

// Spare handles: the accounts locked through them are written where the lock
// left them, a change made since through another handle of ours is kept,
// one account past the spares goes through the batch's own handle, and every
// lock is let go with the batch.
TEST_F(AcctPost, SpareHandlesWriteEachAccountAndKeepAChangeMadeSince) {
  Chain(kAcctTypeAsset);
  for (int spares : {1, 3}) {
    SCOPED_TRACE(std::to_string(spares) + " spare handles");
    std::vector<FileHandle> handles(static_cast<size_t>(spares));
    std::vector<int16_t> ids;
    for (FileHandle& f : handles) {
      ASSERT_EQ(f.Open(kAcctFile), 0);
      ids.push_back(f.get());
    }
    const double before = Get("1000").balance;
    {
      AcctPostBatch batch(acct_.get());
      batch.SpareHandles(ids.data(), ids.size());
      ASSERT_EQ(batch.Add("1110", 'D', false, 0, 10.0), 0);
      TagAccount mid{};
      ThroughAnotherHandle("1100", [&mid](int16_t other, TagAccount& rec) {
        rec.beginningBalance += 1.0;
        ASSERT_EQ(NxWrite(nx::kOpUpdate, other, nullptr, &rec, sizeof rec), 0);  // another station's change
        mid = rec;
      });
      ASSERT_EQ(batch.Apply(), 0);
      EXPECT_DOUBLE_EQ(Get("1100").beginningBalance, mid.beginningBalance);
      for (const char* n : {"1110", "1100", "1000"}) EXPECT_DOUBLE_EQ(Get(n).balance, before + 10.0) << n;
    }
    // Another process can lock every account of the chain at once.
    CloseAll();
    EXPECT_TRUE(ledgertest::InProcesses(1, [](int) {
      FileHandle h;
      if (h.Open(kAcctFile) != 0) return 1;
      return AcctLockParents(h.get(), "1110") ? 0 : 2;
    }));
    OpenAll();
  }
}

TEST_F(AcctPost, AnOuterAbortTakesTheWholeChainBack) {
  Chain(kAcctTypeExpense);
  ASSERT_EQ(NxBegin(), 0);
  ASSERT_EQ(AcctPostAmount(acct_.get(), "1110", 'D', false, 0, 10.0), 0);
  ASSERT_EQ(NxAbort(), 0);
  for (const char* n : {"1110", "1100", "1000"}) EXPECT_DOUBLE_EQ(Get(n).balance, 0.0) << n;
}

TEST_F(AcctPost, LockedChainIsReleasedAfterwards) {
  Chain(kAcctTypeAsset);
  ASSERT_EQ(AcctPostAmount(acct_.get(), "1110", 'D', false, 0, 1.0), 0);
  CloseAll();
  // Another process can lock every account of the chain at once.
  EXPECT_TRUE(ledgertest::InProcesses(1, [](int) {
    FileHandle h;
    if (h.Open(kAcctFile) != 0) return 1;
    return AcctLockParents(h.get(), "1110") ? 0 : 2;
  }));
  OpenAll();
}

TEST_F(AcctPost, BadSideOrPeriodIndexIsRefusedWithoutWriting) {
  Chain(kAcctTypeAsset);
  EXPECT_EQ(AcctPostAmount(acct_.get(), "1110", 'X', false, 0, 1.0), kAcctStatusBadArgument);
  EXPECT_EQ(AcctPostAmount(acct_.get(), "1110", 'D', false, 26, 1.0), kAcctStatusBadArgument);
  EXPECT_EQ(AcctPostAmount(acct_.get(), "1110", 'D', false, -1, 1.0), kAcctStatusBadArgument);
  EXPECT_DOUBLE_EQ(Get("1110").balance, 0.0);
}

// A damaged chart: no screen saves a parent loop.
TEST_F(AcctPost, AParentLoopIsReportedNotFollowedForever) {
  LedgerFolder::Add("1100", "1200", '2', kAcctTypeAsset, 'G');
  LedgerFolder::Add("1200", "1100", '2', kAcctTypeAsset, 'G');
  LedgerFolder::Add("1110", "1100", '3', kAcctTypeAsset);
  EXPECT_EQ(AcctPostAmount(acct_.get(), "1110", 'D', false, 0, 1.0), kAcctStatusChainLoop);
  EXPECT_DOUBLE_EQ(Get("1110").balance, 0.0);
  EXPECT_FALSE(AcctIsUnder(acct_.get(), "1110", "9999"));
  EXPECT_FALSE(AcctLockParents(acct_.get(), "1100"));
}

TEST_F(AcctPost, StationsPostingUnderOneParentLoseNothing) {
  Add("1000", "", '1', kAcctTypeAsset, 'G');
  Add("1100", "1000", '2', kAcctTypeAsset, 'G');
  Add("1110", "1100", '3', kAcctTypeAsset);
  Add("1120", "1100", '3', kAcctTypeAsset);
  CloseAll();
  constexpr int kPosts = 40;
  ASSERT_TRUE(ledgertest::InProcesses(2, [](int i) {
    FileHandle h;
    if (h.Open(kAcctFile) != 0) return 1;
    const char* leaf = i == 0 ? "1110" : "1120";
    for (int n = 0; n < kPosts; ++n)
      if (AcctPostAmount(h.get(), leaf, 'D', false, 0, 1.25) != 0) return 2;
    h.Close();
    return 0;
  }));
  OpenAll();
  EXPECT_DOUBLE_EQ(Get("1110").balance, kPosts * 1.25);
  EXPECT_DOUBLE_EQ(Get("1120").balance, kPosts * 1.25);
  EXPECT_DOUBLE_EQ(Get("1100").balance, 2 * kPosts * 1.25);
  EXPECT_DOUBLE_EQ(Get("1000").periodAmounts[0], 2 * kPosts * 1.25);
  EXPECT_DOUBLE_EQ(Get("1000").yearDebits, 2 * kPosts * 1.25);
}

}  // namespace acctposttest

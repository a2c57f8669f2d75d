// Posting marks and posting to the chart of accounts: the header walk in
// mark and purge mode, the sign rules up a three-level chain, merged summary
// lines, the reversing entry, the checks made before anything is written,
// the all-or-nothing posting of a transaction, alone or in the batch form,
// and another station's lock on an account.
#include "core/codekeys.h"
#include "posting/ledger/glpost.h"
#include "core/filehandle.h"
#include "core/heldnotices.h"
#include "core/txnscope.h"

#include <unistd.h>

#include <climits>
#include <cstdarg>
#include <fstream>
#include <thread>

#include "bookscheck.h"
#include "core/sessiondates.h"
#include "core/sharedstate.h"
#include "transmenu.h"  // the Transactions library's export macro, before its screens
#include "inventory/assembly_screen.h"
#include "mastertyped.h"
#include "settingstyped.h"
#include "glpost_company.h"
#include "maint/journal/journal_screen.h"
#include "peer.h"
#include "pgscratch.h"
#include "posting/ledger/journal.h"
#include "posting/register/checkreg.h"
#include "records/assembly_record.h"
#include "records/cash_record.h"
#include "records/interfacepref_record.h"
#include "records/product_record.h"

using glposttest::GLPostFolder;


namespace glpost_cases {

using glposttest::Line;
using glposttest::Num;

// Accounts typed on the account screen of a company made as File > New
// makes it; the books checked at the end unless a test leaves a state only
// an older file or a planted fault brings (olderState_).
class GLPost : public GLPostFolder {
 protected:
  GLPost() : GLPostFolder(true) {}
  void TearDown() override {
    NxFaultClear();
    if (!HasFatalFailure() && !olderState_) EXPECT_BOOKS_AGREE(dir_);
    GLPostFolder::TearDown();
  }
  bool olderState_ = false;
};

PeriodInfo March2024() {
  PeriodInfo p{};
  p.start = 20240301;
  p.end = 20240331;
  p.index = 2;
  return p;
}

TEST_F(GLPost, WalkMarksOrPurgesDeletedHeadersAndStopsAfterTheRange) {
  for (char mode : {'N', 'Y'}) {
    SCOPED_TRACE(std::string("mode ") + mode);
    const char* journal = mode == 'Y' ? "PG" : "MK";
    TagGLHeader deleted = Header(journal, 1, 20240305, 'N');
    std::strcpy(deleted.reference, "DELETED");
    TagGLHeader open = Header(journal, 2, 20240310, 'N');
    TagGLHeader posted = Header(journal, 3, 20240311, 'N');
    posted.postedFlag = 'Y';
    TagGLHeader later = Header(journal, 4, 20240401, 'N');
    // Put on file as older files hold them: a header deleted by its
    // reference alone, one marked posted without its postings, and two
    // headers the walk reads without their lines.
    for (TagGLHeader* h : {&deleted, &open, &posted, &later})
      ASSERT_EQ(NxWrite(nx::kOpInsert, headers_.get(), nullptr, h, sizeof *h), 0);

    PeriodInfo period = March2024();
    PostResult r{};
    char key[256] = {};
    TagGLHeader rec{};
    NxSetDefaults(headers_.get(), kGLHeaderKeyDate, -1);
    ASSERT_EQ(
        PostGetNextUnposted(mode, nx::kOpGetGreaterOrEqual, headers_.get(), kGLHeaderFile, key, &rec, &period, &r), 0);
    EXPECT_EQ(Num(2), std::string(rec.transNumber, kTransNumberChars));
    TagGLHeader s{};
    if (mode == 'Y') {
      EXPECT_FALSE(Stored(journal, 1, &s));
    } else {
      ASSERT_TRUE(Stored(journal, 1, &s));
      EXPECT_EQ(s.postedFlag, 'Y');
    }
    // The caller posts the header it was given; the walk goes on to the end.
    NxSetDefaults(headers_.get(), kGLHeaderKeyDate, -1);
    ASSERT_EQ(NxRead(nx::kOpGetGreaterOrEqual, headers_.get(), key, &rec, sizeof rec), 0);
    ASSERT_TRUE(Stored(journal, 2, &rec));
    rec.postedFlag = 'Y';
    ASSERT_EQ(NxWrite(nx::kOpUpdate, headers_.get(), nullptr, &rec, sizeof rec), 0);  // the caller's mark
    NxSetDefaults(headers_.get(), kGLHeaderKeyDate, -1);
    std::memset(key, 0, sizeof key);
    EXPECT_EQ(
        PostGetNextUnposted(mode, nx::kOpGetGreaterOrEqual, headers_.get(), kGLHeaderFile, key, &rec, &period, &r),
        nx::kEndOfFile);
    EXPECT_EQ(r.reportState, 0);
    // Done with this journal's headers before the other mode runs.
    for (int n : {2, 3, 4})
      if (Stored(journal, n, &s)) {
        ASSERT_EQ(NxWrite(nx::kOpDelete, headers_.get(), nullptr, &s, sizeof s), 0);  // the older headers cleared
      }
  }
}

// A walk that fails to mark a deleted header inside a run's transaction
// shows the failure once the transaction has ended, not while it holds
// every other station's saves.
TEST_F(GLPost, AWalkFailingInsideATransactionReportsAfterIt) {
  // A header deleted by its reference alone, as older files hold one.
  TagGLHeader deleted = Header("MK", 1, 20240305, 'N');
  std::strcpy(deleted.reference, "DELETED");
  ASSERT_EQ(NxWrite(nx::kOpInsert, headers_.get(), nullptr, &deleted, sizeof deleted), 0);
  PeriodInfo period = March2024();
  PostResult r{};
  char key[256] = {};
  TagGLHeader rec{};
  NxSetDefaults(headers_.get(), kGLHeaderKeyDate, -1);
  {
    TxnScope txn(kGLHeaderFile);
    ASSERT_EQ(txn.Begin(), 0);
    ASSERT_EQ(NxFaultSet("ZORGLTH.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
    EXPECT_EQ(PostGetNextUnposted('N', nx::kOpGetGreaterOrEqual, headers_.get(), kGLHeaderFile, key, &rec, &period,
                                  &r),
              nx::kDiskFull);
    NxFaultClear();
    EXPECT_EQ(r.reportState, kPostReportShown);
    EXPECT_FALSE(recorder_.Saw("Database error")) << recorder_.All();
  }
  EXPECT_EQ(recorder_.Count("Database error"), 1) << recorder_.All();
  TagGLHeader s{};
  ASSERT_TRUE(Stored("MK", 1, &s));
  EXPECT_NE(s.postedFlag, 'Y');
}

TEST_F(GLPost, CashWalkReturnsADeletedManualCheckAndDisposesOfOthers) {
  // Older files' deleted checks, kept in their own form.
  olderState_ = true;
  FileHandle cash;
  ASSERT_EQ(cash.Open(kCashHeaderFile), 0);
  for (char mode : {'N', 'Y'}) {
    SCOPED_TRACE(std::string("mode ") + mode);
    // Deleted checks as older files hold them: this program marks no cash
    // transaction deleted.
    auto make = [&](const char* number, char checkMode, int32_t date) {
      TagCashHeader h{};
      PkTextPadCopy(h.recurCode, "CH", kJournalCodeChars);
      PkTextPadCopy(h.transNumber, number, kTransNumberChars);
      std::strcpy(h.reference, "DELETED");
      h.kind = 'P';
      h.checkMode = checkMode;
      h.posted = 'N';
      h.deleted = 'Y';
      h.transDate = date;
      EXPECT_EQ(NxWrite(nx::kOpInsert, cash.get(), nullptr, &h, sizeof h), 0);
    };
    make(mode == 'Y' ? "Y1" : "N1", 'C', 20240302);
    make(mode == 'Y' ? "Y2" : "N2", 'M', 20240303);
    PeriodInfo period = March2024();
    PostResult r{};
    char key[256] = {};
    TagCashHeader rec{};
    NxSetDefaults(cash.get(), 2, -1);
    ASSERT_EQ(PostGetNextUnpostedCash(mode, nx::kOpGetGreaterOrEqual, cash.get(), kCashHeaderFile, key, &rec, &period, &r, 0),
              0);
    EXPECT_EQ(rec.checkMode, 'M');
    std::vector<TagCashHeader> all = All<TagCashHeader>(kCashHeaderFile);
    bool typeCLeft = false;
    for (const TagCashHeader& h : all)
      if (h.checkMode == 'C' && h.transNumber[0] == mode) {
        typeCLeft = true;
        EXPECT_EQ(h.posted, 'Y');
      }
    EXPECT_EQ(typeCLeft, mode != 'Y');
    // Posted now, so the walk ends after it.
    rec.posted = 'Y';
    ASSERT_EQ(NxWrite(nx::kOpUpdate, cash.get(), nullptr, &rec, sizeof rec), 0);
  }
}

TEST_F(GLPost, HeaderFieldsOnlyForTheFilesOfTheWalk) {
  TagGLHeader h = Header("GJ", 1, 20240305, 'N');
  int32_t deleted = -1, date = -1;
  EXPECT_EQ(PostHeaderFields(&deleted, &date, kGLHeaderFile, &h), &h.postedFlag);
  EXPECT_EQ(date, 20240305);
  EXPECT_EQ(deleted, 0);
  deleted = -1;
  EXPECT_EQ(PostHeaderFields(&deleted, &date, kAcctFile, &h), nullptr);
  EXPECT_EQ(deleted, -1);
  PeriodInfo period = March2024();
  PostResult r{};
  char key[256] = {};
  char rec[600] = {};
  EXPECT_EQ(PostGetNextUnposted('N', nx::kOpGetFirst, acct_.get(), kAcctFile, key, rec, &period, &r),
            kPostStatusBadFile);
}

TEST_F(GLPost, AmountsMoveTheAccountAndItsParentsBySign) {
  // The amounts are posted without their transaction.
  olderState_ = true;
  Chain(kAcctTypeAsset, "1000", "1100", "1110");
  Chain(kAcctTypeRevenue, "4000", "4100", "4110");
  PostResult r{};
  struct Case {
    const char* account;
    char side;
    double amount;
    double balance, debits, credits;
  };
  const Case cases[] = {
      {"1110", 'D', 100.0, 100.0, 100.0, 0.0},
      {"4110", 'D', 100.0, -100.0, 100.0, 0.0},
      {"1110", 'D', -100.0, 0.0, 100.0, 100.0},  // after the first: back to 0, 100 into credits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.account) + " " + std::to_string(c.amount));
    ASSERT_EQ(PostAmountToAccount(acct_.get(), c.account, c.side, 'N', 2, c.amount, &r), 0);
    std::string leaf = c.account;
    for (std::string n : {leaf, leaf.substr(0, 2) + "00", leaf.substr(0, 1) + "000"}) {
      TagAccount a = Get(n.c_str());
      EXPECT_DOUBLE_EQ(a.balance, c.balance) << n;
      EXPECT_DOUBLE_EQ(a.periodAmounts[2], c.balance) << n;
      EXPECT_DOUBLE_EQ(a.yearDebits, c.debits) << n;
      EXPECT_DOUBLE_EQ(a.yearCredits, c.credits) << n;
    }
  }
  // Next year's totals with the flag set.
  ASSERT_EQ(PostAmountToAccount(acct_.get(), "1110", 'C', 'Y', 14, 5.0, &r), 0);
  EXPECT_DOUBLE_EQ(Get("1000").nextYearCredits, 5.0);
  EXPECT_DOUBLE_EQ(Get("1000").periodAmounts[14], -5.0);
  EXPECT_EQ(PostAmountToAccount(acct_.get(), "9999", 'D', 'N', 2, 1.0, &r), nx::kKeyNotFound);
  EXPECT_EQ(r.fileId, kAcctFile);
  EXPECT_STREQ(r.keyText, "9999") << "the code as given, nothing read past it";
}

TEST_F(GLPost, SummaryLinesMergeAndChangeSide) {
  // Lines merged without their transaction.
  olderState_ = true;
  int32_t debit = 0, credit = 100;
  PostResult r{};
  auto line = [](const char* account, char side, double amount) {
    TagLedgerDetail d{};
    PkTextPadCopy(d.journalCode, "CH", kJournalCodeChars);
    std::memcpy(d.transNumber, Num(7).c_str(), kTransNumberSize);
    PkTextPadCopy(d.account, account, kAccountNumberSize - 1);
    d.side = side;
    d.amount = amount;
    return d;
  };
  TagLedgerDetail a = line("1110", 'D', 50.0);
  ASSERT_EQ(PostGLSummaryLine(1, lines_.get(), &debit, &credit, &a, &r), 0);
  EXPECT_EQ(r.operation, nx::kOpInsert);
  TagLedgerDetail b = line("1110", 'C', 80.0);
  ASSERT_EQ(PostGLSummaryLine(1, lines_.get(), &debit, &credit, &b, &r), 0);
  EXPECT_EQ(r.operation, nx::kOpUpdate);
  // A negative amount turns positive on the other side; without merging a new line.
  TagLedgerDetail c = line("2000", 'D', -12.5);
  ASSERT_EQ(PostGLSummaryLine(0, lines_.get(), &debit, &credit, &c, &r), 0);
  std::vector<TagLedgerDetail> all = All<TagLedgerDetail>(kGLLineFile);
  ASSERT_EQ(all.size(), 2u);
  const TagLedgerDetail& merged = std::memcmp(all[0].account, "1110", 4) == 0 ? all[0] : all[1];
  const TagLedgerDetail& other = &merged == &all[0] ? all[1] : all[0];
  EXPECT_EQ(merged.side, 'C');
  EXPECT_DOUBLE_EQ(merged.amount, 30.0);
  EXPECT_EQ(merged.lineNumber, 100);
  EXPECT_EQ(other.side, 'C');
  EXPECT_DOUBLE_EQ(other.amount, 12.5);
  EXPECT_EQ(other.lineNumber, 101);
  EXPECT_EQ(debit, 1);
  EXPECT_EQ(credit, 102);
}

TEST_F(GLPost, ReversingEntryIsMadeAndPostedWithTheTransaction) {
  Chain(kAcctTypeAsset, "1000", "1100", "1110");
  Chain(kAcctTypeRevenue, "4000", "4100", "4110");
  TagGLHeader h = Entry("GJ", 1, 20240310,
                        {{"1110", 'D', 100.0}, {"Cnote", 'D', 0.0}, {"4110", 'C', 100.0}}, 'Y');
  ASSERT_TRUE(Stored("GJ", 1, &h));
  ASSERT_EQ(PostGLTransaction(headers_.get(), lines_.get(), acct_.get(), jrnl_.get(), &h), 1);
  EXPECT_EQ(h.postedFlag, 'Y');

  TagGLHeader s{}, rev{};
  ASSERT_TRUE(Stored("GJ", 1, &s));
  EXPECT_EQ(s.postedFlag, 'Y');
  ASSERT_TRUE(Stored("GJ", 2, &rev));
  EXPECT_EQ(rev.postedFlag, 'Y');
  EXPECT_EQ(rev.reversingFlag, 'N');
  EXPECT_EQ(rev.transDate, 20240401);  // the day after the period's last
  std::vector<TagLedgerDetail> lines = LinesOf(rev);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].side, 'C');
  EXPECT_EQ(lines[1].side, 'D');  // a comment line keeps its side
  EXPECT_EQ(lines[2].side, 'D');
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i].lineNumber, i);
    EXPECT_EQ(lines[i].date, 20240401);
  }
  // Posted in March and reversed in April: nothing left on the accounts.
  for (const char* n : {"1110", "1100", "1000", "4110", "4000"}) {
    TagAccount a = Get(n);
    EXPECT_NEAR(a.balance, 0.0, 1e-9) << n;
    EXPECT_DOUBLE_EQ(a.yearDebits, 100.0) << n;
    EXPECT_DOUBLE_EQ(a.yearCredits, 100.0) << n;
  }
  EXPECT_DOUBLE_EQ(Get("1000").periodAmounts[2], 100.0);
  EXPECT_DOUBLE_EQ(Get("1000").periodAmounts[3], -100.0);
  // Posted already: nothing more happens.
  ASSERT_EQ(PostGLTransaction(headers_.get(), lines_.get(), acct_.get(), jrnl_.get(), &h), 1);
  EXPECT_DOUBLE_EQ(Get("1000").yearDebits, 100.0);
}

TEST_F(GLPost, CommentLinesPostNothingAndAnEmptyEntryIsDeletedUnlessIA) {
  // The posting marks an empty entry DELETED and keeps its comment lines.
  PeriodInfo period = March2024();
  for (const char* journal : {"GJ", "IA"}) {
    SCOPED_TRACE(journal);
    TagGLHeader h = Entry(journal, 1, 20240305, {{"Cone", 'D', 0.0}, {"Ctwo", 'C', 0.0}});
    PostResult r{};
    double debits = -1, credits = -1;
    ASSERT_EQ(PostGLToAccounts(headers_.get(), lines_.get(), acct_.get(), &debits, &credits, &period, &h, &r, 1), 0);
    EXPECT_DOUBLE_EQ(debits, 0.0);
    TagGLHeader s{};
    ASSERT_TRUE(Stored(journal, 1, &s));
    EXPECT_EQ(s.postedFlag, 'Y');
    bool ia = std::strcmp(journal, "IA") == 0;
    // The saved reference is blank-padded; the posting's own mark is not.
    EXPECT_EQ(std::string(s.reference), ia ? "REF       " : "DELETED");
    EXPECT_EQ(s.deletedFlag, ia ? 'N' : 'Y');
  }
}

TEST_F(GLPost, BadEntriesAreRefusedBeforeAnythingIsPosted) {
  // Entries only import or older files bring are left on file.
  olderState_ = true;
  Chain(kAcctTypeAsset, "1000", "1100", "1110");
  Add("2000", "", '1', kAcctTypeLiability);
  TagAccount d;
  ASSERT_TRUE(AcctDifferenceGet(acct_.get(), 0, &d));
  PeriodInfo period = March2024();
  struct Case {
    const char* journal;
    std::vector<Line> lines;
    int status;
  };
  // The bad line comes last: the Part's order would have posted the others.
  const Case cases[] = {
      {"GJ", {{"1110", 'D', 100.0}, {"2000", 'C', 90.0}}, kPostErrUnbalanced},
      {"GJ", {{"1110", 'D', 100.0}, {"D", 'C', 100.0}}, kPostErrDifferenceAcct},
  };
  int n = 1;
  for (const Case& c : cases) {
    TagGLHeader h = UncheckedEntry(c.journal, n++, 20240305, c.lines);
    PostResult r{};
    double debits = 0, credits = 0;
    EXPECT_EQ(PostGLToAccounts(headers_.get(), lines_.get(), acct_.get(), &debits, &credits, &period, &h, &r, 1),
              c.status);
    EXPECT_EQ(r.ownError, c.status);
    EXPECT_EQ(PostGLTransaction(headers_.get(), lines_.get(), acct_.get(), jrnl_.get(), &h), 0);
    EXPECT_TRUE(recorder_.Saw("could not be posted"));
  }
  for (const char* a : {"1110", "1100", "1000", "2000", "D"}) {
    TagAccount acc = Get(a);
    EXPECT_DOUBLE_EQ(acc.balance, 0.0) << a;
    EXPECT_DOUBLE_EQ(acc.yearDebits + acc.yearCredits, 0.0) << a;
  }
  // The difference account is the set-up journal's own.
  TagGLHeader su = Entry("SU", 1, 20240305, {{"1110", 'D', 100.0}, {"D", 'C', 100.0}});
  PostResult r{};
  double debits = 0, credits = 0;
  EXPECT_EQ(PostGLToAccounts(headers_.get(), lines_.get(), acct_.get(), &debits, &credits, &period, &su, &r, 1), 0);
  EXPECT_DOUBLE_EQ(Get("1000").balance, 100.0);
}

TEST_F(GLPost, AFailedWriteLeavesTheWholeTransactionUnposted) {
  Chain(kAcctTypeAsset, "1000", "1100", "1110");
  Chain(kAcctTypeRevenue, "4000", "4100", "4110");
  TagGLHeader h = Entry("GJ", 1, 20240310, {{"1110", 'D', 70.0}, {"4110", 'C', 70.0}}, 'Y');
  ASSERT_TRUE(Stored("GJ", 1, &h));
  // Each write of the posting in turn: the accounts, the reversing header,
  // its lines, and the posted marks.
  const std::pair<const char*, int> faults[] = {
      {"ZORACCT.DB", 1}, {"ZORACCT.DB", 7}, {"ZORACCT.DB", 12}, {"ZORGLJL.DB", 1}, {"ZORGLTH.DB", 1},
      {"ZORGLTH.DB", 2}, {"ZORGLTH.DB", 4}, {"ZORGLTD.DB", 1},  {"ZORGLTD.DB", 2}};
  for (const auto& [file, nth] : faults) {
    {
      SCOPED_TRACE(std::string(file) + " write " + std::to_string(nth));
      ASSERT_EQ(NxFaultSet(file, nx::kFaultWrite, nth, nx::kDiskFull), 0);
      EXPECT_EQ(PostGLTransaction(headers_.get(), lines_.get(), acct_.get(), jrnl_.get(), &h), 0);
      NxFaultClear();
      EXPECT_EQ(h.postedFlag, 'N');
      TagGLHeader s{};
      ASSERT_TRUE(Stored("GJ", 1, &s));
      EXPECT_EQ(s.postedFlag, 'N');
      EXPECT_FALSE(Stored("GJ", 2, &s));
      EXPECT_TRUE(All<TagLedgerDetail>(kGLLineFile).size() == 2u);
      for (const char* a : {"1110", "1000", "4110", "4000"}) EXPECT_DOUBLE_EQ(Get(a).yearDebits, 0.0) << a;
    }
  }
  ASSERT_EQ(PostGLTransaction(headers_.get(), lines_.get(), acct_.get(), jrnl_.get(), &h), 1) << recorder_.All();
  EXPECT_DOUBLE_EQ(Get("1000").yearDebits, 70.0);
  EXPECT_DOUBLE_EQ(Get("1000").yearCredits, 70.0);
}

// A line's register entry is marked posted with the transaction: a failed
// mark leaves the whole posting undone, as a failed account write does.
TEST_F(GLPost, AFailedRegisterMarkLeavesTheWholeTransactionUnposted) {
  Chain(kAcctTypeAsset, "1000", "1100", "1110");
  Chain(kAcctTypeRevenue, "4000", "4100", "4110");
  TagGLHeader h = Entry("GJ", 1, 20240310, {{"1110", 'D', 70.0}, {"4110", 'C', 70.0}});
  TagCheckRegister entry{};
  PkTextPadCopy(entry.bankAccount, "1110", 10);
  entry.typeLetter = 'M';
  entry.amount = 70.0;
  entry.postedFlag = 'N';
  CBaseCheckReg reg;
  ASSERT_TRUE(reg.InsertReg(entry));
  const int32_t id = reg.GetTranKey();
  ASSERT_GT(id, 0);
  char key[256] = {};
  TagLedgerDetail first{};
  NxSetDefaults(lines_.get(), 0, -1);
  ASSERT_EQ(NxRead(nx::kOpGetFirst, lines_.get(), key, &first, sizeof first), 0);
  first.registerKey = id;
  ASSERT_EQ(NxWrite(nx::kOpUpdate, lines_.get(), nullptr, &first, sizeof first), 0);
  auto entryPosted = [&] {
    for (const TagCheckRegister& r : All<TagCheckRegister>(kCheckRegFile))
      if (r.tranKey == id) return r.postedFlag == 'Y';
    ADD_FAILURE() << "no entry " << id;
    return false;
  };

  ASSERT_EQ(NxFaultSet("ZORCHCK.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  EXPECT_EQ(PostGLTransaction(headers_.get(), lines_.get(), acct_.get(), jrnl_.get(), &h), 0);
  NxFaultClear();
  EXPECT_TRUE(recorder_.SawMessage(kMsgPostGLFailed)) << recorder_.All();
  TagGLHeader s{};
  ASSERT_TRUE(Stored("GJ", 1, &s));
  EXPECT_EQ(s.postedFlag, 'N');
  EXPECT_FALSE(entryPosted());
  for (const char* a : {"1110", "1000", "4110", "4000"}) EXPECT_DOUBLE_EQ(Get(a).yearDebits + Get(a).yearCredits, 0.0) << a;

  ASSERT_EQ(PostGLTransaction(headers_.get(), lines_.get(), acct_.get(), jrnl_.get(), &h), 1) << recorder_.All();
  EXPECT_TRUE(entryPosted());
  EXPECT_DOUBLE_EQ(Get("1000").yearDebits, 70.0);
}

// The batch form: several transactions to a commit, yet each whole or not at
// all, with the messages the single form shows.
TEST_F(GLPost, BatchFormPostsEachWholeAndShowsABadOneOnce) {
  // Entries only import or older files bring are left on file.
  olderState_ = true;
  Chain(kAcctTypeAsset, "1000", "1100", "1110");
  Chain(kAcctTypeRevenue, "4000", "4100", "4110");
  std::vector<TagGLHeader> hs = {
      Entry("GJ", 1, 20240305, {{"1110", 'D', 100.0}, {"4110", 'C', 100.0}}),
      Entry("GJ", 2, 20240310, {{"1110", 'D', 30.0}, {"4110", 'C', 30.0}}, 'Y'),
      UncheckedEntry("GJ", 3, 20240311, {{"1110", 'D', 7.0}, {"9990", 'C', 7.0}}),
      Entry("GJ", 4, 20240312, {{"1110", 'D', 5.0}, {"Cnote", 'D', 0.0}, {"4110", 'C', 5.0}}),
      Entry("GJ", 5, 20240313, {{"1110", 'D', 1000.0}, {"4110", 'C', 1000.0}}),
  };
  hs[4].postedFlag = 'Y';  // posted already as far as the caller knows: left alone
  int32_t posted[5] = {};
  EXPECT_EQ(PostGLTransaction(headers_.get(), lines_.get(), acct_.get(), jrnl_.get(), hs.data(), 5, posted), 4);
  const int32_t want[5] = {1, 1, 0, 1, 1};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(posted[i], want[i]);
    TagGLHeader s{};
    ASSERT_TRUE(Stored("GJ", i + 1, &s));
    EXPECT_EQ(s.postedFlag, i == 0 || i == 1 || i == 3 ? 'Y' : 'N');
    EXPECT_EQ(hs[i].postedFlag, want[i] ? 'Y' : 'N');
  }
  TagGLHeader reversing{};
  ASSERT_TRUE(Stored("GJ", 6, &reversing));
  EXPECT_EQ(reversing.postedFlag, 'Y');
  EXPECT_EQ(reversing.transDate, 20240401);
  for (const char* n : {"1110", "1100", "1000", "4110", "4000"}) {
    TagAccount a = Get(n);
    EXPECT_DOUBLE_EQ(a.yearDebits, std::string(n) < "4" ? 135.0 : 30.0) << n;
    EXPECT_DOUBLE_EQ(a.yearCredits, std::string(n) < "4" ? 30.0 : 135.0) << n;
    EXPECT_DOUBLE_EQ(a.balance, 105.0) << n;
    EXPECT_DOUBLE_EQ(a.periodAmounts[3], -30.0) << n;
  }
  // The missing account's screen and the failure, once each.
  EXPECT_EQ(recorder_.Count("not in the chart of accounts"), 1) << recorder_.All();
  EXPECT_EQ(recorder_.Count("could not be posted"), 1) << recorder_.All();

  // Inside the caller's transaction the caller's end decides.
  TagGLHeader late = Entry("GJ", 7, 20240314, {{"1110", 'D', 1.0}, {"4110", 'C', 1.0}});
  ASSERT_EQ(NxBegin(), 0);
  EXPECT_EQ(PostGLTransaction(headers_.get(), lines_.get(), acct_.get(), jrnl_.get(), &late, 1, nullptr), 1);
  ASSERT_EQ(NxAbort(), 0);
  TagGLHeader s{};
  ASSERT_TRUE(Stored("GJ", 7, &s));
  EXPECT_EQ(s.postedFlag, 'N');
  EXPECT_DOUBLE_EQ(Get("1000").yearDebits, 135.0);
}

// Inside a caller's transaction the checks' screens and the failure wait
// until the caller's holder ends, after its transaction.
TEST_F(GLPost, ABadEntryInsideTheCallersTransactionIsShownAfterIt) {
  // Entries only import or older files bring are left on file.
  olderState_ = true;
  Chain(kAcctTypeAsset, "1000", "1100", "1110");
  TagGLHeader h = UncheckedEntry("GJ", 1, 20240305, {{"1110", 'D', 7.0}, {"9990", 'C', 7.0}});
  {
    HeldNotices held;
    ASSERT_EQ(NxBegin(), 0);
    EXPECT_EQ(PostGLTransaction(headers_.get(), lines_.get(), acct_.get(), jrnl_.get(), &h), 0);
    EXPECT_FALSE(recorder_.Saw("could not be posted")) << recorder_.All();
    ASSERT_EQ(NxAbort(), 0);
  }
  EXPECT_EQ(recorder_.Count("not in the chart of accounts"), 1) << recorder_.All();
  EXPECT_EQ(recorder_.Count("could not be posted"), 1) << recorder_.All();
  EXPECT_DOUBLE_EQ(Get("1000").yearDebits, 0.0);
}

// A caller that names where its transaction put the header: the mark goes
// to that header only while it is still the handle's record, else it is read
// again by its key; the other entry is never touched.
TEST_F(GLPost, TheHeaderNamedByItsPlaceIsMarkedOnlyWhileItIsTheHandlesRecord) {
  Chain(kAcctTypeAsset, "1000", "1100", "1110");
  Chain(kAcctTypeRevenue, "4000", "4100", "4110");
  for (bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "the handle moved to the other entry" : "the header still the handle's record");
    const int first = moved ? 3 : 1;
    TagGLHeader h = Entry("GJ", first, 20240310, {{"1110", 'D', 40.0}, {"4110", 'C', 40.0}});
    Entry("GJ", first + 1, 20240311, {{"1110", 'D', 5.0}, {"4110", 'C', 5.0}});
    const double before = Get("1000").yearDebits;
    HeldNotices held;
    ASSERT_EQ(NxBegin(), 0);
    TagGLHeader read{};
    ASSERT_TRUE(Stored("GJ", first, &read));
    uint32_t at = 0;
    ASSERT_EQ(NxPosition(nx::kOpGetPosition, headers_.get(), &at), 0);
    if (moved) {
      ASSERT_TRUE(Stored("GJ", first + 1, &read));
    }
    EXPECT_EQ(PostGLTransaction(headers_.get(), lines_.get(), acct_.get(), jrnl_.get(), &h, int16_t(0), false,
                                int16_t(0), at),
              1)
        << recorder_.All();
    ASSERT_EQ(NxEnd(), 0);
    TagGLHeader posted{}, other{};
    ASSERT_TRUE(Stored("GJ", first, &posted));
    ASSERT_TRUE(Stored("GJ", first + 1, &other));
    EXPECT_EQ(posted.postedFlag, kGLPosted);
    EXPECT_DOUBLE_EQ(posted.total, 40.0);
    EXPECT_EQ(std::string(posted.transNumber, kTransNumberChars), Num(first));
    EXPECT_NE(other.postedFlag, kGLPosted);
    EXPECT_EQ(std::string(other.transNumber, kTransNumberChars), Num(first + 1));
    EXPECT_DOUBLE_EQ(Get("1000").yearDebits, before + 40.0);
  }
}

TEST_F(GLPost, BatchFormFailureLeavesTheOtherTransactionsWholeAndPostedOnce) {
  Chain(kAcctTypeAsset, "1000", "1100", "1110");
  Chain(kAcctTypeRevenue, "4000", "4100", "4110");
  struct Case {
    const char* file;
    int16_t kind;
    int32_t nth;
    bool secondPosted;
  };
  const Case cases[] = {
      {"ZORGLTH.DB", nx::kFaultWrite, 2, false},  // the second's posted mark, after the first was written
      {"ZORACCT.DB", nx::kFaultWrite, 1, true},   // the accounts, written once for the batch
      {"ZORGLTH.DB", nx::kFaultCommit, 1, true},  // the batch's commit
  };
  double debits = 0;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.kind == nx::kFaultWrite ? " write" : " commit"));
    std::vector<TagGLHeader> hs;
    for (int i = 1; i <= 3; ++i)
      hs.push_back(Entry("GJ", ++n, 20240305, {{"1110", 'D', 10.0 * i}, {"4110", 'C', 10.0 * i}}));
    int32_t posted[3] = {};
    ASSERT_EQ(NxFaultSet(c.file, c.kind, c.nth, nx::kDiskFull), 0);
    EXPECT_EQ(PostGLTransaction(headers_.get(), lines_.get(), acct_.get(), jrnl_.get(), hs.data(), 3, posted),
              c.secondPosted ? 3 : 2);
    NxFaultClear();
    for (int i = 0; i < 3; ++i) {
      bool want = i != 1 || c.secondPosted;
      TagGLHeader s{};
      ASSERT_TRUE(Stored("GJ", n - 2 + i, &s));
      EXPECT_EQ(s.postedFlag, want ? 'Y' : 'N') << i;
      EXPECT_EQ(posted[i], want ? 1 : 0) << i;
      EXPECT_EQ(hs[i].postedFlag, want ? 'Y' : 'N') << i;
      if (want) debits += 10.0 * (i + 1);
    }
    for (const char* a : {"1110", "1100", "1000"}) EXPECT_DOUBLE_EQ(Get(a).yearDebits, debits) << a;
    EXPECT_DOUBLE_EQ(Get("4000").yearCredits, debits);
    EXPECT_EQ(recorder_.Count("could not be posted"), c.secondPosted ? 0 : 1) << recorder_.All();
    recorder_.Clear();
  }
}

// Another station's lock on an account of the chain is waited for and then
// refused whole; the batch form waits out a lock that is given up.
TEST_F(GLPost, AnotherStationsLockOnAnAccountIsRespected) {
  Chain(kAcctTypeAsset, "1000", "1100", "1110");
  Chain(kAcctTypeRevenue, "4000", "4100", "4110");
  Chain(kAcctTypeExpense, "5000", "5100", "5110");
  TagGLHeader locked = Entry("GJ", 1, 20240305, {{"1110", 'D', 10.0}, {"4110", 'C', 10.0}});
  std::vector<TagGLHeader> hs = {
      Entry("GJ", 2, 20240306, {{"5110", 'D', 20.0}, {"1110", 'C', 20.0}}),
      Entry("GJ", 3, 20240307, {{"1110", 'D', 30.0}, {"4110", 'C', 30.0}}),
      Entry("GJ", 4, 20240308, {{"5110", 'D', 40.0}, {"1110", 'C', 40.0}}),
  };
  CloseAll();
  Peer peer([](Peer& self) {
    FileHandle h;
    PEER_CHECK(h.Open(kAcctFile) == 0);
    char key[256] = {};
    PkTextPadCopy(key, "4100", kAccountNumberSize - 1);
    TagAccount a{};
    PEER_CHECK(NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, h.get(), key, &a, sizeof a) == 0);
    self.Send('L');
    PEER_CHECK(self.Recv() == 'R');
    // Held a little longer, while the batch meets it.
    usleep(300000);
    PEER_CHECK(NxUnlock(nx::kOpUnlockAll, h.get(), 0) == 0);
    h.Close();
    return 0;
  });
  ASSERT_EQ(peer.Recv(), 'L');
  OpenAll();
  PeriodInfo period = March2024();
  PostResult r{};
  double debits = 0, credits = 0;
  EXPECT_EQ(PostGLToAccounts(headers_.get(), lines_.get(), acct_.get(), &debits, &credits, &period, &locked, &r, 1),
            nx::kRecordLocked);
  for (const char* a : {"1110", "1100", "1000", "4110", "4100", "4000"})
    EXPECT_DOUBLE_EQ(Get(a).yearDebits + Get(a).yearCredits, 0.0) << a;
  TagGLHeader s{};
  ASSERT_TRUE(Stored("GJ", 1, &s));
  EXPECT_EQ(s.postedFlag, 'N');

  peer.Send('R');
  int32_t posted[3] = {};
  EXPECT_EQ(PostGLTransaction(headers_.get(), lines_.get(), acct_.get(), jrnl_.get(), hs.data(), 3, posted), 3);
  EXPECT_EQ(peer.Join(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(posted[i], 1) << i;
  EXPECT_DOUBLE_EQ(Get("1000").balance, 30.0 - 20.0 - 40.0);
  EXPECT_DOUBLE_EQ(Get("4000").balance, 30.0);
  EXPECT_DOUBLE_EQ(Get("5000").balance, 60.0);
  EXPECT_FALSE(recorder_.Saw("could not be posted")) << recorder_.All();
}

TEST_F(GLPost, JournalNumbersStartAgainAfterTheLimit) {
  // GJ's last number typed on the journal screen: the highest it takes.
  {
    ScreenRecorder keys("\"GJ\" Enter Del*12 \"" + std::to_string(INT_MAX) + "\" Enter F10 Esc");
    EditJournalCodes(nullptr);
    char key[kJournalCodeSize] = {};
    CodeFormPut(key, "GJ", kJournalCodeChars);
    ASSERT_EQ(ReadBack<JournalRec>(kJournalFile, key, sizeof key).counter, INT_MAX) << keys.All();
  }
  char code[8] = "GJ", number[kTransNumberSize] = {};
  PostResult r{};
  ASSERT_EQ(PostJournalNextNumber(jrnl_.get(), code, number, &r), 0);
  EXPECT_STREQ(number, "         1");
  EXPECT_STREQ(code, "GJ    ");
  EXPECT_EQ(r.fileId, kJournalFile);
  // A journal never used is made.
  char other[8] = "NEW";
  ASSERT_EQ(PostJournalNextNumber(jrnl_.get(), other, number, &r), 0);
  EXPECT_STREQ(number, "         1");
}

TEST_F(GLPost, HeaderInsertReadsTheHeaderBack) {
  TagGLHeader h = Header("CH", 3, 20240301, 'N');
  PostResult r{};
  ASSERT_EQ(PostGLHeaderInsert(headers_.get(), &h, &r), 0);
  EXPECT_GT(h.tranKey, 0);
  EXPECT_EQ(r.fileId, kGLHeaderFile);
  TagGLHeader again = Header("CH", 3, 20240301, 'N');
  EXPECT_EQ(PostGLHeaderInsert(headers_.get(), &again, &r), nx::kDuplicateKey);
}

TEST_F(GLPost, InterfaceSlotListEndsAtTheFirstNumberOutside) {
  Chain(kAcctTypeAsset, "1000", "1100", "1110");
  InterfacePref iface{};
  std::memcpy(iface.key, "0Interface     ", 16);
  PkTextPadCopy(iface.accounts[3], "1110", 10);
  PkTextPadCopy(iface.accounts[4], "9999", 10);
  TagAccount a{};
  PostResult r{};
  EXPECT_EQ(InterfaceAcctsVerify(1, acct_.get(), &a, &iface, &r, 3, -1, 4), 0);
  EXPECT_EQ(a.level, '1');  // climbed to the top
  EXPECT_EQ(InterfaceAcctsVerify(0, acct_.get(), &a, &iface, &r, 14, 4, -1), 0);
  EXPECT_EQ(InterfaceAcctsVerify(0, acct_.get(), &a, &iface, &r, 3, 4, -1), nx::kKeyNotFound);
  EXPECT_TRUE(recorder_.Saw("interface account"));
}

TEST_F(GLPost, CheckLinesReportsAndSumsWithoutWriting) {
  // Entries only import or older files bring are left on file.
  olderState_ = true;
  Chain(kAcctTypeAsset, "1000", "1100", "1110");
  TagGLHeader clean = UncheckedEntry("GJ", 1, 20240305, {{"1110", 'D', 10.0}, {"1100", 'C', 10.0}});
  PostResult r{};
  EXPECT_EQ(GLTranCheckLines(lines_.get(), acct_.get(), &clean, &r), kPostReportNone);
  TagGLHeader comments = Entry("GJ", 2, 20240305, {{"Cnote", 'D', 0.0}});
  EXPECT_EQ(GLTranCheckLines(lines_.get(), acct_.get(), &comments, &r), kPostReportWentOn);
  TagGLHeader missing = UncheckedEntry("GJ", 3, 20240305, {{"1110", 'D', 10.0}, {"7777", 'C', 10.0}});
  // The recorder closes the screen without Continue: the check stops.
  EXPECT_EQ(GLTranCheckLines(lines_.get(), acct_.get(), &missing, &r), kPostReportShown);
  EXPECT_TRUE(recorder_.Saw("not in the chart of accounts"));
  EXPECT_DOUBLE_EQ(Get("1110").balance, 0.0);
}

// Builds typed on the assembly screen: the first of a kit of BOLT and the
// service INSTALL, the second of a kit of BOLT alone, the third of a job of
// INSTALL alone. A build has a service component only when a line of its own
// names one.
TEST_F(GLPost, AssemblyComponentFoundInTheItemFile) {
  mastertyped::Accounts({{"1300", "Inventory", "A"}, {"4000", "Sales", "R"}, {"4100", "Returns", "R"},
                         {"5000", "Cost of sales", "E"}});
  settingstyped::Interface({{kIfaceInventory, "1300"}, {kIfaceCostOfSales, "5000"}, {kIfaceSales, "4000"},
                            {kIfaceSalesReturns, "4100"}});
  for (const char* code : {"KIT1", "KIT2", "JOB", "BOLT"}) mastertyped::Product(code, {{kProdFieldDescription, code}});
  mastertyped::Service("INSTALL", {{kServFieldDescription, "Install"}});
  mastertyped::Bill("KIT1", {{"BOLT", "1"}, {"INSTALL", "1"}});
  mastertyped::Bill("KIT2", {{"BOLT", "1"}});
  mastertyped::Bill("JOB", {{"INSTALL", "1"}});
  BuildsTyped({"KIT1", "KIT2", "JOB"}, [] { mastertyped::Stock("BOLT", "10", "10"); });
  const std::vector<TagAssmHeader> builds = All<TagAssmHeader>(kAssemblyHeaderFile);
  ASSERT_EQ(builds.size(), 3u);
  ASSERT_EQ(All<TagAssmDetail>(kAssemblyLineFile).size(), 4u);
  FileHandle lines = company::Opened(kAssemblyLineFile), services = company::Opened(kServiceFile);
  EXPECT_TRUE(AssemblyHasComponent(lines.get(), services.get(), builds[0].TranNumber));
  EXPECT_FALSE(AssemblyHasComponent(lines.get(), services.get(), builds[1].TranNumber))
      << "the third build's service is another transaction's";
  EXPECT_FALSE(AssemblyHasComponent(lines.get(), services.get(), "A9"));
}

// A company made as File > New on a database server of the test's own, its
// accounts typed, which stops in the middle of a posting: the user is told once, in the server's words naming
// it; nothing of the posting is kept; once the server is back it posts.
class GLPostServerStops : public GLPostFolder {
 protected:
  GLPostServerStops() : GLPostFolder(true) {}
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(server_.Start(&why)) << why;
    engine_ = Engine::kServer;
    GLPostFolder::SetUp();
  }
  void TearDown() override {
    GLPostFolder::TearDown();
    server_.Stop();
  }
  std::string Database() const {
    std::ifstream link(dir_ + "/" + nx::kServerLinkFile);
    std::string word, db;
    while (link >> word)
      if (word.rfind("dbname=", 0) == 0) db = word.substr(7);
    return db;
  }
  pgtest::OwnServer server_;
};

TEST_F(GLPostServerStops, TheUserIsToldOnceNothingIsKeptAndPostingGoesOnAfterARestart) {
  Chain(kAcctTypeAsset, "1000", "1100", "1110");
  Chain(kAcctTypeRevenue, "4000", "4100", "4110");
  TagGLHeader h = Entry("GJ", 1, 20240310, {{"1110", 'D', 70.0}, {"4110", 'C', 70.0}});
  ASSERT_TRUE(Stored("GJ", 1, &h));
  const std::string db = Database();
  const std::string headers = "nx.\"f_" + pgtest::Query(db, "SELECT id FROM nx.files WHERE uname = 'ZORGLTH.DB'") + "\"";
  // The posted mark, written after the accounts in the posting's
  // transaction, waits on the server until the server goes.
  ASSERT_EQ(pgtest::Exec(db, "CREATE FUNCTION public.pause() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN LOOP "
                             "PERFORM pg_sleep(0.01); END LOOP; END $$; CREATE TRIGGER pause BEFORE UPDATE ON " +
                                 headers + " FOR EACH ROW EXECUTE FUNCTION public.pause()"),
            "");
  bool halted = false;
  std::thread stopper([&] {
    // At most two minutes for the posting to get there, however busy the machine.
    for (int i = 0; i < 12000; ++i) {
      if (pgtest::Query(db, "SELECT count(*) FROM pg_stat_activity WHERE wait_event = 'PgSleep'") == "1") break;
      usleep(10000);
    }
    halted = server_.Halt();
  });
  DbErrorHook before = DbErrorHookSet(nullptr);  // the reports as the screen shows them
  EXPECT_EQ(PostGLTransaction(headers_.get(), lines_.get(), acct_.get(), jrnl_.get(), &h), 0);
  DbErrorHookSet(before);
  stopper.join();
  ASSERT_TRUE(halted);
  EXPECT_EQ(recorder_.Count("The database server could not do the work"), 1) << recorder_.All();
  EXPECT_TRUE(recorder_.Saw("service nxtest, database " + db)) << recorder_.All();
  EXPECT_FALSE(recorder_.Saw("The disk could not be read or written")) << recorder_.All();
  ASSERT_TRUE(server_.Resume());
  ASSERT_EQ(pgtest::Exec(db, "DROP TRIGGER pause ON " + headers), "");
  TagGLHeader s{};
  ASSERT_TRUE(Stored("GJ", 1, &s));
  EXPECT_EQ(s.postedFlag, 'N');
  for (const char* a : {"1110", "1000", "4110", "4000"}) EXPECT_DOUBLE_EQ(Get(a).yearDebits + Get(a).yearCredits, 0.0) << a;
  recorder_.Clear();
  ASSERT_EQ(PostGLTransaction(headers_.get(), lines_.get(), acct_.get(), jrnl_.get(), &h), 1) << recorder_.All();
  EXPECT_DOUBLE_EQ(Get("1110").yearDebits, 70.0);
  EXPECT_DOUBLE_EQ(Get("4110").yearCredits, 70.0);
  ASSERT_TRUE(Stored("GJ", 1, &s));
  EXPECT_EQ(s.postedFlag, 'Y');
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace glpost_cases

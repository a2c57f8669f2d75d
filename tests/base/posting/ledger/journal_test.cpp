// Journal counters, the reserved journals, writing a balance set-up entry and
// posting a saved entry to the accounts.
#include <climits>
#include <set>
#include <vector>

#include "core/filehandle.h"
#include "core/txnscope.h"
#include "bookscheck.h"
#include "glsave.h"
#include "maint/journal/journal_screen.h"
#include "typedledger.h"


// A namespace of its own: test sources may be compiled together.
namespace ledgerjournaltest {
using ledgertest::Pad;

// A company made as File > New makes it, its accounts and journals typed on
// their screens; the books checked at the end unless a test leaves what only
// its caller completes or an older file brings (partial_).
class Journal : public ledgertest::TypedLedgerFolder {
 protected:
  void TearDown() override {
    NxFaultClear();
    if (!HasFatalFailure() && !partial_) EXPECT_BOOKS_AGREE(dir_);
    TypedLedgerFolder::TearDown();
  }
  bool partial_ = false;

  JournalRec Stored(const char* code) {
    JournalRec rec{};
    char key[256] = {};
    PkTextPadCopy(key, code, 6);
    EXPECT_EQ(NxRead(nx::kOpGetEqual, jrnl_.get(), key, &rec, sizeof rec), 0) << code;
    return rec;
  }
  // The journal's last number typed on the journal screen (a new journal
  // added there); a counter below zero, which the screen refuses, is an
  // older file's and put on file as it comes.
  void SetCounter(const char* code, int32_t counter) {
    if (counter >= 0) {
      ScreenRecorder keys(std::string("\"") + code + "\" Enter Del*12 \"" + std::to_string(counter) +
                          "\" Enter F10 Esc");
      EditJournalCodes(nullptr);
      ASSERT_EQ(Stored(code).counter, counter) << keys.All();
      return;
    }
    char work[8] = {};
    std::strcpy(work, code);
    char rec[11];
    ASSERT_EQ(JournalCreate(jrnl_.get(), work, rec), 0);
    JournalRec r = Stored(code);
    r.counter = counter;
    ASSERT_EQ(NxWrite(nx::kOpUpdate, jrnl_.get(), nullptr, &r, sizeof r), 0);
  }

  // An unposted transaction with lines (account, side, amount).
  struct Line {
    const char* account;
    char side;
    double amount;
  };
  // An unposted entry of 15 March saved through the ledger writer, numbered
  // by its journal's counter; the company gets what the writer reads.
  TagGLHeader Saved(std::vector<build::GLLine> lines) {
    return glsave::Save({.date = 20240315, .lines = std::move(lines), .reference = "REF"}).header;
  }
  // Put on file as given: only for entries no save takes (unbalanced, the
  // difference account outside set-up, a missing account), which import or
  // older files bring.
  TagGLHeader Entry(const char* journal, const char* number, std::initializer_list<Line> lines) {
    TagGLHeader h{};
    PkTextPadCopy(h.journalCode, journal, 6);
    std::snprintf(h.transNumber, sizeof h.transNumber, "%10s", number);
    h.transDate = 20240315;
    h.postedFlag = 'N';
    h.deletedFlag = 'N';
    h.reversingFlag = 'N';
    std::strcpy(h.reference, "REF");
    EXPECT_EQ(NxWrite(nx::kOpInsert, headers_.get(), nullptr, &h, sizeof h), 0);
    int16_t n = 10;
    for (const Line& l : lines) {
      TagLedgerDetail d{};
      std::memcpy(d.journalCode, h.journalCode, sizeof d.journalCode);
      std::memcpy(d.transNumber, h.transNumber, sizeof d.transNumber);
      d.lineNumber = n;
      n += 5;
      PkTextPadCopy(d.account, l.account, 10);
      d.side = l.side;
      d.amount = l.amount;
      d.date = h.transDate;
      EXPECT_EQ(NxWrite(nx::kOpInsert, lines_.get(), nullptr, &d, sizeof d), 0);
    }
    return h;
  }
  TagGLHeader StoredHeader(const TagGLHeader& h) {
    char key[256] = {};
    std::memcpy(key, &h, kGLTranKeySize);
    TagGLHeader out{};
    NxSetDefaults(headers_.get(), 0, -1);
    EXPECT_EQ(NxRead(nx::kOpGetEqual, headers_.get(), key, &out, sizeof out), 0);
    return out;
  }
  std::vector<TagLedgerDetail> Lines(const char* journal, const char* number) {
    std::vector<TagLedgerDetail> out;
    TagLedgerDetail d{};
    char key[256] = {};
    PkTextPadCopy(key, journal, 6);
    std::snprintf(key + 7, 11, "%10s", number);
    NxSetDefaults(lines_.get(), 0, -1);
    int st = NxRead(nx::kOpGetGreaterOrEqual, lines_.get(), key, &d, sizeof d);
    while (st == 0 && std::strncmp(d.journalCode, key, 7) == 0 && std::strncmp(d.transNumber, key + 7, 11) == 0) {
      out.push_back(d);
      st = NxRead(nx::kOpGetNext, lines_.get(), key, &d, sizeof d);
    }
    return out;
  }
};

TEST_F(Journal, NextNumberOfANewJournal) {
  char code[8] = "AR";
  char number[11];
  ASSERT_EQ(JournalNextNumber(kJournalPeek, jrnl_.get(), code, number), 0);
  EXPECT_STREQ(code, "AR    ");
  EXPECT_STREQ(number, "         1");
  EXPECT_EQ(Stored("AR").counter, 0);  // looking takes nothing
  ASSERT_EQ(JournalNextNumber(kJournalPeek, jrnl_.get(), code, number), 0);
  EXPECT_STREQ(number, "         1");

  ASSERT_EQ(JournalNextNumber(kJournalReserve, jrnl_.get(), code, number), 0);
  EXPECT_STREQ(number, "         1");
  EXPECT_EQ(Stored("AR").counter, 1);
  ASSERT_EQ(JournalNextNumber(kJournalReserve, jrnl_.get(), code, number), 0);
  EXPECT_STREQ(number, "         2");

  char fresh[8] = "GJ";
  ASSERT_EQ(JournalNextNumber(kJournalReserve, jrnl_.get(), fresh, number), 0);
  EXPECT_STREQ(number, "         1");
  EXPECT_EQ(Stored("GJ").counter, 1);
  EXPECT_TRUE(corefiles::Reports().empty());
}

TEST_F(Journal, CounterStartsAgainAtItsLimitOrBelowZero) {
  struct Case {
    const char* code;
    int32_t stored;
    const char* number;
    int32_t after;
  } cases[] = {{"AP", INT_MAX, "         1", 1},
               {"CH", INT_MAX - 1, "2147483647", INT_MAX},
               {"BI", -5, "         1", 1},
               {"PO", INT_MIN, "         1", 1},
               {"IN", 999999999, "1000000000", 1000000000}};
  for (const Case& c : cases) {
    SetCounter(c.code, c.stored);
    char code[8];
    std::strcpy(code, c.code);
    char number[11];
    ASSERT_EQ(JournalNextNumber(kJournalPeek, jrnl_.get(), code, number), 0) << c.code;
    EXPECT_STREQ(number, c.number) << c.code;
    EXPECT_EQ(Stored(c.code).counter, c.stored) << c.code;
    ASSERT_EQ(JournalNextNumber(kJournalReserve, jrnl_.get(), code, number), 0) << c.code;
    EXPECT_STREQ(number, c.number) << c.code;
    EXPECT_EQ(Stored(c.code).counter, c.after) << c.code;
  }
}

TEST_F(Journal, CreateInsertsCounterZeroAndRefusesADuplicate) {
  char rec[11];
  ASSERT_EQ(JournalCreate(jrnl_.get(), "XY", rec), 0);
  JournalRec r;
  std::memcpy(&r, rec, sizeof r);
  EXPECT_STREQ(r.code, "XY    ");
  EXPECT_EQ(r.counter, 0);
  EXPECT_EQ(JournalCreate(jrnl_.get(), "XY", rec), nx::kDuplicateKey);
  ASSERT_EQ(corefiles::Reports().size(), 1u);
  EXPECT_EQ(corefiles::Reports()[0].operation, nx::kOpInsert);
}

TEST_F(Journal, SystemJournals) {
  for (const char* code : {"AR", "AP", "CH    ", " CH", "BI", "PO", "IN", "PY", "JC", "AS", "FA"})
    EXPECT_TRUE(JournalIsSystem(code)) << code;
  for (const char* code : {"CHK", "SU", "GJ", "", "ch", "C H"}) EXPECT_FALSE(JournalIsSystem(code)) << code;
}

TEST_F(Journal, StationsDrawingNumbersNeverShareOne) {
  CloseAll();
  constexpr int kDraws = 40;
  constexpr int kStations = 3;
  int fds[kStations][2];
  for (auto& fd : fds) ASSERT_EQ(pipe(fd), 0);
  bool ok = ledgertest::InProcesses(kStations, [&](int i) {
    FileHandle h;
    if (h.Open(kJournalFile) != 0) return 1;
    for (int n = 0; n < kDraws; ++n) {
      char code[8] = "AR";
      char number[11];
      if (JournalNextNumber(kJournalReserve, h.get(), code, number) != 0) return 2;
      if (write(fds[i][1], number, 10) != 10) return 3;
    }
    return 0;
  });
  std::set<std::string> seen;
  for (auto& fd : fds) {
    close(fd[1]);
    char number[11] = {};
    while (read(fd[0], number, 10) == 10) EXPECT_TRUE(seen.insert(number).second) << "twice: " << number;
    close(fd[0]);
  }
  EXPECT_TRUE(ok);
  EXPECT_EQ(seen.size(), size_t(kDraws * kStations));
  OpenAll();
  EXPECT_EQ(Stored("AR").counter, kDraws * kStations);
}

TEST_F(Journal, BalanceSetUpEntryOnAnExpenseAccount) {
  // The set-up entries are written without the balances their caller moves.
  partial_ = true;
  TagAccount expense = Account("6100", "6000", '2', kAcctTypeExpense);
  ASSERT_TRUE(GLEntryWriteWithDifference(headers_.get(), lines_.get(), "SU    ", "         7", "Opening balance",
                                         nullptr, 20240131, -100.0, &expense));
  TagGLHeader key{};
  std::strcpy(key.journalCode, "SU    ");
  std::strcpy(key.transNumber, "         7");
  TagGLHeader h = StoredHeader(key);
  EXPECT_EQ(h.transDate, 20240131);
  EXPECT_EQ(h.secondDate, 20240131);
  EXPECT_EQ(h.postedFlag, 'Y');
  EXPECT_EQ(h.deletedFlag, 'N');
  EXPECT_EQ(h.reversingFlag, 'N');
  EXPECT_DOUBLE_EQ(h.total, 100.0);
  EXPECT_GT(h.tranKey, 0);
  EXPECT_EQ(std::string(h.reference).substr(0, 8), "01/31/24");
  auto lines = Lines("SU", "7");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].lineNumber, 0);
  EXPECT_EQ(Pad("6100"), lines[0].account);
  EXPECT_EQ(lines[0].side, 'C');
  EXPECT_DOUBLE_EQ(lines[0].amount, 100.0);
  EXPECT_STREQ(lines[0].description, "Opening balance");
  EXPECT_EQ(lines[0].date, 20240131);
  EXPECT_EQ(lines[1].lineNumber, 1);
  EXPECT_EQ(Pad("D"), lines[1].account);
  EXPECT_EQ(lines[1].side, 'D');
  EXPECT_DOUBLE_EQ(lines[1].amount, 100.0);

  // The other sides, and a reference given by the caller.
  struct Case {
    uint8_t type;
    double amount;
    char side;
  } cases[] = {{kAcctTypeAsset, 5.0, 'D'}, {kAcctTypeLiability, 5.0, 'C'}, {kAcctTypeRevenue, -5.0, 'D'},
               {kAcctTypeOtherDr, 0.0, 'D'}, {kAcctTypeOtherCr, 0.0, 'C'}};
  int n = 10;
  for (const Case& c : cases) {
    TagAccount a = Account("9000", "", '1', c.type);
    char number[12];
    std::snprintf(number, sizeof number, "%10d", n++);
    ASSERT_TRUE(
        GLEntryWriteWithDifference(headers_.get(), lines_.get(), "SU", number, "x", "MYREF", 20240131, c.amount, &a));
    auto l = Lines("SU", number);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].side, c.side) << int(c.type);
    EXPECT_EQ(l[1].side, c.side == 'D' ? 'C' : 'D');
  }
}

TEST_F(Journal, HalfAnEntryIsNeverLeftOnFile) {
  // A line that cannot be written (here: the same line twice under a
  // unique key would be refused; use a line file opened read-only).
  FileHandle readOnly;
  ASSERT_EQ(readOnly.Open(kGLLineFile, nx::kModeReadOnly), 0);
  TagAccount a = Account("1000", "", '1', kAcctTypeAsset);
  int32_t before = NxRecordCount(headers_.get());
  EXPECT_FALSE(GLEntryWriteWithDifference(headers_.get(), readOnly.get(), "SU", "1", "x", nullptr, 20240131, 10.0, &a));
  readOnly.Close();
  EXPECT_EQ(NxRecordCount(headers_.get()), before);
  ASSERT_FALSE(corefiles::Reports().empty());
}

TEST_F(Journal, PostingASetUpEntryMovesBothAccounts) {
  // Posted in a period of the test's choosing, not its date's.
  partial_ = true;
  Chain(kAcctTypeExpense, "6000", "6100", "6110");
  TagAccount d;
  ASSERT_TRUE(AcctDifferenceGet(acct_.get(), 0, &d));
  TagAccount expense = Get("6110");
  ASSERT_TRUE(GLEntryWriteWithDifference(headers_.get(), lines_.get(), "SU", "         1", "Opening", nullptr, 20240131,
                                         -100.0, &expense));
  TagGLHeader h{};
  std::strcpy(h.journalCode, "SU    ");
  std::strcpy(h.transNumber, "         1");
  h = StoredHeader(h);
  h.postedFlag = 'N';
  ASSERT_EQ(GLEntryPostToAccounts(headers_.get(), lines_.get(), acct_.get(), 0, 4, &h), 0);
  EXPECT_EQ(h.postedFlag, 'Y');
  EXPECT_DOUBLE_EQ(h.total, 100.0);
  for (const char* n : {"6110", "6100", "6000"}) {
    TagAccount a = Get(n);
    EXPECT_DOUBLE_EQ(a.balance, -100.0) << n;
    EXPECT_DOUBLE_EQ(a.periodAmounts[4], -100.0) << n;
    EXPECT_DOUBLE_EQ(a.yearCredits, 100.0) << n;
  }
  EXPECT_DOUBLE_EQ(Get("D").balance, 100.0);
  EXPECT_DOUBLE_EQ(Get("D").yearDebits, 100.0);
  EXPECT_EQ(StoredHeader(h).postedFlag, 'Y');
}

TEST_F(Journal, PostingMarksTheHeaderAndPassesCommentLinesOver) {
  // The posting marks an empty entry DELETED and keeps its lines. The first
  // entry goes to the period the call names, not its date's: no books check.
  partial_ = true;
  Chain(kAcctTypeAsset);
  Add("2000", "", '1', kAcctTypeLiability);
  TagGLHeader h = Saved({{"1110", 'D', 40.0}, {"Comment", 'D', 0.0}, {"2000", 'C', 40.0}});
  ASSERT_EQ(GLEntryPostToAccounts(headers_.get(), lines_.get(), acct_.get(), 1, 14, &h), 0);
  TagGLHeader s = StoredHeader(h);
  EXPECT_EQ(s.postedFlag, 'Y');
  EXPECT_DOUBLE_EQ(s.total, 40.0);
  EXPECT_STREQ(s.reference, "REF       ");
  EXPECT_DOUBLE_EQ(Get("1000").nextYearDebits, 40.0);
  EXPECT_DOUBLE_EQ(Get("1000").periodAmounts[14], 40.0);
  EXPECT_DOUBLE_EQ(Get("2000").balance, 40.0);

  // A transaction whose total is zero is marked "DELETED" as it posts.
  TagGLHeader z = Saved({{"1110", 'D', 0.0}, {"2000", 'C', 0.0}});
  ASSERT_EQ(GLEntryPostToAccounts(headers_.get(), lines_.get(), acct_.get(), 0, 0, &z), 0);
  EXPECT_STREQ(StoredHeader(z).reference, "DELETED");
}

TEST_F(Journal, NothingIsPostedFromABadEntry) {
  // Entries only import or older files bring are left on file.
  partial_ = true;
  Chain(kAcctTypeAsset);
  Add("2000", "", '1', kAcctTypeLiability);
  TagAccount d;
  ASSERT_TRUE(AcctDifferenceGet(acct_.get(), 0, &d));
  // Out of balance: message 273, -1; the difference account outside the
  // set-up journal: -12; a missing account on the last line: 69, 4.
  TagGLHeader unbalanced = Entry("GJ", "1", {{"1110", 'D', 100.0}, {"2000", 'C', 90.0}});
  EXPECT_EQ(GLEntryPostToAccounts(headers_.get(), lines_.get(), acct_.get(), 0, 0, &unbalanced), kGLUnbalanced);
  EXPECT_TRUE(recorder_.Saw("out of balance"));
  TagGLHeader diff = Entry("GJ", "2", {{"1110", 'D', 100.0}, {"D", 'C', 100.0}});
  EXPECT_EQ(GLEntryPostToAccounts(headers_.get(), lines_.get(), acct_.get(), 0, 0, &diff), kGLDifferenceOutsideSU);
  EXPECT_TRUE(recorder_.Saw("SU journal"));
  TagGLHeader missing = Entry("GJ", "3", {{"1110", 'D', 100.0}, {"2000", 'C', 50.0}, {"2999", 'C', 50.0}});
  EXPECT_EQ(GLEntryPostToAccounts(headers_.get(), lines_.get(), acct_.get(), 0, 0, &missing), nx::kKeyNotFound);
  EXPECT_TRUE(recorder_.Saw("was not found"));

  for (const TagGLHeader* h : {&unbalanced, &diff, &missing}) {
    EXPECT_EQ(h->postedFlag, 'N');
    EXPECT_EQ(StoredHeader(*h).postedFlag, 'N');
  }
  for (const char* n : {"1110", "1100", "1000", "2000", "D"}) {
    TagAccount a = Get(n);
    EXPECT_DOUBLE_EQ(a.balance, 0.0) << n;
    EXPECT_DOUBLE_EQ(a.yearDebits + a.yearCredits, 0.0) << n;
  }
  // Posted inside a caller's transaction, the messages wait for its end.
  const struct {
    TagGLHeader* entry;
    int result;
    const char* message;
  } inside[] = {{&unbalanced, kGLUnbalanced, "out of balance"},
                {&diff, kGLDifferenceOutsideSU, "SU journal"},
                {&missing, nx::kKeyNotFound, "was not found"}};
  for (const auto& c : inside) {
    SCOPED_TRACE(c.message);
    recorder_.Clear();
    TxnScope txn;
    ASSERT_EQ(txn.Begin(), 0);
    EXPECT_EQ(GLEntryPostToAccounts(headers_.get(), lines_.get(), acct_.get(), 0, 0, c.entry), c.result);
    EXPECT_FALSE(recorder_.Saw(c.message)) << "shown inside the transaction";
    txn.Abort();
    EXPECT_TRUE(recorder_.Saw(c.message)) << recorder_.All();
  }
  // A header that is not on file.
  TagGLHeader none{};
  std::strcpy(none.journalCode, "GJ    ");
  std::strcpy(none.transNumber, "        99");
  EXPECT_EQ(GLEntryPostToAccounts(headers_.get(), lines_.get(), acct_.get(), 0, 0, &none), nx::kKeyNotFound);
}

// The record manager's keys: headers and lines put on file as they come.
TEST_F(Journal, LinesComeInLineNumberOrderAfterTheHeaderKey) {
  TagGLHeader h{};
  std::strcpy(h.journalCode, "GJ    ");
  std::strcpy(h.transNumber, "         1");
  ASSERT_EQ(NxWrite(nx::kOpInsert, headers_.get(), nullptr, &h, sizeof h), 0);
  EXPECT_GT(h.tranKey, 0);  // given by the record manager
  TagGLHeader kept{};
  std::strcpy(kept.journalCode, "GJ    ");
  std::strcpy(kept.transNumber, "         2");
  kept.tranKey = 5000;
  ASSERT_EQ(NxWrite(nx::kOpInsert, headers_.get(), nullptr, &kept, sizeof kept), 0);
  EXPECT_EQ(kept.tranKey, 5000);
  Entry("GJ", "3", {});
  for (int16_t n : {20, 10, 15}) {
    TagLedgerDetail d{};
    std::strcpy(d.journalCode, "GJ    ");
    std::strcpy(d.transNumber, "         1");
    d.lineNumber = n;
    ASSERT_EQ(NxWrite(nx::kOpInsert, lines_.get(), nullptr, &d, sizeof d), 0);
  }
  auto lines = Lines("GJ", "1");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].lineNumber, 10);
  EXPECT_EQ(lines[2].lineNumber, 20);
}

}  // namespace ledgerjournaltest

// Recurring journal entries through commands 240 and 243, headless: which
// entries are due and in range, the entries generated and posted, balanced
// percentages, a run that fails half-way, and the recurring screen's save,
// kind switch, deletion and a header written meanwhile by another station.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "journalcompany.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "corefiles.h"
#include "gnrlfile.h"
#include "ledger/recurjournal_gen.h"
#include "ledger/recurjournal_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/glpost.h"
#include "records/account_record.h"
#include "records/audit_record.h"
#include "records/checkreg_record.h"
#include "records/gltran_record.h"
#include "records/interfacepref_record.h"
#include "records/journal_record.h"
#include "records/passwordspref_record.h"
#include "records/periodspref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"
#include "screens.h"
#include "transmenu.h"
#include "zormenu.h"

namespace recurtest {

using journaltest::kToday;
using journaltest::Trim;

struct Line {
  const char* account;
  double amount;  // credit when negative
};

class Recurring : public journaltest::JournalCompany {
 protected:
  void SetUp() override {
    JournalSetUp({.files = {kRecurGLHeaderFile, kRecurGLLineFile},
                  .accounts = {{"4000", "", '1', kAcctTypeRevenue, 'D', 1234.56}},
                  .counter = 7,
                  .interfaceAccounts = false,
                  .postAtOnce = false});
  }

  // A recurring entry of journal GJ with its lines (percentages for kind 'P').
  void Pattern(const char* code, const char* number, char limit, int32_t times, int32_t generated, int32_t end,
               const std::vector<Line>& lines, char kind = kGLRecurKindFlat, const char* base = "") {
    TagGLRecurHeader r{};
    const GLTranKey key = GLRecurKeyMake(code, number);
    std::memcpy(&r, &key, sizeof key);
    PkTextPadCopy(r.journalCode, "GJ", kJournalCodeChars);
    std::snprintf(r.reference, sizeof r.reference, "REF-%s", code);
    if (*base) PkTextPadCopy(r.baseAccount, base, 10);
    r.alwaysN = 'N';
    r.kind = kind;
    r.limitKind = limit;
    r.timesLimit = times;
    r.timesGenerated = generated;
    r.endDate = end;
    Insert(kRecurGLHeaderFile, r);
    int16_t n = 10;
    for (const Line& l : lines) {
      TagLedgerDetail d{};
      std::memcpy(d.journalCode, &key, kGLTranKeySize);
      d.lineNumber = n;
      n = int16_t(n + 10);
      PkTextPadCopy(d.account, l.account, 10);
      std::snprintf(d.description, sizeof d.description, "Line %d", int(d.lineNumber));
      d.side = l.amount < 0 ? kGLSideCredit : kGLSideDebit;
      d.amount = l.amount < 0 ? -l.amount : l.amount;
      Insert(kRecurGLLineFile, d);
    }
  }

  TagGLRecurHeader Recur(const char* code, const char* number = "1") {
    const GLTranKey key = GLRecurKeyMake(code, number);
    return ReadBack<TagGLRecurHeader>(kRecurGLHeaderFile, &key, sizeof key);
  }
  int32_t Counter() {
    char key[kJournalCodeSize] = {};
    PkTextPadCopy(key, "GJ", kJournalCodeChars);
    return ReadBack<JournalRec>(kJournalFile, key, kJournalCodeSize).counter;
  }
  std::vector<TagLedgerDetail> RecurLines() { return All<TagLedgerDetail>(kRecurGLLineFile); }

  // Command 243 on the keys: date kept, the range typed, post as the
  // setting says, F10.
  static void Generate(ScreenRecorder* keys) {
    SharedStateGet()->command = kCmdGenerateRecurringJournal;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    (void)keys;
  }
  static std::string RangeKeys(const char* from, const char* to) {
    return std::string("Enter \"") + from + "\" Enter \"" + to + "\" Enter F10 Enter";
  }
};

const std::vector<Line> kTwoLines = {{"6000", 100}, {"2100", -100}};

TEST_F(Recurring, OnlyDueEntriesOfTheRangeAreGeneratedAndEachGenerationCounts) {
  Pattern("A", "1", 'T', 3, 2, 0, kTwoLines);
  Pattern("B", "1", 'T', 3, 3, 0, kTwoLines);
  Pattern("C", "1", 'D', 0, 5, kToday, kTwoLines);
  Pattern("D", "1", 'D', 0, 5, kToday - 1, kTwoLines);
  Pattern("E", "1", 'T', 1, 0, 0, kTwoLines);
  {
    // From "B" on: A lies before it, B has made its 3, D ended yesterday.
    ScreenRecorder keys(RangeKeys("B", ""));
    Generate(&keys);
    EXPECT_TRUE(keys.SawMessage(1227)) << Failures() << keys.All();
  }
  const struct {
    const char* code;
    int32_t generated;
    int32_t lastDate;
  } after[] = {{"A", 2, 0}, {"B", 3, 0}, {"C", 6, kToday}, {"D", 5, 0}, {"E", 1, kToday}};
  for (const auto& c : after) {
    EXPECT_EQ(Recur(c.code).timesGenerated, c.generated) << c.code;
    EXPECT_EQ(Recur(c.code).lastDate, c.lastDate) << c.code;
  }
  std::vector<std::string> references;
  for (const TagGLHeader& h : Headers()) references.push_back(Trim(h.reference, 11));
  EXPECT_EQ(references, (std::vector<std::string>{"REF-C", "REF-E"}));
  {
    // The whole range: A makes its third; then it is done too.
    ScreenRecorder keys(RangeKeys("", ""));
    Generate(&keys);
    EXPECT_EQ(Recur("A").timesGenerated, 3);
    EXPECT_EQ(Recur("E").timesGenerated, 1) << "its one time was made";
    EXPECT_EQ(Headers().size(), 4u) << "A and C";
  }
  {
    ScreenRecorder keys(RangeKeys("C", "B"));
    Generate(&keys);
    EXPECT_TRUE(keys.SawMessage(205)) << keys.All();
    EXPECT_EQ(Headers().size(), 4u);
  }
}

TEST_F(Recurring, NothingDueSaysSoAndTakesNoNumber) {
  Pattern("B", "1", 'T', 3, 3, 0, kTwoLines);
  ScreenRecorder keys(RangeKeys("", ""));
  Generate(&keys);
  EXPECT_TRUE(keys.SawMessage(19701)) << keys.All();
  EXPECT_TRUE(Headers().empty());
  EXPECT_EQ(Counter(), 7);
}

TEST_F(Recurring, AGeneratedEntryTakesTheJournalsNumberItsLinesAndRegisterAndPostsWhenAsked) {
  PostAtOnce(true);
  Pattern("RENT", "1", 'T', 12, 0, 0, {{"6000", 500}, {"1000", -300}, {"2100", -200}});
  ScreenRecorder keys(RangeKeys("", ""));
  Generate(&keys);
  ASSERT_EQ(Headers().size(), 1u) << Failures() << keys.All();
  const TagGLHeader h = Headers()[0];
  EXPECT_EQ(Trim(h.journalCode, 7), "GJ");
  EXPECT_EQ(Trim(h.transNumber, 11), "8");
  EXPECT_EQ(Counter(), 8);
  EXPECT_EQ(Trim(h.reference, 11), "REF-RENT");
  EXPECT_EQ(h.transDate, kToday);
  EXPECT_DOUBLE_EQ(h.total, 500);
  EXPECT_EQ(h.postedFlag, 'Y');
  EXPECT_EQ(h.secondDate, 0);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  for (const TagLedgerDetail& d : lines) {
    EXPECT_EQ(std::memcmp(d.journalCode, h.journalCode, kGLTranKeySize), 0);
    EXPECT_EQ(d.date, kToday);
  }
  EXPECT_EQ(Trim(lines[1].account, 11), "1000");
  const auto reg = All<TagCheckRegister>(kCheckRegFile);
  ASSERT_EQ(reg.size(), 1u) << "the bank line only";
  EXPECT_DOUBLE_EQ(reg[0].amount, 300);
  for (const char* a : {"6000", "6900"}) EXPECT_DOUBLE_EQ(Acct(a).yearDebits, 500) << a;
  for (const char* a : {"1000", "1900"}) EXPECT_DOUBLE_EQ(Acct(a).yearCredits, 300) << a;
  EXPECT_EQ(RecurLines().size(), 3u) << "the pattern keeps its lines";
}

TEST(RecurringPercentages, EachSideIsItsSumTimesTheFactorWithTheRestOnItsLargestLine) {
  const struct {
    std::vector<Line> percents;
    std::vector<double> want;
  } cases[] = {
      {{{"6000", 10.0}, {"2100", -10.0}}, {123.46, 123.46}},
      {{{"6000", 33.333}, {"6000", 33.333}, {"6000", 33.334}, {"2100", -100.0}}, {411.52, 411.52, 411.52, 1234.56}},
      // Each line alone rounds down: the side would be a cent short.
      {{{"6000", 0.5}, {"6000", 0.5}, {"2100", -1.0}}, {6.18, 6.17, 12.35}},
  };
  for (const auto& c : cases) {
    std::vector<TagLedgerDetail> lines;
    for (const Line& l : c.percents) {
      TagLedgerDetail d{};
      PkTextPadCopy(d.account, l.account, 10);
      d.side = l.amount < 0 ? kGLSideCredit : kGLSideDebit;
      d.amount = l.amount < 0 ? -l.amount : l.amount;
      lines.push_back(d);
    }
    GenRecurGLAmounts(&lines, 1234.56 / 100);
    double debits = 0, credits = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_NEAR(lines[i].amount, c.want[i], 0.0001) << c.percents.size() << " lines, line " << i;
      (lines[i].side == kGLSideDebit ? debits : credits) += lines[i].amount;
    }
    EXPECT_NEAR(debits, credits, 0.0001);
  }
}

TEST_F(Recurring, APercentageEntryGeneratesOnTheBaseBalanceAndPosts) {
  PostAtOnce(true);
  Pattern("P", "1", 'T', 1, 0, 0, {{"6000", 33.333}, {"6000", 33.333}, {"6000", 33.334}, {"2100", -100}},
          kGLRecurKindPercent, "4000");
  ScreenRecorder keys(RangeKeys("", ""));
  Generate(&keys);
  ASSERT_EQ(Headers().size(), 1u) << Failures() << keys.All();
  EXPECT_EQ(Headers()[0].postedFlag, 'Y') << "balanced to the cent";
  EXPECT_NEAR(Headers()[0].total, 1234.56, 0.001);
  for (const TagLedgerDetail& d : Lines())
    EXPECT_NEAR(d.amount, d.side == kGLSideDebit ? 411.52 : 1234.56, 0.001) << d.lineNumber;
}

TEST_F(Recurring, AFailureOnTheSecondEntryKeepsTheFirstWholeAndNothingOfTheSecond) {
  Pattern("A", "1", 'T', 5, 0, 0, kTwoLines);
  Pattern("B", "1", 'T', 5, 0, 0, {{"6000", 100}, {"1000", -60}, {"2100", -40}});
  Pattern("C", "1", 'T', 5, 0, 0, kTwoLines);
  // Writes 1 and 2 are the first entry's lines; 5 the second's third.
  NxFaultSet("ZORGLTD.DB", nx::kFaultWrite, 5, nx::kDiskFull);
  ScreenRecorder keys(RangeKeys("", ""));
  Generate(&keys);
  NxFaultClear();
  EXPECT_FALSE(keys.SawMessage(1227)) << keys.All();
  ASSERT_EQ(Headers().size(), 1u) << Failures();
  EXPECT_EQ(Trim(Headers()[0].reference, 11), "REF-A");
  EXPECT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Counter(), 8) << "the second entry's number was given back";
  EXPECT_EQ(Recur("A").timesGenerated, 1);
  EXPECT_EQ(Recur("B").timesGenerated, 0);
  EXPECT_EQ(Recur("C").timesGenerated, 0) << "the run stopped";
  EXPECT_TRUE(All<TagCheckRegister>(kCheckRegFile).empty());
}

TEST_F(Recurring, AnEntryWhosePostingFailsStaysSavedUnpostedAndEndsTheRun) {
  PostAtOnce(true);
  Pattern("A", "1", 'T', 5, 0, 0, kTwoLines);
  // A percentage entry's base balance counts the entries before it: A is
  // posted before P is made.
  Pattern("P", "1", 'T', 5, 0, 0, {{"6000", 10}, {"2100", -10}}, kGLRecurKindPercent, "4000");
  // Write 1 is A's header as made, 2 its posted mark.
  NxFaultSet("ZORGLTH.DB", nx::kFaultWrite, 2, nx::kDiskFull);
  ScreenRecorder keys(RangeKeys("", ""));
  Generate(&keys);
  NxFaultClear();
  EXPECT_TRUE(keys.SawMessage(kMsgPostGLFailed)) << keys.All();
  EXPECT_FALSE(keys.SawMessage(1227)) << keys.All();
  ASSERT_EQ(Headers().size(), 1u) << Failures();
  EXPECT_EQ(Trim(Headers()[0].reference, 11), "REF-A");
  EXPECT_EQ(Headers()[0].postedFlag, kGLNotPosted);
  EXPECT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Recur("A").timesGenerated, 1);
  EXPECT_EQ(Recur("P").timesGenerated, 0) << "no entry after it";
  EXPECT_EQ(Counter(), 8);
  EXPECT_DOUBLE_EQ(Acct("6000").yearDebits, 0);
}

// ---- the recurring screen ----

// A new flat entry RENT 1 of journal GJ, limited to 12 times, into its lines.
constexpr const char* kNewPattern = "\"RENT\" Enter \"1\" Enter \"GJ\" Enter Enter Enter \"12\" Enter ";

std::string GridLine(const char* account, const char* description, const char* amount, bool credit) {
  return std::string("\"") + account + "\" Enter \"" + description + "\" Enter " + (credit ? "Enter " : "") + "\"" +
         amount + "\" Enter ";
}

TEST_F(Recurring, AFlatEntrySavesOpensAgainAndKeepsItsNumbersAsPercentages) {
  {
    ScreenRecorder keys(std::string(kNewPattern) + GridLine("6000", "Rent", "500", false) +
                        "\"2100\" Enter \"Rent due\" Enter Enter \"500\" F10 Esc");
    SharedStateGet()->command = kCmdRecurringJournalEntries;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    const TagGLRecurHeader r = Recur("RENT");
    EXPECT_EQ(r.kind, kGLRecurKindFlat) << Failures() << keys.All();
    EXPECT_EQ(r.limitKind, kGLRecurLimitTimes);
    EXPECT_EQ(r.timesLimit, 12);
    EXPECT_EQ(Trim(r.journalCode, 7), "GJ");
    EXPECT_DOUBLE_EQ(r.total, 500);
    const auto lines = RecurLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].date, 0);
    EXPECT_EQ(lines[1].side, kGLSideCredit);
  }
  {
    // Opened again: its lines are shown; switched to percentages of 4000.
    ScreenRecorder keys("\"RENT\" Enter \"1\" Enter Enter Space Enter \"4000\" Enter Enter Enter F10 Esc");
    EXPECT_EQ(GLRecurEntry(), 0);
    EXPECT_TRUE(keys.Saw("Account 6000")) << keys.All();
    EXPECT_TRUE(keys.Saw("500.000")) << keys.All();
    const TagGLRecurHeader r = Recur("RENT");
    EXPECT_EQ(r.kind, kGLRecurKindPercent) << Failures();
    EXPECT_EQ(Trim(r.baseAccount, 11), "4000");
    const auto lines = RecurLines();
    ASSERT_EQ(lines.size(), 2u);
    for (const TagLedgerDetail& d : lines) EXPECT_DOUBLE_EQ(d.amount, 500) << d.lineNumber;
  }
}

TEST_F(Recurring, F6RemovesTheHeaderAndItsLinesWithAnAuditEntry) {
  Pattern("RENT", "1", 'T', 12, 0, 0, kTwoLines);
  ScreenRecorder keys("\"RENT\" Enter \"1\" Enter Enter Enter Enter Enter F6 Enter Esc");
  EXPECT_EQ(GLRecurEntry(), 0);
  EXPECT_TRUE(All<TagGLRecurHeader>(kRecurGLHeaderFile).empty()) << Failures() << keys.All();
  EXPECT_TRUE(RecurLines().empty());
  const auto audit = All<AuditEntry>(kAuditFile);
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0].entity, 18);
  EXPECT_EQ(audit[0].changeType, 4);
}

TEST_F(Recurring, AHeaderAnotherStationWroteMeanwhileGives84AndField1) {
  // The number is new when checked; the other station's header lands
  // before the lines are entered.
  FormProbe keys(kNewPattern);
  bool written = false;
  std::vector<int> fields;
  keys.probe = [&](int, TagForm* form) {
    fields.push_back(PkFieldCurrent(form));
    if (!written && PkFieldCurrent(form) == 7) {
      written = true;
      Pattern("RENT", "1", 'T', 3, 0, 0, kTwoLines);
    }
  };
  EXPECT_EQ(GLRecurEntry(), 0);
  ASSERT_TRUE(written) << keys.All();
  bool reported = false;
  for (const corefiles::Report& r : corefiles::Reports()) reported |= r.status == 84;
  EXPECT_TRUE(reported) << Failures();
  ASSERT_FALSE(fields.empty());
  EXPECT_EQ(fields.back(), 1) << keys.All();
  EXPECT_EQ(Recur("RENT").timesLimit, 3) << "the other station's header stays";
  EXPECT_EQ(RecurLines().size(), 2u);
}

}  // namespace recurtest

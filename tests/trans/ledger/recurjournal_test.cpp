// Recurring journal entries through commands 240 and 243, headless: which
// entries are due and in range, the entries generated and posted, balanced
// percentages, a run that fails half-way, and the recurring screen's save,
// kind switch, deletion and a header written meanwhile by another station.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "journalcompany.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "corefiles.h"
#include "gnrlfile.h"
#include "gridshown.h"
#include "ledger/gltran_screen.h"
#include "ledger/recurjournal_gen.h"
#include "ledger/recurjournal_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "peer.h"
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
    JournalSetUp({.accounts = {{"4000", "", '1', kAcctTypeRevenue, 'D'}, {"1200", "", '1', kAcctTypeAsset, 'D'}},
                  .counter = 7,
                  .interfaceAccounts = false,
                  .postAtOnce = false});
    TypedOptions({{kSysOptGLOnLine, 'Y'}, {kSysOptCheckRegisterOnLine, 'N'}});
  }

  // A recurring entry of journal GJ typed on its screen (command 240) and
  // saved: limited to times, or to an end date when one is given (mmddyy);
  // percentages of base when one is given.
  struct Typed {
    const char* code;
    std::vector<Line> lines;
    int times = 12;
    const char* endDate = nullptr;
    const char* base = nullptr;
  };
  void Type(const Typed& p) {
    const std::string q = "\"";
    std::string s = q + p.code + q + " Enter \"1\" Enter \"GJ\" Enter ";
    s += p.base ? "Space Enter " + q + p.base + q + " Enter " : std::string("Enter ");
    s += p.endDate ? "Space Enter " + q + p.endDate + q + " Enter " : "Enter " + q + std::to_string(p.times) + q + " Enter ";
    for (size_t i = 0; i < p.lines.size(); ++i) {
      const Line& l = p.lines[i];
      char amount[32];
      std::snprintf(amount, sizeof amount, "%g", l.amount < 0 ? -l.amount : l.amount);
      s += q + l.account + q + " Enter \"Line " + std::to_string(i + 1) + "\" Enter " + (l.amount < 0 ? "Enter " : "") +
           q + amount + q + (i + 1 == p.lines.size() ? " F10 " : " Enter ");
    }
    ScreenRecorder keys(s + "Esc");
    SharedStateGet()->command = kCmdRecurringJournalEntries;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    size_t lines = 0;
    const GLTranKey key = GLRecurKeyMake(p.code, "1");
    for (const TagLedgerDetail& d : RecurLines()) lines += std::memcmp(d.journalCode, &key, kGLTranKeySize) == 0;
    EXPECT_EQ(lines, p.lines.size()) << p.code << " saved\n" << Failures() << keys.All();
  }

  // The base account's balance of 1234.56, from a journal entry typed on
  // the general journal and posted at once; it takes the journal's next
  // number.
  TagGLHeader BaseBalance() {
    ScreenRecorder keys(
        "\"GJ\" Enter Enter \"OPEN\" Enter Enter Enter \"1200\" Enter \"Opening\" Enter \"1234.56\" Enter "
        "\"4000\" Enter \"Opening\" Enter Enter \"1234.56\" F10 Esc");
    SharedStateGet()->command = kCmdGeneralJournal;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    const std::vector<TagGLHeader> saved = Headers();
    EXPECT_EQ(saved.size(), 1u) << Failures() << keys.All();
    return saved.empty() ? TagGLHeader{} : saved[0];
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
  // The date kept, or typed (mmddyy) when given.
  static std::string RangeKeys(const char* from, const char* to, const char* date = nullptr) {
    const std::string day = date ? std::string("\"") + date + "\" Enter " : "Enter ";
    return day + "\"" + from + "\" Enter \"" + to + "\" Enter F10 Enter";
  }
};

const std::vector<Line> kTwoLines = {{"6000", 100}, {"2100", -100}};
// Two lines of the amount: the entries it makes are told apart by their total.
std::vector<Line> Flat(double amount) { return {{"6000", amount}, {"2100", -amount}}; }

TEST_F(Recurring, OnlyDueEntriesOfTheRangeAreGeneratedAndEachGenerationCounts) {
  Type({"A", Flat(100), 3});
  Type({"B", Flat(200), 3});
  Type({"C", Flat(300), 0, "031524"});
  Type({"D", Flat(400), 0, "031424"});
  Type({"E", Flat(500), 1});
  // Generated on the 13th: twice from A to D, then B once more; A has made 2
  // of its 3, B all 3, C and D 2 each.
  for (const char* to : {"D", "D"}) {
    ScreenRecorder keys(RangeKeys("", to, "031324"));
    Generate(&keys);
    ASSERT_TRUE(keys.SawMessage(1227)) << Failures() << keys.All();
  }
  {
    ScreenRecorder keys(RangeKeys("B", "B", "031324"));
    Generate(&keys);
    ASSERT_TRUE(keys.SawMessage(1227)) << Failures() << keys.All();
  }
  constexpr int32_t kThirteenth = 20240313;
  ASSERT_EQ(Headers().size(), 9u) << Failures();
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
  } after[] = {{"A", 2, kThirteenth}, {"B", 3, kThirteenth}, {"C", 3, kToday}, {"D", 2, kThirteenth}, {"E", 1, kToday}};
  for (const auto& c : after) {
    EXPECT_EQ(Recur(c.code).timesGenerated, c.generated) << c.code;
    EXPECT_EQ(Recur(c.code).lastDate, c.lastDate) << c.code;
  }
  std::vector<double> today;
  for (const TagGLHeader& h : Headers())
    if (h.transDate == kToday) today.push_back(h.total);
  EXPECT_EQ(today, (std::vector<double>{300, 500})) << "C and E";
  {
    // The whole range: A makes its third; then it is done too.
    ScreenRecorder keys(RangeKeys("", ""));
    Generate(&keys);
    EXPECT_EQ(Recur("A").timesGenerated, 3);
    EXPECT_EQ(Recur("E").timesGenerated, 1) << "its one time was made";
    EXPECT_EQ(Headers().size(), 13u) << "A and C";
  }
  {
    ScreenRecorder keys(RangeKeys("C", "B"));
    Generate(&keys);
    EXPECT_TRUE(keys.SawMessage(205)) << keys.All();
    EXPECT_EQ(Headers().size(), 13u);
  }
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Recurring, NothingDueSaysSoAndTakesNoNumber) {
  Type({"B", kTwoLines, 1});
  {
    ScreenRecorder keys(RangeKeys("", ""));
    Generate(&keys);
    ASSERT_EQ(Recur("B").timesGenerated, 1) << Failures() << keys.All();
  }
  const size_t made = Headers().size();
  ScreenRecorder keys(RangeKeys("", ""));
  Generate(&keys);
  EXPECT_TRUE(keys.SawMessage(19701)) << keys.All();
  EXPECT_EQ(Headers().size(), made);
  EXPECT_EQ(Counter(), 8) << "only the first run's entry took one";
}

TEST_F(Recurring, AGeneratedEntryTakesTheJournalsNumberItsLinesAndRegisterAndPostsWhenAsked) {
  PostAtOnce(true);
  Type({"RENT", {{"6000", 500}, {"1000", -300}, {"2100", -200}}});
  ScreenRecorder keys(RangeKeys("", ""));
  Generate(&keys);
  ASSERT_EQ(Headers().size(), 1u) << Failures() << keys.All();
  const TagGLHeader h = Headers()[0];
  EXPECT_EQ(Trim(h.journalCode, 7), "GJ");
  EXPECT_EQ(Trim(h.transNumber, 11), "8");
  EXPECT_EQ(Counter(), 8);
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
  EXPECT_BOOKS_AGREE(dir_);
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
  const TagGLHeader opening = BaseBalance();
  ASSERT_DOUBLE_EQ(Acct("4000").balance, 1234.56);
  Type({"P", {{"6000", 33.333}, {"6000", 33.333}, {"6000", 33.334}, {"2100", -100}}, 1, nullptr, "4000"});
  ScreenRecorder keys(RangeKeys("", ""));
  Generate(&keys);
  std::vector<TagGLHeader> made;
  for (const TagGLHeader& h : Headers())
    if (std::memcmp(&h, &opening, kGLTranKeySize) != 0) made.push_back(h);
  ASSERT_EQ(made.size(), 1u) << Failures() << keys.All();
  EXPECT_EQ(made[0].postedFlag, 'Y') << "balanced to the cent";
  EXPECT_NEAR(made[0].total, 1234.56, 0.001);
  for (const TagLedgerDetail& d : Lines()) {
    if (std::memcmp(d.journalCode, &made[0], kGLTranKeySize) != 0) continue;
    EXPECT_NEAR(d.amount, d.side == kGLSideDebit ? 411.52 : 1234.56, 0.001) << d.lineNumber;
  }
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Recurring, AFailureOnTheSecondEntryKeepsTheFirstWholeAndNothingOfTheSecond) {
  Type({"A", Flat(100), 5});
  Type({"B", {{"6000", 200}, {"1000", -120}, {"2100", -80}}, 5});
  Type({"C", Flat(300), 5});
  // Writes 1 and 2 are the first entry's lines; 5 the second's third.
  NxFaultSet("ZORGLTD.DB", nx::kFaultWrite, 5, nx::kDiskFull);
  ScreenRecorder keys(RangeKeys("", ""));
  Generate(&keys);
  NxFaultClear();
  EXPECT_FALSE(keys.SawMessage(1227)) << keys.All();
  ASSERT_EQ(Headers().size(), 1u) << Failures();
  EXPECT_DOUBLE_EQ(Headers()[0].total, 100) << "A's";
  EXPECT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Counter(), 8) << "the second entry's number was given back";
  EXPECT_EQ(Recur("A").timesGenerated, 1);
  EXPECT_EQ(Recur("B").timesGenerated, 0);
  EXPECT_EQ(Recur("C").timesGenerated, 0) << "the run stopped";
  EXPECT_TRUE(All<TagCheckRegister>(kCheckRegFile).empty());
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Recurring, AnEntryWhosePostingFailsStaysSavedUnpostedAndEndsTheRun) {
  PostAtOnce(true);
  Type({"A", Flat(100), 5});
  // A percentage entry's base balance counts the entries before it: A is
  // posted before P is made.
  Type({"P", {{"6000", 10}, {"2100", -10}}, 5, nullptr, "4000"});
  // Write 1 is A's header as made, 2 its posted mark.
  NxFaultSet("ZORGLTH.DB", nx::kFaultWrite, 2, nx::kDiskFull);
  ScreenRecorder keys(RangeKeys("", ""));
  Generate(&keys);
  NxFaultClear();
  EXPECT_TRUE(keys.SawMessage(kMsgPostGLFailed)) << keys.All();
  EXPECT_FALSE(keys.SawMessage(1227)) << keys.All();
  ASSERT_EQ(Headers().size(), 1u) << Failures();
  EXPECT_DOUBLE_EQ(Headers()[0].total, 100) << "A's";
  EXPECT_EQ(Headers()[0].postedFlag, kGLNotPosted);
  EXPECT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Recur("A").timesGenerated, 1);
  EXPECT_EQ(Recur("P").timesGenerated, 0) << "no entry after it";
  EXPECT_EQ(Counter(), 8);
  EXPECT_DOUBLE_EQ(Acct("6000").yearDebits, 0);
  EXPECT_BOOKS_AGREE(dir_);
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
    // Both lines are drawn as soon as the cursor waits on the first.
    const auto inLines = std::find_if(keys.Seen().begin(), keys.Seen().end(), [](const std::string& screen) {
      return gridshown::Read(screen, {"Account", "Debit", "Credit"}).Under(0, "Account") == "6000";
    });
    ASSERT_NE(inLines, keys.Seen().end()) << keys.All();
    const gridshown::Grid grid = gridshown::Read(*inLines, {"Account", "Debit", "Credit"});
    EXPECT_EQ(grid.Under(0, "Debit"), "500.000") << *inLines;
    EXPECT_EQ(grid.Under(1, "Account"), "2100") << *inLines;
    EXPECT_EQ(grid.Under(1, "Credit"), "500.000") << *inLines;
    const TagGLRecurHeader r = Recur("RENT");
    EXPECT_EQ(r.kind, kGLRecurKindPercent) << Failures();
    EXPECT_EQ(Trim(r.baseAccount, 11), "4000");
    const auto lines = RecurLines();
    ASSERT_EQ(lines.size(), 2u);
    for (const TagLedgerDetail& d : lines) EXPECT_DOUBLE_EQ(d.amount, 500) << d.lineNumber;
  }
}

// F10 typed in the header saves the lines only when they balance, and a
// change of the kind keeps the sums of the lines typed.
TEST_F(Recurring, F10FromTheHeaderRefusesLinesThatDoNotBalanceAndTheKindKeepsTheSums) {
  {
    ScreenRecorder keys(std::string(kNewPattern) + GridLine("6000", "Rent", "500", false) + "Up Shift+Tab F10");
    EXPECT_EQ(GLRecurEntry(), 0);
    EXPECT_TRUE(keys.SawMessage(273)) << keys.All();
    EXPECT_TRUE(RecurLines().empty()) << keys.All();
  }
  {
    // Flat to percentage and back on the header, then F10 there.
    ScreenRecorder keys(std::string(kNewPattern) + GridLine("6000", "Rent", "500", false) +
                        GridLine("2100", "Rent due", "500", true) + "Up*2 Shift+Tab*3 Space Space Enter F10");
    EXPECT_EQ(GLRecurEntry(), 0);
    EXPECT_FALSE(keys.SawMessage(273)) << keys.All();
    EXPECT_EQ(RecurLines().size(), 2u) << Failures() << keys.All();
    EXPECT_DOUBLE_EQ(Recur("RENT").total, 500) << keys.All();
  }
}

TEST_F(Recurring, F6RemovesTheHeaderAndItsLinesWithAnAuditEntry) {
  Type({"RENT", kTwoLines});
  const size_t audited = All<AuditEntry>(kAuditFile).size();
  ScreenRecorder keys("\"RENT\" Enter \"1\" Enter Enter Enter Enter Enter F6 Enter Esc");
  EXPECT_EQ(GLRecurEntry(), 0);
  EXPECT_TRUE(All<TagGLRecurHeader>(kRecurGLHeaderFile).empty()) << Failures() << keys.All();
  EXPECT_TRUE(RecurLines().empty());
  const auto audit = All<AuditEntry>(kAuditFile);
  ASSERT_EQ(audit.size(), audited + 1);
  EXPECT_EQ(audit.back().entity, 18);
  EXPECT_EQ(audit.back().changeType, 4);
}

// Security is on and the audit trail is lost: no journal or recurring entry
// can be audited, so a save or deletion writes nothing, the one report names
// the audit trail (not the entry's file), and the screen says nothing was
// saved.
TEST_F(Recurring, WithTheAuditTrailGoneSavesAndDeletionsAreRefusedNamingOnlyIt) {
  Type({"RENT", kTwoLines});
  const std::string number = Trim(BaseBalance().transNumber, kTransNumberSize);
  ASSERT_FALSE(number.empty());
  auto files = [&] {
    return std::vector<std::string>{RecordBytes<TagGLHeader>(kGLHeaderFile), RecordBytes<TagLedgerDetail>(kGLLineFile),
                                    RecordBytes<TagGLRecurHeader>(kRecurGLHeaderFile),
                                    RecordBytes<TagLedgerDetail>(kRecurGLLineFile), RecordBytes<TagAccount>(kAcctFile)};
  };
  const std::vector<std::string> before = files();
  AuditFileRemove();
  const std::string recurring = "\"RENT\" Enter \"1\" Enter Enter Enter Enter Enter";
  // The screens run as the menu runs them, without the company banner
  // shown after.
  const struct {
    const char* name;
    int (*screen)();
    std::string typed;
    const char* key;
  } cases[] = {
      {"a new journal entry", &GLTranEntry,
       "\"GJ\" Enter Enter \"R1\" Enter Enter Enter \"1200\" Enter \"A\" Enter \"5\" Enter \"4000\" Enter \"A\" "
       "Enter Enter \"5\"",
       "F10"},
      {"a stored journal entry deleted", &GLTranEntry, "\"GJ\" Enter \"" + number + "\" Enter Enter Enter Enter",
       "F6 Enter"},
      {"a recurring entry saved", &GLRecurEntry, recurring, "F10"},
      {"a recurring entry deleted", &GLRecurEntry, recurring, "F6 Enter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportsAfter keys(c.typed, c.key);
    EXPECT_EQ(c.screen(), 0);
    EXPECT_EQ(ReportsNamed(), " status 12 on ZORAULG.DB") << keys.All();
    EXPECT_TRUE(keys.SawMessage(1893)) << keys.All();
    EXPECT_EQ(files(), before);
  }
  EXPECT_BOOKS_AGREE(dir_);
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
      // The other station types and saves the same entry, limited to 3.
      Peer other([](Peer&) {
        ScreenRecorder theirs("\"RENT\" Enter \"1\" Enter \"GJ\" Enter Enter Enter \"3\" Enter " +
                              GridLine("6000", "Rent", "100", false) + "\"2100\" Enter \"Rent due\" Enter Enter \"100\" F10 Esc");
        PEER_CHECK(GLRecurEntry() == 0);
        return 0;
      });
      EXPECT_EQ(other.Join(), 0);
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

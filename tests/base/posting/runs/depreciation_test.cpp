// Fixed-asset depreciation: the amounts of both methods, the month already
// depreciated, retirement at the end of life, undo with reversed lines, the
// GL transaction in detail and summary, all or nothing under a failure, and
// the screen's range checks.
#include "core/codekeys.h"
#include "core/filehandle.h"
#include "core/prefread.h"
#include "core/sessiondates.h"
#include "maint/fixedasset/depreciation_screen.h"
#include "maint/fixedasset/fixedasset_screen.h"
#include "posting/runs/depreciation.h"

#include <cstring>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "fieldtypist.h"
#include "glpost_company.h"
#include "mastertyped.h"
#include "panelkit/util.h"
#include "panelkit/text.h"
#include "posting/ledger/journal.h"
#include "records/acctnumber.h"

namespace depreciation_test {

using glposttest::Num;

constexpr int32_t kMarch = 20240331;
constexpr int32_t kApril = 20240430;

// A company made as File > New makes it in March 2024, its asset,
// accumulated-depreciation and expense accounts (1500, 1900, 6100) typed on
// the account screen.
class Depreciation : public glposttest::GLPostFolder {
 protected:
  Depreciation() : GLPostFolder(true) {}
  void SetUp() override {
    GLPostFolder::SetUp();
    if (HasFatalFailure()) return;
    mastertyped::Accounts({{"1500", "Vehicles", "A"}, {"1900", "Accumulated depreciation", "A"},
                           {"6100", "Depreciation", "E"}});
    Create({kFixedAssetFile});
    ASSERT_EQ(assets_.Open(kFixedAssetFile), 0);
  }
  void TearDown() override {
    assets_.Close();
    NxFaultClear();
    if (!HasFatalFailure()) EXPECT_BOOKS_AGREE(dir_);
    GLPostFolder::TearDown();
  }

  // An open asset acquired on 03/01/2024 (or the date given), typed on the
  // fixed-asset screen and saved: its description, the method (an
  // accelerated one's rate), the life, the three accounts, the cost and the
  // salvage and accumulated amounts when given. The asset as stored.
  struct Typed {
    const char* code;
    const char* cost;
    const char* salvage = "";
    int life = 60;
    const char* rate = "";  // accelerated when given
    const char* accumulated = "";
    int32_t acquired = 20240301;
  };
  TagFixedAsset Saved(const Typed& t) {
    const std::string q = "\"";
    std::vector<std::pair<int, std::string>> fields = {
        {kFaDescription, q + "Asset " + t.code + " described at length" + q + " Enter"}};
    if (*t.rate) fields.push_back({kFaMethod, "\"A\" Enter"});
    if (*t.rate) fields.push_back({kFaRate, q + t.rate + q + " Enter"});
    fields.insert(fields.end(), {{kFaLife, q + std::to_string(t.life) + q + " Enter"},
                                 {kFaAssetAcct, "\"1500\" Enter"},
                                 {kFaAccumAcct, "\"1900\" Enter"},
                                 {kFaExpenseAcct, "\"6100\" Enter"},
                                 {kFaCost, q + t.cost + q + " Enter"}});
    if (*t.salvage) fields.push_back({kFaSalvage, q + t.salvage + q + " Enter"});
    if (*t.accumulated) fields.push_back({kFaAccumulated, q + t.accumulated + q + " Enter"});
    RunAssetScreen(t.code, fields, t.acquired);
    return Get(t.code);
  }
  // The stored asset retired on its screen (its end date the working date).
  TagFixedAsset Retired(const char* code) {
    RunAssetScreen(code, {{kFaStatus, "\"R\" Enter"}}, 20240315);
    const TagFixedAsset a = Get(code);
    EXPECT_EQ(a.status, kAssetRetired);
    return a;
  }
  void RunAssetScreen(const char* code, const std::vector<std::pair<int, std::string>>& fields, int32_t working) {
    SessionDatesSet(0, PkDayNumber(working));
    fieldtypist::Typist typed(std::string("\"") + code + "\" Enter", fields, "F10 Esc");
    {
      FixedAssetScreen screen;
      PrefRead(0, &screen.iface);
      screen.Run(nullptr);
    }
    SessionDatesSet(0, 0);
    EXPECT_EQ(typed.Missed(), "") << typed.All();
    char key[kFixedAssetCodeSize] = {};
    FixedAssetCodeForm(key, code);
    EXPECT_EQ(std::memcmp(ReadBack<TagFixedAsset>(kFixedAssetFile, key, sizeof key).code, key, sizeof key), 0)
        << code << " saved\n" << typed.All();
  }

  // An open asset from 03/01/2024 to the end of its life, never depreciated,
  // as an older file holds one the screen would not save.
  static TagFixedAsset Asset(const char* code, char method, double cost, double salvage, int32_t life,
                             double rate = 0) {
    TagFixedAsset a{};
    FixedAssetCodeForm(a.code, code);
    PkTextCopy(a.description, sizeof a.description, ("Asset " + std::string(code) + " described at length").c_str());
    AcctNumberPut(a.assetAccount, "1500");
    AcctNumberPut(a.accumAccount, "1900");
    AcctNumberPut(a.expenseAccount, "6100");
    a.status = kAssetOpen;
    a.method = method;
    a.acquisitionDate = 20240301;
    a.endDate = PkDateAddMonths(a.acquisitionDate, life > 0 ? life : 60);
    a.life = life;
    a.monthsRemaining = life > 0 ? life : 60;
    a.rate = rate;
    a.cost = cost;
    a.salvage = salvage;
    a.depreciable = cost - salvage;
    return a;
  }
  void Put(const TagFixedAsset& a) { company::CompanyFolder::Insert(kFixedAssetFile, &a, sizeof a); }
  TagFixedAsset Get(const char* code) {
    char key[kFixedAssetCodeSize] = {};
    FixedAssetCodeForm(key, code);
    return ReadBack<TagFixedAsset>(kFixedAssetFile, key, sizeof key);
  }

  DeprJob Job(int32_t date, bool post = true, bool detail = true) {
    DeprJob job;
    job.glHeaders = headers_.get();
    job.glLines = lines_.get();
    job.journals = jrnl_.get();
    job.assets = assets_.get();
    job.date = date;
    std::strcpy(job.reference, "DEPR");
    job.post = post;
    job.detail = detail;
    return job;
  }

  std::vector<TagGLHeader> Headers() { return All<TagGLHeader>(kGLHeaderFile); }
  std::vector<TagLedgerDetail> Lines() { return All<TagLedgerDetail>(kGLLineFile); }
  static std::string Account(const TagLedgerDetail& d) { return std::string(d.account, 10); }
  static std::string Account(const char* typed) {
    char out[kAcctNumberChars + 1];
    return std::string(AcctNumberPut(out, typed), kAcctNumberChars);
  }

  FileHandle assets_;
};

TEST_F(Depreciation, StraightLineMonthWritesTheAssetAndTwoDetailLines) {
  Saved({.code = "TRUCK", .cost = "12000"});
  DeprJob job = Job(kMarch);
  EXPECT_EQ(DeprRun(&job), 0);

  const TagFixedAsset a = Get("TRUCK");
  EXPECT_DOUBLE_EQ(a.accumulated, 200.00);
  EXPECT_EQ(a.lastDeprDate, kMarch);
  EXPECT_EQ(a.monthsRemaining, 59);
  EXPECT_EQ(a.status, kAssetOpen);
  // What an undo needs.
  EXPECT_EQ(a.undoFlag, 1);
  EXPECT_EQ(a.savedStatus, kAssetOpen);
  EXPECT_EQ(a.savedLastDate, 0);
  EXPECT_EQ(a.savedMonths, 60);
  EXPECT_DOUBLE_EQ(a.lastAmount, 200.00);

  const std::vector<TagGLHeader> headers = Headers();
  ASSERT_EQ(headers.size(), 1u);
  const TagGLHeader& h = headers[0];
  EXPECT_EQ(std::string(h.journalCode), GLTranKeyMake("FA", "").journalCode);
  EXPECT_EQ(std::string(h.transNumber), Num(1));
  EXPECT_EQ(h.transDate, kMarch);
  EXPECT_EQ(h.secondDate, kMarch);
  EXPECT_EQ(std::string(h.reference), "DEPR");
  EXPECT_EQ(h.postedFlag, 'N');
  EXPECT_EQ(h.reversingFlag, 'N');

  const std::vector<TagLedgerDetail> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Account(lines[0]), Account("1900"));
  EXPECT_EQ(lines[0].side, 'C');
  EXPECT_EQ(Account(lines[1]), Account("6100"));
  EXPECT_EQ(lines[1].side, 'D');
  for (const TagLedgerDetail& d : lines) {
    EXPECT_DOUBLE_EQ(d.amount, 200.00);
    EXPECT_EQ(d.date, kMarch);
    EXPECT_EQ(std::string(d.description), "Asset TRUCK described at") << "24 characters of the description";
    EXPECT_EQ(std::memcmp(d.journalCode, h.journalCode, kGLTranKeySize), 0);
  }
  EXPECT_NE(lines[0].lineNumber, lines[1].lineNumber);
}

TEST_F(Depreciation, TheSameMonthAgainAsksAndNoLeavesTheAssetAlone) {
  Saved({.code = "TRUCK", .cost = "12000"});
  DeprJob first = Job(kMarch);
  ASSERT_EQ(DeprRun(&first), 0);
  const TagFixedAsset afterMarch = Get("TRUCK");

  const struct {
    const char* keys;
    int result;
    double accumulated;
  } answers[] = {
      {"Enter Enter", -1, 200.00},  // No is the default; then message 197
      {"\"y\" Enter", 0, 400.00},
  };
  for (const auto& c : answers) {
    SCOPED_TRACE(c.keys);
    ScreenRecorder keys(c.keys);
    DeprJob again = Job(20240315);
    EXPECT_EQ(DeprRun(&again), c.result);
    EXPECT_TRUE(keys.SawMessage(kMsgDeprSameMonth)) << keys.All();
    EXPECT_DOUBLE_EQ(Get("TRUCK").accumulated, c.accumulated);
  }
  // After No nothing at all was written: the first run's one transaction and
  // the asset as March left it until Yes.
  EXPECT_EQ(Headers().size(), 2u);
  EXPECT_EQ(afterMarch.monthsRemaining, 59);
  EXPECT_EQ(Get("TRUCK").monthsRemaining, 58);
}

TEST_F(Depreciation, StraightLineEndsAtCostLessSalvageToTheCent) {
  const struct {
    double cost, salvage;
    int32_t life;
    double last;  // the last month's amount
  } cases[] = {
      {1000, 0, 3, 333.34},   // rounding down leaves a cent
      {1000, 100, 7, 128.58},  // with salvage
      {100, 0, 6, 16.65},     // rounding up takes a little less at the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.life);
    char code[8];
    std::snprintf(code, sizeof code, "SL%d", c.life);
    char cost[32], salvage[32];
    std::snprintf(cost, sizeof cost, "%.2f", c.cost);
    std::snprintf(salvage, sizeof salvage, "%.2f", c.salvage);
    Saved({.code = code, .cost = cost, .salvage = c.salvage ? salvage : "", .life = c.life});
    double lines = 0;
    for (int32_t m = 0; m < c.life; ++m) {
      DeprJob job = Job(PkDateAddMonths(kMarch, m), false);
      std::snprintf(job.first, sizeof job.first, "%s", code);
      std::snprintf(job.last, sizeof job.last, "%s", code);
      ASSERT_EQ(DeprRun(&job), 0);
      lines += job.total;
      if (m == c.life - 1) {
        EXPECT_DOUBLE_EQ(Get(code).lastAmount, c.last);
      }
    }
    const TagFixedAsset after = Get(code);
    EXPECT_DOUBLE_EQ(after.accumulated, c.cost - c.salvage);
    EXPECT_NEAR(lines, c.cost - c.salvage, 0.001);
    EXPECT_EQ(after.monthsRemaining, 0);
  }
}

TEST_F(Depreciation, DecliningBalanceStopsAtSalvage) {
  const struct {
    double salvage;
    double amount;
  } cases[] = {{0, 200.00}, {900, 100.00}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.salvage);
    char salvage[32];
    std::snprintf(salvage, sizeof salvage, "%.2f", c.salvage);
    // Book value 1,000.00.
    const TagFixedAsset a = Saved({.code = c.salvage ? "SALV" : "PLAIN", .cost = "1500",
                                   .salvage = c.salvage ? salvage : "", .rate = "20", .accumulated = "500"});
    ASSERT_EQ(a.method, kAssetAccelerated);
    DeprJob job = Job(kMarch, false);
    std::snprintf(job.last, sizeof job.last, "%s", a.code);
    std::snprintf(job.first, sizeof job.first, "%s", a.code);
    EXPECT_EQ(DeprRun(&job), 0);
    const TagFixedAsset after = Get(a.code);
    EXPECT_DOUBLE_EQ(after.lastAmount, c.amount);
    EXPECT_DOUBLE_EQ(after.accumulated, 500 + c.amount);
    EXPECT_DOUBLE_EQ(job.total, c.amount);
  }
}

TEST_F(Depreciation, AtTheEndOfLifeTheAssetRetiresWithoutAnAmountOrMessage) {
  // Its end date a month after its acquisition with a life of twelve: an
  // older file's, the screen computes the end from the life.
  TagFixedAsset a = Asset("OLD", kAssetStraightLine, 1200, 0, 12);
  a.endDate = kMarch;
  Put(a);
  DeprJob job = Job(kMarch);
  ScreenRecorder keys;
  EXPECT_EQ(DeprRun(&job), 0);
  EXPECT_FALSE(keys.SawMessage(kMsgDeprNothingDone)) << keys.All();
  const TagFixedAsset after = Get("OLD");
  EXPECT_EQ(after.status, kAssetRetired);
  EXPECT_EQ(after.monthsRemaining, 0);
  EXPECT_DOUBLE_EQ(after.accumulated, 0);
  EXPECT_EQ(after.savedStatus, kAssetOpen);
  EXPECT_TRUE(Headers().empty());
  EXPECT_EQ(job.count, 1);
}

TEST_F(Depreciation, NothingToDoShowsMessage197) {
  // Not started by March.
  Saved({.code = "LATER", .cost = "1200", .life = 12, .acquired = 20240501});
  ScreenRecorder keys;
  DeprJob job = Job(kMarch);
  EXPECT_EQ(DeprRun(&job), -1);
  EXPECT_TRUE(keys.SawMessage(kMsgDeprNothingDone)) << keys.All();
  EXPECT_DOUBLE_EQ(Get("LATER").accumulated, 0);
}

TEST_F(Depreciation, UndoRestoresTheAssetAndReversesTheLines) {
  Saved({.code = "TRUCK", .cost = "12000"});
  DeprJob march = Job(kMarch);
  ASSERT_EQ(DeprRun(&march), 0);
  DeprJob april = Job(kApril);
  ASSERT_EQ(DeprRun(&april), 0);

  DeprJob undo = Job(kApril);
  EXPECT_EQ(DeprUndoRun(&undo), 0);
  TagFixedAsset a = Get("TRUCK");
  EXPECT_EQ(a.undoFlag, 0);
  EXPECT_DOUBLE_EQ(a.accumulated, 200.00);
  EXPECT_DOUBLE_EQ(FixedAssetBookValue(a), 11800.00);
  EXPECT_EQ(a.lastDeprDate, kMarch);
  EXPECT_EQ(a.monthsRemaining, 59);
  EXPECT_EQ(a.status, kAssetOpen);

  ASSERT_EQ(Headers().size(), 3u);
  std::vector<TagLedgerDetail> reversed;
  for (const TagLedgerDetail& d : Lines())
    if (std::string(d.transNumber) == Num(3)) reversed.push_back(d);
  ASSERT_EQ(reversed.size(), 2u);
  EXPECT_EQ(Account(reversed[0]), Account("1900"));
  EXPECT_EQ(reversed[0].side, 'D');
  EXPECT_EQ(Account(reversed[1]), Account("6100"));
  EXPECT_EQ(reversed[1].side, 'C');
  EXPECT_DOUBLE_EQ(reversed[0].amount, 200.00);

  // Nothing is left to undo.
  ScreenRecorder keys;
  DeprJob again = Job(kApril);
  EXPECT_EQ(DeprUndoRun(&again), -1);
  EXPECT_TRUE(keys.SawMessage(kMsgDeprNothingDone));
}

TEST_F(Depreciation, PostingNoWritesNoLedger) {
  Saved({.code = "TRUCK", .cost = "12000"});
  DeprJob job = Job(kMarch, false);
  EXPECT_EQ(DeprRun(&job), 0);
  EXPECT_DOUBLE_EQ(Get("TRUCK").accumulated, 200.00);
  EXPECT_TRUE(Headers().empty());
  EXPECT_TRUE(Lines().empty());
  char code[kJournalCodeSize] = "FA";
  char number[kTransNumberSize] = {};
  ASSERT_EQ(JournalNextNumber(kJournalPeek, jrnl_.get(), code, number), 0);
  EXPECT_EQ(std::string(number), Num(1)) << "no number was drawn";
}

TEST_F(Depreciation, SummaryMergesOneLinePerAccountOverTheRange) {
  Saved({.code = "A1", .cost = "12000"});                  // 200.00
  Saved({.code = "A2", .cost = "6000", .salvage = "600"});  // 90.00
  Saved({.code = "Z9", .cost = "6000"});                   // outside the range
  DeprJob job = Job(kMarch, true, false);
  std::strcpy(job.first, "A");
  std::strcpy(job.last, "B");
  EXPECT_EQ(DeprRun(&job), 0);
  EXPECT_EQ(job.count, 2);
  EXPECT_DOUBLE_EQ(Get("Z9").accumulated, 0);

  const std::vector<TagLedgerDetail> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  for (const TagLedgerDetail& d : lines) {
    EXPECT_EQ(std::string(d.description), kDeprSummaryText);
    EXPECT_DOUBLE_EQ(d.amount, 290.00);
    EXPECT_EQ(d.side, Account(d) == Account("1900") ? 'C' : 'D');
  }
  EXPECT_NE(Account(lines[0]), Account(lines[1]));
}

TEST_F(Depreciation, AFailureAtTheThirdAssetLeavesEverythingAsBefore) {
  std::vector<TagFixedAsset> before;
  for (const char* code : {"A1", "A2", "A3", "A4"}) {
    before.push_back(Saved({.code = code, .cost = "12000"}));
  }
  ASSERT_EQ(NxFaultSet("ZORASST.DB", nx::kFaultWrite, 3, nx::kDiskFull), 0);
  DeprJob job = Job(kMarch);
  const int result = DeprRun(&job);
  NxFaultClear();
  EXPECT_EQ(result, nx::kDiskFull);
  for (const TagFixedAsset& a : before) {
    const TagFixedAsset stored = Get(a.code);
    EXPECT_EQ(std::memcmp(&stored, &a, sizeof a), 0) << a.code;
  }
  EXPECT_TRUE(Headers().empty());
  EXPECT_TRUE(Lines().empty());
  char code[kJournalCodeSize] = "FA";
  char number[kTransNumberSize] = {};
  ASSERT_EQ(JournalNextNumber(kJournalPeek, jrnl_.get(), code, number), 0);
  EXPECT_EQ(std::string(number), Num(1)) << "the number drawn went back with the rest";
}

TEST_F(Depreciation, AStraightLineAssetWithoutALifeIsPassedOver) {
  // No life: the screen refuses one, an older file may hold it.
  TagFixedAsset noLife = Asset("NOLIFE", kAssetStraightLine, 1200, 0, 0);
  Put(noLife);
  Saved({.code = "TRUCK", .cost = "12000"});
  ScreenRecorder keys;
  DeprJob job = Job(kMarch);
  EXPECT_EQ(DeprRun(&job), 0);
  EXPECT_TRUE(keys.SawMessage(kMsgDeprLifeZero)) << keys.All();
  EXPECT_TRUE(keys.Saw("NOLIFE")) << keys.All();
  const TagFixedAsset stored = Get("NOLIFE");
  EXPECT_EQ(std::memcmp(&stored, &noLife, sizeof noLife), 0);
  EXPECT_DOUBLE_EQ(Get("TRUCK").accumulated, 200.00);
}

// The screen: the date is checked against the periods, a range end that is
// not open asks first, and F10 runs the range.
TEST_F(Depreciation, ScreenRunsTheRangeTyped) {
  for (const char* code : {"A1", "B1", "C1"}) Saved({.code = code, .cost = "12000"});
  Retired("B1");
  CloseAll();  // the screen opens its own
  assets_.Close();

  // A date outside the periods is refused, then March; the first code is
  // left open, the last names the retired asset: Cancel keeps the cursor
  // there and the question comes again, Continue goes on.
  ScreenRecorder keys(
      "\"011530\" Enter Enter Home \"033124\" Enter Enter \"B1\" Enter Right Enter Enter Enter "
      "\"RUN1\" Enter F10 Enter");
  EXPECT_EQ(DeprScreen(), 0);
  EXPECT_TRUE(keys.Saw("Depreciate Fixed Assets")) << keys.All();
  EXPECT_TRUE(keys.SawMessage(19)) << keys.All();
  EXPECT_TRUE(keys.Saw("FIRST")) << keys.All();
  EXPECT_TRUE(keys.SawMessage(kMsgDeprAssetNotOpen)) << keys.All();
  EXPECT_TRUE(keys.SawMessage(kMsgDeprDone)) << keys.All();

  OpenAll();
  EXPECT_DOUBLE_EQ(Get("A1").accumulated, 200.00);
  EXPECT_DOUBLE_EQ(Get("C1").accumulated, 0) << "outside the range";
  const std::vector<TagGLHeader> headers = Headers();
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(std::string(headers[0].reference), "RUN1");
  EXPECT_EQ(headers[0].transDate, kMarch);
}

// F5 on a range end chooses from the fixed-asset list; the choice is checked
// like a typed code and starts the range.
TEST_F(Depreciation, ScreenF5ChoosesTheFirstCode) {
  for (const char* code : {"A1", "B1", "C1"}) Saved({.code = code, .cost = "12000"});
  Retired("B1");
  CloseAll();
  assets_.Close();

  ScreenRecorder keys("\"033124\" Enter F5 Down Enter Enter F10 Enter");
  EXPECT_EQ(DeprScreen(), 0);
  EXPECT_TRUE(keys.SawMessage(kMsgDeprAssetNotOpen)) << keys.All();
  EXPECT_TRUE(keys.SawMessage(kMsgDeprDone)) << keys.All();

  OpenAll();
  EXPECT_DOUBLE_EQ(Get("A1").accumulated, 0) << "before the chosen first code";
  EXPECT_DOUBLE_EQ(Get("C1").accumulated, 200.00);
}

}  // namespace depreciation_test

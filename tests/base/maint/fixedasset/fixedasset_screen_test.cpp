// Fixed assets run headless: the months between dates, the life and months
// remaining as the status and life change, the save checks, and a code read
// that fails.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "builders.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/prefread.h"
#include "core/sessiondates.h"
#include "maint/fixedasset/fixedasset_screen.h"
#include "panelkit/text.h"
#include "posting/runs/depreciation.h"
#include "panelkit/util.h"
#include "records/acctnumber.h"
#include "screens.h"
#include "usersfolder.h"
#include "fieldtypist.h"
#include "mastertyped.h"
#include "posting/runs/depreciation.h"

namespace fixedassettest {

// Enter from the code to the method field (fields 2 to 8 in between).
const std::string kToMethod = " Enter*8";

class FixedAssetTest : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(h_.Open(kFixedAssetFile), 0);
    mastertyped::Chart({{.number = "1000", .type = "A", .cls = "G"},
                        {.number = "1500", .parent = "1000"},
                        {.number = "1550", .parent = "1000"},
                        {.number = "6100", .parent = "1000"}});
  }
  void TearDown() override {
    h_.Close();
    Company::TearDown();
  }
  TagFixedAsset Open(const char* code) {
    TagFixedAsset a{};
    FixedAssetCodeForm(a.code, code);
    std::snprintf(a.description, sizeof a.description, "Asset %s", code);
    a.status = kAssetOpen;
    a.method = kAssetStraightLine;
    a.acquisitionDate = 20260115;
    a.life = 36;
    a.monthsRemaining = 36;
    a.endDate = PkDateAddMonths(a.acquisitionDate, 36);
    AcctNumberPut(a.assetAccount, "1500");
    AcctNumberPut(a.accumAccount, "1550");
    AcctNumberPut(a.expenseAccount, "6100");
    a.cost = 3600;
    a.depreciable = 3600;
    return a;
  }
  // An open straight-line asset of 36 months typed on the screen on the
  // working date given (its acquisition date), on 1500, 1550 and 6100, at
  // the cost, salvage and accumulated depreciation given. The asset as
  // stored.
  TagFixedAsset Typed(const char* code, int32_t acquired = 20260115, const char* cost = "3600",
                      const char* salvage = "", const char* accumulated = "") {
    SessionDatesSet(0, PkDayNumber(acquired));
    std::vector<std::pair<int, std::string>> fields = {
        {kFaDescription, std::string("\"Asset ") + code + "\" Enter"}, {kFaLife, "\"36\" Enter"},
        {kFaAssetAcct, "\"1500\" Enter"}, {kFaAccumAcct, "\"1550\" Enter"}, {kFaExpenseAcct, "\"6100\" Enter"},
        {kFaCost, std::string("\"") + cost + "\" Enter"}};
    if (*salvage) fields.push_back({kFaSalvage, std::string("\"") + salvage + "\" Enter"});
    if (*accumulated) fields.push_back({kFaAccumulated, std::string("\"") + accumulated + "\" Enter"});
    keys_.reset();
    fieldtypist::Typist typed(std::string("\"") + code + "\" Enter", fields, "F10 Esc");
    FixedAssetScreen screen;
    PrefRead(0, &screen.iface);
    screen.Run(nullptr);
    EXPECT_EQ(typed.Missed(), "") << typed.All();
    SessionDatesSet(0, 0);
    TagFixedAsset a{};
    EXPECT_TRUE(Get(code, &a)) << typed.All();
    EXPECT_EQ(a.acquisitionDate, acquired);
    return a;
  }
  // The asset depreciated to the date by the depreciation run, not posted.
  TagFixedAsset Depreciated(const char* code, int32_t date) {
    DeprJob job;
    job.assets = h_.get();
    job.post = false;
    job.date = date;
    std::snprintf(job.first, sizeof job.first, "%s", code);
    std::snprintf(job.last, sizeof job.last, "%s", code);
    EXPECT_EQ(DeprRun(&job), 0);
    TagFixedAsset a{};
    EXPECT_TRUE(Get(code, &a));
    return a;
  }
  // The asset on file rewritten with a state no screen or run makes.
  void Rewritten(const TagFixedAsset& a) {
    TagFixedAsset now{};
    ASSERT_TRUE(Get(std::string(a.code, strnlen(a.code, sizeof a.code)).c_str(), &now));
    now = a;
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h_.get(), nullptr, &now, sizeof now), 0);
  }
  bool Get(const char* code, TagFixedAsset* out) {
    NxSetDefaults(h_.get(), 0, -1);
    char key[16] = {};
    FixedAssetCodeForm(key, code);
    return NxRead(nx::kOpGetEqual, h_.get(), key, out, sizeof *out) == 0;
  }
  void Run(const std::string& script) {
    keys_ = std::make_unique<HookRecorder>(script);
    screen_ = std::make_unique<FixedAssetScreen>();
    PrefRead(0, &screen_->iface);
    screen_->Run(nullptr);
  }
  static std::string Date(int32_t ymd) {
    char text[16] = {};
    PkDateText(ymd, text, true);
    std::string digits;
    for (const char* p = text; *p; ++p)
      if (*p != '/') digits += *p;
    return "\"" + digits + "\"";
  }

  FileHandle h_;
  std::unique_ptr<HookRecorder> keys_;
  std::unique_ptr<FixedAssetScreen> screen_;
};

TEST(AssetMonths, BetweenTwoDates) {
  const struct {
    int32_t from, to, months;
  } cases[] = {{20240315, 20270314, 35}, {20240315, 20270315, 36}, {20240331, 20240430, 0},
               {20240131, 20240229, 0},  {20240115, 20240115, 0},  {20270315, 20240315, 0},
               {0, 20240315, 0}};
  for (const auto& c : cases) EXPECT_EQ(AssetMonthsBetween(c.from, c.to), c.months) << c.from << " " << c.to;
}

// A retired asset's life comes from its dates, and it saves without accounts.
TEST_F(FixedAssetTest, RetiredLifeFromTheDates) {
  const struct {
    int32_t retired, life;
  } cases[] = {{20270314, 35}, {20270315, 36}};
  int n = 0;
  for (const auto& c : cases) {
    // A new retired asset ends on the working date.
    const std::string code = "R" + std::to_string(++n);
    SessionDatesSet(0, PkDayNumber(c.retired));
    Run("\"" + code + "\" Enter \"Asset " + code + "\" Enter \"R\" Enter F10 Esc");
    SessionDatesSet(0, 0);
    TagFixedAsset a{};
    ASSERT_TRUE(Get(code.c_str(), &a)) << keys_->All();
    ASSERT_EQ(a.status, kAssetRetired);
    ASSERT_EQ(a.endDate, c.retired);
    // Typing the acquisition date recomputes the life of a retired asset.
    Run("\"R" + std::to_string(n) + "\" Enter Enter Enter " + Date(20240315) + " Enter F10 Esc");
    TagFixedAsset now{};
    ASSERT_TRUE(Get(("R" + std::to_string(n)).c_str(), &now));
    EXPECT_EQ(now.acquisitionDate, 20240315) << keys_->All();
    EXPECT_EQ(now.life, c.life) << c.retired;
  }
}

// The status opens what it names: an open asset's salvage value and
// accumulated depreciation, a retired one's end date, each typed there.
TEST_F(FixedAssetTest, TheStatusOpensTheAmountsAndTheEndDateToTyping) {
  const TagFixedAsset a = Typed("S1", 20260115, "100", "20", "30");
  EXPECT_DOUBLE_EQ(a.salvage, 20);
  EXPECT_DOUBLE_EQ(a.depreciable, 80);
  EXPECT_DOUBLE_EQ(a.accumulated, 30);

  fieldtypist::Typist typed("\"S1\" Enter", {{kFaStatus, "\"R\" Enter"}, {kFaEndDate, Date(20270115) + " Enter"}},
                            "F10 Esc");
  FixedAssetScreen screen;
  PrefRead(0, &screen.iface);
  screen.Run(nullptr);
  EXPECT_EQ(typed.Missed(), "") << "the end date is reached\n" << typed.All();
  TagFixedAsset now{};
  ASSERT_TRUE(Get("S1", &now));
  EXPECT_EQ(now.status, kAssetRetired) << typed.All();
  EXPECT_EQ(now.endDate, 20270115);
  EXPECT_EQ(now.life, 12) << "from the dates";
}

TEST_F(FixedAssetTest, ALongerLifeAfterTheFirstDepreciationAddsToTheMonthsRemaining) {
  Typed("A1", 20260115);
  const TagFixedAsset a = Depreciated("A1", 20260630);
  ASSERT_EQ(a.lastDeprDate, 20260630);
  ASSERT_EQ(a.monthsRemaining, 30);
  Run("\"A1\"" + kToMethod + " Enter \"48\" Enter F10 Esc");
  TagFixedAsset now{};
  ASSERT_TRUE(Get("A1", &now));
  EXPECT_EQ(now.life, 48) << keys_->All();
  EXPECT_EQ(now.monthsRemaining, 42);
  EXPECT_EQ(now.endDate, 20300115);
}

// Straight-line: the rate shows 0.00, protected, and Enter goes on to the
// life (typed there, so the save complains of the accounts, not the life).
TEST_F(FixedAssetTest, StraightSkipsToTheLife) {
  Run("\"N1\"" + kToMethod + " \"A\" Enter \"1.5\" Up \"S\" Enter \"24\" F10 Enter Esc Enter");
  EXPECT_TRUE(screen_->FieldProtected(kFaRate));
  EXPECT_TRUE(keys_->SawMessage(kMsgFaAccountMissing)) << keys_->All();
  EXPECT_FALSE(keys_->SawMessage(kMsgFaLifeZero));
  TagFixedAsset now{};
  EXPECT_FALSE(Get("N1", &now)) << "an open asset needs its accounts";
}

TEST_F(FixedAssetTest, AccumulatedAboveTheDepreciableAmountIsRefused) {
  // More depreciated than its depreciable amount: the save refuses it, an
  // older file's asset may hold it.
  TagFixedAsset a = Typed("A2", 20260115, "100", "20");
  ASSERT_EQ(a.depreciable, 80);
  a.accumulated = 90;
  Rewritten(a);
  Run("\"A2\" Enter F10 Enter Esc Enter");
  EXPECT_TRUE(keys_->SawMessage(kMsgFaAccumulatedAbove)) << keys_->All();
  EXPECT_TRUE(keys_->Saw("80.00")) << "the depreciable amount shown";

  ASSERT_EQ(Typed("A3", 20260115, "100", "20", "80").accumulated, 80);
  Run("\"A3\" Enter \"Changed\" F10 Esc");
  TagFixedAsset now{};
  ASSERT_TRUE(Get("A3", &now));
  EXPECT_STREQ(now.description, "Changed") << keys_->All();
  EXPECT_EQ(now.depreciable, 80);
}

// Back to Open after depreciation started: the months already taken are not
// counted again.
TEST_F(FixedAssetTest, BackToOpenKeepsTheMonthsAlreadyDepreciated) {
  const int32_t today = PkToday();
  Typed("A4", PkDateAddMonths(today, -36));
  // Six months depreciated: to the end of the sixth month from the acquisition's.
  const int32_t sixth = PkDateAddMonths(today, -31);
  const int32_t year = sixth / 10000, month = sixth / 100 % 100;
  const TagFixedAsset a = Depreciated("A4", PkDateMake(year, month, PkDaysInMonth(year, month)));
  ASSERT_EQ(a.monthsRemaining, 30);
  Run("\"A4\" Enter Enter \"R\" Enter Up \"O\" Enter F10 Esc");
  TagFixedAsset now{};
  ASSERT_TRUE(Get("A4", &now));
  EXPECT_EQ(now.status, kAssetOpen) << keys_->All();
  EXPECT_EQ(now.life, AssetMonthsBetween(a.acquisitionDate, today));
  EXPECT_EQ(now.monthsRemaining, now.life - 6);
}

// A new asset is acquired, and a retired one ends, on the working date, not
// on the machine's.
TEST_F(FixedAssetTest, ANewAssetTakesTheWorkingDate) {
  SessionDatesSet(0, PkDayNumber(20240306));
  Run("\"N1\" Enter \"New asset\" Enter \"R\" Enter F10 Esc");
  SessionDatesSet(0, 0);
  TagFixedAsset now{};
  ASSERT_TRUE(Get("N1", &now)) << keys_->All();
  EXPECT_EQ(std::string(now.code, sizeof now.code), std::string("N1      \0", 9)) << "the code as codes are keyed";
  EXPECT_EQ(now.acquisitionDate, 20240306);
  EXPECT_EQ(now.endDate, 20240306);
}

// An open asset typed on the screen is the one a run over its code finds.
TEST_F(FixedAssetTest, AnAssetTypedHereIsFoundByTheDepreciationRun) {
  SessionDatesSet(0, PkDayNumber(20240306));
  Run("\"d1\"" + kToMethod + " Enter \"36\" Enter \"1500\" Enter \"1550\" Enter \"6100\" Enter \"3600\" F10 Esc");
  SessionDatesSet(0, 0);
  TagFixedAsset now{};
  ASSERT_TRUE(Get("D1", &now)) << keys_->All();
  char account[kAcctNumberChars + 1];
  EXPECT_EQ(std::string(now.accumAccount, sizeof now.accumAccount),
            std::string(AcctNumberPut(account, "1550"), sizeof account));

  DeprJob job;
  job.assets = h_.get();
  job.post = false;
  job.date = 20240430;
  std::snprintf(job.first, sizeof job.first, "D1");
  std::snprintf(job.last, sizeof job.last, "D1");
  ASSERT_EQ(DeprRun(&job), 0);
  EXPECT_EQ(job.count, 1);
  ASSERT_TRUE(Get("D1", &now));
  EXPECT_DOUBLE_EQ(now.accumulated, 100.00);
  EXPECT_EQ(std::string(now.expenseAccount, sizeof now.expenseAccount),
            std::string(AcctNumberPut(account, "6100"), sizeof account))
      << "written back as accounts are keyed";
}

TEST_F(FixedAssetTest, AFailedCodeReadBeginsNothingNew) {
  keys_ = std::make_unique<HookRecorder>("\"A5\" Enter Enter Esc Enter");
  screen_ = std::make_unique<FixedAssetScreen>();
  // The file goes from under the screen before its code is read.
  keys_->hookAt = 3;
  keys_->hook = [&] { NxClose(screen_->FileHandle()); };
  screen_->Run(nullptr);
  EXPECT_FALSE(screen_->NewRecord()) << keys_->All();
  bool reported = false;
  for (const auto& r : corefiles::Reports()) reported = reported || r.status == nx::kFileNotOpen;
  EXPECT_TRUE(reported);
}

TEST_F(FixedAssetTest, NonDepreciatedAfterConfirmationClearsTheDepreciation) {
  Typed("A6");
  Run("\"A6\" Enter Enter \"N\" Enter Enter F10 Esc");
  TagFixedAsset now{};
  ASSERT_TRUE(Get("A6", &now));
  EXPECT_TRUE(keys_->SawMessage(kMsgFaNonDeprQuestion)) << keys_->All();
  EXPECT_EQ(now.status, kAssetNotDepreciated);
  EXPECT_EQ(now.life, 0);
  EXPECT_EQ(now.assetAccount[0], 0);
}

// A user without the change right: nothing is written and the form keeps
// what was typed.
TEST_F(FixedAssetTest, ARefusedChangeRightKeepsTheForm) {
  Typed("A7");
  users::SecurityOn();
  AddUser("CLERK", "pw", {kEditFixedAssetsCommand, kRightAddAsset});
  SignedOnAs(0, "CLERK");
  Run("\"A7\" Enter \"Typed here\" F10 Enter Esc Right Enter Esc Enter");
  TagFixedAsset now{};
  ASSERT_TRUE(Get("A7", &now));
  EXPECT_STREQ(now.description, "Asset A7") << keys_->All();
  EXPECT_TRUE(keys_->SawMessage(1865)) << "the change right refused";
  EXPECT_GE(keys_->Count("Typed here"), 2) << "still on the form after the refusal";
}

}  // namespace fixedassettest

namespace fixedassettest {

// Shift+F4 names the note file: an asset without one starts on its code.
TEST_F(FixedAssetTest, ShiftF4NamesTheNoteFile) {
  Typed("CAR1");
  Run("\"CAR1\" Enter Shift+F4 F10 F10 Esc");
  TagFixedAsset a{};
  ASSERT_TRUE(Get("CAR1", &a));
  EXPECT_STREQ(a.noteFile, "CAR1.FAS") << keys_->All();
  EXPECT_FALSE(keys_->Saw("not available")) << keys_->All();
}

}  // namespace fixedassettest

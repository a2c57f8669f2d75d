// The set-up wizard run headless: its marks, its steps' screens, the periods
// built for a year, and the opening balances booked as one entry.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "basefiles.h"
#include "builders.h"
#include "company/setupwizard.h"
#include "maint/account/account_screen.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/sessiondates.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"
#include "posting/ledger/acctutil.h"
#include "records/companypref_record.h"
#include "records/gltran_record.h"
#include "records/interfacepref_record.h"
#include "records/journal_record.h"
#include "records/periodspref_record.h"
#include "records/setuppref_record.h"
#include "records/station_record.h"
#include "screens.h"
#include "settings/companyinfo.h"
#include "settings/periodrules.h"
#include "usersfolder.h"
#include "zormenu.h"

namespace setupwizardtest {

std::string Pad(const char* number) {
  char out[kAccountNumberSize];
  PkTextPadCopy(out, number, kAccountNumberSize - 1);
  return out;
}

std::string Text(const std::string& account, char side, double amount, int number) {
  char out[64];
  std::snprintf(out, sizeof out, "%s %c %.2f #%d", account.c_str(), side, amount, number);
  return out;
}

int Days(const PeriodEntry& e) { return PkDayNumber(e.endDate) - PkDayNumber(e.startDate) + 1; }

class SetupWizardTest : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    if (HasFatalFailure()) return;
    Create({kAcctFile, kJournalFile, kGLLineFile, kGLHeaderFile, kCustomerFile, kVendorFile, kDocReceivingHeaderFile,
            kTaxFile, kBillingCodeFile, kPurchaseCodeFile, kTermsFile, kOIFileReceivables, kOIFilePayables,
            kProductFile, kServiceFile, kProductHistoryFile});
    Put(Keyed<InterfacePref>(kPrefKeyInterface));
    PeriodsRec periods{};
    ASSERT_TRUE(PeriodsBuild(&periods, 12, 20260101));
    periods.currentPeriod = -1;
    Put(periods);
    Put(Keyed<SetupPref>(kPrefKeySetup));
    SignedOnAs(kAccessSupervisor, nullptr);
    SessionDatesSet(0, PkDayNumber(20260315));
  }
  void TearDown() override {
    NxFaultClear();
    SessionDatesSet(0, 0);
    Company::TearDown();
  }
  SetupPref Marks() {
    SetupPref s{};
    EXPECT_TRUE(Stored(kPrefKeySetup, &s));
    return s;
  }
  void MarkDone(std::initializer_list<int> done) {
    SetupPref s = Keyed<SetupPref>(kPrefKeySetup);
    for (int step : done) s.stepDone[step] = 1;
    Put(s);
  }
};

// ---- the wizard ----

TEST_F(SetupWizardTest, ACompanyWithoutMarksGetsTheRecordAllNo) {
  DeletePref(kPrefKeySetup);
  FormProbe keys("F10");
  std::vector<int> choices;
  keys.probe = [&](int, TagForm* form) {
    for (int field = 1; field <= 8; ++field) choices.push_back(PkChoiceGet(form->fields, field));
  };
  SharedStateGet()->command = kCmdSetupWizard;
  EXPECT_EQ(SetupWizardRun(), 0);
  EXPECT_EQ(SharedStateGet()->command, -1);
  EXPECT_EQ(choices, std::vector<int>(8, 2)) << keys.All();
  FileHandle gnrl = company::Opened(kFileGnrl);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, kPrefKeySetup, sizeof kPrefKeySetup);
  uint8_t record[64] = {};
  ASSERT_EQ(NxRead(nx::kOpGetEqual, gnrl.get(), key, record, sizeof record), 0);
  EXPECT_EQ(NxLastLength(gnrl.get()), kSetupPrefSize);
  for (int i = 16; i < kSetupPrefSize; ++i) EXPECT_EQ(record[i], 0) << i;
}

TEST_F(SetupWizardTest, TheLastMarkIsYesOnlyWithEveryStepFinished) {
  for (bool all : {true, false}) {
    MarkDone({0, 1, 2, 3, 4, 5});
    if (all) MarkDone({0, 1, 2, 3, 4, 5, 6});
    std::vector<int> last;
    FormProbe probe("F10");
    probe.probe = [&](int, TagForm* form) { last.push_back(PkChoiceGet(form->fields, 8)); };
    SetupWizardRun();
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last[0], all ? 1 : 2) << all;
  }
}

TEST_F(SetupWizardTest, OnlyEnterRunsAStepAndExitLeaves) {
  // Tab over the company step, Enter on the periods step, Esc there and Yes
  // to its closing question, then Enter on Exit at the end.
  ScreenRecorder keys("Tab Enter Esc Enter Tab Tab Tab Tab Tab Enter");
  SharedStateGet()->command = kCmdSetupWizard;
  EXPECT_EQ(SetupWizardRun(), 0);
  EXPECT_EQ(SharedStateGet()->command, -1);
  EXPECT_TRUE(keys.Saw("Accounting Periods")) << keys.All();
  EXPECT_FALSE(keys.Saw("Harbour Tools")) << "no field was shown\n" << keys.All();
  const SetupPref s = Marks();
  EXPECT_EQ(s.stepDone[0], 0);
  EXPECT_EQ(s.stepDone[1], 1);
}

TEST_F(SetupWizardTest, TheSecondAnswerTakesAMarkBack) {
  MarkDone({1});
  ScreenRecorder keys("Tab Enter Esc Right Enter F10");
  SetupWizardRun();
  EXPECT_EQ(Marks().stepDone[1], 0) << keys.All();
}

TEST_F(SetupWizardTest, EveryStepIsBuiltAndEnterNeverSaysOtherwise) {
  for (int step = 0; step < kSetupSteps; ++step) EXPECT_NE(SetupSteps()[step].run, nullptr) << step;
  // Customers, then vendors, each left with Esc and answered Yes.
  ScreenRecorder keys("Tab Tab Tab Enter Esc Enter Enter Esc Enter F10");
  SetupWizardRun();
  EXPECT_FALSE(keys.SawMessage(kMsgSetupStepNotYet)) << keys.All();
  EXPECT_TRUE(keys.Saw("Add Customers")) << keys.All();
  EXPECT_TRUE(keys.Saw("Add Vendors")) << keys.All();
  EXPECT_EQ(Marks().stepDone[3], 1);
  EXPECT_EQ(Marks().stepDone[4], 1);
}

// ---- fiscal periods ----

TEST(PeriodsBuildTable, EachYearPassesTheRules) {
  struct Case {
    int count;
    int32_t start;
    std::vector<int> days;  // of this year's periods
    int32_t nextStart;
  };
  const Case cases[] = {
      {12, 20250101, {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}, 20260101},
      {13, 20250101, {28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 29}, 20260101},
      {5, 20250101, {73, 73, 73, 73, 73}, 20260101},
      {7, 20250101, {52, 52, 52, 52, 52, 52, 53}, 20260101},
      {13, 20240101, {28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 30}, 20250101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " from " + std::to_string(c.start));
    PeriodsRec p{};
    ASSERT_TRUE(PeriodsBuild(&p, c.count, c.start));
    EXPECT_EQ(std::string(p.key), std::string(kPrefKeyPeriods));
    EXPECT_EQ(p.periodCount, c.count);
    EXPECT_EQ(p.currentPeriod, -1);
    EXPECT_EQ(p.entries[0].startDate, c.start);
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(Days(p.entries[i]), c.days[size_t(i)]) << i;
      EXPECT_EQ(p.entries[i].status, 'O');
      EXPECT_EQ(p.entries[i].activeMark, 'I');
    }
    for (int i = c.count; i < kPeriodNextYearEntry; ++i) EXPECT_EQ(p.entries[i].startDate, 0) << i;
    EXPECT_EQ(p.entries[kPeriodNextYearEntry].startDate, c.nextStart);
    int field = -1;
    EXPECT_TRUE(PeriodsCheck(&field, 3, c.count, p.entries[0].startDate, p.entries));
    EXPECT_TRUE(PeriodsCheck(&field, 29, c.count, c.nextStart, p.entries + kPeriodNextYearEntry));
    EXPECT_EQ(PkDateOfDay(PkDayNumber(p.entries[c.count - 1].endDate) + 1), c.nextStart);
  }
  PeriodsRec p{};
  EXPECT_STREQ((PeriodsBuild(&p, 12, 20250401), p.entries[0].name), "Apr");
  EXPECT_STREQ(p.entries[11].name, "Mar");
  EXPECT_STREQ(p.entries[13].name, "Apr");
  EXPECT_EQ(p.entries[13].startDate, 20260401);
  for (int count : {0, 14, -1}) EXPECT_FALSE(PeriodsBuild(&p, count, 20250101)) << count;
}

class PeriodsStepTest : public SetupWizardTest {
 protected:
  PeriodsRec Stored() {
    PeriodsRec p{};
    EXPECT_TRUE(SetupWizardTest::Stored(kPrefKeyPeriods, &p));
    return p;
  }
  void Amount(int slot) {
    TagAccount a = build::Account("1010", "", '1', kAcctTypeAsset, 'D');
    a.periodAmounts[slot] = 5;
    Insert(kAcctFile, a);
  }
};

TEST_F(PeriodsStepTest, ATypedStartAndF10SavesRebuiltPeriods) {
  ScreenRecorder keys("\"04012026\" F10 Enter");
  EXPECT_EQ(SetupPeriodsStep(), 0);
  const PeriodsRec p = Stored();
  EXPECT_EQ(p.entries[0].startDate, 20260401);
  EXPECT_EQ(p.entries[11].endDate, 20270331);
  EXPECT_EQ(p.entries[13].startDate, 20270401);
  EXPECT_EQ(Marks().stepDone[1], 1) << keys.All();
}

TEST_F(PeriodsStepTest, ANewStartWhileAnAccountHoldsAnAmountGives887) {
  Amount(2);
  ScreenRecorder keys("\"04012026\" Enter Enter Esc Enter");
  SetupPeriodsStep();
  EXPECT_TRUE(keys.SawMessage(kMsgSetupStartLocked)) << keys.All();
  EXPECT_EQ(Stored().entries[0].startDate, 20260101);
}

TEST_F(PeriodsStepTest, F10OfTheStepScreenRunsThePeriodRules) {
  // Periods on file whose next year starts a day late are not saved again.
  PeriodsRec gap{};
  ASSERT_TRUE(PeriodsBuild(&gap, 12, 20260101));
  gap.entries[kPeriodNextYearEntry].startDate = 20270102;
  Put(gap);
  ScreenRecorder keys("F10 Enter Esc Enter");
  SetupPeriodsStep();
  EXPECT_TRUE(keys.SawMessage(kMsgPeriodOrder)) << keys.All();
  EXPECT_EQ(Stored().entries[kPeriodNextYearEntry].startDate, 20270102);
}

TEST_F(PeriodsStepTest, AnAccountThatCannotBeReadCountsAsAmounts) {
  Insert(kAcctFile, build::Account("1010", "", '1', kAcctTypeAsset, 'D'));
  ASSERT_EQ(NxFaultSet("ZORACCT.DB", nx::kFaultRead, 1, nx::kIoError), 0);
  bool thisYear = false, nextYear = false;
  EXPECT_FALSE(PeriodsBalanceCheck(11, 24, &thisYear, &nextYear));
  EXPECT_TRUE(thisYear);
  EXPECT_TRUE(nextYear);
  EXPECT_TRUE(ReportedOn(nx::kIoError, "ZORACCT")) << "the read error is reported";
  NxFaultClear();
  EXPECT_TRUE(PeriodsBalanceCheck(11, 24, &thisYear, &nextYear));
  EXPECT_FALSE(thisYear || nextYear);
}

TEST_F(PeriodsStepTest, TheEditorRefusesACountOutOfRangeAndShowsUnusedPeriods) {
  ScreenRecorder keys("F9 \"14\" Enter Enter \"0\" Enter Enter \"5\" Enter F10 Enter");
  SetupPeriodsStep();
  EXPECT_TRUE(keys.SawMessage(kMsgPeriodCountRange)) << keys.All();
  EXPECT_TRUE(keys.Saw("N\\A")) << keys.All();
  const PeriodsRec p = Stored();
  EXPECT_EQ(p.periodCount, 5);
  EXPECT_EQ(Days(p.entries[0]), 73);
  EXPECT_EQ(p.entries[5].startDate, 0);
}

TEST_F(PeriodsStepTest, TheEditorRefusesAGapBeforeNextYear) {
  // Next year's first period moved a day on: 217 on field 29, nothing saved.
  FormProbe keys("F9 F10 Enter Esc Enter");
  bool moved = false;
  keys.probe = [&](int, TagForm* form) {
    if (moved || std::string(form->window.resource) != "RSSetupEditPerd") return;
    moved = true;
    PkFieldSetDate(form->fields, 29, 20270102);
  };
  SetupPeriodsStep();
  EXPECT_TRUE(keys.SawMessage(kMsgPeriodOrder)) << keys.All();
  EXPECT_EQ(Stored().entries[13].startDate, 20270101);
}

TEST_F(PeriodsStepTest, AnInvalidPeriodDateGives13) {
  FormProbe keys("F9 Enter Enter \"02302026\" Enter Esc Esc Enter");
  SetupPeriodsStep();
  EXPECT_TRUE(keys.SawMessage(13)) << keys.All();
}

// ---- company information ----

class CompanyStepTest : public SetupWizardTest {
 protected:
  void SetUp() override {
    SetupWizardTest::SetUp();
    if (HasFatalFailure()) return;
    // A station file of the test's own holding the signed-on station.
    const std::string base = dir_ + "/base";
    std::filesystem::create_directory(base);
    basefiles::CopyResources(base);
    basefiles::Create(kStationFile, base);
    StationRecord station{};
    PkTextPadCopy(station.id, "DEFAULT", kStationIdSize - 1);
    basefiles::Insert(base + "/" + FileName(kStationFile), &station, sizeof station);
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), base.c_str()), 0);
    CompanyRec c = Keyed<CompanyRec>(kPrefKeyCompany);
    std::strcpy(c.address.name, "Harbour Tools");
    Put(c);
  }
  CompanyRec Company() {
    CompanyRec c{};
    EXPECT_TRUE(Stored(kPrefKeyCompany, &c));
    return c;
  }
};

TEST(CompanyStepFields, EachFieldEditsItsPlaceInTheCompanyRecord) {
  const int offsets[] = {16, 98, 139, 180, 341, 252, 268, 284, 393, 424};
  const FieldBindings& table = SetupCompanyFieldTable();
  ASSERT_EQ(table.size(), std::size(offsets));
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].number, int(i) + 1);
    EXPECT_EQ(table[i].member.offset, offsets[i]) << "field " << i + 1;
    EXPECT_LE(size_t(table[i].member.offset) + table[i].member.size, sizeof(CompanyRec));
  }
}

TEST_F(CompanyStepTest, F10SavesTheFieldsAndKeepsTheRest) {
  CompanyRec c = Company();
  std::strcpy(c.logoFile, "logo.bmp");
  Put(c);
  ScreenRecorder keys("\"North Harbour Tools\" Enter \"1 Quay Street\" F10 Enter");
  EXPECT_EQ(SetupCompanyStep(), 0);
  const CompanyRec now = Company();
  EXPECT_STREQ(now.address.name, "North Harbour Tools") << keys.All();
  EXPECT_STREQ(now.address.addressLine1, "1 Quay Street");
  EXPECT_STREQ(now.logoFile, "logo.bmp") << "bytes the step does not show stay as read";
  EXPECT_EQ(Marks().stepDone[0], 1) << keys.All();
}

TEST_F(CompanyStepTest, AChangeMadeElsewhereGives80AndShowsIt) {
  HookRecorder keys("\"Mine\" F10 Enter F10 Enter");
  keys.hookAt = 2;  // before F10: another station saves its name
  keys.hook = [&] {
    FileHandle other = company::Opened(kFileGnrl);
    CompanyRec c{};
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, kPrefKeyCompany, sizeof kPrefKeyCompany);
    ASSERT_EQ(NxRead(nx::kOpGetEqual, other.get(), key, &c, sizeof c), 0);
    std::strcpy(c.address.name, "Theirs");
    ASSERT_EQ(NxWrite(nx::kOpUpdate, other.get(), nullptr, &c, sizeof c), 0);
  };
  SetupCompanyStep();
  EXPECT_TRUE(ReportedOn(nx::kConflict, "ZORGNRL")) << keys.All();
  EXPECT_TRUE(keys.Saw("Theirs")) << keys.All();
  EXPECT_STREQ(Company().address.name, "Theirs") << "the second F10 saved what was shown";
}

TEST_F(CompanyStepTest, AStationWithoutItsRecordEndsTheStep) {
  PkTextPadCopy(SharedStateGet()->stationId, "NOWHERE", sizeof SharedStateGet()->stationId - 1);
  ScreenRecorder keys("Enter Enter");
  EXPECT_EQ(SetupCompanyStep(), 0);
  EXPECT_TRUE(ReportedOn(nx::kKeyNotFound, "ZORSTN")) << keys.All();
  EXPECT_FALSE(keys.Saw("Harbour Tools")) << "no field was shown\n" << keys.All();
}

// ---- account balances ----

class AccountsStepTest : public SetupWizardTest {
 protected:
  void SetUp() override {
    SetupWizardTest::SetUp();
    if (HasFatalFailure()) return;
    Insert(kAcctFile, build::Account("1000", "", '1', kAcctTypeAsset, 'G'));
    Insert(kAcctFile, build::Account("1010", "1000", '2', kAcctTypeAsset, 'D'));
    Insert(kAcctFile, build::Account("1020", "1000", '2', kAcctTypeAsset, 'D'));
    Insert(kAcctFile, build::Account("2000", "", '1', kAcctTypeLiability, 'G'));
    Insert(kAcctFile, build::Account("2010", "2000", '2', kAcctTypeLiability, 'D'));
  }
  TagAccount Acct(const char* number) {
    const std::string key = Pad(number);
    return ReadBack<TagAccount>(kAcctFile, key.c_str(), kAccountNumberSize);
  }
  void SetBalance(const char* number, double balance) {
    FileHandle h = company::Opened(kAcctFile);
    TagAccount a{};
    std::string key = Pad(number);
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key.data(), &a, sizeof a), 0);
    a.balance = balance;
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &a, sizeof a), 0);
  }
  // The date screen first (F10 takes the working date), then the rows.
  int Run(const std::string& rows) {
    keys_ = std::make_unique<ScreenRecorder>("F10 " + rows);
    return SetupAccountsStep();
  }
  struct Line {
    std::string account;
    char side;
    double amount;
    int number;
  };
  static std::vector<Line> Lines() {
    std::vector<Line> out;
    for (const TagLedgerDetail& l : All<TagLedgerDetail>(kGLLineFile))
      out.push_back({std::string(l.account, strnlen(l.account, 10)), l.side, l.amount, l.lineNumber});
    return out;
  }
  static std::string LineText(const Line& l) { return Text(l.account, l.side, l.amount, l.number); }
  std::unique_ptr<ScreenRecorder> keys_;
};


TEST_F(AccountsStepTest, AnAssetRaisedGivesADebitAndTheDifferenceACredit) {
  EXPECT_EQ(Run("Tab \"100\" F10 Enter"), 0);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u) << keys_->All();
  EXPECT_EQ(LineText(lines[0]), Text(Pad("1010"), 'D', 100.0, 1));
  EXPECT_EQ(LineText(lines[1]), Text(Pad("D"), 'C', 100.0, 10000));
  const auto headers = All<TagGLHeader>(kGLHeaderFile);
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(std::string(headers[0].journalCode, 2), "SU");
  EXPECT_EQ(headers[0].postedFlag, 'Y');
  EXPECT_DOUBLE_EQ(Acct("1010").balance, 100);
  EXPECT_DOUBLE_EQ(Acct("1000").balance, 100);
  EXPECT_EQ(Marks().stepDone[2], 1);
}

TEST_F(AccountsStepTest, AnAssetLoweredGivesACreditAndTheDifferenceADebit) {
  SetBalance("1010", 100);
  Run("Tab \"0\" F10 Enter");
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u) << keys_->All();
  EXPECT_EQ(LineText(lines[0]), Text(Pad("D"), 'D', 100.0, 1));
  EXPECT_EQ(LineText(lines[1]), Text(Pad("1010"), 'C', 100.0, 10000));
  EXPECT_DOUBLE_EQ(Acct("1010").balance, 0);
}

TEST_F(AccountsStepTest, TwoDebitsAndACreditAreNumberedFromEachSide) {
  Run("Tab \"100\" Enter Tab \"50\" Enter Tab \"30\" F10 Enter");
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 4u) << keys_->All();
  EXPECT_EQ(LineText(lines[0]), Text(Pad("1010"), 'D', 100.0, 1));
  EXPECT_EQ(LineText(lines[1]), Text(Pad("1020"), 'D', 50.0, 2));
  EXPECT_EQ(LineText(lines[2]), Text(Pad("2010"), 'C', 30.0, 10000));
  EXPECT_EQ(LineText(lines[3]), Text(Pad("D"), 'C', 120.0, 10001));
  EXPECT_DOUBLE_EQ(Acct("2010").balance, 30);
}

TEST_F(AccountsStepTest, UnchangedBalancesWriteNothing) {
  Run("F10 Enter");
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty()) << keys_->All();
  EXPECT_TRUE(Lines().empty());
}

TEST_F(AccountsStepTest, TheReceivablesAccountsBalanceCannotBeEntered) {
  InterfacePref iface = Keyed<InterfacePref>(kPrefKeyInterface);
  PkTextPadCopy(iface.accounts[kIfaceReceivables], "1010", 10);
  Put(iface);
  Run("Tab \"100\" F10 Enter");
  EXPECT_TRUE(Lines().empty()) << keys_->All();
  EXPECT_DOUBLE_EQ(Acct("1010").balance, 0);
}

TEST_F(AccountsStepTest, AnAccountWithHistoryIsNotDeleted) {
  FileHandle h = company::Opened(kAcctFile);
  TagAccount a = Acct("1010");
  a.historyAmounts1[3] = 7;
  std::string key = Pad("1010");
  TagAccount read{};
  ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key.data(), &read, sizeof read), 0);
  ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &a, sizeof a), 0);
  h.Close();
  Run("F6 Enter Esc Enter");
  EXPECT_TRUE(keys_->SawMessage(103)) << keys_->All();
  EXPECT_EQ(std::string(Acct("1010").accountNumber), Pad("1010"));
}

TEST_F(AccountsStepTest, F6DeletesAnUnusedAccountAfterTheQuestion) {
  Run("F6 Enter Esc Enter");
  EXPECT_TRUE(keys_->SawMessage(kMsgAcctDeleteQuestion)) << keys_->All();
  FileHandle h = company::Opened(kAcctFile);
  std::string key = Pad("1010");
  TagAccount a{};
  EXPECT_EQ(NxRead(nx::kOpGetEqual, h.get(), key.data(), &a, sizeof a), nx::kKeyNotFound);
}

TEST_F(AccountsStepTest, F8AddsAnAccountInItsPlaceInTheList) {
  // 1015 goes between 1010 and 1020: the second row takes its balance.
  Run("F8 \"1015\" Enter \"Till\" Enter Enter \"D\" Enter \"2\" Enter \"1000\" Enter F10 "
      "Tab \"40\" F10 Enter");
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u) << keys_->All();
  EXPECT_EQ(LineText(lines[0]), Text(Pad("1015"), 'D', 40.0, 1));
  EXPECT_DOUBLE_EQ(Acct("1015").balance, 40);
}

TEST_F(AccountsStepTest, ADescriptionTypedIsWrittenWhenTheRowIsLeft) {
  Run("\"Cash at bank\" Down Esc Enter");
  EXPECT_STREQ(Acct("1010").description, "Cash at bank") << keys_->All();
  EXPECT_TRUE(keys_->Saw("Liability")) << "every row is shown from the start\n" << keys_->All();
  EXPECT_TRUE(Lines().empty());
}

TEST_F(AccountsStepTest, OnlyGeneralAccountsLeaveAnEmptyListThatBooksNothing) {
  for (const char* n : {"1010", "1020", "2010"}) {
    FileHandle h = company::Opened(kAcctFile);
    std::string key = Pad(n);
    TagAccount a{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key.data(), &a, sizeof a), 0);
    ASSERT_EQ(NxWrite(nx::kOpDelete, h.get(), nullptr, &a, sizeof a), 0);
  }
  Run("Down Enter F6 F10 Enter");
  EXPECT_TRUE(keys_->SawMessage(kMsgSetupListEmpty)) << keys_->All();
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
}

TEST_F(AccountsStepTest, AUserWithoutTheChartRightNeverSeesTheList) {
  Security(true);
  AddUser("CLERK", "pw");
  SignedOnAs(kAccessUser, "CLERK");
  keys_ = std::make_unique<ScreenRecorder>("Enter Enter Enter");
  EXPECT_EQ(SetupAccountsStep(), 0);
  EXPECT_FALSE(keys_->Saw("Account Balances")) << keys_->All();
  EXPECT_FALSE(keys_->Saw("System Date")) << keys_->All();
}

TEST_F(AccountsStepTest, AFailedLineLeavesNothingAndKeepsTheBalancesTyped) {
  ASSERT_EQ(NxFaultSet("ZORGLTD.DB", nx::kFaultWrite, 3, nx::kDiskFull), 0);
  Run("Tab \"100\" Enter Tab \"50\" Enter Tab \"30\" F10 Enter Esc Enter");
  EXPECT_TRUE(keys_->Saw("Nothing was booked")) << keys_->All();
  EXPECT_TRUE(keys_->Saw("30.00")) << "the user stays with the balances typed";
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
  EXPECT_TRUE(Lines().empty());
  for (const char* n : {"1000", "1010", "1020", "2010"}) EXPECT_DOUBLE_EQ(Acct(n).balance, 0) << n;
  for (const JournalRec& j : All<JournalRec>(kJournalFile)) EXPECT_EQ(j.counter, 0);
  FileHandle h = company::Opened(kAcctFile);
  std::string key = Pad("D");
  TagAccount d{};
  EXPECT_EQ(NxRead(nx::kOpGetEqual, h.get(), key.data(), &d, sizeof d), nx::kKeyNotFound)
      << "the difference account goes with the entry";
}

TEST_F(AccountsStepTest, EscOnThePostingDateEndsTheStep) {
  keys_ = std::make_unique<ScreenRecorder>("Esc");
  EXPECT_EQ(SetupAccountsStep(), 0);
  EXPECT_FALSE(keys_->Saw("Account Balances")) << keys_->All();
  EXPECT_LE(keys_->Waits(), 2u);
}

}  // namespace setupwizardtest

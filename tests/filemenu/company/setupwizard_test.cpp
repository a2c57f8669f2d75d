// The set-up wizard run headless: its marks, its steps' screens, the periods
// built for a year, and the opening balances booked as one entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "basefiles.h"
#include "bookscheck.h"
#include "builders.h"
#include "company/companycreate.h"
#include "company/companyopen.h"
#include "company/setupwizard.h"
#include "company/station.h"
#include "core/companylist.h"
#include "core/userfolder.h"
#include "filenew.h"
#include "settings/interface_screen.h"
#include "settingstyped.h"
#include "fieldtypist.h"
#include "maint/account/account_screen.h"
#include "maint/custvend/custvend_defaults.h"
#include "maint/custvend/custvend_screen.h"
#include "maint/product/product_init.h"
#include "mastertyped.h"
#include "records/acctnumber.h"
#include "core/codekeys.h"
#include "records/systempref_record.h"
#include "records/audit_record.h"
#include "records/defaultspref_record.h"
#include "records/prodtran_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"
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
#include "storedforms.h"
#include "settings/periodrules.h"
#include "usersfolder.h"
#include "zormenu.h"

namespace setupwizardtest {

// Gives an account number in the padded form the account file uses as its key, so the result
// serves both for reading a record and for comparing with a ledger line's account.
std::string Pad(const char* number) {
  char out[kAccountNumberSize];
  PkTextPadCopy(out, number, kAccountNumberSize - 1);
  return out;
}

// Turns a ledger line into one string, so that a failed comparison prints the whole line.
// Text("1010", 'D', 100, 1) gives "1010 D 100.00 #1".
std::string Text(const std::string& account, char side, double amount, int number) {
  char out[64];
  std::snprintf(out, sizeof out, "%s %c %.2f #%d", account.c_str(), side, amount, number);
  return out;
}

// Both end days count: 1 to 31 January are 30 day numbers apart, and with the 1 added make 31
// days.
int Days(const PeriodEntry& e) { return PkDayNumber(e.endDate) - PkDayNumber(e.startDate) + 1; }

// An account as typed on the account screen, described by its number: one of
// level 1 takes its type's letter, one under a parent the parent's type.
struct ChartRow {
  const char* number;
  const char* parent;  // "": level 1
  char cls;            // 'G' general or 'D' detail
  const char* type;    // A, L, C, R or E; level 1 only
};

// The accounts typed in one run of the account screen, each saved with F10.
void TypedAccounts(const std::vector<ChartRow>& chart) {
  std::vector<mastertyped::ChartRow> rows;
  for (const ChartRow& c : chart)
    rows.push_back({.number = c.number, .type = c.type, .cls = c.cls == 'G' ? "G" : "D", .parent = c.parent});
  mastertyped::Chart(rows);
}

// A company made as File > New makes it on 15 March 2026 (the twelve
// months of 2026, no interface accounts), a supervisor signed on.
class SetupWizardTest : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    // An ASSERT that fails in the base class's SetUp returns from that method only, so the failure
    // is asked for here before going on. The fixtures derived from this one do the same.
    if (HasFatalFailure()) return;
    // Set before the company is made, because its periods are built for the year of this date.
    PkProgramDateSet(20260315);
    filenew::Made(dir_, "Harbour Tools");
    if (HasFatalFailure()) return;
    users::Opened();
    SignedOnAs(kAccessSupervisor, nullptr);
    SessionDatesSet(0, PkDayNumber(20260315));
    // A base folder of the test's own whose station file, made as the
    // program makes it, holds the signed-on station.
    const std::string base = dir_ + "/base";
    std::filesystem::create_directory(base);
    basefiles::CopyResources(base);
    int16_t stations = 0;
    ASSERT_EQ(StationFileOpen(&stations, base.c_str(), nx::kModeNormal), 0);
    // The result is kept and checked after NxClose, so that a failure here does not leave the
    // station file open.
    const int ensured = StationDefaultEnsure(stations);
    NxClose(stations);
    ASSERT_EQ(ensured, 0);
    // The base folder is named only now, when it holds its resources and a station file with a
    // station in it.
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), base.c_str()), 0);
    // The wizard shown once and left, as a new company first meets it: its
    // marks are on file, all No.
    ScreenRecorder keys("F10");
    // F10 leaves the wizard at once. This run writes the marks record, without which Marks() would
    // report a missing record in the steps' tests.
    ASSERT_EQ(SetupWizardRun(), 0) << keys.All();
    ASSERT_EQ(Marks().stepDone[0], 0);
  }
  // The fault is cleared first, since the checks that follow read the data files. They run before
  // the base class's TearDown, while the company is still in place.
  void TearDown() override {
    NxFaultClear();
    SessionDatesSet(0, 0);
    PkProgramDateSet(0);
    // Whatever a step booked or refused, the books agree.
    EXPECT_BOOKS_AGREE(dir_);
    storedforms::ExpectStoredForms(dir_);
    CompanyFolder::TearDown();
  }
  // Reads the marks from the company's file each time, so a test sees what the wizard saved and
  // not what it holds in memory. A missing record fails the test and gives marks of 0.
  SetupPref Marks() {
    SetupPref s{};
    EXPECT_TRUE(Stored(kPrefKeySetup, &s));
    return s;
  }
  // The first steps run from the wizard one after another, each left with
  // Esc and answered Yes (finished), then the wizard left.
  void StepsFinished(int count) {
    // The account balances and products steps first take the posting date.
    std::string script;
    // Index 2 is the account balances step and 5 the products step; F10 accepts their posting
    // date. After a step is finished the wizard stands on the next one, so no Tab is needed: two
    // steps give "Enter Esc Enter Enter Esc Enter".
    for (int i = 0; i < count; ++i) script += i == 2 || i == 5 ? "Enter F10 Esc Enter " : "Enter Esc Enter ";
    ScreenRecorder keys(script + "F10");
    SetupWizardRun();
    const SetupPref s = Marks();
    for (int i = 0; i < count; ++i) ASSERT_EQ(s.stepDone[i], 1) << i << "\n" << keys.All();
  }
};

// ---- the wizard ----

// A company made as File > New makes it, in a folder of its own, meets the
// wizard with no marks.
TEST_F(SetupWizardTest, ACompanyWithoutMarksGetsTheRecordAllNo) {
  // SetUp has already shown the wizard in dir_, where the marks are on file, so this test needs a
  // second company that has never met it.
  const std::string folder = dir_ + "/new";
  ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), nullptr), 0);
  {
    ScreenRecorder quiet;
    ASSERT_EQ(ZORCreateCompany(1, 'N', 1, "Harbour Tools", folder.c_str(), 0, 0, 0), 1) << quiet.All();
  }
  // Puts the program back on the test's own company when the test ends, also when an ASSERT leaves
  // early. It is declared before the file handle, so the handle is closed first and the folder
  // changed back after it.
  struct Back {
    std::string folder;
    ~Back() {
      PathsSet(corefiles::ProgDir().c_str(), folder.c_str(), nullptr);
      std::snprintf(SharedStateGet()->companyFolder, sizeof SharedStateGet()->companyFolder, "%s", folder.c_str());
    }
  } back{dir_};
  ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), folder.c_str(), nullptr), 0);
  std::snprintf(SharedStateGet()->companyFolder, sizeof SharedStateGet()->companyFolder, "%s", folder.c_str());
  FormProbe keys("F10");
  std::vector<int> choices;
  // Reads the seven steps' choices and the last mark as shown, where 1 is Yes and 2 is No. The
  // check for exactly eight values also requires that the probe ran once.
  keys.probe = [&](int, TagForm* form) {
    for (int field = 1; field <= 8; ++field) choices.push_back(PkChoiceGet(form->fields, field));
  };
  SharedStateGet()->command = kCmdSetupWizard;
  EXPECT_EQ(SetupWizardRun(), 0);
  // Leaving the wizard sets the command to -1, in place of the command that opened it.
  EXPECT_EQ(SharedStateGet()->command, -1);
  EXPECT_EQ(choices, std::vector<int>(8, 2)) << keys.All();
  FileHandle gnrl = company::Opened(kFileGnrl);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, kPrefKeySetup, sizeof kPrefKeySetup);
  uint8_t record[64] = {};
  ASSERT_EQ(NxRead(nx::kOpGetEqual, gnrl.get(), key, record, sizeof record), 0);
  EXPECT_EQ(NxLastLength(gnrl.get()), kSetupPrefSize);
  // The key takes the first 16 bytes; every byte after it is a mark or filler and must be 0, which
  // the screen shows as No.
  for (int i = 16; i < kSetupPrefSize; ++i) EXPECT_EQ(record[i], 0) << i;
}

TEST_F(SetupWizardTest, TheLastMarkIsYesOnlyWithEveryStepFinished) {
  for (bool all : {false, true}) {
    // The first round leaves the services step open, so field 8 shows 2 (No). The second runs all
    // seven and it shows 1 (Yes). The marks of the first round are still on file then, and
    // finishing a step again keeps its mark.
    StepsFinished(all ? 7 : 6);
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
  // When the periods step has closed, the cursor stands on the third step. Five Tabs pass steps 3
  // to 7 and reach Exit, so the final Enter leaves instead of running a step.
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
  {
    // Sets the mark in a run of its own, so that the second run starts from a Yes on file. The
    // braces end this recorder before the next one takes over the keys.
    ScreenRecorder done("Tab Enter Esc Enter F10");
    SetupWizardRun();
    ASSERT_EQ(Marks().stepDone[1], 1) << done.All();
  }
  // Right moves the closing question from Yes to its second answer. The step then counts as
  // unfinished, although it was finished before.
  ScreenRecorder keys("Tab Enter Esc Right Enter F10");
  SetupWizardRun();
  EXPECT_EQ(Marks().stepDone[1], 0) << keys.All();
}

TEST_F(SetupWizardTest, EveryStepIsBuiltAndEnterNeverSaysOtherwise) {
  // The pointer check covers all the steps; the keys below then run two of them to see that Enter
  // reaches their screens.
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
  // Twelve periods are calendar months. Any other count shares the days out evenly and gives the
  // rest to the last period: 365 / 13 is 28 with 1 left, so the last has 29. In the leap year 2024
  // 2 are left and it has 30, while 5 periods of 73 come out even.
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
    // Next year starts at its own fixed slot whatever the count, so the slots between this year's
    // last period and that one must be empty.
    for (int i = c.count; i < kPeriodNextYearEntry; ++i) EXPECT_EQ(p.entries[i].startDate, 0) << i;
    EXPECT_EQ(p.entries[kPeriodNextYearEntry].startDate, c.nextStart);
    int field = -1;
    // 3 and 29 are the numbers of the editor's fields where each year's periods begin. They lie 26
    // apart, a start and an end date for each of 13 slots.
    EXPECT_TRUE(PeriodsCheck(&field, 3, c.count, p.entries[0].startDate, p.entries));
    EXPECT_TRUE(PeriodsCheck(&field, 29, c.count, c.nextStart, p.entries + kPeriodNextYearEntry));
    // The day after this year's last period must be the first of next year. This is the rule the
    // screens refuse to break, so a table as built has to pass it.
    EXPECT_EQ(PkDateOfDay(PkDayNumber(p.entries[c.count - 1].endDate) + 1), c.nextStart);
  }
  PeriodsRec p{};
  // The comma builds the periods first and then hands over the first name. A year from April 2025
  // ends with "Mar" in slot 11 and begins again with "Apr" in slot 13.
  EXPECT_STREQ((PeriodsBuild(&p, 12, 20250401), p.entries[0].name), "Apr");
  EXPECT_STREQ(p.entries[11].name, "Mar");
  EXPECT_STREQ(p.entries[13].name, "Apr");
  EXPECT_EQ(p.entries[13].startDate, 20260401);
  // The counts accepted run from 1 to 13, as many as a year has slots; the two values next to the
  // limits and a negative one are refused.
  for (int count : {0, 14, -1}) EXPECT_FALSE(PeriodsBuild(&p, count, 20250101)) << count;
}

class PeriodsStepTest : public SetupWizardTest {
 protected:
  // This hides the base class's Stored inside this fixture, hence the full name in the call. The
  // tests below use it to see which periods are on file.
  PeriodsRec Stored() {
    PeriodsRec p{};
    EXPECT_TRUE(SetupWizardTest::Stored(kPrefKeyPeriods, &p));
    return p;
  }
  // 1010 typed, and 5.00 booked on it by the account balances step, dated
  // in March.
  void Amount() {
    // 1010 is the one detail account, so it is the list's first row: Tab goes from its description
    // to its balance, and 5 is booked there. March is the third period, index 2.
    TypedAccounts({{"1010", "", 'D', "A"}});
    ScreenRecorder keys("F10 Tab \"5\" F10 Enter");
    SetupAccountsStep();
    char key[sizeof(TagAccount::accountNumber)] = {};
    AcctNumberPut(key, "1010");
    ASSERT_DOUBLE_EQ(ReadBack<TagAccount>(kAcctFile, key, sizeof key).periodAmounts[2], 5) << keys.All();
  }
};

TEST_F(PeriodsStepTest, ATypedStartAndF10SavesRebuiltPeriods) {
  // F10 saves the periods rebuilt from the typed start, and Enter answers the closing question
  // with Yes, which sets the mark. The twelve months run to 31 March 2027 and next year follows on
  // 1 April.
  ScreenRecorder keys("\"04012026\" F10 Enter");
  EXPECT_EQ(SetupPeriodsStep(), 0);
  const PeriodsRec p = Stored();
  EXPECT_EQ(p.entries[0].startDate, 20260401);
  EXPECT_EQ(p.entries[11].endDate, 20270331);
  EXPECT_EQ(p.entries[13].startDate, 20270401);
  EXPECT_EQ(Marks().stepDone[1], 1) << keys.All();
}

TEST_F(PeriodsStepTest, ANewStartWhileAnAccountHoldsAnAmountGives887) {
  Amount();
  // The first Enter leaves the start field and brings the message, the second closes it, and Esc
  // and Enter leave the step. The start on file must still be 1 January, since the 5.00 is booked
  // by the old periods.
  ScreenRecorder keys("\"04012026\" Enter Enter Esc Enter");
  SetupPeriodsStep();
  EXPECT_TRUE(keys.SawMessage(kMsgSetupStartLocked)) << keys.All();
  EXPECT_EQ(Stored().entries[0].startDate, 20260101);
}

TEST_F(PeriodsStepTest, F10OfTheStepScreenRunsThePeriodRules) {
  // Periods on file whose next year starts a day late (put in place as an
  // older file has them: no screen saves them) are not saved again.
  PeriodsRec gap{};
  // The first year ends on 31 December 2026, so a next year starting on 2 January 2027 leaves one
  // day in no period.
  ASSERT_TRUE(PeriodsBuild(&gap, 12, 20260101));
  gap.entries[kPeriodNextYearEntry].startDate = 20270102;
  Put(gap);
  ScreenRecorder keys("F10 Enter Esc Enter");
  SetupPeriodsStep();
  EXPECT_TRUE(keys.SawMessage(kMsgPeriodOrder)) << keys.All();
  EXPECT_EQ(Stored().entries[kPeriodNextYearEntry].startDate, 20270102);
}

TEST_F(PeriodsStepTest, AnAccountThatCannotBeReadCountsAsAmounts) {
  TypedAccounts({{"1010", "", 'D', "A"}});
  // The first read of the account file fails, so the check cannot tell whether any amounts are
  // there.
  ASSERT_EQ(NxFaultSet("ZORACCT.DB", nx::kFaultRead, 1, nx::kIoError), 0);
  bool thisYear = false, nextYear = false;
  // False says that the check did not go through. Both flags are set all the same, so a caller
  // that looks only at them keeps the year's start locked. In the table of 26 slots, 11 and 24 (13
  // + 11) are the twelfth period of each year.
  EXPECT_FALSE(PeriodsBalanceCheck(11, 24, &thisYear, &nextYear));
  EXPECT_TRUE(thisYear);
  EXPECT_TRUE(nextYear);
  EXPECT_TRUE(ReportedOn(nx::kIoError, "ZORACCT")) << "the read error is reported";
  NxFaultClear();
  // The same call without the fault clears both flags, which shows that they came from the read
  // error and not from the account.
  EXPECT_TRUE(PeriodsBalanceCheck(11, 24, &thisYear, &nextYear));
  EXPECT_FALSE(thisYear || nextYear);
}

TEST_F(PeriodsStepTest, TheEditorRefusesACountOutOfRangeAndShowsUnusedPeriods) {
  // F9 opens the editor. 14 and 0 are each refused with a message that an Enter closes, then 5 is
  // taken: 365 / 5 = 73 days a period. The slots from the sixth on are unused and shown as N\A.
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
    // The probe is called for other screens too, and more than once, so the date is moved the
    // first time the editor is up and then left alone.
    if (moved || std::string(form->window.resource) != "RSSetupEditPerd") return;
    moved = true;
    PkFieldSetDate(form->fields, 29, 20270102);
  };
  SetupPeriodsStep();
  EXPECT_TRUE(keys.SawMessage(kMsgPeriodOrder)) << keys.All();
  EXPECT_EQ(Stored().entries[13].startDate, 20270101);
}

TEST_F(PeriodsStepTest, AnInvalidPeriodDateGives13) {
  // Two Enters lead to the third field, a period's date, where 30 February is typed. The message
  // is closed, one Esc leaves the editor and the next the step.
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
    // The step's tests tell a changed name from the old one, so the name the company was made
    // under has to be on file first.
    ASSERT_EQ(FieldTextOf(Company().address.name, sizeof(CompanyRec::address.name)), "Harbour Tools");
  }
  CompanyRec Company() {
    CompanyRec c{};
    EXPECT_TRUE(Stored(kPrefKeyCompany, &c));
    return c;
  }
};

TEST(CompanyStepFields, EachFieldEditsItsPlaceInTheCompanyRecord) {
  // The fields are numbered in screen order, not in record order: field 5 lies at 341, after field
  // 6 at 252. The offsets are written out, so a member moved in the record is noticed here.
  const int offsets[] = {16, 98, 139, 180, 341, 252, 268, 284, 393, 424};
  const FieldBindings& table = SetupCompanyFieldTable();
  ASSERT_EQ(table.size(), std::size(offsets));
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].number, int(i) + 1);
    EXPECT_EQ(table[i].member.offset, offsets[i]) << "field " << i + 1;
    // The end of each member is checked too, so that what is typed in a field cannot run past the
    // record.
    EXPECT_LE(size_t(table[i].member.offset) + table[i].member.size, sizeof(CompanyRec));
  }
}

// The company list's entry named after the company follows its new name
// (ending at a word within the list's 18 characters); others stay.
TEST_F(CompanyStepTest, F10SavesTheFieldsAndKeepsTheRest) {
  {
    // The logo typed on the company information screen.
    constexpr int kLogoField = 13;
    // The logo is put in by another screen because this step has no field for it. Finding it
    // unchanged at the end shows that the step saves the record it read and not a fresh one.
    fieldtypist::Typist typed({{kLogoField, "\"logo.bmp\" Enter"}}, "F10");
    EditCompanyId();
    ASSERT_STREQ(Company().logoFile, "logo.bmp") << typed.All();
  }
  // The list of the test's own base folder, never the program's.
  const std::string base = dir_ + "/base";
  // A copy of the text, since the buffer it comes from is overwritten on the next line. Restore
  // puts it back when the test ends, also after a failed ASSERT.
  const std::string wasBase = SharedStateGet()->baseFolder;
  std::snprintf(SharedStateGet()->baseFolder, sizeof SharedStateGet()->baseFolder, "%s", base.c_str());
  struct Restore {
    std::string folder;
    ~Restore() { std::snprintf(SharedStateGet()->baseFolder, sizeof SharedStateGet()->baseFolder, "%s", folder.c_str()); }
  } restore{wasBase};
  const std::string list = UserFolder(base.c_str());
  // A guard: if the list were looked up in another folder, the entries added below would go into a
  // list that is not the test's.
  ASSERT_EQ(list, base);
  int16_t h = 0;
  ASSERT_EQ(CompanyListOpen(&h, list.c_str(), nx::kModeNormal, nullptr), 0);
  // This entry has the open company's folder and its old name, so it is the one to be renamed.
  // "Other" points elsewhere and must be left alone.
  ASSERT_EQ(CompanyListAdd(h, "Harbour Tools", DataPath()), 0);
  ASSERT_EQ(CompanyListAdd(h, "Other", "/elsewhere"), 0);
  NxClose(h);
  ScreenRecorder keys("\"North Harbour Tools\" Enter \"1 Quay Street\" F10 Enter");
  EXPECT_EQ(SetupCompanyStep(), 0);
  const CompanyRec now = Company();
  EXPECT_STREQ(now.address.name, "North Harbour Tools") << keys.All();
  EXPECT_STREQ(now.address.addressLine1, "1 Quay Street");
  EXPECT_STREQ(now.logoFile, "logo.bmp") << "bytes the step does not show stay as read";
  EXPECT_EQ(Marks().stepDone[0], 1) << keys.All();
  // Room for four where two are expected, so that an entry added instead of renamed would show.
  std::vector<CompanyRecord> listed(4);
  int count = 0;
  CompanyIdListRead(list.c_str(), listed.data(), int(listed.size()), &count);
  std::vector<std::string> ids;
  for (int i = 0; i < count; ++i) ids.push_back(FieldTextOf(listed[size_t(i)].id, sizeof listed[size_t(i)].id));
  std::sort(ids.begin(), ids.end());
  // "North Harbour Tools" has 19 characters, one more than the list holds. Cutting at 18 would
  // leave "North Harbour Tool", so the name ends after its last whole word. Sorting the names
  // keeps the list's own order out of the test.
  EXPECT_EQ(ids, (std::vector<std::string>{"North Harbour", "Other"}));
}

TEST_F(CompanyStepTest, AChangeMadeElsewhereGives80AndShowsIt) {
  HookRecorder keys("\"Mine\" F10 Enter F10 Enter");
  keys.hookAt = 2;  // before F10: another station saves its name
  // The other station reads the record first and then updates it on the same handle, as the update
  // replaces the record last read there. The step has read its copy already, so its own save now
  // meets a changed record.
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
  // The first F10 is refused and the screen filled again from the file. That is why the second F10
  // succeeds and yet saves "Theirs": the name typed here is gone.
  EXPECT_TRUE(ReportedOn(nx::kConflict, "ZORGNRL")) << keys.All();
  EXPECT_TRUE(keys.Saw("Theirs")) << keys.All();
  EXPECT_STREQ(Company().address.name, "Theirs") << "the second F10 saved what was shown";
}

TEST_F(CompanyStepTest, AStationWithoutItsRecordEndsTheStep) {
  // The station is changed in the shared state only; the station file has no record for it. The
  // step must report that and end before it shows the company's fields.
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
    // The step lists the three detail accounts in number order: 1010, 1020, 2010. The keys in the
    // tests count on this. A row starts at its description, and Tab goes on to its balance.
    TypedAccounts({{"1000", "", 'G', "A"},
                   {"1010", "1000", 'D', ""},
                   {"1020", "1000", 'D', ""},
                   {"2000", "", 'G', "L"},
                   {"2010", "2000", 'D', ""}});
  }
  TagAccount Acct(const char* number) {
    const std::string key = Pad(number);
    return ReadBack<TagAccount>(kAcctFile, key.c_str(), kAccountNumberSize);
  }
  // The date screen first (F10 takes the working date), then the rows.
  int Run(const std::string& rows) {
    // The recorder is a member, so that a test can still ask after Run what was shown. Each Run
    // starts a new one, and keys_ then answers for the last run only.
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
  // One asset raised by 100 gives two lines, because the entry has to balance: the other side goes
  // to the difference account "D". Debits are numbered from 1 and credits from 10000.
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
  // 1000 is the general account over 1010 and takes its 100 along.
  EXPECT_DOUBLE_EQ(Acct("1000").balance, 100);
  EXPECT_EQ(Marks().stepDone[2], 1);
}

// Every "SU" entry keeps the header it was written with once posted: its
// date, flags and its own record key.
void ExpectSetupHeadersWhole(const std::vector<TagGLHeader>& headers, int32_t date) {
  // The keys are collected over all the headers and sorted, which puts equal ones side by side for
  // adjacent_find.
  std::vector<int32_t> keys;
  for (const TagGLHeader& h : headers) {
    SCOPED_TRACE(std::string(h.transNumber, strnlen(h.transNumber, sizeof h.transNumber)));
    EXPECT_EQ(std::string(h.journalCode, 2), "SU");
    EXPECT_EQ(h.transDate, date);
    EXPECT_EQ(h.secondDate, date);
    EXPECT_EQ(h.postedFlag, 'Y');
    EXPECT_EQ(h.deletedFlag, 'N');
    EXPECT_EQ(h.reversingFlag, 'N');
    EXPECT_FALSE(PkTextIsBlank(std::string(h.reference, strnlen(h.reference, sizeof h.reference)).c_str()));
    EXPECT_NE(h.tranKey, 0);
    keys.push_back(h.tranKey);
  }
  std::sort(keys.begin(), keys.end());
  EXPECT_TRUE(std::adjacent_find(keys.begin(), keys.end()) == keys.end()) << "each header its own key";
}

// A later run books beside the first; rows passed over write nothing, and
// no description is touched by rows left as shown.
TEST_F(AccountsStepTest, ASecondBookingStandsBesideTheFirstAndUntouchedRowsBookNothing) {
  // The first run books all three rows. The second raises 1020 from 50 to 80, and the third only
  // moves over the rows. Two headers are left in all, since a run without changes writes none.
  Run("Tab \"100\" Enter Tab \"50\" Enter Tab \"30\" F10 Enter");
  Run("Down Tab \"80\" F10 Enter");
  Run("Down Down F10 Enter");
  const auto headers = All<TagGLHeader>(kGLHeaderFile);
  ASSERT_EQ(headers.size(), 2u) << keys_->All();
  ExpectSetupHeadersWhole(headers, 20260315);
  EXPECT_DOUBLE_EQ(Acct("1010").balance, 100);
  EXPECT_DOUBLE_EQ(Acct("1020").balance, 80);
  EXPECT_DOUBLE_EQ(Acct("2010").balance, 30);
  // The chart was typed with each number as its own description, so a row that wrote its text into
  // another account would show here.
  for (const char* n : {"1010", "1020", "2010"}) EXPECT_STREQ(Acct(n).description, n);
}

// A list longer than the window: every row on screen is drawn at once and
// the first row starts with its own account; rows passed over leave their
// descriptions and balances as they were.
TEST_F(AccountsStepTest, ALongListIsDrawnAtOnceAndUntouchedRowsChangeNothing) {
  // The rows in more keep pointers into these strings, so numbers is filled completely first. A
  // string added later could move the others and leave the pointers dangling.
  std::vector<std::string> numbers;
  for (int n = 3000; n < 3020; ++n) numbers.push_back(std::to_string(n));
  std::vector<ChartRow> more;
  for (const std::string& n : numbers) more.push_back({n.c_str(), "", 'D', "E"});
  TypedAccounts(more);
  // 1010 sorts before the twenty new accounts and is still the first row, so the typed 100 must
  // land there and nowhere else.
  Run("Tab \"100\" F10 Enter");
  // 3005 is the ninth of 23 rows, after the three of the chart and 3000 to 3004. The keys stay on
  // the first row, so it can be seen only if the whole window is drawn.
  EXPECT_TRUE(keys_->Saw("3005")) << "rows the cursor never reached are shown\n" << keys_->All();
  Run("Down Down F10 Enter");
  const auto headers = All<TagGLHeader>(kGLHeaderFile);
  EXPECT_EQ(headers.size(), 1u) << keys_->All();
  EXPECT_DOUBLE_EQ(Acct("1010").balance, 100);
  for (const char* n : {"1010", "1020", "2010", "3000", "3001"}) {
    EXPECT_STREQ(Acct(n).description, n);
    EXPECT_DOUBLE_EQ(Acct(n).balance, std::strcmp(n, "1010") == 0 ? 100 : 0) << n;
  }
}

TEST_F(AccountsStepTest, AnAssetLoweredGivesACreditAndTheDifferenceADebit) {
  // 100.00 booked first, then taken back: the second entry's lines.
  Run("Tab \"100\" F10 Enter");
  ASSERT_DOUBLE_EQ(Acct("1010").balance, 100) << keys_->All();
  // The ledger keeps the lines of the first entry. Their number is noted so that they can be
  // dropped below, leaving the two of the second.
  const size_t first = Lines().size();
  Run("Tab \"0\" F10 Enter");
  auto lines = Lines();
  ASSERT_EQ(lines.size(), first + 2) << keys_->All();
  lines.erase(lines.begin(), lines.begin() + long(first));
  EXPECT_EQ(LineText(lines[0]), Text(Pad("D"), 'D', 100.0, 1));
  EXPECT_EQ(LineText(lines[1]), Text(Pad("1010"), 'C', 100.0, 10000));
  EXPECT_DOUBLE_EQ(Acct("1010").balance, 0);
}

TEST_F(AccountsStepTest, TwoDebitsAndACreditAreNumberedFromEachSide) {
  // 100 + 50 on the debit side against 30 on the credit side leaves 120 for "D" as a credit. The
  // debits are numbered 1 and 2, the credits 10000 and 10001.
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
  // Once 1010 is the interface's receivables account its row takes no balance, so the 100 typed
  // there must neither be booked nor change the account.
  settingstyped::Interface({{kIfaceReceivables, "1010"}});
  ASSERT_FALSE(HasFailure());
  Run("Tab \"100\" F10 Enter");
  EXPECT_TRUE(Lines().empty()) << keys_->All();
  EXPECT_DOUBLE_EQ(Acct("1010").balance, 0);
}

// Last year's amounts are written by the year-end close alone: put in place.
TEST_F(AccountsStepTest, AnAccountWithHistoryIsNotDeleted) {
  FileHandle h = company::Opened(kAcctFile);
  TagAccount a = Acct("1010");
  // One amount in the history is enough to keep the account, even with a balance of 0.
  a.historyAmounts1[3] = 7;
  std::string key = Pad("1010");
  TagAccount read{};
  // The read puts the handle on the record that the update then replaces. It goes into a buffer of
  // its own, so the amount set in a is not overwritten.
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
  // The 40 is booked on 1015 although no Down was typed: after F8 the cursor stands on the new
  // account's row, in its place by number.
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u) << keys_->All();
  EXPECT_EQ(LineText(lines[0]), Text(Pad("1015"), 'D', 40.0, 1));
  EXPECT_DOUBLE_EQ(Acct("1015").balance, 40);
}

// F8's screen may open an account already listed and save it: the list
// takes what was saved, so leaving its row meets no change of its own.
TEST_F(AccountsStepTest, AnAccountSavedFromF8sScreenIsLeftWithoutAConflict) {
  // F8's screen opens 1010 from its list and saves it with F10. Back in the step a new description
  // is typed on that row, and Down writes it. Had the list kept the copy read before F8, this
  // write would be taken for a conflict.
  Run("F8 F5 \"1010\" Enter Enter F10 \"Cash in till\" Down Tab \"25\" F10 Enter");
  EXPECT_FALSE(ReportedOn(nx::kConflict, "ZORACCT")) << keys_->All();
  EXPECT_STREQ(Acct("1010").description, "Cash in till") << keys_->All();
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u) << keys_->All();
  EXPECT_EQ(LineText(lines[0]), Text(Pad("1020"), 'D', 25.0, 1));
}

TEST_F(AccountsStepTest, ADescriptionTypedIsWrittenWhenTheRowIsLeft) {
  // Down leaves the row and writes the description at once. Esc then gives up the balances, so the
  // description stays on file while nothing is booked.
  Run("\"Cash at bank\" Down Esc Enter");
  EXPECT_STREQ(Acct("1010").description, "Cash at bank") << keys_->All();
  EXPECT_TRUE(keys_->Saw("Liability")) << "every row is shown from the start\n" << keys_->All();
  EXPECT_TRUE(Lines().empty());
}

TEST_F(AccountsStepTest, OnlyGeneralAccountsLeaveAnEmptyListThatBooksNothing) {
  // The detail accounts deleted with F6 on the account screen.
  for (const char* n : {"1010", "1020", "2010"}) {
    HookRecorder typed(std::string("\"") + n + "\" Enter F6 Enter Esc");
    AccountScreen screen;
    screen.Run(nullptr);
  }
  // The two accounts left are 1000 and 2000, both general, so the step has no row to show.
  ASSERT_EQ(All<TagAccount>(kAcctFile).size(), 2u);
  // Each of these keys would act on a row if there were one. On an empty list they must end in the
  // message and book nothing.
  Run("Down Enter F6 F10 Enter");
  EXPECT_TRUE(keys_->SawMessage(kMsgSetupListEmpty)) << keys_->All();
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
}

TEST_F(AccountsStepTest, AUserWithoutTheChartRightNeverSeesTheList) {
  settingstyped::SecurityOn();
  ASSERT_FALSE(HasFailure());
  // The user is given no rights, so the chart right is refused as soon as security is on. The step
  // then ends before its date box, and "System Date" is not seen either.
  AddUser("CLERK", "pw");
  SignedOnAs(kAccessUser, "CLERK");
  keys_ = std::make_unique<ScreenRecorder>("Enter Enter Enter");
  EXPECT_EQ(SetupAccountsStep(), 0);
  EXPECT_FALSE(keys_->Saw("Account Balances")) << keys_->All();
  EXPECT_FALSE(keys_->Saw("System Date")) << keys_->All();
}

TEST_F(AccountsStepTest, AFailedLineLeavesNothingAndKeepsTheBalancesTyped) {
  // The entry has four lines, 100, 50, 30 and the difference, and the third write fails. Two are
  // then already written and must be taken back, together with the header and the balances.
  ASSERT_EQ(NxFaultSet("ZORGLTD.DB", nx::kFaultWrite, 3, nx::kDiskFull), 0);
  Run("Tab \"100\" Enter Tab \"50\" Enter Tab \"30\" F10 Enter Esc Enter");
  EXPECT_TRUE(keys_->Saw("Nothing was booked")) << keys_->All();
  EXPECT_TRUE(keys_->Saw("30.00")) << "the user stays with the balances typed";
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
  EXPECT_TRUE(Lines().empty());
  for (const char* n : {"1000", "1010", "1020", "2010"}) EXPECT_DOUBLE_EQ(Acct(n).balance, 0) << n;
  // The journal's counter must be back at 0 as well, or the next entry would skip a number.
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
  EXPECT_TRUE(keys_->Saw("What this step books is dated on the system date.")) << "the date box says why it opens";
  // No more than two waits for a key: Esc on the date box is enough, and no closing question
  // follows.
  EXPECT_LE(keys_->Waits(), 2u);
}

}  // namespace setupwizardtest

namespace setupwizardtest {

// ---- customers and vendors, products and services ----

class ItemStepsTest : public SetupWizardTest {
 protected:
  void SetUp() override {
    SetupWizardTest::SetUp();
    if (HasFatalFailure()) return;
    // 2300 takes the tax: an interface account is refused there.
    TypedAccounts({{"1200", "", 'D', "A"}, {"1300", "", 'D', "A"}, {"2000", "", 'D', "L"}, {"2300", "", 'D', "L"}});
    // The control accounts the tests look for: 1200 for customers, 2000 for vendors and 1300 for
    // the value of stock.
    settingstyped::Interface({{kIfaceReceivables, "1200"}, {kIfacePayables, "2000"}, {kIfaceInventory, "1300"}});
    if (HasFatalFailure()) return;
    ASSERT_DOUBLE_EQ(mastertyped::Tax("T1", "2300", "5").billingRate, 5);
    mastertyped::Terms("N30", "Net 30", 30);
  }
  // Customers (or vendors) begin cash from their defaults, typed on the
  // customer and vendor defaults screens.
  void CashDefaults() {
    // 1 stands for the customers' defaults and 0 for the vendors', the flag EditCustVendDefaults
    // takes. Each side is read back from the file, as the tests count on both being cash.
    for (int side : {1, 0}) {
      fieldtypist::Typist keys({{kDefFieldBalanceMethod, "\"C\" Enter"}}, "F10");
      EXPECT_EQ(EditCustVendDefaults(nullptr, side), 0);
      DefaultsPref d{};
      ASSERT_TRUE(Stored(kPrefKeyDefaults, &d));
      ASSERT_EQ((side ? d.customer : d.vendor).balanceMethod, kBalanceCash) << keys.All();
    }
  }
  static std::string Code(const char* member, size_t size) { return FieldTextOf(member, size); }
};

TEST_F(ItemStepsTest, WithoutDefaultsANewOneStartsPresetOnTheSidesControlAccount) {
  for (bool customer : {true, false}) {
    SCOPED_TRACE(customer ? "customer" : "vendor");
    // F10 first stops on the empty tax code; both codes typed, then saved.
    ScreenRecorder keys("\"C1\" Tab \"Acme\" F10 Enter \"T1\" Tab \"N30\" F10 Esc Enter");
    EXPECT_EQ(customer ? SetupCustomersStep() : SetupVendorsStep(), 0);
    EXPECT_TRUE(keys.SawMessage(kMsgCVTaxMissing)) << keys.All();
    const std::vector<TagCustVend> saved = All<TagCustVend>(customer ? kCustomerFile : kVendorFile);
    ASSERT_EQ(saved.size(), 1u) << keys.All();
    const TagCustVend& r = saved[0];
    EXPECT_EQ(Code(r.code, sizeof r.code), "C1");
    EXPECT_EQ(Code(r.address.name, sizeof r.address.name), "Acme");
    // The five one-letter settings side by side: price level N, balance method O, extra flag Y,
    // 1099 flag N and active flag A. None was typed, so each is a preset.
    EXPECT_EQ(std::string({r.priceLevel, r.balanceMethod, r.extraFlag, r.vendor1099, r.activeFlag}), "NOYNA");
    EXPECT_EQ(Code(r.controlAccount, sizeof r.controlAccount), customer ? "1200" : "2000");
    EXPECT_EQ(Code(r.taxCode, sizeof r.taxCode), "T1");
    EXPECT_EQ(Marks().stepDone[customer ? 3 : 4], 1);
  }
}

TEST_F(ItemStepsTest, ACashCustomerSavesWithoutTaxAndTermsButHasNoBeginningBalance) {
  CashDefaults();
  // C2 is saved with F10, without the tax code and terms that any other balance method asks for.
  // For C3, F7 asks for a beginning balance and is refused, but the customer is on file
  // afterwards, hence the two records.
  ScreenRecorder keys("\"C2\" Tab \"Cash Co\" F10 \"C3\" F7 Enter Esc Enter");
  SetupCustomersStep();
  EXPECT_TRUE(keys.SawMessage(kMsgCVCashBalance)) << keys.All();
  EXPECT_FALSE(keys.SawMessage(kMsgCVTaxMissing)) << keys.All();
  EXPECT_EQ(All<TagCustVend>(kCustomerFile).size(), 2u) << keys.All();
}

TEST_F(ItemStepsTest, TheOtherSidesControlAccountIsRefused) {
  CashDefaults();
  // Code, then Tab over the name, contact, address, city, state, zip,
  // phone, fax and country to the control account.
  const std::string tabs = " Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab ";
  for (bool customer : {true, false}) {
    SCOPED_TRACE(customer ? "customer" : "vendor");
    // The payables account is typed for a customer and the receivables account for a vendor. Each
    // is a valid account for the other side, so only its use here can be the reason for the
    // refusal.
    ScreenRecorder keys("\"C4\"" + tabs + (customer ? "\"2000\"" : "\"1200\"") + " F10 Enter Esc Enter");
    customer ? SetupCustomersStep() : SetupVendorsStep();
    EXPECT_TRUE(keys.SawMessage(563)) << keys.All();
    EXPECT_TRUE(All<TagCustVend>(customer ? kCustomerFile : kVendorFile).empty());
  }
}

TEST_F(ItemStepsTest, ARecordThatCannotBeReadIsReportedNotBegunAsNew) {
  CashDefaults();
  {
    ScreenRecorder typed("\"C5\" Tab \"Held\" F10 Esc Enter");
    SetupCustomersStep();
    ASSERT_EQ(All<TagCustVend>(kCustomerFile).size(), 1u) << typed.All();
  }
  // The first read finds the record locked. If that were taken for "not found", C5 would be begun
  // as a new customer although it is on file.
  ASSERT_EQ(NxFaultSet("ZORCUST.DB", nx::kFaultRead, 1, nx::kRecordLocked), 0);
  ScreenRecorder keys("\"C5\" Tab Enter Esc Enter");
  SetupCustomersStep();
  EXPECT_TRUE(ReportedOn(nx::kRecordLocked, "ZORCUST")) << keys.All();
  // Cleared before the file is read again for the checks.
  NxFaultClear();
  const std::vector<TagCustVend> saved = All<TagCustVend>(kCustomerFile);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(Code(saved[0].address.name, sizeof saved[0].address.name), "Held");
}

TEST_F(ItemStepsTest, ChangedDefaultsReachANewCustomerButNotOneOnFile) {
  CashDefaults();
  // C7 saved in Old, the city the defaults held then.
  {
    // Shift+F9 opens the defaults, where the city is typed. The first F10 saves them and the
    // second saves the customer.
    ScreenRecorder typed("\"C7\" Tab Shift+F9 \"Old\" F10 F10 Esc Enter");
    SetupCustomersStep();
    ASSERT_EQ(All<TagCustVend>(kCustomerFile).size(), 1u) << typed.All();
  }
  const struct {
    const char* code;
    const char* city;
    const char* saved;
  } cases[] = {{"C7", "Paris", "Old"}, {"C8", "Rome", "Rome"}};
  // In both cases the defaults take the new city. C7 is on file with Old and keeps it; C8 is new
  // and starts with Rome.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ScreenRecorder keys(std::string("\"") + c.code + "\" Tab Shift+F9 \"" + c.city + "\" F10 F10 Esc Enter");
    SetupCustomersStep();
    DefaultsPref d{};
    ASSERT_TRUE(Stored(kPrefKeyDefaults, &d));
    EXPECT_EQ(Code(d.customer.address.city, sizeof d.customer.address.city), c.city) << keys.All();
    TagCustVend r{};
    for (const TagCustVend& x : All<TagCustVend>(kCustomerFile))
      if (Code(x.code, sizeof x.code) == c.code) r = x;
    EXPECT_EQ(Code(r.address.city, sizeof r.address.city), c.saved) << keys.All();
  }
}

TEST_F(ItemStepsTest, ADepartmentModeNeedsADepartment) {
  CashDefaults();
  const struct {
    char mode;
    int (*step)();
    const char* keys;
    // The steps save different record types, so each case brings its own count. The lambdas
    // capture nothing, which lets them be held as plain function pointers with the fixture passed
    // in.
    size_t (*count)(ItemStepsTest*);
  } cases[] = {
      {'C', &SetupCustomersStep, "\"C9\" Tab \"Dept Co\" F10 Enter Esc Enter",
       [](ItemStepsTest* t) { return t->All<TagCustVend>(kCustomerFile).size(); }},
      {'I', &SetupProductsStep, "F10 \"P5\" Tab \"Widget\" F10 Enter Esc Enter",
       [](ItemStepsTest* t) { return t->All<TagProduct>(kProductFile).size(); }},
      {'I', &SetupServicesStep, "\"S5\" Tab \"Repairs\" F10 Enter Esc Enter",
       [](ItemStepsTest* t) { return t->All<ServiceRec>(kServiceFile).size(); }},
  };
  for (const auto& c : cases) {
    // The mode is set again for each case: customers need a department under 'C', products and
    // services under 'I'. The ASSERT makes sure it was saved, since the refusal depends on it.
    SCOPED_TRACE(c.keys);
    {
      // The mode typed on the interface screen ("Products/Services" for I).
      ScreenRecorder typed(std::string("\"") + (c.mode == 'I' ? 'P' : c.mode) + "\" F10");
      EditInterface();
      InterfacePref iface{};
      ASSERT_TRUE(Stored(kPrefKeyInterface, &iface));
      ASSERT_EQ(iface.departmentMode, c.mode) << typed.All();
    }
    ScreenRecorder keys(c.keys);
    c.step();
    // No department was typed, so F10 brings message 29, and the count of 0 shows that the record
    // was held back.
    EXPECT_TRUE(keys.SawMessage(29)) << keys.All();
    EXPECT_EQ(c.count(this), 0u);
  }
}

TEST_F(ItemStepsTest, F5OnTheCodePicksARecordToChange) {
  {
    ScreenRecorder typed("\"C10\" Tab \"Listed\" F10 Enter \"T1\" Tab \"N30\" F10 Esc Enter");
    SetupCustomersStep();
    ASSERT_EQ(All<TagCustVend>(kCustomerFile).size(), 1u) << typed.All();
  }
  // The choice is taken as the code typed: the cursor goes on to the name.
  ScreenRecorder keys("F5 Enter \"Renamed\" F10 Esc Enter");
  SetupCustomersStep();
  const std::vector<TagCustVend> saved = All<TagCustVend>(kCustomerFile);
  // Still one record: the customer picked was changed in place and not added a second time.
  ASSERT_EQ(saved.size(), 1u) << keys.All();
  EXPECT_EQ(Code(saved[0].address.name, sizeof saved[0].address.name), "Renamed") << keys.All();
}

// The add right the customer screen asks for; a save made is in the audit
// trail.
TEST_F(ItemStepsTest, SavesNeedTheMaintenanceRightsAndAreAudited) {
  CashDefaults();
  settingstyped::SecurityOn();
  ASSERT_FALSE(HasFailure());
  // The clerk may delete customers but not add them, so the refusal shows that the step asks for
  // the right that fits the change.
  AddUser("CLERK", "pw", {kRightDeleteCustomer});
  SignedOnAs(0, "CLERK");
  {
    ScreenRecorder keys("\"C6\" Tab \"Clerk Co\" F10 Enter Esc Enter");
    SetupCustomersStep();
    EXPECT_TRUE(keys.SawMessage(kMsgRightMissingOpen)) << keys.All();
  }
  EXPECT_TRUE(All<TagCustVend>(kCustomerFile).empty());
  // A refused save leaves no audit entry either, so the single entry found at the end belongs to
  // the supervisor's save.
  EXPECT_TRUE(All<AuditEntry>(kAuditFile).empty());
  SignedOnAs(kAccessSupervisor, nullptr);
  ScreenRecorder keys("\"C6\" Tab \"Clerk Co\" F10 Esc Enter");
  SetupCustomersStep();
  EXPECT_EQ(All<TagCustVend>(kCustomerFile).size(), 1u) << keys.All();
  const std::vector<AuditEntry> entries = All<AuditEntry>(kAuditFile);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].changeType, nx::kOpInsert);
}

// Adds the product history setting, so that a stock booked by the step also gives a history row to
// check.
class ProductStepTest : public ItemStepsTest {
 protected:
  void SetUp() override {
    ItemStepsTest::SetUp();
    if (HasFatalFailure()) return;
    settingstyped::Options({{kSysOptProductHistory, 'Y'}});
  }
  // The posting date taken, then the code and the fields after it.
  static std::string Typed(const char* code, const char* quantity, const char* cost) {
    // Stops after the cost, so the caller adds F10 to save or other keys to answer a message. Five
    // Tabs lead from the description to the quantity. The leading F10 is for the posting date,
    // which is asked once per step and not once per product.
    return std::string("F10 \"") + code + "\" Tab \"Widget\" Tab Tab Tab Tab Tab \"" + quantity + "\" Tab \"" + cost +
           "\" Tab";
  }
};

// Security is on and the audit trail is lost: no step can audit a change,
// so each save or delete writes nothing, and the one report names the audit
// trail, not the step's file.
TEST_F(ProductStepTest, WithTheAuditTrailGoneNoStepWritesAndOnlyTheAuditTrailIsNamed) {
  CashDefaults();
  TypedAccounts({{"1010", "", 'D', "A"}});
  settingstyped::SecurityOn();
  ASSERT_FALSE(HasFailure());
  auto files = [&] {
    // The raw bytes of all eight files a step could write. Comparing them finds a change in any
    // field, including one made and only partly taken back.
    return std::vector<std::string>{
        RecordBytes<TagCustVend>(kCustomerFile), RecordBytes<TagCustVend>(kVendorFile),
        RecordBytes<TagProduct>(kProductFile),   RecordBytes<ServiceRec>(kServiceFile),
        RecordBytes<TagAccount>(kAcctFile),      RecordBytes<TagGLHeader>(kGLHeaderFile),
        RecordBytes<TagLedgerDetail>(kGLLineFile), RecordBytes<ProdTranRec>(kProductHistoryFile)};
  };
  const std::vector<std::string> before = files();
  // Removed after the files were noted and the accounts typed, so that the preparations are not
  // refused as well.
  AuditFileRemove();
  const struct {
    const char* name;
    int (*step)();
    std::string typed;
    const char* after;
  } cases[] = {
      {"customer", &SetupCustomersStep, "\"C6\" Tab \"Cash Co\"", "F10 Esc Enter"},
      {"vendor", &SetupVendorsStep, "\"V6\" Tab \"Cash Co\"", "F10 Esc Enter"},
      {"product with stock", &SetupProductsStep, Typed("P1", "10", "2.5"), "F10 Enter Esc Enter"},
      {"service", &SetupServicesStep, "\"S2\" Tab \"Repairs\"", "F10 Esc Enter"},
      {"account described", &SetupAccountsStep, "F10 \"Cash at bank\"", "Down Esc Enter"},
      {"account deleted", &SetupAccountsStep, "F10", "F6 Enter Esc Enter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportsAfter keys(c.typed, c.after);
    c.step();
    // The text must match in full: exactly one report, with status 12 on the audit file. A second
    // report naming the step's own file would fail the test.
    EXPECT_EQ(ReportsNamed(), " status 12 on ZORAULG.DB") << keys.All();
    EXPECT_EQ(files(), before);
  }
}

TEST_F(ProductStepTest, AnOpeningStockIsBookedPostedAndKeptInTheHistoryOnce) {
  {
    ScreenRecorder keys(Typed("P1", "10", "2.5") + " F10 Esc Enter");
    EXPECT_EQ(SetupProductsStep(), 0);
    EXPECT_TRUE(keys.Saw("25.0000")) << keys.All();
    // The key line names what Shift+F9 does here.
    EXPECT_TRUE(keys.Saw("F9 Defaults")) << keys.All();
    EXPECT_FALSE(keys.Saw("Switch Sort")) << keys.All();
  }
  const std::vector<TagProduct> products = All<TagProduct>(kProductFile);
  ASSERT_EQ(products.size(), 1u);
  EXPECT_DOUBLE_EQ(products[0].quantityOnHand, 10);
  EXPECT_DOUBLE_EQ(products[0].inventoryValue, 25);
  EXPECT_DOUBLE_EQ(products[0].averageCost, 2.5);
  std::vector<std::string> lines;
  for (const TagLedgerDetail& l : All<TagLedgerDetail>(kGLLineFile))
    lines.push_back(Text(Code(l.account, sizeof l.account), l.side, l.amount, 0));
  // 10 units at 2.5 are worth 25, debited to the inventory account 1300 and credited to "D". The
  // line numbers are left out by passing 0.
  EXPECT_EQ(lines, (std::vector<std::string>{Text("1300", 'D', 25, 0), Text("D", 'C', 25, 0)}));
  const std::vector<ProdTranRec> rows = All<ProdTranRec>(kProductHistoryFile);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_DOUBLE_EQ(rows[0].Quantity, 10);
  EXPECT_DOUBLE_EQ(rows[0].Amount, 25);
  EXPECT_DOUBLE_EQ(rows[0].UnitCost, 2.5);
  EXPECT_EQ(rows[0].TranType, kProdTranIncreaseQty);
  TagAccount inventory{};
  {
    // The braces close the account file before the step is run again.
    FileHandle accounts = company::Opened(kAcctFile);
    ASSERT_TRUE(AcctRead(accounts.get(), "1300", &inventory));
  }
  EXPECT_DOUBLE_EQ(inventory.balance, 25);
  // Saved again unchanged (the cost question answered Continue): nothing.
  ScreenRecorder again("F10 \"P1\" Tab F10 Enter Esc Enter");
  SetupProductsStep();
  // The stock is the same as on file, so the second save has no difference to book: still one
  // entry and one history row.
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 1u) << again.All();
  EXPECT_EQ(All<ProdTranRec>(kProductHistoryFile).size(), 1u);
}

// A new company's opening: account balances, then three products with
// stock, each booked as its own posted "SU" entry.
TEST_F(ProductStepTest, AccountBalancesThenThreeProductsEachBookTheirOwnEntry) {
  TypedAccounts({{"1010", "", 'D', "A"}});
  {
    ScreenRecorder keys("F10 Tab \"500\" F10 Enter");
    SetupAccountsStep();
    ASSERT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 1u) << keys.All();
  }
  {
    std::string script = Typed("P1", "10", "2.5") + " F10 ";
    // After a save the step is ready for the next code without asking for the date again, so these
    // keys start with the code and not with F10.
    for (const char* more : {"P2", "P3"})
      script += std::string("\"") + more + "\" Tab \"Widget\" Tab Tab Tab Tab Tab \"4\" Tab \"3\" Tab F10 ";
    ScreenRecorder keys(script + "Esc Enter");
    SetupProductsStep();
    EXPECT_EQ(All<TagProduct>(kProductFile).size(), 3u) << keys.All();
  }
  const std::vector<TagGLHeader> headers = All<TagGLHeader>(kGLHeaderFile);
  // One entry for the account balances and one for each of the three products.
  ASSERT_EQ(headers.size(), 4u);
  ExpectSetupHeadersWhole(headers, 20260315);
  FileHandle accounts = company::Opened(kAcctFile);
  TagAccount a{};
  ASSERT_TRUE(AcctRead(accounts.get(), "1300", &a));
  // P1 is worth 10 * 2.5 = 25, P2 and P3 4 * 3 = 12 each, so 1300 holds 49.
  EXPECT_DOUBLE_EQ(a.balance, 25 + 12 + 12);
  ASSERT_TRUE(AcctRead(accounts.get(), "1010", &a));
  EXPECT_DOUBLE_EQ(a.balance, 500);
  for (const char* n : {"1010", "1200", "1300", "2000"}) {
    ASSERT_TRUE(AcctRead(accounts.get(), n, &a));
    EXPECT_STREQ(a.description, n);
  }
}

TEST_F(ProductStepTest, AFailedProductWriteLeavesNoBooking) {
  // The product's own write fails, so its ledger entry and history row must not stay behind:
  // either all of them are on file or none.
  ASSERT_EQ(NxFaultSet("ZORPROD.DB", nx::kFaultWrite, 1, nx::kIoError), 0);
  ScreenRecorder keys(Typed("P1", "10", "2.5") + " F10 Enter Enter Esc Enter");
  SetupProductsStep();
  NxFaultClear();
  EXPECT_TRUE(keys.Saw("Nothing was saved")) << keys.All();
  EXPECT_TRUE(All<TagProduct>(kProductFile).empty()) << keys.All();
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
  EXPECT_TRUE(All<TagLedgerDetail>(kGLLineFile).empty());
  EXPECT_TRUE(All<ProdTranRec>(kProductHistoryFile).empty());
}

TEST_F(ProductStepTest, AQuantityWithoutValueIsAskedAndAValueWithoutQuantityCostsNothingAUnit) {
  {
    // Cancel keeps the product off file.
    ScreenRecorder keys(Typed("P4", "5", "0") + " F10 Right Enter Esc Enter");
    SetupProductsStep();
    EXPECT_TRUE(keys.SawMessage(1099)) << keys.All();
    EXPECT_TRUE(All<TagProduct>(kProductFile).empty());
  }
  // A value on file with no quantity: clearing it books the value and
  // writes a history row of cost 0 a unit. The step always values a stock
  // at its quantity: only an older file holds such a product.
  TagProduct held = build::ProductRecord({.code = "P3"});
  ItemCodeKey(held.code, "P3");
  held.inventoryValue = 7;
  held.averageCost = held.lastCost = held.standardCost = 0;
  Insert(kProductFile, held);
  ScreenRecorder keys("F10 \"P3\" Tab F10 Esc Enter");
  SetupProductsStep();
  const std::vector<ProdTranRec> rows = All<ProdTranRec>(kProductHistoryFile);
  ASSERT_EQ(rows.size(), 1u) << keys.All();
  // The value goes from 7 to 0, so the row's amount is -7. There is no quantity to divide it by,
  // and the unit cost has to be 0.
  EXPECT_DOUBLE_EQ(rows[0].Amount, -7);
  EXPECT_DOUBLE_EQ(rows[0].UnitCost, 0);
  EXPECT_DOUBLE_EQ(All<TagProduct>(kProductFile)[0].inventoryValue, 0);
}

TEST_F(ProductStepTest, QuantitiesAndValuesPastTheLimitsAreRefused) {
  const struct {
    const char* quantity;
    const char* cost;
    int message;
  } cases[] = {{"1000000", "0", 245}, {"1000", "100000", 267}, {"-5", "2", 537}, {"5", "-2", 539}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quantity);
    // No F10 is typed: the message comes while the fields are being filled, before any save.
    ScreenRecorder keys(Typed("P2", c.quantity, c.cost) + " Enter Esc Enter");
    SetupProductsStep();
    EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
    EXPECT_TRUE(All<TagProduct>(kProductFile).empty());
  }
  double value = 0;
  // The third number is how many units the cost is for. 24 units at 3 for 12 are worth 24 / 12 * 3
  // = 6. A value past the limit returns false.
  EXPECT_TRUE(SetupProductValue(10, 2.5, 1, &value));
  EXPECT_DOUBLE_EQ(value, 25);
  EXPECT_TRUE(SetupProductValue(24, 3, 12, &value));
  EXPECT_DOUBLE_EQ(value, 6);
  EXPECT_FALSE(SetupProductValue(1000, 100000, 1, &value));
}

TEST_F(ProductStepTest, ACodeBelongsToAProductOrAServiceNeverBoth) {
  {
    // The service S1 and the product P9 are put on file first; each code is then tried in the
    // other step, so the check is tested from both sides.
    ScreenRecorder typed("\"S1\" Tab \"Repairs\" F10 Esc Enter");
    SetupServicesStep();
    ASSERT_EQ(All<ServiceRec>(kServiceFile).size(), 1u) << typed.All();
  }
  {
    ScreenRecorder typed("F10 \"P9\" Tab \"Widget\" F10 Esc Enter");
    SetupProductsStep();
    ASSERT_EQ(All<TagProduct>(kProductFile).size(), 1u) << typed.All();
  }
  {
    ScreenRecorder keys("F10 \"S1\" Tab Enter Esc Enter");
    SetupProductsStep();
    EXPECT_TRUE(keys.SawMessage(kMsgItemCodeTaken)) << keys.All();
  }
  {
    ScreenRecorder keys("\"P9\" Tab Enter Esc Enter");
    SetupServicesStep();
    EXPECT_TRUE(keys.SawMessage(kMsgItemCodeTaken)) << keys.All();
  }
  EXPECT_EQ(All<TagProduct>(kProductFile).size(), 1u);
  EXPECT_EQ(All<ServiceRec>(kServiceFile).size(), 1u);
}

TEST_F(ProductStepTest, AServiceIsSavedAndEscOnThePostingDateEndsTheProductStep) {
  {
    ScreenRecorder keys("\"S2\" Tab \"Repairs\" F10 Esc Enter");
    EXPECT_EQ(SetupServicesStep(), 0);
    const std::vector<ServiceRec> services = All<ServiceRec>(kServiceFile);
    ASSERT_EQ(services.size(), 1u) << keys.All();
    EXPECT_EQ(Code(services[0].description, sizeof services[0].description), "Repairs");
    // The tax flag was not typed; 'Y' is what a new service starts with.
    EXPECT_EQ(services[0].taxableFlag, 'Y');
    EXPECT_EQ(Marks().stepDone[6], 1);
  }
  ScreenRecorder keys("Esc");
  SetupProductsStep();
  // Esc on the date ends the step before its screen opens and without the closing question, so the
  // products step keeps its mark of 0.
  EXPECT_FALSE(keys.Saw("Add Products")) << keys.All();
  EXPECT_EQ(Marks().stepDone[5], 0);
}

}  // namespace setupwizardtest

// The session's dates, the system date screen and the date checks.
#include <gtest/gtest.h>

#include <cstring>

#include "core/periods.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "panelkit/status.h"
#include "panelkit/util.h"
#include "records/companypref_record.h"
#include "records/periodspref_record.h"
#include "reports/companystatus.h"
#include "settings/systemdate.h"
#include "usersfolder.h"

namespace {

using users::Screens;

// Drives the system date screen with scripted keys, then compares the shared session dates, the
// run-time's program date, the status line and the main texts. The fixture stores two calendar
// years of monthly periods, signs on a supervisor and sets both session dates to 10 January 2024,
// so a date that was or was not taken is easy to tell. These dates are state that outlives a test,
// so TearDown clears the program date, the status and the company-open flag. The DateChecks tests
// need no company: they call the text check directly and run it as the exit routine of a form
// field.
PeriodsRec Periods2024() {
  PeriodsRec p{};
  std::memcpy(p.key, kPrefKeyPeriods, sizeof p.key);
  p.periodCount = 12;
  p.currentPeriod = -1;
  for (int year = 0; year < 2; ++year)
    for (int m = 1; m <= 12; ++m) {
      // Each year takes 13 slots but fills 12: March 2025 goes to 1 * 13 + 3 - 1 = 15, and slot 12
      // stays zeroed. Period numbers skip that slot: April 2024 in slot 3 is period 4, and March
      // 2025 is 12 + 3 = 15.
      PeriodEntry& e = p.entries[year * 13 + m - 1];
      e.status = 'O';
      e.activeMark = 'I';
      e.startDate = PkDateMake(2024 + year, m, 1);
      e.endDate = PkDateMake(2024 + year, m, PkDaysInMonth(2024 + year, m));
    }
  return p;
}

class SystemDate : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    Put(Periods2024());
    SignedOnAs(kAccessSupervisor, nullptr);
    PkStatusReset();
    // Session dates are day numbers, while the program date and the literals here are written
    // year, month, day; a comparison needs PkDayNumber on one side.
    SessionDatesSet(PkDayNumber(20240110), PkDayNumber(20240110));
  }
  void TearDown() override {
    CompanyScreenOpenSet(false);
    PkProgramDateSet(0);
    PkStatusReset();
    Company::TearDown();
  }
};

TEST_F(SystemDate, F10TakesTheDateForTheWholeSession) {
  Screens screens("\"03152025\" F10");
  EXPECT_EQ(EditSystemDate(0), kPkKeyF10) << "the key that closed it";
  EXPECT_TRUE(screens.Saw("System Date")) << screens.All();
  SharedState* st = SharedStateGet();
  EXPECT_EQ(st->workingDate, PkDayNumber(20250315));
  EXPECT_EQ(st->startDate, PkDayNumber(20240110)) << "the start date stays";
  EXPECT_EQ(PkProgramDate(), 20250315) << "the run-time's date is the same date";
  const PkStatusInfo* status = PkStatusInfoGet();
  EXPECT_STREQ(status->date, "03/15/2025");
  EXPECT_TRUE(status->changed & kPkStatusDate);
  EXPECT_EQ(PkMainText(kPkMainText1), "Period 15  ") << "the period texts follow the new date";
  EXPECT_EQ(PkMainText(kPkMainText2), "03/01/2025 to 03/31/2025");
  PeriodInfo info;
  EXPECT_EQ(PeriodInfoGet(0, 0, &info), 0);
  EXPECT_EQ(info.number, 15) << "date 0 is the working date";
}

TEST_F(SystemDate, PeriodInfoOfDateZeroIsTheWorkingDateNotToday) {
  PkProgramDateSet(0);
  // Written past the screen, with the program date cleared, so period 4 can come only from the
  // working date.
  SharedStateGet()->workingDate = PkDayNumber(20240420);
  PeriodInfo info;
  EXPECT_EQ(PeriodInfoGet(0, 0, &info), 0);
  EXPECT_EQ(info.number, 4);
  EXPECT_EQ(SessionWorkingDate(), 20240420);
}

TEST_F(SystemDate, AnImpossibleDateIsNotTaken) {
  // The run-time's date field refuses it before the screen's own check.
  Screens screens("\"02302006\" F10 Enter Esc");
  EditSystemDate(0);
  EXPECT_EQ(SharedStateGet()->workingDate, PkDayNumber(20240110));
  EXPECT_EQ(PkProgramDate(), 20240110);
  EXPECT_EQ(PkStatusInfoGet()->changed & kPkStatusDate, 0);
}

TEST_F(SystemDate, WhileTheCompanyScreenIsOpenOnlyTheStatusLineChanges) {
  CompanyScreenOpenSet(true);
  // Comparing a count of changes, not the texts, also notices a text rewritten with the same
  // content.
  const uint32_t before = PkMainTextChanges();
  Screens screens("\"06012024\" F10");
  EditSystemDate(0);
  EXPECT_STREQ(PkStatusInfoGet()->date, "06/01/2024");
  EXPECT_EQ(PkMainTextChanges(), before);
}

TEST_F(SystemDate, WithoutADateTheScreenStartsOnToday) {
  PkProgramDateSet(0);
  SharedStateGet()->startDate = SharedStateGet()->workingDate = 0;
  char today[16];
  PkDateText(PkToday(), today, true);
  Screens screens("Esc");
  EXPECT_EQ(EditSystemDate(0), kPkKeyEsc);
  EXPECT_TRUE(screens.Saw(today)) << screens.All();
  // The screen was left with Esc, yet both dates are set: today is stored without being accepted
  // with F10.
  EXPECT_EQ(SharedStateGet()->startDate, PkDayNumber(PkToday()));
  EXPECT_EQ(SharedStateGet()->workingDate, PkDayNumber(PkToday()));
}

TEST_F(SystemDate, AUserWithoutTheRightNeverSeesTheScreen) {
  users::SecurityOn("boss");
  AddUser("CLERK", "pw");
  // Replaces the supervisor that SetUp signed on; the new user was added without any rights.
  SignedOnAs(kAccessUser, "CLERK");
  Screens screens("Enter Enter");
  EXPECT_EQ(EditSystemDate(0), 0);
  EXPECT_FALSE(screens.Saw("System Date")) << screens.All();
  EXPECT_EQ(SharedStateGet()->workingDate, PkDayNumber(20240110));
}

TEST_F(SystemDate, F4OfTheStandardKeysOpensIt) {
  PkKeyTable keys{};
  ScreenKeysInit(&keys, 0, 0);
  // The lookup gives an index into the entries, so it must be checked for a negative result before
  // it is used.
  const int i = PkKeyLookup(&keys, kPkKeyF4);
  ASSERT_GE(i, 0);
  ASSERT_NE(keys.entries[i].routine, nullptr);
  Screens screens("Esc");
  EXPECT_EQ(keys.entries[i].routine(nullptr), kPkStay);
  EXPECT_TRUE(screens.Saw("System Date")) << screens.All();
}

TEST(DateChecks, WhichTextsPassAndWhatTheySay) {
  // A mask of bare slashes counts as blank and passes only where blanks are allowed; an empty
  // string fails even then. 30 February is no date and gives 13, while 1 January 2150 is a real
  // date out of range and gives 1721.
  const struct {
    const char* text;
    bool blankAllowed;
    bool valid;
    int message;  // 0: none
  } cases[] = {
      {"  /  /    ", true, true, 0},
      {"  /  /    ", false, false, 13},
      {"03/15/2024", false, true, 0},
      {"03/15/24", true, true, 0},
      {"02/30/2006", true, false, 13},
      {"13/01/2024", true, false, 13},
      {"01/01/2150", true, false, 1721},
      {"", true, false, 13},
  };
  for (const auto& c : cases) {
    // A fresh recorder for each case keeps messages apart; its one Enter closes the message of a
    // refused text.
    Screens screens{kPkKeyEnter};
    EXPECT_EQ(IsValidDateText(c.text, c.blankAllowed), c.valid) << c.text;
    if (c.message)
      EXPECT_TRUE(screens.SawMessage(c.message)) << c.text << "\n" << screens.All();
    else
      EXPECT_EQ(screens.Waits(), 0u) << c.text << "\n" << screens.All();
  }
}

TEST(DateChecks, TheExitRoutineOfDateFields) {
  const struct {
    const char* keys;
    bool stays;
    int message;
  } cases[] = {
      {"Enter", false, 0},                       // left empty
      {"\"03152024\" Enter", false, 0},
      {"\"01012150\" Enter Enter", true, 1721},  // a date, but outside the working years
  };
  for (const auto& c : cases) {
    // Two fields give the cursor somewhere to go: Enter moves it from field 1 to field 2 unless
    // the exit routine holds it.
    FieldTableEntry fields[3] = {};
    for (int i = 0; i < 2; ++i) {
      fields[i].number = static_cast<uint8_t>(i + 1);
      fields[i].row = static_cast<uint8_t>(i + 1);
      fields[i].column = 2;
      std::strcpy(fields[i].format, "nn/nn/nnnn");
    }
    fields[0].exitRoutine = DateFieldValid;
    TagForm form{};
    PkSessionStart(&form);
    PkTemplateLoad(&form, fields, 1);
    Screens screens(c.keys);
    PkFormRun(&form);
    // The form ends when the keys run out; the cursor shows where it stood.
    EXPECT_EQ(PkFieldCurrent(&form) == 1, c.stays) << c.keys;
    if (c.message) {
      EXPECT_TRUE(screens.SawMessage(c.message)) << c.keys << "\n" << screens.All();
    }
    PkSessionEnd(&form);
  }
}

}  // namespace

// The company information and periods screen: default periods, the number
// of periods, the period rules, the lock by account amounts, the current
// period key, and saving both records together.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "builders.h"
#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"
#include "peer.h"
#include "records/altaddress_record.h"
#include "records/companypref_record.h"
#include "records/periodspref_record.h"
#include "settings/companyinfo.h"
#include "settings/periodrules.h"
#include "settings/systemdate.h"
#include "filenew.h"
#include "glsave.h"
#include "maint/journal/journal_screen.h"
#include "mastertyped.h"
#include "records/acctnumber.h"
#include "records/journal_record.h"
#include "usersfolder.h"

namespace companyinfo_test {


// Periods of months put in place as a case starts from them: the screen
// under test is the one that saves them, and several cases start from
// periods it refuses.
PeriodsRec Monthly(int firstYear, int count = 12) {
  // Zeroed first, so entries beyond count keep blank names, dates and statuses. Thirteen names are
  // listed, so count may be at most 13.
  PeriodsRec p{};
  std::memcpy(p.key, kPrefKeyPeriods, sizeof p.key);
  p.periodCount = static_cast<int16_t>(count);
  // No current period. Where a test needs one, it sets the number, counted from 1, and marks the
  // entry one lower with the status 'A'.
  p.currentPeriod = -1;
  static const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul",
                                "Aug", "Sep", "Oct", "Nov", "Dec", "Jan2"};
  for (int year = 0; year < 2; ++year) {
    // The second year starts count months after the first, so the years join whatever the count.
    // With 13 periods from January 2024 the second year starts on 1 February 2025.
    const int32_t first = PkDateAddMonths(PkDateMake(firstYear, 1, 1), year * count);
    for (int i = 0; i < count; ++i) {
      // Next year's entries begin at a fixed place, not right after the last period used. With 12
      // periods, entry 12 stays blank and next year fills 13 to 24.
      PeriodEntry& e = p.entries[year * kPeriodNextYearEntry + i];
      e.status = 'O';
      e.activeMark = 'I';
      std::strcpy(e.name, names[i]);
      e.startDate = PkDateAddMonths(first, i);
      // The day before the next month's start, which gives the right month length without a table:
      // for February 2024 that is 1 March less a day, the 29th.
      e.endDate = PkDateAddDays(PkDateAddMonths(first, i + 1), -1);
    }
  }
  return p;
}

// Lists field numbers for failure messages, so that a failed check shows the cursor's whole path.
std::string FieldsOf(const std::vector<int>& v) {
  std::string s;
  for (int f : v) s += std::to_string(f) + " ";
  return s;
}

// A company made by File > New on 10 January 2024 (the twelve months of
// 2024 and 2025), its first address line typed on the company screen, a
// supervisor signed on.
class CompanyInfo : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    // A fatal failure inside a called function ends only that function, so it is asked for after
    // each step that the rest builds on.
    if (HasFatalFailure()) return;
    // Set before the company is made, because File > New takes the years of its periods from this
    // date. The field checks below count on 2024 and 2025.
    PkProgramDateSet(20240110);
    filenew::Made(dir_, "Harbour Tools");
    if (HasFatalFailure()) return;
    users::Opened();
    SignedOnAs(kAccessSupervisor, nullptr);
    SessionDatesSet(PkDayNumber(20240110), PkDayNumber(20240110));
    {
      ScreenRecorder keys("Enter \"1 Quay Street\" F10");
      EditCompanyId();
      ASSERT_STREQ(StoredCompany().address.addressLine1, "1 Quay Street") << keys.All();
    }
    // The tests take twelve periods as their starting point; a different default would make their
    // field numbers meaningless, so setup stops here.
    ASSERT_EQ(StoredPeriods().periodCount, 12);
  }
  void TearDown() override {
    // Also covers a test that an assertion ended between setting a fault and clearing it. The
    // dates go back to 0 so that the next test doesn't start with this one's.
    NxFaultClear();
    SessionDatesSet(0, 0);
    PkProgramDateSet(0);
    CompanyFolder::TearDown();
  }

  // The accounts 1000 and 1100 typed on the account screen in a new
  // accounts file; with a slot, 125.50 posted from 1000 to 1100 by a
  // journal entry dated in that period entry.
  static void Accounts(int slot = -1) {
    ASSERT_EQ(FileCreate(kAcctFile, 0, nullptr, nullptr, nullptr), 0);
    // An accounts file without records is enough to keep both years open. With no file at all both
    // are locked, so most tests call this even though they look at no account.
    if (slot < 0) return;
    mastertyped::Chart({{.number = "1000"}, {.number = "1100"}});
    // The journal code is typed only while the file has none, so a call after an earlier posting
    // doesn't add it twice.
    if (All<JournalRec>(kJournalFile).empty()) {
      ScreenRecorder keys("\"GJ\" Enter \"0\" Enter F10 Esc");
      EditJournalCodes(nullptr);
    }
    // The entry is dated on the first day of the chosen period as stored now, so periods that a
    // test puts on file must be there before this call.
    const PeriodsRec p = StoredPeriods();
    const build::GLEntryRecords e = glsave::Save({.date = p.entries[slot].startDate,
                                                   .lines = {{"1100", kGLSideDebit, 125.50}, {"1000", kGLSideCredit, 125.50}},
                                                   .posted = kGLPosted});
    ASSERT_EQ(e.header.postedFlag, kGLPosted);
    char key[sizeof(TagAccount::accountNumber)] = {};
    AcctNumberPut(key, "1100");
    // Shows that the amount landed in the wanted period. The slot counts like the period entries:
    // 2 is this year's third period, kPeriodNextYearEntry + 1 next year's second.
    ASSERT_DOUBLE_EQ(ReadBack<TagAccount>(kAcctFile, key, sizeof key).periodAmounts[slot], 125.50);
  }
  static PeriodsRec StoredPeriods() {
    PeriodsRec p{};
    // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that returns
    // a value. If the read fails, the caller gets a zeroed record along with the failure.
    EXPECT_TRUE(Stored(kPrefKeyPeriods, &p));
    return p;
  }
  static CompanyRec StoredCompany() {
    CompanyRec c{};
    EXPECT_TRUE(Stored(kPrefKeyCompany, &c));
    return c;
  }
  // The length is bounded because a name that fills its field may have no terminator.
  static std::string Name(const PeriodEntry& e) { return std::string(e.name, strnlen(e.name, sizeof e.name)); }
};

TEST_F(CompanyInfo, WithNoPeriodsSetUpBothYearsShowTwelveMonths) {
  // An older file's company whose periods were never set up.
  PeriodsRec empty = Keyed<PeriodsRec>(kPrefKeyPeriods);
  // Only the key is set: the count is 0 and there are no dates, so what the screen shows must come
  // from its own defaults.
  Put(empty);
  Accounts();
  std::map<int, std::string> shown;
  FormProbe keys("Esc Enter");
  keys.probe = [&](int at, TagForm* form) {
    if (at != 0) return;
    // Field 14 is the count and 15 to 27 are the names. Dates run in start and end pairs, 28 to 53
    // for this year and 54 to 79 for next; statuses are 80 to 92 and 93 to 105. Period n of this
    // year thus starts in field 28 + 2 * (n - 1): period 12 has 50 and 51.
    for (int f = 14; f <= 105; ++f) shown[f] = PkFieldText(form->fields, f);
  };
  EditCompanyId();
  EXPECT_EQ(shown[14], "12");
  EXPECT_EQ(shown[15], "Jan");
  EXPECT_EQ(shown[26], "Dec");
  // The thirteenth row isn't in use with twelve periods, so its name field shows a mark instead of
  // a name.
  EXPECT_EQ(shown[27], "N\\A");
  EXPECT_EQ(shown[28], "01/01/2024");
  EXPECT_EQ(shown[29], "01/31/2024");
  EXPECT_EQ(shown[31], "02/29/2024");
  EXPECT_EQ(shown[51], "12/31/2024");
  EXPECT_EQ(shown[54], "01/01/2025");
  EXPECT_EQ(shown[77], "12/31/2025");
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(shown[80 + i], "O") << i;
    EXPECT_EQ(shown[93 + i], "O") << i;
  }
  // The twelve months seen above were only offered on the screen; the record still has the count 0
  // it was put on file with.
  EXPECT_EQ(StoredPeriods().periodCount, 0) << "Esc writes nothing";
  EXPECT_FALSE(CompanyScreenOpen());
  EXPECT_TRUE(keys.Saw("Number of periods")) << keys.All();
}

TEST_F(CompanyInfo, PeriodCountOutsideOneToThirteenIsRefused) {
  Accounts();
  // The nearest values on either side of the allowed range of 1 to 13.
  for (const char* typed : {"0", "14"}) {
    SCOPED_TRACE(typed);
    FormProbe keys(std::string("Enter*13 \"") + typed + "\" Enter Enter Esc Enter");
    EditCompanyId();
    EXPECT_TRUE(keys.SawMessage(kMsgPeriodCountRange)) << keys.All();
    EXPECT_EQ(StoredPeriods().periodCount, 12);
  }
}

TEST_F(CompanyInfo, ThirteenOpensEveryRowAndTenClosesTheLastTwo) {
  Accounts();
  {
    std::map<int, std::string> shown;
    FormProbe keys("Enter*13 \"13\" Enter Esc Enter");
    keys.probe = [&](int at, TagForm* form) {
      // Looked at after sixteen keys, when the new count has been left with Enter and the rows
      // have been redrawn for it.
      if (at != 16) return;
      for (int f : {27, 92, 105}) shown[f] = PkFieldText(form->fields, f);
    };
    EditCompanyId();
    // visited[n] is the field the cursor is in after n keys. Thirteen Enters go from field 1 to
    // 14, the two digits are keys 14 and 15, and the next Enter moves on to 15.
    EXPECT_EQ(keys.visited[16], 15) << FieldsOf(keys.visited);
    EXPECT_EQ(shown[27], "") << "the N\\A goes";
    EXPECT_EQ(shown[92], "O");
    EXPECT_EQ(shown[105], "O");
  }
  {
    std::map<int, std::string> shown;
    FormProbe keys("Enter*13 \"10\" Enter*40 Esc Enter");
    keys.probe = [&](int at, TagForm* form) {
      if (at != 16) return;
      for (int f : {24, 25, 26, 48, 49, 50, 51, 74, 77, 90, 91, 103, 104}) shown[f] = PkFieldText(form->fields, f);
    };
    EditCompanyId();
    EXPECT_EQ(shown[24], "Oct");
    EXPECT_EQ(shown[25], "N\\A");
    EXPECT_EQ(shown[26], "N\\A");
    // The dates of periods 11 and 12: 48 to 51 for this year, 74 and 77 as the ends of next year's
    // range. They are emptied, not just protected.
    for (int f : {48, 49, 50, 51, 74, 77}) EXPECT_EQ(shown[f], "") << f;
    for (int f : {90, 91, 103, 104}) EXPECT_EQ(shown[f], "") << f;
    const std::set<int> seen(keys.visited.begin(), keys.visited.end());
    for (int f : {25, 26, 48, 49, 50, 51, 74, 75, 76, 77})
      EXPECT_FALSE(seen.count(f)) << f << " is protected: " << FieldsOf(keys.visited);
    // Field 47 is the end of period 10, the last date of this year still open. Reaching it shows
    // that the walk went through the open rows and passed over the closed ones.
    EXPECT_TRUE(seen.count(47)) << FieldsOf(keys.visited);
  }
}

// The dates lie past the address fields: PgDn goes to the first date that
// may change, PgUp back to the name.
TEST_F(CompanyInfo, PgDnReachesTheFirstOpenDateAndPgUpTheName) {
  struct Case {
    const char* what;
    bool accounts;
    int amountSlot;  // -1: no amounts
    int dates;       // where PgDn goes from the first address line
  };
  // PgDn picks the first date that may change: 28 is this year's first start and 54 next year's.
  // With both years locked there is none, and the cursor stays on the address line, field 2.
  const Case cases[] = {{"both years open", true, -1, 28},
                        {"this year locked", true, 2, 54},
                        {"both locked", false, -1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case begins without an accounts file. The last one leaves it that way, which is what
    // locks both years there.
    NxDelete(FilePath(kAcctFile));
    if (c.accounts) Accounts(c.amountSlot);
    FormProbe keys("Enter PgDn PgUp Esc Enter");
    EditCompanyId();
    ASSERT_GE(keys.visited.size(), 4u) << keys.All();
    EXPECT_EQ(keys.visited[2], c.dates) << FieldsOf(keys.visited);
    EXPECT_EQ(keys.visited[3], 1) << FieldsOf(keys.visited);
    EXPECT_TRUE(keys.Saw("PgDn: dates  PgUp: name")) << keys.All();
    EXPECT_TRUE(keys.Saw("F3: current period")) << keys.All();
  }
  // The jump checks the field it leaves: an impossible date keeps the cursor.
  Accounts();
  FormProbe bad("PgDn \"13452024\" PgUp Esc Esc Enter");
  EditCompanyId();
  EXPECT_TRUE(bad.SawMessage(13)) << bad.All();
  EXPECT_EQ(bad.visited[bad.visited.size() - 3], 28) << FieldsOf(bad.visited);
}

// A new first start offers the rest of the year a month apart, and next
// year from the day after; rows named after months follow, others keep
// their names.
TEST_F(CompanyInfo, TypingTheFirstStartOffersTheRestAMonthApart) {
  Accounts();
  struct Case {
    const char* typed;
    int32_t start1, end1, start12, end12, nextStart, nextEnd12;
    const char* name1;
    const char* name12;
  };
  // The third case shows that months are counted from the first start, not from the period before.
  // From 31 January, period 2 starts on 29 February, so period 1 ends on the 28th, yet period 12
  // starts on 31 December again instead of drifting to the 29th.
  const Case cases[] = {
      {"04012024", 20240401, 20240430, 20250301, 20250331, 20250401, 20260331, "Apr", "Mar"},
      {"01152024", 20240115, 20240214, 20241215, 20250114, 20250115, 20260114, "Jan", "Dec"},
      {"01312024", 20240131, 20240228, 20241231, 20250130, 20250131, 20260130, "Jan", "Dec"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Put back for each case, since the case before saved its own dates and names.
    PeriodsRec p = Monthly(2024);
    std::strcpy(p.entries[2].name, "Third");
    Put(p);
    FormProbe keys(std::string("PgDn \"") + c.typed + "\" Enter F10 Enter");
    EditCompanyId();
    const PeriodsRec saved = StoredPeriods();
    const PeriodEntry* e = saved.entries;
    EXPECT_EQ(e[0].startDate, c.start1);
    EXPECT_EQ(e[0].endDate, c.end1) << keys.All();
    // Checks that the offered periods join without a gap, whatever day the year starts on.
    EXPECT_EQ(e[1].startDate, PkDateAddDays(c.end1, 1));
    EXPECT_EQ(e[11].startDate, c.start12);
    EXPECT_EQ(e[11].endDate, c.end12);
    EXPECT_EQ(e[kPeriodNextYearEntry].startDate, c.nextStart);
    EXPECT_EQ(e[kPeriodNextYearEntry + 11].endDate, c.nextEnd12);
    EXPECT_EQ(Name(e[0]), c.name1);
    EXPECT_EQ(Name(e[11]), c.name12);
    EXPECT_EQ(Name(e[2]), "Third") << "a name of the user's own stays";
  }
}

// Only a changed first start offers: periods set by hand stay when it is
// typed again, and a locked next year keeps its dates.
TEST_F(CompanyInfo, TheRestIsOfferedOnlyForANewStartAndOnlyWhereItMayChange) {
  Accounts();
  PeriodsRec p = Monthly(2024);
  p.entries[1].endDate = 20240220;  // a short February, a long March
  p.entries[2].startDate = 20240221;
  Put(p);
  // The date typed equals the one on file, so it doesn't count as a new start and the uneven
  // February and March survive the save.
  FormProbe same("PgDn \"01012024\" Enter F10 Enter");
  EditCompanyId();
  EXPECT_EQ(StoredPeriods().entries[1].endDate, 20240220) << same.All();

  Accounts(kPeriodNextYearEntry + 1);  // an amount in next year's second period
  std::map<int, std::string> shown;
  FormProbe keys("PgDn \"02012024\" Enter Esc Enter");
  // The texts are taken again at each key, so what remains in the map is the state last seen
  // before the screen closed.
  keys.probe = [&](int, TagForm* form) {
    for (int f : {29, 51, 54, 55}) shown[f] = PkFieldText(form->fields, f);
  };
  EditCompanyId();
  EXPECT_EQ(shown[29], "02/29/2024");
  // This year moved by a month and now ends in January 2025, while the locked next year still
  // starts on the 1st of that month. The test leaves with Esc, so these overlapping years aren't
  // stored.
  EXPECT_EQ(shown[51], "01/31/2025");
  EXPECT_EQ(shown[54], "01/01/2025") << "next year is locked";
  EXPECT_EQ(shown[55], "01/31/2025");
}

// Next year's first start offers the rest of next year alone.
TEST_F(CompanyInfo, NextYearsFirstStartOffersNextYear) {
  Accounts(2);  // this year is locked: PgDn goes to next year
  std::map<int, std::string> shown;
  FormProbe keys("PgDn \"03012025\" Enter Esc Enter");
  keys.probe = [&](int, TagForm* form) {
    for (int f : {28, 51, 55, 77}) shown[f] = PkFieldText(form->fields, f);
  };
  EditCompanyId();
  // This year's dates stay even though next year now starts two months after they end. Typing a
  // start offers dates only from that year on.
  EXPECT_EQ(shown[28], "01/01/2024");
  EXPECT_EQ(shown[51], "12/31/2024");
  EXPECT_EQ(shown[55], "03/31/2025");
  EXPECT_EQ(shown[77], "02/28/2026");
}

// The period rules, one year at a time.
TEST(PeriodRules, EachBrokenRuleNamesItsMessageAndField) {
  struct Case {
    const char* what;
    std::function<void(PeriodsRec&)> change;
    int32_t bound;  // 0: the first start
    int message;
    int field;
  };
  // The field is counted from 28, two for each period. A gap is pinned on the next start if that
  // lies mid-month (entry 2: 28 + 4 = 32), but on this period's end if the next start is the 1st
  // (entry 1: 29 + 2 = 31).
  const Case cases[] = {
      {"all well", [](PeriodsRec&) {}, 0, 0, 0},
      {"missing end", [](PeriodsRec& p) { p.entries[3].endDate = 0; }, 0, 215, 34},
      {"start before the year", [](PeriodsRec& p) { p.entries[0].startDate = 20231231; }, 20240101, 223, 28},
      {"end before its start", [](PeriodsRec& p) { p.entries[4].endDate = 20240430; }, 0, 217, 36},
      {"gap, next start mid-month", [](PeriodsRec& p) { p.entries[2].startDate = 20240302; }, 0, 217, 32},
      {"gap, next start on the 1st", [](PeriodsRec& p) { p.entries[1].endDate = 20240228; }, 0, 217, 31},
      {"next start missing", [](PeriodsRec& p) { p.entries[6].startDate = 0; }, 0, 225, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PeriodsRec p = Monthly(2024);
    c.change(p);
    ScreenRecorder keys("Enter");
    // Starts at -1 so that the 0 expected when all is well has to be written by the check itself.
    int field = -1;
    // Without a bound of its own, a case uses its first start, which can't lie before itself. The
    // case for message 223 therefore gives 1 January against a start of 31 December.
    const int32_t bound = c.bound ? c.bound : p.entries[0].startDate;
    const bool ok = PeriodsCheck(&field, 28, 12, bound, p.entries);
    EXPECT_EQ(ok, c.message == 0);
    EXPECT_EQ(field, c.field);
    if (c.message) {
      EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
    }
  }
  // Twelve months to the day still fit; a single day more doesn't.
  EXPECT_TRUE(PeriodYearSpanFits(20240101, 20241231));
  EXPECT_FALSE(PeriodYearSpanFits(20240101, 20250101));
}

TEST_F(CompanyInfo, SaveRefusesAGapAndANextYearThatDoesNotFollow) {
  Accounts();
  PeriodsRec gap = Monthly(2024);
  gap.entries[4].startDate = 20240502;  // period 5 starts a day late
  Put(gap);
  FormProbe keys("F10 Enter Esc Enter");
  EditCompanyId();
  EXPECT_TRUE(keys.SawMessage(217)) << keys.All();
  ASSERT_GE(keys.visited.size(), 3u);
  // Field 36 is 28 + 2 * 4, the start of period 5, which is the date that was put a day late.
  EXPECT_EQ(keys.visited[2], 36) << "this period's end, since the next one starts mid-month: "
                                 << FieldsOf(keys.visited);
  EXPECT_EQ(StoredPeriods().entries[4].startDate, 20240502);

  PeriodsRec late = Monthly(2024);
  // Next year's twelve entries move to 2026. Each year is then sound on its own, and only the step
  // from one to the other breaks the rule, which is reported on next year's first start, field 54.
  for (int i = 13; i < 25; ++i) {
    late.entries[i].startDate = PkDateAddYears(late.entries[i].startDate, 1);
    late.entries[i].endDate = PkDateAddYears(late.entries[i].endDate, 1);
  }
  Put(late);
  FormProbe again("F10 Enter Esc Enter");
  EditCompanyId();
  EXPECT_TRUE(again.SawMessage(217)) << again.All();
  EXPECT_EQ(again.visited[2], 54) << FieldsOf(again.visited);
}

TEST_F(CompanyInfo, AYearOfMoreThanTwelveMonthsIsAskedAbout) {
  Accounts();
  PeriodsRec p = Monthly(2024, 13);  // 01/2024 to 01/2025, then 02/2025 to 02/2026
  Put(p);
  // Here the first Esc answers the question about the long year with Cancel, and the stored
  // periods must stay as they were.
  FormProbe cancel("F10 Esc Esc Enter");
  EditCompanyId();
  EXPECT_TRUE(cancel.SawMessage(kMsgYearSpanThis)) << cancel.All();
  EXPECT_TRUE(cancel.Saw("Continue") && cancel.Saw("Cancel")) << cancel.All();
  EXPECT_EQ(StoredPeriods().entries[12].name[0], 'J');

  // With the first period closed its name can still be typed: fourteen Enters lead to field 15.
  p.entries[0].status = 'C';
  Put(p);
  // Both years have thirteen months, so saving asks once for each, and the two Enters after F10
  // answer Continue both times.
  FormProbe go("Enter*14 \"Extra\" F10 Enter Enter");
  EditCompanyId();
  EXPECT_TRUE(go.SawMessage(kMsgYearSpanNext)) << go.All();
  EXPECT_EQ(Name(StoredPeriods().entries[0]), "Extra") << "Continue saves";
}

TEST_F(CompanyInfo, AmountsInThisYearLockItsDatesAndTheCount) {
  Accounts(2);  // the third period of this year
  FormProbe keys("Enter*40 Esc Enter");
  EditCompanyId();
  const std::set<int> seen(keys.visited.begin(), keys.visited.end());
  EXPECT_FALSE(seen.count(14)) << FieldsOf(keys.visited);
  for (int f = 28; f <= 53; ++f) EXPECT_FALSE(seen.count(f)) << f;
  // The names stay open up to the twelfth, field 26, and next year's dates can be reached at 54.
  // Field 27 is left out because the thirteenth row isn't in use, not because of the amounts.
  EXPECT_TRUE(seen.count(27) == 0 && seen.count(26) && seen.count(54) && seen.count(60)) << FieldsOf(keys.visited);
}

TEST_F(CompanyInfo, AnAccountsFileMissingOrUnreadableLocksBothYears) {
  // The order matters: the first pass removes the company's own accounts file, and the second puts
  // the other one in its place.
  for (bool present : {false, true}) {
    SCOPED_TRACE(present ? "unreadable" : "missing");
    // The accounts file lost from the folder, then one of another program.
    if (!present) {
      ASSERT_EQ(NxDelete(FilePath(kAcctFile)), 0);
    }
    if (present) {
      // Records longer than the account record cannot be read into it.
      nx::NxFileSpec spec{};
      spec.recordLength = 600;
      spec.pageSize = 4096;
      spec.keyCount = 1;
      nx::NxKeySpec key{};
      key.position = 1;
      key.length = 11;
      key.type = 0;
      ASSERT_EQ(NxCreate(FilePath(kAcctFile), &spec, &key, sizeof key, 1), 0);
      FileHandle h;
      ASSERT_EQ(h.Open(kAcctFile), 0);
      char record[600] = "1000";
      // The file needs a record for the read to fail on, since an accounts file that is merely
      // empty leaves both years open.
      ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, record, sizeof record), 0);
    }
    // Cleared after the preparation, so that a report found below comes from opening the screen.
    corefiles::Reports().clear();
    FormProbe keys("Enter*30 Esc Enter");
    EditCompanyId();
    EXPECT_FALSE(corefiles::Reports().empty()) << "the failure is reported";
    const std::set<int> seen(keys.visited.begin(), keys.visited.end());
    // The count, the thirteenth name and the dates of both years must be passed over. Only the
    // names in 15 to 26 may still be visited.
    for (int f = 14; f <= 79; ++f)
      if (f < 15 || f > 26) {
        EXPECT_FALSE(seen.count(f)) << f << ": " << FieldsOf(keys.visited);
      }
  }
}

TEST_F(CompanyInfo, F3MakesAnOpenPeriodCurrentAndLeavesAClosedOne) {
  Accounts();
  PeriodsRec p = Monthly(2024);
  // The current period's number and its 'A' status belong together, so both are set: number 2 goes
  // with entry 1.
  p.currentPeriod = 2;
  p.entries[1].status = 'A';
  p.entries[3].status = 'C';
  Put(p);
  // Field 17 is period 3; F3 leaves the cursor on period 4.
  FormProbe keys("Enter*16 F3 Enter F3 Enter F10");
  EditCompanyId();
  EXPECT_TRUE(keys.SawMessage(kMsgPeriodWhichYear)) << keys.All();
  const PeriodsRec saved = StoredPeriods();
  // The first F3 asks which year, and Enter takes this one. Period 3 becomes 'A' and period 2 goes
  // back to 'O'. The second F3, on closed period 4, changes neither the number nor a status.
  EXPECT_EQ(saved.currentPeriod, 3);
  EXPECT_EQ(saved.entries[1].status, 'O');
  EXPECT_EQ(saved.entries[2].status, 'A');
  EXPECT_EQ(saved.entries[3].status, 'C');
}

TEST_F(CompanyInfo, FewerPeriodsDropACurrentPeriodThatNoLongerExists) {
  Accounts();
  PeriodsRec p = Monthly(2024);
  // The last period is the current one, so a count of 11 takes its row away. Its status is field
  // 91, 80 + 11, which must be blank after the change.
  p.currentPeriod = 12;
  p.entries[11].status = 'A';
  Put(p);
  std::string status;
  FormProbe keys("Enter*13 \"11\" Enter Esc Enter");
  keys.probe = [&](int at, TagForm* form) {
    if (at == 16) status = PkFieldText(form->fields, 91);
  };
  EditCompanyId();
  EXPECT_EQ(status, "");
  // Saved with eleven periods the record names no current period.
  PeriodsRec eleven = Monthly(2024, 11);
  eleven.currentPeriod = 11;
  eleven.entries[10].status = 'A';
  Put(eleven);
  FormProbe save("Enter*13 \"10\" Enter F10 Enter Esc Enter");
  EditCompanyId();
  // Ten periods end in October while next year starts in December: refused,
  // but the count change already let the current period go on the screen.
  EXPECT_TRUE(save.SawMessage(217));
}

TEST_F(CompanyInfo, TheCompanyAndPeriodsAreSavedTogether) {
  Accounts();
  // Twelve Enters lead from the name to the logo in field 13 and two more to the first period's
  // name in 15, so a single F10 has changes for both records to save.
  FormProbe keys("\"Harbour Tools Ltd\" Enter*12 \"C:\\\\Pictures\\\\logo.bmp\" Enter Enter \"First\" F10");
  EditCompanyId();
  const CompanyRec c = StoredCompany();
  EXPECT_STREQ(c.address.name, "Harbour Tools Ltd");
  EXPECT_STREQ(c.address.addressLine1, "1 Quay Street");
  EXPECT_STREQ(c.logoFile, "logo.bmp") << "file name and extension only";
  EXPECT_EQ(c.printLogo, 'N');
  EXPECT_EQ(Name(StoredPeriods().entries[0]), "First");
}

// Shift+F5: the company's addresses, added with the owner "Company  ".
TEST_F(CompanyInfo, ShiftF5AddsAnAddressOwnedByTheCompany) {
  Accounts();
  FormProbe keys("Shift+F5 F8 \"Dock Two\" F10 Esc Esc Enter");
  EditCompanyId();
  EXPECT_TRUE(keys.Saw("Alternate Addresses")) << keys.All();
  FileHandle h;
  ASSERT_EQ(h.Open(kAltAddressFile), 0);
  AltAddressRec a{};
  char key[nx::kMaxKeyLength] = {};
  // The test adds a single address, so the first record in the file is the one to look at.
  EXPECT_EQ(NxRead(nx::kOpGetFirst, h.get(), key, &a, sizeof a), 0);
  h.Close();
  char owner[sizeof a.ownerCode];
  CustVendCodeForm(owner, "Company");
  // The whole field is compared, padding included, because a code that differs only in its blanks
  // would be a different owner.
  EXPECT_EQ(std::memcmp(a.ownerCode, owner, sizeof a.ownerCode), 0) << "the owner in its code form";
  EXPECT_STREQ(a.address.name, "Dock Two");
  ASSERT_GE(keys.visited.size(), 2u);
  EXPECT_EQ(keys.visited[keys.visited.size() - 2], 1) << "the cursor stays";
}

TEST_F(CompanyInfo, ABlankNameIsRefused) {
  Accounts();
  // A lone blank typed over the name counts as no name, and the save stops before the stored one
  // is touched.
  FormProbe keys("\" \" F10 Enter Esc Enter");
  EditCompanyId();
  EXPECT_TRUE(keys.SawMessage(kMsgCompanyNameMissing)) << keys.All();
  EXPECT_STREQ(StoredCompany().address.name, "Harbour Tools");
}

TEST_F(CompanyInfo, AFailedCompanyUpdateLeavesThePeriodsAsTheyWere) {
  Accounts();
  // The fault lets the first write to the general file through and fails the second. The names
  // checked below show that the write already made is taken back too.
  ASSERT_EQ(NxFaultSet("ZORGNRL.DB", nx::kFaultWrite, 2, nx::kDiskFull), 0);
  FormProbe keys("\"Other Name\" Enter*14 \"Lost\" F10 Enter Esc Enter");
  EditCompanyId();
  NxFaultClear();
  EXPECT_TRUE(ReportedOn(nx::kDiskFull, "ZORGNRL")) << keys.All();
  EXPECT_EQ(Name(StoredPeriods().entries[0]), "Jan");
  EXPECT_STREQ(StoredCompany().address.name, "Harbour Tools");
}

TEST_F(CompanyInfo, ACompanyChangedMeanwhileIsNotOverwritten) {
  Accounts();
  FormProbe keys("\"Mine\" Enter*14 \"Mine\" F10 Enter Esc Enter");
  keys.probe = [&](int at, TagForm*) {
    // After one key the screen has already read the record, so this change comes between its read
    // and its save. The save must notice that and report a conflict instead of writing over it.
    if (at != 1) return;
    CompanyRec other = StoredCompany();
    std::strcpy(other.address.name, "Changed Elsewhere");
    Put(other);
  };
  EditCompanyId();
  EXPECT_TRUE(ReportedOn(nx::kConflict, "ZORGNRL")) << keys.All();
  EXPECT_STREQ(StoredCompany().address.name, "Changed Elsewhere");
  EXPECT_EQ(Name(StoredPeriods().entries[0]), "Jan") << "nothing is written";
  bool shownAfter = false;
  const auto& seen = keys.Seen();
  // The first screens are skipped, so the changed name has to turn up on a later one, once the
  // refused save has made the screen show what is on file.
  for (size_t i = 3; i < seen.size(); ++i) shownAfter |= seen[i].find("Changed Elsewhere") != std::string::npos;
  EXPECT_TRUE(shownAfter) << "the stored values are shown\n" << keys.All();
}

TEST_F(CompanyInfo, AnotherStationIsKeptOffWhileTheScreenIsOpen) {
  Accounts();
  Peer holder([](Peer& p) {
    HoldingKeys keys(p);
    EditCompanyId();
    return 0;
  });
  // Waits until the other station has its screen open; without this, the one below might come
  // first and get the lock itself.
  ASSERT_EQ(holder.Recv(), 'W');
  corefiles::Reports().clear();
  ScreenRecorder keys("Enter Enter Esc Enter");
  EditCompanyId();
  // Either status will do: the test asks only that the second screen is kept out, not whether the
  // record or the whole file is locked.
  EXPECT_TRUE(ReportedOn(nx::kRecordLocked, "ZORGNRL") || ReportedOn(nx::kFileLocked, "ZORGNRL")) << keys.All();
  EXPECT_FALSE(keys.Saw("Number of periods")) << keys.All();
  // Must come before Join, which waits for the other station to end, and that station keeps its
  // screen open until it is told to quit.
  holder.Send('Q');
  EXPECT_EQ(holder.Join(), 0);
  ScreenRecorder after("Esc Enter");
  EditCompanyId();
  EXPECT_TRUE(after.Saw("Number of periods")) << "the lock is gone with the screen\n" << after.All();
}

}  // namespace companyinfo_test

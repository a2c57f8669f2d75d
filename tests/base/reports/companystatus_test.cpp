// The main window's company banner and period texts.
#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <utility>
#include <vector>

#include "company.h"
#include "fieldtypist.h"
#include "filenew.h"
#include "panelkit/keys.h"
#include "panelkit/panelkit.h"
#include "panelkit/status.h"
#include "panelkit/util.h"
#include "peer.h"
#include "records/companypref_record.h"
#include "records/periodspref_record.h"
#include "reports/companystatus.h"
#include "screens.h"
#include "settings/companyinfo.h"
#include "settings/systemdate.h"
#include "usersfolder.h"

namespace {

using corefiles::Reports;

// The company screen's name and address lines typed over what they hold.
void AddressTyped(const char* name, const char* line1, const char* line3) {
  // The cursor goes to the end of the field and 40 backspaces clear it before the new text is
  // typed; otherwise the text could mix with what the field held.
  auto over = [](const char* text) { return std::string("End Backspace*40 \"") + text + "\" Enter"; };
  auto blank = [](int field) { return std::pair<int, std::string>(field, "End Backspace*40 Enter"); };
  std::vector<std::pair<int, std::string>> fields = {{1, over(name)}};
  // An empty argument still clears its field, so no line of an earlier address survives. The third
  // field is blanked in each call, which leaves a gap between the two address lines.
  fields.push_back(*line1 ? std::pair<int, std::string>(2, over(line1)) : blank(2));
  fields.push_back(blank(3));
  fields.push_back(*line3 ? std::pair<int, std::string>(4, over(line3)) : blank(4));
  fieldtypist::Typist keys(fields, "F10");
  EditCompanyId();
  EXPECT_EQ(keys.Missed(), "") << keys.All();
}

// Each test gets a company with periods for 2024 and 2025, a name and two address lines. Typing
// these may itself touch the status and the reports, so both are cleared last and a test sees only
// its own effects.
class CompanyStatus : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    // File > New makes the periods of the working date's year and the next.
    PkProgramDateSet(20240515);
    filenew::Made(dir_, "Harbour Tools");
    if (HasFatalFailure()) return;
    users::Opened();
    AddressTyped("Harbour Tools", "12 Quay Street", "Portland");
    PkStatusReset();
    Reports().clear();
  }
  // The hold and the program date are not part of the fixture object, so they are reset here to
  // keep them from reaching the next test.
  void TearDown() override {
    CompanyPeriodHold(0);
    PkProgramDateSet(0);
    PkStatusReset();
    CompanyFolder::TearDown();
  }
  static void WorkOn(int32_t ymd) { SessionDatesSet(0, PkDayNumber(ymd)); }
};

// Period numbers run on into the second year: February 2025 is 12 + 2 = 14. Outside the periods
// the number is left blank, the call still returns 0, and the company name is still shown. A null
// text2 means that the second text is not checked.
TEST_F(CompanyStatus, PeriodTextsOfTheWorkingDate) {
  const struct {
    int32_t date;
    const char* text1;
    const char* text2;
  } cases[] = {
      {20240515, "Period  5  ", "05/01/2024 to 05/31/2024"},
      {20241231, "Period 12  ", "12/01/2024 to 12/31/2024"},
      {20250201, "Period 14  ", "02/01/2025 to 02/28/2025"},
      {20231231, "Period     ", nullptr},  // before the first period
      {20270101, "Period     ", nullptr},  // after the last
  };
  for (const auto& c : cases) {
    WorkOn(c.date);
    EXPECT_EQ(CompanyPeriodShow(), 0);
    EXPECT_EQ(PkMainText(kPkMainText1), c.text1) << c.date;
    if (c.text2) {
      EXPECT_EQ(PkMainText(kPkMainText2), c.text2) << c.date;
    }
    EXPECT_EQ(PkMainText(kPkMainCompany), "Harbour Tools");
  }
  EXPECT_TRUE(Reports().empty());
}

TEST_F(CompanyStatus, NoGeneralFileShowsNothingAndSaysNothing) {
  ASSERT_EQ(NxDelete(FilePath(kFileGnrl)), 0);
  // The change counter is compared before and after, which shows that no text was written, not
  // just that the texts look the same.
  const uint32_t before = PkMainTextChanges();
  EXPECT_EQ(CompanyPeriodShow(), nx::kFileNotFound);
  EXPECT_EQ(PkMainTextChanges(), before);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(CompanyStatus, AHeldDisplayStaysAsItIs) {
  WorkOn(20240515);
  // The call returns the new state of the hold. While it is on, showing the period returns 0 but
  // writes nothing; after the release the same call writes again.
  EXPECT_EQ(CompanyPeriodHold(1), 1);
  EXPECT_EQ(CompanyPeriodHeld(), 1);
  const uint32_t before = PkMainTextChanges();
  EXPECT_EQ(CompanyPeriodShow(), 0);
  EXPECT_EQ(PkMainTextChanges(), before);
  EXPECT_EQ(CompanyPeriodHold(0), 0);
  EXPECT_EQ(CompanyPeriodShow(), 0);
  EXPECT_EQ(PkMainText(kPkMainText1), "Period  5  ");
}

TEST_F(CompanyStatus, BannerShowsTheNameAndTheAddressLinesThatAreThere) {
  EXPECT_EQ(CompanyBannerShow(1), 0);
  EXPECT_FALSE(PkBannerExists()) << "a skip flag changes nothing";
  EXPECT_EQ(PkStatusInfoGet()->changed, 0);

  EXPECT_EQ(CompanyBannerShow(0), 0);
  EXPECT_TRUE(PkBannerExists());
  EXPECT_EQ(PkBannerTextGet(), "Harbour Tools\n12 Quay Street\nPortland");
  const PkStatusInfo* status = PkStatusInfoGet();
  EXPECT_EQ(status->changed, kPkStatusCompany1 | kPkStatusCompany3);
  EXPECT_STREQ(status->company[0], "12 Quay Street");
  EXPECT_STREQ(status->company[2], "Portland");
  int rows = 0, columns = 0;
  PkBannerPlace(nullptr, nullptr, &rows, &columns);
  EXPECT_EQ(rows, 8);
  EXPECT_EQ(columns, 48);

  // A company without address lines: the name alone, and no lines of the one before.
  AddressTyped("Blank Ltd", "", "");
  EXPECT_EQ(CompanyBannerShow(0), 0);
  EXPECT_EQ(PkBannerTextGet(), "Blank Ltd");
  // The flags describe the latest banner and do not add up over calls. The status pointer fetched
  // earlier is read again here, so it must refer to the live status and not to a copy.
  EXPECT_EQ(status->changed, 0);
  EXPECT_EQ(CompanyBannerShow(1), 0);
  EXPECT_EQ(PkBannerTextGet(), "Blank Ltd");
}

// The hooks' plain answers: both commands tried are allowed, even number -1, and the desktop fill
// character is zero.
TEST(CompanyStatusHooks, CommandAllowedAndTheDesktop) {
  EXPECT_TRUE(CommandAllowed(1, 120));
  EXPECT_TRUE(CommandAllowed(0, -1));
  EXPECT_EQ(DesktopFillChar(), 0);
}

}  // namespace

// The main window's company banner and period texts.
#include <gtest/gtest.h>

#include <cstring>

#include "company.h"
#include "panelkit/keys.h"
#include "panelkit/panelkit.h"
#include "panelkit/status.h"
#include "panelkit/util.h"
#include "peer.h"
#include "records/companypref_record.h"
#include "records/periodspref_record.h"
#include "reports/companystatus.h"
#include "screens.h"
#include "settings/systemdate.h"

namespace {

using corefiles::Reports;

PeriodsRec TwelvePeriods2024() {
  PeriodsRec p{};
  std::memcpy(p.key, kPrefKeyPeriods, sizeof p.key);
  p.periodCount = 12;
  p.currentPeriod = -1;
  for (int year = 0; year < 2; ++year)
    for (int m = 1; m <= 12; ++m) {
      PeriodEntry& e = p.entries[year * 13 + m - 1];
      e.status = 'O';
      e.activeMark = 'I';
      e.startDate = PkDateMake(2024 + year, m, 1);
      e.endDate = PkDateMake(2024 + year, m, PkDaysInMonth(2024 + year, m));
    }
  return p;
}

CompanyRec CompanyRecordOf(const char* name, const char* line1, const char* line2, const char* line3) {
  CompanyRec c{};
  std::memcpy(c.key, kPrefKeyCompany, sizeof c.key);
  auto field = [](char* to, const char* text) {
    std::memset(to, ' ', 30);
    std::memcpy(to, text, std::strlen(text));
  };
  field(c.address.name, name);
  field(c.address.addressLine1, line1);
  field(c.address.addressLine2, line2);
  field(c.address.addressLine3, line3);
  return c;
}

class CompanyStatus : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    PkStatusReset();
    Put(CompanyRecordOf("Harbour Tools", "12 Quay Street", "", "Portland"));
    Put(TwelvePeriods2024());
  }
  void TearDown() override {
    CompanyPeriodHold(0);
    PkProgramDateSet(0);
    PkStatusReset();
    CompanyFolder::TearDown();
  }
  static void WorkOn(int32_t ymd) { SessionDatesSet(0, PkDayNumber(ymd)); }
};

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
  const uint32_t before = PkMainTextChanges();
  EXPECT_EQ(CompanyPeriodShow(), nx::kFileNotFound);
  EXPECT_EQ(PkMainTextChanges(), before);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(CompanyStatus, AHeldDisplayStaysAsItIs) {
  WorkOn(20240515);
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
  Put(CompanyRecordOf("Blank Ltd", "", "", ""));
  EXPECT_EQ(CompanyBannerShow(0), 0);
  EXPECT_EQ(PkBannerTextGet(), "Blank Ltd");
  EXPECT_EQ(status->changed, 0);
  EXPECT_EQ(CompanyBannerShow(1), 0);
  EXPECT_EQ(PkBannerTextGet(), "Blank Ltd");
}

TEST(CompanyStatusHooks, CommandAllowedAndTheDesktop) {
  EXPECT_TRUE(CommandAllowed(1, 120));
  EXPECT_TRUE(CommandAllowed(0, -1));
  EXPECT_EQ(DesktopFillChar(), 0);
}

}  // namespace

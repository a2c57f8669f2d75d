// Sales persons run headless: the history of period amounts, its totals and
// its own write, and the main screen's audited saves around it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/auditlog.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "maint/salesperson/salesperson_screen.h"
#include "fieldtypist.h"
#include "screens.h"
#include "settings/companyinfo.h"
#include "usersfolder.h"

namespace salespersontest {

class SalesPersonTest : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    if (HasFatalFailure()) return;
    users::SecurityOn();
    SignedOnAs(kAccessSupervisor, nullptr);
    // Three periods a year (January to April, May to August, September to
    // December) typed on the company screen.
    {
      PeriodsRec before{};
      ASSERT_TRUE(Stored(kPrefKeyPeriods, &before));
      int year = 0, month = 0, day = 0;
      PkDateSplit(before.entries[0].startDate, &year, &month, &day);
      auto date = [](int y, int m, int d) {
        char text[16];
        std::snprintf(text, sizeof text, "\"%02d%02d%02d\" Enter", m, d, y % 100);
        return std::string(text);
      };
      std::vector<std::pair<int, std::string>> fields = {{kCompanyFieldCount, "\"3\" Enter"}};
      for (int y = 0; y < 2; ++y) {
        const int first = y == 0 ? kCompanyFieldThisDates : kCompanyFieldNextDates;
        fields.push_back({first + 1, date(year + y, 4, 30)});
        fields.push_back({first + 2, date(year + y, 5, 1)});
        fields.push_back({first + 3, date(year + y, 8, 31)});
        fields.push_back({first + 4, date(year + y, 9, 1)});
        fields.push_back({first + 5, date(year + y, 12, 31)});
      }
      fieldtypist::Typist keys(fields, "F10");
      EditCompanyId();
      EXPECT_EQ(keys.Missed(), "") << keys.All();
    }
    ASSERT_TRUE(Stored(kPrefKeyPeriods, &periods_));
    ASSERT_EQ(periods_.periodCount, 3);
    ASSERT_EQ(h_.Open(kSalesPersonFile), 0);
  }
  void TearDown() override {
    h_.Close();
    Company::TearDown();
  }
  static constexpr int kCompanyFieldCount = 14, kCompanyFieldThisDates = 28, kCompanyFieldNextDates = 54;
  // Amounts a company of more periods left; kept raw, as no screen here makes them.
  void Person(SalesPersonRec p) { ASSERT_EQ(NxWrite(nx::kOpInsert, h_.get(), nullptr, &p, sizeof p), 0); }
  bool Get(const char* code, SalesPersonRec* out) {
    NxSetDefaults(h_.get(), 0, -1);
    char key[8] = {};
    SalesPersonCodeForm(key, code);
    return NxRead(nx::kOpGetEqual, h_.get(), key, out, sizeof *out) == 0;
  }
  std::vector<AuditEntry> Entries() {
    std::vector<AuditEntry> out;
    FileHandle h;
    if (h.Open(kAuditFile) != 0) return out;
    AuditEntry e;
    char key[64] = {};
    for (int st = NxRead(nx::kOpGetFirst, h.get(), key, &e, sizeof e); st == 0; st = NxRead(nx::kOpGetNext, h.get(), key, &e, sizeof e))
      out.push_back(e);
    h.Close();
    return out;
  }

  FileHandle h_;
  PeriodsRec periods_{};
  std::unique_ptr<ScreenRecorder> keys_;
};

TEST_F(SalesPersonTest, HistoryRowsBeyondThePeriodsAreDisabledButCountInTheTotals) {
  // Amounts of periods this company no longer has, as a company of more
  // periods left them.
  SalesPersonRec p{};
  SalesPersonCodeForm(p.code, "S1");
  p.sales[0] = 10;
  p.sales[5] = 5;       // a period this company does not have
  p.secondNextYear[12] = 7;
  Person(p);
  // The first amount becomes 20: the column total follows, period 6 in it.
  keys_ = std::make_unique<ScreenRecorder>("\"20\" Enter F10");
  SalesPersonHistoryScreen history(h_.get(), &p, &periods_);
  EXPECT_EQ(history.Run(), kPkStartOver) << keys_->All();
  EXPECT_FALSE(history.RowDisabled(2));
  EXPECT_TRUE(history.RowDisabled(3));
  EXPECT_TRUE(history.RowDisabled(12));
  EXPECT_TRUE(keys_->Saw("15.00")) << "the first total, the disabled row included";
  EXPECT_TRUE(keys_->Saw("25.00")) << "the total after the change" << keys_->All();
  EXPECT_TRUE(keys_->Saw("7.00"));
  SalesPersonRec stored{};
  ASSERT_TRUE(Get("S1", &stored));
  EXPECT_EQ(stored.sales[0], 20);
  EXPECT_EQ(stored.sales[5], 5);
  EXPECT_EQ(stored.secondNextYear[12], 7);
  EXPECT_TRUE(Entries().empty()) << "the history writes no audit entry";

  keys_ = std::make_unique<ScreenRecorder>("\"99\" Esc Enter");
  EXPECT_EQ(EditSalesPersonHistory(h_.get(), &p, &periods_), kPkStay);
  ASSERT_TRUE(Get("S1", &stored));
  EXPECT_EQ(stored.sales[0], 20) << "nothing written after Esc";
}

TEST_F(SalesPersonTest, ShiftF3OnANewRecordInsertsItAndALaterF10Updates) {
  keys_ = std::make_unique<ScreenRecorder>("\"S2\" Enter Shift+F3 Esc Enter \"Sam\" F10 Esc");
  EXPECT_EQ(EditSalesPerson(nullptr), 0);
  SalesPersonRec stored{};
  ASSERT_TRUE(Get("S2", &stored)) << keys_->All();
  EXPECT_EQ(std::string(stored.code, sizeof stored.code), std::string("S2   \0", 6)) << "blank-padded, NUL after";
  EXPECT_STREQ(stored.name, "Sam");
  EXPECT_EQ(stored.flag1, 'Y');
  EXPECT_EQ(stored.flag3, 'Y');
  const std::vector<AuditEntry> entries = Entries();
  ASSERT_EQ(entries.size(), 2u) << keys_->All();
  EXPECT_EQ(entries[0].changeType, 2);
  EXPECT_EQ(entries[1].changeType, 3) << "an update, not a second insert";
  for (const AuditEntry& e : entries) EXPECT_EQ(e.entity, kEntitySalesPersons);

  // Through the history: the amounts it wrote are no change made elsewhere
  // for the next save of the main screen.
  keys_ = std::make_unique<ScreenRecorder>("\"S2\" Enter Shift+F3 \"40\" F10 Esc");
  EditSalesPerson(nullptr);
  ASSERT_TRUE(Get("S2", &stored));
  EXPECT_EQ(stored.sales[0], 40) << keys_->All();
  EXPECT_EQ(Entries().size(), 3u) << "the main save only";
}

TEST_F(SalesPersonTest, ShiftF3IsNotBoundWhileATransactionCommandRuns) {
  SharedStateGet()->inTransactionCommand = 1;
  keys_ = std::make_unique<ScreenRecorder>("\"S3\" Enter Shift+F3 Esc Enter");
  EditSalesPerson(nullptr);
  SharedStateGet()->inTransactionCommand = 0;
  SalesPersonRec stored{};
  EXPECT_FALSE(Get("S3", &stored)) << keys_->All();
}

}  // namespace salespersontest

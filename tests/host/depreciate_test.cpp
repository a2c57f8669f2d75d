// Transactions > Depreciate Fixed Assets of vantrel: the asset typed on its
// screen, the run's date and range typed, F10, and the asset and an unposted
// "FA" transaction read back from the company.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/codekeys.h"
#include "core/filehandle.h"
#include "core/periods.h"
#include "hostprog.h"
#include "memberbytes.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"
#include "records/acctnumber.h"
#include "records/fixedasset_record.h"
#include "records/gltran_record.h"
#include "records/periodspref_record.h"
#include "run.h"

namespace depreciatetest {

class DepreciateMenu : public hostprog::CompanyTest {
 protected:
  DepreciateMenu() : CompanyTest("depr") {}

  // An account number in its stored form.
  static std::string Account(const char* number) {
    char stored[kAccountNumberSize] = {};
    AcctNumberPut(stored, number);
    return MemberBytes(stored);
  }
  // The last day of the company's period of today, the current one of a
  // company made today.
  int32_t CurrentPeriodEnd() {
    FileHandle h;
    EXPECT_EQ(h.OpenPath((company_ + "/ZORGNRL.DB").c_str()), 0);
    char key[256] = {};
    std::memcpy(key, kPrefKeyPeriods, sizeof kPrefKeyPeriods);
    PeriodsRec periods{};
    EXPECT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &periods, sizeof periods), 0);
    h.Close();
    int index = 0, nextYear = 0;
    if (!PeriodIndexOfDate(PkToday(), &index, &nextYear, &periods)) return 0;
    return periods.entries[index].endDate;
  }
};

// With the ledger and register on, a truck typed on Edit > Fixed Assets with
// the sample's vehicle, accumulated-depreciation and expense accounts, then
// depreciated for the current period: one month's share on the asset and an
// unposted "FA" transaction of its two lines; the books agree.
TEST_F(DepreciateMenu, ATypedAssetDepreciatedFromTheTransactionsMenuKeepsTheBooks) {
  const int32_t date = CurrentPeriodEnd();
  ASSERT_NE(date, 0);
  ASSERT_TRUE(LedgerOnLine());
  auto typedDate = [](int32_t ymd, bool longYear) {
    int year = 0, month = 0, day = 0;
    PkDateSplit(ymd, &year, &month, &day);
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%0*d", month, day, longYear ? 4 : 2, longYear ? year : year % 100);
    return std::string(text);
  };
  // Acquired two months before the period ends; straight line over 60
  // months (Enter on the method goes on to the life).
  const std::string asset = "Alt+E \"f\" \"TRUCK\" Enter \"Delivery truck\" Enter Enter \"" +
                            typedDate(PkDateAddMonths(date, -2), true) +
                            "\" Enter*5 Enter \"60\" Enter \"1530\" Enter \"1590\" Enter \"6600\" Enter \"12000\" F10 Esc";
  const testrun::Result typed = testrun::Run({Vantrel(), "--keys", asset, company_});
  ASSERT_EQ(typed.exitCode, 0) << typed.err;
  TagFixedAsset asTyped{};
  {
    const std::vector<TagFixedAsset> assets = All<TagFixedAsset>("ZORASST.DB");
    ASSERT_EQ(assets.size(), 1u) << typed.out;
    asTyped = assets[0];
    EXPECT_EQ(assets[0].status, kAssetOpen);
    EXPECT_EQ(assets[0].life, 60);
    EXPECT_DOUBLE_EQ(assets[0].cost, 12000);
    EXPECT_EQ(MemberBytes(assets[0].accumAccount), Account("1590")) << typed.out;
    EXPECT_EQ(MemberBytes(assets[0].expenseAccount), Account("6600")) << typed.out;
  }

  // The entry above the last one; the range is the asset's code, typed.
  const std::string script = "Alt+T End Up Enter \"" + typedDate(date, false) +
                             "\" Enter \"truck\" Enter \"truck\" Enter \"RUN1\" Enter F10 Enter";
  const testrun::Result r = testrun::Run({prog_ + "/vantrel", "--keys", script, company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;

  const std::vector<TagFixedAsset> assets = All<TagFixedAsset>("ZORASST.DB");
  ASSERT_EQ(assets.size(), 1u);
  EXPECT_DOUBLE_EQ(assets[0].accumulated, 200.00) << r.out;
  EXPECT_EQ(assets[0].lastDeprDate, date);

  std::vector<TagGLHeader> fa;
  for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB"))
    if (hostprog::Trim(h.journalCode, sizeof h.journalCode) == "FA") fa.push_back(h);
  ASSERT_EQ(fa.size(), 1u);
  EXPECT_EQ(fa[0].postedFlag, 'N');
  EXPECT_EQ(std::string(fa[0].reference), "RUN1");
  EXPECT_EQ(fa[0].transDate, date);
  // The expense account debited and accumulated depreciation credited.
  std::vector<std::pair<std::string, char>> lines;
  for (const TagLedgerDetail& d : All<TagLedgerDetail>("ZORGLTD.DB"))
    if (GLLineOf(d, GLTranKeyOf(&fa[0]))) {
      EXPECT_DOUBLE_EQ(d.amount, 200.00);
      lines.emplace_back(MemberBytes(d.account), d.side);
    }
  std::sort(lines.begin(), lines.end());
  const std::vector<std::pair<std::string, char>> expected = {{Account("1590"), 'C'}, {Account("6600"), 'D'}};
  EXPECT_EQ(lines, expected);
  EXPECT_BOOKS_AGREE(company_);

  // The same run again asks whether to depreciate the month once more; Enter
  // takes its No, and nothing more is written.
  const testrun::Result twice = testrun::Run({prog_ + "/vantrel", "--keys", script + " Enter", company_});
  EXPECT_EQ(twice.exitCode, 0) << twice.err;
  EXPECT_DOUBLE_EQ(All<TagFixedAsset>("ZORASST.DB").at(0).accumulated, 200.00) << twice.out;
  size_t runs = 0;
  for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB")) runs += hostprog::Trim(h.journalCode, sizeof h.journalCode) == "FA";
  EXPECT_EQ(runs, 1u) << twice.out;
  EXPECT_BOOKS_AGREE(company_);

  // Undone on the same screen: the asset is as typed again and a second
  // "FA" transaction reverses the first.
  const testrun::Result undone = testrun::Run(
      {Vantrel(), "--keys",
       "Alt+T End Up Enter \"" + typedDate(date, false) + "\" Enter \"truck\" Enter \"truck\" Enter \"UNDO1\" Enter \"Y\" F10 Enter",
       company_});
  EXPECT_EQ(undone.exitCode, 0) << undone.err;
  const std::vector<TagFixedAsset> after = All<TagFixedAsset>("ZORASST.DB");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_DOUBLE_EQ(after[0].accumulated, 0) << undone.out;
  EXPECT_EQ(after[0].lastDeprDate, 0);
  EXPECT_EQ(after[0].monthsRemaining, asTyped.monthsRemaining);
  std::vector<std::pair<std::string, char>> reversed;
  for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB"))
    if (hostprog::Trim(h.journalCode, sizeof h.journalCode) == "FA" && std::string(h.reference) == "UNDO1")
      for (const TagLedgerDetail& d : All<TagLedgerDetail>("ZORGLTD.DB"))
        if (GLLineOf(d, GLTranKeyOf(&h))) reversed.emplace_back(MemberBytes(d.account), d.side);
  std::sort(reversed.begin(), reversed.end());
  const std::vector<std::pair<std::string, char>> swapped = {{Account("1590"), 'D'}, {Account("6600"), 'C'}};
  EXPECT_EQ(reversed, swapped) << undone.out;
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace depreciatetest

// Transactions > Depreciate Fixed Assets of vantrel: the date and range typed, F10,
// and the asset and an unposted "FA" transaction read back from the company.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/filehandle.h"
#include "core/periods.h"
#include "hostprog.h"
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

TEST_F(DepreciateMenu, TheRunFromTheTransactionsMenuWritesTheAssetAndAnFATransaction) {
  const int32_t date = CurrentPeriodEnd();
  ASSERT_NE(date, 0);
  TagFixedAsset asset{};
  FixedAssetCodeForm(asset.code, "TRUCK");
  std::strcpy(asset.description, "Delivery truck");
  AcctNumberPut(asset.accumAccount, "1900");
  AcctNumberPut(asset.expenseAccount, "6100");
  asset.status = kAssetOpen;
  asset.method = kAssetStraightLine;
  asset.acquisitionDate = PkDateAddMonths(date, -2);
  asset.endDate = PkDateAddMonths(asset.acquisitionDate, 60);
  asset.life = 60;
  asset.monthsRemaining = 60;
  asset.cost = 12000;
  asset.depreciable = 12000;
  {
    FileHandle h;
    ASSERT_EQ(h.OpenPath((company_ + "/ZORASST.DB").c_str()), 0);
    ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, &asset, sizeof asset), 0);
  }

  int year = 0, month = 0, day = 0;
  PkDateSplit(date, &year, &month, &day);
  char typed[16];
  std::snprintf(typed, sizeof typed, "%02d%02d%02d", month, day, year % 100);
  // The entry above the last one; the range is the asset's code, typed.
  const std::string script = std::string("Alt+T End Up Enter \"") + typed +
                             "\" Enter \"truck\" Enter \"truck\" Enter \"RUN1\" Enter F10 Enter";
  const testrun::Result r = testrun::Run({prog_ + "/vantrel", "--keys", script, company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;

  const std::vector<TagFixedAsset> assets = All<TagFixedAsset>("ZORASST.DB");
  ASSERT_EQ(assets.size(), 1u);
  EXPECT_DOUBLE_EQ(assets[0].accumulated, 200.00) << r.out;
  EXPECT_EQ(assets[0].lastDeprDate, date);

  std::vector<TagGLHeader> fa;
  for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB"))
    if (std::strncmp(h.journalCode, "FA    ", 6) == 0) fa.push_back(h);
  ASSERT_EQ(fa.size(), 1u);
  EXPECT_EQ(fa[0].postedFlag, 'N');
  EXPECT_EQ(std::string(fa[0].reference), "RUN1");
  EXPECT_EQ(fa[0].transDate, date);
  int lines = 0;
  for (const TagLedgerDetail& d : All<TagLedgerDetail>("ZORGLTD.DB"))
    lines += GLLineOf(d, GLTranKeyOf(&fa[0]));
  EXPECT_EQ(lines, 2);
}

}  // namespace depreciatetest

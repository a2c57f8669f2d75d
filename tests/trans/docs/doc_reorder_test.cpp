// The re-order work file of a customer's earlier purchases: what the scan
// takes, its order, and the private folder that goes with it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "docs/doc_kinds.h"
#include "docs/doc_reorder.h"
#include "docs/doc_session.h"
#include "docs/doc_session_fixture.h"
#include "maint/product/product_screen.h"
#include "mastertyped.h"
#include "nexdb/nexdb.h"
#include "records/bipocode_record.h"
#include "records/companypref_record.h"
#include "fieldtypist.h"
#include "filenew.h"
#include "screens.h"
#include "settings/companyinfo.h"
#include "maint/bipocode/bipocode_screen.h"

namespace docreordertest {

class DocReorderTest : public docsessiontest::DocSessionFixture {
 protected:
  void SetUp() override {
    DocSessionFixture::SetUp();
    if (HasFatalFailure()) return;
    // The File > New company renamed on the company screen.
    CompanyRec company{};
    {
      fieldtypist::Typist keys({{1, "\"Reorder Co\" Enter"}}, "F10");
      EditCompanyId();
      ASSERT_TRUE(gnrlfile::Stored(kPrefKeyCompany, &company));
      ASSERT_STREQ(company.address.name, "Reorder Co") << keys.All();
    }
    for (const char* code : {"OLD", "NEW", "GONE", "OTHER", "BACK"})
      mastertyped::Product(code, {{kProdFieldDescription, std::string("Item ") + code},
                                  {kProdFieldPrice, "1"},
                                  {kProdFieldStandardCost, "1"},
                                  {kProdFieldAverageCost, "1"},
                                  {kProdFieldLastCost, "1"}});
    {
      // The billing code typed on its screen: not taxable, amount 25.00.
      ScreenRecorder typed(
          "\"FRT\" Enter \"Freight out\" Enter \"4500\" Enter \"N\" Enter \"Y\" Enter Enter \"25\" F10 Esc");
      EditBillCode(nullptr);
      ASSERT_EQ(All<BiPoCodeRec>(kBillingCodeFile).size(), 1u) << typed.All();
    }
    for (const char* code : {"C2", "C9"})
      mastertyped::Customer(code, {{kCVFieldName, code}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "T5"},
                                   {kCFieldTerms, "N30"}});
    Typed(kDocReceiving, "V1", Row("OLD", 5, 1) + Row("NEW", 5, 1) + Row("GONE", 5, 1) + Row("OTHER", 5, 1), "",
          "010224");
  }
  // The period of the given number made current on the company screen, F3
  // on its row, as the user moves on to the next month.
  static void PeriodCurrent(int number) { settingstyped::CurrentPeriod(number); }
  // The work file filled for the stored document self, opened on its window
  // as a user opens it: its rows, and its folder once the file has gone.
  std::vector<PurchaseHistoryRec> Filled(const TagBiPoHeader& self, int expected, std::string* folder) {
    std::vector<PurchaseHistoryRec> rows;
    OnWindow(kDocInvoice, self, [&] {
      ReorderHistoryFile work;
      ASSERT_EQ(work.Make(), 0);
      *folder = work.folder();
      EXPECT_TRUE(std::filesystem::is_directory(*folder));
      EXPECT_EQ(std::filesystem::status(*folder).permissions() & std::filesystem::perms::others_all,
                std::filesystem::perms::none);
      EXPECT_EQ(DocReorderHistoryFill(S(), work.handle()), expected);
      rows = Rows(work.handle());
    });
    return rows;
  }
  static std::vector<PurchaseHistoryRec> Rows(int16_t work) {
    std::vector<PurchaseHistoryRec> out;
    NxSetDefaults(work, 0, -1);
    char key[nx::kMaxKeyLength] = {};
    PurchaseHistoryRec r{};
    for (int st = NxRead(nx::kOpGetFirst, work, key, &r, sizeof r); st == 0;
         st = NxRead(nx::kOpGetNext, work, key, &r, sizeof r))
      out.push_back(r);
    return out;
  }
};

TEST_F(DocReorderTest, TakesTheCustomersOtherLiveInvoicesNewestFirst) {
  Typed(kDocInvoice, "C1", Row("OLD", 2, 10), "", "010124");
  PeriodCurrent(3);
  Typed(kDocInvoice, "C1",
        Row("NEW", 1, 9.5) + "\"C FRT\" Enter Enter " + DocSessionFixture::Typed("25") +
            " End \"D\" Enter \"Handle with care\" End ",
        "", "030124");
  PeriodCurrent(4);
  const TagBiPoHeader gone = Typed(kDocInvoice, "C1", Row("GONE", 1, 1), "", "040124");
  Changed(kDocInvoice, gone, "", "F6 Enter");
  ASSERT_EQ(OnFile(gone).deleted, 'Y');
  Typed(kDocInvoice, "C2", Row("OTHER", 1, 1), "", "040124");
  PeriodCurrent(5);
  Typed(kDocSalesReturn, "C1", Row("BACK", 1, 1), "", "050124");
  PeriodCurrent(6);
  const TagBiPoHeader self = Typed(kDocInvoice, "C1", Row("SRV", 1, 1), "", "060124");

  std::string folder;
  const std::vector<PurchaseHistoryRec> rows = Filled(self, 3, &folder);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].docDate, 20240301) << "newest first";
  EXPECT_EQ(rows[2].docDate, 20240101);
  EXPECT_EQ(std::string(rows[2].itemCode).rfind("OLD", 0), 0u);
  EXPECT_STREQ(rows[2].itemType, "Product");
  EXPECT_DOUBLE_EQ(rows[2].quantity, 2);
  EXPECT_DOUBLE_EQ(rows[2].unitPrice, 10);
  bool code = false;
  for (const PurchaseHistoryRec& r : rows) code = code || std::string(r.itemType) == "Billing Code";
  EXPECT_TRUE(code);
  EXPECT_FALSE(std::filesystem::exists(folder)) << "the folder goes with the file";
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(DocReorderTest, ACustomerWithoutEarlierInvoicesGetsNothingAndNothingIsLeft) {
  const TagBiPoHeader self = Typed(kDocInvoice, "C9", Row("SRV", 1, 1), "", "010224");
  std::string folder;
  EXPECT_TRUE(Filled(self, 0, &folder).empty());
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace docreordertest

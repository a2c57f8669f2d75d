// The re-order work file of a customer's earlier purchases: what the scan
// takes, its order, and the private folder that goes with it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "builders.h"
#include "docs/doc_company.h"
#include "docs/doc_kinds.h"
#include "docs/doc_reorder.h"
#include "docs/doc_session.h"
#include "nexdb/nexdb.h"

namespace docreordertest {

class DocReorderTest : public DocCompany {
 protected:
  void SetUp() override { DocSetUp(); }
  // The work file filled for the document self: its rows, and its folder
  // once the file has gone.
  std::vector<PurchaseHistoryRec> Filled(const TagBiPoHeader& self, int expected, std::string* folder) {
    DocSession s;
    s.kind = kDocInvoice;
    EXPECT_TRUE(DocFileSetOpen(kDocInvoice, &s.files));
    s.header = self;
    ReorderHistoryFile work;
    EXPECT_EQ(work.Make(), 0);
    *folder = work.folder();
    EXPECT_TRUE(std::filesystem::is_directory(*folder));
    EXPECT_EQ(std::filesystem::status(*folder).permissions() & std::filesystem::perms::others_all,
              std::filesystem::perms::none);
    EXPECT_EQ(DocReorderHistoryFill(s, work.handle()), expected);
    return Rows(work.handle());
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
  DocStoreDated(kDocInvoice, "100", "C1", 20260101, {{.item = "OLD", .qty = 2, .price = 10}});
  DocStoreDated(kDocInvoice, "101", "C1", 20260301,
        {{.item = "NEW", .qty = 1, .price = 9.5}, {.item = "FRT", .price = 25, .kind = kLineCode},
         {.item = "", .kind = kLineDescription}});
  DocStoreDated(kDocInvoice, "102", "C1", 20260401, {{.item = "GONE", .qty = 1, .price = 1}}, 'Y');
  DocStoreDated(kDocInvoice, "103", "C2", 20260401, {{.item = "OTHER", .qty = 1, .price = 1}});
  DocStoreDated(kDocSalesReturn, "104", "C1", 20260501, {{.item = "BACK", .qty = 1, .price = 1}});
  const TagBiPoHeader self =
      DocStoreDated(kDocInvoice, "105", "C1", 20260601, {{.item = "SELF", .qty = 1, .price = 1}});

  std::string folder;
  const std::vector<PurchaseHistoryRec> rows = Filled(self, 3, &folder);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].docDate, 20260301) << "newest first";
  EXPECT_EQ(rows[2].docDate, 20260101);
  EXPECT_EQ(std::string(rows[2].itemCode).rfind("OLD", 0), 0u);
  EXPECT_STREQ(rows[2].itemType, "Product");
  EXPECT_DOUBLE_EQ(rows[2].quantity, 2);
  EXPECT_DOUBLE_EQ(rows[2].unitPrice, 10);
  bool code = false;
  for (const PurchaseHistoryRec& r : rows) code = code || std::string(r.itemType) == "Billing Code";
  EXPECT_TRUE(code);
  EXPECT_FALSE(std::filesystem::exists(folder)) << "the folder goes with the file";
}

TEST_F(DocReorderTest, ACustomerWithoutEarlierInvoicesGetsNothingAndNothingIsLeft) {
  const TagBiPoHeader self =
      DocStoreDated(kDocInvoice, "200", "C9", 20260601, {{.item = "SELF", .qty = 1, .price = 1}});
  std::string folder;
  EXPECT_TRUE(Filled(self, 0, &folder).empty());
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace docreordertest

// The gathered products of a master-item range with their consolidated
// stock, the stock committed by an invoice typed on the document window
// (saved, not posted).
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/codekeys.h"
#include "../../../trans/docs/doc_keys.h"
#include "../masteritem/masteritem_fixture.h"
#include "bookscheck.h"
#include "docs/doc_header.h"
#include "docs/doc_kinds.h"
#include "docs/doc_session.h"
#include "fieldtypist.h"
#include "lookupfolder.h"
#include "maint/masteritem/masteritem.h"
#include "maint/product/product_screen.h"
#include "mastertyped.h"
#include "records/doc_record.h"
#include "records/product_record.h"
#include "screens.h"
#include "settingstyped.h"

namespace masteritemquerytest {

// Builds a company's masters, stock and one saved invoice by typing on the screens, then checks
// CMasterItem against the resulting files. QueryMasterItems gathers the products by master code
// range and the warehouse bounds set before it; the walking, indexing and consolidating calls then
// work on that gathered list, so a query has to come first. TearDown compares the books before the
// base class's own TearDown runs, unless the test already failed fatally.
class MasterItemQuery : public lookuptest::NewCompany {
 protected:
  void TearDown() override {
    if (!HasFatalFailure()) EXPECT_BOOKS_AGREE(dir_);
    NewCompany::TearDown();
  }
};

TEST_F(MasterItemQuery, TakesTheRangeSkipsInactiveAndConsolidates) {
  masteritemfixture::Warehouses({"W1", "W2", "W3", "W4"});
  masteritemfixture::Master("AA", "Hats", {{"AA-W1", "W1"}});
  masteritemfixture::Master("AB", "Shirts", {{"AB-W1", "W1"}, {"AB-W2", "W2"}, {"AB-W3", "W3"}, {"AB-W4", "W4"}});
  masteritemfixture::Master("AC", "Socks", {{"AC-W1", "W1"}});
  mastertyped::Product("P9", {});
  // One unit cost throughout keeps the later sums easy to trace. AA-W1 is stocked too, so a
  // product wrongly gathered from below the range would change the totals.
  for (const auto& [code, quantity] : {std::pair{"AA-W1", "10"}, {"AB-W1", "10"}, {"AB-W2", "5"}, {"AB-W3", "7"}})
    mastertyped::Stock(code, quantity, "10");
  for (const char* code : {"AC-W1", "P9"}) mastertyped::Stock(code, "1", "1");
  {
    // AB-W4 lies outside W1 to W2, so its inactive flag first matters in the later query that
    // starts at AB without an end.
    fieldtypist::Typist typed("\"AB-W4\" Enter", {{kProdFieldInactive, "\"Y\""}}, "F10 Esc");
    ProductScreen screen;
    screen.Run(nullptr);
    EXPECT_EQ(typed.Missed(), "") << typed.All();
  }
  // Two AB-W2 committed: an invoice of them saved and not posted.
  settingstyped::FormNumbering('I', kDocumentTypeInvoice, 'Y', 100);
  Party(true, "C100");
  {
    fieldtypist::Typist keys({{kHfNumber, "\"INV1\" Enter"}, {kHfDate, "\"031524\" Enter"}, {kHfParty, "\"C100\" Enter"}},
                             "F10 " + dockeys::Row("AB-W2", 2) + " F10 F10 Esc Esc");
    EXPECT_EQ(DocEntrySession(kDocInvoice, {}), 1);
    ASSERT_EQ(keys.Missed(), "") << keys.All();
  }
  for (const TagProduct& p : All<TagProduct>(kProductFile))
    if (MemberBytes(p.code) == ItemCodeBytes("AB-W2")) {
      // The available quantity checked further down is derived from these two figures: saving the
      // invoice commits 2 and leaves the 5 on hand untouched.
      ASSERT_DOUBLE_EQ(p.quantityCommitted, 2);
      ASSERT_DOUBLE_EQ(p.quantityOnHand, 5);
    }

  CMasterItem item;
  item.SetWhFrom("W1");
  item.SetWhTo("W2");
  ASSERT_EQ(item.QueryMasterItems(nullptr, "AB", "AB"), 2);
  char w1[kItemCodeSize] = {}, w2[kItemCodeSize] = {};
  ItemCodeForm(w1, "AB-W1");
  ItemCodeForm(w2, "AB-W2");
  EXPECT_STREQ(item.GetFirstProd()->code, w1);
  EXPECT_STREQ(item.GetNextProd()->code, w2);
  // Indexes start at 0, so 1 is AB-W2: 5 on hand less 2 committed gives 3.
  EXPECT_EQ(item.GetChildProd(1)->quantityAvailable, 3) << "on hand less committed";
  EXPECT_EQ(item.GetNextProd(), nullptr);
  // The count used as an index is one past the last product and gives null.
  EXPECT_EQ(item.GetChildProd(item.QueryGetCount()), nullptr);

  // Over AB-W1 and AB-W2: 10 + 5 = 15 on hand, 100 + 50 = 150 in value, and 150 / 15 = 10 on
  // average. On hand is summed without taking off the committed 2.
  EXPECT_EQ(item.ConsolidateSubitems(), 2);
  EXPECT_EQ(item.pProd()->quantityOnHand, 15);
  EXPECT_EQ(item.GetProductCurBal(), 150);
  EXPECT_DOUBLE_EQ(item.GetProductAvg(), 10.0);

  item.SetWhFrom("");
  item.SetWhTo("");
  EXPECT_EQ(item.QueryMasterItems(nullptr, "AB", ""), 4) << "AB-W1..W3 and AC; no end, inactive skipped";
  EXPECT_EQ(item.QueryMasterItems(nullptr, "AX", "AZ"), 0);
  // A query without a match replaces the previous four products, leaving no old list behind.
  EXPECT_EQ(item.QueryGetCount(), 0);
}

}  // namespace masteritemquerytest

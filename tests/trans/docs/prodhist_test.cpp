// The rebuild of the products' history base over receivings and purchase
// returns typed on their windows: what stays unposted is taken out of the
// quantity and value on hand.
#include <gtest/gtest.h>

#include <string>

#include "core/codekeys.h"
#include "doc_session_fixture.h"
#include "mastertyped.h"
#include "posting/documents/prodhist.h"
#include "records/systempref_record.h"

namespace prodhisttest {

class ProdHist : public docsessiontest::DocSessionFixture {
 protected:
  void SetUp() override {
    DocSessionFixture::SetUp();
    if (HasFatalFailure()) return;
    Create({kProductHistoryFile});
    SystemOptions({{kSysOptProductHistory, 'Y'}});
    mastertyped::Product("BOLT", {{kProdFieldDescription, "Bolt"}, {kProdFieldLastCost, "10"}});
    mastertyped::Product("NUT", {{kProdFieldDescription, "Nut"}, {kProdFieldLastCost, "2"}});
    ProgramDate("01202024");
  }
  // A receiving typed on its window and marked posted.
  void PostedReceiving(const std::string& rows) {
    MarkedPosted(Typed(kDocReceiving, "V1", rows, "", "012024"), kDocReceiving);
  }
  TagProduct Get(const char* code) {
    char key[kItemCodeSize];
    ItemCodeForm(key, code);
    return ReadBack<TagProduct>(kProductFile, key, sizeof key);
  }
};

// The base is what each product held before the documents still unposted:
// the posted receivings' stock, and not the deleted one's.
TEST_F(ProdHist, RebuildTakesUnpostedReceivingsOutOfTheBase) {
  PostedReceiving(Row("BOLT", 15));
  PostedReceiving(Row("NUT", 10));
  // At their last costs, 10.00 and 2.00.
  ASSERT_DOUBLE_EQ(Get("BOLT").inventoryValue, 150.0);
  ASSERT_DOUBLE_EQ(Get("NUT").inventoryValue, 20.0);
  Typed(kDocReceiving, "V1", Row("BOLT", 5), "", "012024");
  Typed(kDocPurchaseReturn, "V1", Row("NUT", 2), "", "012024");
  Typed(kDocReceiving, "V1", Row("SRV", 100), "", "012024");  // not a stocked line
  // A receiving deleted on its window: its stock went back.
  const TagBiPoHeader gone = Typed(kDocReceiving, "V1", Row("BOLT", 100), "", "012024");
  Changed(kDocReceiving, gone, "", "F6 Enter");
  ASSERT_DOUBLE_EQ(Get("BOLT").quantityOnHand, 20.0);
  ASSERT_DOUBLE_EQ(Get("NUT").quantityOnHand, 8.0);
  ASSERT_DOUBLE_EQ(Get("BOLT").inventoryValue, 200.0);
  ASSERT_DOUBLE_EQ(Get("NUT").inventoryValue, 16.0);

  EXPECT_EQ(ProdHistBaseRebuild(), 0);
  TagProduct bolt = Get("BOLT"), nut = Get("NUT");
  EXPECT_DOUBLE_EQ(bolt.historyBaseQuantity, 15.0);
  EXPECT_DOUBLE_EQ(bolt.historyBaseValue, 150.0);
  EXPECT_DOUBLE_EQ(nut.historyBaseQuantity, 10.0);
  EXPECT_DOUBLE_EQ(nut.historyBaseValue, 20.0);
  EXPECT_DOUBLE_EQ(bolt.quantityOnHand, 20.0);
}

}  // namespace prodhisttest

// The rebuild of the products' history base over receivings and purchase
// returns typed on their windows: what stays unposted is taken out of the
// quantity and value on hand.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/codekeys.h"
#include "doc_session_fixture.h"
#include "mastertyped.h"
#include "fieldtypist.h"
#include "records/systempref_record.h"
#include "syspreftyped.h"

namespace prodhisttest {

class ProdHist : public docsessiontest::DocSessionFixture {
 protected:
  void SetUp() override {
    DocSessionFixture::SetUp();
    if (HasFatalFailure()) return;
    Create({kProductHistoryFile});
    mastertyped::Product("BOLT", {{kProdFieldDescription, "Bolt"}, {kProdFieldLastCost, "10"}});
    mastertyped::Product("NUT", {{kProdFieldDescription, "Nut"}, {kProdFieldLastCost, "2"}});
    ProgramDate("01202024");
  }
  // A receiving typed on its window and marked posted as an older file
  // holds one: no run of this program marks a document posted.
  void PostedReceiving(const std::string& rows) {
    MarkedPosted(Typed(kDocReceiving, "V1", rows, "", "012024"), kDocReceiving);
  }
  // BOLT received and once more then deleted on its window, NUT partly
  // returned, a service line received: BOLT 5 more on hand at 10.00, NUT 2
  // fewer at 2.00.
  void LaterDocuments() {
    const TagProduct bolt = Get("BOLT"), nut = Get("NUT");
    Typed(kDocReceiving, "V1", Row("BOLT", 5), "", "012024");
    Typed(kDocPurchaseReturn, "V1", Row("NUT", 2), "", "012024");
    Typed(kDocReceiving, "V1", Row("SRV", 100), "", "012024");  // not a stocked line
    const TagBiPoHeader gone = Typed(kDocReceiving, "V1", Row("BOLT", 100), "", "012024");
    Changed(kDocReceiving, gone, "", "F6 Enter");
    ASSERT_DOUBLE_EQ(Get("BOLT").quantityOnHand, bolt.quantityOnHand + 5);
    ASSERT_DOUBLE_EQ(Get("NUT").quantityOnHand, nut.quantityOnHand - 2);
    ASSERT_DOUBLE_EQ(Get("BOLT").inventoryValue, bolt.inventoryValue + 50);
    ASSERT_DOUBLE_EQ(Get("NUT").inventoryValue, nut.inventoryValue - 4);
  }
  // Product history (on in a new company) switched off and on again on
  // System Preferences, each question answered Yes: switching on rebuilds
  // the base.
  void HistorySwitchedOn() {
    for (const auto& [value, answers] : {std::pair<char, const char*>{'N', " Enter"}, {'Y', " Enter Enter"}}) {
      const int field = syspreftyped::OptionField(kSysOptProductHistory);
      fieldtypist::Typist keys({{field, std::string("\"") + value + "\" Enter"}}, std::string("F10") + answers);
      EXPECT_EQ(EditSystemPref(), 0);
      EXPECT_EQ(keys.Missed(), "") << keys.All();
      ASSERT_EQ(syspreftyped::Stored().options[kSysOptProductHistory], value) << keys.All();
    }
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
  LaterDocuments();
  if (HasFatalFailure()) return;

  HistorySwitchedOn();
  TagProduct bolt = Get("BOLT"), nut = Get("NUT");
  EXPECT_DOUBLE_EQ(bolt.historyBaseQuantity, 15.0);
  EXPECT_DOUBLE_EQ(bolt.historyBaseValue, 150.0);
  EXPECT_DOUBLE_EQ(nut.historyBaseQuantity, 10.0);
  EXPECT_DOUBLE_EQ(nut.historyBaseValue, 20.0);
  EXPECT_DOUBLE_EQ(bolt.quantityOnHand, 20.0);
}

// The same documents as the window saves them: none is posted, so the base
// holds none of them (nor the deleted receiving), and the books agree.
TEST_F(ProdHist, RebuildOverDocumentsSavedOnTheirWindows) {
  Typed(kDocReceiving, "V1", Row("BOLT", 15), "", "012024");
  Typed(kDocReceiving, "V1", Row("NUT", 10), "", "012024");
  LaterDocuments();
  if (HasFatalFailure()) return;

  HistorySwitchedOn();
  for (const char* code : {"BOLT", "NUT"}) {
    const TagProduct p = Get(code);
    EXPECT_DOUBLE_EQ(p.historyBaseQuantity, 0.0) << code;
    EXPECT_DOUBLE_EQ(p.historyBaseValue, 0.0) << code;
  }
  EXPECT_DOUBLE_EQ(Get("BOLT").quantityOnHand, 20.0);
  EXPECT_DOUBLE_EQ(Get("NUT").quantityOnHand, 8.0);
}

}  // namespace prodhisttest

// The rebuild of the products' history base over receivings and purchase
// returns typed on their windows: what stays unposted is taken out of the
// quantity and value on hand.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "bookscheck.h"
#include "core/codekeys.h"
#include "doc_session_fixture.h"
#include "mastertyped.h"
#include "fieldtypist.h"
#include "records/prodtran_record.h"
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

// Stock typed as a beginning balance writes a movement row; switching
// history off and on again makes that stock the base and keeps the row. The
// movements after it, a beginning balance and a receiving (an invoice holds
// its stock, it moves none), leave books that agree, and a quantity off by
// one is still found.
TEST_F(ProdHist, BooksAgreeAfterHistoryIsSwitchedOnAgain) {
  ASSERT_DOUBLE_EQ(mastertyped::Stock("BOLT", "7", "10").quantityOnHand, 7.0);
  HistorySwitchedOn();
  ASSERT_DOUBLE_EQ(Get("BOLT").historyBaseQuantity, 7.0);
  ASSERT_DOUBLE_EQ(mastertyped::Stock("NUT", "5", "2").quantityOnHand, 5.0);
  Typed(kDocReceiving, "V1", Row("BOLT", 20), "", "012024");
  Typed(kDocInvoice, "C1", Row("BOLT", 4, 25), "", "012024");
  ASSERT_EQ(All<ProdTranRec>(kProductHistoryFile).size(), 2u);
  ASSERT_DOUBLE_EQ(Get("BOLT").quantityOnHand, 27.0);
  EXPECT_BOOKS_AGREE(dir_);

  // Each fault planted into the product record and taken back: BOLT off by
  // one, and NUT without the beginning balance typed after the switch.
  const struct {
    const char* code;
    double onHand;
  } planted[] = {{"BOLT", 28}, {"NUT", 0}};
  for (const auto& p : planted) {
    FileHandle products = company::Opened(kProductFile);
    TagProduct stored{};
    char key[nx::kMaxKeyLength] = {};
    ItemCodeForm(key, p.code);
    ASSERT_EQ(NxRead(nx::kOpGetEqual, products.get(), key, &stored, sizeof stored), 0);
    TagProduct changed = stored;
    changed.quantityOnHand = p.onHand;
    ASSERT_EQ(NxWrite(nx::kOpUpdate, products.get(), nullptr, &changed, sizeof changed), 0);  // planted fault
    const auto finding = books::BooksCheck(dir_);
    ASSERT_EQ(NxWrite(nx::kOpUpdate, products.get(), nullptr, &stored, sizeof stored), 0);
    ASSERT_TRUE(finding.has_value()) << p.code;
    EXPECT_EQ(finding->file, "ZORPROD.DB") << finding->Text();
    EXPECT_EQ(finding->record, std::string("product ") + p.code) << finding->Text();
  }
}

}  // namespace prodhisttest

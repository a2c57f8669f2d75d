// The product-history pick list over a real ZORPRTD, its rows written by
// inventory transactions typed in a company made by File > New.
#include <gtest/gtest.h>

#include <string>

#include "lookups/flytranp.h"
#include "lookupfolder.h"
#include "records/prodtran_record.h"
#include "transmenu.h"
#include "zormenu.h"

using lookuptest::At;
using lookuptest::History;

namespace {

// Four products whose stock is raised by inventory transactions typed on
// their screen, out of product order: numbers 1, 2, 3 and (after the
// counter was raised on System Preferences) 10.
class TranP : public lookuptest::NewCompany {
 protected:
  void SetUp() override {
    NewCompany::SetUp();
    if (HasFatalFailure()) return;
    h_ = NewCompany::Open(kProductHistoryFile);
  }
  void FourTransactions() {
    for (const char* code : {"AXLE", "BOLT", "GADGET", "WIDGET"})
      mastertyped::Product(code, {{kProdFieldDescription, code}, {kProdFieldLastCost, "1"}});
    const struct {
      const char* item;
      const char* date;
      const char* quantity;
      const char* cost;
    } typed[] = {{"GADGET", "030124", "1", "12.50"}, {"BOLT", "031024", "100", "0.07"}, {"WIDGET", "030524", "2", "15.00"},
                 {"AXLE", "030224", "4", "20.00"}};
    for (const auto& t : typed) {
      if (std::string(t.item) == "AXLE") settingstyped::JournalCounter('I', 15, 1, 9);
      ScreenRecorder keys(std::string("Enter \"") + t.date + "\" Enter \"I\" Enter \"" + t.item + "\" Enter Enter \"R1\" Enter \"" +
                          t.quantity + "\" Enter \"" + t.cost + "\" Enter \"6000\" Enter F10 Esc");
      SharedStateGet()->command = kCmdInventoryTransactions;
      EXPECT_EQ(TransMenuDispatch(""), 0);
    }
    ASSERT_EQ(All<ProdTranRec>(kProductHistoryFile).size(), 4u);
  }
  int16_t KeyPath() {
    int16_t path = -1, lock = -1;
    NxGetDefaults(h_, &path, &lock);
    return path;
  }
  uint32_t Position() {
    uint32_t p = 0;
    EXPECT_EQ(NxPosition(nx::kOpGetPosition, h_, &p), 0);
    return p;
  }
  bool Run(const std::string& script, const char* start = nullptr, int keep = 0) {
    recorder_ = std::make_unique<ScreenRecorder>(script);
    return FlyTranP(start, keep, h_, out_, 4, 9, 13, 75);
  }
  History Out() const { return History(out_); }
  // The record the file stands on, read by get-next on the handle's path
  // from there.
  std::string NextTranNo() {
    uint8_t rec[lookuptest::kHistoryLength];
    char key[255];
    EXPECT_EQ(NxRead(nx::kOpGetNext, h_, key, rec, sizeof rec), 0);
    return History(rec).TranNo();
  }
  // A transaction number as stored: right-aligned in ten characters.
  static std::string N(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%10d", n);
    return text;
  }

  int16_t h_ = 0;
  uint8_t out_[lookuptest::kHistoryLength] = {};
  std::unique_ptr<ScreenRecorder> recorder_;
};

TEST_F(TranP, ListsInTransactionOrderSearchesAndReturnsTheChoice) {
  FourTransactions();
  NxSetDefaults(h_, 0, -1);
  ASSERT_TRUE(Run("\"2\" Enter"));
  EXPECT_EQ(Out().TranNo(), N(2));
  EXPECT_EQ(Out().Code(), "BOLT");

  const std::string& first = recorder_->Seen().at(0);
  EXPECT_NE(first.find("Product History - FlyTranP"), std::string::npos) << first;
  for (const char* heading : {"Transaction", "Date", "Reference", "Product Code", "Quantity"})
    EXPECT_NE(first.find(heading), std::string::npos) << heading << "\n" << first;
  EXPECT_NE(first.find("03/01/2024"), std::string::npos) << first;
  // Numbers 1, 2, 3 and 10 were dated 1, 10, 5 and 2 March.
  EXPECT_LT(At(first, "03/01/2024"), At(first, "03/10/2024"));
  EXPECT_LT(At(first, "03/10/2024"), At(first, "03/05/2024"));
  EXPECT_LT(At(first, "03/05/2024"), At(first, "03/02/2024"));
  // F5, F8 and F9 are taken off; F6 and Shift+F9 stay.
  EXPECT_NE(first.find("F6 Delete"), std::string::npos) << first;
  EXPECT_EQ(first.find("F5 LookUp"), std::string::npos);
  EXPECT_EQ(first.find("F8 Add"), std::string::npos);
  EXPECT_EQ(first.find("F9 Edit"), std::string::npos);
  EXPECT_NE(recorder_->Seen().back().find("Search: 2"), std::string::npos);

  EXPECT_EQ(KeyPath(), 0) << "the key path is put back";
  EXPECT_EQ(NextTranNo(), N(1)) << "the file stands on BOLT: on key 0 GADGET's number 1 follows";
  EXPECT_TRUE(corefiles::Reports().empty());
}

TEST_F(TranP, WideListScrollsSideways) {
  FourTransactions();
  EXPECT_FALSE(Run("Right*3 Esc"));
  ASSERT_EQ(recorder_->Waits(), 4u);
  EXPECT_FALSE(recorder_->Seen()[0].find("Amount") != std::string::npos) << "beyond the window's width";
  EXPECT_NE(recorder_->Seen()[3].find("Amount"), std::string::npos) << recorder_->All();
  EXPECT_NE(recorder_->Seen()[3].find("30.00"), std::string::npos);
}

TEST_F(TranP, StartTextOpensTheListThere) {
  FourTransactions();
  ASSERT_TRUE(Run("Enter", "3"));
  EXPECT_EQ(Out().TranNo(), N(3));
  ASSERT_TRUE(Run("Down Enter", "4"));
  EXPECT_EQ(Out().TranNo(), N(10)) << "4 starts on the next greater number";
  ASSERT_TRUE(Run("Enter", "   "));
  EXPECT_EQ(Out().TranNo(), N(1)) << "a blank start text starts on the first row";
}

TEST_F(TranP, KeepPositionLeavesTheFileWhereItWas) {
  FourTransactions();
  NxSetDefaults(h_, 0, -1);
  uint8_t rec[lookuptest::kHistoryLength];
  char key[255] = "BOLT";
  ASSERT_EQ(NxRead(nx::kOpGetGreaterOrEqual, h_, key, rec, sizeof rec), 0);
  const uint32_t before = Position();

  EXPECT_FALSE(Run("Down*3 Esc", nullptr, 1));
  EXPECT_EQ(Position(), before);
  EXPECT_EQ(NextTranNo(), N(1)) << "BOLT is followed by GADGET on key 0";

  ASSERT_EQ(NxRead(nx::kOpGetGreaterOrEqual, h_, key, rec, sizeof rec), 0);
  EXPECT_TRUE(Run("End Enter", nullptr, 1));
  EXPECT_EQ(Out().TranNo(), N(10));
  EXPECT_EQ(Position(), before) << "kept even after a choice";
  EXPECT_EQ(KeyPath(), 0);
}

TEST_F(TranP, WithoutKeepPositionTheFileStandsOnTheChoice) {
  FourTransactions();
  ASSERT_TRUE(Run("Down*2 Enter"));
  EXPECT_EQ(Out().TranNo(), N(3));
  NxSetDefaults(h_, 3, -1);
  EXPECT_EQ(NextTranNo(), N(10));
}

TEST_F(TranP, SwitchSortListsByProductCode) {
  FourTransactions();
  NxSetDefaults(h_, 2, -1);
  ASSERT_TRUE(Run("Down Shift+F9 Enter"));
  EXPECT_EQ(recorder_->Beeps(), 0);
  EXPECT_EQ(Out().TranNo(), N(2)) << "the row stays highlighted in the new order";
  const std::string& after = recorder_->Seen().back();
  EXPECT_LT(At(after, "AXLE"), At(after, "BOLT")) << recorder_->All();
  EXPECT_LT(At(after, "BOLT"), At(after, "GADGET"));
  EXPECT_EQ(KeyPath(), 2);
}

TEST_F(TranP, NoListWhenTheColumnsCannotBeRead) {
  FourTransactions();
  // A program folder without the column dictionary.
  const std::string base = BasePath();
  ASSERT_EQ(PathsSet(dir_.c_str(), dir_.c_str(), base.c_str()), 0);
  EXPECT_FALSE(Run("Enter"));
  EXPECT_EQ(recorder_->Waits(), 0u) << "no list was shown";
  EXPECT_FALSE(corefiles::Reports().empty()) << "the dictionary failure is reported";
}

TEST_F(TranP, EmptyFileLeavesWithNothingChosen) {
  EXPECT_FALSE(Run("Enter Esc"));
  EXPECT_TRUE(corefiles::Reports().empty());
}

}  // namespace

// The product-history pick list over a real ZORPRTD, its rows written by
// inventory transactions typed in a company made by File > New.
#include <gtest/gtest.h>

#include <string>

#include "lookups/flytranp.h"
#include "lookupfolder.h"

using lookuptest::At;
using lookuptest::History;
using lookuptest::HistoryFolder;
using lookuptest::TranNumber;

namespace {

// Runs FlyTranP on scripted keys over a product-history file and checks the record handed back,
// the screens drawn, the key path and where the handle stands afterwards. A test first fills the
// file or leaves it empty, may choose a key path on h_, then calls Run, and only then reads Out or
// NextTranNo. The list and the checks share one handle, so any read a test makes between them
// moves the position under test.
class TranP : public HistoryFolder {
 protected:
  bool Run(const std::string& script, const char* start = nullptr, int keep = 0) {
    // The recorder is a member so that its screens can still be read after the call. out_ is not
    // cleared between runs, so Out means something only after a run that returned true.
    recorder_ = std::make_unique<ScreenRecorder>(script);
    return FlyTranP(start, keep, h_.get(), out_, 4, 9, 13, 75);
  }
  History Out() const { return History(out_); }
  // The record the file stands on, read by get-next on the handle's path
  // from there.
  std::string NextTranNo() {
    // Get-next moves the handle, so a Position wanted for comparison must be taken before this. On
    // the last record of the path the status is not 0 and the expectation fails.
    uint8_t rec[lookuptest::kHistoryLength];
    char key[255];
    EXPECT_EQ(NxRead(nx::kOpGetNext, h_.get(), key, rec, sizeof rec), 0);
    return History(rec).TranNo();
  }

  uint8_t out_[lookuptest::kHistoryLength] = {};
  std::unique_ptr<ScreenRecorder> recorder_;
};

TEST_F(TranP, ListsInTransactionOrderSearchesAndReturnsTheChoice) {
  FourTransactions();
  // Key 0 is the caller's path here; the checks at the end look for it again and read on along it.
  NxSetDefaults(h_.get(), 0, -1);
  ASSERT_TRUE(Run("\"2\" Enter"));
  EXPECT_EQ(Out().TranNo(), TranNumber(2));
  EXPECT_EQ(Out().Code(), "BOLT");

  // One screen is kept for each wait for a key, so the first shows the list before the 2 is typed.
  const std::string& first = recorder_->Seen().at(0);
  EXPECT_NE(first.find("Product History - FlyTranP"), std::string::npos) << first;
  for (const char* heading : {"Transaction", "Date", "Reference", "Product Code", "Quantity"})
    EXPECT_NE(first.find(heading), std::string::npos) << heading << "\n" << first;
  EXPECT_NE(first.find("03/01/2024"), std::string::npos) << first;
  // Numbers 1, 2, 3 and 10 were dated 1, 10, 5 and 2 March.
  EXPECT_LT(At(first, "03/01/2024"), At(first, "03/10/2024"));
  // The dates are out of order, so these rows can only be sorted by number; 10 comes after 3,
  // which plain text order would not give.
  EXPECT_LT(At(first, "03/10/2024"), At(first, "03/05/2024"));
  EXPECT_LT(At(first, "03/05/2024"), At(first, "03/02/2024"));
  // F5, F8 and F9 are taken off; F6 and Shift+F9 stay.
  EXPECT_NE(first.find("F6 Delete"), std::string::npos) << first;
  EXPECT_EQ(first.find("F5 LookUp"), std::string::npos);
  EXPECT_EQ(first.find("F8 Add"), std::string::npos);
  EXPECT_EQ(first.find("F9 Edit"), std::string::npos);
  EXPECT_NE(recorder_->Seen().back().find("Search: 2"), std::string::npos);

  EXPECT_EQ(KeyPath(), 0) << "the key path is put back";
  EXPECT_EQ(NextTranNo(), TranNumber(1)) << "the file stands on BOLT: on key 0 GADGET's number 1 follows";
  EXPECT_TRUE(corefiles::Reports().empty());
}

TEST_F(TranP, WideListScrollsSideways) {
  FourTransactions();
  EXPECT_FALSE(Run("Right*3 Esc"));
  // Three Rights and the Esc make four waits, so screen 3 is the one after the third Right.
  ASSERT_EQ(recorder_->Waits(), 4u);
  EXPECT_FALSE(recorder_->Seen()[0].find("Amount") != std::string::npos) << "beyond the window's width";
  EXPECT_NE(recorder_->Seen()[3].find("Amount"), std::string::npos) << recorder_->All();
  EXPECT_NE(recorder_->Seen()[3].find("30.00"), std::string::npos);
}

TEST_F(TranP, StartTextOpensTheListThere) {
  FourTransactions();
  ASSERT_TRUE(Run("Enter", "3"));
  EXPECT_EQ(Out().TranNo(), TranNumber(3));
  // No row has number 4, and 10 is the greatest, so Down still ends on it.
  ASSERT_TRUE(Run("Down Enter", "4"));
  EXPECT_EQ(Out().TranNo(), TranNumber(10)) << "4 starts on the next greater number";
  ASSERT_TRUE(Run("Enter", "   "));
  EXPECT_EQ(Out().TranNo(), TranNumber(1)) << "a blank start text starts on the first row";
}

TEST_F(TranP, KeepPositionLeavesTheFileWhereItWas) {
  FourTransactions();
  NxSetDefaults(h_.get(), 0, -1);
  uint8_t rec[lookuptest::kHistoryLength];
  char key[255] = "BOLT";
  ASSERT_EQ(NxRead(nx::kOpGetGreaterOrEqual, h_.get(), key, rec, sizeof rec), 0);
  const uint32_t before = Position();

  EXPECT_FALSE(Run("Down*3 Esc", nullptr, 1));
  EXPECT_EQ(Position(), before);
  EXPECT_EQ(NextTranNo(), TranNumber(1)) << "BOLT is followed by GADGET on key 0";

  // NextTranNo has moved the handle on to GADGET, so it is put back on BOLT before the second run.
  ASSERT_EQ(NxRead(nx::kOpGetGreaterOrEqual, h_.get(), key, rec, sizeof rec), 0);
  EXPECT_TRUE(Run("End Enter", nullptr, 1));
  EXPECT_EQ(Out().TranNo(), TranNumber(10));
  EXPECT_EQ(Position(), before) << "kept even after a choice";
  EXPECT_EQ(KeyPath(), 0);
}

TEST_F(TranP, WithoutKeepPositionTheFileStandsOnTheChoice) {
  FourTransactions();
  ASSERT_TRUE(Run("Down*2 Enter"));
  EXPECT_EQ(Out().TranNo(), TranNumber(3));
  // Key 3 runs in number order, where 10 follows 3; reading it shows that the handle stands on the
  // choice.
  NxSetDefaults(h_.get(), 3, -1);
  EXPECT_EQ(NextTranNo(), TranNumber(10));
}

TEST_F(TranP, SwitchSortListsByProductCode) {
  FourTransactions();
  // The caller's path is 2, so the last check shows that switching the order inside the list does
  // not leak out.
  NxSetDefaults(h_.get(), 2, -1);
  ASSERT_TRUE(Run("Down Shift+F9 Enter"));
  EXPECT_EQ(recorder_->Beeps(), 0);
  EXPECT_EQ(Out().TranNo(), TranNumber(2)) << "the row stays highlighted in the new order";
  const std::string& after = recorder_->Seen().back();
  EXPECT_LT(At(after, "AXLE"), At(after, "BOLT")) << recorder_->All();
  EXPECT_LT(At(after, "BOLT"), At(after, "GADGET"));
  EXPECT_EQ(KeyPath(), 2);
}

TEST_F(TranP, NoListWhenTheColumnsCannotBeRead) {
  FourTransactions();
  // A program folder without the column dictionary.
  ASSERT_EQ(PathsSet(dir_.c_str(), dir_.c_str(), (prog_ + "/ZOR4BASE").c_str()), 0);
  EXPECT_FALSE(Run("Enter"));
  EXPECT_EQ(recorder_->Waits(), 0u) << "no list was shown";
  EXPECT_FALSE(corefiles::Reports().empty()) << "the dictionary failure is reported";
}

TEST_F(TranP, EmptyFileLeavesWithNothingChosen) {
  Open();  // no transaction typed
  // Enter finds no row to choose and Esc then leaves the list.
  EXPECT_FALSE(Run("Enter Esc"));
  EXPECT_TRUE(corefiles::Reports().empty());
}

}  // namespace

// Command 216 headless over the automatic-payments company: the selection
// screen or a settings text, the lines and their totals, F7, F10 and Esc.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "autopay_typed.h"
#include "bookscheck.h"
#include "glsave.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "gnrlfile.h"
#include "records/periodspref_record.h"
#include "records/passwordspref_record.h"
#include "ledger/autopay_screen.h"
#include "recpay_keys.h"
#include "screens.h"
#include "transmenu.h"
#include "zormenu.h"

namespace autopaytest {

class AutoPayScreens : public AutoPayTyped {
 protected:
  void SetUp() override {
    AutoPayTyped::SetUp();
    if (HasFatalFailure()) return;
    Vendor("V1", "First Vendor");
    Vendor("V2", "Second Vendor");
    // Due-date order A2, B1, A1; discount-date order A1, A2, B1.
    Put({{"V1", "A1", 100, 20240310, 20240308}, {"V2", "B1", 50, 20240305, 20240312},
         {"V1", "A2", 200, 20240301, 20240310}});
  }
  static std::string Run(const std::string& script, const char* settings) {
    ScreenRecorder keys(script);
    SharedStateGet()->command = kCmdAutomaticPayments;
    EXPECT_EQ(TransMenuDispatch(settings), 0);
    return keys.All();
  }
  // The first list screen shown, and whether a comes before b on it.
  static bool Before(const std::string& screen, const char* a, const char* b) {
    const size_t i = screen.find(a), j = screen.find(b);
    return i != std::string::npos && j != std::string::npos && i < j;
  }
  static constexpr const char* kSettings = "selectby='1' rankby='0' throughdate='03/31/2024'";
  // From the bank account into the first line's discount.
  static constexpr const char* kToLines = "Enter Enter ";
};

TEST_F(AutoPayScreens, ASettingsTextSkipsTheSelectionAndListsByDiscountDate) {
  ScreenRecorder keys(kToLines);
  SharedStateGet()->command = kCmdAutomaticPayments;
  ASSERT_EQ(TransMenuDispatch(kSettings), 0);
  EXPECT_FALSE(keys.Saw("Automatic Payments Selection"));
  ASSERT_FALSE(keys.Seen().empty());
  const std::string& first = keys.Seen().front();
  EXPECT_TRUE(Before(first, "A1", "A2") && Before(first, "A2", "B1")) << first;
  EXPECT_TRUE(keys.Saw("Disc. Date")) << keys.All();
  EXPECT_TRUE(keys.Saw("350.00")) << "every invoice chosen within the 500.00\n" << keys.All();
  EXPECT_TRUE(keys.Saw("150.00")) << "cash less total";
  EXPECT_TRUE(Checks().empty());
}

TEST_F(AutoPayScreens, WithoutATextTheSelectionComesFirstAndItsChecksHold) {
  // Esc in the selection ends the command before any list.
  ScreenRecorder esc("Esc");
  SharedStateGet()->command = kCmdAutomaticPayments;
  ASSERT_EQ(TransMenuDispatch(""), 0);
  EXPECT_TRUE(esc.Saw("Automatic Payments Selection")) << esc.All();
  EXPECT_EQ(esc.Waits(), 1u) << "no list after the selection was left\n" << esc.All();

  // A range whose start sorts after its end: 205, nothing selected.
  ScreenRecorder range("Enter Enter Enter \"Z\" Enter \"A\" F10 Enter Esc");
  ASSERT_EQ(TransMenuDispatch(""), 0);
  EXPECT_TRUE(range.SawMessage(kMsgAutoPayRange)) << range.All();

  // No limit: the amount gives way to N/A.
  ScreenRecorder limit("Enter Enter Enter Enter Enter Enter Enter \"1000\" Enter \"N\" Enter Esc");
  ASSERT_EQ(TransMenuDispatch(""), 0);
  EXPECT_TRUE(limit.Saw("N/A")) << limit.All();
  EXPECT_TRUE(limit.Saw("500.00")) << "the account balance shows before";
  ASSERT_FALSE(limit.Seen().empty());
  EXPECT_EQ(limit.Seen().back().find("500.00"), std::string::npos) << "the amount hidden\n" << limit.Seen().back();
}

TEST_F(AutoPayScreens, LinesKeepTheirLimitsAndTheTotalsFollow) {
  struct Case {
    const char* keys;   // after reaching the first line (A1, 100.00) in discount order
    int message;        // expected, 0 none
    const char* shown;  // on screen after
  } cases[] = {
      {"\"-5\" Enter", kMsgAutoPayNegative, nullptr},
      {"Enter \"-5\" Enter", kMsgAutoPayNegative, nullptr},
      // Clearing A1 takes 100.00 off the total and gives it to the cash left.
      {"Enter Enter \"N\" Enter", 0, "250.00"},
      // A payment of 40.00: the total 290.00.
      {"Enter \"40\" Enter", 0, "290.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ScreenRecorder keys(std::string(kToLines) + c.keys + " Esc Enter Esc Enter");
    SharedStateGet()->command = kCmdAutomaticPayments;
    ASSERT_EQ(TransMenuDispatch(kSettings), 0);
    if (c.message) {
      EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
    }
    if (c.shown) {
      EXPECT_TRUE(keys.Saw(c.shown)) << keys.All();
    }
  }
  EXPECT_TRUE(Checks().empty());
}

TEST_F(AutoPayScreens, ManualChecksNeedNumbersAndTwoVendorsGetTwoPayments) {
  // F10: the check numbers; F10 there with a blank number is refused (1733),
  // then both numbered, two cash payments are written and the screen ends.
  ScreenRecorder keys(std::string(kToLines) + "F10 F10 Enter \"101\" Down \"102\" F10");
  SharedStateGet()->command = kCmdAutomaticPayments;
  ASSERT_EQ(TransMenuDispatch(kSettings), 0);
  EXPECT_TRUE(keys.Saw("Manual Check Numbers")) << keys.All();
  EXPECT_TRUE(keys.SawMessage(kMsgAutoPayCheckNumber)) << keys.All();
  EXPECT_EQ(Checks().size(), 2u) << keys.All();
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(AutoPayScreens, WithNothingChosenF10IsOffAndEscLeavesUnasked) {
  // No on each of the three lines: the total 0.00.
  const std::string no = "Enter Enter \"N\" Enter ";
  ScreenRecorder keys(std::string(kToLines) + no + no + no + "F10 Esc");
  SharedStateGet()->command = kCmdAutomaticPayments;
  ASSERT_EQ(TransMenuDispatch(kSettings), 0);
  ASSERT_FALSE(keys.Seen().empty());
  EXPECT_NE(keys.Seen().front().find("F10 Generate"), std::string::npos) << keys.Seen().front();
  const std::string& last = keys.Seen().back();
  EXPECT_NE(last.find("500.00"), std::string::npos) << "all the cash left\n" << last;
  EXPECT_EQ(last.find("F10 Generate"), std::string::npos) << last;
  EXPECT_FALSE(keys.Saw("Manual Check Numbers"));
  EXPECT_FALSE(keys.SawMessage(kMsgAutoPayLeave));
  EXPECT_TRUE(Checks().empty());
}

TEST_F(AutoPayScreens, EscWithPaymentsChosenAsks) {
  ScreenRecorder keys("Esc Enter");
  SharedStateGet()->command = kCmdAutomaticPayments;
  ASSERT_EQ(TransMenuDispatch(kSettings), 0);
  EXPECT_TRUE(keys.SawMessage(kMsgAutoPayLeave)) << keys.All();
}

// The selection screen's way to the fields, from "select by".
constexpr const char* kToMode = "Enter*8 ";     // the amount mode
constexpr const char* kToCredits = "Enter*10 ";  // apply credits (the amount protected)

TEST_F(AutoPayScreens, YesPaysInFullPastTheLimitAndGeneratingAsksAboveTheCash) {
  // A fixed limit of 100.00 pays B1 (50.00) alone; Yes on A2 pays its 200.00
  // all the same. F10 then asks 1739 with the message's own buttons; Cancel
  // (Esc) stays on the list and writes nothing.
  ScreenRecorder keys(std::string(kToMode) + "\"F\" Enter \"100\" F10 " + kToLines +
                      "Enter Enter \"Y\" Enter F10 Esc Esc Enter");
  SharedStateGet()->command = kCmdAutomaticPayments;
  ASSERT_EQ(TransMenuDispatch(""), 0);
  EXPECT_TRUE(keys.Saw("Maximum payment:")) << keys.All();
  EXPECT_TRUE(keys.Saw("250.00") && keys.Saw("-150.00")) << "A2 paid past the cash\n" << keys.All();
  EXPECT_TRUE(keys.SawMessage(kMsgAutoPayOverCash)) << keys.All();
  EXPECT_FALSE(keys.Saw("Continue,Cancel")) << "the button line is not a line of text\n" << keys.All();
  EXPECT_TRUE(keys.SawMessage(kMsgAutoPayLeave)) << "Cancel stayed on the list";
  EXPECT_TRUE(Checks().empty());
}

TEST_F(AutoPayScreens, WithoutALimitGeneratingNeverComparesWithTheCash) {
  // 750.00 chosen against an account holding 500.00.
  Put({{"V2", "B2", 400, 20240306, 20240306}});
  ScreenRecorder keys(std::string(kToMode) + "\"N\" F10 F10 \"101\" Down \"102\" F10");
  SharedStateGet()->command = kCmdAutomaticPayments;
  ASSERT_EQ(TransMenuDispatch(""), 0);
  EXPECT_TRUE(keys.Saw("750.00")) << keys.All();
  EXPECT_FALSE(keys.SawMessage(kMsgAutoPayOverCash)) << keys.All();
  EXPECT_EQ(Checks().size(), 2u) << keys.All();
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(AutoPayScreens, ACreditLineTakesNoDiscountAndOnlyANegativePayment) {
  Put({{"V1", "C1", -30, 20240302, 20240302}});
  // Credits applied: C1 (-30.00) is the second line in due-date order and
  // the total 320.00. A discount typed on it becomes 0, a positive payment
  // is refused, -20.00 is taken: the total 330.00.
  ScreenRecorder keys(std::string(kToCredits) + "\"Y\" F10 " + kToLines +
                      "Down \"5\" Enter \"10\" Enter Enter \"-20\" Enter Esc Enter");
  SharedStateGet()->command = kCmdAutomaticPayments;
  ASSERT_EQ(TransMenuDispatch(""), 0);
  EXPECT_TRUE(keys.Saw("320.00")) << keys.All();
  EXPECT_FALSE(keys.SawMessage(kMsgAutoPayNegative)) << keys.All();
  EXPECT_TRUE(keys.Saw("Current field cannot contain a positive value.")) << keys.All();
  EXPECT_TRUE(keys.Saw("330.00")) << keys.All();
  EXPECT_TRUE(keys.Saw("0.00        -20.00")) << "no discount on a credit\n" << keys.All();
}

TEST_F(AutoPayScreens, AmountsAboveTheLargestAreRefusedWhereThePicturesLetThemThrough) {
  // The pictures stop at 13 characters, so the largest amount is only
  // reached through the routine itself.
  struct Case {
    double value;
    bool credit, payment;
    int message;          // 0: the positive-value box, -1: accepted
  } cases[] = {
      {1e12, false, true, kMsgAutoPayTooLarge},  {1e12, false, false, kMsgAutoPayTooLarge},
      {1e12, true, true, kMsgAutoPayTooLarge},   {999999999999.0, false, true, -1},
      {-0.01, false, true, kMsgAutoPayNegative}, {-0.01, false, false, kMsgAutoPayNegative},
      {0.01, true, true, 0},                     {-0.01, true, true, -1},
      {0, true, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " credit " << c.credit << " payment " << c.payment);
    ScreenRecorder keys("Enter");
    EXPECT_EQ(AutoPayAmountRefused(c.value, c.credit, c.payment), c.message != -1);
    if (c.message > 0) {
      EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
    }
    EXPECT_EQ(keys.Saw("positive value"), c.message == 0) << keys.All();
  }
}

TEST_F(AutoPayScreens, F7KeepsTheListWhenNothingChangedAndStartsAgainWhenItDid) {
  struct Case {
    const char* name;
    const char* selection;  // keys in the selection screen, from "select by"
    bool reselect, none;    // whether 1735 and 1737 are asked
    const char* after;      // the total shown at the end
  } cases[] = {
      // The payment of 40.00 typed on A1 stays: 290.00.
      {"unchanged", "F10", false, false, "290.00"},
      {"changed, cancelled", "\"D\" F10 Esc", true, false, "290.00"},
      // Selected again by due date: every invoice paid in full, 350.00.
      {"changed", "\"D\" F10 Enter", true, false, "350.00"},
      // Nothing due through January: 1737; No keeps the empty selection.
      {"nothing selected", "Enter \"01/01/2024\" F10 Enter Right Enter", true, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRecorder keys(std::string(kToLines) + "Enter \"40\" Enter F7 " + c.selection);
    SharedStateGet()->command = kCmdAutomaticPayments;
    ASSERT_EQ(TransMenuDispatch(kSettings), 0);
    ASSERT_TRUE(keys.Saw("290.00")) << keys.All();
    EXPECT_EQ(keys.SawMessage(kMsgAutoPayReselect), c.reselect) << keys.All();
    EXPECT_EQ(keys.SawMessage(kMsgAutoPayNoneSelected), c.none) << keys.All();
    EXPECT_FALSE(keys.Saw("Continue,Cancel")) << "the button line is not a line of text";
    ASSERT_FALSE(keys.Seen().empty());
    const std::string& last = keys.Seen().back();
    if (c.after) {
      EXPECT_NE(last.find(c.after), std::string::npos) << last;
    } else {
      EXPECT_EQ(last.find("A1"), std::string::npos) << "an empty list\n" << last;
    }
  }
  EXPECT_TRUE(Checks().empty());
}

TEST_F(AutoPayScreens, F9ShowsTheBalanceLeftAfterTheLine) {
  // A1 (100.00) paid 40.00: 60.00 would remain.
  ScreenRecorder keys(std::string(kToLines) + "Enter \"40\" Enter F9 F10 Esc Enter");
  SharedStateGet()->command = kCmdAutomaticPayments;
  ASSERT_EQ(TransMenuDispatch(kSettings), 0);
  EXPECT_TRUE(keys.Saw("Open Invoice Balance")) << keys.All();
  EXPECT_TRUE(keys.Saw("60.00")) << keys.All();
}

}  // namespace autopaytest


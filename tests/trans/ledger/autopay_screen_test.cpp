// Command 216 headless over the automatic-payments company: the selection
// screen or a settings text, the lines and their totals, F7, F10 and Esc.
#include <gtest/gtest.h>

#include <string>

#include "autopay_company.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "gnrlfile.h"
#include "records/periodspref_record.h"
#include "records/passwordspref_record.h"
#include "ledger/autopay_screen.h"
#include "screens.h"
#include "transmenu.h"
#include "zormenu.h"

namespace autopaytest {

class AutoPayScreens : public AutoPay {
 protected:
  void SetUp() override {
    AutoPay::SetUp();
    if (HasFatalFailure()) return;
    Create({kUserFile});
    PeriodsRec periods = gnrlfile::TwelvePeriods(2024, 3);
    PutPref(kPrefKeyPeriods, &periods, sizeof periods);
    PasswordsPref passwords{};
    std::memcpy(passwords.key, kPrefKeyPasswords, sizeof passwords.key);
    PutPref(kPrefKeyPasswords, &passwords, sizeof passwords);
    Security(true);
    SharedStateGet()->accessLevel = kAccessSupervisor;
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
}

TEST_F(AutoPayScreens, EscWithPaymentsChosenAsks) {
  ScreenRecorder keys("Esc Enter");
  SharedStateGet()->command = kCmdAutomaticPayments;
  ASSERT_EQ(TransMenuDispatch(kSettings), 0);
  EXPECT_TRUE(keys.SawMessage(kMsgAutoPayLeave)) << keys.All();
}

}  // namespace autopaytest

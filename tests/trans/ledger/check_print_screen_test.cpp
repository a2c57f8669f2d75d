// The print-checks screen and the on-line check screen by key script: the
// bank account's checks, the F5 list of bank accounts, the F8 test print of
// the report set-up, and F10 to the preview.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_print_fixture.h"
#include "core/messages.h"
#include "core/users.h"

namespace {

using checkprinttest::CheckRunTest;

class CheckScreenTest : public CheckRunTest {
 protected:
  void SetUp() override {
    CheckRunTest::SetUp();
    if (HasFatalFailure()) return;
    // The interface's cash account, which the screen starts on, is a bank
    // account numbering from 501.
    BankNumbers("1000", 1, 501);
    BankFlag("6000", 'N');
    Close();
  }
};

TEST_F(CheckScreenTest, TheFieldsCheckWhatIsTyped) {
  const struct {
    const char* script;
    int message;  // 0: none expected
    const char* seen;
  } cases[] = {
      {"\"9999\" Enter", 69, nullptr},
      {"\"1900\" Enter", 145, nullptr},
      {"\"6000\" Enter", kMsgCheckNotBank, nullptr},
      // The account's next number comes into the first-number field.
      {"\"1010\" Enter", 0, "First check number:    1001"},
      // The reprint range opens with Yes; its end may not lie before its start.
      {"\"1010\" Enter Enter Enter \"Y\" Enter \"20\" Enter \"10\" Enter", kMsgCheckRangeReversed, "      20"},
      // A first number below the account's next one is a warning.
      {"\"1010\" Enter Enter Enter Enter \"900\" Enter", kMsgCheckNumberBelowNext, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    ScreenRecorder screens(c.script);
    CheckPrintScreen();
    if (c.message) {
      EXPECT_TRUE(screens.SawMessage(c.message)) << screens.All();
    }
    if (c.seen) {
      EXPECT_TRUE(screens.Saw(c.seen)) << screens.All();
    }
    for (int other : {69, 145, kMsgCheckNotBank, kMsgCheckRangeReversed, kMsgCheckNumberBelowNext})
      EXPECT_TRUE(other == c.message || !screens.SawMessage(other)) << other << "\n" << screens.All();
  }
  // Without a reprint the range is skipped: Enter from the order goes to the
  // first number, where 900 warns.
  ScreenRecorder screens("\"1010\" Enter Enter Enter Enter \"900\" Enter");
  CheckPrintScreen();
  EXPECT_TRUE(screens.SawMessage(kMsgCheckNumberBelowNext)) << screens.All();
}

TEST_F(CheckScreenTest, F5ListsTheBankAccountsAndTakesTheOneChosen) {
  ScreenRecorder screens("F5 Down Enter");
  CheckPrintScreen();
  ASSERT_GE(screens.Waits(), 2u);
  const std::string list = screens.Seen()[1];
  EXPECT_NE(list.find("1000"), std::string::npos) << list;
  EXPECT_NE(list.find("1010"), std::string::npos) << list;
  EXPECT_EQ(list.find("6000"), std::string::npos) << "not a bank account\n" << list;
  EXPECT_TRUE(screens.Saw("First check number:    1001")) << screens.All();
  EXPECT_TRUE(screens.Saw("F5 LookUp")) << screens.All();
}

TEST_F(CheckScreenTest, F10PrintsTheAccountsChecksToThePreview) {
  Check("1");
  Check("2");
  ScreenRecorder screens("\"1010\" F10 F10");
  CheckPrintScreen();
  EXPECT_TRUE(screens.Saw("Report Layout")) << screens.All();
  EXPECT_EQ(NextOf("1010"), 1003) << screens.All();
  EXPECT_EQ(std::string(HeaderOf("2").checkNumber, 8), "    1002");
  bool saw = false;
  for (const wt::Sent& s : wt::Rec().sent)
    if (s.Text().find("** ONE HUNDRED DOLLARS AND 00 CENTS **") != std::string::npos) saw = true;
  EXPECT_TRUE(saw);
}

// F8 in the report set-up prints the alignment check on the next number,
// which is voided; the run then starts from the number after it.
TEST_F(CheckScreenTest, F8PrintsTheAlignmentCheckOnTheNextNumber) {
  Check("1");
  ScreenRecorder screens("\"1010\" F10 F8 Enter F10");
  CheckPrintScreen();
  EXPECT_TRUE(screens.Saw("F8 Test Page")) << screens.All();
  EXPECT_EQ(NextOf("1010"), 1003) << screens.All();
  EXPECT_EQ(std::string(HeaderOf("1").checkNumber, 8), "    1002");
  std::vector<std::string> voided;
  for (const TagCheckRegister& r : Register())
    if (r.typeLetter == kCheckRegTypeVoid) voided.push_back(std::string(r.checkNumber, 8) + cashposttest::Trim(r.reference));
  EXPECT_EQ(voided, (std::vector<std::string>{"    1001FIRST VOID"}));
}

TEST_F(CheckScreenTest, TheOnlineScreenPrintsTheCheckJustSaved) {
  Check("1");
  TagAccount account{};
  {
    char key[11] = {};
    PkTextPadCopy(key, "1010", 10);
    account = ReadBack<TagAccount>(kAcctFile, key, 10);
  }
  TagCashHeader header = HeaderOf("1");
  int32_t date = PkDateMake(2024, 3, 22);
  ScreenRecorder screens("Enter \"1005\" Enter F10 F10");
  EXPECT_EQ(CheckPrintOnline(&account, &header, &date), 0);
  EXPECT_TRUE(screens.Saw("Check number:")) << screens.All();
  EXPECT_FALSE(screens.SawMessage(13)) << "F10 from the copies is no date\n" << screens.All();
  EXPECT_EQ(std::string(header.checkNumber, 8), "    1005");
  const TagCashHeader stored = HeaderOf("1");
  EXPECT_EQ(std::string(stored.checkNumber, 8), "    1005");
  EXPECT_EQ(stored.printDate, date);
  EXPECT_EQ(NextOf("1010"), 1006);
  for (const TagCheckRegister& r : Register())
    if (r.tranKey == stored.regTranKey) {
      EXPECT_EQ(std::string(r.checkNumber, 8), "    1005");
    }
  // Esc leaves without printing and says so.
  header = HeaderOf("1");
  ScreenRecorder esc("Esc");
  EXPECT_EQ(CheckPrintOnline(&account, &header, &date), 27);
}

}  // namespace

// Status windows, error screens, the posting summary and the Message Log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/messages.h"
#include "core/msglog.h"
#include "core/msgscreens.h"
#include "core/statuswin.h"
#include "msgfolder.h"
#include "panelkit/resources.h"

namespace {

using msgtest::MsgTest;
using msgtest::Screens;

// Asks for the top window each time, because closing an empty stack returns an error and not a
// window. The tests call it since the stack outlives a single test body.
void CloseAll() {
  while (StatusWindowTop()) StatusWindowClose();
}

TEST_F(MsgTest, FiveWindowsStackAndTheSixthIsRefused) {
  Screens screens;
  StatusWindowRec* fifth = nullptr;
  for (int i = 0; i < kStatusWindowMax; ++i) {
    ASSERT_EQ(StatusWindowOpen(5, -1, -1, 6, 40, " Job "), 0) << i;
    fifth = StatusWindowTop();
  }
  EXPECT_EQ(StatusWindowOpen(5, -1, -1, 6, 40, " Sixth "), kStatusFull);
  // A refused window changes nothing: the fifth is still on top, the count stands, and the title
  // of the sixth was never drawn.
  EXPECT_EQ(StatusWindowTop(), fifth);
  EXPECT_EQ(StatusWindowCount(), kStatusWindowMax);
  EXPECT_FALSE(PkScreenContains(" Sixth "));
  CloseAll();
  // With no window open, each of these calls reports kStatusEmpty and does not reach for a window.
  EXPECT_EQ(StatusWindowClose(), kStatusEmpty);
  EXPECT_EQ(StatusWindowShow(0), kStatusEmpty);
  EXPECT_EQ(StatusWindowSetText(0, -1, "x"), kStatusEmpty);
  EXPECT_EQ(StatusWindowSelect(510), kStatusEmpty);
}

TEST_F(MsgTest, AJobWritesItsTextsIntoTheSlots) {
  Screens screens;
  ASSERT_EQ(StatusWindowOpen(5, -1, -1, 7, 50, nullptr), 0);
  StatusWindowSelect(510);
  StatusWindowSelect(9999);  // not in the table: the screen stays
  // The unknown number is noted in statusId, but the layout chosen by 510 remains.
  EXPECT_STREQ(StatusWindowTop()->window.resource, "RSPOSTGLSTATUS");
  EXPECT_EQ(StatusWindowTop()->statusId, 9999);
  // Three slots, two of them with a format. The third is left zeroed, so it has a place in the
  // table but no format to show a value with.
  FieldTableEntry defs[3] = {};
  defs[0].row = 1, defs[0].column = 2, std::strcpy(defs[0].format, "%-12s");
  defs[1].row = 2, defs[1].column = 2, std::strcpy(defs[1].format, "%10.2f");
  // The size is given in bytes, not entries; 0 is refused with 1.
  EXPECT_EQ(StatusWindowSetFields(defs, 0), 1);
  EXPECT_EQ(StatusWindowSetFields(defs, sizeof defs), 0);
  EXPECT_EQ(StatusWindowShow(1), 0);
  EXPECT_TRUE(PkScreenContains("Posting Journal Entries"));
  double amount = 1234.5;
  EXPECT_EQ(StatusWindowSetText(0, -1, "ZORGLTH"), 0);
  // Values are passed by address, and the slot's format decides how they are read: %10.2f takes a
  // double and shows 1234.5 as three blanks and 1234.50. Text for this slot, or a double for slot
  // 0, would be misread.
  EXPECT_EQ(StatusWindowSetText(1, -1, &amount), 0);
  EXPECT_EQ(StatusWindowSetText(8, -1, "x"), kStatusBadField);
  EXPECT_EQ(StatusWindowSetText(-1, -1, "x"), kStatusBadField);
  // A slot without a format accepts the text with 0 but draws nothing, whereas a slot number
  // outside the table is an error.
  EXPECT_EQ(StatusWindowSetText(2, -1, "slot without a type"), 0);
  EXPECT_TRUE(PkScreenContains("ZORGLTH")) << PkScreenDump();
  EXPECT_TRUE(PkScreenContains("   1234.50"));
  EXPECT_FALSE(PkScreenContains("slot without a type"));
  // The list starts at slot 0 and ends at the null, which must not be left out. The new text
  // replaces ZORGLTH, as clearing slot 0 below shows.
  EXPECT_EQ(StatusWindowSetTexts(-1, "CH-000017", nullptr), 0);
  EXPECT_TRUE(PkScreenContains("CH-000017"));
  EXPECT_EQ(StatusWindowClearText(0), 0);
  EXPECT_FALSE(PkScreenContains("CH-000017"));
  CloseAll();
  EXPECT_FALSE(PkScreenContains("Posting Journal Entries"));
}

std::vector<std::string> g_hooked;
void Hook(int row, const char* text) { g_hooked.push_back(std::to_string(row) + ":" + text); }

TEST_F(MsgTest, WithAHookTheTextsGoOnlyToTheHook) {
  Screens screens;
  ASSERT_EQ(StatusWindowOpen(5, -1, -1, 6, 40, nullptr), 0);
  FieldTableEntry defs[1] = {};
  defs[0].row = 3, defs[0].column = 2, std::strcpy(defs[0].format, "%-8s");
  StatusWindowSetFields(defs, sizeof defs);
  StatusWindowShow(1);
  // The setter returns the hook that was there before, here none.
  EXPECT_EQ(StatusWindowSetHook(&Hook), nullptr);
  EXPECT_TRUE(StatusWindowHasHook());
  g_hooked.clear();
  StatusWindowSetText(0, -1, "ACME");
  // The hook gets the row from the field table, 3, not the slot number 0, and the text already
  // formatted: %-8s fills ACME with four blanks.
  EXPECT_EQ(g_hooked, std::vector<std::string>{"3:ACME    "});
  EXPECT_FALSE(PkScreenContains("ACME"));
  // The hook must be taken out again, or the texts of later tests would go to it and not to the
  // screen.
  EXPECT_EQ(StatusWindowSetHook(nullptr), &Hook);
  CloseAll();
}

// Runs one screen three ways to fix what the return means: 2 when Continue is chosen, 1 for Cancel
// and for Esc, even where Continue is the sole button. The texts are a list ended by a null, and
// amounts in it are passed as addresses of doubles.
TEST_F(MsgTest, TheErrorScreenShowsItsMessageWithTheTextsAndTellsContinue) {
  double debits = 1500, credits = 1499.99;
  {
    Screens screens({kPkKeyEnter});
    // Enter alone takes the button the screen starts on, which is Continue.
    EXPECT_EQ(MsgErrorScreen(1351, 0, kButtonContinue | kButtonCancel, 0, &debits, &credits, "GJ", "17", nullptr), 2);
    ASSERT_FALSE(screens.Seen().empty());
    const std::string& s = screens.Seen()[0];
    for (const char* t : {" Error Message ", "The journal entry does not balance.", "Debits:", "1500.00", "1499.99",
                          "GJ", "17", "Continue", "Cancel"})
      EXPECT_NE(s.find(t), std::string::npos) << t << "\n" << s;
  }
  {
    // Right moves from Continue to Cancel before Enter.
    Screens screens({kPkKeyRight, kPkKeyEnter});
    EXPECT_EQ(MsgErrorScreen(1351, 0, kButtonContinue | kButtonCancel, 0, &debits, &credits, "GJ", "17", nullptr), 1);
  }
  {
    Screens screens({kPkKeyEsc});
    EXPECT_EQ(MsgErrorScreen(1343, 287, kButtonContinue, 0, "C100", "Payment", "R-0042", nullptr), 1);
    EXPECT_TRUE(screens.Saw("Payment")) << screens.All();
    EXPECT_TRUE(screens.Saw("R-0042"));
  }
  // The screens above must each have taken down their own window.
  EXPECT_EQ(StatusWindowCount(), 0);
}

TEST_F(MsgTest, AMessageWithoutAnErrorScreenShowsNothing) {
  Screens screens({kPkKeyEnter});
  // With no screen for the number the call returns 1 at once; the Enter in the script is not
  // needed.
  EXPECT_EQ(MsgErrorScreen(1, 0, kButtonContinue, 0, "x", nullptr), 1);
  EXPECT_TRUE(screens.Seen().empty()) << screens.All();
  EXPECT_EQ(StatusWindowCount(), 0);
}

TEST_F(MsgTest, EveryErrorScreenOpensWithItsLayout) {
  const int numbers[] = {1343, 1345, 1347, 1349, 1351, 1353, 1355, 1357, 1359, 1361, 1363, 1365, 1367,
                         1369, 1371, 1373, 1375, 1377, 1379, 1381, 1383, 1385, 1387, 1389, 1391, 1393,
                         1395, 1397, 1399, 1401, 1403, 1405, 1407, 1409, 1411, 1413, 1415, 1421, 1425,
                         1427, 1429, 1431, 1437, 1665, 1667, 1709, 1711, 1787, 1813, 1815};
  // Each number needs a layout of its own and must open exactly one screen with it. The texts are
  // chosen to suit the layout's formats, then one of them is looked for on the screen.
  for (int n : numbers) {
    ASSERT_NE(ErrorScreenName(n), nullptr) << n;
    int32_t whole = 7;
    double amount = 1;
    Screens screens({kPkKeyEsc});
    // Whole numbers and amounts only where the screen takes them.
    bool period = n == 1389, balance = n == 1351;
    // 1389 reads its first value as a whole number and 1351 its first two as amounts. The rest
    // take text, and a text where a number is expected would be read wrongly.
    if (period) MsgErrorScreen(n, 0, kButtonContinue, 0, &whole, "01/01/25", "12/31/25", nullptr);
    else if (balance) MsgErrorScreen(n, 0, kButtonContinue, 0, &amount, &amount, "GJ", "1", nullptr);
    else MsgErrorScreen(n, 0, kButtonContinue, 0, "CODE1", "KIND", "T-1", nullptr);
    ASSERT_EQ(screens.Seen().size(), 1u) << n;
    EXPECT_TRUE(screens.Saw(" Error Message ")) << n;
    EXPECT_FALSE(screens.Saw("WZORRSC1")) << n << screens.All();
    // 1357 is left out of this check, so for that number just the title and the layout are tested.
    if (n != 1357) {
      EXPECT_TRUE(screens.Saw(period ? "  7" : balance ? "GJ" : "CODE1")) << n << screens.All();
    }
  }
}

TEST_F(MsgTest, TheDatabaseErrorScreenNamesTheFileAndExplainsTheStatus) {
  Screens screens({kPkKeyEnter});
  // Without a file name the screen works it out from file number 22, and 84 is the status it
  // explains in words. The second call passes the name itself.
  EXPECT_EQ(MsgDbErrorScreen(kButtonContinue | kButtonHelp, 0, 84, 5, 22, nullptr), 2);
  for (const std::string& t : {std::string(" Database Error Message "),
                               std::string("Database error 84 on the customers, ZORCUST, of company"), dir_ + ".",
                               std::string("File Name        ZORCUST.DB"), std::string("The record is in use by another user.")})
    EXPECT_TRUE(screens.Saw(t)) << t << "\n" << screens.All();
  Screens named({kPkKeyRight, kPkKeyEnter});
  EXPECT_EQ(MsgDbErrorScreen(kButtonContinue | kButtonCancel, 0, 4, 5, 22, "ZORCUST.DB"), 1);
}

TEST_F(MsgTest, ThePostingSummaryShowsTheCountAndBothTotals) {
  Screens screens({kPkKeyEnter});
  EXPECT_EQ(PostSummaryShow(511, 0, 42, 1000.5, 999.25), 2);
  ASSERT_FALSE(screens.Seen().empty());
  const std::string& s = screens.Seen()[0];
  for (const char* t : {"Transactions Posted", "Transactions posted:", "42", "999.25", "1000.50", "Continue"})
    EXPECT_NE(s.find(t), std::string::npos) << t << "\n" << s;
  // The totals are passed as 1000.5 and then 999.25 but shown the other way round, so swapping the
  // arguments would swap the totals on the screen.
  EXPECT_LT(s.find("999.25"), s.find("1000.50"));  // the second amount stands first
  EXPECT_EQ(StatusWindowCount(), 0);
}

// Gives the whole file as one string, or an empty one if it cannot be opened.
std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST_F(MsgTest, TheMessageLogCollectsTheScreensOfAJobAndPrintsThem) {
  // A line written while no log is open returns 0 but is dropped; it does not open the log, and
  // the text is looked for again at the end.
  EXPECT_EQ(MsgLogWrite("before", 1, 1), 0);
  EXPECT_FALSE(MsgLogIsOpen());
  {
    Screens screens({kPkKeyEnter, kPkKeyEnter, kPkKeyEnter});
    // kLogCopy opens the log by itself, so a job need not call MsgLogOpen first.
    EXPECT_EQ(MsgErrorScreen(1355, 0, kButtonContinue, kLogCopy, "4010", "GJ", "17", nullptr), 2);
    EXPECT_TRUE(MsgLogIsOpen());
    // Opening again must not start the file afresh: the account message written just before is
    // still expected in it below.
    EXPECT_EQ(MsgLogOpen(), 0);  // the log stays open
    EXPECT_EQ(MsgDbErrorScreen(kButtonContinue, kLogCopy, 84, 5, 22, nullptr), 2);
    EXPECT_EQ(PostSummaryShow(511, kLogCopy, 3, 10, 10), 2);
  }
  MsgLogWriteTitle("Posted", 99999);
  EXPECT_EQ(MsgLogClose(), 0);
  EXPECT_FALSE(MsgLogIsOpen());
  // Closing a closed log is no error.
  EXPECT_EQ(MsgLogClose(), 0);
  std::string log = Slurp(dir_ + "/" + kMsgLogFileName);
  EXPECT_EQ(log.find("before"), std::string::npos);
  EXPECT_NE(log.find("Message Log"), std::string::npos) << log;
  EXPECT_NE(log.find(" An account of the journal entry is not in the chart of accounts."), std::string::npos) << log;
  EXPECT_NE(log.find(" Account: 4010"), std::string::npos) << log;
  // In the log each labelled value stands on a line of its own, with one blank in front.
  EXPECT_NE(log.find(" Journal: GJ\n Entry: 17"), std::string::npos) << log;
  EXPECT_NE(log.find(" Database error 84 on the customers, ZORCUST, of company " + dir_ + "."), std::string::npos) << log;
  EXPECT_NE(log.find(" File Name        ZORCUST.DB"), std::string::npos) << log;
  EXPECT_NE(log.find("Posted"), std::string::npos) << log;
}

TEST_F(MsgTest, TheLogStartsANewPageWhenOneIsFull) {
  MsgLogOpen();
  // Five lines more than a page holds, so the log must run over to page 2 and no further.
  for (int i = 0; i < kMsgLogPageLines + 5; ++i) MsgLogWrite(("line " + std::to_string(i)).c_str(), 1, 1);
  MsgLogClose();
  std::string log = Slurp(dir_ + "/" + kMsgLogFileName);
  // One form feed for two pages: it stands between them, with none before the first or after the
  // last.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\f'), 1);
  EXPECT_NE(log.find("Page 2"), std::string::npos);
  EXPECT_NE(log.find("line 64"), std::string::npos);
}

// F1 in a message box: the message's own topic when the help file holds
// it, else the topic that says how boxes are answered (no screen below).
TEST_F(MsgTest, F1InABoxShowsATopicTheHelpFileHolds) {
  char text[] = "Something happened.";
  char* lines[] = {text, nullptr};
  // Topic 3 is in the help file and is shown itself; 9999 is not, so the general topic on messages
  // takes its place.
  const struct {
    int help;
    const char* title;
  } cases[] = {{3, "System date"}, {9999, "Messages"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.help);
    // F1 opens the topic, the first Enter closes it and the second answers the box underneath.
    Screens screens({kPkKeyF1, kPkKeyEnter, kPkKeyEnter});
    MsgBoxShow(lines, 1, 20, c.help, kMsgBoxPlain);
    EXPECT_TRUE(screens.Saw(c.title)) << screens.All();
    EXPECT_FALSE(screens.Saw("There is no help on topic")) << screens.All();
  }
}

TEST_F(MsgTest, HelpGoesToTheHookAndThePurgeWarningKeepsItsTick) {
  // Static, because a lambda handed over as a plain function pointer cannot capture a local
  // variable.
  static std::vector<std::pair<int, int>> calls;
  HelpHookSet([](int command, int topic) { calls.push_back({command, topic}); });
  HelpShowContext(2782);
  HelpShowContext(0);
  HelpIndex();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], std::make_pair(kHelpContext, 2782));
  // Topic 0 is not passed on as a context: it asks for the finder, the same as having no topic.
  EXPECT_EQ(calls[1], std::make_pair(kHelpFinder, 0));
  calls.clear();
  int dont = -1;
  {
    // Tick the box, try Help, then Cancel.
    Screens screens({kPkKeySpace, kPkKeyTab, kPkKeyRight, kPkKeyRight, kPkKeyEnter, kPkKeyLeft, kPkKeyEnter});
    // The buttons run Continue, Cancel, Help. Tab leaves the tick box for Continue, two Rights
    // reach Help, and after the help call Left and Enter choose Cancel. The warning returns true
    // when the user cancels, so the caller must not purge then.
    EXPECT_TRUE(WarningPurgingPurchTran(5, &dont));
    EXPECT_TRUE(screens.Saw("Purging removes the posted purchase documents")) << screens.All();
  }
  // The tick is handed back even though the user cancelled.
  EXPECT_EQ(dont, 1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].second, 5) << "the caller's topic, which the help file holds";
  {
    // A topic the help file lacks gives way to the warning screen's own.
    Screens screens({kPkKeyTab, kPkKeyRight, kPkKeyRight, kPkKeyEnter, kPkKeyLeft, kPkKeyEnter});
    EXPECT_TRUE(WarningPurgingPurchTran(559, &dont));
  }
  ASSERT_EQ(calls.size(), 2u);
  PkLayout warning;
  ASSERT_TRUE(PkLayoutGet("RSWARNPURGINGPURCHTRANS", &warning));
  // Compared with the help number in the layout itself, so the test holds if that number changes.
  EXPECT_EQ(calls[1].second, warning.help);
  {
    Screens screens({kPkKeyTab, kPkKeyEnter});
    // Tab and Enter choose Continue, and false lets the purge go on.
    EXPECT_FALSE(WarningPurgingPurchTran(559, &dont));
  }
  // The variable held 1 after the first run and the box was not ticked again: the call writes its
  // result each time and does not take the old value as a starting tick.
  EXPECT_EQ(dont, 0);
  // Takes the hook out, as it would outlive this test.
  HelpHookSet(nullptr);
}

}  // namespace

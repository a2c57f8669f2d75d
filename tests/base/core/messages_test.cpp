// Numbered messages and the record-manager error report.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/heldnotices.h"
#include "core/messages.h"
#include "core/msgnamed.h"
#include "msgfolder.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/custvend_record.h"
#include "records/itemmsg_record.h"
#include "records/msgcode_record.h"
#include "records/product_record.h"

namespace {

using msgtest::MsgTest;
using msgtest::Screens;

// Checks how a record-manager status becomes a message number, a help number and a window, and how
// numbered messages are read from the message file and shown. The window tests create a Screens
// object with the keys to be pressed, call the function, then search what was shown; OwnMessages
// replaces the message file with a small one where the exact text matters. Where the report itself
// is of interest, DbErrorHookSet sends it to Keep, which stores it in two globals in place of a
// window. CodesTest adds the message-code file for the customer and item messages.
TEST(DbStatusMessageNo, MapsStatusesToTheirMessages) {
  // Statuses 1 to 59 in the table fit 651 + 2 × status, so 12 gives 675; 0, 60 to 100 and 200 fit
  // 611 + 2 × status, so 85 gives 781. From -1 to -5 it is 815 + 2 × status. The others, 120, 121,
  // 10000, -6 and -7, have numbers of their own, and -7 shares 813 with -1.
  const int cases[][2] = {{0, 611},   {1, 653},   {4, 659},   {9, 669},   {12, 675},  {59, 769},
                          {60, 731},  {84, 779},  {85, 781},  {94, 799},  {100, 811}, {10000, 1871},
                          {-1, 813},  {-2, 811},  {-3, 809},  {-4, 807},  {-5, 805},  {-6, 1307},
                          {-7, 813},  {200, 1011}, {120, 1309}, {121, 1321}};
  for (const auto& c : cases) EXPECT_EQ(DbStatusMessageNo(c[0]), c[1]) << "status " << c[0];
  // The help number is the message number plus 2001.
  EXPECT_EQ(MsgHelpContext(781), 2782);
}

// Filled by Keep while it is hooked. They outlive a single test, so g_reports is cleared before
// each count; g_texts is not cleared, so read its last entry and not its size.
std::vector<DbErrorReport> g_reports;
std::vector<std::string> g_texts;
void Keep(const DbErrorReport& r) {
  g_reports.push_back(r);
  g_texts.push_back(r.text);
}

// A mark is @ with a number, counted from 1 into the values. Text already put in is not scanned
// again, so a value "X@1@2" comes out as it went in. A mark with no value, such as @3 with two
// values, stays in the line, and so does an @ with no number after it.
TEST(MsgMarksFilled, ValuesGoInLeftToRightAndAreNeverReadAsMarks) {
  const struct {
    const char* line;
    std::vector<std::string> values;
    const char* filled;
  } cases[] = {
      {"The code @1 on line @2.", {"A1", "7"}, "The code A1 on line 7."},
      {"The code @1 on line @2.", {"X@1@2", "7"}, "The code X@1@2 on line 7."},
      {"@2 before @1", {"a", "b"}, "b before a"},
      {"@1 and @3", {"a", "b"}, "a and @3"},
      {"mail@ and a last @", {"a"}, "mail@ and a last @"},
  };
  for (const auto& c : cases) EXPECT_EQ(MsgMarksFilled(c.line, c.values), c.filled) << c.line;
}

TEST_F(MsgTest, TheReportChoosesItsMessageAndHelpByStatusOperationAndMode) {
  g_reports.clear();
  DbErrorHookSet(&Keep);
  struct Case {
    int status, operation, mode, message, help;
  };
  // Operation -100 is an open. There, status 85 gives 801 with mode 1024 or 256 and 803 with mode
  // 0, while 94 keeps its own 799. The help follows the status and not the message chosen: 85
  // stays at 781 + 2001 = 2782 under 801, 803 and 781 alike. Statuses 116 and 200 have message 0,
  // yet still carry a help number.
  const Case cases[] = {
      {85, -100, 1024, 801, 2782}, {85, -100, 256, 801, 2782}, {85, -100, 0, 803, 2782},
      {94, -100, 512, 799, 2800},  {88, -100, 1024, 801, 2788}, {85, 5, 0, 781, 2782},
      {84, 5, 0, 779, 2780},       {116, 5, 0, 0, 1169},        {200, 5, 0, 0, 1141},
      {10000, 5, 0, 1871, 3872},
  };
  for (const Case& c : cases) {
    g_reports.clear();
    MsgDbError(c.status, 1, c.operation, 22, c.mode);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].messageNo, c.message) << c.status << " " << c.operation << " " << c.mode;
    EXPECT_EQ(g_reports[0].help, c.help) << c.status;
  }
  g_reports.clear();
  MsgDbError(85, 1, -100, 22, 1024);
  // File number 1 is named by both its description and its file name, and the company by its
  // folder.
  EXPECT_EQ(g_texts.back(), "Database error 85 on the customers, ZORCUST, of company " + dir_ + ".");
}

TEST_F(MsgTest, AnExclusiveOpenInUseShowsMessage801UnderTheFirstLine) {
  Screens screens({kPkKeyEnter});
  EXPECT_EQ(MsgDbError(85, 1, -100, 22, 1024), 0);
  // The start of the sentence and the folder are looked for separately, so the check holds
  // wherever the window breaks the line between them. The folder's length varies from one run to
  // another.
  EXPECT_TRUE(screens.Saw("Database error 85 on the customers, ZORCUST, of company") && screens.Saw(dir_ + ".")) << screens.All();
  EXPECT_TRUE(screens.Saw("cannot be opened for this work alone")) << screens.All();
  EXPECT_FALSE(screens.Saw("Status 85:"));
}

TEST_F(MsgTest, TheSameStatusOnAReadShowsMessage781) {
  Screens screens({kPkKeyEnter});
  MsgDbError(85, 1, 5, 22, 0);
  EXPECT_TRUE(screens.Saw("Database error 85 on the customers, ZORCUST")) << screens.All();
  EXPECT_TRUE(screens.Saw("The file is in use by another user.")) << screens.All();
  EXPECT_FALSE(screens.Saw("for this work alone"));
}

// Message number 0 does not mean an empty window. Status 116 still gets an explanation after the
// first line, whereas 200 shows the first line without that explanation or any mention of the
// record manager.
TEST_F(MsgTest, StatusesAbove100ShowNoMessageOfTheFile) {
  {
    Screens screens({kPkKeyEnter});
    MsgDbError(116, 1, 5, 22, 0);
    EXPECT_TRUE(screens.Saw("Database error 116 on the customers, ZORCUST")) << screens.All();
    EXPECT_TRUE(screens.Saw("The file is held by another database engine"));
    EXPECT_TRUE(screens.Saw("that cannot be reached."));
  }
  {
    Screens screens({kPkKeyEnter});
    MsgDbError(200, 1, 5, 22, 0);
    // Must be an ASSERT: the next line takes the first screen, which would be an invalid access if
    // nothing was shown.
    ASSERT_FALSE(screens.Seen().empty());
    const std::string& s = screens.Seen()[0];
    EXPECT_NE(s.find("Database error 200 on the customers, ZORCUST"), std::string::npos) << s;
    EXPECT_EQ(s.find("another database engine"), std::string::npos);
    EXPECT_EQ(s.find("record manager"), std::string::npos);
  }
}

// A report held for a transaction's end is shown whole: at once when the
// transaction is gone already (a commit the full disk refused), or at its end.
TEST_F(MsgTest, AHeldReportShowsItsExplanationWhetherOrNotItWaited) {
  for (const bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction);
    // Declared outside the block that holds the notices, so it is still recording when HeldNotices
    // is destroyed and a report shown at that moment is seen too.
    Screens screens({kPkKeyEnter});
    {
      HeldNotices held;
      if (inTransaction) {
        ASSERT_EQ(NxBegin(), 0);
      }
      MsgDbError(nx::kDiskFull, 1, 20, 22, 0);  // on the commit
      if (inTransaction) {
        // While the transaction is open nothing may appear. The abort ends the transaction, and by
        // the close of the block the report must have been shown exactly once, the same as in the
        // pass without a transaction.
        EXPECT_TRUE(screens.Seen().empty()) << screens.All();
        ASSERT_EQ(NxAbort(), 0);
      }
    }
    ASSERT_EQ(screens.Seen().size(), 1u) << screens.All();
    EXPECT_TRUE(screens.Saw("Database error 18 on the customers, ZORCUST")) << screens.All();
    EXPECT_TRUE(screens.Saw("The disk is full.")) << screens.All();
  }
}

TEST_F(MsgTest, WithoutAMessageFileTheReportFallsBackToAPlainBox) {
  // An existing but empty folder, given to PathsSet as the place of the message file, makes
  // opening that file fail.
  std::string empty = dir_ + "/nobase";
  std::filesystem::create_directories(empty);
  ASSERT_EQ(PathsSet(prog_.c_str(), dir_.c_str(), empty.c_str()), 0);
  Screens screens({kPkKeyEnter, kPkKeyEnter});
  // The return value tells of the message file that could not be opened, not of status 84, which
  // the user still gets to see in the one box.
  EXPECT_EQ(MsgDbError(84, 1, 5, 22, 0), nx::kFileNotFound);
  ASSERT_EQ(screens.Seen().size(), 1u) << screens.All();
  EXPECT_TRUE(screens.Saw("Database error 84 on the customers, ZORCUST, of company") && screens.Saw(dir_ + ".")) << screens.All();
}

TEST_F(MsgTest, AMissingExplanationIsReportedOnceAndTheReportStillShows) {
  // The message file lacks the status's message: reading it fails and is
  // reported on the message file, which must not start the report again.
  OwnMessages("message 10\n> ten\n");
  // Two windows are expected and four keys supplied. The spare keys let a repeated report go
  // through and be counted below.
  Screens screens({kPkKeyEnter, kPkKeyEnter, kPkKeyEnter, kPkKeyEnter});
  EXPECT_EQ(MsgDbError(84, 1, 5, 22, 0), 0);
  // Status 4 here is the failed lookup of the message number, reported on the message file itself
  // and with its folder in place of a company.
  EXPECT_TRUE(screens.Saw("Database error 4 on the message texts, WZORRSC6.DAT, in folder") && screens.Saw(ownBase_ + ".")) << screens.All();
  EXPECT_TRUE(screens.Saw("Database error 84 on the customers, ZORCUST, of company") && screens.Saw(dir_ + ".")) << screens.All();
  EXPECT_EQ(screens.Seen().size(), 2u) << screens.All();
}

TEST_F(MsgTest, TheLastMessageOfTheFileIsReadable) {
  OwnMessages("message 10\n> ten\nmessage 20\n> twenty\n> and more\n");
  // Take the end record away: the last message then ends at the end of the file.
  FileHandle h;
  // Opened after OwnMessages, so that the handle is on the replacement file and the delete below
  // does its work there.
  ASSERT_EQ(h.Open(kFileMessages), 0);
  struct {
    int16_t number, line;
  } key{kPkMessageEndNumber, 0};
  PkMessageRecord rec{};
  // The read puts the handle on the end record before the delete goes through that same handle.
  ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), &key, &rec, sizeof rec), 0);
  ASSERT_EQ(NxWrite(nx::kOpDelete, h.get(), &key, &rec, sizeof rec), 0);
  // Starts as all nulls, so the first null after the call marks the end of the lines. The size is
  // passed in bytes, not as a number of entries.
  char* list[8] = {};
  int width = 0, count = 0;
  EXPECT_EQ(MsgReadLines(20, h.get(), list, &width, &count, sizeof list), 0);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(list[0], "twenty");
  EXPECT_STREQ(list[1], "and more");
  EXPECT_EQ(list[2], nullptr);
  // The width is that of the longest line: "and more" has 8 characters, "twenty" has 6.
  EXPECT_EQ(width, 8);
  // After a successful read the lines belong to the caller, who releases them with this call.
  MsgLinesFree(list);
  // A list too small for the message: nothing is kept.
  char* small[2] = {};
  EXPECT_EQ(MsgReadLines(20, h.get(), small, &width, &count, sizeof small), 1);
  EXPECT_EQ(small[0], nullptr);
}

TEST_F(MsgTest, MsgShowShowsTheLinesAndAMissingMessageIsReported) {
  {
    Screens screens({kPkKeyEnter});
    EXPECT_EQ(MsgShow(1, kMsgOwnHelp), 0);
    EXPECT_TRUE(screens.Saw("There is not enough memory to open another window.")) << screens.All();
  }
  {
    g_reports.clear();
    DbErrorHookSet(&Keep);
    Screens screens;
    // A missing message still returns 0; the failure is seen in the report alone, as status 4 on
    // operation 5, the keyed read. With the hook set the report opens no window, so Screens needs
    // no keys.
    EXPECT_EQ(MsgShow(3, kMsgOwnHelp), 0);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].status, 4);
    EXPECT_EQ(g_reports[0].operation, 5);
    EXPECT_TRUE(screens.Seen().empty());
  }
}

// Buttons count from 1, and 0 means the user left with Esc. Without a list from the caller the
// last line of the message is taken off the text and split at the commas into buttons. With a
// list, all lines remain text, so "Yes,No" shows up as a line.
TEST_F(MsgTest, AQuestionTakesItsButtonsFromItsLastLineOrTheCaller) {
  OwnMessages("message 500\n> Remove the record?\n> It cannot be brought back.\n>  Yes,No\n");
  {
    // Starting from choice 0 the first button is selected, so one step to the right and Enter give
    // 2, the "No".
    Screens screens({kPkKeyRight, kPkKeyEnter});
    int choice = 0;
    EXPECT_EQ(MsgAsk(500, kMsgOwnHelp, &choice), 0);
    EXPECT_EQ(choice, 2);
    EXPECT_TRUE(screens.Saw("It cannot be brought back.")) << screens.All();
    EXPECT_TRUE(screens.Saw(" No ")) << screens.All();
    EXPECT_FALSE(screens.Saw("Yes,No"));
  }
  {
    Screens screens({kPkKeyEnter});
    int choice = 2;
    EXPECT_EQ(MsgAsk(500, kMsgOwnHelp, &choice, kButtonsYesNo), 0);
    EXPECT_EQ(choice, 2);  // the caller's default
    EXPECT_TRUE(screens.Saw("Yes,No")) << screens.All();  // the last line is a line now
    EXPECT_STREQ(kButtonsYesNo, "\x01Yes,No");                // the caller's list is untouched
  }
  {
    Screens screens({kPkKeyEsc});
    int choice = 1;
    EXPECT_EQ(MsgAsk(500, kMsgOwnHelp, &choice), 0);
    EXPECT_EQ(choice, 0);
  }
  g_reports.clear();
  DbErrorHookSet(&Keep);
  // Unlike MsgShow, a question whose message is missing returns 1, so a caller can tell that no
  // answer was given. The hook is set first to keep the report off the screen.
  EXPECT_EQ(MsgAsk(501, kMsgOwnHelp, nullptr), 1);
}

// The button line of a question may lead with its first name: every letter
// of it shows, and the caller's default still applies.
TEST_F(MsgTest, AButtonLineWithoutALeadingBlankKeepsItsFirstLetter) {
  struct Case {
    int number;
    const char* first;
    const char* second;
  };
  // These three are read from the message file the fixture provides, so they must be checked
  // before OwnMessages below puts another in its place. Changing the button line of one of them in
  // that file means changing its row here.
  const Case shipped[] = {
      {1197, " Leave ", " Choose Company "},
      {1125, " Add Id ", " Continue "},
      {1159, " Receivings ", " Purchase Orders "},
  };
  for (const Case& c : shipped) {
    Screens screens({kPkKeyEnter});
    int choice = 0;
    EXPECT_EQ(MsgAsk(c.number, kMsgOwnHelp, &choice), 0);
    EXPECT_EQ(choice, 1) << c.number;
    EXPECT_TRUE(screens.Saw(c.first)) << c.number << screens.All();
    EXPECT_TRUE(screens.Saw(c.second)) << c.number << screens.All();
  }
  OwnMessages("message 500\n> Keep the draft?\n> Keep,Drop\n");
  {
    Screens screens({kPkKeyEnter});
    int choice = 2;
    EXPECT_EQ(MsgAsk(500, kMsgOwnHelp, &choice), 0);
    EXPECT_EQ(choice, 2);
    EXPECT_TRUE(screens.Saw(" Keep ")) << screens.All();
  }
  {
    // The first letter of a button chooses it at once, with no Enter, and overrides the default of
    // 2. That depends on the "K" of "Keep" not being lost.
    Screens screens({'k'});
    int choice = 2;
    EXPECT_EQ(MsgAsk(500, kMsgOwnHelp, &choice), 0);
    EXPECT_EQ(choice, 1);
  }
}

// The last two lines serve as labels for the two amounts, first debits, then credits. Amounts are
// rounded to cents and not cut: -12.345 shows as -12.35, where cutting would give -12.34.
TEST_F(MsgTest, AnAmountMessageReplacesItsLastTwoLines) {
  OwnMessages("message 600\n> The entry does not balance.\n> Debits\n> Credits\n");
  Screens screens({kPkKeyEnter});
  EXPECT_EQ(MsgShowAmounts(600, 1, 1234.5, -12.345), 0);
  EXPECT_TRUE(screens.Saw("The entry does not balance.")) << screens.All();
  EXPECT_TRUE(screens.Saw(" Debits $ 1234.50")) << screens.All();
  EXPECT_TRUE(screens.Saw(" Credits $ -12.35")) << screens.All();
}

class CodesTest : public MsgTest {
 protected:
  // The base set-up comes first because FileCreate needs the paths it prepares. File 35 starts out
  // empty, and each test adds the codes it wants.
  void SetUp() override {
    MsgTest::SetUp();
    ASSERT_EQ(FileCreate(35, 0, nullptr, nullptr, nullptr), 0);
  }
  // Fields have a fixed width, 5 for the code and 40 for each line, so they are filled with
  // PkTextPadCopy. A failed ASSERT in here leaves this helper alone and the calling test goes on,
  // so a later missing text may have its cause here.
  void AddCode(const char* code, const char* l1, const char* l2, const char* l3) {
    FileHandle h;
    ASSERT_EQ(h.Open(35), 0);
    MessageCodeRec r{};
    PkTextPadCopy(r.code, code, 5);
    r.defaultFlag = 'N';
    PkTextPadCopy(r.lines[0], l1, 40);
    PkTextPadCopy(r.lines[1], l2, 40);
    PkTextPadCopy(r.lines[2], l3, 40);
    ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), r.code, &r, sizeof r), 0);
  }
};

TEST_F(CodesTest, ACustomerMessageShowsTheCodeLinesAndTheCreditFigures) {
  AddCode("HOLD", "Account on hold.", "Cash on delivery only.", "");
  TagCustVend cv{};
  PkTextPadCopy(cv.messageCode, "HOLD", 5);
  cv.creditLimit = 1000;
  cv.balance = 250.25;
  PkAppTitleSet("Vantrel");
  Screens screens({kPkKeyEnter});
  EXPECT_EQ(CustVendMsgShow(&cv, 0), 0);
  EXPECT_TRUE(screens.Saw("Vantrel - Customer or Vendor Message")) << screens.All();
  EXPECT_TRUE(screens.Saw("Account on hold.")) << screens.All();
  EXPECT_TRUE(screens.Saw("Credit limit")) << screens.All();
  EXPECT_TRUE(screens.Saw("$     1000.00")) << screens.All();
  EXPECT_TRUE(screens.Saw("$      250.25")) << screens.All();
  // What is left of the credit: 1000.00 - 250.25 = 749.75. The three amounts are right-aligned in
  // the same width, hence the differing blanks after the dollar sign.
  EXPECT_TRUE(screens.Saw("$      749.75")) << screens.All();
  EXPECT_FALSE(screens.Saw("Continue"));

  // A blank code or one not on file shows nothing.
  Screens none;
  PkTextPadCopy(cv.messageCode, "", 5);
  EXPECT_EQ(CustVendMsgShow(&cv, 0), 0);
  PkTextPadCopy(cv.messageCode, "NONE", 5);
  EXPECT_EQ(CustVendMsgShow(&cv, 0), 0);
  EXPECT_TRUE(none.Seen().empty()) << none.All();
}

// The third argument tells the kind of document: 4 is an invoice, 1 is not. The result is 1 in
// both cases, so it does not tell whether a window was shown.
TEST_F(CodesTest, ItemPopupMessagesShowOnInvoicesOnly) {
  ASSERT_EQ(FileCreate(kFileItemDetail, 0, nullptr, nullptr, nullptr), 0);
  AddCode("FRAG", "Fragile: pack with care.", "", "Ships separately.");
  FileHandle h;
  ASSERT_EQ(h.Open(kFileItemDetail), 0);
  // Adds one message row for an item. Several rows may share an item code, as the three for VASE
  // do, and each carries its own text, a message code, or both.
  auto row = [&](const char* item, char kind, const char* code, const char* text) {
    ItemMsgRow r{};
    ItemCodeForm(r.itemCode, item);
    r.kind = kind;
    PkTextPadCopy(r.messageCode, code, 5);
    PkTextPadCopy(r.text, text, 40);
    ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), r.itemCode, &r, sizeof r), 0);
  };
  // The rows cover each way of being chosen: a popup with text, a 'D' row that must stay hidden, a
  // popup whose lines come from code FRAG, and a row of VASF, the very next code, which shows
  // whether the scan stops at the end of VASE.
  row("VASE", 'P', "", "Check the glaze before sale.");
  row("VASE", 'D', "", "A hidden description row.");
  row("VASE", 'P', "FRAG", "");
  row("VASF", 'P', "", "Another item's row.");
  h.Close();
  TagProduct p{};
  ItemCodeForm(p.code, "VASE");
  PkTextPadCopy(p.description, "Blue vase", 30);
  p.sellFraction = 1;
  // The window shows what is free to sell, 12 on hand less 2 committed, which is the "10" looked
  // for below.
  p.quantityOnHand = 12;
  p.quantityCommitted = 2;

  Screens screens({kPkKeyEnter});
  EXPECT_EQ(ProdServMsgShow(0, 0, 1, &p), 1);  // not an invoice
  EXPECT_TRUE(screens.Seen().empty());
  EXPECT_EQ(ProdServMsgShow(0, 0, 4, &p), 1);
  // All popup rows of the item are gathered in one window, so a single Enter is enough.
  ASSERT_EQ(screens.Seen().size(), 1u) << screens.All();
  const std::string& s = screens.Seen()[0];
  for (const char* t : {"VASE", "Blue vase", "10", "Check the glaze before sale.", "Fragile: pack with care.",
                        "Ships separately."})
    EXPECT_NE(s.find(t), std::string::npos) << t << "\n" << s;
  EXPECT_EQ(s.find("hidden description"), std::string::npos);
  EXPECT_EQ(s.find("Another item"), std::string::npos);
}

}  // namespace

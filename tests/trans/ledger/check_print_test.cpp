// Check printing: the amount in words and figures, the run that numbers a
// bank account's checks (register, next number, skips, reprint, break), and
// the layout as it reaches a text file and the preview.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "check_print_fixture.h"
#include "peer.h"
#include "regstash/regstash.h"
#include "reports/forms/amountwords.h"
#include "fieldtypist.h"
#include "gnrlfile.h"
#include "maint/forms/formsetup_screen.h"
#include "core/datafiles.h"
#include "core/filehandle.h"
#include "maint/account/account_screen.h"
#include "records/acctmap_record.h"
#include "records/acctnumber.h"
#include "records/transinfopref_record.h"

namespace {

using checkprinttest::CheckRunTest;

// The amounts cover the places where grouping by thousands matters: an empty group adds no word,
// so 1000500.00 reads ONE MILLION FIVE HUNDRED without THOUSAND, and below one dollar nothing
// stands before DOLLARS. 12.9999999999 has to be rounded to cents before it is split, or the
// dollars would read TWELVE.
TEST(CheckWords, AmountsReadInWordsBetweenTheStars) {
  const struct {
    double amount;
    const char* words;
  } table[] = {
      {0.50, "DOLLARS AND 50"},
      {15.00, "FIFTEEN DOLLARS AND 00"},
      {1234567.89, "ONE MILLION TWO HUNDRED THIRTY FOUR THOUSAND FIVE HUNDRED SIXTY SEVEN DOLLARS AND 89"},
      {1000500.00, "ONE MILLION FIVE HUNDRED DOLLARS AND 00"},
      {15000.00, "FIFTEEN THOUSAND DOLLARS AND 00"},
      {100000000.00, "ONE HUNDRED MILLION DOLLARS AND 00"},
      {123456789.00,
       "ONE HUNDRED TWENTY THREE MILLION FOUR HUNDRED FIFTY SIX THOUSAND SEVEN HUNDRED EIGHTY NINE DOLLARS AND 00"},
      {1000000000.00, "ONE BILLION DOLLARS AND 00"},
      {9999999999.99,
       "NINE BILLION NINE HUNDRED NINETY NINE MILLION NINE HUNDRED NINETY NINE THOUSAND NINE HUNDRED NINETY NINE "
       "DOLLARS AND 99"},
      {12.9999999999, "THIRTEEN DOLLARS AND 00"},
      {2000010.00, "TWO MILLION TEN DOLLARS AND 00"},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.amount);
    EXPECT_EQ(CheckAmountWords(c.amount, true), std::string("** ") + c.words + " CENTS **");
  }
  EXPECT_EQ(CheckAmountWords(15, false), "FIFTEEN DOLLARS AND 00 CENTS");
}

TEST(CheckWords, FiguresPayeeAndCity) {
  // Stars fill the figure up to 12 characters: 1,234.50 has 8, so four go before it. A longer
  // figure, such as the 16 characters of 9,999,999,999.99, gets none and is not cut.
  EXPECT_EQ(CheckAmountStars(1234.50), "****1,234.50");
  EXPECT_EQ(CheckAmountStars(9999999999.99), "9,999,999,999.99");
  EXPECT_EQ(PayeeNameNatural("SMITH, JOHN"), "JOHN SMITH");
  EXPECT_EQ(PayeeNameNatural("Acme Supplies"), "Acme Supplies");
  // The state is cut to two letters, and a ZIP code with nothing after its dash loses the dash.
  NameAddressBlock b{};
  std::strcpy(b.city, "Springfield");
  std::strcpy(b.state, "ILX");
  std::strcpy(b.zipCode, "62701-");
  EXPECT_EQ(CityStateZipText(b), "Springfield, IL 62701");
}

// The eight transactions share one counter and must be made in the order 1 to 8, since the helpers
// check each number. The run takes only 1, 2 and 3, and those it passes over leave no gap in 1001
// to 1003.
TEST_F(CheckRunTest, ThreeChecksTakeTheNextNumbersAndSkipWhatIsNotTheirs) {
  Check("1");
  Check("2", "");  // a blank bank account takes the run's
  Check("3");
  Check("4", "1000");                       // another account
  Check("5", "1010", 50, kCashModeManual);  // a manual check
  {
    // Posting waits for a computer check's print: a posted one still
    // unprinted is no screen's.
    TagCashHeader posted = Payment("6", "", 10, 0, kCashModeComputer);
    PkTextPadCopy(posted.bankAccount, "1010", 10);
    // Account and kind both fit the run, so the posted mark is what must keep this check out.
    posted.posted = 'Y';
    DrawNumber("6");
    Put(posted, {});
    Check("7", "1010", 10);
    TypedDelete(kCmdChecks, "7");
    TypedDeposit("8", "1010", "501", 10, 'K', "77");
  }
  CheckRun run = Run();
  EXPECT_EQ(Print(&run), 1);
  EXPECT_EQ(run.printed, 3);
  EXPECT_EQ(NextOf("1010"), 1004);
  const char* want[] = {"    1001", "    1002", "    1003"};
  int i = 0;
  for (const char* n : {"1", "2", "3"}) {
    const TagCashHeader h = HeaderOf(n);
    EXPECT_EQ(std::string(h.checkNumber, 8), want[i]) << n;
    EXPECT_EQ(cashposttest::Trim(h.bankAccount), "1010") << n;
    EXPECT_EQ(h.printDate, PkDateMake(2024, 3, 20)) << n;
    // The header's regTranKey leads to the check's register entry, and both must carry the same
    // number.
    for (const TagCheckRegister& r : Register())
      if (r.tranKey == h.regTranKey) {
        EXPECT_EQ(std::string(r.checkNumber, 8), want[i]) << n;
      }
    ++i;
  }
  for (const char* n : {"4", "5", "6", "7"}) EXPECT_EQ(HeaderOf(n).printDate, 0) << n;
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 3u);
  // Pages, rows and columns count from 0, so this is the second check, whose blank bank account
  // the run filled in.
  EXPECT_EQ(At(pages[1], 23, 62, 8), "    1002");
  EXPECT_EQ(At(pages[1], 26, 9, 38), "** ONE HUNDRED DOLLARS AND 00 CENTS **");
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(CheckRunTest, ABreakAfterTheSecondCheckKeepsTheNumbersItUsed) {
  Check("1");
  Check("2");
  Check("3");
  CheckRun run = Run();
  int calls = 0;
  // The poll comes before the second check and before the third, and says stop on its second call,
  // so two checks are out by then. The next number must be 1003, because 1001 and 1002 are used,
  // while the third check stays unprinted.
  run.breakPoll = &BreakOnSecondPoll;
  run.breakArgument = &calls;
  Print(&run);
  EXPECT_EQ(NextOf("1010"), 1003);
  EXPECT_EQ(HeaderOf("3").printDate, 0);
  EXPECT_EQ(std::string(HeaderOf("2").checkNumber, 8), "    1002");
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(CheckRunTest, AReprintWithoutBoundsRenumbersEveryPrintedCheckAndVoidsTheOldNumbers) {
  Check("1");
  Check("2");
  CheckRun first = Run();
  Print(&first);
  // This call has to follow the first Print, because Run reads the account's next number as it
  // stands: 1003. The two checks then take 1003 and 1004, which leaves 1005.
  CheckRun again = Run(true);
  Print(&again);
  EXPECT_EQ(again.printed, 2);
  EXPECT_EQ(NextOf("1010"), 1005);
  EXPECT_EQ(std::string(HeaderOf("1").checkNumber, 8), "    1003");
  std::vector<std::string> voided;
  for (const TagCheckRegister& r : Register())
    if (r.typeLetter == kCheckRegTypeVoid) voided.push_back(std::string(r.checkNumber, 8));
  EXPECT_EQ(voided, (std::vector<std::string>{"    1001", "    1002"}));
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(CheckRunTest, AFailedRecordStillMovesTheNextNumberPastThePrintedCheck) {
  Check("1");
  CheckRun run = Run();
  // The fault is set after the check is saved, so that it hits a write of the run and not one of
  // the Checks screen, and it is cleared before the results are read back.
  ASSERT_EQ(NxFaultSet("ZORCHTH.DB", nx::kFaultWrite, 1, nx::kConflict), 0);
  Print(&run);
  NxFaultClear();
  EXPECT_TRUE(run.lockFlag);
  EXPECT_EQ(HeaderOf("1").printDate, 0) << "the check's own records stay as they were";
  // The check is already printed as 1001 when its record fails. Moving on to 1002 keeps a second
  // check from carrying the same number, although the header shows no print date.
  EXPECT_EQ(NextOf("1010"), 1002) << "its number is not given again";
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(CheckRunTest, TheStubListsFourteenLinesAndACommentTakesItsSlot) {
  Check("1", "1010", 150, kCashModeComputer, 15);
  {
    // The second line becomes a comment. The screen refuses a fifteenth
    // line: this check is no screen's, nor is its comment line.
    FileHandle h;
    ASSERT_EQ(h.Open(kCashLineFile), 0);
    char key[256] = {};
    TagCashDetail d{};
    ASSERT_EQ(NxRead(nx::kOpGetFirst, h.get(), key, &d, sizeof d), 0);
    ASSERT_EQ(NxRead(nx::kOpGetNext, h.get(), key, &d, sizeof d), 0);
    // The text in the account field makes the line a comment. Its invoice number INV02 stays in
    // the record but must not show on the stub.
    PkTextPadCopy(d.account, "C note", 10);
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &d, sizeof d), 0);
  }
  CheckRun run = Run();
  Print(&run);
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  const auto& p = pages[0];
  // Line n of the check belongs on row n + 1, so INV01 is on row 2 and INV14 on row 15. The
  // comment leaves row 3 blank and does not pull INV03 up.
  EXPECT_EQ(At(p, 2, 24, 5), "INV01");
  EXPECT_EQ(At(p, 3, 24, 5), "") << "the comment's slot stays empty";
  EXPECT_EQ(At(p, 4, 24, 5), "INV03");
  EXPECT_EQ(At(p, 15, 24, 5), "INV14");
  EXPECT_EQ(At(p, 16, 24, 5), "") << "the fifteenth line is not listed";
  EXPECT_EQ(At(p, 9, 7, 8), "    1001");
  EXPECT_EQ(At(p, 12, 3, 1), "$");
  EXPECT_EQ(At(p, 29, 50, 8), "03/20/24");
  // The fifteen lines are 10.00 each, and the check is still for the full 150.00 although one of
  // them is not listed.
  EXPECT_EQ(At(p, 29, 62, 12), "******150.00");
  // The lower stub repeats the list 40 rows down, so row 2 comes again as row 42.
  EXPECT_EQ(At(p, 42, 24, 5), "INV01") << "a page of 64 lines carries the lower stub";
  EXPECT_EQ(At(p, 58, 7, 13), "Acme Supplies");
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(CheckRunTest, ACheckWithoutLinesGetsAFullBodyAndAShortPageNoLowerStub) {
  Check("1", "1010", 100, kCashModeComputer, 0);
  // StartOnFile puts this length into the report once it has started. On 50 lines the lower stub,
  // which would begin at row 42, is left out, so the page ends within 40 lines.
  linesPerPage_ = 50;
  CheckRun run = Run();
  Print(&run);
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  const auto& p = pages[0];
  EXPECT_EQ(At(p, 9, 7, 4), "") << "no stub without lines";
  EXPECT_EQ(At(p, 23, 62, 8), "    1001");
  EXPECT_EQ(At(p, 30, 7, 13), "Acme Supplies");
  EXPECT_LE(p.size(), 40u) << "no lower stub";
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(CheckRunTest, TheAlignmentTestUsesOneNumberAndLeavesAFirstVoidEntry) {
  // No check is typed, as the alignment page needs only the account's next number. It uses up
  // 1001, so the run and the stored account must both move to 1002; a run still at 1001 would
  // print a check on the voided number.
  CheckRun run = Run();
  TagRepInfo chosen{};
  ScreenRecorder screens{kPkKeyEnter};
  EXPECT_EQ(CheckAlignmentPrint(&run, chosen), 1);
  files_.Close();
  EXPECT_EQ(run.nextNumber, 1002);
  EXPECT_EQ(NextOf("1010"), 1002);
  const auto reg = Register();
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(cashposttest::Trim(reg[0].reference), "FIRST VOID");
  EXPECT_EQ(std::string(reg[0].checkNumber, 8), "    1001");
  const auto pages = Pages();
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(At(pages[0], 22, 21, 30), "***** CHECK NUMBER : 1001  ***");
  EXPECT_EQ(At(pages[0], 29, 50, 8), "99/99/99");
  EXPECT_BOOKS_AGREE(dir_);
}

// While this station's run holds account 1010, between its first check and
// its second, another station's run on 1010 is refused and prints nothing.
TEST_F(CheckRunTest, ASecondStationsRunOnTheAccountIsRefusedWhileOneRuns) {
  Check("1");
  Check("2");
  Check("3");
  Close();
  // The second station waits for 'g', runs to its end and answers 'd'. Its report has a path of
  // its own, so a file found there would show that the refused run had started a report.
  Peer other([&](Peer& me) {
    PEER_CHECK(me.Recv() == 'g');
    path_ = Path() + "/second.txt";
    CheckRun run = Run();
    ScreenRecorder screens{kPkKeyEnter};
    const int rc = CheckPrintRun(&run);
    files_.Close();
    // A refused run returns 1 just as a finished one does, so callers must look at refused to tell
    // them apart.
    PEER_CHECK(rc == 1);
    PEER_CHECK(run.refused);
    PEER_CHECK(run.printed == 0);
    PEER_CHECK(screens.SawMessage(kMsgCheckAccountBusy));
    me.Send('d');
    return 0;
  });
  struct Meanwhile {
    Peer* other;
    char answer = 0;
  } meanwhile{&other};
  CheckRun run = Run();
  // The first poll releases the other station and blocks until it answers, so that station's run
  // falls wholly within the time account 1010 is held. The stored answer keeps later polls from
  // sending again and waiting for a station that has finished. Returning 0 lets this run go on.
  run.breakPoll = [](void* argument) {
    auto* m = static_cast<Meanwhile*>(argument);
    if (!m->answer) {
      m->other->Send('g');
      m->answer = m->other->Recv();
    }
    return 0;
  };
  run.breakArgument = &meanwhile;
  EXPECT_EQ(Print(&run), 1);
  EXPECT_EQ(meanwhile.answer, 'd');
  EXPECT_EQ(other.Join(), 0);
  EXPECT_EQ(run.printed, 3);
  EXPECT_FALSE(run.refused);
  EXPECT_EQ(NextOf("1010"), 1004);
  std::vector<std::string> numbers;
  for (const TagCheckRegister& r : Register()) numbers.push_back(std::string(r.checkNumber, 8));
  EXPECT_EQ(numbers, (std::vector<std::string>{"    1001", "    1002", "    1003"}));
  EXPECT_FALSE(std::ifstream(Path() + "/second.txt").good()) << "the refused run opened no report";
  EXPECT_BOOKS_AGREE(dir_);
}

// "Forms"/"SelectChecks" not 0 moves the payee block and the memo one line up.
TEST_F(CheckRunTest, TheSelectChecksSettingMovesThePayeeAndMemoUp) {
  Check("1", "1010", 100, kCashModeComputer, 1, {.memo = "RENT MARCH"});
  const std::string store = Path() + "/" + kRsStoreName;
  RsStoreSet(store.c_str());
  const struct {
    const char* value;  // null: not set
    size_t payee, memo;
  } cases[] = {{nullptr, 30, 35}, {"0", 30, 35}, {"1", 29, 34}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    if (c.value) {
      ASSERT_EQ(RsValueSet("Forms", "SelectChecks", c.value), 0);
    }
    // One check serves all three cases. After the first pass it counts as printed, so only a
    // reprint gives the later passes a page to look at.
    CheckRun run = Run(c.value != nullptr);  // a reprint after the first
    Print(&run);
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(At(pages[0], c.payee, 7, 13), "Acme Supplies");
    EXPECT_EQ(At(pages[0], c.memo, 2, 15), "MEMO:RENT MARCH");
  }
  RsStoreSet(nullptr);
  EXPECT_BOOKS_AGREE(dir_);
}

// The OCR form: stub lines with the transaction date, the summary line on
// line 16, the body from line 22 with the words unstarred and the payee in
// natural order, and the lower stub's summary on line 60.
TEST_F(CheckRunTest, TheOcrFormPrintsAtItsOwnPlaces) {
  // The 250 is split into two stub lines of 125.00. The name is typed surname first to tell two
  // places apart: the summary on row 16 keeps it as typed, while the body on row 30 turns it to
  // JOHN SMITH.
  Check("1", "1010", 250, kCashModeComputer, 2,
        {.name = "SMITH, JOHN", .address = "12 Elm Street", .city = "Springfield", .state = "IL", .zip = "62701"});
  CheckRun run = Run();
  run.form = CheckForm::kOcr;
  Print(&run);
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  const auto& p = pages[0];
  const size_t first = At(p, 0, 0, 5) == "INV01" ? 0 : 2;  // after the headings when captions are on
  EXPECT_EQ(At(p, first, 0, 5), "INV01");
  EXPECT_EQ(At(p, first, 32, 8), "03/15/24");
  EXPECT_EQ(At(p, first + 1, 0, 5), "INV02");
  EXPECT_EQ(At(p, first + 1, 68, 12), "      125.00");
  EXPECT_EQ(At(p, 16, 0, 8), "03/20/24");
  EXPECT_EQ(At(p, 16, 12, 8), "    1001");
  EXPECT_EQ(At(p, 16, 21, 11), "SMITH, JOHN");
  EXPECT_EQ(At(p, 16, 68, 12), "      250.00");
  EXPECT_EQ(At(p, 22, 68, 8), "03/20/24");
  EXPECT_EQ(At(p, 25, 62, 6), "250.00");
  EXPECT_EQ(At(p, 28, 5, 38), "TWO HUNDRED FIFTY DOLLARS AND 00 CENTS");
  EXPECT_EQ(At(p, 30, 7, 10), "JOHN SMITH");
  EXPECT_EQ(At(p, 31, 7, 13), "12 Elm Street");
  EXPECT_EQ(At(p, 32, 7, 21), "Springfield, IL 62701");
  EXPECT_EQ(At(p, 60, 12, 8), "    1001") << "the lower stub on a page of 64 lines";
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(CheckRunTest, TheChecksReachThePreview) {
  Check("1");
  CheckRun run = Run();
  // This starter writes no text file for Pages to read, so the check number is looked for in the
  // recorded output.
  run.starter = &StartOnPreview;
  Print(&run);
  bool saw = false;
  for (const wt::Sent& s : wt::Rec().sent)
    if (s.Text().find("1001") != std::string::npos) saw = true;
  EXPECT_TRUE(saw);
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace

namespace {

// The check-kind field of the forms set-up screen.
constexpr int kFormSetupFieldCheckKind = 11;

// The run prints on what the bank account's entry says, else the company's way.
TEST_F(CheckRunTest, TheBankAccountsEntryChoosesTheForm) {
  ASSERT_EQ(FileCreate(kAccountMapFile, 0, nullptr, nullptr, nullptr), 0);
  {
    // The company's checks made OCR checks on the forms set-up screen.
    fieldtypist::Typist keys("\"K\" Enter", {{kFormSetupFieldCheckKind, "\"O\" Enter"}}, "F10 Esc");
    EXPECT_EQ(EditFormSetup(), 0);
    EXPECT_EQ(keys.Missed(), "") << keys.All();
    TransInfoPref info{};
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeyTransInfo, &info));
    EXPECT_EQ(info.entries[kDocumentTypeCheck].checkKind, 'O') << keys.All();
  }
  // Only the bank account is filled in, because the choice rests on it and on stored settings; no
  // run files need to be open.
  CheckRun run;
  std::snprintf(run.bankAccount, sizeof run.bankAccount, "%s", "1000");
  CheckFormChoose(&run);
  EXPECT_EQ(run.form, CheckForm::kOcr) << "the company's OCR checks";
  EXPECT_STREQ(run.customForm, "");

  // The bank account's custom form typed on its Edit Forms screen.
  TagAccount bank{};
  AcctNumberPut(bank.accountNumber, "1000");
  {
    ScreenRecorder keys("\"C\" Enter \"MYCHECK\" F10");
    EditAcctTemplates(&bank);
    EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
  }
  // The same run is asked again. Account 1000 now has an entry of its own, and that goes before
  // the company's OCR setting.
  CheckFormChoose(&run);
  EXPECT_STREQ(run.customForm, "MYCHECK");
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace

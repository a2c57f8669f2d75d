// Custom checks and receipts: a form's sections, checks whose lines run over
// the stub onto the next check, the amount in words over two fields, the
// set-up failures, a key pressed inside the stub, and the default forms,
// printed to text files and the recording preview.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "corefiles.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/account_record.h"
#include "records/cash_record.h"
#include "reports/forms/checkform.h"
#include "reports/forms/checkform_settings.h"
#include "reports/forms/formdict.h"
#include "reports/forms/formfiles.h"
#include "reports/forms/formprinter.h"
#include "reports/forms/formvalues.h"
#include "reports/forms/numberwords.h"
#include "reports/writer/reportops.h"
#include "core/users.h"
#include "filenew.h"
#include "maint/account/account_screen.h"
#include "mastertyped.h"
#include "records/acctnumber.h"
#include "records/interfacepref_record.h"
#include "settingstyped.h"
#include "recpay_keys.h"
#include "screens.h"
#include "core/sharedstate.h"
#include "transmenu.h"
#include "writertest.h"
#include "zormenu.h"

namespace checkformtest {

using namespace wt;

// A header section, a stub of three lines, a line held back until the last
// check and a closing text.
constexpr char kGolden[] =
    "CHECK {CK_NO..}  {CK_DATE}\n"
    "PAY {CK_PAYEE...........}\n"
    "{CK_WORDS....................}\n"
    "{CK_WORDS2.......................}\n"
    "{LN_ACCT..} {LN_ACCT_DESC...........} {LN_AMOUNT..}\n"
    "\n"
    "{LN_NO}\n"
    "TOTAL {CK_AMOUNT.} {SL}\n"
    "Thank you\n";

// Strips blanks at the end only, so the leading blanks that show a field's alignment on the
// printed line survive for the comparisons. An empty or all-blank string comes back empty.
std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Fixture for the tests below: SetUp types a company with a bank, a vendor and the GOLDEN form,
// Payment saves a real transaction through the menus, PrintToFile prints it to path_, and Pages
// reads that file back for comparison. Parse is the shortcut for tests that look at the parsed
// form without printing.
class CheckForm : public WriterTest {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    // A fatal assertion in a called function returns from that function alone, so SetUp has to ask
    // and stop by itself. Going on would type into a company that was not made.
    if (HasFatalFailure()) return;
    // Fixes the program's date, so the run does not depend on the machine's clock. TearDown puts
    // it back to 0 before the base class cleans up.
    PkProgramDateSet(20240315);
    filenew::Made(dir_, "Check Form Company");
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
    output_.Install();
    settingstyped::CurrentPeriod(3);
    // The order of the next steps matters: the accounts come first because the bank account, the
    // interface settings, the tax code and the vendor all name one of them, and the terms and tax
    // code come before the vendor that refers to them.
    mastertyped::Accounts({{"1010", "Bank", "A"},
                           {"1200", "Receivables", "A"},
                           {"2000", "Accounts Payable", "L"},
                           {"2300", "Sales tax", "L"},
                           {"4900", "Discounts taken", "R"},
                           {"6000", "Office Supplies", "E"},
                           {"6900", "Discounts given", "E"}});
    mastertyped::BankAccount("1010", 1044);
    // The vendor screen asks for the payables account, the checks screen
    // for the cash, party and discount accounts.
    settingstyped::Interface({{kIfaceCash, "1010"},
                              {kIfaceReceivables, "1200"},
                              {kIfacePayables, "2000"},
                              {kIfaceReceiptDiscounts, "6900"},
                              {kIfacePaymentDiscounts, "4900"}});
    // An open-item vendor: its screen asks for terms and a tax code.
    mastertyped::Terms("N30", "Net 30 days", 30);
    mastertyped::Tax("T0", "2300", "0");
    mastertyped::Vendor("V1", {{kCVFieldName, "V1"}, {kVFieldControlAcct, "2000"}, {kVFieldTax, "T0"},
                               {kVFieldTerms, "N30"}});
    Form("GOLDEN", kGolden);
    path_ = dir_ + "/out.txt";
  }
  void TearDown() override {
    // Faults are held outside the fixture, so one armed by a test that stopped early would
    // otherwise hit a file operation of the next test.
    NxFaultClear();
    PkProgramDateSet(0);
    WriterTest::TearDown();
  }

  // The stream is a temporary: it is flushed and closed at the end of the statement, so the form
  // is complete on disk before a printer opens it. An existing form of the same name is
  // overwritten.
  void Form(const std::string& name, const std::string& text) { std::ofstream(dir_ + "/" + name + ".FMT") << text; }

  // A check written by hand (or a deposit) on the bank 1010, number 1044,
  // dated 15 March 2024, to the ledger payee Acme Supplies of Springfield IL
  // 62701, with a line to 6000 for each amount, typed on the Checks (or
  // Deposits) screen. The transaction as stored.
  TagCashHeader Payment(const std::vector<double>& amounts, char kind = kCashKindCheck) {
    // The two screens ask for slightly different fields. The key text below differs in two places:
    // a check types an extra "M" before the bank account, and a deposit needs one more Enter after
    // the address.
    const bool deposit = kind == kCashKindDeposit;
    auto money = [](double v) {
      char text[32];
      std::snprintf(text, sizeof text, "\"%.2f\"", v);
      return std::string(text);
    };
    // The header amount is typed before the lines, so the sum is worked out first. For {10, 20}
    // the keys carry "30.00" in the header, then "10.00" and "20.00" on two lines to 6000.
    double total = 0;
    for (double a : amounts) total += a;
    std::string keys = "Enter \"031524\" Enter ";
    keys += deposit ? "\"1010\" Enter \"1044\" Enter " : "\"M\" Enter \"1010\" Enter \"1044\" Enter ";
    keys += "\"G\" Enter Enter \"Acme Supplies\" Enter Enter Enter \"Springfield\" Enter \"IL\" Enter \"62701\" Enter Enter ";
    if (deposit) keys += "Enter ";
    keys += money(total) + " Enter \"R1\" Enter ";
    for (double a : amounts) keys += "\"6000\" Enter Enter " + money(a) + " Enter Enter Enter ";
    // Counted before typing, because a test may save several transactions. Exactly one more record
    // afterwards shows that this entry was saved, and the last record read is taken as the new
    // one.
    const size_t before = All<TagCashHeader>(kCashHeaderFile).size();
    // The recorder feeds the keys while it is alive, so it must exist before the menu command is
    // dispatched. The command in the shared state decides whether the checks or the deposits
    // screen opens.
    ScreenRecorder typed(keys + "F10 Esc");
    SharedStateGet()->command = deposit ? kCmdDeposits : kCmdChecks;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    const std::vector<TagCashHeader> all = All<TagCashHeader>(kCashHeaderFile);
    if (all.size() != before + 1) {
      // ASSERT macros cannot be used in a function that returns a value, so the failure is added
      // by hand with the screens seen, and a zeroed header is returned.
      ADD_FAILURE() << "nothing saved\n" << typed.All();
      return {};
    }
    EXPECT_DOUBLE_EQ(all.back().amount, total) << typed.All();
    return all.back();
  }

  // The report file as pages of lines without their trailing blanks.
  std::vector<std::vector<std::string>> Pages() {
    // Starts with one page open, since text before the first form feed belongs to page one. A line
    // is stored when its newline arrives, so characters after the last newline are not reported.
    std::vector<std::vector<std::string>> pages(1);
    std::string line;
    for (char c : Read(path_)) {
      if (c == '\f') {
        pages.emplace_back();
      } else if (c == '\n') {
        // Drops one carriage return if the line ends in one, then the trailing blanks. The
        // emptiness test comes first because back() on an empty string is undefined.
        pages.back().push_back(Trim(line.substr(0, line.size() - (line.empty() || line.back() != '\r' ? 0 : 1))));
        line.clear();
      } else {
        line += c;
      }
    }
    while (!pages.empty() && pages.back().empty()) pages.pop_back();
    return pages;
  }

  // The printer set up on a form of the folder, its sections parsed.
  void Parse(CheckFormPrinter* p, const char* name) {
    p->SetPath(dir_ + "/" + name + ".FMT");
    ASSERT_TRUE(p->OpenForm());
    ASSERT_TRUE(p->LoadDictionary());
    ASSERT_TRUE(p->ParseForm());
  }

  // Returns what PrintCustomCheck answered: 1 when printed, 0 when set-up failed, no copy was
  // asked for or printing was given up. A caller passes its own report when it wants to inspect
  // the report's fields afterwards.
  uint8_t PrintToFile(const TagCashHeader& h, int copies, const char* form, TagRepInfo* report = nullptr) {
    TagRepInfo local;
    TagRepInfo* r = report ? report : &local;
    StartOnFile(r, kRepFormatText, path_);
    const uint8_t printed = PrintCustomCheck(r, &h, copies, form);
    // The report is ended after a failed print too, so path_ can be read at once and the next call
    // can start on the same file.
    ReportEnd(r);
    return printed;
  }

  std::string path_;
};

TEST_F(CheckForm, FormLinesFallIntoSections) {
  CheckFormPrinter p;
  ASSERT_NO_FATAL_FAILURE(Parse(&p, "GOLDEN"));
  EXPECT_EQ(p.TotalLines(), 9);
  ASSERT_EQ(p.Sections(), 4);
  const int expected[4][3] = {{kSectionHeader, 0, 3}, {kSectionDetail, 4, 6}, {kSectionHeader, 7, 7},
                              {kSectionTrailer, 8, 8}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(p.Section(i).kind, expected[i][0]);
    EXPECT_EQ(p.Section(i).first, expected[i][1]);
    EXPECT_EQ(p.Section(i).last, expected[i][2]);
    EXPECT_EQ(p.Section(i).count, expected[i][2] - expected[i][1] + 1);
  }

  // Plain text only: one closing text from line 0.
  Form("PLAIN", "Hello\n\nWorld\n");
  CheckFormPrinter plain;
  ASSERT_NO_FATAL_FAILURE(Parse(&plain, "PLAIN"));
  ASSERT_EQ(plain.Sections(), 1);
  EXPECT_EQ(plain.Section(0).kind, kSectionTrailer);
  EXPECT_EQ(plain.Section(0).first, 0);
  EXPECT_EQ(plain.Section(0).last, 2);
}

// Five lines on a stub of three: two checks, the header whole on both, the
// held-back total only on the last, a form feed between them.
TEST_F(CheckForm, LinesBeyondTheStubGoOnTheNextCheck) {
  const TagCashHeader h = Payment({10, 20, 30, 40, 50});
  ScreenRecorder screens;
  EXPECT_EQ(PrintToFile(h, 1, "GOLDEN"), 1);
  EXPECT_EQ(screens.Waits(), 0u) << screens.All();
  const std::vector<std::string> header = {"CHECK     1044   03/15/24", "PAY Acme Supplies",
                                           "** ONE HUNDRED FIFTY  AND 00", "CENTS **"};
  // Builds a whole expected page from the parts that vary: the stub's three lines and the total
  // line. Header and closing text are the same on both checks.
  auto page = [&](std::vector<std::string> stub, const std::string& total) {
    std::vector<std::string> lines = header;
    lines.insert(lines.end(), stub.begin(), stub.end());
    lines.push_back(total);
    lines.push_back("Thank you");
    return lines;
  };
  // The stub has three places, so 10, 20 and 30 fill the first check, and 40 and 50 leave one
  // blank line on the second. On the first check the word TOTAL still prints; just the amount is
  // held back.
  const std::vector<std::vector<std::string>> expected = {
      page({"6000        Office Supplies                  10.00", "6000        Office Supplies                  20.00",
            "6000        Office Supplies                  30.00"},
           "TOTAL"),
      page({"6000        Office Supplies                  40.00", "6000        Office Supplies                  50.00", ""},
           "TOTAL       150.00")};
  EXPECT_EQ(Pages(), expected) << Read(path_);

  // Two copies: the same two pages twice.
  EXPECT_EQ(PrintToFile(h, 2, "GOLDEN"), 1);
  std::vector<std::vector<std::string>> twice = expected;
  twice.insert(twice.end(), expected.begin(), expected.end());
  EXPECT_EQ(Pages(), twice);

  // A check without lines leaves its stub empty.
  const TagCashHeader none = [&] {
    // Lines are looked up by transaction number, so a copy of the header under number 8,
    // right-justified as stored keys are, finds none. The amount of 5 still prints, because it
    // comes from the header passed in.
    TagCashHeader e = h;
    PkTextPadCopy(e.transNumber, "8", 10);
    PkTextRightJustify(e.transNumber, 10);
    e.amount = 5;
    return e;
  }();
  EXPECT_EQ(PrintToFile(none, 1, "GOLDEN"), 1);
  // The words fit the first field here, so the second words line is blank. It is followed by the
  // three empty stub lines, which keep the total at its place on the paper.
  const std::vector<std::string> empty = {"CHECK     1044   03/15/24", "PAY Acme Supplies",
                                          "** FIVE  AND 00 CENTS **", "", "", "", "", "TOTAL         5.00",
                                          "Thank you"};
  EXPECT_EQ(Pages(), std::vector<std::vector<std::string>>{empty});
}

TEST_F(CheckForm, TheSameCheckOnThePreview) {
  const TagCashHeader h = Payment({10, 20, 30, 40, 50});
  TagRepInfo report;
  StartRecorded(&report);
  // Forgets what starting the report sent, so the counts below cover the printing of the check
  // alone.
  Rec().sent.clear();
  EXPECT_EQ(PrintCustomCheck(&report, &h, 1, "GOLDEN"), 1);
  std::vector<std::string> texts;
  for (const Sent& s : Rec().sent)
    if (s.op == rp::kRpOpCommand && (s.code == rp::kRpText || s.code == rp::kRpPlainText)) {
      const std::string text = s.Text();
      // Fields arrive padded, so leading blanks are cut to compare the bare text. For an all-blank
      // text the search gives npos, which substr would reject with an exception; the minimum turns
      // it into an empty string.
      texts.push_back(text.substr(std::min(text.find_first_not_of(' '), text.size())));
    }
  ReportEnd(&report);
  auto count = [&](const std::string& text) { return std::count(texts.begin(), texts.end(), text); };
  EXPECT_EQ(count("Acme Supplies"), 2) << "the header on both checks";
  EXPECT_EQ(count("** ONE HUNDRED FIFTY  AND 00"), 2);
  EXPECT_EQ(count("Office Supplies"), 5) << "each line's account";
  EXPECT_EQ(count("150.00"), 1) << "the total on the last check only: " << ::testing::PrintToString(texts);
  // Fixed text reaches the preview word by word, so the closing line is counted by its first word.
  EXPECT_EQ(count("Thank"), 2);
  // A new page is sent after each check, the last one included. In the text file Pages drops the
  // empty page this leaves.
  EXPECT_EQ(Rec().Count(rp::kRpNewPage), 2u);
}

TEST_F(CheckForm, WordsBreakAtTheLastBlankWithinTheField) {
  Form("WORDS", "{CK_WORDS....................}\n{CK_WORDS2.........................................................}\n");
  const TagCashHeader h = Payment({1234567.89});
  EXPECT_EQ(PrintToFile(h, 1, "WORDS"), 1);
  char words[kWordsSize];
  ASSERT_EQ(NumberToWords(words, 1234567.89, ""), 0);
  const std::string full = words;
  // The first field is 30 wide, braces included. A blank at index 30 would still do, since 30
  // characters stand before it. Here HUNDRED ends at 26 and THIRTY would run to 33, so the cut
  // falls at 26.
  const size_t cut = full.rfind(' ', 30);
  ASSERT_EQ(full.substr(0, cut), "** ONE MILLION TWO HUNDRED");
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].size(), 2u);
  EXPECT_EQ(pages[0][0], full.substr(0, cut));
  EXPECT_EQ(pages[0][1], full.substr(cut + 1));

  struct Case {
    const char* text;
    int room;
    const char* first;
    const char* second;
  };
  // With room 7 the blank at index 7 counts, so ONE TWO fits exactly; with 6 the last usable blank
  // is at 3. A double blank at the break vanishes from both parts, and a word longer than the room
  // is cut hard, as ABCD with room 4.
  const Case cases[] = {{"ONE TWO THREE", 20, "ONE TWO THREE", ""},
                        {"ONE TWO THREE", 7, "ONE TWO", "THREE"},
                        {"ONE TWO THREE", 6, "ONE", "TWO THREE"},
                        {"ONE  AND 00", 4, "ONE", "AND 00"},
                        {"ABCDEFGHIJ KL", 4, "ABCD", "EFGHIJ KL"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + std::to_string(c.room));
    char text[64];
    std::strcpy(text, c.text);
    // Starts with old text, so the first case proves that the second part is emptied when
    // everything fits.
    std::string second = "old";
    CheckFormPrinter::SplitWords(text, &second, c.room);
    EXPECT_STREQ(text, c.first);
    EXPECT_EQ(second, c.second);
  }
}

TEST_F(CheckForm, ElevenSectionsPrintATwelfthDoesNotSetUp) {
  // Even lines carry a check code and odd ones a line code, so each line changes the kind and
  // opens a section of its own: n lines make n sections.
  auto alternating = [](int sections) {
    std::string text;
    for (int i = 0; i < sections; ++i) text += i % 2 ? "{LN_NO}\n" : "{CK_NO..}\n";
    return text;
  };
  Form("ELEVEN", alternating(11));
  Form("TWELVE", alternating(12));
  const TagCashHeader h = Payment({1});
  {
    ScreenRecorder screens;
    EXPECT_EQ(PrintToFile(h, 1, "ELEVEN"), 1);
    EXPECT_EQ(screens.Waits(), 0u);
    EXPECT_EQ(Pages().size(), 1u);
  }
  ScreenRecorder screens{kPkKeyEnter};
  EXPECT_EQ(PrintToFile(h, 1, "TWELVE"), 0);
  EXPECT_TRUE(screens.Saw(kCheckFormSetupError)) << screens.All();
  EXPECT_TRUE(Pages().empty()) << "nothing printed";
}

TEST_F(CheckForm, SetUpFailuresShowTheirMessageThenTheBox) {
  const TagCashHeader h = Payment({1});
  // Gives the position of the first screen showing the text, or -1. A result of 1 for the set-up
  // box means that one screen, the specific message, came before it.
  auto firstSeen = [](const ScreenRecorder& s, const std::string& text) {
    for (size_t i = 0; i < s.Seen().size(); ++i)
      if (s.Seen()[i].find(text) != std::string::npos) return int(i);
    return -1;
  };
  {
    ScreenRecorder screens{kPkKeyEnter, kPkKeyEnter};
    EXPECT_EQ(PrintToFile(h, 1, "NOSUCH"), 0);
    EXPECT_TRUE(screens.SawMessage(kMsgFormFileMissing)) << screens.All();
    EXPECT_EQ(firstSeen(screens, kCheckFormSetupError), 1) << screens.All();
    EXPECT_TRUE(Pages().empty());
  }
  {
    ScreenRecorder screens{kPkKeyEnter, kPkKeyEnter};
    EXPECT_EQ(PrintToFile(h, 1, "../GOLDEN"), 0);
    EXPECT_TRUE(screens.SawMessage(kMsgFormNameInvalid)) << screens.All();
    EXPECT_EQ(firstSeen(screens, kCheckFormSetupError), 1) << screens.All();
  }
  {
    ScreenRecorder screens;
    EXPECT_EQ(PrintToFile(h, 0, "GOLDEN"), 0) << "no copy asked for";
    EXPECT_EQ(screens.Waits(), 0u);
    EXPECT_TRUE(Pages().empty());
  }
  // Comes last because the file stays deleted for the rest of the test. The check is made out to a
  // ledger payee, yet set-up still fails: the vendor file is opened whatever the kind of payee.
  ASSERT_EQ(NxDelete(FilePath(kVendorFile)), 0);
  ScreenRecorder screens{kPkKeyEnter, kPkKeyEnter};
  EXPECT_EQ(PrintToFile(h, 1, "GOLDEN"), 0);
  EXPECT_TRUE(ReportedOn(nx::kFileNotFound, "ZORVEND.DB"));
  EXPECT_TRUE(screens.Saw(kCheckFormSetupError)) << screens.All();
  EXPECT_TRUE(Pages().empty());
}

// A code error shows each time its line prints, and the printing goes on.
TEST_F(CheckForm, CodeErrorsShowAndPrintingGoesOn) {
  Form("ERRORS", "PAID {NOSUCH} {CK_NO..}\n{CK_NO..} {CK_PAYEE\n");
  const TagCashHeader h = Payment({1});
  // One Enter for each message: two faulty lines on each of two copies make four.
  ScreenRecorder screens{kPkKeyEnter, kPkKeyEnter, kPkKeyEnter, kPkKeyEnter};
  EXPECT_EQ(PrintToFile(h, 2, "ERRORS"), 1);
  EXPECT_EQ(screens.Count("The field code {NOSUCH} is not in the variables dictionary."), 2) << screens.All();
  EXPECT_EQ(screens.Count("A field code has no closing brace: line 1, column 10."), 2) << screens.All();
  // The codes after an unknown one still print.
  const std::vector<std::string> page = {"PAID {NOSUCH}     1044", "    1044  {CK_PAYEE"};
  EXPECT_EQ(Pages(), (std::vector<std::vector<std::string>>{page, page}));
}

// A key confirmed inside the stub gives the check up: its page ends, no
// further copy prints. A line that cannot be read does the same.
TEST_F(CheckForm, AKeyInsideTheStubEndsThePageAndTheCopies) {
  const TagCashHeader h = Payment({10, 20, 30, 40, 50});
  TagRepInfo report;
  {
    // Polls 1 to 4 come with the header lines, 5 and 6 with the stub's.
    KeyAtPoll screens(6, {kPkKeyEnter});
    EXPECT_EQ(PrintToFile(h, 2, "GOLDEN", &report), 0);
    EXPECT_TRUE(screens.SawMessage(kMsgReportStop)) << screens.All();
  }
  // Needs the caller's own report, since the text file alone cannot show this: Pages removes the
  // empty page after the form feed.
  EXPECT_EQ(report.pageNumber, 2) << "the page was ended";
  // The first stub line is out before the key is met at the sixth poll. Nothing follows it on the
  // page: no second line, no filling of the stub, no total and no closing text.
  const std::vector<std::vector<std::string>> one = {{"CHECK     1044   03/15/24", "PAY Acme Supplies",
                                                      "** ONE HUNDRED FIFTY  AND 00", "CENTS **",
                                                      "6000        Office Supplies                  10.00"}};
  EXPECT_EQ(Pages(), one);

  // Armed after the check was typed and saved, so the entry's own reads do not use it up. The
  // second read of the lines file fails with status 80, after the line of 10.00 has printed, which
  // gives the same page as the key.
  ASSERT_EQ(NxFaultSet("ZORCHTD.DB", nx::kFaultRead, 2, 80), 0);
  ScreenRecorder screens{kPkKeyEnter};
  EXPECT_EQ(PrintToFile(h, 2, "GOLDEN"), 0);
  EXPECT_TRUE(ReportedOn(80, "ZORCHTD.DB"));
  EXPECT_EQ(Pages(), one);
}

TEST_F(CheckForm, CheckValues) {
  TagCashHeader h = Payment({1234.5});
  FormDictAlloc();
  // The group list has a variable length and ends with kDictEndOfGroups. Codes are found only
  // after this load, and FormDictFree releases the dictionary at the end.
  ASSERT_EQ(FormDictLoad(0, kDictGroupCtrl, kDictGroupCheck, kDictGroupCheckStub, kDictGroupCompany, kDictEndOfGroups), 0);
  CheckFormPrinter p;
  ASSERT_TRUE(p.OpenFiles());
  // Looks a code up and formats it as the printer would, from the header and line currently held
  // by p. The results below therefore depend on the SetHeader and ReadDetail calls made before
  // them.
  auto value = [&](const char* code, int room = 60) {
    TagColumnVar e{};
    EXPECT_TRUE(FormDictFind(code, &e)) << code;
    char out[kFormValueSize];
    p.FieldValue(out, room, e);
    return Trim(out);
  };
  p.SetHeader(h);
  EXPECT_EQ(value("CK_AMT_STARS"), "******1,234.50");
  // Five digits typed in the zip field are stored with the mask's dash, which
  // the printed line drops.
  EXPECT_EQ(value("CK_CITY"), "Springfield IL 62701");
  EXPECT_EQ(value("CK_DATE_DMYY"), "15/03/2024");
  EXPECT_EQ(value("CK_DAY"), "15");
  EXPECT_EQ(value("CK_YY"), "24");
  EXPECT_EQ(value("CK_YYYY"), "2024");
  EXPECT_EQ(value("CK_NO_TEXT"), "***** NUMERO DE CHEQUE : 1044  *****");
  EXPECT_EQ(value("CK_METHOD"), "Cash") << "a check has no deposit form";
  EXPECT_EQ(value("CK_CURR"), "") << "no currency name is ever set";
  EXPECT_EQ(value("CK_WORDS_ES"), "** MIL DOSCIENTOS TREINTA Y CUATRO CON 50 CENTAVOS **");
  EXPECT_EQ(value("LN_AMT_STARS"), "") << "no line loaded";
  // The first read positions on the check's first line, and the later one moves on from there.
  // With a single line saved, that next read must answer kFormNoMoreLines.
  ASSERT_EQ(p.ReadDetail(nx::kOpGetGreaterOrEqual), 0);
  EXPECT_EQ(value("LN_AMT_STARS"), "******1,234.50");
  EXPECT_EQ(value("LN_ACCT_DESC"), "Office Supplies");
  EXPECT_EQ(p.ReadDetail(nx::kOpGetNext), kFormNoMoreLines);

  // Only the date changes from row to row, and the header is handed over again each time. The long
  // names are not all spelled out: month 9 gives Sept, while 11 and 12 give the same text in both
  // forms.
  const struct {
    int month;
    const char* shortName;
    const char* longName;
  } months[] = {{3, "Mar", "March"}, {9, "Sep", "Sept"}, {11, "Nov", "Nov"}, {12, "Dec", "Dec"}};
  for (const auto& m : months) {
    h.transDate = PkDateMake(2024, m.month, 1);
    p.SetHeader(h);
    EXPECT_EQ(value("CK_MON"), m.shortName);
    EXPECT_EQ(value("ST_MON"), m.shortName);
    EXPECT_EQ(value("CK_MONTH_NAME"), m.longName);
    EXPECT_EQ(value("ST_MONTH_NAME"), m.longName);
  }
  FormDictFree();
}

TEST_F(CheckForm, ReceiptsAndTheDefaultForms) {
  // A new company holds the program's default forms.
  for (const char* name : {"DEFCHECK.FMT", "PLAINRCT.FMT"}) ASSERT_TRUE(std::filesystem::exists(dir_ + "/" + name)) << name;
  const TagCashHeader check = Payment({10, 20});
  TagRepInfo report;
  {
    ScreenRecorder screens;
    StartOnFile(&report, kRepFormatText, path_);
    // A header of the wrong kind, or none at all, is turned down with 0 and without a message, so
    // no keys are queued for these two calls.
    EXPECT_EQ(PrintReceipt(&report, &check, "PLAINRCT.FMT"), 0) << "a check is no receipt";
    EXPECT_EQ(PrintReceipt(&report, nullptr, "PLAINRCT.FMT"), 0);
    // Ended before PrintToFile starts another report on the same path.
    ReportEnd(&report);
    EXPECT_EQ(screens.Waits(), 0u) << "no message";
    EXPECT_EQ(PrintToFile(check, 1, "DEFCHECK"), 1);
    EXPECT_EQ(screens.Waits(), 0u) << "the default check has no code errors: " << screens.All();
    const std::string text = Read(path_);
    EXPECT_NE(text.find("Acme Supplies"), std::string::npos);
    EXPECT_NE(text.find("Office Supplies"), std::string::npos);
    EXPECT_NE(text.find("** THIRTY  AND 00 CENTS **"), std::string::npos) << text;
  }
  {
    // A check to V1 paying its invoice: the line is the payables'.
    recpaykeys::Enter({.receivables = false, .party = "V1", .invoice = "INV-9", .amount = 20, .account = "6000"});
    // Written by hand, numbered 1045; the invoice applied with F7.
    ScreenRecorder keys("Enter Enter \"M\" Enter Enter \"1045\" Enter Enter \"V1\" Enter Enter Enter Enter Enter Enter "
                        "Enter Enter \"20.00\" Enter \"R1\" Enter F7 F10 Esc");
    SharedStateGet()->command = kCmdChecks;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    const std::vector<TagCashHeader> all = All<TagCashHeader>(kCashHeaderFile);
    // The first check and this one make two. The deposit is entered further down, after this
    // count.
    ASSERT_EQ(all.size(), 2u) << keys.All();
    ScreenRecorder screens;
    EXPECT_EQ(PrintToFile(all.back(), 1, "DEFCHECK"), 1);
    EXPECT_EQ(screens.Waits(), 0u) << screens.All();
    const std::string text = Read(path_);
    EXPECT_NE(text.find("Accounts Payable"), std::string::npos) << text;
    EXPECT_NE(text.find("** TWENTY  AND 00 CENTS **"), std::string::npos) << text;
    EXPECT_BOOKS_AGREE(dir_);
  }
  const TagCashHeader receipt = Payment({10, 20}, kCashKindDeposit);
  // The form name is accepted with or without its extension, and both print the same receipt.
  for (const char* form : {"PLAINRCT.FMT", "PLAINRCT"}) {
    ScreenRecorder screens;
    StartOnFile(&report, kRepFormatText, path_);
    EXPECT_EQ(PrintReceipt(&report, &receipt, form), 1) << form;
    ReportEnd(&report);
    EXPECT_EQ(screens.Waits(), 0u) << screens.All();
    const std::string text = Read(path_);
    EXPECT_NE(text.find("RECEIPT No.     1044"), std::string::npos) << text;
    EXPECT_NE(text.find("Acme Supplies"), std::string::npos);
  }
  {
    ScreenRecorder screens;
    StartOnFile(&report, kRepFormatText, path_);
    // A blank form name quietly prints nothing, whereas a name that leads out of the folder is
    // refused with a message, as the next call shows.
    EXPECT_EQ(PrintReceipt(&report, &receipt, "   "), 0);
    EXPECT_EQ(screens.Waits(), 0u);
    ScreenRecorder refused{kPkKeyEnter, kPkKeyEnter};
    EXPECT_EQ(PrintReceipt(&report, &receipt, "../PLAINRCT.FMT"), 0);
    EXPECT_TRUE(refused.SawMessage(kMsgFormNameInvalid));
    ReportEnd(&report);
  }
}

}  // namespace checkformtest

namespace checkformtest {

// The form a bank account's entry names is the one its checks print on.
TEST_F(CheckForm, TheFormOfTheAccountsEntryIsTheOnePrinted) {
  Form("MYCHECK", "MY OWN CHECK {CK_NO..}\n");
  {
    // The custom form typed on the bank account's Edit Forms screen.
    TagAccount bank{};
    // The screen is called directly, without the account screen around it, and the account passed
    // in has just its number filled.
    AcctNumberPut(bank.accountNumber, "1010");
    ScreenRecorder keys("\"C\" Enter \"MYCHECK\" F10");
    EditAcctTemplates(&bank);
    EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
  }
  // Reads the saved entry back through the settings class, so the test joins the two halves: the
  // name typed on the screen is what CheckFormat hands to the printing.
  ns_BASECHKFORM::CBaseChkForm form;
  form.SetAccount("1010");
  ASSERT_TRUE(form.IsCustom());
  const TagCashHeader h = Payment({10});
  EXPECT_EQ(PrintToFile(h, 1, form.CheckFormat()), 1);
  EXPECT_NE(Read(path_).find("MY OWN CHECK"), std::string::npos) << Read(path_);
}

}  // namespace checkformtest

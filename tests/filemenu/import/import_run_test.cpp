// The import run on a company: the validation pass and its log (to the
// preview and to a file), the import pass with its overwrite questions, all
// of a file written in one transaction or nothing, and the line ends the
// reader takes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "importfixture.h"
#include "panelkit/frontend.h"
#include "records/acctnumber.h"
#include "peer.h"

namespace import_run_test {

using namespace wt;
using importfixture::g_kind;
using ImportRunTest = importfixture::ImportTest;

// Code, name, tax, terms, control account.
const std::vector<int32_t> kCustLayout = {1, 53, 2, 3, 67};

const char kFiveWithBadTax[] =
    "A1,Alpha,T1,N30,\r\n"
    "A2,Beta,T1,N30,\r\n"
    "A3,Gamma,ZZ,N30,\r\n"
    "A4,Delta,T1,N30,\r\n"
    "A5,Epsilon,T1,N30,\r\n";

TEST_F(ImportRunTest, AnUnknownTaxCodeIsLoggedWithItsLineAndNothingIsWritten) {
  Prepare(kImportCustomers, kCustLayout, kFiveWithBadTax);
  EXPECT_EQ(Run(), 0);
  // The four good lines are held back too, and the screen says so.
  EXPECT_NE(seen_.find("Nothing was imported: 1 line(s) of the import file have problems."), std::string::npos)
      << seen_;
  const std::string log = Log();
  EXPECT_NE(log.find("Customer Import Problems"), std::string::npos) << log;
  EXPECT_NE(log.find("Problem Description"), std::string::npos) << log;
  EXPECT_EQ(log.find("Product"), std::string::npos) << "the code column is the customer's\n" << log;
  // Line 3, its code, problem 12, label 3 and the code.
  const size_t at = log.find("Tax code not found in file.");
  ASSERT_NE(at, std::string::npos) << log;
  const std::string line = log.substr(log.rfind('\n', at) + 1, log.find('\n', at) - log.rfind('\n', at) - 1);
  EXPECT_EQ(line.substr(0, line.find("A3")).find_first_not_of(' '), line.find('3')) << "the line number first: " << line;
  EXPECT_NE(line.find("A3"), std::string::npos) << line;
  EXPECT_NE(line.find("Tax code file"), std::string::npos) << line;
  EXPECT_NE(line.find("ZZ"), std::string::npos) << line;
  EXPECT_EQ(log.find("A1 "), std::string::npos) << "only the line with the problem";
  EXPECT_TRUE(Customers().empty());

  // The same log to the preview.
  g_kind = kRepPreview;
  Rec() = Recorder{};
  Prepare(kImportCustomers, kCustLayout, kFiveWithBadTax);
  EXPECT_EQ(Run(), 0);
  bool previewed = false;
  for (const wt::Sent& s : Rec().sent)
    if (s.Text().find("Tax code not found in file.") != std::string::npos) previewed = true;
  EXPECT_TRUE(previewed);
  EXPECT_TRUE(Customers().empty());
}

TEST_F(ImportRunTest, TheCorrectedFileInsertsAndAsksOnceForCodesOnFile) {
  Customer("A2", "Old Beta");
  Customer("A4", "Old Delta");
  const std::string good = "A1,Alpha,T1,N30,\nA2,Beta,T1,N30,\nA3,Gamma,T1,N30,\nA4,Delta,T1,N30,\n";
  struct Case {
    const char* keys;     // the answer to the question (and the override screens)
    const char* a2;       // names after the run
    const char* a4;
  };
  const Case cases[] = {
      {"Right*2 Enter", "Old Beta", "Old Delta"},            // 3 skip all
      {"Right Enter", "Beta", "Delta"},                      // 2 overwrite all
      {"Enter Right Enter Enter", "Beta", "Old Delta"},      // 1 ask each: yes, no
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // What the case before imported taken back on the customer screen: A1
    // and A3 deleted, A2 and A4 named as they were.
    for (const char* code : {"A1", "A3"})
      if (Find(Customers(), code)) CustomerDeleted(code);
    Customer("A2", "Old Beta");
    Customer("A4", "Old Delta");
    Prepare(kImportCustomers, kCustLayout, good);
    EXPECT_EQ(Run(c.keys), 1) << seen_ << Log();
    EXPECT_EQ(asked_ >= 1, true) << seen_;
    const std::vector<TagCustVend> all = Customers();
    ASSERT_EQ(all.size(), 4u);
    ASSERT_TRUE(Find(all, "A1") && Find(all, "A3"));
    EXPECT_EQ(Name(Find(all, "A1")), "Alpha");
    char account[kAcctNumberChars + 1];
    EXPECT_STREQ(Find(all, "A1")->controlAccount, AcctNumberPut(account, "1200")) << "the interface's receivables";
    EXPECT_EQ(Name(Find(all, "A2")), c.a2);
    EXPECT_EQ(Name(Find(all, "A4")), c.a4);
    // Merging keeps the fields the layout does not hold.
    EXPECT_EQ(Find(all, "A2")->balanceMethod, kBalanceOpenItem);
  }
}

// A name longer than its field is imported cut to the field, and the log
// names the line, the field and what was left out.
TEST_F(ImportRunTest, ATextCutToItsFieldIsImportedAndToldInTheLog) {
  const std::string name = "Northern " + std::string(111, 'x');
  Prepare(kImportCustomers, kCustLayout, "A1,Alpha,T1,N30,\nA2," + name + ",T1,N30,\n");
  EXPECT_EQ(Run(), 1) << seen_;
  const std::vector<TagCustVend> all = Customers();
  ASSERT_EQ(all.size(), 2u) << seen_;
  EXPECT_EQ(Name(Find(all, "A2")), name.substr(0, 40));
  const std::string log = Log();
  const size_t at = log.find("cut to 40 of its 120 characters");
  ASSERT_NE(at, std::string::npos) << log;
  const std::string line = log.substr(log.rfind('\n', at) + 1, log.find('\n', at) - log.rfind('\n', at) - 1);
  EXPECT_EQ(line.find_first_not_of(' '), line.find('2')) << "line 2: " << line;
  EXPECT_NE(line.find("A2"), std::string::npos) << line;
  EXPECT_NE(line.find("xxxxxxxx"), std::string::npos) << "what was left out: " << line;
  EXPECT_EQ(seen_.find("Nothing was imported"), std::string::npos) << seen_;
}

TEST_F(ImportRunTest, TwoLinesOfOneNewCodeAskOnTheSecond) {
  Prepare(kImportCustomers, kCustLayout, "N1,First,T1,N30,\nN1,Second,T1,N30,\n");
  EXPECT_EQ(Run("Right Enter"), 1) << seen_;
  EXPECT_GE(asked_, 1) << seen_;
  const std::vector<TagCustVend> all = Customers();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(Name(&all[0]), "Second");
}

TEST_F(ImportRunTest, EveryLineEndGivesTheSameLinesAndBlankFilesImportNothing) {
  struct Case {
    std::string text;
    size_t customers;
  };
  const Case cases[] = {
      {"L1,One,T1,N30,\r\nL2,Two,T1,N30,\r\n", 2},
      {"L1,One,T1,N30,\n\rL2,Two,T1,N30,\n\r", 2},
      {"L1,One,T1,N30,\nL2,Two,T1,N30,\n", 2},
      {"L1,One,T1,N30,\rL2,Two,T1,N30,\r", 2},
      {"L1,One,T1,N30,\r\rL2,Two,T1,N30,\n\nL3,Three,T1,N30,", 3},  // empty lines skipped, last without end
      {"L1,One,T1,N30,\r\nL2,Two,T1,N30,\x1a", 2},                  // the final Ctrl-Z dropped
      {"  \r\n\r\n   \n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    for (const TagCustVend& r : Customers()) CustomerDeleted(Code(r).c_str());
    Prepare(kImportCustomers, kCustLayout, c.text);
    ScreenRecorder screens;
    EXPECT_EQ(ImportRun(&context_), c.customers ? 1 : 0);
    if (g_nextHandle >= 0) PkFileClose(g_nextHandle), g_nextHandle = -1;
    EXPECT_EQ(screens.SawMessage(kMsgImportNoLines), c.customers == 0) << screens.All();
    const std::vector<TagCustVend> all = Customers();
    EXPECT_EQ(all.size(), c.customers);
    if (c.customers >= 2) {
      ASSERT_TRUE(Find(all, "L2"));
      EXPECT_EQ(Name(Find(all, "L2")), "Two");
    }
  }
}

TEST_F(ImportRunTest, BadLinesAreLoggedAsProblemsOfTheirLinesAndTheCheckGoesOn) {
  const std::string longField(300, 'x');
  const std::string longLine(3000, 'y');
  Prepare(kImportCustomers, kCustLayout,
          "B1,One,T1\n"                                  // too few fields
          "B2,Two,T1,N30,,extra\n"                       // too many
          "B3," + longField + ",T1,N30,\n" +             // a field over 254 characters
          longLine + "\n" +                              // a line over the buffer
          "B5,Five,ZZ,N30,\n");                          // still checked
  EXPECT_EQ(Run(), 0);
  const std::string log = Log();
  for (const char* text : {"fewer fields than the import layout", "more fields than the import layout",
                           "longer than 254 characters", "longer than 2048 characters",
                           "Tax code not found in file."})
    EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
  EXPECT_TRUE(Customers().empty());
  EXPECT_NE(seen_.find("Nothing was imported: 5 line(s) of the import file have problems."), std::string::npos)
      << seen_;
}

// What spreadsheets write: UTF-8, with or without the byte-order mark; and
// the stored set's own bytes. Names come out in the stored set (CP437), as
// the screens show them; the first code carries no mark.
TEST_F(ImportRunTest, UtfEightWithOrWithoutTheMarkAndStoredBytesImportAsTheSameNames) {
  const std::string utf8 = "U1,Caf\xC3\xA9,T1,N30,\r\nU2,Gr\xC3\xB6\xC3\x9F" "e,T1,N30,\r\n";
  const std::string stored = "U1,Caf\x82,T1,N30,\r\nU2,Gr\x94\xE1" "e,T1,N30,\r\n";
  for (const std::string& text : {"\xEF\xBB\xBF" + utf8, utf8, stored}) {
    SCOPED_TRACE(::testing::PrintToString(text));
    for (const TagCustVend& r : Customers()) CustomerDeleted(Code(r).c_str());
    Prepare(kImportCustomers, kCustLayout, text);
    ASSERT_EQ(Run(), 1) << seen_ << Log();
    const std::vector<TagCustVend> all = Customers();
    ASSERT_EQ(all.size(), 2u);
    ASSERT_TRUE(Find(all, "U1")) << "the first code without the mark";
    EXPECT_EQ(Name(Find(all, "U1")), "Caf\x82");
    EXPECT_EQ(PkCp437ToUtf8(Name(Find(all, "U1"))), "Caf\xC3\xA9");
    ASSERT_TRUE(Find(all, "U2"));
    EXPECT_EQ(PkCp437ToUtf8(Name(Find(all, "U2"))), "Gr\xC3\xB6\xC3\x9F" "e");
  }
}

// A character the stored set has no byte for (the euro sign, a CJK one), or
// a byte that is not UTF-8 in a file marked UTF-8, refuses its line by line
// and field; the file's other lines are still checked, and nothing is written.
TEST_F(ImportRunTest, ACharacterTheStoredSetLacksRefusesItsLineNamingLineAndField) {
  const std::string mark = "\xEF\xBB\xBF";
  struct Case {
    std::string text;
    const char* line;
    const char* value;
  };
  const Case cases[] = {
      {mark + "E1,Alpha,T1,N30,\nE2,Cost \xE2\x82\xAC,T1,N30,\nE3,Gamma,ZZ,N30,\n", "2", "Cost"},
      {"E1,Alpha,T1,N30,\nE2,Beta,T1,N30,\nE3,\xE6\x9D\xB1,T1,N30,", "3", nullptr},
      {mark + "E1,Alpha,T1,N30,\nE2,Caf\x82,T1,N30,\n", "2", "Caf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    Prepare(kImportCustomers, kCustLayout, c.text);
    EXPECT_EQ(Run(), 0);
    const std::string log = Log();
    const size_t at = log.find("cannot store, in the field");
    ASSERT_NE(at, std::string::npos) << log;
    const std::string line = log.substr(log.rfind('\n', at) + 1, log.find('\n', at) - log.rfind('\n', at) - 1);
    EXPECT_EQ(line.substr(line.find_first_not_of(' '), std::strlen(c.line) + 1), std::string(c.line) + " ") << line;
    EXPECT_NE(line.find("Name"), std::string::npos) << "the field named: " << line;
    if (c.value) {
      EXPECT_NE(line.find(c.value), std::string::npos) << line;
    }
    EXPECT_EQ(log.find("cannot store", at + 1), std::string::npos) << "only the one line";
    if (c.text.find("ZZ") != std::string::npos) {
      EXPECT_NE(log.find("Tax code not found in file."), std::string::npos) << "the check goes on after the line";
    }
    EXPECT_TRUE(Customers().empty());
  }
}

TEST_F(ImportRunTest, AFailedWriteOrTheFileHeldElsewhereLeavesTheCustomersUnchanged) {
  Customer("K1", "Kept");
  const std::string good = "W1,One,T1,N30,\nW2,Two,T1,N30,\nW3,Three,T1,N30,\nW4,Four,T1,N30,\n";
  Prepare(kImportCustomers, kCustLayout, good);
  NxFaultSet("ZORCUST.DB", nx::kFaultWrite, 3, 80);
  EXPECT_EQ(Run(), 0);
  NxFaultClear();
  EXPECT_NE(seen_.find("line 3"), std::string::npos) << seen_;
  ASSERT_EQ(Customers().size(), 1u);

  const std::string path = FilePath(kCustomerFile);
  Peer holder([path](Peer& self) {
    FileHandle h;
    PEER_CHECK(h.OpenPath(path.c_str()) == 0);
    self.Send('X');
    PEER_CHECK(self.Recv() == 'Q');
    return 0;
  });
  ASSERT_EQ(holder.Recv(), 'X');
  Prepare(kImportCustomers, kCustLayout, good);
  EXPECT_EQ(Run(), 0);
  holder.Send('Q');
  ASSERT_EQ(Customers().size(), 1u);
  EXPECT_EQ(Name(&Customers()[0]), "Kept");
}

TEST_F(ImportRunTest, ABlankControlAccountIsRefusedWhenTheInterfaceHasNone) {
  Interface("", "");
  Prepare(kImportCustomers, kCustLayout, "R1,One,T1,N30,\n");
  EXPECT_EQ(Run(), 0);
  EXPECT_NE(Log().find("An Accounts Receivable account does not exist on the Account Interface"),
            std::string::npos)
      << Log();
  EXPECT_TRUE(Customers().empty());
}

TEST_F(ImportRunTest, CancelOrEscOnTheQuestionImportsNothing) {
  Customer("A2", "Old Beta");
  for (const char* keys : {"Right*3 Enter", "Esc"}) {
    SCOPED_TRACE(keys);
    Prepare(kImportCustomers, kCustLayout, "A1,Alpha,T1,N30,\nA2,Beta,T1,N30,\n");
    EXPECT_EQ(Run(keys), 0);
    ASSERT_EQ(Customers().size(), 1u);
    EXPECT_EQ(Name(&Customers()[0]), "Old Beta");
  }
}

TEST_F(ImportRunTest, TheLogEndsAfterTenPagesWithItsClosingText) {
  std::string input;
  for (int i = 0; i < 900; ++i) input += "P" + std::to_string(i) + ",Name,ZZ,N30,\n";
  Prepare(kImportCustomers, kCustLayout, input);
  EXPECT_EQ(Run(), 0);
  const std::string log = Log();
  EXPECT_NE(log.find("Too many problems: the log stops here (10 pages)."), std::string::npos);
  EXPECT_EQ(log.find("P899 "), std::string::npos) << "the pass stopped before the last line";
  EXPECT_NE(log.find("Page no. 11"), std::string::npos) << "the page that set the limit";
  EXPECT_EQ(log.find("Page no. 12"), std::string::npos);
  EXPECT_TRUE(Customers().empty());
}

}  // namespace import_run_test

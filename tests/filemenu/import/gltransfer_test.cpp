// The general-ledger transfer import: a Chronotab file and the comma form
// written as one entry with its register entry, each refusal writing
// nothing, a failure mid-way undoing all, the mark that keeps a file from
// being imported twice, and the after-open run with and without right 154.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bookscheck.h"
#include "core/datafiletable.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "records/gltran_record.h"
#include "gnrlfile.h"
#include "import/gltransfer.h"
#include "import/gltransfer_parse.h"
#include "importfixture.h"
#include "nexdb/nexdb.h"
#include "records/checkreg_record.h"
#include "records/journal_record.h"
#include "records/systempref_record.h"
#include "screens.h"

namespace gltransfertest {

using importfixture::ImportTest;

// Lays texts over a record of kGLXferRecordBytes blanks, where the number in a pair is a
// zero-based byte column. The replacement swaps equal lengths, so the record keeps its size as
// long as a text ends inside it: {8, "6100"} fills bytes 8 to 11. A text running past the end
// would lengthen the record and shift the ones after it.
std::string Record(std::initializer_list<std::pair<size_t, std::string>> fields) {
  std::string r(kGLXferRecordBytes, ' ');
  for (const auto& [at, text] : fields) r.replace(at, text.size(), text);
  return r;
}

// A Chronotab file of two lines: a debit to 6100 and a credit to the bank.
std::string Chronotab(const char* count = "     2", const char* debit = "1500.00") {
  // The header carries the date at column 12 and the line count at 20. In a detail the account is
  // at 8, the description at 23, a debit at 53 and a credit at 65. One amount text serves both
  // lines, so the entry balances whatever the caller passes.
  return Record({{0, "GLXFER"}, {12, "01/15/24"}, {20, count}}) +
         Record({{8, "6100"}, {23, "Consulting hours"}, {53, debit}}) +
         Record({{8, "1100"}, {23, "Paid from bank"}, {65, debit}});
}

// Gives a test empty ledger, journal and check register files plus one bank account, 1100, on
// which the credit lines fall. The tests write a transfer file, run the import and then read the
// files back, so they judge by what is stored as well as by the screens.
class GLTransfer : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so without this test the steps
    // below would run on a half-made company.
    if (HasFatalFailure()) return;
    Create({kGLLineFile, kGLHeaderFile, kJournalFile, kCheckRegFile, kUserFile});
    // 1100 typed and made a bank account on its screen.
    typedchart::Typed({{"1100", "A", "Bank"}});
    // The register entry expected for the credit to 1100 depends on this flag, so a failure here
    // stops the test before it can mislead.
    ASSERT_EQ(mastertyped::BankAccount("1100", 101).bankFlag, 'Y');
    settingstyped::Options({{kSysOptCheckRegisterOnLine, 'Y'}});
  }

  std::string Xfer() const { return Path(kGLXferFileName); }
  // The stream is a temporary that closes at the end of the statement, so the bytes are on file
  // before an import opens it. Opening truncates, so a second Write replaces the earlier file and
  // its mark.
  void Write(const std::string& bytes) const { std::ofstream(Xfer(), std::ios::binary) << bytes; }
  // Reads the count field back from the file itself. The text keeps its full width, so the
  // expected values need their leading blanks, as in "     2".
  std::string Count() const {
    std::ifstream in(Xfer(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str().substr(kGLXferCountColumn, kGLXferCountWidth);
  }
  // Compares only as many characters as the caller gives, so padding after the stored code does
  // not matter. It returns -1 when no journal matches, which is why tests for an unused number
  // accept anything up to 0.
  static int Counter(const char* code) {
    for (const JournalRec& j : All<JournalRec>(kJournalFile))
      if (std::strncmp(j.code, code, std::strlen(code)) == 0) return j.counter;
    return -1;
  }
  // Demands empty files, not unchanged ones, so it only fits a test in which no import has
  // succeeded yet. The journal's counter is not looked at here and needs its own check.
  void ExpectNothingWritten() {
    EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
    EXPECT_TRUE(All<TagLedgerDetail>(kGLLineFile).empty());
    EXPECT_TRUE(All<TagCheckRegister>(kCheckRegFile).empty());
  }
};

TEST_F(GLTransfer, ChronotabFileImportsAsOneEntryOnce) {
  Write(Chronotab());
  {
    ScreenRecorder screens;
    EXPECT_TRUE(GLTransferImport(Xfer().c_str(), true));
    EXPECT_TRUE(screens.SawMessage(kMsgImportDoneGL)) << screens.All();
  }
  const auto headers = All<TagGLHeader>(kGLHeaderFile);
  ASSERT_EQ(headers.size(), 1u);
  const TagGLHeader& h = headers[0];
  // The expected key comes from the same helper the records use, so the test does not depend on
  // how code and number are padded. The number is 1 because the journal had none before.
  const GLTranKey first = GLTranKeyMake("CT", "1");
  EXPECT_EQ(std::string(h.journalCode, 6), std::string(first.journalCode, 6));
  EXPECT_STREQ(h.transNumber, first.transNumber);
  EXPECT_EQ(std::string(h.reference, 10), "Chronotab ");
  EXPECT_EQ(h.transDate, 20240115);
  EXPECT_EQ(h.postedFlag, 'N');
  EXPECT_EQ(h.reversingFlag, 'N');
  // The total is one side of the entry: 1500 debit against 1500 credit gives 1500, not 3000.
  EXPECT_DOUBLE_EQ(h.total, 1500.0);
  const auto lines = All<TagLedgerDetail>(kGLLineFile);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].lineNumber, 1);
  EXPECT_EQ(std::string(lines[0].account, 4), "6100");
  EXPECT_EQ(lines[0].side, 'D');
  EXPECT_EQ(lines[1].lineNumber, 2);
  EXPECT_EQ(lines[1].side, 'C');
  EXPECT_DOUBLE_EQ(lines[1].amount, 1500.0);
  EXPECT_EQ(lines[1].date, 20240115);
  EXPECT_EQ(std::string(lines[1].description, 14), "Paid from bank");
  EXPECT_EQ(All<TagCheckRegister>(kCheckRegFile).size(), 1u) << "the bank line's entry";
  EXPECT_EQ(Counter("CT"), 1);
  // The import sets the count to zero in the file, and this is the mark that makes the next runs
  // skip it.
  EXPECT_EQ(Count(), "     0");

  ScreenRecorder again;
  EXPECT_TRUE(GLTransferImport(Xfer().c_str(), true));
  EXPECT_EQ(again.Waits(), 0u) << "skipped silently: " << again.All();
  // The second argument tells an after-open run (true) from one the user asked for (false). Both
  // leave a finished file alone, but only the latter says so.
  EXPECT_TRUE(GLTransferImport(Xfer().c_str(), false));
  EXPECT_TRUE(again.SawMessage(kMsgGLXferDone)) << again.All();
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 1u);  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(GLTransfer, ChronotabDetailWithoutAmountsIsACreditOfZero) {
  GLXferLine line;
  int field = 0;
  // With both amount columns blank the parse still returns 0, meaning no message, and the line
  // falls to the credit side.
  ASSERT_EQ(GLTransferDetailParse(Record({{8, "6100"}}), GLXferForm::kChronotab, &line, &field), 0);
  EXPECT_EQ(line.side, 'C');
  EXPECT_EQ(line.amount, 0.0);
}

TEST_F(GLTransfer, MissingFileAfterOpenPassesSilently) {
  ScreenRecorder screens;
  EXPECT_TRUE(GLTransferImport(Xfer().c_str(), true));
  EXPECT_EQ(screens.Waits(), 0u);
  // The same missing file is a failure when the user asked for the import, but a normal state
  // after an open.
  EXPECT_FALSE(GLTransferImport(Xfer().c_str(), false));
  EXPECT_TRUE(screens.SawMessage(kMsgGLXferCannotOpen)) << screens.All();
}

TEST_F(GLTransfer, CommaFileRefusalsWriteNothing) {
  const std::string head = "GJ,REF1,20240115\n";
  struct Case {
    std::string body;
    int message;
    const char* field;
  } cases[] = {
      {"6100,Hours,D,100\n1100,Bank,C,99.99\n", kMsgGLXferUnbalanced, nullptr},
      {"1200,Receivable,D,5\n1100,Bank,C,5\n", kMsgGLXferControlAccount, "Field  No. 1"},
      {"6100,Hours,x,5\n1100,Bank,C,5\n", kMsgGLXferLetter, "Field  No. 3"},
      {"9999,Nowhere,D,5\n1100,Bank,C,5\n", kMsgGLXferAccountMissing, "Field  No. 1"},
      {"1000,Heading,D,5\n1100,Bank,C,5\n", kMsgGLXferAccountGroup, "Field  No. 1"},
      {"6100,Hours,D,1.5.0\n1100,Bank,C,1.5.0\n", kMsgGLXferBadAmount, "Field  No. 4"},
      {"6100,Hours,D,5\n1100,Bank,C,5," + std::string(80, ' ') + "\n", kMsgGLXferLineTooLong, "Record No. 3"},
  };
  // Fields are counted from 1 within a line and records from 1 with the header included, so the
  // over-long bank line is record 3. The unbalanced case (100 against 99.99) names no field
  // because it concerns the whole entry.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    Write(head + c.body);
    ScreenRecorder screens("Enter Enter");
    // A refused file still returns true, so the result alone does not tell whether anything was
    // imported.
    EXPECT_TRUE(GLTransferImport(Xfer().c_str(), false));
    EXPECT_TRUE(screens.SawMessage(c.message)) << screens.All();
    if (c.field) {
      EXPECT_TRUE(screens.Saw(c.field)) << screens.All();
    }
    ExpectNothingWritten();
    EXPECT_LE(Counter("GJ"), 0) << "no number used up";
  }
}

TEST_F(GLTransfer, CommaFileWithGroupedAmountsAndQuotes) {
  // The text covers a delimiter and doubled quotes inside a quoted field, grouped amounts, a blank
  // line to be skipped and a lower-case side letter.
  Write("GJ,REF1,20240115\n6100,\"Hours, \"\"March\"\"\",D,\"1,500.00\"\n\n1100,Bank,c,\"1,500.00\"\n");
  ScreenRecorder screens("Enter Enter");
  EXPECT_TRUE(GLTransferImport(Xfer().c_str(), false));
  const auto lines = All<TagLedgerDetail>(kGLLineFile);
  ASSERT_EQ(lines.size(), 2u) << screens.All();
  EXPECT_DOUBLE_EQ(lines[0].amount, 1500.0);
  EXPECT_DOUBLE_EQ(lines[1].amount, 1500.0);
  EXPECT_EQ(lines[1].side, 'C');
  EXPECT_EQ(std::string(lines[0].description, 14), "Hours, \"March\"");
  const auto headers = All<TagGLHeader>(kGLHeaderFile);
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(std::string(headers[0].journalCode, 6), std::string(GLTranKeyMake("GJ", "").journalCode, 6));
  EXPECT_EQ(std::string(headers[0].reference, 10), "REF1      ");
  EXPECT_EQ(Counter("GJ"), 1);
}

TEST_F(GLTransfer, AnsweringNoOrADateOutsideThePeriodsWritesNothing) {
  Write("GJ,REF1,20240115\n6100,Hours,D,5\n1100,Bank,C,5\n");
  {
    ScreenRecorder screens("\"n\"");
    EXPECT_TRUE(GLTransferImport(Xfer().c_str(), false));
    EXPECT_TRUE(screens.SawMessage(kMsgGLXferAsk)) << screens.All();
  }
  ExpectNothingWritten();
  // The dates are, in order, outside the periods, not in the calendar (31 February) and missing.
  // The refusal must come before the question, so the question must not show.
  for (const char* head : {"GJ,REF1,20310115\n", "GJ,REF1,20240231\n", "GJ,REF1\n"}) {
    SCOPED_TRACE(head);
    Write(std::string(head) + "6100,Hours,D,5\n1100,Bank,C,5\n");
    ScreenRecorder screens("Enter Enter");
    EXPECT_TRUE(GLTransferImport(Xfer().c_str(), false));
    EXPECT_FALSE(screens.SawMessage(kMsgGLXferAsk)) << screens.All();
    ExpectNothingWritten();
  }
}

TEST_F(GLTransfer, CommaFileIsNeverImportedAfterAnOpen) {
  Write("GJ,REF1,20240115\n6100,Hours,D,5\n1100,Bank,C,5\n");
  ScreenRecorder screens;
  EXPECT_TRUE(GLTransferImport(Xfer().c_str(), true));
  ExpectNothingWritten();
}

TEST_F(GLTransfer, FailureOnTheSecondLineUndoesEverything) {
  Write(Chronotab());
  // The second write to this file fails with a full disk, after the first detail line has gone in.
  ASSERT_EQ(NxFaultSet("ZORGLTD.DB", nx::kFaultWrite, 2, nx::kDiskFull), 0);
  ScreenRecorder screens;
  EXPECT_TRUE(GLTransferImport(Xfer().c_str(), true));
  NxFaultClear();
  EXPECT_TRUE(screens.Saw("Record No. 3")) << screens.All();
  ExpectNothingWritten();
  EXPECT_LE(Counter("CT"), 0);
  // The mark must stay at 2, or the file would count as imported although its entry was undone.
  EXPECT_EQ(Count(), "     2");
}

TEST_F(GLTransfer, PendingTransferNeedsRight154) {
  Write(Chronotab());
  settingstyped::SecurityOn();
  ASSERT_FALSE(HasFailure());
  AddUser("CLERK", "pw", {1});
  SignedOnAs(kAccessUser, "CLERK");
  {
    ScreenRecorder screens;
    // The call returns 1 with and without the right, so the books and the count show the
    // difference. The untouched count also leaves the file pending for CHIEF below.
    EXPECT_EQ(ImportPendingGLTransfer(), 1);
    ExpectNothingWritten();
    EXPECT_EQ(Count(), "     2");
  }
  AddUser("CHIEF", "pw", {kRightImportPending});
  SignedOnAs(kAccessUser, "CHIEF");
  ScreenRecorder screens;
  EXPECT_EQ(ImportPendingGLTransfer(), 1);
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 1u) << screens.All();
}

TEST_F(GLTransfer, TwoProcessesImportOnce) {
  Write(Chronotab());
  pid_t children[2];
  for (pid_t& child : children) {
    child = fork();
    if (child == 0) {
      ScreenRecorder screens;
      // _exit ends the child without running the test program's own exit handlers. The result
      // travels as exit status because a failed expectation in the child would not reach the
      // parent.
      _exit(GLTransferImport(Xfer().c_str(), true) ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // The process that comes second finds the file already marked and still reports success, so one
  // header is right whichever child wins.
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 1u);
  EXPECT_EQ(Count(), "     0");
}

}  // namespace gltransfertest

// Generation of recurring checks (command 244): every pattern of the range
// made a check whole (number of counter 11, lines renumbered, register and
// GL entries), unknown parties skipped into the Message Log, a failure that
// keeps the checks before it and nothing of its own, and the screen's run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "builders.h"
#include "cash_screen_company.h"
#include "core/datafiles.h"
#include "core/filehandle.h"
#include "core/msglog.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "core/codekeys.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/cash/recurcheck_gen.h"
#include "ledger/recurring_check_gen.h"
#include "maint/custvend/custvend_screen.h"
#include "records/checkreg_record.h"
#include "records/transinfopref_record.h"
#include "screens.h"
#include "transmenu.h"
#include "zormenu.h"
#include "msglogtext.h"

namespace recurchecktest {

using cashposttest::Trim;

constexpr int32_t kDate = 20240315;

class RecurCheckGen : public cashposttest::CashScreenCompany {
 protected:
  void SetUp() override {
    CashScreenCompany::SetUp();
    if (HasFatalFailure()) return;
    Create({kRecurCashHeaderFile, kRecurCashLineFile});
    CashVendor("V5");
  }
  void TearDown() override {
    files_.clear();
    CashScreenCompany::TearDown();
  }

  // A vendor that keeps no open invoices: the only kind a pattern pays.
  void CashVendor(const char* code) {
    Party(kVendorFile, code, "", nullptr, kBalanceCash);
  }

  // A pattern typed on Recurring Checks (command 241) and saved: paying the
  // vendor (blank: a ledger payee) "Payee <code>" 50.00 through lines of
  // 30.00 to 6000 and 20.00 to 6100, written by computer or by hand.
  void Pattern(const char* code, const char* vendor, char mode = kCashModeComputer) {
    const std::string q = "\"";
    const bool manual = mode == kCashModeManual;
    std::string s = q + code + q + " Enter \"1\" Enter " + (manual ? "\"M\" Enter " : "Enter ");
    s += *vendor ? "\"V\" Enter " + q + vendor + q + " Enter " : std::string("\"G\" Enter Enter ");
    s += "\"Payee " + std::string(code) + "\" Enter Enter Enter Enter Enter Enter Enter ";
    if (manual) s += "\"50\" Enter ";
    s += "Enter \"6000\" Tab Tab \"30\" Enter Enter Enter \"6100\" Tab Tab \"20\" Enter Enter Enter F10 Esc";
    const size_t before = All<TagCashHeader>(kRecurCashHeaderFile).size();
    ScreenRecorder keys(s);
    SharedStateGet()->command = kCmdRecurringChecks;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    const std::vector<TagCashHeader> patterns = All<TagCashHeader>(kRecurCashHeaderFile);
    ASSERT_EQ(patterns.size(), before + 1) << code << "\n" << keys.All();
    for (const TagCashHeader& p : patterns) {
      if (Trim(p.recurCode, kCashRecurCodeSize) != code) continue;
      EXPECT_EQ(Trim(p.payee.name, sizeof p.payee.name), std::string("Payee ") + code) << keys.All();
      EXPECT_EQ(p.checkMode, mode);
      EXPECT_DOUBLE_EQ(p.amount, 50) << keys.All();
    }
  }

  RecurCheckEnd Generate(const char* from, const char* to, bool post = false, RecurCheckOutcome* out = nullptr) {
    files_.clear();
    files_.resize(14);
    const int numbers[] = {kRecurCashHeaderFile, kRecurCashLineFile, kFileGnrl,     kJournalFile, kOIFileReceivables,
                           kOIFilePayables,      kCashHeaderFile,    kCashLineFile, kCheckRegFile, kGLHeaderFile,
                           kGLLineFile,          kCustomerFile,      kVendorFile,   kAcctFile};
    for (size_t i = 0; i < files_.size(); ++i) EXPECT_EQ(files_[i].Open(numbers[i]), 0) << numbers[i];
    NxSetDefaults(files_[4].get(), kCashOpenItemKeyPath, -1);
    NxSetDefaults(files_[5].get(), kCashOpenItemKeyPath, -1);
    RecurCheckFiles f;
    f.patterns = files_[0].get();
    f.patternLines = files_[1].get();
    f.gnrl = files_[2].get();
    f.post = {files_[3].get(),  files_[4].get(),  files_[5].get(),  files_[6].get(),
              files_[7].get(),  files_[8].get(),  files_[9].get(),  files_[10].get(),
              files_[11].get(), files_[12].get(), files_[13].get()};
    RecurCheckRequest r;
    r.date = kDate;
    r.from = from;
    r.to = to;
    r.bankAccount = "1000";
    r.post = post;
    // Manual checks are asked for as the screen asks: its pop-up.
    int16_t accounts = files_[13].get();
    r.ask = &Ask;
    r.context = &accounts;
    const RecurCheckEnd end = RecurCheckGenerate(f, r, out);
    files_.clear();
    return end;
  }

  static bool Ask(void* context, const TagCashHeader& pattern, RecurCheckManual* out) {
    const int16_t accounts = *static_cast<const int16_t*>(context);
    return RecurCheckNoAsk(accounts, out->bankAccount, out->checkNumber, &out->date, pattern) == 1;
  }
  // The keys of a manual check's pop-up: the bank account kept, the check
  // number, done.
  static std::string Written(const char* check) { return std::string("Enter \"") + check + "\" F10 "; }

  std::vector<TagCashHeader> Checks() { return All<TagCashHeader>(kCashHeaderFile); }
  std::vector<TagCashDetail> CheckLines() { return All<TagCashDetail>(kCashLineFile); }
  std::vector<FileHandle> files_;
};

// Both codes blank: every pattern becomes an unposted, unprinted check of
// the next number, the screen's account and date, lines renumbered from 0,
// with its register entry and GL transaction; patterns stay as they were.
TEST_F(RecurCheckGen, BlankCodesTurnEveryPatternIntoAWholeCheck) {
  for (const char* code : {"A", "B", "C"}) Pattern(code, "V5");
  const std::vector<TagCashHeader> patternsBefore = All<TagCashHeader>(kRecurCashHeaderFile);
  const uint32_t counter = Counter();
  ScreenRecorder keys("Enter Enter Enter");
  RecurCheckOutcome out;
  EXPECT_EQ(Generate("", "", false, &out), RecurCheckEnd::kDone) << keys.All();
  EXPECT_EQ(out.generated, 3);
  EXPECT_EQ(Counter(), counter + 3);
  const std::vector<TagCashHeader> checks = Checks();
  ASSERT_EQ(checks.size(), 3u);
  const std::vector<TagCashDetail> lines = CheckLines();
  ASSERT_EQ(lines.size(), 6u);
  std::vector<std::string> payees;
  for (const TagCashHeader& h : checks) {
    payees.push_back(Trim(h.payee.name));
    EXPECT_EQ(std::string(h.recurCode, kCashRecurCodeSize), std::string(kCashRecurCodeSize, '\0'));
    EXPECT_EQ(h.kind, kCashKindCheck);
    EXPECT_EQ(h.posted, 'N');
    EXPECT_EQ(h.transDate, kDate);
    EXPECT_EQ(h.printDate, 0);
    EXPECT_EQ(h.reserved112, 0);
    EXPECT_EQ(Trim(h.bankAccount), "1000");
    EXPECT_NE(h.periodDate, 0);
    EXPECT_NE(h.regTranKey, 0) << "register entry";
    EXPECT_NE(h.glTranKey, 0) << "GL transaction";
    std::vector<int> sequence;
    for (const TagCashDetail& l : lines)
      if (CashLineOfHeader(l, h)) sequence.push_back(l.lineNumber);
    EXPECT_EQ(sequence, (std::vector<int>{0, 1}));
  }
  EXPECT_EQ(payees, (std::vector<std::string>{"Payee A", "Payee B", "Payee C"}));
  const uint32_t first = counter + 1;
  EXPECT_EQ(std::string(checks[0].transNumber), cashposttest::Number(std::to_string(first).c_str()));
  EXPECT_EQ(All<TagCheckRegister>(kCheckRegFile).size(), 3u);
  const std::vector<TagCashHeader> patternsAfter = All<TagCashHeader>(kRecurCashHeaderFile);
  ASSERT_EQ(patternsAfter.size(), patternsBefore.size());
  EXPECT_EQ(std::memcmp(patternsAfter.data(), patternsBefore.data(), sizeof(TagCashHeader) * patternsAfter.size()), 0);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(RecurCheckGen, TheCodeRangeChoosesThePatterns) {
  const struct {
    const char* from;
    const char* to;
    std::vector<std::string> payees;
  } cases[] = {
      {"B", "", {"Payee B", "Payee C"}},
      {"", "A", {"Payee A"}},
      {"B", "B", {"Payee B"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + "-" + c.to);
    Fresh();
    ASSERT_FALSE(HasFatalFailure());
    for (const char* code : {"A", "B", "C"}) Pattern(code, "");
    ScreenRecorder keys("Enter Enter Enter");
    EXPECT_EQ(Generate(c.from, c.to), RecurCheckEnd::kDone) << keys.All();
    std::vector<std::string> payees;
    for (const TagCashHeader& h : Checks()) payees.push_back(Trim(h.payee.name));
    EXPECT_EQ(payees, c.payees);
  }
  ScreenRecorder keys("Enter");
  EXPECT_EQ(Generate("X", ""), RecurCheckEnd::kNothingDue) << "nothing from X on";
  EXPECT_BOOKS_AGREE(dir_);
}

// A vendor no longer on file: that pattern is skipped, shown and logged;
// the others are generated.
TEST_F(RecurCheckGen, APatternOfAMissingVendorIsSkippedAndLogged) {
  CashVendor("V9");
  Pattern("A", "V5");
  Pattern("B", "V9");
  Pattern("C", "");
  // V9 deleted with F6 on the vendor screen before the run.
  {
    HookRecorder typed("\"V9\" Enter F6 Enter Esc");
    CustVendScreen screen(false);
    screen.Run(nullptr);
    EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
    char key[nx::kMaxKeyLength] = {};
    CustVendCodeForm(key, "V9");
    FileHandle h;
    ASSERT_EQ(h.Open(kVendorFile), 0);
    TagCustVend v{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &v, sizeof v), nx::kKeyNotFound) << typed.All();
  }
  ScreenRecorder keys("Enter Enter Enter Enter");
  RecurCheckOutcome out;
  EXPECT_EQ(Generate("", "", false, &out), RecurCheckEnd::kDone);
  EXPECT_EQ(out.generated, 2);
  EXPECT_EQ(out.skipped, 1);
  EXPECT_TRUE(keys.SawMessage(kMsgRecurCheckPartyMissing)) << keys.All();
  std::vector<std::string> payees;
  for (const TagCashHeader& h : Checks()) payees.push_back(Trim(h.payee.name));
  EXPECT_EQ(payees, (std::vector<std::string>{"Payee A", "Payee C"}));
  EXPECT_NE(msglogtext::Read().find("V9"), std::string::npos) << msglogtext::Read();
  EXPECT_TRUE(keys.Saw("vendor V9 is not on file")) << "the log's preview" << keys.All();
  EXPECT_FALSE(MsgLogIsOpen());
  EXPECT_BOOKS_AGREE(dir_);
}

// A manual pattern of 50.00 whose session ended on its lines keeps its
// header alone: the run skips it and logs why, where it made a check whose
// ledger entry credited the bank alone.
TEST_F(RecurCheckGen, APatternLeftBeforeItsLinesCameToItsAmountIsSkippedAndLogged) {
  Pattern("A", "");
  {
    ScreenRecorder keys("\"B\" Enter \"1\" Enter \"M\" Enter \"G\" Enter Enter \"Payee B\" Enter Enter Enter Enter Enter "
                        "Enter Enter \"50\" Enter Enter \"6000\" Tab Tab \"30\"");
    SharedStateGet()->command = kCmdRecurringChecks;
    EXPECT_EQ(TransMenuDispatch(""), 0);
  }
  ASSERT_EQ(All<TagCashHeader>(kRecurCashHeaderFile).size(), 2u);
  ScreenRecorder keys("Enter Enter Enter Enter");
  RecurCheckOutcome out;
  EXPECT_EQ(Generate("", "", false, &out), RecurCheckEnd::kDone);
  EXPECT_EQ(out.generated, 1);
  EXPECT_EQ(out.skipped, 1);
  ASSERT_EQ(Checks().size(), 1u);
  EXPECT_EQ(Trim(Checks()[0].payee.name), "Payee A");
  EXPECT_NE(msglogtext::Read().find("not to its amount 50.00"), std::string::npos) << msglogtext::Read();
  EXPECT_BOOKS_AGREE(dir_);
}

// A write of the second check fails (its second line, its GL transaction,
// its register entry): the first check stays whole, nothing of the second
// (its number given back), no third.
TEST_F(RecurCheckGen, AFailureOnTheSecondCheckKeepsTheFirstWholeAndEndsTheRun) {
  const struct {
    const char* file;
    int nth;
  } faults[] = {{"ZORCHTD.DB", 4}, {"ZORGLTH.DB", 2}, {"ZORCHCK.DB", 2}};
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.file);
    Fresh();
    ASSERT_FALSE(HasFatalFailure());
    CashVendor("V5");
    for (const char* code : {"A", "B", "C"}) Pattern(code, "V5");
    const uint32_t counter = Counter();
    NxFaultSet(fault.file, nx::kFaultWrite, fault.nth, nx::kIoError);
    ScreenRecorder keys("Enter Enter Enter Enter");
    RecurCheckOutcome out;
    EXPECT_EQ(Generate("", "", false, &out), RecurCheckEnd::kStopped) << keys.All();
    NxFaultClear();
    EXPECT_EQ(out.generated, 1);
    EXPECT_EQ(Counter(), counter + 1);
    const std::vector<TagCashHeader> checks = Checks();
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(Trim(checks[0].payee.name), "Payee A");
    EXPECT_EQ(CheckLines().size(), 2u);
    EXPECT_EQ(All<TagCheckRegister>(kCheckRegFile).size(), 1u);
    std::vector<int32_t> glKeys;
    for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile)) glKeys.push_back(g.tranKey);
    EXPECT_EQ(glKeys, (std::vector<int32_t>{checks[0].glTranKey}));
    EXPECT_BOOKS_AGREE(dir_);
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// Posting at once lands with the check: when the second check's posting
// fails (on its accounts), neither that check nor any of its posting
// stays; the books hold exactly what the first check alone makes.
TEST_F(RecurCheckGen, AFailedPostingLeavesNeitherTheCheckNorItsPosting) {
  Pattern("A", "", kCashModeManual);
  struct Books {
    size_t checks, glHeaders, glLines, entries;
    std::vector<double> balances;
    bool operator==(const Books&) const = default;
  };
  auto books = [&] {
    Books b{Checks().size(), All<TagGLHeader>(kGLHeaderFile).size(), All<TagLedgerDetail>(kGLLineFile).size(),
            All<TagCheckRegister>(kCheckRegFile).size(), {}};
    for (const TagAccount& a : All<TagAccount>(kAcctFile)) b.balances.push_back(a.balance);
    return b;
  };
  ScreenRecorder alone(Written("501") + "Enter Enter Enter Enter");
  RecurCheckOutcome out;
  ASSERT_EQ(Generate("", "", true, &out), RecurCheckEnd::kDone) << alone.All();
  ASSERT_EQ(out.posted, 1);
  const Books first = books();
  ASSERT_NE(first.balances, std::vector<double>(first.balances.size(), 0.0)) << "the posting reached the accounts";

  Fresh();
  ASSERT_FALSE(HasFatalFailure());
  Pattern("A", "", kCashModeManual);
  Pattern("B", "", kCashModeManual);
  Pattern("C", "", kCashModeManual);
  const uint32_t counter = Counter();
  // Three account writes post a check: the fourth is the second check's.
  NxFaultSet("ZORACCT.DB", nx::kFaultWrite, 4, nx::kIoError);
  ScreenRecorder keys(Written("501") + Written("502") + "Enter Enter Enter Enter");
  EXPECT_EQ(Generate("", "", true, &out), RecurCheckEnd::kStopped) << keys.All();
  NxFaultClear();
  EXPECT_EQ(out.generated, 1);
  EXPECT_EQ(out.posted, 1);
  EXPECT_EQ(Counter(), counter + 1);
  const std::vector<TagCashHeader> checks = Checks();
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(Trim(checks[0].payee.name), "Payee A");
  EXPECT_EQ(checks[0].posted, 'Y');
  EXPECT_EQ(books(), first);
  EXPECT_BOOKS_AGREE(dir_);
}

// Checks are committed in groups: a failed commit of the group keeps none
// of its checks, their numbers, postings or counts.
TEST_F(RecurCheckGen, AFailedCommitOfAGroupOfChecksKeepsNoneOfThem) {
  for (const char* code : {"A", "B", "C"}) Pattern(code, "", kCashModeManual);
  const uint32_t counter = Counter();
  NxFaultSet(nullptr, nx::kFaultCommit, 1, nx::kIoError);
  ScreenRecorder keys(Written("501") + Written("502") + Written("503") + "Enter Enter Enter Enter");
  RecurCheckOutcome out;
  EXPECT_EQ(Generate("", "", true, &out), RecurCheckEnd::kStopped) << keys.All();
  NxFaultClear();
  EXPECT_EQ(out.generated, 0);
  EXPECT_EQ(out.posted, 0);
  EXPECT_EQ(Counter(), counter);
  EXPECT_TRUE(Checks().empty());
  EXPECT_TRUE(CheckLines().empty());
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
  EXPECT_TRUE(All<TagCheckRegister>(kCheckRegFile).empty());
  for (const TagAccount& a : All<TagAccount>(kAcctFile)) EXPECT_EQ(a.balance, 0.0);
  EXPECT_BOOKS_AGREE(dir_);
}

// With posting asked, open-invoice headers that cannot be set up end the
// run before its first check, its Message Log closed.
TEST_F(RecurCheckGen, OpenInvoiceHeadersThatCannotBeSetUpEndTheRun) {
  Pattern("A", "", kCashModeManual);
  Close();
  ASSERT_EQ(NxDelete(FilePath(kOIHdrFilePayables)), 0);
  const uint32_t counter = Counter();
  ScreenRecorder keys("Enter Enter Enter Enter");
  RecurCheckOutcome out;
  EXPECT_EQ(Generate("", "", true, &out), RecurCheckEnd::kStopped) << keys.All();
  EXPECT_EQ(out.generated, 0);
  EXPECT_TRUE(Checks().empty());
  EXPECT_EQ(Counter(), counter);
  EXPECT_FALSE(MsgLogIsOpen());
  EXPECT_BOOKS_AGREE(dir_);
}

// With post: a manual check is posted at once; a computer check not yet
// printed waits for its print. Without post, neither.
TEST_F(RecurCheckGen, OnlyPrintableChecksWaitWhenPosting) {
  for (bool post : {false, true}) {
    SCOPED_TRACE(post ? "post" : "no post");
    Fresh();
    ASSERT_FALSE(HasFatalFailure());
    Pattern("A", "", kCashModeManual);
    Pattern("B", "", kCashModeComputer);
    ScreenRecorder keys(Written("501") + "Enter Enter Enter Enter");
    RecurCheckOutcome out;
    EXPECT_EQ(Generate("", "", post, &out), RecurCheckEnd::kDone) << keys.All();
    const std::vector<TagCashHeader> checks = Checks();
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(std::string(checks[0].checkNumber), "     501") << "the number typed, right-aligned";
    EXPECT_EQ(checks[0].posted == 'N', !post) << keys.All();
    EXPECT_EQ(checks[1].posted, 'N');
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// Command 244 on the keys: the form's date and account, F10; then a manual
// check's pop-up left with Esc ends the run keeping the check before it.
TEST_F(RecurCheckGen, TheScreenGeneratesAndEscInTheManualPopUpEndsTheRun) {
  Pattern("A", "");
  Pattern("B", "", kCashModeManual);
  Pattern("C", "");
  ScreenRecorder keys("F10 Esc Esc Enter Enter");
  SharedStateGet()->command = kCmdGenerateRecurringChecks;
  EXPECT_EQ(TransMenuDispatch(""), 0);
  EXPECT_TRUE(keys.Saw("Generate Recurring Checks")) << keys.All();
  EXPECT_TRUE(keys.Saw("Payee B")) << "the pop-up shows the pattern's payee" << keys.All();
  const std::vector<TagCashHeader> checks = Checks();
  ASSERT_EQ(checks.size(), 1u) << keys.All();
  EXPECT_EQ(Trim(checks[0].payee.name), "Payee A");
  EXPECT_FALSE(keys.SawMessage(12271));
  EXPECT_BOOKS_AGREE(dir_);
}


}  // namespace recurchecktest

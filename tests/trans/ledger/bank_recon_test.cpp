// The bank reconciliation through command 392, headless, and its list, work
// files and update on their own: loading and judging entries, the totals,
// adjustments and their "AJ" entries, keeping an unfinished reconciliation,
// a failed update and a second station.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "builders.h"
#include "glsave.h"
#include "company.h"
#include "core/auditlog.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/screenfields.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "gnrlfile.h"
#include "gridshown.h"
#include "ledger/bank_recon.h"
#include "ledger/bank_recon_report.h"
#include "ledger/bank_recon_screen.h"
#include "ledger/deposit_slip.h"
#include "panelkit/files.h"
#include "reports/writer/writer.h"
#include "writertest.h"
#include "nexdb/nexdb.h"
#include "panelkit/sysquery.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "corefiles.h"
#include "core/filehandle.h"
#include "peer.h"
#include "records/acctnumber.h"
#include "records/account_record.h"
#include "records/audit_record.h"
#include "records/bankrec_record.h"
#include "records/checkreg_record.h"
#include "records/gltran_record.h"
#include "records/interfacepref_record.h"
#include "records/passwordspref_record.h"
#include "records/periodspref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"
#include "screens.h"
#include "transmenu.h"
#include "zormenu.h"
// After the platform headers it relies on.
#include "check_print_fixture.h"

namespace bankrectest {

// An account number in its stored form.
std::string AcctNo(const char* typed) {
  char out[kAcctNumberChars + 1];
  return AcctNumberPut(out, typed);
}

constexpr int32_t kStatement = 20240320;
constexpr int32_t kAfter = 20240321;

// The cash company with the ledger and register on: bank 1010 (numbering
// its checks from 1001) holding 850.00 from an opening entry, 2050 a
// liability bank line, the statement of 03/20/24 in the current period.
// Checks and deposits are typed on their screens, computer checks printed
// by the check run, and posted by the cash posting.
class Recon : public checkprinttest::CheckRunTest {
 protected:
  void SetUp() override {
    CheckRunTest::SetUp();
    if (HasFatalFailure()) return;
    mastertyped::Accounts({{"2050", "Line of credit", "L"}});
    Bank("2050");
    // The opening balance predates the register: entered with it off, it
    // leaves no entry to reconcile.
    Ledger(true, false);
    glsave::Save({.date = 20240301, .lines = {{"1010", 'D', 850}, {"4000", 'C', 850}}, .posted = kGLPosted});
    Ledger(true, true);
    Security(true);
    PkProgramDateSet(kStatement);
    SharedStateGet()->listCapacity = 0;
    PkMemoryFreeSet(1e9);
    Close();
  }

  // A check of a ledger payee with one line to 6000 ('C' by computer, 'M'
  // by hand, numbered), or a deposit ('D', its deposit number) with one
  // line to 4000, typed on its screen with its date and saved.
  void Typed(char mode, const char* number, double amount, int32_t date, const char* bank = "1010",
             const char* payee = nullptr) {
    const std::string q = "\"";
    char money[32], day[16];
    std::snprintf(money, sizeof money, "%.2f", amount);
    std::snprintf(day, sizeof day, "%02d%02d%02d", date / 100 % 100, date % 100, date / 10000 % 100);
    const std::string name = payee ? payee : "Payee " + std::string(number);
    std::string keys = "Enter " + q + day + q + " Enter ";
    if (mode == kCheckRegTypeDeposit) {
      keys += q + bank + q + " Enter " + q + number + q + " Enter \"G\" Enter Enter " + q + name + q +
              " Enter Enter Enter Enter Enter Enter \"C\" Enter Enter " + q + money + q +
              " Enter \"R1\" Enter \"4000\" Enter Enter " + q + money + q + " Enter Enter Enter F10 ";
    } else {
      keys += q + std::string(1, mode) + q + " Enter " + q + bank + q + " Enter ";
      if (mode == kCashModeManual) keys += q + number + q + " Enter ";
      keys += "\"G\" Enter Enter " + q + name + q + " Enter Enter Enter Enter Enter Enter Enter ";
      if (mode == kCashModeManual) keys += q + money + q + " Enter ";
      keys += "\"R1\" Enter \"6000\" Enter Enter " + q + money + q + " Enter \"INV01\" Enter " + q + money + q +
              " Enter F10 ";
    }
    Close();
    const size_t before = All<TagCashHeader>(kCashHeaderFile).size();
    ScreenRecorder screen(keys + "Esc");
    SharedStateGet()->command = mode == kCheckRegTypeDeposit ? kCmdDeposits : kCmdChecks;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    const std::vector<TagCashHeader> saved = All<TagCashHeader>(kCashHeaderFile);
    ASSERT_EQ(saved.size(), before + 1) << screen.All();
    EXPECT_EQ(saved.back().transDate, date) << screen.All();
  }
  // The unprinted checks of 1010 printed by the check printing screen, in
  // the order typed, numbered from the account's next number.
  void Printed() {
    Close();
    ScreenRecorder screen("\"1010\" F10 F10");
    CheckPrintScreen();
    for (const TagCashHeader& h : All<TagCashHeader>(kCashHeaderFile))
      if (h.checkMode == kCashModeComputer) {
        EXPECT_NE(h.printDate, 0) << screen.All();
      }
    wt::Rec() = wt::Recorder{};
  }
  // The cash posting up to the statement date.
  void Posted() { ASSERT_EQ(RunPost(false, kStatement), 0); }

  // The golden account: a check of 100.00 (1001) and a deposit of 250.00
  // after the statement date, both unposted, on a balance of 850.00.
  void Golden() {
    Typed(kCashModeComputer, "", 100, kAfter, "1010", "Payee 1001");
    Printed();
    Typed(kCheckRegTypeDeposit, "D-7", 250, kAfter);
  }

  static std::string Run(const std::string& script) {
    ScreenRecorder keys(script);
    SharedStateGet()->command = kCmdBankReconciliation;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    return keys.All();
  }

  // The reconciliation's adjustment entries ("AJ") and their lines.
  std::vector<TagGLHeader> Adjustments() {
    std::vector<TagGLHeader> out;
    for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile))
      if (std::strncmp(g.journalCode, "AJ", 2) == 0) out.push_back(g);
    return out;
  }
  std::vector<TagLedgerDetail> AdjustmentLines() {
    std::vector<TagLedgerDetail> out;
    for (const TagLedgerDetail& l : All<TagLedgerDetail>(kGLLineFile))
      if (std::strncmp(l.journalCode, "AJ", 2) == 0) out.push_back(l);
    return out;
  }
  std::vector<TagCheckRegister> Register() { return All<TagCheckRegister>(kCheckRegFile, kCheckRegKeyTranKey); }
  std::vector<AuditEntry> Audit() { return All<AuditEntry>(kAuditFile); }
  TagAccount Acct(const char* number) {
    char key[11] = {};
    PkTextPadCopy(key, number, 10);
    return ReadBack<TagAccount>(kAcctFile, key, sizeof key);
  }

  // The header accepted with the statement balance: the cursor is in the list.
  static std::string Header(const char* balance) {
    return std::string("\"1010\" Enter Enter \"") + balance + "\" Enter ";
  }
  // F7 on the list: a credit (money out) of the amount to the account.
  static std::string Charge(const char* amount, const char* account) {
    return std::string("F7 Enter Enter Enter \"") + amount + "\" Enter \"" + account + "\" F10 ";
  }
  // Leaving the list without keeping it, or keeping it.
  static constexpr const char* kDiscard = "Esc Right Enter";
  static constexpr const char* kKeep = "Esc Enter";
};

// ---- The list on its own ------------------------------------------------------------

// A model over the open register: the account checked and the list sized.
struct Model {
  company::OpenedFiles files{kCheckRegFile, kAcctFile};
  Reconciliation recon;
  int Check(const char* account) {
    return ReconAccountCheck(files[1], files[0], account, &recon, nullptr);
  }
  int Load(int32_t date, ReconWorkFiles* work = nullptr) {
    recon.state.date = date;
    if (recon.Reserve() != 0) return -1;
    return ReconLoad(&recon, files[0], work);
  }
};

TEST_F(Recon, TotalsFollowTheAccountTypeAndTheBookBalanceCountsEveryUnpostedEntry) {
  // Check 1001 after the statement, 1002 on its date and posted (its 40.00
  // is in the balance), a check by hand on its date not posted.
  Typed(kCashModeComputer, "", 100, kAfter);
  Typed(kCashModeComputer, "", 40, kStatement);
  Printed();
  Posted();
  Typed(kCheckRegTypeDeposit, "D-7", 250, kAfter);
  Typed(kCashModeManual, "1003", 30, kStatement);
  Typed(kCashModeManual, "9", 12.5, kAfter, "2050");
  EXPECT_DOUBLE_EQ(Acct("1010").balance, 810);
  Model m;
  ASSERT_EQ(m.Check("1010"), 0);
  EXPECT_EQ(m.recon.state.book, 81000 - 10000 + 25000 - 3000);
  ASSERT_EQ(m.Load(kStatement), 0);
  EXPECT_EQ(m.recon.state.outCredits, 10000);
  EXPECT_EQ(m.recon.state.outDebits, 25000);
  // On the statement date cleared, a day later outstanding.
  std::vector<char> statuses;
  for (const ReconRow& r : m.recon.rows) statuses.push_back(r.status);
  EXPECT_EQ(statuses, (std::vector<char>{'O', 'C', 'C', 'O'}));

  Model liability;
  ASSERT_EQ(liability.Check("2050"), 0);
  ASSERT_EQ(liability.Load(kStatement), 0);
  EXPECT_EQ(liability.recon.state.outCredits, -1250) << "negated for a liability";

  // Refusals of the account check.
  EXPECT_EQ(m.Check(""), 27);
  EXPECT_EQ(m.Check("9999"), 69);
  EXPECT_EQ(m.Check("6100"), 571);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Recon, ThreeDepositsOfOneReferenceAreOneRowAndADateChangeJudgesEveryRowAgain) {
  for (int i = 0; i < 3; ++i) Typed(kCheckRegTypeDeposit, "DEP1", 100 + i, kStatement - 1);
  Typed(kCashModeComputer, "", 100, kAfter);
  Printed();
  Model m;
  ASSERT_EQ(m.Check("1010"), 0);
  ASSERT_EQ(m.Load(kStatement), 0);
  ASSERT_EQ(m.recon.rows.size(), 2u);
  const ReconRow& group = m.recon.rows.back();
  EXPECT_TRUE(group.multiDeposit);
  EXPECT_EQ(group.amount, 30300);
  EXPECT_EQ(group.status, 'C');

  // A hand-set status is forgotten when the date changes.
  m.recon.SetStatus(&m.recon.rows.back(), 'O');
  EXPECT_EQ(m.recon.state.outDebits, 30300);
  ASSERT_EQ(ReconDateChange(&m.recon, m.files[0], kAfter), 0);
  EXPECT_EQ(m.recon.rows.front().status, 'C');
  EXPECT_EQ(m.recon.rows.back().status, 'C');
  EXPECT_EQ(m.recon.state.outDebits, 0);
  EXPECT_EQ(m.recon.state.outCredits, 0);
}

TEST_F(Recon, AListTooLongForItsMemoryKnowsWhatItLeftOut) {
  for (int i = 0; i < 5; ++i) Typed(kCashModeManual, std::to_string(1000 + i).c_str(), 1, kStatement);
  // Room for three entries above the default reserve.
  PkMemoryFreeSet(kReconDefaultReserve + 3 * kReconEntryBytes + 1);
  Model m;
  ASSERT_EQ(m.Check("1010"), 0);
  ASSERT_EQ(m.Load(kStatement), 0);
  EXPECT_EQ(m.recon.rows.size(), 3u);
  EXPECT_TRUE(m.recon.LeftOut());
  // The reserve of the shared state replaces the default; no room at all fails.
  SharedStateGet()->listCapacity = 50000;
  EXPECT_NE(m.recon.Reserve(), 0);
  PkMemoryFreeSet(1e9);
  ASSERT_EQ(m.recon.Reserve(), 0);
  EXPECT_EQ(m.recon.Capacity(), int(kReconMemoryLimit / kReconEntryBytes));
}

TEST_F(Recon, HundredthsDoNotWrapAboveThe32BitRange) {
  Typed(kCheckRegTypeDeposit, "BIG", 30000000.00, kAfter);
  Model m;
  ASSERT_EQ(m.Check("1010"), 0);
  ASSERT_EQ(m.Load(kStatement), 0);
  EXPECT_EQ(m.recon.state.outDebits, Cents(3000000000));
  EXPECT_EQ(m.recon.state.Adjusted(), Cents(85000));
}

// ---- Through command 392 ---------------------------------------------------------------

TEST_F(Recon, GoldenReconciliationBalancesOnlyToTheCentAndThenWritesEverything) {
  Golden();
  // 837.49: F10 refused, nothing written.
  {
    ScreenRecorder refused(Header("837.49") + Charge("12.50", "6100") + "F10 Enter " + kDiscard);
    SharedStateGet()->command = kCmdBankReconciliation;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    EXPECT_TRUE(refused.SawMessage(1251)) << refused.All();
  }
  EXPECT_TRUE(Adjustments().empty());
  for (const TagCheckRegister& e : Register()) EXPECT_EQ(e.status, 'O');
  EXPECT_DOUBLE_EQ(Acct("1010").balance, 850);

  ScreenRecorder keys(Header("837.50") + Charge("12.50", "6100") + "F10 Enter");
  SharedStateGet()->command = kCmdBankReconciliation;
  EXPECT_EQ(TransMenuDispatch(""), 0);
  EXPECT_TRUE(keys.SawMessage(1243)) << keys.All();
  EXPECT_TRUE(keys.Saw("  100.00")) << "outstanding credits";
  EXPECT_TRUE(keys.Saw("837.50"));

  const auto headers = Adjustments();
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0].postedFlag, 'Y');
  EXPECT_EQ(headers[0].transDate, kStatement);
  const auto lines = AdjustmentLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].lineNumber, 0);
  EXPECT_EQ(FieldTrimmedOf(lines[0].account, 11), "6100");
  EXPECT_EQ(lines[0].side, 'D');
  EXPECT_EQ(lines[1].lineNumber, 101);
  EXPECT_EQ(FieldTrimmedOf(lines[1].account, 11), "1010");
  EXPECT_EQ(lines[1].side, 'C');
  EXPECT_DOUBLE_EQ(lines[1].amount, 12.5);
  const auto reg = Register();
  ASSERT_EQ(reg.size(), 3u);
  EXPECT_EQ(reg[0].status, 'O');
  EXPECT_EQ(reg[1].status, 'O');
  EXPECT_EQ(reg[2].status, 'C') << "the adjustment's entry starts cleared";
  EXPECT_DOUBLE_EQ(reg[2].amount, 12.5);
  EXPECT_DOUBLE_EQ(Acct("1010").balance, 837.5);
  EXPECT_DOUBLE_EQ(Acct("6100").balance, 12.5);
  bool audited = false;
  for (const AuditEntry& a : Audit())
    audited |= a.entity == kEntityBankRecon && FieldTrimmedOf(a.keyText, sizeof a.keyText) == "RECON-03-20-2024";
  EXPECT_TRUE(audited);
  EXPECT_BOOKS_AGREE(dir_);
}

// The next month's round: the entries left outstanding are posted, and the
// next statement finds them in the balance once, clears them and leaves the
// adjustment's entry cleared from the first.
TEST_F(Recon, AfterPostingTheNextStatementCountsEachEntryOnce) {
  Golden();
  Run(Header("837.50") + Charge("12.50", "6100") + "F10 Enter");
  ASSERT_EQ(Adjustments().size(), 1u);
  ASSERT_EQ(RunPost(false, kAfter), 0);
  for (const TagCheckRegister& e : Register()) EXPECT_EQ(e.postedFlag, 'Y') << e.checkNumber;
  PkProgramDateSet(kAfter);
  {
    Model m;
    ASSERT_EQ(m.Check("1010"), 0);
    EXPECT_EQ(m.recon.state.book, 83750 - 10000 + 25000);
    ASSERT_EQ(m.Load(kAfter), 0);
    EXPECT_EQ(m.recon.rows.size(), 2u) << "the adjustment's entry is not listed again";
  }
  ScreenRecorder keys(Header("987.50") + "F10 Enter");
  SharedStateGet()->command = kCmdBankReconciliation;
  EXPECT_EQ(TransMenuDispatch(""), 0);
  EXPECT_TRUE(keys.SawMessage(1243)) << keys.All();
  for (const TagCheckRegister& e : Register()) EXPECT_EQ(e.status, 'C') << e.checkNumber;
  EXPECT_DOUBLE_EQ(Acct("1010").balance, 987.5);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Recon, ClearingEntriesByHandUpdatesTheirStatusesAndTheWholeDepositGroup) {
  for (int i = 0; i < 3; ++i) Typed(kCheckRegTypeDeposit, "DEP1", 100, kAfter);
  Typed(kCashModeComputer, "", 100, kAfter);
  Printed();
  // Book 1050: rows 1001 and DEP1 (in key order), both outstanding; F3 clears each.
  Run(Header("1050.00") + "F3 F3 F10 Enter");
  const auto reg = Register();
  ASSERT_EQ(reg.size(), 4u);
  for (const TagCheckRegister& e : reg) EXPECT_EQ(e.status, 'C') << e.checkNumber;
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Recon, AdjustmentsAreRefusedWithoutOneAmountAndPostWithConsecutiveNumbers) {
  Golden();
  // Both zero (67), then both set (65), then a debit 10.00 and a credit 22.50.
  const std::string twoAdjustments = "F7 Enter Enter Enter Enter \"6100\" F10 Enter Up Up \"5\" Enter \"5\" Enter F10 Enter Esc " +
                                     std::string("F7 Enter Enter \"10.00\" Enter Enter \"6100\" F10 ") +
                                     Charge("22.50", "6100");
  ScreenRecorder keys(Header("837.50") + twoAdjustments + "F10 Enter");
  SharedStateGet()->command = kCmdBankReconciliation;
  EXPECT_EQ(TransMenuDispatch(""), 0);
  EXPECT_TRUE(keys.SawMessage(67));
  EXPECT_TRUE(keys.SawMessage(65));
  EXPECT_TRUE(keys.Saw("Adjust C1001")) << "F7 on a check row proposes its kind and number";
  const auto headers = Adjustments();
  ASSERT_EQ(headers.size(), 2u) << keys.All();
  EXPECT_EQ(FieldTrimmedOf(headers[0].transNumber, 11), "1");
  EXPECT_EQ(FieldTrimmedOf(headers[1].transNumber, 11), "2");
  const auto lines = AdjustmentLines();
  ASSERT_EQ(lines.size(), 4u);
  const int16_t want[] = {1, 100, 0, 101};  // in key order: D adjustment, then C
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(lines[i].lineNumber, want[i]) << i;
  EXPECT_DOUBLE_EQ(Acct("1010").balance, 850 + 10 - 22.5);
  EXPECT_BOOKS_AGREE(dir_);
}

// On a liability bank line (a card account) an outstanding check and a
// charge count negated: the charge raises the adjusted balance, and its
// entry raises the account's balance.
TEST_F(Recon, OnALiabilityBankAChargeRaisesTheBalanceItIsBookedOn) {
  Typed(kCashModeManual, "9", 12.5, kAfter, "2050");
  // Book 12.50 (the unposted check), outstanding -12.50, the charge 5.00.
  ScreenRecorder keys("\"2050\" Enter Enter \"5.00\" Enter " + Charge("5.00", "6100") + "F10 Enter");
  SharedStateGet()->command = kCmdBankReconciliation;
  EXPECT_EQ(TransMenuDispatch(""), 0);
  EXPECT_TRUE(keys.SawMessage(1243)) << keys.All();
  const auto lines = AdjustmentLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(FieldTrimmedOf(lines[1].account, 11), "2050");
  EXPECT_EQ(lines[1].side, 'C');
  EXPECT_DOUBLE_EQ(Acct("2050").balance, 5);
  EXPECT_DOUBLE_EQ(Acct("6100").balance, 5);
  EXPECT_BOOKS_AGREE(dir_);
}

// The adjustment window opens inside the reconciliation's frame: the
// frame's right side stands whole beside it.
TEST_F(Recon, TheAdjustmentWindowStaysInsideTheReconciliationsFrame) {
  Golden();
  ScreenRecorder keys(Header("837.50") + "F7");
  SharedStateGet()->command = kCmdBankReconciliation;
  EXPECT_EQ(TransMenuDispatch(""), 0);
  bool seen = false;
  for (const std::string& screen : keys.Seen()) {
    if (screen.find(" Adjustment ") == std::string::npos) continue;
    seen = true;
    std::istringstream in(screen);
    std::string row;
    for (int r = 0; std::getline(in, row); ++r)
      if (r >= kReconAdjustTop && r <= kReconAdjustBottom && row.size() > 79) {
        EXPECT_EQ(row[79], '\xB3') << r << "\n" << screen;
      }
  }
  EXPECT_TRUE(seen) << keys.All();
}

TEST_F(Recon, DeletingTheOnlyAdjustmentOfAnEmptyAccountStartsANewReconciliation) {
  // Nothing on the account: Yes goes to an adjustment; Shift+F6 takes it out.
  // The header then takes a statement again and asks once more.
  ScreenRecorder keys(Header("0") + "Enter " + "Enter Enter Enter \"5\" Enter \"6100\" F10 Shift+F6 " +
                      Header("0") + "Right Enter Esc");
  SharedStateGet()->command = kCmdBankReconciliation;
  EXPECT_EQ(TransMenuDispatch(""), 0);
  EXPECT_GE(keys.Count("The account has no entries to reconcile."), 2) << keys.All();
  EXPECT_TRUE(Adjustments().empty());
}

// The entries loaded show at once, not only the row the cursor lands on.
TEST_F(Recon, TheLoadedListShowsEveryEntryAtOnce) {
  Golden();
  FormProbe keys(Header("850") + kDiscard);
  int listedAt = -1;
  keys.probe = [&](int at, TagForm* form) {
    if (form->mode == 2 && listedAt < 0) listedAt = at;
  };
  SharedStateGet()->command = kCmdBankReconciliation;
  EXPECT_EQ(TransMenuDispatch(""), 0);
  ASSERT_GE(listedAt, 0) << keys.All();
  ASSERT_LT(size_t(listedAt), keys.Seen().size());
  const std::string& listed = keys.Seen()[listedAt];
  const gridshown::Grid grid = gridshown::Read(listed, {"Number", "Deposits", "Checks"}, "Book balance");
  const struct {
    const char* number;
    const char* deposit;
    const char* check;
  } want[] = {{"1001", "", "100.00"}, {"D-7", "250.00", ""}, {"", "", ""}};
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(grid.Under(i, "Number"), want[i].number) << listed;
    EXPECT_EQ(grid.Under(i, "Deposits"), want[i].deposit) << listed;
    EXPECT_EQ(grid.Under(i, "Checks"), want[i].check) << listed;
  }
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Recon, AKeptReconciliationComesBackWhenTheAccountIsLoadedAgain) {
  // An entry dated before the statement, set outstanding by hand, and two
  // adjustments: kept in the work files created at the first start.
  Typed(kCashModeComputer, "", 100, kStatement - 5);
  Printed();
  char path[kAuxPathSize];
  EXPECT_NE(NxExists(AuxFilePath(-4, path, sizeof path)), 0);
  Run(Header("0") + "F3 " + Charge("1.00", "6100") + Charge("2.00", "6100") + kKeep);
  EXPECT_EQ(NxExists(AuxFilePath(-4, path, sizeof path)), 0);
  EXPECT_EQ(NxExists(AuxFilePath(-3, path, sizeof path)), 0);
  {
    ReconWorkFiles work;
    ASSERT_EQ(work.Open(), 0);
    ASSERT_TRUE(work.HasSavedRows(AcctNo("1010").c_str()));
    ReconStatusRec rec{};
    // Kept under the check number as the print run stored it.
    const std::vector<TagCheckRegister> reg = Register();
    ASSERT_EQ(reg.size(), 1u);
    ASSERT_EQ(std::string(reg[0].checkNumber), "    1001");
    ASSERT_EQ(work.SavedStatus(AcctNo("1010").c_str(), reg[0].checkNumber, 'C', &rec), 0);
    EXPECT_EQ(rec.status, 'O');
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, AcctNo("1010").c_str(), 11);
    ReconAdjustRec a{};
    ASSERT_EQ(NxRead(nx::kOpGetGreaterOrEqual, work.AdjustHandle(), key, &a, sizeof a), 0);
    EXPECT_EQ(a.sequence, 1);
    EXPECT_EQ(a.amount, 100);
    ASSERT_EQ(NxRead(nx::kOpGetNext, work.AdjustHandle(), key, &a, sizeof a), 0);
    EXPECT_EQ(a.sequence, 2);
    EXPECT_EQ(a.amount, 200);
  }
  // Loaded again: the kept 'O' wins over the date, the adjustments return,
  // and the work files forget the account.
  Model m;
  ReconWorkFiles work;
  ASSERT_EQ(work.Open(), 0);
  ASSERT_EQ(m.Check("1010"), 0);
  ASSERT_EQ(m.Load(kStatement, &work), 0);
  ASSERT_EQ(m.recon.rows.size(), 3u);
  EXPECT_EQ(m.recon.rows.front().status, 'O');
  EXPECT_EQ(m.recon.state.creditAdjustments, 300);
  EXPECT_FALSE(work.HasSavedRows(m.recon.state.account));
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, m.recon.state.account, 11);
  ReconAdjustRec a{};
  EXPECT_NE(NxRead(nx::kOpGetGreaterOrEqual, work.AdjustHandle(), key, &a, sizeof a), 0);
}

TEST_F(Recon, AFailedSecondAdjustmentLeavesEveryFileAsItWasAndTheListOnScreen) {
  Golden();
  const double before = Acct("1010").balance;
  const size_t registered = Register().size();
  // The second header insert fails.
  NxFaultSet("ZORGLTH.DB", nx::kFaultWrite, 3, 80);
  ScreenRecorder keys(Header("1000.00") + Charge("1.00", "6100") +
                      "F7 Enter Enter \"1.00\" Enter Enter \"6100\" F10 F10 Esc Esc Esc Esc");
  SharedStateGet()->command = kCmdBankReconciliation;
  EXPECT_EQ(TransMenuDispatch(""), 0);
  NxFaultClear();
  EXPECT_FALSE(keys.SawMessage(1243));
  EXPECT_TRUE(Adjustments().empty()) << keys.All();
  EXPECT_TRUE(AdjustmentLines().empty());
  EXPECT_EQ(Register().size(), registered);
  EXPECT_DOUBLE_EQ(Acct("1010").balance, before);
  for (const AuditEntry& a : Audit()) EXPECT_NE(a.entity, kEntityBankRecon);
  EXPECT_TRUE(keys.SawMessage(1245)) << "the screen stayed on its list";
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Recon, WithoutACashInterfaceAccountTheScreenNeverOpens) {
  InterfacePref iface{};
  ASSERT_TRUE(gnrlfile::Stored(kPrefKeyInterface, &iface));
  std::memset(iface.accounts[kIfaceCash], 0, sizeof iface.accounts[kIfaceCash]);
  gnrlfile::Put(iface);
  ScreenRecorder keys{kPkKeyEnter, kPkKeyEsc, kPkKeyEsc};
  SharedStateGet()->command = kCmdBankReconciliation;
  EXPECT_EQ(TransMenuDispatch(""), 0);
  EXPECT_TRUE(keys.SawMessage(9)) << keys.All();
  EXPECT_FALSE(keys.Saw("Statement date:"));
}

TEST_F(Recon, ASecondStationCannotReconcileTheAccountTheFirstHolds) {
  Golden();
  Peer peer([](Peer& self) {
    // The first station holds the account as a loaded reconciliation does.
    FileHandle accounts;
    PEER_CHECK(accounts.Open(kAcctFile) == 0);
    char key[nx::kMaxKeyLength] = {};
    PkTextPadCopy(key, "1010", 10);
    TagAccount a{};
    NxSetDefaults(accounts.get(), 0, -1);
    PEER_CHECK(NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, accounts.get(), key, &a, sizeof a) == 0);
    self.Send('H');
    self.Recv();
    return 0;
  });
  ASSERT_EQ(peer.Recv(), 'H');
  corefiles::Reports().clear();
  const std::string held = Run(Header("1000.00") + "Esc Esc Esc");
  bool locked = false;
  for (const corefiles::Report& r : corefiles::Reports())
    locked |= r.status == nx::kRecordLocked && r.path.find("ZORACCT") != std::string::npos;
  EXPECT_TRUE(locked) << held;
  EXPECT_EQ(held.find("Payee 1001"), std::string::npos) << "the list is not loaded";
  peer.Send('R');
  EXPECT_EQ(peer.Join(), 0);
  // Once the other station lets go, the account loads here.
  const std::string freed = Run(Header("1000.00") + kDiscard);
  EXPECT_NE(freed.find("Payee 1001"), std::string::npos) << freed;
}

// ---- The reconciliation report ----------------------------------------------------------

// The report of a loaded list on a text file (or the preview) of the test's.
class ReconReport : public Recon {
 protected:
  void SetUp() override {
    Recon::SetUp();
    if (HasFatalFailure()) return;
    CompanyScreen("Reconciling Co.", 0);
  }
  static std::string FilePath() { return std::string(SharedStateGet()->companyFolder) + "/recon.txt"; }
  static int OnFile(TagRepInfo* report, void*) {
    int handle = -1;
    if (PkFileCreate(FilePath().c_str(), &handle) != 0) return 0;
    *report = wt::Direct(kRepTextFile);
    wt::g_nextHandle = handle;
    wt::g_nextFormat = kRepFormatText;
    return ReportOutputStart(report, kReconReportTitle);
  }
  static int OnPreview(TagRepInfo* report, void*) {
    *report = wt::Direct(kRepPreview);
    return ReportOutputStart(report, kReconReportTitle);
  }
  static int BreakAtOnce(void*) { return 1; }

  // Prints m's list; the lines of the file.
  std::vector<std::string> Print(Model& m, int (*starter)(TagRepInfo*, void*) = &OnFile,
                                 int (*poll)(void*) = nullptr) {
    ReconReportRun run;
    run.recon = &m.recon;
    run.reg = m.files[0];
    run.account = "1010";
    run.description = "Operating";
    run.starter = starter;
    run.breakPoll = poll;
    ScreenRecorder keys{kPkKeyEnter};
    EXPECT_EQ(ReconReportPrint(run), kPkStay);
    sawNothing_ = keys.SawMessage(kMsgDepSlipNothing);
    std::ifstream in(FilePath(), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  static const std::string* With(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return &l;
    return nullptr;
  }
  static std::string At(const std::string* line, size_t column, size_t width) {
    if (!line || column >= line->size()) return {};
    return line->substr(column, width);
  }

  bool sawNothing_ = false;
};

TEST_F(ReconReport, AnOutstandingCheckAndAClearedDepositGiveTheirTotals) {
  Typed(kCashModeComputer, "", 100, kAfter);
  Printed();
  Typed(kCheckRegTypeDeposit, "D-7", 250, kStatement);
  Model m;
  ASSERT_EQ(m.Check("1010"), 0);
  ASSERT_EQ(m.Load(kStatement), 0);
  m.recon.state.statement = 100000;
  const auto lines = Print(m);
  const std::string* check = With(lines, "C1001");
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(At(check, 55, 12), "      100.00");
  EXPECT_EQ(At(check, 68, 12), "         OUT");
  EXPECT_EQ(At(check, 42, 12), std::string(12, ' ')) << "no debit for a check";
  const std::string* deposit = With(lines, "DD-7");
  EXPECT_EQ(At(deposit, 42, 12), "      250.00");
  EXPECT_EQ(At(deposit, 68, 12), "      250.00");
  EXPECT_NE(With(lines, "Bank : 1010 Operating Statement Balance :       1000.00"), nullptr);
  const std::string* totals = With(lines, "Number of Entries");
  ASSERT_NE(totals, nullptr);
  EXPECT_EQ(At(totals, 9, 27), "Number of Entries Printed: ");
  EXPECT_EQ(At(totals, 36, 1), "2");
  EXPECT_EQ(At(totals, 42, 12), "      250.00");
  EXPECT_EQ(At(totals, 55, 12), "      100.00");
  EXPECT_EQ(At(totals, 68, 12), "      250.00") << "cleared net";
  char adjusted[16], difference[16];
  std::snprintf(adjusted, sizeof adjusted, "%12.2f", ReconAmount(m.recon.state.Adjusted()));
  std::snprintf(difference, sizeof difference, "%12.2f", ReconAmount(m.recon.state.Difference()));
  EXPECT_EQ(At(With(lines, "Adjusted Balance:"), 68, 12), adjusted);
  EXPECT_EQ(At(With(lines, "Amount to be reconciled"), 68, 12), difference);
}

TEST_F(ReconReport, AVoidCountsOnlyAsAnEntryAndACreditAdjustmentHasNoReference) {
  // A check by hand, deleted: its entry stays as a void.
  Typed(kCashModeManual, "1005", 60, kStatement);
  TypedDelete(kCmdChecks, "1");
  Model m;
  ASSERT_EQ(m.Check("1010"), 0);
  ASSERT_EQ(m.Load(kStatement), 0);
  ReconRow row;
  row.status = kReconAdjustmentRow;
  row.kind = kReconAdjustCredit;
  row.amount = 1250;
  row.adjustment = std::make_unique<ReconAdjustment>();
  PkTextCopy(row.adjustment->description, sizeof row.adjustment->description, "Bank charge");
  row.adjustment->date = kStatement;
  m.recon.Append(std::move(row));
  const auto lines = Print(m);
  const std::string* voided = With(lines, "V1005");
  ASSERT_NE(voided, nullptr);
  EXPECT_EQ(At(voided, 68, 12), "        VOID");
  EXPECT_EQ(voided->find(".00"), std::string::npos) << *voided;
  const std::string* charge = With(lines, "Bank charge");
  EXPECT_EQ(At(charge, 30, 11), std::string(11, ' '));
  EXPECT_EQ(At(charge, 55, 12), "       12.50");
  const std::string* totals = With(lines, "Number of Entries");
  EXPECT_EQ(At(totals, 9, 27), "Number of Entries Printed: ");
  EXPECT_EQ(At(totals, 36, 1), "2");
  EXPECT_EQ(At(totals, 42, 12), "        0.00");
  EXPECT_EQ(At(totals, 55, 12), "       12.50");
}

TEST_F(ReconReport, AnEmptyListIsToldAndABreakStopsTheReport) {
  {
    Model empty;
    ASSERT_EQ(empty.Check("1010"), 0);
    Print(empty);
    EXPECT_TRUE(sawNothing_);
  }
  Typed(kCashModeComputer, "", 100, kStatement);
  Printed();
  Model m;
  ASSERT_EQ(m.Check("1010"), 0);
  ASSERT_EQ(m.Load(kStatement), 0);
  const auto lines = Print(m, &OnFile, &BreakAtOnce);
  EXPECT_EQ(With(lines, "C1001"), nullptr);
  EXPECT_EQ(With(lines, "Number of Entries"), nullptr);
}

TEST_F(ReconReport, TheReportReachesThePreviewAndShiftF7PrintsItFromTheScreen) {
  Golden();
  Model m;
  ASSERT_EQ(m.Check("1010"), 0);
  ASSERT_EQ(m.Load(kStatement), 0);
  Print(m, &OnPreview);
  bool saw = false;
  for (const wt::Sent& s : wt::Rec().sent)
    if (s.Text().find("Reconciliation Summary") != std::string::npos) saw = true;
  EXPECT_TRUE(saw);
  m.files.Close();
  wt::Rec() = wt::Recorder{};
  // From the screen the report starts through the layout dialog: confirmed
  // with F10, on the preview it last used.
  const std::string seen = Run(Header("1000.00") + "Shift+F7 F10 " + kDiscard);
  saw = false;
  for (const wt::Sent& s : wt::Rec().sent)
    if (s.Text().find("C1001") != std::string::npos) saw = true;
  EXPECT_TRUE(saw) << seen;
}

}  // namespace bankrectest

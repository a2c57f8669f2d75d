// Check-register passes over all transactions: the verification when the
// option is switched on, the undo when it is switched off, and the purge of
// old cleared entries.
#include <gtest/gtest.h>

#include <algorithm>

#include "bookscheck.h"
#include "checkreg_company.h"
#include "core/statuswin.h"
#include "screens.h"

namespace regtest {
namespace {

class RegisterPasses : public regtest::RegisterCompany {
 protected:
  // One unposted and one passed-over transaction of every source, before
  // the register is switched on. The checks are typed and saved with the
  // register off, one posted by the posting screen, which gives it its
  // posted entries even so.
  void Sources() {
    RegisterOnLine('N');
    posted_ = TypedCash(kCashKindCheck, "70", {{"1010", "70"}});
    PostedCash();
    ASSERT_EQ(StoredCash(posted_).posted, 'Y');
    // This check typed with the on-line ledger on, which makes its GL
    // transaction (lines on both banks) from it.
    {
      const int32_t level = SharedStateGet()->accessLevel;
      SharedStateGet()->accessLevel = kAccessSupervisor;
      settingstyped::Options({{kSysOptGLOnLine, 'Y'}});
      cash_ = TypedCash(kCashKindCheck, "60", {{"1010", "60"}});
      settingstyped::Options({{kSysOptGLOnLine, 'N'}});
      SharedStateGet()->accessLevel = level;
    }
    ASSERT_GT(cash_.glTranKey, 0);
    // A customer's credit memo on bank 1000 (a debit), another marked
    // posted as only a conversion carries one, and a debit memo to a vendor
    // on bank 1010 (a credit).
    Billing();
    receivable_ = TypedRecPay(true, 'C', "M50", 18, "1000");
    TagRecPayHeader posted = TypedRecPay(true, 'C', "M51", 19, "1000");
    recpaykeys::MarkedPosted(kRecHeaderFile, &posted);
    payable_ = TypedRecPay(false, 'D', "M60", 20, "1010");
    // Invoices paid with the document through bank 1000, one not paid, and
    // one paid and marked posted as only a conversion carries one.
    paid_ = TypedInvoice(25);
    unpaid_ = TypedInvoice(0);
    docsessiontest::MarkedPosted(TypedInvoice(30));
    ASSERT_FALSE(HasFailure());

    // Entry 1 saved through the ledger writer, then given a comment line and
    // a line on an account the chart lacks by an import; entry 2 saved and
    // posted.
    const TagGLHeader entry = SavedEntry({{"1000", kGLSideDebit, 15}, {"4000", kGLSideCredit, 15}});
    const std::string number = Text(entry.transNumber, sizeof entry.transNumber);
    Insert(kGLLineFile, Ledger("GJ", number.c_str(), 40, "C Comment", kGLSideCredit, 0));  // the import's
    Insert(kGLLineFile, Ledger("GJ", number.c_str(), 45, "9999", kGLSideCredit, 0));       // the import's
    glsave::Save({.date = 20240321, .lines = {{"1000", kGLSideDebit, 17}, {"4000", kGLSideCredit, 17}},
                  .posted = kGLPosted});

    // A vendor's debit memo typed on bank 1010, then its header taken away
    // (planted, as a damaged file leaves its lines).
    const TagRecPayHeader lost = TypedRecPay(false, 'D', "M61", 21, "1010");
    ASSERT_FALSE(HasFailure());
    {
      FileHandle h = company::Opened(kPayHeaderFile);
      char kb[nx::kMaxKeyLength] = {};
      std::memcpy(kb, lost.transNumber, sizeof lost.transNumber);
      TagRecPayHeader stored{};
      ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), kb, &stored, sizeof stored), 0);
      ASSERT_EQ(NxWrite(nx::kOpDelete, h.get(), nullptr, &stored, sizeof stored), 0);  // planted
    }
  }
  TagCashHeader cash_{}, posted_{};
  TagRecPayHeader receivable_{}, payable_{};
  TagBiPoHeader paid_{}, unpaid_{};
  // The register as the switch on System Preferences runs it.
  static void OnLine(CBaseCheckReg* reg) { reg->SetOnLine(true); }
  std::vector<double> Amounts() {
    std::vector<double> out;
    for (const TagCheckRegister& e : Entries()) out.push_back(e.amount);
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(RegisterPasses, VerifyWritesTheEntriesOfEveryUnpostedSource) {
  Sources();
  ASSERT_FALSE(HasFatalFailure());
  EscRecorder boxes;
  CBaseCheckReg reg;
  OnLine(&reg);
  ASSERT_TRUE(reg.Verify());
  // The posted check's two entries, from its posting, stay as they are.
  EXPECT_EQ(Amounts(), (std::vector<double>{15, 18, 20, 25, 60, 60, 70, 70}));
  // Comment lines are no accounts to complain about.
  EXPECT_TRUE(boxes.Saw("Account No. 9999 does not exist in Chart of Accounts")) << boxes.All();
  EXPECT_FALSE(boxes.Saw("Account No. C"));
  EXPECT_EQ(reg.RegHdl(), 0);

  EXPECT_EQ(EntryOf(StoredCash(cash_).regTranKey).sourceLetter, kCheckRegSourceCashHeader);
  EXPECT_EQ(EntryOf(CashLinesOf(cash_)[0].regTranKey).sourceLetter, kCheckRegSourceCashLine);
  size_t ledgerEntries = 0;
  for (const TagLedgerDetail& l : Lines(kGLLineFile)) {
    if (!l.registerKey) continue;
    ++ledgerEntries;
    EXPECT_EQ(EntryOf(l.registerKey).sourceLetter, kCheckRegSourceLedger);
  }
  EXPECT_EQ(ledgerEntries, 1u) << "entry 1's bank line";
  EXPECT_EQ(EntryOf(LinesOf(kRecLineFile, receivable_)[1].registerKey).sourceLetter, kCheckRegSourceReceivables);
  EXPECT_EQ(EntryOf(LinesOf(kPayLineFile, payable_)[1].registerKey).sourceLetter, kCheckRegSourcePayables);
  TagCheckRegister doc = EntryOf(ReadBack<TagBiPoHeader>(kDocInvoiceHeaderFile, &paid_, kBiPoHeaderKeySize).regTranKey);
  EXPECT_EQ(Text(doc.tranReference, 15), Text(paid_.docNumber, sizeof paid_.docNumber))
      << "the number as documents store it";

  // Verifying again replaces what is there.
  ASSERT_TRUE(reg.Verify());
  EXPECT_EQ(Entries().size(), 8u);

  // The unpaid document has no entry from the verification; its register
  // update makes one.
  EXPECT_EQ(ReadBack<TagBiPoHeader>(kDocInvoiceHeaderFile, &unpaid_, kBiPoHeaderKeySize).regTranKey, 0);
  ASSERT_TRUE(reg.UpdateFromBiTran(unpaid_));
  EXPECT_EQ(Entries().size(), 9u);
}

// The verification commits its records in groups, each with its entry: a
// failed commit keeps none of the group, neither entries nor the keys on
// their sources, and a later verification writes them all.
TEST_F(RegisterPasses, AFailedCommitOfTheVerificationKeepsNoEntryAndNoKey) {
  // Typed with the register off: no entry yet.
  RegisterOnLine('N');
  std::vector<TagCashHeader> checks;
  for (int i = 0; i < 3; ++i) checks.push_back(TypedCash(kCashKindCheck, "60", {{"4000", "60"}}));
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(Entries().empty());
  EscRecorder boxes;
  CBaseCheckReg reg;
  OnLine(&reg);
  ASSERT_EQ(NxFaultSet("ZORCHCK.DB", nx::kFaultCommit, 1, nx::kDiskFull), 0);
  EXPECT_FALSE(reg.Verify());
  NxFaultClear();
  EXPECT_TRUE(Entries().empty());
  for (const TagCashHeader& h : checks) EXPECT_EQ(StoredCash(h).regTranKey, 0);
  ASSERT_TRUE(reg.Verify());
  EXPECT_EQ(Entries().size(), 3u);
  for (const TagCashHeader& h : checks) EXPECT_EQ(EntryOf(StoredCash(h).regTranKey).sourceLetter, kCheckRegSourceCashHeader);
}

TEST_F(RegisterPasses, UndoKeepsPostedEntriesAndRemovesAllOthers) {
  Sources();
  ASSERT_FALSE(HasFatalFailure());
  EscRecorder boxes;
  CBaseCheckReg reg;
  OnLine(&reg);
  ASSERT_TRUE(reg.Verify());
  TagCheckRegister loose{};
  AcctNumberPut(loose.bankAccount, "1000");
  loose.typeLetter = kCheckRegTypeManual;
  loose.amount = 99;
  loose.postedFlag = 'N';
  ASSERT_TRUE(reg.InsertReg(loose));  // an entry no source knows
  loose.amount = 98;
  loose.postedFlag = 'Y';
  ASSERT_TRUE(reg.InsertReg(loose));
  int32_t postedKey = reg.GetTranKey();
  ASSERT_EQ(Entries().size(), 10u);

  ASSERT_TRUE(reg.Undo());
  // The loose posted entry and the posted check's two are left.
  auto left = Entries();
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left.back().tranKey, postedKey);
  for (const TagCheckRegister& e : left) EXPECT_EQ(e.postedFlag, 'Y');
  EXPECT_EQ(StoredCash(cash_).regTranKey, 0);
  for (const TagCashDetail& l : CashLinesOf(cash_)) EXPECT_EQ(l.regTranKey, 0);
  for (int file : {kGLLineFile, kRecLineFile, kPayLineFile})
    for (const TagLedgerDetail& l : Lines(file)) EXPECT_EQ(l.registerKey, 0) << file;
  for (const TagBiPoHeader& d : All<TagBiPoHeader>(kDocInvoiceHeaderFile)) EXPECT_EQ(d.regTranKey, 0);
  EXPECT_EQ(reg.RegHdl(), 0);
}

// Checks typed on Checks with the on-line ledger on, posted, and cleared on
// the bank reconciliation screen: the purge takes only the cleared, posted
// entries of the account up to its date.
class RegisterPurge : public RegisterPasses {
 protected:
  // A check written by hand on the bank, dated MMDDYY, to the ledger payee
  // with one line on 4000, typed and saved. Its header's register entry.
  int32_t Check(const char* bank, const char* number, const char* date, const char* amount) {
    const size_t before = All<TagCashHeader>(kCashHeaderFile).size();
    ScreenRecorder keys(cashkeys::LedgerPayee(kCashKindCheck, bank, amount, {{"4000", amount}}, "Acme Supplies",
                                              number, date));
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    SharedStateGet()->command = kCmdChecks;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    SharedStateGet()->accessLevel = level;
    const std::vector<TagCashHeader> headers = All<TagCashHeader>(kCashHeaderFile);
    EXPECT_EQ(headers.size(), before + 1) << keys.All();
    return headers.size() == before + 1 ? headers.back().regTranKey : 0;
  }
  // The bank's entries up to the statement date (MMDDYY) cleared on the
  // reconciliation screen: the statement's balance is what they take out.
  static void Reconciled(const char* bank, const char* date, const char* balance) {
    ScreenRecorder keys(std::string("\"") + bank + "\" Enter \"" + date + "\" Enter \"" + balance +
                        "\" Enter F10 Enter Esc");
    SharedStateGet()->command = kCmdBankReconciliation;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    EXPECT_TRUE(keys.Saw("The reconciliation is updated.")) << keys.All();
  }
  bool Gone(int32_t key) {
    for (const TagCheckRegister& e : Entries())
      if (e.tranKey == key) return false;
    return true;
  }
};

TEST_F(RegisterPurge, DeletesOnlyClearedPostedEntriesUpToTheDate) {
  {
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    settingstyped::Options({{kSysOptGLOnLine, 'Y'}});
    SharedStateGet()->accessLevel = level;
  }
  const int32_t first = Check("1000", "101", "031024", "10");
  const int32_t onTheDate = Check("1000", "102", "031224", "15");
  const int32_t after = Check("1000", "103", "031424", "20");
  const int32_t outstanding = Check("1000", "104", "031524", "50");
  const int32_t otherBank = Check("1010", "201", "031024", "30");
  PostedCash();
  const int32_t unposted = Check("1000", "105", "031024", "40");
  ASSERT_FALSE(HasFailure());

  // An account without cleared entries: nothing goes, and that is success.
  CBaseCheckReg reg;
  ASSERT_TRUE(reg.Purge(20241231, Account("1010").c_str()));
  EXPECT_EQ(reg.GetPurgeCount(), 0u);
  ASSERT_EQ(Entries().size(), 6u);

  // The check of 15 March is after the statement date: it stays outstanding.
  Reconciled("1000", "031424", "-85.00");
  Reconciled("1010", "031424", "-30.00");
  for (int32_t key : {first, onTheDate, after, unposted, otherBank})
    ASSERT_EQ(EntryOf(key).status, kCheckRegCleared) << key;
  ASSERT_EQ(EntryOf(outstanding).status, kCheckRegOutstanding);
  ASSERT_EQ(EntryOf(unposted).postedFlag, 'N');
  ASSERT_EQ(EntryOf(after).postedFlag, 'Y');

  ASSERT_GE(StatusWindowOpen(5, 5, 5, 6, 40, " Purge "), 0);
  ASSERT_TRUE(reg.Purge(20240312, Account("1000").c_str()));
  EXPECT_EQ(reg.GetPurgeCount(), 2u);
  EXPECT_EQ(StatusWindowCount(), 0);
  EXPECT_TRUE(Gone(first));
  EXPECT_TRUE(Gone(onTheDate));
  for (int32_t key : {after, outstanding, unposted, otherBank}) EXPECT_FALSE(Gone(key)) << key;
  EXPECT_EQ(Entries().size(), 4u);
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace
}  // namespace regtest

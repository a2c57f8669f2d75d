// Check-register passes over all transactions: the verification when the
// option is switched on, the undo when it is switched off, and the purge of
// old cleared entries.
#include <gtest/gtest.h>

#include <algorithm>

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

TEST_F(RegisterPasses, PurgeDeletesOnlyClearedPostedEntriesUpToTheDate) {
  struct Row {
    const char* bank;
    char status;
    int32_t date;
    char posted;
    bool purged;
  } rows[] = {
      {"1000", 'C', 20240110, 'Y', true},  {"1000", 'C', 20240131, 'Y', true},
      {"1000", 'C', 20240201, 'Y', false},  // after the date
      {"1000", 'C', 20240105, 'N', false},  // not posted
      {"1000", 'O', 20240105, 'Y', false},  // not cleared
      {"1010", 'C', 20240105, 'Y', false},  // another account
  };
  CBaseCheckReg reg;
  for (const Row& r : rows) {
    TagCheckRegister e{};
    AcctNumberPut(e.bankAccount, r.bank);
    e.status = r.status;
    e.typeLetter = kCheckRegTypeManual;
    e.typeDigit = '3';
    e.date = r.date;
    e.postedFlag = r.posted;
    ASSERT_TRUE(reg.InsertReg(e));
  }
  ASSERT_GE(StatusWindowOpen(5, 5, 5, 6, 40, " Purge "), 0);
  ASSERT_TRUE(reg.Purge(20240131, Account("1000").c_str()));
  EXPECT_EQ(reg.GetPurgeCount(), 2u);
  EXPECT_EQ(StatusWindowCount(), 0);
  auto left = Entries();
  ASSERT_EQ(left.size(), 4u);
  for (const TagCheckRegister& e : left) EXPECT_FALSE(e.date <= 20240131 && e.status == 'C' && e.postedFlag == 'Y' &&
                                                      Text(e.bankAccount, 11) == Account("1000"));

  // An account without cleared entries: nothing goes, and that is success.
  TagCheckRegister open{};
  AcctNumberPut(open.bankAccount, "2000");
  open.status = kCheckRegOutstanding;
  open.postedFlag = 'Y';
  ASSERT_TRUE(reg.InsertReg(open));
  ASSERT_TRUE(reg.Purge(20241231, Account("2000").c_str()));
  EXPECT_EQ(reg.GetPurgeCount(), 0u);
  EXPECT_EQ(Entries().size(), 5u);
}

}  // namespace
}  // namespace regtest

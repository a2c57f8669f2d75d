// Check-register entries written after a save: what each source gives, keys
// stored in the sources, saving again, the cleared default, posted ledger
// transactions saved again, and a save that fails half way.
#include <gtest/gtest.h>

#include "bookscheck.h"
#include "checkreg_company.h"
#include "screens.h"
#include "ledger/cash_lines.h"
#include "ledger/cash_tran_screen.h"

namespace regtest {
namespace {

class RegisterUpdate : public regtest::RegisterCompany {};

TEST_F(RegisterUpdate, DepositWithASecondBankLineGivesTwoEntriesAndSavingAgainReplacesThem) {
  const TagCashHeader other = TypedCash(kCashKindCheck, "5", {{"4000", "5"}});
  TagCashHeader h = TypedCash(kCashKindDeposit, "300", {{"1010", "120"}, {"4000", "180"}});
  ASSERT_FALSE(HasFailure());
  // The save wrote the deposit's entries: its header's and its bank line's.
  TagCashHeader stored = StoredCash(h);
  auto lines = CashLines();
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_GT(stored.regTranKey, 0);
  ASSERT_GT(lines[1].regTranKey, 0);
  EXPECT_EQ(lines[2].regTranKey, 0);
  ASSERT_EQ(Entries().size(), 3u) << "the check's one and the deposit's two";
  EXPECT_GT(StoredCash(other).regTranKey, 0);

  TagCheckRegister head = EntryOf(stored.regTranKey);
  EXPECT_EQ(Text(head.bankAccount, 11), Account("1000"));
  EXPECT_EQ(head.typeLetter, kCheckRegTypeDeposit);
  EXPECT_EQ(head.typeDigit, '1');
  EXPECT_DOUBLE_EQ(head.amount, 300);
  EXPECT_EQ(head.sourceLetter, kCheckRegSourceCashHeader);
  EXPECT_EQ(Text(head.checkNumber, 9), Text(stored.checkNumber, sizeof stored.checkNumber));
  EXPECT_EQ(Text(head.tranReference, 15), Text(stored.transNumber, 11));
  EXPECT_EQ(head.custVend[0], 0) << "a ledger payee";
  EXPECT_EQ(Text(head.payee, 41), "Acme Supplies");
  EXPECT_EQ(Text(head.reference, 11), "R1");
  EXPECT_EQ(head.appliesTo, kCashSourceGL);
  EXPECT_EQ(head.status, kCheckRegOutstanding);
  EXPECT_EQ(head.date, 20240315);
  EXPECT_EQ(head.postedFlag, 'N');

  TagCheckRegister line = EntryOf(lines[1].regTranKey);
  EXPECT_EQ(Text(line.bankAccount, 11), Account("1010"));
  EXPECT_EQ(line.typeLetter, kCheckRegTypeManual);
  EXPECT_EQ(line.typeDigit, '3');
  EXPECT_DOUBLE_EQ(line.amount, 120);
  EXPECT_EQ(line.sourceLetter, kCheckRegSourceCashLine);

  // Its register update run again: the same two entries, nothing new.
  ScreenRecorder keys;
  CBaseCheckReg reg;
  ASSERT_TRUE(reg.UpdateFromCashTran(h));
  EXPECT_EQ(keys.Waits(), 0u) << keys.All();
  EXPECT_EQ(StoredCash(h).regTranKey, stored.regTranKey);
  EXPECT_EQ(CashLines()[1].regTranKey, lines[1].regTranKey);
  ASSERT_EQ(Entries().size(), 3u);
  EXPECT_DOUBLE_EQ(EntryOf(stored.regTranKey).amount, 300);
  EXPECT_EQ(reg.RegHdl(), 0);
  EXPECT_EQ(reg.HdrHdl(), -1);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(RegisterUpdate, DeletedCheckGivesAVoidHeaderEntryAndLeavesNoLineEntry) {
  const TagCashHeader h = TypedCash(kCashKindCheck, "75", {{"1010", "75"}});
  ASSERT_FALSE(HasFailure());
  const int32_t lineKey = CashLines()[0].regTranKey;
  ASSERT_GT(lineKey, 0);
  ASSERT_EQ(Entries().size(), 2u);
  // F6 on the saved check: a manual check may have left the building.
  const TagCashHeader gone = Deleted(h);
  ASSERT_EQ(gone.deleted, 'Y');
  TagCheckRegister head = EntryOf(gone.regTranKey);
  EXPECT_EQ(head.typeLetter, kCheckRegTypeVoid);
  EXPECT_EQ(head.typeDigit, '5');
  EXPECT_DOUBLE_EQ(head.amount, 0);
  EXPECT_EQ(head.postedFlag, 'Y');
  EXPECT_TRUE(CashLines().empty());
  for (const TagCheckRegister& e : Entries()) EXPECT_NE(e.tranKey, lineKey) << "the deleted line's entry";

  // Its register update run on the deleted check again changes nothing.
  TagCashHeader again = gone;
  CBaseCheckReg reg;
  ASSERT_TRUE(reg.UpdateFromCashTran(again));
  EXPECT_EQ(Entries().size(), 1u);
  EXPECT_EQ(EntryOf(gone.regTranKey).typeLetter, kCheckRegTypeVoid);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(RegisterUpdate, ClearedEntryStaysClearedUnlessItsAmountChanges) {
  const TagCashHeader h = TypedCash(kCashKindCheck, "40", {{"4000", "40"}});
  ASSERT_FALSE(HasFailure());
  const int32_t key = StoredCash(h).regTranKey;
  ASSERT_GT(key, 0);
  // Cleared on the bank reconciliation: the statement's balance is the book
  // balance after the check, which the list offers cleared; F10 updates.
  {
    ScreenRecorder keys("\"1000\" Enter Enter \"-40.00\" Enter F10 Enter Esc");
    SharedStateGet()->command = kCmdBankReconciliation;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    ASSERT_EQ(EntryOf(key).status, kCheckRegCleared) << keys.All();
  }

  Retyped(h, {{kCashFieldReference, "\"NEWREF\" Enter"}});
  EXPECT_EQ(EntryOf(key).status, kCheckRegCleared);
  EXPECT_EQ(Text(EntryOf(key).reference, 11), "NEWREF");

  // The amount, then past the reference and the line's account and
  // description to its amount.
  Retyped(h, {{kCashFieldAmount, "\"41\" Enter Enter Enter Enter \"41\" Enter"}});
  EXPECT_DOUBLE_EQ(StoredCash(h).amount, 41);
  EXPECT_EQ(EntryOf(key).status, kCheckRegOutstanding);
  EXPECT_DOUBLE_EQ(EntryOf(key).amount, 41);
  EXPECT_EQ(Entries().size(), 1u);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(RegisterUpdate, UnknownAccountIsShownAndPassedOver) {
  // A check typed with the register off, then given a line on an account
  // the chart lacks and a blank one: only an older file brings them, no
  // screen saves them.
  RegisterOnLine('N');
  TagCashHeader h = TypedCash(kCashKindCheck, "10", {{"4000", "10"}});
  ASSERT_FALSE(HasFailure());
  RegisterOnLine('Y');
  const std::vector<TagCashDetail> typed = CashLinesOf(h);
  ASSERT_EQ(typed.size(), 1u);
  Change(kCashLineFile, typed[0], kCashKeySize + 2, [](TagCashDetail& l) { AcctNumberPut(l.account, "9999"); });
  TagCashDetail blank = typed[0];
  blank.lineNumber = int16_t(typed[0].lineNumber + 1);
  std::memset(blank.account, 0, sizeof blank.account);
  blank.amount = 0;
  Insert(kCashLineFile, blank);  // the older file's; blank: no box from the cash update
  ScreenRecorder keys("Enter");
  CBaseCheckReg reg;
  ASSERT_TRUE(reg.UpdateFromCashTran(h));
  EXPECT_TRUE(keys.Saw("Account No. 9999 does not exist in the Chart of Accounts")) << keys.All();
  EXPECT_TRUE(keys.Saw("ERROR"));
  EXPECT_EQ(keys.Waits(), 1u);
  EXPECT_EQ(Entries().size(), 1u);
}

TEST_F(RegisterUpdate, OffLineWritesNothing) {
  RegisterOnLine('N');
  TagCashHeader h = TypedCash(kCashKindCheck, "10", {{"1010", "10"}});
  ASSERT_FALSE(HasFailure());
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(StoredCash(h).regTranKey, 0);
  CBaseCheckReg reg;
  EXPECT_TRUE(reg.UpdateFromCashTran(h));
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(StoredCash(h).regTranKey, 0);
  EXPECT_EQ(CashLines()[0].regTranKey, 0);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(RegisterUpdate, ClearedDefaultClearsOnlyTheFirstLedgerEntry) {
  TagGLHeader h = SavedEntry({{"1000", kGLSideDebit, 50, "Line text"},
                              {"4000", kGLSideCredit, 20, "Line text"},
                              {"1010", kGLSideCredit, 30, "Line text"}});
  CBaseCheckReg reg;
  reg.StatusClearedOn();
  ASSERT_TRUE(reg.UpdateFromGLTran(h));
  EXPECT_FALSE(reg.OverrideStatusDefault());
  auto lines = Lines(kGLLineFile);
  TagCheckRegister first = EntryOf(lines[0].registerKey), second = EntryOf(lines[2].registerKey);
  EXPECT_EQ(lines[1].registerKey, 0);
  EXPECT_EQ(first.status, kCheckRegCleared);
  EXPECT_EQ(second.status, kCheckRegOutstanding);
  EXPECT_EQ(first.typeLetter, kCheckRegTypeDeposit);
  EXPECT_EQ(second.typeLetter, kCheckRegTypeManual);
  EXPECT_EQ(second.typeDigit, '3');
  EXPECT_EQ(first.sourceLetter, kCheckRegSourceLedger);
  EXPECT_EQ(Text(first.payee, 41), "Line text" + std::string(31, ' ')) << "the description, as wide as it is";
  EXPECT_EQ(Text(first.tranReference, 15), Text(h.transNumber, sizeof h.transNumber));
  EXPECT_EQ(Text(first.reference, 11), Text(h.reference, sizeof h.reference));
  EXPECT_EQ(Text(first.reference, 11).substr(0, 4), "JREF");
  EXPECT_EQ(first.custVend[0], 0);
  EXPECT_EQ(first.date, 20240321);
}

TEST_F(RegisterUpdate, PostedLedgerTransactionSavedAgainOnlyGainsEntriesForNewBankLines) {
  TagGLHeader h = SavedEntry({{"1000", kGLSideDebit, 50}, {"4000", kGLSideCredit, 50}});
  CBaseCheckReg reg;
  ASSERT_TRUE(reg.UpdateFromGLTran(h));
  int32_t first = Lines(kGLLineFile)[0].registerKey;
  ASSERT_GT(first, 0);

  // The import brings it back posted, with a changed line and a new one.
  h.postedFlag = kGLPosted;
  Change(kGLHeaderFile, h, kGLTranKeySize, [](TagGLHeader& r) { r.postedFlag = kGLPosted; });
  Change(kGLLineFile, Lines(kGLLineFile)[0], kGLTranKeySize + 2, [](TagLedgerDetail& r) { r.amount = 55; });
  Insert(kGLLineFile, Ledger("GJ", "1", 3, "1010", kGLSideCredit, 25));  // the import's
  ASSERT_TRUE(reg.UpdateFromGLTran(h));
  auto lines = Lines(kGLLineFile);
  EXPECT_EQ(lines[0].registerKey, first);
  EXPECT_DOUBLE_EQ(EntryOf(first).amount, 50);
  EXPECT_EQ(lines[1].registerKey, 0);
  ASSERT_GT(lines[2].registerKey, 0);
  EXPECT_DOUBLE_EQ(EntryOf(lines[2].registerKey).amount, 25);
  EXPECT_EQ(EntryOf(lines[2].registerKey).postedFlag, 'Y');
  EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(RegisterUpdate, FailureOnTheSecondBankLineLeavesNothingOfThatSave) {
  TagGLHeader h = SavedEntry({{"1000", kGLSideDebit, 50}, {"1010", kGLSideCredit, 50}});
  CBaseCheckReg reg;
  ASSERT_EQ(NxFaultSet("ZORCHCK.DB", nx::kFaultWrite, 2, nx::kDiskFull), 0);
  EXPECT_FALSE(reg.UpdateFromGLTran(h));
  NxFaultClear();
  EXPECT_TRUE(Entries().empty());
  for (const TagLedgerDetail& l : Lines(kGLLineFile)) EXPECT_EQ(l.registerKey, 0);

  // Saved well, then brought back by the import with a changed line and a
  // new one, and saved again with a failed end: the old keys and entries stay.
  ASSERT_TRUE(reg.UpdateFromGLTran(h));
  auto before = Lines(kGLLineFile);
  Change(kGLLineFile, before[0], kGLTranKeySize + 2, [](TagLedgerDetail& r) { r.amount = 70; });
  Insert(kGLLineFile, Ledger("GJ", "1", 3, "1000", kGLSideDebit, 5));  // the import's
  ASSERT_EQ(NxFaultSet("ZORCHCK.DB", nx::kFaultCommit, 1, nx::kDiskFull), 0);
  EXPECT_FALSE(reg.UpdateFromGLTran(h));
  NxFaultClear();
  auto after = Lines(kGLLineFile);
  EXPECT_EQ(after[0].registerKey, before[0].registerKey);
  EXPECT_EQ(after[1].registerKey, before[1].registerKey);
  EXPECT_EQ(after[2].registerKey, 0);
  EXPECT_EQ(Entries().size(), 2u);
  EXPECT_DOUBLE_EQ(EntryOf(before[0].registerKey).amount, 50);
  EXPECT_EQ(reg.RegHdl(), 0);
}

TEST_F(RegisterUpdate, ReceivablesAndPayablesLinesOnBankAccounts) {
  Parties();
  // A customer's credit memo and a vendor's credit memo (which charges, as
  // its invoice does) with their other line on bank 1010 (a debit), each
  // saved after another transaction of its party.
  struct Case {
    bool receivables;
    int headerFile, detailFile;
    char type, source;
  } cases[] = {{true, kRecHeaderFile, kRecLineFile, 'C', kCheckRegSourceReceivables},
               {false, kPayHeaderFile, kPayLineFile, 'C', kCheckRegSourcePayables}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // The other: a debit memo, its control line a debit on either side and
    // its other line a credit to bank 1000.
    const TagRecPayHeader other = TypedRecPay(c.receivables, 'D', "OTHER", 9, "1000");
    TagRecPayHeader h = TypedRecPay(c.receivables, c.type, "INV31", 12.5, "1010");
    ASSERT_FALSE(HasFailure());
    const int32_t otherKey = LinesOf(c.detailFile, other)[1].registerKey;
    ASSERT_GT(otherKey, 0);
    const TagCheckRegister otherEntry = EntryOf(otherKey);
    // Posted as only the conversion of older files carries one; its
    // register update marks its entry posted.
    recpaykeys::MarkedPosted(c.headerFile, &h);
    CBaseCheckReg reg;
    ASSERT_TRUE(reg.UpdateFromRPTran(h, c.headerFile));
    auto lines = LinesOf(c.detailFile, h);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].registerKey, 0) << "the control line";
    ASSERT_GT(lines[1].registerKey, 0);
    TagCheckRegister e = EntryOf(lines[1].registerKey);
    EXPECT_EQ(e.sourceLetter, c.source);
    EXPECT_EQ(Text(e.tranReference, 15), Text(h.transNumber, sizeof h.transNumber));
    EXPECT_EQ(Text(e.custVend, 11), Text(h.custVendCode, sizeof h.custVendCode));
    EXPECT_EQ(Text(e.reference, 11), "RPREF");
    EXPECT_EQ(e.typeLetter, kCheckRegTypeDeposit);
    EXPECT_DOUBLE_EQ(e.amount, 12.5);
    EXPECT_EQ(e.postedFlag, 'Y');
    // The other transaction's entry is its own.
    EXPECT_EQ(LinesOf(c.detailFile, other)[1].registerKey, otherKey);
    const TagCheckRegister otherNow = EntryOf(otherKey);
    EXPECT_EQ(std::memcmp(&otherNow, &otherEntry, sizeof otherEntry), 0);
  }
  EXPECT_EQ(Entries().size(), 4u);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(RegisterUpdate, PaidInvoiceGivesOneDocumentEntry) {
  Billing();
  // Its save writes the entry.
  TagBiPoHeader d = TypedInvoice(25);
  ASSERT_FALSE(HasFailure());
  TagCheckRegister e = EntryOf(d.regTranKey);
  EXPECT_EQ(e.sourceLetter, kCheckRegSourceDocument);
  EXPECT_EQ(Text(e.tranReference, 15), Text(d.docNumber, sizeof d.docNumber)) << "the number as documents store it";
  EXPECT_EQ(Text(e.checkNumber, 9), Text(d.advCheckNo, sizeof d.advCheckNo));
  EXPECT_NE(Text(e.checkNumber, 9).find("778"), std::string::npos);
  EXPECT_EQ(Text(e.payee, 41), "Bill To Ltd");
  EXPECT_EQ(Text(e.reference, 11), "PAYREF");
  EXPECT_EQ(e.typeLetter, kCheckRegTypeDeposit);
  EXPECT_EQ(e.typeDigit, '1');
  EXPECT_DOUBLE_EQ(e.amount, 25);
  EXPECT_EQ(e.appliesTo, 0);
  // Its register update run again keeps the one entry.
  CBaseCheckReg reg;
  ASSERT_TRUE(reg.UpdateFromBiTran(d));
  EXPECT_EQ(Entries().size(), 1u);
  EXPECT_EQ(ReadBack<TagBiPoHeader>(kDocInvoiceHeaderFile, &d, kBiPoHeaderKeySize).regTranKey, e.tranKey);
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace
}  // namespace regtest
